#include "zym/kernel/kuEigen.h"

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Makes the first component of magnitude above 1e-8 positive.
void fixSign(double* v, int n)
{
    for (int i = 0; i < n; ++i) {
        if (std::fabs(v[i]) > 1e-8) {
            if (v[i] < 0.0)
                for (int k = 0; k < n; ++k) v[k] = -v[k];
            return;
        }
    }
}

// Cyclic Jacobi on the symmetric n x n row-major matrix a (destroyed): on return
// the diagonal of a holds the eigenvalues and column m of v (row-major n x n) the
// eigenvector of a[m][m].
void jacobi(int n, double* a, double* v)
{
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) v[i * n + j] = i == j ? 1.0 : 0.0;
    for (int sweep = 0; sweep < 100; ++sweep) {
        double off = 0.0, total = 0.0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                const double x = a[i * n + j] * a[i * n + j];
                total += x;
                if (i != j) off += x;
            }
        }
        if (off == 0.0 || off <= 1e-30 * total) return;
        for (int p = 0; p < n - 1; ++p) {
            for (int q = p + 1; q < n; ++q) {
                const double apq = a[p * n + q];
                if (apq == 0.0) continue;
                const double theta = (a[q * n + q] - a[p * n + p]) / (2.0 * apq);
                double t;
                if (std::fabs(theta) > 1e150)
                    t = 0.5 / theta;
                else
                    t = (theta >= 0.0 ? 1.0 : -1.0) / (std::fabs(theta) + std::sqrt(theta * theta + 1.0));
                const double c = 1.0 / std::sqrt(t * t + 1.0), s = t * c;
                // A <- P^T A P with P the plane rotation (c, s; -s, c) in rows/columns p, q.
                for (int k = 0; k < n; ++k) {
                    const double akp = a[k * n + p], akq = a[k * n + q];
                    a[k * n + p] = c * akp - s * akq;
                    a[k * n + q] = s * akp + c * akq;
                }
                for (int k = 0; k < n; ++k) {
                    const double apk = a[p * n + k], aqk = a[q * n + k];
                    a[p * n + k] = c * apk - s * aqk;
                    a[q * n + k] = s * apk + c * aqk;
                }
                a[p * n + q] = a[q * n + p] = 0.0;
                for (int k = 0; k < n; ++k) {
                    const double vkp = v[k * n + p], vkq = v[k * n + q];
                    v[k * n + p] = c * vkp - s * vkq;
                    v[k * n + q] = s * vkp + c * vkq;
                }
            }
        }
    }
}

// Indices 0..n-1 in the order of decreasing |value|. Magnitudes within 1e-9 of the
// largest one count as equal, so that a pair +l, -l comes out positive first however
// the rounding fell; then the larger value, then the lower index. Insertion sort:
// n is small.
std::vector<int> orderByMagnitude(const double* values, int n)
{
    std::vector<int> idx(static_cast<std::size_t>(n));
    double largest = 0.0;
    for (int i = 0; i < n; ++i) {
        idx[i] = i;
        if (std::fabs(values[i]) > largest) largest = std::fabs(values[i]);
    }
    const double tie = 1e-9 * largest;
    auto before = [values, tie](int x, int y) {
        const double ax = std::fabs(values[x]), ay = std::fabs(values[y]);
        if (std::fabs(ax - ay) > tie) return ax > ay;
        if (values[x] != values[y]) return values[x] > values[y];
        return x < y;
    };
    for (int i = 1; i < n; ++i) {
        const int k = idx[i];
        int j = i;
        while (j > 0 && before(k, idx[j - 1])) {
            idx[j] = idx[j - 1];
            --j;
        }
        idx[j] = k;
    }
    return idx;
}

// Four running sums: the additions do not wait on one another (the order is fixed,
// so the result is the same everywhere).
double dot(const double* x, const double* y, int n)
{
    double s0 = 0.0, s1 = 0.0, s2 = 0.0, s3 = 0.0;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        s0 += x[i] * y[i];
        s1 += x[i + 1] * y[i + 1];
        s2 += x[i + 2] * y[i + 2];
        s3 += x[i + 3] * y[i + 3];
    }
    for (; i < n; ++i) s0 += x[i] * y[i];
    return (s0 + s1) + (s2 + s3);
}

// Deterministic start vector number j (splitmix64 values in [-1, 1)).
void startVector(double* x, int n, int j)
{
    std::uint64_t state = 0x2545F4914F6CDD1Dull + 0x9E3779B97F4A7C15ull * static_cast<std::uint64_t>(j + 1);
    for (int i = 0; i < n; ++i) {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        x[i] = static_cast<double>(z >> 11) * (2.0 / 9007199254740992.0) - 1.0;
    }
}

