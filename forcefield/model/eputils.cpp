// Model utilities: term lists by kind, canonical node order, lookups between nodes,
// positions of a sub-conformation's variables in the frag's flat vectors, node points,
// the geometric measures and the hand-over of energies to the data model.
#include <cmath>
#include <utility>

#include "ep.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMath.h"

// ---- term lists by kind ------------------------------------------------------------------

ep_Term* ep_gSubFragKindTerm(ep_SubFrag* s, int kind)
{
    EP_ASSERT(s);
    // A kind outside the bounds of the index reads as null, so a caller can ask for a kind before
    // any list of it exists.
    return s->Term.inBounds(kind) ? s->Term.get(kind) : nullptr;
}

ep_Term* ep_gFragKindTerm(ep_Frag* f, int kind)
{
    EP_ASSERT(f);
    return f->Term.inBounds(kind) ? f->Term.get(kind) : nullptr;
}

// Gets the list or makes it: the new term is attached to s under its kind, so the next call finds
// it again. Use this where the list may already exist; createSubFragTerm asserts that it does not.
ep_Term* ep_gcSubFragKindTerm(ep_SubFrag* s, int kind)
{
    ep_Term* t = ep_gSubFragKindTerm(s, kind);
    if (t) return t;
    t = ep_cTerm();
    ep_aiSubFragTerm(s, kind, t);
    return t;
}

ep_Term* ep_gcFragKindTerm(ep_Frag* f, int kind)
{
    ep_Term* t = ep_gFragKindTerm(f, kind);
    if (t) return t;
    t = ep_cTerm();
    ep_aiFragTerm(f, kind, t);
    return t;
}

namespace {

ep_Term* createSubFragTerm(ep_SubFrag* s, int kind)
{
    // A second list of the same kind would compete for the slot of the first, so the slot must be
    // empty here.
    EP_ASSERT(!ep_gSubFragKindTerm(s, kind));
    ep_Term* t = ep_cTerm();
    ep_aiSubFragTerm(s, kind, t);
    return t;
}

ep_Term* createFragTerm(ep_Frag* f, int kind)
{
    EP_ASSERT(!ep_gFragKindTerm(f, kind));
    ep_Term* t = ep_cTerm();
    ep_aiFragTerm(f, kind, t);
    return t;
}

ep_NBTerm* getNBTerm(ep_SubFrag* s, int kind)
{
    // Nonbonded lists live in an index of their own, so their kinds are checked against the bounds
    // of NBTerm and not of Term.
    EP_ASSERT(s);
    return s->NBTerm.inBounds(kind) ? s->NBTerm.get(kind) : nullptr;
}

ep_NBTerm* createNBTerm(ep_SubFrag* s, int kind)
{
    EP_ASSERT(!getNBTerm(s, kind));
    ep_NBTerm* t = ep_cNBTerm();
    ep_aiSubFragNBTerm(s, kind, t);
    return t;
}

}  // namespace

// Pastes the kind name into two functions: Bond gives ep_gSubFragBondTerm, which returns null when
// there is no list, and ep_caSubFragBondTerm, which creates one and asserts that none was there.
// The name K needs a matching ep_KKind constant.
#define EP_TERM_KIND_GETTERS(K)                                                                   \
    ep_Term* ep_gSubFrag##K##Term(ep_SubFrag* s) { return ep_gSubFragKindTerm(s, ep_##K##Kind); } \
    ep_Term* ep_caSubFrag##K##Term(ep_SubFrag* s) { return createSubFragTerm(s, ep_##K##Kind); }
// The same pair at frag level. It is instantiated below for constraint kinds only, while the
// sub-frag macro also covers the force field kinds.
#define EP_FRAG_TERM_KIND_GETTERS(K)                                                        \
    ep_Term* ep_gFrag##K##Term(ep_Frag* f) { return ep_gFragKindTerm(f, ep_##K##Kind); } \
    ep_Term* ep_caFrag##K##Term(ep_Frag* f) { return createFragTerm(f, ep_##K##Kind); }
