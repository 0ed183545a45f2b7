// Chiral volumes of wedge-drawn stereo centres and the list of distance terms, both
// read from the smoothed bounds.
#include <cmath>

#include "dmAromatic.h"
#include "dmElemProps.h"
#include "getopol.h"
#include "zym/kernel/kuMsg.h"

// Turns the distance bounds held in dg into restraint terms: signed-volume ranges for wedge-drawn
// centres and a squared-distance range for each node pair. ge_setChiralVolumes drives the volume
// part: bond directions put an atom's neighbours in four ordered slots, the slots become nodes,
// the volume is computed once from the lower and once from the upper bounds, and four terms are
// stored. ge_makeDGDists works apart from it. Both need the bounds filled in beforehand.
const ku_msg& ge_msgChannel()
{
    static const ku_msg channel(0, 32);
    return channel;
}

// The triple product u·(v×w), six times the tetrahedron's volume. Swapping two points flips its
// sign; the origin followed by the unit x, y and z points gives +1.
double ge_computeChiralVolume(const double* a, const double* b, const double* c, const double* d)
{
    const double u[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const double v[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const double w[3] = {d[0] - a[0], d[1] - a[1], d[2] - a[2]};
    return u[0] * (v[1] * w[2] - v[2] * w[1]) + u[1] * (v[2] * w[0] - v[0] * w[2]) + u[2] * (v[0] * w[1] - v[1] * w[0]);
}

// Puts point 1 at the origin, 2 on the x axis, 3 in the xy plane and 4 at z >= 0, so the result is
// d12 * y3 * z4 and never negative: handedness comes from the order of the points alone. Six
// distances of 1 give y3 = 0.866, z4 = 0.816 and 0.707.
double ge_volumeFromDistances(double d12, double d13, double d14, double d23, double d24, double d34)
{
    // The negated comparison makes a NaN fail as well.
    if (!(d12 > 0.001)) ku_err::ku_assertFail("ge: small d12!");
    if (!(d13 > 0.001)) ku_err::ku_assertFail("ge: small d13!");
    if (!(d14 > 0.001)) ku_err::ku_assertFail("ge: small d14!");
    if (!(d23 > 0.001)) ku_err::ku_assertFail("ge: small d23!");
    if (!(d24 > 0.001)) ku_err::ku_assertFail("ge: small d24!");
    if (!(d34 > 0.001)) ku_err::ku_assertFail("ge: small d34!");
    // Six bounds taken separately need not make a real tetrahedron: a negative
    // radicand flattens the figure (root 0), and collinear first three points give
    // volume 0.
    const double x3 = (d13 * d13 - d23 * d23 + d12 * d12) / (2.0 * d12);
    const double y3 = std::sqrt(std::max(0.0, d13 * d13 - x3 * x3));
    if (y3 == 0.0) return 0.0;
    const double x4 = (d14 * d14 - d24 * d24 + d12 * d12) / (2.0 * d12);
    // Subtracting the squared distances 2-4 and 3-4 cancels z4 and leaves a linear equation in y4,
    // with y3 as divisor.
    const double y4 = (d24 * d24 - d34 * d34 + d13 * d13 - d12 * d12 + 2.0 * x4 * (d12 - x3)) / (2.0 * y3);
    const double z4 = std::sqrt(std::max(0.0, d14 * d14 - x4 * x4 - y4 * y4));
    const double p1[3] = {0.0, 0.0, 0.0}, p2[3] = {d12, 0.0, 0.0}, p3[3] = {x3, y3, 0.0}, p4[3] = {x4, y4, z4};
    return ge_computeChiralVolume(p1, p2, p3, p4);
}

// Answers 1 only with all four slots filled; on 0 the outputs stay null.
short ge_wedgeCentreNeighbours(db_Atom* atom, db_Atom*& north, db_Atom*& south, db_Atom*& up, db_Atom*& down)
{
    db_Atom* slot[4] = {nullptr, nullptr, nullptr, nullptr};
    north = south = up = down = nullptr;
    if (!db_tAtomChiralCenter(atom)) return 0;
    int bonds = 0;
    const db_EdgeList& edges = atom->edges();
    for (int k = 0; k < edges.size(); ++k) {
        db_Bond* bond = db_vEdgeBond(edges[k]);
        if (!bond) continue;
        ++bonds;
        const int dir = db_gBondAtomDirection(bond, atom);
        // One bond without a direction from 1 to 4 rejects the whole centre.
        if (dir < 1 || dir > 4) return 0;
        slot[dir - 1] = db_oOtherAtomBond(bond, atom);
    }
    if (bonds == 3) {
        // Three-bonded nitrogen usually inverts easily, so a drawing fixes its handedness only at
        // a bridgehead.
        if (dm_tAtomIsThisElem(atom, db_ElemN) && !dm_tDBAtomIsBridgehead(atom)) return 0;
        for (db_Atom*& s : slot)
            if (!s) {
                // The centre stands in for the missing neighbour, in one slot only: if two of
                // three bonds share a direction, a second slot stays empty and the check below
                // refuses the atom.
                s = atom;
                break;
            }
    } else if (bonds != 4) {
        return 0;
    }
    // Two bonds in one direction leave a slot empty: the drawing defines no centre.
    for (db_Atom* s : slot)
        if (!s) return 0;
    north = slot[0];
    south = slot[1];
    up = slot[2];
    down = slot[3];
    return 1;
}

// A slot atom without a node is replaced by the centre, once at most. If the centre already fills
// a slot, that replacement makes a duplicate and the answer is 0.
short ge_chiralVolumeNodes(ge_Disgeom* dg, db_Atom* centre, db_Atom* const slots[4], ge_DGNode*& c, ge_DGNode* q[4])
{
    c = ge_f2DisgeomDBNodeDGNode(dg, centre);
    if (!c) return 0;
    bool replaced = false;
    for (int k = 0; k < 4; ++k) {
        q[k] = ge_f2DisgeomDBNodeDGNode(dg, slots[k]);
        if (q[k]) continue;
        if (replaced) return 0;
        q[k] = c;
        replaced = true;
    }
    // Four points on fewer than four nodes span no volume.
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            if (q[a] == q[b]) return 0;
    return 1;
}

short ge_chiralVolumeBounds(ge_Disgeom* dg, ge_DGNode* const q[4], double& lower, double& upper)
{
    // This order must match the parameters d12, d13, d14, d23, d24, d34 of ge_volumeFromDistances.
    static const int pairs[6][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
    double lo[6], up[6];
    for (int p = 0; p < 6; ++p) {
        const int i = q[pairs[p][0]]->index, j = q[pairs[p][1]]->index;
        if (!ge_tPairSet(dg, i, j)) ku_err::ku_assertFail("ge: bad dist!");
        lo[p] = ge_lowerBound(dg, i, j);
        up[p] = ge_upperBound(dg, i, j);
    }
    const double v1 = ge_volumeFromDistances(lo[0], lo[1], lo[2], lo[3], lo[4], lo[5]);
    const double v2 = ge_volumeFromDistances(up[0], up[1], up[2], up[3], up[4], up[5]);
    if (!std::isfinite(v1) || !std::isfinite(v2)) {
        ge_msgChannel().ku_sendMsg("GEUndefinedChiralVolume", true) << q[0]->index + 1;
        return 0;
    }
    // Longer edges can give a smaller volume: lower bounds all 1 give 0.707, but raising only d12
    // to 2 flattens the figure to 0, so the two results need sorting.
    lower = std::min(v1, v2);
    upper = std::max(v1, v2);
    return 1;
}

void ge_addDGVol(ge_Disgeom* dg, ge_DGNode* centre, ge_DGNode* q1, ge_DGNode* q2, ge_DGNode* q3, ge_DGNode* q4,
                 double lower, double upper)
{
    if (!q1) ku_err::ku_assertFail("ge: nil geDGNode1 passed!");
    if (!q2) ku_err::ku_assertFail("ge: nil geDGNode2 passed!");
    if (!q3) ku_err::ku_assertFail("ge: nil geDGNode3 passed!");
    if (!q4) ku_err::ku_assertFail("ge: nil geDGNode4 passed!");
    ge_DGVol* vol = ge_cDGVol();
    if (!vol) ku_err::ku_assertFail("ge: out of memory for geDGVol!");
    // A null centre is allowed: it selects the planar list and is stored as -1.
    if (centre) {
        ge_aDisgeomDGChiralVol(dg, vol);
        vol->centre = centre->index;
    } else {
        ge_aDisgeomDGPlanarVol(dg, vol);
        vol->centre = -1;
    }
    vol->node1 = q1->index;
    vol->node2 = q2->index;
    vol->node3 = q3->index;
    vol->node4 = q4->index;
    vol->lower = lower;
    vol->upper = upper;
}

void ge_setChiralVolumes(ge_Disgeom* dg)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    ge_DGParam* param = ge_fDisgeomDGParam(dg);
    // In two dimensions or fewer every volume is zero, so no term is added.
    if (!frag || !param || param->targetDim <= 2) return;
    for (int k = 0; k < frag->nodesSize(); ++k) {
        db_Atom* atom = db_vNodeAtom(frag->node(k));
        if (!atom || !ge_f2DisgeomDBNodeDGNode(dg, atom)) continue;
        db_Atom* slots[4];
        if (!ge_wedgeCentreNeighbours(atom, slots[0], slots[1], slots[2], slots[3])) continue;
        ge_DGNode* c = nullptr;
        ge_DGNode* q[4];
        if (!ge_chiralVolumeNodes(dg, atom, slots, c, q)) continue;
        double lo = 0.0, up = 0.0;
        if (!ge_chiralVolumeBounds(dg, q, lo, up)) continue;
        ge_addDGVol(dg, c, q[0], q[1], q[2], q[3], lo, up);
        // Each swap of the first node with another flips the sign, so the range is negated and its
        // ends exchanged: 3 to 5 becomes -5 to -3. Over the four terms each node comes first once.
        ge_addDGVol(dg, c, q[1], q[0], q[2], q[3], -up, -lo);
        ge_addDGVol(dg, c, q[2], q[1], q[0], q[3], -up, -lo);
        ge_addDGVol(dg, c, q[3], q[1], q[2], q[0], -up, -lo);
    }
}

void ge_makeDGDists(ge_Disgeom* dg)
{
    const int n = ge_sDisgeomDGNode(dg);
    for (int i = 0; i < n; ++i) {
        ge_DGNode* ni = ge_iDisgeomDGNode(dg, i);
        for (int j = i + 1; j < n; ++j) {
            ge_DGDist* d = ge_cDGDist();
            if (!d) ku_err::ku_assertFail("ge: out of memory for geDGDist!");
            ge_aDisgeomLiveDGDist(dg, d);
            d->node1 = i;
            d->node2 = j;
            // With i < j, the lower bound sits at (j, i) and the upper at (i, j); exchanging the
            // indices would swap the limits.
            const double l = ge_gDisgeomConstrainedDistMat(dg, j, i);
            const double u = ge_gDisgeomConstrainedDistMat(dg, i, j);
            d->lower2 = l * l;
            d->upper2 = u * u;
            // The type is taken from the plain bounds, not the squared ones stored above.
            d->type = ge_distWidthType(l, u);
            ge_aDGNodeDGDist(ni, ge_iDisgeomDGNode(dg, j), d);
        }
    }
}
