// The example program zym_conformers on tests/examples/conformers.smi: its SD file
// reads back with a small reader (counts line, atom and bond blocks, "M  END", the
// two data fields, "$$$$"), every record with the atom and bond counts of its
// molecule with hydrogens; standard error has one progress line per molecule and
// the reader's message for the line it refuses. Norbornane, a rigid cage, is written
// once: its other conformers are copies under an exchange of symmetric atoms.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "programs.h"

namespace {

#ifdef ZYM_CONFORMERS

using zexTest::count;
using zexTest::readSD;
using zexTest::Record;
using zexTest::slurp;

TEST(ZymConformers, SDFileReadsBack)
{
    const std::string dir = ::testing::TempDir();
    const std::string sdf = dir + "zym_conformers_test.sdf", err = dir + "zym_conformers_test.err";
    const std::string command = std::string("\"") + ZYM_CONFORMERS + "\" -n 3 -o \"" + sdf + "\" \"" +
                                ZYM_TEST_DATA_DIR + "/../examples/conformers.smi\" 2>\"" + err + "\"";
    // The line the reader refuses makes the exit status 1.
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 1);
    const std::vector<Record> records = readSD(slurp(sdf));
    const std::map<std::string, std::pair<int, int>> counts = {
        {"ethanol", {9, 8}}, {"benzene", {12, 12}}, {"sodium_acetate", {7, 6}}, {"norbornane", {19, 20}}};
    std::map<std::string, int> seen;
    for (const Record& r : records) {
        ASSERT_TRUE(counts.count(r.title)) << r.title;
        EXPECT_EQ(r.atoms, counts.at(r.title).first) << r.title;
        EXPECT_EQ(r.bonds, counts.at(r.title).second) << r.title;
        EXPECT_EQ(r.conformer, ++seen[r.title]) << r.title;
    }
    EXPECT_GE(seen["ethanol"], 1);
    EXPECT_LE(seen["ethanol"], 3);
    EXPECT_EQ(seen["benzene"], 1);
    EXPECT_GE(seen["sodium_acetate"], 1);
    EXPECT_EQ(seen["norbornane"], 1);
    const std::string progress = slurp(err);
    for (const char* name : {"ethanol:", "benzene:", "sodium_acetate:", "norbornane: 1 conformers"})
        EXPECT_NE(progress.find(name), std::string::npos) << progress;
    EXPECT_NE(progress.find("broken_open_branch: message project 29 class 1: parseSmiles13"), std::string::npos)
        << progress;
}

// zym_conformers with the arguments on the lines given as its standard input, in
// a folder of the test's own.
zexTest::Result conformersOn(const std::string& lines, const std::string& arguments = "-n 3")
{
    const std::string dir = zexTest::testFolder();
    zexTest::writeFile(dir + "/in.smi", lines);
    return zexTest::run(dir, std::string("'") + ZYM_CONFORMERS + "' " + arguments + " <in.smi");
}

std::vector<Record> recordsOf(const std::vector<Record>& records, const std::string& title)
{
    std::vector<Record> out;
    for (const Record& r : records)
        if (r.title == title) out.push_back(r);
    return out;
}

// A title is one line of at most 80 characters, and never the "$$$$" that ends a
// record; each name still gives its own records.
TEST(ZymConformers, TitlesAreOneSafeLine)
{
    const std::string a80(80, 'a'), a81(81, 'a'), b90(90, 'b');
    const struct {
        std::string name, title;
    } cases[] = {
        {"$$$$", "_$$$$"},          {"$$$$ after", "_$$$$ after"}, {"a$$$$", "a$$$$"},
        {a80, a80},                 {a81, a80},                    {b90, std::string(80, 'b')},
        {"tab\tin name", "tab\tin name"}, {"esc\x1b[31m", "esc\\x1B[31m"},
    };
    std::string lines;
    for (const auto& c : cases) lines += "CC " + c.name + "\n";
    const zexTest::Result r = conformersOn(lines, "-n 1");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Record> records = readSD(r.out);
    ASSERT_EQ(records.size(), std::size(cases)) << r.out;
    for (std::size_t i = 0; i < records.size(); ++i) EXPECT_EQ(records[i].title, cases[i].title) << i;
    // The cut is said once a run, however many names are cut.
    EXPECT_EQ(count(r.err, "are cut in the SD titles"), 1) << r.err;
    EXPECT_EQ(r.err.find('\x1b'), std::string::npos) << "an escape byte reaches standard error";
}

