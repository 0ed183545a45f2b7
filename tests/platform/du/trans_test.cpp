// Transforms: a rotation about an axis through the origin, its application and the
// inverse of a transform.
#include <gtest/gtest.h>

#include <cmath>

#include "stops.h"
#include "zym/du/duTrans.h"

namespace {

// Checks transforms made of a 3 x 3 matrix and a shift: building a rotation, applying it to a
// point in place, chaining two and inverting one. A new transform is the identity, so the tests
// set just the entries they need. Results are compared by sending points through, within a small
// tolerance for rounding.
constexpr double kPi = 3.14159265358979323846;

TEST(DuTrans, RotationIsRightHandedAboutTheAxis)
{
    struct Case {
        double angle, ax, ay, az;
        ku_Point in, out;
    };
    const Case cases[] = {
        {kPi / 2, 0, 0, 1, {1, 0, 0}, {0, 1, 0}},     // x turns to y about +z
        {kPi / 2, 0, 0, 5, {1, 0, 0}, {0, 1, 0}},     // the axis length does not matter
        {-kPi / 2, 0, 0, 1, {1, 0, 0}, {0, -1, 0}},
        {2 * kPi / 3, 1, 1, 1, {1, 0, 0}, {0, 1, 0}},  // the cyclic turn x -> y -> z
        {1.0, 0, 0, 1, {0, 0, 2}, {0, 0, 2}},          // points on the axis stay
        {1.0, 0, 0, 0, {3, 4, 5}, {3, 4, 5}},          // no axis: the identity
    };
    for (const Case& c : cases) {
        db_Trans t;
        du_rotateTrans(&t, c.angle, c.ax, c.ay, c.az);
        // The point is changed in place, so a copy is used and the table entry stays as it is.
        ku_Point p = c.in;
        du_multPointTrans(&p, &t);
        EXPECT_NEAR(p.x, c.out.x, 1e-12);
        EXPECT_NEAR(p.y, c.out.y, 1e-12);
        EXPECT_NEAR(p.z, c.out.z, 1e-12);
    }
}

TEST(DuTrans, NewTransformIsTheIdentityAndNullsStop)
{
    db_Trans t;
    ku_Point p(1.5, -2, 7);
    du_multPointTrans(&p, &t);
    EXPECT_EQ(p, ku_Point(1.5, -2, 7));
    EXPECT_EQ(zt::stopText([] { du_rotateTrans(nullptr, 1, 0, 0, 1); }), "du_rotateTrans: Null trans passed\n");
    EXPECT_EQ(zt::stopText([&] { du_multPointTrans(nullptr, &t); }), "du_multPointTrans: Null point passed\n");
}

TEST(DuTrans, TheInverseUndoesTheTransformAndASingularOneIsRefused)
{
    db_Trans t;
    du_rotateTrans(&t, 0.7, 1, 2, 3);
    // Stretching the first row makes the transpose differ from the inverse, so a shortcut that
    // holds for pure rotations would fail here.
    t.m[0][0] *= 2.0;  // not a pure rotation
    t.t[0] = 10;
    t.t[1] = -4;
    t.t[2] = 0.5;
    db_Trans inv;
    ASSERT_EQ(du_invertTrans(&t, &inv), 1);
    ku_Point p(3, -1, 2);
    du_multPointTrans(&p, &t);
    du_multPointTrans(&p, &inv);
    EXPECT_NEAR(p.x, 3, 1e-12);
    EXPECT_NEAR(p.y, -1, 1e-12);
    EXPECT_NEAR(p.z, 2, 1e-12);
    db_Trans flat;
    // Zeroing one diagonal entry of the identity flattens z and makes the determinant 0, so no
    // inverse exists.
    flat.m[2][2] = 0.0;
    db_Trans kept = inv;
    EXPECT_EQ(du_invertTrans(&flat, &inv), 0);
    // The return value 0 reports the failure, and the shift from the earlier successful inversion
    // is still in the output.
    EXPECT_EQ(inv.t[0], kept.t[0]);
}

}  // namespace

namespace {

TEST(DuTrans, ProductsAppliesTheFirstThenTheSecondAndTheInverseUndoesIt)
{
    db_Trans turn, shift, both;
    du_rotateTrans(&turn, std::acos(-1.0) / 2, 0, 0, 1);
    shift.t[0] = 10.0;
    du_multTrans(&turn, &shift, &both);
    ku_Point p(1.0, 2.0, 3.0);
    du_multPointTrans(&p, &both);
    // The turn takes (1,2,3) to (-2,1,3) and the shift then gives (8,1,3). In the opposite order
    // the point would end at (-2,11,3), so the check tells the two apart.
    EXPECT_NEAR(p.x, -2.0 + 10.0, 1e-12);
    EXPECT_NEAR(p.y, 1.0, 1e-12);
    EXPECT_NEAR(p.z, 3.0, 1e-12);
    du_invertTrans(&both);
    du_multPointTrans(&p, &both);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    EXPECT_NEAR(p.z, 3.0, 1e-12);
    du_identityTrans(&both);
    EXPECT_EQ(both.m[0][1], 0.0);
    EXPECT_EQ(both.t[0], 0.0);

    db_Trans flat;
    flat.m[2][2] = 0.0;
    // The one-argument form inverts in place and stops on a singular transform, where the
    // two-argument form returns 0.
    EXPECT_EQ(zt::stopText([&] { du_invertTrans(&flat); }), "du_invertTrans: singular transform");
}

}  // namespace
