// A distance-geometry problem: everything that embedding one fragment needs. It owns
// the ring set of the selected atoms, its stage parameters, weights and accepted
// errors, one node per selected atom (indexed 0 .. n - 1 and hashed by data-model
// node), the n x n bounds matrix as built and smoothed (upper bound of pair i < j at
// cell (i, j), lower bound at cell (j, i), -1 unset) with its constrained copy, the
// distance terms the error function visits (live) and those set aside (dead), the
// chiral and planar volume terms, the peptide constraints and the cis/trans records,
// the coordinate and gradient vectors (dimension-major: coordinate d of node i at
// d x n + i) and an optional pole. The fragment belongs to the data model.
//
// Lengths are internal units (data-model coordinates / 100). Misuse of an accessor
// stops with ku_noMsgFail; ge_purgeDisgeom destroys a problem with all it owns.
#ifndef ZYM_GEDISGEOM_H
#define ZYM_GEDISGEOM_H

#include "dmCycle.h"
#include "geAssoc.h"
#include "geConstraint.h"
#include "geDGCisTrans.h"
#include "geDGDist.h"
#include "geDGError.h"
#include "geDGNode.h"
#include "geDGParam.h"
#include "geDGVol.h"
#include "geDGWeight.h"
#include "zym/db/db.h"

struct ge_Pole;

// A list that no operation fills yet (kill asserts it empty).
struct ge_SpareList {
    void* head = nullptr;
    int count = 0;
    bool empty() const { return head == nullptr && count == 0; }
};

struct ge_Disgeom {
    db_Frag* DBFrag = nullptr;
    db_FragWatch DBFragWatch;  // tells whether DBFrag was deleted before the problem
    dm_Cycle* DMCycle = nullptr;
    ge_Pole* Pole = nullptr;
    ge_DGParam* DGParam = nullptr;
    ge_DGError* DGError = nullptr;
    ge_DGWeight* DGWeight = nullptr;
    ep_Index<ge_DGNode> DGNode;
    ge_List<ge_DGDist, &ge_DGDist::liveLink> LiveDGDist;
    ge_List<ge_DGDist, &ge_DGDist::deadLink> DeadDGDist;
    ge_List<ge_DGVol, &ge_DGVol::chiralLink> DGChiralVol;
    ge_List<ge_DGVol, &ge_DGVol::planarLink> DGPlanarVol;
    ge_SpareList spare[5];
    ge_List<ge_PeptideConstraint, &ge_PeptideConstraint::next> PeptideConstraint;
    ge_List<ge_DGCisTrans, &ge_DGCisTrans::link> DGCisTrans;
    ep_Hash<db_Node, ge_DGNode, &ge_DGNode::nextInHash> nodeHash;
    ge_Mat DistMat;
    ge_Mat ConstrainedDistMat;
    ep_Vec<double> Coord;
    ep_Vec<double> Grad;
    ge_Mat Hess;
    int geomNo = 0;
    double eDis = 0.0;
    double eChiral = 0.0;
    double ePlanar = 0.0;
    double eDim = 0.0;
    double ePole = 0.0;
};

// A new empty problem (null when memory is exhausted); kill asserts every link null,
// every list and the node index and hash empty and every sized member released, then
// frees the index and hash storage, deletes and nulls the pointer.
ge_Disgeom* ge_cDisgeom();
void ge_kDisgeom(ge_Disgeom*& dg);
// Destroys the problem with everything it owns; "ge: nil geDisgeom passed!" for null.
void ge_purgeDisgeom(ge_Disgeom*& dg);

GE_LINK(Disgeom, DBFrag, db_Frag, DBFrag)
GE_LINK(Disgeom, DMCycle, dm_Cycle, DMCycle)
GE_LINK(Disgeom, Pole, ge_Pole, Pole)
GE_LINK(Disgeom, DGParam, ge_DGParam, DGParam)
GE_LINK(Disgeom, DGError, ge_DGError, DGError)
GE_LINK(Disgeom, DGWeight, ge_DGWeight, DGWeight)
GE_CHAIN(Disgeom, LiveDGDist, ge_DGDist, LiveDGDist)
GE_CHAIN(Disgeom, DeadDGDist, ge_DGDist, DeadDGDist)
GE_CHAIN(Disgeom, DGChiralVol, ge_DGVol, DGChiralVol)
GE_CHAIN(Disgeom, DGPlanarVol, ge_DGVol, DGPlanarVol)
GE_CHAIN(Disgeom, PeptideConstraint, ge_PeptideConstraint, PeptideConstraint)
GE_CHAIN(Disgeom, DGCisTrans, ge_DGCisTrans, DGCisTrans)
GE_FIELD(Disgeom, GeomNo, int, geomNo)
GE_FIELD(Disgeom, EDis, double, eDis)
GE_FIELD(Disgeom, EChiral, double, eChiral)
GE_FIELD(Disgeom, EPlanar, double, ePlanar)
GE_FIELD(Disgeom, EDim, double, eDim)
GE_FIELD(Disgeom, EPole, double, ePole)

