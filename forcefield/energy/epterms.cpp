// The energy-and-gradient kernels of the internal-coordinate terms in cartesian
// space: bonds and distance terms, angles, Fourier dihedrals on the signed dihedral,
// out-of-plane terms, linear bends, volume constraints, and the periodic polynomial.
// Every kernel floors the lengths it divides by, so no degenerate geometry makes a
// NaN or an infinity.
#include <cmath>

#include "dmVector.h"
#include "ep.h"
#include "epTermsImpl.h"
#include "zym/kernel/kuMath.h"

namespace {

constexpr double tinyLength = 1e-10;
constexpr double halfPi = 1.5707963267948966;

// Lower bound for a divisor; values at or above the floor pass unchanged.
inline double floored(double v, double floor) { return v < floor ? floor : v; }

inline void addScaled(double* g, double s, const double* v)
{
    g[0] += s * v[0];
    g[1] += s * v[1];
    g[2] += s * v[2];
}

}  // namespace

namespace epi {

// Harmonic term k (r - r0)^2. The ends have separate coordinate and gradient arrays, so they may
// lie in different blocks. With k = 100, r0 = 1.50 and r = 1.60 the energy is 1 and the slope 20.
double bondKernel(double* crdL, double* gradL, double* crdR, double* gradR, ep_Bond* bond, bool withGrad)
{
    double *pL, *gL, *pR, *gR;
    bond->LeftNode->crdAndGrad(crdL, gradL, pL, gL);
    bond->RightNode->crdAndGrad(crdR, gradR, pR, gR);
    const double d[3] = {pR[0] - pL[0], pR[1] - pL[1], pR[2] - pL[2]};
    const double r = floored(std::sqrt(dm_dotVector(d, d)), tinyLength);
    bond->curValue = r;
    const double dr = r - bond->refValue;
    if (withGrad) {
        // Dividing by r turns d into a unit vector. If the ends coincide, r is the floor and d is
        // zero, so no gradient arises.
        const double f = 2.0 * bond->forceConst * dr / r;
        addScaled(gR, f, d);
        addScaled(gL, -f, d);
    }
    // Left for later terms: element 0 is the length, 1 to 3 the vector, in both senses. This
    // happens without a gradient too, because torsionKernel expects bond vectors in this layout.
    bond->fwdVec[0] = bond->bwdVec[0] = r;
    for (int i = 0; i < 3; ++i) {
        bond->fwdVec[i + 1] = d[i];
        bond->bwdVec[i + 1] = -d[i];
    }
    return bond->forceConst * dr * dr;
}

// Harmonic term in the angle. d1 and d2 run from the centre to the left and right node; the signs
// of the gradient depend on that.
double angleKernel(const double* d1, double l1, const double* d2, double l2, double* gL, double* gC, double* gR,
                   ep_Angle* angle, bool withGrad)
{
    l1 = floored(l1, tinyLength);
    l2 = floored(l2, tinyLength);
    double c = dm_dotVector(d1, d2) / (l1 * l2);
    // The clamp keeps sin theta, the divisor in f, from going below about 0.0045 for straight or
    // folded angles. It affects just the gradient, since the energy uses the angle from
    // ku_vecAngle4.
    if (c > 0.99999) c = 0.99999;
    if (c < -0.99999) c = -0.99999;
    const double theta = ku_vecAngle4(d1, l1, d2, l2);
    angle->curValue = theta;
    const double delta = theta - angle->refValue;
    if (withGrad) {
        const double f = 2.0 * angle->forceConst * delta / (l1 * l2 * std::sqrt(1.0 - c * c));
        const double p = c * l2 / l1, q = c * l1 / l2;
        double a[3], b[3];
        for (int i = 0; i < 3; ++i) {
            a[i] = f * (d2[i] - p * d1[i]);
            b[i] = f * (d1[i] - q * d2[i]);
        }
        for (int i = 0; i < 3; ++i) {
            gL[i] -= a[i];
            gR[i] -= b[i];
            // The centre takes the opposite of both ends, so the term exerts no net force.
            gC[i] += a[i] + b[i];
        }
    }
    // Bit 0 asks for the plane normal d1 x d2 to be stored, length first, in both senses. Torsions
    // read normals in this layout, so the angle has to be evaluated before a torsion that uses it.
    if (angle->flags & 1u) {
        double n[3];
        dm_crossVector(d1, d2, n);
        const double ln = std::sqrt(dm_dotVector(n, n));
        angle->normal[0] = angle->negNormal[0] = ln;
        for (int i = 0; i < 3; ++i) {
            angle->normal[i + 1] = n[i];
            angle->negNormal[i + 1] = -n[i];
        }
    }
    return angle->forceConst * delta * delta;
}

// Treats a chain of bonds as one long central bond: the axis is the sum of the chain vectors, and
// the normals of each dihedral are formed against it. The bond vectors must be current when this
// runs.
void refreshCumuleneTorsion(ep_CumuleneTorsion* t)
{
    double* axis = t->axis;
    axis[1] = axis[2] = axis[3] = 0.0;
    for (const double* v : t->chainVec)
        for (int i = 1; i < 4; ++i) axis[i] += v[i];
    axis[0] = std::sqrt(dm_dotVector(axis + 1, axis + 1));
    const double back[3] = {-axis[1], -axis[2], -axis[3]};
    // i follows the list's bounds, k counts the normals from 0.
    for (int i = t->Dihed.lower, k = 0, end = t->Dihed.end(); i < end; ++i, ++k) {
        const ep_Dihed* d = t->Dihed.get(i);
        double* left = t->normals[k][0];
        double* right = t->normals[k][1];
        // Same senses as torsionKernel expects: (A - B) x (C - B) on the left and (B - C) x (D -
        // C) on the right, hence the reversed axis.
        dm_crossVector(d->leftBondVec + 1, axis + 1, left + 1);
        dm_crossVector(back, d->rightBondVec + 1, right + 1);
        left[0] = std::sqrt(dm_dotVector(left + 1, left + 1));
        right[0] = std::sqrt(dm_dotVector(right + 1, right + 1));
    }
}

// Sums V (1 +- cos n(phi - phi0)) over the Fourier terms. It recomputes no geometry: the vectors
// and normals behind the pointers must already belong to the current coordinates.
double torsionKernel(double* grad, ep_Torsion* torsion, ep_Dihed* dihed, bool withGrad)
{
    const double* a = dihed->leftBondVec + 1;  // A - B
    const double* b = torsion->centralVec + 1;  // C - B
    const double* c = dihed->rightBondVec + 1;  // D - C
    const double* n1 = dihed->leftNormal + 1;   // (A - B) x (C - B)
    const double* n2 = dihed->rightNormal + 1;  // (B - C) x (D - C)
    const double l1 = dihed->leftNormal[0], l2 = dihed->rightNormal[0];
    const double lb = torsion->centralVec[0];
    // When three atoms in a row are collinear a normal vanishes and phi has no meaning, so the
    // term gives neither energy nor gradient.
    if (l1 < 1e-5 || l2 < 1e-5 || lb < tinyLength) return 0.0;
    double x = dm_dotVector(n1, n2) / (l1 * l2);
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    double m[3];
    dm_crossVector(n1, n2, m);
    // The sine carries the sign of the dihedral (IUPAC sense).
    const double y = dm_dotVector(m, b) / (l1 * l2 * lb);
    double e = 0.0, dEdPhi = 0.0;
    const int nc = dihed->FConst.dim;
    for (int i = 0; i < nc; ++i) {
        const double v = dihed->FConst.elements[i];
        const int n = dihed->Period.elements[i];
        // Odd periods use 1 + cos and even ones 1 - cos. With n = 2 and phase 0, the energy is 0
        // at 0 and 180 degrees and 2 V at 90.
        const double sign = (n % 2 == 1) ? 1.0 : -1.0;
        // cos n phi, sin n phi and cos n phi0, sin n phi0 by the angle-addition recurrence.
        double cn = x, sn = y, cp = dihed->cosPhase, sp = dihed->sinPhase;
        // Adds one phi and one phi0 in each pass, so n = 3 takes two passes. The new cosines wait
        // in temporaries because the sine lines still need the old ones.
        for (int k = 1; k < n; ++k) {
            const double cn2 = cn * x - sn * y;
            sn = sn * x + cn * y;
            cn = cn2;
            const double cp2 = cp * dihed->cosPhase - sp * dihed->sinPhase;
            sp = sp * dihed->cosPhase + cp * dihed->sinPhase;
            cp = cp2;
        }
        double cosDelta, sinDelta;
        if (dihed->sinPhase == 0.0) {
            // Phase 0 or pi: the Chebyshev value, so the energy is exactly V (1 +- cos n(phi - phi0)).
            double t = cn, dt;
            // The polynomial exists for periods 1 to 6; above that the recurrence value already in
            // t stays.
            if (n <= 6) ep_computeCosNTorAndDCosNTor(n, x, t, dt);
            // With phase 0 or pi, sin n phi0 is 0 and cos n phi0 is cosPhase for odd n and 1 for
            // even n, so one product replaces the full difference formula.
            cosDelta = (n % 2 == 1) ? dihed->cosPhase * t : t;
            sinDelta = (n % 2 == 1) ? dihed->cosPhase * sn : sn;
        } else {
            cosDelta = cn * cp + sn * sp;
            sinDelta = sn * cp - cn * sp;
        }
        e += v * (1.0 + sign * cosDelta);
        // The derivative of cos n(phi - phi0) by phi is -n sin n(phi - phi0), hence the minus.
        dEdPhi -= sign * v * n * sinDelta;
    }
    if (withGrad && dEdPhi != 0.0) {
        double *pA, *gA, *pB, *gB, *pC, *gC, *pD, *gD;
        // Just the gradient pointers are needed, so grad is passed twice and the position pointers
        // are ignored.
        dihed->ToLeftNode->crdAndGrad(grad, grad, pA, gA);
        torsion->LeftNode->crdAndGrad(grad, grad, pB, gB);
        torsion->RightNode->crdAndGrad(grad, grad, pC, gC);
        dihed->ToRightNode->crdAndGrad(grad, grad, pD, gD);
        // d phi / dA and d phi / dD; B and C follow from translation and rotation invariance.
        const double lb2 = lb * lb;
        const double p = -dm_dotVector(a, b) / lb2;  // (B - A).(C - B) / |C - B|^2
        const double q = dm_dotVector(c, b) / lb2;   // (D - C).(C - B) / |C - B|^2
        double dA[3], dD[3];
        for (int i = 0; i < 3; ++i) {
            dA[i] = lb / (l1 * l1) * n1[i];
            dD[i] = -lb / (l2 * l2) * n2[i];
        }
        for (int i = 0; i < 3; ++i) {
            const double ga = dEdPhi * dA[i], gd = dEdPhi * dD[i];
            gA[i] += ga;
            gD[i] += gd;
            // The factors of ga and of gd over the four atoms sum to zero, so there is no net
            // force. If A - B is at right angles to the central bond, p = 0 and B alone balances
            // A.
            gC[i] += p * ga - (1.0 + q) * gd;
            gB[i] += -(1.0 + p) * ga + q * gd;
        }
    }
    return e;
}

// Harmonic term in the angle of u out of the plane of v and w. The gradient on v and w treats n as
// v x w, unnormalized and with length ln, so the caller must pass it in that form.
double ooplKernel(const double* u, double lu, const double* v, const double* w, const double* n, double ln,
                  double* gU, double* gC, double* gV, double* gW, ep_Oopl* oopl, bool withGrad)
{
    const double un = dm_dotVector(u, n);
    const double p = floored(lu * ln, 1e-5);
    double x = un / p;
    if (x > 1.0) x = 1.0;
    if (x < -1.0) x = -1.0;
    // The angle between u and the normal less 90 degrees: 0 when u lies in the plane, -90 degrees
    // when u points along n.
    const double theta = ku_vecAngle4(u, lu, n, ln) - halfPi;
    oopl->curValue = theta;
    const double delta = theta - oopl->refValue;
    const double k = oopl->forceConst;
    if (withGrad) {
        const double x2 = x * x < 1e-6 ? 1e-6 : x * x;
        // The sine goes to 0 as u nears the normal; the floor keeps f finite there.
        const double s = floored(std::sqrt(1.0 - x2), 1e-5);
        const double f = 2.0 * k * delta / (s * p);
        const double alpha = un / floored(lu * lu, 1e-5);
        const double beta = un / floored(ln * ln, 1e-5);
        double e[3], h[3], wh[3], hv[3];
        for (int i = 0; i < 3; ++i) {
            e[i] = f * (n[i] - alpha * u[i]);
            h[i] = u[i] - beta * n[i];
        }
        dm_crossVector(w, h, wh);
        dm_crossVector(h, v, hv);
        for (int i = 0; i < 3; ++i) {
            // What u, v and w receive is given back to the centre with the opposite sign, so the
            // term has no net force.
            gU[i] -= e[i];
            gC[i] += e[i];
            gV[i] -= f * wh[i];
            gW[i] -= f * hv[i];
            gC[i] += f * (wh[i] + hv[i]);
        }
    }
    return k * delta * delta;
}

// Energy k (1 + cos theta), lowest at a straight angle: with k = 50 it is 0 at 180 degrees, 25 at
// 120 and 100 at 0. Working in the cosine avoids dividing by the sine, which vanishes just where
// this term is at its minimum.
double linBendKernel(const double* d1, double l1, const double* d2, double l2, double* gL, double* gC, double* gR,
                     ep_LinBend* linBend, bool withGrad)
{
    l1 = floored(l1, tinyLength);
    l2 = floored(l2, tinyLength);
    const double x = dm_dotVector(d1, d2) / (l1 * l2);
    const double k = linBend->forceConst;
    if (withGrad) {
        const double f = k / (l1 * l2);
        const double p = x * l2 / l1, q = x * l1 / l2;
        for (int i = 0; i < 3; ++i) {
            const double a = f * (d2[i] - p * d1[i]);
            const double b = f * (d1[i] - q * d2[i]);
            gL[i] += a;
            gR[i] += b;
            gC[i] -= a + b;
        }
    }
    return k * (1.0 + x);
}

// One-sided term that keeps nodes out of a sphere: k (R - r)^2 inside, nothing outside. With k =
// 10, R = 5 and r = 3 the energy is 40. radius2 must be the square of radius.
double volumeNodeKernel(double* crd, double* grad, ep_Node* node, double cx, double cy, double cz, double radius,
                        double radius2, double k, bool withGrad)
{
    double *p, *g;
    node->crdAndGrad(crd, grad, p, g);
    const double d[3] = {p[0] - cx, p[1] - cy, p[2] - cz};
    // Floors r at 0.1, so a node at the centre does not divide by zero. There d is zero, so it has
    // energy but no gradient.
    const double q = floored(dm_dotVector(d, d), 0.01);
    if (q >= radius2) return 0.0;
    const double r = std::sqrt(q);
    // The gradient points inward, so a step against it moves the node out.
    if (withGrad) addScaled(g, -2.0 * k * (radius - r) / r, d);
    return k * (radius - r) * (radius - r);
}

}  // namespace epi

