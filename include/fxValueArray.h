// fx_ValueArray: the owned value array of the feature-mapping records, {count,
// elements} of plain values, indexed 0 .. count - 1.
//
// Made for a given count with every element 0 and freed explicitly by its record's
// kill operation (the record, not this struct, owns the storage: copying the
// struct copies the pointer). A fresh array has count 0 and no elements.
#ifndef ZYM_FXVALUEARRAY_H
#define ZYM_FXVALUEARRAY_H

template <class T>
struct fx_ValueArray {
    int count = 0;
    T* elements = nullptr;
};

#endif
