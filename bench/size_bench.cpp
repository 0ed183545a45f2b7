// Conformational analysis across molecule sizes: n-alkanes and alanine peptides of 40
// to 300 heavy atoms with 10 conformers asked, the alkanes either side of 200 carbons
// and a long peptide with 3, and linear ladders of fused six-membered rings. The cost
// exponent over the alkane series is the slope of log(time) against log(carbons).
// Long: run by hand, one core, e.g. --benchmark_filter=BM_ConfSize.
#include <string>

#include "confRun.h"

namespace {

std::string alkane(int carbons) { return std::string(static_cast<size_t>(carbons), 'C'); }

// H-(Ala)n-OH, every centre L: 5 heavy atoms a residue and the closing oxygen.
std::string alaninePeptide(int residues)
{
    std::string s;
    for (int r = 0; r < residues; ++r) s += "N[C@@H](C)C(=O)";
    return s + "O";
}

// `rings` saturated six-membered rings fused edge to edge in a line (4 rings + 2 carbons).
std::string ringLadder(int rings)
{
    auto label = [](int k) {
        const std::string d = std::to_string(k);
        return k < 10 ? d : "%" + d;
    };
    std::string s = "C" + label(1) + "C";
    for (int k = 2; k <= rings; ++k) s += "C" + label(k) + "C";
    s += "CC";
    for (int k = rings; k >= 2; --k) s += "C" + label(k) + "C";
    return s + "C" + label(1);
}

void BM_ConfSizeAlkane(benchmark::State& state)
{
    const int carbons = static_cast<int>(state.range(0));
    state.SetLabel("C" + std::to_string(carbons));
    zb::runConfAnalysis(state, alkane(carbons), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ConfSizeAlkane)
    ->ArgsProduct({{40, 60, 80, 120, 160, 200, 240, 300}, {10}})
    ->Args({195, 3})
    ->Args({200, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ConfSizePeptide(benchmark::State& state)
{
    const int residues = static_cast<int>(state.range(0));
    state.SetLabel("Ala" + std::to_string(residues));
    zb::runConfAnalysis(state, alaninePeptide(residues), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ConfSizePeptide)
    ->ArgsProduct({{8, 12, 16, 24, 32, 40, 60}, {10}})
    ->Args({80, 3})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

void BM_ConfSizeRingLadder(benchmark::State& state)
{
    const int rings = static_cast<int>(state.range(0));
    state.SetLabel(std::to_string(rings) + " rings");
    zb::runConfAnalysis(state, ringLadder(rings), static_cast<int>(state.range(1)));
}
BENCHMARK(BM_ConfSizeRingLadder)->Args({10, 3})->Args({25, 3})->Args({50, 3})->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
