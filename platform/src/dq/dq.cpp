/*
 * Builds and deletes the atoms, points and bonds of a query, reads values out of an atom's
 * attribute bits and makes names that are free within a query. The add functions check their
 * arguments first, then put the new object into the fragment, have the query adopt it and finally
 * hand it to the operator, if one is given. Element and hydrogen count queries scan a block of
 * bits, where a set bit means that the value is admitted. Naming an atom combines both sides: its
 * lowest admitted element gives the stem, and a pass over the existing names gives the number.
 */
#include "zym/dq/dq.h"

#include <string>
#include <vector>

#include "zym/db/db.h"
#include "../db/dbAssert.h"

namespace {

// The first / last admitted value of a block of `count` bits at `start`; -1 when
// the block admits none.
int lowestInBlock(const db_QAtom* q, int start, int count)
{
    // The result is relative to the start of the block: with start 10 and only bit 13 set it is 3.
    for (int k = 0; k < count; ++k)
        if (q->attribute(start + k)) return k;
    return -1;
}

int highestInBlock(const db_QAtom* q, int start, int count)
{
    for (int k = count - 1; k >= 0; --k)
        if (q->attribute(start + k)) return k;
    return -1;
}

// Calls f with the name of every query object of the query: its query nodes and
// query bonds, and the objects of its operators that are neither.
template <class F>
void forEachQObjName(const db_Query* query, F&& f)
{
    for (int i = 0, n = query->nodesSize(); i < n; ++i) {
        const db_Node* node = query->node(i);
        // The kinds of query node form a half-open range, and the cast below is valid only inside
        // it.
        if (node->objKind() >= db_kQNode && node->objKind() < db_kQNodeEnd)
            f(static_cast<const db_QNode*>(node)->qobjName());
    }
    for (int i = 0, n = query->edgesSize(); i < n; ++i)
        if (const db_QBond* b = db_vEdgeQBond(query->edge(i))) f(b->qobjName());
    // Every object of an operator is reported, so an atom or bond held by one comes up a second
    // time. Callers must cope with repeated names.
    for (const db_Operator* op = query->firstOperator(); op; op = query->nextOperator(op))
        for (int i = 0, n = op->qobjsSize(); i < n; ++i) f(op->qobj(i)->qobjName());
}

}  // namespace

du_removeSelObj::~du_removeSelObj() = default;

// The base version ignores the object. The delete functions call this just before each delete,
// while the object is still whole.
void du_removeSelObj::removingObj(db_Obj* obj) { (void)obj; }

// --- building and deleting ----------------------------------------------------------------

db_QAtom* dq_addQAtom(db_Query* query, db_Operator* op)
{
    if (!query) db_nullArg("dq_addQAtom", "query");
    // addQObj() does not compare queries, so the check is made here, and before the atom exists,
    // so that a failure leaves nothing half added.
    if (op && op->query() != query) ku_err::ku_assertFail("dq_addQAtom: operator of another query\n");
    db_QAtom* qatom = new db_QAtom;
    // Passing the current size as the index appends the atom, so existing nodes keep their
    // indices.
    query->addNode(qatom, query->nodesSize());
    query->adoptQObj(qatom);
    if (op) op->addQObj(qatom);
    return qatom;
}

db_QPoint* dq_addQPoint(db_Query* query, db_Operator* op)
{
    if (!query) db_nullArg("dq_addQPoint", "query");
    if (op && op->query() != query) ku_err::ku_assertFail("dq_addQPoint: operator of another query\n");
    db_QPoint* qpoint = new db_QPoint;
    query->addNode(qpoint, query->nodesSize());
    query->adoptQObj(qpoint);
    if (op) op->addQObj(qpoint);
    return qpoint;
}

// Both atoms must already be in this query and must differ; a becomes the first end of the bond
// and b the second. The operator is optional.
db_QBond* dq_addQBond(db_Query* query, db_Operator* op, db_QAtom* a, db_QAtom* b)
{
    if (!query) db_nullArg("dq_addQBond", "query");
    if (!a || !b) db_nullArg("dq_addQBond", "query atom");
    if (a->frag() != query || b->frag() != query) ku_err::ku_assertFail("dq_addQBond: query atom of another query\n");
    if (a == b) ku_err::ku_assertFail("dq_addQBond: a query atom cannot be bonded to itself\n");
    if (op && op->query() != query) ku_err::ku_assertFail("dq_addQBond: operator of another query\n");
    db_QBond* qbond = new db_QBond;
    query->addEdge(qbond, query->edgesSize());
    a->addFirstEdge(qbond, nullptr);
    b->addSecondEdge(qbond, nullptr);
    query->adoptQObj(qbond);
    if (op) op->addQObj(qbond);
    return qbond;
}

