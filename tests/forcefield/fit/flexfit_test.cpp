// Flexible fit: the energy threshold that bounds the fit, the choice of cartesian
// space, the energy handed back, fits onto pharmacophore maps, and the misuse that
// stops.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../epMapFixture.h"
#include "../epTestSupport.h"
#include "ep.h"
#include "epFlexFit.h"
#include "epQuery.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;
using ept::ownPoint;

// Methane, C at the origin, hydrogens placed: no torsion to turn.
zt::FragPtr methane()
{
    zt::FragPtr f = zt::alkane(1, true);
    // The carbon alone is given and becomes node 0; placeHeavy then places the hydrogens from it,
    // so the pulls below can address them from node 1 on.
    ept::placeHeavy(f.get(), {ku_Point(0, 0, 0)});
    return f;
}

// Lengths are in the data model's picometres, while the force field counts in hundredths of that.
double distance(const ku_Point& a, const ku_Point& b) { return du_calcLength(&a, &b); }

// Pulls node i of f towards a point: a fixed point on a marker of `markers` and a
// tight distance constraint.
void pull(ep_Frag* m, db_Frag* markers, db_Frag* f, int i, const ku_Point& to)
{
    // The marker goes into a fragment of its own, so the molecule being fitted keeps its nodes and
    // geometry. The tests declare that fragment before the model, which is therefore purged while
    // the marker still exists.
    db_Node* marker = du_addMarker(markers, 6);
    ep_addFixedPoint(m, marker, to);
    ep_addBondConstraint(m, f->node(i), marker, 0.0, 1.0, 100000.0);
}

// Pulls two hydrogens of methane outwards to `factor` times their distance from the
// carbon: the molecule cannot follow by moving as a whole.
void stretchMethane(ep_Frag* m, db_Frag* markers, db_Frag* f, double factor)
{
    // The carbon sits at the origin, so scaling a hydrogen's point scales its bond: factor 1.6
    // puts the target of (x, y, z) at (1.6x, 1.6y, 1.6z). Call it before the fit, because the
    // targets are read from the current geometry.
    for (int i : {1, 2}) pull(m, markers, f, i, ownPoint(f, i) * factor);
}

// The same pull runs under two thresholds. With 0 the molecule may not end above its starting
// energy, and with a huge one the pull must win and raise it.
TEST(EpFlexFit, TheThresholdBoundsTheRiseOfTheInternalEnergy)
{
    struct Case {
        const char* name;
        double threshold;  // J/mol
        bool rises;
    };
    const Case cases[] = {{"threshold 0", 0.0, false}, {"no real bound", 1.0e9, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The fit writes its result into the molecule's own geometry, so each case builds its
        // molecule, markers and model anew.
        zt::FragPtr markers(db_cFrag());
        zt::FragPtr f = methane();
        ModelPtr m(ep_cFragForFlexibleFit(f.get(), nullptr));
        ASSERT_TRUE(m);
        // Without useful torsion space the fit has to work on cartesian coordinates, which the
        // bond stretch expected below depends on.
        ASSERT_FALSE(ep_tSubFragTorsionSpaceUseful(m.sub()));
        // The reference energy is taken before the pull is added and before the fit overwrites the
        // geometry.
        const double start = ep_computeDBGeomMolSinglePointEnergy(m.get(), f->ownGeom());
        const ku_Point h = ownPoint(f.get(), 1);
        stretchMethane(m.get(), markers.get(), f.get(), 1.6);
        ep_setFragFlexFitMolEnergyThreshold(m.get(), f->ownGeom(), k.threshold);
        // The caller gives J/mol and the model keeps a thousandth of it, so 1.0e9 is stored as
        // 1.0e6.
        EXPECT_DOUBLE_EQ(m.sub()->energyThreshold, k.threshold / 1000.0);
        double E = 0.0;
        ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), E);
        const double end = f->ownGeom()->absEnergy();
        if (k.rises) {
            // Cartesian space: the pulled bond stretches.
            EXPECT_GT(end, start + 1000.0);
            // The carbon started at the origin, so the length of h is the old bond length. The
            // margins of 5 pm here and 1000 J/mol above keep rounding from passing for a stretch.
            EXPECT_GT(distance(ownPoint(f.get(), 0), ownPoint(f.get(), 1)), distance(ku_Point(0, 0, 0), h) + 5.0);
        } else {
            EXPECT_LE(end, start + 1e-6);
        }
    }
}

