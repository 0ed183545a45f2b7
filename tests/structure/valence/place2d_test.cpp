// 2D placement: the next direction from a node, the symmetric fill, directions by
// point group (turned, not swapped), and the progeny fans.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dm2DPlace.h"
#include "fixture.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

const double kS = 0.8660254037844387;

// A fragment with a 2D layout holding the given (x, y) per atom.
struct Layout {
    zt::FragPtr frag;
    db_Flat* flat = nullptr;
    Layout(const char* atoms, const char* bonds, const std::vector<std::pair<double, double>>& xy)
        : frag(zt::makeFrag(atoms, bonds))
    {
        flat = du_caFragFlat(frag.get(), nullptr);
        for (size_t i = 0; i < xy.size(); ++i)
            *db_f2ConfNodePoint(flat, frag.atom(static_cast<int>(i))) = ku_Point(xy[i].first, xy[i].second, 7.0);
    }
    const ku_Point& at(int i) const { return *db_f2ConfNodePoint(flat, frag.atom(i)); }
};

void expectDir(const double* d, double x, double y)
{
    EXPECT_NEAR(d[0], x, 1e-12);
    EXPECT_NEAR(d[1], y, 1e-12);
    EXPECT_EQ(d[2], 0.0);
}

TEST(Next2DPosition, NoNeighboursOrNotAnAtom)
{
    Layout l("C C", "0-1", {{0, 0}, {100, 0}});
    double d[3] = {9, 9, 9};
    dm_findNext2DPosition(l.flat, l.frag.atom(0), nullptr, 0, d);
    expectDir(d, 0, 1);
    db_Marker* m = du_addMarker(l.frag.get(), 6);
    db_Node* nb[1] = {l.frag.atom(0)};
    dm_findNext2DPosition(l.flat, m, nb, 1, d);
    expectDir(d, 0, 1);
}

TEST(Next2DPosition, OneNeighbourTurnsOrGoesStraightOn)
{
    // A carbonyl oxygen (d3h) and a nitrile nitrogen (dlh), each with its carbon.
    Layout l("O C N C", "0-1:200 2-3:300", {{0, 0}, {100, 0}, {0, 0}, {100, 0}});
    double d[3];
    db_Node* nbO[1] = {l.frag.atom(1)};
    dm_findNext2DPosition(l.flat, l.frag.atom(0), nbO, 1, d);
    expectDir(d, -0.5, kS);
    db_Node* nbN[1] = {l.frag.atom(3)};
    dm_findNext2DPosition(l.flat, l.frag.atom(2), nbN, 1, d);
    expectDir(d, -1, 0);
    // The neighbour on the base's own point: u = (0, -1).
    *db_f2ConfNodePoint(l.flat, l.frag.atom(1)) = ku_Point(0, 0, 0);
    *db_f2ConfNodePoint(l.flat, l.frag.atom(3)) = ku_Point(0, 0, 0);
    dm_findNext2DPosition(l.flat, l.frag.atom(0), nbO, 1, d);
    expectDir(d, kS, 0.5);
    dm_findNext2DPosition(l.flat, l.frag.atom(2), nbN, 1, d);
    expectDir(d, 0, 1);
}

TEST(Next2DPosition, SeveralNeighboursAverageOrPriority)
{
    // Neighbour 1 at (+100, 0) by a double bond (the priority neighbour), 2 at (-100, 0).
    Layout l("C C C C", "0-1:200 0-2 0-3", {{0, 0}, {100, 0}, {-100, 0}, {0, 100}});
    double d[3];
    db_Node* opposite[2] = {l.frag.atom(1), l.frag.atom(2)};
    dm_findNext2DPosition(l.flat, l.frag.atom(0), opposite, 2, d);
    expectDir(d, -1, 0);
    db_Node* corner[2] = {l.frag.atom(1), l.frag.atom(3)};
    dm_findNext2DPosition(l.flat, l.frag.atom(0), corner, 2, d);
    expectDir(d, -std::sqrt(0.5), -std::sqrt(0.5));

    // Equal priorities: the first neighbour in the array is the priority neighbour,
    // so the result points away from it.
    Layout tie("C C C", "0-1 0-2", {{0, 0}, {100, 0}, {-100, 0}});
    db_Node* forward[2] = {tie.frag.atom(1), tie.frag.atom(2)};
    dm_findNext2DPosition(tie.flat, tie.frag.atom(0), forward, 2, d);
    expectDir(d, -1, 0);
    db_Node* backward[2] = {tie.frag.atom(2), tie.frag.atom(1)};
    dm_findNext2DPosition(tie.flat, tie.frag.atom(0), backward, 2, d);
    expectDir(d, 1, 0);

    // Without a priority neighbour (ionic bonds have priority 0) nothing is left: (0, 1).
    Layout ionic("C C C", "0-1:10 0-2:10", {{0, 0}, {100, 0}, {-100, 0}});
    db_Node* pair[2] = {ionic.frag.atom(1), ionic.frag.atom(2)};
    dm_findNext2DPosition(ionic.flat, ionic.frag.atom(0), pair, 2, d);
    expectDir(d, 0, 1);
}

