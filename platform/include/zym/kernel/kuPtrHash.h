// A pointer-keyed hash: {size, count, slot table}, the address lookup of the
// library's records.
//
//  - home slot of a key: (address shifted right by 2) mod size, as unsigned 32-bit
//    arithmetic;
//  - linear probing from the home slot to the last slot, then from slot 0 back to
//    the home slot, stopping at the first slot that is free or holds the key;
//  - growth before every insertion (prepareInsert): 11 slots when there are none;
//    otherwise, when 3 x count > size, a table of ku_agPrime(5 x count + 7) slots,
//    into which the occupied slots are re-entered in slot order;
//  - backward-shift deletion.
//
// count is the number of keys. A slot is free when its key is null. Values that
// share a key can be chained by the record itself through a field of the value:
// the slot then holds the chain head (see probe / slotAt / eraseAt).
//
// A plain record like ku_agIndex: no destructor, copies share the table, release()
// frees it. Probing never runs round a full table under the growth rule; when the
// table is full anyway, probe answers -1 and the caller reports it.
#ifndef ZYM_KERNEL_KUPTRHASH_H
#define ZYM_KERNEL_KUPTRHASH_H

#include <cstdint>

#include "zym/kernel/kuAg.h"

template <class K, class V>
struct ku_ptrHashT {
    struct Slot {
        K key;
        V value;
    };

    std::uint32_t size = 0;
    std::uint32_t count = 0;
    Slot* table = nullptr;

    static std::uint32_t homeSlot(K key, std::uint32_t size)
    {
        return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(key) >> 2) % size;
    }
    std::uint32_t homeSlot(K key) const { return homeSlot(key, size); }

    // The slot that holds key, or the first free slot of its probe from start; -1
    // when neither exists (or there is no table).
    int probeFrom(K key, std::uint32_t start) const
    {
        if (size == 0) return -1;
        std::uint32_t s = start % size;
        for (std::uint32_t n = 0; n < size; ++n) {
            const Slot& e = table[s];
            if (e.key == nullptr || e.key == key) return static_cast<int>(s);
            if (++s == size) s = 0;
        }
        return -1;
    }
    int probe(K key) const { return size == 0 ? -1 : probeFrom(key, homeSlot(key)); }

    // The slot index that holds key, or -1.
    int findSlot(K key) const
    {
        int s = probe(key);
        return s >= 0 && table[s].key == key && key != nullptr ? s : -1;
    }
    // The value stored for key, or V() when the key is absent.
    V find(K key) const
    {
        int s = findSlot(key);
        return s >= 0 ? table[s].value : V();
    }
    Slot& slotAt(int s) { return table[s]; }
    const Slot& slotAt(int s) const { return table[s]; }

    // The growth step that precedes every insertion.
    void prepareInsert()
    {
        if (size == 0)
            rebuild(11);
        else if (3 * count > size)
            rebuild(static_cast<std::uint32_t>(ku_agPrime(static_cast<int>(5 * count + 7))));
    }
    // Probes for key and, when it is absent, takes the free slot for it (value V())
    // and counts it. Does not grow: call prepareInsert() first. Answers the slot, or
    // -1 for a full table.
    int claim(K key)
    {
        int s = probe(key);
        if (s < 0) return -1;
        if (table[s].key == nullptr) {
            table[s].key = key;
            table[s].value = V();
            ++count;
        }
        return s;
    }
    // Single-valued use: grows, then stores value for key (replacing an old value).
    // Answers true when the key is new, false when it was there; -1 never happens
    // under the growth rule.
    bool put(K key, V value)
    {
        prepareInsert();
        std::uint32_t before = count;
        int s = claim(key);
        if (s < 0) ku_agFail("ku_ptrHashT", "full table");
        table[s].value = value;
        return count != before;
    }
    // Removes key; false when it is absent.
    bool erase(K key)
    {
        int s = findSlot(key);
        if (s < 0) return false;
        eraseAt(s);
        return true;
    }
    // Frees slot s by backward-shift deletion and lowers the count.
    void eraseAt(int s)
    {
        std::uint32_t hole = static_cast<std::uint32_t>(s);
        table[hole].key = nullptr;
        table[hole].value = V();
        std::uint32_t j = hole;
        for (std::uint32_t n = 1; n < size; ++n) {
            if (++j == size) j = 0;
            if (table[j].key == nullptr) break;
            std::uint32_t r = homeSlot(table[j].key);
            // The entry stays when its home slot lies cyclically in (hole, j].
            bool stays = hole <= j ? (hole < r && r <= j) : (hole < r || r <= j);
            if (!stays) {
                table[hole] = table[j];
                table[j].key = nullptr;
                table[j].value = V();
                hole = j;
            }
        }
        --count;
    }

    // Calls f(key, value) for every occupied slot, in slot order.
    template <class F>
    void forEach(F f) const
    {
        for (std::uint32_t s = 0; s < size; ++s)
            if (table[s].key != nullptr) f(table[s].key, table[s].value);
    }

    // Frees the table; size and count become 0.
    void release()
    {
        delete[] table;
        table = nullptr;
        size = 0;
        count = 0;
    }

    // Re-enters every occupied slot, in slot order, into a new table of n slots.
    void rebuild(std::uint32_t n)
    {
        Slot* fresh = new Slot[n]();
        for (std::uint32_t s = 0; s < size; ++s) {
            if (table[s].key == nullptr) continue;
            std::uint32_t t = homeSlot(table[s].key, n);
            while (fresh[t].key != nullptr)
                if (++t == n) t = 0;
            fresh[t] = table[s];
        }
        delete[] table;
        table = fresh;
        size = n;
    }
};

#endif
