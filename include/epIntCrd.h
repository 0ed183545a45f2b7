// ep_IntCrd: the base of every internal-coordinate term of the force-field model, with
// one checked view per term class. A class answers itself in its own view and in
// those of its bases, null in every other; the free views ep_v<Base><Class> assert a
// non-null term and answer what its view answers. The terms hold no behaviour: their
// energies are free functions, their parameters are set by the topology builder.
#ifndef ZYM_EPINTCRD_H
#define ZYM_EPINTCRD_H

#include "epAssoc.h"

// Lets code that holds a term only as an ep_IntCrd find its concrete kind through virtual views
// instead of casts, and ties each term's end to a check that it is detached. A term starts empty
// from its create function, gets its nodes, parameters and vectors through the accessors at the
// end, and must have its links and lists emptied again before its kill function runs. Nodes and
// sub-conformations are only pointed at; no term here deletes them.
class ep_Bond;
class ep_BondConstraint;
class ep_TorBondConstraint;
class ep_Angle;
class ep_AngleConstraint;
class ep_Torsion;
class ep_RotTorsion;
class ep_TorsionConstraint;
class ep_Oopl;
class ep_OoplConstraint;
class ep_LinBend;
class ep_LinBendConstraint;
class ep_VolumeConstraint;
class ep_Node;
class ep_SubConf;

// A new term class needs a view slot here answering null, an override returning this in the class
// itself, and an EP_VIEW line for callers.
class ep_IntCrd {
public:
    ep_IntCrd() = default;
    virtual ~ep_IntCrd() = default;
    // Copying is disabled for the derived classes too, so a term is handled by pointer and cannot
    // be sliced to its base.
    ep_IntCrd(const ep_IntCrd&) = delete;
    ep_IntCrd& operator=(const ep_IntCrd&) = delete;
    // Asserts the term holds nothing any more (each class checks its own links and
    // lists, frees their arrays, then runs its base's check).
    virtual void kill_check() {}
    virtual ep_Bond* vBond() { return nullptr; }
    virtual ep_BondConstraint* vBondConstraint() { return nullptr; }
    virtual ep_TorBondConstraint* vTorBondConstraint() { return nullptr; }
    virtual ep_Angle* vAngle() { return nullptr; }
    virtual ep_AngleConstraint* vAngleConstraint() { return nullptr; }
    virtual ep_Torsion* vTorsion() { return nullptr; }
    virtual ep_RotTorsion* vRotTorsion() { return nullptr; }
    virtual ep_TorsionConstraint* vTorsionConstraint() { return nullptr; }
    virtual ep_Oopl* vOopl() { return nullptr; }
    virtual ep_OoplConstraint* vOoplConstraint() { return nullptr; }
    virtual ep_LinBend* vLinBend() { return nullptr; }
    virtual ep_LinBendConstraint* vLinBendConstraint() { return nullptr; }
    virtual ep_VolumeConstraint* vVolumeConstraint() { return nullptr; }
};

// EP_VIEW(IntCrd, Bond, vBond) defines ep_vIntCrdBond(ep_IntCrd*). Src must be a complete class at
// that point, while a forward declaration is enough for Dst. A null result is a normal answer
// meaning another kind, so callers test it.
#define EP_VIEW(Src, Dst, slot)                           \
    inline ep_##Dst* ep_v##Src##Dst(ep_##Src* t)          \
    {                                                     \
        EP_ASSERT(t);                                     \
        return t->slot();                                 \
    }

EP_VIEW(IntCrd, Bond, vBond)
EP_VIEW(IntCrd, BondConstraint, vBondConstraint)
EP_VIEW(IntCrd, TorBondConstraint, vTorBondConstraint)
EP_VIEW(IntCrd, Angle, vAngle)
EP_VIEW(IntCrd, AngleConstraint, vAngleConstraint)
EP_VIEW(IntCrd, Torsion, vTorsion)
EP_VIEW(IntCrd, RotTorsion, vRotTorsion)
EP_VIEW(IntCrd, TorsionConstraint, vTorsionConstraint)
EP_VIEW(IntCrd, Oopl, vOopl)
EP_VIEW(IntCrd, OoplConstraint, vOoplConstraint)
EP_VIEW(IntCrd, LinBend, vLinBend)
EP_VIEW(IntCrd, LinBendConstraint, vLinBendConstraint)
EP_VIEW(IntCrd, VolumeConstraint, vVolumeConstraint)

