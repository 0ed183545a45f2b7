// Stereochemistry from a geometry: R/S of every centre (dm_setGeomChirality, after
// clearing the conformation's records) and the direction codes of every centre and
// double bond (dm_setBondDirectionFlags):
//  - enalapril (55 atoms with its hydrogens, three stereo centres), per molecule;
//  - chains of halogenated stereo centres from 50 to 5,000 atoms, per atom, with
//    and without the direction codes (the cost per atom of the R/S determination
//    should not grow with the chain).
#include <benchmark/benchmark.h>

#include "dmBondDirections.h"
#include "dmCanon.h"
#include "dmChirality.h"
#include "dmRingBonds.h"
#include "fixture.h"
#include "fixtureStereo.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMsg.h"

namespace {

void prepare(db_Frag* f)
{
    ku_msgSetSink(nullptr, nullptr);
    ku_msgSetLogging(false);
    dm_markFragBondsInCycles(f);
    dm_findStereoCenters(f, 0);
}

void stereoFromGeometry(benchmark::State& state, db_Frag* f, bool directions = true)
{
    db_Geom* g = f->ownGeom();
    for (auto _ : state) {
        dm_clearConfChirality(g);
        dm_setGeomChirality(g);
        if (directions) dm_setBondDirectionFlags(f, g, 0);
        benchmark::ClobberMemory();
    }
    int determined = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) determined += du_gAtomCIPChirality(a, g) != 0;
    state.counters["atoms"] = du_sFragAtom(f);
    state.counters["centres"] = determined;
}

void BM_StereoEnalapril(benchmark::State& state)
{
    zt::FragPtr f = zt::smilesWithGeometry("CCOC(=O)C(CCc1ccccc1)NC(C)C(=O)N1CCCC1C(=O)O");
    prepare(f.get());
    stereoFromGeometry(state, f.get());
}
BENCHMARK(BM_StereoEnalapril);

void halogenChain(benchmark::State& state, bool directions)
{
    zt::FragPtr f = zt::halogenChain(static_cast<int>(state.range(0)));
    prepare(f.get());
    stereoFromGeometry(state, f.get(), directions);
    state.counters["per_atom"] = benchmark::Counter(static_cast<double>(du_sFragAtom(f.get())),
                                                    benchmark::Counter::kIsIterationInvariantRate |
                                                        benchmark::Counter::kInvert);
}

void BM_StereoHalogenChain(benchmark::State& state) { halogenChain(state, true); }
// R/S alone, without the direction codes (whose canonical order is the larger share).
void BM_GeomChiralityHalogenChain(benchmark::State& state) { halogenChain(state, false); }
// 16 to 1,666 carbons: 50 to 5,000 atoms.
BENCHMARK(BM_StereoHalogenChain)->Arg(16)->Arg(53)->Arg(166)->Arg(533)->Arg(1666);
BENCHMARK(BM_GeomChiralityHalogenChain)->Arg(16)->Arg(53)->Arg(166)->Arg(533)->Arg(1666);

}  // namespace
