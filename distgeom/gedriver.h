// Internal steps of the distance-geometry entries, for the tests beside them.
#ifndef ZYM_DISTGEOM_GEDRIVER_H
#define ZYM_DISTGEOM_GEDRIVER_H

#include "geDriver.h"

// Loads the stage tables of a 2D or 3D problem into its DGParam and DGWeight; any
// other dimension is the kernel error "ge_loadDGParameters: bad dimensionality".
void ge_loadDGParameters(ge_Disgeom* dg, int targetDim);
// Both limits in geometry units, stored / 100.
void ge_setDisgeomErrors(ge_Disgeom* dg, double maxDistError, double maxDimError);
// 1 for a hydrogen that the ring geometry of its atom fixes (left out of the problem).
short ge_tRemovableHydrogen(db_Atom* atom);
// Sets `nodes` on the atoms of frag that carry `atoms` and are no removable hydrogen;
// clears it everywhere else.
void ge_selectDGNodes(db_Frag* frag, db_UBit atoms, db_UBit nodes);
// 1 when more than half of the undistorted chiral centres have the wrong sign.
short ge_tMirrorTrial(ge_Disgeom* dg, db_Geom* geom);
// Negates coordinate 0 of every node.
void ge_mirrorTrial(ge_Disgeom* dg, db_Geom* geom);
// Sorts the first count geometries of the fragment's list by their largest distance
// violation, the best first.
void ge_sortNewGeoms(ge_Disgeom* dg, db_Frag* frag, int count);
// Deletes a geometry of the problem's fragment, its pole conformer first.
void ge_dkDisgeomDBGeom(ge_Disgeom* dg, db_Geom*& geom);
// Console handlers of the smoothing: the error is reported (the fatal one sends
// "geInfFatalBoundsError" first).
void ge_boundsErrorHandler(const char* text);
void ge_fatalBoundsErrorHandler(const char* text);

#endif
