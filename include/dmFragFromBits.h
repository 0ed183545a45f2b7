// A new fragment from the marked part of a fragment.
//
// dm_constructFragFromUBits copies the atoms that carry an object bit and that the
// first of them (by node index) reaches over bonds between marked atoms, with those
// bonds, into a new fragment owned by the caller; then it fills the valences of the
// copies with hydrogens. Copies are numbered 0, 1, 2, ... in the order a depth-first
// walk makes them, each bond between two copies is made once, and the walk keeps an
// explicit stack, so a marked chain of any length is safe. Every atom and bond made
// is traced on the kernel's standard-output stream:
//   "\nOld atom <i> mapped to new atom <j>"
//   "\nBond created.  Old atoms = (<a>, <y>), new atoms = (<A>, <Y>)"
#ifndef ZYM_DMFRAGFROMBITS_H
#define ZYM_DMFRAGFROMBITS_H

#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

// Answers the new fragment (empty when no atom carries the bit; never null). The
// vectors get -1 in entries 0 .. n-1 (n the source's node count) first and grow as
// needed: oldToNew[source node index] = node index of its copy, newToOld[copy's
// node index] = source node index, hydrogenated[copy's node index] = 0 when
// hydrogens were added to that copy.
db_Frag* dm_constructFragFromUBits(db_Frag* source, db_UBit atomBit, ku_VecT<int>& oldToNew, ku_VecT<int>& newToOld,
                                   ku_VecT<int>& hydrogenated);

#endif