TEST(Next2DPosition, ProgrammingErrors)
{
    Layout l("C C C C", "0-1 0-2", {{0, 0}, {100, 0}, {-100, 0}, {0, 100}});
    double d[3];
    db_Node* withNull[2] = {l.frag.atom(1), nullptr};
    db_Node* unbound[2] = {l.frag.atom(1), l.frag.atom(3)};
    EXPECT_EQ(valtest::stopText([&] { dm_findNext2DPosition(l.flat, l.frag.atom(0), withNull, 2, d); }),
              "dm_findNext2DPosition: null node!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_findNext2DPosition(l.flat, l.frag.atom(0), unbound, 2, d); }),
              "dm_findNext2DPosition: atom not bound to base!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_findNext2DPosition(nullptr, l.frag.atom(0), unbound, 2, d); }),
              "dm_findNext2DPosition: Null Flat!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_findNext2DPosition(l.flat, nullptr, unbound, 2, d); }),
              "dm_findNext2DPosition: Null node!\n");
}

TEST(GeomPoints, SymmetricFill)
{
    double p[12][2] = {};
    dm_SymmetricFillGeomPoints(4, p);
    const double four[5][2] = {{1, 0}, {0, 1}, {0, -1}, {-1, 0}, {-1, 0}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_NEAR(p[k][0], four[k][0], 1e-12);
        EXPECT_NEAR(p[k][1], four[k][1], 1e-12);
    }
    EXPECT_EQ(p[5][0], 0.0);
    double q[12][2] = {};
    dm_SymmetricFillGeomPoints(3, q);
    EXPECT_NEAR(q[1][0], -0.5, 1e-12);
    EXPECT_NEAR(q[1][1], kS, 1e-12);
    EXPECT_NEAR(q[2][1], -kS, 1e-12);
    EXPECT_EQ(q[3][0], 0.0);
    // Twelve directions fill the table exactly; the last is 180 degrees.
    double r[12][2] = {};
    dm_SymmetricFillGeomPoints(12, r);
    EXPECT_NEAR(r[11][0], -1.0, 1e-12);
    EXPECT_EQ(valtest::stopText([&] { dm_SymmetricFillGeomPoints(13, r); }),
              "dm_SymmetricFillGeomPoints: too many substituents!\n");
}

TEST(GeomPoints, TetrahedralDirectionsAreTurnedFromTheReference)
{
    // A CH2 carbon with its first heavy neighbour at 45 degrees.
    Layout l("C C C H H", "0-1 0-2 0-3 0-4", {{0, 0}, {100, 100}, {-100, 0}, {0, 0}, {0, 0}});
    double p[12][2] = {};
    dm_gAtomGeomPoints(l.frag.atom(0), l.flat, p);
    const double h = std::sqrt(0.5);
    const double expected[4][2] = {{-h, h}, {h, -h}, {h, h}, {-h, -h}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[k][0], expected[k][0], 1e-12);
        EXPECT_NEAR(p[k][1], expected[k][1], 1e-12);
    }
    Layout bare("C", "", {{0, 0}});
    EXPECT_EQ(valtest::stopText([&] { dm_gAtomGeomPoints(bare.frag.atom(0), bare.flat, p); }),
              "dm_gAtomGeomPoints : no non-H found!!");
}

