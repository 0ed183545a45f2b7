// Atom typing, ring sizes around an atom, discriminators and keys.
#include <gtest/gtest.h>

#include "dmCycle.h"
#include "searchTestSupport.h"
#include "zym/du/du.h"
#include "zym/dx/dxMol.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuPTree.h"

namespace {

using pt::Context;
using pt::makeType;
using pt::ringFrag;
using pt::Type;

// Restores the discriminator weights a test changes.
struct WeightsGuard {
    // The setters take no context, so a weight left changed would affect the typing in later
    // tests. Resetting in a destructor also covers an early return from a failed ASSERT.
    ~WeightsGuard() { pa_resetDiscriminatorWeights(); }
};

// A charge moves the group the opposite way: N+ goes from 15 down to 14 and B- from 13 up to 14,
// so both match neutral carbon. Results stay within 1 to 18, so H+ reaches 0 and wraps to 18, and
// Ar- reaches 19 and wraps to 1.
TEST(PaTyping, EffectiveGroupWrapsOnACircleOfEighteen)
{
    struct Case {
        const char* token;
        int z;
        int charge;
        int group;
    };
    const Case cases[] = {
        {"C", 6, 0, 14}, {"N+", 7, 1, 14}, {"B-", 5, -1, 14}, {"H+", 1, 1, 18}, {"Ar-", 18, -1, 1},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.token);
        EXPECT_EQ(pa_getAtomEffectiveGroup(f.atom(0)), c.group) << c.token;
        dx_Mol mol;
        EXPECT_EQ(pa_getAtomEffectiveGroup(mol.addAtom(c.z, c.charge)), c.group) << c.token;
    }
}

TEST(PaTyping, AromaticRingCarbonWithOneCollapsedHydrogen)
{
    zt::FragPtr f = zt::benzene(true);
    dm_markFragBondsInCycles(f.get());
    Context p(f.get());
    ASSERT_NE(pa_fParamCycle(p.get()), nullptr);
    Type t(p.get(), f.atom(0), 1);
    const int expected[pa_nAtomProperties] = {14, 6, dm_HybridTrigonal + 1, 3, 1, 6, 0};
    for (int i = 0; i < pa_nAtomProperties; ++i) EXPECT_EQ(t->props[i], expected[i]) << "property " << i;
    // The seven properties are packed from high bits to low in array order. Hybridization is
    // stored as the enum value plus one, here 4, starting at bit 10. The next smallest ring has
    // the lowest three bits, and its 0 adds nothing because a benzene carbon has no second ring.
    const int disc = (14 << 22) | (6 << 14) | (4 << 10) | (3 << 8) | (1 << 6) | (6 << 3);
    EXPECT_EQ(t->disc, disc);
    EXPECT_TRUE(t->name.empty());
}

// The hydrogen count has two bits in the discriminator, so 5 is stored as 3; unclamped it would
// spill into the conjugation bits. A count of -2 stays in the properties as given but is packed as
// 0, the same as an atom with none.
TEST(PaTyping, CollapsedHydrogensAreCappedAndNegativeCountsStayOutOfTheKey)
{
    zt::FragPtr f = zt::makeFrag("C");
    Context p(f.get());
    EXPECT_EQ(pa_fParamCycle(p.get()), nullptr);
    Type five(p.get(), f.atom(0), 5);
    Type minus(p.get(), f.atom(0), -2);
    Type none(p.get(), f.atom(0), 0);
    EXPECT_EQ(five->props[pa_nCollapsedHIdx_g], 3);
    EXPECT_EQ(five->disc & (3 << 6), 3 << 6);
    EXPECT_EQ(minus->props[pa_nCollapsedHIdx_g], -2);
    EXPECT_EQ(minus->disc, none->disc);
}

