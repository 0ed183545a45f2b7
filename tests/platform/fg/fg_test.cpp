// Incremental smoothing and random metrization of bounds matrices (full, and partial
// through anchors): hand-checked triangles, and random bounds around real point sets
// of 5 to 60 nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "zym/fg/fg.h"

namespace {

// All pairs [0, 1000]: consistent, nothing known.
ku_MatrixT<double> openBounds(int n)
{
    ku_MatrixT<double> t(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) t[i][j] = i == j ? 0.0 : (i < j ? 1000.0 : 0.0);
    return t;
}

// Random points in a box, and a matrix narrowed pair by pair to bounds around a
// random subset of their distances: smoothed, and holding the points inside.
struct Problem {
    std::vector<double> x, y, z;
    ku_MatrixT<double> t;
    double dist(int a, int b) const { return std::hypot(x[a] - x[b], y[a] - y[b], z[a] - z[b]); }
};

Problem randomProblem(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> box(0.0, 10.0), unit(0.0, 1.0);
    Problem p{{}, {}, {}, openBounds(n)};
    for (int i = 0; i < n; ++i) {
        p.x.push_back(box(gen));
        p.y.push_back(box(gen));
        p.z.push_back(box(gen));
    }
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (unit(gen) > 0.3) continue;
            const double d = p.dist(i, j);
            const double lo = std::max(p.t[j][i], d - unit(gen));
            const double up = std::min(p.t[i][j], d + unit(gen));
            fg_triangleSmoothBoundsIncremental(&p.t, i, j, lo, up);
        }
    return p;
}

double uniformPicker(void* data, double lower, double upper, int, int)
{
    auto* gen = static_cast<std::mt19937*>(data);
    return lower + std::uniform_real_distribution<double>(0.0, 1.0)(*gen) * (upper - lower);
}

// On three nodes every pair lies on a triangle with the narrowed pair: the full and
// the local narrowing give the same bounds.
TEST(FgSmoothing, NarrowingPropagatesThroughTriangles)
{
    using Narrow = void (*)(ku_MatrixT<double>*, int, int, double, double);
    for (Narrow narrow : {Narrow(fg_triangleSmoothBoundsIncremental), Narrow(fg_narrowPairBounds)}) {
        // u(0,1) = u(1,2) = 1.54 shortens u(0,2) to 3.08; l(0,1) = 5 with u(1,2) = 1
        // raises l(0,2) to 4.
        ku_MatrixT<double> t = openBounds(3);
        narrow(&t, 0, 1, 0.0, 1.54);
        narrow(&t, 2, 1, 0.0, 1.54);
        EXPECT_DOUBLE_EQ(t[0][2], 3.08);
        ku_MatrixT<double> s = openBounds(3);
        narrow(&s, 1, 2, 0.0, 1.0);
        narrow(&s, 0, 1, 5.0, 6.0);
        EXPECT_DOUBLE_EQ(s[2][0], 4.0);
        EXPECT_DOUBLE_EQ(s[0][2], 7.0);
    }
}

TEST(FgSmoothing, RandomBoundsKeepTheirPointsInside)
{
    for (int n : {5, 17, 60}) {
        Problem p = randomProblem(n, 7u + n);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                EXPECT_LE(p.t[j][i], p.dist(i, j) + 1e-9) << n << ": " << i << "," << j;
                EXPECT_GE(p.t[i][j], p.dist(i, j) - 1e-9) << n << ": " << i << "," << j;
            }
    }
}

// Every picked distance of `after` inside the bounds of `before`, and the triangle
// inequality in every triangle with a corner below `corners`.
void expectPickedInsideAndMetric(const ku_MatrixT<double>& before, const ku_MatrixT<double>& after, int corners)
{
    const int n = before.rows();
    auto d = [&](int a, int b) { return a < b ? after[a][b] : after[b][a]; };
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            EXPECT_GE(d(i, j), before[j][i] - 1e-9);
            EXPECT_LE(d(i, j), before[i][j] + 1e-9);
            for (int k = 0; k < corners && k < n; ++k) {
                if (k == i || k == j) continue;
                EXPECT_LE(d(i, j), d(i, k) + d(k, j) + 1e-9) << n << ": " << i << "," << j << "," << k;
                EXPECT_GE(d(i, j), std::fabs(d(i, k) - d(k, j)) - 1e-9) << n << ": " << i << "," << j << "," << k;
            }
        }
}

