// The example program zym_conformers on tests/examples/conformers.smi: its SD file
// reads back with a small reader (counts line, atom and bond blocks, "M  END", the
// two data fields, "$$$$"), every record with the atom and bond counts of its
// molecule with hydrogens; standard error has one progress line per molecule and
// the reader's message for the line it refuses. Norbornane, a rigid cage, is written
// once: its other conformers are copies under an exchange of symmetric atoms.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

#ifdef ZYM_CONFORMERS

struct Record {
    std::string title;
    int atoms = 0, bonds = 0, conformer = 0;
    double energy = 0.0;
};

// Reads every record of an SD file; a malformed record fails the test.
std::vector<Record> readSD(const std::string& path)
{
    std::vector<Record> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        Record r;
        r.title = line;
        std::string program, comment, counts;
        EXPECT_TRUE(std::getline(in, program) && std::getline(in, comment) && std::getline(in, counts));
        EXPECT_NE(counts.find("V2000"), std::string::npos) << counts;
        r.atoms = std::atoi(counts.substr(0, 3).c_str());
        r.bonds = std::atoi(counts.substr(3, 3).c_str());
        for (int i = 0; i < r.atoms; ++i) {
            EXPECT_TRUE(std::getline(in, line));
            std::istringstream w(line);
            double x, y, z;
            std::string symbol;
            EXPECT_TRUE(w >> x >> y >> z >> symbol) << line;
        }
        for (int i = 0; i < r.bonds; ++i) {
            EXPECT_TRUE(std::getline(in, line));
            const int a = std::atoi(line.substr(0, 3).c_str()), b = std::atoi(line.substr(3, 3).c_str());
            const int type = std::atoi(line.substr(6, 3).c_str());
            EXPECT_TRUE(a >= 1 && a <= r.atoms && b >= 1 && b <= r.atoms && a != b) << line;
            EXPECT_TRUE(type >= 1 && type <= 4) << line;
        }
        while (std::getline(in, line) && line != "M  END") EXPECT_EQ(line.rfind("M  ", 0), 0u) << line;
        std::map<std::string, std::string> fields;
        while (std::getline(in, line) && line != "$$$$") {
            if (line.rfind("> <", 0) != 0) continue;
            const std::string key = line.substr(3, line.find('>', 3) - 3);
            std::getline(in, fields[key]);
        }
        EXPECT_EQ(line, "$$$$");
        EXPECT_TRUE(fields.count("energy") && fields.count("conformer")) << r.title;
        r.energy = std::atof(fields["energy"].c_str());
        r.conformer = std::atoi(fields["conformer"].c_str());
        out.push_back(r);
    }
    return out;
}

std::string slurp(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    const std::vector<Record> records = readSD(sdf);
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

#else

TEST(ZymConformers, SDFileReadsBack) { GTEST_SKIP() << "the example programs are not built"; }

#endif

}  // namespace
