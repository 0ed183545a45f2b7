// Constraints on a force-field model: distance, angle, out-of-plane, linear-bend and
// volume constraints between any nodes (atoms, derived and fixed points), each in the
// list of the one sub-fragment that holds all its nodes or else in the frag's own
// list; their default force constants; and the tests of whether the last evaluated
// geometry satisfies them.
#include <cmath>

#include "ep.h"
#include "epTermsImpl.h"
#include "zym/db/db.h"

namespace {

// Builds constraints and checks them against their bounds. An add function looks up the
// force-field node of each data-model node together with its sub-fragment, links the nodes to a
// new term, sets the force constant and files the term in a list. Apart from volume constraints,
// the sub-fragments found decide which list that is. The satisfaction tests compute no geometry:
// they compare values stored on the terms with the bounds, so an energy evaluation must have run
// before them.
const double pi = 3.14159265358979323846;

// Defaults for a force constant <= 0, in the callers' units (J/mol and J/mol/pm^2 /
// 10, as the parameter records).
constexpr double defaultBondConst = 65.0;
constexpr double defaultAngleConst = 125000.0;
constexpr double defaultOoplConst = 150000.0;
constexpr double defaultLinBendConst = 1.0e8;
constexpr double defaultVolumeConst = 10000.0;

// The force-field node of a data-model node; none is a programming error.
ep_Node* nodeOf(ep_Frag* frag, db_Node* node, ep_SubFrag*& subFrag)
{
    ep_Node* n = epi::findFragNode(frag, node, &subFrag);
    EP_ASSERT(n);
    return n;
}

// Used to put the outer nodes in index order, so that naming the same ends in reverse gives the
// same left and right nodes.
int dbIndex(db_Node* n) { return n->index(); }

// The coefficient list passed to the parameterize functions with a count of 2: entry 0 is zero and
// entry 1 holds the force constant.
ku_VecT<double> coefficients(double k)
{
    ku_VecT<double> c;
    c[0] = 0.0;
    c[1] = k;
    return c;
}

// The sub-fragment that holds every node, or null when they are spread.
ep_SubFrag* commonSubFrag(ep_SubFrag* const* s, int n)
{
    // Compares each entry with the first, so n must be at least 1. One node from elsewhere is
    // enough to send the constraint to the frag.
    for (int i = 1; i < n; ++i)
        if (s[i] != s[0]) return nullptr;
    return s[0];
}

// Appends the constraint to the list of its one sub-fragment, or to the frag's.
void place(ep_Frag* frag, ep_SubFrag* one, int kind, ep_IntCrd* term)
{
    ep_appendTermIntCrd(one ? ep_gcSubFragKindTerm(one, kind) : ep_gcFragKindTerm(frag, kind), term);
}

template <class T>
bool inBounds(ep_Term* t, double T::*value, double T::*lower, double T::*upper)
{
    // No list means nothing to violate, so it counts as satisfied.
    if (!t) return true;
    for (int i = t->IntCrd.lower; i < t->IntCrd.end(); ++i) {
        T* c = dynamic_cast<T*>(t->IntCrd.at(i));
        EP_ASSERT(c);
        // Both bounds are inclusive. The test is written as a negated range check so that a value
        // that is not a number also counts as a violation.
        if (!(c->*lower <= c->*value && c->*value <= c->*upper)) return false;
    }
    return true;
}

}  // namespace

ep_BondConstraint* ep_addBondConstraint(ep_Frag* frag, db_Node* end1, db_Node* end2, double lower, double upper,
                                        double k)
{
    EP_ASSERT(end1 && end2);
    if (dbIndex(end1) > dbIndex(end2)) std::swap(end1, end2);
    ep_SubFrag* s[2];
    ep_Node* left = nodeOf(frag, end1, s[0]);
    ep_Node* right = nodeOf(frag, end2, s[1]);
    ep_BondConstraint* b = ep_cBondConstraint();
    ep_aBondLeftNode(b, left);
    ep_aBondRightNode(b, right);
    // The bounds are stored at a hundredth of the caller's values, while the target below stays in
    // the caller's units. Limits of 140 and 160 are stored as 1.4 and 1.6, with 150 passed as the
    // target.
    b->lowerBound = lower / 100.0;
    b->upperBound = upper / 100.0;
    ku_VecT<double> c = coefficients(k > 0.0 ? k : defaultBondConst);
    // The midpoint of the bounds serves as the target distance. A constant of zero or less has
    // been replaced by the default at this point.
    ep_parameterizeBond(b, (lower + upper) / 2.0, 2, c);
    ep_SubFrag* one = commonSubFrag(s, 2);
    place(frag, one, ep_BondConstraintKind, b);
    return b;
}

