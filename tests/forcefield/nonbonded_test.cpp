// The van der Waals pair list, the live lists and the Lennard-Jones and central pair
// energies.
#include <gtest/gtest.h>

#include <cmath>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "messages.h"
#include "zym/kernel/koFile.h"

namespace {

using ept::ModelPtr;
using ept::pairCount;

// Gives data-model indices in the stored order Node0, Node1, so expected pairs must be written
// that way round. The sub-fragment must have a pair list.
std::pair<int, int> pairAtoms(ep_SubFrag* s, int i)
{
    ep_NBPair* p = ep_gSubFragVDWPairNBTerm(s)->NBPair.at(i);
    return {ep_gNodeDBIndex(p->Node0), ep_gNodeDBIndex(p->Node1)};
}

// Pairs one or two bonds apart are left out, and when none remain the term itself is absent rather
// than empty.
TEST(EpPairs, ListHoldsThePairsBeyondTwoBonds)
{
    zt::FragPtr three = zt::makeFrag("C C C", "0-1 1-2");
    ModelPtr m3(ep_cFragForSinglePointEnergy(three.get()));
    EXPECT_EQ(ep_gSubFragVDWPairNBTerm(m3.sub()), nullptr);

    // Four atoms make six pairs; three are bonded and two are two bonds apart, which leaves 0-3.
    zt::FragPtr chain = zt::makeFrag("C C C C", "0-1 1-2 2-3");
    ModelPtr m4(ep_cFragForSinglePointEnergy(chain.get()));
    ASSERT_EQ(pairCount(m4.sub()), 1);
    EXPECT_EQ(pairAtoms(m4.sub(), 0), std::make_pair(0, 3));

    // Two molecules in one fragment: every cross pair, none inside either.
    zt::FragPtr two = zt::makeFrag("C C C C", "0-1 2-3");
    ModelPtr m2(ep_cFragForSinglePointEnergy(two.get()));
    ASSERT_EQ(pairCount(m2.sub()), 4);
    // The order matters too: the pairs are listed by first atom and then by second.
    const std::pair<int, int> cross[] = {{0, 2}, {0, 3}, {1, 2}, {1, 3}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pairAtoms(m2.sub(), i), cross[i]);

    // The flat layout follows the list.
    ep_NBTerm* flat = ep_gSubFragVDWPairNBTerm(m2.sub());
    // These calls give the highest index, not the size: four pairs with two coordinate indices
    // each end at 7, and with four parameters each at 15.
    ASSERT_EQ(ep_suNBTermPairCrd(flat), 7);
    ASSERT_EQ(ep_suNBTermPairParams(flat), 15);
    for (int i = 0; i < 4; ++i) {
        ep_VDWPair* p = ep_vNBPairVDWPair(ep_iNBTermNBPair(flat, i));
        EXPECT_EQ(ep_gNBTermPairCrd(flat, 2 * i), ep_gNodeCrdIndex(p->Node0));
        // The flat list stores the place of the x coordinate, three times the atom index, so atom
        // 3 appears as 9.
        EXPECT_EQ(ep_gNBTermPairCrd(flat, 2 * i + 1), 3 * cross[i].second);
        EXPECT_EQ(ep_gNBTermPairParams(flat, 4 * i), p->r0Sq);
        EXPECT_EQ(ep_gNBTermPairParams(flat, 4 * i + 1), p->eps);
        EXPECT_EQ(ep_gNBTermPairParams(flat, 4 * i + 2), p->cutOffSq);
    }

    // A ring of four: every pair is 1-2 or 1-3, so no list remains.
    zt::FragPtr ring = zt::makeFrag("C C C C", "0-1 1-2 2-3 3-0");
    // The ring has four bonds, and its two diagonals, 0-2 and 1-3, are two bonds long.
    ModelPtr mr(ep_cFragForSinglePointEnergy(ring.get()));
    EXPECT_EQ(ep_gSubFragVDWPairNBTerm(mr.sub()), nullptr);
}

// A chain of four with the parameters of its one pair, placed along x.
class ChainPair : public ::testing::Test {
protected:
    void SetUp() override
    {
        s = m.sub();
        // The sub-conformation is created and activated before its coordinates and gradient are
        // fetched. Both pointers lead into the model's storage, so the fixture must not free them.
        c = ep_caSubFragSubConf(s);
        ep_activateFragSubConf(m.get(), c);
        pair = ep_vNBPairVDWPair(ep_gSubFragVDWPairNBTerm(s)->NBPair.at(0));
        crd = ep_gFragSubConfCrd(m.get(), c);
        grad = ep_gFragSubConfCrdGrad(m.get(), c);
    }
    void separate(double r)
    {
        // The gradient is cleared along with the coordinates because the pair functions add to it.
        // Atoms 0 and 3 end up r apart, and the inner two belong to no listed pair.
        for (int i = 0; i < 12; ++i) crd[i] = grad[i] = 0.0;
        crd[3] = 0.3 * r;
        crd[6] = 0.6 * r;
        crd[9] = r;
    }

    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3");
    // Declared after f, so the model is purged before the fragment it was built from.
    ModelPtr m{ep_cFragForSinglePointEnergy(f.get())};
    ep_SubFrag* s = nullptr;
    ep_SubConf* c = nullptr;
    ep_VDWPair* pair = nullptr;
    double* crd = nullptr;
    double* grad = nullptr;
};

TEST_F(ChainPair, LennardJonesMinimumAndZero)
{
    // The factor is 2 to the power -1/6, the place where a Lennard-Jones curve with its minimum at
    // r0 crosses zero. The cut-off thus separates overlapping pairs from the others.
    EXPECT_NEAR(pair->cutOff, pair->r0 * 0.890898718, 1e-12);
    EXPECT_NEAR(pair->cutOffSq, pair->cutOff * pair->cutOff, 1e-15);
    EXPECT_GT(pair->eps, 0.0);
    separate(pair->r0);
    // The bottom of the well has depth eps and no slope, so both end atoms must also have zero
    // gradient.
    EXPECT_NEAR(ep_computeLJPairEnergyAndGradient(crd, grad, pair), -pair->eps, 1e-12);
    EXPECT_NEAR(grad[9], 0.0, 1e-9);
    EXPECT_NEAR(grad[0], 0.0, 1e-9);
    separate(pair->cutOff);
    EXPECT_NEAR(ep_computeLJPairEnergyAndGradient(crd, grad, pair), 0.0, 1e-6);
    EXPECT_LT(grad[9], 0.0);  // repulsive inside the minimum: energy falls outward
    // The pair lies along x, so equal and opposite x components mean that it exerts no net force.
    EXPECT_DOUBLE_EQ(grad[0], -grad[9]);
}

// At zero distance the inverse powers would be infinite, so the energy is evaluated at a smallest
// distance instead and a message is sent.
TEST_F(ChainPair, CoincidentAtomsAreEvaluatedAtTheFloor)
{
    separate(0.0);
    zt::MessageRecorder messages;
    ko_stderr->captureBegin();
    const double e = ep_computeLJPairEnergyAndGradient(crd, grad, pair);
    EXPECT_TRUE(std::isfinite(e));
    // Coincident atoms have no direction between them, so the gradient is exactly zero although
    // the energy is large.
    EXPECT_EQ(grad[9], 0.0);
    EXPECT_TRUE(std::isfinite(ep_computeCentralPairEnergyAndGradient(crd, grad, pair)));
    // Each is a message with an identifier; nothing else reaches the error stream.
    const std::string written = ko_stderr->captureEnd();
    EXPECT_EQ(written.find("PLEASE"), std::string::npos) << written;
    // One message comes from each of the two energy functions. Their values name the function and
    // give the distance, and index 1 below picks the second message.
    ASSERT_EQ(messages.count("EpCoincidentNonBondedAtoms"), 2);
    const ku_msgRecord* r = messages.find("EpCoincidentNonBondedAtoms");
    EXPECT_EQ(r->msgClass, 4);
    EXPECT_EQ(r->project, 34);
    EXPECT_EQ(r->values, (std::vector<std::string>{"Lennard-Jones", "0"}));
    EXPECT_EQ(messages.values("EpCoincidentNonBondedAtoms", 1), (std::vector<std::string>{"central", "0"}));
}

TEST_F(ChainPair, LiveListsFollowTheCutOff)
{
    separate(pair->r0);
    ep_updateSubConfLiveVDWPairs(crd, s, c, 10.0);
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 1);
    ep_updateSubConfLiveVDWPairs(crd, s, c, 1.0);  // beyond the cut-off
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 0);
    // A negative cut-off selects by each pair's own cutOff instead of a common distance.
    ep_updateSubConfLiveVDWPairs(crd, s, c, -1.0);  // only overlapping pairs: none at r0
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 0);
    separate(0.8 * pair->cutOff);
    ep_updateSubConfLiveVDWPairs(crd, s, c, -1.0);
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 1);
    // The overlap is how far the pair lies inside its cutOff: at 0.8 of it, 0.2 is left.
    EXPECT_NEAR(ep_gSubConfMaxVDWOverlap(m.get(), s, c), 0.2 * pair->cutOff, 1e-12);

    const double e = ep_computeSubConfLJEnergyAndGradient(c, crd, grad);
    // The evaluation also stores its result per term and as the total. The two are equal here
    // because there is only one non-bonded term.
    EXPECT_DOUBLE_EQ(ep_gSubConfNBTermEnergy(c, 0), e);
    EXPECT_DOUBLE_EQ(ep_gSubConfEnergy(c), e);
    EXPECT_NEAR(ep_computeSubConfNBEnergy(s, c, crd), e, 1e-12);
    // Switching the term off must also replace its stored energy with zero, so that no old value
    // survives. It is switched on again for the checks below.
    ep_rNBTermOff(ep_gSubFragVDWPairNBTerm(s), 1);
    EXPECT_EQ(ep_computeSubConfLJEnergy(c, crd), 0.0);
    EXPECT_EQ(ep_gSubConfNBTermEnergy(c, 0), 0.0);
    ep_rNBTermOff(ep_gSubFragVDWPairNBTerm(s), 0);

    ep_clearSubConfLiveVDWPairs(c);
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 0);
    // Filling puts the pair back after the clear without being handed a distance, whereas the
    // update that follows selects by distance.
    ep_fillFragLiveVDWPairs(m.get());
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 1);
    ep_updateFragLiveVDWPairs(m.get());  // the model's own 7.0 cut-off
    EXPECT_EQ(ep_sSubConfLiveVDWPair(c), 1);
    ep_checkFragActiveSubConfs(m.get());
}

