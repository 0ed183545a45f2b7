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
// Query nodes besides query atoms and points: spheres (db_Sphere, parts of a shape),
// blobs (db_Blob, a feature region around a query node, with a radius and a fit
// weight) and excluded volumes (db_ExcludedVolume, a region no atom may enter,
// with a tolerance radius). Query objects that are neither nodes nor edges: shapes
// (db_QShape, spheres with shape tolerances) and vectors (db_QVector, from a tail
// query node towards a head query node). The query owns them; an operator lists
// them like any other query object.
//
// Operators nest: an operator may have a parent operator of the same query. An
// operator owns its extends (zym/db/dbExtend.h) and constraints
// (zym/db/dbConstraint.h), in order.
//
// A query object may name a representative: another query object of the query
// that stands for it (typically in a parent operator) and takes its position.
//
// References between query objects never dangle: a query object that is deleted
// leaves every extend, constraint, vector, shape and representative link of its
// query that named it (extend slots and vector ends become null, lists close up).
//
// Kinds: query nodes occupy [db_kQNode, db_kQNodeEnd) within the node range, query
// bonds db_kQBond within the edge range, queries db_kQuery within the fragment
// range; operators have db_kOperator, shapes db_kQShape, vectors db_kQVector.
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
class db_QShape;
class db_Extend;
class db_Constraint;

constexpr db_ObjKind db_kQNode = static_cast<db_ObjKind>(20);
constexpr db_ObjKind db_kQAtom = static_cast<db_ObjKind>(21);
constexpr db_ObjKind db_kQPoint = static_cast<db_ObjKind>(22);
constexpr db_ObjKind db_kSphere = static_cast<db_ObjKind>(23);
constexpr db_ObjKind db_kBlob = static_cast<db_ObjKind>(24);
constexpr db_ObjKind db_kExcludedVolume = static_cast<db_ObjKind>(25);
constexpr db_ObjKind db_kQNodeEnd = static_cast<db_ObjKind>(30);
constexpr db_ObjKind db_kQBond = static_cast<db_ObjKind>(50);
constexpr db_ObjKind db_kQuery = static_cast<db_ObjKind>(81);
constexpr db_ObjKind db_kOperator = static_cast<db_ObjKind>(120);
constexpr db_ObjKind db_kQShape = static_cast<db_ObjKind>(121);
constexpr db_ObjKind db_kQVector = static_cast<db_ObjKind>(122);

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

// What every query object has: a name, its operator, its representative and the
// extend that computes it. A mixin of the query object classes (not a db_Obj of
// its own; qobjObj() answers the object it is part of).
class db_QObj {
public:
    // Leaves its operator and, while it belongs to a query, every reference the
    // query's objects hold to it.
    virtual ~db_QObj();
    db_QObj(const db_QObj&) = delete;
    db_QObj& operator=(const db_QObj&) = delete;

    virtual db_Obj* qobjObj() = 0;
    virtual const db_Obj* qobjObj() const = 0;

    const ku_str& qobjName() const { return qobjName_; }
    void setQObjName(const ku_str& name) { qobjName_ = name; }
    db_Operator* qobjOperator() const { return op_; }
    // The query the object was made in (null before, or once the query is gone).
    db_Query* qobjQuery() const { return query_; }

    db_QObj* representative() const { return rep_; }
    // Another object of the same query, or null; itself is an assertion.
    void setRepresentative(db_QObj* rep);
    // The extend whose assigned object this is (null when none computes it).
    db_Extend* assignedBy() const { return assignedBy_; }

protected:
    db_QObj() = default;
    // Called by the destructor of each query-object class, while the object is
    // still whole: leaves every reference of the query.
    void leaveQuery();

private:
    friend class db_Operator;
    friend class db_Query;
    friend class db_Extend;
    ku_str qobjName_;
    db_Operator* op_ = nullptr;
    int opPos_ = -1;
    db_Query* query_ = nullptr;
    int madePos_ = -1;
    db_QObj* rep_ = nullptr;
    db_Extend* assignedBy_ = nullptr;
};

