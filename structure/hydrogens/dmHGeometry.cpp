// Hydrogens added in a chosen shape, and the single-hydrogen builders behind the
// shapes (see dmHGeometry.h).
#include "dmHGeometry.h"

#include <cmath>
#include <string>

#include "dmIdealGeom.h"
#include "dmValence.h"
#include "dmVector.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTrigonalAngle = 2.0943951023931953;     // 2 pi / 3
constexpr double kTetrahedralAngle = 1.9106332362490186;  // acos(-1/3)
constexpr double kBentAngle = 1.8325957145940461;         // 105 degrees
constexpr double kHalfTetrahedral = 0.9553166181245093;   // atan(sqrt 2)

// Below this length a sum or cross product of unit vectors gives no direction.
constexpr double kTiny = 1e-10;

db_Geom* geomOf(const db_Atom* atom)
{
    db_Frag* frag = atom->frag();
    return frag ? frag->ownGeom() : nullptr;
}

double xhLength(const db_Atom* atom) { return dm_getIdealBondLength(atom->elem(), du_getElem(1), 100); }

// The far atom of a bond of `atom`; a bond that does not touch it is `error`.
db_Atom* farAtom(const db_Bond* bond, const db_Atom* atom, const char* error)
{
    db_Atom* far = db_oOtherAtomBond(bond, atom);
    if (!far) ku_err::ku_assertFail(error);
    return far;
}

// Unit vector from a to b in geom ((0, 0, 0) when they coincide).
void unitFromTo(db_Geom* geom, const db_Atom* a, const db_Atom* b, double out[3])
{
    dm_formUnitVector(db_f2ConfNodePoint(geom, b), db_f2ConfNodePoint(geom, a), out[0], out[1], out[2]);
}

// Adds a hydrogen the standard way; with a geometry it lies at the atom's point
// plus `offset`.
void addHydrogenAt(db_Atom* atom, db_Geom* geom, const double offset[3], db_Atom*& hydrogen, db_Bond*& bond)
{
    dm_addTerminalHydrogen(atom, hydrogen, bond);
    if (!geom) return;
    const ku_Point p = *db_f2ConfNodePoint(geom, atom);
    *db_f2ConfNodePoint(geom, hydrogen) = ku_Point(p.x + offset[0], p.y + offset[1], p.z + offset[2]);
}

// u turned by angle about the axis made from u by its largest component (ties to
// the later one). Only the part of that axis perpendicular to u is used, so the
// result makes exactly `angle` with u; it never vanishes for a unit u, as the
// component the axis keeps is never the largest. A zero u stays zero.
void angularDirection(const double u[3], double angle, double out[3])
{
    const double ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
    double axis[3];
    if (ay < ax) {
        if (az < ax)
            dm_setVector(axis, -u[1], u[0], u[2]);
        else
            dm_setVector(axis, u[0], u[2], -u[1]);
    } else {
        if (az < ay)
            dm_setVector(axis, u[1], -u[0], u[2]);
        else
            dm_setVector(axis, u[2], u[1], -u[0]);
    }
    const double along = dm_dotVector(axis, u);
    for (int k = 0; k < 3; ++k) axis[k] -= along * u[k];
    dm_copyVector(u, out);
    dm_turnVector(angle, axis, out);
}

// The unit part of v perpendicular to the unit vector b, when there is one.
bool perpendicularPart(const double v[3], const double b[3], double out[3])
{
    const double along = dm_dotVector(v, b);
    for (int k = 0; k < 3; ++k) out[k] = v[k] - along * b[k];
    return dm_tNormalizeVector(out, kTiny);
}

// --- steps of the shapes ---------------------------------------------------------------

void terminalStep(db_Atom* atom)
{
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    dm_addTerminalHydrogen(atom, h, hb);
    db_rBondAtomDirection(hb, atom, db_DirSouth);
}

void angularStep(db_Atom* atom, double angle)
{
    db_Bond* first = atom->firstBond();
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    dm_addAngularHydrogen(atom, first, angle, h, hb);
    db_rBondAtomDirection(hb, atom, db_gBondAtomDirection(first, atom) == db_DirSouth ? db_DirNorth : db_DirSouth);
}

void dihedralStep(db_Atom* atom)
{
    db_Bond* first = atom->firstBond();
    db_Bond* second = first ? atom->nextBond(first) : nullptr;
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    dm_addDihedHydrogen(atom, first, kTrigonalAngle, second, kPi, h, hb);
}

