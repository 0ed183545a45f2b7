// The entries of distance-geometry embedding: building a problem from a fragment,
// embedding into geometries, the bounds levels and their handlers, the conversions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <string>
#include <vector>

#include "geCheck.h"
#include "geOptimize.h"
#include "dmElemProps.h"
#include "gePole.h"
#include "geTestSupport.h"
#include "gedriver.h"
#include "geembed.h"
#include "messages.h"
#include "smiles.h"
#include "stops.h"

namespace {

struct Flags {
    short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
    bool all() const { return chiral && cisTrans && dist && ok2D; }
};

Flags embed(ge_Disgeom* dg, db_Geom* geom, int seed, int& maxTrys)
{
    Flags f;
    ge_embedDBGeom(dg, seed, geom, 0, maxTrys, 80.0, 50.0, f.chiral, f.cisTrans, f.dist, f.ok2D);
    return f;
}

// A problem over every atom, owned.
struct Built {
    ge_Disgeom* dg;
    explicit Built(db_Frag* frag, int dim = 3, short makePole = 0)
    {
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        dg = ge_buildDisgeom(frag, all.get(), makePole, 80.0, 50.0, dim, db_NO_UBIT);
    }
    ~Built()
    {
        if (dg) ge_purgeDisgeom(dg);
    }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
};

double distance(const db_Geom* g, db_Atom* a, db_Atom* b)
{
    const ku_Point* p = db_f2ConfNodePoint(g, a);
    const ku_Point* q = db_f2ConfNodePoint(g, b);
    return std::sqrt((p->x - q->x) * (p->x - q->x) + (p->y - q->y) * (p->y - q->y) + (p->z - q->z) * (p->z - q->z));
}

// The hydrogens the ring geometry of their atom fixes are left out.
TEST(GeDriver, RemovableHydrogens)
{
    struct Case {
        const char* smiles;
        const char* what;
        int removed;  // hydrogens left out
    };
    const Case cases[] = {
        {"c1ccccc1", "aromatic C-H", 6},
        {"c1cc[nH]c1", "aromatic C-H and N-H", 5},
        {"C1CCCCC1", "CH2 of a ring", 0},
        {"C1CCNCC1", "N-H of a saturated ring", 0},
        {"C1CCC2CCCCC2C1", "ring-fusion C-H (centres unmarked)", 2},
        {"Cc1ccccc1", "methyl on benzene", 5},
        {"C", "methane", 0},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) a->setStereoFlags(0);
        int removed = 0;
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) removed += ge_tRemovableHydrogen(a);
        EXPECT_EQ(removed, c.removed) << c.what;
    }
    // A lone hydrogen goes; one on a stereo centre stays.
    zt::FragPtr h = zt::makeFrag("H");
    EXPECT_EQ(ge_tRemovableHydrogen(h.atom(0)), 1);
    zt::FragPtr decalin = zt::smiles("C1CCC2CCCCC2C1", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    for (db_Atom* a = decalin->firstAtom(); a; a = decalin->nextAtom(a))
        if (!du_tAtomIsHydrogen(a)) a->setStereoFlags(db_StereoCenter);
    int removed = 0;
    for (db_Atom* a = decalin->firstAtom(); a; a = decalin->nextAtom(a)) removed += ge_tRemovableHydrogen(a);
    EXPECT_EQ(removed, 0);
}

