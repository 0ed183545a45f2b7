// ep_SubConf: one conformation of a sub-fragment. While active (in the frag's
// ActiveSubConf list) its variables lie in the frag's Crd / Tor vectors from its
// crdOffset / torOffset. It may be bound to a caller's geometry (not owned), keeps its
// saved coordinates, the live non-bonded pairs within the cut-off (not owned), its
// pole memory, the pole-distance values and the energies of its last evaluation.
// LiveVDWPos runs beside LiveVDWPair: the position of each live pair within its
// sub-fragment's pair list, which indexes the list's flat layout (pairCrd, pairParams)
// for the energy loops. Both are written only by the live-list functions.
#ifndef ZYM_EPSUBCONF_H
#define ZYM_EPSUBCONF_H

#include "epNode.h"

class db_Geom;
class ep_Frag;
class ep_SubFrag;

class ep_SubConf {
public:
    ~ep_SubConf()
    {
        LiveVDWPair.release();
        LiveVDWPos.release();
        LiveHBPair.release();
        PoleSubConf.release();
        AtomCrd.release();
        PoleDist.release();
        PoleGradFactor.release();
        TermEnergy.release();
        NBTermEnergy.release();
    }
    void kill_check()
    {
        EP_ASSERT(!frag && !subFrag && !DBGeom && activePos < 0 && subFragPos < 0);
        EP_ASSERT(LiveVDWPair.count == 0 && LiveHBPair.count == 0 && PoleSubConf.count == 0 && !hashNext);
    }
    int activePos = -1;
    ep_Frag* frag = nullptr;
    int subFragPos = -1;
    ep_SubFrag* subFrag = nullptr;
    ep_Index<ep_NBPair> LiveVDWPair;
    ep_Vec<int> LiveVDWPos;
    ep_Index<ep_NBPair> LiveHBPair;
    ep_Index<ep_SubConf> PoleSubConf;
    db_Geom* DBGeom = nullptr;
    ep_SubConf* hashNext = nullptr;
    ep_Vec<double> AtomCrd;
    ep_Vec<double> PoleDist;
    ep_Vec<double> PoleGradFactor;
    double energy = 0.0;
    double energySum = 0.0;
    ep_Vec<double> TermEnergy;
    ep_Vec<double> NBTermEnergy;
    double minPoleDist = 0.0;
    double meanPoleDist = 0.0;
    int crdOffset = 0;
    int torOffset = 0;
};

inline ep_SubConf* ep_cSubConf() { return new ep_SubConf(); }
inline void ep_kSubConf(ep_SubConf*& s)
{
    EP_ASSERT(s);
    s->kill_check();
    delete s;
    s = nullptr;
}

EP_GETTER(SubConf, ActivePos, int, activePos)
EP_GETTER(SubConf, Frag, ep_Frag*, frag)
EP_GETTER(SubConf, SubFragPos, int, subFragPos)
EP_GETTER(SubConf, SubFrag, ep_SubFrag*, subFrag)
EP_LIST(SubConf, LiveVDWPair, ep_NBPair, LiveVDWPair)
EP_LIST(SubConf, LiveHBPair, ep_NBPair, LiveHBPair)
EP_LIST(SubConf, PoleSubConf, ep_SubConf, PoleSubConf)
EP_GETTER(SubConf, DBGeom, db_Geom*, DBGeom)
EP_VEC(SubConf, AtomCrd, double, AtomCrd)
EP_VEC(SubConf, PoleDist, double, PoleDist)
EP_VEC(SubConf, PoleGradFactor, double, PoleGradFactor)
EP_FIELD(SubConf, Energy, double, energy)
EP_FIELD(SubConf, EnergySum, double, energySum)
EP_VEC(SubConf, TermEnergy, double, TermEnergy)
EP_VEC(SubConf, NBTermEnergy, double, NBTermEnergy)
EP_FIELD(SubConf, MinPoleDist, double, minPoleDist)
EP_FIELD(SubConf, MeanPoleDist, double, meanPoleDist)
EP_FIELD(SubConf, CrdOffset, int, crdOffset)
EP_FIELD(SubConf, TorOffset, int, torOffset)

#endif
