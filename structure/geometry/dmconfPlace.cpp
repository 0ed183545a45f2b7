// Conformation placement, comparison and superposition.
#include <string>

#include "dmElemProps.h"
#include "dmTopology.h"
#include "dmconf.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/kernel/kuEnv.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuRand.h"
#include "zym/kernel/kuVar.h"
#include "zym/kernel/koFile.h"
#include "zym/kf/kuFitdata.h"

namespace {

// Moves, compares and superposes conformations by working directly on their point arrays, where a
// node's index is also its point's index. Centring functions compute a mean point and pass it to
// one shared shift, which records the centre and moves the points. Random placement and
// orientation likewise run through shared helpers that rewrite coordinates in place. The
// coordinate RMS functions share one static fit record, which has to be zeroed before pairs are
// added. The functions that handle a whole fragment loop over its conformations, and the one
// preparing them for display centres each before fitting it to the first.
[[noreturn]] void stop(const char* text) { ku_err::ku_assertFail(text); }

// The shift by a centre: records it, then subtracts it from every node's point
// (z only for a conformation that is not a 2D layout).
void shiftConf(db_Conf* conf, double x, double y, double z)
{
    // Recorded from the arguments before the points change; a layout's z is recorded as passed,
    // although its points keep their z.
    conf->setCenter(x, y, z);
    const bool flat = db_vConfFlat(conf) != nullptr;
    for (int i = 0, n = conf->pointsSize(); i < n; ++i) {
        ku_Point* p = conf->point(i);
        p->x -= x;
        p->y -= y;
        if (!flat) p->z -= z;
    }
}

// Mean point of every node; `noNodes` is the stop for a fragment without nodes.
void nodeCentroid(const db_Conf* conf, const char* noNodes, double& x, double& y, double& z)
{
    // A missing fragment counts as having no nodes and ends in the same stop. The outputs are
    // assigned after the loop, so they hold either a complete mean or nothing new.
    const db_Frag* frag = conf->frag();
    const int n = frag ? frag->nodesSize() : 0;
    if (n < 1) stop(noNodes);
    double sx = 0.0, sy = 0.0, sz = 0.0;
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = conf->point(i);
        sx += p->x;
        sy += p->y;
        sz += p->z;
    }
    x = sx / n;
    y = sy / n;
    z = sz / n;
}

// Tests each axis by itself, bounds included, and not the length of the vector: (0.9, 0.9, 0.9)
// passes a tolerance of 1 although it is about 1.56 long.
bool withinTolerance(double x, double y, double z, double tolerance)
{
    return ku_gAbs(x) <= tolerance && ku_gAbs(y) <= tolerance && ku_gAbs(z) <= tolerance;
}

bool isQueryPoint(const db_Node* node) { return db_vNodeQPoint(node) != nullptr; }

// Mean point of the query-point nodes; false (outputs untouched) when there is none.
bool queryPointCentroid(db_Conf* conf, double& x, double& y, double& z)
{
    // A fragment without nodes stops, whereas one that has nodes but no query points is an
    // ordinary case answered with false.
    const db_Frag* frag = conf->frag();
    const int n = frag ? frag->nodesSize() : 0;
    if (n < 1) stop("dm_translateConfQPointsToOrigin: frag has no nodes!");
    double sx = 0.0, sy = 0.0, sz = 0.0;
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (!isQueryPoint(frag->node(i))) continue;
        const ku_Point* p = conf->point(i);
        sx += p->x;
        sy += p->y;
        sz += p->z;
        ++count;
    }
    if (count == 0) return false;
    x = sx / count;
    y = sy / count;
    z = sz / count;
    return true;
}

// Shared by the four query-point forms; a null tolerance means that the form has none to check.
// The negated comparison rejects NaN as well as zero and negative values.
void checkQPointsArgs(const db_Conf* conf, const double* tolerance)
{
    if (!conf) stop("dm_translateConfQPointsToOrigin: nil conf passed!");
    if (tolerance && !(*tolerance > 0.0)) stop("dm_translateConfQPointsToOrigin: bad epsilon value!!\n");
}

