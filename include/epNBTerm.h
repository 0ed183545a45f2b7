// ep_NBTerm: the list of the non-bonded pairs of one kind (0 van der Waals, 1 hydrogen
// bond) of a sub-fragment, at the position of its kind. It owns its pairs, holds the
// list's energy, and its off flag makes the evaluators skip it. For the energy loops
// the van der Waals build also lays the list out flat, in list order: pairCrd holds
// two coordinate indexes per pair (the crdIndex of Node0 and of Node1 within a
// sub-conformation's block) and pairParams four values per pair (r0Sq, eps,
// cutOffSq, centralCoef), so a loop over the pairs reads two contiguous arrays.
#ifndef ZYM_EPNBTERM_H
#define ZYM_EPNBTERM_H

#include "epNode.h"
#include "epTerm.h"

class ep_NBTerm {
public:
    ~ep_NBTerm()
    {
        NBPair.release();
        pairCrd.release();
        pairParams.release();
    }
    ep_Frag* frag = nullptr;
    ep_SubFrag* subFrag = nullptr;
    ep_Index<ep_NBPair> NBPair;
    double energy = 0.0;
    unsigned short flags = 0;  // bit 0 off
    ep_Vec<int> pairCrd;
    ep_Vec<double> pairParams;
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
EP_VEC(NBTerm, PairCrd, int, pairCrd)
EP_VEC(NBTerm, PairParams, double, pairParams)

#endif
