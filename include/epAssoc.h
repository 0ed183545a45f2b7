// The association machinery of the force-field model: the indexed lists, owned
// vectors and pointer-keyed hashes every record of the engine is built from, and the
// accessor generators that give each record its checked getters, setters, list and
// vector operations.
//
// An ep_Index is a kernel association index of member pointers; attaching outside
// its bounds regrows it (span upper - lower + 1, or 11 when below 1) and keeps the
// stored members. An ep_Vec is an owned array with its dimension; regrowing it keeps
// the leading elements. An ep_Hash maps a data-model or engine object to the first
// of the values stored under it; further values of the same key chain through a
// link field of the value. Misuse (a null record, a position outside a list, an
// occupied slot, a kill while something is held) stops with the kernel's
// ku_noMsgFail, which throws PROTECTEXCEPTION.
#ifndef ZYM_EPASSOC_H
#define ZYM_EPASSOC_H

#include <cstring>

#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuPtrHash.h"

// The check of a programming error; the text names the condition that failed.
#define EP_ASSERT(cond)                                                       \
    do {                                                                      \
        if (!(cond)) ku_noMsgFail(__FILE__, __LINE__, "check failed: " #cond); \
    } while (0)

// ---- indexed lists --------------------------------------------------------------------

template <class T>
struct ep_Index : ku_agIndex<T*> {
    // Reads one member with the range checked first. The test covers the bounds alone: a position
    // inside them that no member was attached at passes it, so a caller walking a list with gaps
    // has to allow for that. Members of the base are reached through "this->" because the base
    // depends on T, and an unqualified name would not be looked up there.
    T* at(int i) const
    {
        EP_ASSERT(this->inBounds(i));
        return this->get(i);
    }
    // Turns the refusal that the base reports by its return value into a failure, so no caller can
    // go on believing that a member was stored. The owner-keeping list macros rely on this: they
    // write the member's owner field after this call, so a refused attach leaves that field null.
    void attach(int i, T* value, const char* tag)
    {
        EP_ASSERT(value);
        if (!this->attachAt(i, value, tag))
            ku_noMsgFail(__FILE__, __LINE__, "attach to a list position that is taken or out of range");
    }
    // The caller names both the position and the member expected there, and a mismatch fails
    // instead of removing some other member. Code that has moved members around must therefore
    // pass the current position, not the one used at attach time.
    void detach(int i, T* value)
    {
        EP_ASSERT(value);
        if (!this->detachAt(i, value))
            ku_noMsgFail(__FILE__, __LINE__, "detach of a member the list position does not hold");
    }
    // The position a dense list appends at.
    int end() const { return this->lower + this->count; }
    // Members have to be detached one by one before this call, since a list that still holds any
    // is refused. That keeps members from being left with an owner field that points to a record
    // whose list is gone.
    void killIndex()
    {
        if (!this->kill()) ku_noMsgFail(__FILE__, __LINE__, "kill of a list that still holds members");
    }
};

// ---- owned vectors ----------------------------------------------------------------------

template <class T>
struct ep_Vec {
    // Number of usable elements, with valid positions 0 to dim - 1. It is 0 exactly while nothing
    // has been created or after kill or release, and it must change together with the pointer,
    // because the range checks look at dim alone.
    int dim = 0;
    // The array belongs to this struct, but there is no destructor: it lives until kill, release
    // or a regrowing create deletes it. Copying the struct copies just the pointer, so two copies
    // would share one array and only one of them may free it.
    T* elements = nullptr;

    bool exists() const { return elements != nullptr && dim >= 1; }
    // Makes the vector n elements long; elements already stored keep their values,
    // new ones are 0.
    void create(int n, const char* tag)
    {
        // The new array is built in locals, and the members stay untouched until the old values
        // have been copied. A failure that throws during the allocation thus leaves the vector
        // with its former contents and dimension.
        T* fresh = nullptr;
        int newDim = 0;
        ku_agMatCreate(fresh, tag, newDim, n, nullptr, 1);
        if (elements) {
            // The smaller of the two lengths is copied, so the same code serves growing and
            // shrinking. Going from 4 to 6 elements copies positions 0 to 3 and leaves 4 and 5 at
            // zero; going from 8 to 5 copies 0 to 4 and drops the last three values.
            const int keep = dim < n ? dim : n;
            for (int i = 0; i < keep; ++i) fresh[i] = elements[i];
            // From here on, every pointer or reference into the old array is dead, including one
            // obtained earlier from at(). Callers must fetch elements again after any create or
            // growFor that may have reallocated.
            delete[] elements;
        }
        elements = fresh;
        dim = newDim;
    }
    // Grows to 2 n when n > dimension - 1.
    void growFor(int n, const char* tag)
    {
        // Here n is a position that is about to be used, not a length. With dim 4, n = 3 is still
        // valid and nothing happens, while n = 4 creates 8 elements, so position 4 fits and 5 to 7
        // are spare. For n of 1 or more, 2 n is always greater than n, and the doubling keeps
        // repeated appends from copying the array each time.
        if (n > dim - 1) create(2 * n, tag);
    }
    // The strict way to end a vector: it must exist, and a second kill in a row fails on the check
    // because dim is 0 by then. Use release where the vector may never have been created.
    void kill(const char* tag)
    {
        EP_ASSERT(elements && dim >= 1);
        ku_agMatDelete(elements, tag);
        dim = 0;
    }
    void release()
    {
        // Deleting a null pointer does nothing, so this may be called on a vector that was never
        // created, or called twice. Resetting both members afterwards is what makes the repeat
        // harmless and lets create start afresh.
        delete[] elements;
        elements = nullptr;
        dim = 0;
    }
    // Returns a reference, so the element can be written in place; the setters made by EP_VEC
    // depend on that. The reference holds until the array is next replaced or freed. With dim 0
    // the upper limit is -1 and every position is rejected.
    T& at(int i)
    {
        EP_ASSERT(i >= 0 && i <= dim - 1);
        return elements[i];
    }
    // The read-only form hands back a copy of the element, so a const vector cannot be changed
    // through it and the result stays valid after a later regrow.
    T at(int i) const
    {
        EP_ASSERT(i >= 0 && i <= dim - 1);
        return elements[i];
    }
};

// ---- pointer-keyed hashes with chained values --------------------------------------------

// Next is the value's link field to the next value under the same key.
template <class K, class V, V* V::*Next>
struct ep_Hash {
    // One entry per key, holding the head of that key's chain; the rest of the chain lives in the
    // values themselves. Because the link field is a template argument, a value type with two link
    // fields can stand in two hashes at the same time, one through each field.
    ku_ptrHashT<K*, V*> table;

    V* find(const K* key) const
    {
        // A table without slots has nothing to search, so the lookup ends here with null, the same
        // answer callers get for an unknown key.
        if (table.size == 0) return nullptr;
        // The cast only matches the table's key type, which is a pointer to non-const; the key is
        // used as an address to look up. Further values of the key are reached by following Next
        // from the returned one.
        return table.find(const_cast<K*>(key));
    }
    // Adds the value either at the head of the key's chain or right behind a given member. Without
    // previous, chain A, B becomes C, A, B and find now returns C. With previous = A, it becomes
    // A, C, B and find still returns A, so the choice decides what callers see first.
    void insert(K* key, V* value, V* previous)
    {
        EP_ASSERT(key && value);
        table.prepareInsert();
        // A value has a single link, so it can be in one chain of this hash at a time, and a link
        // left over from elsewhere would be overwritten. The last value of a chain has a null link
        // too, so callers still have to know that the value is not already stored.
        EP_ASSERT(value->*Next == nullptr);
        if (previous) {
            // The new value takes over the successor before previous is redirected; in the other
            // order the rest of the chain would be lost. The key is not looked up on this path, so
            // previous must already be in the chain of this key.
            value->*Next = previous->*Next;
            previous->*Next = value;
            return;
        }
        const int s = table.claim(key);
        EP_ASSERT(s >= 0);
        // A reference to the slot's own pointer, so the assignment below changes the table itself.
        // For a key seen for the first time the slot has to start out null, which then becomes the
        // null link that ends the chain.
        V*& first = table.slotAt(s).value;
        value->*Next = first;
        first = value;
    }
    // Unlinks the value from the key's chain; previous is an optional hint that saves a walk.
    // Removing B from A, B, C leaves A, C, and removing A makes B the head. In both cases the
    // value's own link is set back to null, which insert requires before the value can be stored
    // again.
    void remove(K* key, V* value, V* previous)
    {
        EP_ASSERT(key && value && table.size != 0);
        const int s = table.findSlot(key);
        EP_ASSERT(s >= 0);
        V*& first = table.slotAt(s).value;
        if (first == value) {
            first = value->*Next;
            value->*Next = nullptr;
            // A key whose last value has gone is erased at once, so no entry is left with a null
            // head. This is what lets empty() look at the number of keys alone. The reference to
            // the slot must not be used after this point.
            if (!first) table.eraseAt(s);
            return;
        }
        V* p = previous;
        // The hint is used only if its link really leads to the value; a null or outdated one
        // costs just a walk from the head. It is read here, though, so a hint that is not null
        // must point to an object that still exists.
        if (!p || p->*Next != value) {
            p = first;
            while (p && p->*Next != value) p = p->*Next;
        }
        // The walk ran off the end, so the value is not in this key's chain. Failing here comes
        // before any link is changed, and the chain stays as it was.
        EP_ASSERT(p);
        p->*Next = value->*Next;
        value->*Next = nullptr;
    }
    bool empty() const { return table.count == 0; }
    // Unlike remove, this does not reset the values' links, since the table knows nothing of the
    // Next field. A value that had a successor keeps its old link and would fail the check in
    // insert if it were stored again as it is.
    void release() { table.release(); }
};

// ---- accessor generators --------------------------------------------------------------

// Getter and setter of a scalar field: ep_g<Rec><Name>, ep_r<Rec><Name>.
#define EP_FIELD(Rec, Name, Type, field)                                       \
    inline Type ep_g##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field;                                                       \
    }                                                                          \
    inline void ep_r##Rec##Name(ep_##Rec* r, Type v)                           \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field = v;                                                          \
    }