// 1 when heavy atoms only are asked for and the node is a hydrogen atom.
short skipAsHydrogen(short heavyOnly, db_Node* node)
{
    // A node that is not an atom is never skipped, so such points stay in a comparison limited to
    // heavy atoms.
    db_Atom* atom = db_vNodeAtom(node);
    if (!heavyOnly || !atom) return 0;
    return dm_tAtomIsThisElem(atom, db_ElemH);
}

// Both conformations with their fragments, checked; answers the node count.
int comparableNodeCount(db_Conf* c1, db_Conf* c2, const std::string& who)
{
    // who is the caller's name used as a message prefix. Equal node counts are all that is
    // required of the two fragments: callers then pair nodes by index, so the node order has to
    // correspond for the result to mean anything.
    if (!c1) stop((who + "nil dbConf1 passed!").c_str());
    if (!c2) stop((who + "nil dbConf2 passed!").c_str());
    const db_Frag* f1 = c1->frag();
    const db_Frag* f2 = c2->frag();
    if (!f1) stop((who + "nil dbFrag1 found!").c_str());
    if (!f2) stop((who + "nil dbFrag2 found!").c_str());
    if (f1->nodesSize() != f2->nodesSize()) stop((who + "dbFrags not comparable!").c_str());
    if (f1->nodesSize() < 1) stop((who + "dbFrag has no nodes!").c_str());
    return f1->nodesSize();
}

// The fit record of the RMS comparisons, kept between calls so that comparing
// conformations in a loop does not allocate (calls never overlap).
ku_Fitdata& rmsFit()
{
    // Allocated once and never deleted, so the record lasts until the process ends. Being shared,
    // it still holds the previous comparison's pairs until the next user calls zero().
    static ku_Fitdata* fit = new ku_Fitdata(true);
    return *fit;
}

// For every atom in atom order draws r for x, y and z (in that order); each
// coordinate c becomes place(c, r). A layout keeps its z.
template <class F>
void drawAtomCoordinates(db_Conf* conf, int seed, F&& place)
{
    // The generator is local and seeded on each call, so a result depends on the seed and the atom
    // order and not on earlier calls.
    ku_rand gen;
    ku_randSeed(gen, seed);
    const db_Frag* frag = conf->frag();
    if (!frag) return;
    const bool flat = db_vConfFlat(conf) != nullptr;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        ku_Point* p = conf->point(a->index());
        // All three numbers are drawn even for a layout, which drops rz. That keeps the sequence
        // in step, so one seed gives the same x and y draws with and without a z. Nodes that are
        // not atoms use no draws and do not move.
        const double rx = ku_randDbl(gen);
        const double ry = ku_randDbl(gen);
        const double rz = ku_randDbl(gen);
        p->x = place(p->x, rx);
        p->y = place(p->y, ry);
        if (!flat) p->z = place(p->z, rz);
    }
}

// Turns every node in one coordinate plane: (u, v) -> (u c - v s, u s + v c) with
// c, s the cosine and sine of the angle.
void turnAll(db_Conf* conf, double ku_Point::*u, double ku_Point::*v, double angle)
{
    const double c = ku_cos(angle), s = ku_sin(angle);
    for (int i = 0, n = conf->pointsSize(); i < n; ++i) {
        ku_Point* p = conf->point(i);
        // Both old values are saved first because the second assignment needs the u that the first
        // one overwrites. With a quarter turn (1, 0) becomes (0, 1), so a positive angle turns u
        // towards v.
        const double pu = p->*u, pv = p->*v;
        p->*u = pu * c - pv * s;
        p->*v = pu * s + pv * c;
    }
}

}  // namespace

// --- distances ------------------------------------------------------------------------------

