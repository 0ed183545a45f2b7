// Topological-symmetry duplicate filter: deletes every 3D geometry of a fragment
// that can be superposed, under some topological symmetry of its atoms, on a
// geometry kept before it within an RMS tolerance.
//
// The filter builds the fragment's exchange molecule for the topological-symmetry
// layer (zym/topsym/topsym.h: one atom per node in node order, coordinates in the
// internal unit, data-model picometres / 100; bond kinds 0 single, 1 aromatic,
// 2 double, 4 triple, 5 long and ionic), walks the conformations with the
// keep-marked ones first and each group in the fragment's order, and judges each
// 3D geometry against the geometries kept so far: the earlier of two duplicates
// survives, and a keep-marked geometry is never deleted. 2D layouts are ignored.
//
// Tolerances (internal unit): tolA is "confGen.topSymRmsTol" when that exceeds
// 1e-5, else 0.1 + "confGen.topSymRmsScalingConst" x sqrt(1 + b), with b the
// fragment's non-terminal single bonds; tolB is 10000 with the fixed tolerance,
// else 2 tolA. A best-mapping RMS below tolA and below tolB / sqrt(m) (m fitted
// atoms) is a duplicate at once; otherwise the mapped atoms are checked one by
// one: any atom further than tolB from its partner makes the geometries differ,
// else the RMS of the per-atom deviations decides against tolA.
//
// Settings, read when the library is loaded (dm_topSymSettings):
// "confGen.topSymHeavyAtomOnly" (fit only non-hydrogen atoms), "confGen.topSymRmsTol",
// "confGen.topSymRmsScalingConst" and "confGen.topSymMaxSymMappings" (cap on the
// symmetry mappings tried; a search cut short by it sends "TooManyTopSymMappings",
// class 4, project 15, with the cap).
#ifndef DM_TOPSYM_H
#define DM_TOPSYM_H

#include "zym/db/db.h"

// The load-time snapshot of the filter's settings; tests and callers may change it.
struct dm_TopSymSettings {
    short heavyAtomOnly;
    double rmsTol;
    double rmsScalingConst;
    int maxSymMappings;
};
dm_TopSymSettings& dm_topSymSettings();

// Deletes the duplicate 3D geometries and sets removed to their number; answers 1.
// With fewer than two 3D geometries nothing is built and removed keeps its value.
// When the fit cannot be set up, "Error in TopSym initialization \n" goes to the
// standard-error stream and nothing is deleted (removed 0).
int dm_removeDuplicateOfTopologicalSymmetry(db_Frag* frag, int& removed);
// Builds the fragment's exchange molecule (coordinates of its first 3D geometry,
// or of its only conformation) and stores its handle through mol; answers 1. The
// caller deletes it with sa_mol_delete. A node that is not an atom is an assertion.
int db_frag_to_mol(db_Frag* frag, int** mol);
// The bonds of code exactly 100 whose two atoms each have more than one bond.
int dm_sFragNonTerminalSingleBond(db_Frag* frag);
// The filter's tolerances for the fragment (internal unit).
void dmi_topSymTolerances(db_Frag* frag, double& tolA, double& tolB);

#endif
