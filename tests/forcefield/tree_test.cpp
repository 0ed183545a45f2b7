// The rotatable-torsion tree, the rigid marking and the two model flags.
#include <gtest/gtest.h>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "dmCycle.h"
#include "dmRing.h"
#include "paParam.h"
#include "smiles.h"

namespace {

using ept::ModelPtr;

int axis(ep_RotTorsion* t, int end) { return ep_gNodeDBIndex(end == 0 ? t->LeftNode : t->RightNode); }

// n-Butane (carbons 0..3, then hydrogens): the centre is C1, the second carbon.
TEST(EpTree, ButaneHasThreeTorsions)
{
    zt::FragPtr f = zt::alkane(4, true);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_RotTorsion* root = ep_fSubFragRootRotTorsion(s);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(ep_gSubFragTorCount(s), 3);
    ep_RotTorsion* t0 = ep_gRotTorsionChildRotTorsion(root);
    ASSERT_NE(t0, nullptr);
    ep_RotTorsion* t1 = ep_gRotTorsionNextSibling(t0);
    ASSERT_NE(t1, nullptr);
    EXPECT_EQ(ep_gRotTorsionNextSibling(t1), nullptr);
    EXPECT_EQ(axis(t0, 0), 1);
    EXPECT_EQ(axis(t0, 1), 0);
    EXPECT_EQ(axis(t1, 0), 1);
    EXPECT_EQ(axis(t1, 1), 2);
    ep_RotTorsion* t2 = ep_gRotTorsionChildRotTorsion(t1);
    ASSERT_NE(t2, nullptr);
    EXPECT_EQ(ep_gRotTorsionParent(t2), t1);
    EXPECT_EQ(axis(t2, 0), 2);
    EXPECT_EQ(axis(t2, 1), 3);
    EXPECT_EQ(ep_gRotTorsionTorIndex(t0), 0);
    EXPECT_EQ(ep_gRotTorsionTorIndex(t1), 1);
    EXPECT_EQ(ep_gRotTorsionTorIndex(t2), 2);
    EXPECT_EQ(ep_sTorsionDihed(t1), 9);

    // Root segment: C0, C2 and the two hydrogens of C1; the root moves every atom but C1.
    EXPECT_EQ(ep_sRotTorsionRigidNode(root), 4);
    EXPECT_EQ(ep_sRotTorsionRotNode(root), 13);
    EXPECT_EQ(ep_sRotTorsionRotNode(t1), 1 + 2 + 3);  // C3, the hydrogens of C2 and C3
    int atoms = 0, free = 0;
    ep_countRotTorsionAtoms(root, atoms, free);
    EXPECT_EQ(atoms, 9);
    EXPECT_EQ(free, 3);
    EXPECT_EQ(ep_tSubFragTorsionSpaceUseful(s), 1);
    EXPECT_EQ(ep_tSubFragFlexibleRing(s), 0);

    EXPECT_EQ(ep_findRotTorsion(root, ept::atomNode(s, f.get(), 3), ept::atomNode(s, f.get(), 2)), t2);
    EXPECT_EQ(ep_findNodeNodeRotTorsion(ept::atomNode(s, f.get(), 0), ept::atomNode(s, f.get(), 3)), nullptr);
    EXPECT_EQ(ep_gNodeRigidOwner(ept::atomNode(s, f.get(), 3)), t1);
}

TEST(EpTree, TorsionSpaceUsefulness)
{
    // Benzene: nothing rotatable.
    zt::FragPtr benzene = zt::benzene(true);
    ModelPtr mb(ep_cFragForMinimizeMovie(benzene.get()));
    EXPECT_EQ(ep_gRotTorsionChildRotTorsion(ep_fSubFragRootRotTorsion(mb.sub())), nullptr);
    EXPECT_EQ(ep_tSubFragTorsionSpaceUseful(mb.sub()), 0);

    // One rotatable bond (0-2) moving two of five atoms: exactly 40 %, not useful.
    zt::FragPtr forty = zt::makeFrag("C C C C C", "0-1 0-2 2-3 2-4");
    ModelPtr mf(ep_cFragForMinimizeMovie(forty.get()));
    EXPECT_EQ(ep_gSubFragTorCount(mf.sub()), 1);
    EXPECT_EQ(ep_tSubFragTorsionSpaceUseful(mf.sub()), 0);

    // Without the tree there is nothing to test.
    ModelPtr single(ep_cFragForSinglePointEnergy(forty.get()));
    EXPECT_EQ(ep_fSubFragRootRotTorsion(single.sub()), nullptr);
    EXPECT_EQ(ep_tSubFragTorsionSpaceUseful(single.sub()), 0);
    EXPECT_EQ(ep_tFragTorsionSpaceUseful(single.get()), 1);  // no active sub-conformation
}

TEST(EpTree, FlexibleRings)
{
    struct Case {
        const char* name;
        zt::FragPtr frag;
        short flexible;
    };
    Case cases[] = {
        {"cyclododecane", zt::smiles("C1CCCCCCCCCCC1"), 1},
        {"cycloheptane", zt::smiles("C1CCCCCC1"), 0},
        {"n-pentane", zt::alkane(5, true), 0},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.frag);
        ModelPtr m(ep_cFragForMinimizeMovie(c.frag.get()));
        EXPECT_EQ(ep_tSubFragFlexibleRing(m.sub()), c.flexible);
        ep_SubConf* conf = ep_caSubFragSubConf(m.sub());
        ep_activateFragSubConf(m.get(), conf);
        EXPECT_EQ(ep_tFragFlexibleRings(m.get()), c.flexible);
    }
}

