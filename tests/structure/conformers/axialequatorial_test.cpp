// Axial/equatorial centres, patterns and flips on chair methylcyclohexane.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dmAxialEquatorial.h"
#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "settings.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

// Just enough vector arithmetic to build coordinates by hand: a sum and a scaling with the number
// on the left. Lengths are in picometres throughout.
struct V {
    double x, y, z;
};
V operator+(V a, V b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V operator*(double s, V a) { return {s * a.x, s * a.y, s * a.z}; }

// Chair methyl-cyclohexane (or, with `nitrogen`, a chair 4-methylpiperidine whose
// ring atom 3 is an N-H). Atoms: ring 0-5, methyl carbon 6 on ring atom 0, the
// hydrogen 7 of atom 0, methyl hydrogens 8-10, then the ring hydrogens, axial
// before equatorial at each ring atom from 1 on (atom 3 gets one, axial, as N).
// The ring atoms sit 25 pm above and below their mean plane, alternately.
zt::FragPtr chair(bool methylAxial, bool nitrogen = false)
{
    const double kDeg = 3.14159265358979323846 / 180.0;
    // Neighbours are 60 degrees apart, so their distance within the plane equals r, and their
    // heights differ by 2h = 50. With r = sqrt(23716 - 2500), about 145.7, the ring bond is sqrt(r
    // * r + 50 * 50) = 154. The 25 under the root repeats h, so changing only one of them changes
    // the bond length.
    const double r = std::sqrt(154.0 * 154.0 - 4 * 25.0 * 25.0), h = 25.0;
    V ring[6], axial[6], equatorial[6];
    for (int k = 0; k < 6; ++k) {
        // Even atoms lie above the plane with their axial bond up, odd atoms below it with theirs
        // down.
        const double s = k % 2 ? -1.0 : 1.0;
        V u{std::cos(60 * k * kDeg), std::sin(60 * k * kDeg), 0.0};
        ring[k] = {r * u.x, r * u.y, s * h};
        axial[k] = {0.0, 0.0, s};
        // A unit vector: 8/9 from the outward part plus 1/9 from the vertical part. Its dot
        // product with the axial direction is -1/3, the cosine of the tetrahedral angle.
        equatorial[k] = (std::sqrt(8.0) / 3.0) * u + V{0.0, 0.0, -s / 3.0};
    }
    zt::FragSpec spec;
    for (int k = 0; k < 6; ++k) spec.atom(nitrogen && k == 3 ? "N" : "C");
    for (int k = 0; k < 6; ++k) spec.bond(k, (k + 1) % 6);
    spec.atom("C").bond(0, 6).atom("H").bond(0, 7);
    for (int j = 0; j < 3; ++j) spec.atom("H").bond(6, 8 + j);
    // The flag only exchanges two directions at ring atom 0. Numbering and bonds stay the same, so
    // the tests can use the same indices for both forms.
    const V methylDir = methylAxial ? axial[0] : equatorial[0];
    const V hDir = methylAxial ? equatorial[0] : axial[0];
    // Points are collected in the order in which atoms enter the spec, because the last loop hands
    // them over without an index. An atom added without its point would shift the coordinates of
    // those after it.
    std::vector<V> pts(ring, ring + 6);
    const V methyl = ring[0] + 154.0 * methylDir;
    pts.push_back(methyl);
    pts.push_back(ring[0] + 109.0 * hDir);
    // Methyl hydrogens: tetrahedral about the C-C axis.
    V p1 = methylAxial ? V{1, 0, 0} : V{0, 0, 1};
    V d = methylDir;
    V p2{d.y * p1.z - d.z * p1.y, d.z * p1.x - d.x * p1.z, d.x * p1.y - d.y * p1.x};
    for (int j = 0; j < 3; ++j) {
        const double a = 120.0 * j * kDeg;
        pts.push_back(methyl + 109.0 * ((1.0 / 3.0) * d + (std::sqrt(8.0) / 3.0) * (std::cos(a) * p1 + std::sin(a) * p2)));
    }
    // Atoms 0-10 are already taken. Ring atom 1 gets 11 and 12, atom 2 gets 13 and 14, atom 3
    // starts at 15. In the nitrogen form the continue drops the equatorial hydrogen, so atom 4
    // starts at 16 instead of 17.
    int next = 11;
    for (int k = 1; k < 6; ++k) {
        spec.atom("H").bond(k, next++);
        pts.push_back(ring[k] + 109.0 * axial[k]);
        if (nitrogen && k == 3) continue;
        spec.atom("H").bond(k, next++);
        pts.push_back(ring[k] + 109.0 * equatorial[k]);
    }
    for (const V& p : pts) spec.point(p.x, p.y, p.z);
    return spec.build();
}

// The ring set of a fragment, destroyed with it.
struct Rings {
    dm_Cycle* cycle;
    explicit Rings(db_Frag* f)
    {
        // Ring bonds are marked before the cycles are searched. Declare a Rings after its
        // fragment: locals are destroyed in reverse order, so the cycles are purged while the
        // fragment still exists.
        dm_markFragBondsInCycles(f);
        cycle = dm_findSimpleCycles(f);
    }
    ~Rings() { dm_purgeCycle(cycle); }
};

// Results of one centre check. The tests read classes, codes and centres by centre number but
// perAtom by atom number: the nitrogen at ring atom 3 is classes[1] and perAtom[3].
struct Check {
    int count;
    std::vector<int> classes, codes, perAtom;
    ku_VecT<db_Atom*> centres;
};

Check check(db_Frag* f, dm_Cycle* cycle)
{
    Check c;
    const size_t n = static_cast<size_t>(du_sFragAtom(f));
    // No test expects -9, so an entry the call leaves unwritten cannot pass for a result. One
    // entry per atom is also enough for the arrays indexed by centre.
    c.classes.assign(n, -9);
    c.codes.assign(n, -9);
    c.perAtom.assign(n, -9);
    c.count = dm_checkAECenters(f, cycle, nullptr, c.classes.data(), c.codes.data(), c.centres, c.perAtom.data());
    return c;
}

// The pattern has one bit per centre, set for axial. As a side effect the call counts the geometry
// in hist at index pattern + 1, so equatorial methyl (pattern 0) lands in slot 1 and axial
// (pattern 1) in slot 2. Repeated calls on one histogram add up.
int patternOf(db_Geom* g, dm_Cycle* cycle, std::vector<int>& perAtom, std::vector<int>& hist)
{
    int pattern = -9;
    dm_checkRSandAEFordbGeom(g, cycle, hist.data(), pattern, perAtom.data());
    return pattern;
}

TEST(AxialEquatorial, TheMethylCarbonIsTheOnlyCentreAndItsPatternFollowsTheMethyl)
{
    for (bool axial : {false, true}) {
        zt::FragPtr f = chair(axial);
        Rings rings(f.get());
        Check c = check(f.get(), rings.cycle);
        ASSERT_EQ(c.count, 1);
        EXPECT_EQ(c.classes[0], 2);
        EXPECT_EQ(c.codes[0], 0);
        EXPECT_EQ(c.centres.get(0), f.atom(0));
        EXPECT_EQ(c.perAtom[0], 0);
        for (size_t i = 1; i < c.perAtom.size(); ++i) EXPECT_EQ(c.perAtom[i], -1) << i;
        std::vector<int> hist(1024, 0);
        EXPECT_EQ(patternOf(f.geom(), rings.cycle, c.perAtom, hist), axial ? 1 : 0);
        EXPECT_EQ(hist[axial ? 2 : 1], 1);
    }
}

TEST(AxialEquatorial, ClassSwitchAndDeterminedCentres)
{
    zt::FragPtr f = chair(false);
    Rings rings(f.get());
    {
        // The block confines the changed ratio to this one check; the stereo cases below need the
        // class switched on again.
        zt::ScopedSetting off("confAnalysis.AxialEquatorialRatioCHHeavy", -1.0);
        Check c = check(f.get(), rings.cycle);
        EXPECT_EQ(c.count, 0);
        EXPECT_EQ(c.perAtom[0], 0);  // still an eligible centre
    }
    f.atom(0)->setStereoFlags(db_StereoCenter | db_StereoUnknown);
    EXPECT_EQ(check(f.get(), rings.cycle).codes[0], 3);
    // Unlike the switched-off class, which only lowers the count, a determined stereo centre also
    // loses its perAtom entry.
    f.atom(0)->setStereoFlags(db_StereoCenter | db_StereoDetermined);
    Check c = check(f.get(), rings.cycle);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.perAtom[0], -1);
}

