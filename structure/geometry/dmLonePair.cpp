// Lone-pair position typing, hydrogen moves between hydrogen and lone-pair
// positions, and small geometry utilities around embedding (see dmLonePair.h).
#include "dmLonePair.h"

#include <cmath>

#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmVector.h"
#include "dmconf.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"

namespace {

// Size of the local direction arrays. Code that appends a direction must check nVec against it
// first, as dm_shiftLonePairToLonePairPosition does.
constexpr int kMaxVec = dm_MAX_SUBSTITUENT_VECTORS;
constexpr double kPi = 3.14159265358979323846;
// Distance of a hydrogen put on a free tetrahedral direction (pm).
constexpr double kTdHydrogenLength = 109.0;

// The difference is not normalised, so d keeps the distance between the points. Callers that need
// a unit vector normalise it themselves.
inline void fromTo(const ku_Point* from, const ku_Point* to, double* d)
{
    d[0] = to->x - from->x;
    d[1] = to->y - from->y;
    d[2] = to->z - from->z;
}

// Sets p to centre + length x d when the result is finite.
void putAlong(ku_Point* p, const ku_Point& centre, double length, const double* d)
{
    // The sum is held in locals until it has been checked, so a rejected result leaves p at its
    // old coordinates instead of half written.
    const double x = centre.x + length * d[0], y = centre.y + length * d[1], z = centre.z + length * d[2];
    if (dm_tFiniteVector(x, y, z)) *p = ku_Point(x, y, z);
}

// Directions a, b and the two tetrahedral lone-pair directions of a centre with two
// substituents (canonical order).
void computeTdLonePairUnitVectors(db_Geom* geom, db_Atom* atom, double (*vec)[3])
{
    db_Atom* a = nullptr;
    db_Atom* b = nullptr;
    // Ordering by node index makes vec[2] and vec[3] independent of the order in which bonds are
    // stored. That is what gives the types Td1 and Td2 a fixed meaning. Callers check for exactly
    // two bonds beforehand.
    dm_getCanonicalizedTdAtomsTwoSubstituents(atom, a, b);
    const ku_Point* c = db_f2ConfNodePoint(geom, atom);
    fromTo(c, db_f2ConfNodePoint(geom, a), vec[0]);
    fromTo(c, db_f2ConfNodePoint(geom, b), vec[1]);
    dm_normalizeVector(vec[0]);
    dm_normalizeVector(vec[1]);
    // The order of the two calls matters: the third direction must exist before the fourth can be
    // derived from three. Afterwards vec[2] and vec[3] are the lone-pair directions.
    int nVec = 2;
    dm_makeTdUnitVectorsFrom2Substituents(nVec, vec);
    dm_makeTdUnitVectorsFrom3Substituents(nVec, vec);
}

// The substituent vector and the two trigonal lone-pair directions of a centre with
// one substituent (canonical order); false when the centre has no atom neighbour.
// The substituent vector keeps its length: only the directions of vec[1] and
// vec[2] matter, and vec[2] is a unit vector.
bool computeD3hLonePairUnitVectors(db_Geom* geom, db_Atom* atom, double (*vec)[3])
{
    db_Atom* nb = nullptr;
    db_Atom* ref = nullptr;
    dm_getCanonicalizedD3hAtomsOneSubstituent(atom, nb, ref);
    if (!nb) return false;
    const ku_Point* c = db_f2ConfNodePoint(geom, atom);
    const ku_Point* pn = db_f2ConfNodePoint(geom, nb);
    fromTo(c, pn, vec[0]);
    // Stays the zero vector when the neighbour has no other atom to serve as a torsion reference.
    double r[3] = {0.0, 0.0, 0.0};
    if (ref) fromTo(pn, db_f2ConfNodePoint(geom, ref), r);
    int period = -1;
    double torsion = 0.0;
    dm_getIdealTorsionAngle(atom->firstBond(), period, torsion);
    int nVec = 1;
    // The first lone pair is fixed by the ideal bond angle at the atom and by a dihedral against
    // r, which runs from the neighbour to the reference atom. The second then follows from the two
    // directions already present.
    dm_placeSecondVectorWrtBondAndDihedralAngle(dm_getIdealBondAngle(atom), nVec, vec, r, period);
    dm_makeD3UnitVectorsFrom2Substituents(nVec, vec);
    return true;
}

// The hydrogen of the atom whose direction is nearest in angle to the point (the
// first of equal ones; never one at exactly pi); dP and dH the unit directions to
// the point and to that hydrogen, angle their angle (0 without a hydrogen).
db_Atom* findHydrogenNearestDirection(db_Geom* geom, db_Atom* atom, const ku_Point* point, double& angle,
                                      double* dP, double* dH)
{
    const ku_Point* c = db_f2ConfNodePoint(geom, atom);
    fromTo(c, point, dP);
    dm_normalizeVector(dP);
    // Starting at pi with a strict comparison below is what excludes a hydrogen exactly opposite
    // the point and keeps the first of equal ones.
    double best = kPi;
    db_Atom* hydrogen = nullptr;
    angle = 0.0;
    double u[3];
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* h = db_oOtherAtomBond(b, atom);
        if (!h || !du_tAtomIsHydrogen(h)) continue;
        fromTo(c, db_f2ConfNodePoint(geom, h), u);
        dm_normalizeVector(u);
        const double a = ku_vecAngle3(dP, u);
        if (a < best) {
            best = a;
            hydrogen = h;
            dH[0] = u[0];
            dH[1] = u[1];
            dH[2] = u[2];
        }
    }
    // dH is written only when a hydrogen is chosen, so callers must test the returned pointer
    // before reading dH.
    if (hydrogen) angle = best;
    return hydrogen;
}

