// The settings store: defaults, run-time overrides, the settings file, unknown keys.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "messages.h"
#include "settings.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

// Read by a static initialiser, as the library snapshots settings when it loads.
const int mappingsAtLoad = ku_varGetInt(ku_varGet("confGen.topSymMaxSymMappings"));

using Values = std::vector<std::string>;

// The process id in the name keeps test processes running side by side apart. The stream is a
// temporary that closes at the end of its statement, so the file is complete when the path is
// returned. Callers remove the file.
std::string writeFile(const std::string& leaf, const std::string& text)
{
    std::string path = ::testing::TempDir() + "zymvar_" + std::to_string(::getpid()) + "_" + leaf;
    std::ofstream(path) << text;
    return path;
}

// Every test starts and ends with the store as it is on first use.
class KernelVar : public ::testing::Test {
protected:
    // The store is shared by the whole process, so overrides made outside this fixture are dropped
    // before each test.
    void SetUp() override { ku_varReloadForTesting(); }
    void TearDown() override
    {
        ::unsetenv("ZYM_SETTINGS_FILE");
        // The variable is removed first, otherwise the reloaded store would take its values from
        // the file again.
        ku_varReloadForTesting();
    }
};

TEST_F(KernelVar, DefaultsTableIsWellFormed)
{
    zt::MessageRecorder messages;
    std::set<std::string> keys;
    for (int i = 0; i < ku_varDefaultCount; ++i) {
        const ku_varDefault& d = ku_varDefaults[i];
        // insert reports false for a key already in the set, which exposes duplicates in the
        // table.
        EXPECT_TRUE(keys.insert(d.key).second) << "duplicate key " << d.key;
        ku_var* var = ku_varGet(d.key);
        EXPECT_TRUE(var->known());
        EXPECT_EQ(var->type(), d.type) << d.key;
        // Each default is passed through the same parser and range check as a value from outside,
        // so a default that its own setting would refuse fails here.
        EXPECT_TRUE(ku_varSetStr(var, d.value)) << d.key << " = " << d.value;
        // Bounds mean nothing for the remaining types, so their entries skip the checks below.
        if (!ku_varTypeHasRange(d.type)) continue;
        // A range that holds its default; whole bounds within int for integers.
        EXPECT_TRUE(std::isfinite(d.min) && std::isfinite(d.max) && d.min < d.max) << d.key;
        const double value = ku_varGetFloat(var);
        EXPECT_TRUE(d.min <= value && value <= d.max) << d.key << " = " << d.value;
        // An integer setting is checked against bounds stored as reals. Fractions or bounds beyond
        // int would admit values that cannot be stored.
        if (d.type == ku_varType::integer) {
            EXPECT_TRUE(d.min == std::trunc(d.min) && d.max == std::trunc(d.max) && d.min >= INT_MIN &&
                        d.max <= INT_MAX)
                << d.key;
        }
    }
    // An unknown key, a bad text or a value out of range would each have left a message.
    EXPECT_EQ(messages.size(), 0);
}

TEST_F(KernelVar, DefaultsOfDocumentedKeys)
{
    EXPECT_EQ(ku_varGetStr(ku_varGet("forceField.filename")), ku_str("zymff.par"));
    EXPECT_EQ(ku_varGetInt(ku_varGet("forceField.paramReport")), 0);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("fx.hbondCollisionScaleFactor")), 0.95);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("FunctionMapping.Hydrophobe.Atom.factorNNeighborsAwayFromOSS")), 0.6);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN")), 0.25);
    EXPECT_EQ(ku_varGetInt(ku_varGet("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH")), 1);
    EXPECT_EQ(ku_varGetInt(ku_varGet("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOHNH")), 2);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("FunctionMapping.Hydrophobe.Group.HydrophobicityLimit")), 47.0);
    // The misspelt keys default so that their correctly spelt twins decide.
    EXPECT_FALSE(ku_varGetBoolean(ku_varGet("FuntionMapping.Hydrophobe.Ring.NoOtherHeavyAtom")));
    // An integer setting, unlike the boolean in the line above, although the two keys are nearly
    // alike.
    EXPECT_EQ(ku_varGetInt(ku_varGet("FuntionMapping.Hydrophobe.Ring.OtherHeavyAtom")), 1);
    EXPECT_EQ(ku_varGet("confAnalysis.dbstd")->type(), ku_varType::boolean);
    // This constant was read before main, so overrides and reloads made by the tests cannot change
    // it.
    EXPECT_EQ(mappingsAtLoad, 1000);
}

