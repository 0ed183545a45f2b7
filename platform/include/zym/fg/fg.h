// Bounds smoothing and random metrization of a distance-bounds matrix.
//
// A bounds matrix T is square, n x n: for a pair i < j the upper bound of the pair
// sits above the diagonal at T[i][j] and its lower bound below it at T[j][i]; the
// diagonal is 0. The matrix is expected to be triangle-consistent on entry (as a full
// smoothing pass leaves it). The full operations keep it so; the local ones, for large
// matrices, keep it so in the triangles they name:
//
//  - fg_triangleSmoothBoundsIncremental narrows one pair to [lower, upper] and
//    propagates the change through the triangle inequality to every other pair whose
//    bounds it tightens: the upper bounds stay the shortest-path closure of the upper
//    bounds, the lower bounds the matching closure of the lower bounds. Only the rows
//    that the change can reach are revisited, so a sequence of narrowings costs much
//    less than a full pass each, but still up to O(n^2) each.
//  - fg_narrowPairBounds narrows one pair the same way but tightens only the bounds of
//    every node to the two ends of the pair (the triangles on the pair), O(n).
//  - fg_pickRandomMetricDistances fixes every pair in turn (row by row, i < j) at a
//    distance chosen by a caller's picker inside the pair's current bounds, and narrows
//    the pair to it with full propagation. On return T[i][j] holds the chosen distance
//    of pair (i, j), and the chosen distances satisfy the triangle inequality. The cost
//    grows faster than n^3.
//  - fg_pickRandomPartialMetricDistances is the partial form: the pairs of the first
//    `anchors` rows are fixed in the same order, each narrowed as fg_narrowPairBounds
//    does, which keeps the distances from one anchor consistent with one another and
//    with the earlier anchors; every later pair is picked inside its bounds as the
//    anchors left them and not propagated further. On return T[i][j] holds the chosen
//    distance; the distances satisfy the triangle inequality in every triangle with an
//    anchor corner. O(anchors n^2), in place.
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
void fg_narrowPairBounds(ku_MatrixT<double>* T, int i, int j, double lower, double upper);
void fg_pickRandomMetricDistances(ku_MatrixT<double>* T, fg_DistancePicker picker, void* data);
void fg_pickRandomPartialMetricDistances(ku_MatrixT<double>* T, int anchors, fg_DistancePicker picker, void* data);

#endif
