// ep_Angle (term kind 4) and ep_AngleConstraint (kind 5): a bend at a centre node
// between two end nodes, with its reference value, force constant, and the cached
// normal (left - centre) x (right - centre) and its negation that out-of-plane and
// dihedral terms read when the angle's wantNormal flag is set. The angle reads the
// cached bond vectors from the centre to its two ends.
#ifndef ZYM_EPANGLE_H
#define ZYM_EPANGLE_H

#include "epIntCrd.h"

class ep_Angle : public ep_IntCrd {
public:
    void kill_check() override { EP_ASSERT(!LeftNode && !CenterNode && !RightNode); }
    ep_Angle* vAngle() override { return this; }
    ep_Node* LeftNode = nullptr;
    ep_Node* CenterNode = nullptr;
    ep_Node* RightNode = nullptr;
    ep_Angle* hashNext = nullptr;
    double refValue = 0.0;
    double curValue = 0.0;
    double forceConst = 0.0;
    ep_CachedVec normal = {0.0, 0.0, 0.0, 0.0};
    ep_CachedVec negNormal = {0.0, 0.0, 0.0, 0.0};
    const double* leftVec = nullptr;
    const double* rightVec = nullptr;
    unsigned short flags = 0;  // bit 0 wantNormal
};

class ep_AngleConstraint : public ep_Angle {
public:
    void kill_check() override
    {
        EP_ASSERT(!ActiveLeftSubConf && !ActiveCenterSubConf && !ActiveRightSubConf);
        ep_Angle::kill_check();
    }
    ep_AngleConstraint* vAngleConstraint() override { return this; }
    ep_SubConf* ActiveLeftSubConf = nullptr;
    ep_SubConf* ActiveCenterSubConf = nullptr;
    ep_SubConf* ActiveRightSubConf = nullptr;
    double lowerBound = 0.0;
    double upperBound = 0.0;
};

EP_VIEW(Angle, AngleConstraint, vAngleConstraint)
inline ep_Angle* ep_cAngle() { return new ep_Angle(); }
inline ep_AngleConstraint* ep_cAngleConstraint() { return new ep_AngleConstraint(); }
inline void ep_kAngle(ep_Angle*& t) { ep_kIntCrdT(t); }
inline void ep_kAngleConstraint(ep_AngleConstraint*& t) { ep_kIntCrdT(t); }

EP_LINK(Angle, LeftNode, ep_Node, LeftNode)
EP_LINK(Angle, CenterNode, ep_Node, CenterNode)
EP_LINK(Angle, RightNode, ep_Node, RightNode)
EP_FIELD(Angle, RefValue, double, refValue)
EP_FIELD(Angle, CurValue, double, curValue)
EP_FIELD(Angle, ForceConst, double, forceConst)
EP_FLAG(Angle, WantNormal, 0)
EP_LINK(AngleConstraint, ActiveLeftSubConf, ep_SubConf, ActiveLeftSubConf)
EP_LINK(AngleConstraint, ActiveCenterSubConf, ep_SubConf, ActiveCenterSubConf)
EP_LINK(AngleConstraint, ActiveRightSubConf, ep_SubConf, ActiveRightSubConf)
EP_FIELD(AngleConstraint, LowerBound, double, lowerBound)
EP_FIELD(AngleConstraint, UpperBound, double, upperBound)

#endif
