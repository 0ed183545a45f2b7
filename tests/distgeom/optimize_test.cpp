// Staged optimisation: the periodic checks of the progress callback and a full 3D
// embedding of a small chain from its smoothed bounds.
#include <gtest/gtest.h>

#include <cmath>

#include "geCheck.h"
#include "geOptimize.h"
#include "geTestSupport.h"

namespace {

// The 3D stage tables: three stages (128, 128, 256 cycles).
void loadStages3D(ge_Disgeom* dg)
{
    ge_DGParam* p = dg->DGParam;
    p->embedDim = 4;
    p->nEigen = 4;
    p->targetDim = 3;
    p->offset = 0.2;
    p->nStages = 3;
    p->period = 16;
    // Stage 0 targets all four dimensions with the dimension term off; stages 1 and 2 target three
    // with it on, so the chain can first move through the extra dimension.
    const int cycles[3] = {128, 128, 256}, targ[3] = {4, 3, 3}, dim[3] = {0, 1, 1};
    for (auto* v : {&p->Cycles, &p->DistFlag, &p->ChiralVolFlag, &p->PlanarVolFlag, &p->DimFlag, &p->TargDim})
        v->create(3, "ge_cDGParam");
    ge_cDGParamDeltaF(p, 3);
    ge_DGWeight* w = ge_cDGWeight();
    ge_aDisgeomDGWeight(dg, w);
    for (auto* v : {&w->Dist12, &w->Dist13, &w->Vol}) v->create(3, "ge_cDGWeight");
    for (int s = 0; s < 3; ++s) {
        p->Cycles.at(s) = cycles[s];
        p->TargDim.at(s) = targ[s];
        p->DistFlag.at(s) = p->ChiralVolFlag.at(s) = p->PlanarVolFlag.at(s) = 1;
        p->DimFlag.at(s) = dim[s];
        p->DeltaF.at(s) = 1e-4;
        w->Dist12.at(s) = w->Dist13.at(s) = 1.0;
        w->Vol.at(s) = 5.0;
    }
    // The weight is multiplied by the growth at progress checks: after six of them 0.1 becomes 0.1
    // * 1.25^6, about 0.381.
    w->dimWeightStart = 0.1;
    w->dimWeightGrowth = 1.25;
    ge_DGError* e = ge_cDGError();
    e->maxDistError = 0.5;
    e->maxDimError = 0.05;
    ge_aDisgeomDGError(dg, e);
}

// Drives the callback by hand, without an optimiser. It returns 100 at an iteration where it
// checks and 200 otherwise.
TEST(GeOptimize, ProgressCallbackChecksAtSixteenThirtyTwoAndEverySixtyFour)
{
    zt::FragPtr f = zt::alkane(3);
    zt::Problem p(f.get(), 3);
    loadStages3D(p.get());
    ge_DGParam* param = p.get()->DGParam;
    param->curStage = 0;
    param->curDim = 4;
    param->curPeriod = 16;
    p.get()->DGWeight->dimWeight = 0.1;
    ge_cDisgeomCoord(p.get(), 4 * 3);
    // Iteration 0 also returns 100 but does not raise the dimension weight: the six later checks
    // alone account for the growth expected at the end.
    EXPECT_EQ(ge_stageProgressCallback(p.get(), 0, 0, 0, 0, 0, nullptr), 100);
    for (int it = 1; it < 16; ++it) EXPECT_EQ(ge_stageProgressCallback(p.get(), it, 0, 0, 0, 0, nullptr), 200) << it;
    std::vector<int> checks;
    for (int it = 16; it <= 256; ++it)
        if (ge_stageProgressCallback(p.get(), it, 0, 0, 0, 0, nullptr) == 100) checks.push_back(it);
    // The gap between checks doubles from 16 until it reaches 64, then stays there.
    EXPECT_EQ(checks, (std::vector<int>{16, 32, 64, 128, 192, 256}));
    EXPECT_NEAR(p.get()->DGWeight->dimWeight, 0.1 * std::pow(1.25, 6), 1e-12);
    EXPECT_EQ(ge_tLastDGStage(p.get()), 0);
}

// Runs the whole chain of steps in order: bounds are set, smoothed and copied before the distance
// terms are made, and the stage tables and coordinate arrays must exist before the first trial.
TEST(GeOptimize, ChainEmbedsWithinItsBoundsIn3D)
{
    zt::FragPtr f = zt::alkane(6, true);
    zt::Problem p(f.get(), 3);
    ge_Disgeom* dg = p.get();
    ge_setAllBounds(dg);
    ge_smoothBounds(dg);
    ge_copyBoundsToConstrained(dg);
    ge_setChiralVolumes(dg);
    ge_makeDGDists(dg);
    loadStages3D(dg);
    const int n = p.n();
    // Sized for four dimensions, since trials start there even though they end in three.
    ge_cDisgeomCoord(dg, 4 * n);
    ge_cDisgeomGrad(dg, 4 * n);
    for (int seed : {1, 2, 3}) {
        // Seeding before each trial makes its start coordinates repeatable.
        ge_embedRand().ku_randSeed(seed);
        ge_embedTrialCoordinates(dg, nullptr);
        ge_optimizeTrialStructure(dg);
        // The optimiser leaves its final state behind: dimension 3 and the last of the stages 0 to
        // 2.
        EXPECT_EQ(dg->DGParam->curDim, 3);
        EXPECT_EQ(dg->DGParam->curStage, 2);
        short chiralOK = 0, cisTransOK = 0, distOK = 0, ok2D = 0;
        EXPECT_EQ(ge_tNDStructureOK(dg, chiralOK, cisTransOK, distOK, ok2D, nullptr, 1), 1) << seed;
        for (int k = 0; k < 3 * n; ++k) EXPECT_TRUE(std::isfinite(ge_gDisgeomCoord(dg, k)));
        // Every C-C bond within the 0.4 tolerance of its bounds.
        for (int i = 0; i + 1 < 6; ++i) {
            // Coordinates are stored dimension by dimension, so coordinate d of node i is at d * n
            // + i. With bounds 1.53 and 1.55, lengths between 1.13 and 1.95 pass.
            double s = 0.0;
            for (int d = 0; d < 3; ++d) {
                const double t = ge_gDisgeomCoord(dg, d * n + i) - ge_gDisgeomCoord(dg, d * n + i + 1);
                s += t * t;
            }
            EXPECT_GT(std::sqrt(s), p.lo(i, i + 1) - 0.4);
            EXPECT_LT(std::sqrt(s), p.up(i, i + 1) + 0.4);
        }
    }
}

// A centre (node 0) with substituents 1 .. 3 at unit distance and a chiral volume of
// bounds [lower, upper] over nodes 0, 1, 2, 3; node 4 hangs on node 1.
struct CentreProblem {
    zt::FragPtr frag;
    zt::Problem p;
    CentreProblem(const char* bonds, double lower, double upper)
        : frag(zt::makeFrag("C C C C C", bonds)), p(frag.get(), 3)
    {
        ge_cDisgeomCoord(p.get(), 3 * 5);
        // The three unit vectors from node 0 have the triple product 1 * 1 * -1 = -1, outside the
        // positive bounds the tests pass in, so the centre starts with the wrong hand.
        const double xyz[5][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, -1}, {2, 0, 0}};
        for (int i = 0; i < 5; ++i)
            for (int d = 0; d < 3; ++d) ge_rDisgeomCoord(p.get(), d * 5 + i, xyz[i][d]);
        ge_DGVol* v = ge_cDGVol();
        v->centre = 0;
        v->node1 = 0;
        v->node2 = 1;
        v->node3 = 2;
        v->node4 = 3;
        v->lower = lower;
        v->upper = upper;
        ge_aDisgeomDGChiralVol(p.get(), v);
    }
    double volume() const { return ge_computeChiralVolume(p.get()->Coord.elements, 5, 0, 1, 2, 3); }
};

