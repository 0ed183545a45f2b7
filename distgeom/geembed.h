// Internal steps of the trial embedding and the error function of a distance-geometry
// problem, for the staged optimisation and the driver beside them.
#ifndef ZYM_DISTGEOM_GEEMBED_H
#define ZYM_DISTGEOM_GEEMBED_H

#include "geDGEnergy.h"
#include "geEmbed.h"
#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuRand.h"
#include "zym/kernel/kuVecT.h"

#include <vector>

// ---- trial embedding --------------------------------------------------------------------

// The embedding generator (seeded by the driver before each try) and the amide one.
ku_rand& ge_embedRand();
ku_rand& ge_peptideRand();

void ge_randomPermutation(int n, ku_VecT<int>& perm);
void ge_permuteBounds(ge_Disgeom* dg, const ku_VecT<int>& perm, ku_MatrixT<double>& T);
void ge_fixPeptideBounds(ge_Disgeom* dg, const ku_VecT<int>& perm, ku_MatrixT<double>& T);
// 1 (cis) or 0 (trans) for an amide kind; a kind outside 0 .. 2 answers 0 without a draw.
int ge_choosePeptideCis(int kind);
void ge_fixPoleDistances(ge_Disgeom* dg, db_Geom* geom, const ku_VecT<int>& perm, ku_MatrixT<double>& T);
// upper - r x (1 - offset) x (upper - lower), r from the embedding generator; data is the problem.
double ge_pickDistanceInBounds(void* data, double lower, double upper, int i, int j);
// Problems up to this many nodes get every pair metrized with full re-smoothing, whose
// cost grows faster than n^3; larger ones are metrized through a few anchor nodes at
// O(n^2) (and their fixed amide and pole distances narrow only the triangles on their
// pairs), leaving the rest of the triangle consistency to the staged optimisation.
constexpr int ge_fullMetrizationNodes = 200;
// A random distance for every pair of the permuted bounds T, through the picker above,
// metrized in full or through anchors by the size of the problem.
void ge_pickTrialDistances(ge_Disgeom* dg, ku_MatrixT<double>& T);
// Answers the sum of the squared distances.
double ge_squareTrialDistances(int n, const ku_VecT<int>& perm, ku_MatrixT<double>& T);
void ge_computeCentreDistances(int n, double sum, const ku_MatrixT<double>& T, ku_VecT<double>& centre);
void ge_buildMetricMatrix(int n, const ku_VecT<double>& centre, ku_MatrixT<double>& T);
void ge_coordinatesFromEigenvectors(ge_Disgeom* dg, int k, const ku_MatrixT<double>& V,
                                    const ku_VecT<double>& values);

// ---- error function ---------------------------------------------------------------------

typedef double (*ge_DistErrorTerm)(ge_Disgeom* dg);

double ge_computeDistErrorDiff(ge_Disgeom* dg);
double ge_computeDistErrorRatio(ge_Disgeom* dg);
double ge_computeChiralVolError(ge_Disgeom* dg);
double ge_computePlanarVolError(ge_Disgeom* dg);
double ge_computeDimError(ge_Disgeom* dg, int fromDim, double weight);
// Pushes the live conformer away from the pole conformers (0 while the pole is idle).
double ge_computePoleError(ge_Disgeom* dg, ge_Pole* pole);
// The total of the terms switched on in the current stage; x and grad hold nCoord
// values (normally the problem's own Coord and Grad).
void ge_computeDisgeomEnergy(ge_Disgeom* dg, int nCoord, int evaluation, double* x, double& E, double* grad,
                             ge_DistErrorTerm distTerm);
// The minimiser's callbacks (ku_energyFn): the total with the ratio or the difference form.
void ge_energyRatioCallback(void* dg, int nCoord, int evaluation, double* x, double& E, double* grad);
void ge_energyDiffCallback(void* dg, int nCoord, int evaluation, double* x, double& E, double* grad);

void ge_updateLiveDGDists(ge_Disgeom* dg);
void ge_setDGDistWeights(ge_Disgeom* dg);

// The distance terms copied side by side for a minimisation run that evaluates them
// many times: the live ones at the front, in list order, then the dead ones, in list
// order. update moves terms between the two as ge_updateLiveDGDists does on the lists,
// into the same orders, without touching the records; store relinks the problem's
// two lists to the orders held and hands back the squared distances measured (before
// anything reads the lists or the run ends).
struct ge_LiveTerm {
    int node1, node2;
    double lower2, upper2, weight, distSq;
    ge_DGDist* record;
};
struct ge_LiveTerms {
    std::vector<ge_LiveTerm> terms;
    size_t live = 0;
    void load(const ge_Disgeom* dg);
    // Every term live and weighted for the current stage (the weights also go to the
    // records), as ge_makeAllDGDistsLive and ge_setDGDistWeights leave them.
    void loadStage(ge_Disgeom* dg);
    // The same from copies in step with the lists (as store leaves them), without
    // walking the lists.
    void restage(ge_Disgeom* dg);
    void update(const ge_Disgeom* dg);
    void store(ge_Disgeom* dg);

private:
    bool changed = false;
    std::vector<ge_LiveTerm> toDead, toLive;
};
// ge_computeDisgeomEnergy with E(dis) over the copied terms, in the ratio or the
// difference form.
void ge_computeDisgeomEnergy(ge_Disgeom* dg, int nCoord, double* x, double& E, double* grad, ge_LiveTerms& live,
                             bool ratio);

#endif

// ---- staged optimisation and repair -----------------------------------------------------

// One stage; `live` holds copies in step with the lists, or with `fresh` nothing yet,
// and is left in step.
void ge_runDGStage(ge_Disgeom* dg, int stage, ge_LiveTerms& live, bool fresh);
// 200 continue, 100 continue (iteration 0 and periodic checks that do not stop), 300 stop.
int ge_stageProgressCallback(void* dg, int iteration, int nCoord, int evaluations, double E, double gradRms,
                             double* x);
void ge_startStageEnergyRatio(ge_Disgeom* dg, int nCoord, double* coords, double* grad, double& E);
void ge_startStageEnergyDiff(ge_Disgeom* dg, int nCoord, double* coords, double* grad, double& E);
short ge_tLastDGStage(ge_Disgeom* dg);
short ge_repairTrialStructure(ge_Disgeom* dg);
short ge_repairCisTrans(ge_Disgeom* dg, ku_VecT<int>& marks, int& counter);
short ge_rotateCisTrans(ge_Disgeom* dg, ge_DGCisTrans* ct, double phi, ku_VecT<int>& marks, int& counter);
short ge_repairChiralVolumes(ge_Disgeom* dg, ku_VecT<int>& marks, int& counter);
short ge_swapChiralSubstituents(ge_Disgeom* dg, ge_DGVol* vol, ku_VecT<int>& marks, int& counter);
// Turns the branch beyond the acyclic bond pivot-moved by R (row-major 3 x 3) about o.
short ge_rotateBranch(ge_Disgeom* dg, int moved, int pivot, const double o[3], const double R[9],
                      ku_VecT<int>& marks, int& counter);
void ge_transformBranch(ge_Disgeom* dg, int node, int pivot, const double o[3], const double R[9],
                        ku_VecT<int>& marks, int counter);
void ge_fixStraightAngles2D(ge_Disgeom* dg);
