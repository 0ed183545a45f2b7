// Symmetric eigenproblems and least-squares planes.
#ifndef ZYM_KERNEL_KUEIGEN_H
#define ZYM_KERNEL_KUEIGEN_H

#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

// The count leading eigenpairs of the symmetric order x order top-left block of G,
// by decreasing absolute eigenvalue (magnitudes equal to 1e-9 of the largest: the
// positive value first).
// Eigenvector e (unit length) goes to row e of V, its eigenvalue to values[e]; V
// and values grow as needed. Each vector's sign is fixed: its first component of
// magnitude above 1e-8 is positive. count is clipped to order.
//
// Small orders are solved exactly (cyclic Jacobi). Larger ones use block power
// iteration (subspace iteration with Rayleigh-Ritz steps), whose cost per step is
// O(order^2 x block size): it stops when every wanted pair has a residual
// |G v - l v| <= tol x |largest eigenvalue| (tol is clipped to [1e-12, 1e-2]).
// G is only read; an order beyond G's size is "kuMatdBounds1".
void ku_powerMethodForEigenValues(ku_MatrixT<double>& G, int order, int count, double tol, ku_MatrixT<double>& V,
                                  ku_VecT<double>& values);

// Least-squares plane of count points: centre = the centroid, (a, b, c) = the unit
// normal (the axis of smallest spread; sign fixed as above), d = -(a, b, c) . centre,
// so a x + b y + c z + d = 0 on the plane. No points: centre 0, normal (0, 0, 1).
// A null centre is allowed (the centroid is then not written).
void ku_findLeastSquaresPlane(int count, ku_Point** points, ku_Point* centre, double& a, double& b, double& c,
                              double& d);

// All eigenpairs of the symmetric n x n row-major matrix a (cyclic Jacobi; a is not
// changed): values in ascending order, eigenvector m (unit, sign fixed as above) in
// row m of vectors (n x n row-major). Meant for small n.
void ku_symmetricEigen(int n, const double* a, double* values, double* vectors);

#endif
