// ep_PoleDist: one pole distance of a sub-fragment's pole, between two nodes; its
// values live in the sub-conformations' PoleDist and PoleGradFactor vectors at the
// distance's position. It caches the last difference vector Node1 - Node0 that the
// poling penalty measured, which the penalty's gradient reads back.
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
    double dx = 0.0;
    double dy = 0.0;
    double dz = 0.0;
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
