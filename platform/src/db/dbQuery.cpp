/*
 * Keeps a query's object graph consistent: the query lists its operators and registers its query
 * objects, while an operator lists query objects and owns its extends and constraints. Links run
 * both ways, some with a stored position, so a list and the back pointers into it must change
 * together. When an object or operator leaves, the query clears the references that others hold to
 * it. Its own destructor instead cuts the back pointers first and then deletes. The db_ functions
 * further down mostly check their arguments for null and forward to these methods.
 */
#include "zym/db/dbQuery.h"

#include <new>
#include <string>

#include "zym/db/db.h"
#include "zym/db/dbConstraint.h"
#include "zym/db/dbExtend.h"
#include "dbAssert.h"

// --- query objects -----------------------------------------------------------------------

db_QObj::~db_QObj()
{
    // The operator holds a plain pointer to this object, so the object takes itself out before it
    // dies. Leaving the query is a separate step, leaveQuery(), which the shape's destructor takes
    // before it gets here.
    if (op_) op_->removeQObj(this);
}

void db_QObj::leaveQuery()
{
    // Does nothing once query_ is null, the state in which the query's destructor puts its objects
    // before it deletes any of them.
    if (query_) query_->qobjLeaving(this);
}

db_Sphere::~db_Sphere()
{
    // A sphere may die before its shape, which then drops it from the list. If the shape died
    // first, shape_ is already null.
    if (shape_) shape_->removeSphere(this);
}

// Null clears the link. Only direct self-reference is refused, so a longer cycle such as A to B to
// A can be stored, and code that follows representatives has to limit its steps.
void db_QObj::setRepresentative(db_QObj* rep)
{
    if (rep == this) ku_err::ku_assertFail("db_rQObjRepresentative: an object cannot represent itself\n");
    if (rep && (!query_ || rep->query_ != query_))
        ku_err::ku_assertFail("db_rQObjRepresentative: representative of another query\n");
    rep_ = rep;
}

// --- shapes ---------------------------------------------------------------------------------

db_QShape::~db_QShape()
{
    leaveQuery();
    // The shape does not own its spheres: they live on without a shape, and the null shape_ keeps
    // their destructors from calling back into this one.
    for (db_Sphere* sp : spheres_) sp->shape_ = nullptr;
    spheres_.clear();
}

// Inserts before the given index, and an index equal to the size appends. With 3 spheres, 0 to 3
// are accepted; -1 turns into a huge unsigned number and fails the same single test.
void db_QShape::insertSphere(int index, db_Sphere* sphere)
{
    if (!sphere) db_nullArg("db_aiQShapeSphere", "sphere");
    if (static_cast<unsigned>(index) > spheres_.size()) ku_err::ku_assertFail("db_aiQShapeSphere: index out of range\n");
    if (sphere->shape_) ku_err::ku_assertFail("db_aiQShapeSphere: sphere already in a shape\n");
    sphere->shape_ = this;
    spheres_.insert(spheres_.begin() + index, sphere);
}

// Finds the sphere by linear search and keeps the order of the others. The sphere is detached, not
// deleted; one that is not in this shape is left untouched and gives false.
bool db_QShape::removeSphere(db_Sphere* sphere)
{
    for (size_t i = 0; i < spheres_.size(); ++i)
        if (spheres_[i] == sphere) {
            spheres_.erase(spheres_.begin() + static_cast<long>(i));
            sphere->shape_ = nullptr;
            return true;
        }
    return false;
}

void db_QAtom::badIndex() { ku_err::ku_assertFail("db_riQAtomAttributeBit: index out of range\n"); }

void db_QBond::badIndex() { ku_err::ku_assertFail("db_riQBondAttributeBit: index out of range\n"); }

// --- operators -----------------------------------------------------------------------------

