// The error function: analytic gradients against central differences, the floor of
// coincident points, bounds and dead margins, and the energy print.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "geTestSupport.h"
#include "stops.h"
#include "zym/kernel/koFile.h"

namespace {

TEST(GeEnergy, GradientMatchesCentralDifferences)
{
    // Each case pairs a dimension with one form of the distance error, so both forms are checked
    // with and without a fourth coordinate.
    struct Case {
        int dim;
        ge_DistErrorTerm term;
        const char* name;
    };
    const Case cases[] = {{3, ge_computeDistErrorDiff, "diff 3D"},
                          {3, ge_computeDistErrorRatio, "ratio 3D"},
                          {4, ge_computeDistErrorDiff, "diff 4D"},
                          {4, ge_computeDistErrorRatio, "ratio 4D"}};
    for (const Case& c : cases) {
        zt::EnergyProblem e(5, c.dim);
        // The first four flags switch on the distance, chiral, planar and extra-dimension terms.
        // The last is the number of dimensions that go unpenalised, so with 3 only the fourth
        // coordinate of a 4D problem costs energy.
        e.flags(1, 1, 1, c.dim == 4 ? 1 : 0, 3);
        e.dg()->DGWeight->Vol.at(0) = 0.7;
        e.dg()->DGWeight->dimWeight = 2.5;
        // Some pairs too short, some too long, one inside.
        e.addDist(0, 1, 0.9, 1.0, 1.5);
        e.addDist(0, 2, 0.15, 0.2);
        e.addDist(1, 3, 0.2, 0.3, 0.8);
        e.addDist(2, 4, 0.0, 5.0);
        e.addDist(3, 4, 0.7, 0.8);
        e.addVol(true, 0, 1, 2, 3, 0.5, 0.6);
        e.addVol(true, 1, 2, 3, 4, -0.6, -0.5);
        // The narrow range around zero asks these four nodes to lie nearly in one plane, and
        // `false` puts the term with the planar ones.
        e.addVol(false, 0, 2, 3, 4, -0.001, 0.001);
        const double E0 = e.energy(c.term);
        EXPECT_GT(E0, 0.0) << c.name;
        const int nc = ge_sDisgeomCoord(e.dg());
        // The analytic gradient is copied out before the numeric one is worked out, so evaluations
        // at shifted coordinates cannot change the values being compared.
        std::vector<double> g(e.dg()->Grad.elements, e.dg()->Grad.elements + nc);
        const std::vector<double> numeric = e.numericGradient(c.term);
        // The tolerance is relative for large components and absolute for small ones: a gradient
        // of 200 may differ by 0.002, one of 0.01 by 0.00001.
        for (int k = 0; k < nc; ++k)
            EXPECT_NEAR(g[k], numeric[k], 1e-5 * std::max(1.0, std::fabs(g[k]))) << c.name << " coord " << k;
        // Getting the first energy again shows that the numeric gradient put the coordinates back
        // after shifting them.
        EXPECT_DOUBLE_EQ(e.energy(c.term), E0);
        EXPECT_DOUBLE_EQ(e.dg()->eDis + e.dg()->eChiral + e.dg()->ePlanar + e.dg()->eDim, E0);
        EXPECT_EQ(c.dim == 4, e.dg()->eDim > 0.0) << c.name;
        EXPECT_EQ(e.dg()->ePole, 0.0);
    }
}

TEST(GeEnergy, CoincidentNodesGetTheFloorAndAPushAlongTheFirstAxis)
{
    for (int dim : {2, 3, 4}) {
        const double a[4] = {0.5, 0.5, 0.5, 0.5};
        // The nines are markers: an axis that the function failed to write would still hold 9 and
        // fail the zero check below.
        double delta[4] = {9, 9, 9, 9};
        // The last argument is a floor for the squared distance. Both points are the same, so the
        // result is 0.01 and the difference becomes its root, 0.1, along the first axis; without
        // it the nodes would have no direction in which to part.
        EXPECT_EQ(ge_selectDistSqAndDeltaFuncXXX(dim)(a, a, 1, delta, 0.01), 0.01);
        EXPECT_DOUBLE_EQ(delta[0], 0.1);
        for (int d = 1; d < dim; ++d) EXPECT_EQ(delta[d], 0.0);
        EXPECT_EQ(ge_selectDistSqFuncXXX(dim)(a, a, 1, 0.01), 0.01);
        double ga[4] = {0, 0, 0, 0}, gb[4] = {0, 0, 0, 0};
        // The factor times the difference, 2.0 * 0.1 = 0.2, is added to the first node's gradient
        // and taken from the second's, so the two pushes cancel in sum.
        ge_selectGradFuncXXX(dim)(ga, gb, 1, 2.0, delta);
        EXPECT_DOUBLE_EQ(ga[0], 0.2);
        EXPECT_DOUBLE_EQ(gb[0], -0.2);
    }
}

TEST(GeEnergy, BadDimensionsStop)
{
    EXPECT_EQ(zt::stopText([] { ge_selectDistSqFuncXXX(5); }), "ge_selectDistSqFuncXXX: bad dim!");
    // The match is exact, and this message spells `dist` with a small d, unlike the function's
    // name.
    EXPECT_EQ(zt::stopText([] { ge_selectDistSqAndDeltaFuncXXX(1); }), "ge_selectdistSqAndDeltaFuncXXX: bad dim!");
    EXPECT_EQ(zt::stopText([] { ge_selectGradFuncXXX(0); }), "ge_selectGradFuncXXX: bad dim!");
}

TEST(GeEnergy, DistanceOnItsBoundContributesNothing)
{
    zt::EnergyProblem e(2, 3);
    e.flags(1, 0, 0, 0);
    // Two nodes in 3D take six values, x first: index 0 is the x of node 0 and index 1 the x of
    // node 1.
    for (int k = 0; k < 6; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
    ge_rDisgeomCoord(e.dg(), 1, 0.5);  // node 1 at x = 0.5: s = 0.25
    // Both 0.5 and its square 0.25 are exact in binary, so the distance meets its bounds without
    // rounding and the energy can be compared with plain zero.
    ge_DGDist* t = e.addDist(0, 1, 0.5, 0.5);
    EXPECT_EQ(e.energy(ge_computeDistErrorDiff), 0.0);
    EXPECT_EQ(e.energy(ge_computeDistErrorRatio), 0.0);
    EXPECT_DOUBLE_EQ(t->distSq, 0.25);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(ge_gDisgeomGrad(e.dg(), k), 0.0);
}

TEST(GeEnergy, DeadMarginAndMakeAllLive)
{
    // s = 4 (nodes 2 apart); lower2 + 0.75 = s = upper2 - 0.75 is dead, lower2 + 0.74 live.
    zt::EnergyProblem e(2, 3);
    for (int k = 0; k < 6; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
    ge_rDisgeomCoord(e.dg(), 1, 2.0);
    ge_DGDist* dead = e.addDist(0, 1, std::sqrt(4.0 - 0.75), std::sqrt(4.0 + 0.75));
    ge_DGDist* live = e.addDist(0, 1, std::sqrt(4.0 - 0.74), std::sqrt(9.0));
    // The margin test works on squared bounds. Squaring the roots above could miss by a rounding
    // error, so the squares are written directly: 4 - 3.25 and 4.75 - 4 are then exactly 0.75, the
    // edge that still counts as dead.
    dead->lower2 = 3.25;
    dead->upper2 = 4.75;
    // With this bound the squared distance clears the lower limit by only 0.74, so the term stays
    // live although it lies inside its bounds.
    live->lower2 = 3.26;
    ge_updateLiveDGDists(e.dg());
    EXPECT_EQ(ge_sDisgeomDeadDGDist(e.dg()), 1);
    EXPECT_EQ(ge_fDisgeomDeadDGDist(e.dg()), dead);
    EXPECT_EQ(ge_fDisgeomLiveDGDist(e.dg()), live);
    // The squared distance is now 1, below the lower bound of both terms, so an update has to look
    // at the dead list as well as the live one.
    ge_rDisgeomCoord(e.dg(), 1, 1.0);  // now too short: back to live
    ge_updateLiveDGDists(e.dg());
    EXPECT_EQ(ge_sDisgeomLiveDGDist(e.dg()), 2);
    ge_rDisgeomCoord(e.dg(), 1, 2.0);
    ge_updateLiveDGDists(e.dg());
    // The nodes are 2 apart again, where an update would leave one term dead; this call revives it
    // whatever the distance.
    ge_makeAllDGDistsLive(e.dg());
    EXPECT_EQ(ge_sDisgeomLiveDGDist(e.dg()), 2);
    EXPECT_EQ(ge_sDisgeomDeadDGDist(e.dg()), 0);
}

// A check pushes each term it moves on the head of the other list in the order it
// walks them; the copies of a minimisation run move them into the same orders and
// leave the lists alone until they are stored.
TEST(GeEnergy, MovedTermsHeadTheOtherListLastMovedFirst)
{
    zt::EnergyProblem e(2, 3);
    for (int k = 0; k < 6; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
    ge_rDisgeomCoord(e.dg(), 1, 2.0);  // s = 4: dead inside [3.25, 4.75], live with lower2 3.26
    // The pattern alternates so that moved and unmoved terms are interleaved, and a wrong order in
    // either list shows up.
    const bool deadAtFour[5] = {true, false, true, false, true};
    ge_DGDist* t[5];
    for (int k = 0; k < 5; ++k) {
        t[k] = e.addDist(0, 1, 1.0, 3.0);
        t[k]->lower2 = deadAtFour[k] ? 3.25 : 3.26;
        t[k]->upper2 = 4.75;
    }
    // Follows the links from the head of the chosen list, so the result holds the records in the
    // order in which an update would visit them.
    auto order = [&](bool live) {
        std::vector<ge_DGDist*> out;
        for (ge_DGDist* d = live ? ge_fDisgeomLiveDGDist(e.dg()) : ge_fDisgeomDeadDGDist(e.dg()); d;
             d = live ? ge_nDisgeomLiveDGDist(e.dg(), d) : ge_nDisgeomDeadDGDist(e.dg(), d))
            out.push_back(d);
        return out;
    };
    using V = std::vector<ge_DGDist*>;
    // Added at the head: live t4 .. t0, of which t4, t2 and t0 go dead.
    ASSERT_EQ(order(true), (V{t[4], t[3], t[2], t[1], t[0]}));
    // The first pass moves the terms in the lists themselves, the second moves them in the copies
    // and stores the result; both must end in the same orders.
    for (int viaCopies = 0; viaCopies < 2; ++viaCopies) {
        ge_rDisgeomCoord(e.dg(), 1, 2.0);
        ge_LiveTerms copies;
        copies.load(e.dg());
        if (viaCopies) {
            copies.update(e.dg());
            EXPECT_EQ(copies.live, 2u);
            EXPECT_EQ(order(true).size(), 5u);  // the lists wait for store
            copies.store(e.dg());
        } else {
            ge_updateLiveDGDists(e.dg());
        }
        EXPECT_EQ(order(true), (V{t[3], t[1]})) << viaCopies;
        // The live walk meets t4, then t2, then t0, and each goes to the head of the dead list, so
        // t0 ends up first.
        EXPECT_EQ(order(false), (V{t[0], t[2], t[4]})) << viaCopies;
        // Too short for every term: the dead come back, the last moved at the head.
        ge_rDisgeomCoord(e.dg(), 1, 1.0);
        // The copies are loaded afresh because in the first pass the lists were changed directly,
        // and the copies made earlier no longer match them.
        copies.load(e.dg());
        copies.update(e.dg());
        copies.store(e.dg());
        // The dead list is walked as t0, t2, t4, each going to the head of the live list, which
        // puts t4 first and leaves t3 and t1 behind them in their old order.
        EXPECT_EQ(order(true), (V{t[4], t[2], t[0], t[3], t[1]})) << viaCopies;
        EXPECT_EQ(ge_sDisgeomLiveDGDist(e.dg()), 5);
        EXPECT_EQ(ge_fDisgeomDeadDGDist(e.dg()), nullptr);
        EXPECT_EQ(ge_sDisgeomDeadDGDist(e.dg()), 0);
        // Back to the start for the other way.
        for (ge_DGDist* d = ge_fDisgeomLiveDGDist(e.dg()); d;) {
            // The successor is read before the term is taken off, since the walk could not rely on
            // the link of a detached record.
            ge_DGDist* next = ge_nDisgeomLiveDGDist(e.dg(), d);
            ge_dDisgeomLiveDGDist(e.dg(), d);
            d = next;
        }
        // Adding at the head in rising order restores t4 to t0, the order the second pass expects
        // at its start.
        for (int k = 0; k < 5; ++k) ge_aDisgeomLiveDGDist(e.dg(), t[k]);
    }
}

// The copies a stage starts from: every term live and weighted for the stage, in the
// order the lists take when the dead are made live, whether taken from the lists or
// from copies in step with them.
TEST(GeEnergy, StageCopiesMakeEveryTermLiveInTheListsOrder)
{
    // Fills two separate problems alike, so a record in one has its counterpart at the same index
    // in the other. Types run 0, 1, 2, 0, 1, and t0, t2 and t4 are already dead when the stage
    // begins.
    auto build = [](zt::EnergyProblem& e, std::vector<ge_DGDist*>& t) {
        for (int k = 0; k < 6; ++k) ge_rDisgeomCoord(e.dg(), k, 0.0);
        ge_rDisgeomCoord(e.dg(), 1, 2.0);
        for (int k = 0; k < 5; ++k) {
            t.push_back(e.addDist(0, 1, 1.0, 3.0));
            t[k]->lower2 = k % 2 ? 3.26 : 3.25;  // the even ones go dead at s = 4
            t[k]->upper2 = 4.75;
            t[k]->type = k % 3;
        }
        e.dg()->DGWeight->Dist12.at(0) = 10.0;
        e.dg()->DGWeight->Dist13.at(0) = 5.0;
        ge_updateLiveDGDists(e.dg());
    };
    for (bool fromCopies : {false, true}) {
        zt::EnergyProblem byLists(2, 3), byCopies(2, 3);
        std::vector<ge_DGDist*> a, b;
        build(byLists, a);
        build(byCopies, b);
        ASSERT_EQ(ge_sDisgeomDeadDGDist(byCopies.dg()), 3);
        // This problem is the reference: its lists are revived and weighted directly, and the
        // copies must lead to the same order and weights.
        ge_makeAllDGDistsLive(byLists.dg());
        ge_setDGDistWeights(byLists.dg());
        ge_LiveTerms copies;
        if (fromCopies) {
            // Two routes to the same start: `restage` works on copies already loaded from the
            // lists, while `loadStage` fills them and prepares the stage in one call.
            copies.load(byCopies.dg());
            copies.restage(byCopies.dg());
        } else {
            copies.loadStage(byCopies.dg());
        }
        EXPECT_EQ(copies.live, 5u);
        // Until this call the lists of `byCopies` still hold three dead terms; the walk below
        // relies on the stored order.
        copies.store(byCopies.dg());
        EXPECT_EQ(ge_sDisgeomDeadDGDist(byCopies.dg()), 0);
        EXPECT_EQ(ge_fDisgeomDeadDGDist(byCopies.dg()), nullptr);
        ge_DGDist* p = ge_fDisgeomLiveDGDist(byLists.dg());
        ge_DGDist* q = ge_fDisgeomLiveDGDist(byCopies.dg());
        size_t k = 0;
        for (; p && q;
             p = ge_nDisgeomLiveDGDist(byLists.dg(), p), q = ge_nDisgeomLiveDGDist(byCopies.dg(), q), ++k) {
            // The two problems own different records, so they are matched by creation index: the
            // term found at `a[i]` must face `b[i]` at the same place in the other list.
            const size_t i = static_cast<size_t>(std::find(a.begin(), a.end(), p) - a.begin());
            EXPECT_EQ(q, b[i]) << k;
            EXPECT_EQ(q->weight, p->weight) << k;
            EXPECT_EQ(copies.terms[k].record, q);
            EXPECT_EQ(copies.terms[k].weight, q->weight);
        }
        // The loop ends as soon as either list runs out, so both pointers have to be null to show
        // that neither list is longer.
        EXPECT_EQ(p, nullptr);
        EXPECT_EQ(q, nullptr);
        EXPECT_EQ(k, 5u);
        EXPECT_EQ(b[0]->weight, 10.0);
        EXPECT_EQ(b[1]->weight, 5.0);
        EXPECT_EQ(b[2]->weight, 1.0);
    }
}

TEST(GeEnergy, StageWeightsByDistanceType)
{
    zt::EnergyProblem e(3, 3);
    ge_DGDist* t0 = e.addDist(0, 1, 1, 1);
    ge_DGDist* t1 = e.addDist(0, 2, 1, 1);
    ge_DGDist* t2 = e.addDist(1, 2, 1, 2);
    t1->type = 1;
    t2->type = 2;
    e.dg()->DGWeight->Dist12.at(0) = 10.0;
    e.dg()->DGWeight->Dist13.at(0) = 5.0;
    ge_setDGDistWeights(e.dg());
    // The type of `t0` is left as `addDist` set it, and it takes the `Dist12` weight of type 0.
    // Type 1 takes the `Dist13` weight, and type 2 has no entry here and gets 1.
    EXPECT_EQ(t0->weight, 10.0);
    EXPECT_EQ(t1->weight, 5.0);
    EXPECT_EQ(t2->weight, 1.0);
}

TEST(GeEnergy, VolumeTermsVanishIn2DAndDimTermPenalisesExtraDimensions)
{
    zt::EnergyProblem e(4, 2);
    e.flags(0, 1, 1, 0);
    e.dg()->DGWeight->Vol.at(0) = 1.0;
    // Four nodes in a plane span no volume, far from the range 5 to 6, so an energy of zero means
    // that the terms are left out in 2D and not that they are satisfied.
    e.addVol(true, 0, 1, 2, 3, 5.0, 6.0);
    e.addVol(false, 0, 1, 2, 3, 5.0, 6.0);
    EXPECT_EQ(e.energy(ge_computeDistErrorDiff), 0.0);

    zt::EnergyProblem f(2, 4);
    f.flags(0, 0, 0, 1, 3);
    f.dg()->DGWeight->dimWeight = 2.0;
    for (int k = 0; k < 8; ++k) ge_rDisgeomCoord(f.dg(), k, 0.0);
    ge_rDisgeomCoord(f.dg(), 3 * 2 + 1, 0.5);  // fourth coordinate of node 1
    // The energy is the weight times the square of the extra coordinate, 2 * 0.25 = 0.5, and its
    // derivative is 2 * 2 * 0.5 = 2 at index 7, the fourth coordinate of node 1.
    EXPECT_DOUBLE_EQ(f.energy(ge_computeDistErrorDiff), 2.0 * 0.25);
    EXPECT_DOUBLE_EQ(ge_gDisgeomGrad(f.dg(), 7), 2.0);
    f.flags(0, 0, 0, 1, 4);  // nothing beyond the current dimension
    EXPECT_EQ(f.energy(ge_computeDistErrorDiff), 0.0);
}

TEST(GeEnergy, ChiralVolumeOfNodesInAStridedArray)
{
    // Unit tetrahedron corner: V = 1 in node order 0, 1, 2, 3, -1 with two swapped.
    const double xyz[3][4] = {{0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    EXPECT_DOUBLE_EQ(ge_computeChiralVolume(&xyz[0][0], 4, 0, 1, 2, 3), 1.0);
    EXPECT_DOUBLE_EQ(ge_computeChiralVolume(&xyz[0][0], 4, 0, 2, 1, 3), -1.0);
}

TEST(GeEnergy, PrintWritesTitleAndFiveLabelledLines)
{
    zt::EnergyProblem e(2, 3);
    e.dg()->eDis = 1.5;
    // Output is captured in two separate spans, so the untitled print can be checked from its own
    // first character.
    ko_stderr->captureBegin();
    ge_printDisgeomEnergies("stage 1", e.dg());
    const std::string text = ko_stderr->captureEnd();
    ko_stderr->captureBegin();
    ge_printDisgeomEnergies("", e.dg());
    const std::string untitled = ko_stderr->captureEnd();
    // `rfind` with position 0 can match only at the start, which makes this a prefix check: title,
    // heading and the first two labels in order, with 1.5 printed without trailing zeros.
    EXPECT_EQ(text.rfind("stage 1\n*******DISGEOM ENERGIES*******\nE(dis)   : 1.5\nE(chiral): ", 0), 0u) << text;
    for (const char* label : {"\nE(planar): ", "\nE(dim)   : ", "\nE(pole)  : "})
        EXPECT_NE(text.find(label), std::string::npos) << label;
    // The last 31 characters are 30 stars and the line end, so the closing rule is as wide as the
    // heading.
    EXPECT_EQ(text.substr(text.size() - 31), "******************************\n");
    // An empty title must not leave a blank line: the heading is the very first thing written.
    EXPECT_EQ(untitled.rfind("*******DISGEOM ENERGIES*******\n", 0), 0u);
    ge_Disgeom* none = nullptr;
    EXPECT_EQ(zt::stopText([&] { ge_printDisgeomEnergies("x", none); }), "ge: nil geDisgeom passed!");
}

}  // namespace
