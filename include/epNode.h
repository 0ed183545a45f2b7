// The points of the force-field model: ep_Node, whose coordinate and gradient the
// terms reach through one virtual access (crdAndGrad), so that a term never needs to
// know where its point lives; ep_DerivedAtom (a point computed from other nodes:
// centroid, projected donor point, lone pair) and ep_FixedAtom (a point held in the
// record). Atom nodes (ep_Atom) are declared in epAtom.h. Also the non-bonded pairs
// ep_NBPair with ep_VDWPair (Lennard-Jones parameters) and ep_HBPair (a kind that no
// operation of the library fills).
#ifndef ZYM_EPNODE_H
#define ZYM_EPNODE_H

#include "epAssoc.h"

class db_Node;
class ep_Atom;
class ep_DerivedAtom;
class ep_FixedAtom;
class ep_RotTorsion;
class ep_SubFrag;
class ep_VDWPair;
class ep_HBPair;

class ep_Node {
public:
    ep_Node() = default;
    virtual ~ep_Node() = default;
    ep_Node(const ep_Node&) = delete;
    ep_Node& operator=(const ep_Node&) = delete;
    virtual void kill_check() { EP_ASSERT(!DBNode && !rigidOwner); }
    virtual ep_Atom* vAtom() { return nullptr; }
    virtual ep_DerivedAtom* vDerivedAtom() { return nullptr; }
    virtual ep_FixedAtom* vFixedAtom() { return nullptr; }
    // The node's x and gradient x: inside the given blocks for an atom, the node's own
    // storage for derived and fixed nodes. A plain node has no point.
    virtual void crdAndGrad(double* crd, double* grad, double*& x, double*& g)
    {
        (void)crd;
        (void)grad;
        (void)x;
        (void)g;
        ku_noMsgFail(__FILE__, __LINE__, "a plain force-field node has no point");
    }

    ep_Node* hashNext = nullptr;
    int polePos = -1;
    db_Node* DBNode = nullptr;
    ep_RotTorsion* rigidOwner = nullptr;
    int crdIndex = 0;
};

typedef void (*ep_DerivedPosFunc)(double* crd, ep_DerivedAtom* node);
typedef void (*ep_DerivedGradFunc)(double* grad, ep_DerivedAtom* node);

class ep_DerivedAtom : public ep_Node {
public:
    ~ep_DerivedAtom() override
    {
        ConstraintNode.release();
        NodeWeight.release();
    }
    void kill_check() override
    {
        EP_ASSERT(!subFrag && ConstraintNode.count == 0 && !NodeWeight.elements && NodeWeight.dim == 0);
        ConstraintNode.release();
        ep_Node::kill_check();
    }
    ep_DerivedAtom* vDerivedAtom() override { return this; }
    void crdAndGrad(double*, double*, double*& x, double*& g) override
    {
        x = point;
        g = grad;
    }
    int derivedPos = -1;
    ep_SubFrag* subFrag = nullptr;
    ep_Index<ep_Node> ConstraintNode;
    double point[3] = {0.0, 0.0, 0.0};
    double grad[3] = {0.0, 0.0, 0.0};
    ep_Vec<double> NodeWeight;
    double* scratch = nullptr;  // released with delete[] by the purge
    ep_DerivedPosFunc posFunc = nullptr;
    ep_DerivedGradFunc gradFunc = nullptr;
    int kind = 0;
    int valueTag = 0;
    double value = 0.0;
};

class ep_FixedAtom : public ep_Node {
public:
    void kill_check() override
    {
        EP_ASSERT(!subFrag);
        ep_Node::kill_check();
    }
    ep_FixedAtom* vFixedAtom() override { return this; }
    void crdAndGrad(double*, double*, double*& x, double*& g) override
    {
        x = point;
        g = grad;
    }
    int fixedPos = -1;
    ep_SubFrag* subFrag = nullptr;
    double point[3] = {0.0, 0.0, 0.0};
    double grad[3] = {0.0, 0.0, 0.0};
};

inline ep_Atom* ep_vNodeAtom(ep_Node* n)
{
    EP_ASSERT(n);
    return n->vAtom();
}
inline ep_DerivedAtom* ep_vNodeDerivedAtom(ep_Node* n)
{
    EP_ASSERT(n);
    return n->vDerivedAtom();
}
inline ep_FixedAtom* ep_vNodeFixedAtom(ep_Node* n)
{
    EP_ASSERT(n);
    return n->vFixedAtom();
}

// Kill of any node: its kill_check, delete through the virtual destructor, null.
template <class T>
inline void ep_kNodeT(T*& n)
{
    EP_ASSERT(n);
    n->kill_check();
    delete n;
    n = nullptr;
}
inline ep_Node* ep_cNode() { return new ep_Node(); }
inline ep_DerivedAtom* ep_cDerivedAtom() { return new ep_DerivedAtom(); }
inline ep_FixedAtom* ep_cFixedAtom() { return new ep_FixedAtom(); }
inline void ep_kNode(ep_Node*& n) { ep_kNodeT(n); }
inline void ep_kDerivedAtom(ep_DerivedAtom*& n) { ep_kNodeT(n); }
inline void ep_kFixedAtom(ep_FixedAtom*& n) { ep_kNodeT(n); }

