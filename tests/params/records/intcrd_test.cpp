// Parameter records: key bits and key comparison, the kind byte, record life and
// copies, atom types and the per-molecule context.
#include <gtest/gtest.h>

#include <initializer_list>

#include "paAtom.h"
#include "paIntCrd.h"
#include "paParam.h"
#include "paTestSupport.h"
#include "zym/kernel/kuPTree.h"

namespace {

using patest::stopText;

// Writes the bytes from key[0] on and sets the length. Bytes past the new length keep their old
// content, so a record reused with a shorter key still holds stale bytes, which the comparisons
// must ignore. The length is a signed char, which limits a key to 127 bytes.
void setKey(pa_IntCrd& rec, std::initializer_list<unsigned> bytes)
{
    int n = 0;
    for (unsigned b : bytes) rec.key[n++] = static_cast<unsigned char>(b);
    rec.keyLength = static_cast<signed char>(n);
}

TEST(PaIntCrdKey, BitsPastTheKeyLengthReadZero)
{
    pa_IntCrd rec;
    // Bits count from the high end of byte 0. 0x80 therefore sets bit 0, and 0x01 in byte 1 sets
    // bit 8 + 7 = 15.
    setKey(rec, {0x80, 0x01});
    rec.key[2] = 0xFF;  // stored, but beyond the length
    EXPECT_EQ(rec.ku_tPTreeKeyBit(0), 1);
    EXPECT_EQ(rec.ku_tPTreeKeyBit(1), 0);
    EXPECT_EQ(rec.ku_tPTreeKeyBit(15), 1);
    // Bits 16, 17 and 23 fall in the stored 0xFF byte, 200 lies far past the key and -1 lies
    // before it.
    for (short bit : {16, 17, 23, 200, -1}) EXPECT_EQ(rec.ku_tPTreeKeyBit(bit), 0) << bit;
}

TEST(PaIntCrdKey, FirstDifferingBitIsSymmetricAndZeroPadded)
{
    struct Case {
        std::initializer_list<unsigned> a, b;
        short expected;
    };
    // A result of -1 means that the keys are equal. For the last bytes 2 and 3 the difference is
    // 0x01, bit 7 of byte 2, hence 16 + 7 = 23. A missing byte counts as zero, so 0x20 in byte 3
    // differs at 24 + 2 = 26.
    const Case cases[] = {
        {{0x10, 1, 2, 3, 4}, {0x10, 1, 2, 3, 4, 0, 0, 0, 0}, -1},  // trailing zero bytes do not count
        {{}, {}, -1},
        {{0x10}, {0x18}, 4},                                      // 0x08 is bit 4 of byte 0
        {{0x10, 1, 2}, {0x10, 1, 3}, 16 + 7},
        {{0x10, 1}, {0x10, 1, 0, 0x20}, 24 + 2},                  // difference past the shorter key
        {{0x80}, {}, 0},
    };
    for (const Case& c : cases) {
        pa_IntCrd a, b;
        setKey(a, c.a);
        setKey(b, c.b);
        EXPECT_EQ(a.ku_gxPTreeKey1Key2BitDifferent(&b), c.expected);
        EXPECT_EQ(b.ku_gxPTreeKey1Key2BitDifferent(&a), c.expected);
    }
}

TEST(PaIntCrdKey, TreeFindsRecordsByKeyAndChainsEqualKeys)
{
    ku_PTree* tree = new ku_PTree();
    auto make = [&](std::initializer_list<unsigned> bytes) {
        pa_IntCrd* rec = pa_cIntCrd();
        setKey(*rec, bytes);
        // Releasing a record that has no coefficients is a stop, so each record handed to the tree
        // gets one before the tree is deleted.
        pa_cIntCrdParamData(rec, 1);
        EXPECT_EQ(tree->ku_aPTreeRecord(rec), 1);
        return rec;
    };
    pa_IntCrd* a = make({0x02, 1, 2, 3, 4, 5, 6, 7, 8});
    pa_IntCrd* b = make({0x02, 1, 2, 3, 4, 5, 6, 7, 9});
    pa_IntCrd* a2 = make({0x02, 1, 2, 3, 4, 5, 6, 7, 8});
    pa_IntCrd query;
    setKey(query, {0x02, 1, 2, 3, 4, 5, 6, 7, 8});
    // Two records have this key. The search returns the one inserted first, and the later one is
    // reached through its chain link.
    EXPECT_EQ(tree->ku_findPTreeRecord(&query), a);
    EXPECT_EQ(a->ku_nPTreeRecordRecord(), a2);
    setKey(query, {0x02, 1, 2, 3, 4, 5, 6, 7, 9});
    EXPECT_EQ(tree->ku_findPTreeRecord(&query), b);
    setKey(query, {0x04});
    EXPECT_EQ(tree->ku_findPTreeRecord(&query), nullptr);
    delete tree;  // disposes of the three records
}

TEST(PaIntCrdKey, ExtractsKindCodeAndBondOrder)
{
    struct Case {
        unsigned byte0;
        int type, order;
    };
    // The high four bits of byte 0 hold the type, and the low bits hold the bond order shifted
    // left by one. For example 0x20 | (3 << 1) is 0x26: 0x26 >> 4 gives type 2, and the remaining
    // 6 halved gives order 3.
    const Case cases[] = {{0x02, 0, 1}, {0x08, 0, 4}, {0x10, 1, 0}, {0x20 | (3 << 1), 2, 3}, {0x60, 6, 0}, {0x80, 8, 0}};
    for (const Case& c : cases) {
        pa_IntCrd rec;
        setKey(rec, {c.byte0, 0, 0, 0, 0});
        pa_IntCrdType type = pa_IntCrdBond;
        pa_BondOrderType order = pa_BondSingle;
        pa_extractIntCrdData(&rec, type, order);
        EXPECT_EQ(type, c.type) << c.byte0;
        EXPECT_EQ(order, c.order) << c.byte0;
    }
}

TEST(PaIntCrdLife, AtomsCoefficientsAndChecks)
{
    pa_Atom* t = pa_cAtom();
    pa_IntCrd* rec = pa_cIntCrd();
    EXPECT_EQ(rec->refValue, 0.0);
    EXPECT_EQ(rec->nParamData, 0);
    EXPECT_EQ(rec->keyLength, 0);
    pa_aiIntCrdAtom(rec, 0, t);
    pa_aiIntCrdAtom(rec, 1, t);
    EXPECT_EQ(pa_sIntCrdAtom(rec), 2);
    EXPECT_EQ(rec->atoms.upper, 11);  // an empty index grows by 11
    EXPECT_NE(stopText([&] { pa_aiIntCrdAtom(rec, 1, t); }), "");  // occupied slot
    EXPECT_NE(stopText([&] { pa_kIntCrd(rec); }), "");             // atoms still attached
    // The kill refuses a record that still has atoms or coefficients, so both must go first. The
    // steps below clear one at a time to show that each check stops by itself.
    pa_diIntCrdAtom(rec, 0, t);
    pa_diIntCrdAtom(rec, 1, t);
    pa_cIntCrdParamData(rec, 3);
    EXPECT_EQ(rec->nParamData, 3);
    EXPECT_EQ(rec->paramData[2], 0.0);
    EXPECT_NE(stopText([&] { pa_kIntCrd(rec); }), "");  // coefficients remain
    pa_kIntCrdParamData(rec);
    EXPECT_NE(stopText([&] { pa_kIntCrdParamData(rec); }), "");  // nothing left to free
    pa_kIntCrd(rec);
    EXPECT_EQ(rec, nullptr);
    pa_kAtom(t);
    EXPECT_EQ(t, nullptr);
}

TEST(PaIntCrdLife, ReleaseWithoutCoefficientsIsAnAssertion)
{
    pa_IntCrd rec;
    EXPECT_NE(stopText([&] { rec.ku_kPTreeRecord(); }), "");
    pa_cIntCrdParamData(&rec, 2);
    // The release frees the coefficients and nulls paramData but leaves the record object alone,
    // which is why it can be called on a record on the stack.
    EXPECT_EQ(stopText([&] { rec.ku_kPTreeRecord(); }), "");
    EXPECT_EQ(rec.paramData, nullptr);
}

TEST(PaIntCrdLife, CopiesOwnTheirStorage)
{
    // The atom lives on the stack and both records point to it, so deleting a record must not free
    // its atoms.
    pa_Atom t;
    pa_IntCrd* a = pa_cIntCrd();
    pa_aiIntCrdAtom(a, 0, &t);
    pa_cIntCrdParamData(a, 2);
    a->paramData[1] = 5.0;
    a->refValue = 101.0;
    a->kind = pa_IntCrdAngle;
    setKey(*a, {0x10, 9});
    pa_IntCrd* b = new pa_IntCrd(*a);
    // The copy must return its own address here, not that of the record it was copied from.
    EXPECT_EQ(b->pa_vIntCrd(), b);
    EXPECT_EQ(pa_iIntCrdAtom(b, 0), &t);
    EXPECT_NE(b->paramData, a->paramData);
    EXPECT_EQ(b->paramData[1], 5.0);
    EXPECT_EQ(b->refValue, 101.0);
    EXPECT_EQ(b->kind, pa_IntCrdAngle);
    EXPECT_EQ(b->ku_gxPTreeKey1Key2BitDifferent(a), -1);
    // Plain delete is allowed with atoms and coefficients still attached, unlike pa_kIntCrd.
    delete a;  // both may die
    delete b;
}

TEST(PaAtom, NewTypeIsEmptyAndCopiesEveryField)
{
    pa_Atom* t = pa_cAtom();
    for (int i = 0; i < pa_nAtomProperties; ++i) EXPECT_EQ(t->props[i], 0);
    EXPECT_EQ(t->disc, 0);
    EXPECT_TRUE(t->name.empty());
    t->props[pa_conjugationIdx_g] = 3;
    t->disc = 77;
    t->name = "C_R";
    pa_Atom copy(*t);
    EXPECT_EQ(copy.prop(pa_conjugationIdx_g), 3);
    EXPECT_EQ(copy.disc, 77);
    EXPECT_EQ(copy.name, ku_str("C_R"));
    pa_kAtom(t);
    EXPECT_NE(stopText([&] { pa_kAtom(t); }), "");  // null
}

TEST(PaAtom, WeightTablesAndAccessors)
{
    const double expected[7] = {10, 9, 8, 7, 6, 2, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(pa_discriminatorWeight_g[i], expected[i]);
    pa_rWeightSmallestRing(0.0);
    // Setter and table share one storage: the value set here is read back below directly from the
    // table.
    pa_rWeightHybridization(3.5);
    EXPECT_EQ(pa_gWeightSmallestRing(), 0.0);
    EXPECT_EQ(pa_discriminatorWeight_g[pa_hybridizationIdx_g], 3.5);
    // The weights are global, so they must be restored before other tests read them.
    pa_resetDiscriminatorWeights();
    EXPECT_EQ(pa_gWeightSmallestRing(), 2.0);
    EXPECT_EQ(pa_gWeightHybridization(), 8.0);
    EXPECT_EQ(pa_relDihedWeight_g[1], 2.0);
    EXPECT_EQ(pa_relOoplWeight_g[0], 2.0);
    EXPECT_EQ(pa_WILD_DISC, 0);
}

TEST(PaParam, LinksMustBeClearedBeforeKilling)
{
    pa_Param* p = pa_cParam();
    // The fragment addresses are made up and serve for comparison alone.
    db_Frag* frag = reinterpret_cast<db_Frag*>(0x1000);  // never dereferenced
    pa_aParamFrag(p, frag);
    EXPECT_EQ(pa_fParamFrag(p), frag);
    EXPECT_NE(stopText([&] { pa_kParam(p); }), "");
    EXPECT_NE(stopText([&] { pa_dParamFrag(p, reinterpret_cast<db_Frag*>(0x2000)); }), "");  // another fragment
    pa_dParamFrag(p, frag);
    // Clearing a link that was never set is accepted when null is passed.
    pa_dParamCycle(p, nullptr);
    EXPECT_EQ(pa_fParamCycle(p), nullptr);
    pa_kParam(p);
    EXPECT_EQ(p, nullptr);
}

}  // namespace
