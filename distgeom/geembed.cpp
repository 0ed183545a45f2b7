// Trial embedding: random metrization of the smoothed bounds, then the leading
// eigenvectors of the metric matrix about the centroid.
#include <algorithm>
#include <cmath>
#include <vector>

#include "gePole.h"
#include "geembed.h"
#include "zym/fg/fg.h"
#include "zym/kernel/kuEigen.h"
#include "zym/kernel/kuVar.h"

namespace {

// Turns the smoothed distance bounds of a problem into one set of random starting coordinates.
// ge_embedTrialCoordinates runs the steps in a fixed order on a single n x n matrix T, whose
// content changes on the way: bounds in permuted order, one distance per pair, squared distances
// in node order, then the metric matrix. The permutation links the two orders. Two generators hold
// the random state: one serves the permutation, the distances and the spare coordinates, the other
// the amide choices, and it is reseeded from a counter in each trial.
int peptideSeedCounter = 220864;

// Anchors of the partial metrization of large problems (see ge_fullMetrizationNodes).
constexpr int metrizationAnchors = 4;

// Cis ratios of the three amide kinds, read from the settings on first use.
const double* cisRatios()
{
    // Indexed by the amide kind, so the order must follow that enumeration. Filled once per
    // process: a setting changed after the first call has no effect here.
    static const double ratios[3] = {
        ku_varGetFloat(ku_varGet("confAnalysis.best.cisPeptideRatio")),
        ku_varGetFloat(ku_varGet("confAnalysis.best.cisPeptideRatio.proline")),
        ku_varGetFloat(ku_varGet("confAnalysis.best.cisPeptideRatio.nAlkylated")),
    };
    return ratios;
}

// Fixes the permuted pair (p, q) at d before the random distances: propagated through the
// whole matrix in problems that are metrized in full, only through the triangles on the
// pair in larger ones (as the partial metrization does).
void fixTrialPair(ku_MatrixT<double>& T, int p, int q, double d)
{
    if (T.rows() <= ge_fullMetrizationNodes)
        fg_triangleSmoothBoundsIncremental(&T, p, q, d, d);
    else
        fg_narrowPairBounds(&T, p, q, d, d);
}

// Upper bound (above the diagonal) and lower bound of the permuted pair of nodes a, b.
void permutedPair(const ku_VecT<int>& perm, int a, int b, int& p, int& q)
{
    // The smaller position goes to p, so T(p, q) is the upper and T(q, p) the lower bound
    // whichever node comes first: positions 5 and 2 give T(2, 5) and T(5, 2).
    p = std::min(perm.get(a), perm.get(b));
    q = std::max(perm.get(a), perm.get(b));
}

}  // namespace

ku_rand& ge_embedRand()
{
    static ku_rand gen;
    return gen;
}

// A sequence of its own: amide draws take nothing from the embedding generator and do not shift
// its later numbers.
ku_rand& ge_peptideRand()
{
    static ku_rand gen;
    return gen;
}

void ge_rPeptideSeedCounter(int seed) { peptideSeedCounter = seed; }
int ge_gPeptideSeedCounter() { return peptideSeedCounter; }

void ge_randomPermutation(int n, ku_VecT<int>& perm)
{
    ku_VecT<int> list(n);
    for (int i = 0; i < n; ++i) list.set(i, i);
    perm.setSize(n);
    ku_rand& gen = ge_embedRand();
    for (int m = n - 1; m >= 0; --m) {
        // The last open slot is refused while others remain, so for n > 1 no node keeps its own
        // number. With n = 3 and r = 0 each time, nodes 0, 1, 2 get positions 2, 0, 1.
        int r = gen.ku_randRange(0, m);
        while (r == m && m > 0) r = gen.ku_randRange(0, m);
        perm.at(list.get(r)) = m;
        // The last open entry fills the slot just used, which keeps the unplaced nodes in 0 .. m -
        // 1 for the next round.
        list.at(r) = list.get(m);
    }
}

void ge_permuteBounds(ge_Disgeom* dg, const ku_VecT<int>& perm, ku_MatrixT<double>& T)
{
    const int n = ge_sDisgeomDGNode(dg);
    for (int i = 0; i < n; ++i) {
        T.at(i, i) = 0.0;
        for (int j = i + 1; j < n; ++j) {
            int p, q;
            permutedPair(perm, i, j, p, q);
            T.at(p, q) = dg->ConstrainedDistMat.at(i, j);
            T.at(q, p) = dg->ConstrainedDistMat.at(j, i);
        }
    }
}