// Clockwise azimuth of v about the axis, from w0 = axis x r.
double azimuth(const double* axis, const double* w0, const double* r, const double* v)
{
    // w is v projected off the axis and turned by a quarter, just as w0 is for r, so the angle
    // between w0 and w equals the angle between the projections of r and v.
    double w[3];
    dm_crossVector(axis, v, w);
    dm_normalizeVector(w);
    const double a = ku_vecAngle3(w0, w);
    // The angle alone covers only 0 to pi, and the sign of r·w picks the half turn. With axis +z
    // and r +x, w0 is +y: v = -y gives w = +x and pi/2, while v = +y gives w = -x and 3pi/2. A v
    // along r gives 2pi rather than 0, which makes no difference once the value goes through
    // cosine and sine.
    return dm_dotVector(r, w) <= 0.0 ? 2.0 * kPi - a : a;
}

// Turns every neighbour of the atom but ref about the atom-ref bond so that the
// direction dH comes to the azimuth of dP; r (the reference vector) fixes the zero
// of the azimuths.
void rotateSubstituentsToDirection(db_Geom* geom, db_Atom* atom, db_Node* ref, const double* refVec, const double* dP,
                                   const double* dH)
{
    if (!ref) return;
    const ku_Point c = *db_f2ConfNodePoint(geom, atom);
    double axis[3];
    fromTo(&c, db_f2ConfNodePoint(geom, ref), axis);
    dm_normalizeVector(axis);
    double r[3] = {refVec[0], refVec[1], refVec[2]};
    double w0[3];
    dm_crossVector(axis, r, w0);
    // With a unit axis this is the squared length of the part of r perpendicular to the axis. Near
    // zero, normalising w0 would give a meaningless direction.
    if (dm_dotVector(w0, w0) < 1e-12) {
        // No reference atom (or one on the bond line): any vector off the axis
        // serves as the zero of the azimuths, since only their difference counts.
        int k = 0;
        // Picks the coordinate axis least aligned with the bond. The smallest component of a unit
        // vector is at most 1/sqrt(3), so the squared length of the new cross product is at least
        // 2/3. For an axis near (0.9, 0.1, 0.42), k becomes 1.
        for (int i = 1; i < 3; ++i)
            if (std::fabs(axis[i]) < std::fabs(axis[k])) k = i;
        r[0] = r[1] = r[2] = 0.0;
        r[k] = 1.0;
        dm_crossVector(axis, r, w0);
    }
    dm_normalizeVector(w0);
    // Azimuths grow clockwise, so start minus target gives the counterclockwise turn. With axis +z
    // and r +x, dH = +x has azimuth 2pi and dP = +y has 3pi/2; the difference of pi/2 carries +x
    // onto +y.
    const double rot = azimuth(axis, w0, r, dH) - azimuth(axis, w0, r, dP);
    double M[3][3];
    dm_getRotationMatrix(axis, std::cos(rot), std::sin(rot), M);
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        // Taken as a node, not an atom, so neighbours that are not atoms turn along with the rest.
        // ref lies on the axis and stays where it is.
        db_Node* n = b->otherEdgeOwner(atom);
        if (!n || n == ref) continue;
        ku_Point* p = db_f2ConfNodePoint(geom, n);
        double v[3];
        fromTo(&c, p, v);
        dm_transformVector(M, v);
        // v still has its full length, so a factor of 1.0 preserves each neighbour's distance from
        // the atom.
        putAlong(p, c, 1.0, v);
    }
}

