// The staged-optimisation parameters of a distance-geometry problem: embedding and
// target dimensions, the eigenvectors asked of the power method, the random-distance
// offset, the stage counters and periodic-check intervals, and seven per-stage
// vectors (iteration budgets, which energy terms each stage uses, the convergence
// value handed to the minimiser and the dimension from which the dimension term
// penalises). The problem owns it; its vectors must be released before it is killed.
#ifndef ZYM_GEDGPARAM_H
#define ZYM_GEDGPARAM_H

#include "geAssoc.h"

struct ge_DGParam {
    int embedDim = 0;
    int nEigen = 0;
    int targetDim = 0;
    int curDim = 0;
    double offset = 0.0;
    int nStages = 0;
    int curStage = 0;
    int period = 0;
    int curPeriod = 0;
    ep_Vec<int> Cycles;
    ep_Vec<int> DistFlag;
    ep_Vec<int> ChiralVolFlag;
    ep_Vec<int> PlanarVolFlag;
    ep_Vec<int> DimFlag;
    ep_Vec<double> DeltaF;
    ep_Vec<int> TargDim;
};

// A new record, every field 0 (null when memory is exhausted); kill asserts every
// per-stage vector released.
ge_DGParam* ge_cDGParam();
void ge_kDGParam(ge_DGParam*& param);

GE_FIELD(DGParam, EmbedDim, int, embedDim)
GE_FIELD(DGParam, NEigen, int, nEigen)
GE_FIELD(DGParam, TargetDim, int, targetDim)
GE_FIELD(DGParam, CurDim, int, curDim)
GE_FIELD(DGParam, Offset, double, offset)
GE_FIELD(DGParam, NStages, int, nStages)
GE_FIELD(DGParam, CurStage, int, curStage)
GE_FIELD(DGParam, Period, int, period)
GE_FIELD(DGParam, CurPeriod, int, curPeriod)
GE_VEC(DGParam, Cycles, int, Cycles)
GE_VEC(DGParam, DistFlag, int, DistFlag)
GE_VEC(DGParam, ChiralVolFlag, int, ChiralVolFlag)
GE_VEC(DGParam, PlanarVolFlag, int, PlanarVolFlag)
GE_VEC(DGParam, DimFlag, int, DimFlag)
GE_VEC(DGParam, DeltaF, double, DeltaF)
GE_VEC(DGParam, TargDim, int, TargDim)

#endif
