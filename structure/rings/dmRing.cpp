// dm_Ring: creation, destruction, the aromatic flag, the ring-atom list and the
// debug printer.
#include "dmRing.h"

#include <new>

#include "dmCycAtom.h"
#include "zym/db/db.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"

namespace {

// Represents one ring as an ordered index list of atom records plus a flag word whose lowest bit
// says whether the ring is aromatic. The ring refers to its atom records without deleting them,
// and destruction fails if the list cannot be closed. The printer reaches the atoms through those
// records, so the records must still be alive and linked when it runs.
[[noreturn]] void ringFail(int line) { ku_noMsgFail("dmRing", line); }

}  // namespace

void dm_Ring::kill_check()
{
    if (!cycAtoms.kill()) ringFail(__LINE__);
}

dm_Ring* dm_cRing() { return new (std::nothrow) dm_Ring(); }

void dm_kRing(dm_Ring*& ring)
{
    if (!ring) ringFail(__LINE__);
    ring->kill_check();
    delete ring;
    ring = nullptr;
}

short dm_gRingAromatic(dm_Ring* ring)
{
    if (!ring) ringFail(__LINE__);
    return static_cast<short>(ring->flags & 1u);
}

void dm_rRingAromatic(dm_Ring* ring, short value)
{
    if (!ring) ringFail(__LINE__);
    // Only the lowest bit of value counts and the other flag bits are kept: 1 and 3 set the flag,
    // while 0 and 2 clear it.
    ring->flags = static_cast<unsigned short>((ring->flags & ~1u) | (static_cast<unsigned>(value) & 1u));
}

void dm_cRingCycAtom(dm_Ring* ring, int lo, int hi)
{
    if (!ring) ringFail(__LINE__);
    ring->cycAtoms.create(lo, hi, "dm_cRingCycAtom");
}

void dm_kRingCycAtom(dm_Ring* ring)
{
    if (!ring) ringFail(__LINE__);
    if (!ring->cycAtoms.kill()) ringFail(__LINE__);
}

void dm_aiRingCycAtom(dm_Ring* ring, int i, dm_CycAtom* cycAtom)
{
    if (!ring || !cycAtom) ringFail(__LINE__);
    if (!ring->cycAtoms.attachAt(i, cycAtom, "dm_aiRingCycAtom")) ringFail(__LINE__);
}

void dm_diRingCycAtom(dm_Ring* ring, int i, dm_CycAtom* cycAtom)
{
    if (!ring || !cycAtom) ringFail(__LINE__);
    if (!ring->cycAtoms.detachAt(i, cycAtom)) ringFail(__LINE__);
}

void dm_printRing(ku_str title, dm_Ring* ring)
{
    if (!ring) ringFail(__LINE__);
    ko_File* out = ko_stderr;
    if (!title.empty()) {
        out->writeText(title);
        out->writeText("\n");
    }
    out->writeText("   Ring has ");
    out->writeText(dm_sRingCycAtom(ring));
    out->writeText(" db atoms...\n");
    out->writeText("      ");
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    for (int i = list.lower; i <= list.upper; ++i) {
        dm_CycAtom* cycAtom = list.get(i);
        // Empty indexes are skipped, so the index range can be wider than the number of atoms
        // printed.
        if (!cycAtom) continue;
        out->writeText(db_gxFragNode(dm_fCycAtomDBAtom(cycAtom)));
        out->writeText(" ");
    }
    out->writeText(dm_gRingAromatic(ring) ? " ...and is AROMATIC\n" : " ...and is NOT AROMATIC\n");
}
