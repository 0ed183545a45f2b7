/*
 * Stores pointers to caller-made entries in a table of slots, with hashing and equality supplied
 * as two functions. Insert, find and delete all start from locate, whose sign tells a hit from a
 * free slot. Probing stops at the first empty slot, so insertion keeps the table at most half full
 * and deletion closes the gap it makes.
 */
#include "zym/kernel/kuHash.h"

#include <cstdint>

#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

unsigned long ku_ptrHash(const ku_hte* entry)
{
    std::uintptr_t a = reinterpret_cast<std::uintptr_t>(static_cast<const ku_ptrHte*>(entry)->key);
    // Drops the two low bits, which are zero for keys aligned to four bytes and would leave slots
    // unused.
    return static_cast<unsigned long>(a >> 2);
}

int ku_ptrComp(const ku_hte* a, const ku_hte* b)
{
    const void* ka = static_cast<const ku_ptrHte*>(a)->key;
    const void* kb = static_cast<const ku_ptrHte*>(b)->key;
    std::uintptr_t x = reinterpret_cast<std::uintptr_t>(ka), y = reinterpret_cast<std::uintptr_t>(kb);
    // Compares as integers because ordering unrelated pointers is not defined by the language, and
    // a difference might not fit an int.
    return x < y ? -1 : (x > y ? 1 : 0);
}

ku_hash::ku_hash(ku_hashFunc hash, ku_hashComp comp, int size) : hash_(hash), comp_(comp)
{
    if (!hash_ || !comp_) ku_err::ku_assertFail("ku_hash: null hash function or comparator");
    int n = size > 5 ? 2 * size : 11;
    slots_.assign(static_cast<std::size_t>(ku_agPrime(n)), nullptr);
}

// Entries still in the table are deleted here, so they must come from new. Call
// ku_emptyHash(false) first to keep them.
ku_hash::~ku_hash() { ku_emptyHash(true); }

// Open addressing with linear probing. Answers the slot of the entry equal to
// probe, or -(free slot + 1) when there is none.
long ku_hash::locate(const ku_hte* probe) const
{
    std::size_t n = slots_.size();
    std::size_t s = home(probe);
    for (std::size_t k = 0; k < n; ++k) {
        const ku_hte* e = slots_[s];
        // The extra 1 keeps free slot 0 apart from a hit in slot 0: free slot 0 gives -1, free
        // slot 4 gives -5.
        if (!e) return -static_cast<long>(s) - 1;
        if (comp_(e, probe) == 0) return static_cast<long>(s);
        if (++s == n) s = 0;
    }
    // The table is never full: it grows while at most half occupied.
    ku_err::ku_assertFail("ku_hash: full table");
}

void ku_hash::rehash(std::size_t n)
{
    std::vector<ku_hte*> old;
    old.swap(slots_);
    slots_.assign(n, nullptr);
    for (ku_hte* e : old) {
        if (!e) continue;
        std::size_t s = home(e);
        while (slots_[s])
            if (++s == n) s = 0;
        slots_[s] = e;
    }
}

ku_hte* ku_hash::ku_aHash(ku_hte* entry)
{
    if (!entry) ku_err::ku_assertFail("ku_aHash: null entry");
    long at = locate(entry);
    // An equal entry wins: it is returned and the new one is not stored, so the caller still owns
    // it. A null result means the table took the entry.
    if (at >= 0) return slots_[static_cast<std::size_t>(at)];
    // With 11 slots the sixth entry triggers growth, as 12 > 11, and 23 is passed to ku_agPrime.
    // The free slot found before is then stale, hence the second locate.
    if (2 * static_cast<std::size_t>(count_ + 1) > slots_.size()) {
        rehash(static_cast<std::size_t>(ku_agPrime(static_cast<int>(2 * slots_.size() + 1))));
        at = locate(entry);
    }
    slots_[static_cast<std::size_t>(-at - 1)] = entry;
    ++count_;
    return nullptr;
}

ku_hte* ku_hash::ku_fHash(const ku_hte* probe) const
{
    if (!probe) return nullptr;
    long at = locate(probe);
    return at >= 0 ? slots_[static_cast<std::size_t>(at)] : nullptr;
}

ku_hte* ku_hash::ku_dHash(const ku_hte* probe)
{
    if (!probe) return nullptr;
    long at = locate(probe);
    if (at < 0) return nullptr;
    std::size_t n = slots_.size();
    std::size_t hole = static_cast<std::size_t>(at);
    ku_hte* removed = slots_[hole];
    slots_[hole] = nullptr;
    // Backward shift: later entries of the run whose home lies outside (hole, j]
    // move into the hole.
    std::size_t j = hole;
    for (std::size_t k = 1; k < n; ++k) {
        if (++j == n) j = 0;
        ku_hte* e = slots_[j];
        if (!e) break;
        std::size_t r = home(e);
        // The second form covers a run that wraps past the end. With 11 slots, hole 9 and j 0, an
        // entry with home 10 stays, while one with home 9 moves back.
        bool stays = hole <= j ? (hole < r && r <= j) : (hole < r || r <= j);
        if (!stays) {
            slots_[hole] = e;
            slots_[j] = nullptr;
            hole = j;
        }
    }
    --count_;
    // The entry is unlinked but not deleted, so it now belongs to the caller.
    return removed;
}

void ku_hash::ku_emptyHash(bool deleteEntries)
{
    for (ku_hte*& e : slots_) {
        if (e && deleteEntries) delete e;
        e = nullptr;
    }
    count_ = 0;
}
