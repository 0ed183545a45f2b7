// The association pieces the distance-geometry records are built from: the checked
// assertion, a chained list with its count (head insertion, unlinking through the
// member's own link field), an owned row-major matrix of doubles, and the accessor
// generators that give each record its checked getters, setters and index operations. Indexes, owned
// vectors and pointer-keyed hashes are the shared ones of the model records.
//
// Misuse (a null record, an index out of range, a kill while something is held)
// stops with the kernel's ku_noMsgFail, which names the header and line.
#ifndef ZYM_GEASSOC_H
#define ZYM_GEASSOC_H

#include "epAssoc.h"
#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

// The check of a programming error; the text names the condition that failed.
#define GE_ASSERT(cond)                                                       \
    do {                                                                      \
        if (!(cond)) ku_noMsgFail(__FILE__, __LINE__, "check failed: " #cond); \
    } while (0)

// A chained list: head and count; members link through their field Link.
template <class T, T* T::*Link>
struct ge_List {
    T* head = nullptr;
    int count = 0;

    bool empty() const { return head == nullptr && count == 0; }
    void push(T* value, const char* tag)
    {
        GE_ASSERT(value && value->*Link == nullptr);
        ku_agAttach(value, &head, &(value->*Link), tag);
        ++count;
    }
    void unlink(T* value, const char* tag)
    {
        GE_ASSERT(value);
        ku_agDetach(&head, value, &(value->*Link), tag);
        --count;
    }
    // Unlinks value, which follows prev (or heads the list when prev is null), without
    // walking the list.
    void unlinkAfter(T* prev, T* value)
    {
        GE_ASSERT(value && (prev ? prev->*Link == value : head == value));
        (prev ? prev->*Link : head) = value->*Link;
        value->*Link = nullptr;
        --count;
    }
    static T* next(const T* value)
    {
        GE_ASSERT(value);
        return value->*Link;
    }
};

// An owned matrix of doubles, row-major: cell (r, c) at r x cols + c.
struct ge_Mat {
    int rows = 0;
    int cols = 0;
    double* data = nullptr;

    bool exists() const { return data != nullptr && rows >= 1 && cols >= 1; }
    void create(int r, int c, const char* tag) { ku_agMatCreate(data, tag, rows, r, cols, c); }
    void kill(const char* tag)
    {
        GE_ASSERT(exists());
        ku_agMatDelete(data, tag);
        rows = cols = 0;
    }
    double& at(int r, int c) const
    {
        GE_ASSERT(data && r >= 0 && r < rows && c >= 0 && c < cols);
        return data[static_cast<long>(r) * cols + c];
    }
};

// Getter and setter of a scalar field: ge_g<Rec><Name>, ge_r<Rec><Name>.
#define GE_FIELD(Rec, Name, Type, field)                                       \
    inline Type ge_g##Rec##Name(const ge_##Rec* r)                             \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field;                                                       \
    }                                                                          \
    inline void ge_r##Rec##Name(ge_##Rec* r, Type v)                           \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        r->field = v;                                                          \
    }

// Single link: ge_f<Rec><Name> reads, ge_a<Rec><Name> sets, ge_d<Rec><Name> clears.
#define GE_LINK(Rec, Name, Type, field)                                        \
    inline Type* ge_f##Rec##Name(const ge_##Rec* r)                            \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field;                                                       \
    }                                                                          \
    inline void ge_a##Rec##Name(ge_##Rec* r, Type* v)                          \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        ku_agAttach(v, &r->field, nullptr, "ge_a" #Rec #Name);                 \
    }                                                                          \
    inline void ge_d##Rec##Name(ge_##Rec* r, Type* v)                          \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        ku_agDetachSingle(&r->field, v, "ge_d" #Rec #Name);                    \
    }

// Chained list of a record: ge_f (first), ge_n (next), ge_s (count), ge_a (insert
// at the head), ge_d (unlink).
#define GE_CHAIN(Rec, Name, Type, field)                                       \
    inline Type* ge_f##Rec##Name(const ge_##Rec* r)                            \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.head;                                                  \
    }                                                                          \
    inline Type* ge_n##Rec##Name(const ge_##Rec* r, const Type* v)             \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.next(v);                                               \
    }                                                                          \
    inline int ge_s##Rec##Name(const ge_##Rec* r)                              \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.count;                                                 \
    }                                                                          \
    inline void ge_a##Rec##Name(ge_##Rec* r, Type* v)                          \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        r->field.push(v, "ge_a" #Rec #Name);                                   \
    }                                                                          \
    inline void ge_d##Rec##Name(ge_##Rec* r, Type* v)                          \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        r->field.unlink(v, "ge_d" #Rec #Name);                                 \
    }

// Indexed list whose members keep their position in posField: ge_s (count), ge_i
// (element), ge_ai (attach at i; the slot must be empty, the member learns i) and ge_di
// (detach; the slot must hold the member, whose position becomes lower - 1).
#define GE_INDEX(Rec, Name, Type, field, posField)                             \
    inline int ge_s##Rec##Name(const ge_##Rec* r)                              \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.count;                                                 \
    }                                                                          \
    inline Type* ge_i##Rec##Name(const ge_##Rec* r, int i)                     \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.at(i);                                                 \
    }                                                                          \
    inline void ge_ai##Rec##Name(ge_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        GE_ASSERT(r && m);                                                     \
        r->field.attach(i, m, "ge_c" #Rec #Name);                              \
        m->posField = i;                                                       \
    }                                                                          \
    inline void ge_di##Rec##Name(ge_##Rec* r, int i, Type* m)                  \
    {                                                                          \
        GE_ASSERT(r && m);                                                     \
        r->field.detach(i, m);                                                 \
        m->posField = r->field.lower - 1;                                      \
    }

// Per-stage vector of a record: ge_s (count), ge_g / ge_r (element 0 .. count - 1),
// ge_c (create, all 0), ge_k (release).
#define GE_VEC(Rec, Name, Type, field)                                         \
    inline int ge_s##Rec##Name(const ge_##Rec* r)                              \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.dim;                                                   \
    }                                                                          \
    inline Type ge_g##Rec##Name(const ge_##Rec* r, int i)                      \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        return r->field.at(i);                                                 \
    }                                                                          \
    inline void ge_r##Rec##Name(ge_##Rec* r, int i, Type v)                    \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        r->field.at(i) = v;                                                    \
    }                                                                          \
    inline void ge_c##Rec##Name(ge_##Rec* r, int n)                            \
    {                                                                          \
        GE_ASSERT(r && n >= 1);                                                \
        r->field.create(n, "ge_c" #Rec #Name);                                 \
    }                                                                          \
    inline void ge_k##Rec##Name(ge_##Rec* r)                                   \
    {                                                                          \
        GE_ASSERT(r);                                                          \
        r->field.kill("ge_c" #Rec #Name);                                      \
    }

#endif