TEST(FgMetrization, PicksInsideBoundsAndMetric)
{
    for (int n : {5, 6, 12, 31, 60}) {
        Problem p = randomProblem(n, 100u + n);
        const ku_MatrixT<double> before = p.t;
        std::mt19937 gen(42);
        fg_pickRandomMetricDistances(&p.t, uniformPicker, &gen);
        expectPickedInsideAndMetric(before, p.t, n);
    }
}

TEST(FgMetrization, SameSeedSameDistances)
{
    Problem p = randomProblem(20, 3u);
    ku_MatrixT<double> a = p.t, b = p.t;
    std::mt19937 g1(9), g2(9);
    fg_pickRandomMetricDistances(&a, uniformPicker, &g1);
    fg_pickRandomMetricDistances(&b, uniformPicker, &g2);
    for (int i = 0; i < 20; ++i)
        for (int j = i + 1; j < 20; ++j) EXPECT_EQ(a[i][j], b[i][j]);
}

TEST(FgMetrization, PickerAnswerOutsideBoundsIsMovedIn)
{
    ku_MatrixT<double> t = openBounds(3);
    fg_triangleSmoothBoundsIncremental(&t, 0, 1, 1.0, 2.0);
    fg_pickRandomMetricDistances(&t, [](void*, double, double, int, int) { return 1e9; }, nullptr);
    EXPECT_DOUBLE_EQ(t[0][1], 2.0);
    EXPECT_LE(t[0][2], t[0][1] + t[1][2]);
}

// Narrowing the pair alone tightens the triangles on it and nothing beyond: in the
// chain 0-1-2-3 with open bounds, fixing (0, 1) at 1 and (1, 2) at 1 the full
// propagation also shortens u(0, 3) through u(2, 3); the local one leaves pair (0, 3)
// to the triangles on (0, 1) and (1, 2), which do not reach it until (2, 3) is narrowed.
TEST(FgSmoothing, PairNarrowingTightensTheTrianglesOnThePair)
{
    ku_MatrixT<double> t = openBounds(4);
    fg_narrowPairBounds(&t, 2, 3, 0.0, 1.5);
    fg_narrowPairBounds(&t, 1, 0, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(t[0][1], 1.0);
    EXPECT_DOUBLE_EQ(t[1][0], 1.0);
    // (0, 2) <= u(1, 2) + 1 and (1, 2) >= l(0, 2) - 1 with the open bounds: unchanged.
    EXPECT_DOUBLE_EQ(t[0][2], 1000.0);
    fg_narrowPairBounds(&t, 1, 2, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(t[0][2], 2.0);  // u(0, 1) + 1
    EXPECT_DOUBLE_EQ(t[1][3], 2.5);  // 1 + u(2, 3)
    EXPECT_DOUBLE_EQ(t[0][3], 1000.0);  // two pairs away from (1, 2): not reached

    ku_MatrixT<double> full = openBounds(4);
    fg_triangleSmoothBoundsIncremental(&full, 2, 3, 0.0, 1.5);
    fg_triangleSmoothBoundsIncremental(&full, 1, 0, 1.0, 1.0);
    fg_triangleSmoothBoundsIncremental(&full, 1, 2, 1.0, 1.0);
    EXPECT_DOUBLE_EQ(full[0][3], 3.5);
}

// Partial metrization: every distance inside the bounds it was given, and every
// triangle with an anchor corner satisfied; the same seed gives the same distances.
TEST(FgMetrization, PartialPicksInsideBoundsAndMetricAtTheAnchors)
{
    for (int anchors : {0, 1, 4}) {
        for (int n : {5, 12, 60}) {
            SCOPED_TRACE(std::to_string(n) + " nodes, " + std::to_string(anchors) + " anchors");
            Problem p = randomProblem(n, 300u + n);
            const ku_MatrixT<double> before = p.t;
            ku_MatrixT<double> again = p.t;
            std::mt19937 gen(42), same(42);
            fg_pickRandomPartialMetricDistances(&p.t, anchors, uniformPicker, &gen);
            fg_pickRandomPartialMetricDistances(&again, anchors, uniformPicker, &same);
            expectPickedInsideAndMetric(before, p.t, anchors);
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j) EXPECT_EQ(p.t[i][j], again[i][j]);
        }
    }
}

}  // namespace
