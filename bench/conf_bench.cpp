// Comparing conformations, as conformer filtering does for every new conformer:
// RMS after superposition and RMS of displacement spreads between two geometries
// of a 50-atom molecule (heavy atoms and hydrogens), and the rigid-path test over
// every atom pair of it.
#include <benchmark/benchmark.h>

#include "dmconf.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

constexpr int kCarbons = 16;  // C16H34: 50 atoms

struct TwoConfs {
    zt::FragPtr frag = zt::alkane(kCarbons, true);
    db_Geom* a = nullptr;
    db_Geom* b = nullptr;
    TwoConfs()
    {
        a = du_caFragGeom(frag.get(), nullptr);
        dm_randomizeConf(a, 1, -500.0, 500.0);
        b = du_caFragGeom(a, a);
        dm_perturbConf(b, 2, 30.0);
    }
};

void BM_ConfRmsCoord(benchmark::State& state)
{
    TwoConfs t;
    for (auto _ : state) benchmark::DoNotOptimize(dm_computeDBConfRMSCoord(t.a, t.b, 0));
    state.SetItemsProcessed(state.iterations() * t.frag->nodesSize());
}
BENCHMARK(BM_ConfRmsCoord);

void BM_ConfRmsCoordHeavy(benchmark::State& state)
{
    TwoConfs t;
    for (auto _ : state) benchmark::DoNotOptimize(dm_computeDBConfRMSCoord(t.a, t.b, 1));
    state.SetItemsProcessed(state.iterations() * t.frag->nodesSize());
}
BENCHMARK(BM_ConfRmsCoordHeavy);

void BM_ConfRmsDistance(benchmark::State& state)
{
    TwoConfs t;
    for (auto _ : state) benchmark::DoNotOptimize(dm_computeDBConfRMSDistance(t.a, t.b, 0));
    state.SetItemsProcessed(state.iterations() * t.frag->nodesSize());
}
BENCHMARK(BM_ConfRmsDistance);

void BM_ConfRigidPathAllPairs(benchmark::State& state)
{
    zt::FragPtr f = zt::alkane(kCarbons, true);
    const int n = f->nodesSize();
    for (auto _ : state) {
        int rigid = 0;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) rigid += dm_tRigidShortestPathBetweenDBAtoms(f.atom(i), f.atom(j));
        benchmark::DoNotOptimize(rigid);
    }
    state.SetItemsProcessed(state.iterations() * n * (n - 1) / 2);
}
BENCHMARK(BM_ConfRigidPathAllPairs);

}  // namespace
