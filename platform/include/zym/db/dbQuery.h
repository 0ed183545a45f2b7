// Queries: a db_Query is a fragment whose nodes are query atoms (db_QAtom) and
// whose edges are query bonds (db_QBond), with operators (db_Operator) that group
// its query objects and a master geometry holding the query's points.
//
// Query objects (db_QObj) have a name and belong to at most one operator, which
// keeps them in order. Query atoms and bonds carry attribute bit vectors: a set
// bit admits a property, several set bits in one block admit any of them. The
// blocks and their index constants:
//
//   atoms  db_QAtomStereoIdx, db_QAtomAromaticIdx, db_QAtomAliphaticIdx,
//          db_QAtomEndocyclicIdx, db_QAtomExocyclicIdx, db_QAtomBridgeheadIdx (1 bit each);
//          db_QAtomChargeStartIdx        15 bits, charge c (-7 .. +7) at start + 7 + c;
//          db_QAtomValenceStartIdx       9 bits, valence 0 .. 8;
//          db_QAtomCoordinationStartIdx  9 bits, coordination 0 .. 8;
//          db_QAtomLPCountStartIdx       5 bits, lone pairs 0 .. 4;
//          db_QAtomHCountStartIdx        9 bits, hydrogens 0 .. 8;
//          db_QAtomAtomicNumberStartIdx  108 bits, atomic number k (0 .. 107) at start + k.
//   bonds  db_QBondSingleIdx, db_QBondDoubleIdx, db_QBondTripleIdx,
//          db_QBondAromaticIdx, db_QBondEndocyclicIdx, db_QBondExocyclicIdx.
//
// An index outside the vector is an assertion ("db_riQAtomAttributeBit: index out
// of range\n" and the like).
//
// Lifetimes: the query owns its operators, nodes, edges and conformations. A query
// object that is deleted leaves its operator; an operator that is deleted
// releases its objects (they stay in the query). The master geometry is made with
// the query and is its own geometry; deleting it leaves the query without one.
//
// Kinds: query nodes occupy [db_kQNode, db_kQNodeEnd) within the node range, query
// bonds db_kQBond within the edge range, queries db_kQuery within the fragment
// range; operators have db_kOperator.
#ifndef ZYM_DB_DBQUERY_H
#define ZYM_DB_DBQUERY_H

#include <vector>

#include "zym/db/dbConf.h"
#include "zym/db/dbFrag.h"
#include "zym/db/dbNode.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuStr.h"

class db_Operator;
class db_Query;

constexpr db_ObjKind db_kQNode = static_cast<db_ObjKind>(20);
constexpr db_ObjKind db_kQAtom = static_cast<db_ObjKind>(21);
constexpr db_ObjKind db_kQPoint = static_cast<db_ObjKind>(22);
constexpr db_ObjKind db_kQNodeEnd = static_cast<db_ObjKind>(30);
constexpr db_ObjKind db_kQBond = static_cast<db_ObjKind>(50);
constexpr db_ObjKind db_kQuery = static_cast<db_ObjKind>(81);
constexpr db_ObjKind db_kOperator = static_cast<db_ObjKind>(120);

// --- attribute bit indices ----------------------------------------------------------

constexpr int db_QAtomStereoIdx = 0;
constexpr int db_QAtomAromaticIdx = 1;
constexpr int db_QAtomAliphaticIdx = 2;
constexpr int db_QAtomEndocyclicIdx = 3;
constexpr int db_QAtomExocyclicIdx = 4;
constexpr int db_QAtomBridgeheadIdx = 5;
constexpr int db_QAtomChargeStartIdx = 6;         // 15 bits: 6 .. 20
constexpr int db_QAtomValenceStartIdx = 21;       // 9 bits: 21 .. 29
constexpr int db_QAtomCoordinationStartIdx = 30;  // 9 bits: 30 .. 38
constexpr int db_QAtomLPCountStartIdx = 39;       // 5 bits: 39 .. 43
constexpr int db_QAtomHCountStartIdx = 44;        // 9 bits: 44 .. 52
constexpr int db_QAtomAtomicNumberStartIdx = 53;  // 108 bits: 53 .. 160
constexpr int db_QAtomChargeCount = 15;
constexpr int db_QAtomValenceCount = 9;
constexpr int db_QAtomCoordinationCount = 9;
constexpr int db_QAtomLPCountCount = 5;
constexpr int db_QAtomHCountCount = 9;
constexpr int db_QAtomAtomicNumberCount = 108;
constexpr int db_QAtomAttributeCount = 161;

