// Vectors, stacks, matrices, bit vectors, hashes and the association helpers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "stops.h"
#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuBitv.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuHash.h"
#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuPtrHash.h"
#include "zym/kernel/kuStkT.h"
#include "zym/kernel/kuVecT.h"

namespace {

using zt::stopText;

// A fake address for hash keys that are never dereferenced.
int* key(std::uintptr_t address) { return reinterpret_cast<int*>(address); }

// The cases run on one vector in this order, so each starts from the capacity the one before left.
// Index 3 fits in 5; index 5 gives max(10, 10) = 10; 12 gives max(17, 20) = 20; 100 gives max(105,
// 40) = 105. The last write, at 50, lies inside and must lower neither size nor capacity.
TEST(KernelVec, GrowthOnWrite)
{
    struct Case {
        int index, capacity, size;
    };
    ku_VecT<int> v;
    EXPECT_EQ(v.capacity(), 5);
    EXPECT_EQ(v.size(), 0);
    // max(index + 5, 2 x capacity), size index + 1.
    for (const Case& c : {Case{3, 5, 4}, Case{5, 10, 6}, Case{12, 20, 13}, Case{100, 105, 101}, Case{50, 105, 101}}) {
        v[c.index] = c.index;
        EXPECT_EQ(v.capacity(), c.capacity) << c.index;
        EXPECT_EQ(v.size(), c.size) << c.index;
    }
    EXPECT_EQ(v.get(100), 100);
    EXPECT_EQ(v.get(12), 12);
    EXPECT_EQ(v.get(11), 0);  // never written: value-initialised

    // The constructor argument is a capacity, not a size: the first append still lands at index 0.
    ku_VecT<int> w(32);
    w.append(7);
    EXPECT_EQ(w.capacity(), 32);
    EXPECT_EQ(w.size(), 1);
}

// Lowering the size leaves the stored values in the array. The write at 6 passes capacity 5, so
// regrowth must carry over the whole old array and not just the one entry below the size;
// otherwise entries 1 to 3 would read 0.
TEST(KernelVec, EntriesPastTheLastWriteKeepTheirValues)
{
    ku_VecT<int> v;
    for (int i = 0; i < 4; ++i) v.set(i, 10 + i);
    v.setSize(1);
    v[6] = 99;  // also regrows: the old entries come along
    EXPECT_EQ(v.size(), 7);
    EXPECT_EQ(v.get(1), 11);
    EXPECT_EQ(v.get(3), 13);
    EXPECT_EQ(v.get(4), 0);
}

// Reads are checked against the size, while the plain writing operator[] grows instead. The const
// reference c is there to select the checked overload. A negative index stops even a write.
TEST(KernelVec, CheckedReadsFailWithBoundsViolation)
{
    ku_VecT<int> v;
    v.append(1);
    const ku_VecT<int>& c = v;
    EXPECT_EQ(stopText([&] { (void)c[1]; }), "bounds violation");
    EXPECT_EQ(stopText([&] { (void)v.get(5); }), "bounds violation");
    EXPECT_EQ(stopText([&] { (void)v.at(1); }), "bounds violation");
    EXPECT_EQ(stopText([&] { (void)c[-1]; }), "bounds violation");
    EXPECT_EQ(stopText([&] { v[-1] = 3; }), "bounds violation");
    EXPECT_EQ(stopText([&] { v.setSize(-2); }), "bounds violation");
    // The refused write and the refused setSize must leave the vector as it was, with no handler
    // left behind on the error stack.
    EXPECT_EQ(v.size(), 1);
    EXPECT_EQ(ku_sysErrors().depth(), 0);
}

// Declares no copy operations, so copying an AtomList goes through those of ku_VecT, which is what
// the next test relies on.
class AtomList : public ku_VecT<const char*> {
public:
    AtomList() : ku_VecT<const char*>(5) {}
};

TEST(KernelVec, CopyHasItsOwnArrayOfTheSameCapacity)
{
    AtomList a;
    a.append("C1");
    a.append("N2");
    // Takes the capacity from 5 to max(14, 10) = 14 while the size becomes 10, so a copy that
    // allocated only as much as the size would be noticed.
    a[9] = "O3";
    AtomList b = a;
    EXPECT_EQ(b.size(), 10);
    EXPECT_EQ(b.capacity(), a.capacity());
    EXPECT_NE(b.data(), a.data());
    b[0] = "S4";
    EXPECT_STREQ(a.get(0), "C1");
    // Assignment goes through a different path than the copy above: a already owns an array and
    // must end with b's contents without sharing b's array.
    a = b;
    EXPECT_STREQ(a.get(0), "S4");
    EXPECT_NE(b.data(), a.data());
}

TEST(KernelStk, PushPopTop)
{
    ku_StkT<int> s(256);
    EXPECT_TRUE(s.empty());
    for (int i = 1; i <= 3; ++i) s.push(i);
    EXPECT_EQ(s.top(), 3);
    EXPECT_EQ(s.pop(), 3);
    EXPECT_EQ(s.pop(), 2);
    EXPECT_EQ(s.size(), 1);
    // Clearing resets the size alone; the 256 entries stay allocated for the next pushes. After it
    // both pop and top must stop rather than read below the first entry.
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.capacity(), 256);
    EXPECT_EQ(stopText([&] { s.pop(); }), "bounds violation");
    EXPECT_EQ(stopText([&] { (void)s.top(); }), "bounds violation");
}

