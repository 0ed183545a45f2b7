// Kernel minimisers: conjugate gradient, BFGS quasi-Newton (dense and limited-memory)
// and downhill simplex.
//
// The gradient minimisers share one strong-Wolfe line search. Every trial point is
// written into the caller's x and evaluated there, and the gradient is read back from
// the caller's g, because the callers' energy functions work on those arrays directly.
// The line search always ends with its last evaluation at the point it accepts, so x,
// g and whatever the callback cached describe the current point at every progress call
// and on return.
#include "zym/kernel/kuMinim.h"

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Sufficient-decrease constant of the line search.
constexpr double kArmijo = 1e-4;
// Curvature constants: tight for conjugate gradient (keeps the directions conjugate and
// downhill), loose for quasi-Newton (the unit step is usually accepted at once).
constexpr double kCurvatureCG = 0.1;
constexpr double kCurvatureQN = 0.9;
// Energy calls allowed in one line search.
constexpr int kMaxLineEvaluations = 30;
// Growth of the trial step while the minimum along the line is not yet bracketed.
constexpr double kExpand = 3.0;
// A failed (non-finite) trial is replaced by a point this far into the interval.
constexpr double kShrink = 0.2;

inline bool isFinite(double v) { return std::isfinite(v); }

double dot(const double* a, const double* b, int n)
{
    double s = 0.0;
    for (int i = 0; i < n; ++i) s += a[i] * b[i];
    return s;
}

// The quasi-Newton matrix is symmetric: the loops below keep and read only its upper
// triangle, each element once per pass, and the lower triangle is filled in on return.
// The sums run in two lanes so that the additions do not wait on one another.

// Part of the product of a symmetric matrix with x that row i's upper elements h[j]
// (columns i+1 ... i+m, here indexed from 0) contribute: returns their dot product with
// x (for row i) and adds h[j] xi to out[j] (the mirrored column i).
double symmetricRow(const double* __restrict h, const double* __restrict x, double* __restrict out,
                    double xi, int m)
{
    double s0 = 0.0, s1 = 0.0;
    int j = 0;
    for (; j + 2 <= m; j += 2) {
        s0 += h[j] * x[j];
        s1 += h[j + 1] * x[j + 1];
        out[j] += h[j] * xi;
        out[j + 1] += h[j + 1] * xi;
    }
    if (j < m) {
        s0 += h[j] * x[j];
        out[j] += h[j] * xi;
    }
    return s0 + s1;
}

// out = H x from the upper triangle of the n*n matrix H.
void symmetricProduct(const double* H, const double* x, double* out, int n)
{
    const size_t nn = static_cast<size_t>(n);
    for (int i = 0; i < n; ++i) out[i] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double* h = H + i * nn + i;
        out[i] += h[0] * x[i] + symmetricRow(h + 1, x + i + 1, out + i + 1, x[i], n - i - 1);
    }
}

// Row i of the update H += a s' + b hy' restricted to the upper triangle (a and b are
// the row's own factors), m elements from the diagonal on.
void updateRow(double* __restrict h, const double* __restrict s, const double* __restrict hy, double a,
               double b, int m)
{
    int j = 0;
    for (; j + 2 <= m; j += 2) {
        h[j] += a * s[j] + b * hy[j];
        h[j + 1] += a * s[j + 1] + b * hy[j + 1];
    }
    if (j < m) h[j] += a * s[j] + b * hy[j];
}

// Copies the upper triangle of the n*n matrix H onto its lower triangle.
void mirrorUpper(double* H, int n)
{
    const size_t nn = static_cast<size_t>(n);
    for (size_t i = 0; i < nn; ++i)
        for (size_t j = i + 1; j < nn; ++j) H[j * nn + i] = H[i * nn + j];
}

double maxAbs(const double* a, int n)
{
    double m = 0.0;
    for (int i = 0; i < n; ++i) {
        double v = std::fabs(a[i]);
        if (v > m) m = v;
    }
    return m;
}

double rms(const double* g, int n) { return n > 0 ? std::sqrt(dot(g, g, n) / n) : 0.0; }

inline void copy(double* to, const double* from, int n)
{
    for (int i = 0; i < n; ++i) to[i] = from[i];
}

// The caller's function, evaluated in place at whatever x holds.
struct Evaluator {
    void* ctx;
    ku_energyFn energy;
    int n;
    double* x;
    double* g;
    int count = 0;

