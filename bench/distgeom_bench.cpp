// Distance-geometry bounds on branched carbon trees of 20, 70 and 300 atoms:
//  - the bounds build (nodes, topological bounds) with one full smoothing pass, which
//    is cubic in the atom count by design;
//  - random metrization with incremental re-smoothing of the smoothed bounds, which
//    revisits only the rows a narrowed pair can reach.
// Embedding of real molecules with hydrogens, bounds already built (paracetamol, 20
// atoms; imatinib, 68; a thirty-residue alanine chain, 303; for the metrization also
// the alkanes C195, C200 and C300, 587 to 902 atoms): one conformer through
// the entry (up to three tries), and its stages one by one: metrization (random
// distances to the metric matrix), eigenvectors, staged optimisation.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dmRingBonds.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "geDriver.h"
#include "geOptimize.h"
#include "geembed.h"
#include "getopol.h"
#include "zym/du/du.h"
#include "zym/fg/fg.h"
#include "zym/kernel/kuEigen.h"

namespace {

// A 3D problem over every atom of the fragment with its bounds built and smoothed.
ge_Disgeom* smoothedProblem(db_Frag* frag)
{
    ge_Disgeom* dg = ge_cDisgeom();
    ge_DGParam* p = ge_cDGParam();
    p->targetDim = 3;
    ge_aDisgeomDGParam(dg, p);
    ge_aDisgeomDBFrag(dg, frag);
    db_ScopedUBit all;
    frag->setNodeBits(all.get(), true);
    ge_makeDGNodes(dg, all.get());
    frag->setNodeBits(all.get(), false);
    const int n = ge_sDisgeomDGNode(dg);
    ge_cDisgeomDistMat(dg, n, n);
    ge_resetDistMat(dg, -1.0);
    ge_setAllBounds(dg);
    ge_smoothBounds(dg);
    return dg;
}

void BM_BoundsBuildAndSmooth(benchmark::State& state)
{
    zt::FragPtr f = zt::bigTree(static_cast<int>(state.range(0)));
    dm_markFragBondsInCycles(f.get());
    for (auto _ : state) {
        ge_Disgeom* dg = smoothedProblem(f.get());
        benchmark::DoNotOptimize(dg->DistMat.data);
        ge_purgeDisgeom(dg);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BoundsBuildAndSmooth)->Arg(20)->Arg(70)->Arg(300)->Unit(benchmark::kMillisecond)->Complexity();

void BM_SmoothingPass(benchmark::State& state)
{
    zt::FragPtr f = zt::bigTree(static_cast<int>(state.range(0)));
    dm_markFragBondsInCycles(f.get());
    ge_Disgeom* dg = smoothedProblem(f.get());
    const int n = ge_sDisgeomDGNode(dg);
    for (auto _ : state) {
        ge_triangleSmooth(n, dg);
        benchmark::DoNotOptimize(dg->DistMat.data);
    }
    ge_purgeDisgeom(dg);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_SmoothingPass)->Arg(20)->Arg(70)->Arg(300)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oNCubed);

double pickInBounds(void* data, double lower, double upper, int, int)
{
    auto* gen = static_cast<std::mt19937*>(data);
    return upper - std::uniform_real_distribution<double>(0.0, 1.0)(*gen) * 0.8 * (upper - lower);
}

void BM_RandomMetrization(benchmark::State& state)
{
    zt::FragPtr f = zt::bigTree(static_cast<int>(state.range(0)));
    dm_markFragBondsInCycles(f.get());
    ge_Disgeom* dg = smoothedProblem(f.get());
    const int n = ge_sDisgeomDGNode(dg);
    ku_MatrixT<double> bounds(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) bounds[i][j] = ge_gDisgeomDistMat(dg, i, j);
    ge_purgeDisgeom(dg);
    std::mt19937 gen(220864);
    for (auto _ : state) {
        state.PauseTiming();
        ku_MatrixT<double> t = bounds;
        state.ResumeTiming();
        fg_pickRandomMetricDistances(&t, pickInBounds, &gen);
        benchmark::DoNotOptimize(t.data());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_RandomMetrization)->Arg(20)->Arg(70)->Arg(300)->Unit(benchmark::kMillisecond)->Complexity();

// ---- embedding ----------------------------------------------------------------------

std::string embedMolecule(int which)
{
    switch (which) {
    case 0: return "CC(=O)Nc1ccc(O)cc1";
    case 1: return "Cc1ccc(cc1Nc1nccc(n1)-c1cccnc1)NC(=O)c1ccc(cc1)CN1CCN(C)CC1";
    case 3: return std::string(195, 'C');
    case 4: return std::string(200, 'C');
    case 5: return std::string(300, 'C');
    default: {
        std::string chain = "NC(C)C(=O)";
        for (int k = 1; k < 30; ++k) chain += "NC(C)C(=O)";
        return chain + "O";
    }
    }
}

// A molecule with hydrogens and its 3D problem over every atom.
struct Embedding {
    zt::FragPtr frag;
    ge_Disgeom* dg = nullptr;
    db_Geom* geom = nullptr;
    explicit Embedding(int which)
    {
        ku_str text(embedMolecule(which).c_str());
        short pos = 0;
        frag = zt::FragPtr(dm_parseSmiles(text, &pos, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch),
                                          nullptr, nullptr, nullptr, 1));
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        dg = ge_buildDisgeom(frag.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        geom = du_caFragGeom(frag.get(), nullptr);
    }
    ~Embedding() { ge_purgeDisgeom(dg); }
    int atoms() const { return frag->nodesSize(); }
};

void BM_EmbedConformer(benchmark::State& state)
{
    Embedding e(static_cast<int>(state.range(0)));
    int seed = 220864, tries = 0, passed = 0;
    for (auto _ : state) {
        int maxTrys = 3;
        short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
        ge_embedDBGeom(e.dg, seed, e.geom, 0, maxTrys, 80.0, 50.0, chiral, cisTrans, dist, ok2D);
        seed += 100;
        tries += maxTrys;
        passed += chiral && cisTrans && dist && ok2D;
    }
    state.counters["atoms"] = e.atoms();
    state.counters["nodes"] = ge_sDisgeomDGNode(e.dg);
    state.counters["tries"] = benchmark::Counter(tries, benchmark::Counter::kAvgIterations);
    state.counters["passed"] = benchmark::Counter(passed, benchmark::Counter::kAvgIterations);
    state.SetComplexityN(e.atoms());
}
BENCHMARK(BM_EmbedConformer)->Arg(0)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond);

// One trial's random distances up to the metric matrix (the steps of the trial
// embedding before the eigenvectors), with the working objects they fill.
struct Metric {
    int n;
    ku_VecT<int> perm;
    ku_MatrixT<double> T;
    ku_VecT<double> centre;
    explicit Metric(ge_Disgeom* dg) : n(ge_sDisgeomDGNode(dg)), perm(n), T(n, n), centre(n)
    {
        ge_embedRand().ku_randSeed(220964);
    }
    void build(ge_Disgeom* dg)
    {
        ge_randomPermutation(n, perm);
        ge_permuteBounds(dg, perm, T);
        ge_fixPeptideBounds(dg, perm, T);
        ge_pickTrialDistances(dg, T);
        const double sum = ge_squareTrialDistances(n, perm, T);
        ge_computeCentreDistances(n, sum, T, centre);
        ge_buildMetricMatrix(n, centre, T);
    }
};

void BM_EmbedStageMetrization(benchmark::State& state)
{
    Embedding e(static_cast<int>(state.range(0)));
    Metric m(e.dg);
    for (auto _ : state) {
        m.build(e.dg);
        benchmark::DoNotOptimize(m.T.data());
    }
    state.counters["atoms"] = e.atoms();
}
BENCHMARK(BM_EmbedStageMetrization)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

void BM_EmbedStageEigenvectors(benchmark::State& state)
{
    Embedding e(static_cast<int>(state.range(0)));
    Metric m(e.dg);
    m.build(e.dg);
    const int k = 3;
    ku_MatrixT<double> V(k, m.n);
    ku_VecT<double> values(k);
    for (auto _ : state) {
        ku_powerMethodForEigenValues(m.T, m.n, k, 1e-4, V, values);
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["atoms"] = e.atoms();
}
BENCHMARK(BM_EmbedStageEigenvectors)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_EmbedStageOptimisation(benchmark::State& state)
{
    Embedding e(static_cast<int>(state.range(0)));
    const int nc = ge_sDisgeomCoord(e.dg);
    ge_embedRand().ku_randSeed(220964);
    ge_embedTrialCoordinates(e.dg, e.geom);
    const std::vector<double> trial(e.dg->Coord.elements, e.dg->Coord.elements + nc);
    for (auto _ : state) {
        state.PauseTiming();
        std::copy(trial.begin(), trial.end(), e.dg->Coord.elements);
        state.ResumeTiming();
        ge_optimizeTrialStructure(e.dg);
        benchmark::DoNotOptimize(e.dg->Coord.elements);
    }
    state.counters["atoms"] = e.atoms();
}
BENCHMARK(BM_EmbedStageOptimisation)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace
