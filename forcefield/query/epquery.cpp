// Query constraints: the nodes that stand for a mapped query's objects (mapped
// atoms, centroids, projected acceptor and donor points, normal points, hydrophobe
// centroids), the constraints made from the query's blob, excluded-volume,
// distance and angle constraints, the ties between maps, and the geometries that
// carry positions between a query and its molecule.
#include <cmath>
#include <vector>

#include "dmLonePair.h"
#include "ep.h"
#include "epQuery.h"
#include "fxHydrophobe.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/du/duTrans.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

// The query constraint types this builder handles, and those it reports.
enum { blobType = 0, volumeType = 1, distanceType = 2, angleType = 5 };
// Extend types of the points it can make.
enum { centroidExtend = 0, acceptorExtend = 2, donorExtend = 3, normalExtend = 4, hydrophobeExtend = 5 };
constexpr double hydrogenMinCosine = 0.7;
constexpr double fittedBoundUpper = 0.01;
constexpr double tieUpper = 1.0;

const ku_msg& channel()
{
    static const ku_msg c(4, 34);
    return c;
}

void report(const char* id, const ku_str& name) { channel().ku_sendMsg(id, true) << name; }

db_Geom* geomOf(db_Conf* conf) { return db_vConfGeom(conf); }

// The map's query geometry (null without one); one of another fragment is a
// programming error.
db_Geom* queryGeomOf(db_Map* map)
{
    db_Geom* g = geomOf(db_fMapConf1(map));
    EP_ASSERT(!g || g->frag() == db_fMapFrag1(map));
    return g;
}

db_Geom* molGeomOf(db_Map* map)
{
    db_Geom* g = geomOf(db_fMapConf2(map));
    EP_ASSERT(!g || g->frag() == db_fMapFrag2(map));
    return g;
}

db_Node* nodeOfQObj(db_QObj* q) { return q ? db_vObjNode(q->qobjObj()) : nullptr; }

// The working state of one builder call: what it made on the way is released at
// the end.
struct Work {
    db_Map* map = nullptr;
    db_Geom* molGeom = nullptr;
    bool madeMolGeom = false;
    fx_HphobeCursor* cursor = nullptr;
    db_Trans inverse;
    bool hasInverse = false;

    ~Work()
    {
        if (cursor) fx_killHphobeCursor(cursor);
        if (madeMolGeom && molGeom) du_deleteGeom(molGeom, 0);
    }
    const db_Trans* inverseOrNull() const { return hasInverse ? &inverse : nullptr; }
    db_Node* node(ep_Frag* frag, db_QObj* q)
    {
        db_Geom* before = molGeom;
        db_Node* n = ep_addQObjNode(frag, map, q, molGeom, cursor, inverseOrNull());
        if (!before && molGeom) madeMolGeom = true;
        return n;
    }
};

// The position of a query point in the molecule's frame.
bool pointInMoleculeFrame(db_Map* map, db_Node* point, const db_Trans* inverse, ku_Point& p)
{
    db_Geom* q = queryGeomOf(map);
    if (!q) return false;
    p = *db_f2ConfNodePoint(q, point);
    if (inverse) du_multPointTrans(&p, inverse);
    return true;
}

db_Geom* ensureMolGeom(db_Map* map, db_Geom*& molGeom)
{
    if (!molGeom) molGeom = ep_createMolGeomFromMap(map);
    return molGeom;
}

// The projected acceptor or donor point of the query point for the atom; null when
// the atom or its hydrogen cannot carry one.
ep_Node* projectedPoint(ep_Frag* frag, db_Map* map, db_QPoint* point, db_Atom* atom, bool donor, db_Geom* molGeom,
                        const db_Trans* inverse)
{
    ku_Point p;
    if (!atom || atom->frag() != db_fMapFrag2(map) || !pointInMoleculeFrame(map, point, inverse, p)) return nullptr;
    const ku_Point* a = db_f2ConfNodePoint(molGeom, atom);
    const double d = du_calcLength(&p, a);
    if (donor) {
        db_Atom* h = ep_findHydrogen(molGeom, atom, &p);
        return h ? ep_addProjDonorPoint(frag, point, h, d) : nullptr;
    }
    return ep_addProjAcceptorPoint(frag, point, atom, dm_identifyLonePair(molGeom, atom, &p), d);
}

