// Structure checks: distance tolerances by type, dead terms, the chiral sign rule,
// the cis/trans boundary, extra-dimension coordinates and the 2D distance check.
#include <gtest/gtest.h>

#include <cmath>

#include "geCheck.h"
#include "geTestSupport.h"

namespace {

// Two nodes on the x axis at distance `length`, one distance term of bounds [1, 1].
struct PairCheck : zt::EnergyProblem {
    ge_DGDist* term;
    PairCheck(double length, int type, double maxDistError, int targetDim = 3) : zt::EnergyProblem(2, 3)
    {
        ge_DGError* err = ge_cDGError();
        err->maxDistError = maxDistError;
        err->maxDimError = 0.05;
        ge_aDisgeomDGError(dg(), err);
        dg()->DGParam->targetDim = targetDim;
        for (int k = 0; k < 6; ++k) ge_rDisgeomCoord(dg(), k, 0.0);
        ge_rDisgeomCoord(dg(), 1, length);
        term = addDist(0, 1, 1.0, 1.0);
        term->type = type;
    }
};

TEST(GeCheck, DistanceToleranceByType)
{
    struct Case {
        double length;
        int type;
        double maxDistError;
        short ok;
    };
    const Case cases[] = {
        {1.4, 0, 1.0, 1}, {1.41, 0, 1.0, 0}, {0.6, 1, 1.0, 1}, {0.59, 1, 1.0, 0},  // 0.4 for fixed and tight
        {1.29, 0, 0.3, 1}, {1.31, 0, 0.3, 0},                                      // capped by maxDistError
        {1.9, 2, 1.0, 1}, {2.01, 2, 1.0, 0},                                       // loose: maxDistError
    };
    for (const Case& c : cases) {
        PairCheck p(c.length, c.type, c.maxDistError);
        EXPECT_EQ(ge_tDistancesOK(p.dg()), c.ok) << c.length << " type " << c.type;
        EXPECT_NEAR(ge_computeMaxDistError(p.dg()), std::fabs(c.length - 1.0), 1e-12);
    }
}

TEST(GeCheck, DeadTermsOnlyInTheFullCheck)
{
    PairCheck p(3.0, 0, 1.0);
    ge_dDisgeomLiveDGDist(p.dg(), p.term);
    ge_aDisgeomDeadDGDist(p.dg(), p.term);
    EXPECT_EQ(ge_tDistancesOK(p.dg()), 1);
    EXPECT_EQ(ge_tDistancesOK(p.dg(), 1), 0);
    EXPECT_EQ(ge_tNDStructureOK(p.dg(), nullptr, 1), 0);
    ge_makeAllDGDistsLive(p.dg());
}

TEST(GeCheck, TwoDimensionalTryWithBadDistancesFails)
{
    PairCheck p(3.0, 0, 0.5, 2);
    short chiralOK = 0, cisTransOK = 0, distOK = 1, ok2D = 0;
    EXPECT_EQ(ge_tNDStructureOK(p.dg(), chiralOK, cisTransOK, distOK, ok2D, nullptr), 0);
    EXPECT_EQ(distOK, 0);
    EXPECT_EQ(ok2D, 1);
    EXPECT_EQ(chiralOK, 1);
    ge_rDisgeomCoord(p.dg(), 1, 1.0);
    EXPECT_EQ(ge_tNDStructureOK(p.dg(), nullptr), 1);
    // A third coordinate still present beyond the target dimension fails the 2D test.
    p.dg()->DGParam->curDim = 3;
    ge_rDisgeomCoord(p.dg(), 2 * 2 + 0, 0.06);
    EXPECT_DOUBLE_EQ(ge_computeMaxDimError(p.dg()), 0.06);
    EXPECT_EQ(ge_tNDStructureOK(p.dg(), chiralOK, cisTransOK, distOK, ok2D, nullptr), 0);
    EXPECT_EQ(ok2D, 0);
    // After the last stage dropped to 2D the third coordinate is still measured.
    p.dg()->DGParam->curDim = 2;
    EXPECT_DOUBLE_EQ(ge_computeMaxDimError(p.dg()), 0.06);
    EXPECT_EQ(ge_tNDStructureOK(p.dg(), nullptr), 0);
}

TEST(GeCheck, ChiralSignRule)
{
    struct Case {
        double lower, upper, volume;
        short ok;
    };
    const Case cases[] = {{-2, -1, -0.6, 1}, {-2, -1, -0.5, 0}, {1, 2, 0.6, 1}, {1, 2, 0.5, 0}, {-1, 1, 7.0, 1}};
    for (const Case& c : cases) {
        zt::EnergyProblem e(4, 3);
        for (int k = 0; k < 12; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
        // Nodes 1, 2, 3 on the axes from node 0; the z length sets the volume.
        ge_rDisgeomCoord(e.dg(), 0 * 4 + 1, 1.0);
        ge_rDisgeomCoord(e.dg(), 1 * 4 + 2, 1.0);
        ge_rDisgeomCoord(e.dg(), 2 * 4 + 3, c.volume);
        e.addVol(true, 0, 1, 2, 3, c.lower, c.upper);
        ge_DGVol* v = ge_fDisgeomDGChiralVol(e.dg());
        EXPECT_EQ(ge_tChiralVolSignOK(e.dg(), v), c.ok) << c.volume;
        EXPECT_EQ(ge_tChiralVolsOK(e.dg(), nullptr), c.ok) << c.volume;
    }
}

TEST(GeCheck, DihedralSignsAndTheCisTransBoundary)
{
    zt::EnergyProblem e(4, 3);
    for (int k = 0; k < 12; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
    // b at the origin, c on x; a in the xy plane; d rotated by phi about x.
    auto place = [&](double phi) {
        ge_rDisgeomCoord(e.dg(), 0 * 4 + 0, -0.5);
        ge_rDisgeomCoord(e.dg(), 1 * 4 + 0, 1.0);
        ge_rDisgeomCoord(e.dg(), 0 * 4 + 2, 1.0);
        ge_rDisgeomCoord(e.dg(), 0 * 4 + 3, 1.5);
        ge_rDisgeomCoord(e.dg(), 1 * 4 + 3, std::cos(phi));
        ge_rDisgeomCoord(e.dg(), 2 * 4 + 3, std::sin(phi));
    };
    for (double phi : {0.0, 0.7, -0.7, 2.5, -2.5}) {
        place(phi);
        EXPECT_NEAR(std::fabs(ge_computeDihedral(e.dg(), 0, 1, 2, 3)), std::fabs(phi), 1e-12) << phi;
    }
    place(0.7);
    const double plus = ge_computeDihedral(e.dg(), 0, 1, 2, 3);
    place(-0.7);
    EXPECT_NEAR(ge_computeDihedral(e.dg(), 0, 1, 2, 3), -plus, 1e-12);

    ge_DGCisTrans* ct = ge_cDGCisTrans();
    ct->a = 0;
    ct->b = 1;
    ct->c = 2;
    ct->d = 3;
    ct->kind = 2;
    ge_aDisgeomDGCisTrans(e.dg(), ct);
    // Exactly pi/2: d straight along z.
    ge_rDisgeomCoord(e.dg(), 1 * 4 + 3, 0.0);
    ge_rDisgeomCoord(e.dg(), 2 * 4 + 3, 1.0);
    EXPECT_EQ(ge_tCisTransOK(e.dg()), 1);
    place(0.2);
    EXPECT_EQ(ge_tCisTransOK(e.dg()), 0);
    ct->kind = 1;
    EXPECT_EQ(ge_tCisTransOK(e.dg()), 1);
}

}  // namespace