// Completes the two substituent directions to a tetrahedron and puts `moved` at
// `length` along the free direction nearer the target (the fourth on a tie).
void placeAtomOnTdLonePair(db_Geom* geom, db_Atom* atom, db_Atom* moved, double (*vec)[3], int nVec, double length,
                           const double* target)
{
    dm_makeTdUnitVectorsFrom2Substituents(nVec, vec);
    dm_makeTdUnitVectorsFrom3Substituents(nVec, vec);
    // Between unit vectors the larger dot product means the smaller angle.
    const double* d = dm_dotVector(target, vec[3]) < dm_dotVector(target, vec[2]) ? vec[2] : vec[3];
    putAlong(db_f2ConfNodePoint(geom, moved), *db_f2ConfNodePoint(geom, atom), length, d);
}

// The messages are passed in so that a failed check reports the public function that was called.
void needGeomAtomPoint(db_Geom* geom, db_Atom* atom, ku_Point* point, const char* geomText, const char* atomText,
                       const char* pointText)
{
    if (!geom) ku_err::ku_assertFail(geomText);
    if (!atom) ku_err::ku_assertFail(atomText);
    if (!point) ku_err::ku_assertFail(pointText);
}

}  // namespace

// --- lone-pair typing ------------------------------------------------------------------------

void dm_getCanonicalizedTdAtomsTwoSubstituents(db_Atom* atom, db_Atom*& a, db_Atom*& b)
{
    db_Bond* b1 = db_fAtomBond(atom);
    db_Bond* b2 = b1 ? atom->nextBond(b1) : nullptr;
    // A third bond would make the choice of a and b depend on bond order, so it is treated as a
    // caller error.
    if (b2 && atom->nextBond(b2)) ku_err::ku_assertFail("dm: should not be a next dbBond!");
    db_Atom* x = b1 ? db_oOtherAtomBond(b1, atom) : nullptr;
    db_Atom* y = b2 ? db_oOtherAtomBond(b2, atom) : nullptr;
    const int ix = db_gxFragNode(x);
    const int iy = db_gxFragNode(y);
    // The lower node index becomes a: neighbours 7 and 3 give a = 3 and b = 7, whichever bond
    // comes first.
    a = ix < iy ? x : y;
    b = ix < iy ? y : x;
}

// Takes the neighbour with the highest node index, then that neighbour's own highest-indexed
// neighbour other than the atom. If the neighbour is 4 and is bonded to the atom, 6 and 9, ref is
// 9. Either output stays null when there is no candidate, and ref is null whenever nb is.
void dm_getCanonicalizedD3hAtomsOneSubstituent(db_Atom* atom, db_Atom*& nb, db_Atom*& ref)
{
    nb = nullptr;
    ref = nullptr;
    int best = -1;
    for (db_Bond* b = db_fAtomBond(atom); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (n && db_gxFragNode(n) > best) {
            nb = n;
            best = db_gxFragNode(n);
        }
    }
    if (!nb) return;
    // The second search is independent of the first. Keeping the old maximum would hide reference
    // atoms with an index below that of nb.
    best = -1;
    for (db_Bond* b = nb->firstBond(); b; b = nb->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, nb);
        if (n && n != atom && db_gxFragNode(n) > best) {
            ref = n;
            best = db_gxFragNode(n);
        }
    }
}