// Three energies must agree: the one handed back, the one recorded on the geometry, and one
// computed afresh from the final coordinates.
TEST(EpFlexFit, TheEnergyReturnedBelongsToTheGeometryReturned)
{
    zt::FragPtr markers(db_cFrag());
    zt::FragPtr f = methane();
    ModelPtr m(ep_cFragForFlexibleFit(f.get(), nullptr));
    // A pull the threshold cuts short: the minimiser ends beyond the last accepted point.
    stretchMethane(m.get(), markers.get(), f.get(), 2.0);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), f->ownGeom(), 2000.0);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), E);
    // E is in the model's unit, a thousandth of the geometry's: an E of 1.5 matches an absEnergy
    // of 1500.
    EXPECT_NEAR(E * 1000.0, f->ownGeom()->absEnergy(), 1e-6);
    // This second model carries no pull, so agreement shows that E is the molecule's energy
    // without the constraint terms.
    ModelPtr other(ep_cFragForFlexibleFit(f.get(), nullptr));
    EXPECT_NEAR(ep_computeDBGeomMolSinglePointEnergy(other.get(), f->ownGeom()), E * 1000.0, 1e-6);
    EXPECT_EQ(m.sub()->SubConf.count, 1);
    EXPECT_EQ(m->mode, 2);
}

// Butane could turn its torsions and methane cannot. The test shows that methane's presence in the
// model lets butane's bonds and angles give way too.
TEST(EpFlexFit, OneMoleculeWithoutUsefulTorsionSpaceMakesBothFitInCartesianSpace)
{
    zt::FragPtr markers(db_cFrag());
    zt::FragPtr butane = ept::antiButane();
    zt::FragPtr f = methane();
    ModelPtr m(ep_cFragForFlexibleFit(butane.get(), f.get()));
    ASSERT_TRUE(m);
    ASSERT_TRUE(ep_tSubFragTorsionSpaceUseful(m.sub(0)));
    ASSERT_FALSE(ep_tSubFragTorsionSpaceUseful(m.sub(1)));
    // Pulling the butane's end carbons apart can only stretch bonds and open angles.
    const ku_Point c0 = ownPoint(butane.get(), 0), c3 = ownPoint(butane.get(), 3);
    const double before = distance(c0, c3);
    // Each end is drawn outwards by half the end-to-end distance, so the targets lie twice as far
    // apart as the atoms: about 775 pm against 388 pm.
    pull(m.get(), markers.get(), butane.get(), 0, c0 + (c0 - c3) * 0.5);
    pull(m.get(), markers.get(), butane.get(), 3, c3 + (c3 - c0) * 0.5);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), butane->ownGeom(), 1.0e9);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), butane->ownGeom(), f->ownGeom(), E);
    // The anti chain is already as long as torsions can make it, so a gain of 5 pm proves that
    // bonds or angles changed.
    EXPECT_GT(distance(ownPoint(butane.get(), 0), ownPoint(butane.get(), 3)), before + 5.0);
    EXPECT_NEAR(E * 1000.0, f->ownGeom()->absEnergy(), 1e-6);
}

// The blobs are centred where the carbons already are, so neither the map nor the force field has
// reason to move the molecule far.
TEST(EpFlexFit, AMoleculeOnAMapOfItsOwnConformationStaysThere)
{
    zt::FragPtr f = ept::antiButane();
    std::vector<ku_Point> start;
    // The points are copied before the fit, which overwrites the geometry they come from.
    for (int i = 0; i < f->nodesSize(); ++i) start.push_back(ownPoint(f.get(), i));
    ept::MapFixture fx(f.get(), 1);
    for (int i = 0; i < 4; ++i) fx.blobOn(f.get(), i, start[static_cast<size_t>(i)], 50.0);
    ModelPtr m(ep_cFragForFlexibleFit(f.get(), nullptr));
    // Unlike methane, butane has torsions worth turning, so this test exercises the fit with
    // useful torsion space.
    ASSERT_TRUE(ep_tSubFragTorsionSpaceUseful(m.sub()));
    ep_addConstraintsFlex(m.get(), fx.map);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), f->ownGeom(), 10000.0);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), E);
    // The limit of 10 pm is far tighter than the blob radius of 50 pm, so drifting about inside
    // the blobs fails as well. Hydrogens are checked although they have no blob.
    for (int i = 0; i < f->nodesSize(); ++i) EXPECT_LT(distance(ownPoint(f.get(), i), start[static_cast<size_t>(i)]), 10.0) << i;
}

