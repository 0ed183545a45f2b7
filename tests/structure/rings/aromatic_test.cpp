// Aromaticity of rings (single decisions, the repeated pass, the rewrite) and the
// ring queries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmAromatic.h"
#include "fixture.h"
#include "ringTestSupport.h"
#include "zym/db/db.h"

namespace {

using ringtest::CyclePtr;
using ringtest::handCycle;
using ringtest::marked;
using ringtest::stopText;

std::vector<int> codes(db_Frag* frag)
{
    // The codes come in the order of the fragment's bond list, which follows the bond string given
    // to makeFrag. The expected vectors below rely on that order.
    std::vector<int> out;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) out.push_back(b->code());
    return out;
}

// Kekule naphthalene with the double bonds 0=1, 2=3, 4=6, 5=9 and 7=8.
zt::FragPtr kekuleNaphthalene()
{
    // The order fixes the indices used below: bonds 0 to 5 form the first ring, bond 4 is the
    // shared 4-5, and bond 6 is the double bond 4=6.
    return zt::makeFrag("C C C C C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5 5-0 4-6:200 6-7 7-8:200 8-9 9-5:200");
}

TEST(Aromaticity, SingleRingVerdicts)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int ringSize;
        int verdict;
    };
    // The verdicts follow the 4n + 2 rule. Benzene has 6 pi electrons, pyrrole has 4 from its
    // carbons and 2 from the nitrogen, and cyclobutadiene has only 4 and fails.
    const Case cases[] = {
        {"benzene", "C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", 6, 1},
        {"valence off the default", "C C C:5 C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", 6, 0},
        // Atom 0 keeps its pi electron in the exocyclic C=O: c = 0 and pi - b = 0.
        {"cyclohexadienone", "C C C C C C O", "0-1 1-2:200 2-3 3-4:200 4-5 5-0 0-6:200", 6, 0},
        {"cyclobutadiene", "C C C C", "0-1:200 1-2 2-3:200 3-0", 4, 0},
        {"pyrrole", "N C C C C H", "0-1 1-2:200 2-3 3-4:200 4-0 0-5", 5, 1},
        {"pyridine", "N C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = marked(zt::makeFrag(c.atoms, c.bonds));
        std::vector<int> ring;
        // Ring atoms come first in each atom list and ring bonds first in each bond list. The
        // indices 0 to ringSize - 1 therefore serve for both, and a new case has to keep to this.
        for (int i = 0; i < c.ringSize; ++i) ring.push_back(i);
        CyclePtr cycle(handCycle(frag.get(), {ring}));
        dm_Ring* r = dm_iCycleRing(cycle.get(), 0);
        // The flag is set in advance so that a negative verdict has to clear it. Without this
        // line, a ring that was never written to would pass as 0.
        dm_rRingAromatic(r, 1);
        const std::vector<int> before = codes(frag.get());
        // This call stores the verdict in the ring and the atoms and may rewrite the bonds, so the
        // codes are copied before it and the flags are read after it.
        EXPECT_EQ(dm_tRingIsAromatic(r), c.verdict);
        EXPECT_EQ(dm_gRingAromatic(r), c.verdict);
        for (int i = 0; i < c.ringSize; ++i) EXPECT_EQ(frag.atom(i)->aromatic(), c.verdict) << "atom " << i;
        if (c.verdict == 0) {
            EXPECT_EQ(codes(frag.get()), before);
        } else {
            // Single and double ring bonds alike become 150. A ring that is turned down keeps its
            // alternating codes.
            for (int i = 0; i < c.ringSize; ++i) EXPECT_EQ(frag.bond(i)->code(), 150) << "bond " << i;
        }
    }
}

TEST(Aromaticity, RewriteClearsEveryDirectionCodeAtTheRingAtoms)
{
    // Toluene drawn with alternating bonds; every bond end carries a direction code.
    zt::FragPtr frag = marked(zt::makeFrag("C C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0 0-6"));
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        b->setDirection1(db_DirUp);
        b->setDirection2(db_DirDown);
    }
    CyclePtr cycle(handCycle(frag.get(), {{0, 1, 2, 3, 4, 5}}));
    ASSERT_EQ(dm_tRingIsAromatic(dm_iCycleRing(cycle.get(), 0)), 1);
    EXPECT_EQ(codes(frag.get()), (std::vector<int>{150, 150, 150, 150, 150, 150, 100}));
    // The clearing goes by atom and not by ring bond. Bond 6 leads from ring atom 0 to the methyl,
    // so its first end is cleared although the bond is outside the ring.
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) EXPECT_EQ(b->direction1(), 0) << b->index();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(frag.bond(i)->direction2(), 0);
    EXPECT_EQ(frag.bond(6)->direction2(), db_DirDown);  // the methyl's end stays
    EXPECT_EQ(frag.atom(6)->aromatic(), 0);
}

