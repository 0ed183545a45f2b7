// A double bond of fixed configuration in a distance-geometry problem: the nodes of
// the substituent a, the two double-bond atoms b and c and the substituent d, the
// value the a-d distance was fixed to, and the kind (1 cis, 2 trans). The problem
// owns the record and lists it.
#ifndef ZYM_GEDGCISTRANS_H
#define ZYM_GEDGCISTRANS_H

#include "geAssoc.h"

struct ge_DGCisTrans {
    ge_DGCisTrans* link = nullptr;
    int a = 0;
    int b = 0;
    int c = 0;
    int d = 0;
    double dist = 0.0;
    int kind = 0;
};

// A new record, every field 0 (null when memory is exhausted); kill asserts the link
// clear.
ge_DGCisTrans* ge_cDGCisTrans();
void ge_kDGCisTrans(ge_DGCisTrans*& ct);

GE_FIELD(DGCisTrans, A, int, a)
GE_FIELD(DGCisTrans, B, int, b)
GE_FIELD(DGCisTrans, C, int, c)
GE_FIELD(DGCisTrans, D, int, d)
GE_FIELD(DGCisTrans, Dist, double, dist)
GE_FIELD(DGCisTrans, Kind, int, kind)

#endif