EP_TERM_KIND_GETTERS(Bond)
EP_TERM_KIND_GETTERS(BondConstraint)
EP_TERM_KIND_GETTERS(CentralFFBond)
EP_TERM_KIND_GETTERS(TorBondConstraint)
EP_TERM_KIND_GETTERS(Angle)
EP_TERM_KIND_GETTERS(AngleConstraint)
EP_TERM_KIND_GETTERS(Torsion)
EP_TERM_KIND_GETTERS(TorsionConstraint)
EP_TERM_KIND_GETTERS(Oopl)
EP_TERM_KIND_GETTERS(OoplConstraint)
EP_TERM_KIND_GETTERS(LinBend)
EP_TERM_KIND_GETTERS(LinBendConstraint)
EP_TERM_KIND_GETTERS(VolumeConstraint)
EP_FRAG_TERM_KIND_GETTERS(BondConstraint)
EP_FRAG_TERM_KIND_GETTERS(AngleConstraint)
EP_FRAG_TERM_KIND_GETTERS(TorsionConstraint)
EP_FRAG_TERM_KIND_GETTERS(OoplConstraint)
EP_FRAG_TERM_KIND_GETTERS(LinBendConstraint)
EP_FRAG_TERM_KIND_GETTERS(VolumeConstraint)

ep_NBTerm* ep_gSubFragVDWPairNBTerm(ep_SubFrag* s) { return getNBTerm(s, ep_VDWPairKind); }
ep_NBTerm* ep_gSubFragHBPairNBTerm(ep_SubFrag* s) { return getNBTerm(s, ep_HBPairKind); }
ep_NBTerm* ep_caSubFragVDWPairNBTerm(ep_SubFrag* s) { return createNBTerm(s, ep_VDWPairKind); }
ep_NBTerm* ep_caSubFragHBPairNBTerm(ep_SubFrag* s) { return createNBTerm(s, ep_HBPairKind); }

// ---- canonical order ----------------------------------------------------------------------

int ep_gNodeDBIndex(ep_Node* node)
{
    EP_ASSERT(node);
    // The canonical order and the bond and angle lookups below all compare this number, so it must
    // not change while angles are registered under it.
    return db_gxFragNode(node->DBNode);
}

void ep_canonicalizeNode2(ep_Node*& a, ep_Node*& b)
{
    // The arguments are references, so the caller's own variables are exchanged: indexes 9, 4
    // become 4, 9. Equal indexes stay as they are.
    if (ep_gNodeDBIndex(a) > ep_gNodeDBIndex(b)) std::swap(a, b);
}

void ep_canonicalizeNode3(ep_Node*& a, ep_Node*, ep_Node*& c)
{
    // Reading an angle backwards exchanges its ends only, so the centre takes no part in the
    // comparison or the swap.
    if (ep_gNodeDBIndex(a) > ep_gNodeDBIndex(c)) std::swap(a, c);
}

void ep_canonicalizeNode4(ep_Node*& a, ep_Node*& b, ep_Node*& c, ep_Node*& d)
{
    // Both swaps belong together, since they reverse the whole chain and so keep the same torsion:
    // indexes 8, 2, 5, 3 become 3, 5, 2, 8. Swapping the ends alone would describe a different set
    // of bonds.
    if (ep_gNodeDBIndex(a) > ep_gNodeDBIndex(d)) {
        std::swap(a, d);
        std::swap(b, c);
    }
}

// ---- lookups -----------------------------------------------------------------------------

ep_Bond* ep_findBond(ep_Atom* a, ep_Atom* b)
{
    EP_ASSERT(a && b);
    // The bond is always asked for from its lower-index atom, so either argument order gives the
    // same answer. The pointers are local copies and the caller's order is kept.
    if (ep_gNodeDBIndex(a) > ep_gNodeDBIndex(b)) std::swap(a, b);
    return ep_findAtomBond(a, b);
}

namespace {

// The bond between the lower-index end and the centre, and the other end (the key).
ep_Bond* angleBond(ep_Atom* a, ep_Atom* centre, ep_Atom* c, ep_Atom*& key)
{
    EP_ASSERT(a && centre && c);
    ep_Atom* low = a;
    key = c;
    // With indexes a = 7, centre = 3, c = 5 the bond is 3-5 and the key is atom 7. Exchanging a
    // and c changes nothing. The angle centred on 5 with ends 3 and 7 also yields bond 3-5 and key
    // 7, which is why one key can hold two angles in a three-membered ring.
    if (ep_gNodeDBIndex(a) > ep_gNodeDBIndex(c)) {
        low = c;
        key = a;
    }
    return ep_findBond(low, centre);
}

}  // namespace