db_Operator::~db_Operator()
{
    // Query objects are only released here, whereas the extends and constraints below are owned by
    // the operator and deleted with it.
    for (db_QObj* q : qobjs_) {
        q->op_ = nullptr;
        q->opPos_ = -1;
    }
    qobjs_.clear();
    std::vector<db_Extend*> exts;
    // The member list is emptied before the first delete and op_ is cleared on each item, so an
    // item's destructor cannot change the vector being walked.
    exts.swap(extends_);
    for (db_Extend* e : exts) {
        e->op_ = nullptr;
        delete e;
    }
    std::vector<db_Constraint*> cons;
    cons.swap(constraints_);
    for (db_Constraint* c : cons) {
        c->op_ = nullptr;
        delete c;
    }
    // Comes last, when the extend and constraint lists are empty and removeOperator has nothing
    // left in them to clear. The query's destructor nulls query_ beforehand and so skips this
    // call.
    if (query_) query_->removeOperator(this);
}

// Null makes the operator top-level and is accepted without checks. Otherwise both operators must
// be in the same query.
void db_Operator::setParent(db_Operator* parent)
{
    if (parent) {
        if (!query_ || parent->query_ != query_) ku_err::ku_assertFail("db_Operator::setParent: parent of another query\n");
        // The walk goes from the new parent up to the top. If A is the parent of B, giving A the
        // parent B visits B, then A, and fails. Refusing every cycle here is also what lets this
        // loop end.
        for (const db_Operator* p = parent; p; p = p->parent_)
            if (p == this) ku_err::ku_assertFail("db_Operator::setParent: operators cannot nest in a cycle\n");
    }
    parent_ = parent;
}

// Passes ownership to the operator, whose destructor deletes the extend. An extend that already
// has an operator is refused, as it would otherwise be deleted twice.
void db_Operator::addExtend(db_Extend* ext)
{
    if (!ext) db_nullArg("db_Operator::addExtend", "extend");
    if (ext->op_) ku_err::ku_assertFail("db_Operator::addExtend: extend already in an operator\n");
    ext->op_ = this;
    extends_.push_back(ext);
}

void db_Operator::addConstraint(db_Constraint* con)
{
    if (!con) db_nullArg("db_Operator::addConstraint", "constraint");
    if (con->op_) ku_err::ku_assertFail("db_Operator::addConstraint: constraint already in an operator\n");
    con->op_ = this;
    constraints_.push_back(con);
}

// The query calls this on every one of its operators when an object leaves, not just on the
// operator that holds the object.
void db_Operator::forgetQObj(const db_QObj* qobj)
{
    for (db_Extend* e : extends_) e->forget(qobj);
    for (db_Constraint* c : constraints_) c->forget(qobj);
}

void db_Operator::kill_check()
{
    if (query_) ku_err::ku_assertFail("db_Operator::kill_check: operator still in a query\n");
}

// An object is in at most one operator, so one held elsewhere is moved here. Adding it again to
// the same operator changes nothing, which keeps opPos_ its one index in qobjs_.
void db_Operator::addQObj(db_QObj* qobj)
{
    if (!qobj) ku_err::ku_assertFail("db_Operator::addQObj: Null query object passed\n");
    if (qobj->op_ == this) return;
    if (qobj->op_) qobj->op_->removeQObj(qobj);
    qobj->op_ = this;
    qobj->opPos_ = static_cast<int>(qobjs_.size());
    qobjs_.push_back(qobj);
}

bool db_Operator::removeQObj(db_QObj* qobj)
{
    if (!qobj || qobj->op_ != this) return false;
    size_t pos = static_cast<size_t>(qobj->opPos_);
    qobjs_.erase(qobjs_.begin() + static_cast<long>(pos));
    // Erasing keeps the order, so the later objects move down and need new positions: with A, B, C
    // at 0, 1, 2, removing B puts C at 1.
    for (size_t i = pos; i < qobjs_.size(); ++i) qobjs_[i]->opPos_ = static_cast<int>(i);
    qobj->op_ = nullptr;
    qobj->opPos_ = -1;
    return true;
}

