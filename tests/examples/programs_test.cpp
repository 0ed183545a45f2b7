// What both example programs, zym_conformers and zym_smiles, do as programs: exit
// statuses, help, argument faults, an input that cannot be read, output that cannot
// be written, over-long lines and unprintable bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "programs.h"

namespace {

#if defined(ZYM_CONFORMERS) && defined(ZYM_SMILES)

using zexTest::count;
using zexTest::Result;

// Runs the two example programs through the shell and checks what a user or script would see: exit
// status, standard output and standard error. Each test first makes its own emptied folder and
// writes its input files there, then starts a program through runIn, which collects the results.
// Status 0 stands for a run in which every line was read, 1 for a run with a line that failed, and
// 2 for a run that could not be started or whose output could not be written. Most checks loop
// over both programs, and the option tests use the conformer program alone.
struct Program {
    const char* name;
    const char* path;
};
// The order counts: tests of -n and -o take programs[0] to mean zym_conformers.
const Program programs[] = {{"zym_conformers", ZYM_CONFORMERS}, {"zym_smiles", ZYM_SMILES}};

// Runs the program in a folder of the test's own that holds good.smi (every line
// readable), bad.smi (no line readable), mixed.smi, and a folder "folder".
Result runIn(const std::string& dir, const Program& p, const std::string& arguments)
{
    // Only the program path is quoted. The arguments go to the shell as they are, so a case can
    // hold several words or a redirection such as "<good.smi".
    return zexTest::run(dir, std::string("'") + p.path + "' " + arguments);
}

// Call it once per test: the folder is named after the running test and emptied every time, so a
// second call would wipe what the first run left. In mixed.smi one good line stands beside a bad
// one, which is enough for status 1.
std::string folderWithInputs()
{
    const std::string dir = zexTest::testFolder();
    zexTest::writeFile(dir + "/good.smi", "# two readable lines\nCCO ethanol\nc1ccccc1 benzene\n");
    zexTest::writeFile(dir + "/bad.smi", "CC(C open_branch\nC1CC open_ring\n");
    zexTest::writeFile(dir + "/mixed.smi", "CCO ethanol\nCC(C open_branch\n");
    EXPECT_EQ(zexTest::run(dir, "mkdir folder").status, 0);
    return dir;
}

TEST(ExamplePrograms, ExitStatuses)
{
    const struct {
        std::string arguments;
        int status;
        // An empty string is found in every text, so such a row checks the status only.
        std::string said;  // on standard error
    } cases[] = {
        {"good.smi", 0, ""},
        {"- <good.smi", 0, ""},
        {"<good.smi", 0, ""},
        {"bad.smi", 1, "open_branch: message project 29 class 1: parseSmiles13"},
        {"mixed.smi", 1, ""},
        {"folder", 2, "cannot read 'folder': it is a directory"},
        {"none.smi", 2, "cannot open 'none.smi': No such file or directory"},
        {"good.smi bad.smi", 2, "one input file only, got 'good.smi' and 'bad.smi'"},
        {"-x good.smi", 2, "unknown option '-x'\nTry '"},
        {"--verbose", 2, "unknown option '--verbose'"},
    };
    const std::string dir = folderWithInputs();
    for (const Program& p : programs)
        for (const auto& c : cases) {
            const Result r = runIn(dir, p, c.arguments);
            EXPECT_EQ(r.status, c.status) << p.name << " " << c.arguments << "\n" << r.err;
            // zym_smiles gives the reader's message on standard output.
            const std::string& text = std::string(p.name) == "zym_smiles" && c.status == 1 ? r.out : r.err;
            EXPECT_NE(text.find(c.said), std::string::npos) << p.name << " " << c.arguments << "\n" << text;
            // A run refused with status 2 must not leave partial results on standard output, where
            // a following program could take them for a full answer.
            if (c.status == 2) {
                EXPECT_EQ(r.out, "") << p.name << " " << c.arguments;
            }
        }
}

TEST(ExamplePrograms, BadCountsAndNames)
{
    // The twenty-digit count is too large for a 64-bit integer and is answered like a word, while
    // 100001 is a proper number and gets the message about the limit. The last row spells the
    // input file's path differently, so comparing the two names as text would not reveal that they
    // are one file.
    const struct {
        std::string arguments, said;
    } cases[] = {
        {"-n abc good.smi", "-n needs a positive count, got 'abc'"},
        {"-n 0 good.smi", "-n needs a positive count, got '0'"},
        {"-n -3 good.smi", "-n needs a positive count, got '-3'"},
        {"-n 5x good.smi", "-n needs a positive count, got '5x'"},
        {"-n 99999999999999999999 good.smi", "-n needs a positive count, got '99999999999999999999'"},
        {"-n 100001 good.smi", "-n takes at most 100000 conformers, got '100001'"},
        {"good.smi -n", "-n needs a count"},
        {"good.smi -o", "-o needs a file name"},
        {"-o folder good.smi", "cannot write 'folder': it is a directory"},
        {"-o good.smi good.smi", "-o names the input file 'good.smi'"},
        {"-o ./folder/../good.smi good.smi", "-o names the input file './folder/../good.smi'"},
    };
    const std::string dir = folderWithInputs();
    // Kept to prove that the refused runs, above all those naming the input as output, never
    // touched the file.
    const std::string before = zexTest::slurp(dir + "/good.smi");
    for (const auto& c : cases) {
        const Result r = runIn(dir, programs[0], c.arguments);
        EXPECT_EQ(r.status, 2) << c.arguments;
        // A search from the back limited to position 0 matches at the start only, so the message
        // must come first on standard error, with the program's name before it.
        EXPECT_EQ(r.err.rfind("zym_conformers: " + c.said, 0), 0u) << c.arguments << "\n" << r.err;
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(zexTest::slurp(dir + "/good.smi"), before) << "the input was written over";
}

TEST(ExamplePrograms, Help)
{
    const std::string dir = folderWithInputs();
    const std::vector<std::string> everyHelp = {"Usage: ", "-h, --help", "FILE", "standard input", "\"#\"",
                                                "name", "32767", "ZYM_SETTINGS_FILE", "Exit status: 0", "1 when", "2 for"};
    const std::vector<std::string> conformersHelp = {"-n COUNT", "-o OUT.sdf", "temporary file", "V2000", "angstrom",
                                                     "kJ/mol", "<energy>", "<conformer>", "80 characters", "$$$$",
                                                     "forceField.filename", "ZYM_MESSAGES", "total line"};
    // In "good.smi --help" the option comes after a file name; help must still win, with status 0
    // and the usage text as the first output.
    for (const Program& p : programs)
        for (const char* option : {"-h", "--help", "good.smi --help"}) {
            const Result r = runIn(dir, p, option);
            EXPECT_EQ(r.status, 0) << p.name << " " << option;
            EXPECT_EQ(r.err, "") << p.name << " " << option;
            EXPECT_EQ(r.out.rfind(std::string("Usage: ") + p.name + " ", 0), 0u) << r.out;
            for (const std::string& part : everyHelp)
                EXPECT_NE(r.out.find(part), std::string::npos) << p.name << ": " << part;
            // zym_smiles is held to the shared phrases alone; the second list describes options
            // and SD output.
            if (std::string(p.name) != "zym_conformers") continue;
            for (const std::string& part : conformersHelp) EXPECT_NE(r.out.find(part), std::string::npos) << part;
        }
}

// A write that fails (a full device) is found, said and ends the run with status 2.
TEST(ExamplePrograms, WriteFailure)
{
    const std::string dir = folderWithInputs();
    for (const Program& p : programs) {
        // Every write to /dev/full fails with "No space left on device". The redirection inside
        // the command overrides the one made by the runner, so r.out is empty here, but standard
        // error is still captured.
        const Result r = runIn(dir, p, "good.smi >/dev/full");
        EXPECT_EQ(r.status, 2) << p.name;
        EXPECT_NE(r.err.find("cannot write standard output: No space left on device"), std::string::npos)
            << p.name << "\n" << r.err;
    }
    // The same failure by way of -o has to name that file instead of standard output.
    const Result r = runIn(dir, programs[0], "-o /dev/full good.smi");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("cannot write '/dev/full': No space left on device"), std::string::npos) << r.err;
}

// A line longer than the reader takes is said and skipped, and the lines after it
// are read; bytes that cannot be shown are written escaped.
TEST(ExamplePrograms, LongLinesAndUnprintableBytes)
{
    const std::string dir = zexTest::testFolder();
    zexTest::writeFile(dir + "/in.smi", std::string(40000, 'C') + " long\nCCO eth\x1b[2Janol\x01\nCC ethane\r\n");
    for (const Program& p : programs) {
        const Result r = runIn(dir, p, "in.smi");
        EXPECT_EQ(r.status, 1) << p.name;
        // Exactly one message: the rest of the long line must be skipped as well, not read as
        // further lines.
        EXPECT_EQ(count(r.err, "line 1: longer than 32767 characters, skipped"), 1) << p.name << "\n" << r.err;
        const std::string& named = std::string(p.name) == "zym_smiles" ? r.out : r.err;
        // The doubled backslashes make this the visible text \x1B, in capital hex digits, not the
        // byte itself.
        EXPECT_NE(named.find("eth\\x1B[2Janol\\x01"), std::string::npos) << p.name << "\n" << named;
        EXPECT_NE(named.find("ethane"), std::string::npos) << p.name;
        // Neither stream may carry the raw bytes, since an escape sequence shown on a terminal
        // would act on it.
        EXPECT_EQ(r.err.find_first_of("\x1b\x01\r"), std::string::npos) << p.name;
        EXPECT_EQ(r.out.find_first_of("\x1b\x01\r"), std::string::npos) << p.name;
    }
}

#else

// Without both program paths the suite still has one test, reported as skipped, so the absence
// shows in the results.
TEST(ExamplePrograms, ExitStatuses) { GTEST_SKIP() << "the example programs are not built"; }

#endif

}  // namespace
