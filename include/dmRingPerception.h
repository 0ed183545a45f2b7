// Ring perception: the smallest rings of a fragment, as a ring set (dm_Cycle).
//
// The search walks only bonds whose in-ring flag is set, so the caller marks the
// ring bonds first (dm_markFragBondsInCycles). The number of rings sought is the
// cyclomatic number of the part that takes part: its bonds, less its atoms, plus
// the number of its connected pieces. The rings are found in three stages, each
// stopping as soon as that number is reached: the smallest ring through each ring
// bond not yet in a ring, then rings closed by the non-tree bonds of a depth-first
// walk, then rings through every ring bond.
//
// Every ring starts at its atom of lowest node index and continues towards that
// atom's lower-index neighbour. Rings are listed in the order found; ring atoms in
// the order of first appearance.
//
// Perception leaves the in-ring flags as it found them, but rewrites every ring it
// finds aromatic: aromatic flag 1 on its atoms, code 150 on its bonds, and the
// direction codes of all bond ends at those atoms cleared.
//
// The caller owns the ring set and destroys it with dm_purgeCycle. When fewer
// rings are found than sought, the message "NotAllSmallRingsFound" (class 4,
// project 15, no values) is sent, unless some node was left out by the mask.
#ifndef ZYM_DMRINGPERCEPTION_H
#define ZYM_DMRINGPERCEPTION_H

#include "dmCycle.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuVecT.h"

class db_Frag;

// Node i takes part when mask entry i is non-zero; the mask has one entry per node
// (a missing entry is the kernel error "bounds violation") and selects atom nodes
// only. Null when the part that takes part holds no ring, or none was found.
dm_Cycle* dm_findSimpleCycles(db_Frag* frag, ku_VecT<int>& mask);
// The atom nodes that carry the bit take part.
dm_Cycle* dm_findSimpleCycles(db_Frag* frag, db_UBit bit);
// Every atom node takes part; other nodes do not.
dm_Cycle* dm_findSimpleCycles(db_Frag* frag);

#endif
