// Test support: a distance-geometry problem over every node of a fragment, with its
// parameter record (target dimension), ring set and bounds matrices in place.
#ifndef ZYM_TESTS_DISTGEOM_GETESTSUPPORT_H
#define ZYM_TESTS_DISTGEOM_GETESTSUPPORT_H

#include <vector>

#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "geembed.h"
#include "getopol.h"
#include "zym/du/du.h"

namespace zt {

// Owns the ge_Disgeom from construction to purge and keeps only the handle, not the fragment, so
// it cannot be copied: two owners would purge the same problem twice.
class Problem {
public:
    // heavyOnly: hydrogens are left out of the nodes.
    Problem(db_Frag* frag, int targetDim, bool heavyOnly = false) : dg_(ge_cDisgeom())
    {
        ge_DGParam* p = ge_cDGParam();
        p->targetDim = targetDim;
        // One dimension more than the target, so a 3D problem embeds in four; EnergyProblem
        // overwrites this with its own dimension.
        p->embedDim = targetDim + 1;
        ge_aDisgeomDGParam(dg_, p);
        ge_aDisgeomDBFrag(dg_, frag);
        // Ring bonds are marked on the whole fragment before the cycle search below, which is
        // limited to the nodes carrying the bit.
        dm_markFragBondsInCycles(frag);
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        if (heavyOnly)
            for (int k = 0; k < frag->nodesSize(); ++k) {
                // Clearing the bit here, before the cycle search and the node list are made, keeps
                // hydrogens out of both; with heavyOnly false every node stays in.
                db_Atom* a = db_vNodeAtom(frag->node(k));
                if (a && du_tAtomIsHydrogen(a)) a->setBit(all.get(), false);
            }
        ge_aDisgeomDMCycle(dg_, dm_findSimpleCycles(frag, all.get()));
        ge_makeDGNodes(dg_, all.get());
        // The bit has served its purpose once the nodes exist, so it is taken off the fragment's
        // nodes again.
        frag->setNodeBits(all.get(), false);
        const int n = ge_sDisgeomDGNode(dg_);
        // A fragment without nodes gets no matrices, so the bound accessors must not be used on
        // it.
        if (n > 0) {
            ge_cDisgeomDistMat(dg_, n, n);
            ge_cDisgeomConstrainedDistMat(dg_, n, n);
            // A negative start value cannot be mistaken for a distance, so pairs not yet bounded
            // stand apart.
            ge_resetDistMat(dg_, -1.0);
        }
    }
    ~Problem() { ge_purgeDisgeom(dg_); }
    Problem(const Problem&) = delete;
    Problem& operator=(const Problem&) = delete;

    ge_Disgeom* get() const { return dg_; }
    int n() const { return ge_sDisgeomDGNode(dg_); }
    double up(int i, int j) const { return ge_upperBound(dg_, i, j); }
    double lo(int i, int j) const { return ge_lowerBound(dg_, i, j); }
    // Sets both bounds of a pair.
    void set(int i, int j, double lo, double up)
    {
        // One square matrix holds both bounds: upper above the diagonal, lower below. set(3, 1,
        // 2.0, 2.5) writes 2.5 at (1, 3) and 2.0 at (3, 1), so the order of i and j does not
        // matter; they must differ, since the diagonal has a single slot.
        ge_rDistMat(dg_, std::min(i, j), std::max(i, j), up);
        ge_rDistMat(dg_, std::max(i, j), std::min(i, j), lo);
    }

private:
    ge_Disgeom* dg_;
};

// A problem of n chain nodes with one stage whose flags and weights the test sets,
// random-looking coordinates in `dim` dimensions, and distance and volume terms added
// by hand.
struct EnergyProblem {
    // Declared before p because p is built from it; destruction runs in reverse, so the problem is
    // purged while the fragment is still there.
    FragPtr frag;
    Problem p;
    int n;

