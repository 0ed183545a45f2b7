// Distance-geometry bounds on branched carbon trees of 20, 70 and 300 atoms:
//  - the bounds build (nodes, topological bounds) with one full smoothing pass, which
//    is cubic in the atom count by design;
//  - random metrization with incremental re-smoothing of the smoothed bounds, which
//    revisits only the rows a narrowed pair can reach.
#include <benchmark/benchmark.h>

#include <random>

#include "dmRingBonds.h"
#include "fixture.h"
#include "getopol.h"
#include "zym/fg/fg.h"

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

}  // namespace
