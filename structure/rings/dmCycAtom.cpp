// dm_CycAtom: creation, destruction, the atom link, the ring list, and the chain
// step of the ring set's atom hash.
#include "dmCycAtom.h"

#include <new>

#include "dmCycle.h"
#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

namespace {

// Keeps one record per atom of a ring set, tying the atom to the rings that pass through it and to
// the next record in its hash chain. The links must be undone before the record is destroyed,
// because destruction checks them instead of clearing them. A null record, or a list operation
// that reports failure, ends in the fatal handler and gives the caller no error value.
[[noreturn]] void cycAtomFail(int line) { ku_noMsgFail("dmCycAtom", line); }

}  // namespace

void dm_CycAtom::kill_check()
{
    if (atom) cycAtomFail(__LINE__);
    if (!rings.kill()) cycAtomFail(__LINE__);
}

dm_CycAtom* dm_cCycAtom() { return new (std::nothrow) dm_CycAtom(); }

void dm_kCycAtom(dm_CycAtom*& cycAtom)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    cycAtom->kill_check();
    delete cycAtom;
    cycAtom = nullptr;
}

void dm_aCycAtomDBAtom(dm_CycAtom* cycAtom, db_Atom* atom)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    ku_agAttach(atom, &cycAtom->atom, nullptr, "dm_aCycAtomDBAtom");
}

void dm_dCycAtomDBAtom(dm_CycAtom* cycAtom, db_Atom* atom)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    ku_agDetachSingle(&cycAtom->atom, atom, "dm_dCycAtomDBAtom");
}

db_Atom* dm_fCycAtomDBAtom(dm_CycAtom* cycAtom)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    return cycAtom->atom;
}

void dm_cCycAtomRing(dm_CycAtom* cycAtom, int lo, int hi)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    cycAtom->rings.create(lo, hi, "dm_cCycAtomRing");
}

void dm_kCycAtomRing(dm_CycAtom* cycAtom)
{
    if (!cycAtom) cycAtomFail(__LINE__);
    if (!cycAtom->rings.kill()) cycAtomFail(__LINE__);
}

void dm_aiCycAtomRing(dm_CycAtom* cycAtom, int i, dm_Ring* ring)
{
    if (!cycAtom || !ring) cycAtomFail(__LINE__);
    if (!cycAtom->rings.attachAt(i, ring, "dm_aiCycAtomRing")) cycAtomFail(__LINE__);
}

void dm_diCycAtomRing(dm_CycAtom* cycAtom, int i, dm_Ring* ring)
{
    if (!cycAtom || !ring) cycAtomFail(__LINE__);
    if (!cycAtom->rings.detachAt(i, ring)) cycAtomFail(__LINE__);
}

dm_CycAtom* dm_n2CycleAtomCycAtom(dm_Cycle* cycle, db_Atom* atom, dm_CycAtom* cycAtom)
{
    if (!cycle || !atom || !cycAtom) cycAtomFail(__LINE__);
    // The cycle and atom are only checked for null. The step follows the chain field and does not
    // compare atoms, so cycAtom must come from the chain of that same atom. Null marks the end.
    return cycAtom->chain;
}
