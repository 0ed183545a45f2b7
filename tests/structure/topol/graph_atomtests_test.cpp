// Articulation points, spiro atoms, small rings and pseudo-terminal atoms.
#include <gtest/gtest.h>

#include "dmTopology.h"
#include "graphTestSupport.h"

namespace {

using graphtest::stopText;

// Tries the yes/no atom predicates of the topology code on small fragments whose answers can be
// read off the graph. The tests build a fragment, pick atoms by index and compare the result with
// 1 or 0, pairing atoms that satisfy a predicate with near misses that do not. Bad arguments, a
// null atom or a ring size of 2, are passed through stopText, and the message is compared exactly.
TEST(TopolArticulation, WithoutHydrogens)
{
    zt::FragPtr propane = zt::alkane(3);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(propane.atom(1)), 1);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(propane.atom(0)), 0);

    // Without atom 0 the pieces 1-2-3-4 and 5-6-7-8 fall apart. Without any other atom one ring
    // opens, but everything left still hangs together through atom 0.
    zt::FragPtr spiro = graphtest::spiroNonane(false);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(spiro.atom(0)), 1);
    for (int i = 1; i < 9; ++i) EXPECT_EQ(dm_tAtomIsArticulationPoint(spiro.atom(i)), 0) << "atom " << i;

    zt::FragPtr benzene = zt::benzene();
    for (int i = 0; i < 6; ++i) EXPECT_EQ(dm_tAtomIsArticulationPoint(benzene.atom(i)), 0);
    zt::FragPtr naphthalene = graphtest::naphthalene();
    // Fusion atom 4 has three bonds, yet without it the rest is still joined as 3-2-1-0-5-9-8-7-6.
    EXPECT_EQ(dm_tAtomIsArticulationPoint(naphthalene.atom(4)), 0);

    // A ring with a pendant chain: the ring atom bearing it is one.
    zt::FragPtr toluene = zt::makeFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 3-6");
    EXPECT_EQ(dm_tAtomIsArticulationPoint(toluene.atom(3)), 1);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(toluene.atom(2)), 0);
}

TEST(TopolArticulation, HydrogensCountLikeOtherAtoms)
{
    zt::FragPtr propane = zt::alkane(3, true);
    // The end carbons, 0 without hydrogens, give 1 here because removing one cuts off its own
    // hydrogens.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(dm_tAtomIsArticulationPoint(propane.atom(i)), 1) << "carbon " << i;
    EXPECT_EQ(dm_tAtomIsArticulationPoint(propane.atom(3)), 0);  // a hydrogen
    EXPECT_EQ(stopText([] { dm_tAtomIsArticulationPoint(nullptr); }), "du_tAtomIsArticulationPoint: nil atom passed!");
}

TEST(TopolSpiro, OnlyTheSpiroAtom)
{
    // With hydrogens the ring carbons are articulation points too, so that property alone must not
    // make an atom spiro. Their C-H bonds carry no in-ring byte.
    for (bool hydrogens : {false, true}) {
        zt::FragPtr spiro = graphtest::spiroNonane(hydrogens);
        EXPECT_EQ(dm_tAtomIsSpiro(spiro.atom(0)), 1);
        for (int i = 1; i < spiro->nodesSize(); ++i)
            EXPECT_EQ(dm_tAtomIsSpiro(spiro.atom(i)), 0) << "atom " << i << " hydrogens " << hydrogens;
    }
    // A fusion atom has all bonds in rings but is no articulation point.
    zt::FragPtr naphthalene = graphtest::naphthalene();
    // Set on every bond so that the 0 for atom 4 cannot come from a missing ring mark.
    for (int i = 0; i < naphthalene->edgesSize(); ++i) naphthalene.bond(i)->setInRing(1);
    EXPECT_EQ(dm_tAtomIsSpiro(naphthalene.atom(4)), 0);
    zt::FragPtr lone = zt::makeFrag("C");
    EXPECT_EQ(dm_tAtomIsSpiro(lone.atom(0)), 0);
    EXPECT_EQ(stopText([] { dm_tAtomIsSpiro(nullptr); }), "du_tAtomIsSpiro: nil atom passed!");
}

TEST(TopolSmallRing, SizesAndNeighbourhood)
{
    zt::FragPtr three = graphtest::carbonRing(3);
    zt::FragPtr four = graphtest::carbonRing(4);
    // The second argument is an upper limit, not an exact size: the three-ring passes with 3 and
    // 4, the four-ring only with 4.
    EXPECT_EQ(dm_tDBAtomInSmallRing(three.atom(0), 3), 1);
    EXPECT_EQ(dm_tDBAtomInSmallRing(four.atom(0), 3), 0);
    EXPECT_EQ(dm_tDBAtomInSmallRing(four.atom(0), 4), 1);
    EXPECT_EQ(dm_tDBAtomInSmallRing(three.atom(0), 4), 1);

    // A methyl on cyclopropane closes the ring over two branches of size 5.
    zt::FragPtr methyl = zt::makeFrag("C C C C", "0-1 1-2 2-0 3-0");
    // Atom 3 is not in the ring itself; the five bonds are 3-0, 0-1, 1-2, 2-0 and 0-3. A result of
    // 1 therefore does not prove ring membership once the limit reaches 5.
    EXPECT_EQ(dm_tDBAtomInSmallRing(methyl.atom(3), 5), 1);
    EXPECT_EQ(dm_tDBAtomInSmallRing(methyl.atom(3), 4), 0);

    zt::FragPtr chain = zt::alkane(6);
    EXPECT_EQ(dm_tDBAtomInSmallRing(chain.atom(2), 8), 0);
    EXPECT_EQ(stopText([&] { dm_tDBAtomInSmallRing(three.atom(0), 2); }), "confqa: bad minRingSize!");
}

TEST(TopolPseudoTerminal, Cases)
{
    zt::FragPtr propane = zt::alkane(3);
    EXPECT_EQ(dm_tPseudoTerminalAtom(propane.atom(0)), 1);  // methyl
    zt::FragPtr pentane = zt::alkane(5);
    EXPECT_EQ(dm_tPseudoTerminalAtom(pentane.atom(2)), 1);  // two non-terminal neighbours
    // Quaternary carbon 0 with three (then four) neighbours that carry more atoms.
    zt::FragPtr three = zt::makeFrag("C C C C C C C C", "0-1 0-2 0-3 0-4 1-5 2-6 3-7");
    // Three neighbours with further atoms already give 0, while the two in pentane give 1.
    EXPECT_EQ(dm_tPseudoTerminalAtom(three.atom(0)), 0);
    zt::FragPtr four = zt::makeFrag("C C C C C C C C C", "0-1 0-2 0-3 0-4 1-5 2-6 3-7 4-8");
    EXPECT_EQ(dm_tPseudoTerminalAtom(four.atom(0)), 0);
    // Terminal neighbours do not count: neopentane's centre.
    zt::FragPtr neopentane = zt::makeFrag("C C C C C", "0-1 0-2 0-3 0-4");
    EXPECT_EQ(dm_tPseudoTerminalAtom(neopentane.atom(0)), 1);
    zt::FragPtr lone = zt::makeFrag("C");
    EXPECT_EQ(dm_tPseudoTerminalAtom(lone.atom(0)), 1);
    EXPECT_EQ(stopText([] { dm_tPseudoTerminalAtom(nullptr); }), "du_tTerminalMultiValentAtom : null atom!\n");
}

}  // namespace
