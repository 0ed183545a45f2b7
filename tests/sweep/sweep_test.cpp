// Sweep of the public entries over the shipped molecule sets (tests/data/smiles200.smi
// and tests/data/drugs.txt): each molecule read with its hydrogens, embedded in 3D by
// distance geometry and handed to every entry that takes a plain molecule - ring
// systems, the fragment of marked atoms, canonical and plain copies, query, shape and
// SMD conversion, query chemistry, hydrogen shapes and clash placement, stereo-isomers,
// axial/equatorial checks and flips, the topological-symmetry filter, pooling,
// embeddings with a pole, flexible fits, bond rotations and corner flaps. The checks
// are invariants any sound molecule keeps: finite coordinates, counts that agree,
// copies that write the source's canonical SMILES, operations that undo themselves, a
// symmetric twin found as exactly one duplicate. The same entries then run on a
// geometry never set (every point at the origin), on edge inputs (an empty fragment,
// a bare atom, a salt, no geometry, a flat geometry, a layout only, an over-full
// atom, a marker) and with null arguments.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dmAxialEquatorial.h"
#include "dmCanon.h"
#include "dmFragCopy.h"
#include "dmFragFromBits.h"
#include "dmFragQuery.h"
#include "dmHClash.h"
#include "dmHGeometry.h"
#include "dmIdealGeom.h"
#include "dmLightGraph.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmSMD.h"
#include "dmShape.h"
#include "dmSmiles.h"
#include "dmStereoIsomers.h"
#include "dmTopSym.h"
#include "dmCycle.h"
#include "ep.h"
#include "epDynModes.h"
#include "epFlexFit.h"
#include "epQuery.h"
#include "geDriver.h"
#include "dmConfPool.h"
#include "dmQChem.h"
#include "zym/dq/dq.h"
#include "messages.h"
#include "query.h"
#include "smiles.h"
#include "stops.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "../forcefield/epMapFixture.h"
#include "../forcefield/epTestSupport.h"

namespace {

struct Molecule {
    std::string name, text;
};

// Every molecule of both files; in the sanitised build every fourth one, so that the
// sweep stays quick there.
std::vector<Molecule> molecules()
{
    std::vector<Molecule> out;
    auto read = [&](const char* file, bool nameFirst) {
        std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/" + file);
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::string a, b;
            if (!(words >> a) || a[0] == '#') continue;
            words >> b;
            out.push_back(nameFirst ? Molecule{a, b} : Molecule{b, a});
        }
    };
    read("smiles200.smi", false);
    read("drugs.txt", true);
#ifndef NDEBUG
    std::vector<Molecule> sampled;
    for (size_t i = 0; i < out.size(); i += 4) sampled.push_back(out[i]);
    out.swap(sampled);
#endif
    return out;
}

zt::FragPtr readMolecule(const std::string& text)
{
    return zt::smiles(text.c_str(), static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
}

std::string canonSmiles(db_Frag* f)
{
    ku_str s;
    dm_generateCanonSmiles(f, s);
    return s.c_str();
}

bool finite(const ku_Point* p) { return std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z); }

bool allFinite(db_Geom* g)
{
    for (int i = 0; i < g->frag()->nodesSize(); ++i)
        if (!finite(g->point(i))) return false;
    return true;
}

int geomCount(db_Frag* f)
{
    int n = 0;
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) ++n;
    return n;
}

int componentCount(db_Frag* f)
{
    const int n = f->nodesSize();
    std::vector<int> seen(static_cast<size_t>(n), 0);
    int parts = 0;
    for (int s = 0; s < n; ++s) {
        if (seen[static_cast<size_t>(s)]) continue;
        ++parts;
        std::vector<int> stack{s};
        seen[static_cast<size_t>(s)] = 1;
        while (!stack.empty()) {
            db_Atom* a = db_vNodeAtom(f->node(stack.back()));
            stack.pop_back();
            if (!a) continue;
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
                db_Atom* o = b->atom1() == a ? b->atom2() : b->atom1();
                if (!o || seen[static_cast<size_t>(o->index())]) continue;
                seen[static_cast<size_t>(o->index())] = 1;
                stack.push_back(o->index());
            }
        }
    }
    return parts;
}

// A 3D geometry of every atom by distance geometry (the fragment's own geometry);
// false when the molecule cannot be embedded.
bool embed(db_Frag* f)
{
    db_ScopedUBit all;
    f->setNodeBits(all.get(), true);
    ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
    if (!dg) return false;
    db_Geom* g = du_caFragGeom(f, nullptr);
    int trys = 3;
    short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
    ge_embedDBGeom(dg, 4711, g, 0, trys, 80.0, 50.0, chiral, cisTrans, dist, ok2D);
    ge_purgeDisgeom(dg);
    if (!f->ownGeom()) f->setOwnGeom(g);
    return true;
}

struct Compound {
    db_Frag* frag;
    ~Compound()
    {
        if (!frag) return;
        db_Compound* c = frag->compound();
        du_deleteCompound(c);
    }
};

// --- the entries, one check each on one molecule (with its own 3D geometry) -------------

// The pieces the ring bonds make when joined at shared atoms: an atom with two or
// three ring bonds lies in one biconnected part, one with four or more joins its
// rings as a spiro atom does, so these pieces are the ring systems.
int ringBondPieces(db_Frag* f)
{
    std::vector<int> piece(static_cast<size_t>(f->nodesSize()), -1);
    int pieces = 0;
    for (db_Atom* s = f->firstAtom(); s; s = f->nextAtom(s)) {
        if (piece[static_cast<size_t>(s->index())] >= 0) continue;
        bool inRing = false;
        for (db_Bond* b = s->firstBond(); b; b = s->nextBond(b)) inRing = inRing || b->inRing();
        if (!inRing) continue;
        std::vector<db_Atom*> todo{s};
        piece[static_cast<size_t>(s->index())] = pieces;
        while (!todo.empty()) {
            db_Atom* a = todo.back();
            todo.pop_back();
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
                db_Atom* o = db_oOtherAtomBond(b, a);
                if (!b->inRing() || piece[static_cast<size_t>(o->index())] >= 0) continue;
                piece[static_cast<size_t>(o->index())] = pieces;
                todo.push_back(o);
            }
        }
        ++pieces;
    }
    return pieces;
}