int ge_choosePeptideCis(int kind)
{
    if (kind < dm_PeptideNH || kind > dm_PeptideNAlkylated) return 0;
    const double ratio = cisRatios()[kind];
    return ge_peptideRand().ku_randDbl() <= ratio ? 1 : 0;
}

void ge_fixPeptideBounds(ge_Disgeom* dg, const ku_VecT<int>& perm, ku_MatrixT<double>& T)
{
    // Reseeding here makes the amide draws of a trial depend only on the counter and the list
    // order, so setting the counter back repeats them.
    ge_peptideRand().ku_randSeed(peptideSeedCounter);
    ++peptideSeedCounter;
    for (ge_PeptideConstraint* pc = ge_fDisgeomPeptideConstraint(dg); pc; pc = ge_nPeptideConstraint(pc)) {
        const int cis = ge_choosePeptideCis(static_cast<int>(ge_gPeptideConstraintKind(pc)));
        pc->drawnCis = static_cast<short>(cis);
        for (ge_PeptideDistConstraint* pd = ge_fPeptideConstraintPeptideDistConstraint(pc); pd;
             pd = ge_nPeptideDistConstraint(pd)) {
            const int a = ge_gPeptideDistConstraintNode1(pd), b = ge_gPeptideDistConstraintNode2(pd);
            int p, q;
            permutedPair(perm, a, b, p, q);
            // A distance flagged for the drawn form goes to its upper bound, any other to its
            // lower one. The bounds come from T, so they already reflect the pairs fixed before.
            const double d = ge_gPeptideDistConstraintCis(pd) == cis ? T.at(p, q) : T.at(q, p);
            fixTrialPair(T, p, q, d);
            ge_DGDist* dist = ge_f2DGNodeDGNodeDGDist(ge_iDisgeomDGNode(dg, std::min(a, b)),
                                                      ge_iDisgeomDGNode(dg, std::max(a, b)));
            GE_ASSERT(dist);
            // Equal limits make the error function hold the pair at the drawn distance too;
            // changing T alone would affect only the embedding.
            dist->lower2 = dist->upper2 = d * d;
        }
    }
}

void ge_fixPoleDistances(ge_Disgeom* dg, db_Geom* geom, const ku_VecT<int>& perm, ku_MatrixT<double>& T)
{
    ge_Pole* pole = ge_fDisgeomPole(dg);
    GE_ASSERT(pole && geom);
    ge_Conf* conf = ge_buildConf(dg, pole, geom);
    ku_rand& gen = ge_embedRand();
    const double offset = ge_gDGParamOffset(dg->DGParam);
    std::vector<ge_PoleDist*> list;
    for (int k = 0; k < ge_sPolePoleDist(pole); ++k) list.push_back(ge_iPolePoleDist(pole, k));
    // The pole distances in random order, each drawn inside its current bounds and
    // then fixed, so the later draws see its effect on the bounds.
    for (int last = static_cast<int>(list.size()) - 1; last >= 0; --last) {
        const int r = gen.ku_randRange(0, last);
        ge_PoleDist* pd = list[static_cast<size_t>(r)];
        list[static_cast<size_t>(r)] = list[static_cast<size_t>(last)];
        int p = 0, q = 0;
        permutedPair(perm, pd->node1, pd->node2, p, q);
        const double lower = T.at(q, p), upper = T.at(p, q);
        // The offset keeps draws off the lower end: with bounds 2 and 4, offset 0.2 and a draw of
        // 0.5, d = 4 - 0.5 x 0.8 x 2 = 3.2.
        const double d = upper - gen.ku_randDbl() * (1.0 - offset) * (upper - lower);
        // Without a conformer the distance is still fixed in T, just not recorded.
        if (conf) {
            conf->PoleEmbedDist.at(pd->position) = d;
            pd->ConfEmbedDist.at(conf->position) = d;
        }
        fixTrialPair(T, p, q, d);
    }
}

double ge_pickDistanceInBounds(void* data, double lower, double upper, int, int)
{
    const ge_Disgeom* dg = static_cast<const ge_Disgeom*>(data);
    const double offset = ge_gDGParamOffset(dg->DGParam);
    return upper - ge_embedRand().ku_randDbl() * (1.0 - offset) * (upper - lower);
}

void ge_pickTrialDistances(ge_Disgeom* dg, ku_MatrixT<double>& T)
{
    if (T.rows() <= ge_fullMetrizationNodes)
        fg_pickRandomMetricDistances(&T, ge_pickDistanceInBounds, dg);
    else
        fg_pickRandomPartialMetricDistances(&T, metrizationAnchors, ge_pickDistanceInBounds, dg);
}

