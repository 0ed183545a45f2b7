// Constraints and derived points: where each constraint goes, its defaults and
// energy, the satisfied tests, centroids, donor points and fixed points, and the
// analytic gradient with all of them present.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "messages.h"

namespace {

using ept::ModelPtr;

// The active sub-conformation of each sub-fragment, loaded from its fragment's geometry.
void activateAll(ep_Frag* frag, const std::vector<db_Frag*>& frags)
{
    // Deactivation comes first so that position i among the active sub-conformations is free for
    // sub-fragment i. frags must list the molecules in the order in which the model took them,
    // because frags[i] supplies the geometry for sub-fragment i.
    ep_deactivateFragSubConfs(frag);
    for (size_t i = 0; i < frags.size(); ++i) {
        ep_SubFrag* s = frag->SubFrag.at(static_cast<int>(i));
        // An existing sub-conformation is taken again; one is created just when the list is empty,
        // so a second call does not pile up new ones.
        ep_SubConf* c = s->SubConf.count ? s->SubConf.at(s->SubConf.lower) : ep_caSubFragSubConf(s);
        ep_activateFragSubConf(frag, s, static_cast<int>(i), c);
        ep_fillSubConfLiveVDWPairs(c);
        // The coordinates are loaded after activation, since activation gives the sub-conformation
        // its block in the model's coordinate vector.
        ep_loadDBGeomSubConf(frags[i]->ownGeom(), frag, s, c);
    }
    frag->mode = 2;
}

// Three collinear atoms at x = 0, 150 and 250 make each expected value easy to work out by hand,
// while zero or negative force constants bring out the defaults.
TEST(EpConstraints, BondConstraintDefaultsAndEnergy)
{
    zt::FragPtr f = zt::makeFrag("C C C", "0-1 1-2", "0,0,0; 150,0,0; 250,0,0");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    // Bounds go in at the database's scale and are stored divided by 100: 150 and 250 become 1.5
    // and 2.5, with the midpoint 2.0 as reference value. The ends are passed as nodes 2 and 0, yet
    // the stored left node is 0, so callers must not rely on the order they gave.
    ep_BondConstraint* b = ep_addBondConstraint(m.get(), f->node(2), f->node(0), 150.0, 250.0, 0.0);
    EXPECT_DOUBLE_EQ(b->refValue, 2.0);
    EXPECT_DOUBLE_EQ(b->lowerBound, 1.5);
    EXPECT_DOUBLE_EQ(b->upperBound, 2.5);
    EXPECT_DOUBLE_EQ(b->forceConst, 650.0);
    EXPECT_EQ(ep_gNodeDBIndex(b->LeftNode), 0);
    EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 1);
    ep_addBondConstraint(m.get(), f->node(0), f->node(1), 100.0, 200.0, 0.0);
    EXPECT_EQ(ept::termCount(m.sub(), ep_BondConstraintKind), 2);
    activateAll(m.get(), {f.get()});
    ep_SubConf* c = m->ActiveSubConf.at(0);
    ep_computeSubConfEnergyAndGradient(m.get(), c);
    // The energy is measured from the reference value, not from the nearer bound. Atoms 0 and 2
    // are 2.5 apart, giving 650 * (2.5 - 2.0)^2 = 162.5; atoms 0 and 1 are 1.5 apart, exactly the
    // midpoint of the second constraint, and add nothing.
    EXPECT_NEAR(c->TermEnergy.at(ep_BondConstraintKind), 162.5, 1e-9);
    EXPECT_EQ(ep_tFragConstraintsSatisfied(m.get()), 1);  // 2.5 is on the bound

