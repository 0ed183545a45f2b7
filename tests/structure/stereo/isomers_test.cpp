// Stereo-isomer policy, sense setters, quasi-chiral nitrogens and the enumeration.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmStereoIsomers.h"
#include "dmTopology.h"
#include "fixture.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

// Combining both flags marks a stereo centre whose sense is not known; the policy and enumeration
// tests below start from this state.
constexpr unsigned kUnknownCentre = db_StereoCenter | db_StereoUnknown;

// n carbons, each with F, Cl and Br and bonded to the next carbon (the ends get an
// extra I), every carbon an unknown stereo centre with four bonds.
zt::FragPtr centres(int n)
{
    // Carbons take indices 0 to n-1 and substituents follow from n, so callers can address the
    // centres directly as atoms 0 to n-1.
    zt::FragSpec s;
    for (int i = 0; i < n; ++i) s.atom("C");
    for (int i = 1; i < n; ++i) s.bond(i - 1, i);
    int next = n;
    for (int i = 0; i < n; ++i) {
        // Four bonds less those along the chain: a lone carbon takes F, Cl, Br and I, an end
        // carbon F, Cl and Br, an inner one only F and Cl.
        int want = 4 - (n == 1 ? 0 : (i == 0 || i == n - 1 ? 1 : 2));
        const char* subs[] = {"F", "Cl", "Br", "I"};
        for (int k = 0; k < want; ++k) s.atom(subs[k]).bond(i, next++);
    }
    zt::FragPtr f = s.build();
    for (int i = 0; i < n; ++i) f.atom(i)->setStereoFlags(kUnknownCentre);
    return f;
}

// Sets the two policy switches for one test.
class ScopedPolicy {
public:
    // The accessors return references to shared settings, so the old values are saved in the
    // initializers before the body overwrites them. The destructor puts them back even when an
    // ASSERT leaves the test early.
    ScopedPolicy(short separately, short firstFive)
        : separately_(dm_treatStereoIsomersSeparatelyFlag()), firstFive_(dm_enumerateFirstFiveStereoCentersFlag())
    {
        dm_treatStereoIsomersSeparatelyFlag() = separately;
        dm_enumerateFirstFiveStereoCentersFlag() = firstFive;
    }
    ~ScopedPolicy()
    {
        dm_treatStereoIsomersSeparatelyFlag() = separately_;
        dm_enumerateFirstFiveStereoCentersFlag() = firstFive_;
    }

private:
    short separately_, firstFive_;
};

// Reads each bond's code at the end belonging to `a`, in the atom's own bond order; 0 means no
// direction is set there.
std::vector<int> codesAt(db_Atom* a)
{
    std::vector<int> codes;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) codes.push_back(db_gBondAtomDirection(b, a));
    return codes;
}

TEST(StereoIsomerPolicy, CountsUnknownFourBondCentresAgainstTheBudget)
{
    struct Case {
        int centres;
        short separately, firstFive;
        int maxConfs;
        short expected;
    };
    // Each centre doubles the number of isomers: three need 2^3 = 8 conformations, so 8 passes and
    // 7 fails. Six centres are refused without the first-five switch even at 1000; with it only
    // five count, so 2^5 = 32 is the limit.
    const Case cases[] = {
        {3, 1, 1, 8, 1}, {3, 1, 1, 7, 0}, {0, 1, 1, 100, 0}, {6, 1, 0, 1000, 0},
        {6, 1, 1, 31, 0}, {6, 1, 1, 32, 1}, {3, 0, 1, 100, 0},
    };
    for (const Case& c : cases) {
        ScopedPolicy p(c.separately, c.firstFive);
        // With no centres wanted, a plain alkane stands in, because centres(0) would build a
        // fragment without atoms.
        zt::FragPtr f = c.centres ? centres(c.centres) : zt::alkane(3);
        EXPECT_EQ(dm_isomerConfsShouldBeGeneratedSeparately(f.get(), c.maxConfs), c.expected)
            << c.centres << " centres, maxConfs " << c.maxConfs;
    }
}

TEST(StereoIsomerPolicy, ThreeConformationsOrThreeBondCentresGiveZero)
{
    ScopedPolicy p(1, 1);
    zt::FragPtr f = centres(1);
    // One centre needs only two conformations, so the budget of 100 is ample and the 0 must come
    // from the three geometries already present.
    for (int i = 0; i < 3; ++i) du_caFragGeom(f.get(), nullptr);
    EXPECT_EQ(dm_isomerConfsShouldBeGeneratedSeparately(f.get(), 100), 0);
    zt::FragPtr amine = zt::makeFrag("N C C C", "0-1 0-2 0-3");
    amine.atom(0)->setStereoFlags(kUnknownCentre);
    EXPECT_EQ(dm_isomerConfsShouldBeGeneratedSeparately(amine.get(), 100), 0);
}

