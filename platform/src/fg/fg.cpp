// Incremental triangle smoothing and random metrization of a bounds matrix.
#include "zym/fg/fg.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace {

const double inf = std::numeric_limits<double>::infinity();

// The bounds of a matrix in the order the narrowing reads them, with the work areas of
// one narrowing, kept by a caller that narrows many pairs. Both bounds of pair r < c sit
// in row r (up[r n + c], lo[r n + c]), so the pairs of one row lie side by side; the
// cells at c <= r are unused.
struct Work {
    int n = 0;
    std::vector<double> up, lo;
    std::vector<int> active;      // nodes whose bounds to i or j changed, ascending
    std::vector<char> isActive;
    std::vector<double> ui, uj, li, lj;  // bounds of every node to i and to j

    void load(const ku_MatrixT<double>& T)
    {
        n = T.rows();
        const size_t nn = static_cast<size_t>(n) * static_cast<size_t>(n);
        up.assign(nn, 0.0);
        lo.assign(nn, 0.0);
        const fg_BoundsView m{const_cast<double*>(T.data()), T.stride()};
        for (int r = 0; r < n; ++r)
            for (int c = r + 1; c < n; ++c) {
                up[static_cast<size_t>(r) * n + c] = m.up(r, c);
                lo[static_cast<size_t>(r) * n + c] = m.lo(r, c);
            }
        active.reserve(static_cast<size_t>(n));
        isActive.assign(static_cast<size_t>(n), 0);
        ui.resize(static_cast<size_t>(n));
        uj.resize(static_cast<size_t>(n));
        li.resize(static_cast<size_t>(n));
        lj.resize(static_cast<size_t>(n));
    }
    void store(ku_MatrixT<double>& T) const
    {
        const fg_BoundsView m{T.data(), T.stride()};
        for (int r = 0; r < n; ++r)
            for (int c = r + 1; c < n; ++c) {
                m.up(r, c) = up[static_cast<size_t>(r) * n + c];
                m.lo(r, c) = lo[static_cast<size_t>(r) * n + c];
            }
    }
    double& U(int a, int b) { return a < b ? up[static_cast<size_t>(a) * n + b] : up[static_cast<size_t>(b) * n + a]; }
    double& L(int a, int b) { return a < b ? lo[static_cast<size_t>(a) * n + b] : lo[static_cast<size_t>(b) * n + a]; }
};

// The new bounds of pair {a, b} through the narrowed pair [L, U], a having had a bound to
// i or j changed; every pair gets its bounds from this one expression.
inline void relax(double& u, double& l, double uai, double uaj, double lai, double laj, double ubi, double ubj,
                  double lbi, double lbj, double L, double U)
{
    // Chains of two-argument min and max: the same choices as the list forms, without a
    // list on the stack in the innermost loop.
    u = std::min(std::min(u, uai + U + ubj), uaj + U + ubi);
    double m = std::max(l, L - uai - ubj);
    m = std::max(m, L - uaj - ubi);
    m = std::max(m, lbj - uai - U);
    m = std::max(m, lbi - uaj - U);
    m = std::max(m, laj - ubi - U);
    l = std::max(m, lai - ubj - U);
}

// Narrows pair (i, j), i < j, and tightens the bounds of every node a from `from` on to
// i and to j through it: a path through the narrowed pair shortens the upper bound of
// (a, i) to (a, j) + U, and so on; a node far from j lies far from i. With `track`, the
// nodes whose bounds changed are listed in `active` (ascending) and the column entries
// of every node are kept for the sweep over the other pairs. Pairs of a node below
// `from` are known to be fixed already (their bounds a single consistent distance,
// which no narrowing inside those bounds can move): those are not revisited.
template <bool track, class Bounds>
void narrowColumns(Bounds& m, Work* w, int n, int i, int j, double L, double U, int from)
{
    m.U(i, j) = U;
    m.L(i, j) = L;
    if (track) w->active.clear();
    for (int a = from; a < n; ++a) {
        if (a == i || a == j) continue;
        double& rui = m.U(a, i);
        double& ruj = m.U(a, j);
        double& rli = m.L(a, i);
        double& rlj = m.L(a, j);
        const double uai = rui, uaj = ruj, lai = rli, laj = rlj;
        const double nuai = std::min(uai, uaj + U);
        const double nuaj = std::min(uaj, uai + U);
        const double nlai = std::max(std::max(lai, L - nuaj), laj - U);
        const double nlaj = std::max(std::max(laj, L - nuai), lai - U);
        if (nuai != uai || nuaj != uaj || nlai != lai || nlaj != laj) {
            rui = nuai;
            ruj = nuaj;
            rli = nlai;
            rlj = nlaj;
            if (track) {
                w->active.push_back(a);
                w->isActive[a] = 1;
            }
        }
        if (track) {
            w->ui[a] = nuai;
            w->uj[a] = nuaj;
            w->li[a] = nlai;
            w->lj[a] = nlaj;
        }
    }
}

