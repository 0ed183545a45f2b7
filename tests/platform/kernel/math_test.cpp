// Angles, normalisation, rotation matrices, integer powers and the constants.
#include <gtest/gtest.h>

#include <cmath>

#include "zym/kernel/kuMath.h"

namespace {

TEST(KernelMath, RotationTurnsColumnVectorsRightHanded)
{
    ku_MatrixT<double> M;
    // The arguments are the angle in radians, then the axis. The call also sizes the
    // default-constructed matrix, which is checked before elements are read.
    ku_rotateMatrix(M, ku_pi_g / 2.0, 0.0, 0.0, 2.0);  // the axis need not be unit
    ASSERT_EQ(M.rows(), 3);
    ASSERT_EQ(M.cols(), 3);
    const double expected[3][3] = {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(M.get(i, j), expected[i][j], 1e-15) << i << j;
    // v' = M v: x turns into y.
    const double v[3] = {1, 0, 0};
    double w[3];
    // Each component is a row of M times the column v. A transposed matrix would turn x into -y
    // and fail here.
    for (int i = 0; i < 3; ++i) w[i] = M.get(i, 0) * v[0] + M.get(i, 1) * v[1] + M.get(i, 2) * v[2];
    EXPECT_NEAR(w[0], 0.0, 1e-15);
    EXPECT_NEAR(w[1], 1.0, 1e-15);

    // 120 degrees about (1, 1, 1) cycles the axes: x -> y.
    ku_rotateMatrix(M, ku_120Ang_g, 1.0, 1.0, 1.0);
    // Column 0 is the image of the x axis, so its 1 must stand in row 1.
    EXPECT_NEAR(M.get(1, 0), 1.0, 1e-12);
    EXPECT_NEAR(M.get(0, 0), 0.0, 1e-12);

    // A zero axis defines no rotation and gives the exact identity, whatever the angle.
    ku_rotateMatrix(M, 1.0, 0.0, 0.0, 0.0);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(M.get(i, j), i == j ? 1.0 : 0.0);
}

TEST(KernelMath, VectorAngles)
{
    struct Case {
        double a[3], b[3], angle;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 3, 0}, ku_pi_g / 2.0},
        {{1, 0, 0}, {2, 0, 0}, 0.0},
        {{1, 0, 0}, {-1e-3, 0, 0}, ku_pi_g},
        {{1, 1, 0}, {1, 0, 0}, ku_pi_g / 4.0},
        {{0, 0, 0}, {1, 2, 3}, ku_pi_g / 2.0},  // zero vector
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ku_vecAngle3(c.a, c.b), c.angle, 1e-12);
        const ku_Point pa(c.a[0], c.a[1], c.a[2]), pb(c.b[0], c.b[1], c.b[2]);
        // The point form must agree with the array form in each case, including the right angle
        // returned for a zero vector.
        EXPECT_NEAR(ku_vecAngle3p(&pa, &pb), c.angle, 1e-12);
    }
    // Lengths given: a cosine slightly beyond 1 from rounding is clamped, not NaN.
    const double a[3] = {1, 0, 0}, b[3] = {3, 0, 0};
    EXPECT_EQ(ku_vecAngle4(a, 1.0, b, 3.0 - 1e-15), 0.0);
    const double c[3] = {-3, 0, 0};
    EXPECT_DOUBLE_EQ(ku_vecAngle4(a, 1.0, c, 3.0 - 1e-15), ku_pi_g);
    // The length passed in decides: 0.0 gives a right angle although a itself is not zero.
    EXPECT_DOUBLE_EQ(ku_vecAngle4(a, 0.0, b, 3.0), ku_pi_g / 2.0);
}

TEST(KernelMath, NormalizeDividesTinyVectorsBy1e10)
{
    double x = 3, y = 0, z = 4;
    ku_normalize(x, y, z);
    EXPECT_DOUBLE_EQ(x, 0.6);
    EXPECT_DOUBLE_EQ(z, 0.8);
    // The length 1e-11 is too small to divide by, so 1e-10 is used and x becomes 0.1. The result
    // for such a vector is therefore not of unit length.
    x = 1e-11, y = 0, z = 0;
    ku_normalize(x, y, z);
    EXPECT_DOUBLE_EQ(x, 0.1);
    // A zero vector stays zero instead of becoming NaN from 0/0.
    x = y = z = 0.0;
    ku_normalize(x, y, z);
    EXPECT_EQ(x, 0.0);
}

TEST(KernelMath, IntegerPowerAndConstants)
{
    EXPECT_EQ(ku_ipow(2, 10), 1024);
    EXPECT_EQ(ku_ipow(3, 0), 1);
    EXPECT_EQ(ku_ipow(-2, 3), -8);
    // A negative exponent gives 0, the whole part of 1/2.
    EXPECT_EQ(ku_ipow(2, -1), 0);
    EXPECT_EQ(ku_gAbs(-3), 3);
    EXPECT_EQ(ku_gAbs(-2.5), 2.5);
    EXPECT_DOUBLE_EQ(ku_cos15_g, std::cos(15.0 * ku_pi_g / 180.0));
    EXPECT_DOUBLE_EQ(ku_30Ang_g, 30.0 * ku_pi_g / 180.0);
    EXPECT_DOUBLE_EQ(ku_60Ang_g, 60.0 * ku_pi_g / 180.0);
    EXPECT_DOUBLE_EQ(ku_10Ang_g, 10.0 * ku_pi_g / 180.0);
    static_assert(ku_120Ang_g > 2.094 && ku_120Ang_g < 2.095, "120 degrees in radians");
}

}  // namespace