// The centroid of the hydrophobe nearest the point, weighted by atom
// hydrophobicity; null when there is none to weigh.
ep_Node* hydrophobeCentroid(ep_Frag* frag, db_Map* map, db_QPoint* point, db_Geom* molGeom,
                            fx_HphobeCursor*& cursor, const db_Trans* inverse)
{
    ku_Point p;
    if (!pointInMoleculeFrame(map, point, inverse, p)) return nullptr;
    if (!cursor) {
        cursor = fx_cHphobeCursor(db_fMapFrag2(map), nullptr);
        fx_setHphobeCursor(molGeom, cursor);
    }
    ku_VecT<db_Atom*> atoms;
    const int n = fx_findHydrophobe(p, molGeom, cursor, &atoms);
    if (n < 1) return nullptr;
    ku_VecT<db_Node*> nodes;
    ku_VecT<double> weights;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        nodes[i] = atoms[i];
        weights[i] = fx_AtomHydrophobicity(cursor, atoms[i]);
        sum += weights[i];
    }
    if (!(sum > 0.0)) return nullptr;
    return ep_addCentroid(frag, point, nodes, weights, n);
}

// The query node whose data-model node already has a force-field node, else null.
db_Node* modelled(ep_Frag* frag, db_Node* n) { return n && ep_tNodeAdded(frag, n) ? n : nullptr; }

// A region a constraint names (its blob or excluded volume) as a fixed point at its
// place in the query geometry, reused when it is there already.
db_Node* regionNode(ep_Frag* frag, db_Node* region, db_Geom* queryGeom)
{
    if (!ep_tNodeAdded(frag, region)) ep_addFixedPoint(frag, region, *db_f2ConfNodePoint(queryGeom, region));
    return region;
}

bool handled(int type) { return type == blobType || type == volumeType || type == distanceType || type == angleType; }

int nodesNeeded(int type)
{
    switch (type) {
    case distanceType:
        return 2;
    case angleType:
        return 3;
    case blobType:
        return 1;
    default:
        return 0;
    }
}

// One constraint of the query: its objects' nodes (regions aside), then the term.
void addConstraint(ep_Frag* frag, Work& w, db_Constraint* con)
{
    const int type = db_gConstraintType(con);
    if (!handled(type)) {
        report("ConstraintTypeNotHandled", db_gConstraintName(con));
        return;
    }
    const int count = db_sConstraintQObj(con);
    std::vector<db_QObj*> inputs;
    db_Node* region = nullptr;
    for (int i = 0; i < count; ++i) {
        db_QObj* q = db_iConstraintQObj(con, i);
        const bool isRegion = (type == blobType && db_vQObjBlob(q)) || (type == volumeType && db_vQObjExcludedVolume(q));
        if (isRegion)
            region = nodeOfQObj(q);
        else
            inputs.push_back(q);
    }
    // A constraint naming an unmapped object has nothing to hold it to.
    for (db_QObj* q : inputs)
        if (q && !dq_tQObjMapped(w.map, q)) return;
    std::vector<db_Node*> nodes(inputs.size(), nullptr);
    bool missing = (type == blobType || type == volumeType) && !region;
    for (size_t i = inputs.size(); i-- > 0;) {
        nodes[i] = inputs[i] ? w.node(frag, inputs[i]) : nullptr;
        if (!nodes[i]) missing = true;
    }
    if (missing || static_cast<int>(nodes.size()) < nodesNeeded(type)) {
        report("ConstraintLacksInputQObj", db_gConstraintName(con));
        return;
    }
    switch (type) {
    case blobType: {
        db_Geom* queryGeom = queryGeomOf(w.map);
        EP_ASSERT(queryGeom);
        db_Blob* blob = db_vNodeBlob(region);
        regionNode(frag, region, queryGeom);
        db_Operator* op = dq_findConstraintProcessingOperator(con);
        if (op && db_gOperatorType(op) == 1) {
            const double perUnit = ku_varGetFloat(ku_varGet("compare.energyPerFitUnit"));
            ep_addBondConstraint(frag, nodes[0], region, 0.0, fittedBoundUpper, perUnit * dq_computeBlobFitWeight(blob));
        } else {
            ep_addBondConstraint(frag, nodes[0], region, 0.0, db_gBlobRadius(blob), 0.0);
        }
        break;
    }
    case volumeType: {
        db_Geom* queryGeom = queryGeomOf(w.map);
        EP_ASSERT(queryGeom);
        regionNode(frag, region, queryGeom);
        // The volume keeps out the atoms of the map's molecule, which need not be the
        // sub-fragment its fixed point went to.
        ku_VecT<db_Node*> atoms;
        int n = 0;
        db_Frag* mol = db_fMapFrag2(w.map);
        for (db_Atom* a = mol->firstAtom(); a; a = mol->nextAtom(a))
            if (ep_tNodeAdded(frag, a)) atoms[n++] = a;
        if (n > 0)
            ep_addVolumeConstraint(frag, region, &atoms, n, *db_f2ConfNodePoint(queryGeom, region),
                                   db_gExcludedVolumeTolerance(db_vNodeExcludedVolume(region)), 0.0);
        break;
    }
    case distanceType:
        ep_addBondConstraint(frag, nodes[0], nodes[1], db_gGeomConstraintMin(con), db_gGeomConstraintMax(con), 0.0);
        break;
    case angleType:
        ep_addAngleConstraint(frag, nodes[0], nodes[1], nodes[2], db_gGeomConstraintMin(con),
                              db_gGeomConstraintMax(con), 0.0);
        break;
    default:
        break;
    }
}