// Getter of a field that only its own operations change: ep_g<Rec><Name>.
#define EP_GETTER(Rec, Name, Type, field)                                      \
    inline Type ep_g##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field;                                                       \
    }

// Test and set of a flag bit: ep_t<Rec><Name>, ep_r<Rec><Name> (stores the lowest bit).
#define EP_FLAG(Rec, Name, bit)                                                          \
    inline short ep_t##Rec##Name(const ep_##Rec* r)                                      \
    {                                                                                    \
        EP_ASSERT(r);                                                                    \
        return static_cast<short>((r->flags >> (bit)) & 1u);                             \
    }                                                                                    \
    inline void ep_r##Rec##Name(ep_##Rec* r, int v)                                      \
    {                                                                                    \
        EP_ASSERT(r);                                                                    \
        r->flags = static_cast<unsigned short>((r->flags & ~(1u << (bit))) |             \
                                               ((static_cast<unsigned>(v) & 1u) << (bit))); \
    }

// Bounds, count and element of an indexed list, and its create and kill.
#define EP_LIST_READ(Rec, Name, Type, field)                                   \
    inline int ep_sl##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.lower;                                                 \
    }                                                                          \
    inline int ep_su##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.upper;                                                 \
    }                                                                          \
    inline int ep_s##Rec##Name(const ep_##Rec* r)                              \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.count;                                                 \
    }                                                                          \
    inline Type* ep_i##Rec##Name(const ep_##Rec* r, int i)                     \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.at(i);                                                 \
    }                                                                          \
    inline void ep_c##Rec##Name(ep_##Rec* r, int lo, int hi)                   \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field.create(lo, hi, "ep_c" #Rec #Name);                            \
    }                                                                          \
    inline void ep_k##Rec##Name(ep_##Rec* r)                                   \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field.killIndex();                                                  \
    }

