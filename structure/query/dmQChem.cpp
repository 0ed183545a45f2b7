// Query chemistry: derived query points from their extends (see dmQChem.h).
#include "dmQChem.h"

#include <string>
#include <unordered_set>
#include <vector>

#include "dm2DPlace.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmVector.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/kernel/kuEigen.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// The channel is built on the first call and shared by later ones.
const ku_msg& qchemMessages()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// Being noreturn, it lets callers use a checked pointer straight after the test without an else
// branch.
[[noreturn]] void fail(const char* text) { ku_err::ku_assertFail(text); }

const int maxSites = 6;  // the node form of dm_calcHPositions writes at most six

// Answers a pointer into the conformation, so assigning through it moves the node there.
ku_Point* pointOf(db_Conf* conf, db_Node* node) { return db_f2ConfNodePoint(conf, node); }

// The molecule's own layout of a map, for 2D placement.
db_Flat* moleculeFlat(const db_Map* map)
{
    // The molecule is the second fragment of the map; the first one holds the query.
    db_Flat* flat = db_fMapFrag2(map)->ownFlat();
    if (!flat) fail("dm_computeExtendAssignedQNodes : no molecule layout!!\n");
    return flat;
}

// The molecule atom the map pairs with q.
db_Atom* mappedAtom(const db_Map* map, db_QAtom* q, const char* notAnAtom)
{
    // The caller supplies the failure text, so that the message tells which placement was under
    // way.
    db_Atom* atom = db_vNodeAtom(dq_f2MapNode1Node2(map, q));
    if (!atom) fail(notAnAtom);
    return atom;
}

// The unit directions of the free sites of q in the geometry; their number.
int freeSites(db_QAtom* q, db_Conf* conf, double (*dirs)[3])
{
    // Free sites are computed in space only, so a nonzero mode combined with a flat layout ends
    // here whenever sites are asked for.
    db_Geom* geom = db_vConfGeom(conf);
    if (!geom) fail("dm_computeExtendAssignedQNodes : 3D placement needs a geometry!!\n");
    int count = 0;
    dm_calcHPositions(q, geom, count, dirs, 0);
    return count;
}

// Puts the assigned point at the mean of the input positions, leaving hydrogens out: inputs at x =
// 0, 100 and 200 give x = 100. Inputs may be query points themselves, which is why computeQPoint
// places those first.
void centroid(db_Conf* conf, db_Extend* ext)
{
    db_QPoint* out = db_vQObjQPoint(db_iExtendAssignedQObj(ext, 0));
    if (!out) fail("dm_computeExtendAssignedQNodes : null centroid qpoint!!\n");
    ku_Point sum(0.0, 0.0, 0.0);
    int n = 0;
    for (int i = db_sExtendInputQObj(ext) - 1; i >= 0; --i) {
        db_QObj* in = db_iExtendInputQObj(ext, i);
        db_QNode* node = db_vQObjQNode(in);
        if (!node) fail("dm_computeExtendAssignedQNodes : null centroid qnode!!\n");
        if (db_QAtom* qa = db_vQObjQAtom(in))
            if (dq_tQAtomIsHydrogen(qa)) continue;
        sum += *pointOf(conf, node);
        ++n;
    }
    // When all inputs are hydrogens nothing was summed; the guard avoids dividing by zero and the
    // point lands on the origin.
    if (n > 0) sum /= n;
    *pointOf(conf, out) = sum;
}

