// 2D placement of substituents and hydrogens on a layout.
#include "dm2DPlace.h"

#include "dmElemProps.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"

namespace {

// A length or coordinate sum at most this large counts as zero.
constexpr double kZero = 1e-10;
// Distances from an atom to a placed hydrogen and to another placed neighbour, in the coordinate
// units of the layout.
constexpr double kHydrogenLength = 120.0;
constexpr double kTerminalLength = 150.0;
// Together with the cosine, -0.5, this turns a vector by 120 degrees in dm_findNext2DPosition.
constexpr double kSin120 = 0.8660254037844387;
constexpr double kTwoPi = 6.283185307179586;

inline double length2D(double x, double y) { return ku_sqrt(x * x + y * y); }

inline double placementLength(db_Atom* atom) { return du_tAtomIsHydrogen(atom) ? kHydrogenLength : kTerminalLength; }

// Whether the neighbour is one of those to be placed.
inline bool toPlace(db_Atom* n, short hydrogensOnly)
{
    // With hydrogensOnly set, hydrogens are placed and other terminal atoms stay. Without it, a
    // neighbour qualifies by having a single bond, whatever its element.
    return hydrogensOnly ? du_tAtomIsHydrogen(n) != 0 : du_sAtomBond(n) == 1;
}

}  // namespace

// --- next direction -------------------------------------------------------------------------

void dm_findNext2DPosition(db_Flat* flat, db_Node* base, db_Node** neighbours, int count, double* direction)
{
    if (!flat) ku_err::ku_assertFail("dm_findNext2DPosition: Null Flat!\n");
    if (!base) ku_err::ku_assertFail("dm_findNext2DPosition: Null node!\n");
    // The third component stays 0 on each path, so the result lies in the plane of the layout.
    direction[0] = direction[1] = direction[2] = 0.0;
    db_Atom* baseAtom = db_vNodeAtom(base);
    db_QAtom* baseQAtom = db_vNodeQAtom(base);
    // With no neighbours, or a base that is neither atom nor query atom, the answer is straight
    // up, (0, 1, 0).
    if (count <= 0 || (!baseAtom && !baseQAtom)) {
        direction[1] = 1.0;
        return;
    }
    if (!neighbours) ku_err::ku_assertFail("dm_findNext2DPosition: null node!\n");
    const ku_Point& p0 = *db_f2ConfNodePoint(flat, base);

    if (count == 1) {
        if (!neighbours[0]) ku_err::ku_assertFail("dm_findNext2DPosition: null node!\n");
        const ku_Point& q = *db_f2ConfNodePoint(flat, neighbours[0]);
        double dx = q.x - p0.x, dy = q.y - p0.y;
        double len = length2D(dx, dy);
        // A neighbour lying on the base gives no direction and is treated as if it were below, so
        // a linear base then continues straight up.
        double ux = 0.0, uy = -1.0;
        if (len > kZero) {
            ux = dx / len;
            uy = dy / len;
        }
        dm_SymmetryGroupType sym = baseAtom ? dm_calcCrudeAtomSymmetry(baseAtom) : dm_calcCrudeQAtomSymmetry(baseQAtom);
        if (sym == dm_SymDlh) {
            direction[0] = -ux;
            direction[1] = -uy;
        } else {
            // Turns the direction to the neighbour by +120 degrees. A neighbour to the right, u =
            // (1, 0), gives (-0.5, 0.866).
            direction[0] = -0.5 * ux - kSin120 * uy;
            direction[1] = kSin120 * ux - 0.5 * uy;
        }
        return;
    }

    // Two or more neighbours.
    int best = 0;
    db_Node* priority = nullptr;
    double sumX = 0.0, sumY = 0.0;
    for (int i = 0; i < count; ++i) {
        db_Node* n = neighbours[i];
        if (!n) ku_err::ku_assertFail("dm_findNext2DPosition: null node!\n");
        if (baseAtom) {
            db_Atom* nAtom = db_vNodeAtom(n);
            db_Bond* bond = nAtom ? du_f2Atom1Atom2Bond(baseAtom, nAtom) : nullptr;
            // For a base that is an atom, a neighbour that is not an atom or has no bond to it is
            // an assertion.
            if (!bond) ku_err::ku_assertFail("dm_findNext2DPosition: atom not bound to base!\n");
            int pr = bond->calcPriority(nAtom);
            if (pr > best) {
                best = pr;
                priority = n;
            }
        }
        const ku_Point& q = *db_f2ConfNodePoint(flat, n);
        // The vectors run from neighbour to base, so their sum points away from the neighbours.
        // They are not normalised, so a distant neighbour weighs more.
        sumX += p0.x - q.x;
        sumY += p0.y - q.y;
    }
    double avgX = sumX / count, avgY = sumY / count;
    double pX = 0.0, pY = 0.0;
    if (priority) {
        const ku_Point& q = *db_f2ConfNodePoint(flat, priority);
        pX = p0.x - q.x;
        pY = p0.y - q.y;
    }
    double sX = avgX + pX, sY = avgY + pY;
    double avgLen = length2D(avgX, avgY), pLen = length2D(pX, pY);

    // A direction within 15 degrees of a neighbour is blocked.
    bool avgBlocked = false, pBlocked = false;
    for (int i = 0; i < count; ++i) {
        const ku_Point& q = *db_f2ConfNodePoint(flat, neighbours[i]);
        double ex = q.x - p0.x, ey = q.y - p0.y;
        double d = length2D(ex, ey);
        // A neighbour on top of the base has no direction and cannot block one.
        if (d <= kZero) continue;
        if (avgLen > kZero && (ex * avgX + ey * avgY) / (avgLen * d) > ku_cos15_g) avgBlocked = true;
        if (pLen > kZero && (ex * pX + ey * pY) / (d * pLen) > ku_cos15_g) pBlocked = true;
    }
    double vX, vY;
    // The average is tried first, then the direction away from the priority neighbour, then the
    // sum of both. Neighbours at (0, 1) and (0.866, -0.5) from the base average to (-0.433,
    // -0.25), which becomes (-0.866, -0.5), 120 degrees from each.
    if (avgLen > kZero && !avgBlocked) {
        vX = avgX;
        vY = avgY;
    } else if (pLen > kZero && !pBlocked) {
        vX = pX;
        vY = pY;
    } else {
        vX = sX;
        vY = sY;
    }
    double vLen = length2D(vX, vY);
    if (vLen > kZero) {
        direction[0] = vX / vLen;
        direction[1] = vY / vLen;
    } else {
        // Vectors that cancel out leave no direction, and straight up is answered again.
        direction[1] = 1.0;
    }
}

