/*
 * Carries stereochemistry from one conformation to another. One path copies all edge properties
 * and chirality codes between conformations of fragments with matching numbering. The other takes
 * the codes of a 3D geometry into a flat layout and draws a wedge for each centre where it can:
 * wedgeBond picks the bond, wedgeStyle compares the turn of the neighbours in the geometry with
 * that in the layout, and the style is stored as an edge property. Old properties are removed
 * before new ones are written.
 */
#include "zym/du/duConfStereo.h"

#include <cmath>
#include <vector>

#include "../db/dbAssert.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbVisProp.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"

namespace {

// Detaches and deletes the property (attached to conf for its edge).
void dropProp(db_Conf* conf, db_ChemProp* prop)
{
    // The edge is read first because it is needed to detach the property. Detaching must come
    // before the delete, or the conformation would keep a dangling pointer.
    const db_Edge* edge = static_cast<const db_Edge*>(prop->obj());
    db_d2ConfEdgeChemProp(conf, edge, prop);
    prop->kill_check();
    delete prop;
}

bool isWedgeStyle(int style)
{
    return style == db_BondStyleWedge12 || style == db_BondStyleWedge21 || style == db_BondStyleHashedWedge12 ||
           style == db_BondStyleHashedWedge21;
}

// The bond of the centre to carry its wedge: to a hydrogen, else outside rings,
// else any, first in bond order; bonds already wedged (by edge index) are passed over.
db_Bond* wedgeBond(const db_Atom* centre, const std::vector<char>& wedged)
{
    db_Bond* best = nullptr;
    // Ranks start at 1, so any usable bond beats 0. The strict comparison below keeps the first
    // bond among equals.
    int bestRank = 0;
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) {
        if (wedged[static_cast<size_t>(b->index())]) continue;
        db_Atom* o = db_oOtherAtomBond(b, centre);
        if (!o) continue;
        int rank = du_tAtomIsHydrogen(o) ? 3 : (b->inRing() ? 1 : 2);
        if (rank > bestRank) {
            best = b;
            bestRank = rank;
        }
    }
    return best;
}

double cross2D(const ku_Point& u, const ku_Point& v) { return u.x * v.y - u.y * v.x; }

// Signed volume spanned by the three vectors. Only its sign matters here: it gives the sense of
// the turn a, b, c and flips when two of them are swapped.
double det3(const ku_Point& a, const ku_Point& b, const ku_Point& c)
{
    return a.x * (b.y * c.z - b.z * c.y) - a.y * (b.x * c.z - b.z * c.x) + a.z * (b.x * c.y - b.y * c.x);
}

// The wedge style for the centre's bond, or 0 when the layout cannot show the
// turn. With the wedged neighbour w lifted by h above the layout and two other
// neighbours x, y in it, the turn (w, x, y) about the centre has the sign of
// h * cross(x, y): the wedge points up when that sign is geom's.
int wedgeStyle(db_Flat* flat, db_Geom* geom, db_Atom* centre, db_Bond* bond, std::vector<db_Atom*>& others)
{
    db_Atom* w = db_oOtherAtomBond(bond, centre);
    others.clear();
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b))
        if (b != bond)
            if (db_Atom* o = db_oOtherAtomBond(b, centre)) others.push_back(o);
    const ku_Point c2 = *db_f2ConfNodePoint(flat, centre);
    double bestCross = 0.0;
    size_t bx = 0, by = 0;
    for (size_t i = 0; i < others.size(); ++i)
        for (size_t j = i + 1; j < others.size(); ++j) {
            // The pair with the largest cross product is the one furthest from lying on a line
            // with the centre, so its sign is least affected by rounding.
            double cr = cross2D(*db_f2ConfNodePoint(flat, others[i]) - c2, *db_f2ConfNodePoint(flat, others[j]) - c2);
            if (std::fabs(cr) > std::fabs(bestCross)) {
                bestCross = cr;
                bx = i;
                by = j;
            }
        }
    // Zero means fewer than two other neighbours, or that every pair lies on a line through the
    // centre in the layout.
    if (bestCross == 0.0) return 0;
    const ku_Point c3 = *db_f2ConfNodePoint(geom, centre);
    double turn = det3(*db_f2ConfNodePoint(geom, w) - c3, *db_f2ConfNodePoint(geom, others[bx]) - c3,
                       *db_f2ConfNodePoint(geom, others[by]) - c3);
    // The three neighbours are in one plane with the centre, so the geometry has no turn to show.
    if (turn == 0.0) return 0;
    // With x at (1,0) and y at (0,1) in the layout, the cross product is +1. If w is at (0,0,1) in
    // the geometry over the same x and y, the turn is also +1 and the wedge points up; w at
    // (0,0,-1) gives -1 and a hashed wedge.
    bool up = (turn > 0.0) == (bestCross > 0.0);
    // The styles name a direction along the bond, so the choice depends on whether the centre is
    // its node1.
    bool atFirst = bond->node1() == centre;
    if (up) return atFirst ? db_BondStyleWedge12 : db_BondStyleWedge21;
    return atFirst ? db_BondStyleHashedWedge12 : db_BondStyleHashedWedge21;
}

}  // namespace