// Takes the pointer by reference and nulls it, so the caller is not left with a dangling one. A
// null atom is accepted and does nothing.
void dq_deleteQAtom(db_QAtom*& qatom, du_removeSelObj* remover)
{
    if (!qatom) return;
    // The bonds go before the atom, each announced to the remover. The loop relies on a deleted
    // edge leaving the atom's list, so firstEdge() is a different one each time.
    while (qatom->edgesSize() > 0) {
        db_Edge* e = qatom->firstEdge();
        if (remover) remover->removingObj(e);
        delete e;
    }
    if (remover) remover->removingObj(qatom);
    delete qatom;
    qatom = nullptr;
}

void dq_deleteQBond(db_QBond*& qbond, du_removeSelObj* remover)
{
    if (!qbond) return;
    if (remover) remover->removingObj(qbond);
    delete qbond;
    qbond = nullptr;
}

// --- counts and element --------------------------------------------------------------------

int dq_sQAtomQBond(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_sQAtomQBond", "query atom");
    const db_EdgeList& edges = qatom->edges();
    int count = 0;
    // Edges of other kinds may be attached as well and are not counted.
    for (int i = 0, n = edges.size(); i < n; ++i)
        if (edges[i]->objKind() == db_kQBond) ++count;
    return count;
}

// Gives the lowest admitted value: an atom that admits 6 and 7 yields 6. An atom that admits none
// yields 0, which callers treat as no element.
int dq_computeQAtomAtomicNumber(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_computeQAtomAtomicNumber", "query atom");
    int k = lowestInBlock(qatom, db_QAtomAtomicNumberStartIdx, db_QAtomAtomicNumberCount);
    return k < 0 ? 0 : k;
}

short dq_tQAtomIsHydrogen(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_tQAtomIsHydrogen", "query atom");
    // Both ends of the admitted range must be 1, so hydrogen has to be the only choice. An atom
    // that admits 1 and 6 has 6 as its highest value and gives 0.
    return lowestInBlock(qatom, db_QAtomAtomicNumberStartIdx, db_QAtomAtomicNumberCount) == 1 &&
                   highestInBlock(qatom, db_QAtomAtomicNumberStartIdx, db_QAtomAtomicNumberCount) == 1
               ? 1
               : 0;
}

int dq_gQAtomMinHCount(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_gQAtomMinHCount", "query atom");
    // With counts 1 and 3 admitted, the minimum is 1 and the maximum below is 3. An empty block
    // gives 0 for both, the same as a block that admits only 0.
    int k = lowestInBlock(qatom, db_QAtomHCountStartIdx, db_QAtomHCountCount);
    return k < 0 ? 0 : k;
}

int dq_gQAtomMaxHCount(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_gQAtomMaxHCount", "query atom");
    int k = highestInBlock(qatom, db_QAtomHCountStartIdx, db_QAtomHCountCount);
    return k < 0 ? 0 : k;
}

int dq_gQAtomMaxLPCount(const db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_gQAtomMaxLPCount", "query atom");
    int k = highestInBlock(qatom, db_QAtomLPCountStartIdx, db_QAtomLPCountCount);
    return k < 0 ? 0 : k;
}

// Returns the angle in radians and sets the period. The order of the tests decides for bonds that
// admit several types: single or double counts as single, with period 3 and angle 0. A bond that
// admits none of the types gets the same result.
double dq_getIdealTorsionAngle(const db_QBond* qbond, int& period)
{
    if (!qbond) db_nullArg("dq_getIdealTorsionAngle", "query bond");
    const double pi = 3.141592653589793;
    if (qbond->attribute(db_QBondSingleIdx)) {
        period = 3;
        return 0.0;
    }
    if (qbond->attribute(db_QBondDoubleIdx) || qbond->attribute(db_QBondAromaticIdx)) {
        period = 2;
        return pi;
    }
    if (qbond->attribute(db_QBondTripleIdx)) {
        period = 1;
        return 0.0;
    }
    period = 3;
    return 0.0;
}

