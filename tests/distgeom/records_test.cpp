// The distance-geometry records: fresh and killed problems, the node index, the two
// chained hashes, distance width classes and the constraint class family.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "geDisgeom.h"
#include "stops.h"

namespace {

// Builds the distance-geometry records by hand, links them, and checks counts, list heads and
// lookups after each step. The tests own what they create: a record comes from a ge_c call, is
// linked with a ge_a call, and must be unlinked with the matching ge_d call where a ge_k call
// would otherwise refuse it. Refusals are caught with zt::stopText, which hands back a non-empty
// text when the call stops, and the tests then go on using the same records. Distance widths and
// constraint views need no problem record at all.
TEST(GeRecords, FreshProblemIsEmptyAndKillsAtOnce)
{
    ge_Disgeom* dg = ge_cDisgeom();
    ASSERT_NE(dg, nullptr);
    EXPECT_EQ(ge_slDisgeomDGNode(dg), 0);
    // With limits 0 and -1, a loop from the first to the second runs zero times, which agrees with
    // the count of 0.
    EXPECT_EQ(ge_suDisgeomDGNode(dg), -1);
    EXPECT_EQ(ge_sDisgeomDGNode(dg), 0);
    EXPECT_EQ(ge_fDisgeomLiveDGDist(dg), nullptr);
    EXPECT_EQ(ge_srDisgeomDistMat(dg), 0);
    EXPECT_EQ(ge_sDisgeomCoord(dg), 0);
    ge_kDisgeom(dg);
    // The kill clears the caller's own pointer, so a killed problem cannot be reached through it.
    EXPECT_EQ(dg, nullptr);
    ge_DGNode* node = ge_cDGNode();
    // -1 marks a node that is in no problem; 0 would not do, since it is a real slot.
    EXPECT_EQ(ge_gDGNodeIndex(node), -1);
    ge_kDGNode(node);
}

TEST(GeRecords, KillWithLinksSetOrNullStops)
{
    ge_Disgeom* dg = ge_cDisgeom();
    ge_DGDist* d = ge_cDGDist();
    ge_DGDist* e = ge_cDGDist();
    ge_aDisgeomLiveDGDist(dg, d);
    ge_aDisgeomLiveDGDist(dg, e);
    // Both ends of a link refuse to die: the problem while its list holds distances, and a
    // distance while it is on the list. A refusal must leave the records intact, because the
    // detach calls below still use them.
    EXPECT_NE(zt::stopText([&] { ge_kDisgeom(dg); }), "");
    EXPECT_NE(zt::stopText([&] { ge_kDGDist(e); }), "");
    ge_dDisgeomLiveDGDist(dg, d);
    ge_dDisgeomLiveDGDist(dg, e);
    ge_kDGDist(d);
    ge_kDGDist(e);
    ge_kDisgeom(dg);
    ge_Disgeom* none = nullptr;
    EXPECT_EQ(zt::stopText([&] { ge_purgeDisgeom(none); }), "ge: nil geDisgeom passed!");
    EXPECT_EQ(zt::stopText([&] { ge_gb2DisgeomDistMat(none); }), "ge_gb2DisgeomDistMat: nil geDisgeom found!");
    EXPECT_EQ(zt::stopText([&] { ge_gb1DisgeomCoord(none); }), "ge_gb1DisgeomCoord: nil geDisgeom found!");
}

TEST(GeRecords, NodeIndexAttachAndDetach)
{
    ge_Disgeom* dg = ge_cDisgeom();
    ge_DGNode* a = ge_cDGNode();
    ge_DGNode* b = ge_cDGNode();
    ge_aiDisgeomDGNode(dg, 0, a);
    EXPECT_EQ(ge_gDGNodeIndex(a), 0);
    // Slot 0 already holds a, so b is turned away instead of replacing it.
    EXPECT_NE(zt::stopText([&] { ge_aiDisgeomDGNode(dg, 0, b); }), "");
    // Detaching names the node expected in the slot. A mismatch stops and leaves a in place, so
    // the next call succeeds.
    EXPECT_NE(zt::stopText([&] { ge_diDisgeomDGNode(dg, 0, b); }), "");
    ge_diDisgeomDGNode(dg, 0, a);
    EXPECT_EQ(ge_gDGNodeIndex(a), -1);
    EXPECT_EQ(ge_sDisgeomDGNode(dg), 0);
    ge_kDGNode(a);
    ge_kDGNode(b);
    ge_kDisgeom(dg);
}

TEST(GeRecords, PartnerHashGrowsAndChains)
{
    std::vector<ge_DGNode*> nodes;
    for (int i = 0; i < 6; ++i) nodes.push_back(ge_cDGNode());
    ge_DGNode* owner = nodes[0];
    std::vector<ge_DGDist*> dists;
    for (int i = 1; i <= 4; ++i) {
        dists.push_back(ge_cDGDist());
        ge_aDGNodeDGDist(owner, nodes[i], dists.back());
    }
    // The fourth insertion found 3 keys, and 3 x 3 = 9 is not above 11, so the table has kept its
    // first size.
    EXPECT_EQ(ge_zDGNodePartnerHash(owner), 11);
    EXPECT_EQ(ge_sDGNodePartnerHash(owner), 4);
    // 3 x 4 > 11: the next insertion, even under a key already present, rebuilds.
    ge_DGDist* second = ge_cDGDist();
    ge_aDGNodeDGDist(owner, nodes[1], second);
    EXPECT_EQ(ge_zDGNodePartnerHash(owner), ku_agPrime(27));
    // Still 4 after a fifth distance: the count is of keys, and second shares the key nodes[1]
    // with dists[0].
    EXPECT_EQ(ge_sDGNodePartnerHash(owner), 4);
    // A lookup gives the newest distance under a key. Removing that one brings the older one back
    // into view, so the rebuild must have kept both.
    EXPECT_EQ(ge_f2DGNodeDGNodeDGDist(owner, nodes[1]), second);
    ge_dDGNodeDGDist(owner, nodes[1], second);
    EXPECT_EQ(ge_f2DGNodeDGNodeDGDist(owner, nodes[1]), dists[0]);
    for (int i = 1; i <= 4; ++i) ge_dDGNodeDGDist(owner, nodes[i], dists[i - 1]);
    EXPECT_EQ(ge_sDGNodePartnerHash(owner), 0);
    EXPECT_EQ(ge_f2DGNodeDGNodeDGDist(owner, nodes[2]), nullptr);
    for (ge_DGDist*& d : dists) ge_kDGDist(d);
    ge_kDGDist(second);
    for (ge_DGNode*& n : nodes) ge_kDGNode(n);
}

TEST(GeRecords, WidthClasses)
{
    struct Case {
        double lower, upper;
        int type;
    };
    // A bond's bounds are 0.02 wide, those across an angle 0.08.
    for (const Case& c : {Case{1.0, 1.0, 0}, Case{1.5, 1.5 + 2e-6, 0}, Case{1.53, 1.55, 0}, Case{1.5, 1.5 + 0.03, 1},
                          Case{2.47, 2.55, 1}, Case{1.5, 1.5 + 0.1, 2}}) {
        EXPECT_EQ(ge_distWidthType(c.lower, c.upper), c.type) << c.upper - c.lower;
    }
}

TEST(GeConstraints, ViewsAnswerTheirOwnClass)
{
    ge_PeptideDistConstraint* pd = ge_cPeptideDistConstraint();
    ge_Constraint* c = pd;
    EXPECT_EQ(ge_vConstraintDistConstraint(c), pd);
    EXPECT_EQ(ge_vConstraintPeptideDistConstraint(c), pd);
    EXPECT_EQ(ge_vConstraintAngleConstraint(c), nullptr);
    EXPECT_EQ(ge_vConstraintDihedConstraint(c), nullptr);
    EXPECT_EQ(ge_vConstraintRigidConstraint(c), nullptr);
    EXPECT_EQ(ge_vConstraintChiralConstraint(c), nullptr);
    // A peptide distance constraint is a kind of distance constraint but not a peptide constraint;
    // the two are only joined by the link made further down.
    EXPECT_EQ(ge_vConstraintPeptideConstraint(c), nullptr);
    EXPECT_EQ(ge_gPeptideDistConstraintCis(pd), 0);
    ge_PeptideConstraint* pc = ge_cPeptideConstraint();
    ge_Constraint* b = pc;
    EXPECT_EQ(ge_vConstraintPeptideConstraint(b), pc);
    EXPECT_EQ(ge_vConstraintDistConstraint(b), nullptr);
    EXPECT_EQ(ge_vConstraintPeptideDistConstraint(b), nullptr);
    ge_aPeptideConstraintPeptideDistConstraint(pc, pd);
    EXPECT_EQ(ge_sPeptideConstraintPeptideDistConstraint(pc), 1);
    // The peptide constraint cannot be killed while it still lists pd, so the link is undone
    // first.
    EXPECT_NE(zt::stopText([&] { ge_kConstraint(pc); }), "");
    ge_dPeptideConstraintPeptideDistConstraint(pc, pd);
    ge_rPeptideDistConstraintCis(pd, 3);
    // 3 reads back as 1: the field holds a flag, not the number given.
    EXPECT_EQ(ge_gPeptideDistConstraintCis(pd), 1);
    ge_kConstraint(pd);
    ge_kConstraint(pc);
    EXPECT_EQ(pc, nullptr);
}

}  // namespace
