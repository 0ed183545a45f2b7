// Ring perception: ring order, the three stages, subsets, several pieces, the
// message when rings are missing, and the aromatic rewrite.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "dmAromatic.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "messages.h"
#include "ringTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using ringtest::allRings;
using ringtest::CyclePtr;
using ringtest::perceive;
using ringtest::stopText;
typedef std::vector<std::vector<int>> Rings;

std::vector<int> inRingFlags(db_Frag* frag)
{
    std::vector<int> out;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) out.push_back(b->inRing());
    return out;
}

TEST(RingPerception, KekuleBenzeneBecomesAromatic)
{
    zt::FragSpec spec;
    spec.atoms("C C C C C C").bonds("0-1:200 1-2 2-3:200 3-4 4-5:200 5-0");
    for (int i = 0; i < 6; ++i) spec.atom("H").bond(i, 6 + i);
    zt::FragPtr frag = spec.build();
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        b->setDirection1(db_DirUp);
        b->setDirection2(db_DirDown);
    }
    zt::MessageRecorder messages;
    CyclePtr cycle(perceive(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), 1);
    EXPECT_EQ(dm_fCycleDBFrag(cycle.get()), frag.get());
    EXPECT_EQ(allRings(cycle.get()), (Rings{{0, 1, 2, 3, 4, 5}}));
    EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 0)), 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(frag.atom(i)->aromatic(), 1);
        EXPECT_EQ(frag.atom(6 + i)->aromatic(), 0);
        EXPECT_EQ(frag.bond(i)->code(), 150);
        EXPECT_EQ(frag.bond(6 + i)->code(), 100);
    }
    // Every end at a ring carbon is cleared, the hydrogen ends of C-H bonds stay.
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        EXPECT_EQ(b->direction1(), 0);
        EXPECT_EQ(b->direction2(), b->index() < 6 ? 0 : db_DirDown);
    }
    EXPECT_EQ(inRingFlags(frag.get()), (std::vector<int>{1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(messages.size(), 0);
}

TEST(RingPerception, RingStartsAtLowestIndexTowardsTheLowerNeighbour)
{
    // Ring 2-9-7-5-4-2 drawn from atom 2 towards 9; atoms 0, 1, 3, 6, 8 are methyls.
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C C", "2-9 9-7 7-5 5-4 4-2 0-2 1-9 3-7 6-5 8-4");
    CyclePtr cycle(perceive(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(allRings(cycle.get()), (Rings{{2, 4, 5, 7, 9}}));
}

TEST(RingPerception, NaphthaleneRingsAndAromaticityInTwoPasses)
{
    zt::FragPtr frag =
        zt::makeFrag("C C C C C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5 5-0 4-6:200 6-7 7-8:200 8-9 9-5:200");
    CyclePtr cycle(perceive(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), 2);
    EXPECT_EQ(allRings(cycle.get()), (Rings{{0, 1, 2, 3, 4, 5}, {4, 5, 9, 8, 7, 6}}));
    EXPECT_EQ(dm_sRingDBAtom(cycle.get(), frag.atom(4)), 2);
    EXPECT_EQ(dm_sRingDBAtom(cycle.get(), frag.atom(5)), 2);
    EXPECT_EQ(dm_sRingDBAtom(cycle.get(), frag.atom(0)), 1);
    EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 0)), 1);
    EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 1)), 1);
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) EXPECT_EQ(b->code(), 150);
    // Ring atoms in order of first appearance.
    std::vector<int> order;
    for (int i = 0; i < dm_sCycleCycAtom(cycle.get()); ++i)
        order.push_back(db_gxFragNode(dm_iCycleCycAtom(cycle.get(), i)->atom));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 9, 8, 7, 6}));
}

