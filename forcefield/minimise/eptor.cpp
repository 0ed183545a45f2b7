// Torsion space: the angles of the rotatable torsions of the tree as the variables
// of a minimisation. Reads the angles from coordinates, turns the tree to new angles
// by composing rotations down it, evaluates the energy that changes under torsion
// moves with its derivative by each angle, and runs the conjugate-gradient minimiser
// on the frag's Tor vector.
#include <cmath>

#include "ep.h"
#include "epPoling.h"
#include "zym/db/db.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMinim.h"

namespace {

// The mode also sets how often ep_minimProgressCallBack tests movement: every 8 cycles in torsion
// mode, every 16 in cartesian mode.
constexpr int torsionMode = 1;
constexpr int cartesianMode = 2;

// Bit 0 marks a torsion that is not turned about its own axis. It can be set during a run, by
// ep_readRotTorsions.
bool isRigid(const ep_RotTorsion* t) { return (t->rotFlags & 1u) != 0; }

// Fetches only the point: the coordinates stand in for the gradient array as well, and the
// gradient pointer is dropped.
void nodePoint(ep_Node* n, double* crd, double*& p)
{
    double* g;
    n->crdAndGrad(crd, crd, p, g);
}

// The first dihedral listed stands for the angle of the whole torsion; with none listed the angle
// is undefined.
double firstDihedral(ep_RotTorsion* t, double* crd)
{
    if (t->Dihed.count == 0) return ep_UNDEFINED_DIHED;
    ep_Dihed* d = t->Dihed.at(t->Dihed.lower);
    return ep_computeNodeDihed(crd, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode);
}

// Applies a transform (column-major 3 x 3, then the translation) to a point in place.
void applyTransform(const double* m, double* p)
{
    // All three values are copied first, because p is overwritten while later rows still need
    // them.
    const double x = p[0], y = p[1], z = p[2];
    p[0] = m[0] * x + m[3] * y + m[6] * z + m[9];
    p[1] = m[1] * x + m[4] * y + m[7] * z + m[10];
    p[2] = m[2] * x + m[5] * y + m[8] * z + m[11];
}

// child := parent o child (the child's own rotation first).
void compose(const double* parent, double* child)
{
    // Built apart from child, whose old entries are read until the last sum is done.
    double out[12];
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            out[3 * j + i] = parent[i] * child[3 * j] + parent[3 + i] * child[3 * j + 1] + parent[6 + i] * child[3 * j + 2];
    // The child's translation is turned by the parent and then shifted: with no rotation in
    // either, a parent shift of (1,0,0) and a child shift of (0,2,0) give (1,2,0).
    for (int i = 0; i < 3; ++i)
        out[9 + i] = parent[i] * child[9] + parent[3 + i] * child[10] + parent[6 + i] * child[11] + parent[9 + i];
    for (int i = 0; i < 12; ++i) child[i] = out[i];
}

// Visits a torsion before its children and leaves out the starting one, so passing the root
// reaches every torsion but the root itself.
template <class F>
void forEachBelow(ep_RotTorsion* parent, F f)
{
    for (ep_RotTorsion* c = parent->ChildRotTorsion; c; c = c->nextSibling) {
        f(c);
        forEachBelow(c, f);
    }
}

// Takes all axes from the coordinates before any node is turned. Composition relies on this: each
// child rotates about its old axis, and the parent's transform then carries the result along.
void updateAxes(ep_RotTorsion* root, double* crd)
{
    forEachBelow(root, [&](ep_RotTorsion* t) {
        if (isRigid(t)) return;
        double *l, *r;
        nodePoint(t->LeftNode, crd, l);
        nodePoint(t->RightNode, crd, r);
        double u[3] = {r[0] - l[0], r[1] - l[1], r[2] - l[2]};
        ku_normalize(u[0], u[1], u[2]);
        for (int k = 0; k < 3; ++k) {
            t->axisPoint[k] = l[k];
            t->axisDir[k] = u[k];
        }
    });
}

// Turns the tree from the top down, moving each node once by the product of the rotations above
// it. Under a rigid parent a child takes over the parent's transform unchanged and its stored
// angle becomes 0.
void applyBelow(ep_RotTorsion* parent, bool parentIsRoot, double* crd, const double* tor)
{
    const bool parentFree = parentIsRoot || !isRigid(parent);
    for (ep_RotTorsion* c = parent->ChildRotTorsion; c; c = c->nextSibling) {
        if (parentFree) {
            // Only the difference from the stored angle is applied: with angle 1.0 and a new value
            // of 1.2 the turn is 0.2. A rigid torsion gets 0, which yields the identity whatever
            // its axis holds.
            const double delta = isRigid(c) ? 0.0 : tor[c->torIndex] - c->angle;
            ep_computeRotationAboutAxis(c->axisPoint, c->axisDir, std::sin(delta), std::cos(delta), c->transform);
            if (!parentIsRoot) compose(parent->transform, c->transform);
        } else {
            for (int i = 0; i < 12; ++i) c->transform[i] = parent->transform[i];
        }
        // A node listed under two torsions would be transformed twice, so these lists must not
        // overlap.
        for (int i = c->RigidNode.lower; i < c->RigidNode.end(); ++i) {
            double* p;
            nodePoint(c->RigidNode.get(i), crd, p);
            applyTransform(c->transform, p);
        }
        if (parentFree) {
            // The stored angle now matches the moved coordinates; applying the same values again
            // turns nothing.
            if (!isRigid(c)) c->angle = tor[c->torIndex];
        } else {
            c->angle = 0.0;
        }
        // Comes after c->transform is complete, since the children compose with it.
        applyBelow(c, false, crd, tor);
    }
}

// Torsion energy of the free torsions (subtrees of rigid ones skipped), with dE/dphi
// added to each torsion's gradient entry when torGrad is given.
double torsionEnergy(ep_RotTorsion* parent, double* crd, double* torGrad)
{
    double e = 0.0;
    for (ep_RotTorsion* t = parent->ChildRotTorsion; t; t = t->nextSibling) {
        if (isRigid(t)) continue;
        double dE = 0.0;
        for (int j = t->Dihed.lower; j < t->Dihed.end(); ++j) {
            ep_Dihed* d = t->Dihed.get(j);
            const double phi = ep_computeNodeDihed(crd, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode);
            // An undefined dihedral adds neither energy nor gradient.
            if (phi == ep_UNDEFINED_DIHED) continue;
            for (int k = 0; k < d->FConst.dim; ++k) {
                const double v = d->FConst.at(k);
                const int n = d->Period.at(k);
                const double x = n * (phi - d->phase);
                // The sign depends on the parity of the period. At x = 0 with v = 2, period 3
                // gives 4, a maximum, and period 2 gives 0, a minimum. The derivative signs below
                // follow from this.
                if (n % 2 == 1) {
                    e += v * (1.0 + std::cos(x));
                    dE -= v * n * std::sin(x);
                } else {
                    e += v * (1.0 - std::cos(x));
                    dE += v * n * std::sin(x);
                }
            }
        }
        // All dihedrals about one bond change by the same amount when it turns, so their
        // derivatives simply add. The entry is added to, not set, so the caller must clear it
        // beforehand.
        if (torGrad) torGrad[t->torIndex] += dE;
        e += torsionEnergy(t, crd, torGrad);
    }
    return e;
}

// Turns the cartesian gradient into a derivative by each free angle: for every node the torsion
// moves, the gradient is projected on the velocity of a unit turn, u x (p - l). With the axis
// along z through the origin, a node at (1,0,0) with gradient (0,3,0) contributes 3.
void torGradFromCartesian(ep_RotTorsion* root, double* crd, double* grad, double* torGrad)
{
    forEachBelow(root, [&](ep_RotTorsion* t) {
        if (isRigid(t)) return;
        double *l, *r, *g;
        nodePoint(t->LeftNode, crd, l);
        nodePoint(t->RightNode, crd, r);
        double u[3] = {r[0] - l[0], r[1] - l[1], r[2] - l[2]};
        double len = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        // Coincident bond ends would divide by zero; with this floor the direction is zero and so
        // is the contribution.
        if (len < 1e-10) len = 1e-10;
        for (double& v : u) v /= len;
        double sum = 0.0;
        for (int i = t->RotGradNode.lower; i < t->RotGradNode.end(); ++i) {
            double* p;
            t->RotGradNode.get(i)->crdAndGrad(crd, grad, p, g);
            const double d[3] = {p[0] - l[0], p[1] - l[1], p[2] - l[2]};
            const double c[3] = {u[1] * d[2] - u[2] * d[1], u[2] * d[0] - u[0] * d[2], u[0] * d[1] - u[1] * d[0]};
            sum += g[0] * c[0] + g[1] * c[1] + g[2] * c[2];
        }
        torGrad[t->torIndex] += sum;
    });
}

void assertTorsionActive(ep_Frag* frag, ep_SubConf* c)
{
    EP_ASSERT(frag && c && frag->mode == torsionMode && c->frag == frag && c->activePos >= frag->ActiveSubConf.lower);
}

}  // namespace