double dm_computeNode1Node2DistanceSq(db_Conf* c1, db_Node* node1, db_Conf* c2, db_Node* node2)
{
    // Each node is looked up in its own conformation, so the two points may come from different
    // conformations or from the same one.
    const ku_Point* p = db_f2ConfNodePoint(c1, node1);
    const ku_Point* q = db_f2ConfNodePoint(c2, node2);
    const double dx = p->x - q->x, dy = p->y - q->y, dz = p->z - q->z;
    return dx * dx + dy * dy + dz * dz;
}

double dm_computeNode1Node2Distance(db_Conf* c1, db_Node* node1, db_Conf* c2, db_Node* node2)
{
    return ku_sqrt(dm_computeNode1Node2DistanceSq(c1, node1, c2, node2));
}

// --- centring ---------------------------------------------------------------------------------

void dm_translateConfToOrigin(db_Conf* conf)
{
    // This form shifts unconditionally, whereas the one with a tolerance can be switched off and
    // ignores small offsets.
    if (!conf) stop("dm_translateConfToOrigin: nil conf passed!");
    double x = 0.0, y = 0.0, z = 0.0;
    nodeCentroid(conf, "dm_translateConfToOrigin: frag has no nodes!", x, y, z);
    shiftConf(conf, x, y, z);
}

// Centres the conformation when its mean point is off by more than tolerance on some axis. The
// arguments are checked before the two switches, so a bad call stops even where centring is turned
// off. When it returns early, the recorded centre is left alone too.
void dm_translateConfToOrigin(db_Conf* conf, double tolerance)
{
    if (!conf) stop("dm_translateConfToOrigin: nil conf passed!\n");
    if (!(tolerance > 0.0)) stop("dm_translateConfToOrigin: bad epsilon value!!\n");
    if (!ku_gcEnv("ZYM_DEBUG_NO_CENTER_CONF", "", "foo").empty()) return;
    if (ku_varGetBoolean(ku_varGet("view.noCenter"))) return;
    double x = 0.0, y = 0.0, z = 0.0;
    nodeCentroid(conf, "dm_translateConfToOrigin: frag has no nodes!", x, y, z);
    // A layout's z is not shifted, so its mean must not trigger a shift or be recorded as part of
    // the centre.
    if (db_vConfFlat(conf)) z = 0.0;
    if (withinTolerance(x, y, z, tolerance)) return;
    shiftConf(conf, x, y, z);
}

// The centre is the mean of the query points, but the shift applies to all points, so the shape is
// kept. Without query points neither the points nor the recorded centre change.
void dm_translateConfQPointsToOrigin(db_Conf* conf)
{
    checkQPointsArgs(conf, nullptr);
    double x = 0.0, y = 0.0, z = 0.0;
    if (queryPointCentroid(conf, x, y, z)) shiftConf(conf, x, y, z);
}

// Also reports the shift. x, y and z keep the caller's values when there are no query points, so
// the caller should set them beforehand.
void dm_translateConfQPointsToOrigin(db_Conf* conf, double& x, double& y, double& z)
{
    checkQPointsArgs(conf, nullptr);
    double cx = 0.0, cy = 0.0, cz = 0.0;
    if (!queryPointCentroid(conf, cx, cy, cz)) return;
    shiftConf(conf, cx, cy, cz);
    x = cx;
    y = cy;
    z = cz;
}

void dm_translateConfQPointsToOrigin(db_Conf* conf, double tolerance)
{
    double x = 0.0, y = 0.0, z = 0.0;
    dm_translateConfQPointsToOrigin(conf, tolerance, x, y, z);
}

// Reports the centroid of the query points even when it lies within tolerance and nothing is
// moved; x, y and z therefore do not prove that a shift took place.
void dm_translateConfQPointsToOrigin(db_Conf* conf, double tolerance, double& x, double& y, double& z)
{
    checkQPointsArgs(conf, &tolerance);
    double cx = 0.0, cy = 0.0, cz = 0.0;
    if (!queryPointCentroid(conf, cx, cy, cz)) return;
    x = cx;
    y = cy;
    z = cz;
    if (!withinTolerance(cx, cy, cz, tolerance)) shiftConf(conf, cx, cy, cz);
}