TEST_F(KernelVar, RunTimeOverridesAreSeenByTheNextRead)
{
    ku_var* factor = ku_varGet("FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN");
    ku_varSetFloat(factor, 0.5);
    // The key is looked up again on purpose: the override must be held by the store's one setting
    // and not by the pointer used to set it.
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN")), 0.5);
    ku_var* sh = ku_varGet("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH");
    ku_varSetInt(sh, 2);
    EXPECT_EQ(ku_varGetInt(sh), 2);
    ku_var* phase = ku_varGet("forceField.ignorePhase");
    ku_varSetBoolean(phase, true);
    EXPECT_TRUE(ku_varGetBoolean(phase));
    ku_var* name = ku_varGet("forceField.filename");
    EXPECT_TRUE(ku_varSetStr(name, "/tmp/other.par"));
    EXPECT_EQ(ku_varGetStr(name), ku_str("/tmp/other.par"));
    // Reset drops the override, and the value from the defaults is visible again.
    ku_varReset(sh);
    EXPECT_EQ(ku_varGetInt(sh), 1);
}

TEST_F(KernelVar, ScopedSettingRestoresTheOldValue)
{
    ku_var* cycles = ku_varGet("forceField.dm.cartMinimizationCycles");
    // An override is in place before the scope opens, so restoring the previous value can be told
    // from a reset to the default.
    ku_varSetInt(cycles, 33);
    {
        // The four guards cover an integer, a boolean, a real and a text. They restore their
        // settings at the closing brace.
        zt::ScopedSetting set("forceField.dm.cartMinimizationCycles", 7);
        zt::ScopedSetting noPoling("confAnalysis.best.no.poling", true);
        zt::ScopedSetting ratio("confAnalysis.best.cisPeptideRatio", 0.5);
        zt::ScopedSetting file("forceField.filename", "x.par");
        EXPECT_EQ(ku_varGetInt(cycles), 7);
        EXPECT_TRUE(ku_varGetBoolean(ku_varGet("confAnalysis.best.no.poling")));
        EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("confAnalysis.best.cisPeptideRatio")), 0.5);
        EXPECT_EQ(ku_varGetStr(ku_varGet("forceField.filename")), ku_str("x.par"));
    }
    EXPECT_EQ(ku_varGetInt(cycles), 33);
    EXPECT_FALSE(ku_varGetBoolean(ku_varGet("confAnalysis.best.no.poling")));
    EXPECT_EQ(ku_varGetStr(ku_varGet("forceField.filename")), ku_str("zymff.par"));
}

