// Query objects under operators: extends and their assigned objects, constraints,
// vectors, blobs, shapes, representatives, nested operators, and what deleting a
// query object does to everything that named it; maps of a query onto a molecule.
#include <gtest/gtest.h>

#include "fixture.h"
#include "query.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/db/dbConstraint.h"
#include "zym/db/dbExtend.h"
#include "zym/db/dbMap.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

using zt::QueryPtr;

// A query with its root operator already in place. The constructor hands the operator to the
// query, so root is a plain pointer for convenience and is not deleted here.
struct Built {
    QueryPtr qp;
    db_Operator* root = db_cOperator();
    Built() { dq_aQueryRootOperator(qp.q, root); }
};

TEST(DqQObj, AssignedObjectsBelongToOneExtendAtATime)
{
    Built b;
    db_QAtom* a = dq_addQAtom(b.qp.q, b.root);
    db_QPoint* p = dq_addQPoint(b.qp.q, b.root);
    db_Extend* e1 = dq_addOperatorExtend(b.root, db_ExtendCentroid);
    db_Extend* e2 = dq_addOperatorExtend(b.root, db_ExtendPlane);
    // An extend has two kinds of links: an input list that objects are appended to, and numbered
    // slots for the objects assigned to it.
    db_aExtendInputQObj(e1, a);
    db_riExtendAssignedQObj(e1, 0, p);
    EXPECT_EQ(db_oExtendAssignedQObj(p), e1);
    EXPECT_EQ(db_oOperatorExtend(e1), b.root);
    EXPECT_EQ(db_iExtendAssignedQObj(e1, 5), nullptr);  // beyond the slots: null

    // Filling a slot of e2 first empties the slot that held p in e1. Without that, two extends
    // would claim p while p itself names just one owner.
    db_riExtendAssignedQObj(e2, 2, p);  // moves
    EXPECT_EQ(db_iExtendAssignedQObj(e1, 0), nullptr);
    EXPECT_EQ(db_iExtendAssignedQObj(e2, 2), p);
    EXPECT_EQ(db_oExtendAssignedQObj(p), e2);

    EXPECT_EQ(dq_fOperatorExtendType(b.root, db_ExtendPlane), e2);
    // The search starts behind e2, and no other plane follows.
    EXPECT_EQ(dq_nOperatorExtendType(b.root, e2, db_ExtendPlane), nullptr);
    EXPECT_EQ(dq_nOperatorExtend(b.root, e1), e2);
    delete e2;  // frees its assigned object and leaves the operator
    // The point itself survives its extend, and its link back must be cleared or it would lead to
    // a deleted object.
    EXPECT_EQ(db_oExtendAssignedQObj(p), nullptr);
    EXPECT_EQ(b.root->extendsSize(), 1);
}

TEST(DqQObj, ObjectsOfAnotherQueryAreRefused)
{
    Built b, other;
    // Belongs to the other query but to no operator there, so the refusals below rest on the query
    // alone.
    db_QAtom* foreign = dq_addQAtom(other.qp.q, nullptr);
    db_Extend* e = dq_addOperatorExtend(b.root, db_ExtendCentroid);
    db_Constraint* c = dq_addOperatorConstraint(b.root, db_ConstraintDistance, ku_str("d1"));
    // Objects of two queries must not be linked, since each query deletes its own and the other
    // would be left with a dead pointer.
    EXPECT_EQ(zt::stopText([&] { db_aExtendInputQObj(e, foreign); }), "db_aExtendInputQObj: query object of another query\n");
    EXPECT_EQ(zt::stopText([&] { db_aConstraintQObj(c, foreign); }), "db_aConstraintQObj: query object of another query\n");
    EXPECT_NE(zt::stopText([&] { dq_addQVector(b.qp.q, nullptr, foreign); }), "");
    EXPECT_NE(zt::stopText([&] { db_rQObjRepresentative(dq_addQAtom(b.qp.q, nullptr), foreign); }), "");
}

