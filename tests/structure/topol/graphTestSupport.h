// Helpers of the topology and vector tests: small fragments and the text of a stop.
#ifndef ZYM_TESTS_STRUCTURE_TOPOL_GRAPHTESTSUPPORT_H
#define ZYM_TESTS_STRUCTURE_TOPOL_GRAPHTESTSUPPORT_H

#include <string>

#include "fixture.h"
#include "rings.h"
#include "stops.h"
#include "zym/kernel/kuErr.h"

namespace graphtest {

using zt::stopText;

// A ring of n carbons: bonds i-(i+1) for i < n-1, then (n-1)-0.
using zt::carbonRing;

// Naphthalene skeleton: rings 0,1,2,3,4,5 and 4,5,9,8,7,6 (fusion atoms 4 and 5).
inline zt::FragPtr naphthalene()
{
    return zt::makeFrag("C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 4-6 6-7 7-8 8-9 9-5");
}

// Spiro[4.4]nonane: spiro atom 0, rings 0,1,2,3,4 and 0,5,6,7,8; ring bonds carry
// their in-ring byte. With hydrogens, two on every carbon but the spiro atom.
inline zt::FragPtr spiroNonane(bool hydrogens)
{
    zt::FragSpec s;
    s.atoms("C C C C C C C C C").bonds("0-1 1-2 2-3 3-4 4-0 0-5 5-6 6-7 7-8 8-0");
    if (hydrogens) {
        int h = 9;
        for (int c = 1; c < 9; ++c)
            for (int k = 0; k < 2; ++k) s.atom("H").bond(c, h++);
    }
    zt::FragPtr f = s.build();
    for (int i = 0; i < 10; ++i) f.bond(i)->setInRing(1);
    return f;
}

}  // namespace graphtest

#endif
