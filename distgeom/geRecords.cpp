// Create, kill, index, hash and purge operations of the distance-geometry records.
#include <new>

#include "dmCycle.h"
#include "geDisgeom.h"
#include "gePole.h"
#include "getopol.h"

namespace {

// Allocates without throwing: running out of memory comes back as a null pointer that the caller
// must test, as ge_buildDisgeom does for the problem itself.
template <class T>
T* createRecord()
{
    return new (std::nothrow) T();
}

}  // namespace

ge_DGDist* ge_cDGDist() { return createRecord<ge_DGDist>(); }
// The term must have left the live and the dead list, since freeing a chained one would leave a
// list pointing at freed memory. The reference lets the caller's pointer be cleared.
void ge_kDGDist(ge_DGDist*& dist)
{
    GE_ASSERT(dist && !dist->liveLink && !dist->deadLink);
    delete dist;
    dist = nullptr;
}

// Classes a distance by the width of its bounds alone. A value d with tolerance t has bounds d - t
// to d + t, a width of 2t, which is why each tolerance is doubled. The 1e-10 keeps rounding in the
// subtraction from pushing an exact width into the next class.
int ge_distWidthType(double lower, double upper)
{
    // Fixed (bonds), tight (angles) and loose: the widths the bounds steps give.
    const double w = upper - lower;
    if (w <= 2.0 * ge_BondTolerance + 1e-10) return 0;
    if (w <= 2.0 * ge_AngleTolerance + 1e-10) return 1;
    return 2;
}

ge_DGVol* ge_cDGVol() { return createRecord<ge_DGVol>(); }
void ge_kDGVol(ge_DGVol*& vol)
{
    GE_ASSERT(vol && !vol->chiralLink && !vol->planarLink);
    delete vol;
    vol = nullptr;
}

ge_DGCisTrans* ge_cDGCisTrans() { return createRecord<ge_DGCisTrans>(); }
void ge_kDGCisTrans(ge_DGCisTrans*& ct)
{
    GE_ASSERT(ct && !ct->link);
    delete ct;
    ct = nullptr;
}

ge_DGError* ge_cDGError() { return createRecord<ge_DGError>(); }
void ge_kDGError(ge_DGError*& err)
{
    GE_ASSERT(err);
    delete err;
    err = nullptr;
}

ge_DGParam* ge_cDGParam() { return createRecord<ge_DGParam>(); }
void ge_kDGParam(ge_DGParam*& p)
{
    GE_ASSERT(p);
    // The vectors are only checked here; ge_purgeDisgeom kills them before it frees the record
    // that holds them.
    GE_ASSERT(!p->Cycles.elements && !p->DistFlag.elements && !p->ChiralVolFlag.elements &&
              !p->PlanarVolFlag.elements && !p->DimFlag.elements && !p->DeltaF.elements && !p->TargDim.elements);
    delete p;
    p = nullptr;
}

ge_DGWeight* ge_cDGWeight() { return createRecord<ge_DGWeight>(); }
void ge_kDGWeight(ge_DGWeight*& w)
{
    GE_ASSERT(w && !w->Dist12.elements && !w->Dist13.elements && !w->Vol.elements);
    delete w;
    w = nullptr;
}

ge_DGNode* ge_cDGNode() { return createRecord<ge_DGNode>(); }
void ge_kDGNode(ge_DGNode*& node)
{
    GE_ASSERT(node && node->partnerHash.empty() && !node->DBNode);
    node->partnerHash.release();
    delete node;
    node = nullptr;
}

ge_DGDist* ge_f2DGNodeDGNodeDGDist(ge_DGNode* node, ge_DGNode* partner)
{
    GE_ASSERT(node && partner);
    // Looks only in the hash of node, so the order of the arguments matters: a term filed under
    // partner is not found from this side.
    return node->partnerHash.find(partner);
}

