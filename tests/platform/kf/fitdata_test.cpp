// Rigid superposition of point pairs.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zym/kernel/kuMath.h"
#include "zym/kf/kuFitdata.h"

namespace {

// The list is a function-local static, so the returned reference stays valid for the whole run and
// the tests can loop over it directly.
const std::vector<ku_Point>& shape()
{
    // Non-planar and without symmetry, so its mirror image cannot be superposed.
    static const std::vector<ku_Point> pts = {{0, 0, 0}, {1.5, 0, 0}, {0, 2, 0}, {0.3, 0.4, 1.2}, {-1, 0.5, 0.2}};
    return pts;
}

// R q + t with R the turn by angle about axis.
ku_Point moved(const ku_Point& q, double angle, const ku_Point& axis, const ku_Point& t)
{
    // Callers pass axes that are not of unit length, such as (0, 1, 1), so the tests depend on
    // ku_rotateMatrix giving a pure rotation for those too. Any scaling in M would show up as a
    // fit error.
    ku_MatrixT<double> M;
    ku_rotateMatrix(M, angle, axis.x, axis.y, axis.z);
    return ku_Point(M.get(0, 0) * q.x + M.get(0, 1) * q.y + M.get(0, 2) * q.z + t.x,
                    M.get(1, 0) * q.x + M.get(1, 1) * q.y + M.get(1, 2) * q.z + t.y,
                    M.get(2, 0) * q.x + M.get(2, 1) * q.y + M.get(2, 2) * q.z + t.z);
}

// Expansion along the first row. A rotation gives +1 and a reflection gives -1, so this tells a
// proper superposition from a mirrored one.
double determinant(const double R[3][3])
{
    return R[0][0] * (R[1][1] * R[2][2] - R[1][2] * R[2][1]) - R[0][1] * (R[1][0] * R[2][2] - R[1][2] * R[2][0]) +
           R[0][2] * (R[1][0] * R[2][1] - R[1][1] * R[2][0]);
}

TEST(KfFitdata, RotatedAndTranslatedCopyFitsExactly)
{
    ku_Fitdata fit(true);
    for (const ku_Point& p : shape())
        fit.addFitdataPointPair(p, moved(p, 2.2, ku_Point(1, -2, 0.5), ku_Point(10, -3, 7)), 1.0);
    // The error is read without a findfit call first, and mappoint below must work from that state
    // as well.
    EXPECT_NEAR(fit.finderror(0), 0.0, 1e-20);
    // mappoint moves a point of the second set back onto the first.
    const ku_Point q = moved(ku_Point(4, 5, 6), 2.2, ku_Point(1, -2, 0.5), ku_Point(10, -3, 7));
    const ku_Point back = fit.mappoint(q);
    EXPECT_NEAR(back.x, 4.0, 1e-12);
    EXPECT_NEAR(back.y, 5.0, 1e-12);
    EXPECT_NEAR(back.z, 6.0, 1e-12);
}

TEST(KfFitdata, ScaledCopyLeavesTheScaleError)
{
    // A copy scaled by 2 (then turned and shifted): the best rigid fit leaves every
    // point off by its distance from the centroid, so the error is sum |p - c|^2.
    ku_Fitdata fit(true);
    const ku_Point sq[4] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
    for (const ku_Point& p : sq) {
        const ku_Point q = moved(2.0 * p, 0.7, ku_Point(0, 1, 1), ku_Point(-5, 2, 1));
        fit.addFitdataPointPair(p.x, p.y, p.z, q.x, q.y, q.z, 1.0);
    }
    // The centroid is the origin and each corner lies at distance 1. Its doubled partner lies at
    // distance 2 after the best turn, so each of the four pairs is off by 1 and the sum is 4.
    EXPECT_NEAR(fit.finderror(0), 4.0, 1e-12);
    // zero() empties the set, and an empty set must give exactly 0.0 rather than a rounding
    // remainder.
    fit.zero();
    EXPECT_EQ(fit.pairCount(), 0);
    EXPECT_EQ(fit.finderror(0), 0.0);
}

TEST(KfFitdata, FindfitThenMappointSuperposesTheModel)
{
    ku_Fitdata fit(true);
    for (const ku_Point& p : shape()) fit.addFitdataPointPair(p, moved(p, -1.0, ku_Point(0, 0, 1), ku_Point(1, 2, 3)), 1.0);
    // Here the fit is asked for explicitly, without finderror, and the mapping must be ready
    // afterwards.
    fit.findfit(0);
    for (const ku_Point& p : shape()) {
        const ku_Point m = fit.mappoint(moved(p, -1.0, ku_Point(0, 0, 1), ku_Point(1, 2, 3)));
        EXPECT_NEAR(m.distance(p), 0.0, 1e-12);
    }
    double R[3][3];
    fit.getRotation(R);
    EXPECT_NEAR(determinant(R), 1.0, 1e-12);
}

TEST(KfFitdata, MirrorImageIsNotSuperposable)
{
    ku_Fitdata fit(true);
    for (const ku_Point& p : shape()) fit.addFitdataPointPair(p, ku_Point(p.x, p.y, -p.z), 1.0);
    // Flipping z is an orthogonal map with determinant -1. A solver that let reflections through
    // would report an error of 0 here, so both the positive error and the determinant of +1 are
    // needed.
    EXPECT_GT(fit.finderror(0), 0.1);
    double R[3][3];
    fit.getRotation(R);
    EXPECT_NEAR(determinant(R), 1.0, 1e-12);
}

TEST(KfFitdata, DegeneratePairSetsGiveAProperRotation)
{
    struct Case {
        std::vector<ku_Point> p, q;
        double error;
    };
    // None of these sets fixes the rotation: one pair allows any turn, and points on a line allow
    // any turn about that line. Distances agree within each case, such as length 2 on both sides
    // in the third, so an exact fit exists.
    const Case cases[] = {
        {{}, {}, 0.0},
        {{{1, 2, 3}}, {{4, 4, 4}}, 0.0},
        {{{0, 0, 0}, {2, 0, 0}}, {{5, 5, 5}, {5, 7, 5}}, 0.0},
        {{{0, 0, 0}, {1, 0, 0}, {3, 0, 0}}, {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}}, 0.0},  // collinear
    };
    for (const Case& c : cases) {
        ku_Fitdata fit(true);
        for (size_t i = 0; i < c.p.size(); ++i) fit.addFitdataPointPair(c.p[i], c.q[i], 1.0);
        const double err = fit.finderror(0);
        EXPECT_NEAR(err, c.error, 1e-20) << c.p.size();
        double R[3][3];
        fit.getRotation(R);
        EXPECT_NEAR(determinant(R), 1.0, 1e-12);
        // For the empty set this is the only check on mappoint, since the loop below then has
        // nothing to visit.
        const ku_Point m = fit.mappoint(ku_Point(1, 1, 1));
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
        for (size_t i = 0; i < c.p.size(); ++i) EXPECT_NEAR(fit.mappoint(c.q[i]).distance(c.p[i]), 0.0, 1e-12);
    }
}

}  // namespace