// --- random placement -------------------------------------------------------------------------

void dm_randomizeConf(db_Conf* conf, int seed, double low, double high)
{
    if (!conf) stop("dm_randomizeConf: nil conf passed!");
    // The old coordinate is ignored: with low = -5 and high = 5, a draw of 0.25 gives -5 + 10 *
    // 0.25 = -2.5.
    const double span = high - low;
    drawAtomCoordinates(conf, seed, [low, span](double, double r) { return low + span * r; });
}

void dm_perturbConf(db_Conf* conf, int seed, double amount)
{
    if (!conf) stop("dm_randomizeConf: nil conf passed!");
    // The window is centred on the old coordinate: for c = 3 and amount = 0.5, a draw of 0.25
    // gives 2.5 + 1 * 0.25 = 2.75, and a draw of 0.5 leaves c where it was.
    const double width = 2.0 * amount;
    drawAtomCoordinates(conf, seed, [amount, width](double c, double r) { return (c - amount) + width * r; });
}

// --- tests and counts -------------------------------------------------------------------------

short dm_tAnyConfPointsEqual(db_Conf* conf, double tolerance)
{
    if (!conf) stop("dm_tAnyConfPointsEqual: nil conf passed!");
    const db_Frag* frag = conf->frag();
    const int n = frag ? frag->nodesSize() : 0;
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = conf->point(i);
        for (int j = i + 1; j < n; ++j) {
            const ku_Point* q = conf->point(j);
            if (ku_gAbs(p->x - q->x) <= tolerance && ku_gAbs(p->y - q->y) <= tolerance &&
                ku_gAbs(p->z - q->z) <= tolerance)
                return 1;
        }
    }
    return 0;
}

int dm_countAttachedElemType(db_Atom* atom, db_ElemType type)
{
    if (!atom) stop("dm_countAttachedElemType: nil atom passed!");
    if (type == db_ElemDummy) stop("dm_countAttachedElemType: nil elemType passed!");
    int count = 0;
    // Counts bonds, so a doubly bonded neighbour adds one. Neighbours without an element are
    // passed over.
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        const db_Atom* other = db_oOtherAtomBond(b, atom);
        if (other && other->elem() && other->elem()->type() == type) ++count;
    }
    return count;
}

// --- orientation ------------------------------------------------------------------------------

void dm_orientConf(db_Conf* conf, db_Atom* a1, db_Atom* a2, db_Atom* a3)
{
    if (!conf) stop("dm_orientConf: nil conf passed!");
    // p1 and p3 point into the conformation on purpose: each turn below reads the coordinates that
    // the previous one left. origin has to be a copy, because the shift loop turns a2's own point
    // into zero partway through.
    const ku_Point* p1 = db_f2ConfNodePoint(conf, a1);
    const ku_Point origin = *db_f2ConfNodePoint(conf, a2);
    const ku_Point* p3 = db_f2ConfNodePoint(conf, a3);
    for (int i = 0, n = conf->pointsSize(); i < n; ++i) *conf->point(i) -= origin;
    // a3 into the xy plane (turn about y), then onto the x axis (turn about z),
    // then a1 into the xy plane (turn about x). atan2 gives 0 for a zero vector.
    turnAll(conf, &ku_Point::x, &ku_Point::z, -ku_atan2(p3->z, p3->x));
    // Works because the first turn has already folded z into x. An offset (3, 12, 4) of a3 becomes
    // (5, 12, 0) and then (13, 0, 0).
    turnAll(conf, &ku_Point::x, &ku_Point::y, -ku_atan2(p3->y, p3->x));
    // Comes last because a turn about x leaves a3, now on that axis, in place. An a1 with y = 3
    // and z = 4 ends with y = 5 and z = 0.
    turnAll(conf, &ku_Point::y, &ku_Point::z, -ku_atan2(p1->z, p1->y));
}

