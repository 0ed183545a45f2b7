// SMILES reading and canonical writing of the shipped molecule set
// (tests/data/smiles200.smi, or the file named by ZYM_SMILES_SET): every
// molecule read with all hydrogens, then written canonically. The counter
// items_per_second is molecules per second (a line with a salt is one molecule).
//
// Growth with the size of one molecule, 1,000 to 100,000 heavy atoms, for four
// families: a carbon chain, a polyethylene glycol, a polyglycine and a chain of
// cyclohexane rings joined at their para positions. Reading (all hydrogens added)
// goes as far as the reader's longest text; canonical writing and symmetry classes
// work on fragments built through the data model (heavy atoms only). Canonical
// writing of a stereo-marked ring chain (trans-1,4-cyclohexanes joined by
// methylenes, read with its hydrogens) shows the growth of the writer's stereo
// search, up to the reader's longest text.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dmCanon.h"
#include "dmSmiles.h"
#include "fixture.h"
#include "dmSmilesReader.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMsg.h"

namespace {

std::string setPath()
{
    if (const char* path = std::getenv("ZYM_SMILES_SET")) return path;
    std::string here(__FILE__);
    return here.substr(0, here.find_last_of('/')) + "/../tests/data/smiles200.smi";
}

const std::vector<std::string>& molecules()
{
    static const std::vector<std::string> set = [] {
        std::vector<std::string> out;
        std::ifstream in(setPath());
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            out.push_back(line.substr(0, line.find_first_of(" \t\r")));
        }
        return out;
    }();
    return set;
}

// Messages are neither echoed nor kept while a benchmark runs.
class QuietMessages {
public:
    QuietMessages() : sink_(ku_msgGetSink(&context_)), logging_(ku_msgLogging())
    {
        ku_msgSetSink(nullptr, nullptr);
        ku_msgSetLogging(false);
    }
    ~QuietMessages()
    {
        ku_msgSetSink(sink_, context_);
        ku_msgSetLogging(logging_);
    }

private:
    void* context_ = nullptr;
    ku_msgSink sink_;
    bool logging_;
};

// Reads every molecule of the line; each fragment is handed to use() and deleted.
template <class Use>
void readLine(const std::string& smiles, Use use)
{
    ku_str text(smiles);
    short pos = 0;
    while (static_cast<size_t>(pos) < smiles.size()) {
        int count = 0;
        db_Frag* frag = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1);
        if (!frag) break;
        use(frag);
        du_kFrag(frag);
    }
}