// Builds the rotation by an angle given as sine s and cosine c about the line through p0 along u,
// in the layout applyTransform expects. u must have unit length, otherwise the matrix would
// distort distances.
void ep_computeRotationAboutAxis(const double* p0, const double* u, double s, double c, double* m)
{
    const double t = 1.0 - c;
    // Row i, column j at 3 j + i.
    m[0] = c + t * u[0] * u[0];
    m[3] = t * u[0] * u[1] - s * u[2];
    m[6] = t * u[0] * u[2] + s * u[1];
    m[1] = t * u[1] * u[0] + s * u[2];
    m[4] = c + t * u[1] * u[1];
    m[7] = t * u[1] * u[2] - s * u[0];
    m[2] = t * u[2] * u[0] - s * u[1];
    m[5] = t * u[2] * u[1] + s * u[0];
    m[8] = c + t * u[2] * u[2];
    // The translation p0 - R p0 keeps the axis in place. For a quarter turn about z through
    // (1,0,0), R p0 is (0,1,0) and the translation (1,-1,0), which sends (1,0,0) back to itself.
    for (int i = 0; i < 3; ++i) m[9 + i] = p0[i] - (m[i] * p0[0] + m[3 + i] * p0[1] + m[6 + i] * p0[2]);
}

void ep_sizeFragTor(ep_Frag* frag)
{
    EP_ASSERT(frag);
    // The extra element means that a frag without torsions still asks for one.
    frag->Tor.growFor(frag->torCount + 1, "ep_cFragTor");
}

