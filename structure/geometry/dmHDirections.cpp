// Hydrogen and lone-pair directions by point group, and the re-placing of
// explicit hydrogens at their ideal positions (see dmHDirections.h).
//
// Everything works on fixed-size local arrays (6 directions, 6 positions, 3 x 3
// matrices): this runs for every atom of every new conformer, so nothing here
// allocates.
#include "dmHDirections.h"

#include <climits>
#include <cmath>
#include <string>

#include "dmIdealGeom.h"
#include "dmVector.h"
#include "dmconf.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuRand.h"

namespace {

constexpr int kMaxVec = dm_MAX_SUBSTITUENT_VECTORS;
constexpr double kPi = 3.14159265358979323846;
// Below this squared length a sum or product gives no direction; the primitives
// then fall back to another construction.
constexpr double kFallback2 = 0.001;
// Two unit vectors are parallel (or antiparallel) when ||u.v| - 1| is at most this
// (0.001 as a single-precision number).
constexpr double kParallelTol = 0.0010000000474974513;
// Points closer than 0.1 (squared 0.01) count as coincident.
constexpr double kCoincident2 = 0.01;
// Vectors of this length or shorter have no direction.
constexpr double kZeroLength = 1e-10;
// A rotation axis of this squared length or less is unusable.
constexpr double kZeroAxis2 = 1e-20;
// An earlier candidate of the best-orthogonal search keeps its place unless a later
// one is better by more than this.
constexpr double kBetterBy = 1e-10;

[[noreturn]] void badNVec() { ku_err::ku_assertFail("dm: bad value for nVec!"); }

// --- vector primitives -------------------------------------------------------------------

bool unitVectorsParallel(const double* u, const double* v)
{
    return std::fabs(std::fabs(dm_dotVector(u, v)) - 1.0) <= kParallelTol;
}

// Turns v by the angle (c, s) about axis; an unusable axis leaves v alone.
void rotateAbout(const double* axis, double c, double s, double* v)
{
    if (dm_squaredLength(axis) <= kZeroAxis2) return;
    double a[3], M[3][3];
    dm_copyVector(axis, a);
    dm_getRotationMatrix(a, c, s, M);
    dm_transformVector(M, v);
}

// A unit vector perpendicular to v, in the plane of v and a random draw, on the
// draw's side. Every direction is perpendicular to the zero vector: then the draw
// itself is the answer.
void randomPerpendicularUnitVector(const double* v, double* out)
{
    double a[3];
    dm_copyVector(v, a);
    const double length = std::sqrt(dm_squaredLength(a));
    double r[3];
    if (length <= kZeroLength) {
        ku_computeRandomVector(r, 1.0);
        dm_copyVector(r, out);
        return;
    }
    dm_scaleVector(a, 1.0 / length);
    do {
        ku_computeRandomVector(r, 1.0);
    } while (unitVectorsParallel(a, r));
    double axis[3];
    dm_crossVector(a, r, axis);
    const double turn = kPi / 2.0 - ku_vecAngle3(a, r);
    rotateAbout(axis, std::cos(turn), std::sin(turn), r);
    dm_normalizeNonZeroVector(r);
    dm_copyVector(r, out);
}

// u x v normalised; a random perpendicular to u when the product vanishes.
void crossUnitVector(const double* u, const double* v, double* out)
{
    double t[3];
    dm_crossVector(u, v, t);
    if (dm_squaredLength(t) < kFallback2) {
        randomPerpendicularUnitVector(u, out);
        return;
    }
    dm_normalizeNonZeroVector(t);
    dm_copyVector(t, out);
}

// a x b, else a x c, else the cross unit vector of (b, c).
void crossUnitVectorOf3(const double* a, const double* b, const double* c, double* out)
{
    double t[3];
    dm_crossVector(a, b, t);
    if (dm_squaredLength(t) >= kFallback2) {
        dm_normalizeNonZeroVector(t);
        dm_copyVector(t, out);
        return;
    }
    dm_crossVector(a, c, t);
    if (dm_squaredLength(t) >= kFallback2) {
        dm_normalizeNonZeroVector(t);
        dm_copyVector(t, out);
        return;
    }
    crossUnitVector(b, c, out);
}

// (u + v) / 2 normalised; the cross unit vector of (u, v) when the sum vanishes.
void bisectorUnitVector(const double* u, const double* v, double* out)
{
    double t[3] = {(u[0] + v[0]) * 0.5, (u[1] + v[1]) * 0.5, (u[2] + v[2]) * 0.5};
    if (dm_squaredLength(t) < kFallback2) {
        crossUnitVector(u, v, out);
        return;
    }
    dm_normalizeNonZeroVector(t);
    dm_copyVector(t, out);
}

void meanUnitVectorOf3(const double* a, const double* b, const double* c, double* out)
{
    const double third = 0.3333333333333333;
    double t[3] = {(a[0] + b[0] + c[0]) * third, (a[1] + b[1] + c[1]) * third, (a[2] + b[2] + c[2]) * third};
    if (dm_squaredLength(t) < kFallback2) {
        crossUnitVectorOf3(a, b, c, out);
        return;
    }
    dm_normalizeNonZeroVector(t);
    dm_copyVector(t, out);
}

void meanUnitVector(double (*vec)[3], int n, double* out)
{
    double t[3] = {0.0, 0.0, 0.0};
    for (int i = 0; i < n; ++i)
        for (int k = 0; k < 3; ++k) t[k] += vec[i][k];
    dm_scaleVector(t, 1.0 / n);
    if (dm_squaredLength(t) < kFallback2) {
        dm_generateBestOrthogonalUnitVector(vec, n, out);
        return;
    }
    dm_normalizeNonZeroVector(t);
    dm_copyVector(t, out);
}

// Smallest angle between d and any of the n directions (2 pi when n is 0).
double smallestAngle(const double* d, double (*vec)[3], int n)
{
    double m = 2.0 * kPi;
    for (int k = 0; k < n; ++k) {
        const double a = ku_vecAngle3(d, vec[k]);
        if (a < m) m = a;
    }
    return m;
}

// --- per-point-group steps ------------------------------------------------------------------

// Appends d to the list (the caller has checked the room).
inline void append(int& nVec, double (*vec)[3], const double* d)
{
    if (nVec < 0 || nVec >= kMaxVec) ku_err::ku_assertFail("dm: vector array overflow!");
    dm_copyVector(d, vec[nVec]);
    ++nVec;
}

void firstDirection(int& nVec, double (*vec)[3])
{
    if (nVec != 0) badNVec();
    const double x[3] = {1.0, 0.0, 0.0};
    append(nVec, vec, x);
}

// Third direction of an octahedral centre from two.
void makeOhUnitVectorsFrom2Substituents(int& nVec, double (*vec)[3])
{
    if (nVec != 2) badNVec();
    double d[3];
    const double a = ku_vecAngle3(vec[0], vec[1]);
    if (a >= 1.5707963266948965) {
        crossUnitVector(vec[0], vec[1], d);
    } else {
        bisectorUnitVector(vec[0], vec[1], d);
        dm_scaleVector(d, -1.0);
        double axis[3];
        dm_crossVector(vec[0], vec[1], axis);
        // Two substituents along one line span no plane: any perpendicular of the
        // first serves as the axis.
        if (dm_squaredLength(axis) <= kZeroAxis2) randomPerpendicularUnitVector(vec[0], axis);
        const double c = std::cos((2.0 * kPi - a) / 6.0);
        rotateAbout(axis, c, dm_sinFromCos(c), d);
    }
    append(nVec, vec, d);
}

// Fifth or sixth direction of an octahedral centre.
void makeOhUnitVectorsFrom4Or5Substituents(int& nVec, double (*vec)[3])
{
    if (nVec != 4 && nVec != 5) badNVec();
    double candidate[3] = {0.0, 0.0, 0.0};
    double m = -1.0;
    if (nVec == 5) {
        meanUnitVector(vec, 5, candidate);
        dm_scaleVector(candidate, -1.0);
        m = smallestAngle(candidate, vec, 5);
    }
    double t[3];
    const double bo = dm_generateBestOrthogonalUnitVector(vec, nVec, t);
    append(nVec, vec, m + kBetterBy < bo ? t : candidate);
}

void bestOrthogonalStep(int& nVec, double (*vec)[3])
{
    double t[3];
    dm_generateBestOrthogonalUnitVector(vec, nVec, t);
    append(nVec, vec, t);
}

// Number of sites of the point groups that can be placed; 0 for the others.
int siteSteps(dm_SymmetryGroupType sym)
{
    switch (sym) {
    case dm_SymDlh: return 2;
    case dm_SymD3h: return 5;
    case dm_SymTd: return 4;
    case dm_SymOh: return 6;
    default: return 0;
    }
}

// Bond capacity of a crude point group (d3h counts its three planar sites); 0 for a
// group that cannot be placed.
int bondSites(dm_SymmetryGroupType sym)
{
    switch (sym) {
    case dm_SymDlh: return 2;
    case dm_SymD3h: return 3;
    case dm_SymTd: return 4;
    case dm_SymOh: return 6;
    default: return 0;
    }
}

void buildStep(dm_SymmetryGroupType sym, int step, int& nVec, double (*vec)[3], double* ref, int period)
{
    if (step == 0) {
        firstDirection(nVec, vec);
        return;
    }
    switch (sym) {
    case dm_SymDlh:
        dm_placeSecondVectorWrtBondAndDihedralAngle(-1.0, 0.0, nVec, vec, ref, -1);
        return;
    case dm_SymD3h:
        if (step == 1)
            dm_placeSecondVectorWrtBondAndDihedralAngle(-0.5, 0.8660254037844387, nVec, vec, ref, period);
        else if (step == 2)
            dm_makeD3UnitVectorsFrom2Substituents(nVec, vec);
        else
            bestOrthogonalStep(nVec, vec);
        return;
    case dm_SymTd:
        if (step == 1)
            dm_placeSecondVectorWrtBondAndDihedralAngle(-0.3333333333333333, 0.9428090415820634, nVec, vec, ref, period);
        else if (step == 2)
            dm_makeTdUnitVectorsFrom2Substituents(nVec, vec);
        else
            dm_makeTdUnitVectorsFrom3Substituents(nVec, vec);
        return;
    case dm_SymOh:
        if (step == 1)
            dm_placeSecondVectorWrtBondAndDihedralAngle(0.0, 1.0, nVec, vec, ref, period);
        else if (step == 2)
            makeOhUnitVectorsFrom2Substituents(nVec, vec);
        else if (step == 3)
            bestOrthogonalStep(nVec, vec);
        else
            makeOhUnitVectorsFrom4Or5Substituents(nVec, vec);
        return;
    default: return;
    }
}

// --- substituent vectors of an atom -----------------------------------------------------------

int atomicNumberOf(const db_Atom* atom) { return atom->elem() ? atom->elem()->atomicNumber() : 0; }

// d = to - from; false when the points are coincident or not finite.
bool difference(const ku_Point* to, const ku_Point* from, double* d)
{
    dm_setVector(d, to->x - from->x, to->y - from->y, to->z - from->z);
    const double l2 = dm_squaredLength(d);
    return l2 >= kCoincident2 && std::isfinite(l2);
}

// The arguments of the two halves; ref, refVec and period start as "no reference".
void startSubstituentVectors(db_Node* node, db_Geom* geom, double (*vec)[3], double* refVec, const char* name,
                             int& nVec, db_Node*& ref, int& period)
{
    if (!node) ku_err::ku_assertFail((std::string(name) + ": nil node passed!").c_str());
    if (!geom) ku_err::ku_assertFail((std::string(name) + ": nil dbGeom passed!").c_str());
    if (!vec || !refVec) ku_err::ku_assertFail((std::string(name) + ": nil vector array passed!").c_str());
    nVec = 0;
    ref = nullptr;
    period = -1;
    dm_setVector(refVec, 0.0, 0.0, 0.0);
}

}  // namespace

