// ep_DynMod: the prescribed dynamic mode of a sub-fragment (0 corner flap, 1 bond
// rotation): the rotation axis, the rotated and the anchored nodes, the tree torsion
// held rigid for the move, a private data-model fragment and the centroid records it
// owns, and the energy before the move.
#ifndef ZYM_EPDYNMOD_H
#define ZYM_EPDYNMOD_H

#include "epBond.h"
#include "epNode.h"

class db_Frag;

class ep_DynMod {
public:
    ~ep_DynMod()
    {
        RotNode.release();
        AnchorNode.release();
    }
    ep_Node* RotAxisNode0 = nullptr;
    ep_Node* RotAxisNode1 = nullptr;
    ep_Index<ep_Node> RotNode;
    ep_Index<ep_Node> AnchorNode;
    ep_RotTorsion* RigidRotTorsion = nullptr;
    db_Frag* DBFrag = nullptr;
    ep_FixedAtom* CentroidFixedAtom = nullptr;
    ep_DerivedAtom* CentroidDerivedAtom = nullptr;
    ep_BondConstraint* CentroidBondConstraint = nullptr;
    double refEnergy = 0.0;
    int kind = 0;
};

inline ep_DynMod* ep_cDynMod() { return new ep_DynMod(); }
inline void ep_kDynMod(ep_DynMod*& d)
{
    EP_ASSERT(d && !d->RotAxisNode0 && !d->RotAxisNode1 && d->RotNode.count == 0 && d->AnchorNode.count == 0);
    EP_ASSERT(!d->RigidRotTorsion && !d->DBFrag && !d->CentroidFixedAtom && !d->CentroidDerivedAtom &&
              !d->CentroidBondConstraint);
    delete d;
    d = nullptr;
}
EP_LINK(DynMod, RotAxisNode0, ep_Node, RotAxisNode0)
EP_LINK(DynMod, RotAxisNode1, ep_Node, RotAxisNode1)
EP_LIST(DynMod, RotNode, ep_Node, RotNode)
EP_LIST(DynMod, AnchorNode, ep_Node, AnchorNode)
EP_LINK(DynMod, RigidRotTorsion, ep_RotTorsion, RigidRotTorsion)
EP_LINK(DynMod, DBFrag, db_Frag, DBFrag)
EP_LINK(DynMod, CentroidFixedAtom, ep_FixedAtom, CentroidFixedAtom)
EP_LINK(DynMod, CentroidDerivedAtom, ep_DerivedAtom, CentroidDerivedAtom)
EP_LINK(DynMod, CentroidBondConstraint, ep_BondConstraint, CentroidBondConstraint)
EP_FIELD(DynMod, RefEnergy, double, refEnergy)
EP_FIELD(DynMod, Kind, int, kind)

#endif