    double operator()()
    {
        double E = kNaN;  // an energy the callback forgets to set counts as a failure
        energy(ctx, n, count, x, E, g);
        ++count;
        return E;
    }
};

// One point of the line x0 + alpha d: energy and slope (non-finite when the trial failed).
struct LinePoint {
    double alpha;
    double f;
    double df;
};

// Minimiser of the cubic through two line points, safeguarded into the inner 80 % of
// their interval; bisection when the cubic gives nothing usable.
double interpolate(const LinePoint& lo, const LinePoint& hi)
{
    double left = lo.alpha < hi.alpha ? lo.alpha : hi.alpha;
    double right = lo.alpha < hi.alpha ? hi.alpha : lo.alpha;
    double width = right - left;
    if (!isFinite(hi.f) || !isFinite(hi.df)) return lo.alpha + kShrink * (hi.alpha - lo.alpha);
    double a = 0.5 * (lo.alpha + hi.alpha);
    double d1 = lo.df + hi.df - 3.0 * (lo.f - hi.f) / (lo.alpha - hi.alpha);
    double disc = d1 * d1 - lo.df * hi.df;
    if (disc >= 0.0) {
        double d2 = std::sqrt(disc);
        if (hi.alpha < lo.alpha) d2 = -d2;
        double denom = hi.df - lo.df + 2.0 * d2;
        if (denom != 0.0) {
            double c = hi.alpha - (hi.alpha - lo.alpha) * (hi.df + d2 - d1) / denom;
            if (isFinite(c)) a = c;
        }
    }
    double inLeft = left + 0.1 * width;
    double inRight = right - 0.1 * width;
    if (a < inLeft) a = inLeft;
    if (a > inRight) a = inRight;
    return a;
}

// Strong-Wolfe line search along d from x0 (energy f0, slope df0 < 0), first trial
// alpha0. Trials go into the evaluator's x; on success x, g and the returned energy
// belong to the accepted point and the last evaluation was made there. On failure x
// holds the last trial and false is returned.
bool lineSearch(Evaluator& eval, const double* x0, const double* d, double f0, double df0,
                double alpha0, double curvature, double& alphaOut, double& fOut)
{
    const int n = eval.n;
    double* x = eval.x;
    double lastAlpha = -1.0;
    int used = 0;

    auto probe = [&](double alpha) {
        for (int i = 0; i < n; ++i) x[i] = x0[i] + alpha * d[i];
        LinePoint p{alpha, eval(), kNaN};
        p.df = dot(eval.g, d, n);
        if (!isFinite(p.f) || !isFinite(p.df)) {
            p.f = kInf;
            p.df = kNaN;
        }
        lastAlpha = alpha;
        ++used;
        return p;
    };
    auto sufficient = [&](const LinePoint& p) { return p.f <= f0 + kArmijo * p.alpha * df0; };
    auto curved = [&](const LinePoint& p) { return std::fabs(p.df) <= -curvature * df0; };
    auto accept = [&](const LinePoint& p) {
        if (p.alpha != lastAlpha) {
            LinePoint q = probe(p.alpha);
            if (!isFinite(q.f)) return false;
            fOut = q.f;
        } else {
            fOut = p.f;
        }
        alphaOut = p.alpha;
        return true;
    };

    // Zoom into a bracket [lo, hi]: lo is the best point so far (it satisfies the
    // sufficient decrease), the minimum along the line lies between lo and hi.
    auto zoom = [&](LinePoint lo, LinePoint hi) {
        while (used < kMaxLineEvaluations) {
            double width = std::fabs(hi.alpha - lo.alpha);
            double right = lo.alpha > hi.alpha ? lo.alpha : hi.alpha;
            if (width <= 1e-12 * right) break;
            LinePoint p = probe(interpolate(lo, hi));
            if (!sufficient(p) || p.f >= lo.f) {
                hi = p;
            } else {
                if (curved(p)) return accept(p);
                if (p.df * (hi.alpha - lo.alpha) >= 0.0) hi = lo;
                lo = p;
            }
        }
        // No curvature point found: settle for the best point seen when it moved at all.
        if (lo.alpha > 0.0) return accept(lo);
        return false;
    };

    LinePoint prev{0.0, f0, df0};
    double alpha = alpha0;
    while (used < kMaxLineEvaluations) {
        LinePoint p = probe(alpha);
        if (!sufficient(p) || (used > 1 && p.f >= prev.f)) return zoom(prev, p);
        if (curved(p)) return accept(p);
        if (p.df >= 0.0) return zoom(p, prev);
        prev = p;
        alpha *= kExpand;
    }
    if (prev.alpha > 0.0) return accept(prev);
    return false;
}

