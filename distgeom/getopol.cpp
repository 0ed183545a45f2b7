// Topological distance bounds: nodes, bonds and measures, angles, torsions with the
// peptide constraints of amide bonds, cis/trans requirements, chair torsions and van
// der Waals contacts for every remaining pair.
#include <algorithm>
#include <cmath>

#include "dmCumulene.h"
#include "dmCycAtom.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "getopol.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMath.h"

namespace {

[[noreturn]] void fail(const char* text) { ku_err::ku_assertFail(text); }

int nodeCount(ge_Disgeom* dg) { return ge_sDisgeomDGNode(dg); }

int targetDim(ge_Disgeom* dg)
{
    ge_DGParam* p = ge_fDisgeomDGParam(dg);
    if (!p) fail("ge: nil geDGParam found!");
    return p->targetDim;
}

bool unset(double v) { return !(v >= 0.0); }

// The size of the smallest ring through the angle a-centre-b, up to five; 0 when
// there is none that small.
int smallRingThrough(db_Atom* a, db_Atom* centre, db_Atom* b)
{
    if (du_f2Atom1Atom2Bond(a, b)) return 3;
    int best = 0;
    for (db_Bond* b1 = a->firstBond(); b1; b1 = a->nextBond(b1)) {
        db_Atom* x = db_oOtherAtomBond(b1, a);
        if (!x || x == centre || x == b) continue;
        if (du_f2Atom1Atom2Bond(x, b)) return 4;
        for (db_Bond* b2 = x->firstBond(); b2 && !best; b2 = x->nextBond(b2)) {
            db_Atom* y = db_oOtherAtomBond(b2, x);
            if (y && y != a && y != centre && y != b && du_f2Atom1Atom2Bond(y, b)) best = 5;
        }
    }
    return best;
}

// The oxygen of a carbonyl carbon: its one double bond leads to a terminal oxygen;
// null for any other atom.
db_Atom* carbonylOxygen(db_Atom* c)
{
    if (c->elem()->atomicNumber() != 6) return nullptr;
    db_Atom* o = nullptr;
    int doubles = 0;
    for (db_Bond* x = c->firstBond(); x; x = c->nextBond(x)) {
        if (!dm_tFormalDoubleBond(x)) continue;
        ++doubles;
        db_Atom* far = db_oOtherAtomBond(x, c);
        if (far->elem()->atomicNumber() == 8 && du_sAtomBond(far) == 1) o = far;
    }
    return doubles == 1 ? o : nullptr;
}

// A single bond from a carbonyl carbon to an oxygen whose one other neighbour is no
// carbonyl carbon: the C(=O)-O bond of an ester, carbonate, carbamate's alkoxy side or
// carboxylic acid (an anhydride's bonds twist out of the plane and are left free).
// Answers the carbonyl oxygen, the carbon and the single-bonded oxygen.
bool isAcylOxygenBond(db_Bond* bond, db_Atom*& carbonylO, db_Atom*& carbon, db_Atom*& oxygen)
{
    if (!dm_tFormalSingleBond(bond)) return false;
    db_Atom* a = db_vNodeAtom(bond->node1());
    db_Atom* b = db_vNodeAtom(bond->node2());
    if (!a || !b) return false;
    if (a->elem()->atomicNumber() == 8) std::swap(a, b);
    db_Atom* o = carbonylOxygen(a);
    if (!o || b->elem()->atomicNumber() != 8 || du_sAtomBond(b) != 2) return false;
    for (db_Bond* x = b->firstBond(); x; x = b->nextBond(x))
        if (x != bond && carbonylOxygen(db_oOtherAtomBond(x, b))) return false;
    carbonylO = o;
    carbon = a;
    oxygen = b;
    return true;
}

void checkCompatible(ge_Disgeom* dg, int i, int j)
{
    const double lo = ge_lowerBound(dg, i, j), up = ge_upperBound(dg, i, j);
    if (!(lo <= up)) fail("ge: incompatible bounds!");
}

double radiusFactor(ge_Disgeom* dg, ge_DGNode* node)
{
    if (targetDim(dg) == 2) return 0.5;
    return node->removedH > 0 ? 1.25 : 0.8;
}

// Aromatic (150), double and triple bond codes.
bool isMultiple(db_Bond* b) { return b->code() >= 150; }

// An atom of a pi system: it has a double, triple or aromatic bond.
bool isPiAtom(db_Atom* a)
{
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
        if (isMultiple(b)) return true;
    return false;
}

// An atom whose pi bond goes to nitrogen, oxygen, sulfur or phosphorus (a carbonyl,
// imine, sulfonyl or phosphoryl centre): the strong acceptor of a lone pair next to it.
bool hasHeteroPiBond(db_Atom* a)
{
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        if (b->code() < 200 || b->code() > 301) continue;
        const int z = db_oOtherAtomBond(b, a)->elem()->atomicNumber();
        if (z == 7 || z == 8 || z == 15 || z == 16) return true;
    }
    return false;
}