TEST(PaTyping, ExchangeAtomsAreTypedFromTheirCounts)
{
    dx_Mol mol;
    dx_Atom* c = mol.addAtom(6);
    dx_Atom* o = mol.addAtom(8);
    mol.addBond(c, o, 20);
    // Hydrogens and lone pairs are plain counts on an exchange atom, so they are set before
    // typing. One neighbour plus two hydrogens gives the 3 passed to dm_getAtomHybridType below.
    c->setHydrogenCount(2);
    c->setValence(4);
    o->setValence(2);
    o->setLonePairs(2);
    // Formaldehyde: a trigonal carbon, and an oxygen with one bond and two lone pairs.
    EXPECT_EQ(pa_getAtomHybridization(c, dm_HybridToCompute), dm_getAtomHybridType(6, 3, 0, 4) + 1);
    EXPECT_EQ(pa_getAtomHybridization(c, dm_HybridLinear), dm_HybridLinear + 1);
    // The symmetry argument decides between 2 and 1 here, while the aromatic mark set below gives
    // 3 even with dm_SymTd.
    EXPECT_EQ(pa_getAtomConjugation(c, dm_SymNone), 2);
    EXPECT_EQ(pa_getAtomConjugation(c, dm_SymTd), 1);
    c->setAromatic(1);
    EXPECT_EQ(pa_getAtomConjugation(c, dm_SymTd), 3);
    EXPECT_EQ(c->bondingOrder(), 4);
}

TEST(PaTyping, ZeroWeightsTypePropertiesAsIgnored)
{
    WeightsGuard restore;
    // Naphthalene skeleton: fusion atom 0 lies in two 6-rings.
    zt::FragPtr f = ringFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 5-6 6-7 7-8 8-9 9-0");
    Context p(f.get());
    // The weights must be set before the type is built, because typing reads them then. Both zero
    // and a negative weight turn the property into -1.
    pa_rWeightSmallestRing(0.0);
    pa_rWeightNextSmallestRing(0.0);
    pa_rWeightConjugation(-1.0);
    Type t(p.get(), f.atom(0));
    EXPECT_EQ(t->props[pa_smallestRingIdx_g], -1);
    EXPECT_EQ(t->props[pa_conjugationIdx_g], -1);
    // A property of -1 is packed as 0, not as all ones, so the smallest ring bits 3 to 5 and the
    // conjugation bits 8 and 9 stay empty.
    EXPECT_EQ((t->disc >> 3) & 7, 0);
    EXPECT_EQ((t->disc >> 8) & 3, 0);
    // Typing takes the next smallest ring from the data model whatever its weight;
    // only the property function answers -1 for a zero weight.
    EXPECT_EQ(t->props[pa_nextSmallestRingIdx_g], du_findNextSmallestRingSize(f.atom(0)));
    EXPECT_EQ(t->props[pa_nextSmallestRingIdx_g], 6);
    EXPECT_EQ(t->disc & 7, 6);
    EXPECT_EQ(pa_getAtomNextSmallestRing(f.atom(0), pa_fParamCycle(p.get())), -1);
    EXPECT_EQ(pa_getHAtomConjugation(), -1);
    EXPECT_EQ(pa_getHAtomHybridization(), 1);
}