// A first map's fragments must include the fragment the tie map names.
bool namesFragOf(db_Map* map, db_Frag* f) { return f == db_fMapFrag2(map) || f == db_fMapFrag1(map); }

// Ties every node of one side of the map to a fixed copy of its partner on the
// other side, at the partner's place in `geom`.
void tieToFixedCopies(ep_Frag* frag, db_Map* map, db_Geom* geom, bool flexFirst)
{
    for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) {
        db_Node* flex = flexFirst ? db_gNodeMapNode1(nm) : db_gNodeMapNode2(nm);
        db_Node* rigid = flexFirst ? db_gNodeMapNode2(nm) : db_gNodeMapNode1(nm);
        EP_ASSERT(flex && rigid && ep_tNodeAdded(frag, flex));
        if (!ep_tNodeAdded(frag, rigid)) ep_addFixedPoint(frag, rigid, *db_f2ConfNodePoint(geom, rigid));
        ep_addBondConstraint(frag, flex, rigid, 0.0, tieUpper, 0.0);
    }
}

// map1's constraints (when given) and the ties of map2's flexible side (its first
// fragment when flexFirst, else its second) to fixed copies of the other side,
// placed as map2's geometry of that side has them.
void addRigidTies(ep_Frag* frag, db_Map* map1, db_Map* map2, bool flexFirst)
{
    EP_ASSERT(frag && map2);
    db_Frag* rigidFrag = flexFirst ? db_fMapFrag2(map2) : db_fMapFrag1(map2);
    db_Geom* rigid = geomOf(flexFirst ? db_fMapConf2(map2) : db_fMapConf1(map2));
    EP_ASSERT(rigid && rigid->frag() == rigidFrag);
    if (map1) {
        EP_ASSERT(namesFragOf(map1, flexFirst ? db_fMapFrag1(map2) : db_fMapFrag2(map2)));
        ep_addQueryMapConstraints(frag, map1);
    }
    tieToFixedCopies(frag, map2, rigid, flexFirst);
}

}  // namespace

db_Atom* ep_findHydrogen(db_Geom* geom, db_Atom* atom, ku_Point* point)
{
    EP_ASSERT(geom && atom && point && atom->frag() == geom->frag());
    const ku_Point* a = db_f2ConfNodePoint(geom, atom);
    ku_Point u = *point - *a;
    double len = std::sqrt(u.dot(u));
    if (len > 0.0) u = u * (1.0 / len);
    db_Atom* best = nullptr;
    double bestDot = -1.0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* h = db_oOtherAtomBond(b, atom);
        if (!h || !h->elem() || h->elem()->atomicNumber() != 1) continue;
        ku_Point v = *db_f2ConfNodePoint(geom, h) - *a;
        len = std::sqrt(v.dot(v));
        if (len > 0.0) v = v * (1.0 / len);
        const double d = u.dot(v);
        if (d > bestDot) {
            bestDot = d;
            best = h;
        }
    }
    return best && bestDot >= hydrogenMinCosine ? best : nullptr;
}

db_Geom* ep_createMolGeomFromMap(db_Map* map)
{
    EP_ASSERT(map);
    db_Geom* q = queryGeomOf(map);
    if (!q) return nullptr;
    db_Frag* mol = db_fMapFrag2(map);
    db_Geom* g = du_caFragGeom(mol, mol->lastConf());
    // Each atom counts once, however many query atoms name it.
    db_ScopedUBit placed;
    mol->setAtomBits(placed.get(), false);
    int count = 0;
    for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) {
        db_Node* qa = db_gNodeMapNode1(nm);
        db_Atom* a = db_vNodeAtom(db_gNodeMapNode2(nm));
        if (!db_vNodeQAtom(qa) || !a || a->frag() != mol) continue;
        *db_f2ConfNodePoint(g, a) = *db_f2ConfNodePoint(q, qa);
        if (!a->isBitSet(placed.get())) {
            a->setBit(placed.get(), true);
            ++count;
        }
    }
    if (count == du_sFragAtom(mol)) return g;
    du_deleteGeom(g, 0);
    return nullptr;
}