short dm_computeAtomSubstituentUnitVectors(db_Atom* atom, db_Geom* geom, double (*vec)[3], int& nVec,
                                           dm_SymmetryGroupType& sym, double& length, db_Node*& ref, double* refVec,
                                           int& period)
{
    startSubstituentVectors(atom, geom, vec, refVec, "dm_computeAtomSubstituentUnitVectors", nVec, ref, period);
    const ku_Point* p0 = db_f2ConfNodePoint(geom, atom);
    if (!dm_tFiniteVector(p0->x, p0->y, p0->z)) return 0;

    const int nBonds = du_sAtomBond(atom);
    const dm_SymmetryGroupType crude = dm_calcCrudeAtomSymmetry(atom);
    // A point group that cannot be placed and more bonds than any group holds: no
    // group to map it to, so the atom is not handled.
    if (siteSteps(crude) == 0 && nBonds > kMaxVec) return 0;
    sym = dm_tidyDBGeomVornsCrudeAtomSymmetry(crude, nBonds);
    length = dm_getIdealBondLength(atom->elem(), du_getElem(db_ElemH), 100);

    db_Atom* refSub = nullptr;
    db_Bond* refBond = nullptr;
    int most = 1;
    double d[3];
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (!n || du_tAtomIsHydrogen(n)) continue;
        if (nVec >= kMaxVec) return 0;  // a seventh heavy neighbour: no room
        if (!difference(db_f2ConfNodePoint(geom, n), p0, d)) return 0;
        dm_normalizeNonZeroVector(d);
        dm_copyVector(d, vec[nVec++]);
        const int nb = du_sAtomBond(n);
        if (nb > most) {
            refSub = n;
            refBond = b;
            most = nb;
        }
    }
    if (!refSub) return 1;
    ref = refSub;

    const ku_Point* pr = db_f2ConfNodePoint(geom, refSub);
    double a[3] = {pr->x - p0->x, pr->y - p0->y, pr->z - p0->z};
    dm_normalizeVector(a);

    db_Atom* y = nullptr;
    int best = 0;
    for (db_Bond* b = refSub->firstBond(); b; b = refSub->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, refSub);
        if (!n || n == atom) continue;
        if (!difference(db_f2ConfNodePoint(geom, n), pr, d)) return 0;
        dm_normalizeNonZeroVector(d);
        // Atoms on the line of the centre-ref bond define no dihedral.
        if (std::fabs(dm_dotVector(a, d)) < 0.99 && atomicNumberOf(n) > best) {
            y = n;
            best = atomicNumberOf(n);
        }
    }
    if (!y) return 1;

    const ku_Point* py = db_f2ConfNodePoint(geom, y);
    dm_setVector(refVec, py->x - pr->x, py->y - pr->y, py->z - pr->z);
    dm_normalizeVector(refVec);
    double angle = 0.0;
    dm_getIdealTorsionAngle(refBond, period, angle);
    return 1;
}

