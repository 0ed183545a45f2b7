// Poling: the features and pole distances of a pole, the penalty and its gradient,
// the pole memory and the adaptive pole weight.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "ep.h"
#include "epPoling.h"
#include "../epTestSupport.h"
#include "settings.h"
#include "smiles.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;

const unsigned char quietH = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);

// A geometry whose atoms lie on an irregular helix (no two points close, no three
// in line), made the fragment's own.
db_Geom* helixGeom(db_Frag* f)
{
    db_Geom* g = du_caFragGeom(f, nullptr);
    int k = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a), ++k) {
        ku_Point* p = db_f2ConfNodePoint(g, a);
        p->x = 60.0 * k;
        p->y = 120.0 * std::sin(1.1 * k);
        p->z = 120.0 * std::cos(0.7 * k);
    }
    return g;
}

// The model of analysis with one active sub-conformation loaded from the geometry.
struct Loaded {
    ModelPtr model;
    ep_SubFrag* sub;
    ep_SubConf* conf;
    Loaded(db_Frag* f, db_Geom* g) : model(ep_cFragForBestAnalysis(f))
    {
        sub = model.sub();
        conf = ep_caSubFragSubConf(sub);
        ep_deactivateFragSubConfs(model.get());
        ep_activateFragSubConf(model.get(), sub, 0, conf);
        ep_fillSubConfLiveVDWPairs(conf);
        ep_loadDBGeomSubConf(g, model.get(), sub, conf);
        model->mode = 2;
        ep_recordSubConfPoleDists(model.get(), sub, conf, sub->Pole);
    }
    // An inactive copy whose first pole distance is moved by delta.
    ep_SubConf* kept(double delta)
    {
        ep_SubConf* t = ep_caSubFragSubConf(sub, conf);
        t->PoleDist.at(0) += delta;
        return t;
    }
    void remember(ep_SubConf* t) { ep_aiSubConfPoleSubConf(conf, conf->PoleSubConf.end(), t); }
    int n() const { return sub->Pole->PoleDist.count; }
};

struct PoleCase {
    const char* name;
    const char* smiles;
    int nodes;
    int dists;
};

// Formaldehyde: one acceptor gives two features (atom and point) of the same atom,
// a rigid pair. Benzene: one hydrophobe, so the heavy atoms stand in, and every
// pair of ring atoms is rigid.
const PoleCase poleCases[] = {
    {"formaldehyde", "C=O", 2, 0},
    {"benzene", "c1ccccc1", 6, 0},
};

TEST(Pole, FeatureCountsAndRigidPairs)
{
    for (const PoleCase& c : poleCases) {
        zt::FragPtr f = zt::smiles(c.smiles, quietH);
        ASSERT_TRUE(f) << c.name;
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        ASSERT_TRUE(m) << c.name;
        ep_Pole* p = m.sub()->Pole;
        ASSERT_NE(p, nullptr) << c.name;
        EXPECT_EQ(p->PoleNode.count, c.nodes) << c.name;
        EXPECT_EQ(p->PoleDist.count, c.dists) << c.name;
        // The point fragment goes with the pole whatever the feature count.
        EXPECT_NE(ep_fPoleProjPntFrag(p), nullptr) << c.name;
    }
}

TEST(Pole, SameMoleculeSameDistancesAndThreshold)
{
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    std::vector<std::vector<int>> picks;
    for (int run = 0; run < 2; ++run) {
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        ep_Pole* p = m.sub()->Pole;
        std::vector<int> pairs;
        for (int i = p->PoleDist.lower; i < p->PoleDist.end(); ++i) {
            pairs.push_back(p->PoleDist.at(i)->Node0->polePos);
            pairs.push_back(p->PoleDist.at(i)->Node1->polePos);
            EXPECT_FALSE(ep_tPoleNodePairRigid(p->PoleDist.at(i)->Node0, p->PoleDist.at(i)->Node1));
        }
        picks.push_back(pairs);
        ASSERT_GE(p->PoleDist.count, 6);
        // Six or more pole distances: the threshold is the conformer-rejection RMS.
        EXPECT_DOUBLE_EQ(ep_gRejectionRmsThreshold(), 0.4);
    }
    EXPECT_EQ(picks[0], picks[1]);
}