TEST(GeDriver, BuildSelectsNodesAndLoadsTheStageTables)
{
    zt::FragPtr f = zt::smiles("Cc1ccccc1", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    db_ScopedUBit all, nodes;
    f->setNodeBits(all.get(), true);
    ge_Disgeom* dg = ge_buildDisgeom(f.get(), all.get(), 0, 80.0, 50.0, 3, nodes.get());
    ASSERT_TRUE(dg);
    // The caller's node bit is left on exactly the atoms that became nodes.
    int marked = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        EXPECT_EQ(a->isBitSet(nodes.get()), ge_nodeIndex(dg, a) >= 0);
        marked += a->isBitSet(nodes.get());
    }
    const int n = ge_sDisgeomDGNode(dg);
    EXPECT_EQ(marked, n);
    EXPECT_EQ(n, 7 + 3);
    const ge_DGParam* p = dg->DGParam;
    EXPECT_EQ(p->embedDim, 4);
    EXPECT_EQ(p->nEigen, 3);
    EXPECT_EQ(p->nStages, 3);
    EXPECT_EQ(p->offset, 0.2);
    EXPECT_EQ(p->Cycles.at(2), 256);
    EXPECT_EQ(p->DimFlag.at(0), 0);
    EXPECT_EQ(dg->DGWeight->Vol.at(1), 5.0);
    EXPECT_EQ(dg->DGWeight->dimWeightGrowth, 1.25);
    EXPECT_DOUBLE_EQ(dg->DGError->maxDistError, 0.8);
    EXPECT_DOUBLE_EQ(dg->DGError->maxDimError, 0.5);
    EXPECT_EQ(ge_sDisgeomCoord(dg), 4 * n);
    // No operation reads a Hessian: none is allocated.
    EXPECT_EQ(dg->Hess.data, nullptr);
    EXPECT_EQ(ge_retrieveDisgeomPole(dg), nullptr);
    EXPECT_EQ(ge_getDisgeomOffset(dg), 0.2);
    ge_updateDisgeomOffset(dg, 0.3);
    EXPECT_EQ(ge_getDisgeomOffset(dg), 0.3);
    EXPECT_EQ(ge_loadDBGeomsIntoGEPole(dg), 0);
    ge_purgeDisgeom(dg);

    Built flat(f.get(), 2);
    ASSERT_TRUE(flat.dg);
    EXPECT_EQ(flat.dg->DGParam->embedDim, 3);
    EXPECT_EQ(flat.dg->DGParam->nStages, 2);
    EXPECT_EQ(flat.dg->DGParam->offset, 0.7);
    EXPECT_EQ(flat.dg->DGParam->DeltaF.at(1), 1e-5);
    EXPECT_EQ(flat.dg->DGWeight->dimWeightStart, 0.5);
    EXPECT_EQ(ge_sDisgeomDGChiralVol(flat.dg), 0);
}

TEST(GeDriver, BuildRefusals)
{
    zt::FragPtr f = zt::alkane(4, true);
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    const double nan = std::nan("");
    struct Case {
        db_Frag* frag;
        double dist, dim;
        int targetDim;
        const char* text;
    };
    const Case cases[] = {{nullptr, 80, 50, 3, "ge: nil dbFrag passed!"},
                          {f.get(), 0, 50, 3, "ge: maxDistError <= 0.0!"},
                          {f.get(), nan, 50, 3, "ge: maxDistError <= 0.0!"},
                          {f.get(), 80, -1, 3, "ge: maxDimError <= 0.0!"},
                          {f.get(), 80, 50, 4, "ge_loadDGParameters: bad dimensionality"}};
    for (const Case& c : cases)
        EXPECT_EQ(zt::stopText([&] { ge_buildDisgeom(c.frag, all.get(), 0, c.dist, c.dim, c.targetDim, db_NO_UBIT); }),
                  c.text);
    // No atom selected: no problem, silently.
    db_ScopedUBit none;
    f->setNodeBits(none.get(), false);
    EXPECT_EQ(ge_buildDisgeom(f.get(), none.get(), 0, 80.0, 50.0, 3, db_NO_UBIT), nullptr);
    // An atom with seven bonds cannot be handled.
    zt::FragPtr big = zt::makeFrag("I F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7");
    big->setNodeBits(all.get(), true);
    zt::MessageRecorder messages;
    EXPECT_EQ(ge_buildDisgeom(big.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT), nullptr);
    EXPECT_EQ(messages.count("geInfUnknownSymmetries"), 1);
    EXPECT_EQ(ge_disgeomCanIMapSymmetries(big.get()), 0);
    EXPECT_EQ(ge_disgeomCanIMapSymmetries(f.get()), 1);
}