TEST(PaTyping, RingSizesAroundAnAtom)
{
    // Naphthalene skeleton: fusion atoms 0 and 5.
    zt::FragPtr naph = ringFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 5-6 6-7 7-8 8-9 9-0");
    // Norbornane: bridgeheads 0 and 3, one-atom bridge 6.
    zt::FragPtr norb = ringFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 6-3");
    // Cycloheptane and a chain.
    zt::FragPtr hept = ringFrag("C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-6 6-0");
    zt::FragPtr chain = zt::alkane(3);
    // Spiro[2.4]heptane: spiro atom 0 in a 3-ring and a 5-ring.
    zt::FragPtr spiro = ringFrag("C C C C C C C", "0-1 1-2 2-0 0-3 3-4 4-5 5-6 6-0");
    struct Case {
        db_Frag* frag;
        int atom;
        int nextFromBonds;  // du_findNextSmallestRingSize
        int smallest;       // pa_getAtomSmallestRing
        int next;           // pa_getAtomNextSmallestRing
    };
    // Sizes above 6 count as 6, so the seven-membered ring reports 6, and 0 means no such ring.
    // Norbornane's bridge atom 6 lies in two 5-rings, 0-1-2-3-6 and 0-5-4-3-6, hence 5 and 5. Atom
    // 1 is in the first of these, and the outer six-membered ring is not reported as its next
    // size.
    const Case cases[] = {
        {naph.get(), 0, 6, 6, 6}, {naph.get(), 2, 0, 6, 0}, {norb.get(), 6, 5, 5, 5}, {norb.get(), 1, 0, 5, 0},
        {hept.get(), 3, 0, 6, 0}, {chain.get(), 1, 0, 0, 0}, {spiro.get(), 0, 5, 3, 5}, {spiro.get(), 1, 0, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "case atom " << c.atom << " of " << c.frag->nodesSize() << " atoms");
        db_Atom* a = db_vNodeAtom(c.frag->node(c.atom));
        EXPECT_EQ(du_findNextSmallestRingSize(a), c.nextFromBonds);
        Context p(c.frag);
        EXPECT_EQ(pa_getAtomSmallestRing(a, pa_fParamCycle(p.get())), c.smallest);
        EXPECT_EQ(pa_getAtomNextSmallestRing(a, pa_fParamCycle(p.get())), c.next);
        Type t(p.get(), a);
        EXPECT_EQ(t->props[pa_smallestRingIdx_g], c.smallest);
        EXPECT_EQ(t->props[pa_nextSmallestRingIdx_g], c.nextFromBonds);
    }
}

TEST(PaTyping, IgnoreAndWildTypes)
{
    pa_Atom t = makeType(14, 6, 5, 1, 2, 6, 0);
    pa_parameterizeIgnoreAtom(&t);
    for (int i = 0; i < pa_nAtomProperties; ++i) EXPECT_EQ(t.props[i], -1);
    EXPECT_EQ(t.disc, 0);
    pa_parameterizeWildAtom(&t);
    for (int i = 0; i < pa_nAtomProperties; ++i) EXPECT_EQ(t.props[i], pa_WILD_DISC);
    EXPECT_EQ(t.disc, 0);
    pa_reParameterizeAtomSmallestRing(&t, 9);
    EXPECT_EQ(t.disc, 0);  // stored, not yet packed
    // Changing a property leaves the old discriminator in place until this call packs it again.
    // The size 9 is capped to 6, giving 48, and the properties that are still wild add no bits.
    EXPECT_EQ(pa_setAtomDiscStr(&t), 6 << 3);
}

TEST(PaTyping, ContextChecksTheFragment)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    zt::FragPtr g = zt::makeFrag("N");
    Context p(f.get());
    pa_Atom t;
    try {
        pa_parameterizeAtom(p.get(), g.atom(0), 0, &t);
        FAIL() << "an atom of another fragment was typed";
    } catch (PROTECTEXCEPTION& e) {
        EXPECT_EQ(e.text(), "pa: dbFrag mismatch!");
    }
    pa_Param* q = pa_createParam(f.get());
    // The pointer is taken by reference and cleared, so a second purge through it sees null and
    // throws instead of freeing twice.
    pa_purgeParam(q);
    EXPECT_EQ(q, nullptr);
    EXPECT_THROW(pa_purgeParam(q), PROTECTEXCEPTION);
}

// --- keys ---------------------------------------------------------------------------------

std::string keyOf(const pa_IntCrd* k) { return std::string(reinterpret_cast<const char*>(k->key), k->keyLength); }

