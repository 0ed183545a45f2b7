// Directions of the missing substituents of an atom in a 3D geometry: hydrogens
// (and, on request, lone pairs) built from the directions of the heavy
// substituents and the atom's point group; the re-placing of explicit hydrogens at
// their ideal positions (one atom, a whole geometry, or a marked part of one); and
// the tests that tell whether a fragment's point groups can be placed.
//
// Point groups placed, with their number of sites: dm_SymDlh (45) 2,
// dm_SymD3h (27) 5 (trigonal plane plus the two axial sites of the bipyramid),
// dm_SymTd (42) 4, dm_SymOh (43) 6.
//
// Array sizes. Every direction list (`double (*vec)[3]`) and every position list
// (`double (*out)[3]`) handed to these functions must have room for
// dm_MAX_SUBSTITUENT_VECTORS = 6 entries of three doubles; the functions check the
// count before every write and never write a seventh entry.
//
// Conventions: lengths in the geometry's units (picometres), angles in radians.
// dm_getRotationMatrix with dm_transformVector turns a ROW vector, v'[j] =
// sum_i v[i] M[i][j], right-handedly about the axis. Nothing keeps state; the
// random fallbacks draw from the kernel's shared generator.
//
// Bad caller data never stops the re-placing of hydrogens: an atom whose
// substituent vectors cannot be computed is skipped, and an atom with more
// explicit hydrogens than positions keeps the extra ones where they are; both are
// reported as messages (class 4, project 15; values: the atom's node index + 1,
// then the counts listed):
//   "NoSubstituentVectorsForCalcHPositions"  (atom)  an atom with explicit hydrogens
//       whose substituent vectors cannot be computed (coincident atoms, more than six
//       bonds in a point group that cannot be placed, coordinates that are not
//       finite); its hydrogens do not move;
//   "TooManyHydrogensForCalcHPositions"  (atom, explicit hydrogens, positions)
//       the first `positions` hydrogens in bond order were placed, the rest kept
//       (positions 0: an atom that should carry no hydrogen by its valence).
// No coordinate written is ever NaN or infinite.
#ifndef DM_HDIRECTIONS_H
#define DM_HDIRECTIONS_H

#include "dmElemProps.h"
#include "zym/db/db.h"

// Room every direction and position list must have.
constexpr int dm_MAX_SUBSTITUENT_VECTORS = 6;

// --- point-group construction -------------------------------------------------------

// Builds new directions after the nVec given ones in vec (appending them and
// raising nVec) and writes out[k] = length x direction for each, until maxH
// positions exist or the point group has no free site left; nH is set to 0 first
// and ends as the number of positions written. The second direction is placed
// anti-periplanar to the reference vector `ref` (unit vector from the reference
// substituent to the reference atom) when period >= 1 and the reference is
// usable, else in a random plane. A point group other than 27, 42, 43 and 45
// sends "BadSymmetryForCalcHPositions" (class 4, project 15, no values) and builds
// nothing; maxH <= 0 builds nothing. vec and out: 6 entries each.
void dm_calcHPositions(dm_SymmetryGroupType sym, double length, int& nVec, double (*vec)[3], double* ref, int period,
                       int maxH, int& nH, double (*out)[3]);

// The node form: nH positions relative to the node for every site its heavy
// substituents leave free. hydrogensOnly != 0: the hydrogens the atom should carry
// (implicit and explicit), at the ideal X-H length; 0: unit directions of the
// hydrogens and the lone pairs together. nH is 0 when nothing is to be placed or
// the substituent vectors cannot be computed. A query atom gets unit directions for
// every free site. out: 6 entries.
void dm_calcHPositions(db_Node* node, db_Geom* geom, int& nH, double (*out)[3], short hydrogensOnly);

// The atom form: moves the atom's explicit hydrogens in geom to the first
// positions of the node form, in bond-list order; heavy atoms never move. A
// hydrogen atom is left alone. See the messages above for bad data.
void dm_calcHPositions(db_Atom* atom, db_Geom* geom);

// The atom form for every atom of the geometry's fragment, in fragment order (each
// atom from the coordinates as they stand, so earlier moves count).
void dm_tidyDBGeomVorns(db_Geom* geom);
// The same for the atoms that carry `bit` and whose bonded neighbours all carry it.
void dm_tidyDBGeomVorns(db_Geom* geom, db_UBit bit);

// --- substituent vectors -----------------------------------------------------------

// Fills vec with the unit vectors from the node to its heavy (non-hydrogen)
// neighbours in bond order (nVec of them) and gives the inputs of the construction:
// count (atom: hydrogens it should carry, plus its lone-pair sites when
// hydrogensOnly is 0), sym (its crude point group, mapped to a placeable one by
// bond count), length (the ideal X-H length; 1.0 when hydrogensOnly is 0), the
// reference substituent ref (the first heavy neighbour with the most bonds, at least
// two; null when none), refVec (unit vector from ref to its heaviest neighbour off
// the ref bond line; (0, 0, 0) when there is none) and period (the torsion period
// of the ref bond; -1 without a reference atom). Returns 0 when the vectors cannot
// be computed: two points closer than 0.1 (or not finite), more than six heavy
// neighbours, or more than six bonds in a point group that cannot be placed.
// vec: 6 entries; refVec: 3.
// A query atom (db_QAtom) is read through its query bonds and attributes: hydrogens
// are the query atoms that admit hydrogen alone, bond counts count query bonds, the
// reference atom is the one of highest admitted atomic number (0 qualifies), the
// period comes from the reference query bond; count is every free site
// (2147483647) and length 1.0 whatever hydrogensOnly says. Any other node is
// "dm: unrecognised node type!".
short dm_computeSubstituentUnitVectors(db_Node* node, db_Geom* geom, double (*vec)[3], int& nVec, short hydrogensOnly,
                                       int& count, dm_SymmetryGroupType& sym, double& length, db_Node*& ref,
                                       double* refVec, int& period);

