// SMILES reader: stereo centres ("@", "@@", "@?") and their direction codes,
// cis/trans marks, and the completion of codes from marks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "messages.h"
#include "settings.h"
#include "smilesReadSupport.h"
#include "zym/db/db.h"

namespace {

using srt::atom;
using srt::dirAt;
using srt::dirToHydrogen;
using srt::read;

constexpr int S = db_DirSouth, N = db_DirNorth, U = db_DirUp, D = db_DirDown;

bool isCentre(db_Frag* f, int i) { return (atom(f, i)->stereoFlags() & db_StereoCenter) != 0; }
bool isUnknown(db_Frag* f, int i) { return (atom(f, i)->stereoFlags() & db_StereoUnknown) != 0; }

TEST(SmilesReadStereo, TetrahedralCentreInTextOrder)
{
    // Atoms: C 0, H 1 (from the bracket), F 2, Cl 3, Br 4. The record is H, F, Cl,
    // Br; "@" gives SOUTH, NORTH, UP, DOWN, "@@" exchanges UP and DOWN.
    struct Case {
        const char* text;
        int h, f, cl, br;
    };
    for (const Case& c : {Case{"[C@H](F)(Cl)Br", S, N, U, D}, Case{"[C@@H](F)(Cl)Br", S, N, D, U}}) {
        SCOPED_TRACE(c.text);
        zt::MessageRecorder messages;
        srt::Read r = read(c.text, dm_AddHExplicit);
        ASSERT_TRUE(r.frag);
        db_Frag* f = r.frag.get();
        EXPECT_TRUE(isCentre(f, 0));
        EXPECT_FALSE(isUnknown(f, 0));
        EXPECT_EQ(dirToHydrogen(f, 0), c.h);
        EXPECT_EQ(dirAt(f, 0, 2), c.f);
        EXPECT_EQ(dirAt(f, 0, 3), c.cl);
        EXPECT_EQ(dirAt(f, 0, 4), c.br);
        // Codes stay at the centre's end only.
        EXPECT_EQ(dirAt(f, 2, 0), 0);
        EXPECT_TRUE(messages.identifiers().empty());
    }

    // The atom before the centre comes first, the bracket hydrogen second.
    srt::Read r = read("F[C@H](Cl)Br", dm_AddHExplicit);
    ASSERT_TRUE(r.frag);
    EXPECT_EQ(dirAt(r.frag.get(), 1, 0), S);
    EXPECT_EQ(dirToHydrogen(r.frag.get(), 1), N);
    EXPECT_EQ(dirAt(r.frag.get(), 1, 3), U);
    EXPECT_EQ(dirAt(r.frag.get(), 1, 4), D);
}

TEST(SmilesReadStereo, CisTransMarksOnDoubleBonds)
{
    // Atoms: F 0, C 1, C 2, F 3, then the hydrogens of C 1 and C 2.
    struct Case {
        const char* text;
        int fAt2;
    };
    for (const Case& c : {Case{"F/C=C/F", U}, Case{"F/C=C\\F", D}}) {
        SCOPED_TRACE(c.text);
        srt::Read r = read(c.text, dm_AddHAll);
        ASSERT_TRUE(r.frag);
        db_Frag* f = r.frag.get();
        EXPECT_TRUE(isCentre(f, 1));
        EXPECT_TRUE(isCentre(f, 2));
        EXPECT_EQ(dirAt(f, 1, 0), D);
        EXPECT_EQ(dirToHydrogen(f, 1), U);
        EXPECT_EQ(dirAt(f, 2, 3), c.fAt2);
        EXPECT_EQ(dirToHydrogen(f, 2), c.fAt2 == U ? D : U);
        EXPECT_EQ(dirAt(f, 0, 1), 0);  // the fluorines' codes are cleared
        EXPECT_EQ(dirAt(f, 3, 2), 0);
        EXPECT_EQ(dirAt(f, 1, 2), 0);
    }
}

TEST(SmilesReadStereo, CentresWithoutOrWithClashingCodes)
{
    // Two neighbours recorded: no codes, sense unknown, "parseSmiles16".
    {
        zt::MessageRecorder messages;
        srt::Read r = read("C[C@]C", dm_AddHNo);
        ASSERT_TRUE(r.frag);
        EXPECT_TRUE(isCentre(r.frag.get(), 1));
        EXPECT_TRUE(isUnknown(r.frag.get(), 1));
        EXPECT_EQ(messages.values("parseSmiles16"), (std::vector<std::string>{"1", "C[C@]C"}));
    }
    // Two UP codes from marks (with the marks deciding): cleared, sense unknown,
    // "parseSmiles15".
    {
        zt::MessageRecorder messages;
        srt::Read r = read("[C@](/F)(/Cl)(Br)I", dm_AddHNo, 0, 0);
        ASSERT_TRUE(r.frag);
        for (int i = 1; i <= 4; ++i) EXPECT_EQ(dirAt(r.frag.get(), 0, i), 0);
        EXPECT_TRUE(isCentre(r.frag.get(), 0));
        EXPECT_TRUE(isUnknown(r.frag.get(), 0));
        EXPECT_EQ(messages.values("parseSmiles15"), (std::vector<std::string>{"0", "[C@](/F)(/Cl)(Br)I"}));
    }
    // dm_StereoNoBitch keeps both quiet; "@?" marks the sense unknown at once.
    {
        zt::MessageRecorder messages;
        srt::Read quiet = read("C[C@]C", dm_AddHNo | dm_StereoNoBitch);
        srt::Read clash = read("[C@](/F)(/Cl)(Br)I", dm_AddHNo | dm_StereoNoBitch, 0, 0);
        srt::Read unknown = read("F[C@?H](Cl)Br", dm_AddHExplicit | dm_StereoNoBitch);
        ASSERT_TRUE(quiet.frag && clash.frag && unknown.frag);
        EXPECT_TRUE(isUnknown(quiet.frag.get(), 1));
        EXPECT_TRUE(isCentre(unknown.frag.get(), 1));
        EXPECT_TRUE(isUnknown(unknown.frag.get(), 1));
        EXPECT_TRUE(messages.identifiers().empty());
    }
}

TEST(SmilesReadStereo, MarksOrExplicitChirality)
{
    // A mark on the Cl bond gives UP at the centre. With explicit chirality "@"
    // decides (the mark goes); otherwise the mark stays and the other bonds get
    // SOUTH, NORTH, DOWN in record order, hydrogen last.
    const char* text = "F[C@H](/Cl)Br";
    srt::Read byMark = read(text, dm_AddHExplicit, 0, 0);
    ASSERT_TRUE(byMark.frag);
    EXPECT_EQ(dirAt(byMark.frag.get(), 1, 0), S);
    EXPECT_EQ(dirAt(byMark.frag.get(), 1, 3), U);
    EXPECT_EQ(dirAt(byMark.frag.get(), 1, 4), N);
    EXPECT_EQ(dirToHydrogen(byMark.frag.get(), 1), D);

    srt::Read byAt = read(text, dm_AddHExplicit, 0, 1);
    ASSERT_TRUE(byAt.frag);
    EXPECT_EQ(dirAt(byAt.frag.get(), 1, 0), S);
    EXPECT_EQ(dirToHydrogen(byAt.frag.get(), 1), N);
    EXPECT_EQ(dirAt(byAt.frag.get(), 1, 3), U);
    EXPECT_EQ(dirAt(byAt.frag.get(), 1, 4), D);

    // The setting turned off makes the marks decide whatever the caller asks.
    zt::ScopedSetting off("importSMILES.explicitChirality", false);
    srt::Read settingOff = read(text, dm_AddHExplicit, 0, 1);
    ASSERT_TRUE(settingOff.frag);
    EXPECT_EQ(dirAt(settingOff.frag.get(), 1, 4), N);
}

}  // namespace