TEST(AxialEquatorial, RingNitrogenWithOneHydrogenIsClassZero)
{
    zt::FragPtr f = chair(false, true);
    Rings rings(f.get());
    Check c = check(f.get(), rings.cycle);
    ASSERT_EQ(c.count, 2);
    EXPECT_EQ(c.centres.get(1), f.atom(3));
    EXPECT_EQ(c.classes[1], 0);
    // A planar iminium nitrogen is no centre.
    du_f2Atom1Atom2Bond(f.atom(2), f.atom(3))->setCode(200);
    f.atom(3)->setCharge(1);
    // Only a bond code and a charge have changed, not the connectivity, so the ring set found
    // earlier is used again.
    Check planar = check(f.get(), rings.cycle);
    EXPECT_EQ(planar.count, 1);
    EXPECT_EQ(planar.perAtom[3], -1);
}

TEST(AxialEquatorial, AnOpenChainHasNoRingSetAndNoCentres)
{
    // Perception answers no ring set for an open chain; that set holds no centre.
    zt::FragPtr f = zt::ethanol(true);
    dm_markFragBondsInCycles(f.get());
    ASSERT_EQ(dm_findSimpleCycles(f.get()), nullptr);
    Check c = check(f.get(), nullptr);
    EXPECT_EQ(c.count, 0);
    EXPECT_EQ(c.perAtom, std::vector<int>(c.perAtom.size(), -1));
    // perAtom starts at 0 here, not at the -1 just checked, so the expected pattern 0 cannot be
    // owed to atoms marked as no centre.
    std::vector<int> perAtom(c.perAtom.size(), 0), hist(1024, 0);
    EXPECT_EQ(patternOf(f.geom(), nullptr, perAtom, hist), 0);
}

