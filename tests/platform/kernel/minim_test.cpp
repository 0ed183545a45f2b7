// Minimisers: convergence, the callback protocol and the guarantees callers build on.
#include "zym/kernel/kuMinim.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace {

using Vec = std::vector<double>;
using Func = std::function<double(const double* x, double* g)>;

// A problem owns its x and g, like the library's callers: the energy callback works on
// these arrays and only checks that the minimiser handed the same ones in.
struct Problem {
    Func f;
    Vec x, g, hess;
    std::vector<Vec> calls;                 // point of every energy call
    bool sameArrays = true;                 // every call got the problem's own arrays
    std::function<int(int)> answer;         // progress answer per iteration
    std::vector<int> iterations;            // progress calls
    std::vector<double> progressE;
    std::vector<Vec> progressX;
    std::vector<bool> progressAtLastCall;   // x at the progress call was the last evaluated

    Problem(Func fn, Vec start) : f(std::move(fn)), x(std::move(start)), g(x.size(), 0.0) {}
};

void energyCb(void* ctx, int n, int, double* x, double& E, double* g)
{
    auto* p = static_cast<Problem*>(ctx);
    if (x != p->x.data() || g != p->g.data() || n != static_cast<int>(p->x.size())) p->sameArrays = false;
    p->calls.push_back(p->x);
    E = p->f(p->x.data(), p->g.data());
}

int progressCb(void* ctx, int iteration, int, int, double E, double, double* x)
{
    auto* p = static_cast<Problem*>(ctx);
    p->iterations.push_back(iteration);
    p->progressE.push_back(E);
    p->progressX.emplace_back(x, x + p->x.size());
    p->progressAtLastCall.push_back(!p->calls.empty() && p->calls.back() == p->x);
    return p->answer ? p->answer(iteration) : ku_minimContinue;
}

enum class Method { CG, QN, LMQN, Simplex };
const char* name(Method m)
{
    return m == Method::CG ? "CG" : m == Method::QN ? "QN" : m == Method::LMQN ? "limited-memory QN" : "simplex";
}

struct Outcome {
    int cyclesIn = 0, cycles = 0;
    double E = 0.0, grad = 0.0;
    int status = -1, nEval = 0;
};

Outcome run(Method m, Problem& p, int cycles, double tol, double gradTol, double step, short reset = 1)
{
    Outcome o;
    o.cyclesIn = o.cycles = cycles;
    int n = static_cast<int>(p.x.size());
    switch (m) {
    case Method::CG:
        ku_conjugateGradient(&p, energyCb, progressCb, 1, 5, tol, gradTol, step, 0, o.cycles, n,
                             p.x.data(), p.g.data(), o.E, o.grad, o.status, o.nEval);
        break;
    case Method::QN:
        if (p.hess.size() != static_cast<size_t>(n * n)) p.hess.assign(n * n, 0.0);
        ku_quasiNewton(&p, energyCb, progressCb, 1, 5, tol, gradTol, step, o.cycles, n, p.x.data(),
                       p.g.data(), p.hess.data(), reset, o.E, o.grad, o.status, o.nEval);
        break;
    case Method::LMQN:
        ku_limitedMemoryQuasiNewton(&p, energyCb, progressCb, tol, gradTol, step, o.cycles, n, p.x.data(),
                                    p.g.data(), o.E, o.grad, o.status, o.nEval);
        break;
    case Method::Simplex:
        ku_simplexMinimize(&p, energyCb, progressCb, 1, 5, tol, step, o.cycles, n, p.x.data(),
                           p.g.data(), o.E, o.grad, o.status, o.nEval);
        break;
    }
    return o;
}

// Guarantees every run must keep, whatever ended it.
void expectContract(const Problem& p, const Outcome& o)
{
    EXPECT_TRUE(p.sameArrays);
    ASSERT_FALSE(p.calls.empty());
    EXPECT_EQ(p.x, p.calls.back()) << "x is not the point of the last energy call";
    EXPECT_EQ(o.nEval, static_cast<int>(p.calls.size()));
    EXPECT_LE(o.cycles, std::max(o.cyclesIn, 0));
    EXPECT_GE(o.cycles, 0);
    Vec g(p.x.size());
    EXPECT_DOUBLE_EQ(o.E, p.f(p.x.data(), g.data()));
    for (size_t i = 0; i < p.iterations.size(); ++i) EXPECT_EQ(p.iterations[i], static_cast<int>(i));
}

