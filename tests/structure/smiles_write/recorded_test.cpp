// Canonical ranks, symmetry classes, stereo centres and canonical text pinned for a
// broad set of molecules (tests/data/canon_recorded.txt): the shipped molecule set,
// the drug set, and symmetric cages, long chains, big rings, polymers, graphs with
// many ties, several components and stereo-marked molecules. Every molecule is
// read as written and its canonical text read back, so each is ranked in two atom
// orders, and a copy with its nodes shuffled is ranked in a third. A faster
// ranking engine must reproduce every figure exactly.
//
// With ZYM_CANON_RECORD=<file> set, the test writes the record to that file instead
// of checking it (how the shipped record was made).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dmCanon.h"
#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "smilesWriteSupport.h"
#include "zym/db/db.h"
#include "zym/kernel/kuMsg.h"

namespace {

const char* const kRecordPath = ZYM_TEST_DATA_DIR "/canon_recorded.txt";

std::string repeat(const std::string& unit, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i) out += unit;
    return out;
}

// A ring of n atoms of the given symbol ("C1CC...C1").
std::string ring(const std::string& atom, int n) { return atom + "1" + repeat(atom, n - 2) + atom + "1"; }

// Symmetric and otherwise hard cases beyond the shipped sets.
std::vector<std::string> extraMolecules()
{
    std::vector<std::string> m = {
        "c1ccccc1",
        "C12C3C4C1C5C2C3C45",                        // cubane
        "C1C2CC3CC1CC(C2)C3",                        // adamantane
        "C12C3C1C23",                                // tetrahedrane
        "C1CC2CCC1CC2",                              // bicyclo[2.2.2]octane
        "C1CC11CC1",                                 // spiropentane
        "C1CCC2(CC1)CCCCC2",                         // spiro rings
        "c1ccc2ccccc2c1",                            // naphthalene
        "c1cc2ccc3ccc4ccc5ccc6ccc1c7c2c3c4c5c67",    // coronene
        "c1ccc(cc1)C(c1ccccc1)(c1ccccc1)c1ccccc1",   // tetraphenylmethane
        "CC(C)(C)C(C)(C)C",
        "C(C)(C)(C)C",
        "OC(O)(O)O",
        "CCO.CCO.c1ccccc1",
        "[Na+].[Cl-].[Na+].[Cl-]",
        "C.C.C",
        "C1CC1.C1CC1C1CC1",
        "N#N.O=O.[C-]#[O+]",
        "C[C@H](N)C(=O)O",
        "C[C@@H](N)C(=O)O",
        "F/C=C/F",
        "F/C=C\\F",
        "F/C=C/C=C/F",
        "F/C=C/C=C\\F",
        "C[C@@H]1CC[C@H](C)CC1",
        "C[C@H]1CC[C@H](C)CC1",
        "O[C@H]1[C@H](O)[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O",
        "O[C@H]1[C@@H](O)[C@H](O)[C@@H](O)[C@H](O)[C@@H]1O",
        "C[C@H](O)[C@@H](C)O",
        "C[C@H](O)[C@H](C)O",
        "C[C@@H]1C[C@H]1C",
        "N[C@@H](C)C(=O)N[C@@H](C)C(=O)N[C@@H](C)C(=O)O",
        "C1=CC=CC=C1C1=CC=CC=C1",
        "C1CCCCC1C1CCCCC1",
        "C[C@@H]1CCCC[C@H]1C",
        "Cl[C@H](F)Br",
        "F[C@](Cl)(Br)I",
        "C/C=C/C(/C=C/C)=C/C",
        "C=C=C",
        "c1cc[nH]c1",
        "[CH3][CH2][OH]",
        "C1CC2CC1C1CCCC21",
        "C1C2CC3CC1C1CC3C21",
        "c12c3c4c5c1c1c6c7c2c2c8c3c3c9c4c4c%10c5c5c1c1c6c6c%11c7c2c2c7c8c3c3c8c9c4c4c9c%10c5c5c1c1c6c6c%11c2c2c7c3"
        "c3c8c4c4c9c5c1c1c6c2c3c41",                 // fullerene
        "C(CCCC)(CCCC)(CCCC)CCCC",
        "C(C(C)(C)C)(C(C)(C)C)(C(C)(C)C)C(C)(C)C",
        "C1CCCCC1.C1CCCCC1.C1CCCCC1",
        "C/C=C/c1ccc(/C=C/C)cc1",
        "F/C=C/C1CCC(CC1)/C=C/F",
        "C[C@H]1CC[C@@H](CC1)[C@H]1CC[C@@H](C)CC1",
        "C[C@H]1CC[C@H](CC1)[C@H]1CC[C@@H](C)CC1",
        "C1CC2(C1)CC1(C2)CC2(C1)CC2",
        "OC1C(O)C(O)C(O)C(O)C1O",
        "c1ccc2cc3ccccc3cc2c1",
        "C1CCC2CCCCC2C1",
        "[NH4+].[NH4+].[O-]S(=O)(=O)[O-]",
    };
    for (int n : {3, 4, 5, 8, 12, 30, 61, 100}) m.push_back(ring("C", n));
    for (int n : {1, 2, 3, 10, 101, 500, 1500}) m.push_back(repeat("C", n));
    m.push_back("OCC" + repeat("OCC", 60) + "O");                          // polyethylene glycol
    m.push_back("N" + repeat("CC(=O)N", 40) + "CC(=O)O");                  // polyglycine
    m.push_back("N" + repeat("[C@@H](C)C(=O)N", 20) + "[C@@H](C)C(=O)O");  // poly-L-alanine
    m.push_back("C" + repeat("C(C)", 50) + "C");                            // polypropylene
    m.push_back(repeat("c1ccc(cc1)", 12) + "C");                            // para-polyphenylene
    m.push_back(repeat("c1ccc(cc1)", 40));
    m.push_back(repeat("C1CCC(CC1)", 40));
    m.push_back(repeat("C[C@H]1CC[C@@H](CC1)", 6) + "C");
    m.push_back(ring("C", 200));
    m.push_back(repeat("C1CCC2(CC1)", 8) + "C");
    m.push_back(repeat("C1CCC(CC1)", 10) + "O");                            // ring chain
    m.push_back("C" + repeat("/C=C/C", 15) + "C");                          // polyene
    m.push_back("C1CC2CC1C2");
    m.push_back(repeat("C1CC1", 20));
    m.push_back(repeat("CCO.", 12) + "O");
    return m;
}