// An 8-ring is flexible until its ring is flagged aromatic.
TEST(EpTree, AromaticEightRingIsNotFlexible)
{
    zt::FragPtr f = zt::makeFrag("C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-6 6-7 7-0");
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    EXPECT_EQ(ep_tSubFragFlexibleRings(m.sub()), 1);
    dm_Cycle* rings = pa_fParamCycle(m.sub()->PAParam);
    ASSERT_NE(rings, nullptr);
    for (int i = dm_slCycleRing(rings); i < dm_slCycleRing(rings) + dm_sCycleRing(rings); ++i)
        dm_rRingAromatic(dm_iCycleRing(rings, i), 1);
    EXPECT_EQ(ep_tSubFragFlexibleRings(m.sub()), 0);
}

// A double bond with unknown sense on both atoms is rotatable and becomes a tree
// torsion, which the best analysis holds rigid; a plain one never enters the tree.
TEST(EpTree, DoubleBondsInTheTree)
{
    zt::FragSpec spec;
    spec.atoms("C C C C H H H H H H H H");
    spec.bond(0, 1).bond(1, 2, 200).bond(2, 3);
    spec.bonds("0-4 0-5 0-6 1-7 2-8 3-9 3-10 3-11");
    zt::FragPtr f = spec.build();
    EXPECT_EQ(ep_tDBBondIsRotatable(f.bond(1)), 0);
    ModelPtr plain(ep_cFragForBestAnalysis(f.get()));
    ep_SubFrag* ps = plain.sub();
    EXPECT_EQ(ep_findNodeNodeRotTorsion(ept::atomNode(ps, f.get(), 1), ept::atomNode(ps, f.get(), 2)), nullptr);

    f.atom(1)->setStereoFlags(db_StereoUnknown);
    f.atom(2)->setStereoFlags(db_StereoUnknown);
    EXPECT_EQ(ep_tDBBondIsRotatable(f.bond(1)), 1);
    ModelPtr best(ep_cFragForBestAnalysis(f.get()));
    ep_SubFrag* s = best.sub();
    ep_RotTorsion* t = ep_findNodeNodeRotTorsion(ept::atomNode(s, f.get(), 1), ept::atomNode(s, f.get(), 2));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ep_tRotTorsionRigid(t), 1);
    ModelPtr fast(ep_cFragForFastAnalysis(f.get()));
    ep_SubFrag* fs = fast.sub();
    t = ep_findNodeNodeRotTorsion(ept::atomNode(fs, f.get(), 1), ept::atomNode(fs, f.get(), 2));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(ep_tRotTorsionRigid(t), 0);

    EXPECT_EQ(ep_tDBAtomIsRotatable(f.atom(0), dm_SymDlh), 0);
    EXPECT_EQ(ep_tDBAtomIsRotatable(f.atom(0), dm_SymTd), 1);
}

}  // namespace
