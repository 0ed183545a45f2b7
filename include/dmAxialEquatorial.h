// Axial/equatorial checks and flips of ring substituents.
//
// A ring centre is an atom of a ring (its smallest ring R) with exocyclic
// substituents: its neighbours on R, each with its ring successor (the first
// neighbour of it on R other than the centre), and its other neighbours, the
// substituents. Two substituents are ordered by bond count, then atomic number,
// higher first; they are alike when both are equal. A centre is eligible when it
// has two ring neighbours and either is a tetrahedral nitrogen with one
// substituent, or has two substituents that are not alike; neither the first nor
// the last substituent may share a ring with it.
//
// Classes of eligible centres, each recorded only while its setting (read at every
// call) is 0.0 or more: 0 nitrogen with hydrogen first ("confAnalysis.AxialEquatorialRatioNH"),
// 1 nitrogen with a heavier first substituent ("...NHeavy"), 2 another element with
// a hydrogen substituent ("...CHHeavy"), 3 two heavier substituents ("...CHeavy2").
//
// The axial pattern of a geometry has bit i set when the i-th eligible centre (atom
// order) holds its first substituent axially: the folded dihedrals substituent-
// centre-neighbour-successor over both ring neighbours sum to less than 240
// degrees. Patterns 0 to 1022 are counted in the caller's histogram at
// pattern + 1 (1024 entries); larger patterns are reported and not counted; a
// geometry with more than 30 eligible centres gets the out-of-range pattern -1.
//
// A flip turns the exocyclic part of the molecule at a centre half a turn about
// the bisector of its two ring bonds, which exchanges axial and equatorial.
//
// A null ring set, as ring perception answers for a molecule without rings, holds
// no ring and so no centres.
//
// Stereo code of an atom: 0 not a stereo centre; else 1 determined, 2 determined
// and unknown, 3 unknown only, 4 neither.
#ifndef DM_AXIALEQUATORIAL_H
#define DM_AXIALEQUATORIAL_H

#include "dmCycle.h"
#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

// Finds the eligible centres. perAtom (one entry per atom, atom order) gets -1,
// or the stereo code of an eligible centre; atoms of stereo code 1 are skipped.
// Centres of switched-on classes are written to classes, codes and centres from
// index 0 on; answers their number. `extra` is not used.
int dm_checkAECenters(db_Frag* frag, dm_Cycle* cycle, int* const extra, int* const classes, int* const codes,
                      ku_VecT<db_Atom*>& centres, int* const perAtom);
// The axial pattern of the geometry over the atoms whose perAtom entry is not
// negative and that are eligible; counted in the histogram when in 0 .. 1022.
void dm_checkRSandAEFordbGeom(db_Geom* geom, dm_Cycle* cycle, int* const histogram, int& pattern,
                              int* const perAtom);
// Flips the centres i < nCentres with flipMask[i] = 1, in a new copy of the geometry
// (listed first) when copy is non-zero, else in place, after refreshing its
// chirality records. The histogram gains toPattern (and, in place, loses
// fromPattern) where those lie in 0 .. 1022. Answers the changed geometry.
db_Geom* dm_flipAEFordbGeom(db_Geom* geom, dm_Cycle* cycle, int* const histogram, short copy, int fromPattern,
                            int toPattern, int* const flipMask, int nCentres, ku_VecT<db_Atom*>& centres);

// The atoms reachable from a centre with exactly two ring bonds without passing
// through them, in depth-first order, appended to list.
void dm_getRingAttachments(db_Atom* atom, ku_VecT<db_Atom*>& list);
// The half turn at one centre: the listed atoms move in geom, and the direction
// codes of the exocyclic bonds at the centre are exchanged (or, for a single one,
// reversed).
void dm_applyStereoInversion(db_Atom* atom, db_Geom* geom, ku_VecT<db_Atom*>* list);
// 1 when the substituent is equatorial at the centre in the geometry (the
// dihedral test above), 0 when axial, -1 when the atom is not an eligible centre.
short dm_tSubstituentEquatorial(db_Atom* centre, db_Atom* substituent, db_Geom* geom, dm_Cycle* cycle);
// 1 when the atom is one of the ring's atoms.
short dmi_tRingHoldsAtom(dm_Ring* ring, db_Atom* atom);
// The first neighbour of the atom (bond order) that lies on the ring and is not
// `excluded`, or null.
db_Atom* dmi_findRingNeighbour(db_Atom* atom, dm_Ring* ring, db_Atom* excluded);

#endif
