// The terms of the central force field: every angle also written as a 1-3 distance
// term between its ends, every dihedral as a 1-4 distance term with a table of the
// 1-4 distances at the centres of its 2 n periodic sectors.
#include <cmath>

#include "ep.h"

namespace {

// Turns angles and dihedrals that already carry parameters into distance terms and appends them to
// the sub-fragment's lists. Reference lengths and angles come from the stored bonds and angles,
// and a missing one fails an assertion, so bonds must exist before the 1-3 terms and angles before
// the 1-4 terms. The angle builder goes through ep_parameterizeBond; the dihedral builder fills
// its table through ep_computeDist14Sq.
const double pi = 3.14159265358979323846;
// The angle step from which the 1-3 force constant is derived.
const double centralDelta = 0.069813;
const double centralDeltaSq = centralDelta * centralDelta;

double refLength(ep_Atom* a, ep_Atom* b)
{
    ep_Bond* bond = ep_findBond(a, b);
    EP_ASSERT(bond);
    return bond->refValue;
}

double refAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c)
{
    ep_Angle* angle = ep_findCentredAngle(a, centre, c);
    EP_ASSERT(angle);
    return angle->refValue;
}

}  // namespace

// Squared a-d distance with b-c laid along x; phi 0 is cis. With unit lengths and right angles it
// gives 1 at phi 0 and 5 at phi pi.
double ep_computeDist14Sq(double r1, double r2, double r3, double theta1, double theta2, double phi)
{
    const double x = r2 - r1 * std::cos(theta1) - r3 * std::cos(theta2);
    const double y = r1 * std::sin(theta1) - r3 * std::sin(theta2) * std::cos(phi);
    const double z = r3 * std::sin(theta2) * std::sin(phi);
    return x * x + y * y + z * z;
}

ep_BondConstraint* ep_addCentralFFAngleBond(ep_SubFrag* s, ep_CentralFF* cff, ep_Angle* angle, ep_Atom* a, ep_Atom* b,
                                            ep_Atom* c)
{
    EP_ASSERT(s && cff && angle && a && b && c);
    const double r1 = refLength(a, b), r2 = refLength(b, c);
    const double theta0 = angle->refValue, k = angle->forceConst;
    const double d0 = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta0));
    const double d1 = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * std::cos(theta0 - centralDelta));
    // By the cosine law this quotient reduces to k * centralDeltaSq / (d0 + d1).
    double kd = k * centralDeltaSq * (d1 - d0) / ((std::cos(theta0) - std::cos(theta0 - centralDelta)) * 2.0 * r1 * r2);
    // The negated test also catches the NaN that equal cosines would give.
    if (!(kd > 0.0)) kd = 65.0;
    ep_Node* left = a;
    ep_Node* right = c;
    ep_canonicalizeNode2(left, right);
    ep_BondConstraint* t = ep_cBondConstraint();
    ep_aBondLeftNode(t, left);
    ep_aBondRightNode(t, right);
    ku_VecT<double> coef;
    coef[0] = 0.0;
    coef[1] = kd;
    // ep_parameterizeBond divides the reference by 100, so d0 is scaled up first; forceConst ends
    // as 10 * kd.
    ep_parameterizeBond(t, d0 * 100.0, 2, coef);
    t->refValue = t->lowerBound = t->upperBound = d0;
    ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_CentralFFBondKind), t);
    return t;
}

ep_TorBondConstraint* ep_addCentralFFTorBond(ep_SubFrag* s, ep_CentralFF* cff, ep_Dihed* dihed, ep_Atom* a,
                                             ep_Atom* b, ep_Atom* c, ep_Atom* d)
{
    EP_ASSERT(s && cff && dihed && a && b && c && d);
    int period = 0;
    for (int i = 0; i < dihed->Period.dim; ++i)
        if (dihed->Period.at(i) > period) period = dihed->Period.at(i);
    // A dihedral without components has no sectors: it gets no term.
    if (period == 0) return nullptr;
    ep_TorBondConstraint* t = ep_cTorBondConstraint();
    ep_appendTermIntCrd(ep_gcSubFragKindTerm(s, ep_TorBondConstraintKind), t);
    t->period = period;
    const double r1 = refLength(a, b), r2 = refLength(b, c), r3 = refLength(c, d);
    const double theta1 = refAngle(a, b, c), theta2 = refAngle(b, c, d);
    ep_aBondLeftNode(t, a);
    ep_aBondRightNode(t, d);
    // With period 3, h is 60 degrees and the six table entries lie at -150, -90, -30, 30, 90 and
    // 150 degrees.
    const double h = 2.0 * pi / (2.0 * period);
    t->DTransition.create(2 * period, "ep_cTorBondConstraintDTransition");
    for (int i = 0; i < 2 * period; ++i)
        t->DTransition.at(i) = std::sqrt(ep_computeDist14Sq(r1, r2, r3, theta1, theta2, -pi + (i + 0.5) * h));
    return t;
}
