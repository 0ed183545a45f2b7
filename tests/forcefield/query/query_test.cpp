// Query constraints: what each query constraint becomes, the query objects the
// model cannot use (reported and skipped), the hydrogen towards a donor feature, the
// geometries carried between a query and its molecule, and the ties between maps.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "../epMapFixture.h"
#include "../epTestSupport.h"
#include "ep.h"
#include "epFlexFit.h"
#include "epQuery.h"
#include "fixture.h"
#include "messages.h"
#include "settings.h"

namespace {

using ept::MapFixture;
using ept::ModelPtr;
using ept::ownPoint;

const double pi = 3.14159265358979323846;

// ASSERT macros need a function returning void, so the count is tested a second time by hand.
// Returning null on a mismatch keeps term 0 from being fetched when it does not exist; callers
// must check for null.
ep_BondConstraint* onlyBondConstraint(ep_SubFrag* s)
{
    EXPECT_EQ(ept::termCount(s, ep_BondConstraintKind), 1);
    if (ept::termCount(s, ep_BondConstraintKind) != 1) return nullptr;
    return ep_vIntCrdBondConstraint(ept::term(s, ep_BondConstraintKind, 0));
}

TEST(EpQuery, ABlobBecomesADistanceConstraintToAFixedPoint)
{
    struct Case {
        const char* name;
        int operatorType;
        double upper;  // internal units
        double stored;
    };
    // Under an operator of type 1 the fit weight 2 times "compare.energyPerFitUnit"
    // 10 gives 20, stored x 10; else the blob's radius with the default constant.
    const Case cases[] = {{"fitted by weight", 1, 0.0001, 200.0}, {"within the radius", 0, 0.8, 650.0}};
    zt::ScopedSetting perUnit("compare.energyPerFitUnit", 10.0);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::FragPtr mol = zt::ethanol(true);
        MapFixture fx(mol.get(), k.operatorType);
        // The query atom stands 30 units away from the molecule's own atom, so the last check can
        // tell whether the fixed point was taken from the query's place or from the molecule's.
        db_QAtom* qa = fx.atom(mol.atom(2), ownPoint(mol.get(), 2) + ku_Point(30, 0, 0));
        db_Blob* blob = fx.blob(qa, 80.0, 2.0);
        fx.constraint(0, "b1", {qa, blob});
        ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
        // The recorder starts after the model is built, so messages sent while building it are not
        // counted.
        zt::MessageRecorder messages;
        ep_addConstraintsFlex(m.get(), fx.map);
        EXPECT_EQ(messages.size(), 0);
        ep_BondConstraint* b = onlyBondConstraint(m.sub());
        ASSERT_TRUE(b);
        EXPECT_DOUBLE_EQ(b->lowerBound, 0.0);
        EXPECT_DOUBLE_EQ(b->upperBound, k.upper);
        EXPECT_DOUBLE_EQ(b->forceConst, k.stored);
        ASSERT_EQ(m.sub()->FixedAtom.count, 1);
        ep_FixedAtom* f = m.sub()->FixedAtom.at(0);
        // The fixed atom stands for the blob, not for the query atom that the blob is centred on.
        EXPECT_EQ(f->DBNode, blob);
        // Fixed points are held in internal units; the factor 100 brings them back to geometry
        // units.
        EXPECT_NEAR(f->point[0] * 100.0, ownPoint(mol.get(), 2).x + 30.0, 1e-9);
    }
}