TEST(KernelMatrix, GrowthPerDimension)
{
    // Each dimension grows only when its own index passes its capacity, to the larger of index +
    // 20 and one and a half times the old capacity, rounded down (45 gives 67).
    ku_MatrixT<double> m;
    m[0][0] = 1.0;
    EXPECT_EQ(m.rows(), 1);
    EXPECT_EQ(m.cols(), 1);
    EXPECT_EQ(m.rowCapacity(), 20);  // max(0 + 20, 0)
    EXPECT_EQ(m.colCapacity(), 20);
    m[25][3] = 2.0;  // rows: max(45, 30); columns untouched
    EXPECT_EQ(m.rowCapacity(), 45);
    EXPECT_EQ(m.colCapacity(), 20);
    EXPECT_EQ(m.rows(), 26);
    EXPECT_EQ(m.cols(), 4);
    m[50][0] = 3.0;  // max(70, 67)
    EXPECT_EQ(m.rowCapacity(), 70);
    m[0][80] = 4.0;  // max(100, 30)
    EXPECT_EQ(m.colCapacity(), 100);
    EXPECT_EQ(m.get(0, 0), 1.0);
    EXPECT_EQ(m.get(25, 3), 2.0);
    EXPECT_EQ(m.get(50, 0), 3.0);
    EXPECT_EQ(m.get(0, 80), 4.0);
    // Never written itself, but inside the 51 x 81 extent that the separate writes at row 50 and
    // column 80 produced, so it reads as zero instead of stopping.
    EXPECT_EQ(m.get(25, 80), 0.0);

    const ku_MatrixT<double>& c = m;
    EXPECT_EQ(c[25][3], 2.0);
    // Checked against the rows in use, 0 to 50, and not the row capacity of 70. Reading through
    // the const reference matters, since the writing operator would grow the matrix.
    EXPECT_EQ(stopText([&] { (void)c[51][0]; }), "kuMatdBounds1");
    EXPECT_EQ(stopText([&] { (void)c[0][81]; }), "kuMatdBounds1");
    EXPECT_EQ(stopText([&] { (void)m.get(-1, 0); }), "kuMatdBounds1");
    EXPECT_EQ(stopText([&] { m[0][-1] = 1.0; }), "kuMatdBounds1");

    ku_MatrixT<double> sq(3, 3);
    EXPECT_EQ(sq.rows(), 3);
    sq.fill(2.5);
    // Resizing keeps the old 3 x 3 block at its indices and zeroes what is added, even though the
    // column count changes too.
    sq.resize(4, 5);
    EXPECT_EQ(sq.get(2, 2), 2.5);
    EXPECT_EQ(sq.get(3, 4), 0.0);
}

TEST(KernelBitv, SetClearTest)
{
    // Bits 0 and 129 are the two ends of the valid range, and 64 lies inside it. Unlike the
    // vectors, a bit vector does not grow: index 130 stops even when setting.
    ku_bitv b(130);
    EXPECT_FALSE(b.test(129));
    b.set(0);
    b.set(64);
    b.set(129);
    b.clear(64);
    EXPECT_TRUE(b.test(0));
    EXPECT_FALSE(b.test(64));
    EXPECT_TRUE(b.test(129));
    EXPECT_EQ(b.count(), 2);
    EXPECT_EQ(stopText([&] { b.set(130); }), "bounds violation");
    EXPECT_EQ(stopText([&] { (void)b.test(-1); }), "bounds violation");
}