// The atom's steps over the query bonds, with hydrogens, bond counts, atomic
// numbers and torsion periods from the query attributes. A far end that is not a
// query atom counts as a heavy substituent but serves neither as reference
// substituent nor as reference atom.
short dm_computeQAtomSubstituentUnitVectors(db_QAtom* qatom, db_Geom* geom, double (*vec)[3], int& nVec,
                                            dm_SymmetryGroupType& sym, double& length, db_Node*& ref, double* refVec,
                                            int& period)
{
    startSubstituentVectors(qatom, geom, vec, refVec, "dm_computeQAtomSubstituentUnitVectors", nVec, ref, period);
    length = 1.0;
    const ku_Point* p0 = db_f2ConfNodePoint(geom, qatom);
    if (!dm_tFiniteVector(p0->x, p0->y, p0->z)) return 0;

    const int nBonds = dq_sQAtomQBond(qatom);
    const dm_SymmetryGroupType crude = dm_calcCrudeQAtomSymmetry(qatom);
    if (siteSteps(crude) == 0 && nBonds > kMaxVec) return 0;
    sym = dm_tidyDBGeomVornsCrudeAtomSymmetry(crude, nBonds);

    db_QAtom* refSub = nullptr;
    db_QBond* refBond = nullptr;
    int most = 1;
    double d[3];
    for (db_Edge* e = qatom->firstEdge(); e; e = qatom->nextEdge(e)) {
        db_QBond* qbond = db_vEdgeQBond(e);
        if (!qbond) continue;
        db_Node* n = qbond->otherEdgeOwner(qatom);
        if (!n) continue;
        db_QAtom* qn = db_vNodeQAtom(n);
        if (qn && dq_tQAtomIsHydrogen(qn)) continue;
        if (nVec >= kMaxVec) return 0;  // a seventh heavy neighbour: no room
        if (!difference(db_f2ConfNodePoint(geom, n), p0, d)) return 0;
        dm_normalizeNonZeroVector(d);
        dm_copyVector(d, vec[nVec++]);
        if (!qn) continue;
        const int nb = dq_sQAtomQBond(qn);
        if (nb > most) {
            refSub = qn;
            refBond = qbond;
            most = nb;
        }
    }
    if (!refSub) return 1;
    ref = refSub;

    const ku_Point* pr = db_f2ConfNodePoint(geom, refSub);
    double a[3] = {pr->x - p0->x, pr->y - p0->y, pr->z - p0->z};
    dm_normalizeVector(a);

    db_Node* y = nullptr;
    int best = -1;
    for (db_Edge* e = refSub->firstEdge(); e; e = refSub->nextEdge(e)) {
        db_QBond* qbond = db_vEdgeQBond(e);
        if (!qbond) continue;
        db_Node* n = qbond->otherEdgeOwner(refSub);
        if (!n || n == qatom) continue;
        if (!difference(db_f2ConfNodePoint(geom, n), pr, d)) return 0;
        dm_normalizeNonZeroVector(d);
        const db_QAtom* qn = db_vNodeQAtom(n);
        if (!qn) continue;
        const int z = dq_computeQAtomAtomicNumber(qn);
        if (std::fabs(dm_dotVector(a, d)) < 0.99 && z > best) {
            y = n;
            best = z;
        }
    }
    if (!y) return 1;

    const ku_Point* py = db_f2ConfNodePoint(geom, y);
    dm_setVector(refVec, py->x - pr->x, py->y - pr->y, py->z - pr->z);
    dm_normalizeVector(refVec);
    dq_getIdealTorsionAngle(refBond, period);
    return 1;
}

