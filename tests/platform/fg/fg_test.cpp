// Incremental smoothing and random metrization of bounds matrices: hand-checked
// triangles, and random bounds around real point sets of 5 to 60 nodes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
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

TEST(FgSmoothing, NarrowingPropagatesThroughTriangles)
{
    // u(0,1) = u(1,2) = 1.54 shortens u(0,2) to 3.08; l(0,1) = 5 with u(1,2) = 1
    // raises l(0,2) to 4.
    ku_MatrixT<double> t = openBounds(3);
    fg_triangleSmoothBoundsIncremental(&t, 0, 1, 0.0, 1.54);
    fg_triangleSmoothBoundsIncremental(&t, 2, 1, 0.0, 1.54);
    EXPECT_DOUBLE_EQ(t[0][2], 3.08);
    ku_MatrixT<double> s = openBounds(3);
    fg_triangleSmoothBoundsIncremental(&s, 1, 2, 0.0, 1.0);
    fg_triangleSmoothBoundsIncremental(&s, 0, 1, 5.0, 6.0);
    EXPECT_DOUBLE_EQ(s[2][0], 4.0);
    EXPECT_DOUBLE_EQ(s[0][2], 7.0);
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

TEST(FgMetrization, PicksInsideBoundsAndMetric)
{
    for (int n : {5, 6, 12, 31, 60}) {
        Problem p = randomProblem(n, 100u + n);
        const ku_MatrixT<double> before = p.t;
        std::mt19937 gen(42);
        fg_pickRandomMetricDistances(&p.t, uniformPicker, &gen);
        auto d = [&](int a, int b) { return a < b ? p.t[a][b] : p.t[b][a]; };
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                EXPECT_GE(d(i, j), before[j][i] - 1e-9);
                EXPECT_LE(d(i, j), before[i][j] + 1e-9);
                for (int k = 0; k < n; ++k) {
                    if (k != i && k != j) {
                        EXPECT_LE(d(i, j), d(i, k) + d(k, j) + 1e-9) << n << ": " << i << "," << j << "," << k;
                    }
                }
            }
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

}  // namespace