// A molecule of one atom gets one record with the atom at the origin, one of two
// atoms one record at its bond length; a salt of single ions is one atom.
TEST(ZymConformers, OneAndTwoAtomMolecules)
{
    const struct {
        const char* smiles;
        int atoms;
        double shortest, longest;  // the bond length, angstrom
    } cases[] = {
        {"[He]", 1, 0, 0}, {"[Na+].[Cl-]", 1, 0, 0}, {"[Xe]", 1, 0, 0},
        {"[H][H]", 2, 0.5, 0.8}, {"BrBr", 2, 2.1, 2.4}, {"[Li]F", 2, 1.3, 2.1},
    };
    std::string lines;
    for (const auto& c : cases) lines += std::string(c.smiles) + "\n";
    const zexTest::Result r = conformersOn(lines);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<Record> records = readSD(r.out);
    ASSERT_EQ(records.size(), std::size(cases)) << r.err;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& rec = records[i];
        SCOPED_TRACE(cases[i].smiles);
        EXPECT_EQ(rec.title, cases[i].smiles);
        ASSERT_EQ(rec.atoms, cases[i].atoms);
        EXPECT_TRUE(std::isfinite(rec.energy));
        if (rec.atoms == 1) {
            EXPECT_EQ(rec.x[0], 0.0);
            EXPECT_EQ(rec.y[0], 0.0);
            EXPECT_EQ(rec.z[0], 0.0);
        } else {
            const double d = std::hypot(rec.x[1] - rec.x[0], rec.y[1] - rec.y[0], rec.z[1] - rec.z[0]);
            EXPECT_GE(d, cases[i].shortest);
            EXPECT_LE(d, cases[i].longest);
        }
    }
}

// Every line that gives no conformer says why, and makes the exit status 1.
TEST(ZymConformers, LinesWithoutConformersSayWhy)
{
    const struct {
        std::string smiles, reason;
    } cases[] = {
        {"CC(C", "parseSmiles13"},
        {"C1CC", "parseSmiles14"},
        {".", "empty molecule"},
        {std::string(400, 'C'), "more than 999 atoms or bonds"},
    };
    for (const auto& c : cases) {
        const zexTest::Result r = conformersOn(c.smiles + " failing\nCCO ethanol\n");
        EXPECT_EQ(r.status, 1) << c.smiles;
        const std::size_t line = r.err.find("line 1 " + c.smiles + " failing: ");
        ASSERT_NE(line, std::string::npos) << r.err;
        EXPECT_EQ(r.err.substr(line, r.err.find('\n', line) - line).find(c.reason) != std::string::npos, true) << r.err;
        EXPECT_EQ(recordsOf(readSD(r.out), "ethanol").empty(), false) << c.smiles;
    }
}

// The last line of standard error adds the run up.
TEST(ZymConformers, TotalLine)
{
    const zexTest::Result r = conformersOn("CCO ethanol\nCC(C broken\nc1ccccc1 benzene\n# a comment\n\n[He] helium\n");
    EXPECT_EQ(r.status, 1);
    const std::size_t records = readSD(r.out).size();
    const std::string total = "total: 4 molecules read, 3 with conformers, " + std::to_string(records) +
                              " conformers written, ";
    const std::size_t at = r.err.rfind("\ntotal: ");
    ASSERT_NE(at, std::string::npos) << r.err;
    EXPECT_EQ(r.err.compare(at + 1, total.size(), total), 0) << r.err;
    EXPECT_EQ(r.err.back(), '\n');
    EXPECT_EQ(r.err.find('\n', at + 1), r.err.size() - 1) << "the total line is the last";
}

// The records of a molecule do not depend on the lines before it, so a large input
// can be split, run in parts and the outputs joined.
TEST(ZymConformers, RecordsDoNotDependOnEarlierLines)
{
    const std::string before = "c1ccccc1CC ethylbenzene\nCC(C broken\nCC(=O)Nc1ccc(O)cc1 paracetamol\n";
    const struct {
        const char *name, *line;
    } cases[] = {{"butanol", "CCCCO butanol\n"}, {"phenethylacetamide", "CC(=O)NCCc1ccccc1 phenethylacetamide\n"}};
    for (const auto& c : cases) {
        const std::string name = c.name, molecule = c.line;
        const std::vector<Record> alone = recordsOf(readSD(conformersOn(molecule).out), name);
        const std::vector<Record> after = recordsOf(readSD(conformersOn(before + molecule).out), name);
        ASSERT_FALSE(alone.empty()) << name;
        ASSERT_EQ(alone.size(), after.size()) << name;
        for (std::size_t i = 0; i < alone.size(); ++i) EXPECT_EQ(alone[i].text, after[i].text) << name << " " << i;
    }
}

