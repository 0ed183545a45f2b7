// Ring set records: the atom hash (growth, probing, backward-shift deletion,
// chains), index growth, flags, kill checks, purge and the debug printers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "dmCycle.h"
#include "fixture.h"
#include "ringTestSupport.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuAg.h"

namespace {

using ringtest::CyclePtr;
using ringtest::stopText;

// A fake atom address whose home slot in a table of `size` slots is `slot`. The
// hash never reads through its keys, so these need not be real atoms.
db_Atom* keyAt(std::uint32_t slot, std::uint32_t size, std::uint32_t k)
{
    // Dividing the address by 4 and taking the remainder by size gives slot for any k, so two keys
    // with the same slot and different k collide. keyAt(10, 11, 0) is 4 * 186 and keyAt(10, 11, 1)
    // is 4 * 197; both 186 and 197 leave 10 when divided by 11. The slot must be below size.
    return reinterpret_cast<db_Atom*>(static_cast<std::uintptr_t>(4u * (size * (16u + k) + slot)));
}

// Slot of the table that holds key, or -1.
int slotOf(const dm_Cycle* cycle, const db_Atom* key)
{
    // A set without a table has size 0, so the loop ends before the null table is read.
    for (std::uint32_t s = 0; s < cycle->hash.size; ++s)
        if (cycle->hash.table[s].key == key) return static_cast<int>(s);
    return -1;
}

// Removes every ring atom from the hash and kills everything (ring atoms only,
// no rings, no atom links).
void dropAll(dm_Cycle*& cycle, std::vector<std::pair<db_Atom*, dm_CycAtom*>>& entries)
{
    // Each ring atom leaves the hash before it is killed, and the set goes last because dm_kCycle
    // stops while the hash still holds entries. Callers must first erase pairs they have already
    // removed, since deleting an absent key is a stop as well.
    for (auto& e : entries) {
        dm_d2CycleAtomCycAtom(cycle, e.first, e.second, nullptr);
        dm_kCycAtom(e.second);
    }
    dm_kCycle(cycle);
}

TEST(RingSetHash, NewSetHasNoTableAndFindsNothing)
{
    dm_Cycle* cycle = dm_cCycle();
    ASSERT_NE(cycle, nullptr);
    EXPECT_EQ(cycle->hash.table, nullptr);
    EXPECT_EQ(cycle->hash.size, 0u);
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, keyAt(3, 11, 0)), nullptr);
    EXPECT_EQ(dm_sCycleRing(cycle), 0);
    EXPECT_EQ(dm_slCycleRing(cycle), 0);
    // Bounds 0 and -1 describe an empty index: a loop from lower to upper runs zero times.
    EXPECT_EQ(dm_suCycleRing(cycle), -1);
    EXPECT_EQ(dm_gCycleNExpectedRings(cycle), 0);
    dm_kCycle(cycle);
    EXPECT_EQ(cycle, nullptr);
}

TEST(RingSetHash, GrowsTo11ThenRebuildsBeforeTheFifthAtom)
{
    dm_Cycle* cycle = dm_cCycle();
    std::vector<std::pair<db_Atom*, dm_CycAtom*>> entries;
    const std::uint32_t sizeBefore[] = {0, 11, 11, 11, 11, 29};
    for (int i = 0; i < 6; ++i) {
        // The size is read before the add, so entry i shows the effect of the first i adds. The
        // table appears with atom 1 and stays at 11 through atom 4; adding atom 5 rebuilds it to
        // 29, which is first seen before atom 6.
        EXPECT_EQ(cycle->hash.size, sizeBefore[i]) << "before atom " << i + 1;
        db_Atom* key = keyAt(static_cast<std::uint32_t>(i), 11, static_cast<std::uint32_t>(i));
        dm_CycAtom* cycAtom = dm_cCycAtom();
        dm_a2CycleAtomCycAtom(cycle, key, cycAtom, nullptr);
        entries.emplace_back(key, cycAtom);
        EXPECT_EQ(cycle->hash.count, static_cast<std::uint32_t>(i + 1));
    }
    EXPECT_EQ(ku_agPrime(27), 29);
    // Finding the keys again shows that the rebuild placed them by the new size. Their addresses
    // divided by 4 are 176, 188, 200, 212, 224 and 236: remainders 0 to 5 by 11, but 2, 14, 26, 9,
    // 21 and 4 by 29.
    for (auto& e : entries) EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, e.first), e.second);
    // The absent key is 4 * 623, and 623 leaves 14 by 29, the same home as the second key. The
    // lookup therefore meets an occupied slot with another key and has to go on to the empty slot
    // 15 before it gives null.
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, keyAt(7, 11, 40)), nullptr);
    dropAll(cycle, entries);
}

