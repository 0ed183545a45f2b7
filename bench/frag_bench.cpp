// Building and walking a 10,000-atom fragment: atoms, bonds, one geometry; the walk
// visits every atom's bonds and points.
#include <benchmark/benchmark.h>

#include "dmFragQuery.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

constexpr int kAtoms = 10000;

// Builds the fragment through the data-model utilities, as library code does.
db_Frag* buildFragment(int n)
{
    db_Frag* f = db_cFrag();
    db_Elem* carbon = du_getElem(db_ElemC);
    db_Geom* g = du_caFragGeom(f, nullptr);
    f->allocNodes(n);
    f->allocEdges(n);
    db_Atom* prev = nullptr;
    for (int i = 0; i < n; ++i) {
        db_Atom* a = du_addAtom(f, carbon);
        *db_f2ConfNodePoint(g, a) = ku_Point(125.7 * i, (i % 2) * 88.9, 0.0);
        if (prev) du_addBond(f, prev, a);
        // Every tenth atom also gets a branch back to an earlier atom.
        if (i >= 10 && i % 10 == 0) du_addBond(f, db_vNodeAtom(f->node(i - 7)), a);
        prev = a;
    }
    return f;
}

double walk(db_Frag* f, db_Geom* g)
{
    double sum = 0.0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        const ku_Point* p = db_f2ConfNodePoint(g, a);
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            sum += du_calcLength(p, db_f2ConfNodePoint(g, o)) + b->code();
        }
    }
    return sum;
}

void BM_FragBuild(benchmark::State& state)
{
    for (auto _ : state) {
        db_Frag* f = buildFragment(kAtoms);
        benchmark::DoNotOptimize(f);
        du_deleteFrag(f);
    }
    state.SetItemsProcessed(state.iterations() * kAtoms);
}
BENCHMARK(BM_FragBuild);

void BM_FragWalk(benchmark::State& state)
{
    db_Frag* f = buildFragment(kAtoms);
    db_Geom* g = f->ownGeom();
    for (auto _ : state) benchmark::DoNotOptimize(walk(f, g));
    state.SetItemsProcessed(state.iterations() * kAtoms);
    du_deleteFrag(f);
}
BENCHMARK(BM_FragWalk);

// Building and walking a branched tree made by the fixture builder.
void BM_FragFixtureTree(benchmark::State& state)
{
    for (auto _ : state) {
        zt::FragPtr f = zt::bigTree(kAtoms);
        benchmark::DoNotOptimize(walk(f.get(), f.geom()));
    }
    state.SetItemsProcessed(state.iterations() * kAtoms);
}
BENCHMARK(BM_FragFixtureTree);

// A 3,000-atom chain turned into a query: every query atom and bond takes a name
// free among those made before it.
void BM_FragToQuery(benchmark::State& state)
{
    zt::FragPtr f = zt::bigChain(3000);
    for (auto _ : state) {
        db_Query* q = dm_convertFragToQuery(f.get(), nullptr, nullptr, nullptr, nullptr);
        benchmark::DoNotOptimize(q);
        db_Frag* made = q;
        du_deleteFrag(made);
    }
    state.SetItemsProcessed(state.iterations() * 3000);
}
BENCHMARK(BM_FragToQuery)->Unit(benchmark::kMillisecond);

}  // namespace
