// Hydrophobe cursors: ring, group and chain hits, their points, the large-ring
// opening, the cached limits, the cursor walk and the nearest hydrophobe.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dmRingBonds.h"
#include "fixture.h"
#include "fixtureStereo.h"
#include "fxAcpDnr.h"
#include "fxHydrophobe.h"
#include "fxhydrophobicity.h"
#include "messages.h"
#include "settings.h"
#include "smiles.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

// The node indexes of every hit's atoms, hits in walk order, atoms sorted.
std::vector<std::vector<int>> hitAtoms(fx_HphobeCursor* c)
{
    std::vector<std::vector<int>> out;
    for (short more = fx_firstHphobeCursorHit(c); more; more = fx_nextHphobeCursorHit(c)) {
        std::vector<int> atoms;
        for (int i = 0; i < fx_sHphobeCursorAtom(c); ++i) atoms.push_back(db_gxFragNode(fx_iHphobeCursorAtom(c, i)));
        std::sort(atoms.begin(), atoms.end());
        out.push_back(atoms);
    }
    return out;
}

zt::FragPtr markedSmiles(const char* text)
{
    zt::FragPtr f = zt::smiles(text);
    dm_markFragBondsInCycles(f.get());
    return f;
}

// The hits of a fragment set without a geometry.
std::vector<std::vector<int>> hitsWithoutGeometry(db_Frag* frag)
{
    fx_HphobeCursor* c = fx_cHphobeCursor(frag, nullptr);
    fx_setHphobeCursor(nullptr, c);
    std::vector<std::vector<int>> out = hitAtoms(c);
    fx_killHphobeCursor(c);
    return out;
}

// Every test starts and ends with the limits read afresh from the settings.
class Hydrophobe : public ::testing::Test {
protected:
    void SetUp() override { fx_forgetHydrophobeLimits(); }
    void TearDown() override { fx_forgetHydrophobeLimits(); }
};

TEST_F(Hydrophobe, HitsWithoutGeometry)
{
    using V = std::vector<std::vector<int>>;
    struct Case {
        const char* name;
        const char* smiles;
        V hits;
    };
    const Case cases[] = {
        // Six carbons of 50 each: Sw 300 >= 60.
        {"benzene", "c1ccccc1", {{0, 1, 2, 3, 4, 5}}},
        // The methyl (100) is above the group limit: not absorbed, so the ipso
        // carbon stays free and makes a group with it.
        {"toluene", "Cc1ccccc1", {{0}, {1, 2, 3, 4, 5, 6}}},
        // tert-butyl: the three methyls (not the centre) make the group; the ethyl
        // end is a chain (50 + 100 > 100).
        {"2,2-dimethylbutane", "CC(C)(C)CC", {{4, 5}, {0, 2, 3}}},
        // Decane splits into segments above 100; the trailing one is above 50.
        {"decane", "CCCCCCCCCC", {{8, 9}, {5, 6, 7}, {2, 3, 4}, {0, 1}}},
        // Nothing hydrophobic.
        {"water", "O", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(hitsWithoutGeometry(markedSmiles(c.smiles).get()), c.hits) << c.name;
}

TEST_F(Hydrophobe, SubstituentWithinTheGroupLimitIsAbsorbed)
{
    zt::ScopedSetting group("FunctionMapping.Hydrophobe.Group.HydrophobicityLimit", 150.0);
    zt::FragPtr f = markedSmiles("Cc1ccccc1");
    EXPECT_EQ(hitsWithoutGeometry(f.get()), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5, 6}}));
}

TEST_F(Hydrophobe, ShortChainNeedsATerminalEnd)
{
    // Ethane sums 200: above the group limit, below a chain limit of 250, and both
    // ends are terminal.
    zt::ScopedSetting chain("FunctionMapping.Hydrophobe.Chain.HydrophobicityLimit", 250.0);
    EXPECT_EQ(hitsWithoutGeometry(markedSmiles("CC").get()), (std::vector<std::vector<int>>{{0, 1}}));
}

TEST_F(Hydrophobe, LoneMacrocycleIsOpenedAtItsFirstAtom)
{
    zt::FragPtr f = markedSmiles("C1CCCCCCCCC1");
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    fx_setHphobeCursor(nullptr, c);
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(0)), 0.0);
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(1)), 50.0);
    std::vector<int> all;
    for (const std::vector<int>& h : hitAtoms(c)) all.insert(all.end(), h.begin(), h.end());
    std::sort(all.begin(), all.end());
    EXPECT_EQ(all, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9}));
    fx_killHphobeCursor(c);
}