// --- names ------------------------------------------------------------------------------------

ku_str dq_makeUniqueQObjName(const db_Query* query, const char* prefix, bool tryBare)
{
    if (!query) db_nullArg("dq_makeUniqueQObjName", "query");
    const std::string stem(prefix ? prefix : "");
    // One pass over the names: whether the bare stem is taken, and which numbers k
    // "stem<k>" takes. Of n names at most n numbers are taken, so the smallest free
    // one is at most n + 1 and larger numbers need no record.
    bool bareUsed = false;
    int names = 0;
    forEachQObjName(query, [&](const ku_str&) { ++names; });
    // Slots run from 0 to names + 1. With 3 names there are 5 slots, and numbers above 4 are
    // ignored.
    std::vector<char> taken(static_cast<size_t>(names) + 2, 0);
    forEachQObjName(query, [&](const ku_str& name) {
        const std::string text(name.c_str());
        // This also rejects names shorter than the stem, so the indexing further down stays inside
        // the text.
        if (text.compare(0, stem.size(), stem) != 0) return;
        if (text.size() == stem.size()) {
            bareUsed = true;
            return;
        }
        // Only the decimal form std::to_string writes: no sign, no leading zero.
        if (text[stem.size()] == '0') return;
        long long k = 0;
        for (size_t i = stem.size(); i < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9') return;
            k = k * 10 + (text[i] - '0');
            // Leaving here keeps k within the table and also stops a long run of digits before it
            // could overflow.
            if (k > names + 1) return;
        }
        taken[static_cast<size_t>(k)] = 1;
    });
    if (tryBare && !stem.empty() && !bareUsed) return ku_str(stem);
    // With C1, C2 and C4 in use and the stem C, this stops at 3 and gives C3. It always ends,
    // since at most `names` of the names + 1 candidates are taken.
    int k = 1;
    while (taken[static_cast<size_t>(k)]) ++k;
    return ku_str(stem + std::to_string(k));
}

void dq_formQAtomName(db_QAtom* qatom)
{
    if (!qatom) db_nullArg("dq_formQAtomName", "query atom");
    int z = dq_computeQAtomAtomicNumber(qatom);
    const db_Elem* elem = z > 0 ? db_fDBHeader()->elem(z) : nullptr;
    // The stem falls back to Q when no element number above 0 is admitted or the header has no
    // such element.
    std::string stem = elem ? std::string(elem->symbol().c_str()) : std::string("Q");
    const db_Query* query = db_vFragQuery(qatom->frag());
    if (!query) {
        // Outside a query there are no names to compare with, so the number is simply 1.
        qatom->setQObjName(ku_str(stem + "1"));
        return;
    }
    // The atom's own name must not stand in its way.
    qatom->setQObjName(ku_str());
    // An atom already named C1 that has no rival gets C1 again instead of moving on to C2.
    qatom->setQObjName(dq_makeUniqueQObjName(query, stem.c_str(), false));
}

// --- the query -----------------------------------------------------------------------------------

db_Geom* dq_fQueryMasterGeom(const db_Query* query)
{
    if (!query) db_nullArg("dq_fQueryMasterGeom", "query");
    return query->masterGeom();
}

void dq_aQueryOperator(db_Query* query, db_Operator* op)
{
    if (!query) db_nullArg("dq_aQueryOperator", "query");
    if (!op) db_nullArg("dq_aQueryOperator", "operator");
    query->addOperator(op);
}

// Also adds the operator to the query if it is not there yet. Null is refused, although
// setRootOperator() itself would take it to clear the root.
void dq_aQueryRootOperator(db_Query* query, db_Operator* op)
{
    if (!query) db_nullArg("dq_aQueryRootOperator", "query");
    if (!op) db_nullArg("dq_aQueryRootOperator", "operator");
    query->setRootOperator(op);
}

db_Operator* dq_fQueryOperator(const db_Query* query)
{
    if (!query) db_nullArg("dq_fQueryOperator", "query");
    return query->firstOperator();
}

// Fetch the next operator before deleting the current one, because the step reads the position
// stored in it.
db_Operator* dq_nQueryOperator(const db_Query* query, const db_Operator* op)
{
    if (!query) db_nullArg("dq_nQueryOperator", "query");
    return query->nextOperator(op);
}