TEST(RingSetHash, BackwardShiftDeletionAcrossTheWrap)
{
    dm_Cycle* cycle = dm_cCycle();
    // Homes 10, 10, 0, 1 fill slots 10, 0, 1, 2 (the probe wraps from 10 to 0).
    db_Atom* k1 = keyAt(10, 11, 0);
    // Shares home 10 with k1, so it wraps to slot 0. That pushes k3 from its home 0 to slot 1, and
    // k4 from its home 1 to slot 2.
    db_Atom* k2 = keyAt(10, 11, 1);
    db_Atom* k3 = keyAt(0, 11, 2);
    db_Atom* k4 = keyAt(1, 11, 3);
    std::vector<std::pair<db_Atom*, dm_CycAtom*>> entries;
    for (db_Atom* k : {k1, k2, k3, k4}) {
        entries.emplace_back(k, dm_cCycAtom());
        dm_a2CycleAtomCycAtom(cycle, k, entries.back().second, nullptr);
    }
    // The slot numbers below hold only for 11 slots. Four keys are the most that fit before the
    // next add rebuilds the table.
    ASSERT_EQ(cycle->hash.size, 11u);
    EXPECT_EQ(slotOf(cycle, k1), 10);
    EXPECT_EQ(slotOf(cycle, k2), 0);
    EXPECT_EQ(slotOf(cycle, k3), 1);
    EXPECT_EQ(slotOf(cycle, k4), 2);

    // Removing k1 pulls each later entry back by one slot, across the wrap.
    dm_d2CycleAtomCycAtom(cycle, k1, entries[0].second, nullptr);
    dm_kCycAtom(entries[0].second);
    entries.erase(entries.begin());
    EXPECT_EQ(cycle->hash.count, 3u);
    // All three entries are now at their homes. If slot 10 were merely emptied, a lookup of k2
    // would start there, see a free slot and give up although k2 sat in slot 0.
    EXPECT_EQ(slotOf(cycle, k2), 10);
    EXPECT_EQ(slotOf(cycle, k3), 0);
    EXPECT_EQ(slotOf(cycle, k4), 1);
    for (auto& e : entries) EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, e.first), e.second);
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, k1), nullptr);
    dropAll(cycle, entries);
}

TEST(RingSetHash, AnEntryAtItsHomeBeyondTheHoleStays)
{
    dm_Cycle* cycle = dm_cCycle();
    db_Atom* a = keyAt(2, 11, 0);  // slot 2
    db_Atom* b = keyAt(2, 11, 1);  // slot 3
    db_Atom* c = keyAt(4, 11, 2);  // slot 4, its home
    std::vector<std::pair<db_Atom*, dm_CycAtom*>> entries;
    for (db_Atom* k : {a, b, c}) {
        entries.emplace_back(k, dm_cCycAtom());
        dm_a2CycleAtomCycAtom(cycle, k, entries.back().second, nullptr);
    }
    dm_d2CycleAtomCycAtom(cycle, a, entries[0].second, nullptr);
    dm_kCycAtom(entries[0].second);
    entries.erase(entries.begin());
    EXPECT_EQ(slotOf(cycle, b), 2);
    // Taking a out moves b from slot 3 to its home 2 and leaves slot 3 free. Moving c into slot 3
    // would lose it, because its probe starts at 4 and would end at once on the empty slot.
    EXPECT_EQ(slotOf(cycle, c), 4);
    for (auto& e : entries) EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, e.first), e.second);
    dropAll(cycle, entries);
}

