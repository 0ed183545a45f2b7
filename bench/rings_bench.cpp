// Ring perception with aromaticity on growing molecules, reported per atom:
//  - acenes of 1 to 64 linearly fused six-rings, in aromatic form (code 150) and in
//    one Kekule form (restored before every run, so each run decides the rings in
//    several passes);
//  - long chains with a phenyl ring on every fourth carbon;
//  - ring-bond marking alone on the same chains.
#include <benchmark/benchmark.h>

#include <vector>

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

struct Molecule {
    zt::FragPtr frag;
    std::vector<int> kekule;  // bond codes of the Kekule form, by edge index
};

// An acene of n rings: top row t0..t2n, bottom row b0..b2n, rungs t2i-b2i. The
// Kekule form has the double bonds t0=b0, t(2k-1)=t(2k) and b(2k-1)=b(2k).
Molecule acene(int n, bool kekule)
{
    Molecule m;
    m.frag.reset(db_cFrag());
    db_Frag* f = m.frag.get();
    db_Elem* carbon = du_getElem(db_ElemC);
    const int row = 2 * n + 1;
    std::vector<db_Atom*> top, bottom;
    for (int i = 0; i < row; ++i) top.push_back(du_addAtom(f, carbon));
    for (int i = 0; i < row; ++i) bottom.push_back(du_addAtom(f, carbon));
    auto bond = [&](db_Atom* a, db_Atom* b, int code) {
        db_Bond* bd = du_addBond(f, a, b);
        bd->setCode(kekule ? code : 150);
        m.kekule.push_back(bd->code());
    };
    for (int i = 1; i < row; ++i) {
        bond(top[i - 1], top[i], i % 2 == 0 ? 200 : 100);
        bond(bottom[i - 1], bottom[i], i % 2 == 0 ? 200 : 100);
    }
    for (int i = 0; i < row; i += 2) bond(top[i], bottom[i], i == 0 ? 200 : 100);
    if (!kekule)
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) a->setAromatic(1);
    dm_markFragBondsInCycles(f);
    return m;
}

// A chain of 4r carbons with a Kekule phenyl on every fourth carbon.
Molecule pendantChain(int r)
{
    Molecule m;
    m.frag.reset(db_cFrag());
    db_Frag* f = m.frag.get();
    db_Elem* carbon = du_getElem(db_ElemC);
    db_Atom* prev = nullptr;
    for (int i = 0; i < 4 * r; ++i) {
        db_Atom* a = du_addAtom(f, carbon);
        if (prev) du_addBond(f, prev, a);
        prev = a;
        if (i % 4 != 0) continue;
        db_Atom* ring[6];
        for (db_Atom*& c : ring) c = du_addAtom(f, carbon);
        du_addBond(f, a, ring[0]);
        for (int k = 0; k < 6; ++k) du_addBond(f, ring[k], ring[(k + 1) % 6])->setCode(k % 2 == 0 ? 200 : 100);
    }
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) m.kekule.push_back(b->code());
    dm_markFragBondsInCycles(f);
    return m;
}

void restoreCodes(Molecule& m)
{
    for (db_Bond* b = m.frag->firstBond(); b; b = m.frag->nextBond(b))
        b->setCode(m.kekule[static_cast<size_t>(b->index())]);
}

void perceiveLoop(benchmark::State& state, Molecule& m, bool restore)
{
    for (auto _ : state) {
        if (restore) restoreCodes(m);
        dm_Cycle* cycle = dm_findSimpleCycles(m.frag.get());
        benchmark::DoNotOptimize(cycle);
        if (cycle) dm_purgeCycle(cycle);
    }
    state.SetItemsProcessed(state.iterations() * m.frag->nodesSize());
    state.counters["atoms"] = m.frag->nodesSize();
}

void BM_RingsAceneAromatic(benchmark::State& state)
{
    Molecule m = acene(static_cast<int>(state.range(0)), false);
    perceiveLoop(state, m, false);
}

void BM_RingsAceneKekule(benchmark::State& state)
{
    Molecule m = acene(static_cast<int>(state.range(0)), true);
    perceiveLoop(state, m, true);
}

void BM_RingsPendantChain(benchmark::State& state)
{
    Molecule m = pendantChain(static_cast<int>(state.range(0)));
    perceiveLoop(state, m, true);
}

void BM_RingBondMarkingPendantChain(benchmark::State& state)
{
    Molecule m = pendantChain(static_cast<int>(state.range(0)));
    for (auto _ : state) dm_markFragBondsInCycles(m.frag.get());
    state.SetItemsProcessed(state.iterations() * m.frag->nodesSize());
    state.counters["atoms"] = m.frag->nodesSize();
}

}  // namespace

BENCHMARK(BM_RingsAceneAromatic)->RangeMultiplier(2)->Range(1, 64);
BENCHMARK(BM_RingsAceneKekule)->RangeMultiplier(2)->Range(1, 64);
BENCHMARK(BM_RingsPendantChain)->RangeMultiplier(4)->Range(1, 1024);
BENCHMARK(BM_RingBondMarkingPendantChain)->RangeMultiplier(4)->Range(1, 1024);