// Fits a plane through the inputs that are not hydrogens and writes two assigned points: the
// origin at index 1 and the tip of the normal at index 2.
void plane(db_Conf* conf, db_Extend* ext)
{
    db_QPoint* normal = db_vQObjQPoint(db_iExtendAssignedQObj(ext, 2));
    if (!normal) fail("dm_computeExtendAssignedQNodes : null plane normal!!\n");
    db_QPoint* origin = db_vQObjQPoint(db_iExtendAssignedQObj(ext, 1));
    if (!origin) fail("dm_computeExtendAssignedQNodes : null plane origin!!\n");
    std::vector<ku_Point*> points;
    for (int i = db_sExtendInputQObj(ext) - 1; i >= 0; --i) {
        db_QObj* in = db_iExtendInputQObj(ext, i);
        db_QNode* node = db_vQObjQNode(in);
        if (!node) fail("dm_computeExtendAssignedQNodes : null plane qnode!!\n");
        if (db_QAtom* qa = db_vQObjQAtom(in))
            if (dq_tQAtomIsHydrogen(qa)) continue;
        points.push_back(pointOf(conf, node));
    }
    ku_Point* o = pointOf(conf, origin);
    ku_Point* nrm = pointOf(conf, normal);
    double a = 0.0, b = 0.0, c = 0.0, d = 0.0;
    // The normal is stored as a position, not a direction, so the origin is added to it: normal
    // (0, 0, 1) with origin (10, 20, 0) gives (10, 20, 1). Users of the point must subtract the
    // origin again.
    ku_findLeastSquaresPlane(static_cast<int>(points.size()), points.data(), o, a, b, c, d);
    *nrm = ku_Point(a + o->x, b + o->y, c + o->z);
}

// Marks with -1 the directions that point at another acceptor point of the
// operator or at a neighbour of q (the first such direction for each).
void blockHBDirections(int n, int* marks, db_Extend* ext, const ku_Point& a, double (*dirs)[3], db_Conf* conf, db_QAtom* q)
{
    // A mark starts as its own index, so any value of 0 or more means the direction is still free.
    for (int i = 0; i < n; ++i) marks[i] = i;
    ku_Point from = a;
    // Blocks at most one direction per point, and none when the point lies outside the narrow cone
    // of each of them.
    auto block = [&](ku_Point* p) {
        for (int i = 0; i < n; ++i)
            if (dm_HBVectorWithin(&from, p, dirs[i][0], dirs[i][1], dirs[i][2])) {
                marks[i] = -1;
                return;
            }
    };
    // The points of the other acceptors are read where they stand now, so the site chosen for one
    // acceptor depends on which others have already been placed.
    db_Operator* op = db_oOperatorExtend(ext);
    if (op)
        for (db_Extend* other = dq_fOperatorExtendType(op, db_ExtendHBAcceptor); other;
             other = dq_nOperatorExtendType(op, other, db_ExtendHBAcceptor)) {
            if (other == ext) continue;
            db_QNode* p = db_vQObjQNode(db_iExtendAssignedQObj(other, 1));
            if (p) block(pointOf(conf, p));
        }
    for (db_Edge* e = q->firstEdge(); e; e = q->nextEdge(e))
        if (db_Node* other = e->otherEdgeOwner(q)) block(pointOf(conf, other));
}

