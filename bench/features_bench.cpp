// Feature mapping on a drug-like chain with a 3D geometry (phenylacetamide units,
// 17 atoms each with their hydrogens) of about 50, 500 and 5,000 atoms: acceptor
// and donor points, hydrophobes, and the accessible-surface hydrophobicity alone
// (38 grid points per heavy atom). The "s_per_atom" counter should stay about the
// same as the chain grows: the surface pass looks for neighbours in boxes.
#include <benchmark/benchmark.h>

#include <string>

#include "dmRingBonds.h"
#include "fixtureStereo.h"
#include "fxAcpDnr.h"
#include "fxHydrophobe.h"
#include "fxhydrophobicity.h"

namespace {

zt::FragPtr drugChain(int atoms)
{
    const int units = atoms / 17 > 0 ? atoms / 17 : 1;
    std::string smiles = "C";
    for (int i = 0; i < units; ++i) smiles += "C(c1ccccc1)C(=O)N";
    smiles += "C";
    zt::FragPtr f = zt::smilesWithGeometry(smiles);
    dm_markFragBondsInCycles(f.get());
    return f;
}

void perAtom(benchmark::State& state, const zt::FragPtr& f)
{
    state.counters["atoms"] = f->nodesSize();
    state.counters["s_per_atom"] =
        benchmark::Counter(static_cast<double>(f->nodesSize()), benchmark::Counter::kIsIterationInvariantRate |
                                                                     benchmark::Counter::kInvert);
}

void BM_AcceptorDonorPoints(benchmark::State& state)
{
    zt::FragPtr f = drugChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (bool donor : {false, true}) {
            fx_AcpDnrCursor* c = donor ? fx_cDonorCursor(f.get()) : fx_cAcceptorCursor(f.get());
            fx_setAcpDnrCursor(f.geom(), c, 6);
            benchmark::DoNotOptimize(fx_firstAcpDnrCursorHit(c));
            fx_killAcpDnrCursor(c);
        }
    }
    perAtom(state, f);
}
BENCHMARK(BM_AcceptorDonorPoints)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_Hydrophobes(benchmark::State& state)
{
    zt::FragPtr f = drugChain(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        fx_HphobeCursor* c = fx_cHphobeCursor(f.get(), nullptr);
        fx_setHphobeCursor(f.geom(), c);
        benchmark::DoNotOptimize(fx_firstHphobeCursorHit(c));
        fx_killHphobeCursor(c);
    }
    perAtom(state, f);
}
BENCHMARK(BM_Hydrophobes)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_SurfaceHydrophobicity(benchmark::State& state)
{
    zt::FragPtr f = drugChain(static_cast<int>(state.range(0)));
    fx_FltArray* values = fx_cFltArray();
    fx_cFltArrayelem(values, f->nodesSize());
    for (auto _ : state) {
        fx_Geomvol* volume = fx_buildGeomvol(f.geom());
        fx_calcAtomHydrophobicity(f.get(), f.geom(), volume, fx_gDefaultGrid(), values, 0);
        fx_purgeGeomvol(volume);
    }
    fx_kFltArrayelem(values);
    fx_kFltArray(values);
    perAtom(state, f);
}
BENCHMARK(BM_SurfaceHydrophobicity)->Arg(50)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace
