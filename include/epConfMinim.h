// One conformer of conformational analysis: its minimisation with the poling
// penalty (torsion space, unless "confAnalysis.dbstd" is set or torsion space is of
// no use, then cartesian space), and the acceptance test that decides whether it
// joins the kept conformers: energy strictly below the window's threshold, the
// cis/trans pattern of its stereo double bonds unchanged, an RMS (or pole distance)
// to every kept conformer not below the rejection threshold, and the chirality and
// cis/trans checks of distance geometry. Acceptance with a new lowest energy prunes
// the conformers that fall out of the window.
#ifndef ZYM_EPCONFMINIM_H
#define ZYM_EPCONFMINIM_H

#include "epConfAnal.h"
#include "epFrag.h"
#include "zym/kernel/kuVecT.h"

class db_Geom;

// The geometry always comes back minimised with its energy (J/mol); accepted: it is
// bound to a new kept sub-conformation; stop: too many rejections in a row, or the
// wanted count (the request's maxCount) reached. iterations collects the
// minimisation's iteration count.
void ep_minimizeWithPoling(ep_Frag* model, ep_ConfAnal* request, db_Geom* geom, int iterations, double& energy,
                           short& accepted, short& stop);
void ep_minimizeSubConfWithPoling(db_Geom* geom, ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf,
                                  double& energy, int& iterations);
void ep_acceptSubConfForBestAnalysis(db_Geom* geom, ep_Frag* model, ep_SubFrag* subFrag, ep_Pole* pole,
                                     ep_SubConf* subConf, double window, short& accepted, double& energy);
void ep_recordSubConfCisTransPattern(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);
short ep_tSubConfCisTransPatternChanged(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);
short ep_tTorsionCisTransPatternCompatible(ep_Torsion* torsion, ku_VecT<int>& recorded, ku_VecT<int>& current);
// RMS (internal units) between a's active coordinates and b's saved ones, over the
// heavy atoms and the hydrogens on atoms with a lone pair, after superposition.
double ep_computeSubConfSubConfRMS(ep_SubConf* a, ep_SubConf* b);
// The smallest such RMS to the other sub-conformations, stored in minPoleDist.
void ep_computeSubConfMinRMS(ep_SubFrag* subFrag, ep_SubConf* subConf);
// 1 when, in the active sub-conformation's coordinates, a bond deviates from its
// reference by more than dm_gMaxBondDeviation, an angle (not centred on an atom
// whose smallest ring has fewer than 5 atoms) by more than dm_gMaxAngleDeviation,
// an out-of-plane term by more than dm_gMaxOoplDeviation, or a linear bend (not
// centred on a ring atom) by more than dm_gMaxLinBendDeviation.
short ep_tSubConfDistorted(ep_Frag* model, ep_SubFrag* subFrag, ep_SubConf* subConf);

#endif