// The first byte holds the kind in its high four bits and the bond order in its low four. Each
// discriminator follows as four bytes, lowest byte first. The larger discriminator goes in front,
// here oxygen because group 16 beats 14 in the top bits, so both argument orders give the same
// key.
TEST(PaKeys, BondKeyLayoutAndSymmetry)
{
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    pa_Atom o = makeType(16, 8, 4, 2, 0, 0, 0);
    ASSERT_GT(o.disc, c.disc);
    const pa_IntCrd* k = pa_makeBondDiscStr(&c, &o, pa_BondDouble);
    ASSERT_EQ(k->keyLength, 9);
    const unsigned od = static_cast<unsigned>(o.disc), cd = static_cast<unsigned>(c.disc);
    const unsigned char expected[9] = {
        0x04,
        static_cast<unsigned char>(od), static_cast<unsigned char>(od >> 8), static_cast<unsigned char>(od >> 16),
        static_cast<unsigned char>(od >> 24),
        static_cast<unsigned char>(cd), static_cast<unsigned char>(cd >> 8), static_cast<unsigned char>(cd >> 16),
        static_cast<unsigned char>(cd >> 24)};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(k->key[i], expected[i]) << "byte " << i;
    // The copy is needed because the next key is built in the same record that k points to.
    const std::string forward = keyOf(k);
    EXPECT_EQ(keyOf(pa_makeBondDiscStr(&o, &c, pa_BondDouble)), forward);
    EXPECT_NE(keyOf(pa_makeBondDiscStr(&o, &c, pa_BondSingle)), forward);

    pa_IntCrd rec;
    pa_makeBondIntCrdKey(&rec, &c, &o, pa_BondDouble);
    EXPECT_EQ(keyOf(&rec), forward);
    pa_IntCrdType kind;
    pa_BondOrderType order;
    pa_extractIntCrdData(&rec, kind, order);
    EXPECT_EQ(kind, pa_IntCrdBond);
    EXPECT_EQ(order, pa_BondDouble);
}

TEST(PaKeys, KindBytesAndLengths)
{
    pa_Atom a = makeType(14, 6, 5, 1, 0, 0, 0);
    typedef const pa_IntCrd* (*Builder)(pa_Atom*);
    const Builder builders[8] = {
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeBondDiscStr(x, x, pa_BondAromatic); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeAngleDiscStr(x, x, x); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeDihedDiscStr(x, x, x, x, pa_BondTriple); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeOoplDiscStr(x, x, x, x); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeLinBendDiscStr(x, x, x); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeHBondDiscStr(x, x); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeVdwDiscStr(x); },
        [](pa_Atom* x) -> const pa_IntCrd* { return pa_makeVdwPairDiscStr(x, x); }};
    // In 0x26 the 2 is the dihedral kind and the 6 the triple bond; kinds without a bond order
    // leave the low bits 0. A key is one byte plus four per atom, so an angle takes 1 + 3 * 4 =
    // 13.
    const int kindBytes[8] = {0x08, 0x10, 0x26, 0x30, 0x40, 0x60, 0x70, 0x80};
    const int lengths[8] = {9, 13, 17, 17, 13, 9, 5, 9};
    const pa_IntCrd* scratch = builders[0](&a);
    for (int i = 0; i < 8; ++i) {
        const pa_IntCrd* k = builders[i](&a);
        EXPECT_EQ(k, scratch) << "every key is built in the one scratch record";
        EXPECT_EQ(k->key[0], kindBytes[i]) << "key " << i;
        EXPECT_EQ(k->keyLength, lengths[i]) << "key " << i;
    }
}

