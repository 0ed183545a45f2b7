// The cartesian energy sums: the kernels run over the term lists of one active
// sub-conformation (with or without gradient), over every active sub-conformation
// plus the frag-level constraints, and the bookkeeping of which accumulator each
// term kind feeds.
#include <cmath>

#include "dmVector.h"
#include "ep.h"
#include "epPoling.h"
#include "epTermsImpl.h"
#include "zym/db/db.h"

namespace {

// Evaluates energies and gradients for models held in cartesian coordinates. The coordinates and
// gradients of a frag lie in two parallel arrays, and a sub-conformation reaches its own slice of
// both through one offset. A pass looks up a term list by kind and runs it through listSum, which
// calls a kernel per term and records the total on the list and in the energy table. In a
// sub-conformation sum the derived points are placed first, and the bonds run ahead of the terms
// that read cached bond vectors. The gradient sum ends by handing derived-point gradients back,
// and the frag sum then adds the constraints that may span sub-conformations.
constexpr int cartesianMode = 2;

// A sub-conformation's own slices; the scratch slot absorbs the gradients of an
// energy-only pass.
struct Slices {
    double* crd;
    double* grad;
};

Slices slicesOf(ep_Frag* frag, ep_SubConf* c)
{
    // A null sub-conformation is allowed and gives null slices, which is enough for a node that is
    // not an atom of a sub-conformation.
    if (!c) return {nullptr, nullptr};
    EP_ASSERT(c->frag == frag);
    // One offset serves both arrays, so a coordinate and its gradient share an index: with
    // crdOffset 30, slice entry 4 is element 34 of Crd and of CrdGrad.
    return {frag->Crd.elements + c->crdOffset, frag->CrdGrad.elements + c->crdOffset};
}

// The point and gradient of a node of a frag-level constraint, resolved with the
// active sub-conformation recorded for it.
void resolve(ep_Frag* frag, ep_SubConf* c, ep_Node* node, double*& p, double*& g)
{
    // Only an atom needs a sub-conformation, because its position lies in that slice; other nodes
    // may come with a null one.
    EP_ASSERT(node && (c || !node->vAtom()));
    const Slices s = slicesOf(frag, c);
    node->crdAndGrad(s.crd, s.grad, p, g);
}

// Runs f over the terms of a list: no list adds 0 and leaves the entry alone, a list
// switched off sets its entry to 0.
template <class F>
double listSum(ep_Term* t, ep_Vec<double>& entries, int kind, F f)
{
    if (!t) return 0.0;
    // Bit 0 of the flags switches the list off. Both the table entry and the list's own total are
    // reset, so no energy of an earlier evaluation lingers in either.
    if (t->flags & 1u) {
        entries.at(kind) = 0.0;
        t->energy = 0.0;
        return 0.0;
    }
    double e = 0.0;
    // The end is read once before the loop, so f must not add terms to the list or remove them.
    for (int i = t->IntCrd.lower, end = t->IntCrd.end(); i < end; ++i) e += f(t->IntCrd.get(i));
    entries.at(kind) = e;
    t->energy = e;
    return e;
}

// The result points from the first argument to the second: from (1, 0, 0) to (3, 0, 0) gives (2,
// 0, 0). The callers below pass the centre first, so their vectors lead outwards.
inline void diff(const double* from, const double* to, double* out)
{
    out[0] = to[0] - from[0];
    out[1] = to[1] - from[1];
    out[2] = to[2] - from[2];
}

inline double len(const double* v) { return std::sqrt(dm_dotVector(v, v)); }

// Scratch gradient triples for the energy-only passes of the coordinate kernels.
struct Sink {
    double g[4][3] = {};
};

// Constraints take this route because their nodes need not be bonded and so cannot count on cached
// bond vectors. Both arms are measured afresh from the centre and go into the same kernel as
// ordinary angles.
double angleFromCrd(ep_Angle* a, double* pL, double* gL, double* pC, double* gC, double* pR, double* gR, bool grad)
{
    double d1[3], d2[3];
    diff(pC, pL, d1);
    diff(pC, pR, d2);
    return epi::angleKernel(d1, len(d1), d2, len(d2), gL, gC, gR, a, grad);
}

// Evaluates one arrangement only, with p0 as the arm tested against the plane of p1 and p2, at the
// full force constant. ooplPass instead goes through all three choices of that arm. The order of
// p1 and p2 sets the sign of the normal.
double ooplFromCrd(ep_Oopl* o, double* pC, double* gC, double* p0, double* g0, double* p1, double* g1, double* p2,
                   double* g2, bool grad)
{
    double u[3], v[3], w[3], n[3];
    diff(pC, p0, u);
    diff(pC, p1, v);
    diff(pC, p2, w);
    dm_crossVector(v, w, n);
    return epi::ooplKernel(u, len(u), v, w, n, len(n), g0, gC, g1, g2, o, grad);
}

// As for constraint angles, the two arms are rebuilt from positions, both leading away from the
// centre.
double linBendFromCrd(ep_LinBend* l, double* pL, double* gL, double* pC, double* gC, double* pR, double* gR,
                      bool grad)
{
    double d1[3], d2[3];
    diff(pC, pL, d1);
    diff(pC, pR, d2);
    return epi::linBendKernel(d1, len(d1), d2, len(d2), gL, gC, gR, l, grad);
}

// ---- sub-conformation passes ---------------------------------------------------------------

double bondPass(ep_SubFrag* s, ep_SubConf* c, int kind, double* crd, double* grad, bool withGrad)
{
    // Both ends of a bond inside one sub-conformation lie in the same slice, so the same pointers
    // are passed twice. The kernel takes them separately for the frag-level constraints, whose
    // ends may lie in different slices.
    return listSum(ep_gSubFragKindTerm(s, kind), c->TermEnergy, kind, [&](ep_IntCrd* t) {
        return epi::bondKernel(crd, grad, crd, grad, static_cast<ep_Bond*>(t), withGrad);
    });
}

// Works from the bond vectors cached on the angle, not from the coordinates, so these must match
// the current geometry before the pass runs. The position that crdAndGrad returns in p is
// overwritten each time and not used; only the gradient pointers matter here.
double anglePass(ep_SubFrag* s, ep_SubConf* c, double* crd, double* grad, bool withGrad)
{
    return listSum(ep_gSubFragKindTerm(s, ep_AngleKind), c->TermEnergy, ep_AngleKind, [&](ep_IntCrd* t) {
        ep_Angle* a = static_cast<ep_Angle*>(t);
        double *p, *gL, *gC, *gR;
        a->LeftNode->crdAndGrad(crd, grad, p, gL);
        a->CenterNode->crdAndGrad(crd, grad, p, gC);
        a->RightNode->crdAndGrad(crd, grad, p, gR);
        // A cached vector keeps its length in element 0 and its components in elements 1 to 3,
        // hence the + 1 for the direction and [0] for the length.
        return epi::angleKernel(a->leftVec + 1, a->leftVec[0], a->rightVec + 1, a->rightVec[0], gL, gC, gR, a,
                                withGrad);
    });
}

// No coordinates are passed: the kernel has to find its geometry on the torsion itself, so this
// pass also depends on cached vectors being up to date.
double torsionPass(ep_SubFrag* s, ep_SubConf* c, double* grad, bool withGrad)
{
    return listSum(ep_gSubFragKindTerm(s, ep_TorsionKind), c->TermEnergy, ep_TorsionKind, [&](ep_IntCrd* t) {
        ep_Torsion* tor = static_cast<ep_Torsion*>(t);
        // The central vector and normals of a cumulene torsion are derived from other cached
        // vectors, so they are rebuilt before the kernel reads them.
        if (ep_tTorsionCumulene(tor)) epi::refreshCumuleneTorsion(static_cast<ep_CumuleneTorsion*>(tor));
        double e = 0.0;
        // One torsion can carry several dihedrals; its energy is the sum over them, and listSum
        // sees it as a single term.
        for (int i = tor->Dihed.lower, end = tor->Dihed.end(); i < end; ++i)
            e += epi::torsionKernel(grad, tor, tor->Dihed.get(i), withGrad);
        return e;
    });
}

// The mean of the three arrangements of an out-of-plane term; the energy-only pass
// counts only the arrangements whose plane normal has a length.
double ooplPass(ep_SubFrag* s, ep_SubConf* c, double* crd, double* grad, bool withGrad)
{
    return listSum(ep_gSubFragKindTerm(s, ep_OoplKind), c->TermEnergy, ep_OoplKind, [&](ep_IntCrd* t) {
        ep_Oopl* o = static_cast<ep_Oopl*>(t);
        // These arms are cached with the length in element 0 too, so the kernel and the cross
        // product get the components from element 1 on.
        const double* vec[3] = {o->vec0, o->vec1, o->vec2};
        double* g[3];
        double *p, *gC;
        o->CenterNode->crdAndGrad(crd, grad, p, gC);
        o->Node0->crdAndGrad(crd, grad, p, g[0]);
        o->Node1->crdAndGrad(crd, grad, p, g[1]);
        o->Node2->crdAndGrad(crd, grad, p, g[2]);
        const double k = o->forceConst;
        double e = 0.0, first = 0.0;
        int evaluated = 0;
        // The kernel gets its constant through the term, so for the gradient pass each arrangement
        // runs at a third of it and the plain sum comes out as the mean. With a constant of 90000
        // each of the three uses 30000.
        if (withGrad) o->forceConst = k / 3.0;
        for (int j = 0; j < 3; ++j) {
            // The roles rotate cyclically: arm 0 against the plane of 1 and 2, then 1 against 2
            // and 0, then 2 against 0 and 1. The gradient pointers in the kernel call rotate by
            // the same indices and must stay in step.
            const double* u = vec[j];
            const double* v = vec[(j + 1) % 3];
            const double* w = vec[(j + 2) % 3];
            double n[3];
            dm_crossVector(v + 1, w + 1, n);
            const double ln = len(n);
            // The first arrangement is never skipped, so evaluated is at least 1 and the division
            // after the loop is defined.
            if (!withGrad && j > 0 && ln == 0.0) continue;
            e += epi::ooplKernel(u + 1, u[0], v + 1, w + 1, n, ln, g[j], gC, g[(j + 1) % 3], g[(j + 2) % 3], o,
                                 withGrad);
            if (j == 0) first = o->curValue;
            ++evaluated;
        }
        // The full constant has to be put back before leaving, or the next gradient pass would
        // divide an already reduced value by 3 again.
        o->forceConst = k;
        if (!withGrad) {
            // Later arrangements overwrite curValue, so the energy-only pass restores the value
            // measured for arrangement 0.
            o->curValue = first;
            // The energy-only pass kept the full constant and averages here instead: with one
            // arrangement skipped, the sum is divided by 2 and not by 3.
            return e / evaluated;
        }
        return e;
    });
}

// Follows the same pattern as anglePass, reading arms and lengths from the cached vectors and
// resolving coordinates only to obtain the gradient pointers.
double linBendPass(ep_SubFrag* s, ep_SubConf* c, double* crd, double* grad, bool withGrad)
{
    return listSum(ep_gSubFragKindTerm(s, ep_LinBendKind), c->TermEnergy, ep_LinBendKind, [&](ep_IntCrd* t) {
        ep_LinBend* l = static_cast<ep_LinBend*>(t);
        double *p, *gL, *gC, *gR;
        l->LeftNode->crdAndGrad(crd, grad, p, gL);
        l->CenterNode->crdAndGrad(crd, grad, p, gC);
        l->RightNode->crdAndGrad(crd, grad, p, gR);
        return epi::linBendKernel(l->leftVec + 1, l->leftVec[0], l->rightVec + 1, l->rightVec[0], gL, gC, gR, l,
                                  withGrad);
    });
}

// The central force field's torsion substitutes: the 1-4 distance is measured and
// located in the transition table; the term adds no energy.
double torBondPass(ep_SubFrag* s, ep_SubConf* c, double* crd)
{
    return listSum(ep_gSubFragKindTerm(s, ep_TorBondConstraintKind), c->TermEnergy, ep_TorBondConstraintKind,
                   [&](ep_IntCrd* t) {
                       ep_TorBondConstraint* b = static_cast<ep_TorBondConstraint*>(t);
                       double *pL, *pR, *g;
                       // The coordinate slice also fills the gradient argument, because g is
                       // required by the call but never written through here.
                       b->LeftNode->crdAndGrad(crd, crd, pL, g);
                       b->RightNode->crdAndGrad(crd, crd, pR, g);
                       double d[3];
                       diff(pL, pR, d);
                       double r = len(d);
                       // Coinciding ends would give a distance of zero; the floor of 1e-10 keeps
                       // the recorded value positive.
                       if (r < 1e-10) r = 1e-10;
                       b->curValue = r;
                       return 0.0;
                   });
}

// The geometric terms shared by both sub-conformation sums (bonds, then either the
// central distances or angles, torsions, out-of-plane terms and linear bends).
double bondedTerms(ep_SubFrag* s, ep_SubConf* c, double* crd, double* grad, bool withGrad)
{
    // Bonds come first, ahead of the angle, torsion, out-of-plane and linear-bend passes, which
    // work from cached bond vectors.
    const double bonds = bondPass(s, c, ep_BondKind, crd, grad, withGrad);
    c->energy += bonds;
    c->energySum += bonds;
    double e = bonds;
    // An active central force field replaces the other geometric terms entirely. The function
    // returns from this branch, so the table entries of angles, torsions, out-of-plane terms and
    // linear bends are not touched by it.
    if (s->CentralFF && ep_tCentralFFActive(s->CentralFF)) {
        const double central = bondPass(s, c, ep_CentralFFBondKind, crd, grad, withGrad) +
                               (withGrad ? torBondPass(s, c, crd) : 0.0);
        // The central terms go into energySum and the returned value but not into energy. With
        // bonds of 10 and central terms of 4, energy grows by 10 and energySum by 14.
        c->energySum += central;
        return e + central;
    }
    const double rest = anglePass(s, c, crd, grad, withGrad) + torsionPass(s, c, grad, withGrad) +
                        ooplPass(s, c, crd, grad, withGrad) + linBendPass(s, c, crd, grad, withGrad);
    c->energy += rest;
    c->energySum += rest;
    return e + rest;
}

// Preconditions of both sub-conformation sums: the frag is in cartesian mode, and the
// sub-conformation belongs to it, has a sub-fragment and holds a position in the active list. An
// activePos below the lower bound of that list fails the check.
void assertCartesianActive(ep_Frag* frag, ep_SubConf* c)
{
    EP_ASSERT(frag && c && frag->mode == cartesianMode);
    EP_ASSERT(c->frag == frag && c->activePos >= frag->ActiveSubConf.lower && c->subFrag);
}

}  // namespace

