// Conformational analysis, the library's main job: 10 and 50 conformers asked of
// each of eight molecules of growing size and flexibility, from a fragment without
// geometries, and of the drug-like molecules of tests/data/drugs.txt together.
// Reports the time of the run and, as counters, the conformers kept, the attempts
// made (embeddings minimised and tested), the time per conformer and per attempt.
#include <benchmark/benchmark.h>

#include <string>

// The drug table of the tests, found beside this file's folder.
namespace {
std::string benchDataDir()
{
    const std::string here = __FILE__;
    return here.substr(0, here.rfind("/bench/")) + "/tests/data";
}
}  // namespace
#define ZYM_TEST_DATA_DIR benchDataDir()
#include "drugs.h"
#include "epCallBack.h"
#include "epConfAnal.h"
#include "smiles.h"

namespace {

struct Molecule {
    const char* name;
    const char* smiles;
};

const Molecule molecules[] = {
    {"cyclohexanol", "OC1CCCCC1"},
    {"decane", "CCCCCCCCCC"},
    {"menthol", "CC(C)C1CCC(C)CC1O"},
    {"ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"},
    {"diazepam", "CN1C(=O)CN=C(c2ccccc2)c2cc(Cl)ccc21"},
    {"oseltamivir", "CCOC(=O)C1=CC(OC(CC)CC)C(NC(C)=O)C(N)C1"},
    {"imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1"},
    {"atorvastatin", "CC(C)c1c(C(=O)Nc2ccccc2)c(-c2ccccc2)c(-c2ccc(F)cc2)n1CCC(O)CC(O)CC(=O)O"},
};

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

// One timed run on a new fragment of the molecule; answers the count kept.
int timedRun(benchmark::State& state, const char* smiles, int wanted, AttemptCounter& counter)
{
    state.PauseTiming();
    zt::FragPtr f = zt::smiles(smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    ep_ConfAnal* request = ep_buildConfAnal(0.0, wanted);
    state.ResumeTiming();
    int count = wanted;
    ep_confAnalysis(request, count, f.get(), &counter, short(0));
    state.PauseTiming();
    ep_purgeConfAnal(request);
    f.reset();
    state.ResumeTiming();
    return count;
}

void report(benchmark::State& state, int kept, const AttemptCounter& counter)
{
    state.counters["conformers"] = benchmark::Counter(kept, benchmark::Counter::kAvgIterations);
    state.counters["attempts"] = benchmark::Counter(counter.attempts, benchmark::Counter::kAvgIterations);
    state.counters["per_conformer"] =
        benchmark::Counter(kept, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["per_attempt"] =
        benchmark::Counter(counter.attempts, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ConfAnalysis(benchmark::State& state)
{
    const Molecule& m = molecules[state.range(0)];
    const int wanted = static_cast<int>(state.range(1));
    state.SetLabel(m.name);
    int kept = 0;
    AttemptCounter counter;
    for (auto _ : state) kept += timedRun(state, m.smiles, wanted, counter);
    report(state, kept, counter);
}
BENCHMARK(BM_ConfAnalysis)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {10, 50}})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

// The drug-like set: the ratio of the times at 50 and at 10 is the cost of many
// conformers.
void BM_ConfAnalysisDrugs(benchmark::State& state)
{
    const int wanted = static_cast<int>(state.range(0));
    const std::vector<zt::Drug> drugs = zt::drugTable();
    state.SetLabel(std::to_string(drugs.size()) + " drug-like molecules");
    int kept = 0;
    AttemptCounter counter;
    for (auto _ : state)
        for (const zt::Drug& d : drugs) kept += timedRun(state, d.smiles.c_str(), wanted, counter);
    report(state, kept, counter);
}
BENCHMARK(BM_ConfAnalysisDrugs)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
