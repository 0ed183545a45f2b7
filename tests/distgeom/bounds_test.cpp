// Topological bounds, ring templates and smoothing on small hand-checkable molecules.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geTestSupport.h"
#include "rings.h"
#include "dmCycAtom.h"
#include "dmIdealGeom.h"
#include "smiles.h"
#include "stops.h"
#include "zym/kernel/kuMath.h"

namespace {

// Tolerance for results that repeat the code's own arithmetic. Tests that add a square root or a
// rounded constant use a wider one.
constexpr double kEps = 1e-12;

TEST(GeBounds, TwoDimensionalBondsAndAngles)
{
    zt::FragPtr f = zt::alkane(3);
    // The 250 given here would be 2.5 in problem units, so a 0-2 bound of 1.5 shows that the
    // measure's own length is not used in 2D.
    du_addMeasure(f.get(), f.atom(0), f.atom(2), 250.0);
    zt::Problem p(f.get(), 2);
    ge_setAllBounds(p.get());
    EXPECT_NEAR(p.lo(0, 1), 1.5 - 1e-6, kEps);
    EXPECT_NEAR(p.up(0, 1), 1.5 + 1e-6, kEps);
    // In 2D the measure counts as a bond; the 1-3 pair keeps what the bond step gave.
    EXPECT_NEAR(p.up(0, 2), 1.5 + 1e-6, kEps);
}

TEST(GeBounds, MeasureAndAngleIn3D)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3");
    du_addMeasure(f.get(), f.atom(0), f.atom(3), 250.0);
    zt::Problem p(f.get(), 3);
    ge_setAllBounds(p.get());
    // Measures are in hundredths of the problem's unit and the 1e-6 slack is applied before the
    // division, so the pair ends at 2.5 with only 1e-8 to either side.
    EXPECT_NEAR(p.lo(0, 3), (250.0 - 1e-6) / 100.0, kEps);
    EXPECT_NEAR(p.up(0, 3), (250.0 + 1e-6) / 100.0, kEps);
}

TEST(GeBounds, TwoDimensionalAngleGivesSqrtThree)
{
    zt::FragPtr f = zt::alkane(3);
    zt::Problem p(f.get(), 2);
    ge_setAllBounds(p.get());
    // Two bonds of 1.5 at 120 degrees span 2 x 1.5 x sin(60) = 1.5 x sqrt(3) = 2.598. The lower
    // end starts from the shortest bonds and the upper end from the longest, and each then gets
    // another 1e-4 of slack.
    EXPECT_NEAR(p.lo(0, 2), (1.5 - 1e-6) * std::sqrt(3.0) - 1e-4, 1e-9);
    EXPECT_NEAR(p.up(0, 2), (1.5 + 1e-6) * std::sqrt(3.0) + 1e-4, 1e-9);
}

TEST(GeBounds, UnboundedPairsGetContactsAndRemovedHydrogensScaleRadii)
{
    zt::FragPtr f = zt::alkane(5, true);
    const double r = f.atom(0)->elem()->clashRadius() / 100.0;
    {
        zt::Problem p(f.get(), 3, true);
        // Only the five carbons become nodes; the hydrogens left out are remembered in removedH,
        // which is what selects the larger contact factor below.
        ASSERT_EQ(p.n(), 5);
        EXPECT_GT(ge_iDisgeomDGNode(p.get(), 0)->removedH, 0);
        ge_setAllBounds(p.get());
        // Ends of the chain, four bonds apart, get no distance from bonds or angles. Their lower
        // bound is the sum of two scaled clash radii, with 1.25 standing in for the left-out
        // hydrogens and 0.8 when none were removed; 1e10 means no upper limit.
        EXPECT_NEAR(p.lo(0, 4), 2 * 1.25 * r, kEps);
        EXPECT_EQ(p.up(0, 4), 1e10);
    }
    zt::FragPtr g = zt::alkane(5);
    zt::Problem q(g.get(), 3);
    ge_setAllBounds(q.get());
    EXPECT_NEAR(q.lo(0, 4), 2 * 0.8 * r, kEps);
}

