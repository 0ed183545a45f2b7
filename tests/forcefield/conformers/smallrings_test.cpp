// Strained small rings: conformational analysis keeps a conformer, with finite
// coordinates, for fused, bridged and caged three- and four-membered rings, with
// and without their bridgehead stereo drawn.
#include <gtest/gtest.h>

#include <cmath>

#include "confSupport.h"

namespace {

TEST(ConfSmallRings, StrainedMoleculesKeepAConformer)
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
        "C12C3C4C1C5C2C3C45",   // cubane
        "C1CC2CCC1C2",          // norbornane
    };
    for (const char* s : molecules) {
        zt::FragPtr f = zt::smiles(s, ept::quietH);
        ASSERT_TRUE(f) << s;
        EXPECT_GE(ept::run(f.get(), 3), 1) << s;
        for (db_Geom* g : ept::geoms(f.get()))
            for (int c = 0; c < f->nodesSize(); ++c) {
                const ku_Point* p = g->point(c);
                EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z)) << s;
            }
    }
}

}  // namespace
