// The count of non-terminal single bonds of a fragment.
#include "dmNonTerminalBonds.h"

#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

// Counts the bonds with code exactly 100 whose ends are both atoms with more than one bond; ethane
// with explicit hydrogens gives 1, its C-C bond.
int dm_sFragNonTerminalSingleBond(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm: nil dbFrag passed!");
    int count = 0;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        if (b->code() != 100) continue;
        db_Atom* a1 = db_vNodeAtom(b->node1());
        db_Atom* a2 = db_vNodeAtom(b->node2());
        if (a1 && a2 && du_sAtomBond(a1) > 1 && du_sAtomBond(a2) > 1) ++count;
    }
    return count;
}