TEST(GeBounds, FallbackAnglesSpanFromContactToStretched)
{
    zt::FragPtr f = zt::alkane(3);
    zt::Problem p(f.get(), 3);
    ge_setFallbackBounds(p.get());
    const double u = p.up(0, 1);
    const double r = 2.0 * 0.8 * f.atom(0)->elem()->radius() / 100.0;
    // The fallback knows no angle, so the 1-3 pair may reach a straight chain of two longest bonds
    // and may fold down to contact. The minimum keeps the lower bound from passing the upper one
    // when the contact distance exceeds 2u. Contact here comes from radius(), not clashRadius().
    EXPECT_NEAR(p.lo(0, 2), std::min(2.0 * u, r) - 1e-4, kEps);
    EXPECT_NEAR(p.up(0, 2), 2.0 * u + 1e-4, kEps);
    EXPECT_EQ(ge_sDisgeomPeptideConstraint(p.get()), 0);
}

TEST(GeBounds, SmallRingCornersCloseTheRing)
{
    // The 1-3 pairs of a four-membered ring sit at the diagonal of the square of its
    // bonds; in a five-membered ring of tetrahedral carbons at a corner of 105
    // degrees (cyclopentane's puckered ring), 2 x 1.54 x sin(52.5) = 2.443; each
    // 0.04 to either side.
    using Case = std::pair<const char*, double>;
    for (const auto& [text, d13] : {Case{"C1CCC1", 1.54 * std::sqrt(2.0)}, Case{"C1CCCC1", 2.4435}}) {
        zt::FragPtr f = zt::smiles(text);
        zt::Problem p(f.get(), 3);
        ge_setAllBounds(p.get());
        EXPECT_NEAR(p.lo(0, 1), 1.54 - ge_BondTolerance, 1e-9) << text;
        EXPECT_NEAR(p.lo(0, 2), d13 - ge_AngleTolerance, 1e-3) << text;
        EXPECT_NEAR(p.up(0, 2), d13 + ge_AngleTolerance, 1e-3) << text;
    }
}

TEST(GeBounds, ChairStepLeavesTheTorsionBounds)
{
    zt::FragPtr f = zt::carbonRing(6);
    zt::Problem p(f.get(), 3);
    ge_setAllBounds(p.get());
    // The 36 values are the whole 6 x 6 matrix, so a change to any pair shows up. The comparison
    // is exact because the step must not rewrite a cell even with a rounded value.
    std::vector<double> before(p.get()->DistMat.data, p.get()->DistMat.data + 36);
    ge_setChairBounds(p.get(), 0);
    EXPECT_EQ(std::vector<double>(p.get()->DistMat.data, p.get()->DistMat.data + 36), before);
}

TEST(GeBounds, NodeThatIsNoAtomHasLowerBoundZero)
{
    zt::FragPtr f = zt::alkane(2);
    du_addMarker(f.get(), 6);
    zt::Problem p(f.get(), 3);
    // The marker becomes a third node without an element radius, so its pairs get zero instead of
    // a contact distance.
    ASSERT_EQ(p.n(), 3);
    ge_setAllBounds(p.get());
    EXPECT_EQ(p.lo(0, 2), 0.0);
    EXPECT_EQ(p.lo(1, 2), 0.0);
    EXPECT_EQ(p.up(1, 2), 1e10);
}

