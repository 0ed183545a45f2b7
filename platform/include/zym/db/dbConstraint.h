// Constraints of a query: a named geometric condition on query objects, held in
// order by one operator (which owns it). The type (db_ConstraintType) says what the
// condition is; min and max bound the measured value (distance in pm, angle in
// radians) where the type has one. The query objects are listed in order; deleting
// one takes it out of the list.
#ifndef ZYM_DB_DBCONSTRAINT_H
#define ZYM_DB_DBCONSTRAINT_H

#include <vector>

#include "zym/db/dbQuery.h"

enum db_ConstraintType {
    db_ConstraintBlob = 0,
    db_ConstraintExcludedVolume = 1,
    db_ConstraintDistance = 2,
    db_ConstraintAngle = 5
};

constexpr db_ObjKind db_kConstraint = static_cast<db_ObjKind>(124);

class db_Constraint : public db_Obj {
public:
    explicit db_Constraint(int type = db_ConstraintDistance) : db_Obj(db_kConstraint), type_(type) {}
    // Leaves its operator.
    ~db_Constraint() override;

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    // Any int is stored; a consumer refuses the types it does not handle.
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    double minValue() const { return min_; }
    double maxValue() const { return max_; }
    void setMin(double v) { min_ = v; }
    void setMax(double v) { max_ = v; }
    db_Operator* op() const { return op_; }

    int qobjsSize() const { return static_cast<int>(qobjs_.size()); }
    db_QObj* qobj(int i) const
    {
        if (static_cast<unsigned>(i) >= qobjs_.size()) ku_errFail("bounds violation");
        return qobjs_[static_cast<size_t>(i)];
    }
    // Appends a query object of the constraint's query.
    void addQObj(db_QObj* qobj);

private:
    friend class db_Operator;
    friend class db_Query;
    friend class db_QObj;
    void clearAll();
    void forget(const db_QObj* qobj);
    ku_str name_;
    int type_;
    double min_ = 0.0;
    double max_ = 0.0;
    db_Operator* op_ = nullptr;
    std::vector<db_QObj*> qobjs_;
};

inline db_Constraint* db_vObjConstraint(db_Obj* obj)
{
    return obj && obj->objKind() == db_kConstraint ? static_cast<db_Constraint*>(obj) : nullptr;
}

// --- accessors (null arguments are assertions naming the function) ---------------------

db_Constraint* db_cConstraint();
ku_str db_gConstraintName(const db_Constraint* con);
void db_rConstraintName(db_Constraint* con, const ku_str& name);
int db_gConstraintType(const db_Constraint* con);
void db_rConstraintType(db_Constraint* con, int type);
double db_gGeomConstraintMin(const db_Constraint* con);
double db_gGeomConstraintMax(const db_Constraint* con);
void db_rGeomConstraintMin(db_Constraint* con, double v);
void db_rGeomConstraintMax(db_Constraint* con, double v);
int db_sConstraintQObj(const db_Constraint* con);
db_QObj* db_iConstraintQObj(const db_Constraint* con, int index);
void db_aConstraintQObj(db_Constraint* con, db_QObj* qobj);
db_Operator* db_oOperatorConstraint(const db_Constraint* con);

#endif