TEST_F(KernelVar, ValuesConvertBetweenKinds)
{
    ku_var* real = ku_varGet("confAnalysis.AxialEquatorialRatioNH");  // a real of either sign
    ku_varSetFloat(real, 2.75);
    // Reading as an integer cuts 2.75 to 2 without changing the stored real, which the text below
    // still shows in full.
    EXPECT_EQ(ku_varGetInt(real), 2);
    EXPECT_TRUE(ku_varGetBoolean(real));
    EXPECT_EQ(ku_varGetStr(real), ku_str("2.75"));
    ku_varSetFloat(real, -0.9);
    EXPECT_EQ(ku_varGetInt(real), 0);  // truncated toward zero

    ku_var* integer = ku_varGet("confAnalysis.best.pole.power");
    // An integer setting cuts the value when it is stored. The fraction is lost, and reading it
    // back as a real gives 3.0 and not 3.9.
    ku_varSetFloat(integer, 3.9);
    EXPECT_EQ(ku_varGetInt(integer), 3);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(integer), 3.0);
    EXPECT_EQ(ku_varGetStr(integer), ku_str("3"));

    ku_var* boolean = ku_varGet("view.noCenter");
    // Any nonzero number is stored as true, so it reads back as 1 and not as 5.
    ku_varSetInt(boolean, 5);
    EXPECT_EQ(ku_varGetInt(boolean), 1);
    EXPECT_EQ(ku_varGetStr(boolean), ku_str("true"));
    for (const char* text : {"yes", "ON", "True", "1"}) {
        // Going back to false first makes sure that the true comes from the text under test and
        // not from the round before.
        EXPECT_TRUE(ku_varSetStr(boolean, "false"));
        EXPECT_TRUE(ku_varSetStr(boolean, text));
        EXPECT_TRUE(ku_varGetBoolean(boolean)) << text;
    }
}

TEST_F(KernelVar, BadTextLeavesTheValueAndSendsAMessage)
{
    zt::MessageRecorder messages;
    ku_var* power = ku_varGet("confAnalysis.best.pole.power");
    // Text for an integer setting must be a whole number. It is refused, whereas a real passed to
    // ku_varSetFloat is cut.
    EXPECT_FALSE(ku_varSetStr(power, "2.5"));
    EXPECT_FALSE(ku_varSetStr(ku_varGet("view.noCenter"), "maybe"));
    EXPECT_EQ(ku_varGetInt(power), 2);
    // Without an index, values returns those of the first such message, here the one for the
    // integer setting.
    EXPECT_EQ(messages.values("KUBadSettingValue"), (Values{"confAnalysis.best.pole.power", "2.5"}));
    EXPECT_EQ(messages.count("KUBadSettingValue"), 2);
}

TEST_F(KernelVar, UnknownKeyAnswersZeroAndWarnsAtEachRead)
{
    zt::MessageRecorder messages;
    // ku_varFind answers null for an unknown key, while ku_varGet returns a usable setting whose
    // known() is false.
    EXPECT_EQ(ku_varFind("no.such.key"), nullptr);
    ku_var* var = ku_varGet("no.such.key");
    ASSERT_NE(var, nullptr);
    EXPECT_FALSE(var->known());
    EXPECT_EQ(ku_varGetInt(var), 0);
    EXPECT_EQ(ku_varGetFloat(var), 0.0);
    EXPECT_FALSE(ku_varGetBoolean(var));
    EXPECT_EQ(ku_varGetStr(var), ku_str(""));
    // Asking again gives the same object, so a caller may compare or keep the pointer.
    EXPECT_EQ(ku_varGet("no.such.key"), var);
    // Two matches the two ku_varGet calls. The four value getters in between add no warning.
    ASSERT_EQ(messages.count("KUUnknownSetting"), 2);
    const ku_msgRecord* r = messages.find("KUUnknownSetting");
    EXPECT_EQ(r->project, 0);
    EXPECT_EQ(r->msgClass, 0);
    EXPECT_EQ(r->values, Values{"no.such.key"});
}