// Orthonormalises the p columns of X (each of length n, stored one after the other)
// by modified Gram-Schmidt, done twice. A column that collapses is replaced by a
// fresh start vector; `fresh` numbers the replacements.
void orthonormalise(double* X, int n, int p, int& fresh)
{
    for (int j = 0; j < p; ++j) {
        double* xj = X + static_cast<std::size_t>(j) * n;
        for (int attempt = 0;; ++attempt) {
            const double before = std::sqrt(dot(xj, xj, n));
            for (int pass = 0; pass < 2; ++pass) {
                for (int m = 0; m < j; ++m) {
                    const double* xm = X + static_cast<std::size_t>(m) * n;
                    const double r = dot(xm, xj, n);
                    for (int i = 0; i < n; ++i) xj[i] -= r * xm[i];
                }
            }
            const double norm = std::sqrt(dot(xj, xj, n));
            if (norm > 1e-10 * before && norm > 1e-300) {
                for (int i = 0; i < n; ++i) xj[i] /= norm;
                break;
            }
            // Dependent on the earlier columns (or zero): start this column afresh.
            // Random vectors of length n > p cannot all be dependent; the cap only
            // guards against a pathological input.
            if (attempt > 8) {
                for (int i = 0; i < n; ++i) xj[i] = 0.0;
                break;
            }
            startVector(xj, n, 1000 + fresh++);
        }
    }
}

// Z = A X for the m columns of X (length n each): one pass over the rows of A.
void multiply(const double* A, int n, const double* X, int m, double* Z)
{
    for (int i = 0; i < n; ++i) {
        const double* row = A + static_cast<std::size_t>(i) * n;
        for (int j = 0; j < m; ++j) Z[static_cast<std::size_t>(j) * n + i] = dot(row, X + static_cast<std::size_t>(j) * n, n);
    }
}

// Leading k eigenpairs of the symmetric n x n matrix A by block power iteration
// with a block X of p >= k orthonormal vectors. Each step takes the Rayleigh-Ritz
// pairs of A in span{X, A X} (at most 2p vectors) and keeps the p of largest
// magnitude as the next block. Looking at A X next to X makes the step exact for
// eigenvalues of equal magnitude and opposite sign (+l, -l), on which a plain power
// step makes no progress. Writes unit vectors (k x n) and values (k).
void subspaceIteration(const double* A, int n, int k, int p, double tol, double* vecs, double* vals)
{
    const std::size_t N = static_cast<std::size_t>(n);
    const int m2 = 2 * p;
    std::vector<double> X(N * p), Q(N * m2), W(N * m2), U(N * p), GU(N * p);
    std::vector<double> H(static_cast<std::size_t>(m2) * m2), S(H.size()), theta(static_cast<std::size_t>(m2));
    int fresh = 0;
    for (int j = 0; j < p; ++j) startVector(&X[j * N], n, j);
    orthonormalise(X.data(), n, p, fresh);

    const int maxIterations = 1000;
    for (int it = 0;; ++it) {
        // Basis Q = [X, the part of A X outside span X]; W = A Q.
        std::copy(X.begin(), X.end(), Q.begin());
        multiply(A, n, X.data(), p, W.data());
        int m = p;
        for (int j = 0; j < p; ++j) {
            double* q = &Q[m * N];
            std::copy(&W[j * N], &W[j * N] + N, q);
            const double before = std::sqrt(dot(q, q, n));
            for (int pass = 0; pass < 2; ++pass)
                for (int c = 0; c < m; ++c) {
                    const double r = dot(&Q[c * N], q, n);
                    for (int i = 0; i < n; ++i) q[i] -= r * Q[c * N + i];
                }
            const double norm = std::sqrt(dot(q, q, n));
            if (!(norm > 1e-10 * before)) continue;  // already inside the basis
            for (int i = 0; i < n; ++i) q[i] /= norm;
            ++m;
        }
        if (m > p) multiply(A, n, &Q[p * N], m - p, &W[p * N]);

        // Rayleigh-Ritz: H = Q^T A Q = S diag(theta) S^T.
        for (int a = 0; a < m; ++a)
            for (int b = a; b < m; ++b) {
                const double h = 0.5 * (dot(&Q[a * N], &W[b * N], n) + dot(&Q[b * N], &W[a * N], n));
                H[a * m + b] = H[b * m + a] = h;
            }
        jacobi(m, H.data(), S.data());
        for (int a = 0; a < m; ++a) theta[a] = H[a * m + a];
        const std::vector<int> order = orderByMagnitude(theta.data(), m);

        // The p leading Ritz vectors U = Q S and their images GU = W S.
        for (int r = 0; r < p; ++r) {
            const int col = order[r];
            double* u = &U[r * N];
            double* gu = &GU[r * N];
            std::fill(u, u + N, 0.0);
            std::fill(gu, gu + N, 0.0);
            for (int a = 0; a < m; ++a) {
                const double w = S[a * m + col];
                if (w == 0.0) continue;
                const double* qa = &Q[a * N];
                const double* wa = &W[a * N];
                for (int i = 0; i < n; ++i) {
                    u[i] += w * qa[i];
                    gu[i] += w * wa[i];
                }
            }
        }
        const double scale = std::fabs(theta[order[0]]);
        bool converged = scale == 0.0;
        if (!converged) {
            double worst = 0.0;
            for (int r = 0; r < k; ++r) {
                const double t = theta[order[r]];
                double e2 = 0.0;
                for (int i = 0; i < n; ++i) {
                    const double e = GU[r * N + i] - t * U[r * N + i];
                    e2 += e * e;
                }
                if (e2 > worst) worst = e2;
            }
            converged = std::sqrt(worst) <= tol * scale;
        }
        if (converged || it + 1 >= maxIterations) {
            for (int r = 0; r < k; ++r) {
                vals[r] = theta[order[r]];
                const double* u = &U[r * N];
                double norm = std::sqrt(dot(u, u, n));
                if (!(norm > 0.0)) norm = 1.0;
                for (int i = 0; i < n; ++i) vecs[r * N + i] = u[i] / norm;
            }
            return;
        }
        // The leading Ritz vectors are the next block (re-orthonormalised against drift).
        X.swap(U);
        orthonormalise(X.data(), n, p, fresh);
    }
}

}  // namespace

