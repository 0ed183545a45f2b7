// Incremental triangle smoothing and random metrization of a bounds matrix.
#include "zym/fg/fg.h"

#include <algorithm>
#include <vector>

namespace {

// Work areas of one narrowing, kept by a caller that narrows many pairs: the rows to
// revisit, their flags, and the bounds of every node to i and to j.
struct Work {
    std::vector<int> active;
    std::vector<char> isActive;
    std::vector<double> ui, uj, li, lj;
    void size(int n)
    {
        active.reserve(static_cast<size_t>(n));
        isActive.assign(static_cast<size_t>(n), 0);
        ui.resize(static_cast<size_t>(n));
        uj.resize(static_cast<size_t>(n));
        li.resize(static_cast<size_t>(n));
        lj.resize(static_cast<size_t>(n));
    }
};

// Narrows pair (i, j) and propagates the change.
void smoothIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper, Work& w)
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
    w.active.clear();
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
            w.active.push_back(a);
            w.isActive[a] = 1;
        }
        w.ui[a] = nuai;
        w.uj[a] = nuaj;
        w.li[a] = nlai;
        w.lj[a] = nlaj;
    }
    // Every other pair can change only when one of its ends had a column entry
    // changed: its new bounds come from paths through the narrowed pair. A pair of
    // two such ends is visited once.
    for (int a : w.active) {
        const double uai = w.ui[a], uaj = w.uj[a], lai = w.li[a], laj = w.lj[a];
        for (int b = 0; b < n; ++b) {
            if (b == i || b == j || (w.isActive[b] && b <= a)) continue;
            const double ubi = w.ui[b], ubj = w.uj[b], lbi = w.li[b], lbj = w.lj[b];
            double& u = m.up(a, b);
            double& l = m.lo(a, b);
            u = std::min({u, uai + U + ubj, uaj + U + ubi});
            l = std::max({l, L - uai - ubj, L - uaj - ubi, lbj - uai - U, lbi - uaj - U, laj - ubi - U,
                          lai - ubj - U});
        }
    }
    for (int a : w.active) w.isActive[a] = 0;
}

}  // namespace

void fg_triangleSmoothBoundsIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper)
{
    if (!T) ku_matBoundsFail();
    Work w;
    w.size(T->rows());
    smoothIncremental(T, i, j, lower, upper, w);
}

void fg_pickRandomMetricDistances(ku_MatrixT<double>* T, fg_DistancePicker picker, void* data)
{
    if (!T || !picker) ku_matBoundsFail();
    const int n = T->rows();
    if (T->cols() != n) ku_matBoundsFail();
    Work w;
    w.size(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double lower = (*T)[j][i];
            const double upper = (*T)[i][j];
            double d = picker(data, lower, upper, i, j);
            if (!(d >= lower)) d = lower;
            if (d > upper) d = upper;
            smoothIncremental(T, i, j, d, d, w);
        }
}