TEST(EpQuery, DistanceAngleAndExcludedVolumeConstraints)
{
    zt::FragPtr mol = zt::ethanol(true);
    MapFixture fx(mol.get(), 0);
    db_QAtom* q[3];
    for (int i = 0; i < 3; ++i) q[i] = fx.atom(mol.atom(i), ownPoint(mol.get(), i));
    db_rGeomConstraintMin(fx.constraint(2, "d", {q[0], q[2]}), 200.0);
    db_Constraint* angle = fx.constraint(5, "a", {q[0], q[1], q[2]});
    // Angle bounds reach the model unscaled, as the checks on 1.5 and 2.0 show, whereas lengths
    // are divided by 100.
    db_rGeomConstraintMin(angle, 1.5);
    db_rGeomConstraintMax(angle, 2.0);
    db_ExcludedVolume* v = dq_addExcludedVolume(fx.query(), fx.root);
    db_rExcludedVolumeTolerance(v, 50.0);
    fx.place(v, ku_Point(500, 0, 0));
    fx.constraint(1, "v", {v});
    ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
    ep_addConstraintsFlex(m.get(), fx.map);
    ASSERT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 1);
    ASSERT_EQ(ept::termCount(m.sub(), ep_AngleConstraintKind), 1);
    ep_AngleConstraint* a = ep_vIntCrdAngleConstraint(ept::term(m.sub(), ep_AngleConstraintKind, 0));
    EXPECT_DOUBLE_EQ(a->lowerBound, 1.5);
    EXPECT_DOUBLE_EQ(a->upperBound, 2.0);
    // The volume term is looked up on the whole model and not on the sub-fragment, where the
    // distance and angle terms are found.
    ep_Term* volumes = ep_gFragKindTerm(m.get(), ep_VolumeConstraintKind);
    ASSERT_TRUE(volumes);
    ep_VolumeConstraint* vc = ep_vIntCrdVolumeConstraint(volumes->IntCrd.at(0));
    EXPECT_EQ(vc->Node.count, mol->nodesSize());
    // The tolerance of 50 geometry units becomes 0.5, and the model adds 1.2 to it.
    EXPECT_DOUBLE_EQ(vc->radius, 0.5 + 1.2);
}

TEST(EpQuery, AnExcludedVolumeKeepsOutTheAtomsOfItsMapsMolecule)
{
    zt::FragPtr a = zt::ethanol(true);
    zt::FragPtr b = zt::alkane(1, true);
    zt::crudePlace(b.get(), 2u);
    // The model holds both molecules but the map belongs to b alone. The constraint must therefore
    // list b's nodes, in b's order, and none of a's.
    MapFixture fx(b.get(), 0);
    db_ExcludedVolume* v = dq_addExcludedVolume(fx.query(), fx.root);
    fx.constraint(1, "v", {v});
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    ep_addConstraintsFlex(m.get(), fx.map);
    ep_Term* volumes = ep_gFragKindTerm(m.get(), ep_VolumeConstraintKind);
    ASSERT_TRUE(volumes);
    ep_VolumeConstraint* vc = ep_vIntCrdVolumeConstraint(volumes->IntCrd.at(0));
    ASSERT_EQ(vc->Node.count, b->nodesSize());
    for (int i = 0; i < vc->Node.count; ++i) EXPECT_EQ(vc->Node.at(i)->DBNode, b->node(i));
}