ge_Disgeom* ge_cDisgeom() { return createRecord<ge_Disgeom>(); }
void ge_kDisgeom(ge_Disgeom*& dg)
{
    GE_ASSERT(dg);
    // This function frees only the problem record and its two containers. Everything else must
    // already be detached, which is the work of ge_purgeDisgeom.
    GE_ASSERT(!dg->DBFrag && !dg->DMCycle && !dg->Pole && !dg->DGParam && !dg->DGError && !dg->DGWeight);
    GE_ASSERT(dg->DGNode.count == 0 && dg->nodeHash.empty());
    GE_ASSERT(dg->LiveDGDist.empty() && dg->DeadDGDist.empty() && dg->DGChiralVol.empty() &&
              dg->DGPlanarVol.empty() && dg->PeptideConstraint.empty() && dg->DGCisTrans.empty());
    for (const ge_SpareList& s : dg->spare) GE_ASSERT(s.empty());
    GE_ASSERT(!dg->DistMat.data && !dg->ConstrainedDistMat.data && !dg->Hess.data && !dg->Coord.elements &&
              !dg->Grad.elements);
    dg->DGNode.release();
    dg->nodeHash.release();
    delete dg;
    dg = nullptr;
}

void ge_aDisgeomNodeHash(ge_Disgeom* dg, db_Node* key, ge_DGNode* node, ge_DGNode* previous)
{
    GE_ASSERT(dg && key && node);
    dg->nodeHash.insert(key, node, previous);
}

void ge_dDisgeomNodeHash(ge_Disgeom* dg, db_Node* key, ge_DGNode* node, ge_DGNode* previous)
{
    GE_ASSERT(dg && key && node);
    dg->nodeHash.remove(key, node, previous);
}

ge_DGNode* ge_f2DisgeomDBNodeDGNode(ge_Disgeom* dg, db_Node* node)
{
    GE_ASSERT(dg && node);
    return dg->nodeHash.find(node);
}

namespace {

void purgePeptideConstraints(ge_Disgeom* dg)
{
    // The head is read afresh on each pass because the step before unlinked it. The inner loop has
    // to finish first, as the kill_check of the amide constraint asserts that its own list is
    // empty.
    while (ge_PeptideConstraint* pc = dg->PeptideConstraint.head) {
        while (ge_PeptideDistConstraint* pd = pc->dists.head) {
            ge_dPeptideConstraintPeptideDistConstraint(pc, pd);
            ge_kConstraint(pd);
        }
        ge_dDisgeomPeptideConstraint(dg, pc);
        ge_kConstraint(pc);
    }
}

void purgeCisTrans(ge_Disgeom* dg)
{
    while (ge_DGCisTrans* ct = dg->DGCisTrans.head) {
        ge_dDisgeomDGCisTrans(dg, ct);
        ge_kDGCisTrans(ct);
    }
}

void purgePole(ge_Disgeom* dg)
{
    if (ge_Pole* pole = dg->Pole) {
        ge_dDisgeomPole(dg, pole);
        ge_purgePole(pole);
    }
}

}  // namespace

// Drops the amide constraints and cis/trans records but leaves nodes, matrices and distances
// alone, so buildBounds can fill the next bounds level into the same problem.
void ge_clearStereoRequirements(ge_Disgeom* dg)
{
    if (!dg) ku_err::ku_assertFail("ge: nil geDisgeom passed!");
    purgePeptideConstraints(dg);
    purgeCisTrans(dg);
}