TEST(RingPerception, CubaneHasFiveFaces)
{
    zt::FragPtr frag = zt::cubane();
    CyclePtr cycle(perceive(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), 5);
    Rings rings = allRings(cycle.get());
    ASSERT_EQ(rings.size(), 5u);
    // Every ring is a face: four corners sharing one coordinate bit.
    std::set<std::vector<int>> distinct;
    for (std::vector<int> r : rings) {
        ASSERT_EQ(r.size(), 4u);
        int all = 7, none = 7;
        for (int c : r) {
            all &= c;
            none &= ~c;
        }
        EXPECT_NE(all | none, 0);
        std::sort(r.begin(), r.end());
        distinct.insert(r);
    }
    EXPECT_EQ(distinct.size(), 5u);
}

TEST(RingPerception, LaterStagesFindWhatTheFirstMisses)
{
    struct Case {
        const char* name;
        int atoms;
        const char* bonds;
        Rings rings;
    };
    const Case cases[] = {
        // Stage 1 finds the four faces around one axis, which hold every bond; the
        // depth-first closures give the fifth face.
        {"cubane, stage 2", 8, "3-2 4-6 2-6 0-4 3-1 5-7 4-5 0-2 5-1 7-6 1-0 7-3",
         {{0, 1, 3, 2}, {0, 2, 6, 4}, {4, 5, 7, 6}, {1, 3, 7, 5}, {2, 3, 7, 6}}},
        // Stage 1 gives 0,1,8 / 1,3,6,5 / 0,2,6,4 and covers every ring bond; the
        // closures only meet these again; the search through 5-6 closes the five-ring
        // through 6's second neighbour 2.
        {"tricycle with a tail, stage 3", 9, "0-8 5-6 1-8 0-2 0-1 5-7 1-5 0-4 1-3 2-6 4-6 3-6",
         {{0, 1, 8}, {1, 3, 6, 5}, {0, 2, 6, 4}, {0, 1, 5, 6, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragSpec spec;
        for (int i = 0; i < c.atoms; ++i) spec.atom("C");
        zt::FragPtr frag = spec.bonds(c.bonds).build();
        zt::MessageRecorder messages;
        CyclePtr cycle(perceive(frag.get()));
        ASSERT_TRUE(cycle);
        EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), static_cast<int>(c.rings.size()));
        EXPECT_EQ(allRings(cycle.get()), c.rings);
        EXPECT_EQ(messages.size(), 0);
    }
}

TEST(RingPerception, SpiroAtomBelongsToBothRings)
{
    // Spiro[4.5]decane: spiro atom 0, rings 0,1,2,3,4 and 0,5,6,7,8,9.
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-0 0-5 5-6 6-7 7-8 8-9 9-0");
    CyclePtr cycle(perceive(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(allRings(cycle.get()), (Rings{{0, 1, 2, 3, 4}, {0, 5, 6, 7, 8, 9}}));
    dm_CycAtom* spiro = dm_f2CycleAtomCycAtom(cycle.get(), frag.atom(0));
    ASSERT_NE(spiro, nullptr);
    EXPECT_EQ(dm_sCycAtomRing(spiro), 2);
}

TEST(RingPerception, RingCountsOfBridgedAndSpiroSkeletons)
{
    struct Case {
        const char* name;
        int atoms;
        const char* bonds;
        std::vector<int> sizes;  // ring sizes in the order found
    };
    const Case cases[] = {
        {"norbornane", 7, "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-3", {5, 5}},
        {"bicyclo[2.2.2]octane", 8, "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-7 7-3", {6, 6}},
        // Bridgeheads 0..3, each methylene 4..9 joins two of them.
        {"adamantane", 10, "0-4 4-1 0-5 5-2 0-6 6-3 1-7 7-2 1-8 8-3 2-9 9-3", {6, 6, 6}},
        {"spiro[2.2]pentane", 5, "0-1 1-2 2-0 0-3 3-4 4-0", {3, 3}},
        {"dispiro chain of three rings", 11, "0-1 1-2 2-0 2-3 3-4 4-5 5-2 5-6 6-7 7-8 8-9 9-10 10-5", {3, 4, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragSpec spec;
        for (int i = 0; i < c.atoms; ++i) spec.atom("C");
        zt::FragPtr frag = spec.bonds(c.bonds).build();
        zt::MessageRecorder messages;
        CyclePtr cycle(perceive(frag.get()));
        ASSERT_TRUE(cycle);
        std::vector<int> sizes;
        for (const std::vector<int>& r : allRings(cycle.get())) sizes.push_back(static_cast<int>(r.size()));
        EXPECT_EQ(sizes, c.sizes);
        EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), static_cast<int>(c.sizes.size()));
        EXPECT_EQ(messages.size(), 0);
    }
}

TEST(RingPerception, AromaticityOfRealMolecules)
{
    // Default valences, hydrogens implicit unless listed; verdicts per ring in the
    // order found.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        std::vector<int> aromatic;
    };
    const Case cases[] = {
        {"benzene", "C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", {1}},
        {"pyridine", "N C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", {1}},
        {"pyrrole", "N C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", {1}},
        {"furan", "O C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", {1}},
        {"thiophene", "S C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", {1}},
        {"imidazole", "N C N C C", "0-1 1-2:200 2-3 3-4:200 4-0", {1}},
        {"cyclopentadienyl anion", "C- C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", {1}},
        // Indole: the five-ring waits for the benzene ring's rewrite (atom 3's
        // double bond lies in the six-ring), then is aromatic in the second pass.
        {"indole", "N C C C C C C C C", "0-1 1-2:200 2-3 3-4:200 4-5 5-6:200 6-7 7-8:200 8-0 3-8", {1, 1}},
        {"p-benzoquinone", "C C C C C C O O", "0-1 1-2:200 2-3 3-4 4-5:200 5-0 0-6:200 3-7:200", {0}},
        {"cyclooctatetraene", "C C C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-6 6-7:200 7-0", {0}},
        {"cyclopentadiene", "C C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", {0}},
        // The carbocation has no pi electron of its own in this count.
        {"tropylium", "C+ C C C C C C", "0-1 1-2:200 2-3 3-4:200 4-5 5-6:200 6-0", {0}},
        // Every Kekule form of azulene puts a double bond of each ring on a fusion
        // atom towards the other ring: both rings stay undecided, neither is aromatic.
        {"azulene", "C C C C C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-0 3-5 5-6:200 6-7 7-8:200 8-9 9-4:200",
         {0, 0}},
        // Biphenylene (benzene rings 0..5 and 6..11 joined by the four-ring 4,5,7,6):
        // the verdict follows the Kekule form drawn. With the double bonds 4=5 and
        // 6=7 the benzene rings are aromatic and the four-ring is not; with 4=6 and
        // 5=7 across the four-ring every benzene ring stays undecided.
        {"biphenylene, 4=5 and 6=7", "C C C C C C C C C C C C",
         "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0 4-6 5-7 6-7:200 6-8 8-9:200 9-10 10-11:200 11-7", {1, 0, 1}},
        {"biphenylene, 4=6 and 5=7", "C C C C C C C C C C C C",
         "0-1:200 1-2 2-3:200 3-4 4-5 5-0 4-6:200 5-7:200 6-7 6-8 8-9:200 9-10 10-11:200 11-7", {0, 0, 0}},
        // Input already in aromatic form (code 150).
        {"aromatic benzene", "c c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", {1}},
        {"aromatic naphthalene", "c c c c c c c c c c",
         "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 4-6:150 6-7:150 7-8:150 8-9:150 9-5:150", {1, 1}},
        {"aromatic furan", "o c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150", {1}},
        {"aromatic pyrrole, N-H drawn", "n c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150 0-5", {1}},
        // Without the drawn hydrogen the nitrogen counts as pyridine-like: five electrons.
        {"aromatic pyrrole, no N-H", "n c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150", {0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = zt::makeFrag(c.atoms, c.bonds);
        CyclePtr cycle(perceive(frag.get()));
        ASSERT_TRUE(cycle);
        std::vector<int> verdicts;
        for (int i = 0; i < dm_sCycleRing(cycle.get()); ++i)
            verdicts.push_back(dm_gRingAromatic(dm_iCycleRing(cycle.get(), i)));
        EXPECT_EQ(verdicts, c.aromatic);
        for (int i = 0; i < dm_sCycleRing(cycle.get()); ++i) {
            dm_Ring* ring = dm_iCycleRing(cycle.get(), i);
            for (int k = 0; k < dm_sRingCycAtom(ring); ++k) {
                db_Atom* atom = dm_iRingCycAtom(ring, k)->atom;
                if (dm_gRingAromatic(ring)) {
                    EXPECT_EQ(atom->aromatic(), 1) << "ring " << i << " atom " << k;
                }
            }
        }
    }
}

TEST(RingPerception, AcyclicFragmentGivesNullAndNoMessage)
{
    zt::FragPtr frag = zt::ethanol(true);
    zt::MessageRecorder messages;
    EXPECT_EQ(perceive(frag.get()), nullptr);
    EXPECT_EQ(messages.size(), 0);
}

TEST(RingPerception, SeveralPiecesGiveEveryRing)
{
    // One ring sought per independent cycle of each piece: bonds - atoms + pieces.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int expected;
        Rings rings;
        short aromatic;
    };
    const Case cases[] = {
        {"benzene with a chloride", "c c c c c c Cl-", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", 1,
         {{0, 1, 2, 3, 4, 5}}, 1},
        {"chloride first", "Cl- c c c c c c", "1-2:150 2-3:150 3-4:150 4-5:150 5-6:150 6-1:150", 1,
         {{1, 2, 3, 4, 5, 6}}, 1},
        {"two benzenes", "c c c c c c c c c c c c",
         "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 6-7:150 7-8:150 8-9:150 9-10:150 10-11:150 11-6:150", 2,
         {{0, 1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11}}, 1},
        {"cyclopropane and ethane", "C C C C C", "0-1 1-2 2-0 3-4", 1, {{0, 1, 2}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = zt::makeFrag(c.atoms, c.bonds);
        zt::MessageRecorder messages;
        CyclePtr cycle(perceive(frag.get()));
        ASSERT_TRUE(cycle);
        EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), c.expected);
        EXPECT_EQ(allRings(cycle.get()), c.rings);
        for (int i = 0; i < dm_sCycleRing(cycle.get()); ++i)
            EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), i)), c.aromatic);
        EXPECT_EQ(messages.size(), 0);
    }
}

