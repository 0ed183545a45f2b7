// Axial/equatorial flips: the candidate rules, the cap from the environment, the
// variants of a geometry, the mirror of a substituent and the RMS of a variant.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

#include "confSupport.h"
#include "env.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;

// The switch is read when the library loads. A test that needs it on, in a process
// where it is off, runs itself again in a child whose settings file turns it on, and
// answers false; in the child (or when it is on already) it answers true.
bool switchOnOrRunAgain()
{
    if (getSystematicFlipAxialEquatorialFlag()) return true;
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string settings = ::testing::TempDir() + "zym_flips_on.settings";
    std::ofstream(settings) << "confAnalysis.systematicFlipAxialEquatorial = true\n";
    char self[4096] = {};
    if (::readlink("/proc/self/exe", self, sizeof self - 1) <= 0) ADD_FAILURE() << "no path of the test program";
    const std::string command = "ZYM_SETTINGS_FILE='" + settings + "' ZYM_MESSAGES=quiet '" + self +
                                "' --gtest_filter='" + t->test_suite_name() + "." + t->name() + "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "the test failed with the switch on";
    return false;
}

struct Candidates {
    ku_VecT<ep_AEFlipCandidate*> list;
    ~Candidates()
    {
        for (ep_AEFlipCandidate* c : list) delete c;
    }
};

int indexOf(db_Frag* f, db_Atom* a)
{
    for (int i = 0; i < f->nodesSize(); ++i)
        if (f->node(i) == a) return i;
    return -1;
}

TEST(AEFlipCandidates, RingAtomsWithOneHeavySubstituent)
{
    struct Case {
        const char* smiles;
        int candidates;
    };
    // Methylcyclohexane: the CH(CH3) carbon, not the CH2; gem-dimethyl: none; a
    // fused junction: none; cyclopentane is below the ring sizes.
    const Case cases[] = {{"CC1CCCCC1", 1},        {"CC1(C)CCCCC1", 0}, {"C1CCC2CCCCC2C1", 0},
                          {"CC1CCCC1", 0},         {"OC1CCC(N)CC1", 2}, {"C[C@H]1CC[C@H](C)CC1", 0},
                          {"CC1C(C)C(C)C(C)C(C)C(C)C1C", 7}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ASSERT_TRUE(f) << c.smiles;
        db_ScopedUBit all;
        f->setAtomBits(all.get(), true);
        Candidates found;
        ep_collectAECandidates(f.get(), all.get(), &found.list);
        EXPECT_EQ(found.list.size(), c.candidates) << c.smiles;
    }
    zt::FragPtr f = zt::smiles("CC1CCCCC1", ept::quietH);
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    Candidates found;
    ep_collectAECandidates(f.get(), all.get(), &found.list);
    ASSERT_EQ(found.list.size(), 1);
    ep_AEFlipCandidate* c = found.list[0];
    EXPECT_EQ(indexOf(f.get(), c->getAtom()), 1);
    EXPECT_EQ(indexOf(f.get(), c->substituent1()), 0);  // the carbon before the hydrogen
    ASSERT_NE(c->substituent2(), nullptr);
    EXPECT_TRUE(du_tAtomIsHydrogen(c->substituent2()));
}

TEST(AEFlipSetup, CapFromTheEnvironment)
{
    if (!switchOnOrRunAgain()) return;
    struct Case {
        const char* smiles;
        const char* cap;  // null: unset
        short flag;
    };
    const char* seven = "CC1C(C)C(C)C(C)C(C)C(C)C1C";
    const char* twelve = "CC1C(C)C(C)C(C)C(C)C1CC1C(C)C(C)C(C)C(C)C1C";
    const Case cases[] = {{seven, nullptr, 0}, {seven, "8", 1},   {seven, "7", 1},   {seven, "six", 0},
                          {seven, "-2", 0},    {twelve, "12", 0}, {twelve, "99", 0}, {"CC1CCCCC1", "10", 1}};
    for (const Case& c : cases) {
        zt::ScopedEnv env("ZYMBORAX_AEFLIP_MAXC", c.cap);
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        db_ScopedUBit all;
        f->setAtomBits(all.get(), true);
        EXPECT_EQ(ep_setupAEFlips(f.get(), all.get()), c.flag) << c.smiles << " cap " << (c.cap ? c.cap : "unset");
        // Candidates are marked only when the flips take place.
        int marked = 0;
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) marked += ep_tDBNodeAEFlipCandidate(a);
        EXPECT_EQ(marked, c.flag ? ep_gAECandidates().size() : 0) << c.smiles;
        ep_clearAECandidates();
        EXPECT_EQ(ep_tDBNodeAEFlipCandidate(f->firstAtom()), 0);
        EXPECT_TRUE(ep_gAECandidates().empty());
    }
}