    const struct {
        double k, stored;
        int kind;
    } defaults[] = {{0.0, 125.0, ep_AngleConstraintKind},
                    {-1.0, 150.0, ep_OoplConstraintKind},
                    {0.0, 1.0e5, ep_LinBendConstraintKind}};
    // These constraints join a model that is already active; the next energy call takes them in
    // without another activation. The outer nodes are again put in order, 2-1-0 being stored with
    // 0 on the left.
    ep_AngleConstraint* a = ep_addAngleConstraint(m.get(), f->node(2), f->node(1), f->node(0), 1.0, 2.0, 0.0);
    EXPECT_EQ(ep_gNodeDBIndex(a->LeftNode), 0);
    EXPECT_DOUBLE_EQ(a->refValue, 1.5);
    // A negative force constant asks for the default just as zero does: -1.0 is stored as 150.
    ep_addOoplConstraint(m.get(), f->node(1), f->node(0), f->node(2), f->node(0), -0.1, 0.1, -1.0);
    ep_addLinBendConstraint(m.get(), f->node(0), f->node(1), f->node(2), 0.0);
    for (const auto& d : defaults) {
        ep_IntCrd* t = ept::term(m.sub(), d.kind, 0);
        const double k = d.kind == ep_AngleConstraintKind ? ep_vIntCrdAngle(t)->forceConst
                         : d.kind == ep_OoplConstraintKind ? ep_vIntCrdOopl(t)->forceConst
                                                           : ep_vIntCrdLinBend(t)->forceConst;
        EXPECT_DOUBLE_EQ(k, d.stored) << d.kind;
    }
    // The straight chain: angle pi lies outside [1, 2].
    ep_computeSubConfEnergyAndGradient(m.get(), c);
    // Both bond constraints still hold here, so a single constraint out of its bounds is enough to
    // turn the answer to 0.
    EXPECT_EQ(ep_tFragConstraintsSatisfied(m.get()), 0);
    // A straight chain is the minimum of the linear-bend term, so even a force constant of 1e5
    // leaves no energy beyond rounding.
    EXPECT_NEAR(c->TermEnergy.at(ep_LinBendConstraintKind), 0.0, 1e-6);
}

// A constraint whose ends lie in different molecules cannot belong to either sub-fragment. It is
// kept in the term list of the whole model, and its energy is found in the model's TermEnergy
// rather than in a sub-conformation's.
TEST(EpConstraints, CrossMoleculeConstraintIsFragLevel)
{
    zt::FragPtr a = zt::makeFrag("C C", "0-1", "0,0,0; 154,0,0");
    zt::FragPtr b = zt::makeFrag("C C", "0-1", "0,300,0; 154,300,0");
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    ASSERT_TRUE(m);
    // With no constraint present the test for satisfaction answers 1.
    EXPECT_EQ(ep_tFragConstraintsSatisfied(m.get()), 1);
    ep_BondConstraint* x = ep_addBondConstraint(m.get(), a->node(0), b->node(0), 100.0, 200.0, 10.0);
    EXPECT_EQ(ep_gFragKindTerm(m.get(), ep_BondConstraintKind)->IntCrd.count, 1);
    EXPECT_EQ(ept::termCount(m.sub(0), ep_BondConstraintKind), 0);
    activateAll(m.get(), {a.get(), b.get()});
    // The constraint was added before anything was active; activation fills in the
    // sub-conformation at each end, which tells the term whose coordinates to read.
    EXPECT_EQ(x->ActiveLeftSubConf, m->ActiveSubConf.at(0));
    EXPECT_EQ(x->ActiveRightSubConf, m->ActiveSubConf.at(1));
    const double e = ep_computeFragEnergyAndGradient(m.get());
    // The two atoms are 300 apart, 3.0 internally, and the reference value is 1.5. The constant
    // passed was 10.0, but the expected energy is reckoned with 100.0: 100 * 1.5^2 = 225.
    EXPECT_NEAR(m->TermEnergy.at(ep_BondConstraintKind), 100.0 * (3.0 - 1.5) * (3.0 - 1.5), 1e-9);
    EXPECT_GT(e, m->TermEnergy.at(ep_BondConstraintKind) - 1e-9);
    EXPECT_EQ(ep_tFragConstraintsSatisfied(m.get()), 0);
}

