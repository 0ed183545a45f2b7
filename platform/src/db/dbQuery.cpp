#include "zym/db/dbQuery.h"

#include <new>
#include <string>

#include "zym/db/db.h"
#include "dbAssert.h"

// --- query objects -----------------------------------------------------------------------

db_QObj::~db_QObj()
{
    if (op_) op_->removeQObj(this);
}

void db_QAtom::badIndex() { ku_err::ku_assertFail("db_riQAtomAttributeBit: index out of range\n"); }

void db_QBond::badIndex() { ku_err::ku_assertFail("db_riQBondAttributeBit: index out of range\n"); }

// --- operators -----------------------------------------------------------------------------

db_Operator::~db_Operator()
{
    for (db_QObj* q : qobjs_) {
        q->op_ = nullptr;
        q->opPos_ = -1;
    }
    qobjs_.clear();
    if (query_) query_->removeOperator(this);
}

void db_Operator::kill_check()
{
    if (query_) ku_err::ku_assertFail("db_Operator::kill_check: operator still in a query\n");
}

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
    for (size_t i = pos; i < qobjs_.size(); ++i) qobjs_[i]->opPos_ = static_cast<int>(i);
    qobj->op_ = nullptr;
    qobj->opPos_ = -1;
    return true;
}

// --- queries ----------------------------------------------------------------------------------

db_Query::db_Query() : db_Frag(db_kQuery)
{
    master_ = new db_Geom(this);
    addGeom(master_, nullptr);
    setOwnGeom(master_);
}

db_Query::~db_Query()
{
    std::vector<db_Operator*> ops;
    ops.swap(operators_);
    root_ = nullptr;
    for (db_Operator* op : ops) {
        op->query_ = nullptr;
        delete op;
    }
    // The fragment's destructor deletes the conformations without telling us.
    master_ = nullptr;
}

void db_Query::confLeaving(db_Conf* conf)
{
    if (conf == master_) master_ = nullptr;
}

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

void db_Query::setRootOperator(db_Operator* op)
{
    if (op && op->query_ != this) addOperator(op);
    root_ = op;
}

void db_Query::removeOperator(db_Operator* op)
{
    if (!op || op->query_ != this) ku_err::ku_assertFail("db_Query::removeOperator: operator is not in the query\n");
    size_t pos = static_cast<size_t>(op->queryPos_);
    operators_.erase(operators_.begin() + static_cast<long>(pos));
    for (size_t i = pos; i < operators_.size(); ++i) operators_[i]->queryPos_ = static_cast<int>(i);
    if (root_ == op) root_ = nullptr;
    op->query_ = nullptr;
    op->queryPos_ = -1;
}

// --- creation and accessors ---------------------------------------------------------------------

db_Query* db_cQuery() { return new (std::nothrow) db_Query; }
db_Operator* db_cOperator() { return new (std::nothrow) db_Operator; }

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