TEST(AEFlipVariants, TwoToTheCandidatesAndTheMirror)
{
    zt::FragPtr f = zt::smiles("CC1C(C)C(C)C(C)C(C)C(C)C1C", ept::quietH);
    ASSERT_EQ(ept::run(f.get(), 1), 1);
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    Candidates found;
    ep_collectAECandidates(f.get(), all.get(), &found.list);
    ASSERT_EQ(found.list.size(), 7);
    ku_VecT<db_Geom*> variants;
    variants.append(f->firstGeom());
    ep_generateAEFlipGeoms(f.get(), &found.list, 0, &variants);
    ASSERT_EQ(variants.size(), 128);
    // Entry 1 has the last candidate mirrored: its substituent changes side of the
    // local ring plane at the same distance from its ring atom; nothing else moves.
    ep_AEFlipCandidate* last = found.list[6];
    auto side = [&](db_Geom* g) {
        const ku_Point a = *db_f2ConfNodePoint(g, last->getAtom());
        const ku_Point r1 = *db_f2ConfNodePoint(g, last->ringNeighbour1());
        const ku_Point r2 = *db_f2ConfNodePoint(g, last->ringNeighbour2());
        const ku_Point s = *db_f2ConfNodePoint(g, last->substituent1());
        const double u[3] = {r1.x - a.x, r1.y - a.y, r1.z - a.z}, v[3] = {r2.x - a.x, r2.y - a.y, r2.z - a.z};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        return ((s.x - a.x) * n[0] + (s.y - a.y) * n[1] + (s.z - a.z) * n[2]) /
               std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    };
    EXPECT_NEAR(side(variants[1]), -side(variants[0]), 1e-9);
    int moved = 0;
    for (int i = 0; i < f->nodesSize(); ++i) {
        const ku_Point* p = db_f2ConfNodePoint(variants[0], f->node(i));
        const ku_Point* q = db_f2ConfNodePoint(variants[1], f->node(i));
        if (p->x != q->x || p->y != q->y || p->z != q->z) ++moved;
    }
    EXPECT_EQ(moved, 2);  // the methyl carbon and the ring hydrogen
}

TEST(AEFlipVariants, RmsAgainstAGeometryIsInInternalUnits)
{
    zt::FragPtr f = zt::smiles("CC1CCCCC1", ept::quietH);
    ASSERT_GE(ept::run(f.get(), 2), 2);
    std::vector<db_Geom*> gs = ept::geoms(f.get());
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    ep_SubFrag* s = m.sub();
    ep_SubConf* t = ep_caSubFragSubConfFromDBGeom(m.get(), s, gs[0]);
    ep_aSubConfDBGeom(t, gs[0]);
    ep_SubConf* v = ep_caSubFragSubConfFromDBGeom(m.get(), s, gs[1]);
    const double byGeom = ep_computeSubConfDBGeomRMS(t, gs[1]);
    EXPECT_GT(byGeom, 0.0);
    EXPECT_NEAR(byGeom, ep_computeSubConfSubConfRMS(v, t), 1e-9);
    EXPECT_NEAR(ep_computeSubConfDBGeomRMS(t, gs[0]), 0.0, 1e-6);
}

TEST(AEFlipRun, VariantsStayInsideTheWindowAndApart)
{
    if (!switchOnOrRunAgain()) return;
    for (short mode : {short(0), short(1)}) {
        zt::FragPtr f = zt::smiles("CC1CCC(O)CC1", ept::quietH);
        const int n = ept::run(f.get(), 6, nullptr, mode);
        EXPECT_GE(n, 1) << mode;
        EXPECT_EQ(n, f->confsSize());
        double lowest = DBL_MAX;
        for (db_Geom* g : ept::geoms(f.get())) lowest = std::min(lowest, g->absEnergy());
        for (db_Geom* g : ept::geoms(f.get())) EXPECT_LE(g->absEnergy(), lowest + 83680.0) << mode;
        // The run released its candidates.
        EXPECT_TRUE(ep_gAECandidates().empty());
        EXPECT_EQ(ep_tDBNodeAEFlipCandidate(f->firstAtom()), 0);
    }
}

}  // namespace

namespace {

TEST(AEFlipVariants, RejectedParentMakesNoVariant)
{
    zt::FragPtr f = zt::smiles("CC1CCCCC1", ept::quietH);
    ASSERT_EQ(ept::run(f.get(), 1), 1);
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    ep_collectAECandidates(f.get(), all.get(), &ep_gAECandidates());
    ASSERT_EQ(ep_gAECandidates().size(), 1);
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    ep_loadPreviousDBGeomsIntoFrag(m.get(), f.get(), 83680.0);
    ept::Request r;
    // The held conformer again: too close to itself, so rejected.
    db_Geom* again = du_caFragGeom(f->firstGeom(), nullptr);
    short accepted = 1, stop = 1;
    ep_minimizeWithPolingAndAEFlips(f.get(), accepted, 500, m.get(), r.get(), again, stop);
    EXPECT_EQ(accepted, 0);
    EXPECT_EQ(stop, 0);
    EXPECT_EQ(f->confsSize(), 2);  // the held one and the rejected working geometry
    EXPECT_EQ(m.sub()->SubConf.count, 1);
    ep_clearAECandidates();
}

}  // namespace