namespace {

const ku_msg& hydrogenChannel()
{
    static const ku_msg channel(4, 15);
    return channel;
}

}  // namespace

// --- exported primitives ------------------------------------------------------------------

double dm_sinFromCos(double c)
{
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return std::sqrt(1.0 - c * c);
}

void dm_getRotationMatrix(double* axis, double c, double s, double (*M)[3])
{
    if (!axis || !M) ku_err::ku_assertFail("dm_getRotationMatrix: nil array passed!");
    const double length = std::sqrt(dm_squaredLength(axis));
    if (!(length > kZeroLength)) ku_err::ku_assertFail("dm: vector has zero length!");
    dm_scaleVector(axis, 1.0 / length);
    const double x = axis[0], y = axis[1], z = axis[2];
    const double t = 1.0 - c;
    M[0][0] = t * x * x + c;
    M[1][1] = t * y * y + c;
    M[2][2] = t * z * z + c;
    M[0][1] = t * x * y + z * s;
    M[1][0] = t * x * y - z * s;
    M[0][2] = t * x * z - y * s;
    M[2][0] = t * x * z + y * s;
    M[1][2] = t * y * z + x * s;
    M[2][1] = t * y * z - x * s;
}

void dm_transformVector(double (*M)[3], double& x, double& y, double& z)
{
    const double nx = x * M[0][0] + y * M[1][0] + z * M[2][0];
    const double ny = x * M[0][1] + y * M[1][1] + z * M[2][1];
    const double nz = x * M[0][2] + y * M[1][2] + z * M[2][2];
    x = nx;
    y = ny;
    z = nz;
}

