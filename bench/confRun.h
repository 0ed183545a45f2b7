// Bench support: conformational analyses of molecules given as SMILES, each from a
// fragment without geometries, with the figures a run is judged by put on the
// benchmark's counters: conformers kept, attempts made (embeddings minimised and
// tested), their lowest and mean energy, the time per conformer and per attempt.
#ifndef ZYM_BENCH_CONFRUN_H
#define ZYM_BENCH_CONFRUN_H

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "epCallBack.h"
#include "epConfAnal.h"
#include "smiles.h"

namespace zb {

// Counts the attempts of a run: the analysis hands it every minimised geometry.
class AttemptCounter : public ep_CallBack {
public:
    int attempts = 0;
    short callBackFuncBestAnalysis(db_Geom*) override
    {
        ++attempts;
        return 0;
    }
};

// What the runs of one benchmark added up to.
struct ConfTotals {
    int kept = 0;
    int runs = 0;
    double lowest = 0.0, sum = 0.0;  // kJ/mol
    AttemptCounter counter;
};

// One analysis with `wanted` conformers asked; only the analysis itself is timed.
// False when the SMILES reader refused the molecule (the benchmark is then skipped).
inline bool timedRun(benchmark::State& state, const std::string& smiles, int wanted, ConfTotals& totals)
{
    state.PauseTiming();
    zt::FragPtr f = zt::smiles(smiles.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    if (!f) {
        state.SkipWithError("the SMILES reader refused the molecule");
        return false;
    }
    ep_ConfAnal* request = ep_buildConfAnal(0.0, wanted);
    state.ResumeTiming();
    int count = wanted;
    ep_confAnalysis(request, count, f.get(), &totals.counter, short(0));
    state.PauseTiming();
    totals.kept += count;
    bool first = true;
    double runLowest = 0.0;
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) {
        const double e = g->absEnergy() / 1000.0;
        totals.sum += e;
        if (first || e < runLowest) runLowest = e;
        first = false;
    }
    totals.lowest += runLowest;
    ++totals.runs;
    ep_purgeConfAnal(request);
    f.reset();
    state.ResumeTiming();
    return true;
}

inline void report(benchmark::State& state, const ConfTotals& totals)
{
    using benchmark::Counter;
    state.counters["conformers"] = Counter(totals.kept, Counter::kAvgIterations);
    state.counters["attempts"] = Counter(totals.counter.attempts, Counter::kAvgIterations);
    state.counters["lowest_kJ"] = totals.runs ? totals.lowest / totals.runs : 0.0;
    state.counters["mean_kJ"] = totals.kept ? totals.sum / totals.kept : 0.0;
    state.counters["per_conformer"] = Counter(totals.kept, Counter::kIsRate | Counter::kInvert);
    state.counters["per_attempt"] = Counter(totals.counter.attempts, Counter::kIsRate | Counter::kInvert);
}

// Runs the analysis of each molecule once per iteration and reports the totals.
inline void runConfAnalyses(benchmark::State& state, const std::vector<std::string>& smiles, int wanted)
{
    ConfTotals totals;
    for (auto _ : state)
        for (const std::string& s : smiles)
            if (!timedRun(state, s, wanted, totals)) return;
    report(state, totals);
}

inline void runConfAnalysis(benchmark::State& state, const std::string& smiles, int wanted)
{
    runConfAnalyses(state, {smiles}, wanted);
}

}  // namespace zb

#endif