EP_LINK(Node, DBNode, db_Node, DBNode)
EP_FIELD(Node, CrdIndex, int, crdIndex)
EP_FIELD(Node, PolePos, int, polePos)
EP_GETTER(Node, RigidOwner, ep_RotTorsion*, rigidOwner)

EP_GETTER(DerivedAtom, DerivedPos, int, derivedPos)
EP_GETTER(DerivedAtom, SubFrag, ep_SubFrag*, subFrag)
EP_LIST(DerivedAtom, ConstraintNode, ep_Node, ConstraintNode)
EP_VEC(DerivedAtom, NodeWeight, double, NodeWeight)
EP_FIELD(DerivedAtom, Kind, int, kind)
EP_FIELD(DerivedAtom, PosFunc, ep_DerivedPosFunc, posFunc)
EP_FIELD(DerivedAtom, GradFunc, ep_DerivedGradFunc, gradFunc)
EP_FIELD(DerivedAtom, Scratch, double*, scratch)
EP_GETTER(DerivedAtom, ValueTag, int, valueTag)
// The tagged value: the reader asserts the tag it expects; the setter stores both.
inline double ep_gDerivedAtomValue(const ep_DerivedAtom* n, int tag)
{
    EP_ASSERT(n && n->valueTag == tag);
    return n->value;
}
inline void ep_rDerivedAtomValue(ep_DerivedAtom* n, int tag, double v)
{
    EP_ASSERT(n);
    n->valueTag = tag;
    n->value = v;
}
inline double ep_gDerivedAtomPoint(const ep_DerivedAtom* n, int i)
{
    EP_ASSERT(n && i >= 0 && i < 3);
    return n->point[i];
}

EP_GETTER(FixedAtom, FixedPos, int, fixedPos)
EP_GETTER(FixedAtom, SubFrag, ep_SubFrag*, subFrag)
inline double ep_gFixedAtomPoint(const ep_FixedAtom* n, int i)
{
    EP_ASSERT(n && i >= 0 && i < 3);
    return n->point[i];
}
inline void ep_rFixedAtomPoint(ep_FixedAtom* n, int i, double v)
{
    EP_ASSERT(n && i >= 0 && i < 3);
    n->point[i] = v;
}

// ---- non-bonded pairs ------------------------------------------------------------------

class ep_NBPair {
public:
    ep_NBPair() = default;
    virtual ~ep_NBPair() = default;
    ep_NBPair(const ep_NBPair&) = delete;
    ep_NBPair& operator=(const ep_NBPair&) = delete;
    virtual void kill_check() { EP_ASSERT(!Node0 && !Node1); }
    virtual ep_VDWPair* vVDWPair() { return nullptr; }
    virtual ep_HBPair* vHBPair() { return nullptr; }
    ep_Node* Node0 = nullptr;
    ep_Node* Node1 = nullptr;
};

class ep_VDWPair : public ep_NBPair {
public:
    ep_VDWPair* vVDWPair() override { return this; }
    double r0 = 0.0;
    double r0Sq = 0.0;
    double cutOff = 0.0;
    double eps = 0.0;
    double cutOffSq = 0.0;
    double centralCoef = 0.0;
};

class ep_HBPair : public ep_NBPair {
public:
    ep_HBPair* vHBPair() override { return this; }
    double values[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
};

inline ep_VDWPair* ep_vNBPairVDWPair(ep_NBPair* p)
{
    EP_ASSERT(p);
    return p->vVDWPair();
}
inline ep_HBPair* ep_vNBPairHBPair(ep_NBPair* p)
{
    EP_ASSERT(p);
    return p->vHBPair();
}
inline ep_VDWPair* ep_cVDWPair() { return new ep_VDWPair(); }
inline ep_HBPair* ep_cHBPair() { return new ep_HBPair(); }
inline void ep_kVDWPair(ep_VDWPair*& p) { ep_kNodeT(p); }
inline void ep_kHBPair(ep_HBPair*& p) { ep_kNodeT(p); }

EP_LINK(NBPair, Node0, ep_Node, Node0)
EP_LINK(NBPair, Node1, ep_Node, Node1)
EP_FIELD(VDWPair, R0, double, r0)
EP_FIELD(VDWPair, R0Sq, double, r0Sq)
EP_FIELD(VDWPair, CutOff, double, cutOff)
EP_FIELD(VDWPair, Eps, double, eps)
EP_FIELD(VDWPair, CutOffSq, double, cutOffSq)
EP_FIELD(VDWPair, CentralCoef, double, centralCoef)

#endif
