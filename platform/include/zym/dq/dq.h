// Query utilities: query atoms and bonds, their counts, elements and admitted
// hydrogen and lone-pair counts, names, operators and the master geometry
// (zym/db/dbQuery.h). A null argument where an object is required is an assertion
// (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DQ_DQ_H
#define ZYM_DQ_DQ_H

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

#endif