// Places the far point of a donor or acceptor at distance d from its query atom. With mode 0 and a
// map, the molecule's layout gives the direction and the query atom is moved onto its mapped atom
// as well. With mode 0 and no map, the query's own neighbours decide. With a nonzero mode, an
// acceptor takes a free site in space, and a donor does so only when it has no neighbour to point
// along.
void hydrogenBond(db_Conf* conf, db_Extend* ext, int type, short mode, db_Map* map)
{
    db_QVector* vec = db_vQObjQVector(db_iExtendAssignedQObj(ext, 0));
    if (!vec) fail("dm_computeExtendAssignedQNodes : null HB qvector!!\n");
    db_QPoint* out = db_vQObjQPoint(db_iExtendAssignedQObj(ext, 1));
    if (!out) fail("dm_computeExtendAssignedQNodes : null HB qpoint!!\n");
    db_QAtom* q = db_vQObjQAtom(db_gQVectorTail(vec));
    if (!q) fail("dm_computeExtendAssignedQNodes : null HB qatom!!\n");

    // One set bit among the eight starting at db_QAtomChargeStartIdx + 7 makes the sign 0; with
    // none set it is -1. Only the acceptor distance varies with it.
    bool anyNonNegative = false;
    for (int c = 0; c <= 7; ++c) anyNonNegative = anyNonNegative || db_giQAtomAttributeBit(q, db_QAtomChargeStartIdx + 7 + c);
    int sign = anyNonNegative ? 0 : -1;
    db_Elem* elem = du_getElem(dq_computeQAtomAtomicNumber(q));
    double d = type == db_ExtendHBDonor ? dm_gHBDonorDistance(elem, sign) : dm_gHBAcceptorDistance(elem, sign);
    // A layout uses one fixed length in place of the element's distance, for donors and acceptors
    // alike.
    if (db_vConfFlat(conf)) d = 150.0;
    ku_Point* qp = pointOf(conf, q);
    const ku_Point a = *qp;
    ku_Point* r = pointOf(conf, out);
    double dirs[maxSites][3];

    if (type == db_ExtendHBDonor) {
        db_QAtom* neighbour = nullptr;
        db_Node* last = nullptr;
        for (db_Edge* e = q->firstEdge(); e; e = q->nextEdge(e)) {
            db_Node* other = e->otherEdgeOwner(q);
            if (!other) continue;
            last = other;
            db_QAtom* qo = db_vNodeQAtom(other);
            // A hydrogen takes precedence wherever it stands among the edges, so the search ends
            // at the first one.
            if (qo && dq_tQAtomIsHydrogen(qo)) {
                neighbour = qo;
                break;
            }
        }
        if (!neighbour) neighbour = db_vNodeQAtom(last);
        if (mode == 0 && map) {
            db_Atom* m = mappedAtom(map, q, "dm_computeExtendAssignedQNodes : null HB atom!!\n");
            db_Flat* mflat = moleculeFlat(map);
            db_Atom* toward = nullptr;
            for (db_Bond* b = m->firstBond(); b; b = m->nextBond(b)) {
                db_Atom* other = db_oOtherAtomBond(b, m);
                if (!other) continue;
                if (du_tAtomIsHydrogen(other)) {
                    toward = other;
                    break;
                }
                toward = other;
            }
            const ku_Point mp = *pointOf(mflat, m);
            // An atom without neighbours gets the +x direction, so at d = 150 the point lies 150
            // to its right.
            double dir[3] = {1.0, 0.0, 0.0};
            if (toward) {
                const ku_Point* tp = pointOf(mflat, toward);
                dir[0] = tp->x - mp.x;
                dir[1] = tp->y - mp.y;
                // Dropping z before normalizing gives the direction its full length within the
                // page: an offset of (30, 40) becomes (0.6, 0.8), and d = 150 then moves the point
                // by (90, 120).
                dir[2] = 0.0;
                dm_normalizeVector(dir);
            }
            *qp = ku_Point(mp.x, mp.y, 0.0);
            *r = ku_Point(mp.x + d * dir[0], mp.y + d * dir[1], 0.0);
        } else if (neighbour) {
            const ku_Point* np = pointOf(conf, neighbour);
            double dir[3] = {np->x - a.x, np->y - a.y, np->z - a.z};
            dm_normalizeVector(dir);
            *r = ku_Point(a.x + d * dir[0], a.y + d * dir[1], a.z + d * dir[2]);
        } else if (mode != 0) {
            // Here no blocking is done as it is for acceptors; the first free site is taken, or +x
            // when there is none.
            int n = freeSites(q, conf, dirs);
            if (n > 0)
                *r = ku_Point(a.x + d * dirs[0][0], a.y + d * dirs[0][1], a.z + d * dirs[0][2]);
            else
                *r = ku_Point(a.x + d, a.y, a.z);
        } else {
            *r = ku_Point(a.x + d, a.y, a.z);
        }
        return;
    }

    // Acceptor.
    if (mode != 0) {
        int n = freeSites(q, conf, dirs);
        // Without a free site dirs holds nothing usable, so the point goes along +x.
        if (n == 0) {
            *r = ku_Point(a.x + d, a.y, a.z);
            return;
        }
        int marks[maxSites];
        blockHBDirections(n, marks, ext, a, dirs, conf, q);
        // Index 0 remains the choice when every direction is blocked, so a point is placed in any
        // case. Marks of -1, 1, 2 pick 1.
        int pick = 0;
        for (int i = 0; i < n; ++i)
            if (marks[i] >= 0) {
                pick = i;
                break;
            }
        *r = ku_Point(a.x + d * dirs[pick][0], a.y + d * dirs[pick][1], a.z + d * dirs[pick][2]);
        return;
    }
    double dir[3] = {0.0, 1.0, 0.0};
    std::vector<db_Node*> neighbours;
    if (map) {
        db_Atom* m = mappedAtom(map, q, "dm_computeExtendAssignedQNodes: null HB atom!!\n");
        db_Flat* mflat = moleculeFlat(map);
        // All bonded neighbours of the molecule atom are collected, whether or not the map pairs
        // them, so the new position is sought with the whole surrounding drawing in view.
        for (db_Bond* b = m->firstBond(); b; b = m->nextBond(b))
            if (db_Atom* other = db_oOtherAtomBond(b, m)) neighbours.push_back(other);
        const ku_Point mp = *pointOf(mflat, m);
        *qp = ku_Point(mp.x, mp.y, 0.0);
        dm_findNext2DPosition(mflat, m, neighbours.data(), static_cast<int>(neighbours.size()), dir);
        *r = ku_Point(mp.x + d * dir[0], mp.y + d * dir[1], 0.0);
        return;
    }
    // Without a map the query atom stays where it is, and its own neighbours in the query stand in
    // for the molecule's.
    for (db_Edge* e = q->firstEdge(); e; e = q->nextEdge(e))
        if (db_Node* other = e->otherEdgeOwner(q)) neighbours.push_back(other);
    dm_findNext2DPosition(db_vConfFlat(conf), q, neighbours.data(), static_cast<int>(neighbours.size()), dir);
    *r = ku_Point(a.x + d * dir[0], a.y + d * dir[1], 0.0);
}

