// Ring-bond marking and rotatable bonds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "ringTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using ringtest::stopText;

struct MarkCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    std::vector<int> ringBonds;  // edge indexes that lie in a ring
    std::vector<int> ringAtoms;  // node indexes with a ring bond
};

TEST(RingBondMarking, BondsAndAtomsOfRings)
{
    const MarkCase cases[] = {
        {"chain", "C C C C", "0-1 1-2 2-3", {}, {}},
        {"methylcyclohexane", "C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4, 5}},
        {"biphenyl", "C C C C C C C C C C C C",
         "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-7 7-8 8-9 9-10 10-11 11-6",
         {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12},
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"spiropentane", "C C C C C", "0-1 1-2 2-0 0-3 3-4 4-0", {0, 1, 2, 3, 4, 5}, {0, 1, 2, 3, 4}},
        // Two molecules in one fragment: a chain, then a cyclopropane with a tail.
        {"two molecules", "C C C C C C", "0-1 2-3 3-4 4-2 4-5", {1, 2, 3}, {2, 3, 4}},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = zt::makeFrag(c.atoms, c.bonds);
        for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) b->setInRing(1);  // stale flags
        db_UBit bondBit = db_Obj::allocUBit();
        db_UBit atomBit = db_Obj::allocUBit();
        frag->setBondBits(bondBit, true);
        frag->setAtomBits(atomBit, true);
        dm_markFragBondsAndAtomsInCycles(frag.get(), bondBit, atomBit);
        std::vector<int> flagged, bitBonds, bitAtoms;
        for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
            if (b->inRing()) flagged.push_back(b->index());
            if (b->isBitSet(bondBit)) bitBonds.push_back(b->index());
        }
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
            if (a->isBitSet(atomBit)) bitAtoms.push_back(a->index());
        EXPECT_EQ(flagged, c.ringBonds);
        EXPECT_EQ(bitBonds, c.ringBonds);
        EXPECT_EQ(bitAtoms, c.ringAtoms);
        db_Obj::freeUBit(bondBit);
        db_Obj::freeUBit(atomBit);
    }
}

TEST(RingBondMarking, WrappersReturnTheirTemporaryBits)
{
    zt::FragPtr frag = zt::makeFrag("C C C C", "0-1 1-2 2-0 2-3");
    const int live = db_Obj::liveUBits();
    dm_markFragBondsInCycles(frag.get());
    EXPECT_EQ(db_Obj::liveUBits(), live);
    EXPECT_EQ(frag.bond(0)->inRing(), 1);
    EXPECT_EQ(frag.bond(3)->inRing(), 0);

    db_UBit bit = db_Obj::allocUBit();
    dm_markFragBondsInCycles(frag.get(), bit);
    EXPECT_TRUE(frag.bond(2)->isBitSet(bit));
    EXPECT_FALSE(frag.bond(3)->isBitSet(bit));
    dm_markFragAtomsInCycles(frag.get(), bit);
    EXPECT_TRUE(frag.atom(2)->isBitSet(bit));
    EXPECT_FALSE(frag.atom(3)->isBitSet(bit));
    db_Obj::freeUBit(bit);
    EXPECT_EQ(db_Obj::liveUBits(), live);

    const std::string nullBit = "db_rClassUBit: null bit handle passed\n";
    EXPECT_EQ(stopText([&] { dm_markFragBondsInCycles(frag.get(), db_NO_UBIT); }), nullBit);
    EXPECT_EQ(stopText([&] { dm_markFragAtomsInCycles(frag.get(), db_NO_UBIT); }), nullBit);
    EXPECT_EQ(stopText([&] { dm_markFragRotatableBonds(frag.get(), 0, db_NO_UBIT); }), nullBit);
    EXPECT_EQ(db_Obj::liveUBits(), live);
}

TEST(RingBondMarking, FiftyThousandAtomsDoNotExhaustTheStack)
{
    zt::FragPtr chain = ringtest::carbonPath(50000, false);
    dm_markFragBondsInCycles(chain.get());
    int inRing = 0;
    for (db_Bond* b = chain->firstBond(); b; b = chain->nextBond(b)) inRing += b->inRing();
    EXPECT_EQ(inRing, 0);

    zt::FragPtr ring = ringtest::carbonPath(50000, true);
    dm_markFragBondsInCycles(ring.get());
    inRing = 0;
    for (db_Bond* b = ring->firstBond(); b; b = ring->nextBond(b)) inRing += b->inRing();
    EXPECT_EQ(inRing, 50000);

    ringtest::CyclePtr cycle(dm_findSimpleCycles(ring.get()));
    ASSERT_TRUE(cycle);
    ASSERT_EQ(dm_sCycleRing(cycle.get()), 1);
    EXPECT_EQ(dm_sRingCycAtom(dm_iCycleRing(cycle.get(), 0)), 50000);
}

// The rotatable bonds (edge indexes) of a fragment for a flag.
std::vector<int> rotatable(db_Frag* frag, short flag)
{
    dm_markFragRotatableBonds(frag, flag);
    std::vector<int> out;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b))
        if (b->rotatable()) out.push_back(b->index());
    return out;
}

TEST(RotatableBonds, SingleBondsBetweenNonTerminalAtoms)
{
    // Ethane: without hydrogens each carbon has one bond; with them the C-C bond
    // turns, the C-H bonds never do (hydrogen's default valence is 1).
    zt::FragPtr bare = zt::alkane(2, false);
    EXPECT_EQ(rotatable(bare.get(), 0), std::vector<int>{});
    zt::FragPtr full = zt::alkane(2, true);
    ASSERT_EQ(full.bond(0)->atom1(), full.atom(0));
    ASSERT_EQ(full.bond(0)->atom2(), full.atom(1));
    EXPECT_EQ(rotatable(full.get(), 0), std::vector<int>{0});

    // Methylcyclohexane with an ethyl group on C0: ring bonds turn only without
    // the ring test; the ring-C7 bond turns either way.
    zt::FragPtr ring = zt::makeFrag("C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-7");
    EXPECT_EQ(rotatable(ring.get(), 0), std::vector<int>{6});
    EXPECT_EQ(rotatable(ring.get(), 1), (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    // Pent-2-ene: the double bond never turns; of the single bonds only C2-C3 has
    // no terminal end.
    zt::FragPtr pentene = zt::makeFrag("C C C C C", "0-1 1-2:200 2-3 3-4");
    EXPECT_EQ(rotatable(pentene.get(), 1), std::vector<int>{2});

    // The bit form records the same decision and leaves the flags alone.
    db_UBit rot = db_Obj::allocUBit();
    for (db_Bond* b = ring->firstBond(); b; b = ring->nextBond(b)) b->setRotatable(7);
    ring->setBondBits(rot, true);
    dm_markFragRotatableBonds(ring.get(), 0, rot);
    std::vector<int> bits;
    for (db_Bond* b = ring->firstBond(); b; b = ring->nextBond(b)) {
        EXPECT_EQ(b->rotatable(), 7);
        if (b->isBitSet(rot)) bits.push_back(b->index());
    }
    EXPECT_EQ(bits, std::vector<int>{6});
    db_Obj::freeUBit(rot);
}

}  // namespace
