// Conformers that the poling penalty pushes out of the energy window get a second
// chance, relaxed without the penalty; and the acceptance test keeps conformers
// apart also when no pole memory was built (poling switched off).
#include <gtest/gtest.h>

#include "confSupport.h"
#include "settings.h"

namespace {

TEST(ConfSecondChance, AConformerPushedOutOfTheWindowComesBackRelaxed)
{
    // Decane with one kept conformer, and a second attempt started on that very
    // conformer under a pole weight of 10^5 kJ/mol: the penalty drives the attempt
    // far above the kept conformer's energy plus the window. Relaxed without it, the
    // attempt's geometry carries an energy inside the window again (kept or not).
    zt::ScopedSetting weight("confAnalysis.best.pole.weight", 1.0e5);
    zt::FragPtr f = zt::smiles("CCCCCCCCCC", ept::quietH);
    ASSERT_EQ(ept::run(f.get(), 1), 1);
    ept::ModelPtr model(ep_cFragForBestAnalysis(f.get()));
    ep_SubFrag* s = model.sub();
    ep_loadPreviousDBGeomsIntoFrag(model.get(), f.get(), 83680.0);
    ASSERT_EQ(s->SubConf.count, 1);
    const double lowest = s->bestEnergy;
    db_Geom* attempt = du_caFragGeom(f->firstGeom(), nullptr);
    ept::Request r(0.0, 2);
    double energy = 0.0;
    short accepted = 0, stop = 0;
    ep_minimizeWithPoling(model.get(), r.get(), attempt, 500, energy, accepted, stop);
    EXPECT_LT(attempt->absEnergy() / 1000.0, lowest + 83.68);
    EXPECT_DOUBLE_EQ(attempt->absEnergy() / 1000.0, energy);
    EXPECT_FALSE(ep_tPoleDisabled(s->Pole));
}

TEST(ConfSecondChance, WithoutPolingKeptConformersStayApart)
{
    // With poling off no pole memory is built; the acceptance test still compares
    // each new conformer with every kept one.
    zt::ScopedSetting noPoling("confAnalysis.best.no.poling", true);
    for (const char* smiles : {"CCCCC", "OCCCCCCCCN"}) {
        zt::FragPtr f = zt::smiles(smiles, ept::quietH);
        const int n = ept::run(f.get(), 20);
        ASSERT_GE(n, 2) << smiles;
        const ept::Separation sep = ept::separation(f.get());
        EXPECT_GE(sep.smallest, sep.threshold) << smiles;
    }
}

}  // namespace