// A value outside the setting's range is refused with the key, the value and the
// range; the setting keeps its value. Its bounds themselves are taken.
TEST_F(KernelVar, RunTimeValuesOutsideTheRangeAreRefused)
{
    struct Case {
        const char* key;
        std::string text;  // set through ku_varSetStr
        bool taken;
        Values refused;  // the message's values when refused
    };
    const Case cases[] = {
        {"confAnalysis.best.max.successive.failures", "2147483647", false,
         {"confAnalysis.best.max.successive.failures", "2147483647", "0", "1000"}},
        {"confAnalysis.best.max.successive.failures", "-5", false,
         {"confAnalysis.best.max.successive.failures", "-5", "0", "1000"}},
        {"confAnalysis.best.max.successive.failures", "1000", true, {}},
        {"confAnalysis.best.max.successive.failures", "0", true, {}},
        {"confAnalysis.best.cisPeptideRatio", "1.5", false, {"confAnalysis.best.cisPeptideRatio", "1.5", "0", "1"}},
        {"confAnalysis.best.cisPeptideRatio", "1", true, {}},
        {"forceField.dm.nonBondCutOff", "-0.5", false, {"forceField.dm.nonBondCutOff", "-0.5", "0", "100000"}},
        {"confAnalysis.AxialEquatorialRatioNH", "-1", true, {}},
    };
    for (const Case& c : cases) {
        ku_var* var = ku_varGet(c.key);
        // The old value is kept as text, because a refused case must leave exactly this value
        // behind.
        const std::string before = ku_varGetStr(var).std();
        // A new recorder for each case keeps the messages of earlier cases out of the comparison.
        zt::MessageRecorder messages;
        EXPECT_EQ(ku_varSetStr(var, c.text.c_str()), c.taken) << c.key << " = " << c.text;
        EXPECT_EQ(ku_varGetFloat(var), c.taken ? std::stod(c.text) : std::stod(before)) << c.key << " = " << c.text;
        // For an accepted value both sides are empty, since values gives an empty list when there
        // is no such message. One comparison thus covers both outcomes.
        EXPECT_EQ(messages.values("KUSettingOutOfRange"), c.refused) << c.key << " = " << c.text;
        // Several cases share a key, so the next one has to start from the default again.
        ku_varReset(var);
    }

    // The other setters check the same range; a real that is not finite never fits.
    zt::MessageRecorder messages;
    ku_var* failures = ku_varGet("confAnalysis.best.max.successive.failures");
    EXPECT_FALSE(ku_varSetInt(failures, -5));
    EXPECT_FALSE(ku_varSetFloat(failures, 1e12));  // checked before it is cut to an int
    // Cut to an int this would be 1000 and fit. It is refused because the range is checked against
    // the real as given.
    EXPECT_FALSE(ku_varSetFloat(failures, 1000.5));
    EXPECT_EQ(ku_varGetInt(failures), 30);
    // In range as a real, then cut to 999 for storage.
    EXPECT_TRUE(ku_varSetFloat(failures, 999.5));
    EXPECT_EQ(ku_varGetInt(failures), 999);
    ku_var* ratio = ku_varGet("confAnalysis.best.cisPeptideRatio");
    // NaN compares false with both bounds, so a check that only asks whether the value is below or
    // above the range would let it through.
    for (double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL, -1e-9}) EXPECT_FALSE(ku_varSetFloat(ratio, bad)) << bad;
    // The integer setter applies the range of a real setting as well: 2 is above the upper bound
    // of 1.
    EXPECT_FALSE(ku_varSetInt(ratio, 2));
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ratio), 0.0);
    ku_var* report = ku_varGet("forceField.paramReport");
    // A boolean reaches an integer setting as 1 and has to fit its range like other numbers.
    EXPECT_TRUE(ku_varSetBoolean(report, true));
    EXPECT_EQ(ku_varGetInt(report), 1);
    // Three refusals for failures (-5, 1e12 and 1000.5), four for the loop over ratio and one for
    // the integer 2 make eight.
    EXPECT_EQ(messages.count("KUSettingOutOfRange"), 8);
    EXPECT_EQ(messages.values("KUSettingOutOfRange", 0),
              (Values{"confAnalysis.best.max.successive.failures", "-5", "0", "1000"}));
    const ku_msgRecord* r = messages.find("KUSettingOutOfRange");
    EXPECT_EQ(r->project, 0);
    EXPECT_EQ(r->msgClass, 0);
}

TEST_F(KernelVar, NullSettingIsAProgrammingError)
{
    // The report of the error is captured so that it does not appear in the test output.
    ko_stderr->captureBegin();
    std::string text;
    try {
        ku_varGetInt(nullptr);
    } catch (PROTECTEXCEPTION& e) {
        text = e.text();
    }
    ko_stderr->captureEnd();
    // The text names the function that was called, so the faulty call can be found from the
    // report.
    EXPECT_EQ(text, "ku_varGetInt: null setting");
}

