// Every factory on the drug-like molecules of tests/data/drugs.txt (read with the
// library's SMILES reader, every hydrogen an atom): the model is built, its pair list
// holds exactly the atom pairs more than two bonds apart, and the purge takes it
// apart (the sanitizer build checks that nothing leaks).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <queue>
#include <sstream>
#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "messages.h"

namespace {

using ept::ModelPtr;

// One row of the molecule table. The name only labels failures; the SMILES is parsed anew in each
// test, so no test sees a molecule that another has used.
struct Entry {
    std::string name, smiles;
};

// Takes the first two words of a line as name and SMILES and ignores what follows them. Blank
// lines, lines whose first word starts with '#' and names without a SMILES are skipped. A file
// that cannot be opened gives an empty table.
std::vector<Entry> readTable()
{
    std::vector<Entry> out;
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        Entry e;
        // The extraction has to come first: e.name[0] is looked at only once a word has been read.
        if (!(words >> e.name) || e.name[0] == '#') continue;
        if (words >> e.smiles) out.push_back(e);
    }
    return out;
}

zt::FragPtr readMolecule(const std::string& smiles)
{
    zt::MessageRecorder messages;
    ku_str text(smiles);
    short pos = 0;
    const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
    return zt::FragPtr(dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0));
}

// Bond distances from atom i to every atom (-1 when not connected).
std::vector<int> bondDistances(db_Frag* f, int i)
{
    // -1 also serves as the "not reached yet" mark, so atoms in another component simply keep it.
    std::vector<int> d(static_cast<size_t>(f->nodesSize()), -1);
    std::queue<int> q;
    d[static_cast<size_t>(i)] = 0;
    q.push(i);
    while (!q.empty()) {
        db_Atom* a = db_vNodeAtom(f->node(q.front()));
        q.pop();
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            const int j = db_oOtherAtomBond(b, a)->index();
            // Breadth-first order reaches an atom by a shortest path first, so a value is set once
            // and a ring closure cannot raise it. In a six-membered ring the atom opposite i gets
            // 3 from whichever side arrives first.
            if (d[static_cast<size_t>(j)] < 0) {
                d[static_cast<size_t>(j)] = d[static_cast<size_t>(a->index())] + 1;
                q.push(j);
            }
        }
    }
    return d;
}

// Reads the table once for the whole suite; the tests only read it. It is held by a static pointer
// because the suite set-up and tear-down are static functions.
class EpDrugs : public ::testing::Test {
protected:
    static void SetUpTestSuite() { table_ = new std::vector<Entry>(readTable()); }
    static void TearDownTestSuite()
    {
        delete table_;
        table_ = nullptr;
    }
    static std::vector<Entry>* table_;
};
std::vector<Entry>* EpDrugs::table_ = nullptr;

TEST_F(EpDrugs, EveryFactoryBuildsAndPurgesEachMolecule)
{
    // Without this an unreadable or shortened table would let the loop below pass with little or
    // nothing checked.
    ASSERT_GE(table_->size(), 60u);
    // The lambdas bring the other factories to the one-argument form of the array. The flexible
    // fit takes two fragments and gets the same molecule for both.
    const std::pair<const char*, std::function<ep_Frag*(db_Frag*)>> factories[] = {
        {"minimize movie", ep_cFragForMinimizeMovie},
        {"minimize movie sphere", ep_cFragForMinimizeMovieSphere},
        {"best analysis", [](db_Frag* f) { return ep_cFragForBestAnalysis(f); }},
        {"fast analysis", [](db_Frag* f) { return ep_cFragForFastAnalysis(f); }},
        {"flexible fit", [](db_Frag* f) { return ep_cFragForFlexibleFit(f, f); }},
        {"single point", ep_cFragForSinglePointEnergy},
        {"corner flap", ep_cFragForDMCornerFlap},
        {"bond rotation", ep_cFragForDMBondRotation},
    };
    for (const Entry& e : *table_) {
        SCOPED_TRACE(e.name);
        zt::FragPtr f = readMolecule(e.smiles);
        ASSERT_TRUE(f);
        for (const auto& factory : factories) {
            SCOPED_TRACE(factory.first);
            // Scoped to one pass, so a model is taken apart before the next factory runs and
            // before the molecule f goes.
            ModelPtr m(factory.second(f.get()));
            ASSERT_TRUE(m);
            ep_SubFrag* s = m.sub();
            EXPECT_GT(ept::termCount(s, ep_BondKind), 0);
            EXPECT_GT(ept::termCount(s, ep_AngleKind), 0);
            // A model in use: two sub-conformations, one bound to a geometry.
            ep_SubConf* c = ep_caSubFragSubConf(s);
            ep_activateFragSubConf(m.get(), c);
            ep_fillSubConfLiveVDWPairs(c);
            ep_SubConf* copy = ep_caSubFragSubConf(s, c);
            ep_activateFragSubConf(m.get(), copy);
            if (f.geom()) ep_aSubConfDBGeom(c, f.geom());
        }
    }
}

TEST_F(EpDrugs, PairListHoldsEveryPairBeyondTwoBondsOnce)
{
    for (const Entry& e : *table_) {
        SCOPED_TRACE(e.name);
        zt::FragPtr f = readMolecule(e.smiles);
        ASSERT_TRUE(f);
        ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_SubFrag* s = m.sub();
        const int n = f->nodesSize();
        // An n by n table in which pair (a, b) has the cell a * n + b; with n = 4 the pair (1, 3)
        // is cell 7.
        std::vector<char> seen(static_cast<size_t>(n * n), 0);
        ep_NBTerm* list = ep_gSubFragVDWPairNBTerm(s);
        ASSERT_NE(list, nullptr);
        for (int i = list->NBPair.lower; i < list->NBPair.end(); ++i) {
            ep_NBPair* p = list->NBPair.at(i);
            const int a = ep_gNodeDBIndex(p->Node0), b = ep_gNodeDBIndex(p->Node1);
            // The order gives each pair a single cell. A reversed pair would fall in the half of
            // the table that the scan below never reads.
            ASSERT_LT(a, b);
            // The old value is compared: 0 on the first visit, 1 when the list holds the pair a
            // second time.
            EXPECT_EQ(seen[static_cast<size_t>(a * n + b)]++, 0);
        }
        int expected = 0;
        for (int a = 0; a < n; ++a) {
            const std::vector<int> d = bondDistances(f.get(), a);
            for (int b = a + 1; b < n; ++b) {
                // Unconnected atoms count as far apart. Along a chain 0-1-2-3 the pairs at
                // distance 1 and 2 are left out and 0-3 is the first one expected.
                const bool far = d[static_cast<size_t>(b)] < 0 || d[static_cast<size_t>(b)] > 2;
                expected += far;
                EXPECT_EQ(seen[static_cast<size_t>(a * n + b)] != 0, far) << a << '-' << b;
            }
        }
        EXPECT_EQ(list->NBPair.count, expected);
    }
}

}  // namespace
