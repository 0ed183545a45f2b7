// Helpers of the topology and vector tests: small fragments and the text of a stop.
#ifndef ZYM_TESTS_STRUCTURE_TOPOL_GRAPHTESTSUPPORT_H
#define ZYM_TESTS_STRUCTURE_TOPOL_GRAPHTESTSUPPORT_H

#include <string>

#include "fixture.h"
#include "zym/kernel/kuErr.h"

namespace graphtest {

inline void quietHandler(const char*) { ku_sysErrors().ku_errHandled(); }

// Runs f and answers the text of the stop it raised ("" when it returned), without
// writing the kernel's report to the standard-error stream.
template <class F>
std::string stopText(F&& f)
{
    int depth = ku_sysErrors().depth();
    ku_sysErrors().ku_pushConHdlr(&quietHandler);
    try {
        f();
    } catch (PROTECTEXCEPTION& e) {
        return e.text();
    }
    while (ku_sysErrors().depth() > depth) ku_sysErrors().ku_popHdlr();
    return "";
}

// A ring of n carbons: bonds i-(i+1) for i < n-1, then (n-1)-0.
inline zt::FragPtr carbonRing(int n)
{
    zt::FragSpec s;
    for (int i = 0; i < n; ++i) s.atom("C");
    for (int i = 1; i < n; ++i) s.bond(i - 1, i);
    s.bond(n - 1, 0);
    return s.build();
}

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
