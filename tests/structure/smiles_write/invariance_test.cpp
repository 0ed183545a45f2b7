// Canonical means canonical: the text does not depend on the order of atoms,
// bonds and bond ends, whatever configuration the stereo atoms carry.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "smilesWriteSupport.h"

namespace {

struct InvarianceCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    std::vector<int> centres;                   // atoms given random configurations
    std::vector<std::pair<int, int>> doubles;   // double bonds given a random sense
    std::vector<int> unknown = {};              // atoms whose sense is unknown (bit 0)
};

const std::vector<InvarianceCase>& cases()
{
    static const std::vector<InvarianceCase> list = {
        {"benzene", "c c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", {}, {}},
        {"toluene", "C c c c c c c", "0-1 1-2:150 2-3:150 3-4:150 4-5:150 5-6:150 6-1:150", {}, {}},
        {"naphthalene", "c c c c c c c c c c",
         "0-1:150 1-2:150 2-3:150 3-4:150 4-9:150 9-0:150 4-5:150 5-6:150 6-7:150 7-8:150 8-9:150", {}, {}},
        {"caffeine", "N C O N C C C C O C N C C N",
         "0-1 1-2:200 1-3 3-4 3-5 5-6:200 6-7 7-8:200 7-0 0-9 6-10 10-11 10-12 12-13:200 13-5", {}, {}},
        {"sodium lactate", "C C C O O O- Na+", "0-1 1-2 1-3 2-4:200 2-5", {1}, {}},
        {"two acetates and calcium", "C C O O- C C O O- Ca+2", "0-1 1-2:200 1-3 4-5 5-6:200 5-7", {}, {}},
        {"CHFClBr", "C F Cl Br", "0-1 0-2 0-3", {0}, {}},
        {"2-butene", "C C C C", "0-1 1-2:200 2-3", {}, {{1, 2}}},
        {"methylheptadiene", "C C C C C C C C", "0-1 1-2:200 2-3 3-4 3-7 4-5:200 5-6", {3}, {{1, 2}, {4, 5}}},
        {"tartaric acid", "C O O C O C O C O O", "0-1:200 0-2 0-3 3-4 3-5 5-6 5-7 7-8:200 7-9", {3, 5}, {}},
        {"1,4-dimethylcyclohexane", "C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 3-7", {0, 3}, {}},
        {"inositol", "C C C C C C O O O O O O", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 1-7 2-8 3-9 4-10 5-11",
         {0, 1, 2, 3, 4, 5}, {}},
        {"glucopyranose", "O C C C C C O O O O C O", "0-1 1-2 2-3 3-4 4-5 5-0 1-6 2-7 3-8 4-9 5-10 10-11",
         {1, 2, 3, 4, 5}, {}},
        {"decalin", "C C C C C C C C C C", "0-1 1-2 2-3 3-4 4-9 9-0 4-5 5-6 6-7 7-8 8-9", {4, 9}, {}},
        {"isopropanol marked at its non-centre", "C C C O", "0-1 1-2 1-3", {1}, {}},
        // A marked atom symmetric to unmarked ones: its mark sets it apart.
        {"hexane marked at a CH2", "C C C C C C", "0-1 1-2 2-3 3-4 4-5", {2}, {}},
        {"cyclohexane with one carbon of unknown sense", "C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0", {0}, {},
         {0}},
        {"adamantane", "C C C C C C C C C C", "0-4 4-1 0-5 5-2 0-6 6-3 1-7 7-2 1-8 8-3 2-9 9-3", {}, {}},
        {"cubane", "C C C C C C C C", "0-1 0-2 0-4 1-3 1-5 2-3 2-6 3-7 4-5 4-6 5-7 6-7", {}, {}},
        // Every atom a CH of degree 3, yet three kinds of atom: refinement alone
        // cannot tell them apart.
        {"cuneane", "C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-0 0-4 1-3 2-6 5-7", {}, {}},
        {"prismane", "C C C C C C", "0-1 1-2 2-0 3-4 4-5 5-3 0-3 1-4 2-5", {}, {}},
        {"trans-cyclooctene", "C C C C C C C C", "0-1:200 1-2 2-3 3-4 4-5 5-6 6-7 7-0", {}, {{0, 1}}},
        // Ring double bonds whose far ends are of unknown sense, joined by a chain
        // double bond: the near ends still carry codes.
        {"dicyclohexenylethene", "C C C C C C C C C C C C C C",
         "0-1:200 1-2 2-3 3-4 4-5 5-0 1-6 6-7:200 7-8 8-9:200 9-10 10-11 11-12 12-13 13-8", {},
         {{1, 0}, {6, 7}, {8, 9}}, {0, 9}},
        {"spiro[4.4]nonane", "C C C C C C C C C", "0-1 1-2 2-3 3-0 0-4 4-5 5-6 6-7 7-0", {}, {}},
    };
    return list;
}

