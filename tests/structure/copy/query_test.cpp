// Conversion of fragments into queries: the root operator, the attribute bits of
// ring, hydrogen and charged atoms, every valid bond code, refused input leaving
// no query behind, and the copied geometry.
#include <gtest/gtest.h>

#include "dmFragQuery.h"
#include "dmRingBonds.h"
#include "fixture.h"
#include "query.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

using zt::FragPtr;


// The set bits of a block, as a string of 0 and 1.
std::string block(const db_QAtom* q, int start, int count)
{
    std::string s;
    // The character at place k answers for attribute start + k, so the place of a 1 tells which
    // offset is set: "010000000" read from db_QAtomHCountStartIdx means that offset 1 alone is
    // admitted.
    for (int k = 0; k < count; ++k) s += db_giQAtomAttributeBit(q, start + k) ? '1' : '0';
    return s;
}

// The node numbers below lean on the fixture's order: ring carbons are nodes 0 to 5, their
// hydrogens 6 to 11.
TEST(DmFragToQuery, AromaticRingCarbonAdmitsWhatItIs)
{
    FragPtr f = zt::benzene(true, true);
    f->setName(ku_str("benz"));
    // The ring marks go onto the fragment's bonds before the conversion, because the endocyclic
    // bits checked below speak of ring membership.
    dm_markFragBondsInCycles(f.get());
    zt::QueryPtr qo(dm_convertFragToQuery(f.get(), nullptr, nullptr, f->ownGeom(), nullptr));
    db_Operator* root = qo.q->rootOperator();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->name(), ku_str("benz.root"));
    EXPECT_EQ(root->type(), 0);
    EXPECT_EQ(root->origin(), 1);
    // Six carbons and six hydrogens make 12 nodes, six ring bonds and six C-H bonds make 12 edges.
    // The root operator lists both kinds together, hence 12 + 12 = 24 query objects.
    EXPECT_EQ(qo.q->nodesSize(), 12);
    EXPECT_EQ(qo.q->edgesSize(), 12);
    EXPECT_EQ(root->qobjsSize(), 24);

    const db_QAtom* c = db_vNodeQAtom(qo.q->node(0));
    EXPECT_EQ(dq_computeQAtomAtomicNumber(c), 6);
    EXPECT_EQ(db_giQAtomAttributeBit(c, db_QAtomAromaticIdx), 1);
    EXPECT_EQ(db_giQAtomAttributeBit(c, db_QAtomAliphaticIdx), 0);
    EXPECT_EQ(db_giQAtomAttributeBit(c, db_QAtomEndocyclicIdx), 1);
    EXPECT_EQ(db_giQAtomAttributeBit(c, db_QAtomBridgeheadIdx), 1);
    EXPECT_EQ(db_giQAtomAttributeBit(c, db_QAtomExocyclicIdx), 0);
    // The 15 charge bits run from -7 to +7 with the neutral charge at offset 7, so this string
    // admits charge 0 and nothing else.
    EXPECT_EQ(block(c, db_QAtomChargeStartIdx, db_QAtomChargeCount), "000000010000000");
    // Valence and coordination stay open over the nine values read here, whereas the hydrogen
    // count is held to the one hydrogen this carbon bears.
    EXPECT_EQ(block(c, db_QAtomValenceStartIdx, 9), "111111111");
    EXPECT_EQ(block(c, db_QAtomCoordinationStartIdx, 9), "111111111");
    EXPECT_EQ(block(c, db_QAtomHCountStartIdx, 9), "010000000");
    EXPECT_EQ(db_gQObjName(c), ku_str("C1"));

    // Node 6 is the first hydrogen. Unlike the carbon it is left open: the hydrogen count, lone
    // pair and ring attributes read here are all set, so that they exclude nothing.
    const db_QAtom* h = db_vNodeQAtom(qo.q->node(6));
    EXPECT_EQ(dq_tQAtomIsHydrogen(h), 1);
    EXPECT_EQ(block(h, db_QAtomHCountStartIdx, 9), "111111111");
    EXPECT_EQ(block(h, db_QAtomLPCountStartIdx, 5), "11111");
    EXPECT_EQ(block(h, db_QAtomAromaticIdx, 5), "11111");
    EXPECT_EQ(db_giQAtomAttributeBit(h, db_QAtomStereoIdx), 1);

    // Query bonds in reverse bond order: the last bond (C5-H11) comes first.
    const db_QBond* ch = db_vEdgeQBond(qo.q->edge(0));
    // The bond to a hydrogen may lie in a ring or outside one as far as the query goes, since both
    // bits are set.
    EXPECT_EQ(db_giQBondAttributeBit(ch, db_QBondSingleIdx), 1);
    EXPECT_EQ(db_giQBondAttributeBit(ch, db_QBondEndocyclicIdx), 1);
    EXPECT_EQ(db_giQBondAttributeBit(ch, db_QBondExocyclicIdx), 1);
    // With 12 edges in reverse, edge k stands for bond 11 - k, so edge 11 is bond 0 of the
    // fragment, a ring bond. Aromatic does not include single here.
    const db_QBond* cc = db_vEdgeQBond(qo.q->edge(11));
    EXPECT_EQ(db_giQBondAttributeBit(cc, db_QBondAromaticIdx), 1);
    EXPECT_EQ(db_giQBondAttributeBit(cc, db_QBondSingleIdx), 0);

    // The geometry: the master plus a copy of the fragment's, and a derived layout.
    ASSERT_NE(qo.q->firstGeom(), nullptr);
    // The first conformation must differ from the master, or the point compared next would not be
    // that of the copy. Node 3 has the same index in fragment and query, and the points are
    // compared by value.
    db_Geom* g = qo.q->firstGeom();
    ASSERT_NE(g, qo.q->masterGeom());
    EXPECT_EQ(*db_f2ConfNodePoint(g, qo.q->node(3)), *db_f2ConfNodePoint(f->ownGeom(), f->node(3)));
    EXPECT_NE(qo.q->firstFlat(), nullptr);
}

