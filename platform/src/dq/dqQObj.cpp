/*
 * Adds vectors, blobs, excluded volumes, shapes and spheres to a query, walks an operator's
 * extends and constraints, and answers questions about a map. The add functions refuse operators
 * and nodes of another query before they create or adopt anything. Nodes go into the fragment and
 * are then adopted, while vectors and shapes are only adopted. The map functions look up node
 * pairs and, for an object with no position of its own, follow representatives to find the object
 * that stands for it.
 */
#include <new>

#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "../db/dbAssert.h"

namespace {

// A null operator is fine and means that the object goes into no operator.
void checkOperator(const db_Query* query, const db_Operator* op, const char* who)
{
    if (op && op->query() != query) db_assertText(who, ": operator of another query\n");
}

void checkNode(const db_Query* query, const db_QNode* node, const char* who)
{
    if (node && node->frag() != query) db_assertText(who, ": query node of another query\n");
}

// Shared steps for the kinds that are nodes of the fragment. All checks come before the new, and
// `who` makes a failure carry the name of the public function.
template <class T>
T* addNodeKind(db_Query* query, db_Operator* op, const char* who)
{
    if (!query) db_nullArg(who, "query");
    checkOperator(query, op, who);
    T* node = new T;
    query->addNode(node, query->nodesSize());
    query->adoptQObj(node);
    if (op) op->addQObj(node);
    return node;
}

// Searches from the back, so an extend that was just added is found at once. Gives -1 for null or
// for an extend of another operator.
int extendIndex(const db_Operator* op, const db_Extend* ext)
{
    for (int i = op->extendsSize() - 1; i >= 0; --i)
        if (op->extend(i) == ext) return i;
    return -1;
}

// A query object that gets its position on its own under the map.
bool selfStanding(const db_Map* map, const db_QObj* qobj)
{
    // An object that has been assigned counts whatever its kind; without that, only a query atom
    // can pass.
    if (qobj->assignedBy()) return true;
    const db_Obj* obj = const_cast<db_QObj*>(qobj)->qobjObj();
    if (obj->objKind() != db_kQAtom) return false;
    const db_NodeMap* nm = map->findPair1(static_cast<const db_QAtom*>(qobj));
    // A pair alone is not enough: the atom must have a partner node in it.
    return nm && nm->node2();
}

// Whether the representatives of `from` lead to `target` (cycles end the walk).
bool representsChain(const db_QObj* from, const db_QObj* target, int limit)
{
    // Starts one step along, so `from` matches itself only through a cycle. With A represented by
    // B and B by C, starting at A finds C on the second step, while starting at C ends at once.
    const db_QObj* q = from->representative();
    for (int steps = 0; q && steps <= limit; ++steps, q = q->representative())
        if (q == target) return true;
    return false;
}
}  // namespace

db_Geom* dq_caQueryGeom(db_Query* query)
{
    if (!query) db_nullArg("dq_caQueryGeom", "query");
    return du_caFragGeom(query, nullptr);
}

db_QVector* dq_addQVector(db_Query* query, db_Operator* op, db_QNode* tail)
{
    if (!query) db_nullArg("dq_addQVector", "query");
    checkOperator(query, op, "dq_addQVector");
    checkNode(query, tail, "dq_addQVector");
    db_QVector* vec = new db_QVector;
    // A vector is not a node, so it is only adopted, which also makes the query responsible for
    // deleting it.
    query->adoptQObj(vec);
    // The tail may be null and, like the head, which is not set here, can be given later.
    vec->setTail(tail);
    if (op) op->addQObj(vec);
    return vec;
}

db_Blob* dq_addBlob(db_Query* query, db_Operator* op, db_QNode* qnode)
{
    // The node is checked before the blob is made, so a refused node leaves no blob behind in the
    // query.
    checkNode(query, qnode, "dq_addBlob");
    db_Blob* blob = addNodeKind<db_Blob>(query, op, "dq_addBlob");
    blob->setQNode(qnode);
    return blob;
}

db_ExcludedVolume* dq_addExcludedVolume(db_Query* query, db_Operator* op)
{
    return addNodeKind<db_ExcludedVolume>(query, op, "dq_addExcludedVolume");
}

