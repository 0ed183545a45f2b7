// SMD molecule records: empty slots, bond-index lists with their capacity, and the
// checks on counts and indices.
#include <gtest/gtest.h>

#include "stops.h"
#include "zym/na/naSMD.h"

namespace {

TEST(SMDRecords, SlotsStartEmptyAndTheMoleculeOwnsWhatTheyHold)
{
    SMDFrag smd(2, 1, "pair");
    EXPECT_EQ(smd.name(), "pair");
    EXPECT_EQ(smd.atom(0), nullptr);
    EXPECT_EQ(smd.bond(0), nullptr);
    // Slots take plain pointers from new. Only slot 1 is filled, so atom 0 stays null.
    smd.atoms[1] = new SMDAtom(1, 6);
    smd.bonds[0] = new SMDBond(0, 1, 200, 0);
    EXPECT_EQ(smd.atom(1)->atomicNumber, 6);
    EXPECT_EQ(smd.bond(0)->code, 200);
    // Deleted with the molecule (the sanitizer build sees a leak otherwise).
}

TEST(SMDRecords, BondListHoldsWhatWasReserved)
{
    SMDAtom a(0, 8);
    a.reserveBonds(2);
    a.appendBond(4);
    a.appendBond(7);
    EXPECT_EQ(a.bondsFilled, 2);
    EXPECT_EQ(a.bondIndices[0], 4);
    EXPECT_EQ(a.bondIndices[1], 7);
    // Two places were reserved and both are taken, so a third append stops instead of growing the
    // list.
    EXPECT_EQ(zt::stopText([&] { a.appendBond(9); }), "SMDAtom::appendBond: bond list full\n");
    // Reserving again starts the list afresh: the fill count returns to 0 and the capacity becomes
    // 0, so even the first append stops.
    a.reserveBonds(0);
    EXPECT_EQ(a.bondsFilled, 0);
    EXPECT_EQ(zt::stopText([&] { a.appendBond(1); }), "SMDAtom::appendBond: bond list full\n");
}

TEST(SMDRecords, BadCountsAndIndicesAreAssertions)
{
    SMDFrag smd(1, 0, "one");
    // With one atom, 0 is the only valid index. With no bonds, even index 0 is out of range.
    EXPECT_EQ(zt::stopText([&] { smd.atom(1); }), "SMDFrag::atom: index out of range\n");
    EXPECT_EQ(zt::stopText([&] { smd.atom(-1); }), "SMDFrag::atom: index out of range\n");
    EXPECT_EQ(zt::stopText([&] { smd.bond(0); }), "SMDFrag::bond: index out of range\n");
    // The count is checked in the constructor, so no object with a negative size comes into being.
    EXPECT_EQ(zt::stopText([] { SMDFrag bad(-1, 0, "bad"); }), "SMDFrag::SMDFrag: negative count\n");
    SMDAtom a(0, 1);
    EXPECT_EQ(zt::stopText([&] { a.reserveBonds(-1); }), "SMDAtom::reserveBonds: negative bond count\n");
}

}  // namespace