TEST(KernelHash, InsertFindsDuplicatesAndRemoves)
{
    int objects[300];
    ku_hash* h = new ku_hash(ku_ptrHash, ku_ptrComp, 100);
    // A null result means the entry went in. For a key already present the call returns the stored
    // entry instead and does not take the new one, so the caller still has to delete it, as done
    // with `again` below.
    for (int& o : objects) EXPECT_EQ(h->ku_aHash(new ku_ptrHte(&o)), nullptr);
    EXPECT_EQ(h->count(), 300);

    ku_ptrHte* again = new ku_ptrHte(&objects[7]);
    ku_hte* there = h->ku_aHash(again);
    ASSERT_NE(there, nullptr);
    EXPECT_NE(there, again);
    EXPECT_EQ(static_cast<ku_ptrHte*>(there)->key, &objects[7]);
    delete again;

    // The probe lives on the stack and serves only to carry the key for lookups; it must never be
    // inserted. ku_dHash unlinks the stored entry and hands it back, and the caller deletes it.
    ku_ptrHte probe(&objects[100]);
    delete h->ku_dHash(&probe);
    EXPECT_EQ(h->ku_fHash(&probe), nullptr);
    int found = 0;
    for (int& o : objects) {
        ku_ptrHte p(&o);
        if (h->ku_fHash(&p)) ++found;
    }
    EXPECT_EQ(found, 299);
    h->ku_emptyHash();
    EXPECT_EQ(h->count(), 0);
    delete h;
}

// The result is the smallest prime not below n, with 2 for n = 0. A prime stays as it is (11 gives
// 11), while 49 passes 51 = 3 x 17 and ends at 53.
TEST(KernelAg, PrimeTableSize)
{
    struct Case {
        int n, prime;
    };
    for (const Case& c : {Case{0, 2}, Case{2, 2}, Case{3, 3}, Case{4, 5}, Case{11, 11}, Case{12, 13}, Case{27, 29},
                          Case{49, 53}})
        EXPECT_EQ(ku_agPrime(c.n), c.prime) << c.n;
}

// For bounds 0 to 11 the span is 12: index 12 moves the upper bound to 12 + 12 = 24, and index -1
// the lower one to -1 - 12 = -13. An empty index (0 to -1) uses 11, so -3 gives -3 - 11 = -14. The
// bound on the other side never moves.
TEST(KernelAg, IndexGrowsBySpanOrEleven)
{
    struct Case {
        bool empty;
        int lower, upper, index, newLower, newUpper;
    };
    // Span = upper - lower + 1, or 11 for an empty index, beyond the index on its side.
    for (const Case& k : {Case{true, 0, -1, 0, 0, 11}, Case{false, 0, 11, 12, 0, 24}, Case{false, 0, 11, -1, -13, 11},
                          Case{false, 0, 11, 5, 0, 11}, Case{true, 0, -1, -3, -14, -1}}) {
        int a = 0, b = 0;
        ku_agIndex<int*> ix;
        if (!k.empty) {
            ix.create(k.lower, k.upper, "dm_cRingCycAtom");
            ASSERT_TRUE(ix.attachAt(k.lower, &b, "dm_cRingCycAtom"));
        }
        EXPECT_TRUE(ix.attachAt(k.index, &a, "dm_cRingCycAtom"));
        EXPECT_EQ(ix.lower, k.newLower) << k.index;
        EXPECT_EQ(ix.upper, k.newUpper) << k.index;
        EXPECT_EQ(ix.get(k.index), &a);
        if (!k.empty) {
            EXPECT_EQ(ix.get(k.lower), &b);  // kept at its index
        }
        EXPECT_EQ(ix.count, k.empty ? 1 : 2);
        // Release works while entries are still attached, where kill, as the next test shows,
        // refuses.
        ix.release();
    }
}