TEST(DmFragToQuery, EveryValidBondCodeConverts)
{
    struct Case {
        int code;
        // Codes 0 and 10 name no definite order, so all four order bits are expected for them.
        const char* orders;  // single, double, triple, aromatic
    } cases[] = {{100, "1000"}, {101, "1000"}, {200, "0100"}, {201, "0100"}, {300, "0010"},
                 {301, "0010"}, {150, "0001"}, {0, "1111"},   {10, "1111"}};
    for (const Case& c : cases) {
        FragPtr f = zt::makeFrag("C C", "0-1:" + std::to_string(c.code));
        zt::QueryPtr qo(dm_convertFragToQuery(f.get(), nullptr, nullptr, nullptr, nullptr));
        const db_QBond* b = db_vEdgeQBond(qo.q->edge(0));
        std::string orders;
        for (int idx : {db_QBondSingleIdx, db_QBondDoubleIdx, db_QBondTripleIdx, db_QBondAromaticIdx})
            orders += db_giQBondAttributeBit(b, idx) ? '1' : '0';
        EXPECT_EQ(orders, c.orders) << c.code;
        // The two atoms form no ring, so the bond counts as exocyclic whatever its code.
        EXPECT_EQ(db_giQBondAttributeBit(b, db_QBondExocyclicIdx), 1) << c.code;
        EXPECT_EQ(qo.q->firstGeom(), qo.q->masterGeom()) << "no conformation of its own without a geometry";
    }
}

TEST(DmFragToQuery, ChargesAndRefusedInput)
{
    FragPtr ion = zt::makeFrag("O- C", "0-1");
    zt::QueryPtr qo(dm_convertFragToQuery(ion.get(), nullptr, nullptr, nullptr, nullptr));
    // The set bit is at offset 6, which is 7 - 1 for the charge -1.
    EXPECT_EQ(block(db_vNodeQAtom(qo.q->node(0)), db_QAtomChargeStartIdx, db_QAtomChargeCount), "000000100000000");
    EXPECT_EQ(db_giQAtomAttributeBit(db_vNodeQAtom(qo.q->node(0)), db_QAtomAliphaticIdx), 1);

    // The first bond is valid and the second is not, so the stop comes from a fragment that is
    // convertible in part.
    FragPtr odd = zt::makeFrag("C C C", "0-1 1-2:250");
    EXPECT_EQ(zt::stopText([&] { dm_convertFragToQuery(odd.get(), nullptr, nullptr, nullptr, nullptr); }),
              "convertBondToQBond : unknown bond order!!\n");
    // Charge 8 lies one past the +7 that the 15 charge bits can hold.
    FragPtr big = zt::makeFrag("C", "");
    static_cast<db_Atom*>(big->node(0))->setCharge(8);
    EXPECT_EQ(zt::stopText([&] { dm_convertFragToQuery(big.get(), nullptr, nullptr, nullptr, nullptr); }),
              "convertAtomToQAtom : charge out of range!!\n");
    EXPECT_EQ(zt::stopText([] { dm_convertFragToQuery(nullptr, nullptr, nullptr, nullptr, nullptr); }),
              "dm_convertFragToQuery : null Frag!!\n");
    // The ion converts by itself, as shown above, so the geometry of another fragment is what
    // causes this stop.
    FragPtr other = zt::ethanol(true);
    EXPECT_EQ(zt::stopText([&] { dm_convertFragToQuery(ion.get(), nullptr, nullptr, other->ownGeom(), nullptr); }),
              "dm_convertFragToQuery : Frag - Geom mismatch!!\n");
}

}  // namespace