// Bounds that no level can smooth: a 1-3 measure far beyond two bond lengths.
TEST(GeDriver, UnsmoothableBoundsGiveNullAfterTheFatalMessageAndLeaveNoHandler)
{
    zt::FragPtr f = zt::alkane(3);
    du_addMeasure(f.get(), f.atom(0), f.atom(2), 600.0);
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    zt::MessageRecorder messages;
    const int depth = ku_sysErrors().depth();
    EXPECT_EQ(ge_buildDisgeom(f.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT), nullptr);
    EXPECT_EQ(messages.count("geInfFatalBoundsError"), 1);
    EXPECT_EQ(ku_sysErrors().depth(), depth);
    // A later error is not swallowed by a handler left behind.
    EXPECT_EQ(zt::stopText([] { ku_errFail("later"); }), "later");
    EXPECT_EQ(ku_sysErrors().depth(), depth);
}

TEST(GeDriver, EmbedRefusals)
{
    zt::FragPtr f = zt::alkane(4, true);
    Built b(f.get());
    ASSERT_TRUE(b.dg);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::FragPtr other = zt::alkane(5, true);
    db_Geom* wrong = du_caFragGeom(other.get(), nullptr);
    struct Case {
        db_Geom* geom;
        int maxTrys;
        double dist, dim;
        const char* text;
    };
    const Case cases[] = {{nullptr, 3, 80, 50, "ge: nil dbGeom passed!"},
                          {g, 0, 80, 50, "ge: maxTrys <= 0!"},
                          {g, 3, -1, 50, "ge: maxDistError <= 0.0!"},
                          {g, 3, 80, 0, "ge: maxDimError <= 0.0!"},
                          {wrong, 3, 80, 50, "ge: owning frag sizes differ!"}};
    for (const Case& c : cases) {
        int maxTrys = c.maxTrys;
        short a = 0, b2 = 0, d = 0, o = 0;
        EXPECT_EQ(zt::stopText([&] { ge_embedDBGeom(b.dg, 1, c.geom, 0, maxTrys, c.dist, c.dim, a, b2, d, o); }),
                  c.text);
    }
}

// A problem that outlives its fragment refuses to embed, with a text, before it
// reads anything of the fragment; it is still purged cleanly afterwards.
TEST(GeDriver, AProblemWhoseFragmentWasDeletedRefusesToEmbed)
{
    zt::FragPtr f = zt::alkane(4, true);
    Built b(f.get());
    ASSERT_TRUE(b.dg);
    zt::FragPtr other = zt::alkane(4, true);
    db_Geom* g = du_caFragGeom(other.get(), nullptr);
    f.reset();
    int maxTrys = 3;
    EXPECT_EQ(zt::stopText([&] { embed(b.dg, g, 1, maxTrys); }),
              "ge_embedDBGeom: the fragment of the distance-geometry problem was deleted");
    // A problem purged first leaves its fragment nothing to tell.
    {
        Built c(other.get());
        ASSERT_TRUE(c.dg);
        EXPECT_EQ(other->watchesSize(), 1);
    }
    EXPECT_EQ(other->watchesSize(), 0);
}