TEST(Aromaticity, FusedRingDecidedInTheSecondPass)
{
    zt::FragPtr frag = marked(kekuleNaphthalene());
    // The rings share the bond 4-5. The second contains the double bonds 4=6, 5=9 and 7=8
    // completely, so it can be decided without the first.
    CyclePtr cycle(handCycle(frag.get(), {{0, 1, 2, 3, 4, 5}, {4, 5, 9, 8, 7, 6}}));
    dm_Ring* first = dm_iCycleRing(cycle.get(), 0);
    dm_Ring* second = dm_iCycleRing(cycle.get(), 1);
    // Atom 4's double bond leads to atom 6 of the other ring: undecided.
    EXPECT_EQ(dm_tRingIsAromatic(first), 2);
    // An undecided ring must leave the bonds as they are, because the other ring still needs the
    // double bond 4=6 for its own count.
    EXPECT_EQ(frag.bond(6)->code(), 200);

    // The result is the number of passes. The first settles the second ring and turns its bonds
    // into 150, after which atoms 4 and 5 no longer hold up the first ring, and the second pass
    // settles that one.
    EXPECT_EQ(dmi_perceiveCycleAromaticity(cycle.get()), 2);
    EXPECT_EQ(dm_gRingAromatic(first), 1);
    EXPECT_EQ(dm_gRingAromatic(second), 1);
    // Two rings of six bonds share one, which leaves 11. The shared bond also ends at 150.
    EXPECT_EQ(codes(frag.get()), std::vector<int>(11, 150));
    for (int i = 0; i < 10; ++i) EXPECT_EQ(frag.atom(i)->aromatic(), 1);
}

TEST(Aromaticity, NothingDecidedStopsAfterOnePass)
{
    // Two fused four-rings 0,1,3,4 and 0,1,5,2 with the double bonds 1=3 and 0=2:
    // each ring has an atom whose double bond lies in the other ring only.
    zt::FragPtr frag = marked(zt::makeFrag("C C C C C C", "0-1 1-3:200 3-4 4-0 1-5 5-2 2-0:200"));
    CyclePtr cycle(handCycle(frag.get(), {{0, 1, 3, 4}, {0, 1, 5, 2}}));
    dm_rRingAromatic(dm_iCycleRing(cycle.get(), 0), 0);
    // Atom 0 waits for the second ring and atom 1 for the first, so neither can be settled. A pass
    // without any decision has to end the repetition, or it would go on forever.
    EXPECT_EQ(dmi_perceiveCycleAromaticity(cycle.get()), 1);
    // A ring that stays undecided at the end counts as not aromatic, so the flag is 0 and not the
    // 2 that a single decision returns.
    EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 0)), 0);
    EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 1)), 0);
    EXPECT_EQ(codes(frag.get()), (std::vector<int>{100, 200, 100, 100, 100, 100, 200}));
}

TEST(Aromaticity, CouldBeAromatic)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int ringSize;
        short answer;
    };
    // The rule is again 4n + 2, with one atom able to give a pair: the oxygen of furan adds 2 to
    // the 4 of the double bonds and reaches 6. Cyclobutadiene stays at 4.
    const Case cases[] = {
        // N-H: c = 2 becomes 1; the odd ring with a donor and an odd sum 5 gets 6.
        {"pyrrole", "N C C C C H", "0-1 1-2:200 2-3 3-4:200 4-0 0-5", 5, 1},
        {"furan", "O C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", 5, 1},
        // The CH2 counts 1 for its hydrogens, but there is no donor: sum 5.
        {"cyclopentadiene", "C C C C C H H", "0-1 1-2:200 2-3 3-4:200 4-0 0-5 0-6", 5, 0},
        // The same carbon without hydrogens cannot take part at all.
        {"bare CH2", "C C C C C", "0-1 1-2:200 2-3 3-4:200 4-0", 5, 0},
        {"benzene", "C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200 5-0", 6, 1},
        {"cyclobutadiene", "C C C C", "0-1:200 1-2 2-3:200 3-0", 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = marked(zt::makeFrag(c.atoms, c.bonds));
        std::vector<int> ring;
        for (int i = 0; i < c.ringSize; ++i) ring.push_back(i);
        CyclePtr cycle(handCycle(frag.get(), {ring}));
        const std::vector<int> before = codes(frag.get());
        EXPECT_EQ(dm_tRingCouldBeAromatic(dm_iCycleRing(cycle.get(), 0)), c.answer);
        // This query only asks. Even when the answer is 1 it leaves the bond codes and the ring's
        // flag alone, unlike dm_tRingIsAromatic, which writes both.
        EXPECT_EQ(codes(frag.get()), before);
        EXPECT_EQ(dm_gRingAromatic(dm_iCycleRing(cycle.get(), 0)), 0);
    }
}

