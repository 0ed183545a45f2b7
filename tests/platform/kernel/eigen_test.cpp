// Leading eigenpairs of symmetric matrices and least-squares planes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "zym/kernel/kuEigen.h"
#include "zym/kernel/kuErr.h"

namespace {

// G = H diag(d) H with the Householder reflection H = I - 2 u u^T / u.u, so the
// eigenvectors are the columns of H.
ku_MatrixT<double> reflected(const std::vector<double>& d, std::vector<double>& H)
{
    // H is symmetric and its own inverse, so column k of H is a unit eigenvector of G with
    // eigenvalue d[k]. Both matrices come from the same d, and H is returned to the caller row by
    // row for comparison.
    const int n = static_cast<int>(d.size());
    std::vector<double> u(n);
    double uu = 0.0;
    for (int i = 0; i < n; ++i) {
        // Each entry lies between 0.5 and 1.5, so uu cannot be zero and the reflection mixes all
        // coordinates.
        u[i] = 1.0 + 0.5 * std::sin(1.7 * i);
        uu += u[i] * u[i];
    }
    H.assign(static_cast<size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) H[i * n + j] = (i == j ? 1.0 : 0.0) - 2.0 * u[i] * u[j] / uu;
    ku_MatrixT<double> G(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            double s = 0.0;
            for (int k = 0; k < n; ++k) s += H[i * n + k] * d[k] * H[j * n + k];
            G.at(i, j) = s;
        }
    return G;
}

// |G v - value v| over the rows of V.
double residual(const ku_MatrixT<double>& G, int n, const ku_MatrixT<double>& V, int e, double value)
{
    // Eigenvectors are stored as rows: row e of V is the vector for value e. A small residual
    // proves the pair without knowing the vector's sign or, for equal eigenvalues, which basis was
    // chosen.
    double r = 0.0;
    for (int i = 0; i < n; ++i) {
        double s = 0.0;
        for (int j = 0; j < n; ++j) s += G.get(i, j) * V.get(e, j);
        r += (s - value * V.get(e, i)) * (s - value * V.get(e, i));
    }
    return std::sqrt(r);
}

TEST(KernelEigen, DiagonalMatrixOrderedByMagnitude)
{
    // Ordered by magnitude the values are -5, 3, 1, and 0.5 falls away because three are asked
    // for. Their positions in d, 1, 2 and 0, give the axes expected below.
    ku_MatrixT<double> G(5, 5);
    const double d[4] = {1.0, -5.0, 3.0, 0.5};
    for (int i = 0; i < 4; ++i) G.at(i, i) = d[i];
    G.at(4, 4) = 100.0;  // outside the order x order block: not seen
    ku_MatrixT<double> V;
    ku_VecT<double> values;
    ku_powerMethodForEigenValues(G, 4, 3, 1e-4, V, values);
    ASSERT_EQ(values.size(), 3);
    EXPECT_NEAR(values.get(0), -5.0, 1e-12);
    EXPECT_NEAR(values.get(1), 3.0, 1e-12);
    EXPECT_NEAR(values.get(2), 1.0, 1e-12);
    const int axis[3] = {1, 2, 0};
    for (int e = 0; e < 3; ++e)
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(V.get(e, i), i == axis[e] ? 1.0 : 0.0, 1e-12) << e << i;
}

TEST(KernelEigen, LargeNegativeEigenvalueComesFirst)
{
    std::vector<double> H;
    const ku_MatrixT<double> G = reflected({4.0, -10.0, 1.0}, H);
    // The solver gets the copy Gm, so the residuals are measured against a G it cannot have
    // touched.
    ku_MatrixT<double> Gm = G, V;
    ku_VecT<double> values;
    ku_powerMethodForEigenValues(Gm, 3, 5, 1e-4, V, values);  // count clipped to 3
    ASSERT_EQ(values.size(), 3);
    EXPECT_NEAR(values.get(0), -10.0, 1e-10);
    EXPECT_NEAR(values.get(1), 4.0, 1e-10);
    EXPECT_NEAR(values.get(2), 1.0, 1e-10);
    for (int e = 0; e < 3; ++e) {
        EXPECT_LT(residual(G, 3, V, e, values.get(e)), 1e-10);
        // Sign rule: the first non-negligible component is positive.
        int i = 0;
        while (std::fabs(V.get(e, i)) <= 1e-8) ++i;
        EXPECT_GT(V.get(e, i), 0.0);
    }
}

TEST(KernelEigen, LargeOrderWithADegeneratePair)
{
    const int n = 150;
    std::vector<double> d(n);
    // The background values run from 1/2 down to 1/151, far below the four planted ones, so the
    // leading set is clear. The pair 50 and -50 is the hard part: with equal magnitudes, plain
    // power iteration settles on neither vector.
    for (int i = 0; i < n; ++i) d[i] = 1.0 / (i + 2);
    d[7] = 50.0;
    d[20] = -50.0;  // same magnitude: the positive value comes first
    d[33] = 30.0;
    d[90] = 30.0;  // a degenerate pair
    std::vector<double> H;
    const ku_MatrixT<double> G = reflected(d, H);
    ku_MatrixT<double> Gm = G, V;
    ku_VecT<double> values;
    ku_powerMethodForEigenValues(Gm, n, 4, 1e-10, V, values);
    const double expected[4] = {50.0, -50.0, 30.0, 30.0};
    for (int e = 0; e < 4; ++e) {
        EXPECT_NEAR(values.get(e), expected[e], 1e-7) << e;
        EXPECT_LT(residual(G, n, V, e, values.get(e)), 1e-7) << e;
    }
    // Non-degenerate vectors are the columns of H (up to sign); the degenerate pair
    // spans the same plane as columns 33 and 90 and is orthonormal.
    double dot7 = 0.0, dot20 = 0.0, pair = 0.0, inPlane = 0.0;
    for (int i = 0; i < n; ++i) {
        dot7 += V.get(0, i) * H[i * n + 7];
        dot20 += V.get(1, i) * H[i * n + 20];
        pair += V.get(2, i) * V.get(3, i);
    }
    // Any orthonormal basis of the plane is a valid answer for the equal values, so single vectors
    // cannot be compared with columns. Each unit vector lying in the plane adds 1 to the sum,
    // which makes 2 for both.
    for (int e = 2; e < 4; ++e) {
        double a = 0.0, b = 0.0;
        for (int i = 0; i < n; ++i) {
            a += V.get(e, i) * H[i * n + 33];
            b += V.get(e, i) * H[i * n + 90];
        }
        inPlane += a * a + b * b;
    }
    // The absolute value is needed because the solver's sign rule may pick the opposite of the
    // column in H.
    EXPECT_NEAR(std::fabs(dot7), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(dot20), 1.0, 1e-9);
    EXPECT_NEAR(pair, 0.0, 1e-9);
    EXPECT_NEAR(inPlane, 2.0, 1e-9);
}

// Marking the error as handled keeps the default report off standard error; the exception is still
// thrown.
void quietHandler(const char*) { ku_sysErrors().ku_errHandled(); }

TEST(KernelEigen, OrderBeyondTheMatrixIsABoundsError)
{
    ku_MatrixT<double> G(2, 2), V;
    ku_VecT<double> values;
    std::string text;
    ku_sysErrors().ku_pushConHdlr(quietHandler);
    try {
        ku_powerMethodForEigenValues(G, 3, 1, 1e-4, V, values);
        // Reached only if nothing was thrown. After a stop the handler has already been dropped,
        // so the catch must not pop again. In the no-throw case text stays empty and the
        // comparison below fails.
        ku_sysErrors().ku_popHdlr();
    } catch (PROTECTEXCEPTION& e) {
        text = e.what();
    }
    EXPECT_EQ(text, "kuMatdBounds1");
}

// The plane comes back as a x + b y + c z + d = 0 with a unit normal, through the mean of the
// points: x is (0 + 1 + 0 + 3 - 2) / 5 = 0.4 and y is 7 / 5 = 1.4. With normal +z and z = 5, d is
// -5.
TEST(KernelEigen, LeastSquaresPlaneOfPointsOnZEqualsFive)
{
    ku_Point pts[5] = {{0, 0, 5}, {1, 0, 5}, {0, 2, 5}, {3, 1, 5}, {-2, 4, 5}};
    ku_Point* ptrs[5] = {&pts[0], &pts[1], &pts[2], &pts[3], &pts[4]};
    ku_Point centre;
    double a, b, c, d;
    ku_findLeastSquaresPlane(5, ptrs, &centre, a, b, c, d);
    EXPECT_NEAR(centre.x, 0.4, 1e-12);
    EXPECT_NEAR(centre.y, 1.4, 1e-12);
    EXPECT_NEAR(centre.z, 5.0, 1e-12);
    EXPECT_NEAR(a, 0.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    EXPECT_NEAR(c, 1.0, 1e-12);  // sign rule: +z
    EXPECT_NEAR(d, -5.0, 1e-12);

    // A tilted plane x + y + z = 3, points spread over it.
    ku_Point tilted[4] = {{3, 0, 0}, {0, 3, 0}, {0, 0, 3}, {2, 2, -1}};
    ku_Point* tp[4] = {&tilted[0], &tilted[1], &tilted[2], &tilted[3]};
    ku_findLeastSquaresPlane(4, tp, &centre, a, b, c, d);
    // The fourth point also fits, 2 + 2 - 1 = 3. Scaling x + y + z - 3 = 0 to a unit normal
    // divides all four coefficients by the root of 3.
    const double s = 1.0 / std::sqrt(3.0);
    EXPECT_NEAR(a, s, 1e-12);
    EXPECT_NEAR(b, s, 1e-12);
    EXPECT_NEAR(c, s, 1e-12);
    EXPECT_NEAR(d, -3.0 * s, 1e-12);
}

}  // namespace