// Runs the constraints whose nodes all lie in this one sub-fragment. Apart from bonds, which the
// kernel measures itself, each term resolves its nodes to positions and rebuilds its arms. The
// gradients are added to the same slice as those of the ordinary terms.
double ep_computeSubConfConstraintEnergyAndGradient(ep_SubFrag* s, ep_SubConf* c, double* crd, double* grad)
{
    EP_ASSERT(s && c && c->subFrag == s);
    double e = bondPass(s, c, ep_BondConstraintKind, crd, grad, true);
    e += listSum(ep_gSubFragKindTerm(s, ep_AngleConstraintKind), c->TermEnergy, ep_AngleConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_Angle* a = static_cast<ep_Angle*>(t);
                     double *pL, *gL, *pC, *gC, *pR, *gR;
                     a->LeftNode->crdAndGrad(crd, grad, pL, gL);
                     a->CenterNode->crdAndGrad(crd, grad, pC, gC);
                     a->RightNode->crdAndGrad(crd, grad, pR, gR);
                     return angleFromCrd(a, pL, gL, pC, gC, pR, gR, true);
                 });
    ep_Term* torsions = ep_gSubFragKindTerm(s, ep_TorsionConstraintKind);
    // A torsion constraint list is accepted here only while it is switched off; an active one is
    // reported as an assertion failure.
    if (torsions && !(torsions->flags & 1u)) ku_err::ku_assertFail("ep: ep_computeTorsionConstraintEnergyAndGradient!!!");
    e += listSum(ep_gSubFragKindTerm(s, ep_OoplConstraintKind), c->TermEnergy, ep_OoplConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_Oopl* o = static_cast<ep_Oopl*>(t);
                     double *pC, *gC, *p0, *g0, *p1, *g1, *p2, *g2;
                     o->CenterNode->crdAndGrad(crd, grad, pC, gC);
                     o->Node0->crdAndGrad(crd, grad, p0, g0);
                     o->Node1->crdAndGrad(crd, grad, p1, g1);
                     o->Node2->crdAndGrad(crd, grad, p2, g2);
                     return ooplFromCrd(o, pC, gC, p0, g0, p1, g1, p2, g2, true);
                 });
    e += listSum(ep_gSubFragKindTerm(s, ep_LinBendConstraintKind), c->TermEnergy, ep_LinBendConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_LinBend* l = static_cast<ep_LinBend*>(t);
                     double *pL, *gL, *pC, *gC, *pR, *gR;
                     l->LeftNode->crdAndGrad(crd, grad, pL, gL);
                     l->CenterNode->crdAndGrad(crd, grad, pC, gC);
                     l->RightNode->crdAndGrad(crd, grad, pR, gR);
                     return linBendFromCrd(l, pL, gL, pC, gC, pR, gR, true);
                 });
    // Constraint energy counts in energySum and in the result but is kept out of energy, which
    // therefore stays free of it.
    c->energySum += e;
    return e;
}

