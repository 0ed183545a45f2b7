// Poles: the choice of pole distances, the conformers of geometries, activation and
// selection, the pole term of the error function.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <utility>
#include <vector>

#include "dmconf.h"
#include "gePole.h"
#include "geTestSupport.h"
#include "gedriver.h"
#include "smiles.h"
#include "stops.h"

namespace {

// A problem over every atom of the molecule, with a pole when one qualifies.
struct PoleProblem {
    zt::FragPtr frag;
    ge_Disgeom* dg = nullptr;
    explicit PoleProblem(const char* smiles)
        : frag(zt::smiles(smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch)))
    {
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        dg = ge_buildDisgeom(frag.get(), all.get(), 1, 80.0, 50.0, 3, db_NO_UBIT);
    }
    ~PoleProblem()
    {
        if (dg) ge_purgeDisgeom(dg);
    }
    PoleProblem(const PoleProblem&) = delete;
    PoleProblem& operator=(const PoleProblem&) = delete;
    ge_Pole* pole() const { return ge_retrieveDisgeomPole(dg); }
    db_Geom* embedNew(int seed)
    {
        db_Geom* g = du_caFragGeom(frag.get(), frag->lastConf());
        int maxTrys = 3;
        short c = 0, ct = 0, d = 0, o = 0;
        ge_embedDBGeom(dg, seed, g, 0, maxTrys, 80.0, 50.0, c, ct, d, o);
        EXPECT_TRUE(c && ct && d && o) << seed;
        return g;
    }
};

TEST(GePole, FeatureAtomsAndRigidPairs)
{
    // Ethanol: its only feature pairs are close in the bond graph.
    EXPECT_EQ(PoleProblem("CCO").pole(), nullptr);
    // Hexane-1,6-diol: each oxygen is acceptor and donor but one feature atom, so the
    // two oxygens give one pole distance.
    PoleProblem diol("OCCCCCCO");
    ASSERT_NE(diol.pole(), nullptr);
    ASSERT_EQ(ge_sPolePoleDist(diol.pole()), 1);
    ge_PoleDist* pd = ge_iPolePoleDist(diol.pole(), 0);
    EXPECT_EQ(std::min(pd->node1, pd->node2), 0);
    EXPECT_EQ(std::max(pd->node1, pd->node2), 7);
    EXPECT_EQ(pd->lower, ge_gDisgeomDistMat(diol.dg, 7, 0));
    EXPECT_EQ(pd->upper, ge_gDisgeomDistMat(diol.dg, 0, 7));
    EXPECT_GE(diol.pole()->GradFactor.dim, 1);
    EXPECT_EQ(ge_sPoleConf(diol.pole()), 0);
}

TEST(GePole, ConformersOfGeometriesAndActivation)
{
    PoleProblem p("OCCCCCCO");
    ge_Pole* pole = p.pole();
    ASSERT_NE(pole, nullptr);
    // A single conformer (the live one) never activates the pole.
    db_Geom* g1 = p.embedNew(220864);
    EXPECT_EQ(ge_sPoleConf(pole), 1);
    EXPECT_FALSE(pole->active);
    EXPECT_EQ(pole->weight, 0.0);
    ge_Conf* c1 = ge_f2PoleDBGeomConf(pole, g1);
    ASSERT_NE(c1, nullptr);
    EXPECT_EQ(ge_buildConf(p.dg, pole, g1), c1);
    // The conformer holds the pole distance measured in its geometry.
    ge_PoleDist* pd = ge_iPolePoleDist(pole, 0);
    const double d = dm_computeNode1Node2Distance(g1, pd->DGNode1->DBNode, g1, pd->DGNode2->DBNode) / 100.0;
    EXPECT_DOUBLE_EQ(c1->PoleFinalDist.at(0), d);
    EXPECT_DOUBLE_EQ(pd->ConfFinalDist.at(c1->position), d);

    // With a stored conformer the pole acts in the last stage.
    db_Geom* g2 = p.embedNew(221864);
    EXPECT_EQ(ge_sPoleConf(pole), 2);
    EXPECT_TRUE(pole->active);
    EXPECT_EQ(pole->weight, 20.0);
    EXPECT_EQ(ge_fPoleLiveConf(pole), ge_f2PoleDBGeomConf(pole, g2));

    // A layout or a geometry marked to be skipped gets no conformer.
    db_Geom* flat = du_caFragGeom(p.frag.get(), nullptr);
    flat->setMarkSkip(1);
    EXPECT_EQ(ge_buildConf(p.dg, pole, flat), nullptr);
    flat->setMarkSkip(0);
    flat->setMark2D(1);
    EXPECT_EQ(ge_buildConf(p.dg, pole, flat), nullptr);

    // Taking out the first of three conformers moves the third into its place.
    db_Geom* g3 = p.embedNew(222864);
    ge_Conf* c3 = ge_f2PoleDBGeomConf(pole, g3);
    ASSERT_EQ(c3->position, 2);
    ge_dkPoleConf(c1);
    EXPECT_EQ(c1, nullptr);
    EXPECT_EQ(c3->position, 0);
    EXPECT_EQ(ge_iPoleConf(pole, 0), c3);
    EXPECT_EQ(ge_sPoleConf(pole), 2);
    EXPECT_EQ(ge_f2PoleDBGeomConf(pole, g1), nullptr);
    // The live conformer leaves its link too.
    ge_Conf* live = ge_fPoleLiveConf(pole);
    ge_dkPoleConf(live);
    EXPECT_EQ(ge_fPoleLiveConf(pole), nullptr);
    EXPECT_EQ(ge_sPoleConf(pole), 1);
}

