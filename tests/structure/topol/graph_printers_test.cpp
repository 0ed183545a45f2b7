// Debug printers of direction and bond-order codes, and the settings switches.
#include <gtest/gtest.h>

#include <string>

#include "dmTopology.h"
#include "graphTestSupport.h"
#include "settings.h"
#include "zym/kernel/koFile.h"

namespace {

// Compares the exact text that the debug printers write to ko_stderr, and checks when the settings
// switches take their values. The printer tests run their call through stderrOf, which brackets it
// with captureBegin and captureEnd and returns what was written in between. Several of them share
// the fragment from flagged(), whose bonds carry a mix of set, unset and unknown direction codes.
// The switch test works on global flags instead and ends by refreshing them.
template <class F>
std::string stderrOf(F&& f)
{
    ko_stderr->captureBegin();
    f();
    return ko_stderr->captureEnd();
}

// C0-C1 (UP at 0), C1=O2 with code 7 at 1 (no such direction) and DOWN at 2,
// and a bond written 3-1 (first node 3, WEST at 3).
zt::FragPtr flagged()
{
    zt::FragPtr f = zt::makeFrag("C C O C", "0-1 1-2:200 3-1");
    f.bond(0)->setDirection1(db_DirUp);
    f.bond(1)->setDirection1(7);
    f.bond(1)->setDirection2(db_DirDown);
    f.bond(2)->setDirection1(db_DirWest);
    return f;
}

TEST(TopolPrinters, AllDirections)
{
    // Two lines per bond in bond order, the first node's end before the second's. Code 7 prints as
    // NO, just like an unset 0.
    zt::FragPtr f = flagged();
    EXPECT_EQ(stderrOf([&] { dm_printBondAtomFlags(f.get()); }),
              "Bond 0-->1 has UP direction\n"
              "Bond 1-->0 has NO direction\n"
              "Bond 1-->2 has NO direction\n"
              "Bond 2-->1 has DOWN direction\n"
              "Bond 3-->1 has WEST direction\n"
              "Bond 1-->3 has NO direction\n");
}

TEST(TopolPrinters, NonZeroDirections)
{
    // Ends are chosen by code, not by printed name: 1-->2 holds 7 and appears as NO, while the
    // zero ends 1-->0 and 1-->3 are left out.
    zt::FragPtr f = flagged();
    EXPECT_EQ(stderrOf([&] { dm_printNonZeroBondAtomFlags(f.get()); }),
              "Bond 0-->1 has UP direction\n"
              "Bond 1-->2 has NO direction\n"
              "Bond 2-->1 has DOWN direction\n"
              "Bond 3-->1 has WEST direction\n");
    const std::string none = "\ndm_printNonZeroBondAtomFlags: No bond direction flags are set.";
    zt::FragPtr plain = zt::alkane(3);
    EXPECT_EQ(stderrOf([&] { dm_printNonZeroBondAtomFlags(plain.get()); }), none);
    zt::FragPtr lone = zt::makeFrag("C");
    EXPECT_EQ(stderrOf([&] { dm_printNonZeroBondAtomFlags(lone.get()); }), none);
}

TEST(TopolPrinters, DirectionNames)
{
    // The position in the array is the direction code, so the order matters.
    const char* names[] = {"NO", "NORTH", "SOUTH", "UP", "DOWN", "EAST", "WEST"};
    for (int code = 0; code <= 6; ++code) {
        zt::FragPtr f = zt::alkane(2);
        f.bond(0)->setDirection2(code);
        EXPECT_EQ(stderrOf([&] { dm_printBondAtomFlags(f.get()); }),
                  std::string("Bond 0-->1 has NO direction\nBond 1-->0 has ") + names[code] + " direction\n");
    }
}

TEST(TopolPrinters, BondOrders)
{
    zt::FragPtr f = flagged();
    EXPECT_EQ(stderrOf([&] { dm_printBondOrders(f.get()); }),
              "\nBond 0-->1 bond order = 100"
              "\nBond 1-->2 bond order = 200"
              "\nBond 3-->1 bond order = 100");
}

TEST(TopolSwitches, RefreshedOnlyByTopolInit)
{
    const char* keys[] = {"confGen.removeTopSymDuplicate", "confAnalysis.enumerateFirstFiveStereoCenters",
                          "confAnalysis.treatStereoIsomersSeparately"};
    short* flags[] = {&dm_removeTopSymDuplicateFlag(), &dm_enumerateFirstFiveStereoCentersFlag(),
                      &dm_treatStereoIsomersSeparatelyFlag()};
    for (int k = 0; k < 3; ++k) {
        // The flag is first set to the opposite of the setting, so only a refresh by dm_topolInit
        // can produce the expected value.
        for (bool value : {false, true}) {
            zt::ScopedSetting setting(keys[k], value);
            *flags[k] = value ? 0 : 1;
            dm_topolInit();
            EXPECT_EQ(*flags[k], value ? 1 : 0) << keys[k];
        }
    }
    // The scoped settings are gone by now; the flags outlive the test, so they are read once more
    // without them.
    dm_topolInit();
}

}  // namespace