// A neutral nitrogen with three neighbours, or oxygen or sulfur with two, all bonds
// single: its lone pair conjugates with a pi system beside it.
bool isLonePairDonor(db_Atom* a)
{
    if (a->charge() != 0 || isPiAtom(a)) return false;
    const int z = a->elem()->atomicNumber();
    const int bonds = du_sAtomBond(a);
    return (z == 7 && bonds == 3) || ((z == 8 || z == 16) && bonds == 2);
}

// An aromatic ring atom that gives the ring a lone pair rather than a pi bond:
// pyrrole-type nitrogen (three neighbours), furan oxygen, thiophene sulfur.
bool isAromaticDonor(db_Atom* a)
{
    if (a->charge() != 0) return false;
    const int z = a->elem()->atomicNumber();
    const int bonds = du_sAtomBond(a);
    return (z == 7 && bonds == 3) || ((z == 8 || z == 16 || z == 34) && bonds == 2);
}

// A terminal atom held by one bond that is double, or single with a negative charge
// on the terminal atom: a member of a resonance group such as nitro or carboxylate.
bool isResonanceEnd(db_Bond* b, db_Atom* centre, db_Atom*& end)
{
    end = db_oOtherAtomBond(b, centre);
    if (!end || du_sAtomBond(end) != 1) return false;
    return b->code() == 200 || (b->code() == 100 && end->charge() == -1);
}

// The mean order of the resonance group of the bond at its centre: the terminal
// atoms of one element whose bonds are double or single to a negative end, when both
// kinds are there (nitro 1.5, carboxylate 1.5, sulfonate 1.67); 0 when the bond is in
// no such group.
double resonanceOrder(db_Bond* bond, db_Atom* centre)
{
    db_Atom* end = nullptr;
    if (!isResonanceEnd(bond, centre, end)) return 0.0;
    const int z = end->elem()->atomicNumber();
    int doubles = 0, singles = 0;
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) {
        db_Atom* other = nullptr;
        if (!isResonanceEnd(b, centre, other) || other->elem()->atomicNumber() != z) continue;
        if (b->code() == 200)
            ++doubles;
        else
            ++singles;
    }
    if (doubles == 0 || singles == 0) return 0.0;
    return (2.0 * doubles + singles) / (doubles + singles);
}

}  // namespace

// ---- angles ------------------------------------------------------------------------------

namespace {

constexpr double degree = 0.017453292519943295;

// The corner of a small ring closes below the centre's ideal angle: a four-membered
// ring is near square, a five-membered one near the regular pentagon (108 degrees;
// a tetrahedral centre, puckered, about 105).
double ringCornerAngle(int size, bool trigonal)
{
    if (size == 3) return 60.0 * degree;
    if (size == 4) return 90.0 * degree;
    return (trigonal ? 108.0 : 105.0) * degree;
}

}  // namespace

double ge_idealAngle(db_Atom* a, db_Atom* centre, db_Atom* b)
{
    const dm_SymmetryGroupType group = dm_calcCrudeAtomSymmetry(centre);
    const bool trigonal = group == dm_SymD3h;
    if (const int size = smallRingThrough(a, centre, b)) return ringCornerAngle(size, trigonal);
    const int z = centre->elem()->atomicNumber();
    const int bonds = du_sAtomBond(centre);
    // Divalent sulfur and selenium bend far below tetrahedral (C-S-C 99-104, C-S-S
    // 104, C-S-H 96 degrees).
    if ((z == 16 || z == 34) && bonds == 2 && !isPiAtom(centre)) return 100.0 * degree;
    // A hydroxyl or ether oxygen whose lone pair conjugates still bends to about the
    // tetrahedral angle when it carries a hydrogen (C-O-H 106-109 degrees).
    if (z == 8 && bonds == 2 && (du_tAtomIsHydrogen(a) || du_tAtomIsHydrogen(b)) && isLonePairDonor(centre))
        return dm_TdIdealBondAngle_g;
    // A nitrogen whose lone pair conjugates with a pi system beside it is flat (amide,
    // aniline, sulfonamide nitrogen).
    if (z == 7 && isLonePairDonor(centre))
        for (db_Bond* bond = centre->firstBond(); bond; bond = centre->nextBond(bond))
            if (isPiAtom(db_oOtherAtomBond(bond, centre))) return dm_D3hIdealBondAngle_g;
    // An exocyclic angle at a centre of a small ring opens: a trigonal centre shares
    // the rest of the full turn, a tetrahedral centre of a three-membered ring sits
    // at about 118 degrees (cyclopropane, epoxides, aziridines).
    if (bonds <= 4)
        for (db_Bond* p = centre->firstBond(); p; p = centre->nextBond(p))
            for (db_Bond* q = centre->nextBond(p); q; q = centre->nextBond(q)) {
                db_Atom* x = db_oOtherAtomBond(p, centre);
                db_Atom* y = db_oOtherAtomBond(q, centre);
                if ((x == a && y == b) || (x == b && y == a)) continue;
                const int size = smallRingThrough(x, centre, y);
                if (!size) continue;
                if (trigonal && bonds == 3) return (360.0 * degree - ringCornerAngle(size, true)) / 2.0;
                if (size == 3 && bonds == 4) return 118.0 * degree;
            }
    return dm_getIdealBondAngle(a, centre, b);
}

// ---- bond lengths ------------------------------------------------------------------------

