// Test support: carbon rings, and fragments with their ring bonds marked.
//
//     zt::FragPtr ring = zt::carbonRing(6);                        // cyclohexane skeleton
//     zt::FragPtr f = zt::marked(zt::makeFrag("c c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150"));
#ifndef ZYM_TESTS_SUPPORT_RINGS_H
#define ZYM_TESTS_SUPPORT_RINGS_H

#include <utility>

#include "dmRingBonds.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace zt {

// A ring of n carbons: the chain of alkane(n) (bonds i-1 - i), closed by (n-1)-0.
inline FragPtr carbonRing(int n)
{
    FragPtr f = alkane(n);
    du_addBond(f.get(), f.atom(n - 1), f.atom(0));
    return f;
}

// The fragment with its ring bonds marked (dm_markFragBondsInCycles), as ring
// perception and typing expect.
inline FragPtr marked(FragPtr frag)
{
    dm_markFragBondsInCycles(frag.get());
    return frag;
}

}  // namespace zt

#endif
