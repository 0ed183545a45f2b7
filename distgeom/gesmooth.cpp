// Bounds smoothing: one full triangle pass over the bounds matrix, and when a lower
// bound then exceeds its upper bound, up to two restarts from the given bounds
// widened by about half the worst violation.
#include <cmath>

#include "getopol.h"
#include "zym/fg/fg.h"


void ge_triangleSmooth(int n, ge_Disgeom* dg)
{
    const fg_BoundsView m{ge_gb2DisgeomDistMat(dg), n};
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < n; ++i) {
            if (i == k) continue;
            const double uik = m.up(i, k), lik = m.lo(i, k);
            for (int j = i + 1; j < n; ++j) {
                if (j == k) continue;
                const double ukj = m.up(k, j);
                double& u = m.up(i, j);
                double& l = m.lo(i, j);
                if (uik + ukj + 1e-10 < u) u = uik + ukj + 1e-10;
                if (l < lik - ukj - 1e-10)
                    l = lik - ukj - 1e-10;
                else if (l < m.lo(j, k) - uik - 1e-10)
                    l = m.lo(j, k) - uik - 1e-10;
            }
        }
}

void ge_maxBoundViolation(int n, ge_Disgeom* dg, double& v)
{
    const fg_BoundsView m{ge_gb2DisgeomDistMat(dg), n};
    v = -1.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            const double u = m.up(i, j), l = m.lo(i, j);
            if (u < l) v = std::max(v, l - u);
            else if (std::isnan(u) || std::isnan(l)) v = NAN;
        }
}

void ge_widenBounds(int n, ge_Disgeom* dg, double w)
{
    const fg_BoundsView m{ge_gb2DisgeomDistMat(dg), n};
    w = std::min(w, 0.25);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double& l = m.lo(i, j);
            l = l - w >= 0.0 ? l - w : 0.0;
            m.up(i, j) += w;
        }
}

void ge_saveBounds(int n, ge_Disgeom* dg, ku_VecT<double>& saved)
{
    const double* d = ge_gb2DisgeomDistMat(dg);
    for (int c = 0; c < n * n; ++c) saved[c] = d[c];
}

void ge_restoreBounds(int n, ku_VecT<double>& saved, ge_Disgeom* dg)
{
    double* d = ge_gb2DisgeomDistMat(dg);
    for (int c = 0; c < n * n; ++c) d[c] = saved.get(c);
}

void ge_smoothBounds(ge_Disgeom* dg)
{
    const int n = ge_sDisgeomDGNode(dg);
    ku_VecT<double> saved(n * n > 0 ? n * n : 1);
    ge_saveBounds(n, dg, saved);
    ge_triangleSmooth(n, dg);
    double v = -1.0;
    ge_maxBoundViolation(n, dg, v);
    if (!(v <= 0.0)) {
        ge_restoreBounds(n, saved, dg);
        for (int step = 0; step < 2 && !(v <= 0.0); ++step) {
            ge_widenBounds(n, dg, std::isnan(v) ? 0.25 : 0.5001 * v);
            ge_triangleSmooth(n, dg);
            ge_maxBoundViolation(n, dg, v);
        }
        // The widened, smoothed bounds stay; like the given ones they hold no
        // negative cell (a pass only raises lower bounds, widening stops at 0).
        if (!(v <= 0.0)) ku_err::ku_assertFail("ge: Distance bounds violation!");
    }
}
