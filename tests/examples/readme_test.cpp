// The README's table of settings: every key of the defaults table has its row, with
// the key's type, default and range.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

#include "programs.h"
#include "zym/kernel/kuVar.h"

namespace {

// The rows of the README's settings table: key -> the cells after it.
std::map<std::string, std::string> settingsRows()
{
    std::map<std::string, std::string> rows;
    std::istringstream in(zexTest::slurp(std::string(ZYM_TEST_DATA_DIR) + "/../../README.md"));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("| `", 0) != 0) continue;
        const std::size_t end = line.find("` |", 3);
        if (end == std::string::npos) continue;
        rows[line.substr(3, end - 3)] = line.substr(end + 3);
    }
    return rows;
}

// A bound as the table writes it: an integer below 1e5 in full, a larger power of
// ten as "1eN" (with its sign).
std::string boundText(double bound)
{
    if (bound == static_cast<long>(bound) && bound > -1e5 && bound < 1e5) return std::to_string(static_cast<long>(bound));
    int exponent = 0;
    for (double v = bound < 0 ? -bound : bound; v >= 10.0; v /= 10.0) ++exponent;
    return std::string(bound < 0 ? "-" : "") + "1e" + std::to_string(exponent);
}

const char* typeName(ku_varType type)
{
    switch (type) {
    case ku_varType::boolean: return "boolean";
    case ku_varType::integer: return "integer";
    case ku_varType::real: return "real";
    default: return "text";
    }
}

TEST(Readme, EverySettingHasARow)
{
    const std::map<std::string, std::string> rows = settingsRows();
    ASSERT_FALSE(rows.empty()) << "no settings table in README.md";
    for (int i = 0; i < ku_varDefaultCount; ++i) {
        const ku_varDefault& d = ku_varDefaults[i];
        const auto row = rows.find(d.key);
        if (row == rows.end()) {
            ADD_FAILURE() << "README.md: the settings table has no row for \"" << d.key << "\"";
            continue;
        }
        const std::string range =
            ku_varTypeHasRange(d.type) ? " " + boundText(d.min) + " to " + boundText(d.max) + " |" : "  |";
        const std::string start = std::string(" ") + typeName(d.type) + " | " + d.value + " |" + range;
        EXPECT_EQ(row->second.rfind(start, 0), 0u)
            << "README.md: the row of \"" << d.key << "\" should go on with \"" << start << "\"";
    }
}

}  // namespace