TEST_F(KernelVar, SettingsFileSetsGoodLinesAndReportsBadOnes)
{
    const std::vector<std::string> lines = {
        "# a comment",
        "   # an indented comment",
        "",
        "confGen.topSymMaxSymMappings = 77",
        "forceField.filename = \"/data/my ff.par\"",
        "view.noCenter=yes",
        "no equals sign here",
        " = no key",
        "not.a.known.key = 3",
        "confGen.minTopPolingLength = four",
        "confGen.topSymRmsTol =   0.25   ",
    };
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    std::string path = writeFile("lines.cfg", text);

    zt::MessageRecorder messages;
    EXPECT_EQ(ku_varReadFile(path.c_str()), 4);
    EXPECT_EQ(ku_varGetInt(ku_varGet("confGen.topSymMaxSymMappings")), 77);
    // The quotes around the value are removed and the blank inside it is kept.
    EXPECT_EQ(ku_varGetStr(ku_varGet("forceField.filename")), ku_str("/data/my ff.par"));
    EXPECT_TRUE(ku_varGetBoolean(ku_varGet("view.noCenter")));
    // Blanks on either side of the value are trimmed before it is parsed.
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("confGen.topSymRmsTol")), 0.25);
    EXPECT_EQ(ku_varGetInt(ku_varGet("confGen.minTopPolingLength")), 4);  // unchanged
    EXPECT_EQ(messages.identifiers(), (Values{"KUSettingsFileBadLine", "KUSettingsFileBadLine",
                                              "KUSettingsFileUnknownKey", "KUSettingsFileBadValue"}));
    EXPECT_EQ(messages.values("KUSettingsFileBadLine", 0), (Values{path, "7", "no equals sign here"}));
    // The line is reported without its leading blank. An equals sign with no key before it is as
    // bad as none at all.
    EXPECT_EQ(messages.values("KUSettingsFileBadLine", 1), (Values{path, "8", "= no key"}));
    EXPECT_EQ(messages.values("KUSettingsFileUnknownKey"), (Values{path, "9", "not.a.known.key"}));
    EXPECT_EQ(messages.values("KUSettingsFileBadValue"),
              (Values{path, "10", "confGen.minTopPolingLength", "four"}));
    std::remove(path.c_str());

    messages.clear();
    // -1 means that the file could not be used, as distinct from 0 for a file in which no setting
    // was applied.
    EXPECT_EQ(ku_varReadFile("/nonexistent/zym.cfg"), -1);
    EXPECT_EQ(messages.values("KUSettingsFileMissing"), Values{"/nonexistent/zym.cfg"});
}

TEST_F(KernelVar, SettingsFileValuesOutsideTheRangeLeaveTheDefault)
{
    std::string path = writeFile("ranges.cfg",
                                 "confAnalysis.best.max.successive.failures = 2147483647\n"
                                 "confAnalysis.best.lookback.for.pole.proximity = -5\n"
                                 "confAnalysis.best.pole.weight = -1e-3\n"
                                 "confAnalysis.best.torsion.factor = 1000\n");
    zt::MessageRecorder messages;
    // Only the last line is applied. The three values before it are outside their ranges, and each
    // leaves its default in force.
    EXPECT_EQ(ku_varReadFile(path.c_str()), 1);
    EXPECT_EQ(ku_varGetInt(ku_varGet("confAnalysis.best.max.successive.failures")), 30);
    EXPECT_EQ(ku_varGetInt(ku_varGet("confAnalysis.best.lookback.for.pole.proximity")), 5);
    EXPECT_DOUBLE_EQ(ku_varGetFloat(ku_varGet("confAnalysis.best.pole.weight")), 10.0);
    EXPECT_EQ(ku_varGetInt(ku_varGet("confAnalysis.best.torsion.factor")), 1000);
    EXPECT_EQ(messages.count("KUSettingsFileOutOfRange"), 3);
    EXPECT_EQ(messages.values("KUSettingsFileOutOfRange", 0),
              (Values{path, "1", "confAnalysis.best.max.successive.failures", "2147483647", "0", "1000"}));
    EXPECT_EQ(messages.values("KUSettingsFileOutOfRange", 1),
              (Values{path, "2", "confAnalysis.best.lookback.for.pole.proximity", "-5", "0", "1000"}));
    // The value is quoted as written in the file, and the bound appears as 1000000 and not in
    // exponent form.
    EXPECT_EQ(messages.values("KUSettingsFileOutOfRange", 2),
              (Values{path, "3", "confAnalysis.best.pole.weight", "-1e-3", "0", "1000000"}));
    std::remove(path.c_str());
}

