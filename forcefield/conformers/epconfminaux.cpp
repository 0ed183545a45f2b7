// Minimiser callbacks and one-dihedral cis/trans tests of conformational analysis
// beyond those the run uses: a progress callback that stops as soon as the conformer
// is inside the energy window, the analysis's own names for the torsion-space energy
// and progress callbacks, and the cis rule of one dihedral.
#include "ep.h"
#include "epConfMinim.h"
#include "zym/kernel/kuMinim.h"

namespace {

constexpr double halfPi = 1.5707963267948966;
constexpr double threeHalfPi = 4.71238898038469;

}  // namespace

short ep_tDihedCis(double phi) { return phi < halfPi || phi > threeHalfPi ? 1 : 0; }

short ep_tDihedCisTransChanged(double phi, int recorded) { return ep_tDihedCis(phi) != (recorded == 1) ? 1 : 0; }

int ep_confAnalWindowProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms,
                                      double* x)
{
    ep_Frag* model = static_cast<ep_Frag*>(frag);
    EP_ASSERT(model && model->ActiveSubConf.count > 0);
    ep_SubConf* c = model->ActiveSubConf.at(model->ActiveSubConf.lower);
    EP_ASSERT(c->subFrag);
    if (c->energy < c->subFrag->energyThreshold) return ku_minimStop;
    return ep_minimProgressCallBack(frag, cycle, n, evaluations, E, gradRms, x);
}

void ep_confAnalTorEnergyAndGradientCallBack(void* frag, int n, int evaluation, double* x, double& E, double* g)
{
    ep_torEnergyAndGradientCallBack(frag, n, evaluation, x, E, g);
}

int ep_confAnalProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms, double* x)
{
    return ep_minimProgressCallBack(frag, cycle, n, evaluations, E, gradRms, x);
}