ep_Angle* ep_findAngle(ep_Atom* a, ep_Atom* b, ep_Atom* c)
{
    ep_Atom* key = nullptr;
    ep_Bond* bond = angleBond(a, b, c, key);
    // Returns the first angle under the key without looking at its centre. Where the three atoms
    // form a ring, ep_findCentredAngle is the lookup that tells the angles apart.
    return bond ? bond->angleHash.find(key) : nullptr;
}

// The angles centred on b and on the lower end share the bond and the key; the walk
// picks the one whose centre is b.
ep_Angle* ep_findCentredAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c)
{
    ep_Atom* key = nullptr;
    ep_Bond* bond = angleBond(a, centre, c, key);
    // Without the bond from the lower end to the centre there is no hash to search, so a missing
    // bond is an ordinary miss and not an error.
    if (!bond) return nullptr;
    for (ep_Angle* angle = bond->angleHash.find(key); angle; angle = angle->hashNext)
        if (angle->CenterNode == centre) return angle;
    return nullptr;
}

// Files the angle under the bond and key that the lookups derive, so a and c may come in either
// order. The bond must exist already. The last entry of the chain under the key is passed to the
// insert, so that angles sharing the key stay reachable through hashNext.
void ep_registerAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c, ep_Angle* angle)
{
    ep_Atom* key = nullptr;
    ep_Bond* bond = angleBond(a, centre, c, key);
    EP_ASSERT(bond);
    ep_Angle* last = bond->angleHash.find(key);
    while (last && last->hashNext) last = last->hashNext;
    bond->angleHash.insert(key, angle, last);
}

// Derives bond and key again from the three atoms, so the bond must still exist and the node
// indexes must be those of the registration. The angle itself is passed too, because the key alone
// may stand for two angles.
void ep_unregisterAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c, ep_Angle* angle)
{
    ep_Atom* key = nullptr;
    ep_Bond* bond = angleBond(a, centre, c, key);
    EP_ASSERT(bond);
    bond->angleHash.remove(key, angle, nullptr);
}

ep_RotTorsion* ep_findRotTorsion(ep_RotTorsion* root, ep_Node* a, ep_Node* b)
{
    EP_ASSERT(root);
    // Depth first: a child is compared before its own subtree is searched, and the first match
    // ends the search. The root passed in is never compared, only its descendants.
    for (ep_RotTorsion* child = root->ChildRotTorsion; child; child = child->nextSibling) {
        // The axis has no direction for this search, so both assignments of a and b to the left
        // and right node match.
        if ((child->LeftNode == a && child->RightNode == b) || (child->LeftNode == b && child->RightNode == a))
            return child;
        if (ep_RotTorsion* found = ep_findRotTorsion(child, a, b)) return found;
    }
    return nullptr;
}

ep_SubFrag* ep_gNodeSubFrag(ep_Node* node)
{
    EP_ASSERT(node);
    // Each cast gives null when the node is of another kind, so the first that succeeds names the
    // owner. A node of none of the three kinds has no sub-frag here and yields null.
    if (ep_Atom* a = node->vAtom()) return a->subFrag;
    if (ep_DerivedAtom* d = node->vDerivedAtom()) return d->subFrag;
    if (ep_FixedAtom* f = node->vFixedAtom()) return f->subFrag;
    return nullptr;
}

ep_RotTorsion* ep_findNodeNodeRotTorsion(ep_Node* a, ep_Node* b)
{
    ep_SubFrag* s = ep_gNodeSubFrag(a);
    // The torsion tree belongs to one sub-frag, so both nodes must share it. A sub-frag without a
    // tree gives null, and a pair that matches only the root of the tree is not found.
    EP_ASSERT(s && s == ep_gNodeSubFrag(b));
    return s->RootRotTorsion ? ep_findRotTorsion(s->RootRotTorsion, a, b) : nullptr;
}

ep_SubFrag* ep_findFragDBFragSubFrag(ep_Frag* frag, db_Node* node)
{
    EP_ASSERT(frag && node);
    // A linear scan that compares the data model frag of the node, so every node of one such frag
    // leads to the same sub-frag.
    for (int i = frag->SubFrag.lower; i < frag->SubFrag.end(); ++i) {
        ep_SubFrag* s = frag->SubFrag.get(i);
        if (s->DBFrag == node->frag()) return s;
    }
    return nullptr;
}

