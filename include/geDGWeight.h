// The stage weights of a distance-geometry problem: per stage the weight of fixed
// (type 0) and tight (type 1) distance terms and of volume terms, and the dimension
// weight with its start value and growth factor. The problem owns it; its vectors
// must be released before it is killed.
#ifndef ZYM_GEDGWEIGHT_H
#define ZYM_GEDGWEIGHT_H

#include "geAssoc.h"

struct ge_DGWeight {
    ep_Vec<double> Dist12;
    ep_Vec<double> Dist13;
    ep_Vec<double> Vol;
    double spare = 0.0;
    double dimWeightStart = 0.0;
    double dimWeight = 0.0;
    double dimWeightGrowth = 0.0;
};

ge_DGWeight* ge_cDGWeight();
void ge_kDGWeight(ge_DGWeight*& weight);

GE_VEC(DGWeight, Dist12, double, Dist12)
GE_VEC(DGWeight, Dist13, double, Dist13)
GE_VEC(DGWeight, Vol, double, Vol)
GE_FIELD(DGWeight, Spare, double, spare)
GE_FIELD(DGWeight, DimWeightStart, double, dimWeightStart)
GE_FIELD(DGWeight, DimWeight, double, dimWeight)
GE_FIELD(DGWeight, DimWeightGrowth, double, dimWeightGrowth)

#endif
