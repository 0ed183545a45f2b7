// ep_PoleDist: one pole distance of a sub-fragment's pole, between two nodes; its
// values live in the sub-conformations' PoleDist and PoleGradFactor vectors at the
// distance's position.
#ifndef ZYM_EPPOLEDIST_H
#define ZYM_EPPOLEDIST_H

#include "epAssoc.h"

class ep_Node;
class ep_Pole;

class ep_PoleDist {
public:
    int polePos = -1;
    ep_Pole* pole = nullptr;
    ep_Node* Node0 = nullptr;
    ep_Node* Node1 = nullptr;
};

inline ep_PoleDist* ep_cPoleDist() { return new ep_PoleDist(); }
inline void ep_kPoleDist(ep_PoleDist*& d)
{
    EP_ASSERT(d && !d->Node0 && !d->Node1);
    delete d;
    d = nullptr;
}
EP_GETTER(PoleDist, PolePos, int, polePos)
EP_LINK(PoleDist, Node0, ep_Node, Node0)
EP_LINK(PoleDist, Node1, ep_Node, Node1)

#endif