// A node of a query: the base of the query node kinds.
class db_QNode : public db_Node, public db_QObj {
public:
    ~db_QNode() override { leaveQuery(); }
    db_Obj* qobjObj() override { return this; }
    const db_Obj* qobjObj() const override { return this; }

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
    ~db_QBond() override { leaveQuery(); }
    db_Obj* qobjObj() override { return this; }
    const db_Obj* qobjObj() const override { return this; }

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

// A sphere of a shape: a query node with a radius (pm).
class db_Sphere : public db_QNode {
public:
    db_Sphere() : db_QNode(db_kSphere) {}
    // Leaves its shape.
    ~db_Sphere() override;
    double radius() const { return radius_; }
    void setRadius(double r) { radius_ = r; }
    // The shape it belongs to (null when none).
    db_QShape* shape() const { return shape_; }

private:
    friend class db_QShape;
    double radius_ = 0.0;
    db_QShape* shape_ = nullptr;
};

// A blob: the region (radius, pm) where the feature of its query node should lie,
// with the weight of that feature in a fit.
class db_Blob : public db_QNode {
public:
    db_Blob() : db_QNode(db_kBlob) {}
    double radius() const { return radius_; }
    void setRadius(double r) { radius_ = r; }
    double fitWeight() const { return fitWeight_; }
    void setFitWeight(double w) { fitWeight_ = w; }
    // The query node whose feature the blob bounds (null when none).
    db_QNode* qnode() const { return qnode_; }
    void setQNode(db_QNode* qnode) { qnode_ = qnode; }

private:
    friend class db_Query;
    double radius_ = 0.0;
    double fitWeight_ = 1.0;
    db_QNode* qnode_ = nullptr;
};

// An excluded volume: a sphere (tolerance radius, pm) around its point that no
// atom may enter.
class db_ExcludedVolume : public db_QNode {
public:
    db_ExcludedVolume() : db_QNode(db_kExcludedVolume) {}
    double tolerance() const { return tolerance_; }
    void setTolerance(double t) { tolerance_ = t; }

private:
    double tolerance_ = 0.0;
};

// A shape: spheres in order, with the bounds a matching molecule must keep
// (relative extents along x, y, z and volume, similarity), a grid resolution and
// one further value.
class db_QShape : public db_Obj, public db_QObj {
public:
    db_QShape() : db_Obj(db_kQShape) {}
    // Releases its spheres (they stay in the query).
    ~db_QShape() override;
    db_Obj* qobjObj() override { return this; }
    const db_Obj* qobjObj() const override { return this; }

    int spheresSize() const { return static_cast<int>(spheres_.size()); }
    db_Sphere* sphere(int i) const
    {
        if (static_cast<unsigned>(i) >= spheres_.size()) ku_errFail("bounds violation");
        return spheres_[static_cast<size_t>(i)];
    }
    // Inserts a sphere (of no other shape) at index 0 .. count.
    void insertSphere(int index, db_Sphere* sphere);
    // Takes the sphere out; false when it is not in the shape.
    bool removeSphere(db_Sphere* sphere);

    double minExtent[3] = {0.0, 0.0, 0.0};
    double maxExtent[3] = {0.0, 0.0, 0.0};
    double minVolume = 0.0;
    double maxVolume = 0.0;
    double minSimilarity = 0.0;
    double maxSimilarity = 0.0;
    double gridResolution = 0.0;
    double extra = 0.0;

private:
    std::vector<db_Sphere*> spheres_;
};

// A vector from its tail query node towards its head query node (either may be null).
class db_QVector : public db_Obj, public db_QObj {
public:
    db_QVector() : db_Obj(db_kQVector) {}
    ~db_QVector() override { leaveQuery(); }
    db_Obj* qobjObj() override { return this; }
    const db_Obj* qobjObj() const override { return this; }
    db_QNode* tail() const { return tail_; }
    void setTail(db_QNode* node) { tail_ = node; }
    db_QNode* head() const { return head_; }
    void setHead(db_QNode* node) { head_ = node; }

private:
    db_QNode* tail_ = nullptr;
    db_QNode* head_ = nullptr;
};

// --- operators and queries -------------------------------------------------------------

class db_Operator : public db_Obj {
public:
    db_Operator() : db_Obj(db_kOperator) {}
    // Deletes its extends and constraints, releases its query objects, leaves its
    // query; operators nested in it lose their parent.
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

