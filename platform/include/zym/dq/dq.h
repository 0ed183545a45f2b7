// Query utilities: query atoms and bonds, their counts, elements and admitted
// hydrogen and lone-pair counts, names, operators and the master geometry
// (zym/db/dbQuery.h); query points, vectors, blobs, excluded volumes, shapes and
// spheres; extends (zym/db/dbExtend.h) and constraints (zym/db/dbConstraint.h) of
// operators; and what a map (zym/db/dbMap.h) says about a query's objects. A null argument where an object is required is an assertion
// (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DQ_DQ_H
#define ZYM_DQ_DQ_H

#include "zym/db/dbConstraint.h"
#include "zym/db/dbExtend.h"
#include "zym/db/dbMap.h"
#include "zym/db/dbQuery.h"

// The remover a caller hands to the deleting utilities: told of every object just
// before it is deleted, so that a selection (or any list of the caller's) can let
// go of it. The base class does nothing.
class du_removeSelObj {
public:
    virtual ~du_removeSelObj();
    virtual void removingObj(db_Obj* obj);
};

// --- building and deleting -------------------------------------------------------------

// A new query atom, appended as a node of the query (every conformation gets a
// point (0, 0, 0) for it) and, with a non-null operator, appended to it. No
// attribute bit is set.
db_QAtom* dq_addQAtom(db_Query* query, db_Operator* op);
// A new query point (a node of the query), member of the operator when one is given.
db_QPoint* dq_addQPoint(db_Query* query, db_Operator* op);
// A new query bond between two query atoms of the query (first node a), appended;
// with a non-null operator appended to it. No attribute bit is set.
db_QBond* dq_addQBond(db_Query* query, db_Operator* op, db_QAtom* a, db_QAtom* b);
// Deletes the query atom with its edges (the remover, when not null, is told of
// each edge, then of the atom); nulls the pointer.
void dq_deleteQAtom(db_QAtom*& qatom, du_removeSelObj* remover);
// Deletes the query bond (the remover is told first); nulls the pointer.
void dq_deleteQBond(db_QBond*& qbond, du_removeSelObj* remover);

// --- counts and element -------------------------------------------------------------------

// Number of query bonds of the query atom.
int dq_sQAtomQBond(const db_QAtom* qatom);
// The lowest atomic number the attribute bits admit; 0 when none is admitted.
int dq_computeQAtomAtomicNumber(const db_QAtom* qatom);
// 1 when the query atom admits hydrogen and no other atomic number.
short dq_tQAtomIsHydrogen(const db_QAtom* qatom);
// The lowest / highest admitted hydrogen count and the highest admitted lone-pair
// count; 0 when the block admits none.
int dq_gQAtomMinHCount(const db_QAtom* qatom);
int dq_gQAtomMaxHCount(const db_QAtom* qatom);
int dq_gQAtomMaxLPCount(const db_QAtom* qatom);
// Period of torsions about a query bond and their ideal angle (radians), from the
// bond orders it admits: single 3 and 0, else double or aromatic 2 and pi, else
// triple 1 and 0; none admitted: 3 and 0.
double dq_getIdealTorsionAngle(const db_QBond* qbond, int& period);

// --- names --------------------------------------------------------------------------------

// A name no query object of the query uses: `prefix` followed by the smallest
// k >= 1 that is free ("bond-1", "bond-2", ...); with tryBare true the prefix alone
// when it is free.
ku_str dq_makeUniqueQObjName(const db_Query* query, const char* prefix, bool tryBare);
// Names the query atom after its element: the symbol of its atomic number ("Q" for
// 0) and the smallest free k >= 1 ("C1", "H3").
void dq_formQAtomName(db_QAtom* qatom);

// --- the query ------------------------------------------------------------------------------

