// dm_Cycle: creation, destruction, links, the ring and ring-atom lists, the atom
// hash and the debug printer.
#include "dmCycle.h"

#include <new>

#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"

// Holds a ring set: the rings, the atom records they share, and a hash from atom to record whose
// collisions on one atom are chained through the records themselves. Rings and records point at
// each other through index lists, so teardown has to cut the links in both directions before
// anything is deleted. The purge routine does this in a fixed order, while the plain destroy call
// accepts only a set that is already empty. Misuse such as a null argument or a failed list
// operation is fatal.
void dmi_cycleFail(int line) { ku_noMsgFail("dmCycle", line); }

// --- records -------------------------------------------------------------------------

void dm_Cycle::kill_check()
{
    // Nothing is detached here: a fragment link or a remaining entry is fatal, since deleting the
    // set would leave rings and records without an owner. dm_purgeCycle empties a set that is
    // still filled.
    if (frag || rings.count != 0) dmi_cycleFail(__LINE__);
    rings.release();
    if (cycAtoms.count != 0) dmi_cycleFail(__LINE__);
    cycAtoms.release();
    if (hash.count != 0) dmi_cycleFail(__LINE__);
    hash.release();
}

dm_Cycle* dm_cCycle() { return new (std::nothrow) dm_Cycle(); }

void dm_kCycle(dm_Cycle*& cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    cycle->kill_check();
    delete cycle;
    cycle = nullptr;
}

// --- links ---------------------------------------------------------------------------

void dm_aCycleDBFrag(dm_Cycle* cycle, db_Frag* frag)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    cycle->frag = frag;
}

// The fragment argument is not looked at, which is why dm_purgeCycle can pass null.
void dm_dCycleDBFrag(dm_Cycle* cycle, db_Frag*)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    cycle->frag = nullptr;
}

db_Frag* dm_fCycleDBFrag(dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    return cycle->frag;
}

int dm_gCycleNExpectedRings(dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    return cycle->nExpectedRings;
}

void dm_rCycleNExpectedRings(dm_Cycle* cycle, int n)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    // This is the number of rings sought, not the number held. Ring perception stores its target
    // here before it searches, and the set may end up with fewer.
    cycle->nExpectedRings = n;
}

// --- lists ---------------------------------------------------------------------------

void dm_cCycleRing(dm_Cycle* cycle, int lo, int hi)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    cycle->rings.create(lo, hi, "dm_cCycleRing");
}

void dm_kCycleRing(dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    if (!cycle->rings.kill()) dmi_cycleFail(__LINE__);
}

void dm_aiCycleRing(dm_Cycle* cycle, int i, dm_Ring* ring)
{
    // A null ring is refused because the loops over this list read a null entry as an empty index
    // and skip it.
    if (!cycle || !ring) dmi_cycleFail(__LINE__);
    if (!cycle->rings.attachAt(i, ring, "dm_aiCycleRing")) dmi_cycleFail(__LINE__);
}

void dm_diCycleRing(dm_Cycle* cycle, int i, dm_Ring* ring)
{
    if (!cycle || !ring) dmi_cycleFail(__LINE__);
    if (!cycle->rings.detachAt(i, ring)) dmi_cycleFail(__LINE__);
}

void dm_cCycleCycAtom(dm_Cycle* cycle, int lo, int hi)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    cycle->cycAtoms.create(lo, hi, "dm_cCycleCycAtom");
}

void dm_kCycleCycAtom(dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    if (!cycle->cycAtoms.kill()) dmi_cycleFail(__LINE__);
}

void dm_aiCycleCycAtom(dm_Cycle* cycle, int i, dm_CycAtom* cycAtom)
{
    if (!cycle || !cycAtom) dmi_cycleFail(__LINE__);
    if (!cycle->cycAtoms.attachAt(i, cycAtom, "dm_aiCycleCycAtom")) dmi_cycleFail(__LINE__);
}

void dm_diCycleCycAtom(dm_Cycle* cycle, int i, dm_CycAtom* cycAtom)
{
    if (!cycle || !cycAtom) dmi_cycleFail(__LINE__);
    if (!cycle->cycAtoms.detachAt(i, cycAtom)) dmi_cycleFail(__LINE__);
}

// --- the atom hash -------------------------------------------------------------------

dm_CycAtom* dm_Cycle::dm_hlCycleAtomCycAtom(db_Atom* atom, unsigned start)
{
    int s = hash.probeFrom(atom, start);
    if (s < 0) dmi_cycleFail(__LINE__);  // a full table without the atom
    return hash.slotAt(s).value;
}

void dm_a2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom, dm_CycAtom* prev)
{
    if (!cycle || !atom || !cycAtom) dmi_cycleFail(__LINE__);
    // A record with a successor is already in a chain. Linking it again would overwrite that
    // successor and lose the rest of the old chain.
    if (cycAtom->chain) dmi_cycleFail(__LINE__);
    dm_Cycle::AtomHash& hash = cycle->hash;
    hash.prepareInsert();
    if (prev) {
        // Into the chain after prev; the slots stay as they are.
        ku_agAttach(cycAtom, &prev->chain, &cycAtom->chain, "dm_a2CycleAtomCycAtom");
        return;
    }
    int s = hash.claim(atom);
    if (s < 0) dmi_cycleFail(__LINE__);
    // The new chain head: its chain field takes the old head (null for a new key).
    ku_agAttach(cycAtom, &hash.slotAt(s).value, &cycAtom->chain, "dm_a2CycleAtomCycAtom");
}