ep_Atom* ep_findFragDBNodeAtom(ep_Frag* frag, db_Node* node, ep_SubFrag*& subFrag, ep_Atom*& atom)
{
    EP_ASSERT(frag);
    subFrag = nullptr;
    atom = nullptr;
    for (int i = frag->SubFrag.lower; i < frag->SubFrag.end(); ++i) {
        subFrag = frag->SubFrag.get(i);
        // Several nodes may hang under one data model node. Those that are not atoms are passed
        // over, and the first atom ends the search with subFrag set to its owner.
        for (ep_Node* n = subFrag->nodeHash.find(node); n; n = n->hashNext)
            if ((atom = n->vAtom()) != nullptr) return atom;
    }
    return nullptr;
}

void ep_findGeomSubConf(ep_Frag* frag, db_Geom* geom, ep_SubFrag*& subFrag, ep_SubConf*& subConf)
{
    EP_ASSERT(frag && geom);
    subFrag = ep_fFragSubFragHash(frag, geom->frag());
    // The conformation is looked up only within the sub-frag of its own data model frag; if that
    // is missing, both results are null.
    subConf = subFrag ? subFrag->geomHash.find(geom) : nullptr;
}

// ---- positions in the frag vectors -----------------------------------------------------

namespace {

void assertActive(ep_Frag* frag, ep_SubConf* c)
{
    // An offset means something only in the vectors of the frag that c belongs to, and only while
    // c is among its active sub-conformations.
    EP_ASSERT(frag && c && c->frag == frag && c->activePos >= frag->ActiveSubConf.lower);
}

ep_SubConf* lastActive(ep_Frag* frag)
{
    // At least one active sub-conformation is required here, so the two frag counts below cannot
    // be asked of an empty frag.
    EP_ASSERT(frag && frag->ActiveSubConf.count > 0);
    return frag->ActiveSubConf.at(frag->ActiveSubConf.end() - 1);
}

}  // namespace

double* ep_gFragSubConfCrd(ep_Frag* frag, ep_SubConf* c)
{
    assertActive(frag, c);
    // Points into the frag's own storage and is not a copy: writes change the frag, and the
    // pointer should not be kept across a growth of Crd.
    return frag->Crd.elements + c->crdOffset;
}

double* ep_gFragSubConfCrdGrad(ep_Frag* frag, ep_SubConf* c)
{
    assertActive(frag, c);
    return frag->CrdGrad.elements + c->crdOffset;
}

void ep_gFragSubConfCrdAndGrad(ep_Frag* frag, ep_SubConf* c, double*& crd, double*& grad)
{
    assertActive(frag, c);
    crd = frag->Crd.elements + c->crdOffset;
    grad = frag->CrdGrad.elements + c->crdOffset;
}

double* ep_gFragSubConfTor(ep_Frag* frag, ep_SubConf* c)
{
    assertActive(frag, c);
    return frag->Tor.elements + c->torOffset;
}

double* ep_gFragSubConfTorGrad(ep_Frag* frag, ep_SubConf* c)
{
    EP_ASSERT(frag && c);
    return frag->TorGrad.elements + c->torOffset;
}

double* ep_gSubConfAtomCrd(ep_SubConf* c)
{
    EP_ASSERT(c);
    // The sub-conformation's own coordinate array, separate from the frag's Crd, so it needs
    // neither a frag nor an active state.
    return c->AtomCrd.elements;
}

int ep_gAtomCrdOffset(ep_Atom* atom)
{
    EP_ASSERT(atom);
    // Counted from the start of the sub-conformation's block, not of the frag vector: atomPos 4
    // gives 12, to which crdOffset still has to be added for a position in Crd.
    return 3 * atom->atomPos;
}

int ep_gSubFragCrdCount(ep_SubFrag* s)
{
    EP_ASSERT(s);
    return 3 * s->Atom.count;
}

int ep_gSubFragTorCount(ep_SubFrag* s)
{
    EP_ASSERT(s);
    return s->torCount;
}

