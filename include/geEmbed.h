// Trial embedding of a distance-geometry problem: random metrization of the smoothed
// bounds into first coordinates. Every pair of nodes gets a random distance inside its
// bounds, one pair at a time with the bounds kept triangle-consistent; the 1-4
// distances of amide bonds are first fixed at a random cis or trans form, with the cis
// ratios of the settings "confAnalysis.best.cisPeptideRatio" (plain N-H amides),
// "...proline" and "...nAlkylated". The squared distances give the metric matrix about
// the centroid, whose leading eigenvectors scaled by the roots of their eigenvalues are
// the coordinates in the problem's Coord (dimension-major, embedDim x n).
//
// The component owns two process-wide generators: the embedding generator (every draw
// but the cis/trans choice; the driver seeds it before each try) and the amide
// generator, reseeded from the amide seed counter (initially 220864) on every call,
// which then advances the counter by one. Calls must not run concurrently.
#ifndef ZYM_GEEMBED_H
#define ZYM_GEEMBED_H

#include "geDisgeom.h"

// Sets the seed the amide cis/trans generator takes at the next trial embedding.
void ge_rPeptideSeedCounter(int seed);
// The seed the amide generator takes at the next trial embedding.
int ge_gPeptideSeedCounter();
// One trial embedding; fills Coord. The geometry serves the problem's pole only.
void ge_embedTrialCoordinates(ge_Disgeom* dg, db_Geom* geom);

#endif