double ge_contractionOfOrder(double order)
{
    // The library's contractions of the single, conjugated, aromatic, double and
    // triple bond, joined linearly between their orders.
    const double orders[5] = {1.0, 1.34, 1.5, 2.0, 3.0};
    const double f[5] = {dm_getBondContraction(100), dm_getBondContraction(101), dm_AromaticBondFactor,
                         dm_getBondContraction(200), dm_getBondContraction(300)};
    if (order <= orders[0]) return f[0];
    for (int k = 1; k < 5; ++k)
        if (order <= orders[k])
            return f[k - 1] + (f[k] - f[k - 1]) * (order - orders[k - 1]) / (orders[k] - orders[k - 1]);
    return f[4];
}

double ge_bondOrderForLength(db_Bond* bond)
{
    db_Atom* a = bond->atom1();
    db_Atom* b = bond->atom2();
    const int code = bond->code();
    if (code == 200 || code == 201 || code == 100 || code == 101) {
        const double r = std::max(resonanceOrder(bond, a), resonanceOrder(bond, b));
        if (r > 0.0) return r;
    }
    switch (code) {
    case 150: {
        // A ring atom that brings a lone pair bonds like a conjugated single bond
        // (nitrogen, sulfur) or half-way to it (oxygen, which holds its pair tighter).
        db_Atom* donor = isAromaticDonor(a) ? a : isAromaticDonor(b) ? b : nullptr;
        if (!donor) return 1.5;
        return donor->elem()->atomicNumber() == 8 ? 1.17 : 1.34;
    }
    case 200:
    case 201: return 2.0;
    case 300:
    case 301: return 3.0;
    case 100:
    case 101: {
        const bool piA = isPiAtom(a), piB = isPiAtom(b);
        // A lone pair next to a carbonyl-like centre (amide, ester, urea,
        // sulfonamide): a conjugated single bond.
        if ((piA && isLonePairDonor(b) && hasHeteroPiBond(a)) || (piB && isLonePairDonor(a) && hasHeteroPiBond(b)))
            return 1.34;
        // Between two pi systems, or a lone pair next to a ring or a C=C (aniline,
        // phenol, enamine): half-way.
        if ((piA && piB) || (piA && isLonePairDonor(b)) || (piB && isLonePairDonor(a))) return 1.17;
        return code == 101 ? 1.34 : 1.0;
    }
    default: return 0.0;
    }
}

double ge_bondLength(db_Bond* bond)
{
    const double order = ge_bondOrderForLength(bond);
    if (order <= 0.0) return dm_getIdealBondLength(bond) / 100.0;
    db_Elem* e1 = bond->atom1()->elem();
    db_Elem* e2 = bond->atom2()->elem();
    return (dm_getIdealBondLength(e1, e2, 100) - ge_contractionOfOrder(order)) / 100.0;
}

// ---- nodes and cells ----------------------------------------------------------------

int ge_countRemovedHydrogens(db_Node* node, db_UBit nodes)
{
    db_Atom* atom = db_vNodeAtom(node);
    if (!atom) return 0;
    int n = 0;
    const db_EdgeList& edges = atom->edges();
    for (int k = 0; k < edges.size(); ++k) {
        db_Bond* bond = db_vEdgeBond(edges[k]);
        if (!bond) continue;
        db_Atom* other = db_oOtherAtomBond(bond, atom);
        if (other && du_tAtomIsHydrogen(other) && !other->isBitSet(nodes)) ++n;
    }
    return n;
}

void ge_makeDGNodes(ge_Disgeom* dg, db_UBit nodes)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    if (!frag) fail("ge: nil dbFrag found!");
    for (int k = 0; k < frag->nodesSize(); ++k) {
        db_Node* dbNode = frag->node(k);
        if (!dbNode->isBitSet(nodes)) continue;
        ge_DGNode* node = ge_cDGNode();
        if (!node) fail("ge: out of memory for geDGNode!");
        ge_aDisgeomNodeHash(dg, dbNode, node);
        ge_aDGNodeDBNode(node, dbNode);
        node->removedH = ge_countRemovedHydrogens(dbNode, nodes);
        ge_aiDisgeomDGNode(dg, ge_sDisgeomDGNode(dg), node);
    }
}

int ge_nodeIndex(ge_Disgeom* dg, db_Node* node)
{
    if (!node) return -1;
    ge_DGNode* n = ge_f2DisgeomDBNodeDGNode(dg, node);
    return n ? n->index : -1;
}

void ge_resetDistMat(ge_Disgeom* dg, double value)
{
    double* d = ge_gb2DisgeomDistMat(dg);
    const long cells = static_cast<long>(dg->DistMat.rows) * dg->DistMat.cols;
    for (long c = 0; c < cells; ++c) d[c] = value;
}

void ge_rDistMat(ge_Disgeom* dg, int r, int c, double value) { ge_rDisgeomDistMat(dg, r, c, value); }

double ge_upperBound(ge_Disgeom* dg, int i, int j)
{
    return i < j ? ge_gDisgeomDistMat(dg, i, j) : ge_gDisgeomDistMat(dg, j, i);
}