TEST(RingPerception, SubsetOfAtomsByBit)
{
    // Naphthalene skeleton; the bit covers the first ring only.
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-9 9-5");
    dm_markFragBondsInCycles(frag.get());
    const std::vector<int> flags = inRingFlags(frag.get());
    db_UBit bit = db_Obj::allocUBit();
    frag->setAtomBits(bit, false);
    for (int i = 0; i < 6; ++i) frag.atom(i)->setBit(bit, true);
    zt::MessageRecorder messages;
    CyclePtr cycle(dm_findSimpleCycles(frag.get(), bit));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(dm_gCycleNExpectedRings(cycle.get()), 1);
    EXPECT_EQ(allRings(cycle.get()), (Rings{{0, 1, 2, 3, 4, 5}}));
    EXPECT_EQ(inRingFlags(frag.get()), flags);

    // The second ring and the lone atom 2: two pieces, one ring; nothing said.
    frag->setAtomBits(bit, false);
    for (int i : {2, 4, 5, 6, 7, 8, 9}) frag.atom(i)->setBit(bit, true);
    CyclePtr second(dm_findSimpleCycles(frag.get(), bit));
    ASSERT_TRUE(second);
    EXPECT_EQ(dm_gCycleNExpectedRings(second.get()), 1);
    EXPECT_EQ(allRings(second.get()), (Rings{{4, 5, 9, 8, 7, 6}}));
    EXPECT_EQ(inRingFlags(frag.get()), flags);
    EXPECT_EQ(messages.size(), 0);
    db_Obj::freeUBit(bit);
}

