// Hydrogens added in a chosen shape and the single-hydrogen builders: ideal
// angles and lengths, exact counts, requested angles and dihedrals, and degenerate
// bonds that must not give NaN points.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dmHGeometry.h"
#include "dmVector.h"
#include "hydroTestSupport.h"

namespace {

using namespace hydrotest;

using ShapeFn = void (*)(db_Atom*, int);

// One row of the table the shape tests loop over. A centre with k heavy neighbours takes room - k
// hydrogens, and the tests derive their counts, expected node totals and wrong-count cases from
// that sum.
struct Shape {
    const char* name;
    ShapeFn fn;
    int room;      // hydrogens the shape holds
    double angle;  // ideal angle between any two substituents
};

const double kBent = 105.0 * kPi / 180.0;

// The name is also the prefix of the expected stop texts, so it must match the function's own
// message exactly. Shapes that add no hydrogens are kept out, since these loops expect room to be
// filled.
const Shape kShapes[] = {
    {"dm_setLinearGeometry", dm_setLinearGeometry, 2, kPi},
    {"dm_setBentGeometry", dm_setBentGeometry, 2, kBent},
    {"dm_setTrigonalGeometry", dm_setTrigonalGeometry, 3, 2.0 * kPi / 3.0},
    {"dm_setPyramidalGeometry", dm_setPyramidalGeometry, 3, kTetra},
    {"dm_setTetrahedralGeometry", dm_setTetrahedralGeometry, 4, kTetra},
};

int nodes(const zt::FragPtr& f) { return f->nodesSize(); }

// Atom 0 with a geometry and `heavy` carbon neighbours at the given points.
zt::FragPtr centreWith(const std::vector<ku_Point>& neighbours)
{
    zt::FragSpec s;
    s.atom("C").point(0.0, 0.0, 0.0);
    // Neighbour i becomes node i + 1 and bond i, in the order given. Hydrogens added later
    // therefore start at node 1 + neighbours.size(), which the tests rely on when they index
    // points and bonds.
    for (size_t i = 0; i < neighbours.size(); ++i) {
        s.atom("C").bond(0, static_cast<int>(i) + 1);
        s.point(neighbours[i].x, neighbours[i].y, neighbours[i].z);
    }
    return s.build();
}

// Every substituent of atom 0 makes `angle` with every other; the hydrogens (nodes
// from `firstH`) lie at the ideal C-H length.
void expectShape(const zt::FragPtr& f, int firstH, double ideal)
{
    const int n = nodes(f);
    for (int h = firstH; h < n; ++h) EXPECT_NEAR(dist(f, 0, h), xhLength(6), 1e-9) << "hydrogen " << h;
    // Pairs start at node 1, not firstH, so the heavy neighbours are checked too. A caller must
    // place two or more heavy atoms at the ideal angle already, or their own pair fails here.
    for (int i = 1; i < n; ++i)
        for (int j = i + 1; j < n; ++j) EXPECT_NEAR(angle(f, i, 0, j), ideal, 1e-9) << i << "-0-" << j;
}

// The vector (1, 2, 3) has length sqrt(14), so the scaled point lies 154 from the origin, at about
// (41.2, 82.3, 123.5). No coordinate is zero, so an error that hides on an axis shows up.
const ku_Point kOblique = ku_Point(1.0, 2.0, 3.0) * (154.0 / std::sqrt(14.0));

TEST(HShapes, BareAtomGetsTheIdealShape)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        zt::FragPtr f = centreWith({});
        s.fn(f.atom(0), s.room);
        // The count is asserted, not just expected, because expectShape indexes nodes up to the
        // total.
        ASSERT_EQ(nodes(f), 1 + s.room);
        expectShape(f, 1, s.angle);
    }
}

TEST(HShapes, ObliqueBondGetsTheIdealShape)
{
    // A bond off every coordinate plane: the angular step must still give its angle.
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        zt::FragPtr f = centreWith({kOblique});
        // The heavy neighbour uses one place. For the tetrahedral shape that leaves 3 hydrogens at
        // nodes 2 to 4, and 5 nodes in all.
        s.fn(f.atom(0), s.room - 1);
        ASSERT_EQ(nodes(f), 1 + s.room);
        expectShape(f, 2, s.angle);
    }
}

