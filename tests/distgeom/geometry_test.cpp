// 3D bounds that real molecules satisfy: bonds at their measured lengths (aromatic,
// heteroaromatic, conjugated and resonance-averaged bonds), small widths for bonded
// pairs and pairs across an angle, allene ends at right angles; and an embedding
// without any force field that keeps those lengths.
#include <gtest/gtest.h>

#include <cmath>

#include "geDriver.h"
#include "geTestSupport.h"
#include "smiles.h"

namespace {

const unsigned char quietH = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);

struct Length {
    const char* smiles;
    int i, j;        // atoms in SMILES order
    double measured;  // A, gas-phase structures
    const char* what;
};

// Every bond of the table within 0.03 A of its measured length.
const Length kLengths[] = {
    {"c1ccccc1", 0, 1, 1.397, "benzene C-C"},
    {"c1ccccc1", 0, 3, 2.794, "benzene para C..C"},
    {"c1ccoc1", 2, 3, 1.362, "furan C-O"},
    {"c1ccsc1", 2, 3, 1.714, "thiophene C-S"},
    {"c1ccncc1", 2, 3, 1.338, "pyridine C-N"},
    {"c1cc[nH]c1", 2, 3, 1.370, "pyrrole C-N"},
    {"C[N+](=O)[O-]", 1, 2, 1.224, "nitromethane N=O"},
    {"C[N+](=O)[O-]", 1, 3, 1.224, "nitromethane N-O"},
    {"CC(=O)[O-]", 1, 3, 1.26, "acetate C-O"},
    {"CC(=O)NC", 1, 3, 1.366, "N-methylacetamide C-N"},
    {"CC(=O)OC", 1, 3, 1.344, "methyl acetate C(=O)-O"},
    {"c1ccccc1O", 5, 6, 1.364, "phenol C-O"},
    {"C=CC=C", 1, 2, 1.467, "butadiene C-C"},
    {"c1ccc(cc1)-c1ccccc1", 3, 6, 1.49, "biphenyl C-C"},
    {"CC#N", 1, 2, 1.157, "acetonitrile C#N"},
    {"CC", 0, 1, 1.535, "ethane C-C"},
};

TEST(GeRealBounds, BondsAtTheirMeasuredLengths)
{
    for (const Length& c : kLengths) {
        zt::FragPtr f = zt::smiles(c.smiles, quietH);
        zt::Problem p(f.get(), 3);
        ge_setRingTemplates(p.get(), 0);
        ge_setAllBounds(p.get());
        const int i = ge_nodeIndex(p.get(), f->node(c.i)), j = ge_nodeIndex(p.get(), f->node(c.j));
        EXPECT_NEAR(0.5 * (p.lo(i, j) + p.up(i, j)), c.measured, 0.03) << c.what;
    }
}

TEST(GeRealBounds, ResonanceBondsAreEqual)
{
    for (const char* text : {"C[N+](=O)[O-]", "CC(=O)[O-]"}) {
        zt::FragPtr f = zt::smiles(text, quietH);
        zt::Problem p(f.get(), 3);
        ge_setAllBounds(p.get());
        EXPECT_DOUBLE_EQ(p.lo(1, 2), p.lo(1, 3)) << text;
        EXPECT_DOUBLE_EQ(p.up(1, 2), p.up(1, 3)) << text;
    }
}

TEST(GeRealBounds, BondsAndAnglesHaveWidths)
{
    // Propane: C-C 1.54 +- 0.01; C1..C3 at the tetrahedral angle, 2.515 +- 0.04.
    zt::FragPtr f = zt::smiles("CCC", quietH);
    zt::Problem p(f.get(), 3);
    ge_setAllBounds(p.get());
    EXPECT_NEAR(p.lo(0, 1), 1.53, 1e-9);
    EXPECT_NEAR(p.up(0, 1), 1.55, 1e-9);
    EXPECT_NEAR(p.lo(0, 2), 2.5148 - 0.04, 1e-3);
    EXPECT_NEAR(p.up(0, 2), 2.5148 + 0.04, 1e-3);
    // Benzene's template: bonded pairs 0.02 wide, the others 0.08.
    zt::FragPtr b = zt::smiles("c1ccccc1", quietH);
    zt::Problem q(b.get(), 3);
    ge_setRingTemplates(q.get(), 0);
    EXPECT_NEAR(q.up(0, 1) - q.lo(0, 1), 0.02, 1e-9);
    EXPECT_NEAR(q.up(0, 2) - q.lo(0, 2), 0.08, 1e-9);
    EXPECT_NEAR(q.up(0, 3) - q.lo(0, 3), 0.08, 1e-9);
}

TEST(GeRealBounds, AlleneEndsAtRightAngles)
{
    // Penta-2,3-diene: the methyl carbons 0 and 4 across the allene, C-C 1.54, C=C
    // 1.34, angles 120: at 90 degrees 4.62 apart; 80 to 100 degrees give the bounds.
    zt::FragPtr f = zt::smiles("CC=C=CC", quietH);
    zt::Problem p(f.get(), 3);
    ge_setBondBounds(p.get());
    ge_setAngleBounds(p.get(), 0);
    ge_setTorsionBounds(p.get());
    EXPECT_FALSE(ge_tPairSet(p.get(), 0, 4));
    ge_setCumuleneBounds(p.get());
    ASSERT_TRUE(ge_tPairSet(p.get(), 0, 4));
    // d(phi) = sqrt(4.219^2 + 1.334^2 ((1 - cos phi)^2 + sin^2 phi)): 4.554 to 4.688.
    EXPECT_NEAR(p.lo(0, 4), 4.554, 0.005);
    EXPECT_NEAR(p.up(0, 4), 4.688, 0.005);
    // A flat drawing has no right angle to keep.
    zt::Problem flat(f.get(), 2);
    ge_setAllBounds(flat.get());
    EXPECT_EQ(flat.up(0, 4), 1e10);
    // Three cumulated double bonds lay the ends in one plane, cis or trans: no bound.
    zt::FragPtr t = zt::smiles("CC=C=C=CC", quietH);
    zt::Problem q(t.get(), 3);
    ge_setBondBounds(q.get());
    ge_setAngleBounds(q.get(), 0);
    ge_setTorsionBounds(q.get());
    ge_setCumuleneBounds(q.get());
    EXPECT_FALSE(ge_tPairSet(q.get(), 0, 5));
}

double distance(db_Geom* g, db_Frag* f, int i, int j)
{
    return du_calcLength(db_f2ConfNodePoint(g, f->node(i)), db_f2ConfNodePoint(g, f->node(j))) / 100.0;
}

TEST(GeRealBounds, EmbeddingWithoutAForceFieldGivesARealBenzene)
{
    zt::FragPtr f = zt::smiles("c1ccccc1", quietH);
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    ge_Disgeom* dg = ge_buildDisgeom(f.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
    ASSERT_TRUE(dg);
    for (int seed : {1, 2, 3, 4, 5}) {
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        int tries = 10;
        short chiral = 0, cisTrans = 0, dist = 0, flat = 0;
        ge_embedDBGeom(dg, 1000 * seed, g, seed, tries, 80.0, 50.0, chiral, cisTrans, dist, flat);
        ASSERT_EQ(dist, 1) << seed;
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(distance(g, f.get(), k, (k + 1) % 6), 1.397, 0.03) << seed;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(distance(g, f.get(), k, k + 3), 2.794, 0.06) << seed;
    }
    ge_purgeDisgeom(dg);
}

}  // namespace