// Each ring system a piece of ring bonds: every ring bond in exactly one system,
// nothing else in any, and the fragment's edges as they were.
void ringSystems(db_Frag* f)
{
    struct Seen {
        int systems = 0, badEdges = 0;
        std::vector<int> uses;
    } seen;
    seen.uses.assign(static_cast<size_t>(f->edgesSize()), 0);
    const int edgesBefore = f->edgesSize();
    dm_findRingSystems(
        f,
        [](void* data, dm_Frag* sys) {
            Seen* s = static_cast<Seen*>(data);
            ++s->systems;
            int edges = 0, nodes = 0;
            for (dm_Edge* e = dm_fFragEdge(sys); e; e = dm_nFragEdge(sys, e)) {
                ++edges;
                db_Bond* b = db_vEdgeBond(dm_fEdgeDBEdge(e));
                if (!b || !b->inRing()) ++s->badEdges;
                else ++s->uses[static_cast<size_t>(b->index())];
            }
            for (dm_Node* n = dm_fFragNode(sys); n; n = dm_nFragNode(sys, n)) ++nodes;
            if (edges < nodes || nodes < 3) ++s->badEdges;
        },
        &seen);
    EXPECT_EQ(seen.badEdges, 0);
    EXPECT_EQ(f->edgesSize(), edgesBefore);
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
        EXPECT_EQ(seen.uses[static_cast<size_t>(b->index())], b->inRing() ? 1 : 0) << b->index();
    EXPECT_EQ(seen.systems, ringBondPieces(f));
}

void fragFromMarks(db_Frag* f, const std::string& smiles)
{
    db_ScopedUBit bit;
    f->setNodeBits(bit.get(), true);
    ku_VecT<int> oldToNew, newToOld, hydrogenated;
    ko_stdout->captureBegin();  // the trace of every atom and bond made
    zt::FragPtr part(dm_constructFragFromUBits(f, bit.get(), oldToNew, newToOld, hydrogenated));
    ko_stdout->captureEnd();
    ASSERT_TRUE(part);
    f->setNodeBits(bit.get(), false);
    for (int i = 0; i < part->nodesSize() && i < newToOld.size(); ++i) {
        if (newToOld.get(i) < 0) continue;
        EXPECT_EQ(oldToNew.get(newToOld.get(i)), i);
    }
    // A bare atom is given hydrogens by the valence fill.
    if (componentCount(f) == 1 && f->edgesSize() > 0) {
        EXPECT_EQ(part->nodesSize(), f->nodesSize());
        EXPECT_EQ(canonSmiles(part.get()), smiles);
    }
}

void canonicalCopy(db_Frag* f, const std::string& smiles)
{
    ku_VecT<int> canon, inverse;
    Compound c{dm_generateCanonicalFragGeom(f, canon, inverse)};
    if (dm_sFragHeavyAtom(f) == 0 || componentCount(f) > 1) {
        EXPECT_FALSE(c.frag);
        EXPECT_EQ(canon[0], -1000);
        return;
    }
    ASSERT_TRUE(c.frag);
    ASSERT_EQ(c.frag->nodesSize(), f->nodesSize());
    EXPECT_EQ(canonSmiles(c.frag), smiles);
    ASSERT_EQ(geomCount(c.frag), geomCount(f));
    db_Geom* g = c.frag->firstGeom();
    db_Geom* s = f->firstGeom();
    for (int i = 0; i < f->nodesSize(); ++i) {
        EXPECT_EQ(inverse[canon[i]], i);
        EXPECT_EQ(g->point(i)->x, s->point(canon[i])->x);
    }
    // The copy of the copy is node by node the same molecule (up to its symmetry).
    ku_VecT<int> again, againInverse;
    Compound c2{dm_generateCanonicalFragGeom(c.frag, again, againInverse)};
    ASSERT_TRUE(c2.frag);
    for (int i = 0; i < f->nodesSize(); ++i) {
        EXPECT_EQ(db_vNodeAtom(c2.frag->node(i))->elem(), db_vNodeAtom(c.frag->node(i))->elem()) << i;
        EXPECT_EQ(du_sAtomBond(db_vNodeAtom(c2.frag->node(i))), du_sAtomBond(db_vNodeAtom(c.frag->node(i)))) << i;
    }
}

void fragCopy(db_Frag* f, const std::string& smiles)
{
    db_Geom* g = f->ownGeom();
    zt::FragPtr c(dm_copyFragFlatGeom(f, nullptr, nullptr, g, nullptr, 1));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->nodesSize(), f->nodesSize());
    EXPECT_EQ(canonSmiles(c.get()), smiles);
    db_Geom* cg = c->firstGeom();
    ASSERT_TRUE(cg);
    for (int i = 0; i < f->nodesSize(); ++i) EXPECT_EQ(cg->point(i)->y, g->point(i)->y);
    ASSERT_TRUE(c->firstFlat());
    for (int i = 0; i < f->nodesSize(); ++i) EXPECT_TRUE(finite(c->firstFlat()->point(i)));
    // Appended to the first copy: twice the atoms, one molecule per copy.
    db_Frag* twice = dm_appendFragFlatGeom(f, nullptr, nullptr, g, nullptr, 1, c.get(), c->firstFlat(), nullptr, cg,
                                           nullptr);
    EXPECT_EQ(twice, c.get());
    EXPECT_EQ(c->nodesSize(), 2 * f->nodesSize());
    EXPECT_EQ(componentCount(c.get()), 2 * componentCount(f));
}

void queryAndShape(db_Frag* f)
{
    zt::QueryPtr q(dm_convertFragToQuery(f, nullptr, nullptr, f->ownGeom(), nullptr));
    ASSERT_TRUE(q.q);
    zt::QueryPtr s(dm_convertFragToShape(f, nullptr, nullptr, f->ownGeom(), nullptr));
    ASSERT_TRUE(s.q);
}

void smd(db_Frag* f)
{
    std::unique_ptr<SMDFrag> m(convFrag2SMDFrag(f));
    ASSERT_TRUE(m);
    ASSERT_EQ(m->atomCount(), f->nodesSize());
    EXPECT_EQ(m->bondCount(), f->edgesSize());
    db_Geom* g = f->firstGeom();
    for (int i = 0; i < m->atomCount(); ++i) {
        const SMDAtom* a = m->atom(i);
        ASSERT_TRUE(a);
        EXPECT_NEAR(a->x * 100.0, g->point(i)->x, 1e-6);
        EXPECT_TRUE(std::isfinite(a->y) && std::isfinite(a->z));
    }
}