void ep_sizeFragTorGrad(ep_Frag* frag)
{
    EP_ASSERT(frag);
    frag->TorGrad.growFor(frag->torCount + 1, "ep_cFragTorGrad");
}

void ep_sizeFragTorHess(ep_Frag* frag)
{
    EP_ASSERT(frag);
    const int n = frag->torCount + 1;
    frag->TorHess.growFor(n * n, "ep_cFragTorHess");
}

// Stores each free angle both in tor and in the tree, so the next application starts from a zero
// difference. The entries of torsions that are already rigid are left untouched.
void ep_readRotTorsions(ep_RotTorsion* parent, double* crd, double* tor)
{
    EP_ASSERT(parent);
    forEachBelow(parent, [&](ep_RotTorsion* t) {
        if (isRigid(t)) return;
        const double phi = firstDihedral(t, crd);
        // A torsion whose angle cannot be measured becomes rigid from here on. Its tor entry holds
        // the undefined marker, but applyBelow does not read entries of rigid torsions.
        if (phi == ep_UNDEFINED_DIHED) t->rotFlags |= 1u;
        tor[t->torIndex] = phi;
        t->angle = phi;
    });
}

void ep_readSubFragSubConfTor(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c, double* crd)
{
    EP_ASSERT(frag && s && c);
    // The vectors are sized before the pointer into Tor is formed, because growing may move the
    // storage.
    ep_sizeFragTor(frag);
    ep_sizeFragTorGrad(frag);
    if (s->RootRotTorsion) ep_readRotTorsions(s->RootRotTorsion, crd, frag->Tor.elements + c->torOffset);
}

