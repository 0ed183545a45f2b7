// An association index: {lower bound, upper bound, count, element array}, the list
// member of the library's records.
//
// A plain record: no constructor work beyond the empty state (lower 0, upper -1,
// count 0, no storage), no destructor; copying copies the storage pointer, so a copy
// shares storage with its source. Storage is released explicitly (kill / release).
// Entry i lives at elements[i - lower]; an empty entry holds T() (null).
//
// The operations that can fail for the caller's reasons (occupied slot, wrong
// element, count not 0) answer false, so each record reports misuse with its own
// assertion text.
#ifndef ZYM_KERNEL_KUAGINDEX_H
#define ZYM_KERNEL_KUAGINDEX_H

#include "zym/kernel/kuAg.h"

template <class T>
struct ku_agIndex {
    int lower = 0;
    int upper = -1;
    int count = 0;
    T* elements = nullptr;

    bool inBounds(int i) const { return i >= lower && i <= upper; }
    // Entry at i, unchecked.
    T get(int i) const { return elements[i - lower]; }
    T& slot(int i) { return elements[i - lower]; }

    // (Re)creates the index over [lo, hi], keeping the stored entries.
    void create(int lo, int hi, const char* tag)
    {
        ku_agIxCreate(elements, lower, upper, lo, hi, tag);
        lower = lo;
        upper = hi;
    }
    // The growth rule of an attach outside the bounds: span = upper - lower + 1, or
    // 11 when that is below 1; i > upper gives [lower, i + span], i < lower gives
    // [i - span, upper]. Nothing happens for an index inside the bounds.
    void grow(int i, const char* tag)
    {
        if (inBounds(i)) return;
        int span = upper - lower + 1;
        if (span < 1) span = 11;
        if (i > upper)
            create(lower, i + span, tag);
        else
            create(i - span, upper, tag);
    }
    // Grows as needed, then stores value at i and counts it. False (nothing stored)
    // when entry i is already taken.
    bool attachAt(int i, T value, const char* tag)
    {
        grow(i, tag);
        T& s = slot(i);
        if (!(s == T())) return false;
        s = value;
        ++count;
        return true;
    }
    // Clears entry i when it holds value. False (nothing changed) when i is outside
    // the bounds or the entry holds something else.
    bool detachAt(int i, T value)
    {
        if (!inBounds(i)) return false;
        T& s = slot(i);
        if (!(s == value)) return false;
        s = T();
        --count;
        return true;
    }
    // Frees the storage and empties the index; false (nothing changed) when entries
    // are still stored.
    bool kill()
    {
        if (count != 0) return false;
        release();
        return true;
    }
    // Frees the storage whatever it holds and resets to the empty state.
    void release()
    {
        ku_agIxDelete(elements);
        lower = 0;
        upper = -1;
        count = 0;
    }
};

#endif