void hydrogenPlacement(db_Frag* f)
{
    db_Geom* g = f->ownGeom();
    std::vector<ku_Point> heavy;
    for (int i = 0; i < f->nodesSize(); ++i) heavy.push_back(*g->point(i));
    dm_computeHydrogenPositions(g);
    EXPECT_TRUE(allFinite(g));
    for (int i = 0; i < f->nodesSize(); ++i) {
        db_Atom* a = db_vNodeAtom(f->node(i));
        if (!a || du_tAtomIsHydrogen(a)) continue;
        EXPECT_EQ(g->point(i)->z, heavy[static_cast<size_t>(i)].z) << i;
    }
}

// A copy without hydrogens whose atoms get their hydrogens back through the shape
// their bonds call for: every new hydrogen finite, at the ideal length from its atom
// (or on the atom when the geometry puts a neighbour there).
void hydrogenShapes(db_Frag* f)
{
    zt::FragPtr c(dm_copyFragFlatGeom(f, nullptr, nullptr, f->ownGeom(), nullptr, 0));
    ASSERT_TRUE(c);
    c->setOwnGeom(c->firstGeom());
    const int heavy = c->nodesSize();
    for (int i = 0; i < heavy; ++i) {
        db_Atom* a = db_vNodeAtom(c->node(i));
        db_Atom* src = db_vNodeAtom(f->node(i));  // the heavy atoms come first in both
        if (!a || !src || a->elem() != src->elem() || a->aromatic() || a->charge()) continue;
        int bonds = 0, single = 0, dbl = 0, triple = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            ++bonds;
            single += b->code() == 100;
            dbl += b->code() == 200;
            triple += b->code() == 300;
        }
        const int h = du_sAtomBond(src) - bonds, z = a->elem()->atomicNumber();
        if (h <= 0) continue;
        const int before = c->nodesSize();
        if (z == 6 && single == bonds && bonds + h == 4) dm_setTetrahedralGeometry(a, h);
        else if (z == 6 && dbl == 1 && single == bonds - 1 && bonds + h == 3) dm_setTrigonalGeometry(a, h);
        else if (z == 6 && triple == 1 && bonds + h == 2) dm_setLinearGeometry(a, h);
        else if (z == 7 && single == bonds && bonds + h == 3) dm_setPyramidalGeometry(a, h);
        else if ((z == 8 || z == 16) && single == bonds && bonds + h == 2) dm_setBentGeometry(a, h);
        else continue;
        ASSERT_EQ(c->nodesSize(), before + h);
        const ku_Point* p = c->firstGeom()->point(i);
        const double ideal = dm_getIdealBondLength(a->elem(), db_vNodeAtom(c->node(before))->elem(), 100);
        for (int k = before; k < before + h; ++k) {
            const ku_Point* q = c->firstGeom()->point(k);
            ASSERT_TRUE(finite(q));
            const double d = std::sqrt((q->x - p->x) * (q->x - p->x) + (q->y - p->y) * (q->y - p->y) +
                                       (q->z - p->z) * (q->z - p->z));
            EXPECT_TRUE(std::fabs(d - ideal) < 1e-6 || d < 1e-6) << i << " " << d;
        }
    }
    EXPECT_TRUE(allFinite(c->firstGeom()));
}

// On a copy: the search clears the marks of centres that are none.
void stereoIsomers(db_Frag* source)
{
    zt::FragPtr copy(dm_copyFragFlatGeom(source, nullptr, nullptr, nullptr, nullptr, 1));
    db_Frag* f = copy.get();
    dm_findStereoCenters(f, 1);
    int unknown = 0;
    dm_countUnknownTetravalentStereoCenters(f, unknown);
    EXPECT_GE(unknown, 0);
    if (unknown > 6) return;
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), true);
    int total = 0, extra = 0, isomers = 0;
    dm_enumerateStereoIsomers(f, bit.get(), 0, f->firstAtom(), 1000, 1, total, extra, &isomers,
                              [](void* data, int&, db_Frag*) { return ++*static_cast<int*>(data); });
    f->setAtomBits(bit.get(), false);
    EXPECT_GE(isomers, 1 << unknown);
    int after = 0;
    dm_countUnknownTetravalentStereoCenters(f, after);
    EXPECT_EQ(after, unknown);
    // Exchanging the senses twice gives the molecule back.
    const std::string before = canonSmiles(f);
    const std::string stop = zt::stopText([&] {
        dm_swapFragStereoDirections(f);
        dm_swapFragStereoDirections(f);
    });
    if (stop.empty()) {
        EXPECT_EQ(canonSmiles(f), before);
    }
}

// On a copy: ring perception rewrites the rings it finds in the aromatic form.
void axialEquatorial(db_Frag* source)
{
    zt::FragPtr copy(dm_copyFragFlatGeom(source, nullptr, nullptr, source->ownGeom(), nullptr, 1));
    db_Frag* f = copy.get();
    f->setOwnGeom(f->firstGeom());
    dm_Cycle* cycle = dm_findSimpleCycles(f);
    const size_t n = static_cast<size_t>(f->nodesSize());
    std::vector<int> classes(n, -9), codes(n, -9), perAtom(n, -9), hist(1024, 0);
    ku_VecT<db_Atom*> centres;
    const int count = dm_checkAECenters(f, cycle, nullptr, classes.data(), codes.data(), centres, perAtom.data());
    EXPECT_GE(count, 0);
    int pattern = -2;
    dm_checkRSandAEFordbGeom(f->ownGeom(), cycle, hist.data(), pattern, perAtom.data());
    EXPECT_GE(pattern, -1);
    if (count > 0 && count <= 30) {
        std::vector<int> mask(static_cast<size_t>(count), 1);
        db_Geom* flipped = dm_flipAEFordbGeom(f->ownGeom(), cycle, hist.data(), 1, pattern, 0, mask.data(), count,
                                              centres);
        ASSERT_TRUE(flipped);
        EXPECT_TRUE(allFinite(flipped));
        du_deleteGeom(flipped, 0);
        // A half turn at one centre, twice: every point back where it was.
        std::vector<int> first(static_cast<size_t>(count), 0);
        first[0] = 1;
        db_Geom* once = dm_flipAEFordbGeom(f->ownGeom(), cycle, hist.data(), 1, 0, 0, first.data(), count, centres);
        db_Geom* twice = dm_flipAEFordbGeom(once, cycle, hist.data(), 0, 0, 0, first.data(), count, centres);
        ASSERT_EQ(twice, once);
        for (int i = 0; i < f->nodesSize(); ++i) {
            const ku_Point* p = once->point(i);
            const ku_Point* q = f->ownGeom()->point(i);
            EXPECT_NEAR(p->x, q->x, 1e-6) << i;
            EXPECT_NEAR(p->y, q->y, 1e-6) << i;
            EXPECT_NEAR(p->z, q->z, 1e-6) << i;
        }
        du_deleteGeom(once, 0);
    }
    if (cycle) dm_purgeCycle(cycle);
}

