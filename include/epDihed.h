// ep_Dihed: one dihedral (outer left - left - right - outer right) of a torsion, with
// its Fourier parameters: the non-zero force constants (each divided by the number of
// dihedrals on the central bond, scale, and converted to kJ/mol) and their periods
// in ascending order, the phase with its cosine and sine (snapped to exactly +-1 and
// 0 within 0.001 of 0 and pi), and pointers to the cached outer bond vectors and
// angle normals it reads. The torsion that lists it owns it.
#ifndef ZYM_EPDIHED_H
#define ZYM_EPDIHED_H

#include "epAssoc.h"

class ep_Node;

class ep_Dihed {
public:
    ep_Node* ToLeftNode = nullptr;
    ep_Node* ToRightNode = nullptr;
    double scale = 0.0;
    double phase = 0.0;
    double cosPhase = 0.0;
    double sinPhase = 0.0;
    ep_Vec<double> FConst;
    ep_Vec<int> Period;
    const double* leftBondVec = nullptr;
    const double* rightBondVec = nullptr;
    const double* leftNormal = nullptr;
    const double* rightNormal = nullptr;

    ~ep_Dihed()
    {
        FConst.release();
        Period.release();
    }
};

inline ep_Dihed* ep_cDihed() { return new ep_Dihed(); }
// Asserts both node links null and both vectors gone.
inline void ep_kDihed(ep_Dihed*& d)
{
    EP_ASSERT(d && !d->ToLeftNode && !d->ToRightNode && !d->FConst.elements && !d->Period.elements);
    delete d;
    d = nullptr;
}

EP_LINK(Dihed, ToLeftNode, ep_Node, ToLeftNode)
EP_LINK(Dihed, ToRightNode, ep_Node, ToRightNode)
EP_FIELD(Dihed, Scale, double, scale)
EP_FIELD(Dihed, Phase, double, phase)
EP_GETTER(Dihed, CosPhase, double, cosPhase)
EP_GETTER(Dihed, SinPhase, double, sinPhase)
EP_VEC(Dihed, FConst, double, FConst)
EP_VEC(Dihed, Period, int, Period)

#endif
