// Structure checks of a distance-geometry problem: whether the coordinates in Coord
// are an acceptable conformation. Every distance within its bounds up to a tolerance
// (0.4 internal units for fixed and tight distances, capped by maxDistError;
// maxDistError for the others), every chiral centre with the handedness of its volume
// bounds, every cis/trans double bond in its required form, every amide and ester
// bond in the form drawn for it (a separate test), and no significant
// coordinate left beyond the target dimension. Also the largest distance violation,
// the largest extra-dimension coordinate and the signed dihedral of four nodes.
//
// The checks only read the problem; a distorted chiral centre is reported with the
// message "geDistortedChiralCenter" (element symbol, atom number).
#ifndef ZYM_GECHECK_H
#define ZYM_GECHECK_H

#include "geDisgeom.h"

// allDistances 1: dead distance terms are examined too (a final acceptance test);
// 0: only the live ones (the check inside the optimisation).
short ge_tNDStructureOK(ge_Disgeom* dg, short& chiralOK, short& cisTransOK, short& distOK, short& ok2D,
                        db_Geom* geom, short allDistances = 0);
short ge_tNDStructureOK(ge_Disgeom* dg, db_Geom* geom, short allDistances = 0);
void ge_t3DStructureOK(ge_Disgeom* dg, short& chiralOK, short& cisTransOK, short& distOK, db_Geom* geom,
                       short allDistances = 0);
void ge_t2DStructureOK(ge_Disgeom* dg, short& ok2D);
short ge_tVolDistorted(ge_Disgeom* dg, ge_DGVol* vol, db_Geom* geom, short report);
double ge_computeMaxDistError(ge_Disgeom* dg);
double ge_computeMaxDimError(ge_Disgeom* dg);
short ge_tDistancesOK(ge_Disgeom* dg, short allDistances = 0);
short ge_t3DDistancesOK(ge_Disgeom* dg, short allDistances = 0);
short ge_t2DDistancesOK(ge_Disgeom* dg, short allDistances = 0);
short ge_tChiralVolsOK(ge_Disgeom* dg, db_Geom* geom);
short ge_tChiralVolSignOK(ge_Disgeom* dg, ge_DGVol* vol);
short ge_tCisTransOK(ge_Disgeom* dg);
// Every amide and ester bond of the problem in the form drawn for its latest trial
// embedding (a bond not drawn yet passes), read from the coordinates in Coord.
short ge_tPeptideFormsOK(ge_Disgeom* dg);
// Signed dihedral a-b-c-d in radians over the first three coordinates.
double ge_computeDihedral(ge_Disgeom* dg, int a, int b, int c, int d);

#endif
