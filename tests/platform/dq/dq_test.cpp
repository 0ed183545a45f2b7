// Queries and the query utilities: attribute bits and what they admit, building
// and deleting query atoms and bonds with their operator, names, the master
// geometry.
#include <gtest/gtest.h>

#include <string>

#include <vector>

#include "query.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

using zt::QueryPtr;

// Notes the objects a delete function announces, in the order announced. The pointers serve for
// comparison only and must not be followed, since the objects are gone once the call returns.
class Recorder : public du_removeSelObj {
public:
    void removingObj(db_Obj* obj) override { removed.push_back(obj); }
    std::vector<db_Obj*> removed;
};

TEST(DqQuery, AttributeBlocksDoNotOverlapAndAdmitWhatIsSet)
{
    // Every block lies inside the vector and after the one before it.
    EXPECT_EQ(db_QAtomChargeStartIdx, db_QAtomBridgeheadIdx + 1);
    // Each start equals the previous start plus the previous count. Equality rules out gaps as
    // well as overlaps, so a block that is resized or inserted has to move all the ones behind it.
    EXPECT_EQ(db_QAtomValenceStartIdx, db_QAtomChargeStartIdx + db_QAtomChargeCount);
    EXPECT_EQ(db_QAtomCoordinationStartIdx, db_QAtomValenceStartIdx + db_QAtomValenceCount);
    EXPECT_EQ(db_QAtomLPCountStartIdx, db_QAtomCoordinationStartIdx + db_QAtomCoordinationCount);
    EXPECT_EQ(db_QAtomHCountStartIdx, db_QAtomLPCountStartIdx + db_QAtomLPCountCount);
    EXPECT_EQ(db_QAtomAtomicNumberStartIdx, db_QAtomHCountStartIdx + db_QAtomHCountCount);
    EXPECT_EQ(db_QAtomAttributeCount, db_QAtomAtomicNumberStartIdx + db_QAtomAtomicNumberCount);

    QueryPtr qp;
    db_QAtom* a = dq_addQAtom(qp.q, nullptr);
    // No element bit is set yet, so there is no atomic number to report and the answer is 0.
    EXPECT_EQ(dq_computeQAtomAtomicNumber(a), 0);
    EXPECT_EQ(dq_tQAtomIsHydrogen(a), 0);
    // Atomic number n has its bit at the block's start plus n.
    db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + 107, 1);  // the last bit
    db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + 8, 1);
    db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + 7, 1);
    // The lowest number admitted wins, whatever the order of setting: 107, 8 and 7 are set, so 7
    // is reported. With 7 cleared again it becomes 8.
    EXPECT_EQ(dq_computeQAtomAtomicNumber(a), 7);
    db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + 7, 0);
    EXPECT_EQ(db_giQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + 7), 0);
    EXPECT_EQ(dq_computeQAtomAtomicNumber(a), 8);
    db_riQAtomAttributeBit(a, db_QAtomHCountStartIdx + 1, 1);
    db_riQAtomAttributeBit(a, db_QAtomHCountStartIdx + 3, 1);
    db_riQAtomAttributeBit(a, db_QAtomLPCountStartIdx + 2, 1);
    // Bits 1 and 3 admit one or three hydrogens. Minimum and maximum are the lowest and highest
    // set bits, and the unset 2 between them does not matter.
    EXPECT_EQ(dq_gQAtomMinHCount(a), 1);
    EXPECT_EQ(dq_gQAtomMaxHCount(a), 3);
    EXPECT_EQ(dq_gQAtomMaxLPCount(a), 2);
    // The count itself is the first index past the end. Both writing and reading check their
    // range.
    EXPECT_THROW(db_riQAtomAttributeBit(a, db_QAtomAttributeCount, 1), PROTECTEXCEPTION);
    EXPECT_THROW(db_giQAtomAttributeBit(a, -1), PROTECTEXCEPTION);

    db_QAtom* h = dq_addQAtom(qp.q, nullptr);
    db_riQAtomAttributeBit(h, db_QAtomAtomicNumberStartIdx + 1, 1);
    EXPECT_EQ(dq_tQAtomIsHydrogen(h), 1);
    db_riQAtomAttributeBit(h, db_QAtomAtomicNumberStartIdx + 6, 1);  // H or C: not a hydrogen
    EXPECT_EQ(dq_tQAtomIsHydrogen(h), 0);

    db_QBond* b = dq_addQBond(qp.q, nullptr, a, h);
    db_riQBondAttributeBit(b, db_QBondDoubleIdx, 1);
    EXPECT_EQ(db_giQBondAttributeBit(b, db_QBondDoubleIdx), 1);
    EXPECT_EQ(db_giQBondAttributeBit(b, db_QBondSingleIdx), 0);
    // Starts at a value that is not expected, so the 2 below must have been written through the
    // reference.
    int period = 0;
    // A bond that admits just double is ideally flat: the angle is in radians, pi being 180
    // degrees, and a period of 2 repeats it every half turn.
    EXPECT_NEAR(dq_getIdealTorsionAngle(b, period), 3.141592653589793, 1e-15);
    EXPECT_EQ(period, 2);
    EXPECT_THROW(db_riQBondAttributeBit(b, db_QBondAttributeCount, 1), PROTECTEXCEPTION);
}

