// fx_FltArray: one double per node of a fragment, indexed by the node's index
// (db_gxFragNode): the hydrophobicity values of a hydrophobe cursor.
//
// The array owns its elements (made all 0.0 for a given count). Kill the elements
// (fx_kFltArrayelem) before the record.
//
// Misuse (null records, indexes outside 0 .. count - 1, killing what is not there)
// stops with ku_noMsgFail("fxFltArray", line).
#ifndef ZYM_FXFLTARRAY_H
#define ZYM_FXFLTARRAY_H

#include "fxValueArray.h"

struct fx_FltArray {
    fx_ValueArray<double> elems;
};

// A new empty array record; null when memory is exhausted.
fx_FltArray* fx_cFltArray();
// Asserts count not above 0 and no elements, frees the record and nulls the pointer.
void fx_kFltArray(fx_FltArray*& array);

void fx_cFltArrayelem(fx_FltArray* array, int count);
double fx_gFltArrayelem(fx_FltArray* array, int i);
void fx_rFltArrayelem(fx_FltArray* array, int i, double value);
int fx_slFltArrayelem(fx_FltArray* array);
int fx_suFltArrayelem(fx_FltArray* array);
void fx_kFltArrayelem(fx_FltArray* array);

#endif