constexpr int db_QBondSingleIdx = 0;
constexpr int db_QBondDoubleIdx = 1;
constexpr int db_QBondTripleIdx = 2;
constexpr int db_QBondAromaticIdx = 3;
constexpr int db_QBondEndocyclicIdx = 4;
constexpr int db_QBondExocyclicIdx = 5;
constexpr int db_QBondAttributeCount = 6;

// --- query objects ---------------------------------------------------------------------

// What every query object has: a name and its operator. A mixin of the query
// node and edge classes (not a db_Obj of its own).
class db_QObj {
public:
    // Leaves its operator.
    virtual ~db_QObj();
    db_QObj(const db_QObj&) = delete;
    db_QObj& operator=(const db_QObj&) = delete;

    const ku_str& qobjName() const { return qobjName_; }
    void setQObjName(const ku_str& name) { qobjName_ = name; }
    db_Operator* qobjOperator() const { return op_; }

protected:
    db_QObj() = default;

private:
    friend class db_Operator;
    friend class db_Query;
    ku_str qobjName_;
    db_Operator* op_ = nullptr;
    int opPos_ = -1;
};

// A node of a query: the base of the query node kinds.
class db_QNode : public db_Node, public db_QObj {
protected:
    explicit db_QNode(db_ObjKind kind) : db_Node(kind) {}
};

class db_QAtom : public db_QNode {
public:
    db_QAtom() : db_QNode(db_kQAtom) {}

    // Attribute bit `idx` (0 .. db_QAtomAttributeCount - 1; outside: assertion).
    bool attribute(int idx) const
    {
        checkIndex(idx);
        return (bits_[idx >> 6] >> (idx & 63)) & 1ull;
    }
    void setAttribute(int idx, bool value)
    {
        checkIndex(idx);
        unsigned long long mask = 1ull << (idx & 63);
        if (value)
            bits_[idx >> 6] |= mask;
        else
            bits_[idx >> 6] &= ~mask;
    }
    void clearAttributes() { bits_[0] = bits_[1] = bits_[2] = 0; }

private:
    static void checkIndex(int idx)
    {
        if (static_cast<unsigned>(idx) >= static_cast<unsigned>(db_QAtomAttributeCount)) badIndex();
    }
    [[noreturn]] static void badIndex();
    unsigned long long bits_[3] = {0, 0, 0};
};

// A point of a query computed from other query objects (a centroid, a projected
// acceptor or donor point, ...); its position lives in the query's conformations.
class db_QPoint : public db_QNode {
public:
    db_QPoint() : db_QNode(db_kQPoint) {}
};

class db_QBond : public db_Edge, public db_QObj {
public:
    db_QBond() : db_Edge(db_kQBond) {}

    bool attribute(int idx) const
    {
        checkIndex(idx);
        return (bits_ >> idx) & 1u;
    }
    void setAttribute(int idx, bool value)
    {
        checkIndex(idx);
        if (value)
            bits_ |= 1u << idx;
        else
            bits_ &= ~(1u << idx);
    }
    void clearAttributes() { bits_ = 0; }

private:
    static void checkIndex(int idx)
    {
        if (static_cast<unsigned>(idx) >= static_cast<unsigned>(db_QBondAttributeCount)) badIndex();
    }
    [[noreturn]] static void badIndex();
    unsigned bits_ = 0;
};

// --- operators and queries -------------------------------------------------------------

class db_Operator : public db_Obj {
public:
    db_Operator() : db_Obj(db_kOperator) {}
    // Releases its query objects and leaves its query.
    ~db_Operator() override;
    // Asserts that the operator is in no query.
    void kill_check() override;

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    // 0 conversion root, 4 shape root; 2 centring applies; 1 constraints fitted by weight.
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int origin() const { return origin_; }
    void setOrigin(int origin) { origin_ = origin; }
    db_Query* query() const { return query_; }

    // Its query objects, in order.
    int qobjsSize() const { return static_cast<int>(qobjs_.size()); }
    db_QObj* qobj(int i) const
    {
        if (static_cast<unsigned>(i) >= qobjs_.size()) ku_errFail("bounds violation");
        return qobjs_[static_cast<size_t>(i)];
    }
    // Appends a query object (it leaves the operator it was in).
    void addQObj(db_QObj* qobj);
    // Takes the object out of the operator; false when it was not in it.
    bool removeQObj(db_QObj* qobj);

private:
    friend class db_Query;
    ku_str name_;
    int type_ = 0;
    int origin_ = 0;
    db_Query* query_ = nullptr;
    int queryPos_ = -1;
    std::vector<db_QObj*> qobjs_;
};