void bisectorStep(db_Atom* atom, short both)
{
    db_Atom *h1 = nullptr, *h2 = nullptr;
    db_Bond *b1 = nullptr, *b2 = nullptr;
    dm_addBisectorDihedralHydrogen(atom, h1, b1, h2, b2, both);
}

void tetrahedralStep(db_Atom* atom)
{
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    dm_addTetrahedralHydrogen(atom, h, hb);
}

// The checks every shape makes before it adds anything: the atom, the count, and
// the room - n bonds the rest of the shape is built on. The texts are
// "<name> : null Atom!!\n" and the like.
[[noreturn]] void shapeFail(const char* name, const char* what)
{
    const std::string text = std::string(name) + " : " + what + "!!\n";
    ku_err::ku_assertFail(text.c_str());
}

void checkShape(const db_Atom* atom, int n, int room, const char* name)
{
    if (!atom) shapeFail(name, "null Atom");
    if (n < 0 || n > room) shapeFail(name, "bad hydrogen count");
    if (n > 0 && du_sAtomBond(atom) != room - n) shapeFail(name, "wrong bond count");
}

}  // namespace

// --- single hydrogens ------------------------------------------------------------------

void dm_addAngularHydrogen(db_Atom* atom, db_Bond* bond, double angle, db_Atom*& hydrogen, db_Bond*& hydrogenBond)
{
    if (!atom) ku_err::ku_assertFail("dm_addAngularHydrogen : null Atom!!\n");
    if (!bond) ku_err::ku_assertFail("dm_addAngularHydrogen : null Bond!!\n");
    db_Atom* far = farAtom(bond, atom, "dm_addAngularHydrogen : bond not at the atom!!\n");
    db_Geom* geom = geomOf(atom);
    double offset[3] = {0.0, 0.0, 0.0};
    if (geom) {
        double u[3];
        unitFromTo(geom, atom, far, u);
        angularDirection(u, angle, offset);
        dm_scaleVector(offset, xhLength(atom));
    }
    addHydrogenAt(atom, geom, offset, hydrogen, hydrogenBond);
}

void dm_addDihedHydrogen(db_Atom* atom, db_Bond* bond, double angle, db_Bond* otherBond, double dihedral,
                         db_Atom*& hydrogen, db_Bond*& hydrogenBond)
{
    if (!atom) ku_err::ku_assertFail("dm_addDihedHydrogen: null Atom!!\n");
    if (!bond) ku_err::ku_assertFail("dm_addDihedHydrogen: null Bond!!\n");
    if (!otherBond) ku_err::ku_assertFail("dm_addDihedHydrogen: null otherBond!!\n");
    const char* notAtAtom = "dm_addDihedHydrogen: bond not at the atom!!\n";
    db_Atom* b = farAtom(bond, atom, notAtAtom);
    db_Atom* c = farAtom(otherBond, atom, notAtAtom);

    dm_addAngularHydrogen(atom, bond, angle, hydrogen, hydrogenBond);
    db_Geom* geom = geomOf(atom);
    if (!geom || c == b) return;
    ku_Point* ph = db_f2ConfNodePoint(geom, hydrogen);
    ku_Point* pa = db_f2ConfNodePoint(geom, atom);
    ku_Point* pb = db_f2ConfNodePoint(geom, b);
    const double now = dm_getDihedralAngle360(ph, pa, pb, db_f2ConfNodePoint(geom, c));
    if (now == dm_UNDEFINED_DIHEDRAL) return;
    // A right-handed turn of the hydrogen about atom -> b lowers the dihedral by
    // the angle turned.
    double axis[3], v[3];
    dm_formVector(pb, pa, axis[0], axis[1], axis[2]);
    dm_formVector(ph, pa, v[0], v[1], v[2]);
    dm_turnVector(now - dihedral, axis, v);
    *ph = ku_Point(pa->x + v[0], pa->y + v[1], pa->z + v[2]);
}

