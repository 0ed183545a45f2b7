// One conformer of conformational analysis: its minimisation with the poling
// penalty (torsion space, unless "confAnalysis.dbstd" is set or torsion space is of
// no use, then cartesian space), and the acceptance test that decides whether it
// joins the kept conformers: energy strictly below the window's threshold, the
// cis/trans pattern of its stereo double bonds unchanged, an RMS (or pole distance)
// to every kept conformer not below the rejection threshold, the chirality and
// cis/trans checks of distance geometry, and the drawn stereochemistry read from
// the written coordinates with a margin (ep_tDBGeomDrawnStereoClear). Acceptance
// with a new lowest energy prunes the conformers that fall out of the window.
#ifndef ZYM_EPCONFMINIM_H
#define ZYM_EPCONFMINIM_H

#include "epConfAnal.h"
#include "epFrag.h"
#include "zym/kernel/kuVecT.h"

class db_Geom;
struct ge_Disgeom;

// The geometry always comes back minimised with its energy (J/mol); a conformer the
// poling penalty left outside the energy window is relaxed without the penalty and
// tested once more before it counts as a rejection; accepted: it is
// bound to a new kept sub-conformation; stop: too many rejections in a row, or the
// wanted count (the request's maxCount) reached. iterations collects the
// minimisation's iteration count.
void ep_minimizeWithPoling(ep_Frag* model, ep_ConfAnal* request, db_Geom* geom, int iterations, double& energy,
                           short& accepted, short& stop);
void ep_minimizeSubConfWithPoling(db_Geom* geom, ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf,
                                  double& energy, int& iterations);
// The cartesian phase again on the active sub-conformation, from where it stands,
// without the poling penalty, and the same write-back to the geometry; the pole's
// disabled flag is left as it was. ep_minimizeWithPoling gives a conformer that the
// penalty pushed out of the energy window this second chance before it is rejected.
void ep_relaxSubConfWithoutPoling(db_Geom* geom, ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf,
                                  int& iterations);
void ep_acceptSubConfForBestAnalysis(db_Geom* geom, ep_Frag* model, ep_SubFrag* subFrag, ep_Pole* pole,
                                     ep_SubConf* subConf, double window, short& accepted, double& energy);
void ep_recordSubConfCisTransPattern(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);
short ep_tSubConfCisTransPatternChanged(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);
short ep_tTorsionCisTransPatternCompatible(ep_Torsion* torsion, ku_VecT<int>& recorded, ku_VecT<int>& current);
// RMS (internal units) between a's active coordinates and b's saved ones, over the
// heavy atoms and the hydrogens on atoms with a lone pair, after superposition.
double ep_computeSubConfSubConfRMS(ep_SubConf* a, ep_SubConf* b);
// The smallest such RMS to the other sub-conformations, stored in minPoleDist. With
// stopBelow, the search ends at the first RMS below it, which is stored.
void ep_computeSubConfMinRMS(ep_SubFrag* subFrag, ep_SubConf* subConf, double stopBelow = -1.0);
// 1 when, in the active sub-conformation's coordinates, a bond deviates from its
// reference by more than dm_gMaxBondDeviation, an angle (not centred on an atom
// whose smallest ring has fewer than 5 atoms) by more than dm_gMaxAngleDeviation,
// an out-of-plane term by more than dm_gMaxOoplDeviation, or a linear bend (not
// centred on a ring atom) by more than dm_gMaxLinBendDeviation.
short ep_tSubConfDistorted(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);
// 1 when the geometry shows every chiral centre and cis/trans double bond that the
// distance-geometry problem requires with the required configuration, clear enough
// to be read back: for a centre, the volume spanned by its bond directions (unit
// vectors) has the required sign and at least a fifth of its tetrahedral size, also
// when its hydrogen is left out (a reader of heavy atoms alone sees the rest); for a
// double bond, its substituents' dihedral lies within 60 degrees of cis or of trans
// as required.
short ep_tDBGeomDrawnStereoClear(ge_Disgeom* dg, db_Geom* geom);

// The cis rule of one dihedral phi in [0, 2 pi): 1 when phi < pi/2 or phi > 3 pi/2
// (so an undefined dihedral, 999.0, counts as cis).
short ep_tDihedCis(double phi);
// 1 when the class of phi differs from the recorded one (1 cis, 0 trans).
short ep_tDihedCisTransChanged(double phi, int recorded);

// Minimiser callbacks of the analysis that the run does not use. The first answers
// 300 (stop) once the energy of the model's first active sub-conformation is below
// its sub-fragment's energyThreshold, otherwise what ep_minimProgressCallBack
// answers; the other two are ep_torEnergyAndGradientCallBack and
// ep_minimProgressCallBack under the analysis's names.
int ep_confAnalWindowProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms,
                                      double* x);
void ep_confAnalTorEnergyAndGradientCallBack(void* frag, int n, int evaluation, double* x, double& E, double* g);
int ep_confAnalProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms, double* x);

#endif