// Chooses the three atoms itself: the atom at the centre of the bond graph goes to the origin, and
// its first and last neighbours in bond order fix the axes. With three neighbours the middle one
// plays no part.
void dm_orientConf(db_Conf* conf)
{
    if (!conf) stop("dm_orientConf: nil conf passed!");
    db_Atom* centre = conf->frag() ? dm_getBondAtomGraphCentre(conf->frag()) : nullptr;
    db_Atom* first = nullptr;
    db_Atom* last = nullptr;
    int neighbours = 0;
    if (centre)
        for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) {
            db_Atom* other = db_oOtherAtomBond(b, centre);
            if (!other) continue;
            if (!first) first = other;
            last = other;
            ++neighbours;
        }
    // Fewer than two neighbours, or no centre atom, cannot fix an orientation, so the conformation
    // is just moved to its centroid and keeps its present directions.
    if (neighbours >= 2)
        dm_orientConf(conf, first, centre, last);
    else
        dm_translateConfToOrigin(conf);
}

// --- centroids --------------------------------------------------------------------------------

void dm_computeConfNodeCentroid(db_Conf* conf, double& x, double& y, double& z)
{
    if (!conf) stop("dm_computeConfNodeCentroid: nil conf passed!");
    // Tested separately so that a missing fragment and an empty one give different messages;
    // nodeCentroid treats them alike.
    if (!conf->frag()) stop("dm_computeConfNodeCentroid: nil owning frag passed!");
    nodeCentroid(conf, "dm_computeConfNodeCentroid: conf has no nodes!", x, y, z);
}

// Averages atoms alone. It differs from the node centroid when the fragment holds nodes that are
// not atoms, and it stops when there are no atoms even if other nodes exist.
void dm_computeConfAtomCentroid(db_Conf* conf, double& x, double& y, double& z)
{
    if (!conf) stop("dm_computeConfAtomCentroid: nil conf passed!");
    const db_Frag* frag = conf->frag();
    if (!frag) stop("dm_computeConfAtomCentroid: nil owning frag passed!");
    double sx = 0.0, sy = 0.0, sz = 0.0;
    int count = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        const ku_Point* p = conf->point(a->index());
        sx += p->x;
        sy += p->y;
        sz += p->z;
        ++count;
    }
    if (count == 0) stop("dm_computeConfAtomCentroid: conf has no atoms!");
    x = sx / count;
    y = sy / count;
    z = sz / count;
}

// --- comparison and superposition ---------------------------------------------------------------

double dm_computeDBConfRMSCoord(db_Conf* c1, db_Conf* c2) { return dm_computeDBConfRMSCoord(c1, c2, 0); }

// Pairs the points by node index and leaves a pair out when either side is a skipped hydrogen, so
// both sides contribute the same number of points.
double dm_computeDBConfRMSCoord(db_Conf* c1, db_Conf* c2, short heavyOnly)
{
    const int n = comparableNodeCount(c1, c2, "dm_computeDBConfRMSCoord: ");
    const db_Frag* f1 = c1->frag();
    const db_Frag* f2 = c2->frag();
    ku_Fitdata& fit = rmsFit();
    fit.zero();
    int count = 0;
    for (int i = 0; i < n; ++i) {
        if (skipAsHydrogen(heavyOnly, f1->node(i)) || skipAsHydrogen(heavyOnly, f2->node(i))) continue;
        fit.addFitdataPointPair(*c1->point(i), *c2->point(i), 1.0);
        ++count;
    }
    // Prevents a division by zero when every pair was skipped. The 0.0 returned then looks the
    // same as a perfect match.
    if (count == 0) return 0.0;
    const double err = fit.finderror(0);
    return ku_sqrt(err / count);
}