TEST(GeomPoints, ThreeHeavyNeighboursTurnFromTheRingFusionNeighbour)
{
    // A CH with three heavy neighbours 120 degrees apart; neighbour 2 has three
    // ring bonds (a fusion atom) and is the reference although it is not the first.
    Layout l("C C C C H C C C", "0-1 0-2 0-3 0-4 2-5 2-6 2-7", {{0, 0}, {150, 0}, {-75, 129.9038105676658}, {-75, -129.9038105676658}});
    for (int i = 4; i <= 6; ++i) l.frag.bond(i)->setInRing(1);
    double p[12][2] = {};
    dm_gAtomGeomPoints(l.frag.atom(0), l.flat, p);
    // u = (-0.5, kS): -u, u turned by +90 and by -90 degrees, u.
    const double fused[4][2] = {{0.5, -kS}, {-kS, -0.5}, {kS, 0.5}, {-0.5, kS}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(p[k][0], fused[k][0], 1e-12);
        EXPECT_NEAR(p[k][1], fused[k][1], 1e-12);
    }
    // The heavy neighbours cancel, so the hydrogen takes entry 0.
    dm_positionFlatAtomHydrogens(l.flat, l.frag.atom(0));
    EXPECT_NEAR(l.at(4).x, 60.0, 1e-9);
    EXPECT_NEAR(l.at(4).y, -120.0 * kS, 1e-9);

    // Without a fusion atom the first heavy neighbour (u = (1, 0)) is the reference.
    for (int i = 4; i <= 6; ++i) l.frag.bond(i)->setInRing(0);
    double q[12][2] = {};
    dm_gAtomGeomPoints(l.frag.atom(0), l.flat, q);
    const double plain[4][2] = {{-1, 0}, {0, 1}, {0, -1}, {1, 0}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(q[k][0], plain[k][0], 1e-12);
        EXPECT_NEAR(q[k][1], plain[k][1], 1e-12);
    }
}