TEST(EpDerivedPoints, CentroidDonorAndFixedPoint)
{
    zt::FragPtr f = zt::makeFrag("C C O H", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 290,150,0");
    zt::FragPtr extra = zt::makeFrag("C C C");  // nodes standing for the new points
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ku_VecT<db_Node*> nodes;
    ku_VecT<double> weights;
    for (int i = 0; i < 3; ++i) {
        nodes[i] = f->node(i);
        weights[i] = i == 2 ? 2.0 : 1.0;
    }
    ku_VecT<db_Node*> none;
    // An empty node list gives no centroid and leaves the node unregistered, so the next call can
    // use the same node.
    EXPECT_EQ(ep_addCentroid(m.get(), extra->node(0), none, 0), nullptr);
    ep_Node* centroid = ep_addCentroid(m.get(), extra->node(0), nodes, weights, 3);
    // The distance of 100 is counted from the oxygen that bears the hydrogen, along the O-H bond,
    // and not from the hydrogen itself.
    ep_Node* donor = ep_addProjDonorPoint(m.get(), extra->node(1), db_vNodeAtom(f->node(3)), 100.0);
    ep_Node* fixed = ep_addFixedPoint(m.get(), extra->node(2), ku_Point(1.0, 0.0, 0.0));
    ASSERT_TRUE(centroid && donor && fixed);
    EXPECT_EQ(ep_tNodeAdded(m.get(), extra->node(0)), 1);
    activateAll(m.get(), {f.get()});
    ep_SubConf* c = m->ActiveSubConf.at(0);
    ep_computeSubConfEnergy(m.get(), c);
    ku_Point p;
    ep_setDerivedPoint(m.get(), &p, extra->node(0));
    // Weights 1, 1 and 2 sum to 4, so atom 2 at x = 200 counts as 400: x = 550 / 4 = 137.5 and y =
    // 280 / 4 = 70.
    EXPECT_NEAR(p.x, (0.0 + 150.0 + 400.0) / 4.0, 1e-9);
    EXPECT_NEAR(p.y, 280.0 / 4.0, 1e-9);
    ep_setDerivedPoint(m.get(), &p, extra->node(1));
    const double ux = 90.0 / std::hypot(90.0, 10.0), uy = 10.0 / std::hypot(90.0, 10.0);
    // The O-H vector (90, 10) has length 90.55, which puts the point near (299.39, 151.04).
    EXPECT_NEAR(p.x, 200.0 + 100.0 * ux, 1e-9);
    EXPECT_NEAR(p.y, 140.0 + 100.0 * uy, 1e-9);
    ep_setDerivedPoint(m.get(), &p, extra->node(2));
    EXPECT_NEAR(p.x, 1.0, 1e-12);

    // A gradient g on the centroid goes back as g/4, g/4, g/2.
    ep_DerivedAtom* d = centroid->vDerivedAtom();
    double* grad = ep_gFragSubConfCrdGrad(m.get(), c);
    // Four atoms have twelve variables. They are cleared so that what stands there after gradFunc
    // is the centroid's contribution alone; indices 0, 3 and 6 are the x components of atoms 0, 1
    // and 2.
    for (int i = 0; i < 12; ++i) grad[i] = 0.0;
    d->grad[0] = 4.0;
    d->posFunc(ep_gFragSubConfCrd(m.get(), c), d);
    d->gradFunc(grad, d);
    EXPECT_DOUBLE_EQ(grad[0], 1.0);
    EXPECT_DOUBLE_EQ(grad[3], 1.0);
    EXPECT_DOUBLE_EQ(grad[6], 2.0);
}

// Constraints on derived points, between molecules and to a fixed point, with a
// volume constraint: central differences of the total energy match the gradient.
TEST(EpDerivedPoints, GradientWithConstraintsAndDerivedPoints)
{
    zt::FragPtr a = zt::makeFrag("C C O H", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 290,150,0");
    zt::FragPtr b = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,300,40; 150,310,0; 200,450,0; 360,440,30");
    zt::FragPtr extra = zt::makeFrag("C C C");
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    ku_VecT<db_Node*> nodes;
    for (int i = 0; i < 4; ++i) nodes[i] = b->node(i);
    ep_addCentroid(m.get(), extra->node(0), nodes, 4);
    ep_addProjDonorPoint(m.get(), extra->node(1), db_vNodeAtom(a->node(3)), 180.0);
    ep_addFixedPoint(m.get(), extra->node(2), ku_Point(100.0, 200.0, 0.0));
    // Both ends are derived points, one built on each molecule, so the pull has to be passed back
    // to the atoms of both through their gradient functions.
    ep_addBondConstraint(m.get(), extra->node(1), extra->node(0), 100.0, 120.0, 0.0);
    ep_addAngleConstraint(m.get(), a->node(0), a->node(1), b->node(1), 1.0, 1.2, 0.0);
    ep_addOoplConstraint(m.get(), b->node(1), b->node(0), b->node(2), b->node(3), -0.01, 0.01, 0.0);
    ep_addLinBendConstraint(m.get(), a->node(1), a->node(2), extra->node(2), 1000.0);
    ep_addBondConstraint(m.get(), extra->node(2), a->node(0), 50.0, 60.0, 0.0);
    ep_addVolumeConstraint(m.get(), extra->node(2), nullptr, 0, ku_Point(), 150.0, 0.0);
    activateAll(m.get(), {a.get(), b.get()});
    const int n = m->crdCount;
    // This points into the model's own coordinates: each shift below changes the geometry that the
    // next energy call sees, and must be undone before the next variable is tried.
    double* x = m->Crd.elements;
    ep_computeFragEnergyAndGradient(m.get());
    // The analytic gradient is copied because the calls in the loop write CrdGrad anew.
    std::vector<double> g(m->CrdGrad.elements, m->CrdGrad.elements + n);
    double gmax = 0.0;
    for (double v : g) gmax = std::max(gmax, std::fabs(v));
    const double h = 1e-6;
    for (int i = 0; i < n; ++i) {
        const double keep = x[i];
        x[i] = keep + h;
        const double ep = ep_computeFragEnergyAndGradient(m.get());
        x[i] = keep - h;
        const double em = ep_computeFragEnergyAndGradient(m.get());
        x[i] = keep;
        const double fd = (ep - em) / (2.0 * h);
        // The tolerance is relative, with a floor at one per cent of the largest component: for a
        // gmax of 1000, a component near zero may differ by 1e-4. Without the floor, rounding in
        // the difference of two large energies would fail the small components.
        EXPECT_NEAR(fd, g[static_cast<size_t>(i)], 1e-5 * std::max(std::fabs(fd), 1e-2 * gmax)) << i;
    }
    // A volume term of zero would mean that the comparison above had not exercised it.
    EXPECT_GT(m->TermEnergy.at(ep_VolumeConstraintKind), 0.0);
}

}  // namespace

namespace {

// Acceptor points: the kind the environment chooses, mirror lone pairs, and the
// gradient of a constraint pulling on the point against central differences.
TEST(EpDerivedPoints, AcceptorPoints)
{
    // The recorder has to exist before the refused acceptor at the end of the test, whose message
    // it must catch.
    zt::MessageRecorder messages;
    zt::FragPtr water = zt::makeFrag("O H H C", "0-1 0-2", "0,0,0; 96,0,0; -24,93,0; 300,300,300");
    zt::FragPtr ketone = zt::makeFrag("C O C C", "0-1:200 0-2 0-3", "0,0,0; 0,122,0; 130,-75,0; -130,-75,0");
    zt::FragPtr extra = zt::makeFrag("C C C C C");
    const struct {
        db_Frag* frag;
        dm_LonePairType type;
        int kind;
    } cases[] = {{water.get(), dm_LonePairTd1, 2},
                 {water.get(), dm_LonePairTd2, 3},
                 {ketone.get(), dm_LonePairD3h1, 5},
                 {ketone.get(), dm_LonePairD3h2, 6}};
    for (const auto& c : cases) {
        // Each case builds a fresh model, which lets the same nodes of extra stand for new points
        // again.
        ModelPtr m(ep_cFragForSinglePointEnergy(c.frag));
        ASSERT_TRUE(m);
        db_Atom* acceptor = db_vNodeAtom(c.frag->node(c.frag == water.get() ? 0 : 1));
        ep_Node* p = ep_addProjAcceptorPoint(m.get(), extra->node(0), acceptor, c.type, 100.0);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->vDerivedAtom()->kind, c.kind);
        ep_addFixedPoint(m.get(), extra->node(1), ku_Point(50.0, 50.0, 80.0));
        // The fixed point pulls on the acceptor point, giving it a gradient that must be passed
        // back to the acceptor and its neighbours.
        ep_addBondConstraint(m.get(), extra->node(0), extra->node(1), 10.0, 20.0, 0.0);
        activateAll(m.get(), {c.frag});
        const int n = m->crdCount;
        double* x = m->Crd.elements;
        ep_computeFragEnergyAndGradient(m.get());
        ku_Point q;
        ep_setDerivedPoint(m.get(), &q, extra->node(0));
        const ku_Point* a = db_f2ConfNodePoint(c.frag->ownGeom(), acceptor);
        ku_Point dq = q;
        dq -= *a;
        EXPECT_NEAR(std::sqrt(dq.dot(dq)), 100.0, 1e-9);
        // Both molecules lie in the plane z = 0. A tetrahedral lone pair stands sqrt(2/3) of its
        // distance out of that plane, about 81.65 here, with slack because water's angle is not
        // exactly tetrahedral; a trigonal one stays in the plane. The absolute value lets the two
        // mirror points share one check.
        const double outOfPlane = c.kind <= 3 ? 100.0 * 0.816496580927726 : 0.0;
        EXPECT_NEAR(std::fabs(q.z), outOfPlane, c.kind <= 3 ? 1.0 : 1e-9);
        std::vector<double> g(m->CrdGrad.elements, m->CrdGrad.elements + n);
        for (int i = 0; i < n; ++i) {
            const double keep = x[i];
            x[i] = keep + 1e-6;
            const double ep = ep_computeFragEnergyAndGradient(m.get());
            x[i] = keep - 1e-6;
            const double em = ep_computeFragEnergyAndGradient(m.get());
            x[i] = keep;
            EXPECT_NEAR((ep - em) / 2e-6, g[static_cast<size_t>(i)], 1e-5 * std::max(1.0, std::fabs(g[static_cast<size_t>(i)])))
                << c.kind << ' ' << i;
        }
    }
    {
        // The point opposite the mean bond direction, at an internal distance.
        ModelPtr mw(ep_cFragForSinglePointEnergy(water.get()));
        ep_SubFrag* s = nullptr;
        // The sub-fragment comes back through the last argument, which starts as null so that the
        // check below shows it was set.
        ep_Node* p = ep_addProjAtomPoint(mw.get(), db_vNodeAtom(water->node(0)), extra->node(3), 0, 1.0, 0, s);
        ASSERT_TRUE(p);
        EXPECT_EQ(s, mw.sub());
        EXPECT_EQ(p->vDerivedAtom()->kind, 4);
        activateAll(mw.get(), {water.get()});
        ep_computeSubConfEnergy(mw.get(), mw->ActiveSubConf.at(0));
        ku_Point q;
        ep_setDerivedPoint(mw.get(), &q, extra->node(3));
        // The oxygen is at the origin, so the length of q is the distance itself: 1.0 internally
        // is 100 at the database's scale.
        EXPECT_NEAR(std::sqrt(q.dot(q)), 100.0, 1e-9);
        // The unit vectors to the hydrogens are about (1, 0) and (-0.25, 0.97); the reverse of
        // their sum puts the point near (-61, -79).
        EXPECT_LT(q.x + q.y, 0.0);  // away from both hydrogens
    }
    // A tetrahedral centre with four bonds is no recognised acceptor.
    zt::FragPtr oh = zt::makeFrag("N+ H H H H", "0-1 0-2 0-3 0-4", "0,0,0; 60,60,60; 60,-60,-60; -60,60,-60; -60,-60,60");
    ModelPtr m(ep_cFragForSinglePointEnergy(oh.get()));
    EXPECT_EQ(ep_addProjAcceptorPoint(m.get(), extra->node(2), db_vNodeAtom(oh->node(0)), dm_LonePairTd1, 100.0),
              nullptr);
    EXPECT_TRUE(messages.has("UnrecognizedAcceptor"));
}

}  // namespace