// Pairs atoms by list position instead of node index, so the two conformations may belong to
// different fragments. The first n entries of both lists must be non-null; n is at least 1, which
// keeps the final division defined.
double dm_computeDBConfRMSCoord(int n, db_Conf* c1, ku_VecT<db_Atom*>& list1, db_Conf* c2, ku_VecT<db_Atom*>& list2)
{
    if (!c1) stop("dm: nil dbConf1 passed!");
    if (!c2) stop("dm: nil dbConf2 passed!");
    if (n <= 0) stop("dm: bad value for nAtoms");
    if (list1.size() < n) stop("dm: bad size for dbAtomList1");
    if (list2.size() < n) stop("dm: bad size for dbAtomList2");
    ku_Fitdata& fit = rmsFit();
    fit.zero();
    for (int i = 0; i < n; ++i) {
        db_Atom* a1 = list1.get(i);
        db_Atom* a2 = list2.get(i);
        if (!a1) stop("dm: nil dbAtom1 found!");
        if (!a2) stop("dm: nil dbAtom2 found!");
        fit.addFitdataPointPair(*db_f2ConfNodePoint(c1, a1), *db_f2ConfNodePoint(c2, a2), 1.0);
    }
    const double err = fit.finderror(0);
    return ku_sqrt(err / n);
}

// The default here leaves hydrogens out, unlike the two-argument coordinate form, which includes
// them. Results of the two defaults therefore cover different sets of nodes.
double dm_computeDBConfRMSDistance(db_Conf* c1, db_Conf* c2) { return dm_computeDBConfRMSDistance(c1, c2, 1); }

// The mean of (d_i - d_j)^2 over the pairs i of A, j of B is computed from the two
// sides' means and spreads, an exact rearrangement that costs one pass instead of
// one per pair: sum = |B| VA + |A| VB + |A| |B| (mA - mB)^2, every term >= 0.
double dm_computeDBConfRMSDistance(db_Conf* c1, db_Conf* c2, short heavyOnly)
{
    const int n = comparableNodeCount(c1, c2, "dm_computeDBConfRMSDistance: ");
    const db_Frag* f1 = c1->frag();
    const db_Frag* f2 = c2->frag();
    // Two passes: the means first, then the spreads about them.
    double sumA = 0.0, sumB = 0.0;
    // A is filtered by the first fragment's nodes and B by the second's, so the counts can differ
    // when hydrogens sit at different indices.
    int countA = 0, countB = 0;
    for (int i = 0; i < n; ++i) {
        const double d = du_calcLength(c1->point(i), c2->point(i));
        if (!skipAsHydrogen(heavyOnly, f1->node(i))) {
            sumA += d;
            ++countA;
        }
        if (!skipAsHydrogen(heavyOnly, f2->node(i))) {
            sumB += d;
            ++countB;
        }
    }
    if (countA == 0 || countB == 0) return 0.0;
    const double meanA = sumA / countA, meanB = sumB / countB;
    double varA = 0.0, varB = 0.0;
    // Must apply the same filters as the first pass, since the spreads are taken about the means
    // of those same sets.
    for (int i = 0; i < n; ++i) {
        const double d = du_calcLength(c1->point(i), c2->point(i));
        if (!skipAsHydrogen(heavyOnly, f1->node(i))) varA += (d - meanA) * (d - meanA);
        if (!skipAsHydrogen(heavyOnly, f2->node(i))) varB += (d - meanB) * (d - meanB);
    }
    // The cast comes before the product because two int counts could overflow: 50000 by 50000 is
    // 2.5e9, beyond a 32-bit int.
    const double pairs = static_cast<double>(countA) * countB;
    // With d = 1 and 3 and nothing skipped, both means are 2 and both spreads 2, so the sum is 2 *
    // 2 + 2 * 2 + 0 = 8 over 4 pairs. Taken pair by pair it is 0 + 4 + 4 + 0 = 8 as well.
    const double sum = countB * varA + countA * varB + pairs * (meanA - meanB) * (meanA - meanB);
    return ku_sqrt(sum / pairs);
}