swt::Mol configured(const InvarianceCase& c, unsigned config)
{
    swt::Mol m(c.atoms, c.bonds);
    std::mt19937 rng(config);
    for (int x : c.centres) {
        std::vector<int> nb = m.neighbours(x);
        for (size_t i = nb.size(); i > 1; --i) std::swap(nb[i - 1], nb[rng() % i]);
        if (nb.size() > 4) nb.resize(4);
        m.centre(x, nb);
    }
    for (const std::pair<int, int>& d : c.doubles) {
        auto substituent = [&](int x, int partner) {
            for (int o : m.neighbours(x))
                if (o != partner) return o;
            return -1;
        };
        m.doubleBond(d.first, d.second, substituent(d.first, d.second), substituent(d.second, d.first), (rng() & 1u) != 0);
    }
    for (int x : c.unknown) m.flags(x, db_StereoUnknown);
    return m;
}

void expectSameTextForEveryAtomOrder(const InvarianceCase& c, unsigned configs, int orders)
{
    for (unsigned config = 0; config < configs; ++config) {
        SCOPED_TRACE(std::string(c.name) + " configuration " + std::to_string(config));
        const swt::Mol m = configured(c, config);
        const std::string reference = swt::smiles(m.build(0).get());
        for (const std::string& text : swt::shuffledTexts(m, orders)) EXPECT_EQ(text, reference);
    }
}

TEST(CanonicalInvariance, SameTextForEveryAtomOrder)
{
    for (const InvarianceCase& c : cases())
        expectSameTextForEveryAtomOrder(c, c.centres.empty() && c.doubles.empty() ? 1u : 6u, 10);
}

// Twelve cyclohexanes joined at their 1,4 positions, capped by methyls: every ring
// holds a tie between its two sides, an orbit without marks and, with the 1,4
// carbons marked, a tie the marks tell apart once a side is chosen.
TEST(CanonicalInvariance, SameTextForEveryAtomOrderOfALongRingChain)
{
    const int rings = 12;
    std::string atoms = "C", bonds;
    std::vector<int> centres;
    for (int r = 0; r < rings; ++r) {
        const int a = 1 + 6 * r;
        for (int j = 0; j < 6; ++j) {
            atoms += " C";
            bonds += " " + std::to_string(a + j) + "-" + std::to_string(a + (j + 1) % 6);
        }
        bonds += " " + std::to_string(r == 0 ? 0 : a - 3) + "-" + std::to_string(a);
        centres.push_back(a);
        centres.push_back(a + 3);
    }
    atoms += " C";
    bonds += " " + std::to_string(6 * rings - 2) + "-" + std::to_string(6 * rings + 1);
    expectSameTextForEveryAtomOrder({"ring chain", atoms.c_str(), bonds.c_str(), {}, {}}, 1u, 4);
    expectSameTextForEveryAtomOrder({"marked ring chain", atoms.c_str(), bonds.c_str(), centres, {}}, 3u, 4);
}

TEST(CanonicalInvariance, StereoisomersStayApart)
{
    // The configurations of tartaric acid: RR, SS and meso (twice) give three texts.
    const InvarianceCase& tartaric = cases()[9];
    std::set<std::string> texts;
    const int order3[4][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {0, 1, 2, 3}, {1, 0, 2, 3}};
    const int order5[4][4] = {{0, 1, 2, 3}, {1, 0, 2, 3}, {1, 0, 2, 3}, {0, 1, 2, 3}};
    for (int k = 0; k < 4; ++k) {
        swt::Mol m(tartaric.atoms, tartaric.bonds);
        std::vector<int> n3 = m.neighbours(3), n5 = m.neighbours(5), a, b;
        for (int i = 0; i < 4; ++i) {
            a.push_back(n3[static_cast<size_t>(order3[k][i])]);
            b.push_back(n5[static_cast<size_t>(order5[k][i])]);
        }
        m.centre(3, a).centre(5, b);
        texts.insert(swt::smiles(m.build(static_cast<unsigned>(k) + 1).get()));
    }
    EXPECT_EQ(texts.size(), 3u);
}

}  // namespace