double ge_lowerBound(ge_Disgeom* dg, int i, int j)
{
    return i < j ? ge_gDisgeomDistMat(dg, j, i) : ge_gDisgeomDistMat(dg, i, j);
}

void ge_rLowerIfUnset(ge_Disgeom* dg, int i, int j, double value)
{
    const int r = i > j ? i : j, c = i > j ? j : i;
    if (unset(ge_gDisgeomDistMat(dg, r, c))) ge_rDistMat(dg, r, c, value);
}

void ge_rUpperIfUnset(ge_Disgeom* dg, int i, int j, double value)
{
    const int r = i < j ? i : j, c = i < j ? j : i;
    if (unset(ge_gDisgeomDistMat(dg, r, c))) ge_rDistMat(dg, r, c, value);
}

short ge_tPairSet(ge_Disgeom* dg, int i, int j)
{
    return ge_lowerBound(dg, i, j) >= 0.0 && ge_upperBound(dg, i, j) >= 0.0 ? 1 : 0;
}

short ge_tAllBoundsSet(ge_Disgeom* dg)
{
    const double* d = ge_gb2DisgeomDistMat(dg);
    const long cells = static_cast<long>(dg->DistMat.rows) * dg->DistMat.cols;
    for (long c = 0; c < cells; ++c)
        if (!(d[c] >= 0.0)) return 0;
    return 1;
}

double ge_vdwRadius(ge_Disgeom* dg, ge_DGNode* node)
{
    db_Elem* elem = db_gNodeElem(node->DBNode);
    return elem ? elem->clashRadius() / 100.0 * radiusFactor(dg, node) : 0.0;
}

double ge_covalentRadius(ge_Disgeom* dg, ge_DGNode* node)
{
    db_Elem* elem = db_gNodeElem(node->DBNode);
    return elem ? elem->radius() / 100.0 * radiusFactor(dg, node) : 0.0;
}

int ge_neighbourNodes(ge_Disgeom* dg, db_Node* node, db_Node* exclude, std::vector<db_Edge*>& edges,
                      std::vector<db_Node*>& neighbours)
{
    edges.clear();
    neighbours.clear();
    const db_EdgeList& list = node->edges();
    for (int k = 0; k < list.size(); ++k) {
        db_Node* other = list[k]->otherEdgeOwner(node);
        if (!other || other == exclude || ge_nodeIndex(dg, other) < 0) continue;
        edges.push_back(list[k]);
        neighbours.push_back(other);
    }
    const int n = static_cast<int>(edges.size());
    edges.push_back(nullptr);
    neighbours.push_back(nullptr);
    return n;
}

int ge_neighbourAtoms(ge_Disgeom* dg, db_Atom* atom, db_Atom* exclude, std::vector<db_Bond*>& bonds,
                      std::vector<db_Atom*>& neighbours)
{
    bonds.clear();
    neighbours.clear();
    const db_EdgeList& list = atom->edges();
    for (int k = 0; k < list.size(); ++k) {
        db_Bond* bond = db_vEdgeBond(list[k]);
        if (!bond) continue;
        db_Atom* other = db_oOtherAtomBond(bond, atom);
        if (!other || other == exclude || ge_nodeIndex(dg, other) < 0) continue;
        bonds.push_back(bond);
        neighbours.push_back(other);
    }
    const int n = static_cast<int>(bonds.size());
    bonds.push_back(nullptr);
    neighbours.push_back(nullptr);
    return n;
}

// ---- bonds ------------------------------------------------------------------------------

void ge_setBondBound(ge_Disgeom* dg, db_Edge* edge, ge_DGNode* node1, ge_DGNode* node2)
{
    if (!node1) fail("ge: nil geDGNode1 returned!");
    if (!node2) fail("ge: nil geDGNode2 returned!");
    const int i = node1->index, j = node2->index;
    if (ge_tPairSet(dg, i, j)) return;
    double lo = 0.0, up = 0.0;
    if (targetDim(dg) == 2) {
        lo = 1.5 - 1e-6;
        up = 1.5 + 1e-6;
    } else if (db_Bond* bond = db_vEdgeBond(edge)) {
        db_Atom* a1 = db_vNodeAtom(node1->DBNode);
        db_Atom* a2 = db_vNodeAtom(node2->DBNode);
        if (!a1) fail("ge: bad dbAtom1 in dbBond!");
        if (!a2) fail("ge: bad dbAtom2 in dbBond!");
        const double L = ge_bondLength(bond);
        lo = std::max(0.0, L - ge_BondTolerance);
        up = L + ge_BondTolerance;
    } else if (db_Measure* measure = db_vEdgeMeasure(edge)) {
        const double m = db_gMeasureLength(measure);
        lo = (m - 1e-6) / 100.0;
        up = (m + 1e-6) / 100.0;
    } else {
        return;
    }
    ge_rLowerIfUnset(dg, i, j, lo);
    ge_rUpperIfUnset(dg, i, j, up);
    checkCompatible(dg, i, j);
}

