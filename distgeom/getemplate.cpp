// Ring templates: rings get the exact distances of a flat regular polygon before the
// bonds and angles are bounded; an atom that a trans double bond turns inwards sits
// closer to the centre.
#include <algorithm>
#include <cmath>

#include "dmCycAtom.h"
#include "dmElemProps.h"
#include "getopol.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMath.h"

namespace {

// Wraps any position onto the ring, negative ones too: in a ring of six, -1 % 6 is -1 in C++, and
// adding 6 before the second remainder gives 5. The ring must hold at least one atom.
db_Atom* ringAtom(dm_Ring* ring, int pos)
{
    const int s = dm_sRingCycAtom(ring);
    const int k = ((pos % s) + s) % s;
    return dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, dm_slRingCycAtom(ring) + k));
}

short anyAtomMapped(dm_Ring* ring, db_UBit mapped)
{
    for (int k = 0; k < dm_sRingCycAtom(ring); ++k)
        if (ringAtom(ring, k)->isBitSet(mapped)) return 1;
    return 0;
}

}  // namespace

// Slides a window of four consecutive ring atoms a-b-c-d round the ring and stores the relation of
// its outer bonds under b's fragment index: -1 cis, 1 trans, 0 neither. In a six-membered ring k =
// 0 reads positions 3, 4, 5, 0 and marks the atom at 4. A single trans window clears noTrans.
int ge_ringTransMarks(dm_Ring* ring, ku_VecT<int>& marks, short& noTrans)
{
    noTrans = 1;
    const int s = dm_sRingCycAtom(ring);
    for (int k = 0; k < s; ++k) {
        db_Atom* a = ringAtom(ring, k - 3);
        db_Atom* b = ringAtom(ring, k - 2);
        db_Atom* c = ringAtom(ring, k - 1);
        db_Atom* d = ringAtom(ring, k);
        db_Bond* bond1 = du_f2Atom1Atom2Bond(a, b);
        db_Bond* bond2 = du_f2Atom1Atom2Bond(c, d);
        int mark = 0;
        if (bond1 && bond2 && dm_tBondsAreCis(bond1, b, bond2, c)) {
            mark = -1;
        } else if (bond1 && bond2 && dm_tBondsAreTrans(bond1, b, bond2, c)) {
            mark = 1;
            noTrans = 0;
        }
        marks[db_gxFragNode(b)] = mark;
    }
    return s;
}

// Here first is an index into the cycle atoms as dm_slRingCycAtom gives it, not a position in the
// ring, and it is not wrapped as in ringAtom.
void ge_ringAtomList(dm_Ring* ring, int first, int count, int& n, std::vector<db_Atom*>& atoms)
{
    atoms.clear();
    for (int k = 0; k < count; ++k) atoms.push_back(dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, first + k)));
    n = count;
}

void ge_setPolygonBounds(ge_Disgeom* dg, int nList, const std::vector<db_Atom*>& atoms, db_UBit mapped,
                         const std::vector<double>& x, const std::vector<double>& y)
{
    ge_setPolygonBounds(dg, nList, atoms, mapped, x, y, 0.0, 0.0);
}

// Turns planar coordinates into bounds for each pair of listed atoms that are both nodes. A pair
// with both bounds set is left alone, so where two rings share a pair the earlier one decides; a
// single missing bound is filled in.
void ge_setPolygonBounds(ge_Disgeom* dg, int nList, const std::vector<db_Atom*>& atoms, db_UBit mapped,
                         const std::vector<double>& x, const std::vector<double>& y, double bondWidth,
                         double otherWidth)
{
    for (int k = 0; k < nList; ++k) {
        const int i = ge_nodeIndex(dg, atoms[k]);
        if (i < 0) continue;
        for (int l = k + 1; l < nList; ++l) {
            const int j = ge_nodeIndex(dg, atoms[l]);
            if (j < 0 || ge_tPairSet(dg, i, j)) continue;
            // Only atoms of a pair that reaches this point are marked, so a ring that adds no
            // bounds does not block its neighbours in ge_setRingTemplates.
            atoms[k]->setBit(mapped, true);
            atoms[l]->setBit(mapped, true);
            const double d = std::hypot(x[k] - x[l], y[k] - y[l]);
            const double w = du_f2Atom1Atom2Bond(atoms[k], atoms[l]) ? bondWidth : otherWidth;
            ge_rLowerIfUnset(dg, i, j, std::max(0.0, d - w));
            ge_rUpperIfUnset(dg, i, j, d + w);
        }
    }
}

// Places the corners on a circle so that sides[k] joins corner k to k + 1 and the last side
// returns to corner 0. Answers false, with zeroed coordinates, when no such polygon has its centre
// inside.
bool ge_cyclicPolygon(const std::vector<double>& sides, std::vector<double>& x, std::vector<double>& y)
{
    const size_t s = sides.size();
    x.assign(s, 0.0);
    y.assign(s, 0.0);
    if (s < 3) return false;
    double longest = 0.0, sum = 0.0;
    for (double side : sides) {
        // Written as a negation so that NaN is refused along with zero and negative lengths.
        if (!(side > 0.0)) return false;
        longest = std::max(longest, side);
        sum += side;
    }
    // The central angles 2 asin(side / 2R) close the circle at one radius; their sum
    // falls as R grows, and the centre lies inside while it reaches 2 pi at R = half
    // the longest side.
    auto turn = [&](double R) {
        double t = 0.0;
        for (double side : sides) t += 2.0 * std::asin(std::min(1.0, side / (2.0 * R)));
        return t;
    };
    // The root lies between these ends: at R = sum the angles add up to at most pi / 3, far below
    // a full turn.
    double lo = 0.5 * longest, hi = sum;
    // Sides 1, 1 and 1.9 fail here: at R = 0.95 the angles add up to about 5.36, short of 6.28.
    if (turn(lo) < 2.0 * ku_pi_g) return false;
    for (int it = 0; it < 100; ++it) {
        const double mid = 0.5 * (lo + hi);
        (turn(mid) > 2.0 * ku_pi_g ? lo : hi) = mid;
    }
    const double R = 0.5 * (lo + hi);
    double angle = 0.0;
    for (size_t k = 0; k < s; ++k) {
        x[k] = R * std::cos(angle);
        y[k] = R * std::sin(angle);
        angle += 2.0 * std::asin(std::min(1.0, sides[k] / (2.0 * R)));
    }
    return true;
}

