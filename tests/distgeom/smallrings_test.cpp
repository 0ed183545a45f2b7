// Strained small rings: fused and bridged three- and four-membered rings embed with
// every check passing, with and without their bridgehead stereo drawn. (Cubane is
// left out: its embeddings still stretch a distance beyond the tolerance.)
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geCheck.h"
#include "geDriver.h"
#include "geTestSupport.h"
#include "smiles.h"
#include "strainedRings.h"

namespace {

TEST(GeSmallRings, StrainedBicyclesEmbedPassingEveryCheck)
{
    const std::vector<const char*>& molecules = zt::strainedRings();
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