// A list whose members keep nothing: attach (ep_ai) and detach (ep_di) at a position.
#define EP_LIST(Rec, Name, Type, field)                                        \
    EP_LIST_READ(Rec, Name, Type, field)                                       \
    inline void ep_ai##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m);                                                     \
        r->field.attach(i, m, "ep_c" #Rec #Name);                              \
    }                                                                          \
    inline void ep_di##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m);                                                     \
        r->field.detach(i, m);                                                 \
    }

// A list whose members keep their owner (ownerField) and position (posField; pass a
// dummy-free variant with EP_LIST_OWNER when they keep only the owner).
#define EP_LIST_OWNED(Rec, Name, Type, field, ownerField, posField)            \
    EP_LIST_READ(Rec, Name, Type, field)                                       \
    inline void ep_ai##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m && m->ownerField == nullptr);                         \
        r->field.attach(i, m, "ep_c" #Rec #Name);                              \
        m->ownerField = r;                                                     \
        m->posField = i;                                                       \
    }                                                                          \
    inline void ep_di##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m);                                                     \
        r->field.detach(i, m);                                                 \
        m->ownerField = nullptr;                                               \
        m->posField = r->field.lower - 1;                                      \
    }

// For members that record their owner but not their position, so whoever detaches one must know or
// search for its index. A member must have no owner when attached, which keeps it out of a second
// list that uses the same owner field. The owner is written after the attach and cleared after the
// detach, each of which fails on a mismatch, so the field changes only when the list did. Both
// steps belong together: calling the list's own attach or detach directly would leave the field
// out of step.
#define EP_LIST_OWNER(Rec, Name, Type, field, ownerField)                      \
    EP_LIST_READ(Rec, Name, Type, field)                                       \
    inline void ep_ai##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m && m->ownerField == nullptr);                         \
        r->field.attach(i, m, "ep_c" #Rec #Name);                              \
        m->ownerField = r;                                                     \
    }                                                                          \
    inline void ep_di##Rec##Name(ep_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        EP_ASSERT(r && m);                                                     \
        r->field.detach(i, m);                                                 \
        m->ownerField = nullptr;                                               \
    }