TEST(DqQuery, BuildingAndDeletingKeepOperatorAndRemoverInformed)
{
    QueryPtr qp;
    db_Operator* op = db_cOperator();
    dq_aQueryRootOperator(qp.q, op);
    EXPECT_EQ(dq_fQueryOperator(qp.q), op);
    EXPECT_EQ(qp.q->rootOperator(), op);
    db_Geom* master = dq_fQueryMasterGeom(qp.q);
    // Stops the test if there is no master geometry, because the pointer is used further down.
    ASSERT_NE(master, nullptr);
    EXPECT_EQ(db_vFragQuery(static_cast<db_Frag*>(qp.q)), qp.q);

    db_QAtom* c = dq_addQAtom(qp.q, op);
    db_QAtom* h1 = dq_addQAtom(qp.q, op);
    db_QAtom* h2 = dq_addQAtom(qp.q, op);
    db_QBond* b1 = dq_addQBond(qp.q, op, c, h1);
    db_QBond* b2 = dq_addQBond(qp.q, op, c, h2);
    // Adding a query atom also adds its point to the master geometry, so three atoms give three
    // points.
    EXPECT_EQ(master->pointsSize(), 3);
    EXPECT_EQ(dq_sQAtomQBond(c), 2);
    // Three atoms and two bonds were added under the operator.
    EXPECT_EQ(op->qobjsSize(), 5);
    EXPECT_EQ(db_vNodeQAtom(qp.q->node(1)), h1);
    EXPECT_EQ(db_vEdgeQBond(qp.q->edge(1)), b2);
    // A query atom is a node but not an ordinary atom, so code that looks for db_Atom passes over
    // it.
    EXPECT_EQ(db_vNodeAtom(qp.q->node(1)), nullptr);

    Recorder rec;
    // The delete call sets c to null, so the address is kept here, already converted to the type
    // the recorder stores.
    db_Obj* cObj = c;
    dq_deleteQAtom(c, &rec);
    EXPECT_EQ(c, nullptr);
    // The bonds are announced before the atom they hang on, in edge order, so a listener never
    // hears of an atom's removal ahead of its bonds.
    EXPECT_EQ(rec.removed, (std::vector<db_Obj*>{b1, b2, cObj}));
    // Five objects less the atom and its two bonds leaves the two hydrogens.
    EXPECT_EQ(op->qobjsSize(), 2);
    EXPECT_EQ(op->qobj(0), static_cast<db_QObj*>(h1));
    EXPECT_EQ(qp.q->edgesSize(), 0);
    EXPECT_EQ(dq_sQAtomQBond(h1), 0);

    // Deleting the master geometry leaves the query without one.
    db_Geom* g = master;
    // The deletion goes through a second variable. The pointer in master is not updated and must
    // not be used afterwards.
    du_deleteGeom(g, 1);
    EXPECT_EQ(dq_fQueryMasterGeom(qp.q), nullptr);
}

TEST(DqQuery, NamesAreUniqueInTheQuery)
{
    QueryPtr qp;
    db_QAtom* c = dq_addQAtom(qp.q, nullptr);
    // The name's stem comes from the element admitted, here atomic number 6, which gives C.
    db_riQAtomAttributeBit(c, db_QAtomAtomicNumberStartIdx + 6, 1);
    dq_formQAtomName(c);
    EXPECT_EQ(db_gQObjName(c), ku_str("C1"));
    db_QAtom* c2 = dq_addQAtom(qp.q, nullptr);
    db_riQAtomAttributeBit(c2, db_QAtomAtomicNumberStartIdx + 6, 1);
    dq_formQAtomName(c2);
    // C1 is in use by the first atom, so the second gets the next number.
    EXPECT_EQ(db_gQObjName(c2), ku_str("C2"));
    db_QBond* b = dq_addQBond(qp.q, nullptr, c, c2);
    // This only works out a free name and does not reserve it. The same name would be offered
    // again until an object carries it, as the step from bond-1 to bond-2 shows.
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "bond-", false), ku_str("bond-1"));
    db_rQObjName(b, ku_str("bond-1"));
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "bond-", false), ku_str("bond-2"));
    // With true, the bare stem is acceptable as long as nobody has it.
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "ring", true), ku_str("ring"));
}

TEST(DqNames, OnlyTheStemWithADecimalNumberTakesANumber)
{
    QueryPtr qp;
    // Taken: "P" (bare), "P1", "P3"; not numbers of "P": "P01", "P2x", "Q2", "P-2".
    for (const char* name : {"P", "P1", "P3", "P01", "P2x", "Q2", "P-2"})
        db_rQObjName(dq_addQAtom(qp.q, nullptr), ku_str(name));
    // The smallest free number is used, not one past the largest: 1 and 3 are taken, so 2 fills
    // the gap.
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "P", false), ku_str("P2"));
    // The bare stem is allowed here but already taken, so the search falls back to numbers.
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "P", true), ku_str("P2"));
    // Q2 does not occupy the stem itself, so Q is free. Where a number is required, counting
    // starts at 1, which is free too.
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "Q", true), ku_str("Q"));
    EXPECT_EQ(dq_makeUniqueQObjName(qp.q, "Q", false), ku_str("Q1"));
    // Every small number taken: the next one after them.
    QueryPtr full;
    // Takes C1 to C5 without a gap, so the search has to run past all five existing names.
    for (int k = 1; k <= 5; ++k) db_rQObjName(dq_addQAtom(full.q, nullptr), ku_str(("C" + std::to_string(k)).c_str()));
    EXPECT_EQ(dq_makeUniqueQObjName(full.q, "C", false), ku_str("C6"));
}

}  // namespace