void dm_d2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom, dm_CycAtom* prev)
{
    if (!cycle || !atom || !cycAtom) dmi_cycleFail(__LINE__);
    dm_Cycle::AtomHash& hash = cycle->hash;
    if (hash.size == 0) dmi_cycleFail(__LINE__);
    int s = hash.findSlot(atom);
    if (s < 0) dmi_cycleFail(__LINE__);
    dm_Cycle::AtomHash::Slot& slot = hash.slotAt(s);
    // At the head, the slot takes over the successor. With a chain A, B, removing A leaves B as
    // the head; removing B then leaves null, and the key is erased so that no slot stays behind
    // without a record.
    if (slot.value == cycAtom) {
        slot.value = cycAtom->chain;
        if (!slot.value) hash.eraseAt(s);
    } else {
        dm_CycAtom* before = prev;
        // Without prev the predecessor is found by walking from the head, and running off the end
        // means the record is not in this atom's chain. A prev that is passed in must stand
        // directly before the record.
        if (!before) {
            before = slot.value;
            while (before && before->chain != cycAtom) before = before->chain;
            if (!before) dmi_cycleFail(__LINE__);
        } else if (before->chain != cycAtom) {
            dmi_cycleFail(__LINE__);
        }
        before->chain = cycAtom->chain;
    }
    // dm_a2CycleAtomCycAtom refuses a record whose chain is set, so it is cleared to let the
    // record be inserted again.
    cycAtom->chain = nullptr;
}

// --- destruction -----------------------------------------------------------------------

void dm_purgeCycle(dm_Cycle*& cycle)
{
    if (!cycle) ku_err::ku_assertFail("dm_purgeCycle: null dmCycle passed!");
    // The fragment link goes first because the final kill_check does not accept a set that still
    // has one.
    dm_dCycleDBFrag(cycle, nullptr);

    ku_agIndex<dm_CycAtom*>& cycAtoms = cycle->cycAtoms;
    ku_agIndex<dm_Ring*>& rings = cycle->rings;

    // Out of the hash, and every ring off each ring atom's list.
    for (int i = cycAtoms.lower; i <= cycAtoms.upper; ++i) {
        dm_CycAtom* cycAtom = cycAtoms.get(i);
        if (!cycAtom) continue;
        // The record's own atom is the hash key, so this has to happen while the atom link still
        // stands; the link is cut only in the later loop that destroys the records.
        dm_d2CycleAtomCycAtom(cycle, cycAtom->atom, cycAtom, nullptr);
        // Taken before the loop, because detaching the rings brings the count down to zero and
        // would hide that there is a list to destroy.
        const bool hadRings = dm_sCycAtomRing(cycAtom) > 0;
        for (int k = cycAtom->rings.lower; k <= cycAtom->rings.upper; ++k) {
            dm_Ring* ring = cycAtom->rings.get(k);
            if (ring) dm_diCycAtomRing(cycAtom, k, ring);
        }
        if (hadRings) dm_kCycAtomRing(cycAtom);
    }
    // Every ring atom off each ring's list.
    for (int i = rings.lower; i <= rings.upper; ++i) {
        dm_Ring* ring = rings.get(i);
        if (!ring) continue;
        const bool hadAtoms = dm_sRingCycAtom(ring) > 0;
        for (int k = ring->cycAtoms.lower; k <= ring->cycAtoms.upper; ++k) {
            dm_CycAtom* cycAtom = ring->cycAtoms.get(k);
            if (cycAtom) dm_diRingCycAtom(ring, k, cycAtom);
        }
        if (hadAtoms) dm_kRingCycAtom(ring);
    }
    // The ring atoms themselves.
    const bool hadCycAtoms = cycAtoms.count > 0;
    for (int i = cycAtoms.lower; i <= cycAtoms.upper; ++i) {
        dm_CycAtom* cycAtom = cycAtoms.get(i);
        if (!cycAtom) continue;
        // The record leaves the list and drops its atom before it is destroyed: kill_check rejects
        // a record with an atom, and dm_kCycAtom nulls the local pointer that both detach calls
        // need.
        dm_diCycleCycAtom(cycle, i, cycAtom);
        dm_dCycAtomDBAtom(cycAtom, cycAtom->atom);
        dm_kCycAtom(cycAtom);
    }
    if (hadCycAtoms) dm_kCycleCycAtom(cycle);
    // The rings themselves.
    const bool hadRings = rings.count > 0;
    for (int i = rings.lower; i <= rings.upper; ++i) {
        dm_Ring* ring = rings.get(i);
        if (!ring) continue;
        dm_diCycleRing(cycle, i, ring);
        // The ring's own atom list was emptied above, so kill_check finds no entries that refer to
        // the records already deleted.
        dm_kRing(ring);
    }
    if (hadRings) dm_kCycleRing(cycle);

    // The fragment link, both lists and the hash are empty by now, as kill_check demands. The
    // caller's pointer comes back null.
    dm_kCycle(cycle);
}

// --- debug printer ------------------------------------------------------------------

void dm_printCycle(ku_str title, dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    ko_File* out = ko_stderr;
    if (!title.empty()) {
        out->writeText(title);
        out->writeText("\n");
    }
    out->writeText("Cycle contains ");
    out->writeText(dm_sCycleRing(cycle));
    out->writeText(" rings...\n");
    const ku_agIndex<dm_Ring*>& rings = cycle->rings;
    for (int i = rings.lower; i <= rings.upper; ++i) {
        dm_Ring* ring = rings.get(i);
        if (ring) dm_printRing("Printing ring data...", ring);
    }
}