// One unusable query per case: the messages it sends (name values in order), and
// no stop.
TEST(EpQuery, UnusableQueryObjectsAndConstraintsAreReportedAndSkipped)
{
    // build puts one unusable object or constraint into a fresh fixture; messages lists the
    // identifiers expected, in the order sent. An empty list means the constraint is dropped
    // silently.
    struct Case {
        const char* name;
        std::function<void(MapFixture&, db_Frag*)> build;
        std::vector<std::string> messages;
    };
    // Atom 2 of ethanol is the oxygen and atom 8 the hydrogen on it; the cases below build their
    // points around these two.
    const auto o = [](db_Frag* mol) { return ownPoint(mol, 2); };
    const Case cases[] = {
        {"a type the model does not handle",
         [](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0));
             fx.constraint(3, "c3", {qa});
         },
         {"ConstraintTypeNotHandled"}},
        {"a type no query should hold",
         [](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0));
             fx.constraint(7, "c7", {qa});
             // Two constraints of different types give two separate reports: the first does not
             // end the walk over the query.
             fx.constraint(40, "c40", {qa});
         },
         {"ConstraintTypeNotHandled", "ConstraintTypeNotHandled"}},
        {"a distance over one object",
         [](MapFixture& fx, db_Frag* mol) {
             fx.constraint(2, "d1", {fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0))});
         },
         {"ConstraintLacksInputQObj"}},
        {"an unmapped object",
         [](MapFixture& fx, db_Frag* mol) {
             // A query atom mapped to no atom is a normal state of a map and not an error, so this
             // constraint is left out without a message.
             fx.constraint(2, "d2", {fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0)), fx.atom(nullptr, ku_Point())});
         },
         {}},
        {"a normal point that is not the plane's origin",
         [o](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(2)), o(mol));
             // The point takes slot 2 of its plane, where the plane's origin has slot 1. It cannot
             // serve as a node, so the distance is left with one usable end and is reported as
             // lacking input.
             db_QPoint* p = fx.point(4, {qa}, 2, o(mol) + ku_Point(0, 100, 0), "n2");
             fx.constraint(2, "dn", {qa, p});
         },
         {"EpIgnoringNormalPoint", "EpIgnoringNormalPoint", "ConstraintLacksInputQObj"}},
        {"a centroid of an unmapped atom",
         [o](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(2)), o(mol));
             // The centroid's one input has no partner in the molecule, so there is nothing to
             // compute it from, and the distance that uses it is dropped as well.
             db_QPoint* p = fx.point(0, {fx.atom(nullptr, ku_Point())}, 0, ku_Point(), "c");
             fx.constraint(2, "dc", {qa, p});
         },
         {"EpInputQObjNotDefined", "EpInputQObjNotDefined", "ConstraintLacksInputQObj"}},
        {"a point computed from itself",
         [o](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(2)), o(mol));
             db_QPoint* p = fx.point(0, {qa}, 0, o(mol), "self");
             // Makes the point an input of its own definition. The depth limit is what ends the
             // search: two calls, each reporting levels 0, 1 and 2, give the six messages before
             // the constraint itself is reported.
             db_aExtendInputQObj(db_oExtendAssignedQObj(p), p);
             fx.constraint(2, "ds", {qa, p});
         },
         // Each call goes round as deep as the query has nodes (2), reporting every level.
         {"EpInputQObjNotDefined", "EpInputQObjNotDefined", "EpInputQObjNotDefined", "EpInputQObjNotDefined",
          "EpInputQObjNotDefined", "EpInputQObjNotDefined", "ConstraintLacksInputQObj"}},
        {"a donor point away from the hydrogen",
         [o](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(2)), o(mol));
             // Starting at the oxygen, this goes two O-H lengths in the direction opposite to the
             // hydrogen, so the cosine between the point and the bond is -1 and no hydrogen can be
             // said to point at it.
             const ku_Point away = o(mol) - (ownPoint(mol, 8) - o(mol)) * 2.0;
             db_QPoint* p = fx.point(3, {qa}, 1, away, "don");
             fx.constraint(2, "dd", {fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0)), p});
         },
         {"EpBadProjectedPoint", "EpBadProjectedPoint", "ConstraintLacksInputQObj"}},
        {"an acceptor point without any geometry to project from",
         [o](MapFixture& fx, db_Frag* mol) {
             db_QAtom* qa = fx.atom(db_vNodeAtom(mol->node(2)), o(mol));
             db_QPoint* p = fx.point(2, {qa}, 1, o(mol), "acc");
             fx.constraint(2, "da", {fx.atom(db_vNodeAtom(mol->node(0)), ownPoint(mol, 0)), p});
             // With both geometries gone there are no places to read. Nor can a molecule geometry
             // be made from the map, since that needs every atom mapped and just atoms 2 and 0
             // are.
             db_rMapConf1(fx.map, nullptr);
             db_rMapConf2(fx.map, nullptr);
         },
         {"EpQObjNotDefined", "EpQObjNotDefined", "ConstraintLacksInputQObj"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::FragPtr mol = zt::ethanol(true);
        MapFixture fx(mol.get(), 0);
        k.build(fx, mol.get());
        ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
        zt::MessageRecorder messages;
        // An empty stop text means the call ran to its end: bad query input must be reported
        // through messages and must not stop the program.
        EXPECT_EQ(zt::stopText([&] { ep_addConstraintsFlex(m.get(), fx.map); }), "");
        EXPECT_EQ(messages.identifiers(), k.messages);
        // Holds for the silent case too: no half-made distance may stay in the model once one of
        // its ends has proved unusable.
        EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 0);
        for (int i = 0; i < messages.size(); ++i) EXPECT_EQ(messages.records()[static_cast<size_t>(i)].values.size(), 1u);
    }
}