// Single link: ep_f<Rec><Name> reads, ep_a<Rec><Name> sets, ep_d<Rec><Name> clears.
#define EP_LINK(Rec, Name, Type, field)                                        \
    inline Type* ep_f##Rec##Name(const ep_##Rec* r)                            \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field;                                                       \
    }                                                                          \
    inline void ep_a##Rec##Name(ep_##Rec* r, Type* v)                          \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        ku_agAttach(v, &r->field, nullptr, "ep_a" #Rec #Name);                 \
    }                                                                          \
    inline void ep_d##Rec##Name(ep_##Rec* r, Type* v)                          \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        ku_agDetachSingle(&r->field, v, "ep_d" #Rec #Name);                    \
    }

// Pointer-keyed hash of a record: ep_a<Rec><Name> inserts (after `previous` when
// given), ep_d<Rec><Name> removes, ep_f<Rec><Name> finds the first value of a key.
#define EP_HASH(Rec, Name, K, V, field)                                           \
    inline void ep_a##Rec##Name(ep_##Rec* r, K* key, V* value, V* previous)       \
    {                                                                             \
        EP_ASSERT(r);                                                             \
        r->field.insert(key, value, previous);                                    \
    }                                                                             \
    inline void ep_d##Rec##Name(ep_##Rec* r, K* key, V* value, V* previous)       \
    {                                                                             \
        EP_ASSERT(r);                                                             \
        r->field.remove(key, value, previous);                                    \
    }                                                                             \
    inline V* ep_f##Rec##Name(const ep_##Rec* r, const K* key)                    \
    {                                                                             \
        EP_ASSERT(r);                                                             \
        return r->field.find(key);                                                \
    }

// Owned vector: bounds, element get and set, create and kill.
#define EP_VEC(Rec, Name, Type, field)                                         \
    inline int ep_sl##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return 0;                                                              \
    }                                                                          \
    inline int ep_su##Rec##Name(const ep_##Rec* r)                             \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.dim - 1;                                               \
    }                                                                          \
    inline Type ep_g##Rec##Name(const ep_##Rec* r, int i)                      \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        return r->field.at(i);                                                 \
    }                                                                          \
    inline void ep_r##Rec##Name(ep_##Rec* r, int i, Type v)                    \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field.at(i) = v;                                                    \
    }                                                                          \
    inline void ep_c##Rec##Name(ep_##Rec* r, int n)                            \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field.create(n, "ep_c" #Rec #Name);                                 \
    }                                                                          \
    inline void ep_k##Rec##Name(ep_##Rec* r)                                   \
    {                                                                          \
        EP_ASSERT(r);                                                          \
        r->field.kill("ep_c" #Rec #Name);                                      \
    }

#endif