// Misuse is answered with false and changes nothing, so the entry attached first survives all four
// refused calls. Kill succeeds once the last entry is detached, and puts the index back to the
// empty state of a new one: bounds 0 to -1 and no array.
TEST(KernelAg, IndexAttachDetachAndKillReportMisuse)
{
    int a = 0, b = 0;
    ku_agIndex<int*> ix;
    EXPECT_EQ(ix.lower, 0);
    EXPECT_EQ(ix.upper, -1);
    EXPECT_TRUE(ix.attachAt(0, &a, "fx_cGridPoint"));
    EXPECT_FALSE(ix.attachAt(0, &b, "fx_cGridPoint"));  // taken
    EXPECT_FALSE(ix.detachAt(0, &b));                   // holds another
    EXPECT_FALSE(ix.detachAt(99, &a));                  // outside
    EXPECT_FALSE(ix.kill());                            // still holds an entry
    EXPECT_EQ(ix.count, 1);
    EXPECT_TRUE(ix.detachAt(0, &a));
    EXPECT_EQ(ix.get(0), nullptr);
    EXPECT_TRUE(ix.kill());
    EXPECT_EQ(ix.lower, 0);
    EXPECT_EQ(ix.upper, -1);
    EXPECT_EQ(ix.elements, nullptr);
}

// Creating again over a filled index changes its bounds, and an entry keeps its index rather than
// its position: index 2 is the third slot of 0 to 3 but the eighth of -5 to 8. Bounds 3 to 8 would
// leave index 2 out, so that call stops before altering anything.
TEST(KernelAg, IndexCreateKeepsEntriesAndRefusesToDropThem)
{
    int a = 0;
    ku_agIndex<int*> ix;
    ix.create(0, 3, "dm_cCycleRing");
    ix.attachAt(2, &a, "dm_cCycleRing");
    ix.create(-5, 8, "dm_cCycleRing");
    EXPECT_EQ(ix.get(2), &a);
    EXPECT_EQ(ix.get(-5), nullptr);
    EXPECT_EQ(stopText([&] { ix.create(3, 8, "dm_cCycleRing"); }), "dm_cCycleRing: new bounds drop a stored element");
    EXPECT_EQ(ix.get(2), &a);  // unchanged by the refused call
    ix.release();
}

// The link is stored in the object itself, so through it a member can be in one list at a time.
struct Member {
    Member* next = nullptr;
    int id = 0;
};

TEST(KernelAg, LinksAndChainedLists)
{
    Member a, b, c, d;
    Member* link = nullptr;
    // A single link has no chain to continue, hence the null in place of the object's own next
    // field.
    ku_agAttach(&a, &link, nullptr, "ep_aSubFragDBFrag");
    EXPECT_EQ(link, &a);
    EXPECT_EQ(stopText([&] { ku_agDetachSingle(&link, &b, "ep_dSubFragDBFrag"); }),
              "ep_dSubFragDBFrag: link holds another object");
    ku_agDetachSingle(&link, &a, "ep_dSubFragDBFrag");
    EXPECT_EQ(link, nullptr);

    // Head insertion puts later members first; insertion after a member uses its link.
    Member* head = nullptr;
    // The second argument is the link to insert at, either the head or some member's next. The
    // list goes from a to b, a and then, through b.next, to b, c, a.
    ku_agAttach(&a, &head, &a.next, "fx_aAtomlistAtom");
    ku_agAttach(&b, &head, &b.next, "fx_aAtomlistAtom");
    ku_agAttach(&c, &b.next, &c.next, "fx_aAtomlistAtom");
    std::vector<Member*> order;
    for (Member* m = head; m; m = m->next) order.push_back(m);
    EXPECT_EQ(order, (std::vector<Member*>{&b, &c, &a}));

    ku_agDetach(&head, &c, &c.next, "fx_dAtomlistAtom");
    EXPECT_EQ(b.next, &a);
    EXPECT_EQ(c.next, nullptr);
    ku_agDetach(&head, &b, &b.next, "fx_dAtomlistAtom");
    EXPECT_EQ(head, &a);
    EXPECT_EQ(stopText([&] { ku_agDetach(&head, &d, &d.next, "fx_dAtomlistAtom"); }),
              "fx_dAtomlistAtom: object not in the list");
}

