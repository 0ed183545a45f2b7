// The entries of distance-geometry embedding. ge_buildDisgeom turns a fragment into a
// distance-geometry problem: it picks the atoms that become nodes (hydrogens that ring
// geometry fixes are left out), builds the distance bounds with a three-level
// fallback (full topology with ring templates, cis/trans and chair bounds; then
// without cis/trans and chair bounds; then bonds and angles only), smooths them and
// adds the chiral and planar volume terms, the distance terms and, on request, a pole
// that pushes new embeddings away from the stored geometries. ge_embedDBGeom embeds
// one new conformation into a geometry by repeated tries (trial embedding, staged
// optimisation, structure checks). The conversions build a problem of their own, add
// or fill geometries and destroy it again.
//
// Lengths: the problem works in internal units; geometries hold 100 times that, and
// the error limits the callers pass are in geometry units. Messages go to the
// subsystem's channel: "geInfUnknownSymmetries", "geInfMappedSymmetries",
// "geInfFatalBoundsError". Programming errors (null arguments, non-positive errors,
// size mismatches) are kernel assertions. The generators, the amide seed counter and
// the kernel's handler stack are process-wide: calls must not overlap.
#ifndef ZYM_GEDRIVER_H
#define ZYM_GEDRIVER_H

#include "geDisgeom.h"
#include "zym/kernel/kuStr.h"

// A new problem for the atoms of frag that carry the bit `atoms`, or null (unusable
// fragment, no node, bounds that cannot be smoothed). targetDim 2 or 3. A non-zero
// `nodes` bit is left set on exactly the atoms that became nodes.
ge_Disgeom* ge_buildDisgeom(db_Frag* frag, db_UBit atoms, short makePole, double maxDistError, double maxDimError,
                            int targetDim, db_UBit nodes);

// Embeds one conformation into geom, a geometry of the problem's fragment. Each try
// seeds the embedding generator with seed + 100 x (try number). On return maxTrys is
// the number of tries used and the four flags are those of the last try, checked with
// every distance term.
void ge_embedDBGeom(ge_Disgeom* dg, int seed, db_Geom* geom, int geomNo, int& maxTrys, double maxDistError,
                    double maxDimError, short& chiralOK, short& cisTransOK, short& distOK, short& ok2D);

// Coord into the geometry (x 100; unused dimensions 0) and back (/ 100).
void ge_writeDisgeomToDBGeom(ge_Disgeom* dg, db_Geom* geom);
void ge_writeDBGeomToDisgeom(db_Geom* geom, ge_Disgeom* dg);

// Adds up to nRequired new geometries at the head of the fragment's list, sorted by
// their largest distance violation; nRequired becomes the number added.
void ge_2DToNDConversion(db_Frag* frag, db_UBit atoms, short makePole, int targetDim, int seed, double maxDistError,
                         double maxDimError, int& nRequired);
// The same, then the hydrogens of each new geometry re-placed.
void ge_2DToNDConversionNoHydrogens(db_Frag* frag, db_UBit atoms, short makePole, int targetDim, int seed,
                                    double maxDistError, double maxDimError, int& nRequired);
// Fills one given geometry of frag; ok 1 when every check passed.
void ge_2DToNDConversion(db_Frag* frag, db_Geom* geom, db_UBit atoms, short makePole, int targetDim, int seed,
                         double& maxDistError, double& maxDimError, short& ok);
void ge_2DToNDConversionNoHydrogens(db_Frag* frag, db_Geom* geom, db_UBit atoms, short makePole, int targetDim,
                                    int seed, double& maxDistError, double& maxDimError, short& ok);
// One geometry, 2D when dim is exactly "2", 3D otherwise; without an atom bit every
// atom takes part. The third double is not read.
void ge_2DToNDGeometry(ku_str dim, db_Frag* frag, db_Geom* geom, db_UBit atoms, int seed, double& maxDistError,
                       double& unused, double& maxDimError, short& ok);
void ge_2DToNDGeometry(ku_str dim, db_Frag* frag, db_Geom* geom, int seed, double& maxDistError, double& unused,
                       double& maxDimError, short& ok);
// Kept for old callers: always stops with a kernel error.
db_Geom* ge_2DTo3DGeometry(db_Frag* frag, short makePole, double maxDistError, int seed, double& a, double& b,
                           double& c, double& d, short& ok);
// Kept for old callers: does nothing and answers 0.
int ge_loadDBGeomsIntoGEPole(ge_Disgeom* dg);

// Whether the fragment can be embedded at all (no atom with more than six bonds), and
// whether its hydrogen placement maps symmetries.
short ge_disgeomCanIMapSymmetries(db_Frag* frag);
short ge_disgeomWillIMapSymmetries(db_Frag* frag);

// The random-distance offset of the trial embedding.
double ge_getDisgeomOffset(ge_Disgeom* dg);
void ge_updateDisgeomOffset(ge_Disgeom* dg, double offset);
// The problem's pole, or null.
ge_Pole* ge_retrieveDisgeomPole(ge_Disgeom* dg);

#endif
