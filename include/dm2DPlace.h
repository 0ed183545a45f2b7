// 2D placement of substituents and hydrogens on a layout (db_Flat): the direction
// in which the next substituent of a node should be drawn, and new 2D positions
// for the hydrogens (or all terminal substituents) of an atom after the structure
// around it changed.
//
// Coordinates are the x and y of each node's point in the layout (picometres);
// every position written here gets z = 0. Placement lengths: 120.0 for a hydrogen,
// 150.0 for any other terminal atom. Nothing keeps state between calls.
//
// Failures are programming errors (PROTECTEXCEPTION) with the texts given below;
// degenerate geometry (coincident points, opposite neighbours) never is: a
// fallback direction is used and no NaN is ever written.
#ifndef DM_2DPLACE_H
#define DM_2DPLACE_H

class db_Atom;
class db_Flat;
class db_Node;

// Writes into direction[0..2] the unit direction (z = 0) from `base` in which a
// further substituent should be drawn, given the `count` nodes of `neighbours`
// the base already has. The base may be an atom or a query atom; any other node,
// and count 0, give (0, 1, 0). One neighbour: straight on through the base for a
// linear base (point group dlh), otherwise the direction to the neighbour turned by
// +120 degrees. Several: away from the neighbours on average, else away from the
// neighbour whose bond has the highest priority, else their sum, avoiding
// directions within 15 degrees of a neighbour.
// "dm_findNext2DPosition: Null Flat!\n", "dm_findNext2DPosition: Null node!\n"
// (base), "dm_findNext2DPosition: null node!\n" (a neighbour entry),
// "dm_findNext2DPosition: atom not bound to base!\n".
void dm_findNext2DPosition(db_Flat* flat, db_Node* base, db_Node** neighbours, int count, double* direction);

// Moves the atom's hydrogen neighbours (hydrogensOnly non-zero) or all its
// neighbours with exactly one bond (hydrogensOnly 0) to new positions around it:
// in a fan facing away from the other neighbours when they give a clear
// direction, otherwise in fixed directions by the atom's point group. Nothing moves
// when the atom has at most one bond.
// "dm_fixAtomProgeny: Null Flat!\n", "dm_fixAtomProgeny: Null Atom!\n".
void dm_fixAtomProgeny(db_Flat* flat, db_Atom* atom, short hydrogensOnly);

// dm_fixAtomProgeny with hydrogensOnly 1.
// "dm_positionFlatAtomHydrogens: Null Flat!\n", "dm_positionFlatAtomHydrogens: Null Atom!\n".
void dm_positionFlatAtomHydrogens(db_Flat* flat, db_Atom* atom);

// dm_fixAtomProgeny with hydrogensOnly 1 for every atom of the layout's fragment,
// in node order, that has a hydrogen neighbour.
// "dm_positionFlatHydrogens: Null Flat!\n", "dm_positionFlatHydrogens: Null Frag!\n".
void dm_positionFlatHydrogens(db_Flat* flat);

// --- internal, exposed for tests ------------------------------------------------------

// Sum of the unit directions from the atom's counted neighbours to the atom: a
// non-hydrogen neighbour counts when it has more than one bond or when terminals
// do not move; hydrogens (and, when terminals move, terminal non-hydrogens) are
// counted in nToPlace instead. A neighbour on the atom's own point is skipped.
void dm_gAtomNeighbourDirSum(db_Flat* flat, db_Atom* atom, double& sumX, double& sumY, int& nCounted, int& nToPlace,
                             short terminalsMove);
// Fixed unit directions by the atom's crude point group: c2v/c3v three at 120
// degrees from +x; clv/dlh +x and -x; td with two or three heavy neighbours four
// directions from the reference neighbour u: u turned by +90 and -90 degrees, u and
// -u (in the order u+90, u-90, u, -u for two, -u, u+90, u-90, u for three);
// otherwise the symmetric fill of the atom's bond count. The caller zero-fills
// `points`. "dm_gAtomGeomPoints : no non-H found!!" for an atom without bonds.
void dm_gAtomGeomPoints(db_Atom* atom, db_Flat* flat, double points[12][2]);
// n directions spread evenly over the circle, written as 0, +step, -step,
// +2 step, ... (n + 1 entries for even n, the last angle twice; at most 12).
// "dm_SymmetricFillGeomPoints: too many substituents!\n" for n above 12.
void dm_SymmetricFillGeomPoints(int n, double points[12][2]);

#endif