TEST(GeBounds, PeptideConstraintsOnlyForAcyclicAmides)
{
    // N-methylacetamide with its N-H: C0 C1(=O2) N3(C4)H5.
    zt::FragPtr amide = zt::makeFrag("C C O N C H", "0-1 1-2:200 1-3 3-4 3-5");
    zt::Problem p(amide.get(), 3);
    ge_setAllBounds(p.get());
    ASSERT_EQ(ge_sDisgeomPeptideConstraint(p.get()), 1);
    ge_PeptideConstraint* pc = ge_fDisgeomPeptideConstraint(p.get());
    EXPECT_EQ(ge_gPeptideConstraintKind(pc), dm_PeptideNH);
    EXPECT_EQ(ge_sPeptideConstraintPeptideDistConstraint(pc), 4);
    int flagged = 0;
    for (ge_PeptideDistConstraint* pd = ge_fPeptideConstraintPeptideDistConstraint(pc); pd;
         pd = ge_nPeptideDistConstraint(pd)) {
        const int a = std::min(pd->node1, pd->node2), b = std::max(pd->node1, pd->node2);
        // The four records pair C0 and O2 with C4 and H5. In a trans amide C0 faces H5 and O2
        // faces C4, so those two pairs are the cis ones. The minimum and maximum make the test
        // independent of the order in which a record stores its nodes.
        const bool cis = (a == 0 && b == 5) || (a == 2 && b == 4);
        EXPECT_EQ(ge_gPeptideDistConstraintCis(pd), cis ? 1 : 0) << a << "-" << b;
        flagged += ge_gPeptideDistConstraintCis(pd);
    }
    EXPECT_EQ(flagged, 2);
    // A level that starts again clears them.
    ge_clearStereoRequirements(p.get());
    EXPECT_EQ(ge_sDisgeomPeptideConstraint(p.get()), 0);

    // 2-pyrrolidinone: the amide bond lies in the ring.
    zt::FragPtr lactam = zt::makeFrag("C C C N C O", "0-1 1-2 2-3 3-4 4-0 4-5:200");
    zt::Problem q(lactam.get(), 3);
    ge_setAllBounds(q.get());
    EXPECT_EQ(ge_sDisgeomPeptideConstraint(q.get()), 0);
    // O5 and C2 are three bonds apart across the ring amide bond. Cells not yet set are negative,
    // so this checks that the pair still got a lower bound without a form requirement.
    EXPECT_GE(q.lo(5, 2), 0.0);
}

TEST(GeBounds, CisDoubleBondFixesThePairAtItsLowerEnd)
{
    // cis-2-butene drawn with both substituents UP; the hydrogen pair adds no record.
    zt::FragPtr f = zt::makeFrag("C C C C H H", "0-1 1-2:200 2-3 1-4 2-5");
    db_rBondAtomDirection(f.bond(0), f.atom(1), 3);
    db_rBondAtomDirection(f.bond(2), f.atom(2), 3);
    zt::Problem p(f.get(), 3);
    ge_setAllBounds(p.get());
    // Runs on bounds that are already set: it collapses the range of the 1-4 pair 0-3 to one
    // value, which the record keeps in dist.
    ge_setCisTransBounds(p.get());
    EXPECT_EQ(p.lo(0, 3), p.up(0, 3));
    ASSERT_EQ(ge_sDisgeomDGCisTrans(p.get()), 1);
    ge_DGCisTrans* ct = ge_fDisgeomDGCisTrans(p.get());
    EXPECT_EQ(ct->a, 0);
    EXPECT_EQ(ct->d, 3);
    EXPECT_EQ(ct->kind, 1);
    EXPECT_EQ(ct->dist, p.lo(0, 3));
}

TEST(GeTemplates, RegularPolygons)
{
    zt::FragPtr six = zt::carbonRing(6);
    zt::Problem p(six.get(), 2);
    // Templates go in before the general bounds, which must leave them alone: lower and upper stay
    // equal instead of gaining the usual bond slack.
    ge_setRingTemplates(p.get(), 0);
    ge_setAllBounds(p.get());
    EXPECT_NEAR(p.lo(0, 1), 1.54, 1e-12);
    EXPECT_EQ(p.lo(0, 1), p.up(0, 1));
    EXPECT_NEAR(p.up(0, 2), 1.54 * std::sqrt(3.0), 1e-12);
    EXPECT_NEAR(p.up(0, 3), 3.08, 1e-12);
    EXPECT_EQ(p.lo(0, 3), p.up(0, 3));

    zt::FragPtr five = zt::carbonRing(5);
    zt::Problem q(five.get(), 2);
    ge_setRingTemplates(q.get(), 0);
    // Circumradius of a pentagon with side 1.54, about 1.310. Atoms two apart subtend 144 degrees
    // at the centre, so their distance is 2R sin(72), about 2.492.
    const double R = 1.54 / (2.0 * std::sin(36.0 * ku_pi_g / 180.0));
    EXPECT_NEAR(q.up(0, 2), 2.0 * R * std::sin(72.0 * ku_pi_g / 180.0), 1e-12);
}