// The bounds of a matrix in place, with the accessors of the work copy.
struct MatrixBounds {
    fg_BoundsView v;
    double& U(int a, int b) const { return v.up(a, b); }
    double& L(int a, int b) const { return v.lo(a, b); }
};

// Narrows pair (i, j), i < j, and propagates the change to every pair (see
// narrowColumns for `from`).
void smoothIncremental(Work& w, int i, int j, double L, double U, int from)
{
    const int n = w.n;
    narrowColumns<true>(w, &w, n, i, j, L, U, from);
    if (w.active.empty()) return;
    // Pairs with i or j are done: bounds that leave them unchanged in the sweep below.
    for (int c : {i, j}) {
        w.ui[c] = w.uj[c] = inf;
        w.li[c] = w.lj[c] = -inf;
    }
    // Every other pair can change only when one of its ends had a column entry
    // changed: its new bounds come from paths through the narrowed pair. Row by row,
    // a row of a changed node in full, any other row at the changed nodes beyond it.
    const double* ui = w.ui.data();
    const double* uj = w.uj.data();
    const double* li = w.li.data();
    const double* lj = w.lj.data();
    size_t next = 0;  // first changed node beyond the row
    for (int r = from; r < n; ++r) {
        while (next < w.active.size() && w.active[next] <= r) ++next;
        if (r == i || r == j) continue;
        double* urow = w.up.data() + static_cast<size_t>(r) * n;
        double* lrow = w.lo.data() + static_cast<size_t>(r) * n;
        if (w.isActive[r]) {
            const double uai = ui[r], uaj = uj[r], lai = li[r], laj = lj[r];
            for (int c = r + 1; c < n; ++c)
                relax(urow[c], lrow[c], uai, uaj, lai, laj, ui[c], uj[c], li[c], lj[c], L, U);
        } else {
            for (size_t k = next; k < w.active.size(); ++k) {
                const int a = w.active[k];
                relax(urow[a], lrow[a], ui[a], uj[a], li[a], lj[a], ui[r], uj[r], li[r], lj[r], L, U);
            }
        }
    }
    for (int a : w.active) w.isActive[a] = 0;
}

// Picks a distance for every pair of the n x n bounds m, row by row, and fixes it: in the
// first `fixedRows` rows with its narrowing propagated to every pair (given the work copy
// w, whose bounds m then are) or to the triangles on the pair only (w null), beyond them
// without propagation. Every pair of a row above i has been fixed when row i is reached.
template <class Bounds>
void pickDistances(Bounds& m, Work* w, int n, fg_DistancePicker picker, void* data, int fixedRows)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double lower = m.L(i, j);
            const double upper = m.U(i, j);
            double d = picker(data, lower, upper, i, j);
            if (!(d >= lower)) d = lower;
            if (d > upper) d = upper;
            if (i >= fixedRows) {
                m.U(i, j) = d;
                m.L(i, j) = d;
            } else if (w) {
                smoothIncremental(*w, i, j, d, d, i);
            } else {
                narrowColumns<false>(m, nullptr, n, i, j, d, d, i);
            }
        }
}

void checkSquare(const ku_MatrixT<double>* T)
{
    if (!T || T->cols() != T->rows()) ku_matBoundsFail();
}

}  // namespace

void fg_triangleSmoothBoundsIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper)
{
    checkSquare(T);
    const int n = T->rows();
    if (i < 0 || j < 0 || i >= n || j >= n || i == j) ku_matBoundsFail();
    if (i > j) std::swap(i, j);
    Work w;
    w.load(*T);
    smoothIncremental(w, i, j, lower, upper, 0);
    w.store(*T);
}

void fg_narrowPairBounds(ku_MatrixT<double>* T, int i, int j, double lower, double upper)
{
    checkSquare(T);
    const int n = T->rows();
    if (i < 0 || j < 0 || i >= n || j >= n || i == j) ku_matBoundsFail();
    MatrixBounds m{fg_BoundsView{T->data(), T->stride()}};
    narrowColumns<false>(m, nullptr, n, i, j, lower, upper, 0);
}

void fg_pickRandomMetricDistances(ku_MatrixT<double>* T, fg_DistancePicker picker, void* data)
{
    checkSquare(T);
    if (!picker) ku_matBoundsFail();
    Work w;
    w.load(*T);
    pickDistances(w, &w, w.n, picker, data, w.n);
    w.store(*T);
}

void fg_pickRandomPartialMetricDistances(ku_MatrixT<double>* T, int anchors, fg_DistancePicker picker, void* data)
{
    checkSquare(T);
    if (!picker) ku_matBoundsFail();
    // In place: the anchors' narrowings touch O(n) cells each, the rest are single
    // writes, so a work copy of the n^2 bounds would cost more memory than it saves time.
    MatrixBounds m{fg_BoundsView{T->data(), T->stride()}};
    pickDistances(m, nullptr, T->rows(), picker, data, anchors < 0 ? 0 : anchors);
}