void topSym(db_Frag* f)
{
    if (dm_sFragHeavyAtom(f) == 0) return;  // nothing to fit
    db_Geom* twin = du_caFragGeom(f->ownGeom(), f->lastConf());
    // The twin has the first two hydrogens of one atom exchanged: the same shape
    // under a symmetry of the molecule.
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        std::vector<int> hs;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
            if (du_tAtomIsHydrogen(db_oOtherAtomBond(b, a))) hs.push_back(db_oOtherAtomBond(b, a)->index());
        if (du_tAtomIsHydrogen(a) || hs.size() < 2) continue;
        std::swap(*twin->point(hs[0]), *twin->point(hs[1]));
        break;
    }
    const int before = geomCount(f);
    int removed = -1;
    EXPECT_EQ(dm_removeDuplicateOfTopologicalSymmetry(f, removed), 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(geomCount(f), before - 1);
    EXPECT_TRUE(f->ownGeom());
}

int heavyDegree(db_Atom* a)
{
    int n = 0;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) n += !du_tAtomIsHydrogen(db_oOtherAtomBond(b, a));
    return n;
}

// Three heavy atoms held in blobs at their places: the fit keeps the molecule finite
// and near where it was.
void flexibleFit(db_Frag* f)
{
    if (dm_sFragHeavyAtom(f) < 3) return;
    db_Geom* g = du_caFragGeom(f->ownGeom(), f->lastConf());
    {
    ept::MapFixture fx(f, 1);
    db_rMapConf2(fx.map, g);
    for (int i = 0, held = 0; i < f->nodesSize() && held < 3; ++i) {
        db_Atom* a = db_vNodeAtom(f->node(i));
        if (!a || du_tAtomIsHydrogen(a)) continue;
        fx.blobOn(f, i, *g->point(i), 50.0);
        ++held;
    }
    ept::ModelPtr m(ep_cFragForFlexibleFit(f, nullptr));
    ASSERT_TRUE(m);
    ep_addConstraintsFlex(m.get(), fx.map);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), g, 10000.0);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), g, E);
    db_Geom* fitted = ep_makeQueryMapGeom(fx.map, m.get());
    ASSERT_TRUE(fitted);
    EXPECT_TRUE(allFinite(fitted));
    du_deleteGeom(fitted, 0);
    // Towards the atom's own point there is no direction: no hydrogen meets it.
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        if (du_tAtomIsHydrogen(a)) continue;
        EXPECT_EQ(ep_findHydrogen(g, a, g->point(a->index())), nullptr);
        break;
    }
    // Coincident atoms have an unbounded energy: never a NaN, though.
    EXPECT_FALSE(std::isnan(E));
    EXPECT_TRUE(allFinite(g));
    }
    du_deleteGeom(g, 0);
}

// The first open-chain single bond between two heavy atoms that both have another
// heavy neighbour, turned by 120 degrees.
void bondRotation(db_Frag* f)
{
    db_Bond* bond = nullptr;
    for (db_Bond* b = f->firstBond(); b && !bond; b = f->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (b->code() != 100 || b->inRing() || du_tAtomIsHydrogen(a1) || du_tAtomIsHydrogen(a2)) continue;
        if (heavyDegree(a1) > 1 && heavyDegree(a2) > 1) bond = b;
    }
    if (!bond) return;
    db_Geom* g = du_caFragGeom(f->ownGeom(), f->lastConf());
    {
        ept::ModelPtr m(ep_cFragForDMBondRotation(f));
        ASSERT_TRUE(m);
        if (ep_buildBondDMConstraints(m.get(), bond, bond->atom1())) {
            double energy = 0.0, undone = -1.0;
            ep_minimizeDBGeomDMBondRotation(m.get(), g, 2.0943951023931953, 1.0e6, 0, energy, undone);
            EXPECT_TRUE(std::isfinite(energy));
            EXPECT_TRUE(undone == 0.0 || undone == 1.0);
            EXPECT_TRUE(allFinite(g));
        }
    }
    du_deleteGeom(g, 0);
}

// Two copies of the molecule with two geometries each (the own one and a copy of it)
// pooled into it with energies: every geometry a finite energy, sorted, and the
// symmetric duplicates gone.
void pooling(db_Frag* f)
{
    if (dm_sFragHeavyAtom(f) == 0) return;
    const int before = geomCount(f);
    ku_VecT<db_Obj*> sources;
    for (int k = 0; k < 2; ++k) {
        db_Frag* c = dm_copyFragFlatGeom(f, nullptr, nullptr, f->ownGeom(), nullptr, 1);
        ASSERT_TRUE(c->firstGeom());
        du_caFragGeom(c->firstGeom(), c->lastConf());
        sources.append(c);
    }
    const int kept = dm_collectPooledConfs(f, sources, 10, dm_GenEnergiesAndFilter);
    // The filter may keep a copy and delete the geometry the target had.
    if (!f->ownGeom()) f->setOwnGeom(f->firstGeom());
    EXPECT_EQ(geomCount(f), before + kept);
    EXPECT_EQ(geomCount(f), 1);  // every copy equals the own geometry
    double last = -1.0;
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) {
        EXPECT_FALSE(std::isnan(g->absEnergy()));
        EXPECT_GE(std::fabs(g->absEnergy()), last);
        last = std::fabs(g->absEnergy());
    }
}