TEST(RingQueries, RingMembership)
{
    // Naphthalene (rings 0..5 and 4,5,9,8,7,6) with a methyl on atom 0 (atom 10).
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-9 9-5 0-10");
    CyclePtr cycle(ringtest::perceive(frag.get()));
    ASSERT_TRUE(cycle);
    // The checks below pick rings by index and use their order of atoms, so the test ends here if
    // perception lists them differently.
    ASSERT_EQ(ringtest::allRings(cycle.get()),
              (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5}, {4, 5, 9, 8, 7, 6}}));
    dm_Cycle* c = cycle.get();
    dm_Ring* first = dm_iCycleRing(c, 0);
    dm_Ring* second = dm_iCycleRing(c, 1);
    auto atom = [&](int i) { return frag.atom(i); };

    EXPECT_EQ(dm_tAtomsInSameCycle(c, atom(0), atom(3)), 1);
    EXPECT_EQ(dm_tAtomsInSameCycle(c, atom(0), atom(7)), 0);
    EXPECT_EQ(dm_tAtomsInSameCycle(c, atom(0), atom(10)), 0);
    // The same name takes either one ring or the whole cycle. Atom 7 is not in the first ring but
    // is in the cycle, and the methyl carbon 10 is in neither.
    EXPECT_EQ(dm_tDBAtomInRing(first, atom(4)), 1);
    EXPECT_EQ(dm_tDBAtomInRing(first, atom(7)), 0);
    EXPECT_EQ(dm_tDBAtomInRing(c, atom(7)), 1);
    EXPECT_EQ(dm_tDBAtomInRing(c, atom(10)), 0);
    EXPECT_EQ(dm_atomOnSameRing(c, atom(7), first), 0);
    EXPECT_EQ(dm_atomOnSameRing(c, atom(7), second), 1);
    EXPECT_EQ(dm_atomOnSameRing(c, atom(10), first), 0);
    // A fusion atom counts once for each ring it belongs to, so atom 4 gives 2, an ordinary ring
    // atom 1 and the methyl 0.
    EXPECT_EQ(dm_sRingDBAtom(c, atom(4)), 2);
    EXPECT_EQ(dm_sRingDBAtom(c, atom(0)), 1);
    EXPECT_EQ(dm_sRingDBAtom(c, atom(10)), 0);
    EXPECT_EQ(dm_findSmallestRing(c, atom(5)), first);  // equal sizes: first listed
    EXPECT_EQ(dm_findSmallestRing(c, atom(10)), nullptr);
    // The rings share atoms 4 and 5, which is enough to make the first one not isolated.
    EXPECT_EQ(dm_tRingIsIsolated(first), 0);

    db_Atom* before = nullptr;
    db_Atom* after = nullptr;
    dm_getAdjacentRingDBAtoms(first, dm_f2CycleAtomCycAtom(c, atom(0)), before, after);
    // Atom 0 opens the ring's list, so the atom before it is found by going round to the last one,
    // atom 5.
    EXPECT_EQ(before, atom(5));
    EXPECT_EQ(after, atom(1));
    dm_getAdjacentRingDBAtoms(first, dm_f2CycleAtomCycAtom(c, atom(7)), before, after);
    // Both variables still held atoms 5 and 1 from the previous call. For an atom outside the ring
    // they must be reset to null, so that a caller cannot go on with old neighbours.
    EXPECT_EQ(before, nullptr);
    EXPECT_EQ(after, nullptr);

    // In-ring bond counts of single atoms.
    EXPECT_EQ(dm_sAtomCycle(atom(10)), 0);
    EXPECT_EQ(dm_sAtomCycle(atom(0)), 1);
    // Without a cycle the count comes from the ring bonds at the atom, less one: atom 4 has three
    // and gives 2, atom 0 has two and gives 1.
    EXPECT_EQ(dm_sAtomCycle(atom(4)), 2);
    EXPECT_EQ(dm_countCycleBonds(atom(4)), 3);
    zt::FragPtr ethane = zt::makeFrag("C C", "0-1");
    // A lone ring bond cannot close a ring, so 1 - 1 = 0 is expected even though the bond is
    // marked.
    ethane.bond(0)->setInRing(1);
    EXPECT_EQ(dm_sAtomCycle(ethane.atom(0)), 0);
}

