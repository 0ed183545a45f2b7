// ep_Term: the list of the internal-coordinate terms of one kind (0 bond ... 12 volume
// constraint), kept by a sub-fragment, or for the constraint kinds by the frag, at
// the position of its kind. It owns its terms, holds the list's energy as last
// evaluated, and its off flag makes the energy evaluators skip it.
#ifndef ZYM_EPTERM_H
#define ZYM_EPTERM_H

#include "epIntCrd.h"

class ep_Frag;
class ep_SubFrag;

// Term kinds: positions of the term lists and of the 13-entry energy vectors.
enum ep_TermKind {
    ep_BondKind = 0,
    ep_BondConstraintKind = 1,
    ep_CentralFFBondKind = 2,
    ep_TorBondConstraintKind = 3,
    ep_AngleKind = 4,
    ep_AngleConstraintKind = 5,
    ep_TorsionKind = 6,
    ep_TorsionConstraintKind = 7,
    ep_OoplKind = 8,
    ep_OoplConstraintKind = 9,
    ep_LinBendKind = 10,
    ep_LinBendConstraintKind = 11,
    ep_VolumeConstraintKind = 12,
    ep_TermKinds = 13
};
// Non-bonded kinds.
enum ep_NBTermKind { ep_VDWPairKind = 0, ep_HBPairKind = 1, ep_NBTermKinds = 2 };

class ep_Term {
public:
    ~ep_Term() { IntCrd.release(); }
    ep_Frag* frag = nullptr;
    ep_SubFrag* subFrag = nullptr;
    ep_Index<ep_IntCrd> IntCrd;
    double energy = 0.0;
    unsigned short flags = 0;  // bit 0 off
};

inline ep_Term* ep_cTerm() { return new ep_Term(); }
inline void ep_kTerm(ep_Term*& t)
{
    EP_ASSERT(t && !t->frag && !t->subFrag && t->IntCrd.count == 0);
    delete t;
    t = nullptr;
}

EP_GETTER(Term, Frag, ep_Frag*, frag)
EP_GETTER(Term, SubFrag, ep_SubFrag*, subFrag)
EP_LIST(Term, IntCrd, ep_IntCrd, IntCrd)
EP_FIELD(Term, Energy, double, energy)
EP_FLAG(Term, Off, 0)

// Appends a term at the end of the list.
inline void ep_appendTermIntCrd(ep_Term* t, ep_IntCrd* term)
{
    EP_ASSERT(t);
    ep_aiTermIntCrd(t, t->IntCrd.end(), term);
}

#endif
