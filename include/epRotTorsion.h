// ep_RotTorsion: a rotatable bond of the torsion-space tree, a torsion with the atom
// nodes of its own rigid segment (RigidNode, each node's rigidOwner names it), every
// atom node that moves when it turns (RotNode for positions, RotGradNode for the
// gradient of its variable), its children in a chained list, its variable index in a
// sub-conformation's torsion block, the axis and the transform applied last, and the
// rigid flag. The root of a sub-fragment's tree has no axis and no dihedrals; the tree
// is owned by the sub-fragment and is not in any term list.
#ifndef ZYM_EPROTTORSION_H
#define ZYM_EPROTTORSION_H

#include "epNode.h"
#include "epTorsion.h"

class ep_RotTorsion : public ep_Torsion {
public:
    ep_RotTorsion()
    {
        transform[0] = transform[4] = transform[8] = 1.0;
    }
    ~ep_RotTorsion() override
    {
        RigidNode.release();
        RotNode.release();
        RotGradNode.release();
    }
    void kill_check() override
    {
        EP_ASSERT(RigidNode.count == 0 && RotNode.count == 0 && RotGradNode.count == 0);
        EP_ASSERT(!ChildRotTorsion && !nextSibling && !parent);
        RigidNode.release();
        RotNode.release();
        RotGradNode.release();
        ep_Torsion::kill_check();
    }
    ep_RotTorsion* vRotTorsion() override { return this; }
    ep_Index<ep_Node> RigidNode;
    ep_Index<ep_Node> RotNode;
    ep_Index<ep_Node> RotGradNode;
    ep_RotTorsion* ChildRotTorsion = nullptr;
    ep_RotTorsion* nextSibling = nullptr;
    ep_RotTorsion* parent = nullptr;
    double axisPoint[3] = {0.0, 0.0, 0.0};
    double axisDir[3] = {0.0, 0.0, 0.0};
    double transform[12] = {0.0};
    double angle = 0.0;
    int torIndex = 0;
    // bit 0 rigid (the peptide bit 2 of the torsion shares the word of ep_Torsion)
    unsigned short rotFlags = 0;
};

EP_VIEW(Torsion, RotTorsion, vRotTorsion)
inline ep_RotTorsion* ep_cRotTorsion() { return new ep_RotTorsion(); }
inline void ep_kRotTorsion(ep_RotTorsion*& t) { ep_kIntCrdT(t); }

EP_LIST_OWNER(RotTorsion, RigidNode, ep_Node, RigidNode, rigidOwner)
EP_LIST(RotTorsion, RotNode, ep_Node, RotNode)
EP_LIST(RotTorsion, RotGradNode, ep_Node, RotGradNode)
EP_GETTER(RotTorsion, ChildRotTorsion, ep_RotTorsion*, ChildRotTorsion)
EP_GETTER(RotTorsion, NextSibling, ep_RotTorsion*, nextSibling)
EP_GETTER(RotTorsion, Parent, ep_RotTorsion*, parent)
EP_FIELD(RotTorsion, Angle, double, angle)
EP_FIELD(RotTorsion, TorIndex, int, torIndex)
inline short ep_tRotTorsionRigid(const ep_RotTorsion* t)
{
    EP_ASSERT(t);
    return static_cast<short>(t->rotFlags & 1u);
}
inline void ep_rRotTorsionRigid(ep_RotTorsion* t, int v)
{
    EP_ASSERT(t);
    t->rotFlags = static_cast<unsigned short>((t->rotFlags & ~1u) | (static_cast<unsigned>(v) & 1u));
}

// Attaches a child into the chained child list after `after` (null: as the first
// child) and sets its parent; a child that already has a parent is an assertion.
inline void ep_aRotTorsionChildRotTorsion(ep_RotTorsion* parent, ep_RotTorsion* child, ep_RotTorsion* after)
{
    EP_ASSERT(parent && child && !child->parent && !child->nextSibling);
    ep_RotTorsion** slot = after ? &after->nextSibling : &parent->ChildRotTorsion;
    ku_agAttach(child, slot, &child->nextSibling, "ep_aRotTorsionChildRotTorsion");
    child->parent = parent;
}
inline void ep_dRotTorsionChildRotTorsion(ep_RotTorsion* parent, ep_RotTorsion* child)
{
    EP_ASSERT(parent && child && child->parent == parent);
    ku_agDetach(&parent->ChildRotTorsion, child, &child->nextSibling, "ep_dRotTorsionChildRotTorsion");
    child->parent = nullptr;
}

#endif