// --- queries ----------------------------------------------------------------------------------

db_Query::db_Query() : db_Frag(db_kQuery)
{
    // Every query starts with one conformation, its master. The query keeps only a plain pointer
    // to it.
    master_ = new db_Geom(this);
    addGeom(master_, nullptr);
    setOwnGeom(master_);
}

db_Query::~db_Query()
{
    // From here on qobjLeaving() returns at once, since the lists it would scan are being taken
    // apart.
    tearingDown_ = true;
    // Cutting the back pointers first means that objects deleted later no longer reach for this
    // query.
    for (db_QObj* q : made_) {
        q->query_ = nullptr;
        q->madePos_ = -1;
    }
    made_.clear();
    std::vector<db_Operator*> ops;
    ops.swap(operators_);
    root_ = nullptr;
    for (db_Operator* op : ops) {
        // With query_ null, the operator's destructor does not call removeOperator(), which would
        // look for it in the list that has just been swapped out.
        op->query_ = nullptr;
        delete op;
    }
    std::vector<db_QObj*> free;
    free.swap(free_);
    // These are the shapes and vectors that adoptQObj() put aside, which the query has to delete
    // itself.
    for (db_QObj* q : free) delete q->qobjObj();
    // The fragment's destructor deletes the conformations without telling us.
    master_ = nullptr;
}

void db_Query::confLeaving(db_Conf* conf)
{
    if (conf == master_) master_ = nullptr;
}

// Uses the position stored in the operator instead of a search. Of 3 operators, the one at 2 gives
// next = 3 and so null; a null operator or one of another query gives null too.
db_Operator* db_Query::nextOperator(const db_Operator* op) const
{
    if (!op || op->query_ != this) return nullptr;
    size_t next = static_cast<size_t>(op->queryPos_) + 1;
    return next < operators_.size() ? operators_[next] : nullptr;
}

void db_Query::addOperator(db_Operator* op)
{
    if (!op) ku_err::ku_assertFail("db_Query::addOperator: Null operator passed\n");
    if (op->query_) ku_err::ku_assertFail("db_Query::addOperator: operator already in a query\n");
    op->query_ = this;
    op->queryPos_ = static_cast<int>(operators_.size());
    operators_.push_back(op);
}

// Adds the operator first if it is not in this query yet; addOperator() fails if another query has
// it. Null only clears the root, and the former root stays in the list.
void db_Query::setRootOperator(db_Operator* op)
{
    if (op && op->query_ != this) addOperator(op);
    root_ = op;
}

// Detaches the operator without deleting it. Its children become top-level, and the operators
// behind it move down one position.
void db_Query::removeOperator(db_Operator* op)
{
    if (!op || op->query_ != this) ku_err::ku_assertFail("db_Query::removeOperator: operator is not in the query\n");
    size_t pos = static_cast<size_t>(op->queryPos_);
    operators_.erase(operators_.begin() + static_cast<long>(pos));
    for (size_t i = pos; i < operators_.size(); ++i) operators_[i]->queryPos_ = static_cast<int>(i);
    if (root_ == op) root_ = nullptr;
    // Out of the query nothing would keep its references current: they go.
    for (db_Operator* other : operators_)
        if (other->parent_ == op) other->parent_ = nullptr;
    op->parent_ = nullptr;
    for (db_Extend* e : op->extends_) e->clearAll();
    for (db_Constraint* c : op->constraints_) c->clearAll();
    op->query_ = nullptr;
    op->queryPos_ = -1;
}

