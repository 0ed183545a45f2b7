// The three-single-bonds test of an atom.
#include <gtest/gtest.h>

#include "dmElemProps.h"
#include "fixture.h"
#include "stops.h"

namespace {

TEST(ThreeSingleBonds, ExactlyThreeBondsOfCode100)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        short expected;
    };
    const Case cases[] = {
        {"N C C C", "0-1 0-2 0-3", 1},          // trimethylamine skeleton
        {"N C C C", "0-1 0-2 0-3:101", 0},      // a conjugated single bond does not count
        {"N C C", "0-1 0-2", 0},                // two bonds
        {"C C C C C", "0-1 0-2 0-3 0-4", 0},    // four bonds
        {"N C C", "0-1:200 0-2", 0},            // a double bond
        {"N", "", 0},                           // no bonds
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_tAtomThreeSingleBonds(f.atom(0)), c.expected) << c.bonds;
    }
    EXPECT_EQ(zt::stopText([] { dm_tAtomThreeSingleBonds(nullptr); }), "dm_tAtomThreeSingleBonds: nil dbAtom passed!");
}

}  // namespace
