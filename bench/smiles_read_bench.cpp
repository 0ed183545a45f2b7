// SMILES reading and canonical writing of the shipped molecule set
// (tests/data/smiles200.smi, or the file named by ZYM_SMILES_SET): every
// molecule read with all hydrogens, then written canonically. The counter
// items_per_second is molecules per second (a line with a salt is one molecule).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "dmSmiles.h"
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

}  // namespace
