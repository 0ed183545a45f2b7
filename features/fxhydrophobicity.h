// Surface and atom hydrophobicity, inside the feature-mapping subsystem: the
// unit-sphere grid, the surface volume of a geometry, the accessible grid points
// of an atom and the per-atom hydrophobicity values the hydrophobe cursor sums.
//
// Also the reset of the cached hydrophobe limits, for the subsystem's tests.
#ifndef ZYM_FEATURES_FXHYDROPHOBICITY_H
#define ZYM_FEATURES_FXHYDROPHOBICITY_H

#include "fxFltArray.h"
#include "fxGeomvol.h"
#include "fxGrid.h"
#include "zym/db/db.h"

// The shared 38-point grid, built on the first call and kept for the process.
fx_Grid* fx_gDefaultGrid();
// A new 38-point unit-sphere grid (the caller owns it; fx_purgeGrid frees it).
fx_Grid* fx_makeUnitSphereGrid();
// The surface volume of the geometry's fragment; null for a null geometry.
fx_Geomvol* fx_buildGeomvol(db_Geom* geom);
// Detaches and kills every fx_Atom, the atom index and the volume.
void fx_purgeGeomvol(fx_Geomvol* volume);
// The number of grid directions along which the atom's surface is not buried.
double fx_sAtomAccessiblePoints(fx_Geomvol* volume, db_Geom* geom, db_Atom* atom, fx_Grid* grid);
// The number of bonded atoms whose atomic number is above 1.
int fx_sAtomHeavyNeighbors(db_Atom* atom);
// Fills values (one per node index of frag) with the atoms' hydrophobicities.
// volume must be the one built from geom when geom is given; tableOnly non-zero
// uses the heavy-neighbour table even with a geometry.
void fx_calcAtomHydrophobicity(db_Frag* frag, db_Geom* geom, fx_Geomvol* volume, fx_Grid* grid, fx_FltArray* values,
                               short tableOnly);

// Forgets the cached chain, ring and group limits, so the next use reads them again.
void fx_forgetHydrophobeLimits();

#endif