TEST(RingPerception, MissingInRingFlags)
{
    // Rings but no in-ring flags: nothing is found, null, and the message (class 4,
    // project 15, no values) unless some node is left out.
    zt::FragPtr frag = zt::benzene(true);
    zt::MessageRecorder messages;
    EXPECT_EQ(dm_findSimpleCycles(frag.get()), nullptr);
    ASSERT_EQ(messages.count("NotAllSmallRingsFound"), 1);
    const ku_msgRecord* record = messages.find("NotAllSmallRingsFound");
    EXPECT_EQ(record->msgClass, 4);
    EXPECT_EQ(record->project, 15);
    EXPECT_TRUE(record->values.empty());
    EXPECT_EQ(messages.size(), 1);

    messages.clear();
    ku_VecT<int> mask;
    for (int i = 0; i < frag->nodesSize(); ++i) mask.append(i == 11 ? 0 : 1);  // one hydrogen left out
    EXPECT_EQ(dm_findSimpleCycles(frag.get(), mask), nullptr);
    EXPECT_EQ(messages.size(), 0);
}

TEST(RingPerception, DepthFirstWalkDownAFiftyThousandAtomChain)
{
    // A long chain ending in a three-ring whose bonds carry no in-ring flags: the
    // first stage finds nothing, the depth-first walk goes down the whole chain.
    zt::FragPtr frag = ringtest::carbonPath(50000, false);
    db_Atom* end = frag.atom(49999);
    db_Atom* a = du_addAtom(frag.get(), du_getElem(6));
    db_Atom* b = du_addAtom(frag.get(), du_getElem(6));
    du_addBond(frag.get(), end, a);
    du_addBond(frag.get(), a, b);
    du_addBond(frag.get(), b, end);
    zt::MessageRecorder messages;
    EXPECT_EQ(dm_findSimpleCycles(frag.get()), nullptr);
    EXPECT_EQ(messages.count("NotAllSmallRingsFound"), 1);

    dm_markFragBondsInCycles(frag.get());
    CyclePtr cycle(dm_findSimpleCycles(frag.get()));
    ASSERT_TRUE(cycle);
    EXPECT_EQ(allRings(cycle.get()), (Rings{{49999, 50000, 50001}}));
}