namespace {

// ep_addQObjNode at a depth of the input chain: a chain deeper than the query has
// nodes goes round in a circle and defines nothing.
db_Node* addQObjNode(ep_Frag* frag, db_Map* map, db_QObj* qobj, db_Geom*& molGeom, fx_HphobeCursor*& cursor,
                     const db_Trans* inverse, int depth)
{
    EP_ASSERT(frag && map && qobj);
    if (depth > db_fMapFrag1(map)->nodesSize()) return nullptr;
    db_QObj* given = qobj;
    if (db_vQObjQPoint(qobj)) {
        // A point stands in the map through the object responsible for it.
        if (!dq_tQObjMapped(map, qobj)) return nullptr;
        qobj = dq_findMapQObjResponsibleQObj(map, qobj);
        if (!qobj) return nullptr;
    }
    if (db_QAtom* qa = db_vQObjQAtom(qobj)) return modelled(frag, dq_f2MapNode1Node2(map, qa));
    db_QPoint* point = db_vQObjQPoint(qobj);
    if (!point) return nullptr;
    if (ep_tNodeAdded(frag, point)) return point;
    db_Extend* ext = db_oExtendAssignedQObj(point);
    if (!ext) return nullptr;

    const int n = db_sExtendInputQObj(ext);
    ku_VecT<db_Node*> inputs;
    for (int i = n - 1; i >= 0; --i) {
        db_QObj* in = db_iExtendInputQObj(ext, i);
        db_Node* node = in ? addQObjNode(frag, map, in, molGeom, cursor, inverse, depth + 1) : nullptr;
        if (!node) {
            report("EpInputQObjNotDefined", db_gQObjName(given));
            return nullptr;
        }
        inputs[i] = node;
    }
    ep_Node* made = nullptr;
    switch (db_gExtendType(ext)) {
    case normalExtend:
        if (point != db_iExtendAssignedQObj(ext, 1)) {
            report("EpIgnoringNormalPoint", db_gQObjName(given));
            return nullptr;
        }
        [[fallthrough]];
    case centroidExtend:
        made = n >= 1 ? ep_addCentroid(frag, point, inputs, n) : nullptr;
        break;
    case acceptorExtend:
    case donorExtend:
        if (!ensureMolGeom(map, molGeom)) {
            report("EpQObjNotDefined", db_gQObjName(given));
            return nullptr;
        }
        made = n >= 1 ? projectedPoint(frag, map, point, db_vNodeAtom(inputs[0]), db_gExtendType(ext) == donorExtend,
                                       molGeom, inverse)
                      : nullptr;
        if (!made) {
            report("EpBadProjectedPoint", db_gQObjName(given));
            return nullptr;
        }
        break;
    case hydrophobeExtend:
        if (!ensureMolGeom(map, molGeom)) {
            report("EpQObjNotDefined", db_gQObjName(given));
            return nullptr;
        }
        made = hydrophobeCentroid(frag, map, point, molGeom, cursor, inverse);
        break;
    default:
        break;
    }
    return made ? point : nullptr;
}

}  // namespace

db_Node* ep_addQObjNode(ep_Frag* frag, db_Map* map, db_QObj* qobj, db_Geom*& molGeom, fx_HphobeCursor*& cursor,
                        const db_Trans* inverse)
{
    return addQObjNode(frag, map, qobj, molGeom, cursor, inverse, 0);
}