TEST(PaKeys, DihedralAndOutOfPlaneOrders)
{
    pa_Atom h = makeType(1, 1, 1, 1, 0, 0, 0);
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    pa_Atom n = makeType(15, 7, 5, 1, 0, 0, 0);
    pa_Atom o = makeType(16, 8, 4, 2, 0, 0, 0);

    // The middle pair decides the direction, larger discriminator first. Nitrogen outranks carbon,
    // so h-c-n-o is turned round to o-n-c-h, which is what the reversed call passes in.
    const std::string abcd = keyOf(pa_makeDihedDiscStr(&h, &c, &n, &o, pa_BondSingle));
    EXPECT_EQ(keyOf(pa_makeDihedDiscStr(&o, &n, &c, &h, pa_BondSingle)), abcd);
    // Equal central pair: the ends are put in order.
    const std::string hccn = keyOf(pa_makeDihedDiscStr(&h, &c, &c, &n, pa_BondSingle));
    EXPECT_EQ(keyOf(pa_makeDihedDiscStr(&n, &c, &c, &h, pa_BondSingle)), hccn);

    // Out-of-plane keys follow the dihedral rule with the centre first: swapping the
    // outer ends of the sequence maps onto the same key only when the rule does.
    // (c; n, o, c) is reversed into (c, o, n, c), which (c; o, n, c) already is.
    EXPECT_EQ(keyOf(pa_makeOoplDiscStr(&c, &n, &o, &c)), keyOf(pa_makeOoplDiscStr(&c, &o, &n, &c)));
    // With h at the end, (c, n, o, h) is reversed into (h, o, n, c) while (c, o, n, h) stays as it
    // is, so the keys differ. A caller who wants one key whatever the outer order must sort those
    // atoms first.
    EXPECT_NE(keyOf(pa_makeOoplDiscStr(&c, &n, &o, &h)), keyOf(pa_makeOoplDiscStr(&c, &o, &n, &h)));

    // The best-match order: centre kept, the outer three by decreasing discriminator.
    pa_Atom* centre = &c;
    pa_Atom* x = &h;
    pa_Atom* y = &n;
    pa_Atom* z = &o;
    pa_canonicalizeOoplAtoms(centre, x, y, z);
    EXPECT_EQ(centre, &c);
    EXPECT_EQ(x, &o);
    EXPECT_EQ(y, &n);
    EXPECT_EQ(z, &h);

    pa_Atom* nil = nullptr;
    EXPECT_THROW(pa_canonicalizeBondAtoms(nil, x), PROTECTEXCEPTION);
}

TEST(PaKeys, BondOrderOfAnAtomPair)
{
    zt::FragPtr f = zt::makeFrag("C C C C C", "0-1:150 1-2:201 2-3:301 3-4:101");
    EXPECT_EQ(pai_gAtomsBondOrder(f.atom(0), f.atom(1)), pa_BondAromatic);
    EXPECT_EQ(pai_gAtomsBondOrder(f.atom(1), f.atom(2)), pa_BondDouble);
    EXPECT_EQ(pai_gAtomsBondOrder(f.atom(2), f.atom(3)), pa_BondTriple);
    EXPECT_EQ(pai_gAtomsBondOrder(f.atom(3), f.atom(4)), pa_BondSingle);
    // Single is also the answer for atoms without a bond, so the result cannot tell whether two
    // atoms are bonded.
    EXPECT_EQ(pai_gAtomsBondOrder(f.atom(0), f.atom(4)), pa_BondSingle);  // not bonded
}

TEST(PaKeys, RecordsChainedUnderOneKey)
{
    EXPECT_EQ(pa_countIntCrdRecordRecord(nullptr), 0);
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    ku_PTree tree;
    pa_IntCrd* recs[3];
    for (pa_IntCrd*& r : recs) {
        r = pa_cIntCrd();
        pa_cIntCrdParamData(r, 2);
        pa_makeVdwIntCrdKey(r, &c);
        // The key has to be in the record before this call, as the tree files it by that key. A
        // key already present is no error: the call returns 1 for all three.
        ASSERT_EQ(tree.ku_aPTreeRecord(r), 1);
    }
    EXPECT_EQ(pa_countIntCrdRecordRecord(recs[0]), 3);
    // The count runs from the given record to the end of its chain. New records go to the end, so
    // the last one sees just itself.
    EXPECT_EQ(pa_countIntCrdRecordRecord(recs[2]), 1);
}

}  // namespace
