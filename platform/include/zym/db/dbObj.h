// Base of every data-model object: object bits, temporary indices, generic
// properties, the kind tag behind the views, and the kill check.
//
// Object bits: db_Obj::allocUBit() hands out a one-word handle (a single bit of a
// 64-bit word, 0 = none), distinct from every handle still live; up to 64 can be
// live at once. setBit/isBitSet are O(1) on any object. The value a fresh handle
// has on objects is undefined until the caller clears it.
//
// Temporary indices: db_Obj::allocUIndex() hands out a handle (0 .. db_MAX_UINDEX-1,
// -1 = none) of an integer every object carries; up to db_MAX_UINDEX live at once.
#ifndef ZYM_DB_DBOBJ_H
#define ZYM_DB_DBOBJ_H

#include <memory>
#include <utility>
#include <vector>

#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuStr.h"

// Handle of an object bit: one bit of a word; 0 means "no bit".
typedef unsigned long long db_UBit;
// Handle of a temporary integer per object; -1 means "no index".
typedef int db_UIndex;

constexpr db_UBit db_NO_UBIT = 0;
constexpr db_UIndex db_NO_UINDEX = -1;
constexpr int db_MAX_UBIT = 64;
constexpr int db_MAX_UINDEX = 8;

// Kind tag of a data-model object. Every subtree of the class tree occupies a
// contiguous range [base, end), so a view is one or two compares. The gaps leave
// room for the kinds still to come (query nodes, query bonds, groups, ...).
enum db_ObjKind : unsigned char {
    db_kObj = 0,
    db_kNode = 10,
    db_kAtom = 11,
    db_kMarker = 12,
    db_kNodeEnd = 40,
    db_kEdge = 40,
    db_kBond = 41,
    db_kMeasure = 42,
    db_kEdgeEnd = 60,
    db_kConf = 60,
    db_kGeom = 61,
    db_kFlat = 62,
    db_kConfEnd = 70,
    db_kConfInst = 70,
    db_kFrag = 80,
    db_kFragEnd = 90,
    db_kCompound = 90,
    db_kHeader = 91
};

class db_Obj {
public:
    db_Obj() = default;
    virtual ~db_Obj();
    db_Obj(const db_Obj&) = delete;
    db_Obj& operator=(const db_Obj&) = delete;

    db_ObjKind objKind() const { return kind_; }

    // Checks that the object is detached from every association before it is
    // deleted; a violation is an assertion (PROTECTEXCEPTION).
    virtual void kill_check();

    // --- object bits -------------------------------------------------------
    static db_UBit allocUBit();
    static void freeUBit(db_UBit bit);
    // Number of handles live at the moment.
    static int liveUBits();
    void setBit(db_UBit bit, bool value)
    {
        if (value)
            bits_ |= bit;
        else
            bits_ &= ~bit;
    }
    bool isBitSet(db_UBit bit) const { return (bits_ & bit) != 0; }

    // --- temporary indices -----------------------------------------------
    static db_UIndex allocUIndex();
    static void freeUIndex(db_UIndex handle);
    static int liveUIndices();
    void setIndexValue(db_UIndex handle, int value)
    {
        if (static_cast<unsigned>(handle) >= static_cast<unsigned>(db_MAX_UINDEX)) badUIndex("db_Obj::setIndexValue");
        index_[handle] = value;
    }
    int indexValue(db_UIndex handle) const
    {
        if (static_cast<unsigned>(handle) >= static_cast<unsigned>(db_MAX_UINDEX)) badUIndex("db_Obj::indexValue");
        return index_[handle];
    }

    // --- generic properties: named texts ------------------------------------
    // Sets (or replaces) the property of that name.
    void setProp(const ku_str& name, const ku_str& value);
    // The property's value, or null when the object has none of that name.
    const ku_str* prop(const ku_str& name) const;
    // Removes the property; false when there was none.
    bool removeProp(const ku_str& name);
    int propsSize() const { return props_ ? static_cast<int>(props_->size()) : 0; }
    // Replaces this object's properties by copies of those of `from` (null: clears).
    void copyProps(const db_Obj* from);

protected:
    explicit db_Obj(db_ObjKind kind) : kind_(kind) {}
    [[noreturn]] static void badUIndex(const char* where);

private:
    typedef std::vector<std::pair<ku_str, ku_str>> PropList;

    db_UBit bits_ = 0;
    int index_[db_MAX_UINDEX] = {0, 0, 0, 0, 0, 0, 0, 0};
    std::unique_ptr<PropList> props_;
    db_ObjKind kind_ = db_kObj;
};

// Sets or clears a bit on an object: "db_rClassUBit: null object passed" for a
// null object, "db_rClassUBit: null bit handle passed\n" for a null or empty handle.
void db_rClassUBit(db_Obj* obj, bool value, db_UBit* bit);

// An object bit held for the extent of a scope: allocated on construction and
// freed on every way out, exceptions included.
class db_ScopedUBit {
public:
    db_ScopedUBit() : bit_(db_Obj::allocUBit()) {}
    ~db_ScopedUBit() { db_Obj::freeUBit(bit_); }
    db_ScopedUBit(const db_ScopedUBit&) = delete;
    db_ScopedUBit& operator=(const db_ScopedUBit&) = delete;
    db_UBit get() const { return bit_; }

private:
    db_UBit bit_;
};

#endif
