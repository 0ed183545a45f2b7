// ep_Pole: the poling data of a sub-fragment in conformational analysis: a private
// data-model fragment of projected feature points (owned, deleted with the pole), the
// pole nodes, the pole distances and the penalty settings.
#ifndef ZYM_EPPOLE_H
#define ZYM_EPPOLE_H

#include "epNode.h"
#include "epPoleDist.h"

class db_Frag;

class ep_Pole {
public:
    ~ep_Pole()
    {
        PoleNode.release();
        PoleDist.release();
    }
    db_Frag* ProjPntFrag = nullptr;
    ep_Index<ep_Node> PoleNode;
    ep_Index<ep_PoleDist> PoleDist;
    double poleWeight = 0.0;
    double painBarrier = 0.0;
    int polePower = 0;
    double energy = 0.0;
    int failures = 0;
    int maxFailures = 0;
    double minRmsPoleConfs = 0.0;
    double slopeFactor = 0.0;     // read with the settings, not used
    double minRmsGoodConf = 0.0;  // the scale of ep_computeSubFragGoodConfRMS
    unsigned short flags = 0;  // bit 0 disabled
};

inline ep_Pole* ep_cPole() { return new ep_Pole(); }
inline void ep_kPole(ep_Pole*& p)
{
    EP_ASSERT(p && !p->ProjPntFrag && p->PoleNode.count == 0 && p->PoleDist.count == 0);
    delete p;
    p = nullptr;
}
EP_LINK(Pole, ProjPntFrag, db_Frag, ProjPntFrag)
EP_LIST_READ(Pole, PoleNode, ep_Node, PoleNode)
// Pole nodes keep their position in the list (polePos; lower - 1 when detached).
inline void ep_aiPolePoleNode(ep_Pole* p, int i, ep_Node* n)
{
    EP_ASSERT(p && n);
    p->PoleNode.attach(i, n, "ep_cPolePoleNode");
    n->polePos = i;
}
inline void ep_diPolePoleNode(ep_Pole* p, int i, ep_Node* n)
{
    EP_ASSERT(p && n);
    p->PoleNode.detach(i, n);
    n->polePos = p->PoleNode.lower - 1;
}
EP_LIST_OWNED(Pole, PoleDist, ep_PoleDist, PoleDist, pole, polePos)
EP_FIELD(Pole, PoleWeight, double, poleWeight)
EP_FIELD(Pole, PainBarrier, double, painBarrier)
EP_FIELD(Pole, PolePower, int, polePower)
EP_FIELD(Pole, Energy, double, energy)
EP_FIELD(Pole, Failures, int, failures)
EP_FIELD(Pole, MaxFailures, int, maxFailures)
EP_FIELD(Pole, MinRmsPoleConfs, double, minRmsPoleConfs)
EP_FLAG(Pole, Disabled, 0)

#endif
