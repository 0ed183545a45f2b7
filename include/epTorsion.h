// ep_Torsion (term kind 6): every dihedral about one central bond, owned in its Dihed
// list, with the current angle, the cached central bond vector, the peptide flag
// (a double bond whose cis/trans state conformational analysis keeps) and the
// recorded cis/trans pattern of its dihedrals. ep_TorsionConstraint (kind 7) adds the
// constrained dihedral's nodes, its active sub-conformations and bounds.
// ep_CumuleneTorsion, in the same list, spans a chain of cumulated double bonds
// between its end atoms and owns the vectors its dihedrals read.
#ifndef ZYM_EPTORSION_H
#define ZYM_EPTORSION_H

#include <vector>

#include "epDihed.h"
#include "epIntCrd.h"
#include "zym/kernel/kuVecT.h"

class ep_Torsion : public ep_IntCrd {
public:
    ep_Torsion() { cisTransPattern.reserve(5); }
    ~ep_Torsion() override { Dihed.release(); }
    void kill_check() override
    {
        EP_ASSERT(!LeftNode && !RightNode && Dihed.count == 0);
        Dihed.release();
    }
    ep_Torsion* vTorsion() override { return this; }
    ep_Node* LeftNode = nullptr;
    ep_Node* RightNode = nullptr;
    ep_Index<ep_Dihed> Dihed;
    double value = 0.0;
    const double* centralVec = nullptr;
    unsigned short flags = 0;  // bit 2 peptide, bit 3 cumulene (an ep_CumuleneTorsion)
    ku_VecT<int> cisTransPattern;
};

class ep_TorsionConstraint : public ep_Torsion {
public:
    void kill_check() override
    {
        EP_ASSERT(!conNode0 && !conNode1 && !conNode2 && !conNode3);
        EP_ASSERT(!ActiveToLeftSubConf && !ActiveLeftSubConf && !ActiveRightSubConf && !ActiveToRightSubConf);
        ep_Torsion::kill_check();
    }
    ep_TorsionConstraint* vTorsionConstraint() override { return this; }
    ep_Node* conNode0 = nullptr;
    ep_Node* conNode1 = nullptr;
    ep_Node* conNode2 = nullptr;
    ep_Node* conNode3 = nullptr;
    ep_SubConf* ActiveToLeftSubConf = nullptr;
    ep_SubConf* ActiveLeftSubConf = nullptr;
    ep_SubConf* ActiveRightSubConf = nullptr;
    ep_SubConf* ActiveToRightSubConf = nullptr;
    double lowerBound = 0.0;
    double upperBound = 0.0;
};

// A torsion across a cumulene (allene, butatriene): its left and right nodes are the
// chain's two end atoms, which no bond joins, and its dihedrals pair the ends' outer
// atoms. It keeps its own central vector, the sum of the cached bond vectors along
// the chain, and the normals of its dihedrals, refreshed from the cached bond vectors
// by the Cartesian torsion pass before it evaluates the dihedrals; flag bit 3 marks
// it.
class ep_CumuleneTorsion : public ep_Torsion {
public:
    static constexpr int maxDiheds = 4;
    std::vector<const double*> chainVec;  // cached bond vectors along the chain, left to right
    double axis[4] = {};                  // length, then right end - left end
    double normals[maxDiheds][2][4] = {};  // per dihedral: (A - B) x (C - B), (B - C) x (D - C)
};

EP_VIEW(Torsion, TorsionConstraint, vTorsionConstraint)
inline ep_Torsion* ep_cTorsion() { return new ep_Torsion(); }
inline ep_TorsionConstraint* ep_cTorsionConstraint() { return new ep_TorsionConstraint(); }
inline void ep_kTorsion(ep_Torsion*& t) { ep_kIntCrdT(t); }
inline void ep_kTorsionConstraint(ep_TorsionConstraint*& t) { ep_kIntCrdT(t); }

EP_LINK(Torsion, LeftNode, ep_Node, LeftNode)
EP_LINK(Torsion, RightNode, ep_Node, RightNode)
EP_LIST(Torsion, Dihed, ep_Dihed, Dihed)
EP_FIELD(Torsion, Value, double, value)
EP_FLAG(Torsion, Peptide, 2)
EP_FLAG(Torsion, Cumulene, 3)
EP_LINK(TorsionConstraint, ActiveToLeftSubConf, ep_SubConf, ActiveToLeftSubConf)
EP_LINK(TorsionConstraint, ActiveLeftSubConf, ep_SubConf, ActiveLeftSubConf)
EP_LINK(TorsionConstraint, ActiveRightSubConf, ep_SubConf, ActiveRightSubConf)
EP_LINK(TorsionConstraint, ActiveToRightSubConf, ep_SubConf, ActiveToRightSubConf)
EP_FIELD(TorsionConstraint, LowerBound, double, lowerBound)
EP_FIELD(TorsionConstraint, UpperBound, double, upperBound)

#endif
