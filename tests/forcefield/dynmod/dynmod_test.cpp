// Dynamic modes: which bonds a bond rotation accepts, the turn and the return onto
// the anchors, the undo of a move that costs more than allowed, and the records of
// the corner flap.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "../epTestSupport.h"
#include "ep.h"
#include "epDynModes.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;

const double pi = 3.14159265358979323846;
using ept::ownPoint;

double dihedral(db_Frag* f, int a, int b, int c, int d)
{
    // The points are copied into an array because the library call takes their addresses. Atoms b
    // and c form the axis, and the result is in radians, as turnDegrees expects.
    const ku_Point p[4] = {ownPoint(f, a), ownPoint(f, b), ownPoint(f, c), ownPoint(f, d)};
    return du_calcDihedral(&p[0], &p[1], &p[2], &p[3]);
}

// p turned by theta, right-handed about the axis through `from` towards `to`.
ku_Point turned(const ku_Point& p, const ku_Point& from, const ku_Point& to, double theta)
{
    ku_Point u = to - from;
    // The formula below needs a unit axis, so `from` and `to` must be different points.
    u = u * (1.0 / std::sqrt(u.dot(u)));
    const ku_Point r = p - from;
    // Rodrigues' rotation formula: the part of r across the axis turns while the part along it
    // stays. With the z axis, p = (1, 0, 0) and theta = 90 degrees, only u x r is left, which
    // gives (0, 1, 0).
    return from + r * std::cos(theta) + u.cross(r) * std::sin(theta) + u * (u.dot(r) * (1.0 - std::cos(theta)));
}

// The remainder brings the change into -180 to 180 degrees, so a step from 170 to -170 reads as 20
// and not as -340.
double turnDegrees(double before, double after) { return std::remainder(after - before, 2 * pi) * 180.0 / pi; }

TEST(EpDynModes, BondRotationRefusesRingAndTripleBonds)
{
    // The field bond is a position in the bond string of the same row: 0 is the ring bond 0-1, and
    // 1 is the triple bond 1-2.
    struct Case {
        const char* name;
        zt::FragPtr frag;
        int bond;
    };
    Case cases[] = {
        {"ring bond", zt::makeFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6"), 0},
        {"triple bond", zt::makeFrag("C C C C", "0-1 1-2:300 2-3"), 1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::crudePlace(c.frag.get(), 3u);
        ModelPtr m(ep_cFragForDMBondRotation(c.frag.get()));
        ASSERT_TRUE(m);
        db_Bond* bond = c.frag.bond(c.bond);
        // A refusal is an answer of 0 that also leaves no mode on the sub-fragment; both halves
        // are checked.
        EXPECT_EQ(ep_buildBondDMConstraints(m.get(), bond, bond->atom1()), 0);
        EXPECT_EQ(m.sub()->DynMod, nullptr);
    }
}

TEST(EpDynModes, BondRotationNeedsANeighbourWithANodeBeyondTheBond)
{
    // Ethane: the hydrogens have no node in the bond-rotation model.
    zt::FragPtr f = zt::alkane(2, true);
    zt::crudePlace(f.get(), 5u);
    ModelPtr m(ep_cFragForDMBondRotation(f.get()));
    ASSERT_TRUE(m);
    // Here the call has to stop, where a ring or triple bond merely gets the answer 0. No
    // half-built mode may stay behind either.
    EXPECT_TRUE(ept::stops([&] { ep_buildBondDMConstraints(m.get(), f.bond(0), f.atom(0)); }));
    EXPECT_EQ(m.sub()->DynMod, nullptr);
}

// Gives each test a fresh butane whose mode is built on the bond between atoms 1 and 2, with atom
// 1 as the side to turn. phi0 is the dihedral before any move, and the tests measure turns against
// it.
class Butane : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m);
        db_Bond* c1c2 = f.bond(1);
        ASSERT_EQ(ep_buildBondDMConstraints(m.get(), c1c2, f.atom(1)), 1);
        d = m.sub()->DynMod;
        phi0 = dihedral(f.get(), 0, 1, 2, 3);
    }
    // Must stay declared before m: members are initialised in order and m is built from f.
    // Destruction runs the other way, so the model goes while its molecule still exists.
    zt::FragPtr f = ept::antiButane();
    ModelPtr m{ep_cFragForDMBondRotation(f.get())};
    ep_DynMod* d = nullptr;
    double phi0 = 0.0;
};