TEST(GePole, StoredConformerIsAPoleConformerBelowRmsOneAndAHalf)
{
    PoleProblem p("OCCCCCCO");
    ge_Pole* pole = p.pole();
    ASSERT_NE(pole, nullptr);
    db_Geom* g1 = p.embedNew(220864);
    db_Geom* g2 = p.embedNew(221864);
    ge_Conf* stored = ge_f2PoleDBGeomConf(pole, g1);
    ge_Conf* live = ge_f2PoleDBGeomConf(pole, g2);
    ASSERT_EQ(ge_fPoleLiveConf(pole), live);
    ge_writeDBGeomToDisgeom(g2, p.dg);
    ge_DGParam* param = p.dg->DGParam;
    param->curDim = param->targetDim;
    ge_setLiveConfDistances(p.dg, pole);
    const double d = live->PoleFinalDist.at(0);
    for (double shift : {1.4, 1.6}) {
        stored->PoleFinalDist.at(0) = d + shift;
        EXPECT_NEAR(ge_selectPoleConfs(p.dg, pole), shift, 1e-9);
        EXPECT_EQ(ge_sPolePoleConf(pole), shift < 1.5 ? 1 : 0) << shift;
    }
    // Outside the target dimension the pole stays idle.
    param->curDim = param->embedDim;
    EXPECT_EQ(ge_selectPoleConfs(p.dg, pole), DBL_MAX);
    EXPECT_FALSE(pole->active);
}

// The pole pushes each new conformer away from the earlier ones: the lengths of the
// pole distance between the two end oxygens of tridecane-1,13-diol spread wider
// over twelve embeddings than without a pole.
TEST(GePole, APoleSpreadsTheConformers)
{
    auto spread = [](short makePole) {
        zt::FragPtr f = zt::smiles("OCCCCCCCCCCCO", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f.get(), all.get(), makePole, 80.0, 50.0, 3, db_NO_UBIT);
        std::vector<double> lengths;
        for (int k = 0; k < 12; ++k) {
            db_Geom* g = du_caFragGeom(f.get(), f->lastConf());
            int maxTrys = 3;
            short c = 0, ct = 0, d = 0, o = 0;
            ge_embedDBGeom(dg, 220864 + 100 * k, g, 0, maxTrys, 80.0, 50.0, c, ct, d, o);
            EXPECT_TRUE(c && ct && d && o);
            lengths.push_back(dm_computeNode1Node2Distance(g, f.atom(0), g, f.atom(12)));
        }
        ge_purgeDisgeom(dg);
        double sum = 0.0;
        int pairs = 0;
        for (size_t i = 0; i < lengths.size(); ++i)
            for (size_t j = i + 1; j < lengths.size(); ++j, ++pairs) sum += std::fabs(lengths[i] - lengths[j]);
        return sum / pairs;
    };
    EXPECT_GT(spread(1), 1.2 * spread(0));
}

