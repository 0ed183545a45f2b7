// Kernel minimisers: conjugate gradient, quasi-Newton (BFGS, with a dense inverse Hessian
// or in limited-memory form) and a downhill simplex.
//
// All of them share one callback protocol.
//
// Energy callback: energy(ctx, n, evaluation, x, E, g) must set E to the function value
// at x and, for the gradient minimisers, write the gradient into g. `evaluation` is the
// 0-based number of this call within the run. x and g are always the caller's own arrays
// (the ones handed to the minimiser): every trial point is written into x before the
// call and the gradient is read from g after it, so a callback may ignore its array
// arguments and work on the arrays it owns. A non-finite E (NaN, infinity) is taken as
// a failed trial: the step is shortened, never accepted.
//
// Progress callback: progress(ctx, iteration, n, evaluations, E, gradRms, x) is called
// once per cycle, before the cycle's step, with the cycle number (0 for the first cycle,
// see ku_tFirstMinimizationIteration), the number of energy calls so far, the energy at
// the current point, the gradient RMS there (the simplex passes the spread of its vertex
// energies) and x holding the current point. Answers:
//   ku_minimContinue (200)  go on;
//   ku_minimRefresh  (100)  go on; the callback may have changed the function (weights,
//                           pair lists): the minimiser evaluates again at the current
//                           point and restarts its search direction (the simplex
//                           evaluates all its vertices again);
//   ku_minimStop     (300)  end the run at the current point.
// Any other answer counts as 200.
//
// Cycles: in, the most cycles allowed; out, the cycles run (each cycle is one line search
// or one simplex move; a stop answered at cycle k leaves cycles = k).
//
// On return x holds the final (best) point and the last energy call was made there, so
// the caller's term caches and g describe the returned point.
//
// Trailing outputs of every minimiser:
//   energyOut     final energy;
//   gradOut       final gradient RMS, sqrt(sum g_i^2 / n) (simplex: vertex energy spread);
//   statusOut     ku_minimStatus;
//   nEvalOut      number of energy calls made.
//
// Reporting switch and period (`a`, `b`) are accepted for interface compatibility and
// ignored: the minimisers print nothing.
//
// Convergence: the gradient RMS at the current point is at most gradTol, or two
// consecutive accepted steps each lowered the energy by no more than tol (absolute);
// the simplex stops when the spread of its vertex energies is at most tol.
//
// Storage: one scratch buffer sized once per call; nothing is allocated per cycle. The
// dense quasi-Newton method also works in the caller's n*n matrix; the limited-memory
// one needs only (3 + 2 ku_lbfgsPairs) n doubles of its own.
#ifndef ZYM_KERNEL_KUMINIM_H
#define ZYM_KERNEL_KUMINIM_H

typedef void (*ku_energyFn)(void* ctx, int n, int evaluation, double* x, double& E, double* g);
typedef int (*ku_progressFn)(void* ctx, int iteration, int n, int evaluations, double E,
                             double gradRms, double* x);

// Progress answers.
enum { ku_minimRefresh = 100, ku_minimContinue = 200, ku_minimStop = 300 };

// Status codes handed back in statusOut.
enum ku_minimStatus {
    ku_minimConverged = 0,          // a convergence test passed
    ku_minimCyclesExhausted = 1,    // the cycle budget ran out first
    ku_minimStoppedByCallback = 2,  // the progress callback answered 300
    ku_minimLineSearchFailed = 3,   // no lower energy along the steepest descent
    ku_minimBadStart = 4            // the energy at the starting point is not finite
};

// 1 for the first cycle of a run (iteration 0), else 0.
inline short ku_tFirstMinimizationIteration(int iteration) { return iteration == 0 ? 1 : 0; }

// Nonlinear conjugate gradient (Polak-Ribiere with non-negative beta), restarted along
// the steepest descent every n cycles, when the direction is not downhill, after a
// refresh answer and after a failed line search. Strong-Wolfe line search.
// step: the largest coordinate change of the first trial of each line search (the
// bracketing phase may go further). flag: reserved, pass 0.
void ku_conjugateGradient(void* ctx, ku_energyFn energy, ku_progressFn progress, short a, int b,
                          double tol, double gradTol, double step, short flag, int& cycles, int n,
                          double* x, double* g, double& energyOut, double& gradOut, int& statusOut,
                          int& nEvalOut);

// Quasi-Newton with the BFGS update of the inverse Hessian, kept in the caller's n*n
// array `hessian` (row-major, symmetric). resetHessian 1: start from the identity (scaled
// after the first step); 0: start from the array's content, e.g. the matrix a previous
// run left there. A matrix that gives no downhill direction is reset to the identity.
// step: as for ku_conjugateGradient; the natural step 1 is tried first when it fits.
void ku_quasiNewton(void* ctx, ku_energyFn energy, ku_progressFn progress, short a, int b, double tol,
                    double gradTol, double step, int& cycles, int n, double* x, double* g,
                    double* hessian, short resetHessian, double& energyOut, double& gradOut,
                    int& statusOut, int& nEvalOut);

// Curvature pairs kept by the limited-memory quasi-Newton method.
enum { ku_lbfgsPairs = 10 };

// Quasi-Newton in limited-memory form (L-BFGS, two-loop recursion over the last
// ku_lbfgsPairs curvature pairs, the initial matrix scaled by s'y / y'y of the newest
// pair): the same line search, convergence tests, answers and guarantees as
// ku_quasiNewton started with resetHessian 1, at O(n) storage and O(n) work a cycle
// instead of O(n^2), for large problems. The pairs are dropped when a direction is not
// downhill and after a failed line search.
void ku_limitedMemoryQuasiNewton(void* ctx, ku_energyFn energy, ku_progressFn progress, double tol,
                                 double gradTol, double step, int& cycles, int n, double* x, double* g,
                                 double& energyOut, double& gradOut, int& statusOut, int& nEvalOut);

// Downhill simplex (Nelder-Mead; beyond two variables the expansion, contraction and
// shrink factors are scaled with n: 1 + 2/n, 3/4 - 1/(2n), 1 - 1/n).
// The start simplex is x and x + step * e_i. It needs no
// gradient, but g must still be an array of n doubles for the energy callback to fill.
// Converged when the spread (highest - lowest) of the vertex energies is at most tol.
// Before each progress call x holds the best vertex (the last energy call may have been
// at another vertex); on return x holds the best vertex and was evaluated last.
void ku_simplexMinimize(void* ctx, ku_energyFn energy, ku_progressFn progress, short a, int b,
                        double tol, double step, int& cycles, int n, double* x, double* g,
                        double& energyOut, double& gradOut, int& statusOut, int& nEvalOut);

#endif