// Common bookkeeping of the two gradient minimisers.
struct GradientRun {
    Evaluator eval;
    double E = 0.0;
    bool atCurrent = true;  // the last evaluation was made at the point x holds

    void finish(int cycles, int& cyclesOut, double& energyOut, double& gradOut, int& nEvalOut)
    {
        if (!atCurrent) {
            E = eval();
            atCurrent = true;
        }
        cyclesOut = cycles;
        energyOut = E;
        gradOut = rms(eval.g, eval.n);
        nEvalOut = eval.count;
    }
};

// Length of the first trial: the natural step (1 for quasi-Newton, the extrapolated
// step for conjugate gradient) limited so that no coordinate moves by more than step.
double firstTrial(double natural, double step, const double* d, int n)
{
    double dmax = maxAbs(d, n);
    double limit = (step > 0.0 ? step : 1.0) / (dmax > 0.0 ? dmax : 1.0);
    if (!(natural > 0.0) || !isFinite(natural) || natural > limit) return limit;
    return natural;
}

}  // namespace

void ku_conjugateGradient(void* ctx, ku_energyFn energy, ku_progressFn progress, short /*a*/,
                          int /*b*/, double tol, double gradTol, double step, short /*flag*/,
                          int& cycles, int n, double* x, double* g, double& energyOut,
                          double& gradOut, int& statusOut, int& nEvalOut)
{
    const int maxCycles = cycles;
    if (n < 0) n = 0;
    std::vector<double> scratch(3 * static_cast<size_t>(n));
    double* x0 = scratch.data();
    double* g0 = x0 + n;  // gradient at the start of the current line search
    double* d = g0 + n;   // search direction

    GradientRun run{Evaluator{ctx, energy, n, x, g}};
    run.E = run.eval();
    if (!isFinite(run.E)) {
        statusOut = ku_minimBadStart;
        run.finish(0, cycles, energyOut, gradOut, nEvalOut);
        return;
    }

    int status = ku_minimCyclesExhausted;
    int k = 0;
    bool restart = true;       // next direction is the steepest descent
    int sinceRestart = 0;
    int smallSteps = 0;        // consecutive steps that lowered the energy by at most tol
    double prevAlpha = 0.0, prevSlope = 0.0;
    double gr = rms(g, n);

    while (k < maxCycles) {
        int answer = progress ? progress(ctx, k, n, run.eval.count, run.E, gr, x) : ku_minimContinue;
        if (answer == ku_minimStop) {
            status = ku_minimStoppedByCallback;
            break;
        }
        if (answer == ku_minimRefresh) {
            run.E = run.eval();
            gr = rms(g, n);
            restart = true;
            smallSteps = 0;
            if (!isFinite(run.E)) {
                status = ku_minimLineSearchFailed;
                break;
            }
        }
        if (gr <= gradTol) {
            status = ku_minimConverged;
            break;
        }

        bool retried = false;
        bool moved = false;
        for (;;) {
            double gg = dot(g, g, n);
            if (gg == 0.0) break;  // stationary point
            double slope = 0.0;
            if (!restart && sinceRestart < n) {
                // Polak-Ribiere, clipped at 0 (an automatic restart when it turns negative).
                double beta = (gg - dot(g, g0, n)) / dot(g0, g0, n);
                if (!(beta > 0.0) || !isFinite(beta)) beta = 0.0;
                for (int i = 0; i < n; ++i) d[i] = -g[i] + beta * d[i];
                slope = dot(g, d, n);
                if (!(slope < -1e-10 * std::sqrt(gg * dot(d, d, n)))) restart = true;
            } else {
                restart = true;
            }
            if (restart) {
                for (int i = 0; i < n; ++i) d[i] = -g[i];
                slope = -gg;
                sinceRestart = 0;
            }
            double natural = restart ? 0.0 : prevAlpha * prevSlope / slope;
            double alpha0 = firstTrial(natural, step, d, n);
            copy(x0, x, n);
            copy(g0, g, n);
            double f0 = run.E;
            double alpha = 0.0, f = 0.0;
            if (lineSearch(run.eval, x0, d, f0, slope, alpha0, kCurvatureCG, alpha, f)) {
                double drop = f0 - f;
                run.E = f;
                prevAlpha = alpha;
                prevSlope = slope;
                smallSteps = drop <= tol ? smallSteps + 1 : 0;
                moved = true;
                break;
            }
            // Back to the start of the line. The first failure may come from a function
            // that changed under the search: evaluate afresh and try the steepest descent;
            // a second failure ends the run.
            copy(x, x0, n);
            if (retried) {
                copy(g, g0, n);
                run.E = f0;
                run.atCurrent = false;
                break;
            }
            retried = true;
            run.E = run.eval();
            if (!isFinite(run.E)) break;
            restart = true;
        }
        if (!moved) {
            gr = rms(g, n);
            status = gr == 0.0 ? ku_minimConverged : ku_minimLineSearchFailed;
            break;
        }
        ++k;
        ++sinceRestart;
        restart = false;
        gr = rms(g, n);
        if (smallSteps >= 2) {
            status = ku_minimConverged;
            break;
        }
    }
    if (status == ku_minimCyclesExhausted && gr <= gradTol) status = ku_minimConverged;
    statusOut = status;
    run.finish(k, cycles, energyOut, gradOut, nEvalOut);
}

