// Atom typing and parameter search for every term of a 100-atom drug-like molecule
// (five para-phenylene amide units and a morpholine tail, hydrogens explicit), with
// the parameter file named by "forceField.filename". Terms: every bond, angle,
// torsion, out-of-plane term at trigonal centres and van der Waals type. The
// counter time_per_term gives the time per term; BM_ParamsSearch/kinds:N times the
// searches of one kind alone (1 bonds, 2 angles, 4 torsions, 8 out-of-plane, 16 van
// der Waals, 31 all).
#include <benchmark/benchmark.h>

#include <vector>

#include "dmElemProps.h"
#include "dmRingBonds.h"
#include "fixture.h"
#include "pa.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

// Five units -c6h4-C(=O)-NH-CH2-, an H on the first ring, the last CH2 on the
// nitrogen of a morpholine: 100 atoms.
zt::FragPtr buildMolecule()
{
    zt::FragSpec s;
    int n = 0;
    auto add = [&](const char* symbol) {
        s.atom(symbol);
        return n++;
    };
    int prev = -1;
    for (int u = 0; u < 5; ++u) {
        int r[6];
        for (int& x : r) x = add("c");
        for (int i = 0; i < 6; ++i) s.bond(r[i], r[(i + 1) % 6], 150);
        for (int i : {1, 2, 4, 5}) s.bond(r[i], add("H"));
        if (prev < 0)
            s.bond(r[0], add("H"));
        else
            s.bond(prev, r[0]);
        const int c = add("C");
        s.bond(r[3], c);
        s.bond(c, add("O"), 200);
        const int nn = add("N");
        s.bond(c, nn);
        s.bond(nn, add("H"));
        const int ch2 = add("C");
        s.bond(nn, ch2);
        s.bond(ch2, add("H"));
        s.bond(ch2, add("H"));
        prev = ch2;
    }
    // Morpholine: N, C, C, O, C, C.
    int m[6] = {add("N"), add("C"), add("C"), add("O"), add("C"), add("C")};
    for (int i = 0; i < 6; ++i) s.bond(m[i], m[(i + 1) % 6]);
    for (int i : {1, 2, 4, 5}) {
        s.bond(m[i], add("H"));
        s.bond(m[i], add("H"));
    }
    s.bond(prev, m[0]);
    zt::FragPtr f = s.build();
    dm_markFragBondsInCycles(f.get());
    return f;
}

struct Terms {
    std::vector<db_Atom*> atoms;
    std::vector<db_Atom*> bonds;   // pairs
    std::vector<db_Atom*> angles;  // end, centre, end
    std::vector<db_Atom*> diheds;  // a, b, c, d
    std::vector<db_Atom*> oopls;   // centre, three neighbours
};

std::vector<db_Atom*> neighbours(db_Atom* a)
{
    std::vector<db_Atom*> out;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) out.push_back(db_oOtherAtomBond(b, a));
    return out;
}

Terms enumerate(db_Frag* f)
{
    Terms t;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        t.atoms.push_back(a);
        const std::vector<db_Atom*> nb = neighbours(a);
        for (size_t i = 0; i < nb.size(); ++i)
            for (size_t j = i + 1; j < nb.size(); ++j) t.angles.insert(t.angles.end(), {nb[i], a, nb[j]});
        if (nb.size() == 3 && dm_calcCrudeAtomSymmetry(a) == dm_SymD3h)
            t.oopls.insert(t.oopls.end(), {a, nb[0], nb[1], nb[2]});
    }
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
        db_Atom* x = b->atom1();
        db_Atom* y = b->atom2();
        t.bonds.insert(t.bonds.end(), {x, y});
        for (db_Atom* w : neighbours(x)) {
            if (w == y) continue;
            for (db_Atom* z : neighbours(y))
                if (z != x && z != w) t.diheds.insert(t.diheds.end(), {w, x, y, z});
        }
    }
    return t;
}

// The kinds of terms, searched separately by the per-kind benchmarks.
enum TermKind { kindBonds = 1, kindAngles = 2, kindDiheds = 4, kindOopls = 8, kindVdws = 16, kindAll = 31 };

int termCount(const Terms& t, int kinds)
{
    int n = 0;
    if (kinds & kindBonds) n += static_cast<int>(t.bonds.size() / 2);
    if (kinds & kindAngles) n += static_cast<int>(t.angles.size() / 3);
    if (kinds & kindDiheds) n += static_cast<int>(t.diheds.size() / 4);
    if (kinds & kindOopls) n += static_cast<int>(t.oopls.size() / 4);
    if (kinds & kindVdws) n += static_cast<int>(t.atoms.size());
    return n;
}

