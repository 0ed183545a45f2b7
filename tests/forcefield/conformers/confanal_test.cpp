// Conformational analysis: the request record and default thresholds, the run on
// small alkanes (determinism, the energy window, diversity, the count), the stop
// rules, the loading and pruning of existing geometries, the caller's subset, a
// fragment distance geometry cannot take, and the acceptance test's boundaries.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "confSupport.h"
#include "dmChirality.h"
#include "messages.h"
#include "settings.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;
using ept::Request;
using ept::Acceptance;

TEST(ConfAnalRequest, WindowDefaultsAndFastData)
{
    for (double t : {0.0, -5.0}) {
        Request r(t, 4);
        EXPECT_DOUBLE_EQ(ep_gConfAnalWindow(r.get()), 83.68);
        EXPECT_DOUBLE_EQ(ep_gConfAnalMaxCount(r.get()), 4.0);
        EXPECT_EQ(ep_retrieveConfAnalFastData(r.get()), nullptr);
    }
    Request r(41840.0, 1);
    EXPECT_DOUBLE_EQ(r->window, 41.84);
    int token = 0;
    ep_updateConfAnalFastData(r.get(), &token);
    EXPECT_EQ(ep_retrieveConfAnalFastData(r.get()), &token);
    EXPECT_DOUBLE_EQ(ep_gFastAnalysisDefaultEnergyThresholdJoules(), 83680.0);
    EXPECT_DOUBLE_EQ(ep_gBestAnalysisDefaultEnergyThresholdJoules(), 83680.0);
    EXPECT_DOUBLE_EQ(ep_gFastAnalysisDefaultEnergyThresholdCalories(), 20000.0);
    EXPECT_DOUBLE_EQ(ep_gBestAnalysisDefaultEnergyThresholdCalories(), 20000.0);
    EXPECT_DOUBLE_EQ(ep_gFastAnalysisDefaultEnergyThresholdKCalories(), 20.0);
    EXPECT_DOUBLE_EQ(ep_gBestAnalysisDefaultEnergyThresholdKCalories(), 20.0);
    ep_ConfAnal* p = ep_buildConfAnal(1.0, 1);
    ep_purgeConfAnal(p);
    EXPECT_EQ(p, nullptr);
    EXPECT_TRUE(ept::stops([] { ep_retrieveConfAnalFastData(nullptr); }));
}

// A stop says what went wrong: the missing argument by name, or the check that
// failed with its source and line.
TEST(ConfAnalRequest, StopsSayWhatWentWrong)
{
    zt::FragPtr f = zt::smiles("CC", ept::quietH);
    Request r;
    int count = 1;
    EXPECT_EQ(zt::stopText([&] { ep_confAnalysis(nullptr, count, f.get(), short(0)); }),
              "ep_confAnalysis: no request was given (make one with ep_buildConfAnal)");
    EXPECT_EQ(zt::stopText([&] { ep_confAnalysis(r.get(), count, nullptr, short(0)); }),
              "ep_confAnalysis: no fragment was given");
    const std::string text = zt::stopText([] { ep_retrieveConfAnalFastData(nullptr); });
    EXPECT_EQ(text.rfind("epconfanal.cpp:", 0), 0u) << text;
    EXPECT_NE(text.find(": check failed: r"), std::string::npos) << text;
}

TEST(ConfAnalRun, AlkanesAreDeterministicDiverseAndInsideTheWindow)
{
    for (const char* smiles : {"CCCC", "CCCCC"}) {
        zt::FragPtr a = zt::smiles(smiles, ept::quietH), b = zt::smiles(smiles, ept::quietH);
        const int na = ept::run(a.get(), 10), nb = ept::run(b.get(), 10);
        EXPECT_EQ(na, nb) << smiles;
        EXPECT_EQ(na, a->confsSize()) << smiles;
        EXPECT_GE(na, 1) << smiles;
        EXPECT_LE(na, 10) << smiles;
        std::vector<db_Geom*> ga = ept::geoms(a.get()), gb = ept::geoms(b.get());
        ASSERT_EQ(ga.size(), gb.size());
        double lowest = ga[0]->absEnergy();
        for (size_t k = 0; k < ga.size(); ++k) {
            EXPECT_EQ(ga[k]->absEnergy(), gb[k]->absEnergy()) << smiles;
            for (int i = 0; i < a->nodesSize(); ++i) {
                const ku_Point* p = db_f2ConfNodePoint(ga[k], a->node(i));
                const ku_Point* q = db_f2ConfNodePoint(gb[k], b->node(i));
                EXPECT_TRUE(p->x == q->x && p->y == q->y && p->z == q->z) << smiles << " conformer " << k;
            }
            lowest = std::min(lowest, ga[k]->absEnergy());
        }
        for (db_Geom* g : ga) EXPECT_LT(g->absEnergy(), lowest + 83680.0) << smiles;
        const ept::Separation s = ept::separation(a.get());
        EXPECT_GE(s.smallest, s.threshold) << smiles;
    }
    // n-butane: anti and the two gauche forms, anti the lowest.
    zt::FragPtr f = zt::smiles("CCCC", ept::quietH);
    EXPECT_EQ(ept::run(f.get(), 10), 3);
}

