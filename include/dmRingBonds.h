// Ring-bond marking and rotatable bonds.
//
// A bond lies in a ring exactly when it belongs to a biconnected component of the
// bond graph with more than one bond. The components come from one depth-first
// search with a stack of bonds (Hopcroft and Tarjan); the search keeps its own
// stack of atoms, so its depth is bounded by memory, not by the call stack.
//
// The in-ring flags written here are what ring perception (dm_findSimpleCycles)
// and the single-atom ring queries read.
#ifndef ZYM_DMRINGBONDS_H
#define ZYM_DMRINGBONDS_H

#include "zym/db/dbObj.h"

class db_Frag;

// Recomputes every bond's in-ring flag (1 in a ring, 0 not); bondBit ends set
// exactly on the ring bonds, atomBit exactly on the atoms that have a ring bond.
// A zero bit handle stops with "db_rClassUBit: null bit handle passed\n".
void dm_markFragBondsAndAtomsInCycles(db_Frag* frag, db_UBit bondBit, db_UBit atomBit);
// The same with temporary bits: only the in-ring flags remain.
void dm_markFragBondsInCycles(db_Frag* frag);
// The same with the caller's bond bit and a temporary atom bit.
void dm_markFragBondsInCycles(db_Frag* frag, db_UBit bondBit);
// The same with a temporary bond bit and the caller's atom bit.
void dm_markFragAtomsInCycles(db_Frag* frag, db_UBit atomBit);

// Sets the rotatable flag of every bond: a single bond (code 100 or 101) between
// two atoms whose elements have a default valence above 1 and which have more than
// one bond each, outside rings when flag is 0 (which also recomputes the in-ring
// flags); with a non-zero flag no ring test is made.
void dm_markFragRotatableBonds(db_Frag* frag, short flag);
// The same decision recorded as rotBit on the rotatable bonds (cleared on all
// others); the rotatable flags are not touched.
void dm_markFragRotatableBonds(db_Frag* frag, short flag, db_UBit rotBit);

#endif
