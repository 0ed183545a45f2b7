// Clash-scored hydrogen placement: the contact score, the methyl rotor search, the
// choice among hydrogen and lone-pair sites, and the atoms it must leave alone.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dmHClash.h"
#include "dmHDirections.h"
#include "hydroTestSupport.h"
#include "messages.h"

namespace {

using namespace hydrotest;

// Builds a fragment from heavy atoms with points, their bonds, and `hydrogens[i]`
// hydrogens on heavy atom i (nodes after the heavy atoms, atom by atom), each
// started off its place; then every hydrogen goes to its ideal position.
zt::FragPtr withHydrogens(zt::FragSpec s, const std::vector<int>& hydrogens)
{
    const int heavy = static_cast<int>(s.atomList.size());
    int next = heavy;
    for (int i = 0; i < static_cast<int>(hydrogens.size()); ++i)
        for (int k = 0; k < hydrogens[static_cast<size_t>(i)]; ++k) {
            const ku_Point& p = s.points[static_cast<size_t>(i)];
            s.atom("H").bond(i, next);
            s.point(p.x + 30.0 + 7.0 * k, p.y - 20.0 + 5.0 * k, p.z + 25.0 - 3.0 * k);
            ++next;
        }
    zt::FragPtr f = s.build();
    dm_tidyDBGeomVorns(f.geom());
    return f;
}

// Ethane: C 0, C 1, H 2-4 on C 0, H 5-7 on C 1.
zt::FragPtr ethane()
{
    zt::FragSpec s;
    s.atom("C").point(0, 0, 0).atom("C").point(154, 0, 0).bond(0, 1);
    return withHydrogens(s, {3, 3});
}

std::vector<ku_Point> points(const zt::FragPtr& f, int from, int to)
{
    std::vector<ku_Point> out;
    for (int i = from; i < to; ++i) out.push_back(pt(f, i));
    return out;
}

double methylScore(const zt::FragPtr& f, int firstH)
{
    db_Atom* hs[3] = {f.atom(firstH), f.atom(firstH + 1), f.atom(firstH + 2)};
    double total = 0.0;
    for (int k = 0; k < 3; ++k) {
        const ku_Point& p = pt(f, firstH + k);
        total += dm_calcHydrogenClashScore(f.geom(), p.x, p.y, p.z, hs, 3);
    }
    return total;
}

TEST(HClashScore, ContactFunctionOfTheRadii)
{
    // Water with a neon atom 137 pm from a candidate point: R = 120 + 154 pm.
    zt::FragSpec s;
    s.atom("O").point(0, 0, 0).atom("H").point(96, 0, 0).bond(0, 1).atom("Ne").point(0, 137, 0);
    zt::FragPtr f = s.build();
    db_Atom* h[1] = {f.atom(1)};
    EXPECT_NEAR(dm_calcHydrogenClashScore(f.geom(), 0, 0, 0, h, 1), std::pow(1.0 - 0.25, 6), 1e-15);
    EXPECT_EQ(dm_calcHydrogenClashScore(f.geom(), 0, -137, 0, h, 1), 0.0);  // the centre is not scored
    EXPECT_EQ(dm_calcHydrogenClashScore(f.geom(), 0, 274.01 + 137, 0, h, 1), 0.0);
    EXPECT_EQ(stopText([&] { dm_calcHydrogenClashScore(f.geom(), 0, 0, 0, h, 0); }),
              "dm_calcHydrogenClashScore: no hydrogen passed!");
}

TEST(HClashRotor, ContactFreeStaggeredMethylsStay)
{
    zt::FragPtr f = ethane();
    const std::vector<ku_Point> ideal = points(f, 2, 8);
    EXPECT_EQ(methylScore(f, 2), 0.0);  // the carbon across the bond is not scored
    dm_computeHydrogenPositions(f.geom());
    for (int i = 2; i < 8; ++i) {
        EXPECT_NEAR(pt(f, i).distance(ideal[static_cast<size_t>(i - 2)]), 0.0, 1e-9) << "hydrogen " << i;
        EXPECT_NEAR(std::fmod(dihedral(f, i < 5 ? i : 2, 0, 1, i < 5 ? 5 : i) + 1e-9, kPi / 3.0), 0.0, 1e-6);
    }
}

// A methyl carbon (0) on a carbon (1) whose only other neighbour, a chlorine (2),
// sits far out, so no turn of the methyl meets anything; a neon atom (3) placed by
// the test; H 4-6 on the methyl.
zt::FragPtr isolatedMethyl()
{
    zt::FragSpec s;
    s.atom("C").point(0, 0, 0).atom("C").point(154, 0, 0).atom("Cl").point(254, 450, 0).bond(0, 1).bond(1, 2);
    s.atom("Ne").point(5000, 5000, 5000);
    return withHydrogens(s, {3, 0, 0, 0});
}

// For each methyl hydrogen, the smallest |dihedral| about C 0 - C 1 to the places
// the three hydrogens had before: the turn of the set as a whole.
std::vector<double> setTurns(const zt::FragPtr& f, int firstH, const std::vector<ku_Point>& before)
{
    std::vector<double> out;
    for (int k = 0; k < 3; ++k) {
        double nearest = kPi;
        for (const ku_Point& old : before)
            nearest = std::min(nearest, dihedral(pt(f, firstH + k), pt(f, 0), pt(f, 1), old));
        out.push_back(nearest);
    }
    return out;
}

TEST(HClashRotor, BlockedMethylTakesTheFirstContactFreeTurn)
{
    // The neon out along the first hydrogen blocks the staggered set; the sets
    // turned by 60 and 90 degrees are both free, and the 60 degree one comes first.
    zt::FragPtr f = isolatedMethyl();
    const std::vector<ku_Point> before = points(f, 4, 7);
    pt(f, 3) = unitOf(pt(f, 4)) * 350.0;
    ASSERT_GT(methylScore(f, 4), 0.0);
    dm_placeAtomHydrogensByClash(f.atom(0), f.geom());
    EXPECT_EQ(methylScore(f, 4), 0.0);
    for (double t : setTurns(f, 4, before)) EXPECT_NEAR(t, kPi / 3.0, 1e-9);
    for (int i = 4; i < 7; ++i) {
        EXPECT_NEAR(dist(f, 0, i), xhLength(6), 1e-9);
        EXPECT_NEAR(angle(f, 1, 0, i), kTetra, 1e-9);
    }
}

TEST(HClashRotor, WhenEveryTurnClashesTheLowestWins)
{
    // The neon sits where the 30 degree set puts the first hydrogen: it is 30
    // degrees from a hydrogen of the 0 and 60 degree sets and 60 degrees from every
    // hydrogen of the 90 degree set, which scores lowest without being free.
    zt::FragPtr f = isolatedMethyl();
    const std::vector<ku_Point> before = points(f, 4, 7);
    const ku_Point h0 = unitOf(before[0]), h1 = unitOf(before[1]), h2 = unitOf(before[2]);
    const ku_Point a = (2.0 * (h0 + h1) - h2) / 3.0;  // the first direction turned by 60 degrees
    pt(f, 3) = unitOf(h0 + a) * 300.0;
    dm_placeAtomHydrogensByClash(f.atom(0), f.geom());
    EXPECT_GT(methylScore(f, 4), 0.0);
    for (double t : setTurns(f, 4, before)) EXPECT_NEAR(t, kPi / 6.0, 1e-9);
    EXPECT_NEAR(dihedral(pt(f, 4), pt(f, 0), pt(f, 1), before[0]), kPi / 2.0, 1e-9);
}

// 3,3-dimethylbutan-2-ol: C 0 carbinol, C 1 its methyl, C 2 quaternary, C 3-5 the
// tert-butyl methyls, O 6. C 0 lists its methyl before the tert-butyl, so the
// hydroxyl's ideal site is anti to the methyl and gauche to the tert-butyl.
zt::FragPtr pinacolylAlcohol()
{
    const ku_Point c0(0, 0, 0), c2(154, 0, 0);
    const ku_Point o6(143 * std::cos(kTetra), 143 * std::sin(kTetra), 0);
    const ku_Point c1 = zt::placeInternal(o6, c2, c0, 154, kTetra, 2.0 * kPi / 3.0);
    zt::FragSpec s;
    s.atom("C").point(c0.x, c0.y, c0.z).atom("C").point(c1.x, c1.y, c1.z).atom("C").point(c2.x, c2.y, c2.z);
    for (double d : {kPi, kPi / 3.0, -kPi / 3.0}) {
        const ku_Point m = zt::placeInternal(o6, c0, c2, 154, kTetra, d);
        s.atom("C").point(m.x, m.y, m.z);
    }
    s.atom("O").point(o6.x, o6.y, o6.z);
    s.bond(0, 1).bond(0, 2).bond(2, 3).bond(2, 4).bond(2, 5).bond(0, 6);
    return withHydrogens(s, {1, 3, 0, 3, 3, 3, 1});
}

TEST(HClashSites, CrowdedHydroxylTurnsAwayFromTheTertButyl)
{
    zt::FragPtr f = pinacolylAlcohol();
    const int hydroxylH = du_sFragAtom(f.get()) - 1;
    const ku_Point ideal = pt(f, hydroxylH);
    dm_computeHydrogenPositions(f.geom());

    // The oxygen's sites, and the one farthest from every tert-butyl hydrogen.
    double dir[6][3];
    int nSites = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    dm_calcHAndLonePairDirections(f.atom(6), f.geom(), dir, nSites, sym);
    ASSERT_EQ(nSites, 3);
    int farthest = -1, chosen = -1;
    double best = -1.0;
    for (int s = 0; s < nSites; ++s) {
        const ku_Point site = pt(f, 6) + ku_Point(dir[s][0], dir[s][1], dir[s][2]) * xhLength(8);
        double nearest = 1e9;
        for (int h = 11; h < 20; ++h) nearest = std::min(nearest, site.distance(pt(f, h)));
        if (nearest > best) {
            best = nearest;
            farthest = s;
        }
        if (site.distance(pt(f, hydroxylH)) < 1e-9) chosen = s;
    }
    EXPECT_EQ(chosen, farthest);
    EXPECT_NE(chosen, 0);
    EXPECT_GT(pt(f, hydroxylH).distance(ideal), 100.0);
}

TEST(HClashSites, ContactFreeSitesGoToTheLastHydrogenFirst)
{
    // An amine nitrogen (0) on a carbon (1) whose other neighbour, a chlorine (2),
    // sits far out: three sites for two hydrogens, none meeting anything. A neon
    // atom (3) out along the first site leaves two free: the last hydrogen takes the
    // first of them, the other hydrogen the second.
    zt::FragSpec s;
    s.atom("N").point(0, 0, 0).atom("C").point(147, 0, 0).atom("Cl").point(247, 450, 0).bond(0, 1).bond(1, 2);
    s.atom("Ne").point(5000, 0, 0);
    zt::FragPtr f = withHydrogens(s, {2, 0, 0, 0});
    double dir[6][3];
    int nSites = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    dm_calcHAndLonePairDirections(f.atom(0), f.geom(), dir, nSites, sym);
    ASSERT_EQ(nSites, 3);
    pt(f, 3) = ku_Point(dir[0][0], dir[0][1], dir[0][2]) * 300.0;
    dm_placeAtomHydrogensByClash(f.atom(0), f.geom());
    const double l = xhLength(7);
    EXPECT_NEAR(pt(f, 5).distance(ku_Point(dir[1][0], dir[1][1], dir[1][2]) * l), 0.0, 1e-9);
    EXPECT_NEAR(pt(f, 4).distance(ku_Point(dir[2][0], dir[2][1], dir[2][2]) * l), 0.0, 1e-9);
}

TEST(HClashSites, AtomsLeftWhereTheyAre)
{
    // A CH2 (as many sites as hydrogens, fewer than three) keeps its ideal
    // positions; a carbon with more hydrogens than sites, seven included, is
    // reported and skipped.
    struct Case {
        int hydrogens;
        int heavy;  // carbon neighbours
        std::vector<std::string> message;
    };
    const Case cases[] = {{2, 2, {}}, {5, 0, {"1", "5", "4"}}, {7, 0, {"1", "7", "0"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hydrogens);
        zt::FragSpec s;
        s.atom("C").point(0, 0, 0);
        for (int k = 0; k < c.heavy; ++k) s.atom("C").point(154 * std::cos(1.9 * k), 154 * std::sin(1.9 * k), 0).bond(0, k + 1);
        std::vector<int> hs(static_cast<size_t>(1 + c.heavy), 0);
        hs[0] = c.hydrogens;
        zt::FragPtr f = withHydrogens(s, hs);
        const int n = du_sFragAtom(f.get());
        const std::vector<ku_Point> before = points(f, 0, n);
        zt::MessageRecorder messages;
        dm_placeAtomHydrogensByClash(f.atom(0), f.geom());
        for (int i = 0; i < n; ++i) EXPECT_EQ(pt(f, i), before[static_cast<size_t>(i)]) << "atom " << i;
        EXPECT_EQ(messages.values("TooManyHydrogensToPlace"), c.message);
    }
}

TEST(HClashSites, SortPutsLaterSitesFirstAmongEqualScores)
{
    const double score[] = {1.0, 0.0, 1.0, 0.0};
    int index[] = {0, 1, 2, 3};
    dm_sortIndicesByScore(index, 4, score);
    EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{3, 1, 2, 0}));
}

TEST(HClashSites, NullArgumentsAreProgrammingErrors)
{
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(stopText([&] { dm_computeHydrogenPositions(nullptr); }), "dm_computeHydrogenPositions: nil dbGeom passed!");
    EXPECT_EQ(stopText([&] { dm_placeAtomHydrogensByClash(nullptr, f.geom()); }),
              "dm_placeAtomHydrogensByClash: nil dbAtom passed!");
}

}  // namespace