    // The operator this one is nested in (null at the top). The parent must be of
    // the same query; a cycle is an assertion.
    db_Operator* parent() const { return parent_; }
    void setParent(db_Operator* parent);

    // Extends and constraints, in order; the operator owns them.
    int extendsSize() const { return static_cast<int>(extends_.size()); }
    db_Extend* extend(int i) const
    {
        if (static_cast<unsigned>(i) >= extends_.size()) ku_errFail("bounds violation");
        return extends_[static_cast<size_t>(i)];
    }
    // Appends an extend of no operator and takes it over.
    void addExtend(db_Extend* ext);
    int constraintsSize() const { return static_cast<int>(constraints_.size()); }
    db_Constraint* constraint(int i) const
    {
        if (static_cast<unsigned>(i) >= constraints_.size()) ku_errFail("bounds violation");
        return constraints_[static_cast<size_t>(i)];
    }
    void addConstraint(db_Constraint* con);

private:
    friend class db_Query;
    friend class db_Extend;
    friend class db_Constraint;
    void forgetQObj(const db_QObj* qobj);
    ku_str name_;
    int type_ = 0;
    int origin_ = 0;
    db_Query* query_ = nullptr;
    int queryPos_ = -1;
    db_Operator* parent_ = nullptr;
    std::vector<db_QObj*> qobjs_;
    std::vector<db_Extend*> extends_;
    std::vector<db_Constraint*> constraints_;
};

class db_Query : public db_Frag {
public:
    // An empty query with its master geometry (also its own geometry).
    db_Query();
    // Deletes its operators, its shapes and vectors, then everything a fragment owns.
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