class db_Query : public db_Frag {
public:
    // An empty query with its master geometry (also its own geometry).
    db_Query();
    // Deletes its operators, then everything a fragment owns.
    ~db_Query() override;

    // The master geometry (null once it was deleted).
    db_Geom* masterGeom() const { return master_; }

    // Operators in order; the root operator is one of them (or null).
    int operatorsSize() const { return static_cast<int>(operators_.size()); }
    db_Operator* operatorAt(int i) const
    {
        if (static_cast<unsigned>(i) >= operators_.size()) ku_errFail("bounds violation");
        return operators_[static_cast<size_t>(i)];
    }
    db_Operator* firstOperator() const { return operators_.empty() ? nullptr : operators_.front(); }
    db_Operator* nextOperator(const db_Operator* op) const;
    db_Operator* rootOperator() const { return root_; }
    // Appends an operator (of no query) and takes it over.
    void addOperator(db_Operator* op);
    // Makes the operator the root, adding it first when it is not in the query.
    void setRootOperator(db_Operator* op);
    // Takes an operator out without deleting it; the caller owns it again.
    void removeOperator(db_Operator* op);

protected:
    void confLeaving(db_Conf* conf) override;

private:
    db_Geom* master_ = nullptr;
    std::vector<db_Operator*> operators_;
    db_Operator* root_ = nullptr;
};

// --- views ----------------------------------------------------------------------------------

inline db_Query* db_vFragQuery(db_Frag* frag)
{
    return frag && frag->objKind() == db_kQuery ? static_cast<db_Query*>(frag) : nullptr;
}
inline const db_Query* db_vFragQuery(const db_Frag* frag)
{
    return frag && frag->objKind() == db_kQuery ? static_cast<const db_Query*>(frag) : nullptr;
}
inline db_QNode* db_vNodeQNode(db_Node* node)
{
    return node && node->objKind() >= db_kQNode && node->objKind() < db_kQNodeEnd ? static_cast<db_QNode*>(node) : nullptr;
}
inline db_QAtom* db_vNodeQAtom(db_Node* node)
{
    return node && node->objKind() == db_kQAtom ? static_cast<db_QAtom*>(node) : nullptr;
}
inline const db_QAtom* db_vNodeQAtom(const db_Node* node)
{
    return node && node->objKind() == db_kQAtom ? static_cast<const db_QAtom*>(node) : nullptr;
}

inline db_QPoint* db_vNodeQPoint(db_Node* node)
{
    return node && node->objKind() == db_kQPoint ? static_cast<db_QPoint*>(node) : nullptr;
}
inline const db_QPoint* db_vNodeQPoint(const db_Node* node)
{
    return node && node->objKind() == db_kQPoint ? static_cast<const db_QPoint*>(node) : nullptr;
}
inline db_QBond* db_vEdgeQBond(db_Edge* edge)
{
    return edge && edge->objKind() == db_kQBond ? static_cast<db_QBond*>(edge) : nullptr;
}
inline const db_QBond* db_vEdgeQBond(const db_Edge* edge)
{
    return edge && edge->objKind() == db_kQBond ? static_cast<const db_QBond*>(edge) : nullptr;
}
inline db_Operator* db_vObjOperator(db_Obj* obj)
{
    return obj && obj->objKind() == db_kOperator ? static_cast<db_Operator*>(obj) : nullptr;
}

// --- creation and accessors (null arguments are assertions naming the function) ------------

db_Query* db_cQuery();
db_Operator* db_cOperator();

// Attribute bits: v non-zero sets, 0 clears; the getters answer 1 or 0.
void db_riQAtomAttributeBit(db_QAtom* qatom, int idx, short v);
short db_giQAtomAttributeBit(const db_QAtom* qatom, int idx);
void db_riQBondAttributeBit(db_QBond* qbond, int idx, short v);
short db_giQBondAttributeBit(const db_QBond* qbond, int idx);

// Names of query objects.
ku_str db_gQObjName(const db_QObj* qobj);
void db_rQObjName(db_QObj* qobj, const ku_str& name);

// Operators.
void db_rOperatorName(db_Operator* op, const ku_str& name);
void db_rOperatorType(db_Operator* op, int type);
int db_gOperatorType(const db_Operator* op);
void db_rOperatorOrigin(db_Operator* op, int origin);

#endif