void ep_readSubConfTor(ep_Frag* frag, ep_SubConf* c)
{
    EP_ASSERT(frag && c && c->frag == frag && c->activePos >= frag->ActiveSubConf.lower);
    ep_readSubFragSubConfTor(frag, c->subFrag, c, ep_gFragSubConfCrd(frag, c));
}

void ep_readFragTor(ep_Frag* frag)
{
    EP_ASSERT(frag);
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i)
        ep_readSubConfTor(frag, frag->ActiveSubConf.at(i));
    // The torsion energies assert this mode, so the angles have to be read before any of them is
    // called.
    frag->mode = torsionMode;
}

// crd must be the coordinates that the stored angles describe, from the last read or application.
// Angles, axes and transforms live in the tree of s, not in a sub-conformation.
void ep_applySubFragTorsions(ep_SubFrag* s, double* crd, double* tor)
{
    EP_ASSERT(s && s->RootRotTorsion);
    updateAxes(s->RootRotTorsion, crd);
    applyBelow(s->RootRotTorsion, true, crd, tor);
}

// Moves the coordinates to the current Tor values, then sums the energy. Torsion terms write their
// derivative straight into TorGrad; the other terms write cartesian gradients, which
// ep_computeFragTorEnergyAndGradient converts later.
double ep_computeSubConfTorEnergyAndGradient(ep_Frag* frag, ep_SubConf* c)
{
    assertTorsionActive(frag, c);
    ep_SubFrag* s = c->subFrag;
    double* crd = frag->Crd.elements + c->crdOffset;
    double* grad = frag->CrdGrad.elements + c->crdOffset;
    double* tor = frag->Tor.elements + c->torOffset;
    double* torGrad = frag->TorGrad.elements + c->torOffset;
    c->energy = c->energySum = 0.0;
    ep_clearFragSubConfCrdGrad(frag, s, c);
    ep_clearFragSubConfTorGrad(frag, s, c);
    ep_clearFragSubConfNodeGrad(frag, s, c);
    ep_applySubFragTorsions(s, crd, tor);
    // Derived positions follow from the turned nodes, so they are renewed before any term reads
    // coordinates.
    ep_computeDerivedAtomPositions(crd, s, c);
    double e = ep_computeSubConfNBEnergyAndGradient(s, c, crd, grad);
    e += ep_computeSubConfConstraintEnergyAndGradient(s, c, crd, grad);
    if (ep_Term* list = ep_gSubFragKindTerm(s, ep_TorsionKind)) {
        // With bit 0 set on the list the torsion term is recorded as 0 and adds neither energy nor
        // gradient.
        if (list->flags & 1u) {
            c->TermEnergy.at(ep_TorsionKind) = 0.0;
        } else {
            const double t = torsionEnergy(s->RootRotTorsion, crd, torGrad);
            c->TermEnergy.at(ep_TorsionKind) = t;
            c->energy += t;
            c->energySum += t;
            e += t;
        }
    }
    if (ep_tSubFragPoleActive(s)) e += ep_computeSubConfPoleEnergyAndGradient(s->Pole, c, crd, grad);
    // Has to follow every term above that writes to grad.
    ep_computeDerivedAtomGradients(grad, s, c);
    return e;
}