TEST(RingSetHash, ChainsOfRingAtomsForOneAtom)
{
    dm_Cycle* cycle = dm_cCycle();
    db_Atom* key = keyAt(5, 11, 0);
    dm_CycAtom* first = dm_cCycAtom();
    dm_CycAtom* second = dm_cCycAtom();
    dm_CycAtom* third = dm_cCycAtom();
    dm_a2CycleAtomCycAtom(cycle, key, first, nullptr);
    dm_a2CycleAtomCycAtom(cycle, key, second, nullptr);  // new head
    dm_a2CycleAtomCycAtom(cycle, key, third, second);    // after the head
    // The count is of keys, not of ring atoms: three chained ring atoms take one slot. The chain
    // now runs second, third, first.
    EXPECT_EQ(cycle->hash.count, 1u);
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, key), second);
    EXPECT_EQ(dm_n2CycleAtomCycAtom(cycle, key, second), third);
    EXPECT_EQ(dm_n2CycleAtomCycAtom(cycle, key, third), first);
    EXPECT_EQ(dm_n2CycleAtomCycAtom(cycle, key, first), nullptr);

    // Entering a ring atom that is still chained, or removing with a wrong
    // predecessor, is misuse.
    EXPECT_EQ(stopText([&] { dm_a2CycleAtomCycAtom(cycle, key, second, nullptr); }).rfind("dmCycle:", 0), 0u);
    // The predecessor of first is third, not second. rfind with position 0 can match only at the
    // start of the text, so a result of 0 means that the message begins with the prefix. The
    // deletions below rely on the refused calls leaving the chain as it was.
    EXPECT_EQ(stopText([&] { dm_d2CycleAtomCycAtom(cycle, key, first, second); }).rfind("dmCycle:", 0), 0u);

    dm_d2CycleAtomCycAtom(cycle, key, third, nullptr);  // predecessor found by walking
    // The removed ring atom loses its own link, while second is joined past it to first.
    EXPECT_EQ(third->chain, nullptr);
    EXPECT_EQ(dm_n2CycleAtomCycAtom(cycle, key, second), first);
    dm_d2CycleAtomCycAtom(cycle, key, second, nullptr);  // the head
    // Removing the head makes the next ring atom the head in the same slot, so the key stays and
    // the count remains 1.
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, key), first);
    EXPECT_EQ(cycle->hash.count, 1u);
    dm_d2CycleAtomCycAtom(cycle, key, first, nullptr);  // the last: the slot is freed
    EXPECT_EQ(cycle->hash.count, 0u);
    EXPECT_EQ(dm_f2CycleAtomCycAtom(cycle, key), nullptr);
    EXPECT_EQ(stopText([&] { dm_d2CycleAtomCycAtom(cycle, key, first, nullptr); }).rfind("dmCycle:", 0), 0u);
    dm_kCycAtom(first);
    dm_kCycAtom(second);
    dm_kCycAtom(third);
    dm_kCycle(cycle);
}