TEST_F(Butane, TheModeTurnsTheFirstAtomsSideAboutTheHeldTorsion)
{
    EXPECT_EQ(d->kind, 1);
    ASSERT_EQ(d->AnchorNode.count, 3);
    // The anchors are atoms 1, 2 and 3 in that order. That leaves atom 0 as the one rotating node,
    // which is checked next.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(d->AnchorNode.at(i)->DBNode, f->node(i + 1));
    ASSERT_EQ(d->RotNode.count, 1);
    EXPECT_EQ(d->RotNode.at(0)->DBNode, f->node(0));
    ASSERT_TRUE(d->RigidRotTorsion);
    EXPECT_TRUE(ep_tRotTorsionRigid(d->RigidRotTorsion));
}

TEST_F(Butane, RotationBy120DegreesTurnsTheDihedralAndKeepsTheAnchors)
{
    // Copied before the move, because the minimiser writes its result into the same geometry.
    const ku_Point anchors[3] = {ownPoint(f.get(), 1), ownPoint(f.get(), 2), ownPoint(f.get(), 3)};
    const double theta = 120.0 * pi / 180.0;
    // The side of C1 turns by -theta about the axis from C2 towards C1.
    const ku_Point c0 = turned(ownPoint(f.get(), 0), anchors[1], anchors[0], -theta);
    double energy = 0.0, undone = -1.0;
    // The limit of 1.0e6 is far above any rise expected here, so the move is kept. undone starts
    // at -1, which shows that the 0 checked next was written by the call.
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), theta, 1.0e6, 0, energy, undone);
    EXPECT_EQ(undone, 0.0);
    const ku_Point now0 = ownPoint(f.get(), 0);
    // The tolerance is in pm and leaves room for the relaxation that follows the turn; the
    // computed point c0 is the place before relaxing.
    EXPECT_LT(du_calcLength(&now0, &c0), 5.0);
    EXPECT_NEAR(std::fabs(turnDegrees(phi0, dihedral(f.get(), 0, 1, 2, 3))), 120.0, 5.0);
    for (int i = 0; i < 3; ++i) {
        const ku_Point p = ownPoint(f.get(), i + 1);
        EXPECT_LT(du_calcLength(&p, &anchors[i]), 5.0) << i;  // 0.05 A
    }
}

TEST_F(Butane, AMoveAboveTheLimitIsUndoneAndReportsTheUnmovedEnergy)
{
    // Anti to syn: the end carbons meet.
    double energy = 0.0, undone = -1.0;
    // With a limit of 0 any rise in energy is too much, and half a turn brings atom 0 from anti to
    // syn.
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), pi, 0.0, 0, energy, undone);
    EXPECT_EQ(undone, 1.0);
    EXPECT_NEAR(turnDegrees(phi0, dihedral(f.get(), 0, 1, 2, 3)), 0.0, 1e-6);
    EXPECT_NEAR(energy, d->refEnergy, 1e-9);
}

TEST_F(Butane, AnEnergyExactlyAtTheLimitKeepsTheMove)
{
    // No turn: the relaxed energy equals the reference, which dEmax 0 still admits.
    double energy = 0.0, undone = -1.0;
    // Together with the test above this pins the comparison: a rise above the limit is undone, a
    // rise equal to it is kept.
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 0.0, 0.0, 0, energy, undone);
    EXPECT_EQ(undone, 0.0);
    EXPECT_NEAR(energy, d->refEnergy, 1e-9);
}

TEST_F(Butane, AGeometryWithANonFinitePointIsLeftAlone)
{
    // Node 5 is neither the rotating atom nor an anchor, so the check has to cover the whole
    // geometry and not just the atoms of the mode. The dihedral of atoms 0 to 3 can still be
    // measured afterwards.
    db_f2ConfNodePoint(f->ownGeom(), f->node(5))->x = std::nan("");
    double energy = -1.0, undone = -1.0;
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 1.0, 1.0e6, 0, energy, undone);
    EXPECT_EQ(energy, 0.0);
    EXPECT_EQ(undone, 1.0);
    EXPECT_NEAR(turnDegrees(phi0, dihedral(f.get(), 0, 1, 2, 3)), 0.0, 1e-12);
    // The refusal leaves no sub-conformation in the model.
    EXPECT_EQ(m.sub()->SubConf.count, 0);
}

