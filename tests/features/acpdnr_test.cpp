// Acceptor and donor cursors: atom selection, pointless hits without a geometry,
// projected points with rotated copies and bisectors, the collision bound, the
// cursor walk, and the process-wide switches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "dmRingBonds.h"
#include "fixture.h"
#include "fixtureStereo.h"
#include "fxAcpDnr.h"
#include "fxacpdnrState.h"
#include "messages.h"
#include "settings.h"
#include "smiles.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

struct Hit {
    db_Atom* atom;
    double value;
    bool hasPoint;
    ku_Point point;
};

// Every hit of the cursor, in walk order.
std::vector<Hit> hits(fx_AcpDnrCursor* c)
{
    std::vector<Hit> out;
    for (short more = fx_firstAcpDnrCursorHit(c); more; more = fx_nextAcpDnrCursorHit(c)) {
        const ku_Point unset(1e9, 1e9, 1e9);
        Hit h{fx_fAcpDnrCursorAtom(c), -1.0, false, unset};
        fx_getAcpDnrCursorPoint(c, &h.point, h.value);
        h.hasPoint = h.point != unset;
        out.push_back(h);
    }
    return out;
}

// Node indexes of the atoms a cursor over the fragment lists (without a geometry).
std::vector<int> selected(db_Frag* frag, bool donor)
{
    fx_AcpDnrCursor* c = donor ? fx_cDonorCursor(frag) : fx_cAcceptorCursor(frag);
    fx_setAcpDnrCursor(nullptr, c, 6);
    std::vector<int> out;
    for (const Hit& h : hits(c)) out.push_back(db_gxFragNode(h.atom));
    fx_killAcpDnrCursor(c);
    std::sort(out.begin(), out.end());
    return out;
}

// Element symbols with node index, e.g. "O3".
std::vector<std::string> labels(db_Frag* frag, const std::vector<int>& nodes)
{
    std::vector<std::string> out;
    for (int i : nodes) out.push_back(db_vNodeAtom(frag->node(i))->elem()->symbol().std() + std::to_string(i));
    return out;
}

// A fragment read from SMILES with a walk geometry and its ring bonds marked.
zt::FragPtr withGeometry(const char* smiles)
{
    zt::FragPtr f = zt::smilesWithGeometry(smiles);
    dm_markFragBondsInCycles(f.get());
    return f;
}

TEST(AcpDnr, WithoutGeometryOneHitPerAtomValueZeroNoPoint)
{
    zt::FragPtr f = zt::ethanol(true);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(nullptr, c, 6);
    const std::vector<Hit> h = hits(c);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, f.atom(2));
    EXPECT_EQ(h[0].value, 0.0);
    EXPECT_FALSE(h[0].hasPoint);
    // After the last hit: next answers 0 and no atom is current.
    EXPECT_EQ(fx_nextAcpDnrCursorHit(c), 0);
    EXPECT_EQ(fx_fAcpDnrCursorAtom(c), nullptr);
    fx_killAcpDnrCursor(c);
    EXPECT_EQ(c, nullptr);
}

TEST(AcpDnr, FragmentWithoutDonorsOrAcceptorsHasNoHits)
{
    zt::FragPtr f = zt::alkane(3, true);
    for (bool donor : {true, false}) {
        fx_AcpDnrCursor* c = donor ? fx_cDonorCursor(f.get()) : fx_cAcceptorCursor(f.get());
        fx_setAcpDnrCursor(f.geom(), c, 6);
        EXPECT_EQ(fx_firstAcpDnrCursorHit(c), 0);
        fx_killAcpDnrCursor(c);
    }
}

