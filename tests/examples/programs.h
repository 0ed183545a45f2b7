// What the tests of the example programs share: running a program through the
// shell with its exit status and both output streams, files in a folder of the
// test's own, and a small reader of SD files.
#ifndef ZYM_TESTS_EXAMPLES_PROGRAMS_H
#define ZYM_TESTS_EXAMPLES_PROGRAMS_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace zexTest {

inline std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A folder of the running test's own, made empty.
inline std::string testFolder()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string dir = ::testing::TempDir() + "zym_examples_" + name;
    EXPECT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    return dir;
}

inline int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

struct Result {
    int status = -1;  // the exit status; -1 when the program did not exit normally
    std::string out, err;
};

// Runs the shell command (program, arguments, redirections of its input) in the
// folder dir, capturing standard output and standard error unless the command
// redirects them itself.
inline Result run(const std::string& dir, const std::string& command)
{
    const std::string out = dir + ".out", err = dir + ".err";
    const std::string line = "cd '" + dir + "' && { " + command + " ; } >'" + out + "' 2>'" + err + "'";
    const int raw = std::system(line.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = slurp(out);
    r.err = slurp(err);
    std::remove(out.c_str());
    std::remove(err.c_str());
    return r;
}

inline std::string quote(const std::string& text) { return "'" + text + "'"; }

// One record of an SD file: its lines as text, and what the tests look at.
struct Record {
    std::string text;
    std::string title;
    int atoms = 0, bonds = 0, conformer = 0;
    double energy = 0.0;
    std::vector<double> x, y, z;
    std::vector<int> bondTypes;
};

// Reads every record of an SD text; a malformed record fails the test.
inline std::vector<Record> readSD(const std::string& sd)
{
    std::vector<Record> out;
    std::istringstream in(sd);
    std::string line;
    auto next = [&](Record& r) {
        const bool ok = static_cast<bool>(std::getline(in, line));
        if (ok) r.text += line + "\n";
        return ok;
    };
    Record r;
    while (next(r)) {
        r.title = line;
        std::string counts;
        EXPECT_TRUE(next(r) && next(r) && next(r));
        counts = line;
        EXPECT_NE(counts.find("V2000"), std::string::npos) << counts;
        r.atoms = std::atoi(counts.substr(0, 3).c_str());
        r.bonds = std::atoi(counts.substr(3, 3).c_str());
        for (int i = 0; i < r.atoms; ++i) {
            EXPECT_TRUE(next(r));
            std::istringstream w(line);
            double x = 0, y = 0, z = 0;
            std::string symbol;
            EXPECT_TRUE(w >> x >> y >> z >> symbol) << line;
            r.x.push_back(x);
            r.y.push_back(y);
            r.z.push_back(z);
        }
        for (int i = 0; i < r.bonds; ++i) {
            EXPECT_TRUE(next(r));
            const int a = std::atoi(line.substr(0, 3).c_str()), b = std::atoi(line.substr(3, 3).c_str());
            const int type = std::atoi(line.substr(6, 3).c_str());
            EXPECT_TRUE(a >= 1 && a <= r.atoms && b >= 1 && b <= r.atoms && a != b) << line;
            EXPECT_TRUE(type >= 1 && type <= 4) << line;
            r.bondTypes.push_back(type);
        }
        while (next(r) && line != "M  END") EXPECT_EQ(line.rfind("M  ", 0), 0u) << line;
        std::map<std::string, std::string> fields;
        while (next(r) && line != "$$$$") {
            if (line.rfind("> <", 0) != 0) continue;
            const std::string key = line.substr(3, line.find('>', 3) - 3);
            next(r);
            fields[key] = line;
        }
        EXPECT_EQ(line, "$$$$");
        EXPECT_TRUE(fields.count("energy") && fields.count("conformer")) << r.title;
        r.energy = std::atof(fields["energy"].c_str());
        r.conformer = std::atoi(fields["conformer"].c_str());
        out.push_back(r);
        r = Record();
    }
    return out;
}

}  // namespace zexTest

#endif
