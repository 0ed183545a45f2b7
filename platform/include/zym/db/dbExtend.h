// Extends: how the derived query objects of a query are computed. An extend
// belongs to one operator (which owns it) and names, in order, its input query
// objects and its assigned query objects, the ones it computes; which slot holds
// what depends on its type (db_ExtendType):
//
//   0 centroid     assigned 0 the centroid point of the inputs;
//   2 acceptor     assigned 0 the vector whose tail is the acceptor query atom,
//                  assigned 1 the projected point;
//   3 donor        as 2, the tail being the donor query atom;
//   4 plane        assigned 1 the plane's origin point, assigned 2 the point at
//                  the end of the plane normal;
//   5 hydrophobe   assigned 0 the hydrophobe's point (computed from a molecule);
//   6              nothing to compute.
//
// A query object is assigned to at most one extend at a time (db_oExtendAssignedQObj
// answers it); assigning it elsewhere moves it. Input and assigned objects must be
// of the extend's query. Deleting a query object takes it out of every extend;
// deleting an extend (or its operator) frees its assigned objects.
#ifndef ZYM_DB_DBEXTEND_H
#define ZYM_DB_DBEXTEND_H

#include <vector>

#include "zym/db/dbQuery.h"

enum db_ExtendType {
    db_ExtendCentroid = 0,
    db_ExtendUnused = 1,
    db_ExtendHBAcceptor = 2,
    db_ExtendHBDonor = 3,
    db_ExtendPlane = 4,
    db_ExtendHydrophobe = 5,
    db_ExtendOther = 6
};

constexpr db_ObjKind db_kExtend = static_cast<db_ObjKind>(123);

class db_Extend : public db_Obj {
public:
    explicit db_Extend(int type = db_ExtendCentroid) : db_Obj(db_kExtend), type_(type) {}
    // Frees its assigned objects and leaves its operator.
    ~db_Extend() override;

    // Any int is stored; what a consumer accepts is its own business.
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    db_Operator* op() const { return op_; }

    int inputsSize() const { return static_cast<int>(inputs_.size()); }
    db_QObj* input(int i) const
    {
        if (static_cast<unsigned>(i) >= inputs_.size()) ku_errFail("bounds violation");
        return inputs_[static_cast<size_t>(i)];
    }
    void addInput(db_QObj* qobj);
    bool removeInput(db_QObj* qobj);

    // Assigned slots 0 .. assignedSize()-1; a slot beyond them reads null.
    int assignedSize() const { return static_cast<int>(assigned_.size()); }
    db_QObj* assigned(int i) const { return static_cast<unsigned>(i) < assigned_.size() ? assigned_[static_cast<size_t>(i)] : nullptr; }
    // Puts the object (or null) in slot i (0 or above), freeing the one there.
    void setAssigned(int i, db_QObj* qobj);

private:
    friend class db_Operator;
    friend class db_Query;
    friend class db_QObj;
    void clearAll();
    void checkSameQuery(const db_QObj* qobj, const char* who) const;
    void forget(const db_QObj* qobj);
    void forgetAssigned(const db_QObj* qobj);
    int type_;
    db_Operator* op_ = nullptr;
    std::vector<db_QObj*> inputs_;
    std::vector<db_QObj*> assigned_;
};

inline db_Extend* db_vObjExtend(db_Obj* obj)
{
    return obj && obj->objKind() == db_kExtend ? static_cast<db_Extend*>(obj) : nullptr;
}

// --- accessors (null arguments are assertions naming the function) ---------------------

db_Extend* db_cExtend();
int db_gExtendType(const db_Extend* ext);
void db_rExtendType(db_Extend* ext, int type);
int db_sExtendInputQObj(const db_Extend* ext);
db_QObj* db_iExtendInputQObj(const db_Extend* ext, int index);
void db_aExtendInputQObj(db_Extend* ext, db_QObj* qobj);
db_QObj* db_iExtendAssignedQObj(const db_Extend* ext, int index);
void db_riExtendAssignedQObj(db_Extend* ext, int index, db_QObj* qobj);
// The operator that owns the extend (null when none).
db_Operator* db_oOperatorExtend(const db_Extend* ext);
// The extend that computes the query object (null when none does).
db_Extend* db_oExtendAssignedQObj(const db_QObj* qobj);

#endif