// Writes one line per pair and measure to ko_stderr, with conformations numbered from 0 and the
// lower number first: three of them give 0-1, 0-2 and 1-2. The coordinate value includes hydrogens
// and the distance value leaves them out. A single conformation prints nothing.
void dm_printFragGeomRMSDiffs(db_Frag* frag, short coordFlag, short distFlag)
{
    if (!frag) stop("dm_printFragGeomRMSDiffs: nil dbFrag passed!");
    if (!coordFlag && !distFlag) stop("dm_printFragGeomRMSDiffs: coordFlag && distFlag both false!");
    auto line = [](int i, int j, const char* what, double value) {
        ko_stderr->writeText("Geoms ");
        ko_stderr->writeText(i);
        ko_stderr->writeText(", ");
        ko_stderr->writeText(j);
        ko_stderr->writeText(" : RMS ");
        ko_stderr->writeText(what);
        ko_stderr->writeText(" = ");
        ko_stderr->writeText(value);
        ko_stderr->writeText("\n");
    };
    int i = 0;
    for (db_Conf* ci = frag->firstConf(); ci; ci = frag->nextConf(ci), ++i) {
        int j = i + 1;
        for (db_Conf* cj = frag->nextConf(ci); cj; cj = frag->nextConf(cj), ++j) {
            if (coordFlag) line(i, j, "coord", dm_computeDBConfRMSCoord(ci, cj, 0));
            if (distFlag) line(i, j, "distance", dm_computeDBConfRMSDistance(ci, cj, 1));
        }
    }
}

// The reference has to be one of the fragment's own conformations, since the loop recognises it by
// pointer and skips it.
void dm_fitAllGeoms(db_Geom* reference, db_Frag* frag)
{
    if (!reference) stop("dm_fitAllGeoms: nil dbStatGeom passed!");
    if (!frag) stop("dm_fitAllGeoms: nil dbFrag passed!");
    if (reference->frag() != frag) stop("dm_fitAllGeoms: dbStatGeom not attached to dbFrag!");
    for (db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c))
        if (c != reference) du_fitGeoms(reference, c, 1);
}

void dm_transformConfsForUI(db_Frag* frag, int n)
{
    if (!frag) stop("dm_transformConfsForUI: nil dbFrag passed!");
    if (frag->confsSize() < n) stop("ge: bad # geoms on dbFrag!");
    db_Conf* first = frag->firstConf();
    // The first conformation is the reference for the fits below, so it is centred before any of
    // them. This happens even when n is 0 or 1.
    dm_translateConfToOrigin(first);
    // k is the ordinal of the conformation in hand and the first is already done. With n = 3 the
    // second and third are handled and later ones stay as they are.
    int k = 2;
    for (db_Conf* c = frag->nextConf(first); c && k <= n; c = frag->nextConf(c), ++k) {
        dm_translateConfToOrigin(c);
        du_fitGeoms(first, c, 1);
    }
}

// Moves the listed atoms by length along the direction (dx, dy, dz), whose own size does not
// matter. Entry 0 is neither read nor moved; the atoms to move run from entry 1 up to a null end
// mark, and a null at entry 1 means that nothing moves.
void dm_translateSideChain(ku_VecT<db_Atom*>& list, db_Conf* conf, double dx, double dy, double dz, double length)
{
    if (!conf) stop("dm_translateSideChain : null Conf!!\n");
    ku_normalize(dx, dy, dz);
    // Direction (0, 3, 4) with length 10 normalises to (0, 0.6, 0.8) and gives a shift of (0, 6,
    // 8).
    const ku_Point shift(dx * length, dy * length, dz * length);
    // The end mark is found first, so a list without one stops before anything moves.
    int end = 1;
    while (list.get(end)) ++end;
    for (int k = 1; k < end; ++k) *db_f2ConfNodePoint(conf, list.get(k)) += shift;
}
