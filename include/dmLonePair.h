// Lone-pair position typing of oxygen-like and carbonyl-like centres, moves of
// hydrogens between hydrogen and lone-pair positions, and three small geometry
// utilities used around embedding (coordinates for fragments of one to three atoms,
// a coincident-atom test, and a copy of coordinates through an atom map).
//
// Lone-pair numbering is canonical: substituents are ordered by their node index
// in the fragment (db_gxFragNode), so the same atoms always give the same numbers
// whatever the order of their bonds.
//   tetrahedral centre (crude point group td) with two substituents a, b (a of the
//   lower index): directions a, b, then the third tetrahedral direction (on the
//   side of a x b; type 0) and the fourth (type 1);
//   trigonal centre (d3h) with one substituent nb (its neighbour of highest index)
//   and nb's other neighbour of highest index as reference ref: nb, the second
//   trigonal direction, anti to ref across the nb bond (type 2), and the third,
//   on ref's side (type 3).
//
// Units: picometres, radians. Nothing keeps state.
#ifndef DM_LONEPAIR_H
#define DM_LONEPAIR_H

#include "zym/db/db.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

// Which lone-pair position of a centre a point lies towards.
enum dm_LonePairType {
    dm_LonePairTd1 = 0,   // tetrahedral centre, two substituents: the third td direction
    dm_LonePairTd2 = 1,   // tetrahedral centre, two substituents: the fourth td direction
    dm_LonePairD3h1 = 2,  // trigonal centre, one substituent: the second trigonal direction
    dm_LonePairD3h2 = 3,  // trigonal centre, one substituent: the third trigonal direction
    dm_LonePairNone = 4   // any other point group or substituent count
};

// Minimum angle between a hydrogen and a point for the hydrogen to be moved
// towards it (5 degrees).
constexpr double dm_MIN_HYDROGEN_SHIFT_ANGLE = 0.08726646259971647;

// --- lone-pair typing ---------------------------------------------------------------

// The lone-pair position of the atom that the point lies towards, for a td atom
// with exactly two bonds: 0 when the unit direction to the point has the larger dot
// product with the type-0 direction, else 1 (a tie, a point on the atom included,
// gives 1). For a d3h atom with exactly one bond: 2 or 3 alike (a tie gives 3);
// the type-2 direction keeps the length of the centre-substituent vector, so the
// line between the two answers lies nearer the type-3 direction. 4 for every other
// atom.
dm_LonePairType dm_identifyLonePair(db_Geom* geom, db_Atom* atom, ku_Point* point);

// The other atoms of the atom's first two bonds, a of the lower node index. A third
// bond is "dm: should not be a next dbBond!"; a missing neighbour (fewer than two
// bonds) is "db_gxFragNode: Null node passed\n".
void dm_getCanonicalizedTdAtomsTwoSubstituents(db_Atom* atom, db_Atom*& a, db_Atom*& b);
// nb: the bonded atom of highest node index; ref: the atom bonded to nb, other than
// `atom`, of highest index. Either is null when there is none.
void dm_getCanonicalizedD3hAtomsOneSubstituent(db_Atom* atom, db_Atom*& nb, db_Atom*& ref);

// --- moving hydrogens ------------------------------------------------------------------

// Turns the hydrogen of the atom nearest in angle to the point towards the point,
// when it is more than 5 degrees off: an atom (td or d3h) with one heavy
// substituent turns all its hydrogens about that bond; a td atom with two heavy
// substituents puts the hydrogen 109 pm along the free tetrahedral direction nearer
// the point. Anything else moves nothing.
void dm_shiftHydrogenToLonePairPosition(db_Geom* geom, db_Atom* atom, ku_Point* point);
// Takes the direction of the point as occupied and moves the hydrogen nearest to it
// (keeping its distance) to the last free site of the ideal geometry built around
// the heavy substituents and that direction. Nothing when the atom has no hydrogen
// or no free site.
void dm_shiftLonePairToLonePairPosition(db_Geom* geom, db_Atom* atom, ku_Point* point);

// --- geometry utilities -------------------------------------------------------------------

// 1 and the first pair (fragment atom order, a before b) whose distance is below
// tolerance; 0 with both null when none (tolerance 0 never finds one).
short dm_tGeomHasCoincidentAtoms(db_Geom* geom, double tolerance, db_Atom*& a, db_Atom*& b);

// Coordinates for a fragment of one to three atoms from ideal lengths and angles:
// no bond: the first atom at the origin; one bond a-b: a at the origin, b on +x;
// two bonds sharing the middle atom y, x the far atom of the second bond and z that
// of the first: x at the origin, y on +x, z in the xy plane (y >= 0) at y's ideal
// angle. 1 on success; 0 (nothing moved) for other atom counts or two bonds that are
// not a chain. A null geometry is "dm_embedSmallDBGeom: nil dbGeom passed!".
short dm_embedSmallDBGeom(db_Geom* geom);

// For every source atom whose entry in map (by node index) is not -1: the target
// atom of that node index gets the source atom's point. Then, with a hydrogen map,
// re-places the hydrogens of every target atom whose entry in it is not -1. An
// index outside a map is "bounds violation".
void dm_copyMappedGeomCoords(db_Geom* source, db_Geom* target, ku_VecT<int>* map, ku_VecT<int>* hydrogenMap);

// --- building blocks shared inside the toolkit ------------------------------------------

// Moves the hydrogen nearest in angle to the chosen lone-pair direction (type 0 or 1
// of a two-substituent td centre) onto it, keeping its distance. A td centre with
// one or three bonds requires type 4 ("dm: bad lp type!"); anything else moves
// nothing.
void dm_shiftHydrogenToLonePairType(db_Geom* geom, db_Atom* atom, dm_LonePairType type);

#endif