TEST(HShapes, LinearPairLiesOnTheXAxisWithDirections)
{
    zt::FragPtr f = centreWith({});
    dm_setLinearGeometry(f.atom(0), 2);
    const double l = xhLength(6);
    EXPECT_NEAR(pt(f, 1).x, l, 1e-9);
    EXPECT_NEAR(pt(f, 2).x, -l, 1e-9);
    EXPECT_NEAR(std::fabs(pt(f, 2).y) + std::fabs(pt(f, 2).z), 0.0, 1e-9);
    // The expected value depends on the end asked about: bond 1 gives 1 from the centre but 0 from
    // its hydrogen. From the centre the two bonds must differ, 2 against 1.
    EXPECT_EQ(db_gBondAtomDirection(f.bond(0), f.atom(0)), 2);
    EXPECT_EQ(db_gBondAtomDirection(f.bond(1), f.atom(0)), 1);
    EXPECT_EQ(db_gBondAtomDirection(f.bond(1), f.atom(2)), 0);
    EXPECT_EQ(f.bond(1)->code(), 100);
}

TEST(HShapes, TwoHeavyNeighboursGetTheTetrahedralPair)
{
    // The two carbons are set exactly kTetra apart in the xy plane, since expectShape also
    // measures the angle between them.
    zt::FragPtr f = centreWith({ku_Point(154.0, 0.0, 0.0),
                                ku_Point(154.0 * std::cos(kTetra), 154.0 * std::sin(kTetra), 0.0)});
    dm_setTetrahedralGeometry(f.atom(0), 2);
    ASSERT_EQ(nodes(f), 5);
    expectShape(f, 3, kTetra);
    // Mirror images through the bonds' plane.
    EXPECT_GT(std::fabs(pt(f, 3).z), 1.0);
    EXPECT_NEAR(pt(f, 3).z, -pt(f, 4).z, 1e-9);
}

TEST(HShapes, OppositeBondsPutTheHydrogensAcrossTheBondLine)
{
    // Bonds along x: the bisector is +z. Bonds along z: +z lies on them, so another
    // perpendicular serves. Either way the pair is perpendicular to the bond line.
    const ku_Point lines[] = {ku_Point(1, 0, 0), ku_Point(0, 0, 1), kOblique / 154.0};
    for (const ku_Point& u : lines) {
        SCOPED_TRACE(u.z);
        zt::FragPtr f = centreWith({u * 154.0, u * -154.0});
        dm_setTetrahedralGeometry(f.atom(0), 2);
        ASSERT_EQ(nodes(f), 5);
        // Testing against neighbour 1 is enough, because a direction at 90 degrees to it is also
        // at 90 degrees to the opposite neighbour 2. expectShape cannot serve here, as the angles
        // to the bonds are not tetrahedral.
        for (int h = 3; h < 5; ++h) {
            EXPECT_NEAR(angle(f, 1, 0, h), kPi / 2.0, 1e-9);
            EXPECT_NEAR(dist(f, 0, h), xhLength(6), 1e-9);
        }
        EXPECT_NEAR(angle(f, 3, 0, 4), kTetra, 1e-9);
        // Exact comparison works because 1 is a literal in the first entry; the oblique one has x
        // of about 0.27. A positive sum of z means the pair's bisector points up, even if one
        // hydrogen alone did not.
        if (u.x == 1.0) {
            EXPECT_GT(pt(f, 3).z + pt(f, 4).z, 0.0);  // about +z
        }
    }
}

TEST(HShapes, AddExactlyTheCountAsked)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        for (int n = 0; n <= s.room; ++n) {
            SCOPED_TRACE(n);
            std::vector<ku_Point> heavy;
            // Fills the places the n hydrogens leave free. Steps of 2.1 radians and 40 in z keep
            // the directions distinct: k = 0 gives (150, 0, 0) and k = 1 about (-75.7, 129.5, 40).
            // The angles are not ideal, so just the count is checked.
            for (int k = 0; k < s.room - n; ++k) heavy.push_back(ku_Point(150.0 * std::cos(2.1 * k), 150.0 * std::sin(2.1 * k), 40.0 * k));
            zt::FragPtr f = centreWith(heavy);
            const int before = nodes(f);
            s.fn(f.atom(0), n);
            EXPECT_EQ(nodes(f) - before, n);
        }
        zt::FragPtr f = centreWith({});
        // The centre is bare, so both calls have a wrong bond count as well; the expected text
        // shows that the hydrogen count is tested first.
        EXPECT_EQ(stopText([&] { s.fn(f.atom(0), s.room + 1); }), std::string(s.name) + " : bad hydrogen count!!\n");
        EXPECT_EQ(stopText([&] { s.fn(f.atom(0), -1); }), std::string(s.name) + " : bad hydrogen count!!\n");
        EXPECT_EQ(nodes(f), 1);
    }
}