void ge_setBondBounds(ge_Disgeom* dg)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    for (int k = 0; k < frag->edgesSize(); ++k) {
        db_Edge* edge = frag->edge(k);
        ge_DGNode* n1 = ge_f2DisgeomDBNodeDGNode(dg, edge->node1());
        ge_DGNode* n2 = ge_f2DisgeomDBNodeDGNode(dg, edge->node2());
        if (n1 && n2) ge_setBondBound(dg, edge, n1, n2);
    }
}

// ---- angles ------------------------------------------------------------------------------

void ge_setAngleBound(ge_Disgeom* dg, db_Atom* a, db_Atom* centre, db_Atom* b, int kind)
{
    ge_DGNode* na = ge_f2DisgeomDBNodeDGNode(dg, a);
    ge_DGNode* nb = ge_f2DisgeomDBNodeDGNode(dg, b);
    const int i = na->index, c = ge_nodeIndex(dg, centre), k = nb->index;
    if (ge_tPairSet(dg, i, k)) return;
    if (!ge_tPairSet(dg, i, c) || !ge_tPairSet(dg, c, k)) fail("ge: bad dist!");
    const double l1 = ge_lowerBound(dg, i, c), u1 = ge_upperBound(dg, i, c);
    const double l2 = ge_lowerBound(dg, c, k), u2 = ge_upperBound(dg, c, k);
    double lo = 0.0, up = 0.0;
    if (kind == 0) {
        // 3D: the angle of the centre's neighbourhood (small-ring corners, conjugated
        // nitrogen, divalent sulfur); 2D: the drawing's 120 degrees.
        double A = ku_120Ang_g;
        if (targetDim(dg) >= 3)
            A = ge_idealAngle(a, centre, b);
        const double cosA = std::cos(A);
        if (targetDim(dg) >= 3) {
            // The distance of the bonds' mid lengths at the angle, with a width for the
            // spread of real angles.
            const double m1 = 0.5 * (l1 + u1), m2 = 0.5 * (l2 + u2);
            const double d = std::sqrt(std::max(0.0, m1 * m1 + m2 * m2 - 2.0 * m1 * m2 * cosA));
            // Across a linear centre the distance hardly changes with the angle: the
            // bond's width keeps the angle above about 170 degrees.
            const double below = A > 3.1 ? ge_BondTolerance : ge_AngleTolerance;
            lo = std::max(0.0, d - below);
            up = d + ge_AngleTolerance;
        } else {
            lo = std::sqrt(std::max(0.0, l1 * l1 + l2 * l2 - 2.0 * l1 * l2 * cosA)) - 1e-4;
            up = std::sqrt(std::max(0.0, u1 * u1 + u2 * u2 - 2.0 * u1 * u2 * cosA)) + 1e-4;
        }
    } else {
        const double r = ge_covalentRadius(dg, na) + ge_covalentRadius(dg, nb);
        lo = std::min(u1 + u2, r) - 1e-4;
        up = u1 + u2 + 1e-4;
    }
    ge_rLowerIfUnset(dg, i, k, lo);
    ge_rUpperIfUnset(dg, i, k, up);
    checkCompatible(dg, i, k);
}

void ge_setAngleBounds(ge_Disgeom* dg, int kind)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    std::vector<db_Edge*> edges;
    std::vector<db_Node*> nbrs;
    for (int k = 0; k < frag->nodesSize(); ++k) {
        db_Atom* centre = db_vNodeAtom(frag->node(k));
        if (!centre || ge_nodeIndex(dg, centre) < 0) continue;
        const int n = ge_neighbourNodes(dg, centre, nullptr, edges, nbrs);
        for (int p = 0; p < n; ++p) {
            db_Atom* ap = db_vNodeAtom(nbrs[p]);
            if (!db_vEdgeBond(edges[p]) || !ap) continue;
            for (int q = p + 1; q < n; ++q) {
                db_Atom* aq = db_vNodeAtom(nbrs[q]);
                if (!db_vEdgeBond(edges[q]) || !aq) continue;
                ge_setAngleBound(dg, ap, centre, aq, kind);
            }
        }
    }
}

// ---- torsions --------------------------------------------------------------------------

double ge_cosFromSides(double a, double b, double c)
{
    const double den = 2.0 * a * b;
    const double x = den > 0.0 ? (a * a + b * b - c * c) / den : 1.0;
    return std::max(-1.0, std::min(1.0, x));
}

