/*
 * Hands out process-wide bit and index handles from two bit masks, and stores named properties on
 * each object. A handle is reserved by the alloc functions, used on objects, then given back
 * through the matching free function, after which it can be handed out again. The property list is
 * created on the first setProp and searched linearly.
 */
#include "zym/db/dbObj.h"

#include <string>

namespace {
// Live object-bit handles (one bit each) and live index handles. Plain
// zero-initialised words: usable from any static initialiser.
unsigned long long g_liveBits = 0;
unsigned g_liveIndices = 0;

int popCount(unsigned long long v)
{
    int n = 0;
    // Each pass clears the lowest set bit, so 12 goes to 8 and then 0, giving 2.
    for (; v; v &= v - 1) ++n;
    return n;
}
}  // namespace

db_Obj::~db_Obj() = default;

void db_Obj::kill_check() {}

db_UBit db_Obj::allocUBit()
{
    // A full mask must be caught here, or the search below would shift past bit 63. With live bits
    // 1011, the search stops at k = 2 and returns 4.
    if (g_liveBits == ~0ull) ku_errFail("db_Obj::allocUBit: all 64 object bits are in use");
    int k = 0;
    while ((g_liveBits >> k) & 1ull) ++k;
    db_UBit bit = 1ull << k;
    g_liveBits |= bit;
    return bit;
}

void db_Obj::freeUBit(db_UBit bit)
{
    if (bit == db_NO_UBIT) return;
    // A handle must be exactly one bit: 6 & 5 is 4, so 6 is refused.
    if ((bit & (bit - 1)) != 0 || (g_liveBits & bit) == 0)
        ku_err::ku_assertFail("db_Obj::freeUBit: handle is not a live object bit\n");
    g_liveBits &= ~bit;
}

int db_Obj::liveUBits() { return popCount(g_liveBits); }

db_UIndex db_Obj::allocUIndex()
{
    for (int k = 0; k < db_MAX_UINDEX; ++k) {
        if (((g_liveIndices >> k) & 1u) == 0) {
            g_liveIndices |= 1u << k;
            return k;
        }
    }
    ku_errFail("db_Obj::allocUIndex: all 8 temporary indices are in use");
}

void db_Obj::freeUIndex(db_UIndex handle)
{
    if (handle == db_NO_UINDEX) return;
    // The range test comes first so that the shift never sees a negative or oversized count.
    if (static_cast<unsigned>(handle) >= static_cast<unsigned>(db_MAX_UINDEX) || ((g_liveIndices >> handle) & 1u) == 0)
        ku_err::ku_assertFail("db_Obj::freeUIndex: handle is not a live temporary index\n");
    g_liveIndices &= ~(1u << handle);
}

int db_Obj::liveUIndices() { return popCount(g_liveIndices); }

void db_Obj::badUIndex(const char* where)
{
    std::string text(where);
    text += ": bad temporary index handle\n";
    ku_err::ku_assertFail(text.c_str());
}

void db_Obj::setProp(const ku_str& name, const ku_str& value)
{
    if (!props_) props_.reset(new PropList);
    for (auto& p : *props_) {
        if (p.first == name) {
            p.second = value;
            return;
        }
    }
    props_->emplace_back(name, value);
}

// The result points into this object's list, so removing that name leaves it dangling.
const ku_str* db_Obj::prop(const ku_str& name) const
{
    if (!props_) return nullptr;
    for (const auto& p : *props_)
        if (p.first == name) return &p.second;
    return nullptr;
}

bool db_Obj::removeProp(const ku_str& name)
{
    if (!props_) return false;
    for (auto it = props_->begin(); it != props_->end(); ++it) {
        if (it->first == name) {
            props_->erase(it);
            return true;
        }
    }
    return false;
}

void db_Obj::copyProps(const db_Obj* from)
{
    if (from == this) return;
    // Copying replaces the whole list instead of merging, so a null or empty source clears this
    // object's properties.
    if (!from || !from->props_ || from->props_->empty()) {
        props_.reset();
        return;
    }
    props_.reset(new PropList(*from->props_));
}

void db_rClassUBit(db_Obj* obj, bool value, db_UBit* bit)
{
    if (!obj) ku_err::ku_assertFail("db_rClassUBit: null object passed");
    if (!bit || *bit == db_NO_UBIT) ku_err::ku_assertFail("db_rClassUBit: null bit handle passed\n");
    obj->setBit(*bit, value);
}