TEST(DqQObj, DeletingAQueryObjectLeavesNoReferenceBehind)
{
    Built b;
    db_Query* q = b.qp.q;
    db_QAtom* a = dq_addQAtom(q, b.root);
    db_QAtom* keep = dq_addQAtom(q, b.root);
    db_QPoint* p = dq_addQPoint(q, b.root);
    db_Extend* e = dq_addOperatorExtend(b.root, db_ExtendHBAcceptor);
    // From here on the atom a is tied in everywhere: as extend input, vector tail, constraint
    // member, blob node, and on both sides of a representative link. Each of these has to be
    // undone when it is deleted.
    db_aExtendInputQObj(e, a);
    db_aExtendInputQObj(e, keep);
    db_QVector* v = dq_addQVector(q, b.root, a);
    db_rQVectorHead(v, p);
    db_riExtendAssignedQObj(e, 0, v);
    db_riExtendAssignedQObj(e, 1, p);
    db_Constraint* c = dq_addOperatorConstraint(b.root, db_ConstraintDistance, ku_str("d1"));
    db_aConstraintQObj(c, a);
    db_aConstraintQObj(c, keep);
    db_Blob* blob = dq_addBlob(q, b.root, a);
    // p stands for a, and a stands for keep. Deleting a must therefore also clear the link held by
    // keep, which a can find only from the other end.
    db_rQObjRepresentative(a, p);
    db_rQObjRepresentative(keep, a);
    db_QShape* shape = db_cQShape();
    dq_aQueryQShape(q, b.root, shape);
    db_Sphere* s = db_cSphere();
    db_aiQShapeSphere(shape, 0, s);
    dq_aQuerySphere(q, s);

    dq_deleteQAtom(a, nullptr);
    // Checked as a hard condition, because the next line reads the first entry.
    ASSERT_EQ(db_sExtendInputQObj(e), 1);
    // The input list closes up, so keep moves from position 1 to 0.
    EXPECT_EQ(db_iExtendInputQObj(e, 0), keep);
    // The vector stays alive with its tail set to null, and its head is untouched.
    EXPECT_EQ(db_gQVectorTail(v), nullptr);
    EXPECT_EQ(db_gQVectorHead(v), p);
    ASSERT_EQ(db_sConstraintQObj(c), 1);
    EXPECT_EQ(db_iConstraintQObj(c, 0), keep);
    // The blob also outlives its node and just loses the link to it.
    EXPECT_EQ(dq_fBlobQNode(blob), nullptr);
    EXPECT_EQ(dq_findRepresentativeQObj(keep), nullptr);

    // The delete function takes a db_Node pointer by reference, which a variable of the derived
    // type cannot bind to. The pointer in s is not cleared and must not be used again.
    db_Node* sn = s;
    du_deleteNode(sn);
    // The sphere was also listed in the shape, and that entry goes with it.
    EXPECT_EQ(db_sQShapeSphere(shape), 0);

    // The vector is a free object of the query: deleting it empties its slot.
    q->deleteFreeQObj(v);
    EXPECT_EQ(db_iExtendAssignedQObj(e, 0), nullptr);
    // Slots keep their positions: emptying slot 0 leaves p in slot 1, whereas the input list above
    // moved up.
    EXPECT_EQ(db_iExtendAssignedQObj(e, 1), p);
}

TEST(DqQObj, NestedOperatorsSeeDownwardsAndRefuseCycles)
{
    Built b;
    db_Operator* child = db_cOperator();
    dq_aQueryOperator(b.qp.q, child);
    // The child is added to the query first and then hung under the root, so both are in the
    // query's operator list.
    child->setParent(b.root);
    db_QAtom* a = dq_addQAtom(b.qp.q, child);
    db_QAtom* loose = dq_addQAtom(b.qp.q, nullptr);
    // An operator sees its own objects and those of the operators nested in it. The root therefore
    // sees a, but the child does not see the root's objects, and an object without an operator is
    // not seen by the root.
    EXPECT_EQ(dq_tOperatorQObjVisible(b.root, a), 1);
    EXPECT_EQ(dq_tOperatorQObjVisible(child, a), 1);
    EXPECT_EQ(dq_tOperatorQObjVisible(b.root, loose), 0);
    db_QAtom* inRoot = dq_addQAtom(b.qp.q, b.root);
    EXPECT_EQ(dq_tOperatorQObjVisible(child, inRoot), 0);
    // The child already hangs under the root, so the reverse link would close a loop that a walk
    // through the parents could not leave.
    EXPECT_EQ(zt::stopText([&] { b.root->setParent(child); }), "db_Operator::setParent: operators cannot nest in a cycle\n");

    db_Constraint* c = dq_addOperatorConstraint(child, db_ConstraintAngle, ku_str("a1"));
    db_rGeomConstraintMin(c, 1.0);
    db_rGeomConstraintMax(c, 2.0);
    EXPECT_EQ(db_gConstraintName(c), ku_str("a1"));
    EXPECT_EQ(db_gGeomConstraintMax(c), 2.0);
    // The constraint is answered with the operator it was added to, not with the root above it.
    EXPECT_EQ(dq_findConstraintProcessingOperator(c), child);
    delete child;  // its constraint goes with it; the root stays
    EXPECT_EQ(b.qp.q->operatorsSize(), 1);
}