double ep_computeFragTorEnergyAndGradient(ep_Frag* frag)
{
    EP_ASSERT(frag);
    double e = 0.0;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i)
        e += ep_computeSubConfTorEnergyAndGradient(frag, frag->ActiveSubConf.at(i));
    e += ep_computeFragConstraintEnergyAndGradient(frag);
    // A second loop is needed because the frag-wide constraints add to the cartesian gradients
    // after the first; converting earlier would lose their share.
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
        ep_SubConf* c = frag->ActiveSubConf.at(i);
        torGradFromCartesian(c->subFrag->RootRotTorsion, frag->Crd.elements + c->crdOffset,
                             frag->CrdGrad.elements + c->crdOffset, frag->TorGrad.elements + c->torOffset);
    }
    return e;
}

// Also turns the coordinates to the Tor values, but computes no gradient and sums only the
// nonbonded and torsion energy, without the constraint and pole terms.
double ep_computeSubConfTorEnergy(ep_Frag* frag, ep_SubConf* c)
{
    assertTorsionActive(frag, c);
    ep_SubFrag* s = c->subFrag;
    double* crd = frag->Crd.elements + c->crdOffset;
    c->energy = c->energySum = 0.0;
    ep_applySubFragTorsions(s, crd, frag->Tor.elements + c->torOffset);
    ep_computeDerivedAtomPositions(crd, s, c);
    const double t = torsionEnergy(s->RootRotTorsion, crd, nullptr);
    c->energy += t;
    c->energySum += t;
    return ep_computeSubConfNBEnergy(s, c, crd) + t;
}

double ep_computeFragTorEnergy(ep_Frag* frag)
{
    EP_ASSERT(frag);
    double e = 0.0;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i)
        e += ep_computeSubConfTorEnergy(frag, frag->ActiveSubConf.at(i));
    return e;
}

void ep_torEnergyAndGradientCallBack(void* ctx, int, int, double*, double& E, double*)
{
    E = ep_computeFragTorEnergyAndGradient(static_cast<ep_Frag*>(ctx));
}

// Minimises over the angles of all active sub-conformations, then returns to cartesian mode with
// every pair live. E is therefore the full energy of c alone, not the torsion-space value the
// minimiser worked with.
void ep_minimizeFragTorsionSpaceCG(ep_Frag* frag, ep_SubConf* c,
                                   void (*energy)(void*, int, int, double*, double&, double*),
                                   int (*progress)(void*, int, int, int, double, double, double*), double tol,
                                   double gradTol, int& iterations, int& status, double& E)
{
    EP_ASSERT(frag && c);
    // Read again even if the caller has done so: this matches the stored angles to the present
    // coordinates and sets torsion mode.
    ep_readFragTor(frag);
    double eOut = 0.0, gOut = 0.0;
    int nEval = 0;
    if (frag->torCount > 0)
        ku_conjugateGradient(frag, energy, progress, 1, 5, tol, gradTol, ku_10Ang_g, 0, iterations, frag->torCount,
                             frag->Tor.elements, frag->TorGrad.elements, eOut, gOut, status, nEval);
    else
        iterations = 0;
    frag->mode = cartesianMode;
    ep_fillFragLiveVDWPairs(frag);
    E = ep_computeSubConfEnergy(frag, c);
}

void ep_minimizeDBGeomTorsionSpace(ep_Frag* frag, db_Geom* geom, int& iterations, double& E)
{
    EP_ASSERT(frag && geom && geom->frag());
    ep_SubFrag* s = ep_fFragSubFragHash(frag, geom->frag());
    EP_ASSERT(s);
    // Nothing to turn: iterations, E and the geometry stay as they were, as they do for a
    // non-finite geometry.
    if (s->torCount == 0 || !s->RootRotTorsion) return;
    if (!ep_tDBGeomFinite(geom)) return;
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_deactivateFragSubConfs(frag);
    ep_activateFragSubConf(frag, s, frag->ActiveSubConf.end(), c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(geom, frag, s, c);
    int status = 0;
    double e = 0.0;
    ep_minimizeFragTorsionSpaceCG(frag, c, ep_torEnergyAndGradientCallBack, ep_minimMovieProgressCallBack, 0.01, 1.0,
                                  iterations, status, e);
    E = e * 1000.0;
    ep_finishDBGeomSubConf(frag, s, c, geom, E);
}
