// Chiral volumes of wedge-drawn centres and the distance list, after full bounds and
// smoothing.
#include <gtest/gtest.h>

#include <cmath>

#include "geTestSupport.h"
#include "stops.h"

namespace {

// A centre with its bonds drawn in the given directions at atom 0 (0: no code).
zt::FragPtr centre(const char* atoms, const char* bonds, std::initializer_list<int> dirs)
{
    zt::FragPtr f = zt::makeFrag(atoms, bonds);
    f.atom(0)->setStereoFlags(db_StereoCenter);
    // The directions are matched to bonds by position, so the list must not be longer than the
    // bond list. Each is recorded as seen from atom 0, the end that the drawing starts at.
    int k = 0;
    for (int d : dirs) db_rBondAtomDirection(f.bond(k++), f.atom(0), d);
    return f;
}

// The order matters: smoothing tightens the bounds just set, and the copy passes the result to the
// constrained matrix, from which the distance terms take their limits.
void buildTerms(zt::Problem& p)
{
    ge_setAllBounds(p.get());
    ge_smoothBounds(p.get());
    ge_copyBoundsToConstrained(p.get());
    ge_setChiralVolumes(p.get());
    ge_makeDGDists(p.get());
}

TEST(GeVolumes, FourWedgeCentreGetsFourSignedCopies)
{
    zt::FragPtr f = centre("C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 4});
    zt::Problem p(f.get(), 3);
    buildTerms(p);
    ASSERT_EQ(ge_sDisgeomDGChiralVol(p.get()), 4);
    std::vector<ge_DGVol*> vols;
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(p.get()); v; v = ge_nDisgeomDGChiralVol(p.get(), v)) vols.push_back(v);
    ge_DGVol* first = vols.back();  // the list holds the copies newest first
    EXPECT_EQ(first->centre, 0);
    EXPECT_EQ((std::vector<int>{first->node1, first->node2, first->node3, first->node4}), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(std::isfinite(first->lower) && std::isfinite(first->upper));
    EXPECT_LE(first->lower, first->upper);
    EXPECT_NE(first->lower, 0.0);
    for (int k = 0; k < 3; ++k) {
        // Exchanging two corners turns the sign of a volume, so the limits are negated and trade
        // places: 2 to 3 becomes -3 to -2.
        EXPECT_EQ(vols[k]->lower, -first->upper);
        EXPECT_EQ(vols[k]->upper, -first->lower);
    }
    // The newest copy has corners 1 and 4 exchanged, a single swap and therefore the opposite
    // sign.
    EXPECT_EQ((std::vector<int>{vols[0]->node1, vols[0]->node2, vols[0]->node3, vols[0]->node4}),
              (std::vector<int>{4, 2, 3, 1}));
}

// Sets the matrix by hand and skips buildTerms, so that the expected volumes are exact figures
// instead of the outcome of bond lengths and smoothing.
TEST(GeVolumes, VolumeBoundsTwoToThree)
{
    // Neighbours 1..4 at the corners of a right tetrahedron: edges a from point 1,
    // a sqrt 2 between the others; volume a^3 from the lower bounds (2), b^3 from the
    // upper bounds (3).
    zt::FragPtr f = centre("C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 4});
    zt::Problem p(f.get(), 3);
    // The three edges from point 1 are perpendicular, so their triple product is the plain product
    // of the lengths: a x a x a = 2 and b x b x b = 3, with no division by 6.
    const double a = std::cbrt(2.0), b = std::cbrt(3.0), s = std::sqrt(2.0);
    for (int k = 1; k <= 4; ++k) p.set(0, k, 1.0, 1.0);
    for (int k = 2; k <= 4; ++k) p.set(1, k, a, b);
    p.set(2, 3, a * s, b * s);
    p.set(2, 4, a * s, b * s);
    p.set(3, 4, a * s, b * s);
    ge_setChiralVolumes(p.get());
    ASSERT_EQ(ge_sDisgeomDGChiralVol(p.get()), 4);
    std::vector<std::pair<double, double>> bounds;
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(p.get()); v; v = ge_nDisgeomDGChiralVol(p.get(), v))
        bounds.emplace_back(v->lower, v->upper);
    // The list is newest first, so the last entry is the unswapped term and the three before it
    // are its mirrored copies.
    EXPECT_NEAR(bounds[3].first, 2.0, 1e-12);
    EXPECT_NEAR(bounds[3].second, 3.0, 1e-12);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(bounds[k].first, -3.0, 1e-12);
        EXPECT_NEAR(bounds[k].second, -2.0, 1e-12);
    }
}

// Each of the first four rows spoils one condition of the four-wedge centre that does get its
// terms: the dimension, a direction outside 1 to 4, a bond without a code, or a direction used
// twice. The nitrogen row has the same three directions that are enough for a carbon in the next
// test.
TEST(GeVolumes, CentresThatGetNoVolume)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        std::initializer_list<int> dirs;
        int dim;
    };
    const Case cases[] = {
        {"2D problem", "C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 4}, 2},
        {"east direction", "C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 5}, 3},
        {"uncoded bond", "C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 0}, 3},
        {"two bonds one direction", "C F Cl Br H", "0-1 0-2 0-3 0-4", {1, 2, 3, 3}, 3},
        {"three-bond nitrogen", "N C C C", "0-1 0-2 0-3", {1, 2, 3}, 3},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = centre(c.atoms, c.bonds, c.dirs);
        zt::Problem p(f.get(), c.dim);
        buildTerms(p);
        EXPECT_EQ(ge_sDisgeomDGChiralVol(p.get()), 0) << c.name;
    }
}

TEST(GeVolumes, ThreeWedgeCarbonUsesItself)
{
    zt::FragPtr f = centre("C F Cl Br", "0-1 0-2 0-3", {1, 2, 3});
    zt::Problem p(f.get(), 3);
    buildTerms(p);
    ASSERT_EQ(ge_sDisgeomDGChiralVol(p.get()), 4);
    // Walks to the end of the list, where the term made first sits, since the swapped copies may
    // hold their corners in another order.
    ge_DGVol* v = ge_fDisgeomDGChiralVol(p.get());
    while (ge_nDisgeomDGChiralVol(p.get(), v)) v = ge_nDisgeomDGChiralVol(p.get(), v);
    // With no fourth neighbour, the centre itself, atom 0, takes the place of the fourth corner.
    EXPECT_EQ(v->node4, 0);
}

// Three unit edges from one point cannot end 2 apart from each other. Worked through, the squared
// volume of such a set is -4, whose square root would be NaN, so the function has to catch it and
// return 0.
TEST(GeVolumes, VolumeFromDistancesOfARealTetrahedron)
{
    // Unit right corner: p1 origin, p2, p3, p4 on the axes: volume 1.
    const double s = std::sqrt(2.0);
    EXPECT_NEAR(ge_volumeFromDistances(1, 1, 1, s, s, s), 1.0, 1e-12);
    // Bounds that make no tetrahedron give a flat figure, never NaN.
    EXPECT_EQ(ge_volumeFromDistances(1, 1, 1, 2, 2, 2), 0.0);
    EXPECT_TRUE(std::isfinite(ge_volumeFromDistances(1, 2, 1, 1, 3, 0.5)));
    // A very short distance from point 1 to point 4 stops the call, unlike impossible distances,
    // which give a finite figure.
    EXPECT_EQ(zt::stopText([] { ge_volumeFromDistances(1, 1, 1e-4, 1, 1, 1); }), "ge: small d14!");
}

TEST(GeDistances, OneTermPerPairNewestFirst)
{
    zt::FragPtr f = zt::alkane(5);
    zt::Problem p(f.get(), 3);
    buildTerms(p);
    const int n = 5;
    // Five atoms make 5 x 4 / 2 = 10 pairs, each listed once with the smaller index as node1.
    EXPECT_EQ(ge_sDisgeomLiveDGDist(p.get()), n * (n - 1) / 2);
    ge_DGDist* head = ge_fDisgeomLiveDGDist(p.get());
    // The pairs are made in rising order and put at the front, so the last pair, 3-4, heads the
    // list and 0-1 ends it.
    EXPECT_EQ(head->node1, n - 2);
    EXPECT_EQ(head->node2, n - 1);
    ge_DGDist* tail = head;
    while (ge_nDisgeomLiveDGDist(p.get(), tail)) tail = ge_nDisgeomLiveDGDist(p.get(), tail);
    EXPECT_EQ(tail->node1, 0);
    EXPECT_EQ(tail->node2, 1);
    EXPECT_EQ(tail->type, 0);  // a bond
    // The term keeps its limit squared, so it can be compared with a squared distance without
    // taking a root.
    EXPECT_DOUBLE_EQ(tail->upper2, std::pow(ge_gDisgeomConstrainedDistMat(p.get(), 0, 1), 2));
    // The partner hash of node 0 leads to the very record on the list, not to a second one.
    EXPECT_EQ(ge_f2DGNodeDGNodeDGDist(ge_iDisgeomDGNode(p.get(), 0), ge_iDisgeomDGNode(p.get(), 1)), tail);
    EXPECT_EQ(ge_fDisgeomDeadDGDist(p.get()), nullptr);
}

}  // namespace