TEST(EpQuery, DerivedPointsOfTheQueryBecomeNodesOnce)
{
    struct Case {
        const char* name;
        int type, slot;
    };
    const Case cases[] = {{"centroid", 0, 0}, {"acceptor", 2, 1}, {"donor", 3, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        zt::FragPtr mol = zt::ethanol(true);
        MapFixture fx(mol.get(), 0);
        const ku_Point o = ownPoint(mol.get(), 2);
        db_QAtom* qa = fx.atom(mol.atom(2), o);
        // Along the O-H bond, 2 A out: a point a donor and an acceptor reach.
        const ku_Point out = o + (ownPoint(mol.get(), 8) - o) * (200.0 / 96.0);
        // The same point is used by both constraints below. The first use creates its derived atom
        // and the second must find that one again, hence one DerivedAtom but two bond constraints.
        db_QPoint* p = fx.point(k.type, {qa}, k.slot, out);
        db_QAtom* c0 = fx.atom(mol.atom(0), ownPoint(mol.get(), 0));
        fx.constraint(2, "d1", {c0, p});
        fx.constraint(2, "d2", {c0, p});
        ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
        zt::MessageRecorder messages;
        ep_addConstraintsFlex(m.get(), fx.map);
        EXPECT_EQ(messages.identifiers(), std::vector<std::string>());
        EXPECT_TRUE(ep_tNodeAdded(m.get(), p));
        EXPECT_EQ(m.sub()->DerivedAtom.count, 1);
        EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 2);
    }
}

TEST(EpQuery, WhatTheBuilderMakesOnTheWayIsReleased)
{
    // No molecule geometry in the map: one is made from the mapped query atoms for the
    // acceptor and the hydrophobe, and deleted again, as is the hydrophobe cursor.
    zt::FragPtr mol = zt::ethanol(true);
    MapFixture fx(mol.get(), 0);
    db_rMapConf2(fx.map, nullptr);
    // Ethanol with its hydrogens has 2 + 1 + 6 = 9 atoms, which exactly fills the array. Every one
    // must be mapped, or no molecule geometry can be made from the map.
    db_QAtom* q[9];
    for (int i = 0; i < mol->nodesSize(); ++i) q[i] = fx.atom(mol.atom(i), ownPoint(mol.get(), i));
    const ku_Point o = ownPoint(mol.get(), 2);
    // Continues the C-O bond past the oxygen by its own length, a direction away from the carbon
    // that an acceptor can project to.
    db_QPoint* acceptor = fx.point(2, {q[2]}, 1, o + (o - ownPoint(mol.get(), 1)), "acc");
    // The hydrophobe is given no input atoms, just a place, here that of the methyl carbon.
    db_QPoint* hydrophobe = fx.point(5, {}, 0, ownPoint(mol.get(), 0), "hyd");
    fx.constraint(2, "da", {q[0], acceptor});
    fx.constraint(2, "dh", {q[2], hydrophobe});
    // Taken before the constraints are added: a temporary geometry left on the molecule would show
    // up as a higher count at the end.
    const int confs = mol->ownedConfsSize();
    ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
    zt::MessageRecorder messages;
    EXPECT_EQ(zt::stopText([&] { ep_addConstraintsFlex(m.get(), fx.map); }), "");
    EXPECT_TRUE(ep_tNodeAdded(m.get(), acceptor));
    EXPECT_EQ(mol->ownedConfsSize(), confs);
}

