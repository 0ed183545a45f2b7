// dm_Ring: one ring of a ring set (dm_Cycle): its ring atoms in ring order and
// an aromatic flag.
//
// A ring refers to ring atoms that the ring set owns; it does not point back to
// its ring set. The ring-atom list is an association index whose entries sit at
// positions 0 .. size - 1 when the ring was built by ring perception, starting at
// the ring's atom of lowest node index and continuing towards that atom's
// lower-index neighbour.
//
// Misuse (null records, detaching what is not there, killing a ring that still
// lists ring atoms) stops with ku_noMsgFail("dmRing", line).
#ifndef ZYM_DMRING_H
#define ZYM_DMRING_H

#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuStr.h"

class dm_CycAtom;

class dm_Ring {
public:
    // An empty ring: no ring atoms, aromatic flag clear.
    dm_Ring() = default;
    // Does nothing: every check is in kill_check.
    ~dm_Ring() = default;
    // Copies every field, the list storage pointer included: the copy shares the
    // storage with its source, and only one of the two may later be killed.
    dm_Ring(const dm_Ring&) = default;
    dm_Ring& operator=(const dm_Ring&) = default;

    // Asserts that the ring lists no ring atom, then frees the list storage.
    void kill_check();

    // The ring atoms in ring order.
    ku_agIndex<dm_CycAtom*> cycAtoms;
    // Bit 0: the ring is aromatic. The other bits are not used.
    unsigned short flags = 0;
};

// --- creation and destruction ----------------------------------------------------

// A new empty ring; null when memory is exhausted.
dm_Ring* dm_cRing();
// Runs the kill check, frees the ring and nulls the caller's pointer.
void dm_kRing(dm_Ring*& ring);

// --- the aromatic flag -------------------------------------------------------------

// Bit 0 of the flags: 1 aromatic, 0 not.
short dm_gRingAromatic(dm_Ring* ring);
// Sets bit 0 of the flags to the low bit of value; the other bits stay.
void dm_rRingAromatic(dm_Ring* ring, short value);

// --- the ring-atom list ---------------------------------------------------------------

// Entry i, unchecked (neither the ring nor i is tested).
inline dm_CycAtom* dm_iRingCycAtom(dm_Ring* ring, int i) { return ring->cycAtoms.get(i); }
// Lower and upper bound of the allocated range, and the number of stored entries
// (unchecked).
inline int dm_slRingCycAtom(dm_Ring* ring) { return ring->cycAtoms.lower; }
inline int dm_suRingCycAtom(dm_Ring* ring) { return ring->cycAtoms.upper; }
inline int dm_sRingCycAtom(dm_Ring* ring) { return ring->cycAtoms.count; }
// Does nothing.
inline void dm_itRingCycAtom(dm_Ring*, int, int) {}
// (Re)creates the list over [lo, hi], keeping the stored entries.
void dm_cRingCycAtom(dm_Ring* ring, int lo, int hi);
// Frees the list storage of a ring that lists no ring atom; bounds become 0, -1.
void dm_kRingCycAtom(dm_Ring* ring);
// Stores the ring atom at i, growing the list when i lies outside the bounds;
// entry i must be empty.
void dm_aiRingCycAtom(dm_Ring* ring, int i, dm_CycAtom* cycAtom);
// Clears entry i, which must hold the ring atom.
void dm_diRingCycAtom(dm_Ring* ring, int i, dm_CycAtom* cycAtom);

// --- debug printer ------------------------------------------------------------------

// Writes the ring to the kernel's standard-error stream: the title line (when the
// title is not empty), the ring size, the node index of every ring atom in ring
// order and whether the ring is aromatic.
void dm_printRing(ku_str title, dm_Ring* ring);

#endif