TEST(AcpDnr, HydroxylIsRotatableWithStaggeredCopies)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Atom* o = f.atom(2);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    struct Case {
        short rotatables;
        int nPoints;
        size_t points;
        double value;
    };
    for (const Case k : {Case{1, 6, 6, 283.0}, Case{0, 6, 3, 283.0}, Case{1, 0, 3, 0.0}, Case{1, 3, 3, 283.0}}) {
        fx_nonIdealRotatables_g = k.rotatables;
        fx_setAcpDnrCursor(f.geom(), c, k.nPoints);
        const std::vector<Hit> h = hits(c);
        ASSERT_EQ(h.size(), k.points) << k.rotatables << " " << k.nPoints;
        for (const Hit& x : h) {
            EXPECT_EQ(x.atom, o);
            EXPECT_EQ(x.value, k.value);
            ASSERT_TRUE(x.hasPoint);
            EXPECT_NEAR(x.point.distance(*db_f2ConfNodePoint(f.geom(), o)), 300.0, 1e-9);
        }
    }
    fx_nonIdealRotatables_g = 1;
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, TwoDirectionsGetCopiesEvery120DegreesAboutTheBond)
{
    // The sulfoxide oxygen of DMSO: trigonal, two lone pairs, one heavy neighbour
    // that is tetrahedral, so rotatable; 6 points = the two lone pairs and their
    // copies turned by 120 and 240 degrees about the S-O axis. Scale 0: no
    // collisions.
    zt::FragPtr f = withGeometry("CS(C)=O");
    db_Atom* o = f.atom(3);
    db_Atom* s = f.atom(1);
    zt::ScopedSetting noClash("fx.hbondCollisionScaleFactor", 0.0);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setGeomAtomAcpDnrCursor(f.geom(), o, c, 6);
    std::vector<Hit> h = hits(c);
    ASSERT_EQ(h.size(), 6u);
    std::reverse(h.begin(), h.end());  // creation order: d0 d1, then copies of d1 d0
    const ku_Point po = *db_f2ConfNodePoint(f.geom(), o);
    ku_Point axis = po - *db_f2ConfNodePoint(f.geom(), s);
    axis /= axis.length();
    auto across = [&](const ku_Point& p) {  // the direction's part across the axis
        ku_Point d = (p - po) / 300.0;
        return d - d.dot(axis) * axis;
    };
    auto angle = [&](const ku_Point& a, const ku_Point& b) {
        const ku_Point u = across(a), v = across(b);
        return std::acos(std::max(-1.0, std::min(1.0, u.dot(v) / (u.length() * v.length())))) * 180.0 / M_PI;
    };
    for (const Hit& x : h) EXPECT_EQ(x.value, 283.0);
    EXPECT_NEAR(angle(h[0].point, h[3].point), 120.0, 1e-6);  // d0 turned once
    EXPECT_NEAR(angle(h[1].point, h[2].point), 120.0, 1e-6);  // d1 turned once
    EXPECT_NEAR(angle(h[0].point, h[5].point), 120.0, 1e-6);  // d0 turned twice
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, LinearAcceptorIsNotRotatable)
{
    // A nitrile nitrogen has one heavy neighbour but is linear, not rotatable:
    // its one lone-pair direction gives one point whatever is asked.
    zt::FragPtr f = withGeometry("CC#N");
    db_Atom* n = nullptr;
    for (int i = 0; i < f->nodesSize(); ++i)
        if (f.atom(i)->elem()->atomicNumber() == 7) n = f.atom(i);
    ASSERT_NE(n, nullptr);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(f.geom(), c, 6);
    const std::vector<Hit> h = hits(c);
    ASSERT_EQ(h.size(), 1u);
    EXPECT_EQ(h[0].atom, n);
    EXPECT_EQ(h[0].value, 0.0);
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, CarbonylOxygenGetsItsLonePairsAndTheirBisector)
{
    zt::FragPtr f = withGeometry("C=O");
    db_Atom* o = f.atom(1);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    for (int nPoints : {1, 6}) {
        fx_setAcpDnrCursor(f.geom(), c, nPoints);
        const std::vector<Hit> h = hits(c);
        ASSERT_EQ(h.size(), 3u);
        for (const Hit& x : h) {
            EXPECT_EQ(x.atom, o);
            EXPECT_EQ(x.value, 300.0);
        }
        // The first hit walked is the newest: the bisector, along C=O produced.
        const ku_Point co = *db_f2ConfNodePoint(f.geom(), o) - *db_f2ConfNodePoint(f.geom(), f.atom(0));
        const ku_Point op = h[0].point - *db_f2ConfNodePoint(f.geom(), o);
        EXPECT_NEAR(co.dot(op) / (co.length() * op.length()), 1.0, 1e-9);
    }
    fx_nonIdealBendables_g = 0;
    fx_setAcpDnrCursor(f.geom(), c, 6);
    EXPECT_EQ(hits(c).size(), 2u);
    fx_nonIdealBendables_g = 1;
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, HeavyAtomBlocksOnlyStrictlyInsideTheBound)
{
    // Ethanol's hydroxyl with nPoints 0 (three points), and a lone argon atom put
    // near the point the oxygen's first hit has.
    zt::FragPtr f = zt::ethanol(true);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(f.geom(), c, 0);
    const ku_Point target = hits(c).front().point;
    fx_killAcpDnrCursor(c);

    db_Atom* ar = du_addAtom(f.get(), du_getElem(18));
    const double bound = (ar->elem()->clashRadius() + 110.0) * 0.95;
    struct Case {
        double distance;
        size_t oxygenHits;
    };
    for (const Case k : {Case{bound - 0.01, 2}, Case{bound + 0.01, 3}}) {
        // Straight out from the oxygen, away from its other points.
        const ku_Point out = target - *db_f2ConfNodePoint(f.geom(), f.atom(2));
        *db_f2ConfNodePoint(f.geom(), ar) = target + (k.distance / out.length()) * out;
        c = fx_cAcceptorCursor(f.get());
        fx_setGeomAtomAcpDnrCursor(f.geom(), f.atom(2), c, 0);
        EXPECT_EQ(hits(c).size(), k.oxygenHits) << k.distance;
        fx_killAcpDnrCursor(c);
    }
    // A hydrogen never blocks.
    *db_f2ConfNodePoint(f.geom(), f.atom(3)) = target;
    *db_f2ConfNodePoint(f.geom(), ar) = ku_Point(5000, 0, 0);
    c = fx_cAcceptorCursor(f.get());
    fx_setGeomAtomAcpDnrCursor(f.geom(), f.atom(2), c, 0);
    EXPECT_EQ(hits(c).size(), 3u);
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, LatestCursorCreationSetsTheScaleForAll)
{
    zt::FragPtr f = zt::ethanol(true);
    fx_AcpDnrCursor* first = fx_cAcceptorCursor(f.get());
    EXPECT_EQ(fx_hbondCollisionScale(), 0.95);
    fx_AcpDnrCursor* second = nullptr;
    {
        zt::ScopedSetting big("fx.hbondCollisionScaleFactor", 3.0);
        second = fx_cDonorCursor(f.get());
    }
    EXPECT_EQ(fx_hbondCollisionScale(), 3.0);
    // With the blocking spheres three times as large every point collides.
    fx_setAcpDnrCursor(f.geom(), first, 6);
    EXPECT_EQ(fx_firstAcpDnrCursorHit(first), 0);
    fx_killAcpDnrCursor(first);
    fx_killAcpDnrCursor(second);
    fx_AcpDnrCursor* again = fx_cAcceptorCursor(f.get());
    EXPECT_EQ(fx_hbondCollisionScale(), 0.95);
    fx_killAcpDnrCursor(again);
}