// The atom and the query-atom halves of dm_computeSubstituentUnitVectors: vec and
// nVec, sym, length (ideal X-H length for an atom, 1.0 for a query atom), ref,
// refVec and period as described there; the hydrogen count is left to the caller.
// Return 0 when the vectors cannot be computed. Null arguments are programming
// errors ("<function>: nil node passed!", "... nil dbGeom passed!", "... nil vector
// array passed!").
short dm_computeAtomSubstituentUnitVectors(db_Atom* atom, db_Geom* geom, double (*vec)[3], int& nVec,
                                           dm_SymmetryGroupType& sym, double& length, db_Node*& ref, double* refVec,
                                           int& period);
short dm_computeQAtomSubstituentUnitVectors(db_QAtom* qatom, db_Geom* geom, double (*vec)[3], int& nVec,
                                            dm_SymmetryGroupType& sym, double& length, db_Node*& ref, double* refVec,
                                            int& period);

// --- direction makers ----------------------------------------------------------------

// Appends the second direction at the bond angle (cosine, sine) from vec[0]; see
// dm_calcHPositions for ref and period (a reference whose cross product with vec[0]
// vanishes counts as none). Requires nVec = 1 ("dm: bad value for nVec!").
void dm_placeSecondVectorWrtBondAndDihedralAngle(double cosAngle, double sinAngle, int& nVec, double (*vec)[3],
                                                 double* ref, int period);
void dm_placeSecondVectorWrtBondAndDihedralAngle(double angle, int& nVec, double (*vec)[3], double* ref, int period);

// Append one direction and raise nVec; they require nVec = 3, 2 and 2.
// Td from 3: the negated mean of vec[0..2] (a plane's normal when they are coplanar).
// Td from 2: the tetrahedral direction on the side of vec[0] x vec[1].
// D3 from 2: the negated bisector of vec[0] and vec[1].
void dm_makeTdUnitVectorsFrom3Substituents(int& nVec, double (*vec)[3]);
void dm_makeTdUnitVectorsFrom2Substituents(int& nVec, double (*vec)[3]);
void dm_makeD3UnitVectorsFrom2Substituents(int& nVec, double (*vec)[3]);

// --- rotations ------------------------------------------------------------------------

// Normalises axis in place and writes the matrix of the turn with cosine c and sine
// s about it (c and s used as given). A zero axis is "dm: vector has zero length!".
void dm_getRotationMatrix(double* axis, double c, double s, double (*M)[3]);
// Replaces the vector by its transform as a row vector.
void dm_transformVector(double (*M)[3], double& x, double& y, double& z);
void dm_transformVector(double (*M)[3], double* v);

// --- tests of a fragment's point groups ----------------------------------------------

// 1 for an atom with fewer than two bonds, or whose crude point group is 45, 27, 42
// or 43 with no more bonds than sites (2, 3, 4, 6); else 0.
short dm_doIRecognisedThisSymmetry(db_Atom* atom);
// 1 when no atom of the fragment has more than six bonds.
short dm_tidyDBGeomVornsCanIMapSymmetries(db_Frag* frag);
// 1 when some atom with more than one bond has a point group that placement must
// replace (not 45, 27, 42, 43, or more bonds than that group's sites).
short dm_tidyDBGeomVornsWillIMapSymmetries(db_Frag* frag);
// For a hydrogen carrying `bit`, with x the far atom of its first bond: 1 when x
// carries other than exactly one hydrogen; else 0 when x is a tetrahedral carbon or
// has a bond whose kind byte is 2, and 1 otherwise. 0 for an atom without the bit,
// one that is not a hydrogen, and a hydrogen without bonds.
short dm_tCleanDMAtom(db_Atom* atom, db_UBit bit);

// sqrt(1 - c^2) with c clamped to [-1, 1].
double dm_sinFromCos(double c);

// --- building blocks shared inside the toolkit -----------------------------------------

// sym when it is 45, 27, 42 or 43; otherwise a group by bond count: 0-2 -> 45,
// 3 -> 27, 4 -> 42, 5-6 -> 43; any other count is the kernel error
// "dm_tidyDBGeomVornsCrudeAtomSymmetry: Bad map symmetry!".
dm_SymmetryGroupType dm_tidyDBGeomVornsCrudeAtomSymmetry(dm_SymmetryGroupType sym, int nBonds);
// The pair normal (+/-) of the n >= 2 directions that stays farthest from all of
// them; answers that smallest angle. n < 2 is an assertion.
double dm_generateBestOrthogonalUnitVector(double (*vec)[3], int n, double* out);

#endif