int ep_gFragCrdCount(ep_Frag* frag)
{
    ep_SubConf* last = lastActive(frag);
    // The end of the last block is the total, which holds as long as the active blocks are laid
    // out in order: offset 12 and 5 atoms give 27 values.
    return last->crdOffset + 3 * last->subFrag->Atom.count;
}

int ep_gFragTorCount(ep_Frag* frag)
{
    ep_SubConf* last = lastActive(frag);
    return last->torOffset + last->subFrag->torCount;
}

double* ep_gRotTorsionTor(double* vector, ep_RotTorsion* t)
{
    EP_ASSERT(vector && t);
    // Only torIndex is added, so the vector must already begin at the sub-conformation's block, as
    // the pointer from ep_gFragSubConfTor does.
    return vector + t->torIndex;
}

void ep_gRotTorsionTor(double* v1, double* v2, ep_RotTorsion* t, double*& p1, double*& p2)
{
    EP_ASSERT(v1 && v2 && t);
    p1 = v1 + t->torIndex;
    p2 = v2 + t->torIndex;
}

// The block comes from c and its length from s, so s must be the sub-frag of c; another one would
// clear too little or run into the neighbouring block.
void ep_clearFragSubConfCrdGrad(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    double* g = ep_gFragSubConfCrdGrad(frag, c);
    for (int i = 0, n = 3 * s->Atom.count; i < n; ++i) g[i] = 0.0;
}

// As with the coordinate gradient, s supplies the length and must be the sub-frag of c. With
// torCount 0 nothing is written.
void ep_clearFragSubConfTorGrad(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    double* g = ep_gFragSubConfTorGrad(frag, c);
    for (int i = 0; i < s->torCount; ++i) g[i] = 0.0;
}

void ep_clearFragSubConfNodeGrad(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(frag && s && c);
    double* grad = frag->CrdGrad.elements ? frag->CrdGrad.elements + c->crdOffset : nullptr;
    for (int i = s->DerivedAtom.lower; i < s->DerivedAtom.end(); ++i) {
        double *x = nullptr, *g = nullptr;
        // The node itself says where its gradient slot is, so no layout is assumed for derived
        // atoms. The same block is passed twice because only g is used.
        s->DerivedAtom.get(i)->crdAndGrad(grad, grad, x, g);
        g[0] = g[1] = g[2] = 0.0;
    }
}

// ---- node points ---------------------------------------------------------------------------

namespace {

// The node's point (which = 0) or gradient slot (which = 1), with the same vector as
// coordinate and gradient block.
inline double* nodeSlot(ep_Node* node, double* vector, int which)
{
    EP_ASSERT(node);
    double *p = nullptr, *g = nullptr;
    // Both pointers are worked out from the one vector and the caller picks one, so the unused one
    // has no meaning: for a gradient block p is not a position.
    node->crdAndGrad(vector, vector, p, g);
    return which == 0 ? p : g;
}

inline void readSlot(const double* s, double& x, double& y, double& z)
{
    x = s[0];
    y = s[1];
    z = s[2];
}

inline void writeSlot(double* s, double x, double y, double z)
{
    s[0] = x;
    s[1] = y;
    s[2] = z;
}

}  // namespace

void ep_gNodePoint(ep_Node* node, double* vector, double& x, double& y, double& z)
{
    readSlot(nodeSlot(node, vector, 0), x, y, z);
}
void ep_rNodePoint(ep_Node* node, double* vector, double x, double y, double z)
{
    writeSlot(nodeSlot(node, vector, 0), x, y, z);
}
// Here vector is a gradient block, not coordinates; the node picks its gradient slot in it.
void ep_gNodeGrad(ep_Node* node, double* vector, double& x, double& y, double& z)
{
    readSlot(nodeSlot(node, vector, 1), x, y, z);
}
void ep_rNodeGrad(ep_Node* node, double* vector, double x, double y, double z)
{
    writeSlot(nodeSlot(node, vector, 1), x, y, z);
}

// ---- measures --------------------------------------------------------------------------------

