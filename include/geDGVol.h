// A volume term of a distance-geometry problem: the signed volume of four nodes in
// volume order, with its bounds, stage weight and last measured value. A chiral term
// names its stereo centre and sits in the problem's chiral list; a planar term
// (centre -1) would sit in the planar list. The problem owns it.
#ifndef ZYM_GEDGVOL_H
#define ZYM_GEDGVOL_H

#include "geAssoc.h"

struct ge_DGVol {
    ge_DGVol* chiralLink = nullptr;
    ge_DGVol* planarLink = nullptr;
    int centre = 0;
    int node1 = 0;
    int node2 = 0;
    int node3 = 0;
    int node4 = 0;
    double lower = 0.0;
    double upper = 0.0;
    double weight = 0.0;
    double volume = 0.0;
};

// A new term, every field 0 (null when memory is exhausted); kill asserts both list
// links clear.
ge_DGVol* ge_cDGVol();
void ge_kDGVol(ge_DGVol*& vol);

GE_FIELD(DGVol, Centre, int, centre)
GE_FIELD(DGVol, Node1, int, node1)
GE_FIELD(DGVol, Node2, int, node2)
GE_FIELD(DGVol, Node3, int, node3)
GE_FIELD(DGVol, Node4, int, node4)
GE_FIELD(DGVol, Lower, double, lower)
GE_FIELD(DGVol, Upper, double, upper)
GE_FIELD(DGVol, Weight, double, weight)
GE_FIELD(DGVol, Volume, double, volume)

#endif
