// Flexible fitting and dynamic modes on a 49-atom drug (haloperidol, every hydrogen
// an atom) from a minimised start: one flexible fit onto a 4-feature map (four
// heavy atoms held by blobs 60 pm off their places, fitted by weight), and one
// bond rotation by 120 degrees about a chain bond with its torsion-space
// relaxation and refit.
#include <benchmark/benchmark.h>

#include "dmSmilesReader.h"
#include "ep.h"
#include "epDynModes.h"
#include "epFlexFit.h"
#include "epQuery.h"
#include "fixture.h"
#include "query.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

zt::FragPtr drug()
{
    ku_str text("OC1(CCN(CCCC(=O)c2ccc(F)cc2)CC1)c1ccc(Cl)cc1");
    short pos = 0;
    const auto flags = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);
    zt::FragPtr f(dm_parseSmiles(text, &pos, flags, nullptr, nullptr, nullptr, 0));
    zt::crudePlace(f.get(), 7u);
    ep_Frag* m = ep_cFragForMinimizeMovie(f.get());
    double e = 0.0;
    ep_minimizeDBGeom(m, f->ownGeom(), 2000, e);
    ep_purgeFrag(m);
    return f;
}

int heavyNeighbours(db_Atom* a)
{
    int n = 0;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) n += du_tAtomIsHydrogen(db_oOtherAtomBond(b, a)) ? 0 : 1;
    return n;
}

// The first single chain bond with two heavy neighbours at each end.
db_Bond* chainBond(db_Frag* f)
{
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
        if (b->code() == 100 && !db_tBondInRing(b) && heavyNeighbours(b->atom1()) >= 2 && heavyNeighbours(b->atom2()) >= 2)
            return b;
    return nullptr;
}

void BM_FlexibleFitFourFeatures(benchmark::State& state)
{
    zt::FragPtr f = drug();
    zt::QueryPtr qp;
    db_Operator* root = db_cOperator();
    dq_aQueryRootOperator(qp.q, root);
    db_rOperatorType(root, 1);
    db_Map* map = db_cMap(qp.q, f.get());
    db_rMapConf1(map, qp.q->masterGeom());
    db_rMapConf2(map, f->ownGeom());
    // Four heavy atoms spread over the molecule: the hydroxyl O, N, the carbonyl O, Cl.
    int features = 0;
    for (db_Atom* a = f->firstAtom(); a && features < 4; a = f->nextAtom(a)) {
        const int z = a->elem()->atomicNumber();
        if (z != 7 && z != 8 && z != 17) continue;
        db_QAtom* qa = dq_addQAtom(qp.q, root);
        const ku_Point p = *db_f2ConfNodePoint(f->ownGeom(), a) + ku_Point(60, 0, 0);
        *db_f2ConfNodePoint(qp.q->masterGeom(), qa) = p;
        db_aMapNodeMap(map, qa, a);
        db_Blob* blob = dq_addBlob(qp.q, root, qa);
        db_rBlobRadius(blob, 50.0);
        *db_f2ConfNodePoint(qp.q->masterGeom(), blob) = p;
        db_Constraint* c = dq_addOperatorConstraint(root, 0, ku_str("feature"));
        db_aConstraintQObj(c, qa);
        db_aConstraintQObj(c, blob);
        ++features;
    }
    ep_Frag* m = ep_cFragForFlexibleFit(f.get(), nullptr);
    ep_addConstraintsFlex(m, map);
    ep_setFragFlexFitMolEnergyThreshold(m, f->ownGeom(), 20000.0);
    db_Geom* start = f->ownGeom();
    for (auto _ : state) {
        state.PauseTiming();
        db_Geom* g = du_caFragGeom(start, nullptr);
        state.ResumeTiming();
        double E = 0.0;
        ep_minimizeDBGeomFlexibleFit(m, g, E);
        benchmark::DoNotOptimize(E);
        state.PauseTiming();
        du_dkFragGeom(f.get(), g);
        state.ResumeTiming();
    }
    state.counters["atoms"] = f->nodesSize();
    state.counters["features"] = features;
    state.counters["torsionSpace"] = ep_tSubFragTorsionSpaceUseful(m->SubFrag.at(0));
    ep_purgeFrag(m);
    delete map;
}
BENCHMARK(BM_FlexibleFitFourFeatures)->Unit(benchmark::kMillisecond);

void BM_BondRotation(benchmark::State& state)
{
    zt::FragPtr f = drug();
    ep_Frag* m = ep_cFragForDMBondRotation(f.get());
    db_Bond* bond = chainBond(f.get());
    const short built = bond ? ep_buildBondDMConstraints(m, bond, bond->atom1()) : 0;
    for (auto _ : state) {
        double energy = 0.0, undone = 0.0;
        if (built) ep_minimizeDBGeomDMBondRotation(m, f->ownGeom(), 2.0943951023931953, 1.0e6, 0, energy, undone);
        benchmark::DoNotOptimize(energy);
    }
    state.counters["atoms"] = f->nodesSize();
    state.counters["built"] = built;
    ep_purgeFrag(m);
}
BENCHMARK(BM_BondRotation)->Unit(benchmark::kMillisecond);

}  // namespace