TEST(RingPerception, BadArguments)
{
    zt::FragPtr frag = zt::benzene();
    dm_markFragBondsInCycles(frag.get());
    ku_VecT<int> shortMask;
    for (int i = 0; i < 5; ++i) shortMask.append(1);
    EXPECT_EQ(stopText([&] { dm_findSimpleCycles(frag.get(), shortMask); }), "bounds violation");
    EXPECT_EQ(inRingFlags(frag.get()), std::vector<int>(6, 1));
    // Two bonds between the same two atoms close a "ring" of two atoms; the flags
    // are restored on the way out.
    zt::FragPtr pair = zt::makeFrag("C C", "0-1 0-1");
    dm_markFragBondsInCycles(pair.get());
    EXPECT_EQ(stopText([&] { dm_findSimpleCycles(pair.get()); }), "dm: bad dbRingSize!");
    EXPECT_EQ(inRingFlags(pair.get()), (std::vector<int>{1, 1}));
    EXPECT_EQ(stopText([] { dm_findSimpleCycles(static_cast<db_Frag*>(nullptr)); }), "db_fFragNode: Null frag passed\n");
    EXPECT_EQ(stopText([] { dm_findSimpleCycles(static_cast<db_Frag*>(nullptr), db_UBit(1)); }),
              "db_fFragNode: Null frag passed\n");
}

}  // namespace