// Registers the object so that the query can find and clear references to it later. Adopting it
// twice is harmless, but an object cannot change from one query to another this way.
void db_Query::adoptQObj(db_QObj* qobj)
{
    if (!qobj) db_nullArg("db_Query::adoptQObj", "query object");
    if (qobj->query_ == this) return;
    if (qobj->query_) ku_err::ku_assertFail("db_Query::adoptQObj: object of another query\n");
    qobj->query_ = this;
    qobj->madePos_ = static_cast<int>(made_.size());
    made_.push_back(qobj);
    db_ObjKind k = qobj->qobjObj()->objKind();
    // Shapes and vectors are not added to the fragment as nodes or edges, so the query lists them
    // separately and deletes them itself.
    if (k == db_kQShape || k == db_kQVector) free_.push_back(qobj);
}

void db_Query::deleteFreeQObj(db_QObj* qobj)
{
    for (size_t i = 0; i < free_.size(); ++i)
        if (free_[i] == qobj) {
            // Taken off the list before the delete, so the object's destructor does not find it
            // there again.
            free_.erase(free_.begin() + static_cast<long>(i));
            delete qobj->qobjObj();
            return;
        }
    ku_err::ku_assertFail("db_Query::deleteFreeQObj: not a shape or vector of the query\n");
}

// Called when an object is about to go: removes it from the registry and clears each link to it
// from operators, representatives, blobs and vectors, which would otherwise dangle.
void db_Query::qobjLeaving(db_QObj* qobj)
{
    if (tearingDown_) return;
    // Out of the registry (swap with the last).
    size_t pos = static_cast<size_t>(qobj->madePos_);
    // With A, B, C, D registered and B leaving, D moves to slot 1 and the list becomes A, D, C. If
    // the last object leaves, it is assigned to itself and popped. A position of -1 becomes huge
    // and fails the test.
    if (pos < made_.size() && made_[pos] == qobj) {
        made_[pos] = made_.back();
        made_[pos]->madePos_ = static_cast<int>(pos);
        made_.pop_back();
    }
    qobj->query_ = nullptr;
    qobj->madePos_ = -1;
    // A shape or vector deleted directly is still listed here, and leaving it in would make the
    // query delete it a second time.
    for (size_t i = 0; i < free_.size(); ++i)
        if (free_[i] == qobj) {
            free_.erase(free_.begin() + static_cast<long>(i));
            break;
        }
    for (db_Operator* op : operators_) op->forgetQObj(qobj);
    for (db_QObj* other : made_) {
        if (other->rep_ == qobj) other->rep_ = nullptr;
        db_Obj* obj = other->qobjObj();
        if (obj->objKind() == db_kBlob) {
            db_Blob* blob = static_cast<db_Blob*>(other);
            if (blob->qnode() && static_cast<db_QObj*>(blob->qnode()) == qobj) blob->setQNode(nullptr);
        } else if (obj->objKind() == db_kQVector) {
            db_QVector* vec = static_cast<db_QVector*>(other);
            // Tail and head are tested separately because both ends can be the same node.
            if (vec->tail() && static_cast<db_QObj*>(vec->tail()) == qobj) vec->setTail(nullptr);
            if (vec->head() && static_cast<db_QObj*>(vec->head()) == qobj) vec->setHead(nullptr);
        }
    }
}

// --- creation and accessors ---------------------------------------------------------------------

db_Query* db_cQuery() { return new (std::nothrow) db_Query; }
// The operator belongs to no query until it is added to one. The result is null if it cannot be
// allocated.
db_Operator* db_cOperator() { return new (std::nothrow) db_Operator; }

// Any nonzero v sets the bit, and the getter below gives back 1 or 0, not the value passed in.
void db_riQAtomAttributeBit(db_QAtom* qatom, int idx, short v)
{
    if (!qatom) db_nullArg("db_riQAtomAttributeBit", "query atom");
    qatom->setAttribute(idx, v != 0);
}

short db_giQAtomAttributeBit(const db_QAtom* qatom, int idx)
{
    if (!qatom) db_nullArg("db_giQAtomAttributeBit", "query atom");
    return qatom->attribute(idx) ? 1 : 0;
}