// Exchanging two substituent directions changes the sign of the triple product and keeps its size,
// which takes the volume from -1 to 1, inside [0.5, 2].
TEST(GeOptimize, WrongCentreIsInvertedBySwappingTwoAcyclicBranches)
{
    CentreProblem c("0-1 0-2 0-3 1-4", 0.5, 2.0);
    EXPECT_DOUBLE_EQ(c.volume(), -1.0);
    EXPECT_EQ(ge_repairTrialStructure(c.p.get()), 1);
    EXPECT_NEAR(c.volume(), 1.0, 1e-12);
    // Node 4 moved with its branch: still 1 from node 1, now along y.
    EXPECT_NEAR(ge_gDisgeomCoord(c.p.get(), 5 + 4), 2.0, 1e-12);
    EXPECT_EQ(ge_repairTrialStructure(c.p.get()), 0);  // right now: nothing to do
}

// Nodes 0, 1 and 2 form a ring, leaving node 3 as the only branch that could move. A swap needs
// two, so the repair reports 0 and the volume stays wrong.
TEST(GeOptimize, CentreWithOneAcyclicSubstituentIsLeftAlone)
{
    CentreProblem c("0-1 1-2 2-0 0-3 1-4", 0.5, 2.0);
    EXPECT_EQ(ge_repairTrialStructure(c.p.get()), 0);
    EXPECT_DOUBLE_EQ(c.volume(), -1.0);
}