TEST_F(Butane, LaterMovesAreMeasuredAgainstTheFirstReference)
{
    double energy = 0.0, undone = -1.0;
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 120.0 * pi / 180.0, 1.0e6, 0, energy, undone);
    const double ref = d->refEnergy;
    // Starts from the geometry the first move wrote back, so the two turns add up.
    ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 120.0 * pi / 180.0, 1.0e6, 0, energy, undone);
    // Exact equality is meant: the reference is kept from the first move and not measured again.
    // The sub-conformation is reused too, so its count stays 1.
    EXPECT_EQ(d->refEnergy, ref);
    EXPECT_EQ(m.sub()->SubConf.count, 1);
    EXPECT_NEAR(std::fabs(turnDegrees(phi0, dihedral(f.get(), 0, 1, 2, 3))), 120.0, 5.0);  // 240 = -120
}

// Chair cyclohexane with hydrogens placed: carbons on a circle of 145.6 pm, 23.5 pm
// above and below the mean plane in turn. With a methyl (carbon 6) on carbon 3,
// whose one hydrogen the corner-flap model keeps.
zt::FragPtr chairCyclohexane(bool methyl = false)
{
    zt::FragSpec s;
    s.atoms("C C C C C C").bonds("0-1 1-2 2-3 3-4 4-5 5-0");
    if (methyl) s.atom("C").bond(3, 6);
    // Hydrogens are numbered after the heavy atoms, from 6 or, with the methyl, from 7.
    const int first = methyl ? 7 : 6;
    int h = first;
    // Ring carbons get two hydrogens, the methyl carbon three and the carbon that carries it one.
    // That makes 12 hydrogens without the methyl and 5 * 2 + 1 + 3 = 14 with it.
    for (int i = 0; i < (methyl ? 7 : 6); ++i)
        for (int k = 0; k < (i == 6 ? 3 : i == 3 && methyl ? 1 : 2); ++k) s.atom("H").bond(i, h++);
    zt::FragPtr f = s.build();
    std::vector<ku_Point> heavy;
    // Neighbours are 60 degrees apart on the circle, so 145.6 pm in the plane, and 47 pm apart in
    // height: the root of 145.6^2 + 47^2 is a bond of about 153 pm.
    for (int i = 0; i < 6; ++i)
        heavy.emplace_back(145.6 * std::cos(i * pi / 3), 145.6 * std::sin(i * pi / 3), i % 2 ? -23.5 : 23.5);
    // Lengthens the line from the ring centre through carbon 3, which puts the methyl about 155 pm
    // outside it.
    if (methyl) heavy.push_back(heavy[3] * (1.0 + 153.0 / 145.6));
    ept::placeHeavy(f.get(), heavy);
    return f;
}

// The reference energy a new model of the same mode measures on the geometry.
double measuredAfresh(db_Frag* f, const std::function<ep_Frag*(db_Frag*)>& factory,
                      const std::function<void(ep_Frag*)>& build)
{
    ModelPtr m(factory(f));
    build(m.get());
    ep_SubFrag* s = nullptr;
    ep_SubConf* c = nullptr;
    ep_DynMod* d = nullptr;
    double ref = 0.0;
    short fresh = 0;
    // Only the set-up step is called and no turn is asked for. The model is new, so ref cannot be
    // a value kept from an earlier move.
    ep_setupDynModMinimization(m.get(), f->ownGeom(), s, c, d, ref, fresh);
    return ref;
}

// Moves a geometry, then lets a second model measure what was written back. The two energies agree
// only if the reported one belongs to the final points, not to a state before the write-back.
TEST(EpDynModes, TheEnergyReportedIsThatOfTheGeometryWrittenBack)
{
    {
        zt::FragPtr f = chairCyclohexane(true);
        const auto build = [&](ep_Frag* m) {
            // The order is the corner, its two neighbours, then the next ring atom on each side:
            // 0, then 1 and 5, then 2 and 4.
            ep_buildCornerFlapDMConstraints(m, f.atom(0), f.atom(1), f.atom(5), f.atom(2), f.atom(4));
        };
        ModelPtr m(ep_cFragForDMCornerFlap(f.get()));
        ASSERT_GT(m.sub()->Atom.count, 7);  // the methine hydrogen is modelled
        build(m.get());
        double energy = 0.0, undone = -1.0;
        ep_minimizeDBGeomDMCornerFlap(m.get(), f->ownGeom(), 0.3, 1.0e6, 0, energy, undone);
        EXPECT_NEAR(energy, measuredAfresh(f.get(), ep_cFragForDMCornerFlap, build), 1e-6);
    }
    {
        zt::FragPtr f = ept::antiButane();
        const auto build = [&](ep_Frag* m) { ep_buildBondDMConstraints(m, f.bond(1), f.atom(1)); };
        ModelPtr m(ep_cFragForDMBondRotation(f.get()));
        build(m.get());
        double energy = 0.0, undone = -1.0;
        ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 2.0, 1.0e6, 0, energy, undone);
        EXPECT_NEAR(energy, measuredAfresh(f.get(), ep_cFragForDMBondRotation, build), 1e-6);
    }
}

