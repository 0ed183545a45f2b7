// Bounds smoothing and random metrization of a distance-bounds matrix.
//
// A bounds matrix T is square, n x n: for a pair i < j the upper bound of the pair
// sits above the diagonal at T[i][j] and its lower bound below it at T[j][i]; the
// diagonal is 0. The matrix is expected to be triangle-consistent on entry (as a full
// smoothing pass leaves it), and these operations keep it so:
//
//  - fg_triangleSmoothBoundsIncremental narrows one pair to [lower, upper] and
//    propagates the change through the triangle inequality to every other pair whose
//    bounds it tightens: the upper bounds stay the shortest-path closure of the upper
//    bounds, the lower bounds the matching closure of the lower bounds. Only the rows
//    that the change can reach are revisited, so a sequence of narrowings costs much
//    less than a full pass each.
//  - fg_pickRandomMetricDistances fixes every pair in turn (row by row, i < j) at a
//    distance chosen by a caller's picker inside the pair's current bounds, and narrows
//    the pair to it. On return T[i][j] holds the chosen distance of pair (i, j), and the
//    chosen distances satisfy the triangle inequality.
//
// A picker answer outside the current bounds is moved to the nearer bound.
#ifndef ZYM_FG_FG_H
#define ZYM_FG_FG_H

#include "zym/kernel/kuMatrixT.h"

// A view of a bounds matrix stored row-major with `stride` doubles a row: up(a, b) and
// lo(a, b) answer the upper and lower bound of the pair {a, b} in either order.
struct fg_BoundsView {
    double* d;
    long stride;
    double& up(int a, int b) const { return a < b ? d[a * stride + b] : d[b * stride + a]; }
    double& lo(int a, int b) const { return a < b ? d[b * stride + a] : d[a * stride + b]; }
};

// The caller's choice of a distance for pair (i, j) with current bounds [lower, upper].
typedef double (*fg_DistancePicker)(void* data, double lower, double upper, int i, int j);

void fg_triangleSmoothBoundsIncremental(ku_MatrixT<double>* T, int i, int j, double lower, double upper);
void fg_pickRandomMetricDistances(ku_MatrixT<double>* T, fg_DistancePicker picker, void* data);

#endif