ep_AngleConstraint* ep_addAngleConstraint(ep_Frag* frag, db_Node* end1, db_Node* centre, db_Node* end2, double lower,
                                          double upper, double k)
{
    EP_ASSERT(end1 && centre && end2);
    // Only the ends are exchanged; the centre keeps its role, and the angle is the same either
    // way.
    if (dbIndex(end1) > dbIndex(end2)) std::swap(end1, end2);
    ep_SubFrag* s[3];
    ep_Node* left = nodeOf(frag, end1, s[0]);
    ep_Node* mid = nodeOf(frag, centre, s[1]);
    ep_Node* right = nodeOf(frag, end2, s[2]);
    ep_AngleConstraint* a = ep_cAngleConstraint();
    ep_aAngleLeftNode(a, left);
    ep_aAngleCenterNode(a, mid);
    ep_aAngleRightNode(a, right);
    // Unlike distances, angle bounds are stored unscaled, in the same units as the midpoint passed
    // as target.
    a->lowerBound = lower;
    a->upperBound = upper;
    ku_VecT<double> c = coefficients(k > 0.0 ? k : defaultAngleConst);
    ep_parameterizeAngle(a, (lower + upper) / 2.0, 2, c);
    ep_SubFrag* one = commonSubFrag(s, 3);
    place(frag, one, ep_AngleConstraintKind, a);
    return a;
}

ep_OoplConstraint* ep_addOoplConstraint(ep_Frag* frag, db_Node* centre, db_Node* out1, db_Node* out2, db_Node* out3,
                                        double lower, double upper, double k)
{
    EP_ASSERT(centre && out1 && out2 && out3);
    // Only the first and third outer nodes are ordered by index; out2 stays in the middle place.
    if (dbIndex(out1) > dbIndex(out3)) std::swap(out1, out3);
    ep_SubFrag* s[4];
    ep_Node* c0 = nodeOf(frag, centre, s[0]);
    ep_Node* n0 = nodeOf(frag, out1, s[1]);
    ep_Node* n1 = nodeOf(frag, out2, s[2]);
    ep_Node* n2 = nodeOf(frag, out3, s[3]);
    ep_OoplConstraint* o = ep_cOoplConstraint();
    ep_aOoplCenterNode(o, c0);
    ep_aOoplNode0(o, n0);
    ep_aOoplNode1(o, n1);
    ep_aOoplNode2(o, n2);
    o->lowerBound = lower;
    o->upperBound = upper;
    ku_VecT<double> c = coefficients(k > 0.0 ? k : defaultOoplConst);
    ep_parameterizeOopl(o, (lower + upper) / 2.0, 2, c);
    ep_SubFrag* one = commonSubFrag(s, 4);
    place(frag, one, ep_OoplConstraintKind, o);
    return o;
}

// There are no bounds to give: the target is a straight angle of pi, and the satisfaction tests do
// not look at this kind.
ep_LinBendConstraint* ep_addLinBendConstraint(ep_Frag* frag, db_Node* end1, db_Node* centre, db_Node* end2, double k)
{
    EP_ASSERT(end1 && centre && end2);
    if (dbIndex(end1) > dbIndex(end2)) std::swap(end1, end2);
    ep_SubFrag* s[3];
    ep_Node* left = nodeOf(frag, end1, s[0]);
    ep_Node* mid = nodeOf(frag, centre, s[1]);
    ep_Node* right = nodeOf(frag, end2, s[2]);
    ep_LinBendConstraint* l = ep_cLinBendConstraint();
    ep_aLinBendLeftNode(l, left);
    ep_aLinBendCenterNode(l, mid);
    ep_aLinBendRightNode(l, right);
    ku_VecT<double> c = coefficients(k > 0.0 ? k : defaultLinBendConst);
    ep_parameterizeLinBend(l, pi, 2, c);
    ep_SubFrag* one = commonSubFrag(s, 3);
    place(frag, one, ep_LinBendConstraintKind, l);
    return l;
}

