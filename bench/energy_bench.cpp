// Force-field energies: one energy-and-gradient evaluation of the model of a 21-atom
// drug (aspirin), a 68-atom one (imatinib) and a 1001-atom alkane, all hydrogens
// explicit, from a crude distorted placement with every van der Waals pair live;
// one torsion-space evaluation and a full cartesian minimisation of imatinib from
// that placement. The counter allocs is the number of heap allocations per
// evaluation (a counting operator new).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "dmSmilesReader.h"
#include "ep.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

std::atomic<long> allocations{0};

}  // namespace

// The replaced pair allocates with malloc and frees with free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

zt::FragPtr molecule(int which)
{
    zt::FragPtr f;
    if (which == 2) {
        f = zt::alkane(333, true);
    } else {
        const char* smiles = which == 0 ? "CC(=O)Oc1ccccc1C(=O)O"
                                        : "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1";
        ku_str text(smiles);
        short pos = 0;
        const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
        f = zt::FragPtr(dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0));
    }
    zt::crudePlace(f.get(), 11u);
    return f;
}

// One active sub-conformation holding the fragment's geometry, every pair live.
ep_SubConf* loadAlone(ep_Frag* m, db_Frag* f)
{
    ep_SubFrag* s = m->SubFrag.at(0);
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m, s, 0, c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(f->ownGeom(), m, s, c);
    return c;
}

void BM_EnergyAndGradient(benchmark::State& state)
{
    zt::FragPtr f = molecule(static_cast<int>(state.range(0)));
    ep_Frag* m = ep_cFragForSinglePointEnergy(f.get());
    ep_SubConf* c = loadAlone(m, f.get());
    ep_SubFrag* s = c->subFrag;
    m->mode = 2;
    ep_computeFragEnergyAndGradient(m);
    const long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(ep_computeFragEnergyAndGradient(m));
    state.counters["allocs"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["atoms"] = f->nodesSize();
    state.counters["pairs"] = c->LiveVDWPair.count;
    ep_deactivateFragSubConfs(m);
    ep_dkSubFragSubConf(s, c);
    ep_purgeFrag(m);
}
BENCHMARK(BM_EnergyAndGradient)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// One torsion-space evaluation (turning the tree, pairs, torsions, torsion gradient).
void BM_TorsionSpaceEnergyAndGradient(benchmark::State& state)
{
    zt::FragPtr f = molecule(1);
    ep_Frag* m = ep_cFragForMinimizeMovie(f.get());
    ep_SubConf* c = loadAlone(m, f.get());
    ep_SubFrag* s = c->subFrag;
    ep_readFragTor(m);
    const long before = allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(ep_computeFragTorEnergyAndGradient(m));
    state.counters["allocs"] = static_cast<double>(allocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["torsions"] = m->torCount;
    m->mode = 2;
    ep_deactivateFragSubConfs(m);
    ep_dkSubFragSubConf(s, c);
    ep_purgeFrag(m);
}
BENCHMARK(BM_TorsionSpaceEnergyAndGradient)->Unit(benchmark::kMicrosecond);

void BM_MinimizeCartesian(benchmark::State& state)
{
    zt::FragPtr f = molecule(1);
    ep_Frag* m = ep_cFragForMinimizeMovie(f.get());
    db_Geom* start = f->ownGeom();
    int cycles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        db_Geom* g = du_caFragGeom(start, nullptr);
        state.ResumeTiming();
        cycles = 1000;
        double e = 0.0;
        ep_minimizeDBGeomCartesianSpace(m, g, cycles, e);
        benchmark::DoNotOptimize(e);
        state.PauseTiming();
        du_dkFragGeom(f.get(), g);
        state.ResumeTiming();
    }
    state.counters["cycles"] = cycles;
    ep_purgeFrag(m);
}
BENCHMARK(BM_MinimizeCartesian)->Unit(benchmark::kMillisecond);

}  // namespace