// The query takes over the shape and will delete it, so a shape that already has a query is
// refused. The operator is optional.
void dq_aQueryQShape(db_Query* query, db_Operator* op, db_QShape* shape)
{
    if (!query) db_nullArg("dq_aQueryQShape", "query");
    if (!shape) db_nullArg("dq_aQueryQShape", "shape");
    checkOperator(query, op, "dq_aQueryQShape");
    if (shape->qobjQuery()) ku_err::ku_assertFail("dq_aQueryQShape: shape already in a query\n");
    query->adoptQObj(shape);
    if (op) op->addQObj(shape);
}

// Makes the sphere a node of the query in its own right. Its place in a shape's list is a separate
// link and is not touched here.
void dq_aQuerySphere(db_Query* query, db_Sphere* sphere)
{
    if (!query) db_nullArg("dq_aQuerySphere", "query");
    if (!sphere) db_nullArg("dq_aQuerySphere", "sphere");
    if (sphere->frag()) ku_err::ku_assertFail("dq_aQuerySphere: sphere already in a fragment\n");
    query->addNode(sphere, query->nodesSize());
    query->adoptQObj(sphere);
}

db_QNode* dq_fBlobQNode(const db_Blob* blob)
{
    if (!blob) db_nullArg("dq_fBlobQNode", "blob");
    return blob->qnode();
}

// Nothing is calculated: this returns the same value as db_gBlobFitWeight().
double dq_computeBlobFitWeight(const db_Blob* blob)
{
    if (!blob) db_nullArg("dq_computeBlobFitWeight", "blob");
    return blob->fitWeight();
}

// --- extends and constraints ---------------------------------------------------------------

db_Extend* dq_addOperatorExtend(db_Operator* op, int type)
{
    if (!op) db_nullArg("dq_addOperatorExtend", "operator");
    if (!op->query()) ku_err::ku_assertFail("dq_addOperatorExtend: operator in no query\n");
    db_Extend* ext = new db_Extend(type);
    op->addExtend(ext);
    return ext;
}

db_Extend* dq_fOperatorExtend(const db_Operator* op)
{
    if (!op) db_nullArg("dq_fOperatorExtend", "operator");
    return op->extendsSize() > 0 ? op->extend(0) : nullptr;
}

db_Extend* dq_nOperatorExtend(const db_Operator* op, const db_Extend* ext)
{
    if (!op) db_nullArg("dq_nOperatorExtend", "operator");
    int i = extendIndex(op, ext);
    // The test for i >= 0 matters: an unknown extend has index -1, and -1 + 1 would wrongly give
    // the first one.
    return i >= 0 && i + 1 < op->extendsSize() ? op->extend(i + 1) : nullptr;
}

db_Extend* dq_fOperatorExtendType(const db_Operator* op, int type)
{
    if (!op) db_nullArg("dq_fOperatorExtendType", "operator");
    for (int i = 0, n = op->extendsSize(); i < n; ++i)
        if (op->extend(i)->type() == type) return op->extend(i);
    return nullptr;
}

// Goes on from the position of ext, whose own type does not matter. With types 2, 5, 2, asking for
// type 2 from the first extend gives the third, and from there null.
db_Extend* dq_nOperatorExtendType(const db_Operator* op, const db_Extend* ext, int type)
{
    if (!op) db_nullArg("dq_nOperatorExtendType", "operator");
    int i = extendIndex(op, ext);
    if (i < 0) return nullptr;
    for (int k = i + 1, n = op->extendsSize(); k < n; ++k)
        if (op->extend(k)->type() == type) return op->extend(k);
    return nullptr;
}

db_Constraint* dq_addOperatorConstraint(db_Operator* op, int type, const ku_str& name)
{
    if (!op) db_nullArg("dq_addOperatorConstraint", "operator");
    if (!op->query()) ku_err::ku_assertFail("dq_addOperatorConstraint: operator in no query\n");
    db_Constraint* con = new db_Constraint(type);
    con->setName(name);
    op->addConstraint(con);
    return con;
}

db_Constraint* dq_fOperatorConstraint(const db_Operator* op)
{
    if (!op) db_nullArg("dq_fOperatorConstraint", "operator");
    return op->constraintsSize() > 0 ? op->constraint(0) : nullptr;
}

