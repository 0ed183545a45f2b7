// Standard isomeric SMILES from the writer ("exportSMILES.standardStereo"): "@"/"@@"
// at centres, one "/" or backslash at each end of a stereo double bond, nothing
// else; texts that read back into the same stereoisomer and stay canonical
// whatever the spelling read, as the library's own notation does.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "settings.h"

namespace {

// A text read with every hydrogen, "@" read as written (explicit) or the marks
// deciding, rings perceived as every caller does before writing.
zt::FragPtr read(const std::string& text, short explicitChirality)
{
    ku_str t(text);
    short pos = 0;
    zt::FragPtr f(dm_parseSmiles(t, &pos, dm_AddHAll | dm_StereoNoBitch, nullptr, nullptr, nullptr, explicitChirality));
    if (f) {
        dm_markFragBondsInCycles(f.get());
        if (dm_Cycle* rings = dm_findSimpleCycles(f.get())) dm_purgeCycle(rings);
    }
    return f;
}

std::string write(db_Frag* f, bool standard)
{
    zt::ScopedSetting setting("exportSMILES.standardStereo", standard);
    ku_str out;
    dm_generateCanonSmiles(f, out);
    return out.std();
}

// The standard text of a standard spelling.
std::string standardText(const std::string& text)
{
    zt::FragPtr f = read(text, 1);
    return f ? write(f.get(), true) : std::string("unread");
}

// The dialect text of a standard spelling.
std::string dialectText(const std::string& text)
{
    zt::FragPtr f = read(text, 1);
    return f ? write(f.get(), false) : std::string("unread");
}

TEST(StandardStereoSmiles, CentresAndDoubleBondsAreWrittenInStandardMarks)
{
    struct Case {
        const char* input;
        const char* text;
    } cases[] = {
        // The sulfoxide: its lone pair stands right after the methyl.
        {"C[S@@](=O)CCCl", "C[S@@](=O)CCCl"},
        {"ClCC[S@@](=O)C", "C[S@](=O)CCCl"},
        // D-alanine (R) and L-alanine (S), each spelled from either end.
        {"C[C@@H](N)C(=O)O", "C[C@@H](N)C(=O)O"},
        {"OC(=O)[C@H](N)C", "C[C@@H](N)C(=O)O"},
        {"N[C@@H](C)C(=O)O", "C[C@H](N)C(=O)O"},
        // A centre written first with its hydrogen: H, F, Cl, Br clockwise.
        {"[C@@H](F)(Cl)Br", "F[C@H](Cl)Br"},
        // E and Z 2-butene; a marked double bond beside a centre.
        {"C/C=C/C", "C\\C=C\\C"},
        {"C/C=C\\C", "C\\C=C/C"},
        {"C/C=C/[C@H](O)CC", "CC[C@@H](O)\\C=C\\C"},
        // No mark where the configuration is not known.
        {"CC(O)CC", "CCC(C)O"},
        {"CC=CC", "CC=CC"},
    };
    for (const Case& c : cases) EXPECT_EQ(standardText(c.input), c.text) << c.input;
}

TEST(StandardStereoSmiles, TheLibraryNotationStaysTheDefault)
{
    zt::FragPtr f = read("C[S@@](=O)CCCl", 1);
    ASSERT_TRUE(f);
    ku_str out;
    dm_generateCanonSmiles(f.get(), out);
    EXPECT_EQ(out.std(), write(f.get(), false));
    EXPECT_NE(out.std(), write(f.get(), true));
}

TEST(StandardStereoSmiles, TheWritingOrderDoesNotDependOnTheNotation)
{
    // Molecules whose ranking waits on their stereo atoms (symmetric ones among
    // them): the atoms are written in one order either way, so canonical copies and
    // codes from coordinates do not depend on the setting.
    for (const char* s : {"OC(=O)[C@H](O)[C@H](O)C(=O)O", "C[C@H]1CC[C@@H](C)CC1", "C[C@H](O)/C=C/[C@H](O)C",
                          "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O", "C/C=C/C=C\\C"}) {
        zt::FragPtr f = read(s, 1);
        ASSERT_TRUE(f) << s;
        std::vector<int> order[2];
        for (int k = 0; k < 2; ++k) {
            zt::ScopedSetting setting("exportSMILES.standardStereo", k == 1);
            order[k].assign(static_cast<size_t>(f->nodesSize()), -1);
            int count = 0;
            ku_str text;
            dm_generateCanonSmiles(f.get(), text, order[k].data(), nullptr, &count);
            order[k].resize(static_cast<size_t>(count));
        }
        EXPECT_EQ(order[0], order[1]) << s;
    }
}

TEST(StandardStereoSmiles, WrittenTextsReadBackIntoTheSameIsomer)
{
    // Re-reading a standard text ("@" read as written) writes it again; the dialect
    // text of the first reading and of the second agree, so the isomer is kept.
    for (const char* s : {"C[S@@](=O)CCCl", "C[S@](=O)CCCl", "C[C@@H](N)C(=O)O", "C[C@H](N)C(=O)O", "F/C=C/F",
                          "F/C=C\\F", "C/C=C/C=C\\C", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
                          "C[C@H]1CC[C@@H](C)CC1", "C1CCC/C=C/CCC1", "C/C=C1\\CCC=C1", "[H]/N=C(/C)c1ccccc1",
                          "CC/N=c1/ssc(=O)n1CC", "C[C@H](O)/C=C/[C@@H](O)C"}) {
        const std::string text = standardText(s);
        EXPECT_EQ(standardText(text), text) << s;
        EXPECT_EQ(dialectText(text), dialectText(s)) << s;
        // The dialect itself reads back with its marks deciding.
        const std::string dialect = dialectText(s);
        zt::FragPtr again = read(dialect, 0);
        ASSERT_TRUE(again) << dialect;
        EXPECT_EQ(write(again.get(), false), dialect) << s;
    }
}

TEST(StandardStereoSmiles, ConjugatedDoubleBondsShareOneMark)
{
    // The middle bond of a diene carries one mark for both double bonds.
    for (const char* s : {"C/C=C/C=C/C", "C/C=C/C=C\\C", "C/C=C\\C=C/C", "C/C=C(/C)C=C\\C", "C/C=C/C=C/C=C/C"}) {
        const std::string text = standardText(s);
        EXPECT_EQ(text.find("\\\\"), std::string::npos) << text;
        EXPECT_EQ(text.find("//"), std::string::npos) << text;
        EXPECT_EQ(standardText(text), text) << s;
        EXPECT_EQ(dialectText(text), dialectText(s)) << s;
    }
}

// The spellings of tests/data/stereo_spellings.txt by isomer name.
std::map<std::string, std::vector<std::string>> spellings()
{
    std::map<std::string, std::vector<std::string>> out;
    std::ifstream in(ZYM_TEST_DATA_DIR "/stereo_spellings.txt");
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, text;
        words >> name >> text;
        out[name].push_back(text);
    }
    return out;
}

TEST(StandardStereoSmiles, EverySpellingOfAnIsomerGivesOneTextInBothNotations)
{
    const std::map<std::string, std::vector<std::string>> table = spellings();
    ASSERT_GE(table.size(), 30u);
    for (bool standard : {true, false}) {
        SCOPED_TRACE(standard ? "standard" : "dialect");
        std::map<std::string, std::string> owner;  // text -> isomer
        for (const auto& iso : table) {
            std::set<std::string> texts;
            for (const std::string& s : iso.second) texts.insert(standard ? standardText(s) : dialectText(s));
            ASSERT_EQ(texts.size(), 1u) << iso.first << ": " << *texts.begin() << " and " << *texts.rbegin();
            const std::string& text = *texts.begin();
            EXPECT_EQ(text.find('?'), std::string::npos) << iso.first << ": " << text;
            const auto seen = owner.emplace(text, iso.first);
            EXPECT_TRUE(seen.second) << iso.first << " and " << seen.first->second << " share " << text;
        }
    }
}

}  // namespace