// ---- exported kernels ------------------------------------------------------------------

double ep_computeBondEnergyAndGradient(double* crdL, double* gradL, double* crdR, double* gradR, ep_Bond* bond)
{
    EP_ASSERT(bond && bond->LeftNode && bond->RightNode);
    // The exported kernels check their pointers and then run with the gradient on; code that needs
    // just the energy can call the epi versions.
    return epi::bondKernel(crdL, gradL, crdR, gradR, bond, true);
}

double ep_computeAngleEnergyAndGradient(const double* d1, double l1, const double* d2, double l2, double* gL,
                                        double* gC, double* gR, ep_Angle* angle)
{
    EP_ASSERT(angle && d1 && d2 && gL && gC && gR);
    return epi::angleKernel(d1, l1, d2, l2, gL, gC, gR, angle, true);
}

double ep_computeTorsionEnergyAndGradient(double* grad, ep_Torsion* torsion, ep_Dihed* dihed)
{
    // These pointers must be wired and their targets filled before the call; the assert tests the
    // wiring alone.
    EP_ASSERT(torsion && dihed && torsion->centralVec && dihed->leftBondVec && dihed->rightBondVec &&
              dihed->leftNormal && dihed->rightNormal);
    return epi::torsionKernel(grad, torsion, dihed, true);
}

