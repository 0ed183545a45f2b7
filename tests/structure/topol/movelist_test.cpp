// Lists of the atoms that move with a bond torsion, a bond stretch or an angle bend.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "dmVector.h"
#include "graphTestSupport.h"

namespace {

using graphtest::stopText;

// Node indices of the listed atoms; checks that count and the list agree.
std::vector<int> indices(int count, const ku_VecT<db_Atom*>& list)
{
    EXPECT_EQ(count, list.size());
    std::vector<int> out;
    for (db_Atom* a : list) out.push_back(db_gxFragNode(a));
    return out;
}

TEST(MoveLists, WalkIsDepthFirstAndSkipsTheMovingBond)
{
    // 0-1, 1-2, 2-3, 1-4, 4-5: from 1, away from 0.
    zt::FragPtr f = zt::makeFrag("C C C C C C", "0-1 1-2 2-3 1-4 4-5");
    int count = 0;
    ku_VecT<db_Atom*> list;
    dm_getAtomMoveList(f.get(), f.atom(1), f.bond(0), 100, count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{2, 3, 4, 5}));
    // A limit stops the descent once the count exceeds it, not the listing of
    // the neighbours of atoms already entered.
    count = 0;
    dm_getAtomMoveList(f.get(), f.atom(1), f.bond(0), 0, count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{2, 4}));
}

TEST(MoveLists, TorsionTakesTheSmallerSide)
{
    zt::FragPtr hexane = zt::alkane(6);  // bond i joins atoms i and i+1
    int count = -1;
    ku_VecT<db_Atom*> list;
    // 6 atoms: limit (6 - 1) / 2 - 1 = 1.
    dm_getTorsionAtomMoveList(hexane.get(), hexane.bond(1), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0}));
    // The first side (atoms 1, 0) exceeds the limit: the second side instead.
    dm_getTorsionAtomMoveList(hexane.get(), hexane.bond(2), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{4, 5}));
    // A terminal end: nothing turns.
    dm_getTorsionAtomMoveList(hexane.get(), hexane.bond(0), count, list);
    EXPECT_EQ(indices(count, list), std::vector<int>{});
}

TEST(MoveLists, BondStretch)
{
    zt::FragPtr hexane = zt::alkane(6);
    int count = 0;
    ku_VecT<db_Atom*> list;
    dm_getBondAtomMoveList(hexane.get(), hexane.bond(0), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0}));
    dm_getBondAtomMoveList(hexane.get(), hexane.bond(4), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{5}));
    // The side's root comes last.
    dm_getBondAtomMoveList(hexane.get(), hexane.bond(1), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0, 1}));
    dm_getBondAtomMoveList(hexane.get(), hexane.bond(2), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{4, 5, 3}));
}

TEST(MoveLists, AngleBend)
{
    zt::FragPtr hexane = zt::alkane(6);
    int count = 0;
    ku_VecT<db_Atom*> list;
    // Angle 1-2-3: limit (6 - 1) / 2 - 2 = 0; bond 2's side (atom 3 onwards)
    // exceeds it at once, so bond 1's side moves, with its root last.
    dm_getBondAngleAtomMoveList(hexane.get(), hexane.bond(1), hexane.bond(2), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0, 1}));
    // Angle 0-1-2 with bond 1 = 0-1: its outer atom 0 is terminal, alone.
    dm_getBondAngleAtomMoveList(hexane.get(), hexane.bond(0), hexane.bond(1), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0}));
    // The same angle with the bonds swapped: bond 2's outer atom 0 is terminal.
    dm_getBondAngleAtomMoveList(hexane.get(), hexane.bond(1), hexane.bond(0), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{0}));
    EXPECT_EQ(stopText([&] { dm_getBondAngleAtomMoveList(hexane.get(), hexane.bond(0), hexane.bond(2), count, list); }),
              "dm_getBondAngleAtomMoveList: bond1, bond2 not joined");
}

