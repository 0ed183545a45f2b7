// ep_Atom: an atom node of the force-field model. Its point lives in the frag's
// coordinate vector at the block of the active sub-conformation + crdIndex (3 x its
// position in the sub-fragment's Atom list). It owns its force-field atom type
// (pa_Atom) and keeps the partner hash of the plain bonds registered on it: under
// the bond's right atom, in the left atom of the canonical pair.
#ifndef ZYM_EPATOM_H
#define ZYM_EPATOM_H

#include "epBond.h"
#include "epNode.h"

class pa_Atom;

class ep_Atom : public ep_Node {
public:
    ~ep_Atom() override { bondHash.release(); }
    void kill_check() override
    {
        EP_ASSERT(!subFrag && !PAAtom && bondHash.empty());
        bondHash.release();
        ep_Node::kill_check();
    }
    ep_Atom* vAtom() override { return this; }
    void crdAndGrad(double* crd, double* grad, double*& x, double*& g) override
    {
        x = crd + crdIndex;
        g = grad + crdIndex;
    }
    int atomPos = -1;
    ep_SubFrag* subFrag = nullptr;
    pa_Atom* PAAtom = nullptr;
    ep_Hash<ep_Atom, ep_Bond, &ep_Bond::hashNext> bondHash;
    unsigned short flags = 0;  // bit 0 frozen
};

inline ep_Atom* ep_cAtom() { return new ep_Atom(); }
inline void ep_kAtom(ep_Atom*& a) { ep_kNodeT(a); }

EP_GETTER(Atom, AtomPos, int, atomPos)
EP_GETTER(Atom, SubFrag, ep_SubFrag*, subFrag)
EP_LINK(Atom, PAAtom, pa_Atom, PAAtom)
EP_FLAG(Atom, Frozen, 0)

// The partner hash: a bond registered in the left atom under the right atom.
inline void ep_registerAtomBond(ep_Atom* left, ep_Atom* right, ep_Bond* bond, ep_Bond* previous)
{
    EP_ASSERT(left && right && bond);
    left->bondHash.insert(right, bond, previous);
}
inline void ep_unregisterAtomBond(ep_Atom* left, ep_Atom* right, ep_Bond* bond, ep_Bond* previous)
{
    EP_ASSERT(left && right && bond);
    left->bondHash.remove(right, bond, previous);
}
inline ep_Bond* ep_findAtomBond(const ep_Atom* atom, const ep_Atom* partner)
{
    EP_ASSERT(atom);
    return atom->bondHash.find(partner);
}

#endif
