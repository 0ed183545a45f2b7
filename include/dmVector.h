// Small vector operations over kernel points and arrays of three doubles, and the
// lists of atoms that move when a bond is rotated or stretched or an angle bent.
//
// No operation divides by a zero length: a zero difference vector normalises to
// (0, 0, 0), and a dihedral angle that is not defined (three collinear points,
// or coincident ones) is dm_UNDEFINED_DIHEDRAL.
#ifndef DM_VECTOR_H
#define DM_VECTOR_H

#include <cmath>

#include "zym/db/db.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

// The value of a dihedral angle that is not defined (radians are never this large).
constexpr double dm_UNDEFINED_DIHEDRAL = 999.0;

// (x, y, z) = a - b. Null points, and a and b being the same object, are
// assertions; two distinct points at the same place give (0, 0, 0).
void dm_formVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z);

// The vector a - b scaled to unit length, its length in `length`. Lengths of 1e-10
// or less are scaled by 1 / 1e-10, so coincident points give (0, 0, 0) and length 0.
void dm_formUnitVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z, double& length);
void dm_formUnitVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z);

// The signed dihedral angle a-b-c-d in radians, in [-pi, pi] (IUPAC sign; a planar
// trans arrangement gives -pi, a planar cis one 0). dm_UNDEFINED_DIHEDRAL when
// a, b, c or b, c, d are collinear (or coincident).
double dm_getDihedralAngle360(ku_Point* a, ku_Point* b, ku_Point* c, ku_Point* d);

// Divides v in place by its length, or by 1e-10 when the length is 1e-10 or less
// (a zero vector stays zero).
void dm_normalizeVector(double v[3]);

// out = b - a.
void dm_vectorDifference(const double a[3], const double b[3], double out[3]);

// sqrt(x^2 + y^2 + z^2).
double dmi_vectorLength(double x, double y, double z);

// --- arrays of three doubles -----------------------------------------------------
//
// Inline: the hydrogen and lone-pair placement runs them for every atom of every
// new conformer. No argument is checked.

inline void dm_setVector(double v[3], double x, double y, double z)
{
    v[0] = x;
    v[1] = y;
    v[2] = z;
}
inline void dm_copyVector(const double a[3], double out[3]) { dm_setVector(out, a[0], a[1], a[2]); }
inline double dm_dotVector(const double a[3], const double b[3]) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
inline double dm_squaredLength(const double v[3]) { return dm_dotVector(v, v); }
// out = a x b; out may be a or b.
inline void dm_crossVector(const double a[3], const double b[3], double out[3])
{
    const double x = a[1] * b[2] - a[2] * b[1];
    const double y = a[2] * b[0] - a[0] * b[2];
    const double z = a[0] * b[1] - a[1] * b[0];
    dm_setVector(out, x, y, z);
}
inline void dm_scaleVector(double v[3], double s)
{
    v[0] *= s;
    v[1] *= s;
    v[2] *= s;
}
// Scales v to unit length; the caller guarantees a length well above zero.
inline void dm_normalizeNonZeroVector(double v[3]) { dm_scaleVector(v, 1.0 / std::sqrt(dm_squaredLength(v))); }
// Scales v to unit length when it is longer than `tiny` and answers true; answers
// false and leaves v alone otherwise (and for a length that is not a number).
inline bool dm_tNormalizeVector(double v[3], double tiny)
{
    const double length = std::sqrt(dm_squaredLength(v));
    if (!(length > tiny)) return false;
    dm_scaleVector(v, 1.0 / length);
    return true;
}
inline bool dm_tFiniteVector(double x, double y, double z)
{
    return std::isfinite(x) && std::isfinite(y) && std::isfinite(z);
}

// A unit vector perpendicular to u: u crossed with the coordinate axis it is least
// aligned with; (0, 0, 1) for a zero vector. The same u always gives the same
// answer.
void dm_anyPerpendicularUnitVector(const double u[3], double out[3]);

// Turns v in place by `angle` (radians) right-handedly about `axis` (of any
// length) with the kernel's rotation matrix, as the column product M v. A zero
// axis leaves v as it is.
void dm_turnVector(double angle, const double axis[3], double v[3]);

// --- atom move lists -------------------------------------------------------------
//
// Each form sets count to 0 and fills list[0 .. count-1] (the vector's size is
// kept equal to count). A bond that lies in a ring cannot move one side alone:
// that is the assertion "di_getAtomMoveList: cycle found in molecule".

// The walk: lists, depth first in bond order, the atoms reachable from `root`
// without passing `bond` (a bond of root); root itself is not listed. Reaching the
// far atom of `bond` is the ring assertion. A step does not descend from an atom
// while count exceeds `limit`. Appends to list/count as they stand.
// The forms below walk the first side with their limit; when it holds more atoms
// than that, they empty the list and walk the other side in full (so a ring
// through the moving bond is always found, however large).
void dm_getAtomMoveList(db_Frag* frag, db_Atom* root, db_Bond* bond, int limit, int& count, ku_VecT<db_Atom*>& list);

// The atoms that turn with a rotation about `bond`: those of the smaller side
// (the first end's side unless it holds more than (atoms - 1) / 2 - 1 of them).
// Nothing when an end atom is terminal.
void dm_getTorsionAtomMoveList(db_Frag* frag, db_Bond* bond, int& count, ku_VecT<db_Atom*>& list);

// The atoms that move when `bond` is stretched: a terminal end atom alone (the
// first end when terminal, else the second), otherwise the torsion side with its
// root end atom last.
void dm_getBondAtomMoveList(db_Frag* frag, db_Bond* bond, int& count, ku_VecT<db_Atom*>& list);

// The atoms that move when the angle of two bonds sharing an atom is bent. With
// f the outer atom of bond2 and s that of bond1: f alone when f is terminal; else
// s alone when s is terminal; else f's side (away from the shared atom), or s's
// side when f's holds more than (atoms - 1) / 2 - 2 atoms, with the side's root
// listed last. Bonds that share no atom (or the same bond twice) are the
// assertion "dm_getBondAngleAtomMoveList: bond1, bond2 not joined".
void dm_getBondAngleAtomMoveList(db_Frag* frag, db_Bond* bond1, db_Bond* bond2, int& count, ku_VecT<db_Atom*>& list);

#endif