    // Records a query object as made in this query (nodes and edges are added to
    // the fragment by the caller). Shapes and vectors are taken over.
    void adoptQObj(db_QObj* qobj);
    // The shapes and vectors of the query, in creation order.
    int freeQObjsSize() const { return static_cast<int>(free_.size()); }
    db_QObj* freeQObj(int i) const
    {
        if (static_cast<unsigned>(i) >= free_.size()) ku_errFail("bounds violation");
        return free_[static_cast<size_t>(i)];
    }
    // Deletes a shape or vector of the query.
    void deleteFreeQObj(db_QObj* qobj);

protected:
    void confLeaving(db_Conf* conf) override;

private:
    friend class db_QObj;
    void qobjLeaving(db_QObj* qobj);
    db_Geom* master_ = nullptr;
    std::vector<db_Operator*> operators_;
    db_Operator* root_ = nullptr;
    std::vector<db_QObj*> free_;
    std::vector<db_QObj*> made_;   // every query object recorded by adoptQObj
    bool tearingDown_ = false;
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
inline db_Sphere* db_vNodeSphere(db_Node* node)
{
    return node && node->objKind() == db_kSphere ? static_cast<db_Sphere*>(node) : nullptr;
}
inline db_Blob* db_vNodeBlob(db_Node* node)
{
    return node && node->objKind() == db_kBlob ? static_cast<db_Blob*>(node) : nullptr;
}
inline const db_Blob* db_vNodeBlob(const db_Node* node)
{
    return node && node->objKind() == db_kBlob ? static_cast<const db_Blob*>(node) : nullptr;
}
inline db_ExcludedVolume* db_vNodeExcludedVolume(db_Node* node)
{
    return node && node->objKind() == db_kExcludedVolume ? static_cast<db_ExcludedVolume*>(node) : nullptr;
}

// Views of a query object (null for a null object or another kind).
inline db_QNode* db_vQObjQNode(db_QObj* qobj)
{
    if (!qobj) return nullptr;
    db_Obj* obj = qobj->qobjObj();
    return obj->objKind() >= db_kQNode && obj->objKind() < db_kQNodeEnd ? static_cast<db_QNode*>(obj) : nullptr;
}
inline db_QAtom* db_vQObjQAtom(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kQAtom ? static_cast<db_QAtom*>(qobj) : nullptr; }
inline db_QPoint* db_vQObjQPoint(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kQPoint ? static_cast<db_QPoint*>(qobj) : nullptr; }
inline db_QBond* db_vQObjQBond(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kQBond ? static_cast<db_QBond*>(qobj) : nullptr; }
inline db_Sphere* db_vQObjSphere(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kSphere ? static_cast<db_Sphere*>(qobj) : nullptr; }
inline db_Blob* db_vQObjBlob(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kBlob ? static_cast<db_Blob*>(qobj) : nullptr; }
inline db_ExcludedVolume* db_vQObjExcludedVolume(db_QObj* qobj)
{
    return qobj && qobj->qobjObj()->objKind() == db_kExcludedVolume ? static_cast<db_ExcludedVolume*>(qobj) : nullptr;
}
inline db_QShape* db_vQObjQShape(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kQShape ? static_cast<db_QShape*>(qobj) : nullptr; }
inline db_QVector* db_vQObjQVector(db_QObj* qobj) { return qobj && qobj->qobjObj()->objKind() == db_kQVector ? static_cast<db_QVector*>(qobj) : nullptr; }
// The query-object side of a node (null for a node that is no query node).
inline db_QObj* db_vNodeQObj(db_Node* node)
{
    return node && node->objKind() >= db_kQNode && node->objKind() < db_kQNodeEnd ? static_cast<db_QNode*>(node) : nullptr;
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

// Representatives: the query object that stands for `qobj`, or null.
void db_rQObjRepresentative(db_QObj* qobj, db_QObj* rep);

// Spheres and shapes.
db_QShape* db_cQShape();
db_Sphere* db_cSphere();
double db_gSphereRadius(const db_Sphere* sphere);
void db_rSphereRadius(db_Sphere* sphere, double radius);
int db_sQShapeSphere(const db_QShape* shape);
db_Sphere* db_iQShapeSphere(const db_QShape* shape, int index);
// Inserts the sphere at `index` (0 .. count); another index is an assertion.
void db_aiQShapeSphere(db_QShape* shape, int index, db_Sphere* sphere);
// Extent bounds along axis i (0 .. 2; another axis is an assertion), volume and
// similarity bounds, grid resolution and the further value.
void db_riQShapeMinExtent(db_QShape* shape, int i, double v);
void db_riQShapeMaxExtent(db_QShape* shape, int i, double v);
double db_giQShapeMinExtent(const db_QShape* shape, int i);
double db_giQShapeMaxExtent(const db_QShape* shape, int i);
void db_rQShapeMinVolume(db_QShape* shape, double v);
void db_rQShapeMaxVolume(db_QShape* shape, double v);
void db_rQShapeMinSimilarity(db_QShape* shape, double v);
void db_rQShapeMaxSimilarity(db_QShape* shape, double v);
void db_rQShapeGridResolution(db_QShape* shape, double v);
void db_rQShapeExtra(db_QShape* shape, double v);

// Blobs and excluded volumes.
double db_gBlobRadius(const db_Blob* blob);
void db_rBlobRadius(db_Blob* blob, double radius);
double db_gBlobFitWeight(const db_Blob* blob);
void db_rBlobFitWeight(db_Blob* blob, double weight);
double db_gExcludedVolumeTolerance(const db_ExcludedVolume* vol);
void db_rExcludedVolumeTolerance(db_ExcludedVolume* vol, double tolerance);

// Vectors: the tail and head query nodes.
db_QNode* db_gQVectorTail(const db_QVector* vec);
db_QNode* db_gQVectorHead(const db_QVector* vec);
void db_rQVectorTail(db_QVector* vec, db_QNode* node);
void db_rQVectorHead(db_QVector* vec, db_QNode* node);

#endif
