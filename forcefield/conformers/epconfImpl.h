// Private helpers shared by the conformer sources of conformational analysis.
#ifndef ZYM_EPCONFIMPL_H
#define ZYM_EPCONFIMPL_H

#include "dmElemProps.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMsg.h"

namespace epc {

// Whether an atom takes part in the RMS comparison of two conformers: a heavy atom,
// or a hydrogen whose bonded neighbour has a lone pair.
inline bool comparedAtom(db_Atom* a)
{
    if (!du_tAtomIsHydrogen(a)) return true;
    db_Bond* b = a->firstBond();
    return b && dm_tAtomHasLonePair(db_oOtherAtomBond(b, a));
}

// The message channel of conformational analysis.
inline const ku_msg& channel()
{
    static const ku_msg msg(1, 34);
    return msg;
}

}  // namespace epc

#endif
