// Canonical SMILES writing of a few drug-sized molecules with their hydrogens as
// atoms, in molecules per second: caffeine, ibuprofen (one stereo centre),
// testosterone (six stereo centres) and myo-inositol-like cyclohexanehexol with
// six centres whose configurations are only defined once ties are broken.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "../tests/structure/smiles_write/smilesWriteSupport.h"
#include "dmSmiles.h"

namespace {

struct Drug {
    const char* name;
    const char* atoms;
    const char* bonds;
    std::vector<int> centres;
};

const std::vector<Drug>& drugs()
{
    static const std::vector<Drug> list = {
        {"caffeine", "N C O N C C C C O C N C C N",
         "0-1 1-2:200 1-3 3-4 3-5 5-6:200 6-7 7-8:200 7-0 0-9 6-10 10-11 10-12 12-13:200 13-5", {}},
        {"ibuprofen", "C C C C c c c c c c C C C O O",
         "0-1 1-2 1-3 3-4 4-5:150 5-6:150 6-7:150 7-8:150 8-9:150 9-4:150 7-10 10-11 10-12 12-13:200 12-14", {10}},
        {"testosterone", "C C C C C C C C C C C C C C C C C C C O O",
         "0-1 1-2 2-3 3-4:200 4-9 4-5 5-6 6-7 7-8 8-9 7-13 13-12 12-11 11-10 10-8 13-14 14-15 15-16 16-12 12-17 "
         "9-18 2-19:200 16-20",
         {7, 8, 9, 12, 13, 16}},
        {"cyclohexanehexol", "C C C C C C O O O O O O", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 1-7 2-8 3-9 4-10 5-11",
         {0, 1, 2, 3, 4, 5}},
    };
    return list;
}

zt::FragPtr build(const Drug& d)
{
    swt::Mol m(d.atoms, d.bonds);
    for (int x : d.centres) {
        std::vector<int> nb = m.neighbours(x);
        if (nb.size() > 4) nb.resize(4);
        m.centre(x, nb);
    }
    return m.build(5);
}

void BM_CanonSmilesDrug(benchmark::State& state)
{
    const Drug& d = drugs()[static_cast<size_t>(state.range(0))];
    zt::FragPtr f = build(d);
    ku_str text;
    for (auto _ : state) {
        dm_generateCanonSmiles(f.get(), text);
        benchmark::DoNotOptimize(text.c_str());
    }
    state.SetLabel(d.name);
    state.counters["molecules/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanonSmilesDrug)->DenseRange(0, 3);

// The four molecules in turn, as a mixed stream.
void BM_CanonSmilesMixed(benchmark::State& state)
{
    std::vector<zt::FragPtr> frags;
    for (const Drug& d : drugs()) frags.push_back(build(d));
    ku_str text;
    size_t i = 0;
    for (auto _ : state) {
        dm_generateCanonSmiles(frags[i].get(), text);
        benchmark::DoNotOptimize(text.c_str());
        i = (i + 1) % frags.size();
    }
    state.counters["molecules/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CanonSmilesMixed);

}  // namespace