TEST(Pole, RejectionThresholdFromNonTerminalBonds)
{
    // Formaldehyde has no pole distance and no non-terminal single bond:
    // sqrt(0 + 1) x 0.05 + 0.1.
    zt::FragPtr f = zt::smiles("C=O", quietH);
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    EXPECT_DOUBLE_EQ(ep_gRejectionRmsThreshold(), 0.15);
}

TEST(PolePenalty, RepeatedConformerUsesTheFloor)
{
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    Loaded l(f.get(), helixGeom(f.get()));
    l.remember(l.kept(0.0));
    ep_Pole* p = l.sub->Pole;
    p->polePower = 2;
    std::vector<double> grad(3 * l.sub->Atom.count, 0.0);
    const double e = ep_computeSubConfPoleEnergyAndGradient(p, l.conf, ep_gFragSubConfCrd(l.model.get(), l.conf),
                                                            grad.data());
    const double d = std::sqrt(0.001 / l.n());
    EXPECT_DOUBLE_EQ(l.conf->minPoleDist, d);
    EXPECT_NEAR(e, p->poleWeight / (d * d), 1e-9 * e);
}

TEST(PolePenalty, PowerZeroAddsTheWeightPerEntryAndNoGradient)
{
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    Loaded l(f.get(), helixGeom(f.get()));
    l.remember(l.kept(0.3));
    l.remember(l.kept(-0.7));
    ep_Pole* p = l.sub->Pole;
    p->polePower = 0;
    p->poleWeight = 12.5;
    std::vector<double> grad(3 * l.sub->Atom.count, 0.0);
    const double e = ep_computeSubConfPoleEnergyAndGradient(p, l.conf, ep_gFragSubConfCrd(l.model.get(), l.conf),
                                                            grad.data());
    EXPECT_DOUBLE_EQ(e, 25.0);
    for (double g : grad) EXPECT_EQ(g, 0.0);
    // Disabled: nothing at all.
    ep_rPoleDisabled(p, 1);
    EXPECT_EQ(ep_computeSubConfPoleEnergyAndGradient(p, l.conf, ep_gFragSubConfCrd(l.model.get(), l.conf),
                                                     grad.data()),
              0.0);
}

TEST(PolePenalty, GradientOfTheEnergySumMatchesDifferences)
{
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    Loaded l(f.get(), helixGeom(f.get()));
    l.remember(l.kept(0.25));
    l.sub->Pole->polePower = 2;
    ep_Frag* m = l.model.get();
    const double withPole = ep_computeSubConfEnergyAndGradient(m, l.conf);
    EXPECT_GT(l.sub->Pole->energy, 0.0);
    std::vector<double> grad(ep_gFragSubConfCrdGrad(m, l.conf),
                             ep_gFragSubConfCrdGrad(m, l.conf) + 3 * l.sub->Atom.count);
    double* x = ep_gFragSubConfCrd(m, l.conf);
    const double h = 1e-6;
    for (int i = 0; i < 3 * l.sub->Atom.count; i += 7) {
        const double x0 = x[i];
        x[i] = x0 + h;
        const double up = ep_computeSubConfEnergyAndGradient(m, l.conf);
        x[i] = x0 - h;
        const double down = ep_computeSubConfEnergyAndGradient(m, l.conf);
        x[i] = x0;
        EXPECT_NEAR(grad[i], (up - down) / (2 * h), 1e-4 * (1.0 + std::fabs(grad[i]))) << i;
    }
    EXPECT_GT(withPole, ep_computeSubConfEnergy(m, l.conf));
}