// Answers `answer` at every call and counts the calls.
struct CountingCallBack : ep_CallBack {
    explicit CountingCallBack(short a) : answer(a) {}
    short callBackFuncBestAnalysis(db_Geom*) override
    {
        ++calls;
        return answer;
    }
    short answer;
    int calls = 0;
};

// Stops the run with an error at the first conformer.
struct ThrowingCallBack : ep_CallBack {
    short callBackFuncBestAnalysis(db_Geom*) override { ku_err::ku_assertFail("test: the caller stops the run"); }
};

// A run that ends in an error gives the request back as it was, frees its model
// (the sanitizer build finds any leak) and can be run again.
TEST(ConfAnalRun, ARunEndedByAnErrorLeavesTheRequestAsItWas)
{
    zt::FragPtr f = zt::smiles("CCCCC", ept::quietH);
    Request r(0.0, 7);
    ThrowingCallBack thrower;
    for (int round = 0; round < 2; ++round) {
        int count = 3;
        EXPECT_EQ(zt::stopText([&] { ep_confAnalysis(r.get(), count, f.get(), &thrower, 0); }),
                  "test: the caller stops the run");
        EXPECT_DOUBLE_EQ(ep_gConfAnalMaxCount(r.get()), 7.0);
    }
    int count = 3;
    ep_confAnalysis(r.get(), count, f.get(), static_cast<ep_CallBack*>(nullptr), 0);
    EXPECT_GE(count, 1);
}

TEST(ConfAnalRun, StopRules)
{
    {
        // A callback answering 1 ends the run after the first attempt, which the
        // empty fragment accepts.
        zt::FragPtr f = zt::smiles("CCCCC", ept::quietH);
        CountingCallBack stop(1);
        EXPECT_EQ(ept::run(f.get(), 10, &stop), 1);
        EXPECT_EQ(stop.calls, 1);
        EXPECT_EQ(f->confsSize(), 1);
    }
    {
        // No rejection allowed: the first attempt stops the run before the callback.
        zt::ScopedSetting none("confAnalysis.best.max.successive.failures", 0);
        zt::FragPtr f = zt::smiles("CCCCC", ept::quietH);
        CountingCallBack look(0);
        EXPECT_EQ(ept::run(f.get(), 10, &look), 1);
        EXPECT_EQ(look.calls, 0);
    }
    {
        // The request's count comes back as a whole number.
        zt::FragPtr f = zt::smiles("CCCC", ept::quietH);
        Request r;
        r->maxCount = 2.5;
        int count = 2;
        ep_confAnalysis(r.get(), count, f.get(), short(0));
        EXPECT_EQ(count, 2);
        EXPECT_DOUBLE_EQ(r->maxCount, 2.0);
    }
}

// A copy of the fragment's first geometry with one hydrogen pushed into its carbon:
// far above any window.
db_Geom* strainedCopy(db_Frag* f)
{
    db_Geom* g = du_caFragGeom(f->firstGeom(), nullptr);
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        if (!du_tAtomIsHydrogen(a)) continue;
        db_Atom* c = db_oOtherAtomBond(a->firstBond(), a);
        ku_Point* p = db_f2ConfNodePoint(g, a);
        const ku_Point* q = db_f2ConfNodePoint(g, c);
        p->x = q->x + 20.0;
        p->y = q->y;
        p->z = q->z;
        break;
    }
    return g;
}