// Classifies a point by which of the two ideal lone-pair directions it lies nearer to. Only its
// direction from the atom counts, not its distance, and nothing in the geometry is changed.
dm_LonePairType dm_identifyLonePair(db_Geom* geom, db_Atom* atom, ku_Point* point)
{
    needGeomAtomPoint(geom, atom, point, "dm_identifyLonePair: nil dbGeom passed!",
                      "dm_identifyLonePair: nil dbAtom passed!", "dm_identifyLonePair: nil point passed!");
    const dm_SymmetryGroupType sym = dm_calcCrudeAtomSymmetry(atom);
    if (sym != dm_SymTd && sym != dm_SymD3h) return dm_LonePairNone;
    const int nBonds = du_sAtomBond(atom);
    double d[3];
    fromTo(db_f2ConfNodePoint(geom, atom), point, d);
    ku_normalize(d[0], d[1], d[2]);
    double vec[kMaxVec][3];
    if (sym == dm_SymTd) {
        // Two distinguishable lone pairs exist here only with exactly two bonds, which
        // computeTdLonePairUnitVectors also relies on.
        if (nBonds != 2) return dm_LonePairNone;
        computeTdLonePairUnitVectors(geom, atom, vec);
        // An exact tie goes to Td2.
        return dm_dotVector(d, vec[2]) > dm_dotVector(d, vec[3]) ? dm_LonePairTd1 : dm_LonePairTd2;
    }
    // The bond count is tested first because the helper reads the atom's first bond as its only
    // one. vec[0] is the substituent, so the lone pairs are at 1 and 2 here, not at 2 and 3 as in
    // the tetrahedral case. A tie goes to D3h2.
    if (nBonds != 1 || !computeD3hLonePairUnitVectors(geom, atom, vec)) return dm_LonePairNone;
    return dm_dotVector(d, vec[1]) > dm_dotVector(d, vec[2]) ? dm_LonePairD3h1 : dm_LonePairD3h2;
}

// --- moving hydrogens ------------------------------------------------------------------------

void dm_shiftHydrogenToLonePairPosition(db_Geom* geom, db_Atom* atom, ku_Point* point)
{
    needGeomAtomPoint(geom, atom, point, "dm_shiftHydrogenToLonePairPosition: nil dbGeom passed!",
                      "dm_shiftHydrogenToLonePairPosition: nil dbAtom passed!",
                      "dm_shiftHydrogenToLonePairPosition: nil point passed!");
    double angle = 0.0, dP[3], dH[3];
    db_Atom* h = findHydrogenNearestDirection(geom, atom, point, angle, dP, dH);
    // A hydrogen already close enough to the point's direction is left alone. The negated form
    // also stops on an angle that is not a number.
    if (!h || !(angle > dm_MIN_HYDROGEN_SHIFT_ANGLE)) return;

    double vec[kMaxVec][3], refVec[3];
    int nVec = 0, count = 0, period = -1;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0.0;
    db_Node* ref = nullptr;
    if (!dm_computeSubstituentUnitVectors(atom, geom, vec, nVec, 0, count, sym, length, ref, refVec, period)) return;
    // With one substituent vector the neighbours can turn together about the bond to ref, which
    // keeps their distances from the atom and their mutual angles. With two there is no such
    // freedom, so only h is moved, to the free direction nearer the point. Other combinations
    // leave the geometry unchanged.
    if ((sym == dm_SymD3h || sym == dm_SymTd) && nVec == 1)
        rotateSubstituentsToDirection(geom, atom, ref, refVec, dP, dH);
    else if (sym == dm_SymTd && nVec == 2)
        placeAtomOnTdLonePair(geom, atom, h, vec, nVec, kTdHydrogenLength, dP);
}

// Unlike dm_shiftHydrogenToLonePairPosition this applies no minimum angle. It reserves the point's
// direction as occupied, lets the remaining positions be worked out around it, and puts the
// nearest hydrogen on one of them.
void dm_shiftLonePairToLonePairPosition(db_Geom* geom, db_Atom* atom, ku_Point* point)
{
    needGeomAtomPoint(geom, atom, point, "dm_shiftLonePairToLonePairPosition: nil dbGeom passed!",
                      "dm_shiftLonePairToLonePairPosition: nil dbAtom passed!",
                      "dm_shiftLonePairToLonePairPosition: nil point passed!");
    double angle = 0.0, dP[3], dH[3];
    db_Atom* h = findHydrogenNearestDirection(geom, atom, point, angle, dP, dH);
    if (!h) return;

    double vec[kMaxVec][3], refVec[3];
    int nVec = 0, count = 0, period = -1;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0.0;
    db_Node* ref = nullptr;
    if (!dm_computeSubstituentUnitVectors(atom, geom, vec, nVec, 0, count, sym, length, ref, refVec, period)) return;
    // Positions not held by a hydrogen: a count of 2 with one hydrogen attached leaves 1. With
    // none left there is nowhere to move to.
    const int free = count - dm_countAttachedElemType(atom, db_ElemH);
    if (free <= 0 || nVec >= kMaxVec) return;
    // The point's direction counts as taken.
    for (int k = 0; k < 3; ++k) vec[nVec][k] = dP[k];
    ++nVec;
    double pos[kMaxVec][3];
    int nH = 0;
    dm_calcHPositions(sym, length, nVec, vec, refVec, period, free, nH, pos);
    if (nH < 1) return;
    const ku_Point c = *db_f2ConfNodePoint(geom, atom);
    ku_Point* ph = db_f2ConfNodePoint(geom, h);
    // The hydrogen goes along the last direction in vec at its present distance from the atom.
    // That length is measured before putAlong overwrites the point.
    putAlong(ph, c, du_calcLength(&c, ph), vec[nVec - 1]);
}