// Aromatic rings are written in a Kekule form wherever one exists, charged rings
// included; a ring system without one keeps bond type 4, and says so.
TEST(ZymConformers, KekuleFormsOfAromaticRings)
{
    const struct {
        const char* smiles;
        int doubles, aromatic;  // bonds of type 2 and of type 4
    } cases[] = {
        {"c1ccccc1", 3, 0},          {"c1cc[nH]c1", 2, 0},       {"C[n+]1ccccc1", 3, 0},
        {"c1cc[nH+]cc1", 3, 0},      {"[O-][n+]1ccccc1", 3, 0},  {"c1cc[o+]cc1", 3, 0},
        {"Cn1cc[n+](C)c1", 2, 0},    {"c1cc[cH-]c1", 2, 0},      {"C[n+]1cccc2ccccc21", 5, 0},
        {"c1cccc1", 0, 5},           {"c1ccccc1-c1cccc1", 3, 5},
    };
    for (const auto& c : cases) {
        const zexTest::Result r = conformersOn(std::string(c.smiles) + "\n", "-n 1");
        const std::vector<Record> records = readSD(r.out);
        ASSERT_EQ(records.size(), 1u) << c.smiles << r.err;
        int doubles = 0, aromatic = 0;
        for (int type : records[0].bondTypes) {
            doubles += type == 2;
            aromatic += type == 4;
        }
        EXPECT_EQ(doubles, c.doubles) << c.smiles;
        EXPECT_EQ(aromatic, c.aromatic) << c.smiles;
        EXPECT_EQ(r.err.find("has no Kekule form") != std::string::npos, c.aromatic > 0) << c.smiles << r.err;
    }
}

// The library's messages that change what a run means are shown once a run, and
// each error once (not again by the kernel).
TEST(ZymConformers, LibraryMessagesOnce)
{
    const std::string dir = zexTest::testFolder();
    zexTest::writeFile(dir + "/in.smi", "CCO ethanol\nCCC propane\nCCCC butane\n");
    zexTest::writeFile(dir + "/missing.conf", "forceField.filename = " + dir + "/none.par\n");
    zexTest::writeFile(dir + "/empty.par", "");
    zexTest::writeFile(dir + "/empty.conf", "forceField.filename = " + dir + "/empty.par\n");
    zexTest::writeFile(dir + "/range.conf", "confAnalysis.best.pole.power = 99\n");
    const std::string program = std::string("env -u ZYM_MESSAGES ZYM_SETTINGS_FILE=");
    const std::string tail = std::string(" '") + ZYM_CONFORMERS + "' -n 1 in.smi";

    const zexTest::Result refused = zexTest::run(dir, program + "missing.conf" + tail);
    EXPECT_EQ(refused.status, 1) << refused.err;
    EXPECT_EQ(count(refused.err, "cannot open the force-field parameter file"), 3) << refused.err;
    EXPECT_EQ(count(refused.err, "(as above)"), 2) << refused.err;

    const zexTest::Result defaults = zexTest::run(dir, program + "empty.conf" + tail);
    EXPECT_EQ(defaults.status, 0) << defaults.err;
    EXPECT_EQ(count(defaults.err, "PAAllDefaults"), 1) << defaults.err;

    const zexTest::Result range = zexTest::run(dir, program + "range.conf" + tail);
    EXPECT_EQ(range.status, 0) << range.err;
    EXPECT_EQ(count(range.err, "confAnalysis.best.pole.power"), 1) << range.err;
}

// -o writes through a temporary file renamed at the end: a run stopped half-way
// leaves the old file as it was and no temporary file; a finished run replaces it.
TEST(ZymConformers, OutputFileIsReplacedWhole)
{
    const std::string dir = zexTest::testFolder();
    zexTest::writeFile(dir + "/out.sdf", "old\n");
    // The program reads a pipe that stays open; once it has said the first molecule
    // is done, it is stopped.
    const std::string stopped = "mkfifo in err && { sleep 60 >in & keep=$!; } && "
                                "{ '" + std::string(ZYM_CONFORMERS) + "' -n 2 -o out.sdf <in 2>err & pid=$!; } && "
                                "{ echo 'CCO ethanol' >in; } && "
                                "head -n 1 err && kill $pid; wait $pid; kill $keep; true";
    const zexTest::Result r = zexTest::run(dir, stopped);
    EXPECT_NE(r.out.find("ethanol: "), std::string::npos) << r.out << r.err;
    EXPECT_EQ(slurp(dir + "/out.sdf"), "old\n");
    const zexTest::Result left = zexTest::run(dir, "ls -A");
    EXPECT_EQ(left.out, "err\nin\nout.sdf\n");

    zexTest::writeFile(dir + "/in.smi", "CCO ethanol\n");
    const zexTest::Result done = zexTest::run(dir, "'" + std::string(ZYM_CONFORMERS) + "' -n 2 -o out.sdf in.smi");
    EXPECT_EQ(done.status, 0) << done.err;
    EXPECT_FALSE(readSD(slurp(dir + "/out.sdf")).empty());
    EXPECT_EQ(zexTest::run(dir, "ls -A").out, "err\nin\nin.smi\nout.sdf\n");
}

#else

TEST(ZymConformers, SDFileReadsBack) { GTEST_SKIP() << "the example programs are not built"; }

#endif

}  // namespace