namespace {

inline const double* pointOf(ep_Node* node, double* vector)
{
    double *p = nullptr, *g = nullptr;
    node->crdAndGrad(vector, vector, p, g);
    return p;
}

inline void diff(const double* from, const double* to, double* out)
{
    out[0] = to[0] - from[0];
    out[1] = to[1] - from[1];
    out[2] = to[2] - from[2];
}

// The output must not be one of the inputs, since out[0] is written before a[0] and b[0] are read
// for the other components.
inline void cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

inline double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

inline double length(const double* a) { return std::sqrt(dot(a, a)); }

constexpr double halfPi = 1.5707963267948966;
constexpr double twoPi = 6.283185307179586;

// The dihedral from u = A - B, the normal p = u x v and q = w x v (v = C - B,
// w = D - C) with their lengths.
double dihedFromNormals(const double* u, const double* p, double lp, const double* q, double lq)
{
    // A normal this short means that three of the atoms are nearly in line or coincide, so the
    // plane and hence the dihedral are undefined. Callers must be ready for ep_UNDEFINED_DIHED in
    // place of an angle.
    if (lp < 1e-5 || lq < 1e-5) return ep_UNDEFINED_DIHED;
    double phi = ku_vecAngle4(p, lp, q, lq);
    // The angle between the normals does not tell the sense of rotation; the side of q on which u
    // lies does. With u = (1,0,0) and v = (0,0,1), w = (0,1,0) gives q = (1,0,0) and the dihedral
    // stays pi/2, while w = (0,-1,0) gives q = (-1,0,0) and it becomes 3 pi/2.
    if (dot(q, u) < 0.0) phi = twoPi - phi;
    return phi;
}

}  // namespace

// The vector runs from p to q, so exchanging the nodes flips its sign but not r2. The distance
// stays squared, which spares the root where it is not needed.
void ep_computeNodeNodeVector(double* vector, ep_Node* p, ep_Node* q, double& dx, double& dy, double& dz, double& r2)
{
    EP_ASSERT(p && q);
    const double* a = pointOf(p, vector);
    const double* b = pointOf(q, vector);
    dx = b[0] - a[0];
    dy = b[1] - a[1];
    dz = b[2] - a[2];
    r2 = dx * dx + dy * dy + dz * dz;
}

double ep_computeNodeNodeDistance2(double* vector, ep_Node* p, ep_Node* q)
{
    double dx, dy, dz, r2;
    ep_computeNodeNodeVector(vector, p, q, dx, dy, dz, r2);
    return r2;
}

double ep_computeNodeNodeDistance(double* vector, ep_Node* p, ep_Node* q)
{
    return std::sqrt(ep_computeNodeNodeDistance2(vector, p, q));
}

// Refreshes the components in slots 1 to 3 of both directions and leaves slot 0, the length, as it
// was. Code that reads the length needs ep_updateBondLength instead.
double ep_updateBondVector(double* vector, ep_Bond* bond)
{
    EP_ASSERT(bond);
    double r2;
    ep_computeNodeNodeVector(vector, bond->LeftNode, bond->RightNode, bond->fwdVec[1], bond->fwdVec[2],
                             bond->fwdVec[3], r2);
    bond->bwdVec[1] = -bond->fwdVec[1];
    bond->bwdVec[2] = -bond->fwdVec[2];
    bond->bwdVec[3] = -bond->fwdVec[3];
    return r2;
}

double ep_updateBondLength(double* vector, ep_Bond* bond)
{
    const double r = std::sqrt(ep_updateBondVector(vector, bond));
    // Slot 0 holds the length for both directions, which completes the layout that the angle and
    // dihedral measures read: length first, then x, y, z.
    bond->fwdVec[0] = bond->bwdVec[0] = r;
    return r;
}

double ep_computeAngle(ep_Angle* angle)
{
    EP_ASSERT(angle && angle->leftVec && angle->rightVec);
    const double* l = angle->leftVec;
    const double* r = angle->rightVec;
    // The normals are refreshed only when this bit is set; otherwise they keep their earlier
    // values. The bond vectors must be current in all four slots before this call, because their
    // stored lengths are used as they are.
    if (angle->flags & 1u) {
        cross(l + 1, r + 1, angle->normal + 1);
        angle->normal[0] = length(angle->normal + 1);
        // Negation keeps the length, so it is copied and only the components change sign.
        angle->negNormal[0] = angle->normal[0];
        for (int i = 1; i < 4; ++i) angle->negNormal[i] = -angle->normal[i];
    }
    return ku_vecAngle4(l + 1, l[0], r + 1, r[0]);
}