namespace {

// The inverse-Hessian model of the quasi-Newton loop, kept as the dense n*n matrix of
// the caller. Curvature pairs update it in place (BFGS); an update also forms the next
// direction -H g in the same pass over the matrix.
class DenseInverse {
public:
    DenseInverse(double* H, int n, double* hy) : H_(H), n_(n), nn_(static_cast<size_t>(n)), hy_(hy) {}

    // The identity; it is rescaled by the first curvature pair before its first update.
    void reset()
    {
        for (size_t i = 0; i < nn_ * nn_; ++i) H_[i] = 0.0;
        for (size_t i = 0; i < nn_; ++i) H_[i * nn_ + i] = 1.0;
        unscaled_ = true;
    }
    bool unscaled() const { return unscaled_; }
    void direction(const double* g, double* d) const
    {
        symmetricProduct(H_, g, d, n_);
        for (int i = 0; i < n_; ++i) d[i] = -d[i];
    }
    // Takes the pair s, y (sy > 0); true when d now holds -H g for the updated matrix.
    bool update(const double* s, const double* y, double sy, double yy, const double* g, double* d)
    {
        if (unscaled_) {
            double scale = sy / yy;
            for (size_t i = 0; i < nn_; ++i) H_[i * nn_ + i] = scale;
            unscaled_ = false;
        }
        symmetricProduct(H_, y, hy_, n_);
        double rho = 1.0 / sy;
        double c = rho * rho * dot(y, hy_, n_) + rho;
        // H += c s s' - rho (s hy' + hy s'), one row at a time; each row is final once
        // updated, so the same pass forms the next direction -H g.
        for (int i = 0; i < n_; ++i) d[i] = 0.0;
        for (int i = 0; i < n_; ++i) {
            double* h = H_ + i * nn_ + i;
            updateRow(h, s + i, hy_ + i, c * s[i] - rho * hy_[i], -rho * s[i], n_ - i);
            d[i] += h[0] * g[i] + symmetricRow(h + 1, g + i + 1, d + i + 1, g[i], n_ - i - 1);
            d[i] = -d[i];
        }
        return true;
    }
    void finish() { mirrorUpper(H_, n_); }

private:
    double* H_;
    int n_;
    size_t nn_;
    double* hy_;
    bool unscaled_ = false;
};

// The inverse-Hessian model kept as the last few curvature pairs (limited-memory BFGS,
// two-loop recursion); the initial matrix is the identity scaled by s'y / y'y of the
// newest pair. Storage: 2 m n + m doubles, m = ku_lbfgsPairs.
class LimitedInverse {
public:
    LimitedInverse(double* work, int n, int m) : n_(n), m_(m), S_(work), Y_(work + static_cast<size_t>(m) * n),
        rho_(work + 2 * static_cast<size_t>(m) * n), alpha_(rho_ + m) {}