TEST(GeOptimize, WrongDoubleBondIsTurnedToItsForm)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2:200 2-3");
    zt::Problem p(f.get(), 3);
    ge_cDisgeomCoord(p.get(), 3 * 4);
    // The end atoms lie on opposite sides of the bond, y = 1 and y = -1, a dihedral of 180
    // degrees.
    const double xyz[4][3] = {{-0.5, 1, 0}, {0, 0, 0}, {1.3, 0, 0}, {1.8, -1, 0}};  // trans
    for (int i = 0; i < 4; ++i)
        for (int d = 0; d < 3; ++d) ge_rDisgeomCoord(p.get(), d * 4 + i, xyz[i][d]);
    ge_DGCisTrans* ct = ge_cDGCisTrans();
    ct->a = 0;
    ct->b = 1;
    ct->c = 2;
    ct->d = 3;
    // Kind 1 asks for the cis form: the check rejects 180 degrees and accepts 0.
    ct->kind = 1;
    ge_aDisgeomDGCisTrans(p.get(), ct);
    EXPECT_EQ(ge_tCisTransOK(p.get()), 0);
    EXPECT_EQ(ge_repairTrialStructure(p.get()), 1);
    EXPECT_NEAR(ge_computeDihedral(p.get(), 0, 1, 2, 3), 0.0, 1e-9);
    EXPECT_EQ(ge_tCisTransOK(p.get()), 1);
    // Index 3 is the x of node 3. The double bond lies along x, so a turn about it leaves x
    // unchanged; reflecting or shifting the atom along the bond would not.
    EXPECT_NEAR(ge_gDisgeomCoord(p.get(), 3), 1.8, 1e-12);  // turned about the bond axis
}

// Only a middle atom with exactly two neighbours, both by single bonds, is expected to bend; the
// other cases each break one of these conditions.
TEST(GeOptimize, StraightSingleBondAngleIn2DIsBent)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        bool moves;
    };
    const Case cases[] = {{"C C C", "0-1 1-2", true},
                          {"C C C", "0-1:200 1-2", false},           // a double bond
                          {"C C C C", "0-1 1-2 1-3", false}};        // three neighbours
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        zt::Problem p(f.get(), 2);
        const int n = p.n();
        ge_cDisgeomCoord(p.get(), 3 * n);
        // Nodes 0, 1 and 2 lie on the x axis with node 1 in the middle. The fourth point is used
        // only by the case with three neighbours.
        const double xy[4][2] = {{-1, 0}, {0, 0}, {1, 0}, {0, 1}};
        for (int i = 0; i < n; ++i) {
            ge_rDisgeomCoord(p.get(), i, xy[i][0]);
            ge_rDisgeomCoord(p.get(), n + i, xy[i][1]);
        }
        ge_fixStraightAngles2D(p.get());
        EXPECT_EQ(ge_gDisgeomCoord(p.get(), 1), 0.0) << c.bonds;
        // The middle atom moves 0.1 at right angles to the line, turning 180 degrees into about
        // 168.6. Either side is accepted, hence the absolute value.
        EXPECT_EQ(std::fabs(ge_gDisgeomCoord(p.get(), n + 1)), c.moves ? 0.1 : 0.0) << c.bonds;
    }
}

}  // namespace

