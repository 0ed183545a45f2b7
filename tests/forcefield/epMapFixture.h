// Support of the tests that fit molecules to pharmacophore maps: a query with a
// root operator, its objects placed in the master geometry, and a map of it onto
// a molecule whose first conformation is the master geometry and whose second is
// the molecule's own geometry (when it has one). The fixture owns
// the query and the map; declare it before any model that uses them.
#ifndef ZYM_TESTS_FORCEFIELD_EPMAPFIXTURE_H
#define ZYM_TESTS_FORCEFIELD_EPMAPFIXTURE_H

#include <initializer_list>

#include "query.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"

namespace ept {

class MapFixture {
public:
    MapFixture(db_Frag* molecule, int operatorType) : map(db_cMap(qp.q, molecule))
    {
        dq_aQueryRootOperator(qp.q, root);
        db_rOperatorType(root, operatorType);
        db_rMapConf1(map, qp.q->masterGeom());
        db_rMapConf2(map, molecule->ownGeom());
    }
    ~MapFixture() { delete map; }
    MapFixture(const MapFixture&) = delete;
    MapFixture& operator=(const MapFixture&) = delete;

    db_Query* query() const { return qp.q; }
    db_Geom* geom() const { return qp.q->masterGeom(); }
    void place(db_Node* n, const ku_Point& p) { *db_f2ConfNodePoint(geom(), n) = p; }

    // A query atom at p, mapped onto `atom` (not mapped when null).
    db_QAtom* atom(db_Atom* atom, const ku_Point& p, const char* name = "Q")
    {
        db_QAtom* qa = dq_addQAtom(qp.q, root);
        db_rQObjName(qa, ku_str(name));
        place(qa, p);
        if (atom) db_aMapNodeMap(map, qa, atom);
        return qa;
    }
    // A query point at p computed by a new extend of the type from the inputs, in
    // the assigned slot; mapped as a whole when asked.
    db_QPoint* point(int type, std::initializer_list<db_QObj*> inputs, int slot, const ku_Point& p,
                     const char* name = "P", bool mapped = true)
    {
        db_QPoint* qp1 = dq_addQPoint(qp.q, root);
        db_rQObjName(qp1, ku_str(name));
        place(qp1, p);
        db_Extend* e = dq_addOperatorExtend(root, type);
        for (db_QObj* in : inputs) db_aExtendInputQObj(e, in);
        db_riExtendAssignedQObj(e, slot, qp1);
        if (mapped) db_aMapNodeMap(map, qp1, nullptr);
        return qp1;
    }
    // A blob of the radius and fit weight at the place of its query node.
    db_Blob* blob(db_QNode* on, double radius, double weight)
    {
        db_Blob* b = dq_addBlob(qp.q, root, on);
        db_rBlobRadius(b, radius);
        db_rBlobFitWeight(b, weight);
        place(b, *db_f2ConfNodePoint(geom(), on));
        return b;
    }
    db_Constraint* constraint(int type, const char* name, std::initializer_list<db_QObj*> qobjs)
    {
        db_Constraint* c = dq_addOperatorConstraint(root, type, ku_str(name));
        for (db_QObj* q : qobjs) db_aConstraintQObj(c, q);
        return c;
    }
    // A query atom on each atom at its place in the molecule's own geometry, held
    // there by a blob constraint.
    void blobOn(db_Frag* mol, int atomIndex, const ku_Point& at, double radius)
    {
        db_QAtom* qa = atom(db_vNodeAtom(mol->node(atomIndex)), at);
        constraint(0, "blob", {qa, blob(qa, radius, 1.0)});
    }

    zt::QueryPtr qp;
    db_Operator* root = db_cOperator();
    db_Map* map;
};

}  // namespace ept

#endif