typedef std::unordered_set<const db_QObj*> Visited;

// Places one query point after everything it depends on. A point assigned by an extend has its
// input points computed first and then the extend run; any other point copies the position of the
// object the map holds responsible for it.
void computeQPoint(db_Map* map, db_Conf* conf, short mode, db_QPoint* point, Visited& visited)
{
    // The point is noted before its inputs are followed, which ends the recursion on circular
    // dependencies and spares shared inputs a second computation.
    if (!visited.insert(point).second) return;
    if (db_Extend* ext = db_oExtendAssignedQObj(point)) {
        for (int i = db_sExtendInputQObj(ext) - 1; i >= 0; --i)
            if (db_QPoint* in = db_vQObjQPoint(db_iExtendInputQObj(ext, i))) computeQPoint(map, conf, mode, in, visited);
        // This writes all points the extend assigns, not just the one asked for. The visited set
        // holds points rather than extends, so a plane reached through both its origin and its
        // normal is fitted twice.
        dm_computeExtendAssignedQNodes(conf, ext, mode, map);
        return;
    }
    db_QNode* source = db_vQObjQNode(dq_findMapQObjResponsibleQObj(map, point));
    if (!source) fail("dmqchem: no extend for qpoint");
    // The source can be a derived point too, and its position must be settled before it is copied.
    if (db_QPoint* sp = db_vQObjQPoint(source)) computeQPoint(map, conf, mode, sp, visited);
    *pointOf(conf, point) = *pointOf(conf, source);
}

}  // namespace

// Dispatches on the extend type and overwrites the assigned points in conf. The inputs must
// already have their final positions, since nothing here computes them; computeQPoint keeps that
// order.
void dm_computeExtendAssignedQNodes(db_Conf* conf, db_Extend* ext, short mode, db_Map* map)
{
    if (!conf) fail("dm_computeExtendAssignedQNodes : null conf!!\n");
    if (!ext) fail("dm_computeExtendAssignedQNodes : null extend!!\n");
    int type = db_gExtendType(ext);
    // db_ExtendUnused lies inside the numeric range and needs its own test. A bad type is reported
    // by message and leaves the conformation unchanged, whereas missing objects are fatal.
    if (type < db_ExtendCentroid || type > db_ExtendOther || type == db_ExtendUnused) {
        qchemMessages().ku_sendMsg("BadExtendType", true) << type;
        return;
    }
    // A hydrophobe is exempt because no position is computed from its inputs in the switch below.
    if (type != db_ExtendHydrophobe && db_sExtendInputQObj(ext) == 0) fail("dm_computeExtendAssignedQNodes : no inputs!!\n");
    switch (type) {
    case db_ExtendCentroid:
        centroid(conf, ext);
        break;
    case db_ExtendPlane:
        plane(conf, ext);
        break;
    case db_ExtendHBAcceptor:
    case db_ExtendHBDonor:
        hydrogenBond(conf, ext, type, mode, map);
        break;
    // The remaining types pass without any point being written.
    default:
        break;
    }
}