void ge_polygonCoordinates(ge_Disgeom* dg, double edge, int ringSize, int nList, const std::vector<db_Atom*>& atoms,
                           db_UBit mapped, short useMarks, const ku_VecT<int>& marks)
{
    if (edge <= 0.0) ku_err::ku_assertFail("ge: polygonEdgeLength <= 0.0!");
    if (ringSize <= 0) ku_err::ku_assertFail("ge: targetRingSize <= 0!");
    if (nList > ringSize) ku_err::ku_assertFail("ge: nList > targetRingSize!");
    const double theta = 2.0 * ku_pi_g / ringSize;
    // Law of cosines for a chord of length edge: with edge 1.54 and six corners theta is 60
    // degrees and R is 1.54, so an atom marked trans sits at 0.79.
    const double R = std::sqrt(edge * edge / (2.0 * (1.0 - std::cos(theta))));
    const double Rin = R - 0.75;
    std::vector<double> x(static_cast<size_t>(nList)), y(static_cast<size_t>(nList));
    for (int k = 0; k < nList; ++k) {
        const double r = useMarks && marks[db_gxFragNode(atoms[k])] == 1 ? Rin : R;
        x[k] = r * std::cos(k * theta);
        y[k] = r * std::sin(k * theta);
    }
    ge_setPolygonBounds(dg, nList, atoms, mapped, x, y);
}

// Zero widths make lower and upper bound equal in the regular polygon. As ge_setBondBound skips
// pairs already set, ring bonds bounded here first keep 1.54 even in 2D, where it would give 1.5.
void ge_setRingPolygon(ge_Disgeom* dg, dm_Ring* ring, db_UBit mapped, const ku_VecT<int>& marks, short useMarks)
{
    const int s = dm_sRingCycAtom(ring);
    if (s < 3) ku_err::ku_assertFail("ge: bad ring size for polygon!");
    std::vector<db_Atom*> atoms;
    int n = 0;
    ge_ringAtomList(ring, dm_slRingCycAtom(ring), s, n, atoms);
    const int dim = ge_fDisgeomDGParam(dg) ? ge_fDisgeomDGParam(dg)->targetDim : 0;
    if (dim >= 3) {
        // A flat ring with the 3D lengths of its own bonds: the polygon inscribed in a
        // circle, with the widths of bonded and of farther pairs.
        std::vector<double> sides(static_cast<size_t>(n)), x, y;
        bool bonded = true;
        for (int k = 0; k < n; ++k) {
            db_Bond* bond = du_f2Atom1Atom2Bond(atoms[k], atoms[(k + 1) % n]);
            bonded = bonded && bond;
            // The zero is only a placeholder: a missing bond clears bonded, and the ring then
            // falls through to the regular polygon below.
            sides[static_cast<size_t>(k)] = bond ? ge_bondLength(bond) : 0.0;
        }
        if (bonded && ge_cyclicPolygon(sides, x, y)) {
            ge_setPolygonBounds(dg, n, atoms, mapped, x, y, ge_BondTolerance, ge_AngleTolerance);
            return;
        }
    }
    ge_polygonCoordinates(dg, 1.54, s, n, atoms, mapped, useMarks, marks);
}

void ge_mapRing2D(ge_Disgeom* dg, dm_Ring* ring, db_UBit mapped)
{
    ku_VecT<int> marks;
    short noTrans = 1;
    ge_ringTransMarks(ring, marks, noTrans);
    ge_setRingPolygon(dg, ring, mapped, marks, 1);
}

// Below three dimensions, mode 0 maps every ring, while other modes skip a ring that shares an
// atom with one already mapped. From three dimensions on mode has no effect, and only aromatic
// rings without a trans mark become flat.
void ge_setRingTemplates(ge_Disgeom* dg, short mode)
{
    dm_Cycle* cycle = ge_fDisgeomDMCycle(dg);
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    if (!cycle || !frag) return;
    db_ScopedUBit mapped;
    // anyAtomMapped reads this bit, so it has to be clear on all nodes before the first ring.
    frag->setNodeBits(mapped.get(), false);
    const int dim = ge_fDisgeomDGParam(dg) ? ge_fDisgeomDGParam(dg)->targetDim : 0;
    const int first = dm_slCycleRing(cycle), end = first + dm_sCycleRing(cycle);
    for (int k = first; k < end; ++k) {
        dm_Ring* ring = dm_iCycleRing(cycle, k);
        if (dim < 3) {
            if (mode == 0 || !anyAtomMapped(ring, mapped.get())) ge_mapRing2D(dg, ring, mapped.get());
        } else if (dm_gRingAromatic(ring)) {
            ku_VecT<int> marks;
            short noTrans = 1;
            ge_ringTransMarks(ring, marks, noTrans);
            if (noTrans) ge_setRingPolygon(dg, ring, mapped.get(), marks, 1);
        }
    }
    frag->setNodeBits(mapped.get(), false);
}
