// Conformational analysis, the library's main job: 10 and 50 conformers asked of
// each of eight molecules of growing size and flexibility, from a fragment without
// geometries, and of the drug-like molecules of tests/data/drugs.txt together.
// Reports the time of the run and, as counters, the figures of bench/confRun.h.
#include <string>
#include <vector>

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
#include "confRun.h"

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

void BM_ConfAnalysis(benchmark::State& state)
{
    const Molecule& m = molecules[state.range(0)];
    const int wanted = static_cast<int>(state.range(1));
    state.SetLabel(m.name);
    zb::runConfAnalysis(state, m.smiles, wanted);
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
    std::vector<std::string> smiles;
    for (const zt::Drug& d : drugs) smiles.push_back(d.smiles);
    zb::runConfAnalyses(state, smiles, wanted);
}
BENCHMARK(BM_ConfAnalysisDrugs)->Arg(10)->Arg(50)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