TEST(RingSetIndex, GrowthBySpanOr11)
{
    dm_Ring* ring = dm_cRing();
    dm_CycAtom* x = dm_cCycAtom();
    dm_CycAtom* y = dm_cCycAtom();
    dm_CycAtom* z = dm_cCycAtom();
    dm_aiRingCycAtom(ring, 0, x);
    EXPECT_EQ(dm_slRingCycAtom(ring), 0);
    // An add outside the bounds extends them past the new index by the number of slots already
    // held, but by at least 11. The empty index gives 0 + 11 = 11.
    EXPECT_EQ(dm_suRingCycAtom(ring), 11);
    dm_aiRingCycAtom(ring, 12, y);
    EXPECT_EQ(dm_slRingCycAtom(ring), 0);
    // Slots 0 to 11 are 12 in number, so adding at 12 gives an upper bound of 12 + 12 = 24.
    EXPECT_EQ(dm_suRingCycAtom(ring), 24);
    dm_Ring* other = dm_cRing();
    dm_cRingCycAtom(other, 0, 11);
    dm_aiRingCycAtom(other, -1, z);
    // Growth downwards follows the same rule: -1 - 12 = -13, with the upper bound left alone.
    EXPECT_EQ(dm_slRingCycAtom(other), -13);
    EXPECT_EQ(dm_suRingCycAtom(other), 11);
    EXPECT_EQ(dm_iRingCycAtom(ring, 0), x);
    EXPECT_EQ(dm_iRingCycAtom(ring, 12), y);
    EXPECT_EQ(dm_iRingCycAtom(ring, 5), nullptr);
    EXPECT_EQ(dm_iRingCycAtom(other, -1), z);
    // Counts the entries in use, not the 25 slots between the bounds; a free slot such as 5 reads
    // as null.
    EXPECT_EQ(dm_sRingCycAtom(ring), 2);

    // Taken entry, outside the bounds, another element: each is a stop.
    EXPECT_EQ(stopText([&] { dm_aiRingCycAtom(ring, 0, y); }).rfind("dmRing:", 0), 0u);
    EXPECT_EQ(stopText([&] { dm_diRingCycAtom(ring, 25, x); }).rfind("dmRing:", 0), 0u);
    EXPECT_EQ(stopText([&] { dm_diRingCycAtom(ring, 0, y); }).rfind("dmRing:", 0), 0u);
    // The index itself cannot be released while it holds elements. Once they are taken out, the
    // same call succeeds and puts the bounds back to 0 and -1.
    EXPECT_EQ(stopText([&] { dm_kRingCycAtom(ring); }).rfind("dmRing:", 0), 0u);

    dm_diRingCycAtom(ring, 0, x);
    dm_diRingCycAtom(ring, 12, y);
    dm_diRingCycAtom(other, -1, z);
    dm_kRingCycAtom(ring);
    EXPECT_EQ(dm_slRingCycAtom(ring), 0);
    EXPECT_EQ(dm_suRingCycAtom(ring), -1);
    dm_kRing(ring);
    // This ring still has its allocated bounds -13 to 11. Only elements block the kill, not an
    // empty index.
    dm_kRing(other);
    EXPECT_EQ(ring, nullptr);
    dm_kCycAtom(x);
    dm_kCycAtom(y);
    dm_kCycAtom(z);
}

TEST(RingSetRecords, AromaticFlagIsBitZero)
{
    dm_Ring* ring = dm_cRing();
    EXPECT_EQ(dm_gRingAromatic(ring), 0);
    // Another bit is set beforehand to show that changing the aromatic flag leaves the rest of the
    // flags alone.
    ring->flags = 0x8;
    dm_rRingAromatic(ring, 3);
    EXPECT_EQ(dm_gRingAromatic(ring), 1);
    EXPECT_EQ(ring->flags, 0x9);
    // Only the lowest bit of the argument counts: 3 is odd and sets the flag, while 2 clears it
    // although it is not zero.
    dm_rRingAromatic(ring, 2);
    EXPECT_EQ(dm_gRingAromatic(ring), 0);
    EXPECT_EQ(ring->flags, 0x8);
    dm_kRing(ring);
}

