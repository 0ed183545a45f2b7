// dm_Cycle: the ring set of one fragment: its smallest rings, its ring atoms and a
// hash from atoms to their ring atoms.
//
// Ring perception (dm_findSimpleCycles) builds ring sets and hands them to its
// caller, who destroys them with dm_purgeCycle. A ring set owns its rings and ring
// atoms; its fragment and atom links are plain references into the data model and
// describe the fragment as it was when the ring set was built.
//
// Lists are association indexes (lower bound, upper bound, count, elements); an
// attach outside the bounds grows the index by its span (11 when it is empty).
// The atom hash is a pointer-keyed hash: home slot (address >> 2) mod size, linear
// probing with wrap, 11 slots at first, rebuilt with ku_agPrime(5 x count + 7)
// slots when 3 x count exceeds the size, backward-shift deletion. Each slot holds
// an atom and the head of its chain of ring atoms.
//
// Misuse stops with ku_noMsgFail("dmCycle", line) (ku_noMsgFail("dmCycAtom", line)
// in dm_n2CycleAtomCycAtom).
#ifndef ZYM_DMCYCLE_H
#define ZYM_DMCYCLE_H

#include <cstdint>

#include "dmCycAtom.h"
#include "dmRing.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuPtrHash.h"
#include "zym/kernel/kuStr.h"

class db_Frag;
class db_Atom;

// The line-numbered stop of the ring-set operations (ku_noMsgFail("dmCycle", line)).
[[noreturn]] void dmi_cycleFail(int line);

class dm_Cycle {
public:
    typedef ku_ptrHashT<db_Atom*, dm_CycAtom*> AtomHash;

    // An empty ring set: no fragment, no rings, no ring atoms, no hash table,
    // expected ring count 0.
    dm_Cycle() = default;
    // Does nothing: every check is in kill_check.
    ~dm_Cycle() = default;
    // Copies every field, the list storage and hash table pointers included: the
    // copy shares storage with its source, and only one of the two may later be
    // killed.
    dm_Cycle(const dm_Cycle&) = default;
    dm_Cycle& operator=(const dm_Cycle&) = default;

    // Asserts that the fragment link is clear and that no ring, no ring atom and no
    // hash entry is left, freeing the ring storage, the ring-atom storage and the
    // hash table in turn.
    void kill_check();

    // The slow path of the hash lookup: continues the probe for atom from slot
    // start. The ring atom chain head of the atom, or null when a free slot is met
    // first; a full table without the atom is an assertion.
    dm_CycAtom* dm_hlCycleAtomCycAtom(db_Atom* atom, unsigned start);

    // The fragment whose rings these are.
    db_Frag* frag = nullptr;
    // The rings, in the order perception found them.
    ku_agIndex<dm_Ring*> rings;
    // Every ring atom, in the order of first appearance while the rings were added.
    ku_agIndex<dm_CycAtom*> cycAtoms;
    // The atom hash: hash size (slots), hash count (distinct atoms), slot table
    // (null until the first insertion).
    AtomHash hash;
    // The number of rings perception expects.
    int nExpectedRings = 0;
};

// --- creation and destruction ----------------------------------------------------

// A new empty ring set; null when memory is exhausted.
dm_Cycle* dm_cCycle();
// Runs the kill check, frees the ring set and nulls the caller's pointer.
void dm_kCycle(dm_Cycle*& cycle);
// Destroys the ring set with all its rings and ring atoms and nulls the pointer.
// "dm_purgeCycle: null dmCycle passed!" for a null ring set.
void dm_purgeCycle(dm_Cycle*& cycle);

// --- links ---------------------------------------------------------------------------

void dm_aCycleDBFrag(dm_Cycle* cycle, db_Frag* frag);
void dm_dCycleDBFrag(dm_Cycle* cycle, db_Frag* frag);
db_Frag* dm_fCycleDBFrag(dm_Cycle* cycle);
int dm_gCycleNExpectedRings(dm_Cycle* cycle);
void dm_rCycleNExpectedRings(dm_Cycle* cycle, int n);

// --- the ring list -------------------------------------------------------------------

// Entry i, unchecked (neither the ring set nor i is tested).
inline dm_Ring* dm_iCycleRing(dm_Cycle* cycle, int i) { return cycle->rings.get(i); }
// Lower and upper bound of the allocated range, and the number of stored entries
// (unchecked).
inline int dm_slCycleRing(dm_Cycle* cycle) { return cycle->rings.lower; }
inline int dm_suCycleRing(dm_Cycle* cycle) { return cycle->rings.upper; }
inline int dm_sCycleRing(dm_Cycle* cycle) { return cycle->rings.count; }
// Does nothing.
inline void dm_itCycleRing(dm_Cycle*, int, int) {}
void dm_cCycleRing(dm_Cycle* cycle, int lo, int hi);
void dm_kCycleRing(dm_Cycle* cycle);
void dm_aiCycleRing(dm_Cycle* cycle, int i, dm_Ring* ring);
void dm_diCycleRing(dm_Cycle* cycle, int i, dm_Ring* ring);

// --- the ring-atom list ----------------------------------------------------------------

inline dm_CycAtom* dm_iCycleCycAtom(dm_Cycle* cycle, int i) { return cycle->cycAtoms.get(i); }
inline int dm_slCycleCycAtom(dm_Cycle* cycle) { return cycle->cycAtoms.lower; }
inline int dm_suCycleCycAtom(dm_Cycle* cycle) { return cycle->cycAtoms.upper; }
inline int dm_sCycleCycAtom(dm_Cycle* cycle) { return cycle->cycAtoms.count; }
inline void dm_itCycleCycAtom(dm_Cycle*, int, int) {}
void dm_cCycleCycAtom(dm_Cycle* cycle, int lo, int hi);
void dm_kCycleCycAtom(dm_Cycle* cycle);
void dm_aiCycleCycAtom(dm_Cycle* cycle, int i, dm_CycAtom* cycAtom);
void dm_diCycleCycAtom(dm_Cycle* cycle, int i, dm_CycAtom* cycAtom);

// --- the atom hash -------------------------------------------------------------------

// The first ring atom of the atom, or null when the atom lies in no ring.
inline dm_CycAtom* dm_f2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom)
{
    if (!cycle || !atom) dmi_cycleFail(__LINE__);
    const dm_Cycle::AtomHash& hash = cycle->hash;
    if (!hash.table) return nullptr;
    std::uint32_t h = hash.homeSlot(atom);
    const dm_Cycle::AtomHash::Slot* slot = &hash.table[h];
    if (!slot->key || slot->key == atom) return slot->value;
    if (++h == hash.size) h = 0;
    slot = &hash.table[h];
    if (!slot->key || slot->key == atom) return slot->value;
    return cycle->dm_hlCycleAtomCycAtom(atom, h);
}
// The next ring atom of the same atom (the chain field of cycAtom).
dm_CycAtom* dm_n2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom);
// Enters cycAtom for the atom: after prev in the atom's chain when prev is given,
// otherwise as the new chain head (a new key counts in the hash count). The ring
// atom's chain field must be null.
void dm_a2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom, dm_CycAtom* prev);
// Removes cycAtom from the atom's chain (prev, when given, must be its
// predecessor); the slot is freed by backward-shift deletion when the chain ends
// empty. The ring atom's chain field ends null.
void dm_d2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom, dm_CycAtom* prev);

// --- debug printer ------------------------------------------------------------------

// Writes the ring set to the kernel's standard-error stream: the title line (when
// not empty), the ring count, then every ring in index order (dm_printRing).
void dm_printCycle(ku_str title, dm_Cycle* cycle);

#endif
