// Geometry of added hydrogens: completes an atom with new hydrogens laid out in a
// chosen shape (linear, bent, trigonal, pyramidal, tetrahedral), and the three
// single-hydrogen builders the shapes are made of (at an angle to a bond, at an
// angle and a dihedral, and about the bisector of two bonds).
//
// Every new hydrogen is made the standard way (du_addAtom, du_addBond, bond code
// 100, direction code 0 at both ends). When the atom's fragment has its own 3D
// geometry (db_Frag::ownGeom) the hydrogen gets a point at the ideal X-H length
// (dm_getIdealBondLength(element, hydrogen, 100)) in a direction built from the
// existing bonds; without one, hydrogens and bonds are added without points.
//
// Angles are radians; turns are right-handed about their axis, made with the
// kernel's rotation matrix (ku_rotateMatrix, column vectors). Degenerate input
// never gives a NaN point: a neighbour on the atom's own point gives a zero bond
// direction (dmVector's fallback), and a hydrogen built from it lies on the
// atom's point; a dihedral that is not defined (collinear points) is not turned.
//
// Nothing here is called by the library itself; the operations serve callers.
// Null atoms and bonds, and bonds that do not touch the atom, are programming
// errors (ku_err::ku_assertFail) raised before anything is added.
#ifndef DM_HGEOMETRY_H
#define DM_HGEOMETRY_H

class db_Atom;
class db_Bond;

// --- single hydrogens ------------------------------------------------------------

// Adds one hydrogen at `angle` to `bond` (a bond of the atom): the direction from
// the atom to the bond's far atom turned by angle about an axis perpendicular to
// it. The axis is (-u.y, u.x, u.z), (u.x, u.z, -u.y), (u.y, -u.x, u.z) or
// (u.z, u.y, -u.x) by the largest component of the bond direction u (x; z over x;
// y; z over y, ties to the later component), with its part along u removed.
// "dm_addAngularHydrogen : null Atom!!\n", "dm_addAngularHydrogen : null Bond!!\n",
// "dm_addAngularHydrogen : bond not at the atom!!\n".
void dm_addAngularHydrogen(db_Atom* atom, db_Bond* bond, double angle, db_Atom*& hydrogen, db_Bond*& hydrogenBond);

// As dm_addAngularHydrogen, then turned about `bond` so that the dihedral
// hydrogen - atom - bond's far atom - otherBond's far atom is `dihedral`
// (dm_getDihedralAngle360 sign); the angle to the bond is kept.
// "dm_addDihedHydrogen: null Atom!!\n", "dm_addDihedHydrogen: null Bond!!\n",
// "dm_addDihedHydrogen: null otherBond!!\n", "dm_addDihedHydrogen: bond not at the atom!!\n".
void dm_addDihedHydrogen(db_Atom* atom, db_Bond* bond, double angle, db_Bond* otherBond, double dihedral,
                         db_Atom*& hydrogen, db_Bond*& hydrogenBond);

// On an atom with exactly two bonds: adds one hydrogen (both = 0) or two (both
// non-zero) at half the tetrahedral angle from the bisector of the bonds (pointing
// away from both), in the plane through the bisector perpendicular to the bonds'
// plane. hydrogen2 and bond2 are written only when both is non-zero. Bonds in
// exactly opposite directions have no bisector: +z is taken (or, when +z lies
// along the bonds, a perpendicular of them), and the hydrogens turn about the bond
// line, so they lie in the plane perpendicular to the bonds.
// "dm_addBisectorDihedralHydrogen : null Atom!!\n",
// "dm_addBisectorDihedralHydrogen : wrong bond count!!\n".
void dm_addBisectorDihedralHydrogen(db_Atom* atom, db_Atom*& hydrogen1, db_Bond*& bond1, db_Atom*& hydrogen2,
                                    db_Bond*& bond2, short both);

// --- shapes ------------------------------------------------------------------------
//
// Each completes the atom to its shape with exactly n hydrogens, 0 <= n <= the
// shape's room (linear 2, bent 2, trigonal 3, pyramidal 3, tetrahedral 4); another
// n is the programming error "<function> : bad hydrogen count!!\n". For n > 0 the
// atom must have the other room - n substituents already, as bonds; another bond
// count is "<function> : wrong bond count!!\n". Both are raised before anything is
// added. n = 0 adds nothing.
//
// Steps (the first bond is taken when the step runs, so an earlier step's
// hydrogen can be it):
//   terminal: dm_addTerminalHydrogen (along +x), direction code 2 at the atom;
//   angular(a): dm_addAngularHydrogen(first bond, a), direction code at the atom
//       1 when the first bond's code there is 2, else 2;
//   dihedral: dm_addDihedHydrogen(first bond, 2 pi / 3, second bond, pi);
//   bisector(k): dm_addBisectorDihedralHydrogen with both = k;
//   tetrahedral: dm_addTetrahedralHydrogen.
//   linear      2: terminal, angular(pi)            1: angular(pi)
//   bent        2: terminal, angular(105 degrees)   1: angular(105 degrees)
//   trigonal    3: terminal, angular(2 pi / 3), dihedral
//               2: angular(2 pi / 3), dihedral      1: dihedral
//   pyramidal   3: terminal, angular(acos(-1/3)), bisector(0)
//               2: angular(acos(-1/3)), bisector(0) 1: bisector(0)
//   tetrahedral 4: terminal, angular(acos(-1/3)), bisector(1)
//               3: angular(acos(-1/3)), bisector(1) 2: bisector(1)
//               1: tetrahedral
// Null atom: "dm_setLinearGeometry : null Atom!!\n" and the like for each name.
void dm_setLinearGeometry(db_Atom* atom, int n);
void dm_setBentGeometry(db_Atom* atom, int n);
void dm_setTrigonalGeometry(db_Atom* atom, int n);
void dm_setPyramidalGeometry(db_Atom* atom, int n);
void dm_setTetrahedralGeometry(db_Atom* atom, int n);

// Square, trigonal-bipyramidal, square-pyramidal and octahedral shapes are not
// laid out: these check the atom ("dm_setSquareGeometry : null Atom!!\n" and the
// like) and change nothing.
void dm_setSquareGeometry(db_Atom* atom, int n);
void dm_setTrigBiPyramidGeometry(db_Atom* atom, int n);
void dm_setSquarePyramidGeometry(db_Atom* atom, int n);
void dm_setOctahedralGeometry(db_Atom* atom, int n);

#endif