TEST(StereoIsomerSense, SettersWriteTheCodesInBondOrder)
{
    zt::FragPtr f = centres(1);
    db_Atom* c = f.atom(0);
    dm_setDBAtomUnknownChiralityFlagsDirection1(c);
    EXPECT_EQ(codesAt(c), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(c->stereoFlags(), db_StereoCenter);
    // The second sense differs from the first only in its last two codes, 3 and 4 exchanged, which
    // gives the mirror image.
    dm_setDBAtomUnknownChiralityFlagsDirection2(c);
    EXPECT_EQ(codesAt(c), (std::vector<int>{1, 2, 4, 3}));
    dm_setDBAtomUnknownChiralityFlagsNoDirection(c);
    EXPECT_EQ(codesAt(c), (std::vector<int>{0, 0, 0, 0}));
    EXPECT_EQ(c->stereoFlags(), kUnknownCentre);

    zt::FragPtr amine = zt::makeFrag("N C C C", "0-1 0-2 0-3");
    dm_setDBAtomUnknownChiralityFlagsDirection2(amine.atom(0));
    // With three bonds the sense rests on the third code alone: 4 here, where the first sense
    // would write 3.
    EXPECT_EQ(codesAt(amine.atom(0)), (std::vector<int>{1, 2, 4}));

    zt::FragPtr ether = zt::makeFrag("O C C", "0-1 0-2");
    // Codes are written bond by bond, so the stop at the absent third bond comes after 1 and 2
    // have already been stored.
    EXPECT_EQ(zt::stopText([&] { dm_setDBAtomUnknownChiralityFlagsDirection1(ether.atom(0)); }), "dm: nil dbBond!");
    EXPECT_EQ(codesAt(ether.atom(0)), (std::vector<int>{1, 2}));
}

TEST(QuasiChiralNitrogen, ListMembershipDecidesTheMarkAndARebuildReleasesTheOldList)
{
    zt::FragPtr a = zt::makeFrag("N C C C", "0-1 0-2 0-3");
    zt::FragPtr b = zt::makeFrag("N C C C", "0-1 0-2 0-3");
    a.atom(0)->setStereoFlags(db_StereoCenter);
    b.atom(0)->setStereoFlags(db_StereoCenter);
    EXPECT_EQ(isAtomQuasiChiralCenter(a.atom(0)), 1);
    EXPECT_EQ(isMarkedQuasiChiralCenter(a.atom(0)), 0);  // no list yet

    dm_buildQuasiChiralNitrogenList(a.get());
    EXPECT_EQ(a.atom(0)->stereoFlags(), db_StereoCenter | db_StereoUnknown | db_StereoDetermined);
    EXPECT_EQ(isMarkedQuasiChiralCenter(a.atom(0)), 1);
    EXPECT_EQ(isMarkedQuasiChiralCenter(b.atom(0)), 0);  // not listed

    // There is one list for all fragments: building it for `b` first gives the atom of `a` its
    // earlier flags back.
    dm_buildQuasiChiralNitrogenList(b.get());
    EXPECT_EQ(a.atom(0)->stereoFlags(), db_StereoCenter);
    EXPECT_EQ(isMarkedQuasiChiralCenter(a.atom(0)), 0);
    EXPECT_EQ(isMarkedQuasiChiralCenter(b.atom(0)), 1);
    // Releasing writes to the flags of the listed atoms, so it has to happen while their fragment
    // still exists.
    dm_releaseQuasiChiralNitrogenList();
    EXPECT_EQ(b.atom(0)->stereoFlags(), db_StereoCenter);
    EXPECT_EQ(isMarkedQuasiChiralCenter(b.atom(0)), 0);

    // A ring nitrogen, or one with a bond of code 101, is no quasi-chiral centre.
    zt::FragPtr ring = zt::makeFrag("N C C C", "0-1 1-2 2-0 0-3");
    // Only the nitrogen's two ring bonds are flagged, by hand; the third ring bond, between the
    // carbons, does not touch the tested atom.
    ring.bond(0)->setInRing(1);
    ring.bond(2)->setInRing(1);
    ring.atom(0)->setStereoFlags(db_StereoCenter);
    EXPECT_EQ(isAtomQuasiChiralCenter(ring.atom(0)), 0);
    // This atom passed the same test above with the same flags, so the bond code alone causes the
    // 0.
    a.bond(1)->setCode(101);
    EXPECT_EQ(isAtomQuasiChiralCenter(a.atom(0)), 0);
}

struct Leaf {
    int count;
    // A value of 3 stands for the first sense and 4 for the second, as the setters write them.
    std::vector<int> senses;  // third direction code at each centre
};

struct Recorder {
    std::vector<Leaf> leaves;
    db_Atom* centres[2];
};

// Enumeration callback. The codes must be copied here, at each leaf, since the enumeration resets
// them to 0 before it returns. Both entries of `centres` must be set beforehand, and each atom
// needs at least three bonds for the index 2.
int record(void* userData, int& count, db_Frag*)
{
    Recorder* r = static_cast<Recorder*>(userData);
    Leaf leaf{count, {}};
    for (db_Atom* c : r->centres) leaf.senses.push_back(codesAt(c)[2]);
    r->leaves.push_back(leaf);
    return 0;
}

TEST(StereoIsomerEnumeration, TwoCentresWithABudgetOfSeven)
{
    zt::FragPtr f = centres(2);
    db_UBit bit = db_Obj::allocUBit();
    f->setAtomBits(bit, true);
    Recorder r;
    r.centres[0] = f.atom(0);
    r.centres[1] = f.atom(1);
    int total = 0, extra = 1;
    // Each leaf gets 2 conformations, and the first also takes the single extra one: 3 + 2 + 2 =
    // 7. That uses up the budget, so the fourth combination, (2, 2), is not visited.
    dm_enumerateStereoIsomers(f.get(), bit, 0, f->firstAtom(), 7, 2, total, extra, &r, &record);
    // The bit is cleared and given back before the ASSERT, which would otherwise skip the cleanup
    // on failure.
    f->setAtomBits(bit, false);
    db_Obj::freeUBit(bit);
    ASSERT_EQ(r.leaves.size(), 3u);
    EXPECT_EQ(r.leaves[0].count, 3);
    EXPECT_EQ(r.leaves[1].count, 2);
    EXPECT_EQ(r.leaves[2].count, 2);
    // The first centre changes slowest: (1, 1), (1, 2), (2, 1); sense 1 puts 3 third.
    EXPECT_EQ(r.leaves[0].senses, (std::vector<int>{3, 3}));
    EXPECT_EQ(r.leaves[1].senses, (std::vector<int>{3, 4}));
    EXPECT_EQ(r.leaves[2].senses, (std::vector<int>{4, 3}));
    EXPECT_EQ(total, 7);
    EXPECT_EQ(extra, 0);
    for (db_Atom* c : r.centres) {
        EXPECT_EQ(c->stereoFlags(), kUnknownCentre);
        EXPECT_EQ(codesAt(c), (std::vector<int>{0, 0, 0, 0}));
    }
}

TEST(StereoIsomerEnumeration, AtomsWithoutTheBitAreNotEnumerated)
{
    zt::FragPtr f = centres(2);
    db_UBit bit = db_Obj::allocUBit();
    // Clearing the bit on every atom first leaves atom 1 as the only one selected. Atom 0 is an
    // unknown centre too, but only the two senses of atom 1 are enumerated, one conformation each.
    f->setAtomBits(bit, false);
    f.atom(1)->setBit(bit, true);
    Recorder r;
    r.centres[0] = f.atom(0);
    r.centres[1] = f.atom(1);
    int total = 0, extra = 0;
    dm_enumerateStereoIsomers(f.get(), bit, 0, f->firstAtom(), 100, 1, total, extra, &r, &record);
    db_Obj::freeUBit(bit);
    EXPECT_EQ(r.leaves.size(), 2u);
    EXPECT_EQ(total, 2);
}

TEST(StereoDirectionSwap, NorthAndSouthExchangeAtQualifiedCentres)
{
    zt::FragPtr f = centres(1);
    db_Atom* c = f.atom(0);
    dm_setDBAtomUnknownChiralityFlagsDirection1(c);
    // The setter leaves only the centre flag, so the qualifier has to be added after it for the
    // swap to apply.
    c->setStereoFlags(c->stereoFlags() | db_StereoQualifier);
    dm_swapFragStereoDirections(f.get());
    EXPECT_EQ(codesAt(c), (std::vector<int>{2, 1, 3, 4}));
    // The swap needs both codes 1 and 2 at the centre; zeroing the first bond, which now holds 2,
    // leaves 1 without a partner.
    db_rBondAtomDirection(c->firstBond(), c, 0);
    EXPECT_EQ(zt::stopText([&] { dm_swapFragStereoDirections(f.get()); }), "du: Couldn't swap flags!");
}

TEST(StereoCentreTests, UnknownWithBitAndNotDetermined)
{
    zt::FragPtr f = centres(1);
    db_Atom* c = f.atom(0);
    db_UBit bit = db_Obj::allocUBit();
    f->setAtomBits(bit, false);
    EXPECT_EQ(dmi_tAtomIsUnknownCenterWithBit(c, bit), 0);
    c->setBit(bit, true);
    EXPECT_EQ(dmi_tAtomIsUnknownCenterWithBit(c, bit), 1);
    c->setBit(bit, false);
    db_Obj::freeUBit(bit);
    EXPECT_EQ(dmi_tAtomIsNotDeterminedCenter(c), 1);
    // This replaces the flags rather than adding to them: unknown goes and determined comes in,
    // which turns the result to 0.
    c->setStereoFlags(db_StereoCenter | db_StereoDetermined);
    EXPECT_EQ(dmi_tAtomIsNotDeterminedCenter(c), 0);
}

}  // namespace