// Kills a term: its kill_check, then delete through the virtual destructor; the
// pointer becomes null.
template <class T>
inline void ep_kIntCrdT(T*& term)
{
    EP_ASSERT(term);
    // Being virtual, the check starts at the most derived class even when T is a base. It has to
    // come before the delete, while the links can still be read.
    term->kill_check();
    delete term;
    // Only the caller's pointer is cleared; other copies of it, such as list entries, would
    // dangle.
    term = nullptr;
}

// A cached difference vector: length, then x, y, z.
typedef double ep_CachedVec[4];

// ---- out-of-plane and linear-bend terms, the volume constraint ------------------

class ep_Oopl : public ep_IntCrd {
public:
    void kill_check() override { EP_ASSERT(!CenterNode && !Node0 && !Node1 && !Node2); }
    ep_Oopl* vOopl() override { return this; }
    ep_Node* CenterNode = nullptr;
    ep_Node* Node0 = nullptr;
    ep_Node* Node1 = nullptr;
    ep_Node* Node2 = nullptr;
    double refValue = 0.0;
    double curValue = 0.0;
    double forceConst = 0.0;
    // These vectors are borrowed: the class neither frees them nor checks them in kill_check, so
    // their storage must stay valid as long as the term is evaluated.
    const double* vec0 = nullptr;
    const double* vec1 = nullptr;
    const double* vec2 = nullptr;
    const double* planeNormal = nullptr;
};

class ep_OoplConstraint : public ep_Oopl {
public:
    void kill_check() override
    {
        EP_ASSERT(!ActiveCenterSubConf && !ActiveSubConf0 && !ActiveSubConf1 && !ActiveSubConf2);
        // The override replaces the base check, so without this call the four inherited node links
        // would go unchecked.
        ep_Oopl::kill_check();
    }
    ep_OoplConstraint* vOoplConstraint() override { return this; }
    ep_SubConf* ActiveCenterSubConf = nullptr;
    ep_SubConf* ActiveSubConf0 = nullptr;
    ep_SubConf* ActiveSubConf1 = nullptr;
    ep_SubConf* ActiveSubConf2 = nullptr;
    // Both bounds start at 0, an interval of zero width until they are set.
    double lowerBound = 0.0;
    double upperBound = 0.0;
};

class ep_LinBend : public ep_IntCrd {
public:
    void kill_check() override { EP_ASSERT(!LeftNode && !CenterNode && !RightNode); }
    ep_LinBend* vLinBend() override { return this; }
    ep_Node* LeftNode = nullptr;
    ep_Node* CenterNode = nullptr;
    ep_Node* RightNode = nullptr;
    double refValue = 0.0;
    double forceConst = 0.0;
    const double* leftVec = nullptr;
    const double* rightVec = nullptr;
};

// Unlike the out-of-plane constraint it adds no bounds, so its only numeric parameters are the
// inherited refValue and forceConst.
class ep_LinBendConstraint : public ep_LinBend {
public:
    void kill_check() override
    {
        EP_ASSERT(!ActiveLeftSubConf && !ActiveCenterSubConf && !ActiveRightSubConf);
        ep_LinBend::kill_check();
    }
    ep_LinBendConstraint* vLinBendConstraint() override { return this; }
    ep_SubConf* ActiveLeftSubConf = nullptr;
    ep_SubConf* ActiveCenterSubConf = nullptr;
    ep_SubConf* ActiveRightSubConf = nullptr;
};

// Derives directly from ep_IntCrd, so it answers a single view. Its nodes and sub-conformations
// are lists of any length instead of fixed slots.
class ep_VolumeConstraint : public ep_IntCrd {
public:
    void kill_check() override
    {
        EP_ASSERT(!VolumeNode && Node.count == 0 && ActiveSubConf.count == 0);
        // An emptied list can still hold its array, so the release follows the count check and
        // frees only the array, not the nodes.
        Node.release();
        ActiveSubConf.release();
    }
    ep_VolumeConstraint* vVolumeConstraint() override { return this; }
    ep_Node* VolumeNode = nullptr;
    ep_Index<ep_Node> Node;
    ep_Index<ep_SubConf> ActiveSubConf;
    double forceConst = 0.0;
    double radius = 0.0;
};