// Searches every term of the given kinds with the given types (one per atom, by
// node index).
double searchAll(pa_Param* p, const Terms& t, pa_Atom* const* types, int kinds = kindAll)
{
    double sum = 0.0, ref = 0.0, phase = 0.0, r = 0.0, e = 0.0;
    int n = 0;
    ku_VecT<double> c(8);
    auto T = [&](db_Atom* a) { return types[a->index()]; };
    for (size_t i = 0; (kinds & kindBonds) && i < t.bonds.size(); i += 2) {
        db_Atom* a = t.bonds[i];
        db_Atom* b = t.bonds[i + 1];
        pa_searchBondParams(p, a, T(a), p, b, T(b), ref, n, c);
        sum += ref;
    }
    for (size_t i = 0; (kinds & kindAngles) && i < t.angles.size(); i += 3) {
        db_Atom* const* x = &t.angles[i];
        pa_searchAngleParams(p, x[0], T(x[0]), p, x[1], T(x[1]), p, x[2], T(x[2]), ref, n, c);
        sum += ref;
    }
    for (size_t i = 0; (kinds & kindDiheds) && i < t.diheds.size(); i += 4) {
        db_Atom* const* x = &t.diheds[i];
        pa_searchDihedParams(p, x[0], T(x[0]), p, x[1], T(x[1]), p, x[2], T(x[2]), p, x[3], T(x[3]), n, c, phase);
        sum += phase + n;
    }
    for (size_t i = 0; (kinds & kindOopls) && i < t.oopls.size(); i += 4) {
        db_Atom* const* x = &t.oopls[i];
        pa_searchOoplParams(p, x[0], T(x[0]), p, x[1], T(x[1]), p, x[2], T(x[2]), p, x[3], T(x[3]), ref, n, c);
        sum += ref;
    }
    for (size_t i = 0; (kinds & kindVdws) && i < t.atoms.size(); ++i) {
        db_Atom* a = t.atoms[i];
        pa_searchVdwParams(p, a, T(a), r, e);
        sum += r;
    }
    return sum;
}

bool headerReady(benchmark::State& state)
{
    try {
        pa_fPAHeader();
        return true;
    } catch (PROTECTEXCEPTION& e) {
        state.SkipWithError(e.what());
        return false;
    }
}

void report(benchmark::State& state, int terms)
{
    state.SetItemsProcessed(state.iterations() * terms);
    state.counters["terms"] = terms;
    // Time per term (seconds, printed with an SI prefix: 6.1u is 6.1 microseconds).
    state.counters["time_per_term"] = benchmark::Counter(
        static_cast<double>(terms), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Context, typing of every atom, search of every term, release: what building a
// force-field model asks of the parameter code.
void BM_ParamsTypeAndSearchAll(benchmark::State& state)
{
    if (!headerReady(state)) return;
    zt::FragPtr f = buildMolecule();
    const Terms t = enumerate(f.get());
    std::vector<pa_Atom*> types(t.atoms.size(), nullptr);
    for (auto _ : state) {
        pa_Param* p = pa_createParam(f.get());
        for (db_Atom* a : t.atoms) types[a->index()] = pa_cAtom(p, a, 0);
        benchmark::DoNotOptimize(searchAll(p, t, types.data()));
        for (pa_Atom*& ty : types) pa_purgeAtom(ty);
        pa_purgeParam(p);
    }
    report(state, termCount(t, kindAll));
}
BENCHMARK(BM_ParamsTypeAndSearchAll)->Unit(benchmark::kMicrosecond);

// The searches alone, with the atoms typed once; state.range(0) selects the kinds.
void BM_ParamsSearch(benchmark::State& state)
{
    if (!headerReady(state)) return;
    const int kinds = static_cast<int>(state.range(0));
    zt::FragPtr f = buildMolecule();
    const Terms t = enumerate(f.get());
    pa_Param* p = pa_createParam(f.get());
    std::vector<pa_Atom*> types(t.atoms.size(), nullptr);
    for (db_Atom* a : t.atoms) types[a->index()] = pa_cAtom(p, a, 0);
    for (auto _ : state) benchmark::DoNotOptimize(searchAll(p, t, types.data(), kinds));
    for (pa_Atom*& ty : types) pa_purgeAtom(ty);
    pa_purgeParam(p);
    report(state, termCount(t, kinds));
}
BENCHMARK(BM_ParamsSearch)
    ->ArgName("kinds")
    ->Arg(kindAll)
    ->Arg(kindBonds)
    ->Arg(kindAngles)
    ->Arg(kindDiheds)
    ->Arg(kindOopls)
    ->Arg(kindVdws)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
