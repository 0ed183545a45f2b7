// ep_Bond (term kind 0) with the distance constraints derived from it:
// ep_BondConstraint (kinds 1 and 2) and ep_TorBondConstraint (kind 3, a torsion of
// the central force field written on its 1-4 distance). A bond links two nodes in
// canonical order, keeps its reference length and force constant, the cached
// vectors right - left (fwdVec) and left - right (bwdVec), and a hash of the angles
// registered on it under their third node.
#ifndef ZYM_EPBOND_H
#define ZYM_EPBOND_H

#include "epAngle.h"
#include "epIntCrd.h"

class ep_Bond : public ep_IntCrd {
public:
    void kill_check() override
    {
        EP_ASSERT(!LeftNode && !RightNode && angleHash.empty());
        angleHash.release();
    }
    ep_Bond* vBond() override { return this; }
    ep_Node* LeftNode = nullptr;
    ep_Node* RightNode = nullptr;
    ep_Bond* hashNext = nullptr;
    ep_Hash<ep_Node, ep_Angle, &ep_Angle::hashNext> angleHash;
    double refValue = 0.0;
    double curValue = 0.0;
    double forceConst = 0.0;
    ep_CachedVec fwdVec = {0.0, 0.0, 0.0, 0.0};
    ep_CachedVec bwdVec = {0.0, 0.0, 0.0, 0.0};
};

class ep_BondConstraint : public ep_Bond {
public:
    void kill_check() override
    {
        EP_ASSERT(!ActiveLeftSubConf && !ActiveRightSubConf);
        ep_Bond::kill_check();
    }
    ep_BondConstraint* vBondConstraint() override { return this; }
    ep_SubConf* ActiveLeftSubConf = nullptr;
    ep_SubConf* ActiveRightSubConf = nullptr;
    double lowerBound = 0.0;
    double upperBound = 0.0;
};

class ep_TorBondConstraint : public ep_Bond {
public:
    void kill_check() override
    {
        EP_ASSERT(!DTransition.elements);
        ep_Bond::kill_check();
    }
    ep_TorBondConstraint* vTorBondConstraint() override { return this; }
    int period = 0;
    double quadA = 0.0;
    double quadB = 0.0;
    double quadC = 0.0;
    ep_Vec<double> DTransition;
};

EP_VIEW(Bond, TorBondConstraint, vTorBondConstraint)
inline ep_Bond* ep_cBond() { return new ep_Bond(); }
inline ep_BondConstraint* ep_cBondConstraint() { return new ep_BondConstraint(); }
inline ep_TorBondConstraint* ep_cTorBondConstraint() { return new ep_TorBondConstraint(); }
inline void ep_kBond(ep_Bond*& t) { ep_kIntCrdT(t); }
inline void ep_kBondConstraint(ep_BondConstraint*& t) { ep_kIntCrdT(t); }
inline void ep_kTorBondConstraint(ep_TorBondConstraint*& t) { ep_kIntCrdT(t); }

EP_LINK(Bond, LeftNode, ep_Node, LeftNode)
EP_LINK(Bond, RightNode, ep_Node, RightNode)
EP_FIELD(Bond, RefValue, double, refValue)
EP_FIELD(Bond, CurValue, double, curValue)
EP_FIELD(Bond, ForceConst, double, forceConst)
EP_LINK(BondConstraint, ActiveLeftSubConf, ep_SubConf, ActiveLeftSubConf)
EP_LINK(BondConstraint, ActiveRightSubConf, ep_SubConf, ActiveRightSubConf)
EP_FIELD(BondConstraint, LowerBound, double, lowerBound)
EP_FIELD(BondConstraint, UpperBound, double, upperBound)
EP_FIELD(TorBondConstraint, Period, int, period)
EP_FIELD(TorBondConstraint, QuadA, double, quadA)
EP_FIELD(TorBondConstraint, QuadB, double, quadB)
EP_FIELD(TorBondConstraint, QuadC, double, quadC)
EP_VEC(TorBondConstraint, DTransition, double, DTransition)

#endif