void ku_symmetricEigen(int n, const double* a, double* values, double* vectors)
{
    if (n <= 0) return;
    std::vector<double> work(a, a + static_cast<std::size_t>(n) * n), v(work.size());
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) work[i * n + j] = work[j * n + i] = 0.5 * (a[i * n + j] + a[j * n + i]);
    jacobi(n, work.data(), v.data());
    // Ascending order of value, stable on the Jacobi index.
    std::vector<int> idx(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) idx[i] = i;
    for (int i = 1; i < n; ++i) {
        const int k = idx[i];
        int j = i;
        while (j > 0 && work[k * n + k] < work[idx[j - 1] * n + idx[j - 1]]) {
            idx[j] = idx[j - 1];
            --j;
        }
        idx[j] = k;
    }
    for (int m = 0; m < n; ++m) {
        const int col = idx[m];
        values[m] = work[col * n + col];
        for (int i = 0; i < n; ++i) vectors[m * n + i] = v[i * n + col];
        fixSign(vectors + m * n, n);
    }
}

void ku_powerMethodForEigenValues(ku_MatrixT<double>& G, int order, int count, double tol, ku_MatrixT<double>& V,
                                  ku_VecT<double>& values)
{
    if (order <= 0 || count <= 0) return;
    if (count > order) count = order;
    const int n = order;
    const ku_MatrixT<double>& g = G;
    std::vector<double> A(static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        A[static_cast<std::size_t>(i) * n + i] = g.get(i, i);
        for (int j = i + 1; j < n; ++j) {
            const double x = 0.5 * (g.get(i, j) + g.get(j, i));
            A[static_cast<std::size_t>(i) * n + j] = A[static_cast<std::size_t>(j) * n + i] = x;
        }
    }

    std::vector<double> vecs(static_cast<std::size_t>(count) * n), vals(static_cast<std::size_t>(count));
    if (n <= 20) {
        std::vector<double> v(A.size());
        jacobi(n, A.data(), v.data());
        std::vector<double> diag(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) diag[i] = A[static_cast<std::size_t>(i) * n + i];
        const std::vector<int> idx = orderByMagnitude(diag.data(), n);
        for (int m = 0; m < count; ++m) {
            vals[m] = diag[idx[m]];
            for (int i = 0; i < n; ++i) vecs[static_cast<std::size_t>(m) * n + i] = v[static_cast<std::size_t>(i) * n + idx[m]];
        }
    } else {
        if (!(tol >= 1e-12)) tol = 1e-12;
        if (tol > 1e-2) tol = 1e-2;
        // Block size: the wanted pairs and a few more, whose magnitudes set the
        // convergence rate |l(p+1) / l(count)|.
        int p = count + 5;
        if (2 * p > n) p = n / 2 > count ? n / 2 : count;
        subspaceIteration(A.data(), n, count, p, tol, vecs.data(), vals.data());
    }

    for (int m = 0; m < count; ++m) {
        double* v = &vecs[static_cast<std::size_t>(m) * n];
        fixSign(v, n);
        for (int i = 0; i < n; ++i) V.ref(m, i) = v[i];
        values[m] = vals[m];
    }
}

void ku_findLeastSquaresPlane(int count, ku_Point** points, ku_Point* centre, double& a, double& b, double& c,
                              double& d)
{
    ku_Point m(0.0, 0.0, 0.0);
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (!points || !points[i]) continue;
        m += *points[i];
        ++used;
    }
    if (used > 0) m /= static_cast<double>(used);
    if (centre) *centre = m;
    if (used == 0) {
        a = 0.0;
        b = 0.0;
        c = 1.0;
        d = 0.0;
        return;
    }
    double cov[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        if (!points[i]) continue;
        const double r[3] = {points[i]->x - m.x, points[i]->y - m.y, points[i]->z - m.z};
        for (int p = 0; p < 3; ++p)
            for (int q = 0; q < 3; ++q) cov[p * 3 + q] += r[p] * r[q];
    }
    double vals[3], vecs[9];
    ku_symmetricEigen(3, cov, vals, vecs);
    a = vecs[0];
    b = vecs[1];
    c = vecs[2];
    d = -(a * m.x + b * m.y + c * m.z);
}
