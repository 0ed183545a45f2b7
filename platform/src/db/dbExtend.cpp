/*
 * Maintains the query objects an extend takes as input and those it assigns. Inputs are a plain
 * list that may repeat an object, while an assigned object points back through assignedBy_ and so
 * belongs to one slot of one extend at a time. Both kinds must come from the query of the extend's
 * operator, so the extend has to be placed in an operator first.
 */
#include "zym/db/dbExtend.h"

#include <new>

#include "dbAssert.h"

db_Extend::~db_Extend()
{
    // The back pointers of the assigned objects are cleared first, so none of them is left
    // pointing at a deleted extend.
    clearAll();
    if (op_) {
        std::vector<db_Extend*>& list = op_->extends_;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i] == this) {
                list.erase(list.begin() + static_cast<long>(i));
                break;
            }
    }
}

void db_Extend::clearAll()
{
    for (db_QObj* q : assigned_)
        if (q) q->assignedBy_ = nullptr;
    assigned_.clear();
    inputs_.clear();
}

void db_Extend::checkSameQuery(const db_QObj* qobj, const char* who) const
{
    if (!op_ || !op_->query()) db_assertText(who, ": extend in no operator of a query\n");
    if (qobj->qobjQuery() != op_->query()) db_assertText(who, ": query object of another query\n");
}

void db_Extend::addInput(db_QObj* qobj)
{
    if (!qobj) db_nullArg("db_aExtendInputQObj", "query object");
    checkSameQuery(qobj, "db_aExtendInputQObj");
    inputs_.push_back(qobj);
}

bool db_Extend::removeInput(db_QObj* qobj)
{
    // Searches from the end and removes a single occurrence, the one added last; forget repeats
    // the call until none remains.
    for (size_t i = inputs_.size(); i-- > 0;)
        if (inputs_[i] == qobj) {
            inputs_.erase(inputs_.begin() + static_cast<long>(i));
            return true;
        }
    return false;
}

void db_Extend::setAssigned(int i, db_QObj* qobj)
{
    // There is no upper limit: index 3 on a list of one slot grows it to four, with slots 1 and 2
    // null. A null object clears the slot.
    if (i < 0) ku_err::ku_assertFail("db_riExtendAssignedQObj: index out of range\n");
    if (qobj) {
        checkSameQuery(qobj, "db_riExtendAssignedQObj");
        // An object assigned elsewhere, even in another slot of this extend, is taken from there
        // first, which keeps the back pointer unambiguous.
        if (qobj->assignedBy_) qobj->assignedBy_->forgetAssigned(qobj);
    }
    size_t slot = static_cast<size_t>(i);
    if (slot >= assigned_.size()) assigned_.resize(slot + 1, nullptr);
    // The object displaced from the slot must lose its back pointer before the slot is
    // overwritten, since nothing here would lead to it afterwards.
    if (assigned_[slot]) assigned_[slot]->assignedBy_ = nullptr;
    assigned_[slot] = qobj;
    if (qobj) qobj->assignedBy_ = this;
}

void db_Extend::forgetAssigned(const db_QObj* qobj)
{
    for (db_QObj*& q : assigned_)
        if (q == qobj) {
            q->assignedBy_ = nullptr;
            q = nullptr;
        }
}

void db_Extend::forget(const db_QObj* qobj)
{
    // The object is dropped in both roles, as it may be an input and an assigned object at once.
    forgetAssigned(qobj);
    while (removeInput(const_cast<db_QObj*>(qobj))) {
    }
}

// --- accessors -------------------------------------------------------------------------------

db_Extend* db_cExtend() { return new (std::nothrow) db_Extend; }

int db_gExtendType(const db_Extend* ext)
{
    if (!ext) db_nullArg("db_gExtendType", "extend");
    return ext->type();
}

void db_rExtendType(db_Extend* ext, int type)
{
    if (!ext) db_nullArg("db_rExtendType", "extend");
    ext->setType(type);
}

int db_sExtendInputQObj(const db_Extend* ext)
{
    if (!ext) db_nullArg("db_sExtendInputQObj", "extend");
    return ext->inputsSize();
}

db_QObj* db_iExtendInputQObj(const db_Extend* ext, int index)
{
    if (!ext) db_nullArg("db_iExtendInputQObj", "extend");
    return ext->input(index);
}

void db_aExtendInputQObj(db_Extend* ext, db_QObj* qobj)
{
    if (!ext) db_nullArg("db_aExtendInputQObj", "extend");
    ext->addInput(qobj);
}

db_QObj* db_iExtendAssignedQObj(const db_Extend* ext, int index)
{
    if (!ext) db_nullArg("db_iExtendAssignedQObj", "extend");
    return ext->assigned(index);
}

void db_riExtendAssignedQObj(db_Extend* ext, int index, db_QObj* qobj)
{
    if (!ext) db_nullArg("db_riExtendAssignedQObj", "extend");
    ext->setAssigned(index, qobj);
}

db_Operator* db_oOperatorExtend(const db_Extend* ext)
{
    if (!ext) db_nullArg("db_oOperatorExtend", "extend");
    return ext->op();
}

db_Extend* db_oExtendAssignedQObj(const db_QObj* qobj)
{
    if (!qobj) db_nullArg("db_oExtendAssignedQObj", "query object");
    return qobj->assignedBy();
}