TEST(ConfAnalRun, WantedCountReachedByLoadingPrunesOnly)
{
    zt::FragPtr f = zt::smiles("CCCC", ept::quietH);
    ASSERT_EQ(ept::run(f.get(), 1), 1);
    db_Geom* strained = strainedCopy(f.get());
    (void)strained;
    // Wanted 0: no embedding; the strained geometry is pruned.
    int count = 0;
    Request r;
    ep_confAnalysis(r.get(), count, f.get(), short(0));
    EXPECT_EQ(count, -1);
    EXPECT_EQ(f->confsSize(), 1);
    // A strained geometry with the keep mark stays; a 2D-marked one is not loaded.
    db_Geom* kept = strainedCopy(f.get());
    kept->setMarkKeep(1);
    count = 1;
    ep_confAnalysis(r.get(), count, f.get(), short(0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(f->confsSize(), 2);
}

TEST(ConfAnalRun, CallersSubsetBitIsLeftAsGiven)
{
    zt::FragPtr f = zt::smiles("CCCCO", ept::quietH);
    db_ScopedUBit subset;
    f->setAtomBits(subset.get(), true);
    Request r;
    int count = 3;
    ep_confAnalysis(r.get(), count, f.get(), subset.get(), short(0));
    EXPECT_GE(count, 1);
    EXPECT_FALSE(f->anyAtomBitsFalse(subset.get()));
    // Also when the run ends after loading.
    count = 0;
    ep_confAnalysis(r.get(), count, f.get(), subset.get(), short(0));
    EXPECT_FALSE(f->anyAtomBitsFalse(subset.get()));
}

TEST(ConfAnalRun, NoDistanceGeometryProblemEndsAfterLoading)
{
    // Iodine with seven bonds: distance geometry takes no atom with more than six.
    zt::FragPtr f = zt::smiles("F[I](F)(F)(F)(F)(F)F", ept::quietH);
    ASSERT_TRUE(f);
    zt::MessageRecorder messages;
    db_ScopedUBit subset;
    f->setAtomBits(subset.get(), true);
    Request r;
    int count = 2;
    ep_confAnalysis(r.get(), count, f.get(), subset.get(), short(0));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(messages.count("confAnalysisNoDGProblem"), 1);
    EXPECT_DOUBLE_EQ(r->maxCount, 10.0);
    EXPECT_FALSE(f->anyAtomBitsFalse(subset.get()));
}

TEST(ConfAcceptance, BoundariesAreStrictForEnergyAndInclusiveForDistance)
{
    struct Case {
        double rejectionSetting;  // data-model length
        bool energyAtThreshold;
        short accepted;
    };
    // Pole distances 1.0 against 1.5 everywhere: a pole distance of exactly 0.5.
    const Case cases[] = {{50.0, false, 1}, {50.1, false, 0}, {40.0, true, 0}};
    for (const Case& c : cases) {
        zt::ScopedSetting rejection("confAnalysis.best.min.rms.for.conf.rejection", c.rejectionSetting);
        zt::FragPtr f = zt::smiles("OCCCCCCCCN", ept::quietH);
        ASSERT_EQ(ept::run(f.get(), 1), 1);
        Acceptance a(f.get(), true);
        ASSERT_GE(a.sub->Pole->PoleDist.count, 6);
        for (int j = 0; j < a.sub->Pole->PoleDist.count; ++j) {
            a.working->PoleDist.at(j) = 1.0;
            a.kept->PoleDist.at(j) = 1.5;
        }
        ep_aiSubConfPoleSubConf(a.working, a.working->PoleSubConf.end(), a.kept);
        a.sub->energyThreshold = c.energyAtThreshold ? a.working->energy : a.working->energy + 1.0;
        EXPECT_EQ(a.accept(), c.accepted) << c.rejectionSetting;
    }
}

TEST(ConfAcceptance, NoProblemForTheStructureTestRejects)
{
    zt::FragPtr f = zt::smiles("F[I](F)(F)(F)(F)(F)F", ept::quietH);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    int k = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a), ++k) {
        const double t = 0.9 * k;
        *db_f2ConfNodePoint(g, a) = ku_Point(k == 0 ? 0.0 : 190.0 * std::cos(t), k == 0 ? 0.0 : 190.0 * std::sin(t),
                                             k == 0 ? 0.0 : 40.0 * k - 160.0);
    }
    zt::MessageRecorder messages;
    Acceptance a(f.get(), false);
    EXPECT_EQ(a.accept(), 0);
    EXPECT_EQ(messages.count("confAnalysisNoDGProblem"), 1);
}

TEST(ConfCisTrans, PatternRules)
{
    struct Case {
        std::vector<int> recorded, current;
        short compatible;
    };
    const Case cases[] = {
        {{1}, {1}, 1},          {{1}, {0}, 0},          {{1, 0}, {0, 1}, 0},    {{1, 0}, {1, 0}, 1},
        {{1, 1}, {1, 0}, 1},    {{1, 0}, {1, 1}, 0},    {{1, 0, 0, 1}, {1, 0, 1, 0}, 1},
        {{1, 0, 0, 1}, {0, 1, 1, 0}, 0},                {{1, 0, 0, 1}, {1, 1, 1, 0}, 0},
        {{1, 1, 1, 0}, {0, 1, 1, 0}, 1},                {{1, 1, 1, 0}, {1, 0, 0, 1}, 0},
        {{1}, {1, 0}, 0},
    };
    ep_Torsion t;
    for (const Case& c : cases) {
        ku_VecT<int> r, cur;
        for (int v : c.recorded) r.append(v);
        for (int v : c.current) cur.append(v);
        EXPECT_EQ(ep_tTorsionCisTransPatternCompatible(&t, r, cur), c.compatible);
    }
}

}  // namespace