void ep_addQueryMapConstraints(ep_Frag* frag, db_Map* map)
{
    EP_ASSERT(frag && map);
    db_Query* query = db_vFragQuery(db_fMapFrag1(map));
    EP_ASSERT(query);
    Work w;
    w.map = map;
    db_Geom* queryGeom = queryGeomOf(map);
    w.molGeom = molGeomOf(map);
    if (const db_Trans* t = db_fMapTrans(map)) {
        if (!queryGeom || !w.molGeom) ku_err::ku_assertFail("epquery: map has trans but not geoms");
        w.hasInverse = du_invertTrans(t, &w.inverse) != 0;
        EP_ASSERT(w.hasInverse);
    }
    if (db_Operator* root = query->rootOperator())
        for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) {
            db_QObj* q = db_vNodeQObj(db_gNodeMapNode1(nm));
            if (db_vQObjQPoint(q) && dq_tOperatorQObjVisible(root, q)) w.node(frag, q);
        }
    for (db_Operator* op = dq_fQueryOperator(query); op; op = dq_nQueryOperator(query, op))
        for (db_Constraint* con = dq_fOperatorConstraint(op); con; con = dq_nOperatorConstraint(op, con))
            addConstraint(frag, w, con);
}

void ep_addConstraintsFlex(ep_Frag* frag, db_Map* map) { ep_addQueryMapConstraints(frag, map); }

void ep_addConstraintsFlexFlex(ep_Frag* frag, db_Map* map1, db_Map* map2, db_Map* map12)
{
    EP_ASSERT(frag && map12);
    if (map1) {
        if (!namesFragOf(map1, db_fMapFrag1(map12))) ku_err::ku_assertFail("ep_addConstraintsFlexFlex: map12 has bad frag1");
        ep_addQueryMapConstraints(frag, map1);
    }
    if (map2) {
        if (!namesFragOf(map2, db_fMapFrag2(map12))) ku_err::ku_assertFail("ep_addConstraintsFlexFlex: map12 has bad frag2");
        ep_addQueryMapConstraints(frag, map2);
    }
    for (db_NodeMap* nm = db_fMapNodeMap(map12); nm; nm = db_nMapNodeMap(map12, nm)) {
        db_Node* a = db_gNodeMapNode1(nm);
        db_Node* b = db_gNodeMapNode2(nm);
        EP_ASSERT(a && b && ep_tNodeAdded(frag, a) && ep_tNodeAdded(frag, b));
        ep_addBondConstraint(frag, a, b, 0.0, tieUpper, 0.0);
    }
}

void ep_addConstraintsFlexRigid(ep_Frag* frag, db_Map* map1, db_Map* map2) { addRigidTies(frag, map1, map2, true); }

void ep_addConstraintsRigidFlex(ep_Frag* frag, db_Map* map1, db_Map* map2) { addRigidTies(frag, map1, map2, false); }

db_Geom* ep_makeQueryMapGeom(db_Map* map, ep_Frag* frag)
{
    EP_ASSERT(map && frag);
    db_Query* query = db_vFragQuery(db_fMapFrag1(map));
    EP_ASSERT(query);
    db_Geom* g = dq_caQueryGeom(query);
    if (db_Geom* master = dq_fQueryMasterGeom(query)) du_copyConf(master, g);
    // A chain of representatives is never longer than the query has nodes.
    const int limit = query->nodesSize();
    for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) {
        db_Node* qn = db_gNodeMapNode1(nm);
        db_QObj* q = db_vNodeQObj(qn);
        if (!q) continue;
        ku_Point p;
        bool placed = false;
        if (db_vQObjQAtom(q)) {
            db_Node* mapped = modelled(frag, db_gNodeMapNode2(nm));
            if (mapped) {
                ep_setDerivedPoint(frag, &p, mapped);
                placed = true;
            }
        } else if (db_vQObjQPoint(q)) {
            if (db_Extend* ext = db_oExtendAssignedQObj(q)) {
                if (ep_tNodeAdded(frag, qn)) {
                    ep_setDerivedPoint(frag, &p, qn);
                    placed = true;
                } else if (db_gExtendType(ext) == normalExtend && q == db_iExtendAssignedQObj(ext, 2)) {
                    db_QObj* base = db_iExtendAssignedQObj(ext, 1);
                    db_Node* baseNode = db_vQObjQPoint(base) ? nodeOfQObj(base) : nullptr;
                    if (baseNode && ep_tNodeAdded(frag, baseNode)) {
                        ep_setDerivedPoint(frag, &p, baseNode);
                        p.x += 1.0;
                        placed = true;
                    }
                }
            }
        }
        if (!placed) continue;
        *db_f2ConfNodePoint(g, qn) = p;
        db_QObj* r = dq_findRepresentativeQObj(q);
        for (int steps = 0; r && db_vQObjQPoint(r) && steps <= limit; ++steps, r = dq_findRepresentativeQObj(r))
            *db_f2ConfNodePoint(g, nodeOfQObj(r)) = p;
    }
    return g;
}

void ep_registerMinimPolingDBNodes(ep_Frag*) {}