// n-butane with hydrogens: C 0..3, H 4..6 on C 0, 7..8 on C 1, 9..10 on C 2,
// 11..13 on C 3; bonds 0-1, 1-2, 2-3 (0..2), then the C-H bonds 3..12 in H order.
// 14 atoms: torsion and stretch limit 5, bend limit 4.
TEST(MoveLists, ButaneWithHydrogens)
{
    zt::FragPtr f = zt::alkane(4, true);
    enum Form { torsion, stretch, bend };
    struct Case {
        const char* what;
        Form form;
        int bond1, bond2;
        std::vector<int> moving;
    } cases[] = {
        // C1 side holds 6 atoms (> 5): the C2 side turns, C 3 first, then C2's H.
        {"C1-C2 torsion", torsion, 1, -1, {3, 11, 12, 13, 9, 10}},
        {"C1-C2 stretch", stretch, 1, -1, {3, 11, 12, 13, 9, 10, 2}},
        {"C0-C1 torsion", torsion, 0, -1, {4, 5, 6}},
        {"C0-C1 stretch", stretch, 0, -1, {4, 5, 6, 0}},
        {"C0-H4 torsion", torsion, 3, -1, {}},
        {"C0-H4 stretch", stretch, 3, -1, {4}},
        // C0-C1-C2: the C2 side (6 atoms > 4) is too big; the C0 side bends.
        {"C0-C1-C2 bend", bend, 0, 1, {4, 5, 6, 0}},
        {"H4-C0-C1 bend", bend, 3, 0, {4}},
    };
    for (const Case& c : cases) {
        int count = -1;
        ku_VecT<db_Atom*> list;
        if (c.form == torsion) dm_getTorsionAtomMoveList(f.get(), f.bond(c.bond1), count, list);
        if (c.form == stretch) dm_getBondAtomMoveList(f.get(), f.bond(c.bond1), count, list);
        if (c.form == bend) dm_getBondAngleAtomMoveList(f.get(), f.bond(c.bond1), f.bond(c.bond2), count, list);
        EXPECT_EQ(indices(count, list), c.moving) << c.what;
    }
}

TEST(MoveLists, RingBondStopsAndFreesItsBits)
{
    int live = db_Obj::liveUBits();
    zt::FragPtr ring = graphtest::carbonRing(6);
    int count = 0;
    ku_VecT<db_Atom*> list;
    EXPECT_EQ(stopText([&] { dm_getTorsionAtomMoveList(ring.get(), ring.bond(0), count, list); }),
              "di_getAtomMoveList: cycle found in molecule");
    EXPECT_EQ(db_Obj::liveUBits(), live);
    // A ring too big for the first side's limit is still found from the second.
    zt::FragPtr big = graphtest::carbonRing(100);
    EXPECT_EQ(stopText([&] { dm_getBondAtomMoveList(big.get(), big.bond(10), count, list); }),
              "di_getAtomMoveList: cycle found in molecule");
    // An angle inside cyclopropane.
    zt::FragPtr three = graphtest::carbonRing(3);
    EXPECT_EQ(stopText([&] { dm_getBondAngleAtomMoveList(three.get(), three.bond(0), three.bond(1), count, list); }),
              "di_getAtomMoveList: cycle found in molecule");
}

TEST(MoveLists, LongChainDoesNotRecurse)
{
    const int n = 50000;
    zt::FragPtr chain = zt::alkane(n);
    int count = 0;
    ku_VecT<db_Atom*> list;
    // Bond n-4 joins atoms n-4 and n-3: the first side runs 25,000 atoms deep
    // before it exceeds the limit; the two atoms past n-3 move.
    dm_getTorsionAtomMoveList(chain.get(), chain.bond(n - 4), count, list);
    EXPECT_EQ(indices(count, list), (std::vector<int>{n - 2, n - 1}));
    // The middle bond: both sides hold n / 2 - 1 atoms; the second one moves.
    dm_getTorsionAtomMoveList(chain.get(), chain.bond(n / 2 - 1), count, list);
    EXPECT_EQ(count, n / 2 - 1);
    EXPECT_EQ(db_gxFragNode(list[0]), n / 2 + 1);
}

TEST(MoveLists, NullArgumentsStop)
{
    zt::FragPtr f = zt::alkane(3);
    int count = 0;
    ku_VecT<db_Atom*> list;
    db_Bond* b = f.bond(0);
    struct Case {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"dm_getAtomMoveList: Nil frag passed", [&] { dm_getAtomMoveList(nullptr, f.atom(0), b, 1, count, list); }},
        {"dm_getTorsionAtomMoveList: Nil frag passed", [&] { dm_getTorsionAtomMoveList(nullptr, b, count, list); }},
        {"dm_getTorsionAtomMoveList: Nil bond passed", [&] { dm_getTorsionAtomMoveList(f.get(), nullptr, count, list); }},
        {"dm_getBondAtomMoveList: Nil frag passed", [&] { dm_getBondAtomMoveList(nullptr, b, count, list); }},
        {"dm_getBondAtomMoveList: Nil bond passed", [&] { dm_getBondAtomMoveList(f.get(), nullptr, count, list); }},
        {"dm_getBondAngleAtomMoveList: Nil frag passed", [&] { dm_getBondAngleAtomMoveList(nullptr, b, b, count, list); }},
        {"dm_getBondAngleAtomMoveList: Nil bond1 passed",
         [&] { dm_getBondAngleAtomMoveList(f.get(), nullptr, b, count, list); }},
        {"dm_getBondAngleAtomMoveList: Nil bond2 passed",
         [&] { dm_getBondAngleAtomMoveList(f.get(), b, nullptr, count, list); }},
    };
    for (const Case& c : cases) EXPECT_EQ(stopText(c.call), c.text);
}

}  // namespace