double ep_computeNodeAngle(double* vector, ep_Node* a, ep_Node* centre, ep_Node* c)
{
    double u[3], w[3], r2u, r2w;
    // Both vectors start at the centre, so a straight arrangement gives pi and not 0.
    ep_computeNodeNodeVector(vector, centre, a, u[0], u[1], u[2], r2u);
    ep_computeNodeNodeVector(vector, centre, c, w[0], w[1], w[2], r2w);
    return ku_vecAngle4(u, std::sqrt(r2u), w, std::sqrt(r2w));
}

double ep_computeDihed(ep_Dihed* d)
{
    EP_ASSERT(d && d->leftBondVec && d->leftNormal && d->rightNormal);
    // Works from stored vectors only, so bond vector and normals must have been refreshed for the
    // current coordinates first. Slot 0 of each normal is its length.
    return dihedFromNormals(d->leftBondVec + 1, d->leftNormal + 1, d->leftNormal[0], d->rightNormal + 1,
                            d->rightNormal[0]);
}

double ep_computeNodeDihed(double* vector, ep_Node* a, ep_Node* b, ep_Node* c, ep_Node* d)
{
    EP_ASSERT(a && b && c && d);
    const double* pa = pointOf(a, vector);
    const double* pb = pointOf(b, vector);
    const double* pc = pointOf(c, vector);
    const double* pd = pointOf(d, vector);
    double u[3], v[3], w[3], p[3], q[3];
    diff(pb, pa, u);
    diff(pb, pc, v);
    diff(pc, pd, w);
    cross(u, v, p);
    // Both products have v on the right, so p and q point the same way when A and D lie on the
    // same side of the B-C axis: cis gives 0 and trans gives pi.
    cross(w, v, q);
    return dihedFromNormals(u, p, length(p), q, length(q));
}

double ep_computeTorsionDihed(double* vector, ep_Torsion* t)
{
    EP_ASSERT(t && t->Dihed.count > 0);
    // Only the first dihedral of the torsion is measured, with its outer nodes around the
    // torsion's own axis; the torsion must have at least one.
    ep_Dihed* d = t->Dihed.at(t->Dihed.lower);
    return ep_computeNodeDihed(vector, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode);
}

double ep_computeOopl(ep_Oopl* o)
{
    EP_ASSERT(o && o->planeNormal && o->vec0);
    // The angle to the normal is pi/2 when the bond lies in the plane, so the result is then 0. It
    // is negative on the side the normal points to and positive on the other.
    return ku_vecAngle4(o->planeNormal + 1, o->planeNormal[0], o->vec0 + 1, o->vec0[0]) - halfPi;
}

double ep_computeNodeOopl(double* vector, ep_Node* centre, ep_Node* n0, ep_Node* n1, ep_Node* n2)
{
    EP_ASSERT(centre && n0 && n1 && n2);
    const double* c = pointOf(centre, vector);
    double e0[3], e1[3], e2[3], n[3];
    diff(c, pointOf(n0, vector), e0);
    diff(c, pointOf(n1, vector), e1);
    diff(c, pointOf(n2, vector), e2);
    // The order of n1 and n2 sets the sign. With e1 = (1,0,0) and e2 = (0,1,0) the normal is
    // (0,0,1), so e0 = (0,0,1) gives -pi/2 and e0 = (-1,-1,0) gives 0.
    cross(e1, e2, n);
    return ku_vecAngle3(n, e0) - halfPi;
}

double ep_computeLinBend(ep_LinBend* lb)
{
    EP_ASSERT(lb && lb->leftVec && lb->rightVec);
    // This is the plain angle between the two stored vectors, not its deviation from a straight
    // line; their lengths in slot 0 must be current.
    return ku_vecAngle4(lb->leftVec + 1, lb->leftVec[0], lb->rightVec + 1, lb->rightVec[0]);
}

double ep_computeNodeLinBend(double* vector, ep_Node* a, ep_Node* centre, ep_Node* c)
{
    return ep_computeNodeAngle(vector, a, centre, c);
}

// ---- energies to the data model ---------------------------------------------------------------