// Places the query's points in its flat layout to match the mapped molecule. The layout must
// belong to the map's first fragment, and that fragment must be a query. Mode 0 is passed
// throughout, so hydrogen bond points follow the molecule's layout.
void dm_placeMapFlatQPoints(db_Map* map, db_Flat* flat)
{
    if (!map) fail("dm_placeMapFlatQPoints: null map");
    db_Frag* frag1 = db_fMapFrag1(map);
    if (!flat) fail("dm_placeMapFlatQPoints: null flat");
    if (flat->frag() != frag1) fail("dm_placeMapFlatQPoints: flat of wrong frag");
    db_Query* query = db_vFragQuery(frag1);
    if (!query) fail("dm_placeMapFlatQPoints: MapFrag1 not a query");
    // One set serves the whole loop, so a point already placed as an input of another is not
    // computed again.
    Visited visited;
    for (db_NodeMap* nm = db_fMapNodeMap(map); nm; nm = db_nMapNodeMap(map, nm)) {
        db_Node* node = db_gNodeMapNode1(nm);
        if (!node) fail("dm_placeMapFlatQPoints: null node in nodemap");
        if (db_QPoint* p = db_vNodeQPoint(node)) computeQPoint(map, flat, 0, p, visited);
    }
    // Blobs come last because each takes over the position of a query node, which may be a point
    // that the loop above has just placed.
    for (int i = query->nodesSize() - 1; i >= 0; --i)
        if (db_Blob* blob = db_vNodeBlob(query->node(i)))
            if (db_QNode* qn = dq_fBlobQNode(blob)) *pointOf(flat, blob) = *pointOf(flat, qn);
}

// A negative charge shortens the distance for the listed elements: atomic number 8 gives 250
// instead of 300, and 16 gives 350 instead of 450. Other elements get 300 whatever the charge.
double dm_gHBAcceptorDistance(db_Elem* elem, int charge)
{
    if (!elem) fail("dm_gHBAcceptorDistance : null elem!!\n");
    bool negative = charge < 0;
    switch (elem->atomicNumber()) {
    case 7:
    case 8:
    case 9:
        return negative ? 250.0 : 300.0;
    case 16:
        return negative ? 350.0 : 450.0;
    case 17:
        return negative ? 325.0 : 375.0;
    default:
        return 300.0;
    }
}

// The distance is the same for every element and charge, yet a null element is still refused.
double dm_gHBDonorDistance(db_Elem* elem, int charge)
{
    (void)charge;
    if (!elem) fail("dm_gHBDonorDistance : null elem!!\n");
    return 300.0;
}

// Shifts the nodes of an operator of type 2 so that their mean lies at the origin; operators of
// other types are left as they are.
void dm_centerRepresentativeQObjs(db_Operator* op, db_Conf* conf)
{
    if (!op) fail("dm_centerRepresentativeQObjs : null opr!");
    if (!conf) fail("dm_centerRepresentativeQObjs : null conf!");
    if (db_gOperatorType(op) != 2) return;
    std::vector<ku_Point*> points;
    for (int i = 0, n = op->qobjsSize(); i < n; ++i)
        if (db_QNode* node = db_vQObjQNode(op->qobj(i))) points.push_back(pointOf(conf, node));
    if (points.empty()) return;
    ku_Point c(0.0, 0.0, 0.0);
    // The mean is complete before any point moves. Points at x = 10 and 30 have mean 20 and end at
    // -10 and 10.
    for (const ku_Point* p : points) c += *p;
    c /= static_cast<double>(points.size());
    for (ku_Point* p : points) *p -= c;
}