double ep_computeOoplEnergyAndGradient(const double* u, double lu, const double* v, const double* w,
                                       const double* n, double ln, double* gU, double* gC, double* gV, double* gW,
                                       ep_Oopl* oopl)
{
    EP_ASSERT(oopl && u && v && w && n && gU && gC && gV && gW);
    return epi::ooplKernel(u, lu, v, w, n, ln, gU, gC, gV, gW, oopl, true);
}

double ep_computeLinBendEnergyAndGradient(const double* d1, double l1, const double* d2, double l2, double* gL,
                                          double* gC, double* gR, ep_LinBend* linBend)
{
    EP_ASSERT(linBend && d1 && d2 && gL && gC && gR);
    return epi::linBendKernel(d1, l1, d2, l2, gL, gC, gR, linBend, true);
}

double ep_computeVolumeConstraintEnergyAndGradient(ep_Frag* frag, ep_SubConf* subConf, ep_Node* node, double cx,
                                                   double cy, double cz, double radius, double radius2, double k)
{
    EP_ASSERT(frag && node);
    double *crd = nullptr, *grad = nullptr;
    // Without a sub-conformation both arrays stay null, so the node must be one that finds its
    // position without them.
    if (subConf) ep_gFragSubConfCrdAndGrad(frag, subConf, crd, grad);
    return epi::volumeNodeKernel(crd, grad, node, cx, cy, cz, radius, radius2, k, true);
}