void ep_rSubFragGeomEnergy(ep_SubFrag* s, db_Geom* geom, double energy)
{
    EP_ASSERT(s && geom);
    // This bit selects a direct write to the geometry; otherwise the du layer stores the value.
    // The energy is passed on unscaled in both cases.
    if (s->flags & 4u)
        geom->setAbsEnergy(energy);
    else
        du_rGeomAbsEnergy(geom, energy);
}

namespace {

ep_SubFrag* subFragOf(ep_Frag* frag, db_Frag* dbFrag)
{
    ep_SubFrag* s = ep_fFragSubFragHash(frag, dbFrag);
    EP_ASSERT(s);
    return s;
}

// Both the sub-frag and a list of this kind must exist. Use ep_gFragDBFragEnergies where a kind
// may be absent. The stored energy is multiplied by 1000, so 0.012 is returned as 12.
double listEnergy(ep_Frag* frag, db_Frag* dbFrag, int kind)
{
    ep_Term* t = ep_gSubFragKindTerm(subFragOf(frag, dbFrag), kind);
    EP_ASSERT(t);
    return 1000.0 * t->energy;
}

double listEnergyOrZero(ep_SubFrag* s, int kind)
{
    ep_Term* t = ep_gSubFragKindTerm(s, kind);
    return t ? 1000.0 * t->energy : 0.0;
}

}  // namespace

double ep_gFragDBFragBondEnergy(ep_Frag* f, db_Frag* d) { return listEnergy(f, d, ep_BondKind); }
double ep_gFragDBFragAngleEnergy(ep_Frag* f, db_Frag* d) { return listEnergy(f, d, ep_AngleKind); }
double ep_gFragDBFragTorsionEnergy(ep_Frag* f, db_Frag* d) { return listEnergy(f, d, ep_TorsionKind); }
double ep_gFragDBFragOoplEnergy(ep_Frag* f, db_Frag* d) { return listEnergy(f, d, ep_OoplKind); }
double ep_gFragDBFragLinBendEnergy(ep_Frag* f, db_Frag* d) { return listEnergy(f, d, ep_LinBendKind); }
double ep_gFragDBFragVDWPairEnergy(ep_Frag* f, db_Frag* d)
{
    ep_NBTerm* t = ep_gSubFragVDWPairNBTerm(subFragOf(f, d));
    EP_ASSERT(t);
    return 1000.0 * t->energy;
}

// Kinds without a list count as zero here, but the sub-frag itself must exist. The values carry
// the same factor of 1000 as the single getters.
void ep_gFragDBFragEnergies(ep_Frag* frag, db_Frag* dbFrag, double& bond, double& angle, double& torsion,
                            double& oopl, double& linBend, double& vdw, double& other)
{
    ep_SubFrag* s = subFragOf(frag, dbFrag);
    bond = listEnergyOrZero(s, ep_BondKind);
    angle = listEnergyOrZero(s, ep_AngleKind);
    torsion = listEnergyOrZero(s, ep_TorsionKind);
    oopl = listEnergyOrZero(s, ep_OoplKind);
    linBend = listEnergyOrZero(s, ep_LinBendKind);
    ep_NBTerm* nb = ep_gSubFragVDWPairNBTerm(s);
    vdw = nb ? 1000.0 * nb->energy : 0.0;
    other = 0.0;
}

void ep_gSubConfEnergies(ep_SubFrag* s, ep_SubConf* c, double& bond, double& angle, double& torsion, double& oopl,
                         double& linBend, double& vdw, double& other)
{
    EP_ASSERT(s && c);
    auto kindEnergy = [&](int kind) {
        // A kind counts only if the sub-frag has a list for it and the array of c reaches that
        // far: with dim 3, kind 5 gives 0. The values are returned as stored, without the factor
        // of 1000 used for the frag energies.
        return ep_gSubFragKindTerm(s, kind) && c->TermEnergy.dim > kind ? c->TermEnergy.at(kind) : 0.0;
    };
    bond = kindEnergy(ep_BondKind);
    angle = kindEnergy(ep_AngleKind);
    torsion = kindEnergy(ep_TorsionKind);
    oopl = kindEnergy(ep_OoplKind);
    linBend = kindEnergy(ep_LinBendKind);
    vdw = c->NBTermEnergy.dim > 0 ? c->NBTermEnergy.at(0) : 0.0;
    other = 0.0;
}