// Nodes of these constraints may lie in different sub-conformations, so each end is resolved with
// the active sub-conformation recorded for it on the constraint. Gradients are added to whatever
// slices these point at, which is why the caller clears and sums the sub-conformations first.
double ep_computeFragConstraintEnergyAndGradient(ep_Frag* frag)
{
    EP_ASSERT(frag);
    ep_Vec<double>& entries = frag->TermEnergy;
    double e = listSum(ep_gFragKindTerm(frag, ep_BondConstraintKind), entries, ep_BondConstraintKind,
                       [&](ep_IntCrd* t) {
                           ep_BondConstraint* b = static_cast<ep_BondConstraint*>(t);
                           // Left and right get slices of their own, since a distance may run
                           // between two sub-conformations or to a node outside both.
                           const Slices l = slicesOf(frag, b->ActiveLeftSubConf);
                           const Slices r = slicesOf(frag, b->ActiveRightSubConf);
                           EP_ASSERT((l.crd || !b->LeftNode->vAtom()) && (r.crd || !b->RightNode->vAtom()));
                           return epi::bondKernel(l.crd, l.grad, r.crd, r.grad, b, true);
                       });
    e += listSum(ep_gFragKindTerm(frag, ep_AngleConstraintKind), entries, ep_AngleConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_AngleConstraint* a = static_cast<ep_AngleConstraint*>(t);
                     double *pL, *gL, *pC, *gC, *pR, *gR;
                     resolve(frag, a->ActiveLeftSubConf, a->LeftNode, pL, gL);
                     resolve(frag, a->ActiveCenterSubConf, a->CenterNode, pC, gC);
                     resolve(frag, a->ActiveRightSubConf, a->RightNode, pR, gR);
                     return angleFromCrd(a, pL, gL, pC, gC, pR, gR, true);
                 });
    e += listSum(ep_gFragKindTerm(frag, ep_OoplConstraintKind), entries, ep_OoplConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_OoplConstraint* o = static_cast<ep_OoplConstraint*>(t);
                     double *pC, *gC, *p0, *g0, *p1, *g1, *p2, *g2;
                     resolve(frag, o->ActiveCenterSubConf, o->CenterNode, pC, gC);
                     resolve(frag, o->ActiveSubConf0, o->Node0, p0, g0);
                     resolve(frag, o->ActiveSubConf1, o->Node1, p1, g1);
                     resolve(frag, o->ActiveSubConf2, o->Node2, p2, g2);
                     return ooplFromCrd(o, pC, gC, p0, g0, p1, g1, p2, g2, true);
                 });
    e += listSum(ep_gFragKindTerm(frag, ep_LinBendConstraintKind), entries, ep_LinBendConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_LinBendConstraint* l = static_cast<ep_LinBendConstraint*>(t);
                     double *pL, *gL, *pC, *gC, *pR, *gR;
                     resolve(frag, l->ActiveLeftSubConf, l->LeftNode, pL, gL);
                     resolve(frag, l->ActiveCenterSubConf, l->CenterNode, pC, gC);
                     resolve(frag, l->ActiveRightSubConf, l->RightNode, pR, gR);
                     return linBendFromCrd(l, pL, gL, pC, gC, pR, gR, true);
                 });
    e += listSum(ep_gFragKindTerm(frag, ep_VolumeConstraintKind), entries, ep_VolumeConstraintKind,
                 [&](ep_IntCrd* t) {
                     ep_VolumeConstraint* v = static_cast<ep_VolumeConstraint*>(t);
                     double *centre, *g;
                     // The centre is resolved without slices, which works because
                     // ep_addVolumeConstraint accepts only a fixed point as the volume node.
                     v->VolumeNode->crdAndGrad(nullptr, nullptr, centre, g);
                     const double r = v->radius;
                     double sum = 0.0;
                     for (int i = v->Node.lower; i < v->Node.end(); ++i) {
                         // ActiveSubConf runs parallel to Node by index. An index outside it
                         // yields null, which the assertion below tolerates only for a node that
                         // is not an atom.
                         ep_SubConf* c = v->ActiveSubConf.inBounds(i) ? v->ActiveSubConf.get(i) : nullptr;
                         ep_Node* n = v->Node.at(i);
                         EP_ASSERT(c || !n->vAtom());
                         const Slices sl = slicesOf(frag, c);
                         sum += epi::volumeNodeKernel(sl.crd, sl.grad, n, centre[0], centre[1], centre[2], r, r * r,
                                                      v->forceConst, true);
                     }
                     return sum;
                 });
    // Kept apart on the frag as well, so the constraint share can be read without the energies of
    // the sub-conformations.
    frag->constraintEnergy = e;
    return e;
}

