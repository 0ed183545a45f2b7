// Association helpers: the small link, list, index and array operations every
// record of the library is built from.
//
// Each call names itself by a tag (the calling function's name); the tag only
// appears in the text of the assertion raised on misuse ("<tag>: <what went wrong>",
// through ku_err::ku_assertFail).
//
// Storage made here is allocated with new[] and released with delete[]
// (ku_agIxDelete / ku_agMatDelete do exactly that).
#ifndef ZYM_KERNEL_KUAG_H
#define ZYM_KERNEL_KUAG_H

#include <cstddef>

// Smallest prime >= n (2 for n <= 2): the table size of a pointer-keyed hash.
int ku_agPrime(int n);

// Raises the assertion "<tag>: <what>".
[[noreturn]] void ku_agFail(const char* tag, const char* what);

template <class T>
struct ku_agIdentity {
    typedef T type;
};

// ---- single links and chained lists -------------------------------------------

// With a null link field: a single link, *slot = value.
// With the value's own link field: inserts value into a chained list at slot (the
// list head, or the link field of the member it is to follow):
// *link = *slot; *slot = value.
template <class S, class V>
inline void ku_agAttach(V* value, S** slot, typename ku_agIdentity<S**>::type link, const char* tag)
{
    if (!slot) ku_agFail(tag, "null slot");
    if (!link) {
        *slot = value;
        return;
    }
    if (!value) ku_agFail(tag, "null object attached to a list");
    *link = *slot;
    *slot = value;
}

// Clears a single link that holds value. An already clear link is left alone; a
// link holding another object is misuse. A null value clears whatever is there.
template <class S, class V>
inline void ku_agDetachSingle(S** slot, V* value, const char* tag)
{
    if (!slot) ku_agFail(tag, "null slot");
    if (value && *slot && *slot != static_cast<S*>(value)) ku_agFail(tag, "link holds another object");
    *slot = nullptr;
}

// Unlinks value from a chained list. head is the list head (or the link field of
// a member before value); place is the address of value's own link field, which
// gives the offset of the link field in every member. value's link ends null.
template <class S, class V>
inline void ku_agDetach(S** head, V* value, typename ku_agIdentity<S**>::type place, const char* tag)
{
    if (!head) ku_agFail(tag, "null list head");
    if (!value || !place) ku_agFail(tag, "null object detached from a list");
    S* target = static_cast<S*>(value);
    const std::ptrdiff_t offset = reinterpret_cast<char*>(place) - reinterpret_cast<char*>(target);
    S** link = head;
    while (*link && *link != target) link = reinterpret_cast<S**>(reinterpret_cast<char*>(*link) + offset);
    if (!*link) ku_agFail(tag, "object not in the list");
    *link = *place;
    *place = nullptr;
}

// ---- association index storage --------------------------------------------------

// (Re)creates the element array of an association index over [newLower, newUpper].
// Entry i of an index with lower bound lo is elements[i - lo]. Stored (non-empty)
// entries keep their indexes; new positions are empty (value-initialised). A stored
// entry that would fall outside the new bounds is misuse. The caller records the
// new bounds. Empty new bounds (newUpper < newLower) leave no storage (null).
template <class T>
void ku_agIxCreate(T*& elements, int lower, int upper, int newLower, int newUpper, const char* tag)
{
    T* fresh = newUpper >= newLower ? new T[static_cast<std::size_t>(newUpper - newLower) + 1]() : nullptr;
    if (elements) {
        for (int i = lower; i <= upper; ++i) {
            T& entry = elements[i - lower];
            if (i >= newLower && i <= newUpper) {
                fresh[i - newLower] = entry;
            } else if (!(entry == T())) {
                delete[] fresh;
                ku_agFail(tag, "new bounds drop a stored element");
            }
        }
        delete[] elements;
    }
    elements = fresh;
}

// Frees the element array of an association index.
template <class T>
inline void ku_agIxDelete(T*& elements)
{
    delete[] elements;
    elements = nullptr;
}

// ---- owned value arrays -----------------------------------------------------------

// Allocates an owned array of nRows x nCols elements, all 0, and records its size:
// rows = nRows, *cols = nCols when cols is given. Called (elements, tag, count, n,
// null, 1) for a vector. An array already there is freed first.
template <class T, class R, class C>
void ku_agMatCreate(T*& elements, const char* tag, R& rows, int nRows, C* cols, int nCols)
{
    if (nRows < 0 || nCols < 0) ku_agFail(tag, "negative size");
    delete[] elements;
    elements = new T[static_cast<std::size_t>(nRows) * static_cast<std::size_t>(nCols)]();
    rows = static_cast<R>(nRows);
    if (cols) *cols = static_cast<C>(nCols);
}
template <class T, class R>
void ku_agMatCreate(T*& elements, const char* tag, R& rows, int nRows, std::nullptr_t, int nCols)
{
    ku_agMatCreate(elements, tag, rows, nRows, static_cast<int*>(nullptr), nCols);
}
// Matrix form with the column count recorded in a variable.
template <class T, class R, class C>
void ku_agMatCreate(T*& elements, const char* tag, R& rows, int nRows, C& cols, int nCols)
{
    ku_agMatCreate(elements, tag, rows, nRows, &cols, nCols);
}

// Frees an owned array; a missing array is misuse.
template <class T>
void ku_agMatDelete(T*& elements, const char* tag)
{
    if (!elements) ku_agFail(tag, "no array to release");
    delete[] elements;
    elements = nullptr;
}

#endif
