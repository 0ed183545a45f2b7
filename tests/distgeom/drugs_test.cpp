// The drug-like molecules of tests/data/drugs.txt. Bounds, in 3D with every atom a
// node: ring templates, full topological bounds, cis/trans and chair steps, then
// smoothing; every cell of the smoothed matrix is >= 0, every lower bound is at most
// its upper bound, and every bonded pair keeps its ideal 3D bond length inside its
// bounds. Embeddings: several per molecule through the entries,
// each passing every check, with every bonded distance near its bounds, every chiral
// term with the sign of its bounds and every coordinate finite.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "dmIdealGeom.h"
#include "dmconf.h"
#include "geCheck.h"
#include "geDriver.h"
#include "geTestSupport.h"
#include "smiles.h"

namespace {

// Calls f with the name and the molecule of every line; answers the number of lines.
int forEachDrug(const std::function<void(const std::string&, db_Frag*)>& f)
{
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    int molecules = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, text;
        if (!(words >> name) || name[0] == '#' || !(words >> text)) continue;
        // The lines carry no stereo marks: no notices about unmarked centres.
        zt::FragPtr frag = zt::smiles(text.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        EXPECT_TRUE(frag) << name;
        if (!frag) continue;
        ++molecules;
        f(name, frag.get());
    }
    return molecules;
}

TEST(GeDrugs, SmoothedBoundsAreSound)
{
    const int molecules = forEachDrug([](const std::string& name, db_Frag* f) {
        zt::Problem p(f, 3);
        ge_setRingTemplates(p.get(), 0);
        ge_setAllBounds(p.get());
        ge_setCisTransBounds(p.get());
        ge_setChairBounds(p.get(), 0);
        ge_smoothBounds(p.get());
        const int n = p.n();
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) EXPECT_GE(ge_gDisgeomDistMat(p.get(), i, j), 0.0) << name;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) EXPECT_LE(p.lo(i, j), p.up(i, j)) << name << " " << i << "," << j;
        for (int k = 0; k < f->edgesSize(); ++k) {
            db_Bond* b = db_vEdgeBond(f->edge(k));
            db_Atom* a1 = db_vNodeAtom(b->node1());
            db_Atom* a2 = db_vNodeAtom(b->node2());
            const int i = ge_nodeIndex(p.get(), a1), j = ge_nodeIndex(p.get(), a2);
            const double ideal = ge_bondLength(b);
            EXPECT_LE(p.lo(i, j), ideal + 1e-9) << name << " bond " << k;
            EXPECT_GE(p.up(i, j), ideal - 1e-9) << name << " bond " << k;
        }
    });
    EXPECT_EQ(molecules, 62);
}

TEST(GeDrugs, TenEmbeddingsEachPassEveryCheck)
{
    const int perMolecule = 10;
    const int molecules = forEachDrug([&](const std::string& name, db_Frag* f) {
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        ASSERT_TRUE(dg) << name;
        const int n = ge_sDisgeomDGNode(dg);
        for (int k = 0; k < perMolecule; ++k) {
            db_Geom* g = du_caFragGeom(f, nullptr);
            int maxTrys = 3;
            short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
            ge_embedDBGeom(dg, 220864 + 100 * k, g, 0, maxTrys, 80.0, 50.0, chiral, cisTrans, dist, ok2D);
            EXPECT_TRUE(chiral && cisTrans && dist && ok2D) << name << " " << k;
            for (int c = 0; c < f->nodesSize(); ++c) {
                const ku_Point* p = g->point(c);
                EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z)) << name;
            }
            for (int b = 0; b < f->edgesSize(); ++b) {
                db_Bond* bond = db_vEdgeBond(f->edge(b));
                const int i = ge_nodeIndex(dg, bond->node1()), j = ge_nodeIndex(dg, bond->node2());
                if (i < 0 || j < 0) continue;
                const double d = dm_computeNode1Node2Distance(g, bond->node1(), g, bond->node2()) / 100.0;
                const double lo = ge_lowerBound(dg, i, j), up = ge_upperBound(dg, i, j);
                EXPECT_TRUE(d >= lo - 0.4 && d <= up + 0.4) << name << " bond " << b << ": " << d;
            }
            for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v)) {
                const double V = ge_computeChiralVolume(dg->Coord.elements, n, v->node1, v->node2, v->node3, v->node4);
                EXPECT_GT(V * v->upper, 0.0) << name;
            }
            for (ge_DGCisTrans* ct = ge_fDisgeomDGCisTrans(dg); ct; ct = ge_nDisgeomDGCisTrans(dg, ct)) {
                const double phi = std::fabs(ge_computeDihedral(dg, ct->a, ct->b, ct->c, ct->d));
                EXPECT_EQ(phi < 1.5707963267948966, ct->kind == 1) << name;
            }
        }
        ge_purgeDisgeom(dg);
    });
    EXPECT_EQ(molecules, 62);
}

}  // namespace
