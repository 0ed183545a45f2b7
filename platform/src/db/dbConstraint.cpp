/*
 * Keeps the list of query objects that a constraint refers to, and offers the constraint's data
 * through free functions that assert on a null argument. The constraint does not own the query
 * objects; it drops its references when told to forget one. Query objects can be added only once
 * the constraint sits in an operator of a query, because that query is what they are checked
 * against.
 */
#include "zym/db/dbConstraint.h"

#include <new>

#include "dbAssert.h"

db_Constraint::~db_Constraint()
{
    // Only the references go; the query objects live on. The operator's list is then searched for
    // this constraint, so that the operator keeps no pointer to it.
    qobjs_.clear();
    if (op_) {
        std::vector<db_Constraint*>& list = op_->constraints_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == this) {
                list.erase(list.begin() + static_cast<long>(i));
                break;
            }
    }
}

void db_Constraint::clearAll() { qobjs_.clear(); }

void db_Constraint::addQObj(db_QObj* qobj)
{
    if (!qobj) db_nullArg("db_aConstraintQObj", "query object");
    if (!op_ || !op_->query()) ku_err::ku_assertFail("db_aConstraintQObj: constraint in no operator of a query\n");
    if (qobj->qobjQuery() != op_->query()) ku_err::ku_assertFail("db_aConstraintQObj: query object of another query\n");
    // Duplicates are accepted, so one query object can stand at several positions, and the order
    // of adding is kept.
    qobjs_.push_back(qobj);
}

void db_Constraint::forget(const db_QObj* qobj)
{
    // Walking backwards keeps the unvisited indices valid after an erase. Every occurrence goes:
    // forgetting A in A, B, A leaves B.
    for (size_t i = qobjs_.size(); i-- > 0;)
        if (qobjs_[i] == qobj) qobjs_.erase(qobjs_.begin() + static_cast<long>(i));
}

// A failed allocation gives null here and no exception, so callers have to test the result.
db_Constraint* db_cConstraint() { return new (std::nothrow) db_Constraint; }

ku_str db_gConstraintName(const db_Constraint* con)
{
    if (!con) db_nullArg("db_gConstraintName", "constraint");
    return con->name();
}

void db_rConstraintName(db_Constraint* con, const ku_str& name)
{
    if (!con) db_nullArg("db_rConstraintName", "constraint");
    con->setName(name);
}

int db_gConstraintType(const db_Constraint* con)
{
    if (!con) db_nullArg("db_gConstraintType", "constraint");
    return con->type();
}

void db_rConstraintType(db_Constraint* con, int type)
{
    if (!con) db_nullArg("db_rConstraintType", "constraint");
    con->setType(type);
}

double db_gGeomConstraintMin(const db_Constraint* con)
{
    if (!con) db_nullArg("db_gGeomConstraintMin", "constraint");
    return con->minValue();
}

double db_gGeomConstraintMax(const db_Constraint* con)
{
    if (!con) db_nullArg("db_gGeomConstraintMax", "constraint");
    return con->maxValue();
}

void db_rGeomConstraintMin(db_Constraint* con, double v)
{
    if (!con) db_nullArg("db_rGeomConstraintMin", "constraint");
    con->setMin(v);
}

void db_rGeomConstraintMax(db_Constraint* con, double v)
{
    if (!con) db_nullArg("db_rGeomConstraintMax", "constraint");
    con->setMax(v);
}

int db_sConstraintQObj(const db_Constraint* con)
{
    if (!con) db_nullArg("db_sConstraintQObj", "constraint");
    return con->qobjsSize();
}

db_QObj* db_iConstraintQObj(const db_Constraint* con, int index)
{
    if (!con) db_nullArg("db_iConstraintQObj", "constraint");
    return con->qobj(index);
}

void db_aConstraintQObj(db_Constraint* con, db_QObj* qobj)
{
    if (!con) db_nullArg("db_aConstraintQObj", "constraint");
    con->addQObj(qobj);
}

db_Operator* db_oOperatorConstraint(const db_Constraint* con)
{
    if (!con) db_nullArg("db_oOperatorConstraint", "constraint");
    return con->op();
}
