// Staged optimisation of a trial embedding: a fixed sequence of conjugate-gradient
// minimisations of the distance-geometry error function, each with the terms and
// weights of its stage, the last one of a 3D problem in the target dimension; that of
// a 2D layout keeps the third coordinate, squeezes it towards the plane by its
// dimension term and then drops it. Between and after the
// stages of a 3D problem, wrong cis/trans double bonds are repaired by turning a
// branch about the double bond and wrong chiral centres by swapping two acyclic
// substituents. During each stage the problem is tightened periodically (dimension
// weight grown, live/dead distances updated); the last stage stops as soon as the
// structure checks pass. Works on the problem's Coord in place.
#ifndef ZYM_GEOPTIMIZE_H
#define ZYM_GEOPTIMIZE_H

#include "geDisgeom.h"

void ge_optimizeTrialStructure(ge_Disgeom* dg);

#endif