// --- fixed directions --------------------------------------------------------------------------

void dm_SymmetricFillGeomPoints(int n, double points[12][2])
{
    if (n > 12) ku_err::ku_assertFail("dm_SymmetricFillGeomPoints: too many substituents!\n");
    // The array is left as the caller passed it.
    if (n <= 0) return;
    double step = kTwoPi / n;
    int written = 0;
    // Writes angle 0 first and then pairs at plus and minus k steps. For even n the last pair
    // falls twice on 180 degrees, so n = 4 writes five entries: right, up, down, left, left. The
    // limit of 12 matters for n = 12, which would otherwise write a thirteenth.
    for (int k = 0; k <= n / 2 && written < 12; ++k) {
        double c = ku_cos(k * step), s = ku_sin(k * step);
        points[written][0] = c;
        points[written][1] = s;
        ++written;
        if (k > 0 && written < 12) {
            points[written][0] = c;
            points[written][1] = -s;
            ++written;
        }
    }
}

// Fills unit directions in the order in which dm_fixAtomProgeny hands them out, so the first
// entries matter most. The atom must have at least one bond. Some cases write fewer than 12
// entries and leave the rest as the caller set them.
void dm_gAtomGeomPoints(db_Atom* atom, db_Flat* flat, double points[12][2])
{
    int nb = du_sAtomBond(atom);
    if (nb == 0) ku_err::ku_assertFail("dm_gAtomGeomPoints : no non-H found!!");
    dm_SymmetryGroupType g = dm_calcCrudeAtomSymmetry(atom);
    int nHeavy = nb - dm_sAtomBoundHydrogen(atom);
    switch (g) {
    case dm_SymC2v:
    case dm_SymC3v:
        points[0][0] = 1.0;
        points[0][1] = 0.0;
        points[1][0] = -0.5;
        points[1][1] = 0.8660254037844386;
        points[2][0] = -0.5;
        points[2][1] = -0.8660254037844386;
        return;
    case dm_SymClv:
    case dm_SymDlh:
        points[0][0] = 1.0;
        points[0][1] = 0.0;
        points[1][0] = -1.0;
        points[1][1] = 0.0;
        return;
    case dm_SymTd:
        // Only this case goes on below the switch, since its directions depend on where a
        // neighbour already lies; the others are the same for each layout.
        if (nHeavy == 2 || nHeavy == 3) break;
        dm_SymmetricFillGeomPoints(nb, points);
        return;
    default:
        dm_SymmetricFillGeomPoints(nb, points);
        return;
    }

    // Tetrahedral with two or three heavy neighbours: directions from a reference
    // neighbour u, turned by +90 and -90 degrees, along and against it.
    db_Atom* ref = nullptr;
    db_Atom* last = nullptr;
    if (nHeavy == 3) {
        for (db_Bond* b = atom->firstBond(); b && !ref; b = atom->nextBond(b)) {
            db_Atom* n = db_oOtherAtomBond(b, atom);
            // Among three heavy neighbours, the first with more than two ring bonds is preferred
            // as the reference; failing that, the next loop takes the first neighbour that is not
            // a hydrogen.
            if (n && dm_countIncidentBondsInRings(n) > 2) ref = n;
        }
    }
    for (db_Bond* b = atom->firstBond(); b && !ref; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (n) last = n;
        if (n && !du_tAtomIsHydrogen(n)) ref = n;
    }
    if (!ref) ref = last;
    double ux = 0.0, uy = 0.0;
    if (ref) {
        const ku_Point& p = *db_f2ConfNodePoint(flat, atom);
        const ku_Point& q = *db_f2ConfNodePoint(flat, ref);
        ux = q.x - p.x;
        uy = q.y - p.y;
        double len = length2D(ux, uy);
        // When the reference lies on the atom, the vector is too short to be normalised and is
        // used as it is.
        if (len > kZero) {
            ux /= len;
            uy /= len;
        }
    }
    if (nHeavy == 2) {
        // The two sides perpendicular to the reference come first. With u = (1, 0) the order is
        // up, down, right, left, so two hydrogens go above and below.
        points[0][0] = -uy;
        points[0][1] = ux;
        points[1][0] = uy;
        points[1][1] = -ux;
        points[2][0] = ux;
        points[2][1] = uy;
        points[3][0] = -ux;
        points[3][1] = -uy;
    } else {
        // The direction opposite the reference comes first, so a single hydrogen goes there: with
        // u = (1, 0) it is placed to the left.
        points[0][0] = -ux;
        points[0][1] = -uy;
        points[1][0] = -uy;
        points[1][1] = ux;
        points[2][0] = uy;
        points[2][1] = -ux;
        points[3][0] = ux;
        points[3][1] = uy;
    }
}

