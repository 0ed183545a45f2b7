// Rotation matrices, direction makers, the point-group construction and the tests
// of a fragment's point groups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "dmHDirections.h"
#include "hydroTestSupport.h"
#include "messages.h"

namespace {

using namespace hydrotest;

double dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double norm(const double* a) { return std::sqrt(dot(a, a)); }
double angle3(const double* a, const double* b) { return std::acos(dot(a, b) / (norm(a) * norm(b))); }

void expectVec(const double* v, double x, double y, double z, double tol = 1e-12)
{
    EXPECT_NEAR(v[0], x, tol);
    EXPECT_NEAR(v[1], y, tol);
    EXPECT_NEAR(v[2], z, tol);
}

// --- rotations ------------------------------------------------------------------------------

TEST(HRotation, QuarterTurnAboutZTurnsXIntoY)
{
    double axis[3] = {0, 0, 5};
    double M[3][3];
    dm_getRotationMatrix(axis, 0.0, 1.0, M);
    expectVec(axis, 0, 0, 1);  // normalised in place
    double v[3] = {1, 0, 0};
    dm_transformVector(M, v);
    expectVec(v, 0, 1, 0);
    double x = 0, y = 1, z = 0;
    dm_transformVector(M, x, y, z);
    EXPECT_NEAR(x, -1, 1e-12);
    EXPECT_NEAR(y, 0, 1e-12);
}

TEST(HRotation, ZeroAxisIsAProgrammingError)
{
    double axis[3] = {0, 0, 0};
    double M[3][3];
    EXPECT_EQ(stopText([&] { dm_getRotationMatrix(axis, 1.0, 0.0, M); }), "dm: vector has zero length!");
}

TEST(HRotation, SinFromCosClamps)
{
    EXPECT_DOUBLE_EQ(dm_sinFromCos(0.6), 0.8);
    EXPECT_EQ(dm_sinFromCos(1.5), 0.0);
    EXPECT_EQ(dm_sinFromCos(-2.0), 0.0);
}

// --- direction makers -----------------------------------------------------------------------

TEST(HDirectionMakers, SecondDirectionIsAntiToTheReference)
{
    // Substituent along +x, reference atom off it towards +y: the second td
    // direction lies in the xy plane at the tetrahedral angle, on the -y side.
    double vec[6][3] = {{1, 0, 0}};
    double ref[3] = {0, 1, 0};
    int n = 1;
    dm_placeSecondVectorWrtBondAndDihedralAngle(kTetra, n, vec, ref, 3);
    EXPECT_EQ(n, 2);
    expectVec(vec[1], -1.0 / 3.0, -std::sqrt(8.0 / 9.0), 0);
    // A reference along the bond is unusable: a random plane, still at the angle.
    double along[3] = {1, 0, 0};
    n = 1;
    dm_placeSecondVectorWrtBondAndDihedralAngle(kTetra, n, vec, along, 3);
    EXPECT_NEAR(angle3(vec[0], vec[1]), kTetra, 1e-9);
    EXPECT_NEAR(norm(vec[1]), 1.0, 1e-12);
    n = 2;
    EXPECT_EQ(stopText([&] { dm_placeSecondVectorWrtBondAndDihedralAngle(kTetra, n, vec, ref, 3); }),
              "dm: bad value for nVec!");
}

TEST(HDirectionMakers, TetrahedralAndTrigonalCompletion)
{
    // Two tetrahedral substituents: the third direction on the side of v0 x v1,
    // the fourth completes the tetrahedron.
    double vec[6][3] = {{1, 0, 0}, {std::cos(kTetra), std::sin(kTetra), 0}};
    int n = 2;
    dm_makeTdUnitVectorsFrom2Substituents(n, vec);
    dm_makeTdUnitVectorsFrom3Substituents(n, vec);
    EXPECT_EQ(n, 4);
    EXPECT_GT(vec[2][2], 0);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) EXPECT_NEAR(angle3(vec[i], vec[j]), kTetra, 1e-9) << i << j;

    // Three coplanar directions at 120 degrees: the fourth is the plane's normal.
    double flat[6][3] = {{1, 0, 0}, {-0.5, std::sqrt(0.75), 0}, {-0.5, -std::sqrt(0.75), 0}};
    n = 3;
    dm_makeTdUnitVectorsFrom3Substituents(n, flat);
    EXPECT_NEAR(std::fabs(flat[3][2]), 1.0, 1e-12);

    // D3 from two is the negated bisector; two antiparallel ones give a perpendicular.
    double tri[6][3] = {{1, 0, 0}, {-0.5, std::sqrt(0.75), 0}};
    n = 2;
    dm_makeD3UnitVectorsFrom2Substituents(n, tri);
    expectVec(tri[2], -0.5, -std::sqrt(0.75), 0);
    double anti[6][3] = {{1, 0, 0}, {-1, 0, 0}};
    n = 2;
    dm_makeD3UnitVectorsFrom2Substituents(n, anti);
    EXPECT_NEAR(anti[2][0], 0.0, 1e-9);
    EXPECT_NEAR(norm(anti[2]), 1.0, 1e-12);