double ge_torsionDistance(double d12, double d23, double d34, double cos1, double cos2, double phi)
{
    const double s1 = dm_sinFromCos(cos1), s2 = dm_sinFromCos(cos2);
    const double dx = d23 - d12 * cos1 - d34 * cos2;
    const double dy = d12 * s1 - d34 * s2 * std::cos(phi);
    const double dz = d34 * s2 * std::sin(phi);
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

void ge_dihedralDistRange(ge_Disgeom* dg, int i, int j, int k, int l, double phiMin, double phiMax, double& lo,
                          double& up)
{
    if (!ge_tPairSet(dg, i, j) || !ge_tPairSet(dg, j, k) || !ge_tPairSet(dg, k, l) || !ge_tPairSet(dg, i, k) ||
        !ge_tPairSet(dg, j, l))
        fail("ge: bad dist!");
    auto range = [](double d12, double d23, double d34, double d13, double d24, double phi) {
        return ge_torsionDistance(d12, d23, d34, ge_cosFromSides(d12, d23, d13), ge_cosFromSides(d23, d34, d24),
                                  phi);
    };
    lo = range(ge_lowerBound(dg, i, j), ge_lowerBound(dg, j, k), ge_lowerBound(dg, k, l), ge_lowerBound(dg, i, k),
               ge_lowerBound(dg, j, l), phiMin);
    up = range(ge_upperBound(dg, i, j), ge_upperBound(dg, j, k), ge_upperBound(dg, k, l), ge_upperBound(dg, i, k),
               ge_upperBound(dg, j, l), phiMax);
}

void ge_torsionDistRange(ge_Disgeom* dg, db_Atom* p, db_Atom* a1, db_Atom* a2, db_Atom* q, double phiMin,
                         double phiMax, double& lo, double& up)
{
    ge_DGNode* np = ge_f2DisgeomDBNodeDGNode(dg, p);
    ge_DGNode* nq = ge_f2DisgeomDBNodeDGNode(dg, q);
    ge_dihedralDistRange(dg, np->index, ge_nodeIndex(dg, a1), ge_nodeIndex(dg, a2), nq->index, phiMin, phiMax, lo,
                         up);
    const double r = ge_vdwRadius(dg, np) + ge_vdwRadius(dg, nq);
    lo = std::max(lo, std::min(r, up));
}

void ge_setTorsionDistBound(ge_Disgeom* dg, ge_PeptideConstraint* pc, db_Atom* O, db_Atom* C, db_Atom* N,
                            db_Atom* X, db_Atom* p, db_Atom* a1, db_Atom* a2, db_Atom* q, double phiMin,
                            double phiMax)
{
    const int i = ge_nodeIndex(dg, p), k = ge_nodeIndex(dg, q);
    if (ge_tPairSet(dg, i, k)) return;
    double lo = 0.0, up = 0.0;
    ge_torsionDistRange(dg, p, a1, a2, q, phiMin, phiMax, lo, up);
    if (pc) {
        ge_PeptideDistConstraint* pd = ge_cPeptideDistConstraint();
        if (!pd) fail("ge: out of memory for gePeptideDistConstraint!");
        pd->node1 = i;
        pd->node2 = k;
        ge_aPeptideConstraintPeptideDistConstraint(pc, pd);
        if ((C == a1 || C == a2) && (N == a1 || N == a2)) {
            const bool hasO = p == O || q == O;
            const bool hasX = p == X || q == X;
            ge_rPeptideDistConstraintCis(pd, hasO != hasX ? 1 : 0);
        }
    }
    ge_rLowerIfUnset(dg, i, k, lo);
    ge_rUpperIfUnset(dg, i, k, up);
    checkCompatible(dg, i, k);
}

void ge_setBondTorsionBounds(ge_Disgeom* dg, db_Edge* edge, const std::vector<db_Edge*>& edges1,
                             const std::vector<db_Node*>& nbrs1, const std::vector<db_Edge*>& edges2,
                             const std::vector<db_Node*>& nbrs2)
{
    db_Bond* bond = db_vEdgeBond(edge);
    db_Atom* a1 = db_vNodeAtom(edge->node1());
    db_Atom* a2 = db_vNodeAtom(edge->node2());
    if (!bond || !a1 || !a2) return;
    const int n1 = static_cast<int>(nbrs1.size()) - 1, n2 = static_cast<int>(nbrs2.size()) - 1;
    db_Atom *O = nullptr, *C = nullptr, *N = nullptr, *X = nullptr;
    dm_PeptideBondType kind = dm_PeptideNone;
    ge_PeptideConstraint* pc = nullptr;
    // An amide bond takes the form drawn with its kind's cis ratio; an ester or acid
    // C(=O)-O bond (kind none, no substituent X) always the Z form, its carbonyl
    // oxygen syn to the group on the other oxygen.
    const bool amide = dm_tPeptideBond(bond, O, C, N, X, kind) != 0;
    if (n1 <= 2 && n2 <= 2 && !db_tBondInRing(bond) && (amide || isAcylOxygenBond(bond, O, C, N))) {
        pc = ge_cPeptideConstraint();
        if (!pc) fail("ge: out of memory for gePeptideConstraint!");
        pc->kind = kind;
        pc->end1 = ge_nodeIndex(dg, a1);
        pc->end2 = ge_nodeIndex(dg, a2);
        ge_aDisgeomPeptideConstraint(dg, pc);
    }
    for (int s = 0; s < n1; ++s) {
        db_Atom* p = db_vNodeAtom(nbrs1[s]);
        if (!db_vEdgeBond(edges1[s]) || !p) continue;
        for (int t = 0; t < n2; ++t) {
            db_Atom* q = db_vNodeAtom(nbrs2[t]);
            if (!db_vEdgeBond(edges2[t]) || !q) continue;
            ge_setTorsionDistBound(dg, pc, O, C, N, X, p, a1, a2, q, 0.0, ku_pi_g);
        }
    }
}

void ge_setTorsionBounds(ge_Disgeom* dg)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    std::vector<db_Edge*> e1, e2;
    std::vector<db_Node*> v1, v2;
    for (int k = 0; k < frag->edgesSize(); ++k) {
        db_Edge* edge = frag->edge(k);
        db_Node* u = edge->node1();
        db_Node* w = edge->node2();
        if (ge_nodeIndex(dg, u) < 0 || ge_nodeIndex(dg, w) < 0) continue;
        ge_neighbourNodes(dg, u, w, e1, v1);
        ge_neighbourNodes(dg, w, u, e2, v2);
        ge_setBondTorsionBounds(dg, edge, e1, v1, e2, v2);
    }
}