void dm_calcConfCentroid(db_Conf* conf, ku_Point* result)
{
    if (!conf) fail("dm_calcConfCentroid: null theConf!");
    if (!result) fail("dm_calcConfCentroid: null thePoint!");
    *result = ku_Point(0.0, 0.0, 0.0);
    db_Frag* frag = conf->frag();
    if (!frag || frag->nodesSize() == 0) return;
    db_Query* query = db_vFragQuery(frag);
    db_Operator* root = nullptr;
    if (query) {
        root = query->rootOperator();
        if (!root) fail("dm_calcConfCentroid : no root!");
    }
    ku_Point sum(0.0, 0.0, 0.0);
    int counted = 0;
    // Each pass widens the choice and runs only if the one before counted nothing: blobs and
    // excluded volumes first, then objects visible from the root operator, then all nodes. A
    // molecule goes straight to the last pass.
    for (int pass = query ? 0 : 2; pass <= 2 && counted == 0; ++pass)
        for (int i = 0, n = frag->nodesSize(); i < n; ++i) {
            db_Node* node = frag->node(i);
            bool take = pass == 2;
            if (pass == 0) take = db_vNodeBlob(node) || db_vNodeExcludedVolume(node);
            if (pass == 1) {
                db_QObj* q = db_vNodeQObj(node);
                take = q && dq_tOperatorQObjVisible(root, q);
            }
            if (!take) continue;
            sum += *pointOf(conf, node);
            ++counted;
        }
    if (counted == 0) return;
    result->x = sum.x / counted;
    result->y = sum.y / counted;
    // For a layout z keeps the zero set at the start.
    if (!db_vConfFlat(conf)) result->z = sum.z / counted;
}

// Moves the explicit hydrogens of each heavy query atom onto the computed hydrogen directions. A
// layout is left alone, as the directions exist in space only.
void dm_resetQueryHQAtomPositions(db_Query* query, db_Conf* conf)
{
    if (!query) fail("dm_resetQueryHQAtomPositions: null query!");
    if (!conf) fail("dm_resetQueryHQAtomPositions: null conf!");
    db_Geom* geom = db_vConfGeom(conf);
    if (!geom) return;
    double dirs[maxSites][3];
    for (int i = 0, n = query->nodesSize(); i < n; ++i) {
        db_QAtom* q = db_vNodeQAtom(query->node(i));
        if (!q || dq_tQAtomIsHydrogen(q) || dq_gQAtomMinHCount(q) == 0) continue;
        int count = 0;
        dm_calcHPositions(q, geom, count, dirs, 1);
        int z = dq_computeQAtomAtomicNumber(q);
        // The length is the ideal single bond to hydrogen; an atomic number of 1 or less has no
        // such partner to look up and gets 100.
        double length = z > 1 ? dm_getIdealBondLength(du_getElem(z), du_getElem(1), 100) : 100.0;
        const ku_Point a = *pointOf(geom, q);
        int k = 0;
        // k advances only for hydrogens, so directions are dealt out in edge order without gaps.
        // Hydrogens beyond the count of directions keep their old positions.
        for (db_Edge* e = q->firstEdge(); e && k < count; e = q->nextEdge(e)) {
            db_QAtom* h = db_vNodeQAtom(e->otherEdgeOwner(q));
            if (!h || !dq_tQAtomIsHydrogen(h)) continue;
            *pointOf(geom, h) = ku_Point(a.x + length * dirs[k][0], a.y + length * dirs[k][1], a.z + length * dirs[k][2]);
            ++k;
        }
    }
}

// Tells whether the point lies within about 5 degrees of the given direction, whatever its
// distance. The direction must have unit length, because only the vector between the points is
// normalized here.
short dm_HBVectorWithin(ku_Point* from, ku_Point* to, double dx, double dy, double dz)
{
    if (!from || !to) fail("dm_HBVectorWithin : null point!!\n");
    double u[3] = {to->x - from->x, to->y - from->y, to->z - from->z};
    dm_normalizeVector(u);
    // Along (1, 0, 0) an offset of (100, 5, 0) gives 0.9988 and passes, while (100, 10, 0) gives
    // 0.9950 and does not.
    return u[0] * dx + u[1] * dy + u[2] * dz > 0.996 ? 1 : 0;
}