// Puts the hydrogen nearest to the requested lone-pair direction exactly on it. It acts only on
// tetrahedral centres with two bonds and the types Td1 or Td2; other centres and types return
// without a change, apart from the assertion below.
void dm_shiftHydrogenToLonePairType(db_Geom* geom, db_Atom* atom, dm_LonePairType type)
{
    if (!geom) ku_err::ku_assertFail("dm_shiftHydrogenToLonePairType: nil dbGeom passed!");
    if (!atom) ku_err::ku_assertFail("dm_shiftHydrogenToLonePairType: nil dbAtom passed!");
    if (dm_calcCrudeAtomSymmetry(atom) != dm_SymTd) return;
    const int nBonds = du_sAtomBond(atom);
    // With one or three bonds there is no Td1 or Td2 to choose between, so any type but
    // dm_LonePairNone is a caller error.
    if (nBonds == 1 || nBonds == 3) {
        if (type != dm_LonePairNone) ku_err::ku_assertFail("dm: bad lp type!");
        return;
    }
    if (nBonds != 2 || (type != dm_LonePairTd1 && type != dm_LonePairTd2)) return;
    double vec[kMaxVec][3];
    computeTdLonePairUnitVectors(geom, atom, vec);
    // Must match the mapping in dm_identifyLonePair. The directions are computed before the move,
    // since the hydrogen is itself one of the two substituents that define them.
    const double* dir = type == dm_LonePairTd1 ? vec[2] : vec[3];
    const ku_Point c = *db_f2ConfNodePoint(geom, atom);
    db_Atom* best = nullptr;
    // Starts above pi, so a hydrogen exactly opposite the direction still qualifies, unlike in
    // findHydrogenNearestDirection.
    double bestAngle = 2.0 * kPi;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* h = db_oOtherAtomBond(b, atom);
        if (!h || !du_tAtomIsHydrogen(h)) continue;
        double u[3];
        fromTo(&c, db_f2ConfNodePoint(geom, h), u);
        const double a = ku_vecAngle3(u, dir);
        if (a < bestAngle) {
            bestAngle = a;
            best = h;
        }
    }
    if (!best) return;
    ku_Point* p = db_f2ConfNodePoint(geom, best);
    putAlong(p, c, du_calcLength(&c, p), dir);
}

// --- geometry utilities ------------------------------------------------------------------------

short dm_tGeomHasCoincidentAtoms(db_Geom* geom, double tolerance, db_Atom*& a, db_Atom*& b)
{
    if (!geom) ku_err::ku_assertFail("dm_tGeomHasCoincidentAtoms: nil dbGeom passed!");
    a = nullptr;
    b = nullptr;
    db_Frag* frag = geom->frag();
    // Comparing squares avoids a square root per pair. The test is strict: offsets of 6, 8 and 0
    // with tolerance 10 give 100 < 100 and do not count, and a tolerance of 0 never reports a
    // pair.
    const double tol2 = tolerance * tolerance;
    for (db_Atom* x = frag->firstAtom(); x; x = frag->nextAtom(x)) {
        const ku_Point* px = db_f2ConfNodePoint(geom, x);
        // Starting after x visits each pair once and never compares an atom with itself. The first
        // pair found in fragment order is reported; otherwise a and b stay null.
        for (db_Atom* y = frag->nextAtom(x); y; y = frag->nextAtom(y)) {
            const ku_Point* py = db_f2ConfNodePoint(geom, y);
            const double dx = px->x - py->x, dy = px->y - py->y, dz = px->z - py->z;
            if (dx * dx + dy * dy + dz * dz < tol2) {
                a = x;
                b = y;
                return 1;
            }
        }
    }
    return 0;
}