// ---- cumulenes ---------------------------------------------------------------------------

namespace {

double midBound(ge_Disgeom* dg, int i, int j) { return 0.5 * (ge_lowerBound(dg, i, j) + ge_upperBound(dg, i, j)); }

}  // namespace

void ge_setCumuleneBounds(ge_Disgeom* dg)
{
    if (targetDim(dg) < 3) return;
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    std::vector<db_Atom*> chain;
    std::vector<db_Bond*> b1, b2;
    std::vector<db_Atom*> v1, v2;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
            const int doubles = dm_cumuleneChain(a, bond, chain);
            // Each chain once, from its end of lower index; only an even count of
            // double bonds (an allene) turns the ends' planes at a right angle.
            if (doubles < 2 || doubles % 2 != 0 || chain.back()->index() < a->index()) continue;
            std::vector<int> nodes;
            for (db_Atom* c : chain) nodes.push_back(ge_nodeIndex(dg, c));
            if (std::find(nodes.begin(), nodes.end(), -1) != nodes.end()) continue;
            double axis = 0.0;
            for (size_t k = 0; k + 1 < nodes.size(); ++k) axis += midBound(dg, nodes[k], nodes[k + 1]);
            const int B = nodes.front(), B2 = nodes[1], E = nodes.back(), E2 = nodes[nodes.size() - 2];
            const int n1 = ge_neighbourAtoms(dg, chain.front(), chain[1], b1, v1);
            const int n2 = ge_neighbourAtoms(dg, chain.back(), chain[chain.size() - 2], b2, v2);
            for (int s = 0; s < n1; ++s)
                for (int t = 0; t < n2; ++t) {
                    const int i = ge_nodeIndex(dg, v1[s]), k = ge_nodeIndex(dg, v2[t]);
                    if (ge_tPairSet(dg, i, k)) continue;
                    const double d12 = midBound(dg, i, B), d34 = midBound(dg, E, k);
                    const double c1 = ge_cosFromSides(d12, midBound(dg, B, B2), midBound(dg, i, B2));
                    const double c2 = ge_cosFromSides(midBound(dg, E2, E), d34, midBound(dg, E2, k));
                    const double turn = ge_CumuleneTurn, width = ge_CumuleneTurnWidth;
                    const double lo = ge_torsionDistance(d12, axis, d34, c1, c2, turn - width);
                    const double up = ge_torsionDistance(d12, axis, d34, c1, c2, turn + width);
                    ge_rLowerIfUnset(dg, i, k, std::min(lo, up));
                    ge_rUpperIfUnset(dg, i, k, std::max(lo, up));
                    checkCompatible(dg, i, k);
                }
        }
}

// ---- the remaining pairs and the checks -------------------------------------------------

void ge_setOtherBounds(ge_Disgeom* dg)
{
    const int n = nodeCount(dg);
    for (int i = 0; i < n; ++i) {
        ge_DGNode* ni = ge_iDisgeomDGNode(dg, i);
        const bool atomI = db_vNodeAtom(ni->DBNode) != nullptr;
        for (int j = i + 1; j < n; ++j) {
            if (ge_tPairSet(dg, i, j)) continue;
            ge_DGNode* nj = ge_iDisgeomDGNode(dg, j);
            const bool both = atomI && db_vNodeAtom(nj->DBNode) != nullptr;
            ge_rLowerIfUnset(dg, i, j, both ? ge_vdwRadius(dg, ni) + ge_vdwRadius(dg, nj) : 0.0);
            ge_rUpperIfUnset(dg, i, j, 1e10);
        }
        if (unset(ge_gDisgeomDistMat(dg, i, i))) ge_rDistMat(dg, i, i, 0.0);
    }
}

void ge_setAllBounds(ge_Disgeom* dg)
{
    ge_setBondBounds(dg);
    ge_setAngleBounds(dg, 0);
    ge_setTorsionBounds(dg);
    ge_setCumuleneBounds(dg);
    ge_setOtherBounds(dg);
    if (!ge_tAllBoundsSet(dg)) fail("ge: unset dist!");
}

void ge_setFallbackBounds(ge_Disgeom* dg)
{
    ge_setBondBounds(dg);
    ge_setAngleBounds(dg, 1);
    ge_setOtherBounds(dg);
    if (!ge_tAllBoundsSet(dg)) fail("ge: unset dist!");
}

// ---- cis/trans and chairs ------------------------------------------------------------------

