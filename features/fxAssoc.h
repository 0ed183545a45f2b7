// Checked operations on the association members of the feature-mapping records:
// the indexed arrays (ku_agIndex) and the owned value arrays (fx_ValueArray).
//
// Every check that fails is a programming error that stops with
// ku_noMsgFail(source, line), the source and line of the record operation that
// called it, so a failed check names the record it was made for.
#ifndef ZYM_FEATURES_FXASSOC_H
#define ZYM_FEATURES_FXASSOC_H

#include "fxValueArray.h"
#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuErr.h"

namespace fx_assoc {

// Entry i; i must lie within the bounds.
template <class T>
T at(const ku_agIndex<T>& ix, int i, const char* src, int line)
{
    if (!ix.inBounds(i)) ku_noMsgFail(src, line);
    return ix.get(i);
}
// Stores a non-null element at an empty slot i, growing the bounds as needed.
template <class T>
void attachAt(ku_agIndex<T>& ix, int i, T value, const char* tag, const char* src, int line)
{
    if (!value || !ix.attachAt(i, value, tag)) ku_noMsgFail(src, line);
}
// Empties slot i, which must hold that very element.
template <class T>
void detachAt(ku_agIndex<T>& ix, int i, T value, const char* src, int line)
{
    if (!ix.detachAt(i, value)) ku_noMsgFail(src, line);
}
// Frees the storage of an index that stores nothing.
template <class T>
void kill(ku_agIndex<T>& ix, const char* src, int line)
{
    if (!ix.kill()) ku_noMsgFail(src, line);
}

// Chained lists whose elements hold their successor in a `next` field: attach at
// the head, or after `after`; detach searching from the head, or from `prev`.
template <class E>
void listAttach(E*& head, E* element, E* after, const char* tag, const char* src, int line)
{
    if (!element) ku_noMsgFail(src, line);
    ku_agAttach(element, after ? &after->next : &head, &element->next, tag);
}
template <class E>
void listDetach(E*& head, E* element, E* prev, const char* tag, const char* src, int line)
{
    if (!element) ku_noMsgFail(src, line);
    ku_agDetach(prev ? &prev->next : &head, element, &element->next, tag);
}
template <class E>
E* listNext(E* element, const char* src, int line)
{
    if (!element) ku_noMsgFail(src, line);
    return element->next;
}

// A new value array of n elements, all 0 (an array already there is freed first);
// n = 0 leaves no elements, so that such an array needs no kill.
template <class T>
void create(fx_ValueArray<T>& a, int n, const char* tag)
{
    ku_agMatCreate(a.elements, tag, a.count, n, nullptr, 1);
    if (n == 0) {
        delete[] a.elements;
        a.elements = nullptr;
    }
}
template <class T>
T get(const fx_ValueArray<T>& a, int i, const char* src, int line)
{
    if (i < 0 || i >= a.count || !a.elements) ku_noMsgFail(src, line);
    return a.elements[i];
}
template <class T>
void set(fx_ValueArray<T>& a, int i, T value, const char* src, int line)
{
    if (i < 0 || i >= a.count || !a.elements) ku_noMsgFail(src, line);
    a.elements[i] = value;
}
// Frees the elements; the array must hold at least one.
template <class T>
void kill(fx_ValueArray<T>& a, const char* src, int line)
{
    if (!a.elements || a.count < 1) ku_noMsgFail(src, line);
    delete[] a.elements;
    a.elements = nullptr;
    a.count = 0;
}

// The walk and the clearing of a cursor's hit list, over the cursor record's own
// operations (so every attach and detach names its record's tag).
template <class C, class H>
struct CursorOps {
    H* (*current)(C*);
    void (*attachCurrent)(C*, H*);
    void (*detachCurrent)(C*, H*);
    H* (*first)(C*);
    H* (*next)(C*, H*);
    void (*detachHit)(C*, H*, H*);
    void (*purgeHit)(H*&);

    // Detaches any current hit; makes the first hit current (1), or answers 0.
    short firstHit(C* cursor) const
    {
        if (H* cur = current(cursor)) detachCurrent(cursor, cur);
        H* head = first(cursor);
        if (!head) return 0;
        attachCurrent(cursor, head);
        return 1;
    }
    // Moves the current hit to its successor (1); 0, leaving none current, at the end.
    short nextHit(C* cursor) const
    {
        H* cur = current(cursor);
        if (!cur) return 0;
        detachCurrent(cursor, cur);
        H* succ = next(cursor, cur);
        if (!succ) return 0;
        attachCurrent(cursor, succ);
        return 1;
    }
    // Detaches the current hit, then unlinks and purges every hit.
    void clear(C* cursor) const
    {
        if (H* cur = current(cursor)) detachCurrent(cursor, cur);
        while (H* hit = first(cursor)) {
            detachHit(cursor, hit, nullptr);
            purgeHit(hit);
        }
    }
};

}  // namespace fx_assoc

#endif