TEST(AxialEquatorialFlip, ACopiedFlipMovesTheMethylAxial)
{
    zt::FragPtr f = chair(false);
    Rings rings(f.get());
    Check c = check(f.get(), rings.cycle);
    std::vector<int> hist(1024, 0);
    ASSERT_EQ(patternOf(f.geom(), rings.cycle, c.perAtom, hist), 0);
    // Directions 3 and 4 are set on the two exocyclic bonds so that their exchange shows. Bonds
    // belong to the fragment, not to a geometry, so even a flip made on a copy changes them.
    db_rBondAtomDirection(du_f2Atom1Atom2Bond(f.atom(0), f.atom(6)), f.atom(0), 3);
    db_rBondAtomDirection(du_f2Atom1Atom2Bond(f.atom(0), f.atom(7)), f.atom(0), 4);
    int mask[1] = {1};
    db_Geom* flipped = dm_flipAEFordbGeom(f.geom(), rings.cycle, hist.data(), 1, 0, 1, mask, 1, c.centres);
    EXPECT_NE(flipped, f.geom());
    EXPECT_EQ(f->firstGeom(), flipped);
    EXPECT_EQ(f->confsSize(), 2);
    EXPECT_EQ(hist[1], 1);
    EXPECT_EQ(hist[2], 1);
    // The histogram is checked before these calls, since each of them counts its geometry again.
    EXPECT_EQ(patternOf(flipped, rings.cycle, c.perAtom, hist), 1);
    EXPECT_EQ(patternOf(f.geom(), rings.cycle, c.perAtom, hist), 0);  // the original stays
    EXPECT_EQ(db_gBondAtomDirection(du_f2Atom1Atom2Bond(f.atom(0), f.atom(6)), f.atom(0)), 4);
    EXPECT_EQ(db_gBondAtomDirection(du_f2Atom1Atom2Bond(f.atom(0), f.atom(7)), f.atom(0)), 3);
    // The bond lengths at the centre are kept.
    EXPECT_NEAR(du_calcLength(flipped->point(0), flipped->point(6)), 154.0, 1e-9);
}