void ep_zeroFrozenAtomGradients(ep_SubFrag* s, double* grad)
{
    EP_ASSERT(s && grad);
    for (int i = s->Atom.lower; i < s->Atom.end(); ++i) {
        ep_Atom* a = s->Atom.get(i);
        if (!(a->flags & 1u)) continue;
        // crdIndex counts doubles, not atoms, so it is added to the slice directly and the atom's
        // three components follow it.
        double* g = grad + a->crdIndex;
        g[0] = g[1] = g[2] = 0.0;
    }
}

// Computes the full gradient of one active sub-conformation and returns its energy including
// constraints and any pole term. The old gradients are cleared, then each group of terms adds its
// share. The steps below depend on their order.
double ep_computeSubConfEnergyAndGradient(ep_Frag* frag, ep_SubConf* c)
{
    assertCartesianActive(frag, c);
    ep_SubFrag* s = c->subFrag;
    c->energy = 0.0;
    c->energySum = 0.0;
    ep_clearFragSubConfCrdGrad(frag, s, c);
    ep_clearFragSubConfNodeGrad(frag, s, c);
    const Slices sl = slicesOf(frag, c);
    // Derived points must follow the current atoms before any term is evaluated, since terms may
    // measure to them.
    ep_computeDerivedAtomPositions(sl.crd, s, c);
    double e = bondedTerms(s, c, sl.crd, sl.grad, true);
    e += ep_computeSubConfNBEnergyAndGradient(s, c, sl.crd, sl.grad);
    e += ep_computeSubConfConstraintEnergyAndGradient(s, c, sl.crd, sl.grad);
    if (s->DynMod) {
        // Frozen atoms lose what the terms so far have put on them. The centroid constraint and
        // the pole term come after this step, so their gradients are not removed by it.
        ep_zeroFrozenAtomGradients(s, sl.grad);
        if (ep_BondConstraint* b = s->DynMod->CentroidBondConstraint)
            e += epi::bondKernel(sl.crd, sl.grad, sl.crd, sl.grad, b, true);
    }
    if (ep_tSubFragPoleActive(s)) e += ep_computeSubConfPoleEnergyAndGradient(s->Pole, c, sl.crd, sl.grad);
    // This comes last because every term above may have left a gradient on a derived point, and a
    // share added afterwards would not reach the atoms it is built from.
    ep_computeDerivedAtomGradients(sl.grad, s, c);
    return e;
}