TEST(RingQueries, SmallestRingOfAFusionAtom)
{
    // Hydrindane: six-ring 0..5 fused at 4-5 with the five-ring 4,5,8,7,6.
    zt::FragPtr frag = zt::makeFrag("C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-5");
    CyclePtr cycle(ringtest::perceive(frag.get()));
    ASSERT_TRUE(cycle);
    // Atom 4 lies in both the six-membered and the five-membered ring, so here size decides and
    // not the order of the list.
    dm_Ring* smallest = dm_findSmallestRing(cycle.get(), frag.atom(4));
    ASSERT_NE(smallest, nullptr);
    EXPECT_EQ(dm_sRingCycAtom(smallest), 5);
}

TEST(RingQueries, SideChainsIsolationBridgeheadsAndTransBonds)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        short sideChain;
    };
    // A substituent counts as a side chain only if something is attached beyond its first atom.
    // Hydrogens count as well, so toluene changes from 0 to 1 once its methyl hydrogens are
    // present.
    const Case cases[] = {
        {"toluene", "C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6", 0},
        {"ethylbenzene", "C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-7", 1},
        {"toluene with methyl hydrogens", "C C C C C C C H H H", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-7 6-8 6-9", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr frag = zt::makeFrag(c.atoms, c.bonds);
        CyclePtr cycle(ringtest::perceive(frag.get()));
        ASSERT_TRUE(cycle);
        EXPECT_EQ(dm_tRingHasSideChain(dm_iCycleRing(cycle.get(), 0)), c.sideChain);
        // Isolation concerns other rings only, so a side chain does not affect it.
        EXPECT_EQ(dm_tRingIsIsolated(dm_iCycleRing(cycle.get(), 0)), 1);
    }

    // Norbornane: bridgeheads 0 and 3 (bridges 1-2, 4-5 and 6).
    zt::FragPtr nb = marked(zt::makeFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-3"));
    EXPECT_EQ(dm_tDBAtomIsBridgehead(nb.atom(0)), 1);
    EXPECT_EQ(dm_tDBAtomIsBridgehead(nb.atom(1)), 0);
    // The two bridgeheads are not bonded to each other, so neither is next to one. Atom 1 touches
    // bridgehead 0, and atom 6 touches both.
    EXPECT_EQ(dm_tDBAtomAlphaToBridgeHead(nb.atom(0)), 0);
    EXPECT_EQ(dm_tDBAtomAlphaToBridgeHead(nb.atom(1)), 1);
    EXPECT_EQ(dm_tDBAtomAlphaToBridgeHead(nb.atom(6)), 1);

    // Cyclooctene 0..7 with the double bond 1=2: the ring bonds 0-1 and 3-2 carry
    // their codes at 1 and 2.
    zt::FragPtr ring = zt::makeFrag("C C C C C C C C", "0-1 1-2:200 2-3 3-4 4-5 5-6 6-7 7-0");
    CyclePtr cycle(ringtest::perceive(ring.get()));
    ASSERT_TRUE(cycle);
    dm_Ring* r = dm_iCycleRing(cycle.get(), 0);
    // Without direction codes the double bond's geometry is unknown, and the answer is 0, the same
    // as for cis.
    EXPECT_EQ(dm_tRingTransBond(r), 0);
    db_rBondAtomDirection(ring.bond(0), ring.atom(1), db_DirUp);
    db_rBondAtomDirection(ring.bond(2), ring.atom(2), db_DirUp);
    EXPECT_EQ(dm_tRingTransBond(r), 0);  // cis
    // Only one of the two codes is turned round. Equal codes at atoms 1 and 2 mean the same side
    // and unequal ones opposite sides, which makes the ring bond trans.
    db_rBondAtomDirection(ring.bond(2), ring.atom(2), db_DirDown);
    EXPECT_EQ(dm_tRingTransBond(r), 1);

    // A ring without atoms must be answered and not stopped: it shares nothing, so it is isolated,
    // and it is not aromatic. It belongs to no cycle and is therefore freed by hand below.
    dm_Ring* empty = dm_cRing();
    EXPECT_EQ(dm_tRingIsIsolated(empty), 1);
    EXPECT_EQ(dm_tRingIsAromatic(empty), 0);
    dm_kRing(empty);
}

TEST(RingQueries, NullArgumentsStopWithTheirTexts)
{
    zt::FragPtr frag = zt::benzene();
    CyclePtr cycle(ringtest::perceive(frag.get()));
    ASSERT_TRUE(cycle);
    dm_Cycle* c = cycle.get();
    db_Atom* a = frag.atom(0);
    // The nulls have typed variables because dm_tDBAtomInRing accepts a ring or a cycle, and a
    // bare nullptr would not tell the compiler which is meant.
    db_Atom* none = nullptr;
    dm_Ring* noRing = nullptr;
    dm_Cycle* noCycle = nullptr;
    struct Case {
        std::string text;
        std::string expected;
    };
    // Where both arguments are null, the text shows which is tested first: dm_sRingDBAtom and
    // dm_findSmallestRing complain about the atom before the cycle. Changing the order of those
    // tests would break these rows.
    const Case cases[] = {
        {stopText([&] { dm_tRingIsAromatic(noRing); }), "dm: nil dmRing passed!"},
        {stopText([&] { dm_tRingCouldBeAromatic(noRing); }), "dm_tRingCouldBeAromatic: nil dmRing passed!"},
        {stopText([&] { dmi_calcAtomNonAromaticPiElectrons(none, a, a, nullptr, nullptr); }),
         "dmi_calcAtomNonAromaticPiElectrons: nil dbPreAtom!"},
        {stopText([&] { dmi_calcAtomNonAromaticPiElectrons(a, none, a, nullptr, nullptr); }),
         "dmi_calcAtomNonAromaticPiElectrons: nil dbAtom!"},
        {stopText([&] { dmi_calcAtomNonAromaticPiElectrons(a, a, none, nullptr, nullptr); }),
         "dmi_calcAtomNonAromaticPiElectrons: nil dbPostAtom!"},
        {stopText([&] { dm_tAtomsInSameCycle(noCycle, a, a); }), "dm_tAtomsInSameCycle: null dmCycle passed!"},
        {stopText([&] { dm_tAtomsInSameCycle(c, none, a); }), "dm_tAtomsInSameCycle: null dbAtom1 passed!"},
        {stopText([&] { dm_tAtomsInSameCycle(c, a, none); }), "dm_tAtomsInSameCycle: null dbAtom2 passed!"},
        {stopText([&] { dm_tDBAtomInRing(noRing, a); }), "dm_tAtomInRing: null dmRing passed!"},
        {stopText([&] { dm_tDBAtomInRing(dm_iCycleRing(c, 0), none); }), "dm_tAtomInRing: null dbAtom passed!"},
        {stopText([&] { dm_sRingDBAtom(noCycle, none); }), "dm_sRingDBAtom: nil dbAtom passed!"},
        {stopText([&] { dm_sRingDBAtom(noCycle, a); }), "dm_sRingDBAtom: nil dmCycle passed!"},
        {stopText([&] { dm_findSmallestRing(noCycle, none); }), "dm_findSmallestRing: nil dbAtom passed!"},
        {stopText([&] { dm_findSmallestRing(noCycle, a); }), "dm: nil dmCycle passed!"},
        {stopText([&] { dm_tRingIsIsolated(noRing); }), "dm: nil dmRing passed!"},
        {stopText([&] { dm_tRingHasSideChain(noRing); }), "dm: nil dmRing passed!"},
        {stopText([&] { dm_tRingTransBond(noRing); }), "dm: nil dmRing passed!"},
        {stopText([&] { dm_countCycleBonds(none); }), "dm_countCycleBonds: nil atom passed!"},
        {stopText([&] { dm_sAtomCycle(none); }), "dm_sAtomCycle: nil atom passed!"},
        {stopText([&] { dm_tDBAtomAlphaToBridgeHead(none); }), "dm: nil dbAtom!"},
    };
    for (const Case& k : cases) EXPECT_EQ(k.text, k.expected);
}

}  // namespace