void dm_transformVector(double (*M)[3], double* v) { dm_transformVector(M, v[0], v[1], v[2]); }

double dm_generateBestOrthogonalUnitVector(double (*vec)[3], int n, double* out)
{
    if (n < 2) ku_err::ku_assertFail("dm_generateBestOrthogonalUnitVector: < 2 vectors\n");
    double best = -1.0;
    double c[3];
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            dm_crossVector(vec[i], vec[j], c);
            if (dm_squaredLength(c) < kFallback2)
                randomPerpendicularUnitVector(vec[i], c);
            else
                dm_normalizeNonZeroVector(c);
            for (int sign = 0; sign < 2; ++sign) {
                if (sign) dm_scaleVector(c, -1.0);
                const double m = smallestAngle(c, vec, n);
                if (best + kBetterBy < m) {
                    best = m;
                    dm_copyVector(c, out);
                }
            }
        }
    }
    return best;
}

dm_SymmetryGroupType dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymmetryGroupType sym, int nBonds)
{
    if (siteSteps(sym) != 0) return sym;
    switch (nBonds) {
    case 0:
    case 1:
    case 2: return dm_SymDlh;
    case 3: return dm_SymD3h;
    case 4: return dm_SymTd;
    case 5:
    case 6: return dm_SymOh;
    default: ku_errFail("dm_tidyDBGeomVornsCrudeAtomSymmetry: Bad map symmetry!");
    }
}

