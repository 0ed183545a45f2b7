// dm_CycAtom: a ring atom of a ring set (dm_Cycle): the atom it stands for and the
// rings that contain it.
//
// Ring atoms that stand for the same atom are chained through their chain field
// in the ring set's atom hash, the newest first. Ring perception makes one ring
// atom per atom, so its chains have one member.
//
// Misuse stops with ku_noMsgFail("dmCycAtom", line).
#ifndef ZYM_DMCYCATOM_H
#define ZYM_DMCYCATOM_H

#include "zym/kernel/kuAgIndex.h"

class db_Atom;
class dm_Ring;

class dm_CycAtom {
public:
    // An empty ring atom: no atom, no ring, no chain.
    dm_CycAtom() = default;
    // Does nothing: every check is in kill_check.
    ~dm_CycAtom() = default;
    // Copies every field, the list storage pointer included (shared storage; only
    // one of the two may later be killed).
    dm_CycAtom(const dm_CycAtom&) = default;
    dm_CycAtom& operator=(const dm_CycAtom&) = default;

    // Asserts that the atom link is clear and that no ring is listed, then frees
    // the ring-list storage. The chain field is not examined.
    void kill_check();

    // The atom this ring atom stands for.
    db_Atom* atom = nullptr;
    // The rings that contain the atom, in the order they were added.
    ku_agIndex<dm_Ring*> rings;
    // The next ring atom of the same atom in the ring set's hash chain.
    dm_CycAtom* chain = nullptr;
};

// --- creation and destruction ----------------------------------------------------

// A new empty ring atom; null when memory is exhausted.
dm_CycAtom* dm_cCycAtom();
// Runs the kill check, frees the ring atom and nulls the caller's pointer.
void dm_kCycAtom(dm_CycAtom*& cycAtom);

// --- the atom link -------------------------------------------------------------------

void dm_aCycAtomDBAtom(dm_CycAtom* cycAtom, db_Atom* atom);
void dm_dCycAtomDBAtom(dm_CycAtom* cycAtom, db_Atom* atom);
db_Atom* dm_fCycAtomDBAtom(dm_CycAtom* cycAtom);

// --- the ring list -------------------------------------------------------------------

// Entry i, unchecked (neither the ring atom nor i is tested).
inline dm_Ring* dm_iCycAtomRing(dm_CycAtom* cycAtom, int i) { return cycAtom->rings.get(i); }
// Lower and upper bound of the allocated range, and the number of stored entries
// (unchecked).
inline int dm_slCycAtomRing(dm_CycAtom* cycAtom) { return cycAtom->rings.lower; }
inline int dm_suCycAtomRing(dm_CycAtom* cycAtom) { return cycAtom->rings.upper; }
inline int dm_sCycAtomRing(dm_CycAtom* cycAtom) { return cycAtom->rings.count; }
// Does nothing.
inline void dm_itCycAtomRing(dm_CycAtom*, int, int) {}
// (Re)creates the list over [lo, hi], keeping the stored entries.
void dm_cCycAtomRing(dm_CycAtom* cycAtom, int lo, int hi);
// Frees the list storage of a ring atom that lists no ring; bounds become 0, -1.
void dm_kCycAtomRing(dm_CycAtom* cycAtom);
// Stores the ring at i, growing the list when i lies outside the bounds; entry i
// must be empty.
void dm_aiCycAtomRing(dm_CycAtom* cycAtom, int i, dm_Ring* ring);
// Clears entry i, which must hold the ring.
void dm_diCycAtomRing(dm_CycAtom* cycAtom, int i, dm_Ring* ring);

#endif
