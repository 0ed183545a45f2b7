// Graph centre and starting symmetry atom, connected fragments and salts.
#include <gtest/gtest.h>

#include "dmTopology.h"
#include "graphTestSupport.h"

namespace {

using graphtest::stopText;

TEST(TopolCentre, Chains)
{
    zt::FragPtr five = zt::alkane(5);
    EXPECT_EQ(dm_getBondAtomGraphCentre(five.get()), five.atom(2));
    EXPECT_EQ(dm_getBondAtomGraphCentreNoRings(five.get()), five.atom(2));
    // Of the two middle atoms of a four-chain, the first.
    zt::FragPtr four = zt::alkane(4);
    EXPECT_EQ(dm_getBondAtomGraphCentre(four.get()), four.atom(1));
    zt::FragPtr one = zt::alkane(1);
    EXPECT_EQ(dm_getBondAtomGraphCentre(one.get()), one.atom(0));
    zt::FragPtr none = zt::makeFrag("");
    EXPECT_EQ(dm_getBondAtomGraphCentre(none.get()), nullptr);
}

TEST(TopolCentre, Propane)
{
    // Without hydrogens the middle carbon, from which both ends lie at depth 1.
    // With hydrogens (H 3..5 on C 0) the middle carbon reaches every atom in two
    // bonds, an end carbon needs three; the first atom at depth 2 is H 3.
    struct Case {
        bool hydrogens;
        int centre, farthest;
    } cases[] = {{false, 1, 0}, {true, 1, 3}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::alkane(3, c.hydrogens);
        EXPECT_EQ(dm_getBondAtomGraphCentre(f.get()), f.atom(c.centre)) << c.hydrogens;
        EXPECT_EQ(dm_getStartingSymmetryAtom(f.get()), f.atom(c.farthest)) << c.hydrogens;
    }
}

TEST(TopolCentre, StartingSymmetryAtom)
{
    zt::FragPtr five = zt::alkane(5);
    EXPECT_EQ(dm_getStartingSymmetryAtom(five.get()), five.atom(0));
    zt::FragPtr one = zt::alkane(1);
    EXPECT_EQ(dm_getStartingSymmetryAtom(one.get()), nullptr);
    // Isobutane's centre is its branch atom 1; the first atom at depth 1 is 0.
    zt::FragPtr iso = zt::makeFrag("C C C C", "0-1 1-2 1-3");
    EXPECT_EQ(dm_getBondAtomGraphCentre(iso.get()), iso.atom(1));
    EXPECT_EQ(dm_getStartingSymmetryAtom(iso.get()), iso.atom(0));
    zt::FragPtr none = zt::makeFrag("");
    EXPECT_EQ(stopText([&] { dm_getStartingSymmetryAtom(none.get()); }),
              "dm_getStartingSymmetryAtom: fragment without atoms");
}

// Salts and other fragments of several pieces: the centre of the largest piece.
TEST(TopolCentre, SaltCounterIonFirst)
{
    // Chloride first, then a five-chain 1..5.
    zt::FragPtr salt = zt::makeFrag("Cl- C C C C C", "1-2 2-3 3-4 4-5");
    EXPECT_EQ(dm_getBondAtomGraphCentre(salt.get()), salt.atom(3));
    EXPECT_EQ(dm_getStartingSymmetryAtom(salt.get()), salt.atom(1));
}

TEST(TopolCentre, SaltCounterIonLast)
{
    zt::FragPtr salt = zt::makeFrag("C C C C C Na+", "0-1 1-2 2-3 3-4");
    EXPECT_EQ(dm_getBondAtomGraphCentre(salt.get()), salt.atom(2));
    EXPECT_EQ(dm_getStartingSymmetryAtom(salt.get()), salt.atom(0));
}

TEST(TopolCentre, LargestPieceWinsOverEarlierSmallOne)
{
    // A pair 0-1 (eccentricity 1) before a five-chain 2..6 (centre 4, eccentricity 2).
    zt::FragPtr f = zt::makeFrag("C C C C C C C", "0-1 2-3 3-4 4-5 5-6");
    EXPECT_EQ(dm_getBondAtomGraphCentre(f.get()), f.atom(4));
    EXPECT_EQ(dm_getStartingSymmetryAtom(f.get()), f.atom(2));
}

TEST(TopolCentre, EqualPiecesTakeTheFirst)
{
    // A five-chain 0..4 (centre 2, eccentricity 2), then a five-atom star with
    // centre 5 (eccentricity 1): the pieces tie on size, the first one is used.
    zt::FragPtr f = zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 5-6 5-7 5-8 5-9");
    EXPECT_EQ(dm_getBondAtomGraphCentre(f.get()), f.atom(2));
    EXPECT_EQ(dm_getStartingSymmetryAtom(f.get()), f.atom(0));
}

TEST(TopolCentre, RingCentre)
{
    // Every benzene atom has eccentricity 3: the first wins. With a methyl 6 on
    // atom 3 (toluene skeleton), atom 0 is 4 bonds from the methyl, while atom 1
    // reaches everything within 3 bonds; from it, atoms 4 and 6 lie deepest.
    zt::FragPtr benzene = zt::benzene();
    EXPECT_EQ(dm_getBondAtomGraphCentre(benzene.get()), benzene.atom(0));
    zt::FragPtr toluene = zt::makeFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 3-6");
    EXPECT_EQ(dm_getBondAtomGraphCentre(toluene.get()), toluene.atom(1));
    EXPECT_EQ(dm_getStartingSymmetryAtom(toluene.get()), toluene.atom(4));
}

}  // namespace