// --- direction makers -----------------------------------------------------------------------

void dm_placeSecondVectorWrtBondAndDihedralAngle(double cosAngle, double sinAngle, int& nVec, double (*vec)[3],
                                                 double* ref, int period)
{
    if (!vec) ku_err::ku_assertFail("dm_placeSecondVectorWrtBondAndDihedralAngle: nil vector array passed!");
    if (nVec != 1) badNVec();
    double w[3], axis[3];
    dm_copyVector(vec[0], w);
    bool usable = false;
    if (period >= 1 && ref) {
        dm_crossVector(vec[0], ref, axis);
        usable = dm_squaredLength(axis) > 1e-10;
    }
    if (!usable) {
        period = -1;
        // A random plane through vec[0].
        double u[3];
        dm_copyVector(vec[0], u);
        dm_normalizeVector(u);
        double r[3];
        do {
            ku_computeRandomVector(r, 1.0);
        } while (unitVectorsParallel(u, r));
        dm_crossVector(r, vec[0], axis);
    }
    rotateAbout(axis, cosAngle, sinAngle, w);
    if (period > 0) {
        double c = -1.0, s = 0.0;
        if (period == 6) {
            c = -0.8660254037844387;
            s = 0.5;
        } else if (period > 6) {
            const double turn = (period % 2 == 0 ? 2.0 : 1.0) * kPi / period;
            c = std::cos(turn);
            s = std::sin(turn);
        }
        rotateAbout(vec[0], c, s, w);
    }
    dm_copyVector(w, vec[1]);
    nVec = 2;
}

void dm_placeSecondVectorWrtBondAndDihedralAngle(double angle, int& nVec, double (*vec)[3], double* ref, int period)
{
    dm_placeSecondVectorWrtBondAndDihedralAngle(std::cos(angle), std::sin(angle), nVec, vec, ref, period);
}

void dm_makeTdUnitVectorsFrom3Substituents(int& nVec, double (*vec)[3])
{
    if (!vec) ku_err::ku_assertFail("dm_makeTdUnitVectorsFrom3Substituents: nil vector array passed!");
    if (nVec != 3) badNVec();
    double d[3];
    meanUnitVectorOf3(vec[0], vec[1], vec[2], d);
    dm_scaleVector(d, -1.0);
    append(nVec, vec, d);
}

void dm_makeTdUnitVectorsFrom2Substituents(int& nVec, double (*vec)[3])
{
    if (!vec) ku_err::ku_assertFail("dm_makeTdUnitVectorsFrom2Substituents: nil vector array passed!");
    if (nVec != 2) badNVec();
    double b[3], n[3];
    bisectorUnitVector(vec[0], vec[1], b);
    crossUnitVector(vec[0], vec[1], n);
    double d[3];
    for (int k = 0; k < 3; ++k) d[k] = 0.816496580927726 * n[k] - 0.5773502691896257 * b[k];
    // n and b are unit and perpendicular but for the fallbacks of degenerate
    // substituents; should they cancel, the normal alone is the direction.
    if (dm_squaredLength(d) <= kZeroLength * kZeroLength)
        dm_copyVector(n, d);
    else
        dm_normalizeNonZeroVector(d);
    append(nVec, vec, d);
}

void dm_makeD3UnitVectorsFrom2Substituents(int& nVec, double (*vec)[3])
{
    if (!vec) ku_err::ku_assertFail("dm_makeD3UnitVectorsFrom2Substituents: nil vector array passed!");
    if (nVec != 2) badNVec();
    double d[3];
    bisectorUnitVector(vec[0], vec[1], d);
    dm_scaleVector(d, -1.0);
    append(nVec, vec, d);
}

