// Test support: the drug-like molecules of tests/data/drugs.txt, a name and a SMILES
// text per line ("#" lines are comments).
#ifndef ZYM_TESTS_SUPPORT_DRUGS_H
#define ZYM_TESTS_SUPPORT_DRUGS_H

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zt {

struct Drug {
    std::string name, smiles;
};

inline std::vector<Drug> drugTable()
{
    std::vector<Drug> out;
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Drug d;
        if (!(words >> d.name) || d.name[0] == '#') continue;
        if (words >> d.smiles) out.push_back(d);
    }
    return out;
}

}  // namespace zt

#endif