// Takes the problem apart from the outside in and ends with ge_kDisgeom, whose assertions need
// every list, hash and matrix gone. The tests for null let it also clear a problem that
// ge_buildDisgeom left half built.
void ge_purgeDisgeom(ge_Disgeom*& dg)
{
    if (!dg) ku_err::ku_assertFail("ge: nil geDisgeom passed!");
    // The watch holds dg as its owner, so it has to stop before dg is freed; otherwise a later
    // deletion of the fragment would call back into freed memory.
    dg->DBFragWatch.stop();
    ge_dDisgeomDBFrag(dg, dg->DBFrag);
    if (dm_Cycle* cycle = dg->DMCycle) {
        ge_dDisgeomDMCycle(dg, cycle);
        dm_purgeCycle(cycle);
    }
    purgePole(dg);
    if (ge_DGParam* p = dg->DGParam) {
        ge_dDisgeomDGParam(dg, p);
        for (ep_Vec<int>* v : {&p->Cycles, &p->DistFlag, &p->ChiralVolFlag, &p->PlanarVolFlag, &p->DimFlag,
                               &p->TargDim})
            if (v->elements) v->kill("ge_cDGParam");
        if (p->DeltaF.elements) p->DeltaF.kill("ge_cDGParamDeltaF");
        ge_kDGParam(p);
    }
    if (ge_DGError* e = dg->DGError) {
        ge_dDisgeomDGError(dg, e);
        ge_kDGError(e);
    }
    if (ge_DGWeight* w = dg->DGWeight) {
        ge_dDisgeomDGWeight(dg, w);
        for (ep_Vec<double>* v : {&w->Dist12, &w->Dist13, &w->Vol})
            if (v->elements) v->kill("ge_cDGWeight");
        ge_kDGWeight(w);
    }
    // Distance terms leave the partner hash of their first node, then their lists.
    auto unhash = [dg](ge_DGDist* d) {
        // The nodes are looked up by index, so this has to run while DGNode is still filled.
        ge_DGNode* n1 = dg->DGNode.at(d->node1);
        ge_DGNode* n2 = dg->DGNode.at(d->node2);
        ge_dDGNodeDGDist(n1, n2, d);
    };
    // Both lists are walked once with their links intact to clear the hashes, and only then taken
    // apart. The nodes follow later, because ge_kDGNode asserts an empty partner hash.
    for (ge_DGDist* d = dg->LiveDGDist.head; d; d = d->liveLink) unhash(d);
    for (ge_DGDist* d = dg->DeadDGDist.head; d; d = d->deadLink) unhash(d);
    while (ge_DGDist* d = dg->LiveDGDist.head) {
        ge_dDisgeomLiveDGDist(dg, d);
        ge_kDGDist(d);
    }
    while (ge_DGDist* d = dg->DeadDGDist.head) {
        ge_dDisgeomDeadDGDist(dg, d);
        ge_kDGDist(d);
    }
    while (ge_DGVol* v = dg->DGChiralVol.head) {
        ge_dDisgeomDGChiralVol(dg, v);
        ge_kDGVol(v);
    }
    while (ge_DGVol* v = dg->DGPlanarVol.head) {
        ge_dDisgeomDGPlanarVol(dg, v);
        ge_kDGVol(v);
    }
    purgeCisTrans(dg);
    for (int i = dg->DGNode.lower; i <= dg->DGNode.upper; ++i) {
        ge_DGNode* node = dg->DGNode.get(i);
        if (!node) continue;
        // DBNode is the key of this entry, so the hash entry goes before the node lets go of its
        // DBNode.
        ge_dDisgeomNodeHash(dg, node->DBNode, node);
        ge_diDisgeomDGNode(dg, i, node);
        ge_dDGNodeDBNode(node, node->DBNode);
        ge_kDGNode(node);
    }
    purgePeptideConstraints(dg);
    purgePole(dg);
    if (dg->DistMat.data) ge_kDisgeomDistMat(dg);
    if (dg->ConstrainedDistMat.data) ge_kDisgeomConstrainedDistMat(dg);
    if (dg->Coord.elements) ge_kDisgeomCoord(dg);
    if (dg->Grad.elements) ge_kDisgeomGrad(dg);
    if (dg->Hess.data) ge_kDisgeomHess(dg);
    ge_kDisgeom(dg);
}