TEST(KernelAg, MatCreateZeroesAndRecordsTheSize)
{
    double* elements = nullptr;
    int count = 0;
    // A null second counter with extent 1 makes a plain array of 6; the call further down passes
    // both counters and gets 3 x 4 = 12 elements in one block, the last at index 11.
    ku_agMatCreate(elements, "ep_cFragCrd", count, 6, nullptr, 1);
    ASSERT_NE(elements, nullptr);
    EXPECT_EQ(count, 6);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(elements[i], 0.0);
    int rows = 0, cols = 0;
    int* m = nullptr;
    ku_agMatCreate(m, "ge_cDisgeomHess", rows, 3, cols, 4);
    EXPECT_EQ(rows, 3);
    EXPECT_EQ(cols, 4);
    EXPECT_EQ(m[11], 0);
    // Deleting also nulls the caller's pointer, which is how a second delete is recognised and
    // stopped.
    ku_agMatDelete(elements, "ep_cFragCrd");
    ku_agMatDelete(m, "ge_cDisgeomHess");
    EXPECT_EQ(elements, nullptr);
    EXPECT_EQ(stopText([&] { ku_agMatDelete(elements, "ep_cFragCrd"); }), "ep_cFragCrd: no array to release");
}

TEST(KernelPtrHash, GrowsToElevenThenToThePrimeOfFiveCountPlusSeven)
{
    ku_ptrHashT<int*, int> h;
    EXPECT_EQ(h.find(key(64)), 0);  // no table: nothing found, nothing probed
    EXPECT_EQ(h.size, 0u);
    for (int k = 1; k <= 4; ++k) {
        EXPECT_TRUE(h.put(key(400u * k), k));
        EXPECT_EQ(h.size, 11u) << k;  // 3 x count <= 11 before each of these
    }
    // With 4 entries 3 x 4 = 12 exceeds 11, so the next put grows to the prime for 5 x 4 + 7 = 27,
    // which is 29. The put of the existing key returns false, yet it replaces the value 1 with 10.
    EXPECT_EQ(h.count, 4u);
    // Any insertion now grows first, even of a key already there: ku_agPrime(27).
    EXPECT_FALSE(h.put(key(400u), 10));
    EXPECT_EQ(h.size, 29u);
    EXPECT_EQ(h.count, 4u);
    EXPECT_TRUE(h.put(key(2000u), 5));
    EXPECT_EQ(h.count, 5u);
    // The home slot depends on the table size, so growing has to place every entry anew: copying
    // slots across would lose keys.
    for (int k = 2; k <= 5; ++k) EXPECT_EQ(h.find(key(400u * k)), k);
    EXPECT_EQ(h.find(key(400u)), 10);
    h.release();
    EXPECT_EQ(h.table, nullptr);
}

TEST(KernelPtrHash, BackwardShiftKeepsCollidingKeysFindable)
{
    ku_ptrHashT<int*, int> h;
    // Slots are claimed directly here because put would grow the table at the fifth key (3 x 4 >
    // 11) and spread the collisions this test needs.
    h.prepareInsert();
    ASSERT_EQ(h.size, 11u);
    // Address / 4 mod 11: three keys at home 10 (filling 10, 0, 1 across the wrap),
    // one at home 0 (pushed to 2), one at home 3 (in place).
    const std::uintptr_t home10a = 4 * 10, home10b = 4 * 21, home10c = 4 * 32, home0 = 4 * 11, home3 = 4 * 3;
    // Claim settles the slot for a key; storing the value is left to the caller.
    for (std::uintptr_t a : {home10a, home10b, home10c, home0, home3}) h.slotAt(h.claim(key(a))).value = int(a);
    EXPECT_EQ(h.findSlot(key(home10c)), 1);
    EXPECT_EQ(h.findSlot(key(home0)), 2);

    EXPECT_TRUE(h.erase(key(home10a)));
    EXPECT_EQ(h.count, 4u);
    EXPECT_EQ(h.findSlot(key(home10b)), 10);  // each moved back one slot
    EXPECT_EQ(h.findSlot(key(home10c)), 0);
    EXPECT_EQ(h.findSlot(key(home0)), 1);
    // The shift must pass over a key that sits at its home. Moved back to slot 2, it would lie
    // before the place where its search starts.
    EXPECT_EQ(h.findSlot(key(home3)), 3);
    EXPECT_EQ(h.slotAt(2).key, nullptr);
    for (std::uintptr_t a : {home10b, home10c, home0, home3}) EXPECT_EQ(h.find(key(a)), int(a));
    EXPECT_FALSE(h.erase(key(home10a)));

    EXPECT_TRUE(h.erase(key(home10c)));  // home0 may move into slot 0, its home
    EXPECT_EQ(h.findSlot(key(home0)), 0);
    EXPECT_EQ(h.find(key(home10b)), int(home10b));
    h.release();
}

}  // namespace