// These let code holding an ep_Oopl or ep_LinBend ask whether it is a constraint: a plain ep_Oopl
// gives null, an ep_OoplConstraint gives itself.
EP_VIEW(Oopl, OoplConstraint, vOoplConstraint)
EP_VIEW(LinBend, LinBendConstraint, vLinBendConstraint)

inline ep_Oopl* ep_cOopl() { return new ep_Oopl(); }
inline ep_OoplConstraint* ep_cOoplConstraint() { return new ep_OoplConstraint(); }
inline ep_LinBend* ep_cLinBend() { return new ep_LinBend(); }
inline ep_LinBendConstraint* ep_cLinBendConstraint() { return new ep_LinBendConstraint(); }
inline ep_VolumeConstraint* ep_cVolumeConstraint() { return new ep_VolumeConstraint(); }
// An ep_OoplConstraint* variable cannot bind to this reference parameter and needs its own kill
// function, yet an ep_Oopl* that points to a constraint is still checked and destroyed as one.
inline void ep_kOopl(ep_Oopl*& t) { ep_kIntCrdT(t); }
inline void ep_kOoplConstraint(ep_OoplConstraint*& t) { ep_kIntCrdT(t); }
inline void ep_kLinBend(ep_LinBend*& t) { ep_kIntCrdT(t); }
inline void ep_kLinBendConstraint(ep_LinBendConstraint*& t) { ep_kIntCrdT(t); }
inline void ep_kVolumeConstraint(ep_VolumeConstraint*& t) { ep_kIntCrdT(t); }

// Accessors are generated once, for the class that declares the member; a constraint's nodes are
// reached through the Oopl or LinBend ones, as its pointer converts to the base.
EP_LINK(Oopl, CenterNode, ep_Node, CenterNode)
EP_LINK(Oopl, Node0, ep_Node, Node0)
EP_LINK(Oopl, Node1, ep_Node, Node1)
EP_LINK(Oopl, Node2, ep_Node, Node2)
EP_FIELD(Oopl, RefValue, double, refValue)
EP_FIELD(Oopl, CurValue, double, curValue)
EP_FIELD(Oopl, ForceConst, double, forceConst)
EP_LINK(OoplConstraint, ActiveCenterSubConf, ep_SubConf, ActiveCenterSubConf)
EP_LINK(OoplConstraint, ActiveSubConf0, ep_SubConf, ActiveSubConf0)
EP_LINK(OoplConstraint, ActiveSubConf1, ep_SubConf, ActiveSubConf1)
EP_LINK(OoplConstraint, ActiveSubConf2, ep_SubConf, ActiveSubConf2)
EP_FIELD(OoplConstraint, LowerBound, double, lowerBound)
EP_FIELD(OoplConstraint, UpperBound, double, upperBound)
EP_LINK(LinBend, LeftNode, ep_Node, LeftNode)
EP_LINK(LinBend, CenterNode, ep_Node, CenterNode)
EP_LINK(LinBend, RightNode, ep_Node, RightNode)
EP_FIELD(LinBend, RefValue, double, refValue)
EP_FIELD(LinBend, ForceConst, double, forceConst)
EP_LINK(LinBendConstraint, ActiveLeftSubConf, ep_SubConf, ActiveLeftSubConf)
EP_LINK(LinBendConstraint, ActiveCenterSubConf, ep_SubConf, ActiveCenterSubConf)
EP_LINK(LinBendConstraint, ActiveRightSubConf, ep_SubConf, ActiveRightSubConf)
EP_LINK(VolumeConstraint, VolumeNode, ep_Node, VolumeNode)
EP_LIST(VolumeConstraint, Node, ep_Node, Node)
EP_LIST(VolumeConstraint, ActiveSubConf, ep_SubConf, ActiveSubConf)
EP_FIELD(VolumeConstraint, ForceConst, double, forceConst)
EP_FIELD(VolumeConstraint, Radius, double, radius)

#endif