// --- point-group construction ------------------------------------------------------------------

void dm_calcHPositions(dm_SymmetryGroupType sym, double length, int& nVec, double (*vec)[3], double* ref, int period,
                       int maxH, int& nH, double (*out)[3])
{
    nH = 0;
    if (maxH <= 0) return;
    const int steps = siteSteps(sym);
    if (steps == 0) {
        hydrogenChannel().ku_sendMsg("BadSymmetryForCalcHPositions", true);
        return;
    }
    if (!vec || !out) ku_err::ku_assertFail("dm_calcHPositions: nil vector array passed!");
    if (nVec < 0) badNVec();
    for (int step = nVec; step < steps; ++step) {
        if (nH >= kMaxVec) ku_err::ku_assertFail("dm: nHyd overflow!");
        buildStep(sym, step, nVec, vec, ref, period);
        const double* d = vec[nVec - 1];
        dm_setVector(out[nH], length * d[0], length * d[1], length * d[2]);
        if (++nH >= maxH) break;
    }
}

short dm_computeSubstituentUnitVectors(db_Node* node, db_Geom* geom, double (*vec)[3], int& nVec, short hydrogensOnly,
                                       int& count, dm_SymmetryGroupType& sym, double& length, db_Node*& ref,
                                       double* refVec, int& period)
{
    db_Atom* atom = db_vNodeAtom(node);
    db_QAtom* qatom = atom ? nullptr : db_vNodeQAtom(node);
    if (!atom && !qatom) ku_err::ku_assertFail("dm: unrecognised node type!");
    if (!geom) ku_err::ku_assertFail("dm_computeSubstituentUnitVectors: nil dbGeom passed!");
    if (!vec || !refVec) ku_err::ku_assertFail("dm_computeSubstituentUnitVectors: nil vector array passed!");
    if (qatom) {
        // Every free site of a query atom, as unit directions.
        if (!dm_computeQAtomSubstituentUnitVectors(qatom, geom, vec, nVec, sym, length, ref, refVec, period)) return 0;
        count = INT_MAX;
        return 1;
    }
    if (!dm_computeAtomSubstituentUnitVectors(atom, geom, vec, nVec, sym, length, ref, refVec, period)) return 0;

    count = dm_sAtomMissingHydrogens(atom) + dm_countAttachedElemType(atom, db_ElemH);
    if (count < 0) count = 0;
    if (!hydrogensOnly) {
        count += dm_sAtomElectronSites(atom);
        length = 1.0;
    }
    return 1;
}

void dm_calcHPositions(db_Node* node, db_Geom* geom, int& nH, double (*out)[3], short hydrogensOnly)
{
    nH = 0;
    if (!out) ku_err::ku_assertFail("dm_calcHPositions: nil vector array passed!");
    double vec[kMaxVec][3];
    double refVec[3];
    int nVec = 0, count = INT_MAX, period = -1;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0.0;
    db_Node* ref = nullptr;
    if (!dm_computeSubstituentUnitVectors(node, geom, vec, nVec, hydrogensOnly, count, sym, length, ref, refVec, period))
        return;
    dm_calcHPositions(sym, length, nVec, vec, refVec, period, count, nH, out);
}