TEST(AtomProgeny, FansAndFixedDirectionsOfSmallGroups)
{
    struct Moved {
        int atom;
        double x, y;
    };
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        std::vector<std::pair<double, double>> xy;  // atom 0 at the origin
        short hydrogensOnly;
        std::vector<Moved> moved;
    };
    const double a675 = 67.5 * 3.141592653589793 / 180.0, a225 = 22.5 * 3.141592653589793 / 180.0;
    const Case cases[] = {
        // One to place beside one counted neighbour: 60 degrees clockwise from straight on.
        {"hydroxyl", "O C H", "0-1 0-2", {{0, 0}, {-150, 0}, {9, 9}}, 1, {{2, 60.0, -120.0 * kS}}},
        // Linear: straight on.
        {"ethynyl", "C C H", "0-1:300 0-2", {{0, 0}, {-150, 0}, {9, 9}}, 1, {{2, 120.0, 0.0}}},
        // Two beside one: -60 and +60 degrees.
        {"methylene", "C C H H", "0-1:200 0-2 0-3", {{0, 0}, {-150, 0}, {9, 9}, {9, 9}}, 1,
         {{2, 60.0, -120.0 * kS}, {3, 60.0, 120.0 * kS}}},
        // Four in a fan of 135 degrees: -67.5, -22.5, 22.5, 67.5.
        {"PH4 on a carbon", "P:5 C H H H H", "0-1 0-2 0-3 0-4 0-5", {{0, 0}, {-150, 0}}, 1,
         {{2, 120.0 * std::cos(a675), -120.0 * std::sin(a675)},
          {3, 120.0 * std::cos(a225), -120.0 * std::sin(a225)},
          {4, 120.0 * std::cos(a225), 120.0 * std::sin(a225)},
          {5, 120.0 * std::cos(a675), 120.0 * std::sin(a675)}}},
        // Only terminal neighbours, linear point group: +x and -x.
        {"carbon dioxide", "C O O", "0-1:200 0-2:200", {{0, 0}, {5, 5}, {7, -3}}, 0, {{1, 150.0, 0.0}, {2, -150.0, 0.0}}},
        {"hydrogen cyanide", "C N H", "0-1:300 0-2", {{0, 0}, {5, 5}, {7, -3}}, 0, {{1, 150.0, 0.0}, {2, -120.0, 0.0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l(c.atoms, c.bonds, c.xy);
        dm_fixAtomProgeny(l.flat, l.frag.atom(0), c.hydrogensOnly);
        for (const Moved& m : c.moved) {
            EXPECT_NEAR(l.at(m.atom).x, m.x, 1e-9) << "atom " << m.atom;
            EXPECT_NEAR(l.at(m.atom).y, m.y, 1e-9) << "atom " << m.atom;
            EXPECT_EQ(l.at(m.atom).z, 0.0);
        }
    }
}

TEST(AtomProgeny, MethylFan)
{
    Layout l("C C H H H", "0-1 0-2 0-3 0-4", {{0, 0}, {-150, 0}, {5, 5}, {5, 5}, {5, 5}});
    dm_positionFlatAtomHydrogens(l.flat, l.frag.atom(0));
    const double angles[3] = {-60, 0, 60};
    for (int k = 0; k < 3; ++k) {
        double a = angles[k] * 3.141592653589793 / 180.0;
        EXPECT_NEAR(l.at(2 + k).x, 120.0 * std::cos(a), 1e-9);
        EXPECT_NEAR(l.at(2 + k).y, 120.0 * std::sin(a), 1e-9);
        EXPECT_EQ(l.at(2 + k).z, 0.0);
    }
    EXPECT_EQ(l.at(1).x, -150.0);  // heavy neighbours stay
}

TEST(AtomProgeny, MethyleneBisectorThenSixtyDegrees)
{
    Layout l("C C C H H", "0-1 0-2 0-3 0-4", {{0, 0}, {-150, 0}, {75, -129.9038105676658}, {0, 0}, {0, 0}});
    dm_fixAtomProgeny(l.flat, l.frag.atom(0), 1);
    // Bisector away from both neighbours: 60 degrees.
    EXPECT_NEAR(l.at(3).x, 120.0 * 0.5, 1e-9);
    EXPECT_NEAR(l.at(3).y, 120.0 * kS, 1e-9);
    // The second 60 degrees counter-clockwise from it: 120 degrees.
    EXPECT_NEAR(l.at(4).x, -60.0, 1e-9);
    EXPECT_NEAR(l.at(4).y, 120.0 * kS, 1e-9);
}

TEST(AtomProgeny, TerminalsWithoutDirectionTakeTheSymmetricFill)
{
    Layout l("C H H H Cl", "0-1 0-2 0-3 0-4", {{10, 20}, {0, 0}, {0, 0}, {0, 0}, {0, 0}});
    dm_fixAtomProgeny(l.flat, l.frag.atom(0), 0);
    EXPECT_NEAR(l.at(1).x, 130.0, 1e-9);
    EXPECT_NEAR(l.at(1).y, 20.0, 1e-9);
    EXPECT_NEAR(l.at(2).x, 10.0, 1e-9);
    EXPECT_NEAR(l.at(2).y, 140.0, 1e-9);
    EXPECT_NEAR(l.at(3).y, -100.0, 1e-9);
    EXPECT_NEAR(l.at(4).x, -140.0, 1e-9);  // chlorine at 150
    EXPECT_NEAR(l.at(4).y, 20.0, 1e-9);
}

TEST(AtomProgeny, HydrogensOfALinearChainAreNotDrawnOnTheBonds)
{
    // A CH2 whose heavy neighbours lie on one line at 45 degrees: the direction sum
    // vanishes and the hydrogens go perpendicular to the line, not onto it.
    Layout l("C C C H H", "0-1 0-2 0-3 0-4", {{0, 0}, {106, 106}, {-106, -106}, {0, 0}, {0, 0}});
    dm_fixAtomProgeny(l.flat, l.frag.atom(0), 1);
    for (int k = 3; k <= 4; ++k) {
        const ku_Point& p = l.at(k);
        EXPECT_NEAR(std::hypot(p.x, p.y), 120.0, 1e-9);
        EXPECT_NEAR(p.x + p.y, 0.0, 1e-9);  // perpendicular to (1, 1)
    }
    EXPECT_NEAR(l.at(3).x, -l.at(4).x, 1e-9);
}

TEST(AtomProgeny, WholeLayoutAndTrivialCases)
{
    Layout l("C C H H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6 1-7", {{0, 0}, {150, 0}});
    dm_positionFlatHydrogens(l.flat);
    for (int k = 2; k <= 4; ++k) EXPECT_NEAR(std::hypot(l.at(k).x, l.at(k).y), 120.0, 1e-9);
    for (int k = 5; k <= 7; ++k) EXPECT_NEAR(std::hypot(l.at(k).x - 150.0, l.at(k).y), 120.0, 1e-9);
    // One bond: nothing moves.
    Layout one("O H", "0-1", {{0, 0}, {3, 4}});
    dm_fixAtomProgeny(one.flat, one.frag.atom(0), 1);
    EXPECT_EQ(one.at(1).x, 3.0);
    EXPECT_EQ(valtest::stopText([] { dm_positionFlatHydrogens(nullptr); }), "dm_positionFlatHydrogens: Null Flat!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_fixAtomProgeny(l.flat, nullptr, 1); }), "dm_fixAtomProgeny: Null Atom!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_positionFlatAtomHydrogens(nullptr, l.frag.atom(0)); }),
              "dm_positionFlatAtomHydrogens: Null Flat!\n");
}

}  // namespace