// The query's master geometry (null when it was deleted).
db_Geom* dq_fQueryMasterGeom(const db_Query* query);
// Add an operator / make it the root operator (added first when needed).
void dq_aQueryOperator(db_Query* query, db_Operator* op);
void dq_aQueryRootOperator(db_Query* query, db_Operator* op);
// The query's operators in order (null after the last).
db_Operator* dq_fQueryOperator(const db_Query* query);
db_Operator* dq_nQueryOperator(const db_Query* query, const db_Operator* op);
// A new geometry of the query (one point (0, 0, 0) per node), appended to its
// conformation list.
db_Geom* dq_caQueryGeom(db_Query* query);

// --- further query objects ----------------------------------------------------------------
// Each is made in the query and, with a non-null operator (of that query), appended
// to it; a node kind is appended as a node of the query.

// A vector from `tail` (a query node of the query, or null).
db_QVector* dq_addQVector(db_Query* query, db_Operator* op, db_QNode* tail);
// A blob around the feature of `qnode` (a query node of the query, or null);
// radius 0, fit weight 1.
db_Blob* dq_addBlob(db_Query* query, db_Operator* op, db_QNode* qnode);
// An excluded volume of tolerance 0.
db_ExcludedVolume* dq_addExcludedVolume(db_Query* query, db_Operator* op);
// Adds a new shape (of no query) to the query, after the operator's last query
// object (the operator may be null).
void dq_aQueryQShape(db_Query* query, db_Operator* op, db_QShape* shape);
// Adds a new sphere (of no fragment) to the query as a node.
void dq_aQuerySphere(db_Query* query, db_Sphere* sphere);

// The query node whose feature the blob bounds (null when none) and the weight of
// the blob in a fit (its fit weight).
db_QNode* dq_fBlobQNode(const db_Blob* blob);
double dq_computeBlobFitWeight(const db_Blob* blob);

// --- extends and constraints ------------------------------------------------------------------

// A new extend of that type, appended to the operator (which must be in a query).
db_Extend* dq_addOperatorExtend(db_Operator* op, int type);
// The operator's extends in order, all of them or those of one type (null after the last).
db_Extend* dq_fOperatorExtend(const db_Operator* op);
db_Extend* dq_nOperatorExtend(const db_Operator* op, const db_Extend* ext);
db_Extend* dq_fOperatorExtendType(const db_Operator* op, int type);
db_Extend* dq_nOperatorExtendType(const db_Operator* op, const db_Extend* ext, int type);
// A new named constraint of that type (bounds 0), appended to the operator (in a query).
db_Constraint* dq_addOperatorConstraint(db_Operator* op, int type, const ku_str& name);
db_Constraint* dq_fOperatorConstraint(const db_Operator* op);
db_Constraint* dq_nOperatorConstraint(const db_Operator* op, const db_Constraint* con);
// The operator whose fit applies the constraint: the one that holds it.
db_Operator* dq_findConstraintProcessingOperator(const db_Constraint* con);
// 1 when the query object belongs to the operator or to an operator nested in it.
short dq_tOperatorQObjVisible(const db_Operator* op, const db_QObj* qobj);

// --- maps -----------------------------------------------------------------------------------------

// The second node of the pair whose first node is `node1` (null when it has none).
db_Node* dq_f2MapNode1Node2(const db_Map* map, const db_Node* node1);
// 1 when the query object is the first node of one of the map's pairs.
short dq_tQObjMapped(const db_Map* map, const db_QObj* qobj);
// The object that stands for `qobj` (its representative), or null.
db_QObj* dq_findRepresentativeQObj(const db_QObj* qobj);
// The query object the map holds responsible for `qobj`: an object that gets its
// position on its own (a query atom the map pairs with a node, or an object an
// extend computes) and whose chain of representatives leads to `qobj`, `qobj`
// itself first. Candidates are tried in the map's pair order, then in the order
// of the query's operators and their extends. Null when there is none.
db_QObj* dq_findMapQObjResponsibleQObj(const db_Map* map, const db_QObj* qobj);

#endif
