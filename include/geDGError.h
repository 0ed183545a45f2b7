// The accepted errors of a distance-geometry problem: the largest accepted distance
// violation and the largest accepted extent beyond the target dimension (internal
// length units), and two further values that nothing reads. The problem owns it.
#ifndef ZYM_GEDGERROR_H
#define ZYM_GEDGERROR_H

#include "geAssoc.h"

struct ge_DGError {
    double maxDistError = 0.0;
    double spare1 = 0.0;
    double spare2 = 0.0;
    double maxDimError = 0.0;
};

ge_DGError* ge_cDGError();
void ge_kDGError(ge_DGError*& err);

GE_FIELD(DGError, MaxDistError, double, maxDistError)
GE_FIELD(DGError, MaxDimError, double, maxDimError)

#endif