// Sums the active sub-conformations before the frag-level constraints. The order matters because
// each sub-conformation sum clears its own gradient slice and would wipe out constraint gradients
// written earlier.
double ep_computeFragEnergyAndGradient(ep_Frag* frag)
{
    EP_ASSERT(frag);
    double e = 0.0;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i)
        e += ep_computeSubConfEnergyAndGradient(frag, frag->ActiveSubConf.at(i));
    // The sub-conformation sums have handed their derived-point gradients back; the
    // frag-level constraints may pull on derived points too, so what they add is
    // handed back after them.
    bool derived = false;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
        ep_SubConf* c = frag->ActiveSubConf.at(i);
        if (c->subFrag->DerivedAtom.count == 0) continue;
        // Without this clearing, the gradient a derived point got from the sub-conformation terms
        // would be handed back a second time together with the constraint share.
        ep_clearFragSubConfNodeGrad(frag, c->subFrag, c);
        derived = true;
    }
    e += ep_computeFragConstraintEnergyAndGradient(frag);
    if (derived)
        for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
            ep_SubConf* c = frag->ActiveSubConf.at(i);
            if (c->subFrag->DerivedAtom.count > 0)
                ep_computeDerivedAtomGradients(slicesOf(frag, c).grad, c->subFrag, c);
        }
    return e;
}