// Weighted bowl sum w_i (x_i - c_i)^2 with weights 1, 10, 100.
const Vec kBowlCentre{1.0, -2.0, 3.0};
const Vec kBowlWeight{1.0, 10.0, 100.0};
double bowl(const double* x, double* g, const Vec& c = kBowlCentre)
{
    double E = 0.0;
    for (int i = 0; i < 3; ++i) {
        double d = x[i] - c[i];
        E += kBowlWeight[i] * d * d;
        g[i] = 2.0 * kBowlWeight[i] * d;
    }
    return E;
}

double rosenbrock(const double* x, double* g)
{
    double a = 1.0 - x[0], b = x[1] - x[0] * x[0];
    g[0] = -2.0 * a - 400.0 * x[0] * b;
    g[1] = 200.0 * b;
    return a * a + 100.0 * b * b;
}

struct ConvergenceCase {
    Method method;
    bool rosen;
    double step;
};

TEST(KuMinim, ReachesTheMinimum)
{
    const ConvergenceCase cases[] = {
        {Method::CG, false, 1.0},   {Method::CG, true, 1.0},  {Method::QN, false, 1.0},
        {Method::QN, true, 1.0},    {Method::CG, false, 5.0}, {Method::QN, true, 0.1745},
        {Method::LMQN, false, 1.0}, {Method::LMQN, true, 1.0}, {Method::LMQN, true, 0.1745},
        {Method::Simplex, false, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(name(c.method)) + (c.rosen ? " rosenbrock" : " bowl") + " step " +
                     std::to_string(c.step));
        Problem p(c.rosen ? Func(rosenbrock) : Func([](const double* x, double* g) { return bowl(x, g); }),
                  c.rosen ? Vec{-1.2, 1.0} : Vec{4.0, 2.0, -1.0});
        double tol = c.method == Method::Simplex ? 1e-16 : 0.0;
        Outcome o = run(c.method, p, 3000, tol, 1e-9, c.step);
        expectContract(p, o);
        EXPECT_EQ(o.status, ku_minimConverged);
        Vec expect = c.rosen ? Vec{1.0, 1.0} : kBowlCentre;
        for (size_t i = 0; i < expect.size(); ++i) EXPECT_NEAR(p.x[i], expect[i], 1e-5);
        if (c.method != Method::Simplex) {
            EXPECT_LE(o.grad, 1e-9);
        }
    }
}

TEST(KuMinim, FirstIterationIsRecognised)
{
    EXPECT_EQ(ku_tFirstMinimizationIteration(0), 1);
    EXPECT_EQ(ku_tFirstMinimizationIteration(1), 0);
    EXPECT_EQ(ku_tFirstMinimizationIteration(16), 0);
}

// Budget exhausted: one progress call per cycle numbered from 0, each with the current
// energy and x holding the point last evaluated.
TEST(KuMinim, ProgressGetsEveryCycle)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        SCOPED_TRACE(name(m));
        Problem p(rosenbrock, {-1.2, 1.0});
        Outcome o = run(m, p, 5, -1.0, -1.0, 1.0);
        expectContract(p, o);
        EXPECT_EQ(o.status, ku_minimCyclesExhausted);
        EXPECT_EQ(o.cycles, 5);
        ASSERT_EQ(p.iterations.size(), 5u);
        EXPECT_EQ(ku_tFirstMinimizationIteration(p.iterations.front()), 1);
        EXPECT_DOUBLE_EQ(p.progressE[0], 24.2);  // energy at the start point
        EXPECT_EQ(p.progressX[0], (Vec{-1.2, 1.0}));
        for (size_t i = 1; i < p.progressE.size(); ++i) EXPECT_LE(p.progressE[i], p.progressE[i - 1]);
        if (m != Method::Simplex) {
            for (bool atLast : p.progressAtLastCall) EXPECT_TRUE(atLast);
        }
    }
}

// 300 ends the run at the current point: the point the callback was shown.
TEST(KuMinim, StopAnswerEndsTheRunAtOnce)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        for (int stopAt : {0, 3}) {
            SCOPED_TRACE(std::string(name(m)) + " stop at " + std::to_string(stopAt));
            Problem p(rosenbrock, {-1.2, 1.0});
            p.answer = [stopAt](int it) { return it == stopAt ? ku_minimStop : ku_minimContinue; };
            Outcome o = run(m, p, 100, 0.0, 0.0, 1.0);
            expectContract(p, o);
            EXPECT_EQ(o.status, ku_minimStoppedByCallback);
            EXPECT_EQ(o.cycles, stopAt);
            ASSERT_EQ(p.iterations.back(), stopAt);
            EXPECT_EQ(p.x, p.progressX.back());
            if (stopAt == 0) {
                EXPECT_EQ(p.x, (Vec{-1.2, 1.0}));
            }
        }
    }
}