TEST(EpFlexFit, TwoMoleculesFittedTogetherBothLieInTheirBlobs)
{
    // Ethanol's heavy atoms and methane's carbon, each to blobs 150 pm away.
    zt::FragPtr a = zt::ethanol(true);
    zt::FragPtr b = methane();
    const ku_Point shift(150, 0, 0);
    const double radius = 30.0;
    // Each molecule has its own query and map, and both maps are added to the one model below.
    ept::MapFixture fa(a.get(), 0), fb(b.get(), 0);
    for (int i = 0; i < 3; ++i) fa.blobOn(a.get(), i, ownPoint(a.get(), i) + shift, radius);
    fb.blobOn(b.get(), 0, ku_Point(0, 400, 0), radius);
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    ep_addConstraintsFlex(m.get(), fa.map);
    ep_addConstraintsFlex(m.get(), fb.map);
    // A threshold belongs to one molecule, picked out by its geometry, so a model of two needs two
    // calls.
    ep_setFragFlexFitMolEnergyThreshold(m.get(), a->ownGeom(), 20000.0);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), b->ownGeom(), 20000.0);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), a->ownGeom(), b->ownGeom(), E);
    // Finds the blob whose query node is mapped onto atom i and returns the atom's distance from
    // the blob's centre in the query's geometry. It relies on blobOn having made a blob for that
    // atom.
    const auto inBlob = [](ept::MapFixture& fx, db_Frag* f, int i) {
        const db_Node* blob = nullptr;
        for (int k = 0; k < fx.query()->nodesSize(); ++k)
            if (db_Blob* bl = db_vNodeBlob(fx.query()->node(k)))
                if (dq_f2MapNode1Node2(fx.map, bl->qnode()) == f->node(i)) blob = bl;
        return distance(ownPoint(f, i), *db_f2ConfNodePoint(fx.geom(), blob));
    };
    for (int i = 0; i < 3; ++i) EXPECT_LE(inBlob(fa, a.get(), i), radius) << i;
    EXPECT_LE(inBlob(fb, b.get(), 0), radius);
}

TEST(EpFlexFit, TiedMoleculesComeTogether)
{
    zt::FragPtr a = zt::ethanol(true);
    zt::FragPtr b = methane();
    db_Geom* g = b->ownGeom();
    // Methane is lifted 500 pm along z, so the tied atoms start far apart and the approach is easy
    // to measure.
    for (int i = 0; i < b->nodesSize(); ++i) *db_f2ConfNodePoint(g, b->node(i)) += ku_Point(0, 0, 500);
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    db_Map* ties = db_cMap(a.get(), b.get());
    db_aMapNodeMap(ties, a->node(2), b->node(0));
    // No pharmacophore map is given for either molecule; the tie between the two atoms is the only
    // constraint.
    ep_addConstraintsFlexFlex(m.get(), nullptr, nullptr, ties);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), a->ownGeom(), 20000.0);
    ep_setFragFlexFitMolEnergyThreshold(m.get(), g, 20000.0);
    const double before = distance(ownPoint(a.get(), 2), ownPoint(b.get(), 0));
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), a->ownGeom(), g, E);
    EXPECT_LT(distance(ownPoint(a.get(), 2), ownPoint(b.get(), 0)), before - 100.0);
    delete ties;
}

// Wrong arguments stop with an assertion, whereas unusable coordinates are refused quietly. Both
// leave the model's sub-conformations as they were.
TEST(EpFlexFit, MisuseStops)
{
    zt::FragPtr f = methane();
    zt::FragPtr other = methane();
    ModelPtr m(ep_cFragForFlexibleFit(f.get(), nullptr));
    double E = 0.0;
    EXPECT_TRUE(ept::stops([&] { ep_setFragFlexFitMolEnergyThreshold(m.get(), f->ownGeom(), -1.0); }));
    EXPECT_TRUE(ept::stops([&] { ep_setFragFlexFitMolEnergyThreshold(m.get(), other->ownGeom(), 1.0); }));
    EXPECT_TRUE(ept::stops([&] { ep_minimizeDBGeomFlexibleFit(m.get(), other->ownGeom(), E); }));
    // The second geometry has no counterpart in a model built from one molecule.
    EXPECT_TRUE(ept::stops([&] { ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), other->ownGeom(), E); }));
    const ku_Point h = ownPoint(f.get(), 1);
    db_f2ConfNodePoint(f->ownGeom(), f->node(2))->y = std::nan("");
    // The starting value of -1 shows that the refused call really sets the energy to zero.
    E = -1.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), E);  // refused
    EXPECT_EQ(E, 0.0);
    EXPECT_EQ(ownPoint(f.get(), 1), h);
    EXPECT_EQ(m.sub()->SubConf.count, 0);
    // The fit accepts a model without sub-conformations, as the tests above show; with two already
    // present it must stop and keep both.
    ep_caSubFragSubConf(m.sub());
    ep_caSubFragSubConf(m.sub());
    EXPECT_TRUE(ept::stops([&] { ep_minimizeDBGeomFlexibleFit(m.get(), f->ownGeom(), E); }));
    EXPECT_EQ(m.sub()->SubConf.count, 2);
}

}  // namespace