TEST_F(Hydrophobe, BenzeneWithGeometryHasItsCentre)
{
    zt::FragPtr f = zt::benzene(true, true);
    dm_markFragBondsInCycles(f.get());
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    fx_setHphobeCursor(f.geom(), c);
    ASSERT_EQ(hitAtoms(c), (std::vector<std::vector<int>>{{0, 1, 2, 3, 4, 5}}));
    ASSERT_EQ(fx_firstHphobeCursorHit(c), 1);
    ku_Point p(7, 7, 7);
    fx_getHphobeCursorPoint(c, &p);
    EXPECT_NEAR(p.length(), 0.0, 1e-9);
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(6)), 0.0);  // a hydrogen
    EXPECT_GT(fx_AtomHydrophobicity(c, f.atom(0)), 5.0);
    fx_killHphobeCursor(c);
}

TEST_F(Hydrophobe, FindHydrophobeIsStrictAt300AndFallsBackToTheNearestHeavyAtom)
{
    zt::FragPtr f = zt::benzene(true, true);
    dm_markFragBondsInCycles(f.get());
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    fx_setHphobeCursor(f.geom(), c);
    ASSERT_EQ(fx_firstHphobeCursorHit(c), 1);
    ku_Point centre;
    fx_getHphobeCursorPoint(c, &centre);

    ku_VecT<db_Atom*> atoms;
    ku_Point near = centre + ku_Point(0, 0, 299.0);
    EXPECT_EQ(fx_findHydrophobe(near, f.geom(), c, &atoms), 6);
    EXPECT_EQ(atoms.size(), 6);
    EXPECT_EQ(fx_gHphobeCursorCurrentHit(c), nullptr);  // the walk leaves no hit current

    ku_Point exactly = centre + ku_Point(0, 0, 300.0);
    ASSERT_EQ((exactly - centre).length2(), 90000.0);
    {
        zt::MessageRecorder messages;
        ku_VecT<db_Atom*> one;
        EXPECT_EQ(fx_findHydrophobe(exactly, f.geom(), c, &one), 1);
        ASSERT_EQ(one.size(), 1);
        EXPECT_EQ(one[0]->elem()->atomicNumber(), 6);
        const ku_msgRecord* m = messages.find("FXCannotFindHydrophobe");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->msgClass, 0);
        EXPECT_EQ(m->project, 17);
        EXPECT_EQ(m->values, std::vector<std::string>{"C" + std::to_string(db_gxFragNode(one[0]) + 1)});
    }
    // Without a vector the fallback still answers, and writes nothing.
    EXPECT_EQ(fx_findHydrophobe(exactly, f.geom(), c, nullptr), 1);
    fx_killHphobeCursor(c);
}

TEST_F(Hydrophobe, OutOfRangeLimitsAreResetWithTheirDefaultText)
{
    struct Case {
        const char* key;
        double reset;
        const char* text;
    };
    const Case cases[] = {
        {"FunctionMapping.Hydrophobe.Chain.HydrophobicityLimit", 100.0, "100.0"},
        {"FunctionMapping.Hydrophobe.Ring.HydrophobicityLimit", 60.0, "60.0"},
        {"FunctionMapping.Hydrophobe.Group.HydrophobicityLimit", 47.0, "47.0"},
    };
    zt::FragPtr f = markedSmiles("Cc1ccccc1");
    for (const Case& k : cases) {
        fx_forgetHydrophobeLimits();
        zt::ScopedSetting bad(k.key, 0.0);
        zt::MessageRecorder messages;
        hitsWithoutGeometry(f.get());
        ASSERT_TRUE(messages.has("FXValueNotAllowedSetToDefault10")) << k.key;
        EXPECT_EQ(messages.values("FXValueNotAllowedSetToDefault10"), (std::vector<std::string>{k.key, k.text}));
        EXPECT_EQ(messages.find("FXValueNotAllowedSetToDefault10")->msgClass, 6);
        EXPECT_EQ(ku_varGetFloat(bad.var()), k.reset);
    }
    // Cached: a later change of the setting has no effect until the cache is forgotten.
    fx_forgetHydrophobeLimits();
    hitsWithoutGeometry(f.get());
    zt::ScopedSetting group("FunctionMapping.Hydrophobe.Group.HydrophobicityLimit", 150.0);
    EXPECT_EQ(hitsWithoutGeometry(f.get()).size(), 2u);
}