TEST(EpQuery, TheHydrogenPointingAtTheFeature)
{
    // The hydrogen lies on the x axis seen from the oxygen, so the angle passed to at() is also
    // the angle between the feature and the O-H bond. The limit on its cosine thus lies between
    // 0.643 (50 degrees, refused) and 0.707 (45 degrees, accepted).
    zt::FragPtr f = zt::makeFrag("O H C", "0-1 0-2", "0,0,0; 96,0,0; -50,-130,0");
    const auto at = [](double degrees) {
        return ku_Point(100 * std::cos(degrees * pi / 180), 100 * std::sin(degrees * pi / 180), 0);
    };
    ku_Point p45 = at(45), p50 = at(50);
    EXPECT_EQ(ep_findHydrogen(f->ownGeom(), f.atom(0), &p45), f.atom(1));  // cosine 0.707
    EXPECT_EQ(ep_findHydrogen(f->ownGeom(), f.atom(0), &p50), nullptr);    // cosine 0.643
    EXPECT_EQ(ep_findHydrogen(f->ownGeom(), f.atom(2), &p45), nullptr);    // no hydrogen
}

TEST(EpQuery, AMoleculeGeometryFromTheMapNeedsEveryAtom)
{
    zt::FragPtr mol = zt::ethanol(true);
    const int confs = mol->ownedConfsSize();
    {
        MapFixture fx(mol.get(), 0);
        // Stops one atom short on purpose. The call must then answer null and leave no partly
        // filled geometry behind on the molecule.
        for (int i = 0; i + 1 < mol->nodesSize(); ++i) fx.atom(mol.atom(i), ku_Point(i, 0, 0));
        EXPECT_EQ(ep_createMolGeomFromMap(fx.map), nullptr);
        EXPECT_EQ(mol->ownedConfsSize(), confs);
        fx.atom(mol.atom(mol->nodesSize() - 1), ku_Point(99, 0, 0));
        db_Geom* g = ep_createMolGeomFromMap(fx.map);
        ASSERT_TRUE(g);
        // Node 3 was mapped at (3, 0, 0), so the places come from the query atoms and not from the
        // molecule's own geometry.
        EXPECT_EQ(*db_f2ConfNodePoint(g, mol->node(3)), ku_Point(3, 0, 0));
        // The caller owns the geometry made and has to delete it; the count at the end depends on
        // this.
        du_deleteGeom(g, 0);
        // All atoms are mapped now, but without the query's geometry they have no places to copy,
        // so the answer is null again.
        db_rMapConf1(fx.map, nullptr);
        EXPECT_EQ(ep_createMolGeomFromMap(fx.map), nullptr);
    }
    EXPECT_EQ(mol->ownedConfsSize(), confs);
}

TEST(EpQuery, TheQueryGeometryTakesTheFittedPlaces)
{
    zt::FragPtr mol = zt::ethanol(true);
    MapFixture fx(mol.get(), 0);
    db_QAtom* q[3];
    // Shifting the query by 500 units makes its old places differ clearly from the fitted ones, so
    // a geometry merely copied from the query would fail.
    for (int i = 0; i < 3; ++i) q[i] = fx.atom(mol.atom(i), ownPoint(mol.get(), i) + ku_Point(500, 0, 0));
    db_QPoint* base = fx.point(4, {q[0], q[1], q[2]}, 1, ku_Point());
    db_Extend* plane = db_oExtendAssignedQObj(base);
    db_QPoint* tip = dq_addQPoint(fx.query(), fx.root);
    // The tip is put into slot 2 of the plane by hand and entered in the map without a partner, so
    // its place can come from the plane's base alone and not from an atom.
    db_riExtendAssignedQObj(plane, 2, tip);
    db_aMapNodeMap(fx.map, tip, nullptr);
    ModelPtr m(ep_cFragForFlexibleFit(mol.get(), nullptr));
    zt::MessageRecorder messages;
    ep_addConstraintsFlex(m.get(), fx.map);
    double E = 0.0;
    ep_minimizeDBGeomFlexibleFit(m.get(), mol->ownGeom(), E);
    db_Geom* g = ep_makeQueryMapGeom(fx.map, m.get());
    ASSERT_TRUE(g);
    EXPECT_NE(g, fx.geom());
    ku_Point centroid;
    for (int i = 0; i < 3; ++i) {
        // ownPoint is read here after the minimization, so the expected values are the places the
        // molecule has now. Atoms are copied and must match exactly; the centroid is a rounded sum
        // and gets a tolerance.
        EXPECT_EQ(*db_f2ConfNodePoint(g, q[i]), ownPoint(mol.get(), i)) << i;
        centroid += ownPoint(mol.get(), i) * (1.0 / 3.0);
    }
    const ku_Point b = *db_f2ConfNodePoint(g, base), t = *db_f2ConfNodePoint(g, tip);
    EXPECT_LT(du_calcLength(&b, &centroid), 1e-9);
    EXPECT_NEAR(t.x, b.x + 1.0, 1e-12);
    EXPECT_EQ(t.y, b.y);
    EXPECT_EQ(t.z, b.z);
}

