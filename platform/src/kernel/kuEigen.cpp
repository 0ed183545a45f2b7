#include "zym/kernel/kuEigen.h"

#include <cmath>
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

double dot(const double* x, const double* y, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += x[i] * y[i];
    return s;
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

// Leading k eigenpairs of the symmetric n x n matrix A by subspace iteration with a
// block of p >= k vectors. Writes unit vectors (k x n) and values (k).
void subspaceIteration(const double* A, int n, int k, int p, double tol, double* vecs, double* vals)
{
    std::vector<double> X(static_cast<std::size_t>(n) * p), Z(X.size()), U(X.size()), GU(X.size());
    std::vector<double> H(static_cast<std::size_t>(p) * p), W(H.size()), theta(static_cast<std::size_t>(p));
    int fresh = 0;
    for (int j = 0; j < p; ++j) startVector(&X[static_cast<std::size_t>(j) * n], n, j);
    orthonormalise(X.data(), n, p, fresh);

    const int maxIterations = 2000;
    for (int it = 0;; ++it) {
        // Z = A X.
        for (int j = 0; j < p; ++j) {
            const double* xj = &X[static_cast<std::size_t>(j) * n];
            double* zj = &Z[static_cast<std::size_t>(j) * n];
            for (int i = 0; i < n; ++i) zj[i] = dot(A + static_cast<std::size_t>(i) * n, xj, n);
        }
        // Rayleigh-Ritz: H = X^T A X, H = W diag(theta) W^T.
        for (int a = 0; a < p; ++a)
            for (int b = a; b < p; ++b) {
                const double h = 0.5 * (dot(&X[static_cast<std::size_t>(a) * n], &Z[static_cast<std::size_t>(b) * n], n) +
                                        dot(&X[static_cast<std::size_t>(b) * n], &Z[static_cast<std::size_t>(a) * n], n));
                H[a * p + b] = H[b * p + a] = h;
            }
        jacobi(p, H.data(), W.data());
        for (int a = 0; a < p; ++a) theta[a] = H[a * p + a];
        const std::vector<int> order = orderByMagnitude(theta.data(), p);

        // Ritz vectors U = X W and their images GU = Z W, in magnitude order.
        for (int m = 0; m < p; ++m) {
            const int col = order[m];
            double* u = &U[static_cast<std::size_t>(m) * n];
            double* gu = &GU[static_cast<std::size_t>(m) * n];
            for (int i = 0; i < n; ++i) u[i] = gu[i] = 0.0;
            for (int a = 0; a < p; ++a) {
                const double w = W[a * p + col];
                if (w == 0.0) continue;
                const double* xa = &X[static_cast<std::size_t>(a) * n];
                const double* za = &Z[static_cast<std::size_t>(a) * n];
                for (int i = 0; i < n; ++i) {
                    u[i] += w * xa[i];
                    gu[i] += w * za[i];
                }
            }
        }
        const double scale = std::fabs(theta[order[0]]);
        bool converged = scale == 0.0;
        if (!converged) {
            double worst = 0.0;
            for (int m = 0; m < k; ++m) {
                const double t = theta[order[m]];
                const double* u = &U[static_cast<std::size_t>(m) * n];
                const double* gu = &GU[static_cast<std::size_t>(m) * n];
                double r = 0.0;
                for (int i = 0; i < n; ++i) {
                    const double e = gu[i] - t * u[i];
                    r += e * e;
                }
                if (r > worst) worst = r;
            }
            converged = std::sqrt(worst) <= tol * scale;
        }
        if (converged || it + 1 >= maxIterations) {
            for (int m = 0; m < k; ++m) {
                vals[m] = theta[order[m]];
                const double* u = &U[static_cast<std::size_t>(m) * n];
                double norm = std::sqrt(dot(u, u, n));
                if (!(norm > 0.0)) norm = 1.0;
                for (int i = 0; i < n; ++i) vecs[static_cast<std::size_t>(m) * n + i] = u[i] / norm;
            }
            return;
        }
        // Next block: the images of the Ritz vectors, orthonormalised.
        X.swap(GU);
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
    if (n <= 48) {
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
        int p = 2 * count + 8;
        if (p > n) p = n;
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