    static size_t workSize(int n, int m) { return 2 * static_cast<size_t>(m) * n + 2 * static_cast<size_t>(m); }
    void reset()
    {
        count_ = 0;
        newest_ = -1;
    }
    bool unscaled() const { return count_ == 0; }
    void direction(const double* g, double* d)
    {
        for (int i = 0; i < n_; ++i) d[i] = -g[i];
        if (count_ == 0) return;
        // Newest pair first, then back from the oldest.
        for (int k = 0; k < count_; ++k) {
            const int p = slot(k);
            alpha_[p] = rho_[p] * dot(pairS(p), d, n_);
            axpy(-alpha_[p], pairY(p), d);
        }
        const int last = slot(0);
        const double* yl = pairY(last);
        const double gamma = 1.0 / (rho_[last] * dot(yl, yl, n_));
        for (int i = 0; i < n_; ++i) d[i] *= gamma;
        for (int k = count_ - 1; k >= 0; --k) {
            const int p = slot(k);
            const double beta = rho_[p] * dot(pairY(p), d, n_);
            axpy(alpha_[p] - beta, pairS(p), d);
        }
    }
    bool update(const double* s, const double* y, double sy, double, const double*, double*)
    {
        newest_ = (newest_ + 1) % m_;
        copy(pairS(newest_), s, n_);
        copy(pairY(newest_), y, n_);
        rho_[newest_] = 1.0 / sy;
        if (count_ < m_) ++count_;
        return false;
    }
    void finish() {}

private:
    // Slot of the k-th newest pair.
    int slot(int k) const { return (newest_ - k + m_) % m_; }
    double* pairS(int p) const { return S_ + static_cast<size_t>(p) * n_; }
    double* pairY(int p) const { return Y_ + static_cast<size_t>(p) * n_; }
    void axpy(double a, const double* v, double* d) const
    {
        for (int i = 0; i < n_; ++i) d[i] += a * v[i];
    }

    int n_, m_;
    double *S_, *Y_, *rho_, *alpha_;
    int count_ = 0, newest_ = -1;
};

// The quasi-Newton loop over either inverse-Hessian model. resetModel: start from the
// identity; otherwise from the model's content.
template <class Inverse>
void quasiNewtonRun(Inverse& inverse, bool resetModel, double* work, void* ctx, ku_energyFn energy,
                    ku_progressFn progress, double tol, double gradTol, double step, int& cycles, int n, double* x,
                    double* g, double& energyOut, double& gradOut, int& statusOut, int& nEvalOut)
{
    const int maxCycles = cycles;
    double* x0 = work;
    double* g0 = x0 + n;
    double* d = g0 + n;
    if (resetModel) inverse.reset();

    GradientRun run{Evaluator{ctx, energy, n, x, g}};
    run.E = run.eval();
    if (!isFinite(run.E)) {
        statusOut = ku_minimBadStart;
        run.finish(0, cycles, energyOut, gradOut, nEvalOut);
        return;
    }

    int status = ku_minimCyclesExhausted;
    int k = 0;
    int smallSteps = 0;
    double gr = rms(g, n);
    // d already holds -H g for the current model and g (an update may form it).
    bool dReady = false;

    while (k < maxCycles) {
        int answer = progress ? progress(ctx, k, n, run.eval.count, run.E, gr, x) : ku_minimContinue;
        if (answer == ku_minimStop) {
            status = ku_minimStoppedByCallback;
            break;
        }
        if (answer == ku_minimRefresh) {
            run.E = run.eval();
            gr = rms(g, n);
            smallSteps = 0;
            dReady = false;
            if (!isFinite(run.E)) {
                status = ku_minimLineSearchFailed;
                break;
            }
        }
        if (gr <= gradTol) {
            status = ku_minimConverged;
            break;
        }

        bool retried = false;
        bool moved = false;
        for (;;) {
            double gg = dot(g, g, n);
            if (gg == 0.0) break;
            if (!dReady) inverse.direction(g, d);
            dReady = false;
            double slope = dot(g, d, n);
            if (!(slope < 0.0) || !isFinite(slope)) {
                // Not downhill (a stale or broken model): start again from the identity.
                inverse.reset();
                for (int i = 0; i < n; ++i) d[i] = -g[i];
                slope = -gg;
            }
            double alpha0 = firstTrial(inverse.unscaled() ? 0.0 : 1.0, step, d, n);
            copy(x0, x, n);
            copy(g0, g, n);
            double f0 = run.E;
            double alpha = 0.0, f = 0.0;
            if (lineSearch(run.eval, x0, d, f0, slope, alpha0, kCurvatureQN, alpha, f)) {
                run.E = f;
                smallSteps = f0 - f <= tol ? smallSteps + 1 : 0;
                moved = true;
                break;
            }
            copy(x, x0, n);
            if (retried) {
                copy(g, g0, n);
                run.E = f0;
                run.atCurrent = false;
                break;
            }
            retried = true;
            run.E = run.eval();
            if (!isFinite(run.E)) break;
            inverse.reset();
        }
        if (!moved) {
            gr = rms(g, n);
            status = gr == 0.0 ? ku_minimConverged : ku_minimLineSearchFailed;
            break;
        }
        ++k;
        gr = rms(g, n);

        // The curvature pair s = x - x0, y = g - g0 (kept in x0, g0).
        for (int i = 0; i < n; ++i) {
            x0[i] = x[i] - x0[i];
            g0[i] = g[i] - g0[i];
        }
        const double* s = x0;
        const double* y = g0;
        double sy = dot(s, y, n);
        double yy = dot(y, y, n);
        double ss = dot(s, s, n);
        if (sy > 1e-12 * std::sqrt(ss * yy) && isFinite(sy) && yy > 0.0) dReady = inverse.update(s, y, sy, yy, g, d);
        if (smallSteps >= 2) {
            status = ku_minimConverged;
            break;
        }
    }
    if (status == ku_minimCyclesExhausted && gr <= gradTol) status = ku_minimConverged;
    inverse.finish();
    statusOut = status;
    run.finish(k, cycles, energyOut, gradOut, nEvalOut);
}

}  // namespace