TEST(HShapes, NullAtomAndUnbuiltShapes)
{
    // Order matters: the first five entries build hydrogens, and the loop below starts at index 5
    // to reach those that leave the fragment unchanged. The null check applies to all nine.
    const std::vector<std::pair<std::string, ShapeFn>> all = {
        {"dm_setLinearGeometry", dm_setLinearGeometry},       {"dm_setBentGeometry", dm_setBentGeometry},
        {"dm_setTrigonalGeometry", dm_setTrigonalGeometry},   {"dm_setPyramidalGeometry", dm_setPyramidalGeometry},
        {"dm_setTetrahedralGeometry", dm_setTetrahedralGeometry}, {"dm_setSquareGeometry", dm_setSquareGeometry},
        {"dm_setTrigBiPyramidGeometry", dm_setTrigBiPyramidGeometry},
        {"dm_setSquarePyramidGeometry", dm_setSquarePyramidGeometry},
        {"dm_setOctahedralGeometry", dm_setOctahedralGeometry}};
    for (const auto& [name, fn] : all) EXPECT_EQ(stopText([&] { fn(nullptr, 1); }), name + " : null Atom!!\n");
    zt::FragPtr f = centreWith({kOblique});
    for (size_t k = 5; k < all.size(); ++k) all[k].second(f.atom(0), 2);
    EXPECT_EQ(nodes(f), 2);
}

TEST(HShapes, WrongBondCountStopsBeforeAnythingIsAdded)
{
    // One bond too few and one too many for the last hydrogen of each shape.
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.name);
        // One more hydrogen fits when room - 1 bonds exist, so these are the counts on either
        // side: 0 and 2 for linear, 2 and 4 for tetrahedral. The neighbours may share one point
        // because the call stops on the count.
        for (int heavy : {s.room - 2, s.room}) {
            zt::FragPtr f = centreWith(std::vector<ku_Point>(static_cast<size_t>(heavy), kOblique));
            EXPECT_EQ(stopText([&] { s.fn(f.atom(0), 1); }), std::string(s.name) + " : wrong bond count!!\n");
            EXPECT_EQ(nodes(f), 1 + heavy);
        }
    }
}

TEST(HShapes, CoincidentNeighboursGiveFinitePoints)
{
    struct Case {
        ShapeFn fn;
        int n;
        int heavy;
    };
    // In each row n + heavy equals the shape's room, so the calls pass the count checks and reach
    // the placement code.
    const Case cases[] = {{dm_setLinearGeometry, 1, 1},   {dm_setBentGeometry, 1, 1},
                          {dm_setTrigonalGeometry, 2, 1}, {dm_setTrigonalGeometry, 1, 2},
                          {dm_setPyramidalGeometry, 1, 2}, {dm_setTetrahedralGeometry, 3, 1},
                          {dm_setTetrahedralGeometry, 2, 2}, {dm_setTetrahedralGeometry, 1, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << " on " << c.heavy);
        // Neighbours on the centre itself give bond vectors of zero length, which plain
        // normalisation would turn into NaN by dividing zero by zero.
        zt::FragPtr f = centreWith(std::vector<ku_Point>(static_cast<size_t>(c.heavy), ku_Point(0, 0, 0)));
        c.fn(f.atom(0), c.n);
        ASSERT_EQ(nodes(f), 1 + c.heavy + c.n);
        for (int i = 1 + c.heavy; i < nodes(f); ++i) {
            const ku_Point& p = pt(f, i);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "hydrogen " << i;
        }
    }
}

TEST(HShapes, WithoutAGeometryOnlyTheBondsAreMade)
{
    // No coordinates are passed, so there is no geometry and pt cannot be used; the bonds and
    // elements are checked instead.
    zt::FragPtr f = zt::makeFrag("C");
    ASSERT_EQ(f.geom(), nullptr);
    dm_setTetrahedralGeometry(f.atom(0), 4);
    EXPECT_EQ(du_sAtomBond(f.atom(0)), 4);
    for (int h = 1; h < 5; ++h) EXPECT_TRUE(du_tAtomIsHydrogen(f.atom(h)));
}

// --- single hydrogens ----------------------------------------------------------------------

TEST(HBuilders, AngularHydrogenMakesTheAngleAsked)
{
    for (double a : {0.3, 1.0, 2.0, kPi}) {
        SCOPED_TRACE(a);
        zt::FragPtr f = centreWith({kOblique});
        db_Atom* h = nullptr;
        db_Bond* hb = nullptr;
        dm_addAngularHydrogen(f.atom(0), f.bond(0), a, h, hb);
        // The centre is node 0 and its neighbour node 1, so the outputs must be node 2 and bond 1.
        ASSERT_EQ(h, f.atom(2));
        EXPECT_EQ(hb, f.bond(1));
        EXPECT_NEAR(angle(f, 1, 0, 2), a, 1e-9);
        EXPECT_NEAR(dist(f, 0, 2), xhLength(6), 1e-9);
    }
}