TEST(AcpDnr, AtomNotInTheCursorGivesNoHits)
{
    zt::FragPtr f = zt::ethanol(true);
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(nullptr, c, 6);
    fx_setGeomAtomAcpDnrCursor(f.geom(), f.atom(0), c, 6);
    EXPECT_EQ(fx_firstAcpDnrCursorHit(c), 0);
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, RingNitrogenHydrogensAreDonorsOnlyWithTheSwitch)
{
    zt::FragPtr f = zt::smiles("C1CCNCC1");
    dm_markFragBondsInCycles(f.get());
    db_Atom* n = f.atom(3);
    for (bool on : {false, true}) {
        zt::ScopedSetting s("confAnalysis.poleHydrogenOnRingNitrogen", on);
        fx_forgetRingNitrogenSwitch();
        const std::vector<int> d = selected(f.get(), true);
        std::vector<int> want = {db_gxFragNode(n)};
        if (on)
            for (db_Bond* b = n->firstBond(); b; b = n->nextBond(b))
                if (du_tAtomIsHydrogen(db_oOtherAtomBond(b, n))) want.push_back(db_gxFragNode(db_oOtherAtomBond(b, n)));
        std::sort(want.begin(), want.end());
        EXPECT_EQ(d, want) << on;
    }
    // The switch is read once: changing the setting later has no effect.
    {
        zt::ScopedSetting s("confAnalysis.poleHydrogenOnRingNitrogen", false);
        EXPECT_EQ(selected(f.get(), true).size(), 2u);
    }
    fx_forgetRingNitrogenSwitch();
}

