// The error function of a distance-geometry problem and its pieces: per-dimension
// kernels (squared distance with a floor, its difference vector, the gradient update of
// a pair) chosen once per evaluation for 2, 3 or 4 dimensions, signed chiral volumes,
// the live/dead bookkeeping that keeps distances well inside their bounds out of the
// distance error, and the print of the last value of each term (distance, chiral,
// planar, extra-dimension, pole). Coordinates are dimension-major: coordinate d of
// node i at d x n + i; a node's point is a pointer to its first coordinate with the
// stride n.
#ifndef ZYM_GEDGENERGY_H
#define ZYM_GEDGENERGY_H

#include "geDisgeom.h"
#include "zym/kernel/kuStr.h"

// s = sum over the dimensions of (a - b)^2, at least floor.
typedef double (*ge_DistSqFunc)(const double* a, const double* b, int stride, double floor);
// As above, and delta = a - b; below the floor delta = (sqrt(floor), 0, ...).
typedef double (*ge_DistSqAndDeltaFunc)(const double* a, const double* b, int stride, double* delta,
                                        double floor);
// ga += factor x delta, gb -= factor x delta.
typedef void (*ge_GradFunc)(double* ga, double* gb, int stride, double factor, const double* delta);

// The kernels of 2, 3 or 4 dimensions; any other dimension is a kernel error.
ge_DistSqFunc ge_selectDistSqFuncXXX(int dim);
ge_DistSqAndDeltaFunc ge_selectDistSqAndDeltaFuncXXX(int dim);
ge_GradFunc ge_selectGradFuncXXX(int dim);

// V = (b - a) . ((c - a) x (d - a)) of four 3D points, and of four nodes of a
// dimension-major coordinate array with stride n (first three dimensions).
double ge_computeChiralVolume(const double* a, const double* b, const double* c, const double* d);
double ge_computeChiralVolume(const double* coords, int n, int ia, int ib, int ic, int id);

// Moves every dead distance term back to the live list.
void ge_makeAllDGDistsLive(ge_Disgeom* dg);
// Writes the title and the last value of each term to the standard-error stream.
void ge_printDisgeomEnergies(ku_str title, ge_Disgeom* dg);

#endif
