// Relation tests 1-2 to 1-5 and their paths.
#include <gtest/gtest.h>

#include <functional>

#include "dmTopology.h"
#include "graphTestSupport.h"

namespace {

using graphtest::stopText;

TEST(TopolRelations, CyclobutaneOppositeAtomsAreOnly13)
{
    zt::FragPtr f = graphtest::carbonRing(4);
    db_Atom *a = f.atom(0), *c = f.atom(2);
    db_Atom* middle = nullptr;
    // Through either neighbour; atom 0's bonds are 0-1 then 3-0, so 1 is returned.
    EXPECT_EQ(dm_tAtomsAre13(a, c, middle), 1);
    EXPECT_EQ(middle, f.atom(1));
    db_Atom *x = nullptr, *y = f.atom(3);
    EXPECT_EQ(dm_tAtomsAre14(a, c, x, y), 0);
    EXPECT_EQ(x, f.atom(1));  // the common neighbour
    EXPECT_EQ(y, nullptr);
    EXPECT_EQ(dm_tAtomsAre12(a, c), 0);
}

TEST(TopolRelations, CyclobutaneAdjacentAtomsAreOnly12)
{
    zt::FragPtr f = graphtest::carbonRing(4);
    db_Atom *a = f.atom(0), *b = f.atom(3);
    db_Bond* bond = nullptr;
    EXPECT_EQ(dm_tAtomsAre12(a, b, bond), 1);
    EXPECT_EQ(bond, f.bond(3));
    db_Atom* m = f.atom(2);
    EXPECT_EQ(dm_tAtomsAre13(a, b, m), 0);
    EXPECT_EQ(m, nullptr);
    db_Atom *x = f.atom(1), *y = f.atom(1);
    EXPECT_EQ(dm_tAtomsAre14(a, b, x, y), 0);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(y, nullptr);
}

TEST(TopolRelations, PentaneDistances)
{
    zt::FragPtr f = zt::alkane(5);
    db_Atom *x = nullptr, *m = nullptr, *y = nullptr;
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(4), x, m, y), 1);
    EXPECT_EQ(x, f.atom(1));
    EXPECT_EQ(m, f.atom(2));
    EXPECT_EQ(y, f.atom(3));
    // The other way round the path runs from b's side.
    EXPECT_EQ(dm_tAtomsAre15(f.atom(4), f.atom(0), x, m, y), 1);
    EXPECT_EQ(x, f.atom(3));
    EXPECT_EQ(y, f.atom(1));

    // Three bonds apart: 0, with the 1-4 path in the first two outputs.
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(3), x, m, y), 0);
    EXPECT_EQ(x, f.atom(1));
    EXPECT_EQ(m, f.atom(2));
    EXPECT_EQ(y, nullptr);
    EXPECT_EQ(dm_tAtomsAre14(f.atom(0), f.atom(3), x, y), 1);
    EXPECT_EQ(x, f.atom(1));
    EXPECT_EQ(y, f.atom(2));

    // Two bonds apart: the middle atom in the first output.
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(2), x, m, y), 0);
    EXPECT_EQ(x, f.atom(1));
    EXPECT_EQ(m, nullptr);

    // Bonded: every output null.
    EXPECT_EQ(dm_tAtomsAre15(f.atom(1), f.atom(2), x, m, y), 0);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(y, nullptr);
}

TEST(TopolRelations, ShortestDistanceWinsInFiveRing)
{
    // Atoms 0 and 2 are two bonds apart one way and three the other.
    zt::FragPtr f = graphtest::carbonRing(5);
    db_Atom *x = nullptr, *y = nullptr, *m = nullptr;
    EXPECT_EQ(dm_tAtomsAre13(f.atom(0), f.atom(2), m), 1);
    EXPECT_EQ(dm_tAtomsAre14(f.atom(0), f.atom(2), x, y), 0);
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(2), x, m, y), 0);
}

TEST(TopolRelations, SixRingOppositeAtomsAre14NotThrough15)
{
    zt::FragPtr f = graphtest::carbonRing(6);
    db_Atom *x = nullptr, *m = nullptr, *y = nullptr;
    EXPECT_EQ(dm_tAtomsAre14(f.atom(0), f.atom(3), x, y), 1);
    EXPECT_EQ(x, f.atom(1));
    EXPECT_EQ(y, f.atom(2));
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(3), x, m, y), 0);
}

// The path returned is the first in the atoms' bond order, not in index order:
// the same rings with their bonds listed the other way round.
TEST(TopolRelations, PathFollowsBondOrder)
{
    zt::FragPtr four = zt::makeFrag("C C C C", "0-3 3-2 2-1 1-0");
    db_Atom* m = nullptr;
    EXPECT_EQ(dm_tAtomsAre13(four.atom(0), four.atom(2), m), 1);
    EXPECT_EQ(m, four.atom(3));

    zt::FragPtr six = zt::makeFrag("C C C C C C", "0-5 5-4 4-3 3-2 2-1 1-0");
    db_Atom *x = nullptr, *y = nullptr;
    EXPECT_EQ(dm_tAtomsAre14(six.atom(0), six.atom(3), x, y), 1);
    EXPECT_EQ(x, six.atom(5));
    EXPECT_EQ(y, six.atom(4));

    zt::FragPtr eight = zt::makeFrag("C C C C C C C C", "0-7 7-6 6-5 5-4 4-3 3-2 2-1 1-0");
    db_Atom* mid = nullptr;
    EXPECT_EQ(dm_tAtomsAre15(eight.atom(0), eight.atom(4), x, mid, y), 1);
    EXPECT_EQ(x, eight.atom(7));
    EXPECT_EQ(mid, eight.atom(6));
    EXPECT_EQ(y, eight.atom(5));
}

TEST(TopolRelations, UnrelatedPiecesGiveZero)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 2-3");
    db_Atom *x = f.atom(2), *m = f.atom(2), *y = f.atom(2);
    EXPECT_EQ(dm_tAtomsAre15(f.atom(0), f.atom(3), x, m, y), 0);
    EXPECT_EQ(x, nullptr);
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(y, nullptr);
}

TEST(TopolRelations, IdenticalAtomsStop)
{
    zt::FragPtr f = zt::alkane(2);
    db_Atom* a = f.atom(0);
    db_Atom *x = nullptr, *m = nullptr, *y = nullptr;
    db_Bond* bond = nullptr;
    struct Case {
        const char* text;
        std::function<void()> call;
    } cases[] = {
        {"dm_tAtomsAre12: identical atoms passed in", [&] { dm_tAtomsAre12(a, a, bond); }},
        {"dm_tAtomsAre13: identical atoms passed in", [&] { dm_tAtomsAre13(a, a, m); }},
        {"dm_tAtomsAre14: identical atoms passed in", [&] { dm_tAtomsAre14(a, a, x, y); }},
        {"dm_tAtomsAre14: identical atoms passed in", [&] { dm_tAtomsAre15(a, a, x, m, y); }},
    };
    for (const Case& c : cases) EXPECT_EQ(stopText(c.call), c.text);
}

}  // namespace
