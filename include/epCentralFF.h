// ep_CentralFF: the switch of the central force field on a sub-fragment; while its
// active flag is set, angles become 1-3 and torsions 1-4 distance terms. Its list of
// term lists is never filled and must be empty when it is killed.
#ifndef ZYM_EPCENTRALFF_H
#define ZYM_EPCENTRALFF_H

#include "epTerm.h"

class ep_CentralFF {
public:
    ~ep_CentralFF() { Term.release(); }
    ep_Index<ep_Term> Term;
    unsigned short flags = 0;  // bit 0 active
};

inline ep_CentralFF* ep_cCentralFF() { return new ep_CentralFF(); }
inline void ep_kCentralFF(ep_CentralFF*& c)
{
    EP_ASSERT(c && c->Term.count == 0);
    delete c;
    c = nullptr;
}
EP_LIST(CentralFF, Term, ep_Term, Term)
EP_FLAG(CentralFF, Active, 0)

#endif