// Energy-only counterpart of the gradient sum, covering the bonded and non-bonded terms.
// Constraints, the centroid distance and the pole term are not included, so its result is
// comparable with the gradient sum only when these contribute nothing.
double ep_computeSubConfEnergy(ep_Frag* frag, ep_SubConf* c)
{
    assertCartesianActive(frag, c);
    ep_SubFrag* s = c->subFrag;
    c->energy = 0.0;
    c->energySum = 0.0;
    const Slices sl = slicesOf(frag, c);
    // Even without gradients the derived points have to be placed again, as the coordinates may
    // have changed since the last evaluation.
    ep_computeDerivedAtomPositions(sl.crd, s, c);
    // The kernels write no gradient in this pass; their gradient pointers resolve
    // into the gradient slice, which stays untouched.
    double e = bondedTerms(s, c, sl.crd, sl.grad, false);
    e += ep_computeSubConfNBEnergy(s, c, sl.crd);
    return e;
}

// Adds up the sub-conformations only; the frag-level constraints are not evaluated and
// frag->constraintEnergy keeps its previous value.
double ep_computeFragEnergy(ep_Frag* frag)
{
    EP_ASSERT(frag);
    double e = 0.0;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i)
        e += ep_computeSubConfEnergy(frag, frag->ActiveSubConf.at(i));
    return e;
}