namespace {

TEST(ConfDistorted, MinimisedConformersAreNotDistorted)
{
    struct Case {
        const char* smiles;
        bool strain;
        short distorted;
    };
    // Cyclopropane's 60 degree ring angles are exempt (smallest ring below 5 atoms).
    const Case cases[] = {{"CCO", false, 0}, {"C1CC1", false, 0}, {"CCO", true, 1}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ASSERT_EQ(ept::run(f.get(), 1), 1);
        db_Geom* g = c.strain ? strainedCopy(f.get()) : f->firstGeom();
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        ep_SubConf* s = ep_caSubFragSubConfFromDBGeom(m.get(), m.sub(), g);
        EXPECT_EQ(ep_tSubConfDistorted(m.get(), m.sub(), s), c.distorted) << c.smiles;
    }
}

}  // namespace

namespace {

TEST(ConfAnalRun, ConformersKeepTheDrawnChirality)
{
    struct Case {
        const char* smiles;
        int code;
    };
    // L- and D-alanine: the centre (atom 1) is S and R in every conformer.
    const Case cases[] = {{"C[C@H](N)C(=O)O", db_ChiralityS}, {"C[C@@H](N)C(=O)O", db_ChiralityR}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ASSERT_GE(ept::run(f.get(), 5), 2) << c.smiles;
        for (db_Geom* g : ept::geoms(f.get())) {
            dm_clearConfChirality(g);
            dm_setGeomChirality(g);
            EXPECT_EQ(du_gAtomCIPChirality(f.atom(1), g), c.code) << c.smiles;
        }
    }
}

TEST(ConfAnalRun, ImpossibleBridgeheadDrawingKeepsNothing)
{
    // Camphor as drawn, and with one bridgehead inverted, which the bicyclic cage
    // cannot take: the embedding meets the drawn chirality only by stretching its
    // distances, minimisation gives the cage back its own shape, every attempt fails
    // the structure test and the run ends with nothing kept.
    zt::FragPtr camphor = zt::smiles("CC1(C)[C@@H]2CC[C@@]1(C)C(=O)C2", ept::quietH);
    EXPECT_GE(ept::run(camphor.get(), 3), 1);
    zt::FragPtr inverted = zt::smiles("CC1(C)[C@H]2CC[C@@]1(C)C(=O)C2", ept::quietH);
    ASSERT_TRUE(inverted);
    EXPECT_EQ(ept::run(inverted.get(), 3), 0);
    EXPECT_EQ(inverted->confsSize(), 0);
}

}  // namespace

namespace {

TEST(ConfAnalPrune, AtTheFragmentsLowestStoredEnergy)
{
    zt::FragPtr f = zt::smiles("CCCCC", ept::quietH);
    ASSERT_GE(ept::run(f.get(), 10), 3);
    std::vector<db_Geom*> gs = ept::geoms(f.get());
    db_Geom* lowest = gs[0];
    for (db_Geom* g : gs)
        if (g->absEnergy() < lowest->absEnergy()) lowest = g;
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    ep_loadPreviousDBGeomsIntoFrag(m.get(), f.get(), 83680.0);
    const int held = ep_sFragGeomForBestAnalysis(m.get(), f.get());
    EXPECT_EQ(held, static_cast<int>(gs.size()));
    // Not the lowest geometry: nothing happens.
    db_Geom* other = gs[0] == lowest ? gs[1] : gs[0];
    ep_pruneFragSubFragHighEnergySubConfs(m.get(), f.get(), other, 0.0);
    EXPECT_EQ(ep_sFragGeomForBestAnalysis(m.get(), f.get()), held);
    // The lowest with a window of a millionth of a kJ/mol: only it stays.
    ep_pruneFragSubFragHighEnergySubConfs(m.get(), f.get(), lowest, 1e-6);
    EXPECT_EQ(ep_sFragGeomForBestAnalysis(m.get(), f.get()), 1);
    EXPECT_EQ(f->confsSize(), 1);
    EXPECT_EQ(f->firstGeom(), lowest);
}

}  // namespace
