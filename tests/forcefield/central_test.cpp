// The central force field: 1-3 and 1-4 distance terms and the energy they give.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"

namespace {

using ept::ModelPtr;

// Checks the central force field from one distance formula up to the energy of a four-carbon
// chain. The chain's 1-3 distances are compared with the angles they come from and its 1-4 term
// with the torsion, then energy and gradient are evaluated in mode 2. Before that evaluation the
// sub-conformation is activated, given its pairs and loaded with coordinates, in that order.
// Evaluations share the model's coordinate and gradient arrays.
const double pi = 3.14159265358979323846;

TEST(EpCentral, OneFourDistanceOfARightAngledChain)
{
    // With the middle bond from (0,0) to (1,0), the ends lie at (0,1) and (1,1) for dihedral 0, a
    // distance of 1. At pi the second end moves to (1,-1), giving sqrt(1 + 4).
    EXPECT_NEAR(std::sqrt(ep_computeDist14Sq(1, 1, 1, pi / 2, pi / 2, 0.0)), 1.0, 1e-12);
    EXPECT_NEAR(std::sqrt(ep_computeDist14Sq(1, 1, 1, pi / 2, pi / 2, pi)), std::sqrt(5.0), 1e-12);
}

TEST(EpCentral, TermsFollowTheAnglesAndDihedrals)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 350,150,60");
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    ModelPtr m(ep_cFragForDBFrag(f.get(), all.get(), 8.0, 8.0, 1.0, 1.0, 0, 1));
    ASSERT_TRUE(m);
    ep_SubFrag* s = m.sub();
    ASSERT_EQ(ept::termCount(s, ep_CentralFFBondKind), ept::termCount(s, ep_AngleKind));
    for (int i = 0; i < ept::termCount(s, ep_AngleKind); ++i) {
        ep_Angle* a = ep_vIntCrdAngle(ept::term(s, ep_AngleKind, i));
        ep_BondConstraint* b = ep_vIntCrdBondConstraint(ept::term(s, ep_CentralFFBondKind, i));
        const double r1 = ep_findBond(a->LeftNode->vAtom(), a->CenterNode->vAtom())->refValue;
        const double r2 = ep_findBond(a->CenterNode->vAtom(), a->RightNode->vAtom())->refValue;
        // Law of cosines on the two reference bond lengths. The pairing by i relies on distance
        // terms being stored in the order of the angles.
        const double d0 = std::sqrt(r1 * r1 + r2 * r2 - 2 * r1 * r2 * std::cos(a->refValue));
        EXPECT_NEAR(b->refValue, d0, 1e-12);
        EXPECT_EQ(b->lowerBound, b->refValue);
        EXPECT_GT(b->forceConst, 0.0);
    }
    ep_Torsion* t = ep_vIntCrdTorsion(ept::term(s, ep_TorsionKind, 0));
    ep_Dihed* d = t->Dihed.at(t->Dihed.lower);
    ASSERT_EQ(ept::termCount(s, ep_TorBondConstraintKind), 1);
    ep_TorBondConstraint* tb = ep_vIntCrdTorBondConstraint(ept::term(s, ep_TorBondConstraintKind, 0));
    int period = 0;
    for (int i = 0; i < d->Period.dim; ++i) period = std::max(period, d->Period.at(i));
    EXPECT_EQ(tb->period, period);
    // The largest period sets the count: a period of 3 would need 6 transitions.
    ASSERT_EQ(tb->DTransition.dim, 2 * period);
    EXPECT_EQ(ep_gNodeDBIndex(tb->LeftNode), 0);
    EXPECT_EQ(ep_gNodeDBIndex(tb->RightNode), 3);

    // With the central force field active the energy is bonds, distances and pairs;
    // the gradient matches central differences.
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m.get(), s, 0, c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(f->ownGeom(), m.get(), s, c);
    m->mode = 2;
    const double e = ep_computeFragEnergyAndGradient(m.get());
    EXPECT_NEAR(c->energy, c->TermEnergy.at(ep_BondKind) + c->NBTermEnergy.at(ep_VDWPairKind), 1e-9);
    EXPECT_NEAR(e, c->energy + c->TermEnergy.at(ep_CentralFFBondKind), 1e-9);
    // Copied because the evaluations below write to CrdGrad again.
    std::vector<double> g(m->CrdGrad.elements, m->CrdGrad.elements + m->crdCount);
    double* x = m->Crd.elements;
    for (int i = 0; i < m->crdCount; ++i) {
        const double keep = x[i];
        x[i] = keep + 1e-6;
        const double ep = ep_computeFragEnergyAndGradient(m.get());
        x[i] = keep - 1e-6;
        const double em = ep_computeFragEnergyAndGradient(m.get());
        // Restored so that the next coordinate is varied about the same geometry.
        x[i] = keep;
        // The tolerance is absolute for gradients up to 1 and relative above: a component of 200
        // may differ by 0.002.
        EXPECT_NEAR((ep - em) / 2e-6, g[static_cast<size_t>(i)], 1e-5 * std::max(1.0, std::fabs(g[static_cast<size_t>(i)])));
    }
}

}  // namespace