// ---- derived points ----------------------------------------------------------------------

void ep_computeDerivedAtomPositions(double* crd, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(s && c && c->subFrag == s && c->frag);
    // Points are placed in list order, so one that is built from another derived point needs that
    // point earlier in the list.
    for (int i = s->DerivedAtom.lower; i < s->DerivedAtom.end(); ++i) {
        ep_DerivedAtom* d = s->DerivedAtom.get(i);
        if (d->posFunc) d->posFunc(crd, d);
    }
}

void ep_computeDerivedAtomGradients(double* grad, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(s && c && c->subFrag == s && c->frag);
    // The reverse of the placing order: a point that depends on an earlier derived point passes
    // its gradient to it before that one is handed on in turn.
    for (int i = s->DerivedAtom.end() - 1; i >= s->DerivedAtom.lower; --i) {
        ep_DerivedAtom* d = s->DerivedAtom.get(i);
        if (d->gradFunc) d->gradFunc(grad, d);
    }
}

// ---- pruning a pair list ------------------------------------------------------------------

short ep_deleteNBPair(ep_NBPair* pair, db_UBit bit)
{
    EP_ASSERT(pair);
    // Only van der Waals and hydrogen-bond pairs can be judged; another kind of pair is an
    // assertion failure.
    if (!pair->vVDWPair() && !pair->vHBPair()) ku_err::ku_assertFail("ep_deleteNBPair: internal coordinate not supported!");
    const auto marked = [bit](ep_Node* n) { return n && n->DBNode && n->DBNode->isBitSet(bit); };
    // Despite the name, nothing is deleted here. The result 0 means keep, given when both nodes
    // carry the bit, and 1 means remove. A node without a data-model node counts as unmarked, so
    // its pair is removed.
    return marked(pair->Node0) && marked(pair->Node1) ? 0 : 1;
}