TEST(PoleMemory, NearestTenthAtLeastOne)
{
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    Loaded l(f.get(), helixGeom(f.get()));
    // 20 kept conformers at pole distances k x 0.1 / sqrt(n), stored out of order.
    const int order[20] = {7, 3, 12, 1, 19, 5, 2, 16, 9, 14, 20, 4, 11, 6, 18, 8, 13, 10, 17, 15};
    std::vector<ep_SubConf*> byK(21, nullptr);
    for (int k : order) byK[k] = l.kept(0.1 * k);
    l.sub->Pole->minRmsPoleConfs = 0.0;
    const double nearest = ep_updateFragPoleMemory(l.model.get());
    EXPECT_NEAR(nearest, 0.1 / std::sqrt(l.n()), 1e-12);
    ASSERT_EQ(l.conf->PoleSubConf.count, 2);
    EXPECT_EQ(l.conf->PoleSubConf.at(l.conf->PoleSubConf.lower), byK[1]);
    EXPECT_EQ(l.conf->PoleSubConf.at(l.conf->PoleSubConf.lower + 1), byK[2]);
    // A wider limit takes in every conformer within it as well.
    l.sub->Pole->minRmsPoleConfs = 0.55 / std::sqrt(l.n());
    ep_updateFragPoleMemory(l.model.get());
    EXPECT_EQ(l.conf->PoleSubConf.count, 5);
}

TEST(PoleWeight, AdaptiveWeightNeedsTheFullLookback)
{
    // With the full lookback one pole conformer at the rejection distance (0.4 with
    // this molecule's pole) costs the pole-proximity energy, however spread the kept
    // conformers are, and never less than the minimum pole weight of 10:
    // 300 x 0.4^2 = 48, 30 x 0.4^2 = 4.8.
    struct Case {
        double proximity, adaptive;
    };
    const Case cases[] = {{300.0, 48.0}, {30.0, 10.0}};
    for (const Case& c : cases) {
        zt::ScopedSetting lookback("confAnalysis.best.lookback.for.pole.proximity", 5);
        zt::ScopedSetting from("confAnalysis.best.conf.count.for.pole.proximity", 1);
        zt::ScopedSetting base("confAnalysis.best.pole.weight", 30.0);
        zt::ScopedSetting proximity("confAnalysis.best.conf.energy.for.pole.proximity", c.proximity);
        zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
        Loaded l(f.get(), helixGeom(f.get()));
        ASSERT_DOUBLE_EQ(ep_gRejectionRmsThreshold(), 0.4);
        ep_Pole* p = l.sub->Pole;
        p->polePower = 2;
        for (int i = 0; i < 4; ++i) l.kept(0.0)->meanPoleDist = 2.0;
        l.kept(0.0)->meanPoleDist = 0.0;  // not counted
        ep_updatePoleWeight(l.model.get(), l.sub, l.conf, p);
        EXPECT_DOUBLE_EQ(p->poleWeight, 30.0);
        l.kept(0.0)->meanPoleDist = 2.0;
        ep_updatePoleWeight(l.model.get(), l.sub, l.conf, p);
        EXPECT_NEAR(p->poleWeight, c.adaptive, 1e-9) << c.proximity;
        for (int i = l.sub->SubConf.lower; i < l.sub->SubConf.end(); ++i) l.sub->SubConf.at(i)->meanPoleDist = 0.1;
        ep_updatePoleWeight(l.model.get(), l.sub, l.conf, p);
        EXPECT_NEAR(p->poleWeight, c.adaptive, 1e-9) << c.proximity;
    }
}

}  // namespace

namespace {

TEST(PoleDistance, SmallestToTheKeptConformersWithAndWithoutAStop)
{
    // Kept conformers differing from the working one in one pole distance by 0.9,
    // 0.3, 0.6 and 0.2: pole distances delta / sqrt(n). The smallest is exact
    // whatever the order; with a stop the first one below the stop is answered.
    zt::FragPtr f = zt::smiles("OCCCCCCCCN", quietH);
    Loaded l(f.get(), helixGeom(f.get()));
    for (double delta : {0.9, 0.3, 0.6, 0.2}) l.kept(delta);
    const double unit = 1.0 / std::sqrt(l.n());
    EXPECT_NEAR(ep_computeSubConfMinPoleDist(l.sub, l.conf), 0.2 * unit, 1e-12);
    EXPECT_NEAR(ep_computeSubConfMinPoleDist(l.sub, l.conf, 0.1 * unit), 0.2 * unit, 1e-12);
    EXPECT_NEAR(ep_computeSubConfMinPoleDist(l.sub, l.conf, 0.5 * unit), 0.3 * unit, 1e-12);
    EXPECT_NEAR(ep_computeSubConfMinPoleDist(l.sub, l.conf, 1.0 * unit), 0.9 * unit, 1e-12);
}

}  // namespace
