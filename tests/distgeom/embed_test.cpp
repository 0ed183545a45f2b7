// Trial embedding: exact bounds reproduce their distances, the seeds make a try
// repeatable, and the amide counter and eigenvalue edge cases.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "geTestSupport.h"
#include "geembed.h"

namespace {

// A bent, twisted 4-atom chain in internal units.
const double chain[4][3] = {{0.0, 0.0, 0.0}, {0.0154, 0.0, 0.0}, {0.0205, 0.0145, 0.0}, {0.0360, 0.0160, 0.0120}};

double pairDistance(const double* a, const double* b)
{
    return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

// A chain problem with exact bounds (lower = upper = the chain's distances).
struct ExactChain {
    // The order of the two members matters: `p` is built from `frag.get()`, so the fragment has to
    // be constructed first, and it is destroyed only after the problem that was made from it.
    zt::FragPtr frag = zt::alkane(4);
    zt::Problem p{frag.get(), 3};

    ExactChain(int embedDim, int nEigen)
    {
        ge_DGParam* param = p.get()->DGParam;
        param->embedDim = embedDim;
        param->nEigen = nEigen;
        param->offset = 0.2;
        for (int i = 0; i < 4; ++i)
            for (int j = i + 1; j < 4; ++j) {
                // Lower and upper bound get the same number, so no pair has any slack: nodes 0 and
                // 1, for example, can only be 0.0154 apart.
                const double d = pairDistance(chain[i], chain[j]);
                p.set(i, j, d, d);
            }
        ge_copyBoundsToConstrained(p.get());
        // The array holds one block of four values per dimension, so an `embedDim` of 4 makes 16
        // coordinates, and the fourth dimension starts at index 12.
        ge_cDisgeomCoord(p.get(), embedDim * 4);
    }
    double coordDistance(int i, int j, int dims) const
    {
        // Summing over `dims` blocks gives the distance in the leading dimensions only; coordinate
        // `d` of node `i` sits at `d * 4 + i`.
        double s = 0.0;
        for (int d = 0; d < dims; ++d) {
            const double t = ge_gDisgeomCoord(p.get(), d * 4 + i) - ge_gDisgeomCoord(p.get(), d * 4 + j);
            s += t * t;
        }
        return std::sqrt(s);
    }
    std::vector<double> coords() const
    {
        return std::vector<double>(p.get()->Coord.elements, p.get()->Coord.elements + p.get()->Coord.dim);
    }
};

TEST(GeEmbed, ExactBoundsOfAFourAtomChainAreReproducedIn3D)
{
    // Exact distances fix the shape but not its place, orientation or handedness, so the check
    // compares pair distances and not the coordinates themselves.
    ExactChain c(3, 3);
    ge_embedRand().ku_randSeed(7);
    ge_embedTrialCoordinates(c.p.get(), nullptr);
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            EXPECT_NEAR(c.coordDistance(i, j, 3), pairDistance(chain[i], chain[j]), 1e-7) << i << "-" << j;
}

TEST(GeEmbed, SameSeedsGiveBitIdenticalCoordinatesAndTheAmideCounterAdvances)
{
    ExactChain c(4, 3);
    zt::FragPtr frag = zt::alkane(6);
    zt::Problem loose(frag.get(), 3);
    loose.get()->DGParam->nEigen = 4;
    loose.get()->DGParam->offset = 0.2;
    // The bounds grow with the separation along the chain and leave a factor of two between them:
    // nodes 1 and 4 may be 0.03 to 0.06 apart. That room is what lets different seeds give
    // different coordinates.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) loose.set(i, j, 0.01 * (j - i), 0.02 * (j - i));
    ge_copyBoundsToConstrained(loose.get());
    ge_cDisgeomCoord(loose.get(), 4 * 6);
    auto run = [&](int seed) {
        // Both the amide counter and the embedding generator are put back before each try, so a
        // run depends on `seed` alone and not on the runs before it.
        ge_rPeptideSeedCounter(220864);
        ge_embedRand().ku_randSeed(seed);
        ge_embedTrialCoordinates(loose.get(), nullptr);
        return std::vector<double>(loose.get()->Coord.elements, loose.get()->Coord.elements + 24);
    };
    const std::vector<double> first = run(5);
    EXPECT_EQ(ge_gPeptideSeedCounter(), 220865);  // no amide in the problem, still one step
    EXPECT_EQ(run(5), first);
    EXPECT_NE(run(6), first);
    // This try skips the reset in `run`. The last `run(6)` left the counter at 220865, so one more
    // step gives 220866.
    ge_embedTrialCoordinates(loose.get(), nullptr);
    EXPECT_EQ(ge_gPeptideSeedCounter(), 220866);
    for (double v : first) EXPECT_TRUE(std::isfinite(v));
}

TEST(GeEmbed, UnknownAmideKindIsTransWithoutADraw)
{
    ge_peptideRand().ku_randSeed(3);
    // The copy keeps the generator's state from before the two calls. Had either call drawn a
    // number, the next values of the two generators would come from different places in the
    // sequence.
    ku_rand copy = ge_peptideRand();
    EXPECT_EQ(ge_choosePeptideCis(3), 0);
    EXPECT_EQ(ge_choosePeptideCis(-1), 0);
    EXPECT_EQ(ge_peptideRand().ku_randU64(), copy.ku_randU64());
}

TEST(GeEmbed, NegativeEigenvalueZeroesItsDimension)
{
    ExactChain c(3, 3);
    // With every entry at 0.5 each coordinate depends on its eigenvalue alone: the first dimension
    // becomes sqrt(4) * 0.5 = 1.0, while -1 and 0 must both give exact zeros and no NaN from the
    // root.
    ku_MatrixT<double> V(3, 4);
    V.fill(0.5);
    ku_VecT<double> values(3);
    values.set(0, 4.0);
    values.set(1, -1.0);
    values.set(2, 0.0);
    ge_coordinatesFromEigenvectors(c.p.get(), 3, V, values);
    for (int i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(ge_gDisgeomCoord(c.p.get(), i), 1.0);
        EXPECT_EQ(ge_gDisgeomCoord(c.p.get(), 4 + i), 0.0);
        EXPECT_EQ(ge_gDisgeomCoord(c.p.get(), 8 + i), 0.0);
    }
}

TEST(GeEmbed, DimensionsBeyondTheEigenvectorsAreSmallRandomValues)
{
    ExactChain c(4, 9);  // nEigen above n: only n eigenvectors, the rest random
    ge_embedRand().ku_randSeed(11);
    ge_embedTrialCoordinates(c.p.get(), nullptr);
    // Four exact points have a metric matrix of rank 3: the fourth eigenvalue is ~0.
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(ge_gDisgeomCoord(c.p.get(), 12 + i), 0.0, 1e-6);
    // Here three eigenvectors serve four dimensions, so indices 12 to 15 have none behind them and
    // must hold fill values from 0 up to, but not including, 0.1.
    ExactChain d(4, 3);
    ge_embedTrialCoordinates(d.p.get(), nullptr);
    for (int i = 0; i < 4; ++i) {
        const double v = ge_gDisgeomCoord(d.p.get(), 12 + i);
        EXPECT_GE(v, 0.0);
        EXPECT_LT(v, 0.1);
    }
}

TEST(GeEmbed, PermutationIsAPermutation)
{
    for (int n : {1, 2, 7}) {
        ku_VecT<int> perm(n);
        ge_randomPermutation(n, perm);
        std::vector<int> seen(n, 0);
        // An index outside 0 to n - 1 makes `at` throw, and a repeated index leaves another one
        // with a count of 0, so the counts of 1 below prove a permutation.
        for (int i = 0; i < n; ++i) ++seen.at(perm.get(i));
        for (int i = 0; i < n; ++i) EXPECT_EQ(seen[i], 1) << n;
    }
}

}  // namespace
