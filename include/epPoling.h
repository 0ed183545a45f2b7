// Poling of conformational analysis: the pole of a sub-fragment and the penalty that
// pushes a conformer being minimised away from the conformers already kept.
//
// The pole holds feature nodes of the molecule (hydrogen-bond acceptor and donor
// atoms with a point projected 2.0 internal units from each, centroids of
// hydrophobic groups, or every heavy atom when fewer than two such features exist)
// and a set of pole distances between pairs of them, drawn with a fixed seed and
// leaving out pairs joined by a rigid path. Every sub-conformation records its own
// values of the pole distances; the pole distance of two conformers is the RMS of
// the differences of those values. The penalty w / d^p over the conformers of a
// sub-conformation's pole memory is added by the energy sums; the memory (the
// nearest tenth of the kept conformers, at least one, plus those nearer than
// minRmsPoleConfs) is refreshed by the minimiser's progress callback.
//
// A pole build also takes a snapshot of the analysis settings into module values
// (below), shared by every model: calls must not overlap. The pole owns a private
// data-model fragment holding one marker per projected point or centroid; it is
// deleted with the pole.
#ifndef ZYM_EPPOLING_H
#define ZYM_EPPOLING_H

#include "epFrag.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Frag;

// The pole of the model's first sub-fragment, which must belong to the fragment.
ep_Pole* ep_buildSubFragPole(db_Frag* frag, db_UBit atoms, ep_Frag* model);

// Whether the energy sums add the sub-fragment's poling penalty: it has a pole with
// at least one pole distance that is not disabled.
inline short ep_tSubFragPoleActive(const ep_SubFrag* s)
{
    return s && s->Pole && s->Pole->PoleDist.count > 0 && !ep_tPoleDisabled(s->Pole) ? 1 : 0;
}

// Feature collectors: each appends feature nodes to the vector and counts them.
// An acceptor or donor gives its atom node and its projected point (two entries);
// a hydrophobe whose atoms are all new and in the subset gives its centroid.
void ep_addAcceptorPoleFeatures(db_Frag* frag, db_UBit atoms, db_Frag* points, ep_Frag* model, db_UBit done,
                                int& count, ku_VecT<ep_Node*>& nodes);
void ep_addDonorPoleFeatures(db_Frag* frag, db_UBit atoms, db_Frag* points, ep_Frag* model, db_UBit done, int& count,
                             ku_VecT<ep_Node*>& nodes);
void ep_addHphobePoleFeatures(db_Frag* frag, db_UBit atoms, db_Frag* points, ep_Frag* model, db_UBit done,
                              int& count, ku_VecT<ep_Node*>& nodes);
// The fallback: every heavy atom of the subset, written from position 0 (count
// restarts at 0).
void ep_addHeavyAtomPoleFeatures(db_Frag* frag, db_UBit atoms, ep_Frag* model, int& count,
                                 ku_VecT<ep_Node*>& nodes);
// Attaches the count nodes to the pole and draws its pole distances (seed 220864,
// "confAnalysis.best.max.poleDist.per.feature" picks per feature).
void ep_choosePoleDists(ep_Frag* model, ep_Pole* pole, int& count, ku_VecT<ep_Node*>& nodes);
// 1 when some atom of one feature and some atom of the other are joined by a rigid
// shortest path (or when a feature has no atom).
short ep_tPoleNodePairRigid(ep_Node* a, ep_Node* b);
// The atoms that define a feature node: an atom node its atom; a centroid the atoms
// of its parents; a projected donor point its parents 0 and 1; any other derived
// point its parent 0.
void ep_gPoleNodeDBAtoms(ep_Node* node, ku_VecT<db_Atom*>& atoms, int& count);

