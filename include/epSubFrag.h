// ep_SubFrag: one molecule (db_Frag, not owned) in a force-field model. It owns its
// parameter context, atom, derived and fixed nodes, term lists by kind, non-bonded
// lists, sub-conformations, the torsion-space tree and the optional pole, dynamic
// mode, central force field and distance-geometry problem. Its node hash finds the
// node of a data-model node, its geometry hash the sub-conformation bound to a
// geometry. The flag word says whether torsion space is useful, whether the molecule
// has a flexible ring, whether only part of the molecule is modelled, and whether
// conformational analysis checks cis/trans patterns.
#ifndef ZYM_EPSUBFRAG_H
#define ZYM_EPSUBFRAG_H

#include "epAtom.h"
#include "epCentralFF.h"
#include "epDynMod.h"
#include "epNBTerm.h"
#include "epPole.h"
#include "epRotTorsion.h"
#include "epSubConf.h"
#include "epTerm.h"
#include "zym/db/dbFrag.h"

class db_Frag;
class db_Geom;
class db_Node;
struct ge_Disgeom;
class pa_Param;

class ep_SubFrag {
public:
    ~ep_SubFrag()
    {
        SubConf.release();
        Atom.release();
        DerivedAtom.release();
        FixedAtom.release();
        Term.release();
        NBTerm.release();
        nodeHash.release();
        geomHash.release();
    }
    void kill_check()
    {
        EP_ASSERT(!frag && fragPos < 0 && !hashNext && !GEDisgeom && !PAParam && !RootRotTorsion && !Pole &&
                  !DynMod && !CentralFF && !DBFrag);
        EP_ASSERT(SubConf.count == 0 && Atom.count == 0 && DerivedAtom.count == 0 && FixedAtom.count == 0 &&
                  Term.count == 0 && NBTerm.count == 0 && nodeHash.empty() && geomHash.empty());
    }
    int fragPos = -1;
    ep_Frag* frag = nullptr;
    ep_SubFrag* hashNext = nullptr;
    ge_Disgeom* GEDisgeom = nullptr;
    pa_Param* PAParam = nullptr;
    ep_Index<ep_SubConf> SubConf;
    ep_Index<ep_Atom> Atom;
    ep_Index<ep_DerivedAtom> DerivedAtom;
    ep_Index<ep_FixedAtom> FixedAtom;
    ep_Index<ep_Term> Term;
    ep_Index<ep_NBTerm> NBTerm;
    ep_RotTorsion* RootRotTorsion = nullptr;
    ep_Pole* Pole = nullptr;
    ep_DynMod* DynMod = nullptr;
    ep_CentralFF* CentralFF = nullptr;
    db_Frag* DBFrag = nullptr;
    db_FragWatch DBFragWatch;  // see ep_watchSubFragDBFrag
    ep_Hash<db_Node, ep_Node, &ep_Node::hashNext> nodeHash;
    ep_Hash<db_Geom, ep_SubConf, &ep_SubConf::hashNext> geomHash;
    double vdwCutOff = 0.0;
    double hbCutOff = 0.0;
    double vdwRadiusFactor = 0.0;
    double hbRadiusFactor = 0.0;
    double bestEnergy = 0.0;
    double energyThreshold = 0.0;
    int torCount = 0;
    unsigned short flags = 0;
};

inline ep_SubFrag* ep_cSubFrag() { return new ep_SubFrag(); }
inline void ep_kSubFrag(ep_SubFrag*& s)
{
    EP_ASSERT(s);
    s->kill_check();
    delete s;
    s = nullptr;
}

EP_GETTER(SubFrag, FragPos, int, fragPos)
EP_GETTER(SubFrag, Frag, ep_Frag*, frag)
EP_GETTER(SubFrag, HashNext, ep_SubFrag*, hashNext)
EP_LINK(SubFrag, GEDisgeom, ge_Disgeom, GEDisgeom)
EP_LINK(SubFrag, PAParam, pa_Param, PAParam)
EP_LIST_OWNED(SubFrag, SubConf, ep_SubConf, SubConf, subFrag, subFragPos)
EP_LIST_OWNED(SubFrag, Atom, ep_Atom, Atom, subFrag, atomPos)
EP_LIST_OWNED(SubFrag, DerivedAtom, ep_DerivedAtom, DerivedAtom, subFrag, derivedPos)
EP_LIST_OWNED(SubFrag, FixedAtom, ep_FixedAtom, FixedAtom, subFrag, fixedPos)
EP_LIST_OWNER(SubFrag, Term, ep_Term, Term, subFrag)
EP_LIST_OWNER(SubFrag, NBTerm, ep_NBTerm, NBTerm, subFrag)
EP_LINK(SubFrag, RootRotTorsion, ep_RotTorsion, RootRotTorsion)
EP_LINK(SubFrag, Pole, ep_Pole, Pole)
EP_LINK(SubFrag, DynMod, ep_DynMod, DynMod)
EP_LINK(SubFrag, CentralFF, ep_CentralFF, CentralFF)
EP_LINK(SubFrag, DBFrag, db_Frag, DBFrag)
EP_FIELD(SubFrag, VdwCutOff, double, vdwCutOff)
EP_FIELD(SubFrag, HbCutOff, double, hbCutOff)
EP_FIELD(SubFrag, VdwRadiusFactor, double, vdwRadiusFactor)
EP_FIELD(SubFrag, HbRadiusFactor, double, hbRadiusFactor)
EP_FIELD(SubFrag, BestEnergy, double, bestEnergy)
EP_FIELD(SubFrag, EnergyThreshold, double, energyThreshold)
EP_FIELD(SubFrag, TorCount, int, torCount)
EP_FLAG(SubFrag, TorsionSpaceUseful, 0)
EP_FLAG(SubFrag, FlexibleRing, 1)
EP_FLAG(SubFrag, PartialMolecule, 2)
EP_FLAG(SubFrag, PeptideCheck, 3)

// The node hash (db_Node -> ep_Node) and the geometry hash (db_Geom -> ep_SubConf).
EP_HASH(SubFrag, NodeHash, db_Node, ep_Node, nodeHash)
EP_HASH(SubFrag, GeomHash, db_Geom, ep_SubConf, geomHash)

// Binding of a sub-conformation to a geometry: the link and the hash entry together.
inline void ep_aSubConfDBGeom(ep_SubConf* c, db_Geom* g)
{
    EP_ASSERT(c && g && c->subFrag);
    ku_agAttach(g, &c->DBGeom, nullptr, "ep_aSubConfDBGeom");
    ep_aSubFragGeomHash(c->subFrag, g, c, nullptr);
}
inline void ep_dSubConfDBGeom(ep_SubConf* c, db_Geom* g)
{
    EP_ASSERT(c && c->subFrag);
    if (!c->DBGeom) return;
    db_Geom* key = c->DBGeom;
    ku_agDetachSingle(&c->DBGeom, g, "ep_dSubConfDBGeom");
    ep_dSubFragGeomHash(c->subFrag, key, c, nullptr);
}

#endif