void db_riQBondAttributeBit(db_QBond* qbond, int idx, short v)
{
    if (!qbond) db_nullArg("db_riQBondAttributeBit", "query bond");
    qbond->setAttribute(idx, v != 0);
}

short db_giQBondAttributeBit(const db_QBond* qbond, int idx)
{
    if (!qbond) db_nullArg("db_giQBondAttributeBit", "query bond");
    return qbond->attribute(idx) ? 1 : 0;
}

ku_str db_gQObjName(const db_QObj* qobj)
{
    if (!qobj) db_nullArg("db_gQObjName", "query object");
    return qobj->qobjName();
}

void db_rQObjName(db_QObj* qobj, const ku_str& name)
{
    if (!qobj) db_nullArg("db_rQObjName", "query object");
    qobj->setQObjName(name);
}

void db_rOperatorName(db_Operator* op, const ku_str& name)
{
    if (!op) db_nullArg("db_rOperatorName", "operator");
    op->setName(name);
}

void db_rOperatorType(db_Operator* op, int type)
{
    if (!op) db_nullArg("db_rOperatorType", "operator");
    op->setType(type);
}

int db_gOperatorType(const db_Operator* op)
{
    if (!op) db_nullArg("db_gOperatorType", "operator");
    return op->type();
}

void db_rOperatorOrigin(db_Operator* op, int origin)
{
    if (!op) db_nullArg("db_rOperatorOrigin", "operator");
    op->setOrigin(origin);
}

void db_rQObjRepresentative(db_QObj* qobj, db_QObj* rep)
{
    if (!qobj) db_nullArg("db_rQObjRepresentative", "query object");
    qobj->setRepresentative(rep);
}

// --- spheres and shapes -----------------------------------------------------------------------

db_QShape* db_cQShape() { return new (std::nothrow) db_QShape; }
db_Sphere* db_cSphere() { return new (std::nothrow) db_Sphere; }

double db_gSphereRadius(const db_Sphere* sphere)
{
    if (!sphere) db_nullArg("db_gSphereRadius", "sphere");
    return sphere->radius();
}

void db_rSphereRadius(db_Sphere* sphere, double radius)
{
    if (!sphere) db_nullArg("db_rSphereRadius", "sphere");
    sphere->setRadius(radius);
}

int db_sQShapeSphere(const db_QShape* shape)
{
    if (!shape) db_nullArg("db_sQShapeSphere", "shape");
    return shape->spheresSize();
}

db_Sphere* db_iQShapeSphere(const db_QShape* shape, int index)
{
    if (!shape) db_nullArg("db_iQShapeSphere", "shape");
    return shape->sphere(index);
}

// The sphere and index checks are left to insertSphere(), whose messages already carry this
// function's name.
void db_aiQShapeSphere(db_QShape* shape, int index, db_Sphere* sphere)
{
    if (!shape) db_nullArg("db_aiQShapeSphere", "shape");
    shape->insertSphere(index, sphere);
}

namespace {
// Returns the index so that it can be used directly as a subscript. The unsigned cast lets one
// comparison accept 0, 1 and 2 and refuse negative values as well.
int checkedAxis(int i, const char* who)
{
    if (static_cast<unsigned>(i) > 2u) db_assertText(who, ": axis out of range\n");
    return i;
}
}  // namespace

void db_riQShapeMinExtent(db_QShape* shape, int i, double v)
{
    if (!shape) db_nullArg("db_riQShapeMinExtent", "shape");
    shape->minExtent[checkedAxis(i, "db_riQShapeMinExtent")] = v;
}

void db_riQShapeMaxExtent(db_QShape* shape, int i, double v)
{
    if (!shape) db_nullArg("db_riQShapeMaxExtent", "shape");
    shape->maxExtent[checkedAxis(i, "db_riQShapeMaxExtent")] = v;
}