// Chebyshev polynomials: with x = cos phi, t is cos n phi and dt is its derivative by x, not by
// phi. For n = 3 and x = 0.5 (60 degrees), t = (1 - 3) * 0.5 = -1, the cosine of 180 degrees, and
// dt = 0.
void ep_computeCosNTorAndDCosNTor(int n, double x, double& t, double& dt)
{
    const double x2 = x * x;
    switch (n) {
    case 1: t = x; dt = 1.0; return;
    case 2: t = 2.0 * x2 - 1.0; dt = 4.0 * x; return;
    case 3: t = (4.0 * x2 - 3.0) * x; dt = 12.0 * x2 - 3.0; return;
    case 4: t = 8.0 * x2 * (x2 - 1.0) + 1.0; dt = (32.0 * x2 - 16.0) * x; return;
    case 5: t = ((16.0 * x2 - 20.0) * x2 + 5.0) * x; dt = (80.0 * x2 - 60.0) * x2 + 5.0; return;
    case 6: t = ((32.0 * x2 - 48.0) * x2 + 18.0) * x2 - 1.0; dt = ((192.0 * x2 - 192.0) * x2 + 36.0) * x; return;
    // Period 0 and negative periods fail here as well, with t and dt left unset.
    default: ku_noMsgFail(__FILE__, __LINE__, "torsion period outside 1 to 6");
    }
}

void ep_computeCosNTor(int n, double x, double& t)
{
    double dt;
    ep_computeCosNTorAndDCosNTor(n, x, t, dt);
}