TEST(HBuilders, DihedralHydrogenMakesTheDihedralAsked)
{
    for (double d : {1.0, -2.0, kPi / 2.0}) {
        SCOPED_TRACE(d);
        zt::FragPtr f = centreWith({kOblique, ku_Point(-120.0, 40.0, 70.0)});
        db_Atom* h = nullptr;
        db_Bond* hb = nullptr;
        dm_addDihedHydrogen(f.atom(0), f.bond(0), 1.9, f.bond(1), d, h, hb);
        // Atom 2 is bonded to the centre, not to atom 1, so this is the turn about the 0-1 axis
        // between the hydrogen and atom 2. The signed function is needed: the helper dihedral
        // returns an absolute value and would accept 2.0 for -2.0.
        EXPECT_NEAR(dm_getDihedralAngle360(&pt(f, 3), &pt(f, 0), &pt(f, 1), &pt(f, 2)), d, 1e-9);
        EXPECT_NEAR(angle(f, 1, 0, 3), 1.9, 1e-9);
        EXPECT_NEAR(dist(f, 0, 3), xhLength(6), 1e-9);
    }
}

TEST(HBuilders, BadArgumentsStopBeforeAnythingIsAdded)
{
    zt::FragPtr f = centreWith({kOblique});
    zt::FragPtr other = centreWith({kOblique});
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    db_Atom* a = f.atom(0);
    db_Bond* b = f.bond(0);
    // This bond has the same index and layout as b but belongs to another fragment, so comparing
    // indexes alone would not reject it.
    db_Bond* far = other.bond(0);
    EXPECT_EQ(stopText([&] { dm_addAngularHydrogen(nullptr, b, 1.0, h, hb); }), "dm_addAngularHydrogen : null Atom!!\n");
    EXPECT_EQ(stopText([&] { dm_addAngularHydrogen(a, far, 1.0, h, hb); }),
              "dm_addAngularHydrogen : bond not at the atom!!\n");
    EXPECT_EQ(stopText([&] { dm_addDihedHydrogen(nullptr, b, 1.0, b, 1.0, h, hb); }), "dm_addDihedHydrogen: null Atom!!\n");
    EXPECT_EQ(stopText([&] { dm_addDihedHydrogen(a, nullptr, 1.0, b, 1.0, h, hb); }), "dm_addDihedHydrogen: null Bond!!\n");
    EXPECT_EQ(stopText([&] { dm_addDihedHydrogen(a, b, 1.0, nullptr, 1.0, h, hb); }),
              "dm_addDihedHydrogen: null otherBond!!\n");
    EXPECT_EQ(stopText([&] { dm_addDihedHydrogen(a, b, 1.0, far, 1.0, h, hb); }),
              "dm_addDihedHydrogen: bond not at the atom!!\n");
    db_Atom* h2 = nullptr;
    db_Bond* hb2 = nullptr;
    EXPECT_EQ(stopText([&] { dm_addBisectorDihedralHydrogen(nullptr, h, hb, h2, hb2, 1); }),
              "dm_addBisectorDihedralHydrogen : null Atom!!\n");
    // The centre has one bond here, while a bisector needs two.
    EXPECT_EQ(stopText([&] { dm_addBisectorDihedralHydrogen(a, h, hb, h2, hb2, 1); }),
              "dm_addBisectorDihedralHydrogen : wrong bond count!!\n");
    EXPECT_EQ(nodes(f), 2);
}

TEST(HBuilders, OneBisectorHydrogenLeavesTheSecondOutputAlone)
{
    zt::FragPtr f = centreWith({ku_Point(154.0, 0.0, 0.0), ku_Point(-60.0, 140.0, 0.0)});
    db_Atom* h1 = nullptr;
    db_Bond* b1 = nullptr;
    // The second outputs start on existing objects rather than null, so a call that cleared them
    // would be noticed.
    db_Atom* h2 = f.atom(1);
    db_Bond* b2 = f.bond(0);
    dm_addBisectorDihedralHydrogen(f.atom(0), h1, b1, h2, b2, 0);
    EXPECT_EQ(h1, f.atom(3));
    EXPECT_EQ(h2, f.atom(1));
    EXPECT_EQ(b2, f.bond(0));
    // The bonds are 154 and about 152.3 long. A bisector taken from the raw vectors would lean
    // towards the longer one and fail, so directions must be normalised first.
    EXPECT_NEAR(angle(f, 1, 0, 3), angle(f, 2, 0, 3), 1e-9);
}

}  // namespace
