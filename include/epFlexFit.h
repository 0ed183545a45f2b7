// Flexible fitting: minimises one or two molecules of one force-field model (one
// sub-fragment each) under the constraints that tie them to a pharmacophore map,
// while each molecule's internal energy may rise at most its threshold above the
// energy of its starting geometry. The fit keeps the last point at which no
// molecule had risen more than that and writes it back to the geometries with
// their energies.
//
// The caller builds the model with ep_cFragForFlexibleFit, adds the map's
// constraints (epQuery.h), optionally sets the thresholds, and fits. The reference
// energies stay on the sub-fragments (bestEnergy), the thresholds too
// (energyThreshold, kJ/mol, 0 until set). E is in kJ/mol, the geometries' energies
// in J/mol.
#ifndef ZYM_EPFLEXFIT_H
#define ZYM_EPFLEXFIT_H

#include "epFrag.h"
#include "zym/kernel/kuVecT.h"

class db_Geom;

// Fit of two molecules (geometries in sub-fragment order) or of one. E: the
// internal energy of the last molecule's geometry as written back.
void ep_minimizeDBGeomFlexibleFit(ep_Frag* frag, db_Geom* first, db_Geom* second, double& E);
void ep_minimizeDBGeomFlexibleFit(ep_Frag* frag, db_Geom* geom, double& E);
// The common body: n must be the frag's sub-fragment count, geoms[i] a geometry of
// sub-fragment i's molecule; a sub-fragment may hold at most one sub-conformation
// (which the fit replaces). Geometries with a non-finite point are refused: nothing
// changes and E is 0.
void ep_minimizeDBGeomsFlexibleFit(ep_Frag* frag, int n, ku_VecT<db_Geom*>& geoms, double& E);
// The allowed rise of the geometry's molecule, J/mol (not negative).
void ep_setFragFlexFitMolEnergyThreshold(ep_Frag* frag, db_Geom* geom, double threshold);
// The fit's progress callback: the movement test of ep_minimProgressCallBack, and
// the current point kept as the point to return when every active molecule is
// within its threshold.
int ep_flexFitProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms, double* x);

#endif