TEST_F(Hydrophobe, CursorWalkAndArrays)
{
    zt::FragPtr f = markedSmiles("CC(C)(C)CC");
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    EXPECT_EQ(fx_sHphobeCursorHighDegree(c), 1);
    EXPECT_EQ(fx_sHphobeCursorLowDegree(c), 5);
    EXPECT_EQ(fx_firstHphobeCursorHit(c), 0);  // before any set
    EXPECT_EQ(fx_sHphobeCursorAtom(c), 0);
    EXPECT_EQ(fx_iHphobeCursorAtom(c, 0), nullptr);
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(0)), 0.0);

    fx_FltArray* values = nullptr;
    fx_setHphobeCursor00(nullptr, c, 1, values);
    EXPECT_EQ(values, fx_gHphobeCursorFltArray(c));
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(0)), 100.0);
    // A given array is used as it stands: zero the tert-butyl methyls.
    for (int i : {0, 2, 3}) fx_rFltArrayelem(values, i, -4.0);
    fx_setHphobeCursor00(nullptr, c, 0, values);
    EXPECT_EQ(hitAtoms(c), (std::vector<std::vector<int>>{{4, 5}}));
    EXPECT_EQ(fx_AtomHydrophobicity(c, f.atom(0)), 0.0);  // negative reads as 0
    ASSERT_EQ(fx_firstHphobeCursorHit(c), 1);
    EXPECT_TRUE(zt::stopText([&] { fx_iHphobeCursorAtom(c, 2); }).find("fxhydrophobe:") == 0);
    EXPECT_EQ(fx_nextHphobeCursorHit(c), 0);
    EXPECT_EQ(fx_nextHphobeCursorHit(c), 0);
    fx_killHphobeCursor(c);
    EXPECT_EQ(c, nullptr);
}

TEST_F(Hydrophobe, EmptyFragmentHasNothingAndTearsDown)
{
    zt::FragPtr f(db_cFrag());
    du_caFragGeom(f.get(), nullptr);
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    fx_setHphobeCursor(f.geom(), c);
    EXPECT_EQ(fx_firstHphobeCursorHit(c), 0);
    ku_Point p;
    EXPECT_EQ(fx_findHydrophobe(p, f.geom(), c, nullptr), 0);
    fx_killHphobeCursor(c);
    fx_AcpDnrCursor* a = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(f.geom(), a, 6);
    EXPECT_EQ(fx_firstAcpDnrCursorHit(a), 0);
    fx_killAcpDnrCursor(a);
}

TEST_F(Hydrophobe, MisuseStops)
{
    EXPECT_EQ(zt::stopText([] { fx_cHphobeCursor(nullptr, nullptr); }), "db_fFragNode: Null frag passed\n");
    zt::FragPtr f = markedSmiles("CC");
    fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
    fx_Grid* grid = fx_gHphobeCursorGrid(c);
    fx_dHphobeCursorGrid(c, grid);
    EXPECT_EQ(zt::stopText([&] { fx_setHphobeCursor(nullptr, c); }), "Grid points on a unit sphere are not passed properly.");
    fx_FltArray* values = fx_gHphobeCursorFltArray(c);
    fx_dHphobeCursorFltArray(c, values);
    EXPECT_EQ(zt::stopText([&] { fx_AtomHydrophobicity(c, f.atom(0)); }), "fx_iAtomHydrophobicity: invalid hphobeArray");
    fx_aHphobeCursorFltArray(c, values);
    fx_killHphobeCursor(c);
}

TEST_F(Hydrophobe, DrugMoleculesWithAndWithoutGeometry)
{
    struct Case {
        const char* name;
        const char* smiles;
        std::vector<std::vector<int>> hits;
    };
    const Case cases[] = {
        // Aspirin: the benzene ring (the ester and acid carbons next to it score 0).
        {"aspirin", "CC(=O)Oc1ccccc1C(=O)O", {{5, 6, 7, 8}}},
        // Caffeine: the methyls on the two nitrogens that are not flanked by both
        // carbonyls (the one between them scores 0); no ring, each ring carbon
        // being next to a nitrogen or a carbonyl.
        {"caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", {{13}, {0}}},
        // Imatinib: the aryl methyl on its own (above the group limit), the
        // pyridine and pyrimidine carbons, the piperazine with its N-methyl, the
        // benzamide ring and the tolyl ring; walked chains first, then rings in
        // reverse order of perception.
        {"imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1",
         {{0}, {30, 31, 32, 33, 35}, {27, 28}, {14, 15, 17, 18, 19}, {9, 10, 11, 20, 21}, {1, 2, 3, 4, 22, 23}}},
    };
    for (const Case& k : cases) {
        zt::FragPtr f = markedSmiles(k.smiles);
        EXPECT_EQ(hitsWithoutGeometry(f.get()), k.hits) << k.name;
        zt::FragPtr g = zt::smilesWithGeometry(k.smiles);
        dm_markFragBondsInCycles(g.get());
        fx_HphobeCursor* c = fx_cHphobeCursor(g.get(), nullptr);
        fx_setHphobeCursor(g.geom(), c);
        for (short more = fx_firstHphobeCursorHit(c); more; more = fx_nextHphobeCursorHit(c)) {
            ku_Point p(NAN, NAN, NAN);
            fx_getHphobeCursorPoint(c, &p);
            EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << k.name;
        }
        fx_killHphobeCursor(c);
    }
}

}  // namespace
