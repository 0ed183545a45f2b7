// Incremental triangle smoothing and random metrization of a bounds matrix.
#include "zym/fg/fg.h"

#include <algorithm>
#include <vector>

namespace {

// Narrows pair (i, j); `active` is the caller's work area for the rows to revisit.
void smoothIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper, std::vector<int>& active)
{
    const int n = T->rows();
    if (T->cols() != n || i < 0 || j < 0 || i >= n || j >= n || i == j) ku_matBoundsFail();
    if (i > j) std::swap(i, j);
    const fg_BoundsView m{T->data(), T->stride()};
    const double L = lower;
    const double U = upper;
    m.up(i, j) = U;
    m.lo(i, j) = L;

    // The columns of i and j first: a path through the narrowed pair shortens the
    // upper bound of (a, i) to (a, j) + U; a node far from j lies far from i.
    active.clear();
    for (int a = 0; a < n; ++a) {
        if (a == i || a == j) continue;
        const double uai = m.up(a, i), uaj = m.up(a, j), lai = m.lo(a, i), laj = m.lo(a, j);
        const double nuai = std::min(uai, uaj + U);
        const double nuaj = std::min(uaj, uai + U);
        const double nlai = std::max({lai, L - nuaj, laj - U});
        const double nlaj = std::max({laj, L - nuai, lai - U});
        if (nuai != uai || nuaj != uaj || nlai != lai || nlaj != laj) {
            m.up(a, i) = nuai;
            m.up(a, j) = nuaj;
            m.lo(a, i) = nlai;
            m.lo(a, j) = nlaj;
            active.push_back(a);
        }
    }
    // Every other pair can change only when one of its ends had a column entry
    // changed: its new bounds come from paths through the narrowed pair.
    for (int a : active) {
        const double uai = m.up(a, i), uaj = m.up(a, j), lai = m.lo(a, i), laj = m.lo(a, j);
        for (int b = 0; b < n; ++b) {
            if (b == a || b == i || b == j) continue;
            const double ubi = m.up(b, i), ubj = m.up(b, j), lbi = m.lo(b, i), lbj = m.lo(b, j);
            double& u = m.up(a, b);
            double& l = m.lo(a, b);
            u = std::min({u, uai + U + ubj, uaj + U + ubi});
            l = std::max({l, L - uai - ubj, L - uaj - ubi, lbj - uai - U, lbi - uaj - U, laj - ubi - U,
                          lai - ubj - U});
        }
    }
}

}  // namespace

void fg_triangleSmoothBoundsIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper)
{
    if (!T) ku_matBoundsFail();
    std::vector<int> active;
    smoothIncremental(T, i, j, lower, upper, active);
}

void fg_pickRandomMetricDistances(ku_MatrixT<double>* T, fg_DistancePicker picker, void* data)
{
    if (!T || !picker) ku_matBoundsFail();
    const int n = T->rows();
    if (T->cols() != n) ku_matBoundsFail();
    std::vector<int> active;
    active.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double lower = (*T)[j][i];
            const double upper = (*T)[i][j];
            double d = picker(data, lower, upper, i, j);
            if (!(d >= lower)) d = lower;
            if (d > upper) d = upper;
            smoothIncremental(T, i, j, d, d, active);
        }
}