void dm_addBisectorDihedralHydrogen(db_Atom* atom, db_Atom*& hydrogen1, db_Bond*& bond1, db_Atom*& hydrogen2,
                                    db_Bond*& bond2, short both)
{
    if (!atom) ku_err::ku_assertFail("dm_addBisectorDihedralHydrogen : null Atom!!\n");
    if (du_sAtomBond(atom) != 2) ku_err::ku_assertFail("dm_addBisectorDihedralHydrogen : wrong bond count!!\n");
    db_Geom* geom = geomOf(atom);
    double first[3] = {0.0, 0.0, 0.0}, second[3] = {0.0, 0.0, 0.0};
    if (geom) {
        db_Bond* b0 = atom->firstBond();
        db_Bond* b1 = atom->nextBond(b0);
        const char* notAtAtom = "dm_addBisectorDihedralHydrogen : bond not at the atom!!\n";
        double w0[3], w1[3];
        // Unit vectors from the neighbours to the atom.
        unitFromTo(geom, farAtom(b0, atom, notAtAtom), atom, w0);
        unitFromTo(geom, farAtom(b1, atom, notAtAtom), atom, w1);

        // The bisector, pointing away from both neighbours; +z for bonds in
        // opposite directions, or a perpendicular of the bonds when +z lies along
        // them.
        double b[3] = {w0[0] + w1[0], w0[1] + w1[1], w0[2] + w1[2]};
        if (!dm_tNormalizeVector(b, kTiny)) {
            dm_setVector(b, 0.0, 0.0, 1.0);
            const double* bondLine = dm_squaredLength(w0) > 0.0 ? w0 : w1;
            if (std::fabs(dm_dotVector(b, bondLine)) > 1e-6) dm_anyPerpendicularUnitVector(bondLine, b);
        }
        // The turning axis lies in the bonds' plane, perpendicular to the bisector;
        // for collinear bonds it is the bond line itself.
        double n[3], axis[3];
        dm_crossVector(w0, w1, n);
        dm_crossVector(n, b, axis);
        if (!dm_tNormalizeVector(axis, kTiny) && !perpendicularPart(w0, b, axis) && !perpendicularPart(w1, b, axis))
            dm_anyPerpendicularUnitVector(b, axis);

        const double length = xhLength(atom);
        for (int k = 0; k < 3; ++k) first[k] = second[k] = length * b[k];
        dm_turnVector(kHalfTetrahedral, axis, first);
        dm_turnVector(-kHalfTetrahedral, axis, second);
    }
    addHydrogenAt(atom, geom, first, hydrogen1, bond1);
    if (both) addHydrogenAt(atom, geom, second, hydrogen2, bond2);
}

// --- shapes -----------------------------------------------------------------------------

void dm_setLinearGeometry(db_Atom* atom, int n)
{
    checkShape(atom, n, 2, "dm_setLinearGeometry");
    if (n == 2) terminalStep(atom);
    if (n >= 1) angularStep(atom, kPi);
}

void dm_setBentGeometry(db_Atom* atom, int n)
{
    checkShape(atom, n, 2, "dm_setBentGeometry");
    if (n == 2) terminalStep(atom);
    if (n >= 1) angularStep(atom, kBentAngle);
}

void dm_setTrigonalGeometry(db_Atom* atom, int n)
{
    checkShape(atom, n, 3, "dm_setTrigonalGeometry");
    if (n == 3) terminalStep(atom);
    if (n >= 2) angularStep(atom, kTrigonalAngle);
    if (n >= 1) dihedralStep(atom);
}

void dm_setPyramidalGeometry(db_Atom* atom, int n)
{
    checkShape(atom, n, 3, "dm_setPyramidalGeometry");
    if (n == 3) terminalStep(atom);
    if (n >= 2) angularStep(atom, kTetrahedralAngle);
    if (n >= 1) bisectorStep(atom, 0);
}

void dm_setTetrahedralGeometry(db_Atom* atom, int n)
{
    checkShape(atom, n, 4, "dm_setTetrahedralGeometry");
    if (n == 4) terminalStep(atom);
    if (n >= 3) angularStep(atom, kTetrahedralAngle);
    if (n >= 2) bisectorStep(atom, 1);
    if (n == 1) tetrahedralStep(atom);
}

void dm_setSquareGeometry(db_Atom* atom, int)
{
    if (!atom) ku_err::ku_assertFail("dm_setSquareGeometry : null Atom!!\n");
}

void dm_setTrigBiPyramidGeometry(db_Atom* atom, int)
{
    if (!atom) ku_err::ku_assertFail("dm_setTrigBiPyramidGeometry : null Atom!!\n");
}

void dm_setSquarePyramidGeometry(db_Atom* atom, int)
{
    if (!atom) ku_err::ku_assertFail("dm_setSquarePyramidGeometry : null Atom!!\n");
}

void dm_setOctahedralGeometry(db_Atom* atom, int)
{
    if (!atom) ku_err::ku_assertFail("dm_setOctahedralGeometry : null Atom!!\n");
}