ep_VolumeConstraint* ep_addVolumeConstraint(ep_Frag* frag, db_Node* volumeNode, ku_VecT<db_Node*>* nodes, int count,
                                            ku_Point, double radius, double k)
{
    ep_SubFrag* home = nullptr;
    ep_Node* centre = nodeOf(frag, volumeNode, home);
    // The centre must be a fixed point, since the evaluation resolves it without any coordinate
    // slice.
    EP_ASSERT(centre->vFixedAtom());
    ep_VolumeConstraint* v = ep_cVolumeConstraint();
    ep_aVolumeConstraintVolumeNode(v, centre);
    // The radius is scaled like the distances and then widened by 1.2, so a caller's 500 becomes
    // 6.2.
    v->radius = radius / 100.0 + 1.2;
    v->forceConst = k > 0.0 ? k : defaultVolumeConst;
    if (nodes && count > 0) {
        for (int i = 0; i < count; ++i) {
            ep_SubFrag* s = nullptr;
            v->Node.attach(v->Node.end(), nodeOf(frag, (*nodes)[i], s), "ep_cVolumeConstraintNode");
        }
    } else {
        // Without an explicit node list, the atoms of the sub-fragment that holds the centre are
        // all constrained.
        for (int i = home->Atom.lower; i < home->Atom.end(); ++i)
            v->Node.attach(v->Node.end(), home->Atom.at(i), "ep_cVolumeConstraintNode");
    }
    // Gets the same index range as Node, because the evaluation looks up the sub-conformation of a
    // node under the node's own index. With no nodes the array is not created.
    if (v->Node.count > 0) v->ActiveSubConf.create(v->Node.lower, v->Node.end() - 1, "ep_cVolumeConstraintActiveSubConf");
    // Goes to the frag's list even when all nodes share a sub-fragment, as only the frag-level sum
    // evaluates this kind.
    ep_appendTermIntCrd(ep_gcFragKindTerm(frag, ep_VolumeConstraintKind), v);
    return v;
}

namespace {

// Stops at the first kind with a violation. Linear-bend and volume constraints are not passed in
// and so do not affect the answer.
short listsSatisfied(ep_Term* bonds, ep_Term* angles, ep_Term* torsions, ep_Term* oopls)
{
    if (!inBounds<ep_BondConstraint>(bonds, &ep_BondConstraint::curValue, &ep_BondConstraint::lowerBound,
                                     &ep_BondConstraint::upperBound))
        return 0;
    if (!inBounds<ep_AngleConstraint>(angles, &ep_AngleConstraint::curValue, &ep_AngleConstraint::lowerBound,
                                      &ep_AngleConstraint::upperBound))
        return 0;
    // Torsions are compared through their value member, where the other kinds use curValue.
    if (!inBounds<ep_TorsionConstraint>(torsions, &ep_TorsionConstraint::value, &ep_TorsionConstraint::lowerBound,
                                        &ep_TorsionConstraint::upperBound))
        return 0;
    if (!inBounds<ep_OoplConstraint>(oopls, &ep_OoplConstraint::curValue, &ep_OoplConstraint::lowerBound,
                                     &ep_OoplConstraint::upperBound))
        return 0;
    return 1;
}

}  // namespace

short ep_tSubFragConstraintsSatisfied(ep_SubFrag* s)
{
    EP_ASSERT(s);
    return listsSatisfied(ep_gSubFragKindTerm(s, ep_BondConstraintKind), ep_gSubFragKindTerm(s, ep_AngleConstraintKind),
                          ep_gSubFragKindTerm(s, ep_TorsionConstraintKind),
                          ep_gSubFragKindTerm(s, ep_OoplConstraintKind));
}

short ep_tFragConstraintsSatisfied(ep_Frag* frag)
{
    EP_ASSERT(frag);
    if (!listsSatisfied(ep_gFragKindTerm(frag, ep_BondConstraintKind), ep_gFragKindTerm(frag, ep_AngleConstraintKind),
                        ep_gFragKindTerm(frag, ep_TorsionConstraintKind),
                        ep_gFragKindTerm(frag, ep_OoplConstraintKind)))
        return 0;
    // The frag's own lists passed, but constraints within a single sub-fragment are filed there,
    // so each sub-fragment has to pass as well.
    for (int i = frag->SubFrag.lower; i < frag->SubFrag.end(); ++i)
        if (!ep_tSubFragConstraintsSatisfied(frag->SubFrag.at(i))) return 0;
    return 1;
}