TEST(GeTemplates, ThreeDimensionalAromaticRingGetsTheTemplate)
{
    zt::FragPtr benzene = zt::benzene(true);
    zt::Problem p(benzene.get(), 3);
    ge_setRingTemplates(p.get(), 0);
    ge_setAllBounds(p.get());
    // An aromatic bond, 0.01 to either side of 1.396, not a single bond's 1.54.
    EXPECT_NEAR(p.up(0, 1), 1.396 + ge_BondTolerance, 1e-3);
    zt::FragPtr ring = zt::carbonRing(6);
    zt::Problem q(ring.get(), 3);
    ge_setRingTemplates(q.get(), 0);
    EXPECT_LT(q.up(0, 1), 0.0);  // not aromatic: no template in 3D
}

TEST(GeTemplates, FusedRingsInModeOneGetOneTemplate)
{
    // Naphthalene skeleton: two six-rings sharing atoms 0 and 5.
    zt::FragPtr f = zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 5-6 6-7 7-8 8-9 9-0");
    zt::Problem p(f.get(), 2);
    ge_setRingTemplates(p.get(), 1);
    int templated = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) templated += ge_tPairSet(p.get(), i, j);
    // One six-ring has 6 x 5 / 2 = 15 pairs. Mode 0 templates both rings, and the shared pair 0-5
    // counts once: 15 + 15 - 1 = 29.
    EXPECT_EQ(templated, 15);
    zt::Problem q(f.get(), 2);
    ge_setRingTemplates(q.get(), 0);
    templated = 0;
    for (int i = 0; i < 10; ++i)
        for (int j = i + 1; j < 10; ++j) templated += ge_tPairSet(q.get(), i, j);
    EXPECT_EQ(templated, 29);
}

// Marks the second atom of the problem's first ring trans: bond r0-r1 UP at r1, bond
// r2-r3 DOWN at r2. Answers the node indices of r1 and of the atom opposite it.
std::pair<int, int> markTrans(zt::Problem& p)
{
    dm_Ring* ring = dm_iCycleRing(ge_fDisgeomDMCycle(p.get()), dm_slCycleRing(ge_fDisgeomDMCycle(p.get())));
    // Positions count along the ring, not by node index, hence the translation on return. The ring
    // must have six atoms for position 4 to lie opposite position 1.
    auto at = [&](int k) { return dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, dm_slRingCycAtom(ring) + k)); };
    db_rBondAtomDirection(du_f2Atom1Atom2Bond(at(0), at(1)), at(1), 3);
    db_rBondAtomDirection(du_f2Atom1Atom2Bond(at(2), at(3)), at(2), 4);
    return {ge_nodeIndex(p.get(), at(1)), ge_nodeIndex(p.get(), at(4))};
}

TEST(GeTemplates, TransMarkedAtomSitsCloserToTheCentre)
{
    zt::FragPtr six = zt::carbonRing(6);
    zt::Problem p(six.get(), 2);
    const auto [b, opposite] = markTrans(p);
    ge_setRingTemplates(p.get(), 0);
    // The regular hexagon's diagonal of 3.08 shrinks by 0.75 to 2.33.
    EXPECT_NEAR(p.up(b, opposite), 3.08 - 0.75, 1e-12);
    zt::FragPtr benzene = zt::benzene();
    zt::Problem q(benzene.get(), 3);
    const auto [c, far] = markTrans(q);
    ge_setRingTemplates(q.get(), 0);
    // With the same marks, the aromatic ring in 3D leaves this pair without a template distance.
    EXPECT_FALSE(ge_tPairSet(q.get(), c, far));
}