std::vector<std::string> moleculesOf(const std::string& path, bool named)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string first, second;
        words >> first >> second;
        out.push_back(named ? second : first);
    }
    return out;
}

template <class T>
std::string joined(const std::vector<T>& v)
{
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) out += (i ? "," : "") + std::to_string(v[i]);
    return out.empty() ? "-" : out;
}

db_Frag* readOne(const std::string& smiles, short useExplicit)
{
    ku_str text(smiles);
    short pos = 0;
    int count = 0;
    return dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, useExplicit);
}

// Ranks of the heavy atoms, symmetry classes of the nodes and stereo centres of
// one fragment, in node order.
std::string figuresOf(db_Frag* frag)
{
    std::vector<int> centres;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (a->stereoFlags() & db_StereoCenter) centres.push_back(a->index());
    const std::string classes = joined(swt::classesOf(frag));
    return joined(swt::ranksOf(frag)) + "\t" + classes + "\t" + joined(centres);
}

// The record line of one molecule: input, canonical text, figures as read, figures
// of the canonical text read back, and the canonical text of that.
std::string recordOf(const std::string& smiles)
{
    zt::FragPtr frag(readOne(smiles, 1));
    if (!frag) return smiles + "\tunreadable";
    const std::string figures = figuresOf(frag.get());
    ku_str canon;
    dm_generateCanonSmiles(frag.get(), canon);
    const std::string text(canon.c_str());
    zt::FragPtr back(readOne(text, 0));
    if (!back) return smiles + "\t" + text + "\t" + figures + "\tunreadable";
    const std::string backFigures = figuresOf(back.get());
    ku_str again;
    dm_generateCanonSmiles(back.get(), again);
    zt::FragPtr shuffled = swt::shuffledCopy(frag.get(), static_cast<unsigned>(smiles.size()));
    const std::string shuffledFigures = figuresOf(shuffled.get());
    ku_str third;
    dm_generateCanonSmiles(shuffled.get(), third);
    return smiles + "\t" + text + "\t" + figures + "\t" + backFigures + "\t" + again.c_str() + "\t" + shuffledFigures + "\t" +
           third.c_str();
}

class QuietMessages {
public:
    QuietMessages() : logging_(ku_msgLogging()) { ku_msgSetLogging(false); }
    ~QuietMessages() { ku_msgSetLogging(logging_); }

private:
    bool logging_;
};

TEST(CanonRecorded, EveryMoleculeRanksWritesAndReadsBackAsRecorded)
{
    QuietMessages quiet;
    if (const char* out = std::getenv("ZYM_CANON_RECORD")) {
        std::vector<std::string> all = moleculesOf(ZYM_TEST_DATA_DIR "/smiles200.smi", false);
        for (const std::string& s : moleculesOf(ZYM_TEST_DATA_DIR "/drugs.txt", true)) all.push_back(s);
        for (const std::string& s : extraMolecules()) all.push_back(s);
        std::ofstream file(out);
        for (const std::string& s : all) file << recordOf(s) << "\n";
        GTEST_SKIP() << "record written to " << out;
    }
    std::ifstream in(kRecordPath);
    ASSERT_TRUE(in) << kRecordPath;
    std::string line;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        const std::string smiles = line.substr(0, line.find('\t'));
        EXPECT_EQ(recordOf(smiles), line) << "line " << lines;
    }
    EXPECT_GT(lines, 300);
}

}  // namespace
