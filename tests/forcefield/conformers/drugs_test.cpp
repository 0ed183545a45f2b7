// Conformational analysis of the drug-like molecules of tests/data/drugs.txt, asked
// for 10 conformers each: between 1 and 10 come back, every energy inside the window
// above the lowest, no two conformers closer than the rejection threshold, and no
// bond far from its force-field reference length. The poling penalty pulls on the
// geometry while a conformer is minimised (up to 11.4 pm, a silyl ether's Si-C),
// and C-C bonds at crowded quaternary or fused-ring centres keep some strain at the
// force field's own minimum (up to 7.1 pm without poling, unchanged by a longer
// minimisation): the bound is 12 pm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "confSupport.h"
#include "drugs.h"

namespace {

using ept::ModelPtr;

// The largest deviation (pm) of a bond from its reference length over the
// fragment's geometries.
double worstBond(db_Frag* f)
{
    ModelPtr m(ep_cFragForBestAnalysis(f));
    ep_Term* bonds = ep_gSubFragKindTerm(m.sub(), ep_BondKind);
    double worst = 0.0;
    for (db_Geom* g : ept::geoms(f))
        for (int i = bonds->IntCrd.lower; i < bonds->IntCrd.end(); ++i) {
            ep_Bond* b = static_cast<ep_Bond*>(bonds->IntCrd.get(i));
            const ku_Point* p = db_f2ConfNodePoint(g, b->LeftNode->DBNode);
            const ku_Point* q = db_f2ConfNodePoint(g, b->RightNode->DBNode);
            const double r = std::sqrt((p->x - q->x) * (p->x - q->x) + (p->y - q->y) * (p->y - q->y) +
                                       (p->z - q->z) * (p->z - q->z));
            worst = std::max(worst, std::fabs(r - 100.0 * b->refValue));
        }
    return worst;
}

TEST(ConfDrugs, TenConformersEach)
{
    int molecules = 0;
    for (const zt::Drug& d : zt::drugTable()) {
        const std::string& name = d.name;
        zt::FragPtr f = zt::smiles(d.smiles.c_str(), ept::quietH);
        ASSERT_TRUE(f) << name;
        ++molecules;
        const int n = ept::run(f.get(), 10);
        EXPECT_GE(n, 1) << name;
        EXPECT_LE(n, 10) << name;
        EXPECT_EQ(n, f->confsSize()) << name;
        if (n < 1) continue;
        double lowest = f->firstGeom()->absEnergy();
        for (db_Geom* g : ept::geoms(f.get())) lowest = std::min(lowest, g->absEnergy());
        for (db_Geom* g : ept::geoms(f.get())) EXPECT_LT(g->absEnergy(), lowest + 83680.0) << name;
        EXPECT_LE(worstBond(f.get()), 12.0) << name;
        const ept::Separation s = ept::separation(f.get());
        EXPECT_GE(s.smallest, s.threshold) << name;
    }
    EXPECT_EQ(molecules, 62);
}

}  // namespace