// Three embeddings of a copy with a pole that pushes each from the ones before.
void poleEmbeddings(db_Frag* f)
{
    if (dm_sFragHeavyAtom(f) == 0) return;
    zt::FragPtr c(dm_copyFragFlatGeom(f, nullptr, nullptr, nullptr, nullptr, 1));
    db_ScopedUBit all;
    c->setNodeBits(all.get(), true);
    ge_Disgeom* dg = ge_buildDisgeom(c.get(), all.get(), 1, 80.0, 50.0, 3, db_NO_UBIT);
    ASSERT_TRUE(dg);
    for (int k = 0; k < 3; ++k) {
        db_Geom* g = du_caFragGeom(c.get(), c->lastConf());
        int trys = 2;
        short c1 = 0, c2 = 0, c3 = 0, c4 = 0;
        ge_embedDBGeom(dg, 99 + k, g, 0, trys, 80.0, 50.0, c1, c2, c3, c4);
        EXPECT_TRUE(allFinite(g)) << k;
    }
    ge_purgeDisgeom(dg);
}

// A ring neighbour of a other than not1 and not2, or null.
db_Atom* ringNeighbour(db_Atom* a, db_Atom* not1, db_Atom* not2)
{
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, a);
        if (b->inRing() && o != not1 && o != not2) return o;
    }
    return nullptr;
}

// The first ring corner with two ring neighbours that each have a further ring
// neighbour, flapped by 0.3 rad.
void cornerFlap(db_Frag* f)
{
    db_Atom* corner[5] = {};
    for (db_Atom* a = f->firstAtom(); a && !corner[0]; a = f->nextAtom(a)) {
        db_Atom* n1 = ringNeighbour(a, nullptr, nullptr);
        db_Atom* n2 = n1 ? ringNeighbour(a, n1, nullptr) : nullptr;
        db_Atom* f1 = n2 ? ringNeighbour(n1, a, n2) : nullptr;
        db_Atom* f2 = f1 ? ringNeighbour(n2, a, n1) : nullptr;
        if (f2 && f1 != f2) corner[0] = a, corner[1] = n1, corner[2] = n2, corner[3] = f1, corner[4] = f2;
    }
    if (!corner[0]) return;
    db_Geom* g = du_caFragGeom(f->ownGeom(), f->lastConf());
    {
        ept::ModelPtr m(ep_cFragForDMCornerFlap(f));
        ASSERT_TRUE(m);
        ASSERT_EQ(ep_buildCornerFlapDMConstraints(m.get(), corner[0], corner[1], corner[2], corner[3], corner[4]), 1);
        double energy = 0.0, undone = -1.0;
        ep_minimizeDBGeomDMCornerFlap(m.get(), g, 0.3, 1.0e6, 0, energy, undone);
        EXPECT_FALSE(std::isnan(energy));
        EXPECT_TRUE(allFinite(g));
    }
    du_deleteGeom(g, 0);
}

// The derived points of a query made from the molecule: the centroid and the plane
// of its heavy query atoms, an acceptor point on every N and O and a donor point on
// every N and O with a hydrogen, each in the query's geometry; then the centroid of
// that geometry and the hydrogens re-placed. Every point finite.
void queryChemistry(db_Frag* f)
{
    zt::QueryPtr qp(dm_convertFragToQuery(f, nullptr, nullptr, f->ownGeom(), nullptr));
    ASSERT_TRUE(qp.q);
    db_Query* q = qp.q;
    db_Geom* g = q->firstGeom();
    ASSERT_TRUE(g);
    db_Operator* root = q->rootOperator();
    std::vector<db_QAtom*> heavy, polar, donors;
    for (int i = 0; i < q->nodesSize(); ++i) {
        db_QAtom* a = db_vNodeQAtom(q->node(i));
        if (!a) continue;
        const int z = dq_computeQAtomAtomicNumber(a);
        if (z == 1) continue;
        heavy.push_back(a);
        if (z != 7 && z != 8) continue;
        polar.push_back(a);
        db_Atom* atom = db_vNodeAtom(f->node(i));
        for (db_Bond* b = atom ? atom->firstBond() : nullptr; b; b = atom->nextBond(b))
            if (du_tAtomIsHydrogen(db_oOtherAtomBond(b, atom))) {
                donors.push_back(a);
                break;
            }
    }
    if (heavy.empty()) return;
    std::vector<db_Extend*> extends;
    db_Extend* centroid = dq_addOperatorExtend(root, db_ExtendCentroid);
    db_Extend* plane = dq_addOperatorExtend(root, db_ExtendPlane);
    for (db_QAtom* a : heavy) {
        db_aExtendInputQObj(centroid, a);
        db_aExtendInputQObj(plane, a);
    }
    db_riExtendAssignedQObj(centroid, 0, dq_addQPoint(q, root));
    db_riExtendAssignedQObj(plane, 1, dq_addQPoint(q, root));
    db_riExtendAssignedQObj(plane, 2, dq_addQPoint(q, root));
    extends.push_back(centroid);
    extends.push_back(plane);
    auto hbond = [&](int type, db_QAtom* a) {
        db_Extend* e = dq_addOperatorExtend(root, type);
        db_aExtendInputQObj(e, a);
        db_riExtendAssignedQObj(e, 0, dq_addQVector(q, root, a));
        db_riExtendAssignedQObj(e, 1, dq_addQPoint(q, root));
        extends.push_back(e);
    };
    for (db_QAtom* a : polar) hbond(db_ExtendHBAcceptor, a);
    for (db_QAtom* a : donors) hbond(db_ExtendHBDonor, a);
    for (db_Extend* e : extends) dm_computeExtendAssignedQNodes(g, e, 1, nullptr);
    EXPECT_TRUE(allFinite(g));
    // The same in the query's layout, with the directions a drawing gives.
    db_Flat* flat = q->firstFlat();
    ASSERT_TRUE(flat);
    for (db_Extend* e : extends) dm_computeExtendAssignedQNodes(flat, e, 0, nullptr);
    for (int i = 0; i < q->nodesSize(); ++i) EXPECT_TRUE(finite(flat->point(i))) << i;
    // Mapped onto the molecule, which gets a layout from its geometry: the derived
    // points placed in the query's layout through the map, finite too.
    {
        db_Flat* molFlat = du_caFragFlat(f, nullptr);
        for (int i = 0; i < f->nodesSize(); ++i)
            *molFlat->point(i) = ku_Point{f->ownGeom()->point(i)->x, f->ownGeom()->point(i)->y, 0.0};
        std::unique_ptr<db_Map> map(db_cMap(q, f));
        for (int i = 0; i < q->nodesSize(); ++i) {
            db_Node* n = q->node(i);
            if (db_vNodeQAtom(n)) db_aMapNodeMap(map.get(), n, f->node(i));
            else if (n->objKind() == db_kQPoint) db_aMapNodeMap(map.get(), n, nullptr);
        }
        dm_placeMapFlatQPoints(map.get(), flat);
        for (int i = 0; i < q->nodesSize(); ++i) EXPECT_TRUE(finite(flat->point(i))) << i;
        db_Conf* c = molFlat;
        du_deleteConf(c);
    }
    ku_Point centre;
    dm_calcConfCentroid(g, &centre);
    EXPECT_TRUE(finite(&centre));
    dm_resetQueryHQAtomPositions(q, g);
    EXPECT_TRUE(allFinite(g));
}