// Each try seeds the embedding generator with 100 more than the one before, starting
// at seed + 100; a try that never passes leaves maxTrys as it was.
TEST(GeDriver, TriesAreSeededInStepsOfAHundred)
{
    zt::FragPtr f = zt::alkane(5, true);
    Built b(f.get());
    ASSERT_TRUE(b.dg);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    ge_rPeptideSeedCounter(5000);
    int maxTrys = 2;
    short c = 0, ct = 0, d = 0, o = 0;
    // Every distance term narrowed to its bounds' middle, with a distance limit that
    // nothing then meets: both tries fail.
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(b.dg); t; t = ge_nDisgeomLiveDGDist(b.dg, t)) {
        const double mid = 0.5 * (std::sqrt(t->lower2) + std::sqrt(t->upper2));
        t->lower2 = t->upper2 = mid * mid;
    }
    ge_embedDBGeom(b.dg, 220864, g, 7, maxTrys, 1e-9, 50.0, c, ct, d, o);
    EXPECT_EQ(maxTrys, 2);
    EXPECT_EQ(d, 0);
    EXPECT_EQ(ge_gDisgeomGeomNo(b.dg), 7);
    EXPECT_EQ(ge_gPeptideSeedCounter(), 5002);
    const int nc = ge_sDisgeomCoord(b.dg);
    const std::vector<double> embedded(b.dg->Coord.elements, b.dg->Coord.elements + nc);
    // The second try again by hand.
    ge_rPeptideSeedCounter(5001);
    ge_embedRand().ku_randSeed(221064);
    db_Geom* h = du_caFragGeom(f.get(), nullptr);
    ge_embedTrialCoordinates(b.dg, h);
    ge_writeDisgeomToDBGeom(b.dg, h);
    if (ge_tMirrorTrial(b.dg, h)) ge_mirrorTrial(b.dg, h);
    ge_optimizeTrialStructure(b.dg);
    // Equal up to the summation order of the distance terms, which the first try left
    // in another order.
    for (int k = 0; k < nc; ++k) EXPECT_NEAR(b.dg->Coord.at(k), embedded[static_cast<size_t>(k)], 1e-9) << k;
    // The geometry holds the coordinates of the last try, in geometry units.
    const int n = ge_sDisgeomDGNode(b.dg);
    const ku_Point* p = db_f2ConfNodePoint(g, ge_iDisgeomDGNode(b.dg, 1)->DBNode);
    EXPECT_DOUBLE_EQ(p->x, 100.0 * embedded[1]);
    EXPECT_DOUBLE_EQ(p->z, 100.0 * embedded[2 * n + 1]);
}

// With a tight limit some tries pass and some fail: a call whose first try fails and
// whose second passes reports two tries.
TEST(GeDriver, MaxTrysBecomesTheNumberOfTriesUsed)
{
    zt::FragPtr f = zt::alkane(5, true);
    Built b(f.get());
    ASSERT_TRUE(b.dg);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    const double tight = 0.3;
    auto passes = [&](int seed) {
        int one = 1;
        short c = 0, ct = 0, d = 0, o = 0;
        ge_embedDBGeom(b.dg, seed, g, 0, one, tight, 50.0, c, ct, d, o);
        return c && ct && d && o;
    };
    int found = -1;
    for (int s = 0; s < 40 * 100 && found < 0; s += 100)
        if (!passes(s) && passes(s + 100)) found = s;
    ASSERT_GE(found, 0) << "no seed whose first try fails and second passes";
    int maxTrys = 3;
    short c = 0, ct = 0, d = 0, o = 0;
    ge_embedDBGeom(b.dg, found, g, 0, maxTrys, tight, 50.0, c, ct, d, o);
    EXPECT_EQ(maxTrys, 2);
    EXPECT_TRUE(c && ct && d && o);
}

