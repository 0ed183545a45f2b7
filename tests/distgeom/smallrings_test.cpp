// Strained small rings: fused and bridged three- and four-membered rings embed with
// every check passing, with and without their bridgehead stereo drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "geCheck.h"
#include "geDriver.h"
#include "geTestSupport.h"
#include "smiles.h"

namespace {

TEST(GeSmallRings, StrainedBicyclesEmbedPassingEveryCheck)
{
    const char* molecules[] = {
        "C1CC1",                // cyclopropane
        "C1C2CC12",             // bicyclo[1.1.0]butane
        "C1[C@H]2C[C@@H]12",    // the same, bridgeheads drawn
        "C1CC2CC12",            // bicyclo[2.1.0]pentane
        "C1C[C@H]2C[C@@H]12",   // the same, bridgeheads drawn
        "C12CC(C1)C2",          // bicyclo[1.1.1]pentane
        "CC12CC(C1)C2",         // 1-methylbicyclo[1.1.1]pentane
        "C[C@]12C[C@H](C1)C2",  // the same, bridgeheads drawn
        "C1CC12CC2",            // spiropentane
        "C1CC2CCC1C2",          // norbornane
    };
    for (const char* s : molecules) {
        zt::FragPtr frag = zt::smiles(s, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        ASSERT_TRUE(frag) << s;
        db_Frag* f = frag.get();
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        ASSERT_TRUE(dg) << s;
        for (int k = 0; k < 3; ++k) {
            db_Geom* g = du_caFragGeom(f, nullptr);
            int maxTrys = 3;
            short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
            ge_embedDBGeom(dg, 220864 + 100 * k, g, 0, maxTrys, 80.0, 50.0, chiral, cisTrans, dist, ok2D);
            EXPECT_TRUE(chiral && cisTrans && dist && ok2D)
                << s << " seed " << k << ": " << chiral << cisTrans << dist << ok2D;
            for (int c = 0; c < f->nodesSize(); ++c) {
                const ku_Point* p = g->point(c);
                EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z)) << s;
            }
        }
        ge_purgeDisgeom(dg);
    }
}

}  // namespace