// The current pole distances of an active sub-conformation into its PoleDist.
void ep_recordSubConfPoleDists(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf, ep_Pole* pole);
// Room for the pole's distances in PoleDist and PoleGradFactor (max(8, 2 n) when n
// exceeds the capacity - 1).
void ep_growSubConfPoleArrays(ep_Pole* pole, ep_SubConf* subConf);
// The poling penalty in kJ/mol over the sub-conformation's pole memory; adds its
// gradient. 0 when the pole is disabled, has no distances or the memory is empty.
double ep_computeSubConfPoleEnergyAndGradient(ep_Pole* pole, ep_SubConf* subConf, double* crd, double* grad);
// Refills the pole memory of every active sub-conformation; answers the smallest
// pole distance met (the largest double when none).
double ep_updateFragPoleMemory(ep_Frag* model);
void ep_clearSubConfPoleMemory(ep_SubConf* subConf);
// The pole distance of two conformers (0.0 without pole distances).
double ep_computeSubConfSubConfPoleDist(ep_SubFrag* subFrag, ep_SubConf* a, ep_SubConf* b);
// The smallest pole distance from the sub-conformation to the other ones (the
// largest double without pole distances or others). With stopBelow, the search ends
// at the first distance below it, which it answers: a caller that only asks whether
// some conformer lies closer than stopBelow pays for no more comparisons. Either
// way a comparison stops as soon as its partial sum shows it cannot be the smallest.
double ep_computeSubConfMinPoleDist(ep_SubFrag* subFrag, ep_SubConf* subConf, double stopBelow = -1.0);
// The adaptive pole weight of a conformer about to be minimised: the base weight
// setting until the sub-fragment holds the conformer count for pole proximity and
// the lookback finds that many recent conformers with a mean pole distance; then
// the pole-proximity energy times the rejection threshold to the pole power (one
// pole conformer at the rejection distance costs the pole-proximity energy). Never
// below the minimum pole weight.
void ep_updatePoleWeight(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf, ep_Pole* pole);

// Other choices and measures of poling, unused by the analysis itself.
// Every pair of the count features that is not rigid becomes a pole distance (two
// features at least).
void ep_chooseAllPoleDists(ep_Frag* model, ep_Pole* pole, int& count, ku_VecT<ep_Node*>& nodes);
// Adds the centroid of the count features as one more node (on a new marker of the
// pole's point fragment, count grows by 1), pairs every feature with it and attaches
// the features and the centroid to the pole's nodes.
void ep_chooseCentroidPoleDists(ep_Frag* model, ep_Pole* pole, int& count, ku_VecT<ep_Node*>& nodes);
// Appends the nodes of the subset atoms without the done bit (setting it): first the
// N, O, P and S atoms, then the heavy atoms with exactly one heavy neighbour.
void ep_addPolarAndEndAtomPoleFeatures(db_Frag* frag, db_UBit atoms, ep_Frag* model, db_UBit done, int& count,
                                       ku_VecT<ep_Node*>& nodes);
// 1 when no pole-memory entry of the sub-conformation lies nearer than dist.
short ep_tSubConfPoleMemoryNotCloser(ep_SubFrag* subFrag, ep_SubConf* subConf, double dist);
// The mean pole distance over all pairs of the sub-fragment's conformers (0.0 with
// fewer than two).
double ep_computeSubFragMeanPoleDist(ep_SubFrag* subFrag);
// "confAnalysis.best.min.rms.for.good.conf" x that mean, within [0.75, 1.4].
double ep_computeSubFragGoodConfRMS(ep_SubFrag* subFrag);
// Orders the sub-conformation list by decreasing minPoleDist (with a pole and two
// conformers at least).
void ep_sortSubFragSubConfsByMinPoleDist(ep_SubFrag* subFrag);

// Module values of the last pole build (internal length units, kJ/mol). Before the
// first build: 10.0, 30.0, 0.4, 5, 10, 3 and off.
double ep_gMinPoleWeight();
double ep_gPoleProximityEnergy();
// "confAnalysis.best.min.rms.for.conf.rejection" / 100.
double ep_gConfRejectionRms();
double ep_gPoleLookback();
double ep_gConfCountForPoleProximity();
int ep_gPoleDistsPerFeature();
short ep_gNoPoling();
// The RMS (or pole distance) below which a conformer is too close to a kept one:
// sqrt(non-terminal single bonds + 1) x "confGen.topSymRmsScalingConst" + 0.1, or
// the conformer-rejection RMS when the pole has six or more pole distances.
double ep_gRejectionRmsThreshold();

#endif