TEST(DbMap, PairsTransformationAndResponsibleObjects)
{
    Built b;
    db_Query* q = b.qp.q;
    zt::FragPtr mol = zt::alkane(2);
    db_QAtom* a1 = dq_addQAtom(q, b.root);
    db_QAtom* a2 = dq_addQAtom(q, b.root);
    db_QPoint* centroid = dq_addQPoint(q, b.root);
    db_QPoint* upper = dq_addQPoint(q, nullptr);  // stands for the centroid elsewhere
    db_QPoint* lone = dq_addQPoint(q, nullptr);
    db_Extend* e = dq_addOperatorExtend(b.root, db_ExtendCentroid);
    db_aExtendInputQObj(e, a1);
    db_aExtendInputQObj(e, a2);
    db_riExtendAssignedQObj(e, 0, centroid);
    // The centroid is assigned to the extend, and upper is the object that represents it.
    db_rQObjRepresentative(centroid, upper);

    db_Map* map = db_cMap(q, mol.get());
    db_aMapNodeMap(map, a1, mol->node(0));
    db_aMapNodeMap(map, a2, mol->node(1));
    // A pair may have no partner. It still counts as mapped, which sets upper apart from lone,
    // which has no pair.
    db_aMapNodeMap(map, upper, nullptr);
    // A node can be the first of one pair only, even when the new partner is a different node.
    EXPECT_EQ(zt::stopText([&] { db_aMapNodeMap(map, a1, mol->node(1)); }), "db_aMapNodeMap: first node already mapped\n");
    // The first side must come from the query the map was made with, and this node belongs to the
    // molecule.
    EXPECT_EQ(zt::stopText([&] { db_aMapNodeMap(map, mol->node(0), nullptr); }), "db_aMapNodeMap: first node of another fragment\n");

    int n = 0;
    for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) ++n;
    // The pairs of a1, a2 and upper. The two refused calls must not have left anything in the
    // list.
    EXPECT_EQ(n, 3);
    EXPECT_EQ(dq_f2MapNode1Node2(map, a2), mol->node(1));
    EXPECT_EQ(dq_tQObjMapped(map, upper), 1);
    EXPECT_EQ(dq_tQObjMapped(map, lone), 0);
    EXPECT_EQ(dq_findMapQObjResponsibleQObj(map, a1), a1);
    // The centroid has no pair of its own, but its inputs a1 and a2 and its representative upper
    // all have one.
    EXPECT_EQ(dq_findMapQObjResponsibleQObj(map, centroid), centroid);
    // Although upper has a pair itself, the answer is the object it represents.
    EXPECT_EQ(dq_findMapQObjResponsibleQObj(map, upper), centroid);
    EXPECT_EQ(dq_findMapQObjResponsibleQObj(map, lone), nullptr);

    // A new map has no transformation and says so with null, so callers must check before reading
    // it.
    EXPECT_EQ(db_fMapTrans(map), nullptr);
    db_Trans t;
    t.t[0] = 5.0;
    db_rMapTrans(map, &t);
    t.t[0] = 7.0;  // the map holds its own copy
    EXPECT_EQ(db_fMapTrans(map)->t[0], 5.0);
    // The first conformation has to belong to the map's first fragment, the query. A geometry of
    // the molecule is refused, and the query's master geometry is accepted.
    EXPECT_NE(zt::stopText([&] { db_rMapConf1(map, du_caFragGeom(mol.get(), nullptr)); }), "");
    db_rMapConf1(map, dq_fQueryMasterGeom(q));
    // The map is owned by the test and is deleted while the query and the molecule it refers to
    // still exist.
    delete map;
}

}  // namespace