// 100 says the function may have changed: the run must follow the new function.
TEST(KuMinim, RefreshAnswerFollowsAChangedFunction)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        SCOPED_TRACE(name(m));
        Vec centre = kBowlCentre;
        Problem p([&centre](const double* x, double* g) { return bowl(x, g, centre); }, {4.0, 2.0, -1.0});
        p.answer = [&centre](int it) {
            if (it != 2) return ku_minimContinue;
            centre = {-1.0, 0.5, 2.0};
            return ku_minimRefresh;
        };
        Outcome o = run(m, p, 3000, m == Method::Simplex ? 1e-16 : 0.0, 1e-9, 1.0);
        expectContract(p, o);
        EXPECT_EQ(o.status, ku_minimConverged);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.x[i], centre[i], 1e-5);
    }
}

// Energies that turn non-finite beyond a wall (x0 > 2) are failed trials: the long first
// steps hit the wall, the runs still reach the minimum at x0 = 1.5 in front of it.
TEST(KuMinim, NonFiniteEnergiesAreFailedSteps)
{
    const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        for (double wall : bad) {
            SCOPED_TRACE(std::string(name(m)) + (std::isnan(wall) ? " NaN" : " inf"));
            Vec centre{1.5, 0.0, 0.0};
            Problem p(
                [&](const double* x, double* g) { return x[0] > 2.0 ? wall : bowl(x, g, centre); },
                {-3.0, 1.0, 0.5});
            Outcome o = run(m, p, 3000, m == Method::Simplex ? 1e-16 : 0.0, 1e-9, 50.0);
            expectContract(p, o);
            EXPECT_EQ(o.status, ku_minimConverged);
            EXPECT_TRUE(std::isfinite(o.E));
            for (int i = 0; i < 3; ++i) EXPECT_NEAR(p.x[i], centre[i], 1e-5);
        }
    }
}

// A gradient that points uphill leaves no way down: status 3, back at the start point,
// which is also where the last energy call was made.
TEST(KuMinim, LineSearchFailureReturnsTheStartPoint)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN}) {
        SCOPED_TRACE(name(m));
        Problem p(
            [](const double* x, double* g) {
                double E = bowl(x, g);
                for (int i = 0; i < 3; ++i) g[i] = -g[i];
                return E;
            },
            {4.0, 2.0, -1.0});
        Outcome o = run(m, p, 50, 0.0, 1e-9, 1.0);
        expectContract(p, o);
        EXPECT_EQ(o.status, ku_minimLineSearchFailed);
        EXPECT_EQ(o.cycles, 0);
        EXPECT_EQ(p.x, (Vec{4.0, 2.0, -1.0}));
    }
}

TEST(KuMinim, NonFiniteStartIsRefused)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        SCOPED_TRACE(name(m));
        Problem p([](const double*, double*) { return std::numeric_limits<double>::quiet_NaN(); }, {1.0, 2.0});
        Outcome o = run(m, p, 10, 0.0, 0.0, 1.0);
        EXPECT_EQ(o.status, ku_minimBadStart);
        EXPECT_EQ(o.cycles, 0);
        EXPECT_EQ(o.nEval, 1);
        EXPECT_TRUE(p.iterations.empty());
        EXPECT_EQ(p.x, (Vec{1.0, 2.0}));
    }
}

// Budgets of 0 or below run no cycle, but x is still evaluated once.
TEST(KuMinim, EmptyBudgetEvaluatesOnce)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN, Method::Simplex}) {
        for (int budget : {0, -3}) {
            SCOPED_TRACE(std::string(name(m)) + " budget " + std::to_string(budget));
            Problem p(rosenbrock, {-1.2, 1.0});
            Outcome o = run(m, p, budget, 0.0, 0.0, 1.0);
            expectContract(p, o);
            EXPECT_EQ(o.cycles, 0);
            EXPECT_EQ(p.x, (Vec{-1.2, 1.0}));
            EXPECT_DOUBLE_EQ(o.E, 24.2);
        }
    }
}

