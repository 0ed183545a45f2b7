// Re-placing every hydrogen of a geometry (dm_tidyDBGeomVorns), as conformational
// analysis does for each new conformer: a drug-sized molecule of about 50 atoms and
// a 2,000-atom fragment. The "s_per_atom" counter should stay about the same.
// Clash-scored placement (dm_computeHydrogenPositions) of the drug-sized molecule:
// every candidate site is scored against every atom.
#include <benchmark/benchmark.h>

#include "dmHClash.h"
#include "dmHDirections.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

// A zig-zag polyether chain (C-C-O repeated) with its hydrogens, as close as the
// pattern allows to `target` atoms. The hydrogens start off their ideal places.
zt::FragPtr polyether(int target)
{
    int heavy = 1;
    auto atomsFor = [](int m) {
        int n = m;
        for (int i = 0; i < m; ++i) {
            const bool oxygen = i % 3 == 2 && i != m - 1;
            if (!oxygen) n += 4 - ((i > 0) + (i < m - 1));
        }
        return n;
    };
    while (atomsFor(heavy + 1) <= target) ++heavy;

    zt::FragSpec s;
    for (int i = 0; i < heavy; ++i) {
        s.atom(i % 3 == 2 && i != heavy - 1 ? "O" : "C");
        s.point(125.0 * i, (i % 2) * 85.0, 0.0);
        if (i > 0) s.bond(i - 1, i);
    }
    int next = heavy;
    for (int i = 0; i < heavy; ++i) {
        if (s.atomList[static_cast<size_t>(i)].symbol == "O") continue;
        const int count = 4 - ((i > 0) + (i < heavy - 1));
        for (int k = 0; k < count; ++k) {
            s.atom("H").bond(i, next++);
            s.point(125.0 * i + 20.0 * k, (i % 2) * 85.0 + 40.0, 30.0 + 25.0 * k);
        }
    }
    return s.build();
}

void tidy(benchmark::State& state, int target)
{
    zt::FragPtr f = polyether(target);
    const int atoms = du_sFragAtom(f.get());
    for (auto _ : state) {
        dm_tidyDBGeomVorns(f.geom());
        benchmark::ClobberMemory();
    }
    state.counters["atoms"] = atoms;
    state.counters["s_per_atom"] =
        benchmark::Counter(atoms, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TidyDrugSized(benchmark::State& state) { tidy(state, 50); }
BENCHMARK(BM_TidyDrugSized);

void BM_TidyLargeFragment(benchmark::State& state) { tidy(state, 2000); }
BENCHMARK(BM_TidyLargeFragment);

void BM_ClashPlacementDrugSized(benchmark::State& state)
{
    zt::FragPtr f = polyether(50);
    for (auto _ : state) {
        dm_computeHydrogenPositions(f.geom());
        benchmark::ClobberMemory();
    }
    state.counters["atoms"] = du_sFragAtom(f.get());
}
BENCHMARK(BM_ClashPlacementDrugSized);

}  // namespace