void dm_calcHPositions(db_Atom* atom, db_Geom* geom)
{
    if (!atom) ku_err::ku_assertFail("dm_calcHPositions: nil dbAtom passed!");
    if (!geom) ku_err::ku_assertFail("dm_calcHPositions: nil dbGeom passed!");
    if (du_tAtomIsHydrogen(atom)) return;

    double vec[kMaxVec][3];
    double refVec[3];
    int nVec = 0, count = INT_MAX, period = -1;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0.0;
    db_Node* ref = nullptr;
    if (!dm_computeSubstituentUnitVectors(atom, geom, vec, nVec, 1, count, sym, length, ref, refVec, period)) {
        // Nothing can be placed: the hydrogens stay where they are.
        if (dm_sAtomBoundHydrogen(atom) > 0)
            hydrogenChannel().ku_sendMsg("NoSubstituentVectorsForCalcHPositions", true) << db_gxFragNode(atom) + 1;
        return;
    }
    double pos[kMaxVec][3];
    int n = 0;
    dm_calcHPositions(sym, length, nVec, vec, refVec, period, count, n, pos);

    // Hydrogens beyond the positions (all of them when there is none) stay where
    // they are and are reported.
    const ku_Point p = *db_f2ConfNodePoint(geom, atom);
    int k = 0, explicitH = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* h = db_oOtherAtomBond(b, atom);
        if (!h || !du_tAtomIsHydrogen(h)) continue;
        ++explicitH;
        if (k >= n) continue;  // more hydrogens than positions: this one stays
        const double x = p.x + pos[k][0], y = p.y + pos[k][1], z = p.z + pos[k][2];
        ++k;
        if (dm_tFiniteVector(x, y, z)) *db_f2ConfNodePoint(geom, h) = ku_Point(x, y, z);
    }
    if (explicitH > n)
        hydrogenChannel().ku_sendMsg("TooManyHydrogensForCalcHPositions", true)
            << db_gxFragNode(atom) + 1 << explicitH << n;
}

void dm_tidyDBGeomVorns(db_Geom* geom)
{
    if (!geom) ku_err::ku_assertFail("dm_tidyDBGeomVorns: nil dbGeom passed!");
    db_Frag* frag = geom->frag();
    if (!frag) ku_err::ku_assertFail("dm_tidyDBGeomVorns: dbGeom of no dbFrag passed!");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) dm_calcHPositions(a, geom);
}

void dm_tidyDBGeomVorns(db_Geom* geom, db_UBit bit)
{
    if (!geom) ku_err::ku_assertFail("dm_tidyDBGeomVorns: nil dbGeom passed!");
    db_Frag* frag = geom->frag();
    if (!frag) ku_err::ku_assertFail("dm_tidyDBGeomVorns: dbGeom of no dbFrag passed!");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!a->isBitSet(bit)) continue;
        bool all = true;
        for (db_Bond* b = a->firstBond(); b && all; b = a->nextBond(b)) {
            db_Node* n = b->otherEdgeOwner(a);
            all = n && n->isBitSet(bit);
        }
        if (all) dm_calcHPositions(a, geom);
    }
}

// --- tests of a fragment's point groups ----------------------------------------------------------

short dm_doIRecognisedThisSymmetry(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_doIRecognisedThisSymmetry: nil dbAtom passed!");
    const int nBonds = du_sAtomBond(atom);
    if (nBonds < 2) return 1;
    const int sites = bondSites(dm_calcCrudeAtomSymmetry(atom));
    return sites > 0 && nBonds <= sites ? 1 : 0;
}

short dm_tidyDBGeomVornsCanIMapSymmetries(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tidyDBGeomVornsCanIMapSymmetries: nil dbFrag passed!");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (du_sAtomBond(a) > kMaxVec) return 0;
    return 1;
}

short dm_tidyDBGeomVornsWillIMapSymmetries(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tidyDBGeomVornsWillIMapSymmetries: nil dbFrag passed!");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        const int nBonds = du_sAtomBond(a);
        if (nBonds <= 1) continue;
        const int sites = bondSites(dm_calcCrudeAtomSymmetry(a));
        if (sites == 0 || nBonds > sites) return 1;
    }
    return 0;
}

short dm_tCleanDMAtom(db_Atom* atom, db_UBit bit)
{
    if (!atom) ku_err::ku_assertFail("dm_tCleanDMAtom: nil dbAtom passed!");
    if (!atom->isBitSet(bit) || !dm_tAtomIsThisElem(atom, db_ElemH)) return 0;
    db_Bond* first = atom->firstBond();
    db_Atom* x = first ? db_oOtherAtomBond(first, atom) : nullptr;
    if (!x) return 0;
    if (dm_sAtomBoundHydrogen(x) != 1) return 1;
    if (x->elem() && x->elem()->type() == db_ElemC && dm_calcCrudeAtomSymmetry(x) == dm_SymTd) return 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b))
        if (db_gBondKind(b) == 2) return 0;
    return 1;
}