namespace {

// The bond lies on the x axis with a at the origin.
void embedTwoAtoms(db_Geom* geom, db_Atom* a, db_Atom* b)
{
    *db_f2ConfNodePoint(geom, a) = ku_Point(0.0, 0.0, 0.0);
    *db_f2ConfNodePoint(geom, b) = ku_Point(dm_getIdealBondLength(a, b), 0.0, 0.0);
}

// x at the origin, the middle atom y on +x, z in the xy plane at y's ideal angle.
void embedThreeAtomChain(db_Geom* geom, db_Atom* x, db_Atom* y, db_Atom* z)
{
    const double lxy = dm_getIdealBondLength(x, y);
    const double lyz = dm_getIdealBondLength(y, z);
    // Seen from y, x lies along -x, so the direction (-cos, sin) makes exactly theta with it. At
    // 120 degrees z lands half of lyz beyond y and 0.866 lyz above the axis; at 180 degrees the
    // chain is straight.
    const double theta = dm_getIdealBondAngle(y);
    *db_f2ConfNodePoint(geom, x) = ku_Point(0.0, 0.0, 0.0);
    *db_f2ConfNodePoint(geom, y) = ku_Point(lxy, 0.0, 0.0);
    *db_f2ConfNodePoint(geom, z) = ku_Point(dm_getIdealBondLength(y, x) - std::cos(theta) * lyz, std::sin(theta) * lyz, 0.0);
}

}  // namespace

// Builds coordinates directly from ideal lengths and angles for fragments of up to three atoms. It
// returns 1 once coordinates are set and 0 when the fragment does not suit, in which case no point
// has been written.
short dm_embedSmallDBGeom(db_Geom* geom)
{
    if (!geom) ku_err::ku_assertFail("dm_embedSmallDBGeom: nil dbGeom passed!");
    db_Frag* frag = geom->frag();
    const int nAtoms = du_sFragAtom(frag);
    if (nAtoms < 1 || nAtoms > 3) return 0;
    db_Bond* b1 = frag->firstBond();
    if (!b1) {
        *db_f2ConfNodePoint(geom, frag->firstAtom()) = ku_Point(0.0, 0.0, 0.0);
        return 1;
    }
    db_Atom* a1 = b1->atom1();
    db_Atom* a2 = b1->atom2();
    if (!a1 || !a2 || a1 == a2) return 0;
    db_Bond* b2 = frag->nextBond(b1);
    if (!b2) {
        embedTwoAtoms(geom, a1, a2);
        return 1;
    }
    db_Atom* c1 = b2->atom1();
    db_Atom* c2 = b2->atom2();
    db_Atom* y = nullptr;
    // The middle of the chain is the atom both bonds share. For bonds 1-2 and 2-3, y is 2, x is 3
    // from the second bond and z is 1 from the first, so atom 3 ends up at the origin.
    if (a1 == c1 || a1 == c2)
        y = a1;
    else if (a2 == c1 || a2 == c2)
        y = a2;
    if (!y) return 0;
    db_Atom* x = c1 == y ? c2 : c1;
    db_Atom* z = a1 == y ? a2 : a1;
    // Two bonds between the same pair of atoms are no chain.
    if (!x || x == z || x == y) return 0;
    embedThreeAtomChain(geom, x, y, z);
    return 1;
}

// map is indexed by source node and holds target nodes: {2, -1, 0} copies node 0 to 2, skips node
// 1 and copies node 2 to 0. Target nodes that no entry names keep their coordinates.
void dm_copyMappedGeomCoords(db_Geom* source, db_Geom* target, ku_VecT<int>* map, ku_VecT<int>* hydrogenMap)
{
    if (!source || !target) ku_err::ku_assertFail("dm_copyMappedGeomCoords: nil dbGeom passed!");
    if (!map) ku_err::ku_assertFail("dm_copyMappedGeomCoords: nil map passed!");
    db_Frag* from = source->frag();
    db_Frag* to = target->frag();
    const ku_VecT<int>& m = *map;
    for (db_Atom* a = from->firstAtom(); a; a = from->nextAtom(a)) {
        const int k = m.get(db_gxFragNode(a));
        if (k == -1) continue;
        *db_f2ConfNodePoint(target, to->node(k)) = *db_f2ConfNodePoint(source, a);
    }
    // hydrogenMap is optional and, unlike map, is indexed by target node; entries other than -1
    // select the atoms whose hydrogens are placed. This runs after the whole copy so that it sees
    // the new coordinates of all mapped atoms.
    if (!hydrogenMap) return;
    const ku_VecT<int>& hm = *hydrogenMap;
    for (db_Atom* a = to->firstAtom(); a; a = to->nextAtom(a))
        if (hm.get(db_gxFragNode(a)) != -1) dm_calcHPositions(a, target);
}