void ge_setDoubleBondCisTrans(ge_Disgeom* dg, db_Atom* a1, db_Atom* a2, const std::vector<db_Bond*>& bonds1,
                              const std::vector<db_Atom*>& nbrs1, const std::vector<db_Bond*>& bonds2,
                              const std::vector<db_Atom*>& nbrs2)
{
    const int b = ge_nodeIndex(dg, a1), c = ge_nodeIndex(dg, a2);
    for (size_t s = 0; nbrs1[s]; ++s)
        for (size_t t = 0; nbrs2[t]; ++t) {
            db_Atom* p = nbrs1[s];
            db_Atom* q = nbrs2[t];
            const int i = ge_nodeIndex(dg, p), k = ge_nodeIndex(dg, q);
            int kind = 0;
            double d = 0.0;
            if (dm_tBondsAreCis(bonds1[s], a1, bonds2[t], a2)) {
                d = ge_lowerBound(dg, i, k);
                if (unset(d)) fail("ge: bad dist!");
                ge_rDistMat(dg, std::min(i, k), std::max(i, k), d);
                kind = 1;
            } else if (dm_tBondsAreTrans(bonds1[s], a1, bonds2[t], a2)) {
                d = ge_upperBound(dg, i, k);
                if (unset(d)) fail("ge: bad dist!");
                ge_rDistMat(dg, std::max(i, k), std::min(i, k), d);
                kind = 2;
            } else {
                continue;
            }
            if (du_tAtomIsHydrogen(p)) continue;
            ge_DGCisTrans* ct = ge_cDGCisTrans();
            if (!ct) fail("ge: out of memory for geDGCisTrans!");
            ct->a = i;
            ct->b = b;
            ct->c = c;
            ct->d = k;
            ct->dist = d;
            ct->kind = kind;
            ge_aDisgeomDGCisTrans(dg, ct);
        }
}

void ge_setCisTransBounds(ge_Disgeom* dg)
{
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    std::vector<db_Bond*> b1, b2;
    std::vector<db_Atom*> v1, v2;
    for (int k = 0; k < frag->edgesSize(); ++k) {
        db_Bond* bond = db_vEdgeBond(frag->edge(k));
        if (!bond || (bond->code() != 200 && bond->code() != 201)) continue;
        db_Atom* a1 = db_vNodeAtom(bond->node1());
        db_Atom* a2 = db_vNodeAtom(bond->node2());
        if (!a1 || !a2 || ge_nodeIndex(dg, a1) < 0 || ge_nodeIndex(dg, a2) < 0) continue;
        const int n1 = ge_neighbourAtoms(dg, a1, a2, b1, v1);
        const int n2 = ge_neighbourAtoms(dg, a2, a1, b2, v2);
        if (n1 >= 1 && n1 <= 2 && n2 >= 1 && n2 <= 2) ge_setDoubleBondCisTrans(dg, a1, a2, b1, v1, b2, v2);
    }
}

void ge_setRingChairBounds(ge_Disgeom* dg, dm_Ring* ring)
{
    ku_VecT<int> marks;
    short noTrans = 1;
    ge_ringTransMarks(ring, marks, noTrans);
    if (!noTrans) return;
    const int first = dm_slRingCycAtom(ring);
    int r[6];
    for (int m = 0; m < 6; ++m) r[m] = ge_nodeIndex(dg, dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, first + m)));
    for (int m = 0; m < 6; ++m) {
        db_Bond* bond = du_f2Atom1Atom2Bond(dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, first + m)),
                                            dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, first + (m + 1) % 6)));
        if (!bond || dm_gDecimalBondOrder(bond) >= dm_GreaterThanSingleBondOrder) return;
    }
    for (int m = 0; m < 6; ++m) {
        const int a = r[(m + 3) % 6], b = r[(m + 4) % 6], c = r[(m + 5) % 6], d = r[m];
        if (a < 0 || b < 0 || c < 0 || d < 0) continue;
        double lo = 0.0, up = 0.0;
        ge_dihedralDistRange(dg, a, b, c, d, 1.0122909661567112, 1.0821041362364843, lo, up);
        ge_rLowerIfUnset(dg, a, d, lo);
        ge_rUpperIfUnset(dg, a, d, up);
    }
}

void ge_setChairBounds(ge_Disgeom* dg, int mode)
{
    (void)mode;
    dm_Cycle* cycle = ge_fDisgeomDMCycle(dg);
    if (targetDim(dg) < 3 || !cycle) return;
    for (int k = dm_slCycleRing(cycle); k < dm_slCycleRing(cycle) + dm_sCycleRing(cycle); ++k) {
        dm_Ring* ring = dm_iCycleRing(cycle, k);
        if (!dm_gRingAromatic(ring) && dm_sRingCycAtom(ring) == 6) ge_setRingChairBounds(dg, ring);
    }
}

void ge_copyBoundsToConstrained(ge_Disgeom* dg)
{
    const double* from = ge_gb2DisgeomDistMat(dg);
    double* to = ge_gb2DisgeomConstrainedDistMat(dg);
    GE_ASSERT(dg->DistMat.rows == dg->ConstrainedDistMat.rows && dg->DistMat.cols == dg->ConstrainedDistMat.cols);
    const long cells = static_cast<long>(dg->DistMat.rows) * dg->DistMat.cols;
    for (long c = 0; c < cells; ++c) to[c] = from[c];
}
