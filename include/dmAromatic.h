// Aromaticity of the rings of a ring set, and small questions about rings and
// ring atoms.
//
// A ring is aromatic when every atom has its element's default valence, every
// atom brings at least one pi electron of its own to the ring (its pi electrons
// less the multiple bonds that leave the ring through it), and the total obeys the
// 4n + 2 rule. An aromatic ring is rewritten in the fragment: its atoms get the
// aromatic flag 1, its bonds code 150, and every bond-end direction code at its
// atoms is cleared. A ring whose atom keeps its pi electrons in a double bond of a
// fused ring is undecided until that ring has been rewritten; the pass over a
// ring set repeats while it decides something.
//
// The queries on a db_Atom alone read the bonds' in-ring flags (dmRingBonds.h),
// not a ring set.
#ifndef ZYM_DMAROMATIC_H
#define ZYM_DMAROMATIC_H

#include "dmCycle.h"

class db_Atom;

// --- aromaticity ----------------------------------------------------------------------

// 1: aromatic (the ring's flag is set and the ring rewritten in the fragment);
// 0: not aromatic (the flag is cleared); 2: cannot be decided yet (the flag is left
// as it was). "dm: nil dmRing passed!" for a null ring.
int dm_tRingIsAromatic(dm_Ring* ring);
// 1 when the ring could be aromatic after moving hydrogens or charges; changes
// nothing. "dm_tRingCouldBeAromatic: nil dmRing passed!" for a null ring.
short dm_tRingCouldBeAromatic(dm_Ring* ring);

// The multiple bonds (codes 200 and above) that leave the ring through atom, whose
// ring neighbours are pre and post: a receives those that are ring bonds (of some
// other ring), b those that are not ring bonds; the result is a + b. a or b may be
// null when the caller does not need it.
int dmi_calcAtomNonAromaticPiElectrons(db_Atom* pre, db_Atom* atom, db_Atom* post, int* a, int* b);
// The aromaticity pass over a ring set: decides every ring with dm_tRingIsAromatic,
// in passes over the rings still undecided, while a pass decides at least one.
// Answers the number of passes made (0 for a ring set without rings).
int dmi_perceiveCycleAromaticity(dm_Cycle* cycle);

// Small helpers: pos mapped into [first, end) cyclically (one wrap at most);
// whether n is positive and 2 modulo 4 (the 4n + 2 rule); whether n is positive
// and 0 modulo 4.
inline int dmi_wrapRingIndex(int pos, int first, int end)
{
    if (pos < first) return pos + (end - first);
    if (pos >= end) return pos - (end - first);
    return pos;
}
inline bool dmi_tHuckelCount(int n) { return n > 0 && n % 4 == 2; }
inline bool dmi_tAntiHuckelCount(int n) { return n > 0 && n % 4 == 0; }

// --- ring queries ------------------------------------------------------------------------

// The atoms before and after cycAtom in ring order, cyclically; both null when
// cycAtom is not in the ring.
void dm_getAdjacentRingDBAtoms(dm_Ring* ring, dm_CycAtom* cycAtom, db_Atom*& before, db_Atom*& after);
// 1 when some ring holds both atoms; 0 when either lies in no ring.
short dm_tAtomsInSameCycle(dm_Cycle* cycle, db_Atom* atom1, db_Atom* atom2);
// 1 when one of the ring's ring atoms stands for the atom.
short dm_tDBAtomInRing(dm_Ring* ring, db_Atom* atom);
// 1 when the atom has a ring atom in the ring set.
short dm_tDBAtomInRing(dm_Cycle* cycle, db_Atom* atom);
// 1 when ring is one of the rings of the atom's ring atom.
short dm_atomOnSameRing(dm_Cycle* cycle, db_Atom* atom, dm_Ring* ring);
// The number of rings that hold the atom (0 when none).
int dm_sRingDBAtom(dm_Cycle* cycle, db_Atom* atom);
// The first ring of fewest atoms among the atom's rings; null when it is in none.
dm_Ring* dm_findSmallestRing(dm_Cycle* cycle, db_Atom* atom);
// 1 when no atom of the ring belongs to another ring (1 for a ring without atoms).
short dm_tRingIsIsolated(dm_Ring* ring);
// 1 when a ring atom carries a non-ring bond to an atom with more than one bond.
short dm_tRingHasSideChain(dm_Ring* ring);
// 1 when, for some four consecutive ring atoms a, b, c, d, the direction codes of
// the bond a-b at b and of the bond d-c at c mark the two bonds trans.
short dm_tRingTransBond(dm_Ring* ring);

// The number of the atom's bonds whose in-ring flag is set.
int dm_countCycleBonds(db_Atom* atom);
// dm_countCycleBonds - 1, not below 0.
int dm_sAtomCycle(db_Atom* atom);
// 1 when the atom has more than two ring bonds.
short dm_tDBAtomIsBridgehead(db_Atom* atom);
// 1 when some neighbour of the atom has more than two ring bonds.
short dm_tDBAtomAlphaToBridgeHead(db_Atom* atom);

#endif
