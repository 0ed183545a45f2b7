// Lone-pair typing, hydrogen moves between hydrogen and lone-pair positions, and
// the geometry utilities for small fragments, coincident atoms and mapped copies.
#include <gtest/gtest.h>

#include <cmath>

#include "dmHDirections.h"
#include "dmLonePair.h"
#include "hydroTestSupport.h"

namespace {

using namespace hydrotest;

// Formaldehyde in the xy plane: O 0 at the origin, C 1 on +x, H 2 above (+y) and
// H 3 below. The lone pairs of O point to (-1/2, +-sqrt(3)/2, 0).
zt::FragPtr formaldehyde()
{
    const double s = 109.0 * std::sqrt(0.75);
    return zt::makeFrag("O C H H", "0-1:200 1-2 1-3",
                        "0,0,0; 121,0,0; 175.5," + std::to_string(s) + ",0; 175.5," + std::to_string(-s) + ",0");
}

// The unit normal a x b of the hydroxyl oxygen's canonical substituents (C1, H8).
ku_Point hydroxylNormal(const zt::FragPtr& f)
{
    ku_Point a = unitOf(pt(f, 1) - pt(f, 2)), b = unitOf(pt(f, 8) - pt(f, 2));
    return unitOf(a.cross(b));
}

// --- typing ------------------------------------------------------------------------------

TEST(LonePairType, HydroxylCarbonylAndNone)
{
    zt::FragPtr eth = zt::ethanol(true);
    const ku_Point o = pt(eth, 2), n = hydroxylNormal(eth);
    // The third tetrahedral direction lies on the side of a x b, the fourth opposite.
    ku_Point p = o + n * 80.0;
    EXPECT_EQ(dm_identifyLonePair(eth.geom(), eth.atom(2), &p), dm_LonePairTd1);
    p = o - n * 80.0;
    EXPECT_EQ(dm_identifyLonePair(eth.geom(), eth.atom(2), &p), dm_LonePairTd2);

    zt::FragPtr ald = formaldehyde();
    ku_Point anti(-50, 86.6, 0), syn(-50, -86.6, 0);  // across the C=O bond from H3 / on its side
    EXPECT_EQ(dm_identifyLonePair(ald.geom(), ald.atom(0), &anti), dm_LonePairD3h1);
    EXPECT_EQ(dm_identifyLonePair(ald.geom(), ald.atom(0), &syn), dm_LonePairD3h2);

    // A four-bonded carbon, and a td oxygen with a single bond (methoxide), have none.
    EXPECT_EQ(dm_identifyLonePair(eth.geom(), eth.atom(0), &p), dm_LonePairNone);
    zt::FragPtr meo = zt::makeFrag("C O-", "0-1", "0,0,0; 140,0,0");
    EXPECT_EQ(dm_identifyLonePair(meo.geom(), meo.atom(1), &p), dm_LonePairNone);

    // Ties go to the second type: a point on the atom itself.
    ku_Point at = o;
    EXPECT_EQ(dm_identifyLonePair(eth.geom(), eth.atom(2), &at), dm_LonePairTd2);
    ku_Point origin(0, 0, 0);
    EXPECT_EQ(dm_identifyLonePair(ald.geom(), ald.atom(0), &origin), dm_LonePairD3h2);
}

TEST(LonePairType, EtherNumberingFollowsNodeIndexes)
{
    // The same dimethyl ether with its oxygen's bonds listed in either order.
    const std::string xyz = "-120,-80,0; 0,0,0; 120,-80,0";
    zt::FragPtr f1 = zt::makeFrag("C O C", "0-1 1-2", xyz);
    zt::FragPtr f2 = zt::makeFrag("C O C", "1-2 0-1", xyz);
    db_Atom* a = nullptr;
    db_Atom* b = nullptr;
    dm_getCanonicalizedTdAtomsTwoSubstituents(f2.atom(1), a, b);
    EXPECT_EQ(a, f2.atom(0));
    EXPECT_EQ(b, f2.atom(2));
    // a x b for a = C0 (-x side) and b = C2 is +z here.
    for (double z : {-80.0, 80.0}) {
        ku_Point p(0, 30, z);
        EXPECT_EQ(dm_identifyLonePair(f1.geom(), f1.atom(1), &p), dm_identifyLonePair(f2.geom(), f2.atom(1), &p));
        EXPECT_EQ(dm_identifyLonePair(f1.geom(), f1.atom(1), &p), z > 0 ? dm_LonePairTd1 : dm_LonePairTd2);
    }
}

TEST(LonePairType, CanonicalSubstituents)
{
    zt::FragPtr ald = formaldehyde();
    db_Atom* nb = nullptr;
    db_Atom* ref = nullptr;
    dm_getCanonicalizedD3hAtomsOneSubstituent(ald.atom(0), nb, ref);
    EXPECT_EQ(nb, ald.atom(1));
    EXPECT_EQ(ref, ald.atom(3));  // highest index among C's other neighbours
    zt::FragPtr lone = zt::makeFrag("O C", "", "0,0,0; 100,0,0");
    dm_getCanonicalizedD3hAtomsOneSubstituent(lone.atom(0), nb, ref);
    EXPECT_EQ(nb, nullptr);
    EXPECT_EQ(ref, nullptr);

    zt::FragPtr eth = zt::ethanol(true);
    db_Atom* a = nullptr;
    db_Atom* b = nullptr;
    EXPECT_EQ(stopText([&] { dm_getCanonicalizedTdAtomsTwoSubstituents(eth.atom(1), a, b); }),
              "dm: should not be a next dbBond!");
    EXPECT_EQ(stopText([&] { dm_getCanonicalizedTdAtomsTwoSubstituents(eth.atom(3), a, b); }),
              "db_gxFragNode: Null node passed\n");
    EXPECT_EQ(stopText([&] { dm_getCanonicalizedTdAtomsTwoSubstituents(nullptr, a, b); }),
              "db_fAtomBond: nil atom passed");
}

// --- moving hydrogens ------------------------------------------------------------------------

TEST(LonePairShift, HydroxylHydrogenTurnsToAPoint)
{
    zt::FragPtr f = zt::ethanol(true);
    const ku_Point o = pt(f, 2), c1 = pt(f, 1);
    // A lone-pair direction of the oxygen: on the tetrahedral cone about O-C1.
    int nH = 0;
    double dirs[6][3];
    dm_calcHPositions(f.atom(2), f.geom(), nH, dirs, 0);
    ASSERT_EQ(nH, 3);
    const ku_Point lp(dirs[1][0], dirs[1][1], dirs[1][2]);
    ku_Point target = o + lp * 150.0;
    dm_shiftHydrogenToLonePairPosition(f.geom(), f.atom(2), &target);
    EXPECT_NEAR(angleOf(pt(f, 8) - o, lp), 0.0, 1e-6);
    EXPECT_NEAR(dist(f, 2, 8), 96.0, 1e-9);
    EXPECT_EQ(pt(f, 1), c1);

    // Within 5 degrees of the point nothing moves.
    const ku_Point h = pt(f, 8);
    ku_Point near = o + (h - o) * 2.0 + ku_Point(0, 0, 3.0);
    dm_shiftHydrogenToLonePairPosition(f.geom(), f.atom(2), &near);
    EXPECT_EQ(pt(f, 8), h);
}

TEST(LonePairShift, AmineHydrogenGoesToTheFreeDirectionNearerThePoint)
{
    // Dimethylamine: N at the origin, the carbons in the xy plane at the tetrahedral
    // angle, the hydrogen on the +z free direction.
    const double h = kTetra / 2;
    const ku_Point a(std::cos(h), std::sin(h), 0), b(std::cos(h), -std::sin(h), 0);
    const ku_Point n = unitOf(a.cross(b));  // -z
    const ku_Point bis = unitOf(a + b);
    const ku_Point up = -n * std::sqrt(2.0 / 3.0) - bis / std::sqrt(3.0);
    const ku_Point down = n * std::sqrt(2.0 / 3.0) - bis / std::sqrt(3.0);
    zt::FragSpec s;
    s.atoms("N C C H").bonds("0-1 0-2 0-3").point(0, 0, 0);
    for (const ku_Point& p : {a * 147.0, b * 147.0, up * 101.0}) s.point(p.x, p.y, p.z);
    zt::FragPtr f = s.build();
    ku_Point target = down * 200.0;
    dm_shiftHydrogenToLonePairPosition(f.geom(), f.atom(0), &target);
    const ku_Point& ph = pt(f, 3);
    EXPECT_NEAR(ph.x, down.x * 109.0, 1e-9);
    EXPECT_NEAR(ph.y, down.y * 109.0, 1e-9);
    EXPECT_NEAR(ph.z, down.z * 109.0, 1e-9);
}

TEST(LonePairShift, LonePairSwapsWithTheHydrogen)
{
    zt::FragPtr f = zt::ethanol(true);
    const ku_Point o = pt(f, 2), oldH = pt(f, 8) - o;
    // The point takes the hydrogen's own direction; the hydrogen moves to the last
    // free tetrahedral site, keeping its distance.
    ku_Point target = o + oldH * 1.5;
    dm_shiftLonePairToLonePairPosition(f.geom(), f.atom(2), &target);
    EXPECT_NEAR(dist(f, 2, 8), 96.0, 1e-9);
    EXPECT_NEAR(angle(f, 1, 2, 8), kTetra, 1e-9);
    EXPECT_NEAR(angleOf(pt(f, 8) - o, oldH), kTetra, 1e-9);

    // No hydrogen: nothing happens.
    zt::FragPtr ether = zt::makeFrag("C O C", "0-1 1-2", "-120,-80,0; 0,0,0; 120,-80,0");
    ku_Point p(0, 50, 50);
    dm_shiftLonePairToLonePairPosition(ether.geom(), ether.atom(1), &p);
    EXPECT_EQ(pt(ether, 1), ku_Point(0, 0, 0));
}

TEST(LonePairShift, HydrogenToALonePairType)
{
    zt::FragPtr f = zt::ethanol(true);
    const ku_Point o = pt(f, 2), n = hydroxylNormal(f);
    dm_shiftHydrogenToLonePairType(f.geom(), f.atom(2), dm_LonePairTd1);
    EXPECT_NEAR(dist(f, 2, 8), 96.0, 1e-9);
    EXPECT_GT((pt(f, 8) - o).dot(n), 0.0);  // on the side of a x b, as type 0 is

    zt::FragPtr meo = zt::makeFrag("C O-", "0-1", "0,0,0; 140,0,0");
    EXPECT_EQ(stopText([&] { dm_shiftHydrogenToLonePairType(meo.geom(), meo.atom(1), dm_LonePairTd1); }),
              "dm: bad lp type!");
    EXPECT_EQ(stopText([&] { dm_shiftHydrogenToLonePairType(meo.geom(), meo.atom(1), dm_LonePairNone); }), "");
}

// --- geometry utilities -------------------------------------------------------------------------

TEST(SmallGeom, CoincidentAtoms)
{
    zt::FragPtr f = zt::makeFrag("C C C", "", "0,0,0; 50,0,0; 50,0,0.5");
    db_Atom* a = nullptr;
    db_Atom* b = nullptr;
    EXPECT_EQ(dm_tGeomHasCoincidentAtoms(f.geom(), 0.0, a, b), 0);
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(dm_tGeomHasCoincidentAtoms(f.geom(), 0.5, a, b), 0);  // exactly at the tolerance
    EXPECT_EQ(dm_tGeomHasCoincidentAtoms(f.geom(), 0.6, a, b), 1);
    EXPECT_EQ(a, f.atom(1));
    EXPECT_EQ(b, f.atom(2));
}

TEST(SmallGeom, EmbedOneTwoAndThreeAtoms)
{
    zt::FragPtr one = zt::makeFrag("C", "", "5,5,5");
    EXPECT_EQ(dm_embedSmallDBGeom(one.geom()), 1);
    EXPECT_EQ(pt(one, 0), ku_Point(0, 0, 0));

    zt::FragPtr two = zt::makeFrag("C O", "1-0", "5,5,5; 9,9,9");
    EXPECT_EQ(dm_embedSmallDBGeom(two.geom()), 1);
    EXPECT_EQ(pt(two, 1), ku_Point(0, 0, 0));  // the bond's first atom
    EXPECT_EQ(pt(two, 0), ku_Point(dm_getIdealBondLength(two.atom(1), two.atom(0)), 0, 0));

    // Chain 0-1, 1-2: x = O2 (far atom of the second bond), y = C1, z = C0.
    zt::FragPtr three = zt::makeFrag("C C O", "0-1 1-2", "5,5,5; 9,9,9; 1,2,3");
    EXPECT_EQ(dm_embedSmallDBGeom(three.geom()), 1);
    EXPECT_EQ(pt(three, 2), ku_Point(0, 0, 0));
    EXPECT_EQ(pt(three, 1), ku_Point(dm_getIdealBondLength(three.atom(2), three.atom(1)), 0, 0));
    EXPECT_NEAR(dist(three, 1, 0), dm_getIdealBondLength(three.atom(1), three.atom(0)), 1e-9);
    EXPECT_NEAR(angle(three, 2, 1, 0), dm_getIdealBondAngle(three.atom(1)), 1e-9);
    EXPECT_GE(pt(three, 0).y, 0.0);
    EXPECT_EQ(pt(three, 0).z, 0.0);

    zt::FragPtr four = zt::makeFrag("C C C C", "0-1 1-2 2-3", "1,1,1; 2,2,2; 3,3,3; 4,4,4");
    EXPECT_EQ(dm_embedSmallDBGeom(four.geom()), 0);
    EXPECT_EQ(pt(four, 0), ku_Point(1, 1, 1));
    EXPECT_EQ(stopText([] { dm_embedSmallDBGeom(nullptr); }), "dm_embedSmallDBGeom: nil dbGeom passed!");
}

TEST(SmallGeom, CopyMappedCoordinates)
{
    zt::FragPtr src = zt::ethanol(true);
    zt::FragPtr dst = zt::ethanol(true);
    for (int i = 0; i < 9; ++i) pt(dst, i) = ku_Point(1000.0 + 10 * i, 0, 0);
    // Heavy atoms map onto themselves except C0; hydrogens are not mapped.
    ku_VecT<int> map;
    for (int i = 0; i < 9; ++i) map.append(i >= 1 && i <= 2 ? i : -1);
    dm_copyMappedGeomCoords(src.geom(), dst.geom(), &map, nullptr);
    EXPECT_EQ(pt(dst, 0), ku_Point(1000, 0, 0));
    EXPECT_EQ(pt(dst, 1), pt(src, 1));
    EXPECT_EQ(pt(dst, 2), pt(src, 2));
    EXPECT_EQ(pt(dst, 8), ku_Point(1080, 0, 0));  // no hydrogen map: no hydrogen moves

    // With a hydrogen map: the oxygen's hydrogen is re-placed.
    ku_VecT<int> hmap;
    for (int i = 0; i < 9; ++i) hmap.append(i == 2 ? 0 : -1);
    dm_copyMappedGeomCoords(src.geom(), dst.geom(), &map, &hmap);
    EXPECT_NEAR(dist(dst, 2, 8), xhLength(8), 1e-9);
    EXPECT_EQ(pt(dst, 6), ku_Point(1060, 0, 0));

    ku_VecT<int> shortMap;
    shortMap.append(0);
    EXPECT_EQ(stopText([&] { dm_copyMappedGeomCoords(src.geom(), dst.geom(), &shortMap, nullptr); }),
              "bounds violation");
}

}  // namespace
