// Conformer pooling: gathers the 3D geometries of several source fragments (for
// example one per stereo-isomer) into one target fragment within a total budget
// shared fairly among the sources, deletes the sources, gives every geometry of
// the target its single-point energy (the force-field engine's, J/mol), records
// the target's lowest energy and energy threshold, sorts its geometries by energy
// and, unless switched off ("confGen.removeTopSymDuplicate", the load-time switch
// of dmTopology.h), removes topologically symmetric duplicates (dmTopSym.h).
//
// The sources must be fragments of the target's atoms (points are copied by node
// index). A source stops giving geometries once it has given its quota or the
// target holds the budget's count of conformations (2D layouts included); the test
// comes before each copy, so the budget is never exceeded.
#ifndef DM_CONFPOOL_H
#define DM_CONFPOOL_H

#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

// What pooling computes: dm_GenNoEnergies computes no single-point energies and
// runs no duplicate filter; every other value computes them and runs the filter
// when the switch allows.
enum GenControl { dm_GenEnergiesAndFilter = 0, dm_GenNoEnergies = 3 };

// Pools the geometries of the sources (every object a fragment, none the target,
// none twice) into the target; every source is deleted, given geometries or not,
// and the caller's entries must not be used afterwards. Answers the geometries
// copied less the geometries the duplicate filter deleted (it may also delete
// geometries the target had before).
int dm_collectPooledConfs(db_Frag* target, ku_VecT<db_Obj*>& sources, int maxCount, GenControl control);
// 2D layouts first (in their order), then the other conformations by ascending
// absolute energy (equal energies keep their order). Fewer than two: unchanged.
void dm_sortDBGeomByEnergy(db_Frag* frag);
// Computes the single-point energies, then answers the energy range (highest less
// lowest) of the geometries with none of the 2D, keep and skip marks; 0.0 when
// there is none. Writes no fragment field.
double dm_findFragEngThresh(db_Frag* frag);

// The energy step of pooling: unique names; energies unless control is
// dm_GenNoEnergies; over the unmarked geometries the energies-valid mark, the
// lowest energy, and the threshold, raised to the range when the range exceeds
// it (an unset threshold counts as the fast analysis's default, 83680 J/mol), or
// 1.0 when exactly one geometry counts.
void dm_setFragEnergiesAndThreshold(db_Frag* frag, GenControl control);
// One quota per source: the budget for each when the sources hold no more
// conformations than it, else an even share with one more place at a time, source
// 0 first, until the usable total reaches the budget.
void dm_splitPoolBudget(ku_VecT<int>& quota, ku_VecT<db_Obj*>& sources, int maxCount);
// Comparator of two db_Conf* records by absolute energy for ku_sort: -1, 0, 1.
int dmi_compareConfEnergy(const void* a, const void* b);

#endif