// A live list that skips a pair of the middle of the list: the sums take each live
// pair's own atoms and parameters, the same as the pair functions over the live list.
TEST(EpPairs, LiveSumsMatchThePairFunctions)
{
    // Six atoms in a chain give six listed pairs: 0-3, 0-4, 0-5, 1-4, 1-5 and 2-5.
    zt::FragPtr f = zt::makeFrag("C C C C C C", "0-1 1-2 2-3 3-4 4-5");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m.get(), c);
    double* crd = ep_gFragSubConfCrd(m.get(), c);
    double* grad = ep_gFragSubConfCrdGrad(m.get(), c);
    const double r0 = ep_vNBPairVDWPair(ep_gSubFragVDWPairNBTerm(s)->NBPair.at(0))->r0;
    for (int i = 0; i < 18; ++i) crd[i] = grad[i] = 0.0;
    for (int i = 0; i < 6; ++i) {
        // Neighbours are r0/3 apart, so three steps span r0, four 1.33 r0 and five 1.67 r0. A
        // cut-off of 1.5 r0 therefore drops 0-5 alone. The small zigzag gives the y gradient
        // something to check.
        crd[3 * i] = i * r0 / 3.0;
        crd[3 * i + 1] = 0.01 * r0 * (i % 2);
    }
    ep_updateSubConfLiveVDWPairs(crd, s, c, 1.5 * r0);  // drops the pair 0-5, third in the list
    ASSERT_EQ(ep_sSubConfLiveVDWPair(c), 5);

    double expected = 0.0, expectedGrad[18] = {0.0};
    // The reference sum calls the pair function for each live pair and gathers into a gradient of
    // its own, so the two results stay independent.
    for (int i = c->LiveVDWPair.lower; i < c->LiveVDWPair.end(); ++i)
        expected += ep_computeLJPairEnergyAndGradient(crd, expectedGrad, ep_vNBPairVDWPair(c->LiveVDWPair.at(i)));
    EXPECT_DOUBLE_EQ(ep_computeSubConfLJEnergyAndGradient(c, crd, grad), expected);
    for (int i = 0; i < 18; ++i) EXPECT_DOUBLE_EQ(grad[i], expectedGrad[i]);
    // The form without a gradient must give the same energy from the same live list.
    EXPECT_DOUBLE_EQ(ep_computeSubConfLJEnergy(c, crd), expected);
}

TEST(EpPairs, RefillRefusesAnInactiveSubConformation)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    // The sub-conformation is created but not activated, and that alone must make the refill stop.
    ep_SubConf* c = ep_caSubFragSubConf(m.sub());
    double crd[12] = {0};
    EXPECT_TRUE(ept::stops([&] { ep_updateSubConfLiveVDWPairs(crd, m.sub(), c, 4.0); }));
}

}  // namespace