double ge_squareTrialDistances(int n, const ku_VecT<int>& perm, ku_MatrixT<double>& T)
{
    // Reads only above the diagonal (permuted order) and writes only below it (node order).
    double sum = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            int p, q;
            permutedPair(perm, i, j, p, q);
            const double d = T.at(p, q);
            // Writing below the diagonal leaves the distances still to be read intact, so no
            // second matrix is needed; the upper half is overwritten only in the later pass.
            T.at(j, i) = d * d;
            sum += d * d;
        }
    for (int i = 0; i < n; ++i) {
        T.at(i, i) = 0.0;
        for (int j = i + 1; j < n; ++j) T.at(i, j) = T.at(j, i);
    }
    return sum;
}

void ge_computeCentreDistances(int n, double sum, const ku_MatrixT<double>& T, ku_VecT<double>& centre)
{
    centre.setSize(n);
    const double n2 = static_cast<double>(n) * n;
    for (int i = 0; i < n; ++i) {
        double row = 0.0;
        for (int j = 0; j < n; ++j) row += T.get(i, j);
        // Squared distance of node i from the centroid; sum counts each pair once. Two nodes 2
        // apart give 4 / 2 - 4 / 4 = 1. Random distances need not fit any real point set, so the
        // difference can be negative, hence the absolute value.
        centre.at(i) = std::fabs(row / n - sum / n2);
    }
}

void ge_buildMetricMatrix(int n, const ku_VecT<double>& centre, ku_MatrixT<double>& T)
{
    for (int i = 0; i < n; ++i) {
        T.at(i, i) = centre.get(i);
        // The cosine rule gives the dot product of the two vectors from the centroid: for two
        // nodes 2 apart, (1 + 1 - 4) / 2 = -1.
        for (int j = i + 1; j < n; ++j) T.at(i, j) = T.at(j, i) = (centre.get(i) + centre.get(j) - T.at(i, j)) / 2.0;
    }
}

void ge_coordinatesFromEigenvectors(ge_Disgeom* dg, int k, const ku_MatrixT<double>& V, const ku_VecT<double>& values)
{
    const int n = ge_sDisgeomDGNode(dg);
    const int embedDim = ge_gDGParamEmbedDim(dg->DGParam);
    GE_ASSERT(dg->Coord.elements && dg->Coord.dim >= embedDim * n);
    double* x = dg->Coord.elements;
    for (int e = 0; e < k && e < embedDim; ++e) {
        // A negative eigenvalue has no real coordinate, so its whole dimension collapses to 0.
        const double s = values.get(e) >= 0.0 ? std::sqrt(values.get(e)) : 0.0;
        for (int i = 0; i < n; ++i) x[e * n + i] = s * V.get(e, i);
    }
    ku_rand& gen = ge_embedRand();
    // Dimensions without an eigenvector get small random values. If all nodes were at 0 there, the
    // distance gradient along that dimension would be 0 and could not move them out of it.
    for (int e = k; e < embedDim; ++e)
        for (int i = 0; i < n; ++i) x[e * n + i] = gen.ku_randDbl() * 10.0 / 100.0;
}

void ge_embedTrialCoordinates(ge_Disgeom* dg, db_Geom* geom)
{
    GE_ASSERT(dg && dg->DGParam);
    const int n = ge_sDisgeomDGNode(dg);
    GE_ASSERT(n >= 1 && dg->ConstrainedDistMat.rows >= n && dg->ConstrainedDistMat.cols >= n);
    GE_ASSERT(dg->Coord.elements && dg->Coord.dim >= ge_gDGParamEmbedDim(dg->DGParam) * n);
    // An n x n matrix has at most n eigenvectors, so small problems ask for fewer.
    const int k = std::min(ge_gDGParamNEigen(dg->DGParam), n);
    ku_VecT<int> perm(n);
    ku_MatrixT<double> T(n, n);
    ku_VecT<double> centre(n);
    ku_MatrixT<double> V(std::max(k, 1), n);
    ku_VecT<double> values(std::max(k, 1));

    ge_randomPermutation(n, perm);
    ge_permuteBounds(dg, perm, T);
    // Amide and pole distances must be fixed before the general draw, so that the random distances
    // are picked inside the bounds these leave.
    ge_fixPeptideBounds(dg, perm, T);
    if (ge_fDisgeomPole(dg)) ge_fixPoleDistances(dg, geom, perm, T);
    ge_pickTrialDistances(dg, T);
    const double sum = ge_squareTrialDistances(n, perm, T);
    ge_computeCentreDistances(n, sum, T, centre);
    ge_buildMetricMatrix(n, centre, T);
    if (k > 0) ku_powerMethodForEigenValues(T, n, k, 1e-4, V, values);
    ge_coordinatesFromEigenvectors(dg, k, V, values);
}