TEST(RingSetRecords, KillChecksRefuseRecordsStillInUse)
{
    zt::FragPtr frag = zt::makeFrag("C");
    dm_Cycle* cycle = dm_cCycle();
    dm_aCycleDBFrag(cycle, frag.get());
    EXPECT_EQ(dm_fCycleDBFrag(cycle), frag.get());
    // Each block makes one link, expects the stop and undoes the link, so every stop has a single
    // cause. A refused kill must leave the record and the pointer usable, as the next lines go on
    // with both.
    EXPECT_EQ(stopText([&] { dm_kCycle(cycle); }).rfind("dmCycle:", 0), 0u);
    dm_dCycleDBFrag(cycle, frag.get());

    dm_Ring* ring = dm_cRing();
    dm_aiCycleRing(cycle, 0, ring);
    EXPECT_EQ(stopText([&] { dm_kCycle(cycle); }).rfind("dmCycle:", 0), 0u);
    dm_diCycleRing(cycle, 0, ring);

    dm_CycAtom* cycAtom = dm_cCycAtom();
    dm_aiCycleCycAtom(cycle, 0, cycAtom);
    EXPECT_EQ(stopText([&] { dm_kCycle(cycle); }).rfind("dmCycle:", 0), 0u);
    dm_diCycleCycAtom(cycle, 0, cycAtom);

    dm_aCycAtomDBAtom(cycAtom, frag.atom(0));
    EXPECT_EQ(dm_fCycAtomDBAtom(cycAtom), frag.atom(0));
    EXPECT_EQ(stopText([&] { dm_kCycAtom(cycAtom); }).rfind("dmCycAtom:", 0), 0u);
    // The ring link goes in before the atom link comes out, yet each check sees just one of them.
    // It is one-way: the ring's own index stays empty until the separate add at its entry 0 below.
    dm_aiCycAtomRing(cycAtom, 0, ring);
    dm_dCycAtomDBAtom(cycAtom, frag.atom(0));
    EXPECT_EQ(stopText([&] { dm_kCycAtom(cycAtom); }).rfind("dmCycAtom:", 0), 0u);
    dm_diCycAtomRing(cycAtom, 0, ring);

    dm_aiRingCycAtom(ring, 0, cycAtom);
    EXPECT_EQ(stopText([&] { dm_kRing(ring); }).rfind("dmRing:", 0), 0u);
    dm_diRingCycAtom(ring, 0, cycAtom);

    // The ring atom's own atom link is already cleared here, so the hash entry alone is what holds
    // up the kill.
    dm_a2CycleAtomCycAtom(cycle, frag.atom(0), cycAtom, nullptr);
    EXPECT_EQ(stopText([&] { dm_kCycle(cycle); }).rfind("dmCycle:", 0), 0u);
    dm_d2CycleAtomCycAtom(cycle, frag.atom(0), cycAtom, nullptr);

    dm_kRing(ring);
    dm_kCycAtom(cycAtom);
    dm_kCycle(cycle);
    EXPECT_EQ(cycle, nullptr);
}

TEST(RingSetRecords, PurgeLeavesNothingAndNullsThePointer)
{
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-9 9-5");
    dm_Cycle* cycle = ringtest::handCycle(frag.get(), {{0, 1, 2, 3, 4, 5}, {4, 5, 9, 8, 7, 6}});
    EXPECT_EQ(dm_sCycleRing(cycle), 2);
    // The rings share atoms 4 and 5, so 6 + 6 - 2 = 10 ring atoms, each with its own key in the
    // hash.
    EXPECT_EQ(dm_sCycleCycAtom(cycle), 10);
    EXPECT_EQ(cycle->hash.count, 10u);
    // Unlike dm_kCycle, which refuses a set with contents, this takes the full set with its rings,
    // ring atoms and hash entries.
    dm_purgeCycle(cycle);  // the sanitizer build checks that nothing is left
    EXPECT_EQ(cycle, nullptr);
    EXPECT_EQ(stopText([&] { dm_purgeCycle(cycle); }), "dm_purgeCycle: null dmCycle passed!");
}

TEST(RingSetPrinters, RingAndCycleTexts)
{
    zt::FragPtr frag = zt::benzene();
    CyclePtr cycle(ringtest::perceive(frag.get()));
    ASSERT_TRUE(cycle);
    const std::string ring = "   Ring has 6 db atoms...\n      0 1 2 3 4 5  ...and is AROMATIC\n";

    // Capture starts after perception, so the text holds printer output only.
    ko_stderr->captureBegin();
    dm_printCycle("Benzene", cycle.get());
    dm_printRing("", dm_iCycleRing(cycle.get(), 0));
    // Clears the flag on the ring held by the set, so the last dm_printCycle reports it as not
    // aromatic too.
    dm_rRingAromatic(dm_iCycleRing(cycle.get(), 0), 0);
    dm_printRing("One ring", dm_iCycleRing(cycle.get(), 0));
    dm_printCycle("", cycle.get());
    const std::string text = ko_stderr->captureEnd();

    const std::string notAromatic = "   Ring has 6 db atoms...\n      0 1 2 3 4 5  ...and is NOT AROMATIC\n";
    // An empty title prints no line of its own. The second ring text is therefore from the
    // untitled dm_printRing and follows directly on the one printed by dm_printCycle.
    EXPECT_EQ(text, "Benzene\nCycle contains 1 rings...\nPrinting ring data...\n" + ring + ring + "One ring\n" +
                        notAromatic + "Cycle contains 1 rings...\nPrinting ring data...\n" + notAromatic);
}

}  // namespace