    n = 3;
    EXPECT_EQ(stopText([&] { dm_makeTdUnitVectorsFrom2Substituents(n, vec); }), "dm: bad value for nVec!");
    EXPECT_EQ(stopText([&] { dm_makeD3UnitVectorsFrom2Substituents(n, vec); }), "dm: bad value for nVec!");
    n = 2;
    EXPECT_EQ(stopText([&] { dm_makeTdUnitVectorsFrom3Substituents(n, vec); }), "dm: bad value for nVec!");
}

TEST(HDirectionMakers, BestOrthogonal)
{
    // Three planar directions: the normal (+z comes first and -z is no better).
    double vec[6][3] = {{1, 0, 0}, {-0.5, std::sqrt(0.75), 0}, {-0.5, -std::sqrt(0.75), 0}};
    double out[3];
    EXPECT_NEAR(dm_generateBestOrthogonalUnitVector(vec, 3, out), kPi / 2, 1e-12);
    expectVec(out, 0, 0, 1);
    EXPECT_EQ(stopText([&] { dm_generateBestOrthogonalUnitVector(vec, 1, out); }),
              "dm_generateBestOrthogonalUnitVector: < 2 vectors\n");
}

// --- point-group construction ------------------------------------------------------------------

struct Built {
    int nVec = 0;
    int nH = 0;
    double vec[6][3] = {};
    double out[6][3] = {};
};

Built build(dm_SymmetryGroupType sym, const std::vector<std::array<double, 3>>& given, int maxH, double length = 1.0)
{
    Built b;
    for (const auto& v : given) {
        for (int k = 0; k < 3; ++k) b.vec[b.nVec][k] = v[k];
        ++b.nVec;
    }
    double ref[3] = {0, 0, 0};
    dm_calcHPositions(sym, length, b.nVec, b.vec, ref, -1, maxH, b.nH, b.out);
    return b;
}

TEST(HConstruction, TetrahedronFromNothing)
{
    Built b = build(dm_SymTd, {}, 10, 109.0);
    EXPECT_EQ(b.nH, 4);
    EXPECT_EQ(b.nVec, 4);
    expectVec(b.out[0], 109.0, 0, 0);  // the first along +x
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(norm(b.out[i]), 109.0, 1e-9);
        for (int j = i + 1; j < 4; ++j) EXPECT_NEAR(angle3(b.out[i], b.out[j]), kTetra, 1e-9);
    }
}

TEST(HConstruction, SitesPerPointGroup)
{
    const double s = std::sqrt(0.75);
    struct Case {
        dm_SymmetryGroupType sym;
        std::vector<std::array<double, 3>> given;
        int nH;
    };
    // Every free site, from the step equal to the number of given directions.
    const Case cases[] = {
        {dm_SymDlh, {}, 2},       {dm_SymDlh, {{0, 0, 1}}, 1},         {dm_SymDlh, {{0, 0, 1}, {0, 0, -1}}, 0},
        {dm_SymD3h, {}, 5},       {dm_SymD3h, {{1, 0, 0}, {-0.5, s, 0}}, 3}, {dm_SymTd, {{1, 0, 0}}, 3},
        {dm_SymOh, {}, 6},        {dm_SymOh, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}, 0},
    };
    for (const Case& c : cases) {
        Built b = build(c.sym, c.given, 10);
        EXPECT_EQ(b.nH, c.nH) << c.sym << " " << c.given.size();
        for (int i = 0; i < b.nH; ++i) EXPECT_NEAR(norm(b.out[i]), 1.0, 1e-9);
    }
}

TEST(HConstruction, LinearAndTrigonalGeometry)
{
    // dlh with one substituent: exactly opposite.
    Built lin = build(dm_SymDlh, {{0, 0, 1}}, 10);
    expectVec(lin.out[0], 0, 0, -1, 1e-12);
    // d3h with two: the negated bisector, then the two axial directions.
    const double s = std::sqrt(0.75);
    Built tri = build(dm_SymD3h, {{1, 0, 0}, {-0.5, s, 0}}, 10);
    expectVec(tri.out[0], -0.5, -s, 0);
    expectVec(tri.out[1], 0, 0, 1);
    expectVec(tri.out[2], 0, 0, -1);
}

TEST(HConstruction, OctahedralThirdDirection)
{
    // At 90 degrees the third is the cross product's unit vector.
    Built right = build(dm_SymOh, {{1, 0, 0}, {0, 1, 0}}, 1);
    expectVec(right.out[0], 0, 0, 1);
    // At 60 degrees: the negated bisector (at 210 degrees) turned about z by the
    // angle whose cosine is cos((2 pi - pi/3) / 6), i.e. 50 degrees: 260 degrees.
    Built sixty = build(dm_SymOh, {{1, 0, 0}, {0.5, std::sqrt(0.75), 0}}, 1);
    const double a = 260.0 * kPi / 180.0;
    expectVec(sixty.out[0], std::cos(a), std::sin(a), 0);
    // Two substituents along one line still give a unit direction.
    Built same = build(dm_SymOh, {{1, 0, 0}, {1, 0, 0}}, 4);
    EXPECT_EQ(same.nH, 4);
    for (int i = 0; i < same.nH; ++i) {
        EXPECT_TRUE(std::isfinite(norm(same.out[i])));
        EXPECT_NEAR(norm(same.out[i]), 1.0, 1e-9);
    }
}