// Keeps the pairs whose two nodes both carry the bit and purges the rest, filling gaps from the
// end of the list. The order of the remaining pairs is therefore not preserved.
void ep_deleteNBPairs(ep_NBTerm* list, db_UBit bit)
{
    if (!list) return;
    // The live lists point into the pair list: they are emptied first and must be
    // refilled.
    if (ep_SubFrag* s = list->subFrag)
        for (int i = s->SubConf.lower; i < s->SubConf.end(); ++i) {
            ep_clearSubConfLiveVDWPairs(s->SubConf.at(i));
            ep_clearSubConfLiveHBPairs(s->SubConf.at(i));
        }
    ep_Index<ep_NBPair>& pairs = list->NBPair;
    int i = pairs.lower;
    while (i < pairs.end()) {
        ep_NBPair* p = pairs.at(i);
        if (!ep_deleteNBPair(p, bit)) {
            ++i;
            continue;
        }
        const int last = pairs.end() - 1;
        pairs.detach(i, p);
        // The last pair moves into the gap, and i is not advanced, so the moved pair is tested
        // next. In a list from 0 to 4 with pair 1 removed, pair 4 goes to place 1 and is examined
        // there. When the last pair itself is removed there is nothing to move.
        if (i < last) {
            ep_NBPair* moved = pairs.at(last);
            pairs.detach(last, moved);
            pairs.attach(i, moved, "ep_cNBTermNBPair");
        }
        // The pair is purged only after it has been detached, so the list never holds a pointer to
        // a purged pair.
        ep_purgeNBPair(p);
    }
    // The layout is redone once at the end, because the loop may have removed and reordered pairs.
    ep_layoutNBTermPairs(list);
}