TEST(EpQuery, TiesBetweenMaps)
{
    zt::FragPtr a = zt::ethanol(true);
    zt::FragPtr b = zt::ethanol(true);
    {
        // Both molecules flexible: each pair of map12 joins the two.
        ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
        db_Map* map12 = db_cMap(a.get(), b.get());
        for (int i = 0; i < 3; ++i) db_aMapNodeMap(map12, a->node(i), b->node(i));
        // Without query maps the ties can come from map12 alone: three mapped pairs, three bond
        // constraints.
        ep_addConstraintsFlexFlex(m.get(), nullptr, nullptr, map12);
        ep_Term* ties = ep_gFragKindTerm(m.get(), ep_BondConstraintKind);
        ASSERT_TRUE(ties);
        EXPECT_EQ(ties->IntCrd.count, 3);
        // This map leads to b, while map12 has a on its first side. Passed as the first molecule's
        // map it contradicts map12, and the call stops with a message instead of tying the wrong
        // atoms.
        MapFixture fx(b.get(), 0);
        EXPECT_EQ(zt::stopText([&] { ep_addConstraintsFlexFlex(m.get(), fx.map, nullptr, map12); }),
                  "ep_addConstraintsFlexFlex: map12 has bad frag1");
        delete map12;
    }
    {
        // b held rigid where its own geometry has it.
        ModelPtr m(ep_cFragForFlexibleFit(a.get(), nullptr));
        db_Map* map2 = db_cMap(a.get(), b.get());
        // The rigid side needs a geometry in the map, because the fixed points are placed from it.
        // Each mapped pair then gives one fixed atom and one constraint to it.
        db_rMapConf2(map2, b->ownGeom());
        for (int i = 0; i < 3; ++i) db_aMapNodeMap(map2, a->node(i), b->node(i));
        ep_addConstraintsFlexRigid(m.get(), nullptr, map2);
        EXPECT_EQ(m.sub()->FixedAtom.count, 3);
        EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 3);
        delete map2;
    }
    {
        // The mirror image: the rigid molecule on the map's first side.
        ModelPtr m(ep_cFragForFlexibleFit(a.get(), nullptr));
        db_Map* map2 = db_cMap(b.get(), a.get());
        db_rMapConf1(map2, b->ownGeom());
        for (int i = 0; i < 3; ++i) db_aMapNodeMap(map2, b->node(i), a->node(i));
        ep_addConstraintsRigidFlex(m.get(), nullptr, map2);
        ASSERT_EQ(m.sub()->FixedAtom.count, 3);
        // The fixed atoms must stand for b's nodes although b is now on the first side; mixing up
        // the sides would give a's nodes here with the same counts.
        EXPECT_EQ(m.sub()->FixedAtom.at(0)->DBNode, b->node(0));
        EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 3);
        delete map2;
    }
}

}  // namespace
