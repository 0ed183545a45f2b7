// Strained small rings: conformational analysis keeps a conformer, with finite
// coordinates, for fused, bridged and caged three- and four-membered rings, with
// and without their bridgehead stereo drawn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "confSupport.h"
#include "strainedRings.h"

namespace {

TEST(ConfSmallRings, StrainedMoleculesKeepAConformer)
{
    std::vector<const char*> molecules = zt::strainedRings();
    molecules.push_back("C12C3C4C1C5C2C3C45");  // cubane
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