// A hand-made pole over node pairs of an energy problem: conformer 0 is the live one,
// the others are pole conformers with the given final distances.
void handPole(ge_Disgeom* dg, const std::vector<std::pair<int, int>>& pairs,
              const std::vector<std::vector<double>>& stored)
{
    ge_Pole* pole = ge_cPole();
    ge_aDisgeomPole(dg, pole);
    for (const auto& pr : pairs) {
        ge_PoleDist* pd = ge_cPoleDist();
        ge_aiPolePoleDist(pole, pole->PoleDist.end(), pd);
        ge_aPoleDistDGNode1(pd, ge_iDisgeomDGNode(dg, pr.first));
        ge_aPoleDistDGNode2(pd, ge_iDisgeomDGNode(dg, pr.second));
        pd->node1 = pr.first;
        pd->node2 = pr.second;
        pd->ConfEmbedDist.create(128, "test");
        pd->ConfFinalDist.create(128, "test");
    }
    pole->GradFactor.create(static_cast<int>(pairs.size()), "test");
    for (size_t c = 0; c <= stored.size(); ++c) {
        ge_Conf* conf = ge_cConf();
        conf->pole = pole;
        ge_aiPoleConf(pole, pole->Conf.end(), conf);
        conf->PoleEmbedDist.create(128, "test");
        conf->PoleFinalDist.create(128, "test");
        if (c == 0) {
            ge_aPoleLiveConf(pole, conf);
            continue;
        }
        for (size_t k = 0; k < pairs.size(); ++k) conf->PoleFinalDist.at(static_cast<int>(k)) = stored[c - 1][k];
        ge_aiPolePoleConf(pole, pole->PoleConf.end(), conf);
    }
    pole->weight = 20.0;
    pole->active = true;
}

double nodeDistance(ge_Disgeom* dg, int dim, int i, int j)
{
    const int n = ge_sDisgeomDGNode(dg);
    double s = 0.0;
    for (int d = 0; d < dim; ++d) {
        const double x = ge_gDisgeomCoord(dg, d * n + i) - ge_gDisgeomCoord(dg, d * n + j);
        s += x * x;
    }
    return std::sqrt(s);
}

TEST(GePole, PoleTermGradientMatchesCentralDifferences)
{
    for (int dim : {3, 4}) {
        zt::EnergyProblem e(5, dim);
        e.flags(0, 0, 0, 0, 3);
        handPole(e.dg(), {{0, 3}, {1, 4}, {0, 2}}, {{0.8, 1.1, 0.4}, {2.0, 0.3, 1.2}});
        const double E0 = e.energy(ge_computeDistErrorRatio);
        EXPECT_GT(E0, 0.0);
        EXPECT_DOUBLE_EQ(e.dg()->ePole, E0);
        const int nc = ge_sDisgeomCoord(e.dg());
        std::vector<double> g(e.dg()->Grad.elements, e.dg()->Grad.elements + nc);
        const std::vector<double> numeric = e.numericGradient(ge_computeDistErrorRatio);
        for (int k = 0; k < nc; ++k)
            EXPECT_NEAR(g[k], numeric[k], 1e-5 * std::max(1.0, std::fabs(g[k]))) << dim << " coord " << k;
        // The live conformer holds the distances of the last evaluation.
        EXPECT_DOUBLE_EQ(e.dg()->Pole->LiveConf->PoleFinalDist.at(0), nodeDistance(e.dg(), dim, 0, 3));
    }
}

TEST(GePole, CloseConformerCountsAtRmsOneTenthAndAnIdlePoleNothing)
{
    zt::EnergyProblem e(4, 3);
    e.flags(0, 0, 0, 0, 3);
    const double d = nodeDistance(e.dg(), 3, 0, 3);
    for (double shift : {0.05, 0.2}) {
        handPole(e.dg(), {{0, 3}}, {{d + shift}});
        EXPECT_NEAR(e.energy(ge_computeDistErrorRatio), 20.0 / std::max(shift, 0.1), 1e-9) << shift;
        e.dg()->Pole->active = false;
        EXPECT_EQ(e.energy(ge_computeDistErrorRatio), 0.0);
        EXPECT_EQ(e.dg()->ePole, 0.0);
        ge_Pole* pole = e.dg()->Pole;
        ge_dDisgeomPole(e.dg(), pole);
        ge_purgePole(pole);
        EXPECT_EQ(pole, nullptr);
    }
}

}  // namespace