// n bytes of comment lines, each well within the longest line.
std::string commentLines(size_t n)
{
    // Builds full lines of 100 bytes, newline included, while they fit, then fills the rest with
    // an unfinished line. For n = 250 this gives two full lines and 50 more characters. The length
    // must be exact, because the size test depends on a single byte.
    std::string text;
    while (text.size() + 100 <= n) text += std::string(99, '#') + "\n";
    return text + std::string(n - text.size(), '#');
}

TEST_F(KernelVar, SettingsFileIsBoundedInSizeAndLineLength)
{
    // This line comes first in the oversized file, so finding the default afterwards shows that no
    // part of such a file is applied.
    const std::string setting = "confAnalysis.best.cg.factor = 3\n";
    const std::string longName = "forceField.filename = ";
    // The limits are needed as text because messages carry their values as strings.
    const std::string maxBytes = std::to_string(ku_varFileMaxBytes);
    const std::string maxLength = std::to_string(ku_varFileMaxLineLength);
    struct Case {
        std::string text;
        int applied;
        const char* refusal;  // the one message, if any; its values follow
        Values values;        // after the file name
    };
    const Case cases[] = {
        // A file of exactly the largest size is read; one byte more refuses it whole.
        {setting + commentLines(ku_varFileMaxBytes - setting.size()), 1, nullptr, {}},
        {setting + commentLines(ku_varFileMaxBytes - setting.size() + 1), -1, "KUSettingsFileTooLarge",
         {maxBytes}},
        // A line over the longest length is skipped; the next line still counts.
        {longName + std::string(ku_varFileMaxLineLength - longName.size(), 'x') + "\n" + setting, 2, nullptr, {}},
        {longName + std::string(ku_varFileMaxLineLength - longName.size() + 1, 'x') + "\n" + setting, 1,
         "KUSettingsFileLongLine", {"1", maxLength}},
    };
    // The limits are each tried at the exact length and at one more, so a shift by one in either
    // direction fails. In the third case the long line itself is applied too, which gives 2.
    for (const Case& c : cases) {
        std::string path = writeFile("bounded.cfg", c.text);
        zt::MessageRecorder messages;
        EXPECT_EQ(ku_varReadFile(path.c_str()), c.applied);
        // 3 comes from the file and 1 is the default, which must remain when the file is refused.
        EXPECT_EQ(ku_varGetInt(ku_varGet("confAnalysis.best.cg.factor")), c.applied > 0 ? 3 : 1);
        EXPECT_EQ(messages.size(), c.refusal ? 1 : 0);
        if (c.refusal) {
            // The file name leads the values of each such message. For the long line the full list
            // is the path, "1" and the longest length.
            Values expected{path};
            expected.insert(expected.end(), c.values.begin(), c.values.end());
            EXPECT_EQ(messages.values(c.refusal), expected);
        }
        std::remove(path.c_str());
        // Settings applied by this case would otherwise remain and hide a failure in the next one.
        ku_varReloadForTesting();
    }
}