// Node index: bounds, count, element; attach at i (grows, the slot must be empty,
// sets the node's index) and detach (the slot must hold the node; its index becomes
// lower - 1).
inline int ge_slDisgeomDGNode(const ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    return dg->DGNode.lower;
}
inline int ge_suDisgeomDGNode(const ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    return dg->DGNode.upper;
}
GE_INDEX(Disgeom, DGNode, ge_DGNode, DGNode, index)

// Node hash: a node joins the chain of its data-model node (at the head, or after
// `previous`) and leaves it; the lookup answers the chain head or null.
void ge_aDisgeomNodeHash(ge_Disgeom* dg, db_Node* key, ge_DGNode* node, ge_DGNode* previous = nullptr);
void ge_dDisgeomNodeHash(ge_Disgeom* dg, db_Node* key, ge_DGNode* node, ge_DGNode* previous = nullptr);
ge_DGNode* ge_f2DisgeomDBNodeDGNode(ge_Disgeom* dg, db_Node* node);
inline int ge_sDisgeomNodeHash(const ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    return static_cast<int>(dg->nodeHash.table.count);
}

// Sized members: create (all 0) and release; element access with range checks; the
// raw data of the bounds matrices, coordinates and gradient.
#define GE_DISGEOM_MAT(Name)                                                   \
    inline void ge_cDisgeom##Name(ge_Disgeom* dg, int rows, int cols)          \
    {                                                                          \
        GE_ASSERT(dg && rows >= 1 && cols >= 1);                               \
        dg->Name.create(rows, cols, "ge_cDisgeom" #Name);                      \
    }                                                                          \
    inline void ge_kDisgeom##Name(ge_Disgeom* dg)                              \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        dg->Name.kill("ge_cDisgeom" #Name);                                    \
    }                                                                          \
    inline int ge_srDisgeom##Name(const ge_Disgeom* dg)                        \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        return dg->Name.rows;                                                  \
    }                                                                          \
    inline int ge_scDisgeom##Name(const ge_Disgeom* dg)                        \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        return dg->Name.cols;                                                  \
    }                                                                          \
    inline double ge_gDisgeom##Name(const ge_Disgeom* dg, int r, int c)        \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        return dg->Name.at(r, c);                                              \
    }                                                                          \
    inline void ge_rDisgeom##Name(ge_Disgeom* dg, int r, int c, double v)      \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        dg->Name.at(r, c) = v;                                                 \
    }
GE_DISGEOM_MAT(DistMat)
GE_DISGEOM_MAT(ConstrainedDistMat)
GE_DISGEOM_MAT(Hess)
#undef GE_DISGEOM_MAT

#define GE_DISGEOM_VEC(Name)                                                   \
    inline void ge_cDisgeom##Name(ge_Disgeom* dg, int n)                       \
    {                                                                          \
        GE_ASSERT(dg && n >= 1);                                               \
        dg->Name.create(n, "ge_cDisgeom" #Name);                               \
    }                                                                          \
    inline void ge_kDisgeom##Name(ge_Disgeom* dg)                              \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        dg->Name.kill("ge_cDisgeom" #Name);                                    \
    }                                                                          \
    inline int ge_sDisgeom##Name(const ge_Disgeom* dg)                         \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        return dg->Name.dim;                                                   \
    }                                                                          \
    inline double ge_gDisgeom##Name(const ge_Disgeom* dg, int i)               \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        return dg->Name.at(i);                                                 \
    }                                                                          \
    inline void ge_rDisgeom##Name(ge_Disgeom* dg, int i, double v)             \
    {                                                                          \
        GE_ASSERT(dg);                                                         \
        dg->Name.at(i) = v;                                                    \
    }
GE_DISGEOM_VEC(Coord)
GE_DISGEOM_VEC(Grad)
#undef GE_DISGEOM_VEC

inline double* ge_gb1DisgeomCoord(ge_Disgeom* dg)
{
    if (!dg) ku_err::ku_assertFail("ge_gb1DisgeomCoord: nil geDisgeom found!");
    return dg->Coord.elements;
}
inline double* ge_gb1DisgeomGrad(ge_Disgeom* dg)
{
    if (!dg) ku_err::ku_assertFail("ge_gb1DisgeomGrad: nil geDisgeom found!");
    return dg->Grad.elements;
}
inline double* ge_gb2DisgeomDistMat(ge_Disgeom* dg)
{
    if (!dg || !dg->DistMat.data) ku_err::ku_assertFail("ge_gb2DisgeomDistMat: nil geDisgeom found!");
    return dg->DistMat.data;
}
inline double* ge_gb2DisgeomConstrainedDistMat(ge_Disgeom* dg)
{
    if (!dg || !dg->ConstrainedDistMat.data)
        ku_err::ku_assertFail("ge_gb2DisgeomConstrainedDistMat: nil geDisgeom found!");
    return dg->ConstrainedDistMat.data;
}

// Clears the peptide constraints (with their distance constraints) and the cis/trans
// records of a problem, as a bounds level that starts again must.
void ge_clearStereoRequirements(ge_Disgeom* dg);

#endif