// Builds the corner-flap mode on atom 0 of a plain chair for each test. As in the Butane fixture,
// the molecule is declared before the model made from it.
class CornerFlap : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m);
        ASSERT_EQ(ep_buildCornerFlapDMConstraints(m.get(), f.atom(0), f.atom(1), f.atom(5), f.atom(2), f.atom(4)),
                  1);
        d = m.sub()->DynMod;
    }
    zt::FragPtr f = chairCyclohexane();
    ModelPtr m{ep_cFragForDMCornerFlap(f.get())};
    ep_DynMod* d = nullptr;
};

TEST_F(CornerFlap, TheTetherIsAPrivateZeroLengthBond)
{
    EXPECT_EQ(d->kind, 0);
    ep_BondConstraint* b = d->CentroidBondConstraint;
    ASSERT_TRUE(b);
    EXPECT_DOUBLE_EQ(b->forceConst, 12000.0);
    EXPECT_DOUBLE_EQ(b->refValue, 0.0);
    EXPECT_EQ(b->LeftNode, d->CentroidFixedAtom);
    EXPECT_EQ(b->RightNode, d->CentroidDerivedAtom);
    // The tether is reached through the mode alone; the sub-fragment's own list of bond
    // constraints stays empty.
    EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 0);
    // The corner and both its neighbours are frozen, while atom 2 stays free to relax.
    for (int i : {0, 1, 5}) EXPECT_TRUE(ep_tAtomFrozen(ept::atomNode(m.sub(), f.get(), i))) << i;
    EXPECT_FALSE(ep_tAtomFrozen(ept::atomNode(m.sub(), f.get(), 2)));
}

TEST_F(CornerFlap, TheCornerTurnsAboutItsNeighboursWhichStayPut)
{
    const ku_Point c0 = ownPoint(f.get(), 0), c1 = ownPoint(f.get(), 1), c5 = ownPoint(f.get(), 5);
    const double theta = 0.4;
    double energy = 0.0, undone = -1.0;
    ep_minimizeDBGeomDMCornerFlap(m.get(), f->ownGeom(), theta, 1.0e6, 0, energy, undone);
    EXPECT_EQ(undone, 0.0);
    // Right-handed about the axis from C5 towards C1.
    const ku_Point expected = turned(c0, c5, c1, theta);
    const ku_Point now0 = ownPoint(f.get(), 0), now1 = ownPoint(f.get(), 1), now5 = ownPoint(f.get(), 5);
    // The limits are far tighter than for the bond rotation because these three atoms are frozen:
    // the corner ends where the turn puts it and is not relaxed afterwards.
    EXPECT_LT(du_calcLength(&now0, &expected), 1e-6);
    EXPECT_LT(du_calcLength(&now1, &c1), 1e-6);
    EXPECT_LT(du_calcLength(&now5, &c5), 1e-6);
}

TEST_F(CornerFlap, DroppingAMapLeavesTheModesPointsAlone)
{
    zt::FragPtr markers(db_cFrag());
    ep_addFixedPoint(m.get(), du_addMarker(markers.get(), 6), ku_Point(0, 0, 900));
    // One fixed point belongs to the mode and one to the marker just added. The purge must take
    // the second and leave the first, along with the mode's derived atom.
    ASSERT_EQ(m.sub()->FixedAtom.count, 2);
    ep_purgeMap(m.get());
    EXPECT_EQ(m.sub()->FixedAtom.count, 1);
    EXPECT_EQ(m.sub()->FixedAtom.at(0), d->CentroidFixedAtom);
    EXPECT_EQ(m.sub()->DerivedAtom.count, 1);
    double energy = 0.0, undone = -1.0;
    // Shows that the mode still works after the purge, beyond having its points in the lists.
    ep_minimizeDBGeomDMCornerFlap(m.get(), f->ownGeom(), 0.2, 1.0e6, 0, energy, undone);
    EXPECT_EQ(undone, 0.0);
}

TEST_F(CornerFlap, AModeOfTheOtherKindIsRefused)
{
    double energy = 0.0, undone = 0.0;
    // The fixture's mode has kind 0, whereas a bond rotation has kind 1, so the call stops before
    // it moves anything.
    EXPECT_TRUE(ept::stops([&] { ep_minimizeDBGeomDMBondRotation(m.get(), f->ownGeom(), 0.1, 1.0, 0, energy, undone); }));
}

}  // namespace
