// Hydrophobes: cursors over the hydrophobic features of a fragment, each a set of
// atoms with, when a geometry is given, a centre point.
//
// A cursor (fx_cHphobeCursor) holds the fragment's ring set, its heavy atoms split
// by degree and an array of per-atom hydrophobicities. A set (fx_setHphobeCursor)
// scores every atom (polar atoms and their surroundings 0, others a polar factor
// times a surface term: the solvent-accessible share of a 38-point sphere with a
// geometry, a heavy-neighbour table without one) and collects hits in three
// passes: small rings with their absorbed substituents, groups (the terminal
// substituents of a branched atom) and chains (walks along unbranched hydrophobic
// atoms), each compared against a limit. Hits are listed newest first: chains, then
// groups, then rings. fx_findHydrophobe answers the hydrophobe nearest a point.
//
// Settings: the "FunctionMapping.Hydrophobe." family. The atom factors and bond
// counts are read and checked at every set; the chain, ring and group limits are
// read once per process, and a limit not above 0 is reset (100.0, 60.0, 47.0) with
// the message "FXValueNotAllowedSetToDefault10" (class 6, project 17; the key and
// the reset value). A point with no hydrophobe within 300.0 pm gets the nearest
// heavy atom instead, with the message "FXCannotFindHydrophobe" (class 0, project
// 17; the atom's label).
//
// The default grid and the cached limits are process-wide; calls must not overlap.
// Misuse (a null fragment or cursor, a node that is not an atom, a missing grid or
// array, hit indexes out of bounds) stops with an assertion.
#ifndef ZYM_FXHYDROPHOBE_H
#define ZYM_FXHYDROPHOBE_H

#include "fxHphobeCursor.h"
#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

// A new cursor over the fragment (ring bonds marked), without hits; a null grid
// means the shared default grid. A grid the caller passes must outlive the cursor.
fx_HphobeCursor* fx_cHphobeCursor(db_Frag* frag, fx_Grid* grid);
// Recomputes the hits (geom may be null). With a null `values` the hydrophobicities
// are computed into the cursor's array (the heavy-neighbour table when tableOnly is
// non-zero) and `values` is set to it; a given array is used as it stands.
void fx_setHphobeCursor00(db_Geom* geom, fx_HphobeCursor* cursor, short tableOnly, fx_FltArray*& values);
// fx_setHphobeCursor00 with tableOnly 0 and a null array: always recomputes.
void fx_setHphobeCursor(db_Geom* geom, fx_HphobeCursor* cursor);
// Frees the hits, the ring set and the array, and the cursor; nulls the pointer.
void fx_killHphobeCursor(fx_HphobeCursor*& cursor);

// Makes the first hit current (1), or answers 0 when there is none.
short fx_firstHphobeCursorHit(fx_HphobeCursor* cursor);
// Moves to the next hit (1); 0, with no hit current, after the last or without one.
short fx_nextHphobeCursorHit(fx_HphobeCursor* cursor);
// Copies the current hit's point into *point when there is one.
void fx_getHphobeCursorPoint(fx_HphobeCursor* cursor, ku_Point* point);
// The current hit's atom count (0 without a current hit) and its atom i.
int fx_sHphobeCursorAtom(fx_HphobeCursor* cursor);
db_Atom* fx_iHphobeCursorAtom(fx_HphobeCursor* cursor, int i);
// The atom's hydrophobicity from the last computing set (negative values as 0.0).
double fx_AtomHydrophobicity(fx_HphobeCursor* cursor, db_Atom* atom);
// The atoms of the hydrophobe whose point is nearest p (strictly within 300.0),
// written into *atoms when given; answers their count. Without one, the nearest
// heavy atom of the geometry's fragment stands in (answer 1, written to (*atoms)[0]
// when atoms is given); 0 when there is none or geom is null.
int fx_findHydrophobe(ku_Point& p, db_Geom* geom, fx_HphobeCursor* cursor, ku_VecT<db_Atom*>* atoms);

#endif
