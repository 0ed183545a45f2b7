// A distance term of a distance-geometry problem: one pair of nodes (node1 < node2)
// with its squared bounds, its stage weight, the squared distance last measured by
// the error function and its bound-width class (0 fixed, 1 tight, 2 loose). A term
// sits in the problem's live or dead list and in the partner hash of its first node;
// the problem owns it.
#ifndef ZYM_GEDGDIST_H
#define ZYM_GEDGDIST_H

#include "geAssoc.h"

struct ge_DGDist {
    ge_DGDist* liveLink = nullptr;
    ge_DGDist* deadLink = nullptr;
    ge_DGDist* nextForPartner = nullptr;
    int node1 = 0;
    int node2 = 0;
    double lower2 = 0.0;
    double upper2 = 0.0;
    double weight = 0.0;
    double distSq = 0.0;
    int type = 0;
};

// A new term, every field 0 (null when memory is exhausted); kill asserts both list
// links clear, deletes and nulls the pointer.
ge_DGDist* ge_cDGDist();
void ge_kDGDist(ge_DGDist*& dist);

// The width class of bounds [lower, upper] (unsquared): 0 up to 0.02 (the width of a
// bond's bounds), 1 up to 0.08 (of a pair across an angle), each with 1e-10 of
// slack, else 2.
int ge_distWidthType(double lower, double upper);

GE_FIELD(DGDist, Node1, int, node1)
GE_FIELD(DGDist, Node2, int, node2)
GE_FIELD(DGDist, Lower2, double, lower2)
GE_FIELD(DGDist, Upper2, double, upper2)
GE_FIELD(DGDist, Weight, double, weight)
GE_FIELD(DGDist, DistSq, double, distSq)
GE_FIELD(DGDist, Type, int, type)

#endif