TEST(AxialEquatorialFlip, InPlaceFlipMovesTheHistogramCount)
{
    zt::FragPtr f = chair(false, true);
    Rings rings(f.get());
    Check c = check(f.get(), rings.cycle);
    std::vector<int> hist(1024, 0);
    const int before = patternOf(f.geom(), rings.cycle, c.perAtom, hist);
    db_Bond* nh = du_f2Atom1Atom2Bond(f.atom(3), f.atom(15));
    ASSERT_NE(nh, nullptr);
    db_rBondAtomDirection(nh, f.atom(3), 3);
    int mask[2] = {0, 1};  // the nitrogen only
    // Centre 1 owns bit 1, so the exclusive or toggles the nitrogen and leaves the methyl's bit 0
    // alone: 2 would become 0, and 0 would become 2.
    const int after = before ^ 2;
    db_Geom* g = dm_flipAEFordbGeom(f.geom(), rings.cycle, hist.data(), 0, before, after, mask, 2, c.centres);
    EXPECT_EQ(g, f.geom());
    EXPECT_EQ(f->confsSize(), 1);
    EXPECT_EQ(hist[before + 1], 0);
    EXPECT_EQ(hist[after + 1], 1);
    EXPECT_EQ(patternOf(g, rings.cycle, c.perAtom, hist), after);
    EXPECT_EQ(db_gBondAtomDirection(nh, f.atom(3)), 4);  // a lone exocyclic bond is reversed
}

TEST(AxialEquatorialFlip, AttachmentsInDepthFirstOrderAndBadCentres)
{
    zt::FragPtr f = chair(false);
    Rings rings(f.get());
    ku_VecT<db_Atom*> list(5);
    dm_getRingAttachments(f.atom(0), list);
    std::vector<int> got;
    for (int i = 0; i < list.size(); ++i) got.push_back(db_gxFragNode(list.get(i)));
    // The methyl carbon is followed by its own hydrogens before the walk returns to atom 0 for
    // hydrogen 7.
    EXPECT_EQ(got, (std::vector<int>{6, 8, 9, 10, 7}));
    du_f2Atom1Atom2Bond(f.atom(0), f.atom(6))->setInRing(1);
    ku_VecT<db_Atom*> bad(5);
    EXPECT_EQ(zt::stopText([&] { dm_getRingAttachments(f.atom(0), bad); }), "dm_getRingAttachments : illegal ring atom!!\n");
    // The bond is still marked as in a ring, so the different message also shows that the node
    // list is judged before the ring atom.
    du_addMarker(f.get(), 6);
    EXPECT_EQ(zt::stopText([&] { dm_getRingAttachments(f.atom(0), bad); }),
              "dm_getRingAttachments : There are BLOBs in the node list!!");
}

// n three-rings, each with Cl and F on its first atom, Cl on the side that tests axial.
zt::FragPtr threeRings(int n)
{
    zt::FragSpec s;
    for (int k = 0; k < n; ++k) {
        const int a = 5 * k;
        s.atoms("C C C Cl F").bond(a, a + 1).bond(a + 1, a + 2).bond(a + 2, a).bond(a, a + 3).bond(a, a + 4);
        const double x = 1000.0 * k;
        // The ring lies in the plane z = 0 with Cl below and F above its first atom. Rings are
        // 1000 apart, well clear of each other.
        s.point(x, 0, 0).point(x + 150, 0, 0).point(x + 75, 130, 0).point(x - 30, -30, -150).point(x - 30, -30, 150);
    }
    return s.build();
}

TEST(AxialEquatorialPattern, TenCentresAreReportedUncountedAndThirtyOneAreOutOfRange)
{
    struct Case {
        int rings, pattern;
    };
    // Ten axial centres set bits 0-9, which gives 1023. Its slot would be 1024, one past the end
    // of the 1024 entries, so nothing may be counted. The zero check includes slot 0, where
    // pattern -1 would fall.
    for (Case c : {Case{10, 1023}, Case{31, -1}}) {
        zt::FragPtr f = threeRings(c.rings);
        Rings rings(f.get());
        Check k = check(f.get(), rings.cycle);
        EXPECT_EQ(k.count, c.rings);
        std::vector<int> hist(1024, 0);
        EXPECT_EQ(patternOf(f.geom(), rings.cycle, k.perAtom, hist), c.pattern);
        for (int v : hist) EXPECT_EQ(v, 0);
    }
}

}  // namespace
