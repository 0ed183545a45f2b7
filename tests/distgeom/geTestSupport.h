// Test support: a distance-geometry problem over every node of a fragment, with its
// parameter record (target dimension), ring set and bounds matrices in place.
#ifndef ZYM_TESTS_DISTGEOM_GETESTSUPPORT_H
#define ZYM_TESTS_DISTGEOM_GETESTSUPPORT_H

#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "getopol.h"
#include "zym/du/du.h"

namespace zt {

class Problem {
public:
    // heavyOnly: hydrogens are left out of the nodes.
    Problem(db_Frag* frag, int targetDim, bool heavyOnly = false) : dg_(ge_cDisgeom())
    {
        ge_DGParam* p = ge_cDGParam();
        p->targetDim = targetDim;
        p->embedDim = targetDim + 1;
        ge_aDisgeomDGParam(dg_, p);
        ge_aDisgeomDBFrag(dg_, frag);
        dm_markFragBondsInCycles(frag);
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        if (heavyOnly)
            for (int k = 0; k < frag->nodesSize(); ++k) {
                db_Atom* a = db_vNodeAtom(frag->node(k));
                if (a && du_tAtomIsHydrogen(a)) a->setBit(all.get(), false);
            }
        ge_aDisgeomDMCycle(dg_, dm_findSimpleCycles(frag, all.get()));
        ge_makeDGNodes(dg_, all.get());
        frag->setNodeBits(all.get(), false);
        const int n = ge_sDisgeomDGNode(dg_);
        if (n > 0) {
            ge_cDisgeomDistMat(dg_, n, n);
            ge_cDisgeomConstrainedDistMat(dg_, n, n);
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
        ge_rDistMat(dg_, std::min(i, j), std::max(i, j), up);
        ge_rDistMat(dg_, std::max(i, j), std::min(i, j), lo);
    }

private:
    ge_Disgeom* dg_;
};

}  // namespace zt

#endif