// --- progeny placement ---------------------------------------------------------------------------

void dm_gAtomNeighbourDirSum(db_Flat* flat, db_Atom* atom, double& sumX, double& sumY, int& nCounted, int& nToPlace,
                             short terminalsMove)
{
    sumX = sumY = 0.0;
    nCounted = nToPlace = 0;
    const ku_Point& p0 = *db_f2ConfNodePoint(flat, atom);
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (!n) continue;
        // Hydrogens count as neighbours to be placed whatever terminalsMove says; the flag only
        // decides about the other terminal atoms.
        if (du_tAtomIsHydrogen(n)) {
            ++nToPlace;
        } else if (du_sAtomBond(n) > 1 || !terminalsMove) {
            const ku_Point& q = *db_f2ConfNodePoint(flat, n);
            double dx = p0.x - q.x, dy = p0.y - q.y;
            double l = length2D(dx, dy);
            // Each fixed neighbour adds a vector of length 1, so bond length has no influence. One
            // that coincides with the atom is left out of both counts.
            if (l > 0.0) {
                sumX += dx / l;
                sumY += dy / l;
                ++nCounted;
            }
        } else {
            ++nToPlace;
        }
    }
}

// Places the movable neighbours of one atom, either in a fan turned away from the fixed ones or,
// when these give no clear side, in the directions of dm_gAtomGeomPoints. The atom itself and the
// fixed neighbours do not move.
void dm_fixAtomProgeny(db_Flat* flat, db_Atom* atom, short hydrogensOnly)
{
    if (!flat) ku_err::ku_assertFail("dm_fixAtomProgeny: Null Flat!\n");
    if (!atom) ku_err::ku_assertFail("dm_fixAtomProgeny: Null Atom!\n");
    // Atoms with one bond or none are left alone, which also keeps dm_gAtomGeomPoints from being
    // called without a bond.
    if (du_sAtomBond(atom) <= 1) return;
    short terminalsMove = hydrogensOnly == 0 ? 1 : 0;
    double sumX = 0.0, sumY = 0.0;
    int nCounted = 0, nToPlace = 0;
    dm_gAtomNeighbourDirSum(flat, atom, sumX, sumY, nCounted, nToPlace, terminalsMove);
    const ku_Point p0 = *db_f2ConfNodePoint(flat, atom);
    double sumLen = length2D(sumX, sumY);

    // The sum must show a clear open side. Two fixed neighbours 120 degrees apart give length 1
    // and allow a fan; two opposite ones cancel to 0 and lead to the fixed directions.
    if (sumLen > 0.5 && nToPlace > 0 && nToPlace < du_gAtomBondingOrder(atom)) {
        // A fan facing away from the counted neighbours.
        double sx = sumX / sumLen, sy = sumY / sumLen;
        // The first angle and the step between angles, both measured from the direction that faces
        // away from the fixed neighbours.
        double a = 0.0, t = 0.0;
        if (nToPlace == 1) {
            dm_SymmetryGroupType g = dm_calcCrudeAtomSymmetry(atom);
            // With one fixed neighbour, turning by 60 degrees leaves a bond angle of 120; a linear
            // atom keeps 180. With more fixed neighbours the new one goes straight away from them.
            a = (g == dm_SymClv || g == dm_SymDlh) ? 0.0 : (nCounted == 1 ? -ku_60Ang_g : 0.0);
        } else if (nToPlace == 2) {
            if (nCounted == 1) {
                // Angles of -60 and +60 put the two new neighbours and the fixed one 120 degrees
                // apart.
                a = -ku_60Ang_g;
                t = ku_120Ang_g;
            } else if (nCounted == 2) {
                a = 0.0;
                t = ku_60Ang_g;
            } else {
                a = ku_30Ang_g;
                t = 0.0;
            }
        } else {
            int n = nToPlace;
            // Spreads three or more evenly about the middle direction. For n = 3 the step is 60
            // and the angles are -60, 0 and 60; for n = 4 the step is 45, and the extra half step
            // gives -67.5, -22.5, 22.5 and 67.5.
            t = ku_pi_g / n;
            a = -(n / 2) * t;
            if (n % 2 == 0) a += t / 2.0;
        }
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            db_Atom* n = db_oOtherAtomBond(b, atom);
            if (!n || !toPlace(n, hydrogensOnly)) continue;
            double L = placementLength(n);
            double c = ku_cos(a), s = ku_sin(a);
            *db_f2ConfNodePoint(flat, n) = ku_Point(p0.x + L * (c * sx - s * sy), p0.y + L * (s * sx + c * sy), 0.0);
            // The angle advances only after a neighbour is placed, so fixed neighbours in the bond
            // list leave no gap in the fan.
            a += t;
        }
        return;
    }

    // Fixed directions by point group, whatever the other neighbours' places.
    double points[12][2] = {};
    // An atom of dm_SymTd with four hydrogens and no other neighbour comes here, as its sum is 0,
    // and the hydrogens go 120 units right, up, down and left, in bond order.
    dm_gAtomGeomPoints(atom, flat, points);
    int k = 0;
    for (db_Bond* b = atom->firstBond(); b && k < 12; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (!n || !toPlace(n, hydrogensOnly)) continue;
        double L = placementLength(n);
        *db_f2ConfNodePoint(flat, n) = ku_Point(p0.x + L * points[k][0], p0.y + L * points[k][1], 0.0);
        ++k;
    }
}