TEST(AcpDnr, CoincidentAtomsGiveNoPointAndAMessage)
{
    zt::FragPtr f = zt::ethanol(true);
    *db_f2ConfNodePoint(f.geom(), f.atom(2)) = *db_f2ConfNodePoint(f.geom(), f.atom(1));
    zt::MessageRecorder messages;
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    fx_setAcpDnrCursor(f.geom(), c, 6);
    EXPECT_EQ(fx_firstAcpDnrCursorHit(c), 0);
    EXPECT_EQ(messages.values("FXZeroLengthDirection"), std::vector<std::string>{"O3"});
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, MisuseStops)
{
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(zt::stopText([] { fx_cDonorCursor(nullptr); }), "db_fFragNode: Null frag passed\n");
    fx_AcpDnrCursor* c = fx_cAcceptorCursor(f.get());
    EXPECT_EQ(zt::stopText([&] { fx_setAcpDnrCursor(f.geom(), c, -1); }).find("fxacpdnr:"), 0u);
    fx_killAcpDnrCursor(c);
}

TEST(AcpDnr, DrugMoleculesListTheExpectedAtomsAndPointsAt300)
{
    struct Case {
        const char* name;
        const char* smiles;
        std::vector<std::string> acceptors;
        std::vector<std::string> donors;
    };
    const Case cases[] = {
        // Every oxygen accepts (ester, its carbonyl, the acid's two); the acid
        // hydroxyl donates.
        {"aspirin", "CC(=O)Oc1ccccc1C(=O)O", {"O2", "O3", "O11", "O12"}, {"O12"}},
        // The imidazole nitrogen and both carbonyl oxygens; no N-H.
        {"caffeine", "Cn1cnc2c1c(=O)n(C)c(=O)n2C", {"N3", "O7", "O11"}, {}},
        // The amide oxygen, both piperazine nitrogens, the pyridine and both
        // pyrimidine nitrogens accept; the amide and the anilino N-H donate (their
        // lone pairs are delocalised, so they do not accept).
        {"imatinib", "Cc1ccc(NC(=O)c2ccc(CN3CCN(C)CC3)cc2)cc1Nc1nccc(-c2cccnc2)n1",
         {"O7", "N13", "N16", "N26", "N34", "N36"}, {"N5", "N24"}},
    };
    for (const Case& k : cases) {
        zt::FragPtr f = withGeometry(k.smiles);
        EXPECT_EQ(labels(f.get(), selected(f.get(), false)), k.acceptors) << k.name;
        EXPECT_EQ(labels(f.get(), selected(f.get(), true)), k.donors) << k.name;
        for (bool donor : {false, true}) {
            fx_AcpDnrCursor* c = donor ? fx_cDonorCursor(f.get()) : fx_cAcceptorCursor(f.get());
            fx_setAcpDnrCursor(f.geom(), c, 6);
            for (const Hit& h : hits(c)) {
                ASSERT_TRUE(h.hasPoint);
                EXPECT_TRUE(std::isfinite(h.point.x) && std::isfinite(h.point.y) && std::isfinite(h.point.z));
                EXPECT_NEAR(h.point.distance(*db_f2ConfNodePoint(f.geom(), h.atom)), 300.0, 1e-6) << k.name;
                EXPECT_TRUE(h.value == 0.0 || h.value == 283.0 || h.value == 300.0);
            }
            fx_killAcpDnrCursor(c);
        }
    }
}

}  // namespace