// Replaces what the destination has; it does not merge. Edges and nodes are paired by index and
// only their counts are compared, so both fragments must be numbered alike.
void du_copyConfChemProps(db_Conf* from, db_Conf* to)
{
    if (!from) db_nullArg("du_copyConfChemProps", "from");
    if (!to) db_nullArg("du_copyConfChemProps", "to");
    // Without this return, clearing the destination would wipe out the source.
    if (from == to) return;
    db_Frag* src = from->frag();
    db_Frag* dst = to->frag();
    if (!src || !dst || src->nodesSize() != dst->nodesSize() || src->edgesSize() != dst->edgesSize())
        db_assertText("du_copyConfChemProps", ": conformations of unlike fragments\n");

    // Works from a copy of the list, because dropProp takes entries off the conformation's own
    // list.
    std::vector<db_ChemProp*> old = to->chemProps();
    for (db_ChemProp* p : old) dropProp(to, p);
    for (const db_ChemProp* p : from->chemProps()) {
        const db_Edge* e = static_cast<const db_Edge*>(p->obj());
        db_Edge* target = dst->edge(e->index());
        db_ChemProp* copy = new db_ChemProp(target, p->name());
        copy->setValue(p->value());
        db_a2ConfEdgeChemProp(to, target, copy);
    }

    // Cleared first, since the loop passes over atoms without a code and would otherwise leave
    // their old codes in place.
    to->clearCipRecords();
    for (int i = 0, n = src->nodesSize(); i < n; ++i)
        if (db_ChemPropChirality code = from->cipChirality(i)) to->setCipChirality(i, code);
}

// Data goes from geom to flat; geom is only read. Layout coordinates are not changed.
void du_set2DFlatChiralityTo3D(db_Flat* flat, db_Geom* geom)
{
    if (!flat) db_nullArg("du_set2DFlatChiralityTo3D", "flat");
    if (!geom) db_nullArg("du_set2DFlatChiralityTo3D", "geom");
    db_Frag* frag = flat->frag();
    if (!frag || geom->frag() != frag) db_assertText("du_set2DFlatChiralityTo3D", ": layout and geometry of different fragments\n");

    // Collected before any is dropped, so the list is not altered while it is being walked. Bond
    // styles other than wedges stay.
    std::vector<db_ChemProp*> wedges;
    for (db_ChemProp* p : flat->chemProps())
        if (p->name() == db_ChemPropBondStyleName && isWedgeStyle(p->value())) wedges.push_back(p);
    for (db_ChemProp* p : wedges) dropProp(flat, p);

    flat->clearCipRecords();
    // Marks bonds by edge index. A bond between two centres can show the turn of only one, so the
    // second centre has to choose another.
    std::vector<char> wedged(static_cast<size_t>(frag->edgesSize()), 0);
    std::vector<db_Atom*> others;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        db_ChemPropChirality code = geom->cipChirality(a->index());
        if (code == db_ChiralityNone) continue;
        flat->setCipChirality(a->index(), code);
        // A wedge needs its own neighbour and two others to compare with. The code has already
        // been recorded, so a centre skipped here loses only its drawing.
        if (db_tAtomUnknownChirality(a) || du_sAtomBond(a) < 3) continue;
        db_Bond* bond = wedgeBond(a, wedged);
        if (!bond) continue;
        // Style 0 stores nothing and leaves the bond free for a later centre.
        if (int style = wedgeStyle(flat, geom, a, bond, others)) {
            du_r2ConfEdgeBondStyle(flat, bond, style);
            wedged[static_cast<size_t>(bond->index())] = 1;
        }
    }
}
