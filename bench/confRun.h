// Bench support: one conformational analysis of a molecule given as SMILES, from a
// fragment without geometries, with the figures a run is judged by (conformers kept,
// their lowest and mean energy) put on the benchmark's counters.
#ifndef ZYM_BENCH_CONFRUN_H
#define ZYM_BENCH_CONFRUN_H

#include <benchmark/benchmark.h>

#include <string>

#include "epConfAnal.h"
#include "smiles.h"

namespace zb {

// Runs the analysis once per iteration with `wanted` conformers asked; only the analysis
// itself is timed. Energies are reported in kJ/mol.
inline void runConfAnalysis(benchmark::State& state, const std::string& smiles, int wanted)
{
    int kept = 0;
    double lowest = 0.0, sum = 0.0;
    int runs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        zt::FragPtr f = zt::smiles(smiles.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        if (!f) {
            state.SkipWithError("the SMILES reader refused the molecule");
            return;
        }
        ep_ConfAnal* request = ep_buildConfAnal(0.0, wanted);
        state.ResumeTiming();
        int count = wanted;
        ep_confAnalysis(request, count, f.get(), short(0));
        state.PauseTiming();
        kept += count;
        bool first = true;
        double runLowest = 0.0;
        for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) {
            const double e = g->absEnergy() / 1000.0;
            sum += e;
            if (first || e < runLowest) runLowest = e;
            first = false;
        }
        lowest += runLowest;
        ++runs;
        ep_purgeConfAnal(request);
        f.reset();
        state.ResumeTiming();
    }
    state.counters["conformers"] = benchmark::Counter(kept, benchmark::Counter::kAvgIterations);
    state.counters["lowest_kJ"] = runs ? lowest / runs : 0.0;
    state.counters["mean_kJ"] = kept ? sum / kept : 0.0;
    state.counters["per_conformer"] =
        benchmark::Counter(kept, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace zb

#endif