db_Constraint* dq_nOperatorConstraint(const db_Operator* op, const db_Constraint* con)
{
    if (!op) db_nullArg("dq_nOperatorConstraint", "operator");
    // Stopping one short of the end means that the last constraint falls through to null, as does
    // one the operator does not have.
    for (int i = 0, n = op->constraintsSize(); i + 1 < n; ++i)
        if (op->constraint(i) == con) return op->constraint(i + 1);
    return nullptr;
}

db_Operator* dq_findConstraintProcessingOperator(const db_Constraint* con)
{
    if (!con) db_nullArg("dq_findConstraintProcessingOperator", "constraint");
    return con->op();
}

// An object is visible to the operator that holds it and to all operators above that one. If C is
// nested in B and B in A, an object of C is visible from all three, but an object of A is not
// visible from C. An object in no operator gives 0.
short dq_tOperatorQObjVisible(const db_Operator* op, const db_QObj* qobj)
{
    if (!op) db_nullArg("dq_tOperatorQObjVisible", "operator");
    if (!qobj) db_nullArg("dq_tOperatorQObjVisible", "query object");
    // Bounds the climb by the number of operators in the query, which no chain of parents can
    // exceed.
    int limit = op->query() ? op->query()->operatorsSize() : 1;
    const db_Operator* o = qobj->qobjOperator();
    for (int steps = 0; o && steps <= limit; ++steps, o = o->parent())
        if (o == op) return 1;
    return 0;
}

// --- maps ------------------------------------------------------------------------------------------

db_Node* dq_f2MapNode1Node2(const db_Map* map, const db_Node* node1)
{
    if (!map) db_nullArg("dq_f2MapNode1Node2", "map");
    if (!node1) db_nullArg("dq_f2MapNode1Node2", "node");
    const db_NodeMap* nm = map->findPair1(node1);
    // Null can mean either that the node has no pair or that its pair has no second node.
    return nm ? nm->node2() : nullptr;
}

short dq_tQObjMapped(const db_Map* map, const db_QObj* qobj)
{
    if (!map) db_nullArg("dq_tQObjMapped", "map");
    if (!qobj) db_nullArg("dq_tQObjMapped", "query object");
    const db_Node* node = db_vObjNode(const_cast<db_QObj*>(qobj)->qobjObj());
    // An object that is not a node gives 0. A pair without a partner still counts as mapped here,
    // whereas selfStanding() asks for the partner as well.
    return node && map->findPair1(node) ? 1 : 0;
}

// Takes a single step and does not follow the chain to its end.
db_QObj* dq_findRepresentativeQObj(const db_QObj* qobj)
{
    if (!qobj) db_nullArg("dq_findRepresentativeQObj", "query object");
    return qobj->representative();
}

// Finds the object whose position settles that of qobj. That is qobj itself if it stands on its
// own, otherwise the first object found whose chain of representatives reaches it. If mapped atom
// A has point P as its representative, asking for P gives A.
db_QObj* dq_findMapQObjResponsibleQObj(const db_Map* map, const db_QObj* qobj)
{
    if (!map) db_nullArg("dq_findMapQObjResponsibleQObj", "map");
    if (!qobj) db_nullArg("dq_findMapQObjResponsibleQObj", "query object");
    if (selfStanding(map, qobj)) return const_cast<db_QObj*>(qobj);
    const db_Query* query = qobj->qobjQuery();
    // An object in no query has no representatives to search, so there is nobody to name.
    if (!query) return nullptr;
    // A chain of representatives is never longer than the query has objects.
    int limit = query->nodesSize() + query->edgesSize() + query->freeQObjsSize();
    for (const db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = map->nextPair(nm)) {
        db_QObj* c = db_vNodeQObj(nm->node1());
        // The tests run from cheap to costly, and the chain is walked only for objects of the same
        // query that have a position.
        if (c && c->qobjQuery() == query && selfStanding(map, c) && representsChain(c, qobj, limit)) return c;
    }
    // Objects assigned by extends may have no pair in the map, so they are searched separately,
    // after the mapped ones, which take precedence.
    for (db_Operator* op = query->firstOperator(); op; op = query->nextOperator(op))
        for (int i = 0, n = op->extendsSize(); i < n; ++i) {
            const db_Extend* ext = op->extend(i);
            for (int k = 0, m = ext->assignedSize(); k < m; ++k) {
                db_QObj* c = ext->assigned(k);
                if (c && representsChain(c, qobj, limit)) return c;
            }
        }
    return nullptr;
}