// Heavy terminal neighbours count as fixed here, so the hydrogens are fanned away from them.
void dm_positionFlatAtomHydrogens(db_Flat* flat, db_Atom* atom)
{
    if (!flat) ku_err::ku_assertFail("dm_positionFlatAtomHydrogens: Null Flat!\n");
    if (!atom) ku_err::ku_assertFail("dm_positionFlatAtomHydrogens: Null Atom!\n");
    dm_fixAtomProgeny(flat, atom, 1);
}

void dm_positionFlatHydrogens(db_Flat* flat)
{
    if (!flat) ku_err::ku_assertFail("dm_positionFlatHydrogens: Null Flat!\n");
    db_Frag* frag = flat->frag();
    if (!frag) ku_err::ku_assertFail("dm_positionFlatHydrogens: Null Frag!\n");
    for (db_Node* node = frag->firstNode(); node; node = frag->nextNode(node)) {
        db_Atom* atom = db_vNodeAtom(node);
        // Nodes that are not atoms and atoms without hydrogens are passed over. An atom whose only
        // bond leads to a hydrogen is passed on, but dm_fixAtomProgeny returns at once and the
        // hydrogen stays where it is.
        if (atom && dm_sAtomBoundHydrogen(atom) > 0) dm_fixAtomProgeny(flat, atom, 1);
    }
}