// A trial is mirrored when more than half of its chiral centres (the first volume of
// each run with one centre) have the wrong sign; exactly half is not.
TEST(GeDriver, MirrorTestCountsCentres)
{
    const int n = 5;
    zt::EnergyProblem e(n, 4);
    const double pts[n][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (int k = 0; k < ge_sDisgeomCoord(e.dg()); ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
    for (int i = 0; i < n; ++i)
        for (int d = 0; d < 3; ++d) ge_rDisgeomCoord(e.dg(), d * n + i, pts[i][d]);
    e.addVol(true, 0, 1, 2, 3, 0.5, 1.0);  // V = +1: right
    e.addVol(true, 1, 0, 2, 3, 0.5, 1.0);  // V = -1: wrong
    EXPECT_EQ(ge_tMirrorTrial(e.dg(), nullptr), 0);
    e.addVol(true, 2, 1, 0, 4, 0.5, 1.0);  // V = +1, but not the first of its run
    e.addVol(true, 2, 0, 1, 4, 0.5, 1.0);  // V = -1: wrong
    EXPECT_EQ(ge_tMirrorTrial(e.dg(), nullptr), 1);
    ge_mirrorTrial(e.dg(), nullptr);
    EXPECT_EQ(ge_gDisgeomCoord(e.dg(), 1), -1.0);
    EXPECT_EQ(ge_gDisgeomCoord(e.dg(), n + 2), 1.0);
    EXPECT_EQ(ge_tMirrorTrial(e.dg(), nullptr), 0);
}

TEST(GeDriver, SmallFragmentsSkipTheProblem)
{
    zt::FragPtr f = zt::ethanol();
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    ge_rPeptideSeedCounter(777);
    int nRequired = 4;
    ge_2DToNDConversion(f.get(), all.get(), 0, 3, 220864, 80.0, 50.0, nRequired);
    EXPECT_EQ(nRequired, 1);
    EXPECT_EQ(f->confsSize(), 1);
    // No trial embedding ran.
    EXPECT_EQ(ge_gPeptideSeedCounter(), 777);
    db_Geom* g = f->firstGeom();
    EXPECT_NEAR(distance(g, f.atom(0), f.atom(1)), 154.0, 20.0);
}

TEST(GeDriver, ConversionAddsSortedGeometriesAtTheHead)
{
    zt::FragPtr f = zt::alkane(6, true);
    db_Geom* old = du_caFragGeom(f.get(), nullptr);
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    int nRequired = 3;
    ge_2DToNDConversion(f.get(), all.get(), 1, 3, 220864, 80.0, 50.0, nRequired);
    EXPECT_EQ(nRequired, 3);
    ASSERT_EQ(f->confsSize(), 4);
    EXPECT_EQ(f->lastConf(), old);
    // Best first: the largest distance violation grows along the list.
    Built b(f.get());
    std::vector<double> scores;
    for (db_Geom* g = f->firstGeom(); g != old; g = f->nextGeom(g)) {
        ge_writeDBGeomToDisgeom(g, b.dg);
        scores.push_back(ge_computeMaxDistError(b.dg));
    }
    EXPECT_TRUE(std::is_sorted(scores.begin(), scores.end()));
    EXPECT_EQ(zt::stopText([&] { ge_sortNewGeoms(b.dg, f.get(), 5); }), "ge: bad value for numGeoms!");
    zt::FragPtr other = zt::alkane(6, true);
    EXPECT_EQ(zt::stopText([&] { ge_sortNewGeoms(b.dg, other.get(), 1); }), "ge: dbFrag does not match geDisgeom!");
    int zero = 0;
    EXPECT_EQ(zt::stopText([&] { ge_2DToNDConversion(f.get(), all.get(), 0, 3, 1, 80.0, 50.0, zero); }),
              "ge: nRequiredGeoms < 0!");
}

TEST(GeDriver, GeometryByDimensionName)
{
    zt::FragPtr f = zt::alkane(5, true);
    auto maxZ = [&](db_Geom* g) {
        double z = 0.0;
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) z = std::max(z, std::fabs(db_f2ConfNodePoint(g, a)->z));
        return z;
    };
    struct Case {
        const char* dim;
        bool flat;
    };
    for (const Case& c : {Case{"2", true}, Case{"3", false}, Case{"2D", false}, Case{"", false}}) {
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        double dist = 80.0, unused = 0.0, dimErr = 50.0;
        short ok = 0;
        ge_2DToNDGeometry(ku_str(c.dim), f.get(), g, 220864, dist, unused, dimErr, ok);
        EXPECT_EQ(maxZ(g) == 0.0, c.flat) << '"' << c.dim << '"';
        if (!c.flat) {
            EXPECT_EQ(ok, 1) << c.dim;
        }
    }
    zt::FragPtr other = zt::alkane(5, true);
    db_Geom* foreign = du_caFragGeom(other.get(), nullptr);
    double dist = 80.0, unused = 0.0, dimErr = 50.0;
    short ok = 0;
    EXPECT_EQ(zt::stopText([&] { ge_2DToNDGeometry(ku_str("3"), f.get(), foreign, 1, dist, unused, dimErr, ok); }),
              "ge: dbFrag does not own dbGeom!");
    double a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(zt::stopText([&] { ge_2DTo3DGeometry(f.get(), 0, 80.0, 1, a, b, c, d, ok); }),
              "ge_2DTo3DGeometry: Provided for back-compatability only!");
}

// 2D layouts of drawings (hydrogens implicit) of molecules that are not flat in space:
// the last stage squeezes the third coordinate out before dropping it, so a good
// layout passes; a try whose third coordinate is left standing fails.
TEST(GeDriver, TwoDimensionalLayoutsPassTheirChecks)
{
    for (const char* text : {"CC(O)CC", "C1CCCCC1", "CC(C)Cc1ccc(cc1)C(C)C(=O)O"}) {
        zt::FragPtr f = zt::smiles(text, dm_StereoNoBitch);
        ASSERT_TRUE(f) << text;
        Built b(f.get(), 2);
        ASSERT_TRUE(b.dg) << text;
        for (int k = 0; k < 5; ++k) {
            db_Geom* g = du_caFragGeom(f.get(), nullptr);
            int maxTrys = 3;
            const Flags flags = embed(b.dg, g, 220864 + 100 * k, maxTrys);
            EXPECT_TRUE(flags.all()) << text << " " << k;
            EXPECT_LE(ge_computeMaxDimError(b.dg), 0.5) << text;
            for (int c = 0; c < f->nodesSize(); ++c) {
                const ku_Point* p = g->point(c);
                EXPECT_TRUE(std::isfinite(p->x) && std::isfinite(p->y) && p->z == 0.0) << text;
            }
            for (int e = 0; e < f->edgesSize(); ++e) {
                db_Bond* bond = db_vEdgeBond(f->edge(e));
                const int i = ge_nodeIndex(b.dg, bond->node1()), j = ge_nodeIndex(b.dg, bond->node2());
                if (i < 0 || j < 0) continue;
                const double d = distance(g, db_vNodeAtom(bond->node1()), db_vNodeAtom(bond->node2())) / 100.0;
                EXPECT_TRUE(d >= ge_lowerBound(b.dg, i, j) - 0.4 && d <= ge_upperBound(b.dg, i, j) + 0.4)
                    << text << " bond " << e << ": " << d;
            }
        }
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        double dist = 80.0, unused = 0.0, dimErr = 50.0;
        short ok = 0;
        ge_2DToNDGeometry(ku_str("2"), f.get(), g, 220864, dist, unused, dimErr, ok);
        EXPECT_EQ(ok, 1) << text;
    }
    // A last stage too short to squeeze the third coordinate of a layout with hydrogens
    // (its trial is far from flat) leaves a try that is reported as bad.
    zt::FragPtr f = zt::smiles("CC(O)CC", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    Built b(f.get(), 2);
    ASSERT_TRUE(b.dg);
    b.dg->DGParam->Cycles.elements[1] = 1;
    ge_embedRand().ku_randSeed(220964);
    ge_embedTrialCoordinates(b.dg, nullptr);
    ge_optimizeTrialStructure(b.dg);
    short chiral = 0, cisTrans = 0, dist = 0, ok2D = 1;
    ge_tNDStructureOK(b.dg, chiral, cisTrans, dist, ok2D, nullptr);
    EXPECT_EQ(ok2D, 0);
    EXPECT_GT(ge_computeMaxDimError(b.dg), b.dg->DGError->maxDimError);
}

TEST(GeDriver, DeletingAGeometryTakesItsPoleConformerFirst)
{
    zt::FragPtr f = zt::smiles("OCCCCCCO", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    Built b(f.get(), 3, 1);
    ge_Pole* pole = ge_retrieveDisgeomPole(b.dg);
    ASSERT_NE(pole, nullptr);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    int maxTrys = 3;
    embed(b.dg, g, 220864, maxTrys);
    ASSERT_EQ(ge_sPoleConf(pole), 1);
    ge_dkDisgeomDBGeom(b.dg, g);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(ge_sPoleConf(pole), 0);
    EXPECT_EQ(ge_fPoleLiveConf(pole), nullptr);
    EXPECT_TRUE(pole->geomHash.empty());
}

// The flags of an embedding are those of a check of every distance term.
TEST(GeDriver, AcceptanceLooksAtEveryDistance)
{
    zt::FragPtr f = zt::smiles("CC(=O)Nc1ccc(O)cc1", static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    Built b(f.get());
    for (int seed : {1, 2, 3}) {
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        int maxTrys = 1;
        Flags flags = embed(b.dg, g, seed, maxTrys);
        ge_writeDBGeomToDisgeom(g, b.dg);
        Flags again;
        ge_tNDStructureOK(b.dg, again.chiral, again.cisTrans, again.dist, again.ok2D, nullptr, 1);
        EXPECT_EQ(flags.dist, again.dist) << seed;
        EXPECT_EQ(flags.all(), again.all()) << seed;
    }
}

// ---- real molecules -----------------------------------------------------------------------

// Problems beyond the size metrized in full (a long alkane; an alanine chain, whose amide
// distances are fixed before the random ones) still embed into structures that pass
// every check: chirality of the L centres, the trans amides, the distance bounds.
TEST(GeDriver, LargeProblemsEmbedThroughAnchorsAndPassTheirChecks)
{
    std::string peptide;
    for (int r = 0; r < 20; ++r) peptide += "N[C@@H](C)C(=O)";
    peptide += "O";
    const std::string alkane(70, 'C');
    for (const std::string& smiles : {alkane, peptide}) {
        SCOPED_TRACE(smiles.substr(0, 20));
        zt::FragPtr f = zt::smiles(smiles.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        ASSERT_TRUE(f);
        Built b(f.get());
        ASSERT_TRUE(b.dg);
        ASSERT_GT(ge_sDisgeomDGNode(b.dg), ge_fullMetrizationNodes);
        for (int seed : {220864, 1234}) {
            db_Geom* g = du_caFragGeom(f.get(), nullptr);
            int maxTrys = 3;
            const Flags flags = embed(b.dg, g, seed, maxTrys);
            EXPECT_TRUE(flags.chiral && flags.cisTrans && flags.dist) << seed << " after " << maxTrys << " tries";
        }
    }
}

// R when, with the hydrogen away, O -> ethyl -> methyl turns clockwise:
// (O - C) . ((Et - C) x (Me - C)) < 0.
char butanolSense(const db_Geom* g, db_Atom* c, db_Atom* o, db_Atom* et, db_Atom* me)
{
    const ku_Point* pc = db_f2ConfNodePoint(g, c);
    auto v = [&](db_Atom* a) {
        const ku_Point* p = db_f2ConfNodePoint(g, a);
        return std::vector<double>{p->x - pc->x, p->y - pc->y, p->z - pc->z};
    };
    const std::vector<double> a = v(o), b = v(et), m = v(me);
    const double t = a[0] * (b[1] * m[2] - b[2] * m[1]) + a[1] * (b[2] * m[0] - b[0] * m[2]) +
                     a[2] * (b[0] * m[1] - b[1] * m[0]);
    return t < 0.0 ? 'R' : 'S';
}

TEST(GeDriver, ButanolWedgesAndMarksEmbedWithTheirSense)
{
    struct Case {
        const char* smiles;
        int dirO, dirEt, dirMe, dirH;  // wedge codes at the centre (0: keep the reader's)
        char sense;
    };
    const Case cases[] = {
        {"CC(O)CC", db_DirNorth, db_DirSouth, db_DirUp, db_DirDown, 'R'},
        {"CC(O)CC", db_DirNorth, db_DirSouth, db_DirDown, db_DirUp, 'S'},
        {"C[C@@H](O)CC", 0, 0, 0, 0, 'R'},
        {"C[C@H](O)CC", 0, 0, 0, 0, 'S'},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        db_Atom* centre = f.atom(1);
        db_Atom *o = nullptr, *et = nullptr, *me = nullptr, *h = nullptr;
        for (db_Bond* bond = centre->firstBond(); bond; bond = centre->nextBond(bond)) {
            db_Atom* x = db_oOtherAtomBond(bond, centre);
            if (du_tAtomIsHydrogen(x)) h = x;
            else if (!dm_tAtomIsThisElem(x, db_ElemC)) o = x;
            else if (x == f.atom(0)) me = x;
            else et = x;
        }
        ASSERT_TRUE(o && et && me && h);
        if (c.dirO) {
            centre->setStereoFlags(db_StereoCenter);
            const std::pair<db_Atom*, int> dirs[4] = {{o, c.dirO}, {et, c.dirEt}, {me, c.dirMe}, {h, c.dirH}};
            for (const auto& d : dirs)
                db_rBondAtomDirection(du_f2Atom1Atom2Bond(centre, d.first), centre, d.second);
        }
        Built b(f.get());
        ASSERT_TRUE(b.dg);
        ASSERT_GT(ge_sDisgeomDGChiralVol(b.dg), 0) << c.smiles;
        for (int seed : {220864, 220964, 221064}) {
            db_Geom* g = du_caFragGeom(f.get(), nullptr);
            int maxTrys = 3;
            Flags flags = embed(b.dg, g, seed, maxTrys);
            EXPECT_TRUE(flags.chiral && flags.cisTrans && flags.dist) << c.smiles << " " << seed;
            EXPECT_EQ(butanolSense(g, centre, o, et, me), c.sense) << c.smiles << " " << seed;
            // Every volume term has the sign of its bounds.
            const int n = ge_sDisgeomDGNode(b.dg);
            for (ge_DGVol* v = ge_fDisgeomDGChiralVol(b.dg); v; v = ge_nDisgeomDGChiralVol(b.dg, v)) {
                const double V = ge_computeChiralVolume(b.dg->Coord.elements, n, v->node1, v->node2, v->node3, v->node4);
                EXPECT_GT(V * v->upper, 0.0) << c.smiles;
            }
        }
    }
}

TEST(GeDriver, ButeneEmbedsWithItsDoubleBondForm)
{
    for (const char* smiles : {"C/C=C\\C", "C/C=C/C"}) {
        const bool cis = std::string(smiles).find('\\') != std::string::npos;
        zt::FragPtr f = zt::smiles(smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        Built b(f.get());
        ASSERT_TRUE(b.dg);
        EXPECT_GT(ge_sDisgeomDGCisTrans(b.dg), 0) << smiles;
        for (int seed : {220864, 220964, 221064}) {
            db_Geom* g = du_caFragGeom(f.get(), nullptr);
            int maxTrys = 3;
            Flags flags = embed(b.dg, g, seed, maxTrys);
            EXPECT_TRUE(flags.all()) << smiles << " " << seed;
            const double phi = ge_computeDihedral(b.dg, ge_nodeIndex(b.dg, f.atom(0)), ge_nodeIndex(b.dg, f.atom(1)),
                                                  ge_nodeIndex(b.dg, f.atom(2)), ge_nodeIndex(b.dg, f.atom(3)));
            EXPECT_EQ(std::fabs(phi) < 1.5707963267948966, cis) << smiles << " " << seed << " phi " << phi;
        }
    }
}

}  // namespace