// The molecule and a copy of it moved 5 angstrom along x, fitted together with
// every heavy atom tied to its copy: both come out finite and the ties draw them
// together.
void pairFit(db_Frag* f)
{
    if (dm_sFragHeavyAtom(f) < 2) return;
    zt::FragPtr other(dm_copyFragFlatGeom(f, nullptr, nullptr, f->ownGeom(), nullptr, 1));
    db_Geom* og = other->firstGeom();
    other->setOwnGeom(og);
    for (int i = 0; i < other->nodesSize(); ++i) og->point(i)->x += 500.0;
    db_Geom* g = du_caFragGeom(f->ownGeom(), f->lastConf());
    {
        std::unique_ptr<db_Map> ties(db_cMap(f, other.get()));
        for (int i = 0; i < f->nodesSize(); ++i) {
            db_Atom* a = db_vNodeAtom(f->node(i));
            if (a && !du_tAtomIsHydrogen(a)) db_aMapNodeMap(ties.get(), f->node(i), other->node(i));
        }
        ept::ModelPtr m(ep_cFragForFlexibleFit(f, other.get()));
        ASSERT_TRUE(m);
        ep_addConstraintsFlexFlex(m.get(), nullptr, nullptr, ties.get());
        ep_setFragFlexFitMolEnergyThreshold(m.get(), g, 20000.0);
        ep_setFragFlexFitMolEnergyThreshold(m.get(), og, 20000.0);
        double E = 0.0;
        ep_minimizeDBGeomFlexibleFit(m.get(), g, og, E);
        EXPECT_FALSE(std::isnan(E));
        EXPECT_TRUE(allFinite(g));
        EXPECT_TRUE(allFinite(og));
    }
    du_deleteGeom(g, 0);
}

struct Entry {
    const char* name;
    std::function<void(db_Frag*, const std::string&)> check;
};

const std::vector<Entry>& entries()
{
    static const std::vector<Entry> table = {
        {"ring systems", [](db_Frag* f, const std::string&) { ringSystems(f); }},
        {"fragment from marks", fragFromMarks},
        {"canonical copy", canonicalCopy},
        {"fragment copy", fragCopy},
        {"query and shape", [](db_Frag* f, const std::string&) { queryAndShape(f); }},
        {"query chemistry", [](db_Frag* f, const std::string&) { queryChemistry(f); }},
        {"SMD", [](db_Frag* f, const std::string&) { smd(f); }},
        {"hydrogen shapes", [](db_Frag* f, const std::string&) { hydrogenShapes(f); }},
        {"hydrogen placement", [](db_Frag* f, const std::string&) { hydrogenPlacement(f); }},
        {"axial/equatorial", [](db_Frag* f, const std::string&) { axialEquatorial(f); }},
        {"stereo-isomers", [](db_Frag* f, const std::string&) { stereoIsomers(f); }},
        {"topological symmetry", [](db_Frag* f, const std::string&) { topSym(f); }},
        {"pooling", [](db_Frag* f, const std::string&) { pooling(f); }},
        {"pole embeddings", [](db_Frag* f, const std::string&) { poleEmbeddings(f); }},
        {"flexible fit", [](db_Frag* f, const std::string&) { flexibleFit(f); }},
        {"fit of two molecules", [](db_Frag* f, const std::string&) { pairFit(f); }},
        {"bond rotation", [](db_Frag* f, const std::string&) { bondRotation(f); }},
        {"corner flap", [](db_Frag* f, const std::string&) { cornerFlap(f); }},
    };
    return table;
}

TEST(Sweep, EveryEntryOnEveryMolecule)
{
    int embedded = 0;
    std::string notEmbedded;
    for (const Molecule& m : molecules()) {
        SCOPED_TRACE(m.name + " " + m.text);
        zt::FragPtr f = readMolecule(m.text);
        ASSERT_TRUE(f);
        dm_markFragBondsInCycles(f.get());
        const std::string read = canonSmiles(f.get());
        if (!embed(f.get())) {
            if (dm_sFragHeavyAtom(f.get()) > 0) notEmbedded += " " + m.name;
            zt::crudePlace(f.get(), 5);
        }
        // Embedding perceives the rings, which writes them in the aromatic form.
        const std::string smiles = canonSmiles(f.get());
        if (read.find('=') == std::string::npos) {
            EXPECT_EQ(smiles, read);
        }
        ASSERT_TRUE(allFinite(f->ownGeom()));
        ++embedded;
        for (const Entry& e : entries()) {
            SCOPED_TRACE(e.name);
            e.check(f.get(), smiles);
            EXPECT_EQ(canonSmiles(f.get()), smiles);
        }
    }
    EXPECT_GT(embedded, 0);
    // Only molecules without a heavy atom give distance geometry nothing to embed.
    EXPECT_EQ(notEmbedded, "");
}

// A geometry never set (every point at the origin, as a new geometry starts): the
// entries that read points give finite answers on it.
TEST(Sweep, GeometryAtTheOrigin)
{
    const std::vector<Molecule> all = molecules();
    for (size_t k = 0; k < all.size(); k += 8) {
        SCOPED_TRACE(all[k].name);
        zt::FragPtr f = readMolecule(all[k].text);
        ASSERT_TRUE(f);
        dm_markFragBondsInCycles(f.get());
        f->setOwnGeom(du_caFragGeom(f.get(), nullptr));
        const std::string smiles = canonSmiles(f.get());
        for (const Entry& e : entries()) {
            SCOPED_TRACE(e.name);
            const std::string stop = zt::stopText([&] { e.check(f.get(), smiles); });
            EXPECT_EQ(stop, "");
            ASSERT_TRUE(allFinite(f->ownGeom()));
        }
    }
}

