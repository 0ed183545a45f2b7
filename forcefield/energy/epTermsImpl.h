// The term kernels with a switch for the gradient, so that the energy-only sums and
// the gradient sums run one piece of code per term kind and always agree; and the
// node lookup the point and constraint builders share.
#ifndef ZYM_FORCEFIELD_ENERGY_EPTERMSIMPL_H
#define ZYM_FORCEFIELD_ENERGY_EPTERMSIMPL_H

#include "ep.h"

namespace epi {

double bondKernel(double* crdL, double* gradL, double* crdR, double* gradR, ep_Bond* bond, bool withGrad);
double angleKernel(const double* d1, double l1, const double* d2, double l2, double* gL, double* gC, double* gR,
                   ep_Angle* angle, bool withGrad);
double torsionKernel(double* grad, ep_Torsion* torsion, ep_Dihed* dihed, bool withGrad);
// The central vector and dihedral normals of a cumulene torsion from the cached bond
// vectors of its chain and its outer bonds.
void refreshCumuleneTorsion(ep_CumuleneTorsion* torsion);
double ooplKernel(const double* u, double lu, const double* v, const double* w, const double* n, double ln,
                  double* gU, double* gC, double* gV, double* gW, ep_Oopl* oopl, bool withGrad);
double linBendKernel(const double* d1, double l1, const double* d2, double l2, double* gL, double* gC, double* gR,
                     ep_LinBend* linBend, bool withGrad);
// The force-field node of a data-model node, searched through the frag's
// sub-fragments in index order (null when none); subFrag receives its sub-fragment.
ep_Node* findFragNode(ep_Frag* frag, db_Node* node, ep_SubFrag** subFrag);

double volumeNodeKernel(double* crd, double* grad, ep_Node* node, double cx, double cy, double cz, double radius,
                        double radius2, double k, bool withGrad);

}  // namespace epi

#endif
