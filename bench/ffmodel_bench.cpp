// Building the force-field model of a molecule (typing, parameter search, bonded
// terms, van der Waals pair list, torsion tree) and taking it apart, for a 21-atom
// drug (aspirin), a 68-atom one (imatinib) and a 1001-atom alkane, all hydrogens
// explicit. BM_ModelBuild is the whole factory; BM_PairList rebuilds only the pair
// list of a built model (quadratic by definition, one van der Waals search per
// pair); BM_Tree rebuilds only the torsion tree. The counter per_atom is the time
// per atom.
#include <benchmark/benchmark.h>

#include "dmSmilesReader.h"
#include "ep.h"
#include "fixture.h"

namespace {

zt::FragPtr molecule(int which)
{
    if (which == 2) return zt::alkane(333, true);
    const char* smiles = which == 0 ? "CC(=O)Oc1ccccc1C(=O)O"
                                    : "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1";
    ku_str text(smiles);
    short pos = 0;
    const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
    return zt::FragPtr(dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0));
}

void setCounters(benchmark::State& state, db_Frag* f)
{
    state.counters["atoms"] = f->nodesSize();
    state.counters["per_atom"] = benchmark::Counter(static_cast<double>(state.iterations()) * f->nodesSize(),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_ModelBuild(benchmark::State& state)
{
    zt::FragPtr f = molecule(static_cast<int>(state.range(0)));
    ep_Frag* warm = ep_cFragForFastAnalysis(f.get());  // reads the parameter file once
    ep_purgeFrag(warm);
    for (auto _ : state) {
        ep_Frag* m = ep_cFragForFastAnalysis(f.get());
        benchmark::DoNotOptimize(m);
        ep_purgeFrag(m);
    }
    setCounters(state, f.get());
}
BENCHMARK(BM_ModelBuild)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

// Rebuilds one part of a built model in the timed loop.
template <class Rebuild>
void rebuildPart(benchmark::State& state, Rebuild rebuild)
{
    zt::FragPtr f = molecule(static_cast<int>(state.range(0)));
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    ep_Frag* m = ep_cFragForFastAnalysis(f.get(), all.get());
    ep_SubFrag* s = m->SubFrag.at(0);
    for (auto _ : state) rebuild(s, f.get(), all.get());
    setCounters(state, f.get());
    ep_purgeFrag(m);
}

void BM_PairList(benchmark::State& state)
{
    rebuildPart(state, [](ep_SubFrag* s, db_Frag* f, db_UBit atoms) {
        ep_purgeSubFragVDWPairNBTerm(s);
        ep_buildSubFragVDWPairs(s, f, atoms);
    });
}
BENCHMARK(BM_PairList)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

void BM_Tree(benchmark::State& state)
{
    rebuildPart(state, [](ep_SubFrag* s, db_Frag* f, db_UBit atoms) {
        ep_purgeSubFragRotTorsion(s);
        ep_caSubFragRootRotTorsion(s, f, atoms);
    });
}
BENCHMARK(BM_Tree)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