void ku_quasiNewton(void* ctx, ku_energyFn energy, ku_progressFn progress, short /*a*/, int /*b*/,
                    double tol, double gradTol, double step, int& cycles, int n, double* x,
                    double* g, double* hessian, short resetHessian, double& energyOut,
                    double& gradOut, int& statusOut, int& nEvalOut)
{
    if (n < 0) n = 0;
    std::vector<double> scratch(4 * static_cast<size_t>(n));
    DenseInverse inverse(hessian, n, scratch.data() + 3 * static_cast<size_t>(n));
    quasiNewtonRun(inverse, resetHessian != 0, scratch.data(), ctx, energy, progress, tol, gradTol, step, cycles, n,
                   x, g, energyOut, gradOut, statusOut, nEvalOut);
}

void ku_limitedMemoryQuasiNewton(void* ctx, ku_energyFn energy, ku_progressFn progress, double tol,
                                 double gradTol, double step, int& cycles, int n, double* x, double* g,
                                 double& energyOut, double& gradOut, int& statusOut, int& nEvalOut)
{
    if (n < 0) n = 0;
    const int m = ku_lbfgsPairs;
    std::vector<double> scratch(3 * static_cast<size_t>(n) + LimitedInverse::workSize(n, m));
    LimitedInverse inverse(scratch.data() + 3 * static_cast<size_t>(n), n, m);
    quasiNewtonRun(inverse, true, scratch.data(), ctx, energy, progress, tol, gradTol, step, cycles, n, x, g,
                   energyOut, gradOut, statusOut, nEvalOut);
}