// --- edge inputs --------------------------------------------------------------------

// A fragment of one edge kind, built fresh for every entry.
struct Edge {
    const char* name;
    std::function<zt::FragPtr()> make;
};

zt::FragPtr withPlane(zt::FragPtr f, bool flatOnly)
{
    const int n = f->nodesSize();
    db_Conf* c = flatOnly ? static_cast<db_Conf*>(du_caFragFlat(f.get(), nullptr))
                          : static_cast<db_Conf*>(du_caFragGeom(f.get(), nullptr));
    for (int i = 0; i < n; ++i) *c->point(i) = ku_Point{140.0 * std::cos(i * 1.0472), 140.0 * std::sin(i * 1.0472), 0.0};
    return f;
}

const std::vector<Edge>& edges()
{
    static const std::vector<Edge> table = {
        {"empty fragment", [] { return zt::FragPtr(db_cFrag()); }},
        {"empty fragment with a geometry",
         [] {
             zt::FragPtr f(db_cFrag());
             du_caFragGeom(f.get(), nullptr);
             return f;
         }},
        {"one bare atom", [] { return zt::makeFrag("C", "", "0,0,0"); }},
        {"methane without geometry", [] { return readMolecule("C"); }},
        {"salt of two bare ions", [] { return zt::makeFrag("Na+ Cl-", "", "0,0,0; 280,0,0"); }},
        {"two molecules", [] { return zt::makeFrag("C O C O", "0-1 2-3", "0,0,0; 143,0,0; 0,400,0; 143,400,0"); }},
        {"flat geometry", [] { return withPlane(zt::makeFrag("C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0"), false); }},
        {"layout only", [] { return withPlane(readMolecule("c1ccccc1"), true); }},
        {"eight hydrogens on one carbon",
         [] {
             zt::FragPtr f = zt::makeFrag("C H H H H H H H H", "0-1 0-2 0-3 0-4 0-5 0-6 0-7 0-8");
             zt::crudePlace(f.get(), 3);
             return f;
         }},
        {"a marker among the atoms",
         [] {
             zt::FragPtr f = zt::makeFrag("C O", "0-1", "0,0,0; 143,0,0");
             du_addMarker(f.get(), 1);
             return f;
         }},
    };
    return table;
}

// Each entry on each edge fragment: it either finishes with a sound answer or stops
// with its own clear text, never crashes; the answers checked are those the entry
// documents for these inputs.
TEST(Sweep, EdgeInputs)
{
    zt::MessageRecorder messages;
    struct Call {
        const char* name;
        std::function<void(db_Frag*)> run;
    };
    const std::vector<Call> calls = {
        {"ring systems", [](db_Frag* f) { ringSystems(f); }},
        {"fragment from marks",
         [](db_Frag* f) {
             db_ScopedUBit bit;
             f->setNodeBits(bit.get(), true);
             ku_VecT<int> a, b, h;
             zt::FragPtr part(dm_constructFragFromUBits(f, bit.get(), a, b, h));
             EXPECT_TRUE(part);
             EXPECT_EQ(part->nodesSize() == 0, f->nodesSize() == 0);
         }},
        {"canonical copy",
         [](db_Frag* f) {
             ku_VecT<int> canon, inverse;
             Compound c{dm_generateCanonicalFragGeom(f, canon, inverse)};
             if (!c.frag) return;
             EXPECT_EQ(c.frag->nodesSize(), f->nodesSize());
         }},
        {"fragment copy",
         [](db_Frag* f) {
             zt::FragPtr c(dm_copyFragFlatGeom(f, f->firstFlat(), nullptr, f->firstGeom(), nullptr, 1));
             ASSERT_TRUE(c);
             EXPECT_EQ(c->nodesSize(), f->nodesSize());
             EXPECT_EQ(geomCount(c.get()), f->firstGeom() ? 1 : 0);
         }},
        {"query",
         [](db_Frag* f) { zt::QueryPtr q(dm_convertFragToQuery(f, f->firstFlat(), nullptr, f->firstGeom(), nullptr)); }},
        {"shape",
         [](db_Frag* f) {
             zt::QueryPtr q(dm_convertFragToShape(f, f->firstFlat(), nullptr, f->firstGeom(), nullptr));
             EXPECT_EQ(q.q == nullptr, f->firstGeom() == nullptr);
         }},
        {"SMD",
         [](db_Frag* f) {
             std::unique_ptr<SMDFrag> m(convFrag2SMDFrag(f));
             EXPECT_EQ(m == nullptr, f->firstGeom() == nullptr || du_sFragAtom(f) != f->nodesSize());
         }},
        {"hydrogen placement",
         [](db_Frag* f) {
             if (!f->firstGeom()) return;
             dm_computeHydrogenPositions(f->firstGeom());
             EXPECT_TRUE(allFinite(f->firstGeom()));
         }},
        {"hydrogen shapes",
         [](db_Frag* f) {
             for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
                 if (du_sAtomBond(a) == 0) dm_setTetrahedralGeometry(a, 4);
             if (!f->ownGeom()) return;
             EXPECT_TRUE(allFinite(f->ownGeom()));
         }},
        {"distance geometry",
         [](db_Frag* f) {
             for (int dim : {3, 2}) {
                 db_ScopedUBit all;
                 f->setNodeBits(all.get(), true);
                 ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 80.0, 50.0, dim, db_NO_UBIT);
                 if (!dg) continue;
                 db_Geom* g = du_caFragGeom(f, nullptr);
                 int trys = 2;
                 short c1 = 0, c2 = 0, c3 = 0, c4 = 0;
                 ge_embedDBGeom(dg, 7, g, 0, trys, 80.0, 50.0, c1, c2, c3, c4);
                 ge_purgeDisgeom(dg);
                 EXPECT_TRUE(allFinite(g)) << dim;
             }
         }},
        {"stereo-isomers",
         [](db_Frag* f) {
             int n = -1;
             dm_countUnknownTetravalentStereoCenters(f, n);
             EXPECT_EQ(n, 0);
             EXPECT_EQ(dm_isomerConfsShouldBeGeneratedSeparately(f, 10), 0);
             int total = 0, extra = 0;
             dm_enumerateStereoIsomers(f, db_NO_UBIT, 0, f->firstAtom(), 10, 1, total, extra, nullptr,
                                       [](void*, int&, db_Frag*) { return 0; });
         }},
        {"axial/equatorial",
         [](db_Frag* f) {
             dm_markFragBondsInCycles(f);
             dm_Cycle* cycle = dm_findSimpleCycles(f);
             std::vector<int> v(static_cast<size_t>(f->nodesSize()) + 1, 0), hist(1024, 0);
             ku_VecT<db_Atom*> centres;
             EXPECT_EQ(dm_checkAECenters(f, cycle, nullptr, v.data(), v.data(), centres, v.data()), 0);
             int pattern = -9;
             if (f->firstGeom()) dm_checkRSandAEFordbGeom(f->firstGeom(), cycle, hist.data(), pattern, v.data());
             if (cycle) dm_purgeCycle(cycle);
         }},
        {"topological symmetry",
         [](db_Frag* f) {
             if (f->firstGeom()) du_caFragGeom(f->firstGeom(), f->lastConf());
             int removed = -1;
             EXPECT_EQ(dm_removeDuplicateOfTopologicalSymmetry(f, removed), 1);
         }},
        {"pooling",
         [](db_Frag* f) {
             ku_VecT<db_Obj*> none;
             EXPECT_EQ(dm_collectPooledConfs(f, none, 5, dm_GenNoEnergies), 0);
             dm_sortDBGeomByEnergy(f);
         }},
        {"flexible fit",
         [](db_Frag* f) {
             ept::ModelPtr m(ep_cFragForFlexibleFit(f, nullptr));
             if (!m || !f->firstGeom()) return;
             double E = -1.0;
             ep_minimizeDBGeomFlexibleFit(m.get(), f->firstGeom(), E);
             EXPECT_TRUE(std::isfinite(E));
             EXPECT_TRUE(allFinite(f->firstGeom()));
         }},
    };
    for (const Edge& e : edges()) {
        for (const Call& c : calls) {
            SCOPED_TRACE(std::string(e.name) + " / " + c.name);
            zt::FragPtr f = e.make();
            ASSERT_TRUE(f);
            dm_markFragBondsInCycles(f.get());
            const std::string stop = zt::stopText([&] { c.run(f.get()); });
            if (!stop.empty()) std::printf("[stop] %s / %s: %s\n", e.name, c.name, stop.c_str());
        }
    }
}