// ---- smoothing ------------------------------------------------------------------------

struct Three {
    // Must stay declared before the problem, which is built from it and has to be destroyed first.
    zt::FragPtr frag = zt::makeFrag("C C C");
    zt::Problem p{frag.get(), 3};
    Three()
    {
        // No bounds step runs on these problems, so the diagonal is zeroed by hand; the conflict
        // test also reads those cells.
        for (int i = 0; i < 3; ++i) ge_rDistMat(p.get(), i, i, 0.0);
    }
};

TEST(GeSmoothing, TriangleExamples)
{
    Three a;
    a.p.set(0, 1, 0.0, 1.54);
    a.p.set(1, 2, 0.0, 1.54);
    a.p.set(0, 2, 0.0, 1e10);
    ge_smoothBounds(a.p.get());
    // The upper bound falls to the sum of the other two, 1.54 + 1.54. In the next case the lower
    // bound rises to 5 - 1 = 4. A tightened bound lands 1e-10 on the loose side.
    EXPECT_DOUBLE_EQ(a.p.up(0, 2), 3.08 + 1e-10);
    Three b;
    b.p.set(0, 1, 5.0, 6.0);
    b.p.set(1, 2, 0.0, 1.0);
    b.p.set(0, 2, 0.0, 1e10);
    ge_smoothBounds(b.p.get());
    EXPECT_DOUBLE_EQ(b.p.lo(0, 2), 4.0 - 1e-10);
    // Consistent bounds stay exactly.
    Three c;
    c.p.set(0, 1, 1.0, 1.0);
    c.p.set(1, 2, 1.0, 1.0);
    c.p.set(0, 2, 2.0, 2.0);
    ge_smoothBounds(c.p.get());
    EXPECT_EQ(c.p.lo(0, 2), 2.0);
    EXPECT_EQ(c.p.up(0, 2), 2.0);
}

TEST(GeSmoothing, WideningStepAndCap)
{
    struct Case {
        double w, applied;
    };
    // The first width, about 0.15, is applied in full; the second, 1.0, is cut to 0.25, giving
    // 1.25 and 0.75 below. Either would push the lower bound of 0.1 under zero, where it is
    // clamped.
    for (const Case& k : {Case{0.3 * 0.5001, 0.3 * 0.5001}, Case{1.0, 0.25}}) {
        Three t;
        t.p.set(0, 1, 0.1, 1.0);
        t.p.set(1, 2, 1.0, 2.0);
        t.p.set(0, 2, 0.5, 3.0);
        ge_widenBounds(3, t.p.get(), k.w);
        EXPECT_DOUBLE_EQ(t.p.up(0, 1), 1.0 + k.applied);
        EXPECT_DOUBLE_EQ(t.p.lo(1, 2), 1.0 - k.applied);
        EXPECT_EQ(t.p.lo(0, 1), 0.0);  // never negative
    }
}

TEST(GeSmoothing, ConflictRaisesAndLeavesNoNegativeCell)
{
    Three t;
    // Lower above upper, which no smoothing can reconcile. The matrix must still hold no negative
    // cell after the error, since negative marks a pair as unset.
    t.p.set(0, 1, 20.0, 10.0);
    t.p.set(1, 2, 0.0, 1.0);
    t.p.set(0, 2, 0.0, 1e10);
    EXPECT_EQ(zt::stopText([&] { ge_smoothBounds(t.p.get()); }), "ge: Distance bounds violation!");
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_GE(ge_gDisgeomDistMat(t.p.get(), i, j), 0.0);
    zt::FragPtr one = zt::makeFrag("C");
    zt::Problem p(one.get(), 3);
    double v = 0.0;
    // One node has no pairs to compare, so the initial 0.0 is replaced by -1.0.
    ge_maxBoundViolation(1, p.get(), v);
    EXPECT_EQ(v, -1.0);
}

}  // namespace