TEST_F(KernelVar, EnvironmentFileIsAppliedOnFirstUse)
{
    std::string path = writeFile("reload.cfg", "forceField.paramReport = 1\nconfAnalysis.dbstd = true\n");
    ::setenv("ZYM_SETTINGS_FILE", path.c_str(), 1);
    // An override that the file does not mention, so its disappearance can only come from the
    // reload.
    ku_varSetInt(ku_varGet("confAnalysis.best.cg.factor"), 9);
    // Must follow the setting of the variable, since the store takes the file into account when it
    // is set up anew.
    ku_varReloadForTesting();
    EXPECT_EQ(ku_varGetInt(ku_varGet("forceField.paramReport")), 1);
    EXPECT_TRUE(ku_varGetBoolean(ku_varGet("confAnalysis.dbstd")));
    EXPECT_EQ(ku_varGetInt(ku_varGet("confAnalysis.best.cg.factor")), 1);  // overrides are dropped
    ::unsetenv("ZYM_SETTINGS_FILE");
    // With the variable gone, the reload must return to the defaults although the file still
    // exists.
    ku_varReloadForTesting();
    EXPECT_EQ(ku_varGetInt(ku_varGet("forceField.paramReport")), 0);
    std::remove(path.c_str());
}

// A fresh process started with ZYM_SETTINGS_FILE sees the file's values already
// in the settings read by static initialisers.
TEST(KernelVarDeathTest, SettingsFileSteersLoadTimeSnapshots)
{
    // In this style the child is a new run of the test program, so its static initialisers run
    // again with the variable set. A plain fork would copy the parent's mappingsAtLoad and show
    // the old value.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    std::string path = writeFile("load.cfg", "confGen.topSymMaxSymMappings = 12\n");
    ::setenv("ZYM_SETTINGS_FILE", path.c_str(), 1);
    // The child inherits the environment, so the file has to be written and the variable set
    // before this point. The first 12 is the load-time snapshot, the second an ordinary read in
    // the running child.
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "snapshot %d, now %d\n", mappingsAtLoad,
                         ku_varGetInt(ku_varGet("confGen.topSymMaxSymMappings")));
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "snapshot 12, now 12");
    ::unsetenv("ZYM_SETTINGS_FILE");
    // EXPECT_EXIT waits for the child, so the file is no longer needed here.
    std::remove(path.c_str());
}

// A pipe or a device named as the settings file is refused at once: neither a
// direct read nor the first use through ZYM_SETTINGS_FILE waits or grows. Each
// case runs in a child that a watchdog alarm ends, so a regression fails
// instead of hanging the suite.
TEST(KernelVarDeathTest, PipesAndDevicesAreRefusedAtOnce)
{
    // The child is a plain fork that goes on from this point with the same fifo name. A new run of
    // the program would have another process id and so build a different name.
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string fifo = ::testing::TempDir() + "zymvar_" + std::to_string(::getpid()) + "_fifo";
    // A fifo left by an earlier process with the same id would make mkfifo fail.
    std::remove(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a fifo that has no writer normally blocks, and /dev/zero never reaches an end, so
    // the two names cover waiting and unbounded growth.
    for (const std::string& name : {fifo, std::string("/dev/zero")}) {
        // The child reads the name directly and then through the variable. Each attempt must log
        // one refusal with that name, hence "refused 2", and the direct call returns -1. If the
        // alarm fires, the child dies by a signal and does not exit with code 0. The sink is
        // turned off so that stderr carries just the result line, while the log still records the
        // messages.
        EXPECT_EXIT(
            {
                ::alarm(10);
                ku_msgSetSink(nullptr, nullptr);
                const int direct = ku_varReadFile(name.c_str());
                ::setenv("ZYM_SETTINGS_FILE", name.c_str(), 1);
                ku_varReloadForTesting();
                int refused = 0;
                for (const ku_msgRecord& r : ku_msgLog())
                    if (r.identifier == "KUSettingsFileNotRegular" && r.values == Values{name}) ++refused;
                std::fprintf(stderr, "read %d, refused %d\n", direct, refused);
                std::exit(0);
            },
            ::testing::ExitedWithCode(0), "read -1, refused 2")
            << name;
    }
    // The fifo is removed only after both children have ended.
    std::remove(fifo.c_str());
}

}  // namespace