void ku_simplexMinimize(void* ctx, ku_energyFn energy, ku_progressFn progress, short /*a*/,
                        int /*b*/, double tol, double step, int& cycles, int n, double* x,
                        double* g, double& energyOut, double& gradOut, int& statusOut,
                        int& nEvalOut)
{
    const int maxCycles = cycles;
    if (n < 0) n = 0;
    const size_t nn = static_cast<size_t>(n);
    const int nv = n + 1;
    // Vertices (nv rows of n), their energies, the centroid and two trial points.
    std::vector<double> scratch(nv * nn + nv + 3 * nn);
    double* P = scratch.data();
    double* F = P + nv * nn;
    double* c = F + nv;
    double* xr = c + n;
    double* xt = xr + n;

    Evaluator eval{ctx, energy, n, x, g};
    int lastVertex = -1;  // vertex the last evaluation was made at, -1 for a rejected trial
    auto at = [&](const double* p) {
        copy(x, p, n);
        double f = eval();
        return isFinite(f) ? f : kInf;
    };
    auto vertex = [&](int i) { return P + i * nn; };

    double f0 = eval();
    if (!isFinite(f0)) {
        statusOut = ku_minimBadStart;
        cycles = 0;
        energyOut = f0;
        gradOut = 0.0;
        nEvalOut = eval.count;
        return;
    }
    copy(vertex(0), x, n);
    F[0] = f0;
    double h = step > 0.0 ? step : 1.0;
    for (int i = 1; i < nv; ++i) {
        double* v = vertex(i);
        copy(v, vertex(0), n);
        v[i - 1] += h;
        F[i] = at(v);
    }
    lastVertex = n;

    // Moves scaled with the dimension (the classical 2, 1/2, 1/2 in two dimensions), which
    // keeps the simplex from collapsing in many dimensions.
    const double expand = n > 2 ? 1.0 + 2.0 / n : 2.0;
    const double contract = n > 2 ? 0.75 - 0.5 / n : 0.5;
    const double shrinkBy = n > 2 ? 1.0 - 1.0 / n : 0.5;

    int status = ku_minimCyclesExhausted;
    int k = 0;
    int best = 0, worst = 0, second = 0;
    double spread = 0.0;
    // Best, worst and second worst by a plain scan (first index wins ties).
    auto rank = [&]() {
        best = 0;
        worst = 0;
        for (int i = 1; i < nv; ++i) {
            if (F[i] < F[best]) best = i;
            if (F[i] > F[worst]) worst = i;
        }
        if (worst == best) worst = best == nv - 1 ? 0 : nv - 1;
        second = best;
        for (int i = 0; i < nv; ++i)
            if (i != worst && F[i] > F[second]) second = i;
        spread = F[worst] - F[best];
    };
    for (;;) {
        rank();
        if (k >= maxCycles) break;

        copy(x, vertex(best), n);
        int answer = progress ? progress(ctx, k, n, eval.count, F[best], spread, x) : ku_minimContinue;
        if (answer == ku_minimStop) {
            status = ku_minimStoppedByCallback;
            break;
        }
        if (answer == ku_minimRefresh) {
            for (int i = 0; i < nv; ++i) F[i] = at(vertex(i));
            lastVertex = n;
            rank();
        }
        if (n == 0 || spread <= tol) {
            status = ku_minimConverged;
            break;
        }

        const double* w = vertex(worst);
        for (int j = 0; j < n; ++j) c[j] = 0.0;
        for (int i = 0; i < nv; ++i) {
            if (i == worst) continue;
            const double* v = vertex(i);
            for (int j = 0; j < n; ++j) c[j] += v[j];
        }
        for (int j = 0; j < n; ++j) c[j] /= n;

        for (int j = 0; j < n; ++j) xr[j] = 2.0 * c[j] - w[j];
        double fr = at(xr);
        lastVertex = -1;
        bool shrink = false;
        if (fr < F[best]) {
            for (int j = 0; j < n; ++j) xt[j] = c[j] + expand * (c[j] - w[j]);
            double fe = at(xt);
            if (fe < fr) {
                copy(vertex(worst), xt, n);
                F[worst] = fe;
                lastVertex = worst;
            } else {
                copy(vertex(worst), xr, n);
                F[worst] = fr;
            }
        } else if (fr < F[second]) {
            copy(vertex(worst), xr, n);
            F[worst] = fr;
            lastVertex = worst;
        } else {
            bool outside = fr < F[worst];
            const double* toward = outside ? xr : w;
            for (int j = 0; j < n; ++j) xt[j] = c[j] + contract * (toward[j] - c[j]);
            double fc = at(xt);
            if (outside ? fc <= fr : fc < F[worst]) {
                copy(vertex(worst), xt, n);
                F[worst] = fc;
                lastVertex = worst;
            } else {
                shrink = true;
            }
        }
        if (shrink) {
            const double* b = vertex(best);
            for (int i = 0; i < nv; ++i) {
                if (i == best) continue;
                double* v = vertex(i);
                for (int j = 0; j < n; ++j) v[j] = b[j] + shrinkBy * (v[j] - b[j]);
                F[i] = at(v);
                lastVertex = i;
            }
        }
        ++k;
    }

    double E = F[best];
    copy(x, vertex(best), n);
    if (lastVertex != best) E = eval();
    cycles = k;
    statusOut = status;
    energyOut = E;
    gradOut = spread;
    nEvalOut = eval.count;
}
