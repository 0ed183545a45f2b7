// ep_NBTerm: the list of the non-bonded pairs of one kind (0 van der Waals, 1 hydrogen
// bond) of a sub-fragment, at the position of its kind. It owns its pairs, holds the
// list's energy, and its off flag makes the evaluators skip it.
#ifndef ZYM_EPNBTERM_H
#define ZYM_EPNBTERM_H

#include "epNode.h"
#include "epTerm.h"

class ep_NBTerm {
public:
    ~ep_NBTerm() { NBPair.release(); }
    ep_Frag* frag = nullptr;
    ep_SubFrag* subFrag = nullptr;
    ep_Index<ep_NBPair> NBPair;
    double energy = 0.0;
    unsigned short flags = 0;  // bit 0 off
};

inline ep_NBTerm* ep_cNBTerm() { return new ep_NBTerm(); }
inline void ep_kNBTerm(ep_NBTerm*& t)
{
    EP_ASSERT(t && !t->frag && !t->subFrag && t->NBPair.count == 0);
    delete t;
    t = nullptr;
}

EP_GETTER(NBTerm, Frag, ep_Frag*, frag)
EP_GETTER(NBTerm, SubFrag, ep_SubFrag*, subFrag)
EP_LIST(NBTerm, NBPair, ep_NBPair, NBPair)
EP_FIELD(NBTerm, Energy, double, energy)
EP_FLAG(NBTerm, Off, 0)

#endif