double db_giQShapeMinExtent(const db_QShape* shape, int i)
{
    if (!shape) db_nullArg("db_giQShapeMinExtent", "shape");
    return shape->minExtent[checkedAxis(i, "db_giQShapeMinExtent")];
}

double db_giQShapeMaxExtent(const db_QShape* shape, int i)
{
    if (!shape) db_nullArg("db_giQShapeMaxExtent", "shape");
    return shape->maxExtent[checkedAxis(i, "db_giQShapeMaxExtent")];
}

// Each use defines an ordinary function that stores the value as given. #fn turns the function's
// name into the text for the null message, so the two cannot drift apart.
#define ZYM_SHAPE_SETTER(fn, field)                \
    void fn(db_QShape* shape, double v)            \
    {                                              \
        if (!shape) db_nullArg(#fn, "shape");      \
        shape->field = v;                          \
    }
ZYM_SHAPE_SETTER(db_rQShapeMinVolume, minVolume)
ZYM_SHAPE_SETTER(db_rQShapeMaxVolume, maxVolume)
ZYM_SHAPE_SETTER(db_rQShapeMinSimilarity, minSimilarity)
ZYM_SHAPE_SETTER(db_rQShapeMaxSimilarity, maxSimilarity)
ZYM_SHAPE_SETTER(db_rQShapeGridResolution, gridResolution)
ZYM_SHAPE_SETTER(db_rQShapeExtra, extra)
#undef ZYM_SHAPE_SETTER

// --- blobs, excluded volumes, vectors -----------------------------------------------------------

double db_gBlobRadius(const db_Blob* blob)
{
    if (!blob) db_nullArg("db_gBlobRadius", "blob");
    return blob->radius();
}

void db_rBlobRadius(db_Blob* blob, double radius)
{
    if (!blob) db_nullArg("db_rBlobRadius", "blob");
    blob->setRadius(radius);
}

double db_gBlobFitWeight(const db_Blob* blob)
{
    if (!blob) db_nullArg("db_gBlobFitWeight", "blob");
    return blob->fitWeight();
}

void db_rBlobFitWeight(db_Blob* blob, double weight)
{
    if (!blob) db_nullArg("db_rBlobFitWeight", "blob");
    blob->setFitWeight(weight);
}

double db_gExcludedVolumeTolerance(const db_ExcludedVolume* vol)
{
    if (!vol) db_nullArg("db_gExcludedVolumeTolerance", "excluded volume");
    return vol->tolerance();
}

void db_rExcludedVolumeTolerance(db_ExcludedVolume* vol, double tolerance)
{
    if (!vol) db_nullArg("db_rExcludedVolumeTolerance", "excluded volume");
    vol->setTolerance(tolerance);
}

db_QNode* db_gQVectorTail(const db_QVector* vec)
{
    if (!vec) db_nullArg("db_gQVectorTail", "query vector");
    return vec->tail();
}

db_QNode* db_gQVectorHead(const db_QVector* vec)
{
    if (!vec) db_nullArg("db_gQVectorHead", "query vector");
    return vec->head();
}

namespace {
// A null node passes, because it clears that end of the vector. Any other node needs a vector that
// is already in a query, and it must be the node's own query.
void checkVectorEnd(const db_QVector* vec, const db_QNode* node, const char* who)
{
    if (node && (!vec->qobjQuery() || node->qobjQuery() != vec->qobjQuery())) db_assertText(who, ": node of another query\n");
}
}  // namespace

void db_rQVectorTail(db_QVector* vec, db_QNode* node)
{
    if (!vec) db_nullArg("db_rQVectorTail", "query vector");
    checkVectorEnd(vec, node, "db_rQVectorTail");
    vec->setTail(node);
}

void db_rQVectorHead(db_QVector* vec, db_QNode* node)
{
    if (!vec) db_nullArg("db_rQVectorHead", "query vector");
    checkVectorEnd(vec, node, "db_rQVectorHead");
    vec->setHead(node);
}
