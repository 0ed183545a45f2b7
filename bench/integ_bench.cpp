// Fragment validity on a drug-sized molecule and on alkanes from 50 to 5,000
// atoms (hydrogens included), where the cost per atom must stay flat.
#include <benchmark/benchmark.h>

#include "dminteg.h"
#include "fixture.h"
#include "smiles.h"
#include "zym/du/du.h"

namespace {

// Imatinib with its hydrogens: 68 atoms.
void BM_FragIsValidDrug(benchmark::State& state)
{
    zt::FragPtr f = zt::smiles("Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(n1)-c1cccnc1");
    if (!f || dm_FragIsValid(f.get()) != 1) {
        state.SkipWithError("imatinib is not read as a valid fragment");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(dm_FragIsValid(f.get()));
    state.counters["atoms"] = du_sFragAtom(f.get());
    state.SetItemsProcessed(state.iterations() * du_sFragAtom(f.get()));
}
BENCHMARK(BM_FragIsValidDrug);

// An alkane of about state.range(0) atoms; items are atoms, so items per second
// stays level when the cost per atom is flat.
void BM_FragIsValidAlkane(benchmark::State& state)
{
    const int carbons = static_cast<int>((state.range(0) - 2) / 3);
    zt::FragPtr f = zt::alkane(carbons, true);
    const int atoms = du_sFragAtom(f.get());
    for (auto _ : state) benchmark::DoNotOptimize(dm_FragIsValid(f.get()));
    state.counters["atoms"] = atoms;
    state.SetItemsProcessed(state.iterations() * atoms);
}
BENCHMARK(BM_FragIsValidAlkane)->Arg(50)->Arg(500)->Arg(5000);

}  // namespace