    EnergyProblem(int nodes, int dim) : frag(alkane(nodes)), p(frag.get(), 3), n(nodes)
    {
        ge_Disgeom* dg = p.get();
        ge_DGParam* param = dg->DGParam;
        // The Problem was built for three dimensions; these lines switch it to dim, which also
        // sizes the coordinates and the gradient.
        param->curDim = dim;
        param->embedDim = dim;
        for (auto* v : {&param->DistFlag, &param->ChiralVolFlag, &param->PlanarVolFlag, &param->DimFlag,
                        &param->TargDim})
            v->create(1, "ge_cDGParam");
        ge_cDGParamDeltaF(param, 1);
        ge_DGWeight* w = ge_cDGWeight();
        ge_aDisgeomDGWeight(dg, w);
        for (auto* v : {&w->Dist12, &w->Dist13, &w->Vol}) v->create(1, "ge_cDGWeight");
        ge_cDisgeomCoord(dg, dim * n);
        ge_cDisgeomGrad(dg, dim * n);
        // A fixed formula instead of a generator makes each run identical; values stay within 0.3
        // of zero.
        for (int k = 0; k < dim * n; ++k) ge_rDisgeomCoord(dg, k, 0.3 * std::sin(1.7 * k + 0.4));
    }
    ge_Disgeom* dg() const { return p.get(); }
    ge_DGDist* addDist(int i, int j, double lower, double upper, double weight = 1.0)
    {
        ge_DGDist* t = ge_cDGDist();
        t->node1 = i;
        t->node2 = j;
        // Bounds are kept squared: lower 1.5 is stored as 2.25.
        t->lower2 = lower * lower;
        t->upper2 = upper * upper;
        t->weight = weight;
        ge_aDisgeomLiveDGDist(dg(), t);
        // The term is linked to both end nodes as well as to the problem's live list.
        ge_aDGNodeDGDist(ge_iDisgeomDGNode(dg(), i), ge_iDisgeomDGNode(dg(), j), t);
        return t;
    }
    void addVol(bool chiral, int a, int b, int c, int d, double lower, double upper)
    {
        ge_DGVol* v = ge_cDGVol();
        // Only a chiral term names a centre, which is also its first node; -1 marks a planar one.
        v->centre = chiral ? a : -1;
        v->node1 = a;
        v->node2 = b;
        v->node3 = c;
        v->node4 = d;
        v->lower = lower;
        v->upper = upper;
        if (chiral)
            ge_aDisgeomDGChiralVol(dg(), v);
        else
            ge_aDisgeomDGPlanarVol(dg(), v);
    }
    void flags(int dist, int chiral, int planar, int dimFlag, int targDim = 3)
    {
        ge_DGParam* param = dg()->DGParam;
        param->DistFlag.at(0) = dist;
        param->ChiralVolFlag.at(0) = chiral;
        param->PlanarVolFlag.at(0) = planar;
        param->DimFlag.at(0) = dimFlag;
        param->TargDim.at(0) = targDim;
    }
    double energy(ge_DistErrorTerm term)
    {
        double E = 0.0;
        // Besides E this fills dg's Grad, so a test comparing gradients must copy Grad before
        // calling numericGradient, which evaluates again and overwrites it.
        ge_computeDisgeomEnergy(dg(), ge_sDisgeomCoord(dg()), 0, dg()->Coord.elements, E, dg()->Grad.elements, term);
        return E;
    }
    // The gradient by central differences (step 1e-6); the coordinates are restored.
    std::vector<double> numericGradient(ge_DistErrorTerm term)
    {
        const int nc = ge_sDisgeomCoord(dg());
        std::vector<double> out(static_cast<size_t>(nc));
        const double h = 1e-6;
        for (int k = 0; k < nc; ++k) {
            const double x = ge_gDisgeomCoord(dg(), k);
            ge_rDisgeomCoord(dg(), k, x + h);
            const double Ep = energy(term);
            ge_rDisgeomCoord(dg(), k, x - h);
            const double Em = energy(term);
            // Writing back the saved x, not adding h again, restores the coordinate exactly
            // without rounding drift.
            ge_rDisgeomCoord(dg(), k, x);
            out[static_cast<size_t>(k)] = (Ep - Em) / (2 * h);
        }
        return out;
    }
};

}  // namespace zt

#endif