void BM_SmilesReadAndWrite(benchmark::State& state)
{
    QuietMessages quiet;
    const std::vector<std::string>& set = molecules();
    ku_str canonical;
    for (auto _ : state) {
        for (const std::string& smiles : set) {
            readLine(smiles, [&canonical](db_Frag* frag) { dm_generateCanonSmiles(frag, canonical); });
            benchmark::DoNotOptimize(canonical.c_str());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_SmilesReadAndWrite)->Unit(benchmark::kMillisecond);

void BM_SmilesRead(benchmark::State& state)
{
    QuietMessages quiet;
    const std::vector<std::string>& set = molecules();
    for (auto _ : state) {
        for (const std::string& smiles : set) readLine(smiles, [](db_Frag* frag) { benchmark::DoNotOptimize(frag); });
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(set.size()));
}
BENCHMARK(BM_SmilesRead)->Unit(benchmark::kMillisecond);

void BM_SmilesCanonicalWrite(benchmark::State& state)
{
    QuietMessages quiet;
    std::vector<db_Frag*> frags;
    for (const std::string& smiles : molecules()) {
        ku_str text(smiles);
        short pos = 0;
        int count = 0;
        if (db_Frag* frag = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1)) frags.push_back(frag);
    }
    ku_str canonical;
    for (auto _ : state) {
        for (db_Frag* frag : frags) {
            dm_generateCanonSmiles(frag, canonical);
            benchmark::DoNotOptimize(canonical.c_str());
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(frags.size()));
    for (db_Frag*& frag : frags) du_kFrag(frag);
}
BENCHMARK(BM_SmilesCanonicalWrite)->Unit(benchmark::kMillisecond);

// --- growth with the size of one molecule -------------------------------------------

enum Family { kChain, kGlycol, kGlycine, kRingChain };

// Heavy atoms of one repeating unit of a family.
int unitAtoms(Family f) { return f == kChain ? 1 : f == kGlycol ? 3 : f == kGlycine ? 4 : 6; }

// The family's molecule of about `atoms` heavy atoms, as SMILES.
std::string familyText(Family f, int atoms)
{
    static const char* const kUnits[] = {"C", "OCC", "NCC(=O)", "C1CCC(CC1)"};
    std::string text;
    for (int u = 0, units = atoms / unitAtoms(f); u < units; ++u) text += kUnits[f];
    return text;
}

// The same molecule built through the data model (no hydrogens).
zt::FragPtr familyFrag(Family f, int atoms)
{
    zt::FragSpec spec;
    const int units = atoms / unitAtoms(f);
    int previous = -1;  // the atom the next unit bonds to
    for (int u = 0; u < units; ++u) {
        const int first = static_cast<int>(spec.atomList.size());
        switch (f) {
        case kChain: spec.atom("C"); break;
        case kGlycol: spec.atom("O").atom("C").atom("C").bond(first, first + 1).bond(first + 1, first + 2); break;
        case kGlycine:
            spec.atom("N").atom("C").atom("C").atom("O");
            spec.bond(first, first + 1).bond(first + 1, first + 2).bond(first + 2, first + 3, 200);
            break;
        case kRingChain:
            for (int i = 0; i < 6; ++i) spec.atom("C");
            for (int i = 0; i < 6; ++i) spec.bond(first + i, first + (i + 1) % 6);
            break;
        }
        if (previous >= 0) spec.bond(previous, first);
        previous = f == kChain || f == kGlycol ? static_cast<int>(spec.atomList.size()) - 1 : first + (f == kGlycine ? 2 : 3);
    }
    return spec.build();
}

void BM_ReadGrowth(benchmark::State& state, Family f)
{
    QuietMessages quiet;
    const std::string smiles = familyText(f, static_cast<int>(state.range(0)));
    if (static_cast<int>(smiles.size()) > dm_SMILES_MAX_LENGTH) {
        state.SkipWithError("longer than the reader takes");
        return;
    }
    for (auto _ : state) {
        ku_str text(smiles);
        short pos = 0;
        int count = 0;
        db_Frag* frag = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1);
        benchmark::DoNotOptimize(frag);
        if (frag) du_kFrag(frag);
    }
}

void BM_CanonicalWriteGrowth(benchmark::State& state, Family f)
{
    QuietMessages quiet;
    zt::FragPtr frag = familyFrag(f, static_cast<int>(state.range(0)));
    ku_str canonical;
    for (auto _ : state) {
        dm_generateCanonSmiles(frag.get(), canonical);
        benchmark::DoNotOptimize(canonical.c_str());
    }
}

void BM_CanonicalWriteStereoRingChain(benchmark::State& state)
{
    QuietMessages quiet;
    std::string smiles = "C";
    for (int u = 0, units = static_cast<int>(state.range(0)) / 7; u < units; ++u) smiles += "[C@H]1CC[C@@H](CC1)C";
    ku_str text(smiles);
    short pos = 0;
    int count = 0;
    zt::FragPtr frag(dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1));
    if (!frag) {
        state.SkipWithError("unreadable");
        return;
    }
    ku_str canonical;
    for (auto _ : state) {
        dm_generateCanonSmiles(frag.get(), canonical);
        benchmark::DoNotOptimize(canonical.c_str());
    }
}

void BM_SymmetryClassesGrowth(benchmark::State& state, Family f)
{
    zt::FragPtr frag = familyFrag(f, static_cast<int>(state.range(0)));
    ku_VecT<int> classes;
    for (auto _ : state) {
        dm_findFragSymmetryGroup(frag.get(), classes);
        benchmark::DoNotOptimize(classes.data());
    }
}

void growthSizes(benchmark::internal::Benchmark* b)
{
    for (int n : {1000, 3000, 10000, 30000, 100000}) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

BENCHMARK_CAPTURE(BM_ReadGrowth, chain, kChain)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_ReadGrowth, glycol, kGlycol)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_ReadGrowth, glycine, kGlycine)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_ReadGrowth, ringChain, kRingChain)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_CanonicalWriteGrowth, chain, kChain)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_CanonicalWriteGrowth, glycol, kGlycol)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_CanonicalWriteGrowth, glycine, kGlycine)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_CanonicalWriteGrowth, ringChain, kRingChain)->Apply(growthSizes);
BENCHMARK(BM_CanonicalWriteStereoRingChain)->Arg(1000)->Arg(3000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_SymmetryClassesGrowth, chain, kChain)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_SymmetryClassesGrowth, glycol, kGlycol)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_SymmetryClassesGrowth, glycine, kGlycine)->Apply(growthSizes);
BENCHMARK_CAPTURE(BM_SymmetryClassesGrowth, ringChain, kRingChain)->Apply(growthSizes);

}  // namespace
