// Bounds of the drug-like molecules of tests/data/drugs.txt, in 3D with every atom a
// node: ring templates, full topological bounds, cis/trans and chair steps, then
// smoothing. Every cell of the smoothed matrix is >= 0, every lower bound is at most
// its upper bound, and every bonded pair that no ring template fixed keeps the ideal
// bond length inside its bounds.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "dmIdealGeom.h"
#include "geDriver.h"
#include "geTestSupport.h"
#include "smiles.h"

namespace {

TEST(GeDrugs, SmoothedBoundsAreSound)
{
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    int molecules = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, text;
        if (!(words >> name) || name[0] == '#' || !(words >> text)) continue;
        // The lines carry no stereo marks: no notices about unmarked centres.
        zt::FragPtr f = zt::smiles(text.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        ASSERT_TRUE(f) << name;
        ++molecules;
        zt::Problem p(f.get(), 3);
        ge_setRingTemplates(p.get(), 0);
        ge_setAllBounds(p.get());
        ge_setCisTransBounds(p.get());
        ge_setChairBounds(p.get(), 0);
        ge_smoothBounds(p.get());
        const int n = p.n();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) ASSERT_GE(ge_gDisgeomDistMat(p.get(), i, j), 0.0) << name;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) ASSERT_LE(p.lo(i, j), p.up(i, j)) << name << " " << i << "," << j;
        for (int k = 0; k < f->edgesSize(); ++k) {
            db_Bond* b = db_vEdgeBond(f->edge(k));
            db_Atom* a1 = db_vNodeAtom(b->node1());
            db_Atom* a2 = db_vNodeAtom(b->node2());
            const int i = ge_nodeIndex(p.get(), a1), j = ge_nodeIndex(p.get(), a2);
            if (db_tBondInRing(b) && b->code() == 150) continue;  // aromatic template: 1.54
            const double ideal = dm_getIdealBondLength(a1, a2) / 100.0;
            EXPECT_LE(p.lo(i, j), ideal + 1e-9) << name << " bond " << k;
            EXPECT_GE(p.up(i, j), ideal - 1e-9) << name << " bond " << k;
        }
    }
    EXPECT_EQ(molecules, 62);
}

TEST(GeDrugs, TenEmbeddingsEach)
{
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    int failures = 0, total = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, text;
        if (!(words >> name) || name[0] == '#' || !(words >> text)) continue;
        zt::FragPtr f = zt::smiles(text.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        ASSERT_TRUE(f) << name;
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        ASSERT_TRUE(dg) << name;
        int bad = 0;
        for (int k = 0; k < 10; ++k) {
            db_Geom* g = du_caFragGeom(f.get(), nullptr);
            int maxTrys = 3;
            short c = 0, ct = 0, d = 0, o = 0;
            ge_embedDBGeom(dg, 220864 + 100 * k, g, 0, maxTrys, 80.0, 50.0, c, ct, d, o);
            if (!(c && ct && d && o)) { ++bad; printf("%s %d: %d %d %d %d\n", name.c_str(), k, c, ct, d, o); }
            ++total;
        }
        failures += bad;
        ge_purgeDisgeom(dg);
    }
    EXPECT_EQ(failures, 0) << total;
}

}  // namespace