TEST(HConstruction, LimitsAndBadInput)
{
    zt::MessageRecorder messages;
    EXPECT_EQ(build(dm_SymTd, {}, 2).nH, 2);
    EXPECT_EQ(build(dm_SymTd, {}, 0).nH, 0);
    EXPECT_EQ(build(dm_SymTd, {}, -3).nH, 0);
    EXPECT_TRUE(messages.records().empty());

    Built bad = build(dm_SymC1, {}, 4);
    EXPECT_EQ(bad.nH, 0);
    EXPECT_EQ(bad.nVec, 0);
    ASSERT_EQ(messages.count("BadSymmetryForCalcHPositions"), 1);
    const ku_msgRecord* r = messages.find("BadSymmetryForCalcHPositions");
    EXPECT_EQ(r->msgClass, 4);
    EXPECT_EQ(r->project, 15);
    EXPECT_TRUE(r->values.empty());

    // Direction counts beyond the last step build nothing and write nothing.
    double vec[6][3], out[6][3], ref[3] = {0, 0, 0};
    int nVec = 7, nH = 5;
    dm_calcHPositions(dm_SymOh, 1.0, nVec, vec, ref, -1, 4, nH, out);
    EXPECT_EQ(nH, 0);
    EXPECT_EQ(nVec, 7);
    nVec = -1;
    EXPECT_EQ(stopText([&] { dm_calcHPositions(dm_SymTd, 1.0, nVec, vec, ref, -1, 4, nH, out); }),
              "dm: bad value for nVec!");
}

// --- point-group tests of fragments ----------------------------------------------------------------

TEST(HSymmetryTests, MapToPlaceableGroups)
{
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymTd, 9), dm_SymTd);
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 0), dm_SymDlh);
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 2), dm_SymDlh);
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 3), dm_SymD3h);
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 4), dm_SymTd);
    EXPECT_EQ(dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 6), dm_SymOh);
    EXPECT_EQ(stopText([] { dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymC1, 7); }),
              "dm_tidyDBGeomVornsCrudeAtomSymmetry: Bad map symmetry!");
}

TEST(HSymmetryTests, FragmentsAndAtoms)
{
    zt::FragPtr ethanol = zt::ethanol(true);
    zt::FragPtr pcl5 = zt::makeFrag("P:5 Cl Cl Cl Cl Cl", "0-1 0-2 0-3 0-4 0-5");  // five bonds, d3h
    zt::FragPtr seven = zt::makeFrag("I H H H H H H H", "0-1 0-2 0-3 0-4 0-5 0-6 0-7");
    zt::FragPtr empty = zt::makeFrag("");

    EXPECT_EQ(dm_tidyDBGeomVornsCanIMapSymmetries(ethanol.get()), 1);
    EXPECT_EQ(dm_tidyDBGeomVornsCanIMapSymmetries(empty.get()), 1);
    EXPECT_EQ(dm_tidyDBGeomVornsCanIMapSymmetries(seven.get()), 0);

    EXPECT_EQ(dm_tidyDBGeomVornsWillIMapSymmetries(ethanol.get()), 0);
    EXPECT_EQ(dm_tidyDBGeomVornsWillIMapSymmetries(pcl5.get()), 1);

    EXPECT_EQ(dm_doIRecognisedThisSymmetry(ethanol.atom(1)), 1);
    EXPECT_EQ(dm_doIRecognisedThisSymmetry(ethanol.atom(3)), 1);  // one bond
    EXPECT_EQ(dm_doIRecognisedThisSymmetry(pcl5.atom(0)), 0);
}

TEST(HSymmetryTests, CleanHydrogens)
{
    // 0 C methine (td, one H), 1 O hydroxyl, 2 C methyl; 3 H on C0, 4 H on O, 5-7 H on C2.
    zt::FragPtr f = zt::makeFrag("C O C H H H H H C C", "0-1 0-2 0-3 1-4 2-5 2-6 2-7 0-8 8-9:200");
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), true);
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(3), bit.get()), 0);  // the only H of a td carbon
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(4), bit.get()), 1);  // hydroxyl
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(5), bit.get()), 1);  // methyl: three hydrogens
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(0), bit.get()), 0);  // not a hydrogen
    f.bond(3)->setBondKind(2);                            // a kind-2 bond at the oxygen
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(4), bit.get()), 0);
    f.atom(5)->setBit(bit.get(), false);
    EXPECT_EQ(dm_tCleanDMAtom(f.atom(5), bit.get()), 0);
}

}  // namespace
