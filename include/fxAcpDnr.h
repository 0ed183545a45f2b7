// Hydrogen-bond acceptor and donor points: cursors over a fragment's donor or
// acceptor atoms, and the projected points where a hydrogen-bond partner would sit.
//
// A cursor is made over one fragment (fx_cDonorCursor, fx_cAcceptorCursor), which
// fixes its atoms (in fragment order) and each atom's projection mode: rotatable
// (one heavy neighbour, tetrahedral), bendable (a carbonyl oxygen) or none. A set
// (fx_setAcpDnrCursor) replaces the cursor's hits: without a geometry one hit per
// atom, value 0.0 and no point; with a geometry one hit per projected point, 300.0
// pm from the atom along each free electron-site direction (hydrogen and lone-pair
// sites), with rotated copies for rotatable atoms and a bisector for bendable ones
// when a positive point count is asked for (values 283.0 and 300.0, else 0.0).
// A point closer than (r + 110.0) x s to a heavy atom other than its own (r the
// atom's clash radius, s the collision scale factor) is dropped. Hits are listed
// newest first and walked with first/next; the caller owns the cursor and kills it.
//
// Process-wide state: the collision scale factor (0.95 until the first cursor is
// made, then the setting "fx.hbondCollisionScaleFactor" as read by the latest
// cursor creation), the ring-nitrogen switch of donor cursors (the setting
// "confAnalysis.poleHydrogenOnRingNitrogen", read once, at the first donor cursor)
// and the two exported switches below. Calls must not overlap.
//
// A point whose direction has no length (coincident atoms) is not made; the
// message "FXZeroLengthDirection" (class 0, project 17) names the atom. Misuse (a
// null fragment or cursor, a node that is not an atom, a negative point count, a
// rotatable atom that does not have exactly one heavy neighbour, a seventh
// direction) stops with ku_noMsgFail("fxacpdnr", line) or the data model's text.
#ifndef ZYM_FXACPDNR_H
#define ZYM_FXACPDNR_H

#include "fxAcpDnrCursor.h"
#include "zym/db/db.h"

// When non-zero (the start value 1), rotatable atoms get rotated copies of their
// directions.
extern short fx_nonIdealRotatables_g;
// When non-zero (the start value 1), bendable atoms with two directions get their
// bisector as a third.
extern short fx_nonIdealBendables_g;

// A new cursor, without hits, over the donor atoms of the fragment: atoms with
// hydrogen-bond hydrogens and, when the ring-nitrogen switch is on, the hydrogens
// of ring nitrogens with three single bonds.
fx_AcpDnrCursor* fx_cDonorCursor(db_Frag* frag);
// A new cursor, without hits, over the acceptor atoms: heavy atoms with a lone pair.
fx_AcpDnrCursor* fx_cAcceptorCursor(db_Frag* frag);

// Replaces the hits by those of every atom of the cursor (geom may be null).
void fx_setAcpDnrCursor(db_Geom* geom, fx_AcpDnrCursor* cursor, int nPoints);
// Replaces the hits by those of the atom alone; none when it is not in the cursor.
void fx_setGeomAtomAcpDnrCursor(db_Geom* geom, db_Atom* atom, fx_AcpDnrCursor* cursor, int nPoints);

// Makes the first hit current (1), or answers 0 when there is none.
short fx_firstAcpDnrCursorHit(fx_AcpDnrCursor* cursor);
// Moves to the next hit (1); 0, with no hit current, after the last or without one.
short fx_nextAcpDnrCursorHit(fx_AcpDnrCursor* cursor);
// The current hit's atom, null without a current hit.
db_Atom* fx_fAcpDnrCursorAtom(fx_AcpDnrCursor* cursor);
// Writes the current hit's value, and its point into *point when it has one;
// writes nothing without a current hit.
void fx_getAcpDnrCursorPoint(fx_AcpDnrCursor* cursor, ku_Point* point, double& value);
// Frees the hits and the cursor and nulls the pointer.
void fx_killAcpDnrCursor(fx_AcpDnrCursor*& cursor);

#endif