// Hessian handling of the quasi-Newton method: with h = 0 the caller's matrix is used
// (the exact inverse Hessian makes the first step land on the minimum); with h = 1 the
// array's content is ignored.
TEST(KuMinim, QuasiNewtonHessianReuseAndReset)
{
    auto f = [](const double* x, double* g) { return bowl(x, g); };
    Vec exact(9, 0.0);
    for (int i = 0; i < 3; ++i) exact[i * 3 + i] = 1.0 / (2.0 * kBowlWeight[i]);

    Problem reused(f, {4.0, 2.0, -1.0});
    reused.hess = exact;
    Outcome o = run(Method::QN, reused, 100, 0.0, 1e-9, 1000.0, 0);
    expectContract(reused, o);
    EXPECT_EQ(o.status, ku_minimConverged);
    EXPECT_EQ(o.cycles, 1);
    EXPECT_EQ(o.nEval, 2);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(reused.x[i], kBowlCentre[i], 1e-12);

    Problem reset(f, {4.0, 2.0, -1.0});
    reset.hess.assign(9, std::numeric_limits<double>::quiet_NaN());
    o = run(Method::QN, reset, 100, 0.0, 1e-9, 1000.0, 1);
    expectContract(reset, o);
    EXPECT_EQ(o.status, ku_minimConverged);
    EXPECT_GT(o.cycles, 1);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(reset.x[i], kBowlCentre[i], 1e-6);
    for (double h : reset.hess) EXPECT_TRUE(std::isfinite(h));
    // The updated matrix comes back whole and symmetric.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < i; ++j) EXPECT_EQ(reset.hess[i * 3 + j], reset.hess[j * 3 + i]);

    // A matrix that gives no downhill direction (here zero) is replaced by the identity.
    Problem zero(f, {4.0, 2.0, -1.0});
    zero.hess.assign(9, 0.0);
    o = run(Method::QN, zero, 100, 0.0, 1e-9, 1.0, 0);
    expectContract(zero, o);
    EXPECT_EQ(o.status, ku_minimConverged);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(zero.x[i], kBowlCentre[i], 1e-6);
}

// The energy-change test: with a loose tol the run ends converged long before the
// gradient test could pass.
TEST(KuMinim, EnergyToleranceEndsTheRun)
{
    for (Method m : {Method::CG, Method::QN, Method::LMQN}) {
        SCOPED_TRACE(name(m));
        Problem p(rosenbrock, {-1.2, 1.0});
        Outcome o = run(m, p, 3000, 1.0, 0.0, 1.0);
        expectContract(p, o);
        EXPECT_EQ(o.status, ku_minimConverged);
        EXPECT_GE(o.cycles, 2);
        EXPECT_GT(o.grad, 0.0);
        EXPECT_LT(o.cycles, 20);
    }
}

// A problem larger than the limited memory: a chain of 40 coupled springs with
// stiffnesses from 1 to 40 (an ill-conditioned quadratic whose minimum is at 0) and the
// 30-variable Rosenbrock valley. The limited-memory form reaches the dense method's
// minimum, in cycles of the same order.
double springChain(const double* x, double* g)
{
    const int n = 40;
    double E = 0.0;
    for (int i = 0; i < n; ++i) g[i] = 0.0;
    for (int i = 0; i < n; ++i) {
        const double k = 1.0 + i;
        E += k * x[i] * x[i];
        g[i] += 2.0 * k * x[i];
        if (i + 1 < n) {
            const double d = x[i + 1] - x[i];
            E += d * d;
            g[i + 1] += 2.0 * d;
            g[i] -= 2.0 * d;
        }
    }
    return E;
}

double longRosenbrock(const double* x, double* g)
{
    const int n = 30;
    double E = 0.0;
    for (int i = 0; i < n; ++i) g[i] = 0.0;
    for (int i = 0; i + 1 < n; ++i) {
        const double a = 1.0 - x[i], b = x[i + 1] - x[i] * x[i];
        E += a * a + 100.0 * b * b;
        g[i] += -2.0 * a - 400.0 * x[i] * b;
        g[i + 1] += 200.0 * b;
    }
    return E;
}

TEST(KuMinim, LimitedMemoryMatchesTheDenseMethodBeyondItsMemory)
{
    struct Case {
        const char* name;
        Func f;
        Vec start, minimum;
    };
    Vec springStart(40), rosenStart(30, -1.2);
    for (int i = 0; i < 40; ++i) springStart[i] = std::cos(0.7 * i);
    const Case cases[] = {
        {"springs", springChain, springStart, Vec(40, 0.0)},
        {"rosenbrock", longRosenbrock, rosenStart, Vec(30, 1.0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.start.size(), static_cast<size_t>(ku_lbfgsPairs));
        Problem dense(c.f, c.start), limited(c.f, c.start);
        const Outcome od = run(Method::QN, dense, 5000, 0.0, 1e-8, 1.0);
        const Outcome ol = run(Method::LMQN, limited, 5000, 0.0, 1e-8, 1.0);
        expectContract(limited, ol);
        EXPECT_EQ(ol.status, ku_minimConverged);
        for (size_t i = 0; i < c.minimum.size(); ++i) {
            EXPECT_NEAR(limited.x[i], c.minimum[i], 1e-5);
            EXPECT_NEAR(dense.x[i], c.minimum[i], 1e-5);
        }
        EXPECT_LE(ol.cycles, 3 * od.cycles + 20);
    }
}

}  // namespace
