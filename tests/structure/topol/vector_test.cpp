// Difference and unit vectors, dihedral angles, array normalisation.
#include <gtest/gtest.h>

#include <cmath>

#include "dmVector.h"
#include "graphTestSupport.h"
#include "zym/kernel/kuMath.h"

namespace {

using graphtest::stopText;

TEST(Vectors, FormVector)
{
    ku_Point a(1, 2, 3), b(4, 0, -1), c(1, 2, 3);
    double x, y, z;
    dm_formVector(&a, &b, x, y, z);
    EXPECT_EQ(x, -3);
    EXPECT_EQ(y, 2);
    EXPECT_EQ(z, 4);
    // Equal coordinates in two objects are allowed.
    dm_formVector(&a, &c, x, y, z);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(stopText([&] { dm_formVector(&a, &a, x, y, z); }), "dm_formVector : points are identical!!\n");
    EXPECT_EQ(stopText([&] { dm_formVector(nullptr, &a, x, y, z); }), "dm_formVector : null point!!\n");
    EXPECT_EQ(stopText([&] { dm_formVector(&a, nullptr, x, y, z); }), "dm_formVector : null point!!\n");
}

TEST(Vectors, UnitVector)
{
    ku_Point a(1, 2, 3), b(1, 2, 0);
    double x, y, z, length;
    dm_formUnitVector(&a, &b, x, y, z, length);
    EXPECT_DOUBLE_EQ(x, 0);
    EXPECT_DOUBLE_EQ(y, 0);
    EXPECT_DOUBLE_EQ(z, 1);
    EXPECT_DOUBLE_EQ(length, 3);
    dm_formUnitVector(&b, &a, x, y, z);
    EXPECT_DOUBLE_EQ(z, -1);
}

TEST(Vectors, UnitVectorOfCoincidentPointsIsZero)
{
    ku_Point a(5, -7, 2), b(5, -7, 2);
    double x = 1, y = 1, z = 1, length = 1;
    dm_formUnitVector(&a, &b, x, y, z, length);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(z, 0);
    EXPECT_EQ(length, 0);
    // Points closer than the floor are scaled by it, never blown up.
    ku_Point c(5, -7, 2 + 1e-12);
    dm_formUnitVector(&c, &a, x, y, z, length);
    EXPECT_TRUE(std::isfinite(z));
    EXPECT_LE(std::fabs(z), 1.0);
}

TEST(Vectors, DihedralSigns)
{
    ku_Point a(1, 0, 0), b(0, 0, 0), c(0, 1, 0), up(0, 1, 1), down(0, 1, -1);
    EXPECT_DOUBLE_EQ(dm_getDihedralAngle360(&a, &b, &c, &up), -ku_pi_g / 2);
    EXPECT_DOUBLE_EQ(dm_getDihedralAngle360(&a, &b, &c, &down), ku_pi_g / 2);
    // The reversed order gives the same value.
    EXPECT_DOUBLE_EQ(dm_getDihedralAngle360(&up, &c, &b, &a), -ku_pi_g / 2);
    EXPECT_DOUBLE_EQ(dm_getDihedralAngle360(&down, &c, &b, &a), ku_pi_g / 2);
    // Planar: trans gives -pi (not +pi), cis 0.
    ku_Point trans(-1, 1, 0), cis(1, 1, 0);
    EXPECT_DOUBLE_EQ(dm_getDihedralAngle360(&a, &b, &c, &trans), -ku_pi_g);
    EXPECT_NEAR(dm_getDihedralAngle360(&a, &b, &c, &cis), 0.0, 1e-15);
    // 120 degrees on the same side as the -pi/2 example.
    ku_Point d60(-0.5, 1, std::sqrt(3.0) / 2);
    EXPECT_NEAR(dm_getDihedralAngle360(&a, &b, &c, &d60), -2 * ku_pi_g / 3, 1e-12);
}

// n-butane C1-C2-C3-C4 with C2 at the origin and C3 on +y (pm). Seen along C2->C3
// (+x to the right, +z up), C1 points right; C4 is turned clockwise by the IUPAC
// torsion angle t: C4 - C3 = (cos t, 51, -sin t) x 145. A clockwise turn is positive,
// and the range is [-pi, pi], so 300 degrees reads as -60 and planar anti as -pi.
TEST(Vectors, ButaneDihedrals)
{
    const double r = 145.0;
    ku_Point c1(r, -51.0, 0.0), c2(0, 0, 0), c3(0, 154.0, 0);
    struct Case {
        double degrees, cosT, sinT, expected;
    } cases[] = {
        {60, 0.5, std::sqrt(3.0) / 2, ku_pi_g / 3},
        {180, -1.0, 0.0, -ku_pi_g},
        {300, 0.5, -std::sqrt(3.0) / 2, -ku_pi_g / 3},
        {90, 0.0, 1.0, ku_pi_g / 2},
    };
    for (const Case& c : cases) {
        ku_Point c4(r * c.cosT, 154.0 + 51.0, -r * c.sinT);
        EXPECT_NEAR(dm_getDihedralAngle360(&c1, &c2, &c3, &c4), c.expected, 1e-12) << c.degrees;
        EXPECT_NEAR(dm_getDihedralAngle360(&c4, &c3, &c2, &c1), c.expected, 1e-12) << c.degrees << " reversed";
    }
}

TEST(Vectors, DihedralOfCollinearPointsIsUndefined)
{
    ku_Point a(2, 0, 0), b(1, 0, 0), c(0, 0, 0), d(0, 1, 0), e(-1, 0, 0);
    ku_Point b2(1, 0, 0);
    EXPECT_EQ(dm_getDihedralAngle360(&a, &b, &c, &d), dm_UNDEFINED_DIHEDRAL);   // a, b, c in line
    EXPECT_EQ(dm_getDihedralAngle360(&d, &b, &c, &e), dm_UNDEFINED_DIHEDRAL);   // b, c, d in line
    EXPECT_EQ(dm_getDihedralAngle360(&d, &b, &b2, &a), dm_UNDEFINED_DIHEDRAL);  // b and c coincide
    EXPECT_EQ(dm_UNDEFINED_DIHEDRAL, 999.0);
    EXPECT_EQ(stopText([&] { dm_getDihedralAngle360(&a, &b, &b, &d); }), "dm_formVector : points are identical!!\n");
}

TEST(Vectors, Arrays)
{
    double zero[3] = {0, 0, 0};
    dm_normalizeVector(zero);
    EXPECT_EQ(zero[0], 0);
    EXPECT_EQ(zero[1], 0);
    EXPECT_EQ(zero[2], 0);
    double v[3] = {3, 4, 0};
    dm_normalizeVector(v);
    EXPECT_DOUBLE_EQ(v[0], 0.6);
    EXPECT_DOUBLE_EQ(v[1], 0.8);
    EXPECT_EQ(v[2], 0);

    const double p[3] = {1, 2, 3}, q[3] = {4, 6, 3};
    double out[3];
    dm_vectorDifference(p, q, out);
    EXPECT_EQ(out[0], 3);
    EXPECT_EQ(out[1], 4);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(dmi_vectorLength(3, 4, 12), 13);

    // The cross product may write over an argument.
    double x[3] = {1, 0, 0};
    const double y[3] = {0, 1, 0};
    dm_crossVector(x, y, x);
    EXPECT_EQ(x[2], 1);
    EXPECT_EQ(x[0], 0);
    // Normalising with a threshold leaves short and not-a-number vectors alone.
    double shortVec[3] = {1e-9, 0, 0};
    EXPECT_FALSE(dm_tNormalizeVector(shortVec, 1e-8));
    EXPECT_EQ(shortVec[0], 1e-9);
    double nan[3] = {std::nan(""), 0, 0};
    EXPECT_FALSE(dm_tNormalizeVector(nan, 0.0));
    double w[3] = {0, 0, -2};
    EXPECT_TRUE(dm_tNormalizeVector(w, 1e-8));
    EXPECT_EQ(w[2], -1);
    EXPECT_FALSE(dm_tFiniteVector(1, std::nan(""), 0));
}

TEST(Vectors, AnyPerpendicularIsAFixedUnitNormal)
{
    const double cases[][3] = {{1, 0, 0}, {0, 0, 5}, {1, 1, 1}, {-3, 2, 0.5}, {1e-3, -2e-3, 0}};
    for (const auto& u : cases) {
        double p[3], again[3];
        dm_anyPerpendicularUnitVector(u, p);
        EXPECT_NEAR(dm_squaredLength(p), 1.0, 1e-12);
        EXPECT_NEAR(dm_dotVector(p, u), 0.0, 1e-12);
        dm_anyPerpendicularUnitVector(u, again);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(again[k], p[k]);
    }
    const double zero[3] = {0, 0, 0};
    double p[3];
    dm_anyPerpendicularUnitVector(zero, p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(p[2], 1);
}

}  // namespace