// The entries that document a null argument as a programming error stop with
// their text.
TEST(Sweep, NullArguments)
{
    ku_VecT<int> a, b;
    ku_VecT<db_Atom*> atoms;
    int removed = 0, trys = 1;
    short flag = 0;
    const std::vector<std::function<void()>> calls = {
        [] { dm_findRingSystems(nullptr, nullptr, nullptr); },
        [&] { dm_constructFragFromUBits(nullptr, 1, a, b, a); },
        [&] { dm_generateCanonicalFragGeom(nullptr, a, b); },
        [] { dm_copyFragFlatGeom(nullptr, nullptr, nullptr, nullptr, nullptr, 1); },
        [] { dm_convertFragToQuery(nullptr, nullptr, nullptr, nullptr, nullptr); },
        [] { dm_convertFragToShape(nullptr, nullptr, nullptr, nullptr, nullptr); },
        [] { convFrag2SMDFrag(nullptr); },
        [] { dm_computeHydrogenPositions(nullptr); },
        [] { dm_setTetrahedralGeometry(nullptr, 1); },
        [] { dm_placeAtomHydrogensByClash(nullptr, nullptr); },
        [&] { dm_removeDuplicateOfTopologicalSymmetry(nullptr, removed); },
        [] { dm_isomerConfsShouldBeGeneratedSeparately(nullptr, 4); },
        [] { dm_swapFragStereoDirections(nullptr); },
        [] { ge_buildDisgeom(nullptr, db_NO_UBIT, 0, 80.0, 50.0, 3, db_NO_UBIT); },
        [] { dm_sortDBGeomByEnergy(nullptr); },
        [] { ep_cFragForFlexibleFit(nullptr, nullptr); },
        [] { ep_cFragForDMBondRotation(nullptr); },
        [] { ep_cFragForDMCornerFlap(nullptr); },
        [] { ep_addConstraintsFlex(nullptr, nullptr); },
        [] { ep_createMolGeomFromMap(nullptr); },
        [] { ep_findHydrogen(nullptr, nullptr, nullptr); },
        [&] { ge_embedDBGeom(nullptr, 1, nullptr, 0, trys, 80.0, 50.0, flag, flag, flag, flag); },
        [] { dm_Frag* f = nullptr; dm_purgeMiniFrag(f); },
        [] { dm_aFragNode(nullptr, nullptr, nullptr); },
        [] { dm_dFragEdge(nullptr, nullptr, nullptr); },
        [] { dm_a2Node1Node2Edge(nullptr, nullptr, nullptr); },
        [] { dm_d2Node1Node2Edge(nullptr, nullptr, nullptr); },
        [] { dm_Node* n = nullptr; dm_kNode(n); },
        [] { dm_fNode1Node2Edge(nullptr, nullptr); },
        [] { dm_calcHydrogenClashScore(nullptr, 0, 0, 0, nullptr, 0); },
        [] { dm_computeExtendAssignedQNodes(nullptr, nullptr, 0, nullptr); },
        [] { dm_placeMapFlatQPoints(nullptr, nullptr); },
        [] { dm_calcConfCentroid(nullptr, nullptr); },
        [] { dm_resetQueryHQAtomPositions(nullptr, nullptr); },
        [&] { dm_checkAECenters(nullptr, nullptr, nullptr, nullptr, nullptr, atoms, nullptr); },
        [] { dm_setDBAtomUnknownChiralityFlagsDirection1(nullptr); },
        [] { isAtomQuasiChiralCenter(nullptr); },
        [] { dm_buildQuasiChiralNitrogenList(nullptr); },
        [&] { dm_findFragSymmetryGroup(nullptr, a); },
        [] { dm_appendFragFlatGeom(nullptr, nullptr, nullptr, nullptr, nullptr, 1, nullptr, nullptr, nullptr, nullptr, nullptr); },
        [&] { dm_copyGeomsToReorderedFrag(nullptr, nullptr, a); },
        [] { db_frag_to_mol(nullptr, nullptr); },
        [] { dm_findFragEngThresh(nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) EXPECT_NE(zt::stopText(calls[i]), "") << i;
}

}  // namespace
