// A new fragment from the marked atoms of a fragment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmFragFromBits.h"
#include "fixture.h"
#include "stops.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

// Checks how dm_constructFragFromUBits builds a new fragment from the marked atoms of a source
// fragment. The tests hand a source and a list of node indexes to copyMarked, which marks those
// atoms with a user bit, runs the copy and gathers the new fragment, three index vectors and the
// printed trace. Expected values are then compared through entries, which turns a ku_VecT into a
// std::vector, and through hydrogensOn, which counts the hydrogens around one copied atom.
std::vector<int> entries(const ku_VecT<int>& v)
{
    return std::vector<int>(v.begin(), v.end());
}

// The copy of the marked atoms (listed by node index) with its vectors and trace.
struct Copy {
    zt::FragPtr frag;
    ku_VecT<int> oldToNew, newToOld, hydrogenated;
    std::string trace;
};

Copy copyMarked(db_Frag* source, const std::vector<int>& marked)
{
    db_ScopedUBit bit;
    // The bit is cleared on the atoms first, so that only the indexes in the list count as marked.
    source->setAtomBits(bit.get(), false);
    for (int i : marked) db_vNodeAtom(source->node(i))->setBit(bit.get(), true);
    Copy c;
    // Capture brackets just the copy call, so the trace holds nothing printed while the source was
    // built or marked.
    ko_stdout->captureBegin();
    c.frag.reset(dm_constructFragFromUBits(source, bit.get(), c.oldToNew, c.newToOld, c.hydrogenated));
    c.trace = ko_stdout->captureEnd();
    return c;
}

int hydrogensOn(db_Atom* a)
{
    int n = 0;
    // Adds the result of the hydrogen test for the far atom of each bond, so it counts explicit
    // hydrogen atoms only.
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) n += du_tAtomIsHydrogen(db_oOtherAtomBond(b, a));
    return n;
}

TEST(FragFromBits, MarkedRingIsCopiedWithHydrogensAndMaps)
{
    // Ring 0-3-1-4-2-5-0 with a methyl (6) on atom 1; the ring is marked.
    zt::FragPtr f = zt::makeFrag("C C C C C C C", "0-3 3-1 1-4 4-2 2-5 5-0 1-6");
    Copy c = copyMarked(f.get(), {0, 1, 2, 3, 4, 5});
    // The walk follows bonds, not indexes: 0, 3, 1, 4, 2, 5. Old atom 3 is thus new atom 1, and
    // newToOld is the inverse. Both vectors have one entry per source node, with -1 for the
    // unmarked methyl and for the unused seventh slot.
    EXPECT_EQ(entries(c.oldToNew), (std::vector<int>{0, 2, 4, 1, 3, 5, -1}));
    EXPECT_EQ(entries(c.newToOld), (std::vector<int>{0, 3, 1, 4, 2, 5, -1}));
    EXPECT_EQ(entries(c.hydrogenated), (std::vector<int>{0, 0, 0, 0, 0, 0, -1}));
    EXPECT_EQ(c.trace,
              "\nOld atom 0 mapped to new atom 0"
              "\nOld atom 3 mapped to new atom 1"
              "\nBond created.  Old atoms = (3, 0), new atoms = (1, 0)"
              "\nOld atom 1 mapped to new atom 2"
              "\nBond created.  Old atoms = (1, 3), new atoms = (2, 1)"
              "\nOld atom 4 mapped to new atom 3"
              "\nBond created.  Old atoms = (4, 1), new atoms = (3, 2)"
              "\nOld atom 2 mapped to new atom 4"
              "\nBond created.  Old atoms = (2, 4), new atoms = (4, 3)"
              "\nOld atom 5 mapped to new atom 5"
              "\nBond created.  Old atoms = (5, 2), new atoms = (5, 4)"
              "\nBond created.  Old atoms = (5, 0), new atoms = (5, 0)");
    // Cyclohexane: six ring bonds, each once, and two hydrogens on every carbon.
    EXPECT_EQ(du_sFragAtom(c.frag.get()), 18);
    EXPECT_EQ(du_sFragBond(c.frag.get()), 18);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(c.frag.atom(i)->elem()->atomicNumber(), 6);
        EXPECT_EQ(hydrogensOn(c.frag.atom(i)), 2);
    }
}

TEST(FragFromBits, OnlyAtomsThatNeedThemGetHydrogens)
{
    // Ethanol with its hydrogens, all marked but the hydroxyl hydrogen (8).
    zt::FragPtr f = zt::ethanol(true);
    Copy c = copyMarked(f.get(), {0, 1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(du_sFragAtom(c.frag.get()), 9);
    // The hydrogenated vector is indexed by new atom, so old index 2 has to be mapped before the
    // loop compares with it.
    const int oxygen = c.oldToNew.get(2);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.hydrogenated.get(i), i == oxygen ? 0 : -1);
    EXPECT_EQ(hydrogensOn(c.frag.atom(oxygen)), 1);
}

TEST(FragFromBits, PiecesSingleAtomsAndNoMarks)
{
    // Two marked pieces: only that of the lowest marked node index is copied.
    zt::FragPtr f = zt::makeFrag("C C O C C", "0-1 1-2 2-3 3-4");
    // The marks are listed out of order on purpose: they end up as bits, so the copy still starts
    // at node 0. The unmarked oxygen, node 2, separates the pieces.
    Copy two = copyMarked(f.get(), {3, 4, 0, 1});
    EXPECT_EQ(entries(two.oldToNew), (std::vector<int>{0, 1, -1, -1, -1}));
    EXPECT_EQ(du_sFragBond(two.frag.get()), 7);  // ethane with its six hydrogens

    zt::FragPtr lone = zt::makeFrag("C");
    Copy one = copyMarked(lone.get(), {0});
    EXPECT_EQ(one.trace, "\nOld atom 0 mapped to new atom 0");
    EXPECT_EQ(du_sFragAtom(one.frag.get()), 5);

    Copy none = copyMarked(f.get(), {});
    ASSERT_TRUE(none.frag);
    // With nothing marked the result is an empty fragment, not null, and the vectors still get
    // their five entries, each -1.
    EXPECT_EQ(none.frag->nodesSize(), 0);
    EXPECT_EQ(none.trace, "");
    for (const ku_VecT<int>* v : {&none.oldToNew, &none.newToOld, &none.hydrogenated})
        EXPECT_EQ(entries(*v), (std::vector<int>(5, -1)));

    ku_VecT<int> a, b, h;
    EXPECT_EQ(zt::stopText([&] { dm_constructFragFromUBits(nullptr, 1, a, b, h); }),
              "dm_constructFragFromUBits: Null frag passed!");
}

TEST(FragFromBits, LongMarkedChainNeedsNoDeepStack)
{
    const int n = 100000;
    zt::FragPtr chain = zt::alkane(n);
    std::vector<int> all(n);
    for (int i = 0; i < n; ++i) all[static_cast<size_t>(i)] = i;
    Copy c = copyMarked(chain.get(), all);
    EXPECT_EQ(c.oldToNew.get(n - 1), n - 1);
    // n carbons carry 2n + 2 hydrogens, giving 3n + 2 atoms. The n - 1 chain bonds plus 2n + 2
    // bonds to hydrogen give 3n + 1.
    EXPECT_EQ(du_sFragAtom(c.frag.get()), 3 * n + 2);
    EXPECT_EQ(du_sFragBond(c.frag.get()), 3 * n + 1);
}

}  // namespace
