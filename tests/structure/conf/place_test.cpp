// Conformation placement, comparison and superposition.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "../topol/graphTestSupport.h"
#include "dmconf.h"
#include "env.h"
#include "fixture.h"
#include "settings.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

using graphtest::stopText;

// A new geometry (or layout) of the fragment, last in its list, with these points.
db_Conf* addConf(db_Frag* frag, const std::vector<ku_Point>& points, bool flat = false)
{
    db_Conf* last = nullptr;
    // With no conformation on the fragment yet, the loop leaves last null, and that null is what
    // goes to the create call for a first one.
    for (db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c)) last = c;
    db_Conf* conf = flat ? static_cast<db_Conf*>(du_caFragFlat(frag, last)) : du_caFragGeom(frag, last);
    // The caller must give no more points than the fragment has nodes, since the index is not
    // checked here; with fewer points the remaining nodes keep the coordinates they were created
    // with.
    for (size_t i = 0; i < points.size(); ++i) *conf->point(static_cast<int>(i)) = points[i];
    return conf;
}

// The points are copied by value, so a snapshot taken before a call still holds the old
// coordinates after the conformation has been moved.
std::vector<ku_Point> pointsOf(const db_Conf* conf)
{
    std::vector<ku_Point> out;
    for (int i = 0; i < conf->pointsSize(); ++i) out.push_back(*conf->point(i));
    return out;
}

// A tolerance of 0.0 accepts only exactly equal values. Tests use that to prove a point was not
// touched at all, where the default would let a tiny shift pass.
void expectPointNear(const ku_Point& p, double x, double y, double z, double tol = 1e-9)
{
    EXPECT_NEAR(p.x, x, tol);
    EXPECT_NEAR(p.y, y, tol);
    EXPECT_NEAR(p.z, z, tol);
}

void expectSamePoints(const db_Conf* a, const db_Conf* b, double tol = 1e-9)
{
    // The assertion leaves only this helper on a mismatch, which keeps the loop from indexing past
    // the shorter conformation; the calling test goes on.
    ASSERT_EQ(a->pointsSize(), b->pointsSize());
    for (int i = 0; i < a->pointsSize(); ++i) expectPointNear(*a->point(i), b->point(i)->x, b->point(i)->y, b->point(i)->z, tol);
}

// Rotation by `angle` about the unit axis (ux, uy, uz) followed by a shift.
void rotateAndShift(db_Conf* conf, double angle, double ux, double uy, double uz, const ku_Point& shift)
{
    // This is the axis-angle rotation matrix, and it is a rotation only if the axis has length 1;
    // another length would distort the shape. An angle of 0 gives c = 1, s = 0 and t = 0, hence
    // the identity, so callers pass 0 for a pure shift.
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double r[3][3] = {{t * ux * ux + c, t * ux * uy - s * uz, t * ux * uz + s * uy},
                            {t * ux * uy + s * uz, t * uy * uy + c, t * uy * uz - s * ux},
                            {t * ux * uz - s * uy, t * uy * uz + s * ux, t * uz * uz + c}};
    for (int i = 0; i < conf->pointsSize(); ++i) {
        ku_Point* p = conf->point(i);
        // The old point is copied first because p->x is overwritten before the y and z rows still
        // need the old x.
        const ku_Point q = *p;
        p->x = r[0][0] * q.x + r[0][1] * q.y + r[0][2] * q.z + shift.x;
        p->y = r[1][0] * q.x + r[1][1] * q.y + r[1][2] * q.z + shift.y;
        p->z = r[2][0] * q.x + r[2][1] * q.y + r[2][2] * q.z + shift.z;
    }
}

// --- centring ---------------------------------------------------------------------------------

TEST(ConfCentre, ToleranceDecidesWhetherAnythingMoves)
{
    // Centroid (0.05, -0.1, 0): within 0.1, nothing moves and no centre is recorded.
    zt::FragPtr near = zt::makeFrag("C C", "0-1", "1.05,-0.1,0; -0.95,-0.1,0");
    // The y centroid lies exactly on the limit, so equality counts as within. The centroid is
    // about 0.112 from the origin, more than 0.1, so the tolerance must be applied to each
    // coordinate and not to the distance.
    dm_translateConfToOrigin(near.geom(), 0.1);
    expectPointNear(*near.geom()->point(0), 1.05, -0.1, 0.0, 0.0);
    expectPointNear(*near.geom()->point(1), -0.95, -0.1, 0.0, 0.0);
    // The centroid x is 0.05, so a 0 here shows that the centre was left alone and not overwritten
    // with a small value.
    EXPECT_EQ(near.geom()->centerX(), 0.0);

    // Centroid (0.2, 0, 0): every node moves by (-0.2, 0, 0) and the centre is kept.
    zt::FragPtr far = zt::makeFrag("C C O", "0-1 1-2", "1.2,0,0; -0.8,0,0; 0.2,0,0");
    // The x sum is 1.2 - 0.8 + 0.2 = 0.6 over three nodes, which gives 0.2. One coordinate beyond
    // the limit is enough to move the conformation.
    dm_translateConfToOrigin(far.geom(), 0.1);
    expectPointNear(*far.geom()->point(0), 1.0, 0.0, 0.0);
    expectPointNear(*far.geom()->point(1), -1.0, 0.0, 0.0);
    expectPointNear(*far.geom()->point(2), 0.0, 0.0, 0.0);
    EXPECT_NEAR(far.geom()->centerX(), 0.2, 1e-12);
    EXPECT_EQ(far.geom()->centerY(), 0.0);
    EXPECT_EQ(far.geom()->centerZ(), 0.0);
}

TEST(ConfCentre, SwitchesTurnOffOnlyTheToleranceForm)
{
    const char* coords = "110,20,30; 90,20,30";  // centroid (100, 20, 30)
    {
        // Each switch gets its own block, so its scope object is destroyed before the next switch
        // is tried and the cases do not mix.
        zt::ScopedSetting noCenter("view.noCenter", true);
        zt::FragPtr f = zt::makeFrag("C C", "0-1", coords);
        dm_translateConfToOrigin(f.geom(), 0.1);
        expectPointNear(*f.geom()->point(0), 110, 20, 30, 0.0);
        // The form without a tolerance ignores the switch: 110 - 100 = 10 in x, and y and z go to
        // 0.
        dm_translateConfToOrigin(f.geom());
        expectPointNear(*f.geom()->point(0), 10, 0, 0);
        // The epsilon check comes ahead of the switch, so a zero tolerance stops even while
        // centring is turned off.
        EXPECT_EQ(stopText([&] { dm_translateConfToOrigin(f.geom(), 0.0); }),
                  "dm_translateConfToOrigin: bad epsilon value!!\n");
    }
    // What counts is that the variable has some text, not what it says: "no" turns centring off
    // just as "1" does.
    for (const char* value : {"1", "no"}) {
        zt::ScopedEnv env("ZYM_DEBUG_NO_CENTER_CONF", value);
        zt::FragPtr f = zt::makeFrag("C C", "0-1", coords);
        dm_translateConfToOrigin(f.geom(), 0.1);
        expectPointNear(*f.geom()->point(0), 110, 20, 30, 0.0);
        EXPECT_EQ(stopText([&] { dm_translateConfToOrigin(f.geom(), -1.0); }),
                  "dm_translateConfToOrigin: bad epsilon value!!\n");
        dm_translateConfToOrigin(f.geom());
        expectPointNear(*f.geom()->point(0), 10, 0, 0);
    }
    {
        // An empty text does not switch centring off.
        zt::ScopedEnv env("ZYM_DEBUG_NO_CENTER_CONF", "");
        zt::FragPtr f = zt::makeFrag("C C", "0-1", coords);
        dm_translateConfToOrigin(f.geom(), 0.1);
        expectPointNear(*f.geom()->point(0), 10, 0, 0);
        EXPECT_NEAR(f.geom()->centerZ(), 30.0, 1e-12);
    }
}

TEST(ConfCentre, LayoutKeepsItsZ)
{
    zt::FragPtr f = zt::makeFrag("C C");
    // The centroid is (100, 30, 4). The first node goes to 110 - 100 = 10 and 20 - 30 = -10, while
    // z stays at 4.
    db_Conf* flat = addConf(f.get(), {ku_Point(110, 20, 4), ku_Point(90, 40, 4)}, true);
    dm_translateConfToOrigin(flat);
    expectPointNear(*flat->point(0), 10, -10, 4);
    expectPointNear(*flat->point(1), -10, 10, 4);
    EXPECT_NEAR(flat->centerZ(), 4.0, 1e-12);  // recorded, not applied

    // The tolerance form takes the layout's z centroid as 0: x and y decide alone.
    flat = addConf(f.get(), {ku_Point(0.05, 0, 50), ku_Point(-0.05, 0, 50)}, true);
    // The x centroid is 0 and z is 50, so a z that took part in the decision would force a move
    // here.
    dm_translateConfToOrigin(flat, 0.1);
    expectPointNear(*flat->point(0), 0.05, 0, 50, 0.0);
    // The x centroid is 15, so the first node goes to 10 - 15 = -5. The recorded z centre is 0 in
    // this form, unlike the 4 that the form without a tolerance recorded above.
    flat = addConf(f.get(), {ku_Point(10, 0, 50), ku_Point(20, 0, 50)}, true);
    dm_translateConfToOrigin(flat, 0.1);
    expectPointNear(*flat->point(0), -5, 0, 50);
    EXPECT_EQ(flat->centerZ(), 0.0);
}

TEST(ConfCentre, Stops)
{
    // Stop texts are compared in full, and the null text of the two forms differs by a final
    // newline. A change to either message has to be matched here.
    EXPECT_EQ(stopText([] { dm_translateConfToOrigin(nullptr); }), "dm_translateConfToOrigin: nil conf passed!");
    EXPECT_EQ(stopText([] { dm_translateConfToOrigin(nullptr, 0.1); }), "dm_translateConfToOrigin: nil conf passed!\n");
    zt::FragPtr empty(db_cFrag());
    // A geometry on a fragment without nodes has no points, so there is no count to divide a
    // centroid by; both forms must stop before that.
    db_Geom* g = du_caFragGeom(empty.get(), nullptr);
    EXPECT_EQ(stopText([&] { dm_translateConfToOrigin(g); }), "dm_translateConfToOrigin: frag has no nodes!");
    EXPECT_EQ(stopText([&] { dm_translateConfToOrigin(g, 0.1); }), "dm_translateConfToOrigin: frag has no nodes!");
}

TEST(ConfCentre, QueryPointFormsWithoutQueryPoints)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "110,20,30; 90,20,30");
    // The values 7, 8 and 9 are marks: they must survive the calls below, because the outputs are
    // not written when there are no query points to average.
    double x = 7, y = 8, z = 9;
    dm_translateConfQPointsToOrigin(f.geom());
    dm_translateConfQPointsToOrigin(f.geom(), x, y, z);
    dm_translateConfQPointsToOrigin(f.geom(), 0.1);
    dm_translateConfQPointsToOrigin(f.geom(), 0.1, x, y, z);
    expectPointNear(*f.geom()->point(0), 110, 20, 30, 0.0);
    EXPECT_EQ(x, 7);
    EXPECT_EQ(y, 8);
    EXPECT_EQ(z, 9);
    EXPECT_EQ(f.geom()->centerX(), 0.0);

    // A bad epsilon stops the call even though this fragment has no query points and the call
    // would otherwise do nothing.
    EXPECT_EQ(stopText([&] { dm_translateConfQPointsToOrigin(f.geom(), 0.0); }),
              "dm_translateConfQPointsToOrigin: bad epsilon value!!\n");
    EXPECT_EQ(stopText([] { dm_translateConfQPointsToOrigin(nullptr); }),
              "dm_translateConfQPointsToOrigin: nil conf passed!");
    zt::FragPtr empty(db_cFrag());
    db_Geom* g = du_caFragGeom(empty.get(), nullptr);
    EXPECT_EQ(stopText([&] { dm_translateConfQPointsToOrigin(g); }), "dm_translateConfQPointsToOrigin: frag has no nodes!");
}

// --- random placement ---------------------------------------------------------------------------

TEST(ConfRandom, SeededAndInRange)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* g = f.geom();
    dm_randomizeConf(g, 17, -50.0, 150.0);
    const std::vector<ku_Point> first = pointsOf(g);
    for (const ku_Point& p : first)
        for (double c : {p.x, p.y, p.z}) {
            // The range is half open: the lower bound may occur, the upper one may not.
            EXPECT_GE(c, -50.0);
            EXPECT_LT(c, 150.0);
        }
    // One random value reused for the whole node would pass the range checks, so x and y of the
    // first node are compared.
    EXPECT_NE(first[0].x, first[0].y);
    // This run starts from the already randomised points and must reproduce them exactly. The
    // result therefore depends on the seed and the range, not on the coordinates found beforehand.
    dm_randomizeConf(g, 17, -50.0, 150.0);
    for (size_t i = 0; i < first.size(); ++i) expectPointNear(*g->point(static_cast<int>(i)), first[i].x, first[i].y, first[i].z, 0.0);

    // The perturbation stays within the amount of every coordinate.
    dm_perturbConf(g, 3, 2.0);
    // The upper bounds below would also hold if nothing had happened, so this flag requires at
    // least one x to have changed.
    bool moved = false;
    for (size_t i = 0; i < first.size(); ++i) {
        const ku_Point& p = *g->point(static_cast<int>(i));
        EXPECT_LE(std::fabs(p.x - first[i].x), 2.0);
        EXPECT_LE(std::fabs(p.y - first[i].y), 2.0);
        EXPECT_LE(std::fabs(p.z - first[i].z), 2.0);
        moved = moved || p.x != first[i].x;
    }
    EXPECT_TRUE(moved);

    // A layout gets the same x and y from the same seed, and keeps its z.
    db_Conf* flat = addConf(f.get(), std::vector<ku_Point>(9, ku_Point(0, 0, 0)), true);
    // Matching x and y over the nine nodes need the random sequence to stay in step between a
    // geometry and a layout, although the layout keeps its z of 0.
    dm_randomizeConf(flat, 17, -50.0, 150.0);
    for (size_t i = 0; i < first.size(); ++i) expectPointNear(*flat->point(static_cast<int>(i)), first[i].x, first[i].y, 0.0, 0.0);

    EXPECT_EQ(stopText([] { dm_randomizeConf(nullptr, 1, 0, 1); }), "dm_randomizeConf: nil conf passed!");
    EXPECT_EQ(stopText([] { dm_perturbConf(nullptr, 1, 1); }), "dm_randomizeConf: nil conf passed!");
}

// --- tests and counts -----------------------------------------------------------------------------

TEST(ConfTests, AnyPointsEqual)
{
    zt::FragPtr f = zt::makeFrag("C C C", "0-1 1-2", "0,0,0; 100,0,0; 100.5,0,0");
    EXPECT_EQ(dm_tAnyConfPointsEqual(f.geom(), 0.0), 0);
    // The closest pair is nodes 1 and 2, which are 0.5 apart. A tolerance of 0.4 misses them and
    // 0.5 finds them, so the limit itself counts as equal.
    EXPECT_EQ(dm_tAnyConfPointsEqual(f.geom(), 0.4), 0);
    EXPECT_EQ(dm_tAnyConfPointsEqual(f.geom(), 0.5), 1);
    *f.geom()->point(2) = ku_Point(0, 0, 0);
    EXPECT_EQ(dm_tAnyConfPointsEqual(f.geom(), 0.0), 1);  // nodes 0 and 2, not neighbours in order
    EXPECT_EQ(stopText([] { dm_tAnyConfPointsEqual(nullptr, 0.1); }), "dm_tAnyConfPointsEqual: nil conf passed!");
}

TEST(ConfTests, CountAttachedElemType)
{
    // The counts below fix the node order: 0 is the carbon with three hydrogens, 1 the carbon
    // bonded to the oxygen, 2 the oxygen, and 8 a hydrogen. An element that is not attached gives
    // 0, not a stop.
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(dm_countAttachedElemType(f.atom(0), db_ElemH), 3);
    EXPECT_EQ(dm_countAttachedElemType(f.atom(1), db_ElemH), 2);
    EXPECT_EQ(dm_countAttachedElemType(f.atom(1), db_ElemO), 1);
    EXPECT_EQ(dm_countAttachedElemType(f.atom(2), db_ElemC), 1);
    EXPECT_EQ(dm_countAttachedElemType(f.atom(8), db_ElemN), 0);
    EXPECT_EQ(stopText([] { dm_countAttachedElemType(nullptr, db_ElemH); }), "dm_countAttachedElemType: nil atom passed!");
    // The dummy element is treated as a missing argument and stops, unlike a real element with no
    // match.
    EXPECT_EQ(stopText([&] { dm_countAttachedElemType(f.atom(0), db_ElemDummy); }),
              "dm_countAttachedElemType: nil elemType passed!");
}

// --- orientation -----------------------------------------------------------------------------------

TEST(ConfOrient, ByThreeAtoms)
{
    zt::FragPtr f = zt::ethanol(true);
    // The axis has length 1, as 0.36 + 0.64 = 1. Starting from a tilted and shifted pose means the
    // positions checked below can come only from the orientation.
    rotateAndShift(f.geom(), 1.1, 0.6, 0.0, 0.8, ku_Point(30, -40, 50));
    // These marks show that orienting leaves the recorded centre alone; the last two checks of the
    // test read them back.
    f.geom()->setCenter(1, 2, 3);
    // The copy must be made before the orientation, since it is the reference for the check that
    // the shape was kept.
    db_Geom* copy = du_caFragGeom(f.geom(), f.geom());
    // a1 = O, a2 = C1 (origin), a3 = C0 (positive x axis).
    dm_orientConf(f.geom(), f.atom(2), f.atom(1), f.atom(0));
    expectPointNear(*f.geom()->point(1), 0, 0, 0);
    const ku_Point c0 = *f.geom()->point(0);
    // The distance from C1 to C0 survives as the x coordinate, and y and z vanish because a3
    // defines the axis.
    EXPECT_NEAR(c0.x, 154.0, 1e-6);
    EXPECT_NEAR(c0.y, 0.0, 1e-9);
    EXPECT_NEAR(c0.z, 0.0, 1e-9);
    // The oxygen fixes the remaining turn about the x axis: it ends in the xy plane on the side
    // where y is not negative.
    EXPECT_GE(f.geom()->point(2)->y, 0.0);
    EXPECT_NEAR(f.geom()->point(2)->z, 0.0, 1e-9);
    EXPECT_NEAR(dm_computeDBConfRMSCoord(f.geom(), copy), 0.0, 1e-9);  // a rigid motion
    EXPECT_EQ(f.geom()->centerX(), 1.0);
    EXPECT_EQ(f.geom()->centerZ(), 3.0);
}

TEST(ConfOrient, AboutTheGraphCentre)
{
    // Propane: centre C1 with neighbours C0 (first) and C2 (last).
    zt::FragPtr propane = zt::makeFrag("C C C", "0-1 1-2", "10,10,10; 10,110,10; 110,150,10");
    dm_orientConf(propane.geom());
    expectPointNear(*propane.geom()->point(1), 0, 0, 0);
    // The last neighbour takes the positive x axis and the first one the xy plane, the parts that
    // a3 and a1 play in the three-atom form.
    EXPECT_GT(propane.geom()->point(2)->x, 0.0);
    EXPECT_NEAR(propane.geom()->point(2)->y, 0.0, 1e-9);
    EXPECT_NEAR(propane.geom()->point(0)->z, 0.0, 1e-9);

    // A centre with one neighbour only: the conformation is centred instead.
    zt::FragPtr ethane = zt::makeFrag("C C", "0-1", "10,20,30; 110,20,30");
    dm_orientConf(ethane.geom());
    // The x centroid is (10 + 110) / 2 = 60, so the first node lands at -50. This path records the
    // centre, which the three-atom form does not.
    expectPointNear(*ethane.geom()->point(0), -50, 0, 0);
    EXPECT_EQ(ethane.geom()->centerX(), 60.0);
}

// --- centroids ---------------------------------------------------------------------------------------

TEST(ConfCentroid, NodesAndAtoms)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    // The marker is a node but not an atom, so it separates the two centroids.
    db_Marker* marker = du_addMarker(f.get(), 6);
    *db_f2ConfNodePoint(f.geom(), marker) = ku_Point(200, 30, 0);
    double x, y, z;
    dm_computeConfNodeCentroid(f.geom(), x, y, z);
    // Three nodes count here: x is (0 + 100 + 200) / 3 = 100 and y is 30 / 3 = 10. The atom form
    // below drops the marker and gives 50 and 0.
    EXPECT_NEAR(x, 100.0, 1e-12);
    EXPECT_NEAR(y, 10.0, 1e-12);
    dm_computeConfAtomCentroid(f.geom(), x, y, z);
    EXPECT_NEAR(x, 50.0, 1e-12);
    EXPECT_EQ(y, 0.0);

    zt::FragPtr markersOnly(db_cFrag());
    du_addMarker(markersOnly.get(), 6);
    // This fragment has a node but no atom, so it passes a test for nodes and must still stop in
    // the atom form.
    db_Geom* g = du_caFragGeom(markersOnly.get(), nullptr);
    EXPECT_EQ(stopText([&] { dm_computeConfAtomCentroid(g, x, y, z); }), "dm_computeConfAtomCentroid: conf has no atoms!");
    zt::FragPtr empty(db_cFrag());
    db_Geom* e = du_caFragGeom(empty.get(), nullptr);
    EXPECT_EQ(stopText([&] { dm_computeConfNodeCentroid(e, x, y, z); }), "dm_computeConfNodeCentroid: conf has no nodes!");
    EXPECT_EQ(stopText([&] { dm_computeConfNodeCentroid(nullptr, x, y, z); }), "dm_computeConfNodeCentroid: nil conf passed!");
    // A geometry constructed on its own belongs to no fragment, which is the only way these tests
    // reach the owner check.
    db_Geom orphan;
    EXPECT_EQ(stopText([&] { dm_computeConfAtomCentroid(&orphan, x, y, z); }),
              "dm_computeConfAtomCentroid: nil owning frag passed!");
}

// --- comparison --------------------------------------------------------------------------------------

TEST(ConfRms, RigidCopiesCompareAsZero)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* g = f.geom();
    db_Geom* moved = du_caFragGeom(g, g);
    rotateAndShift(moved, 2.3, 0.0, 0.6, 0.8, ku_Point(500, -300, 70));
    EXPECT_NEAR(dm_computeDBConfRMSCoord(g, moved), 0.0, 1e-9);
    EXPECT_NEAR(dm_computeDBConfRMSCoord(g, moved, 1), 0.0, 1e-9);

    // The first argument supplies the points and the second the place in the list, so this is a
    // copy of g and not of the rotated geometry.
    db_Geom* shifted = du_caFragGeom(g, moved);
    rotateAndShift(shifted, 0.0, 0.0, 0.0, 1.0, ku_Point(500, -300, 70));
    // The distance form does not superpose. It compares how far each node has moved, and a pure
    // shift moves every node equally, so the differences cancel.
    EXPECT_NEAR(dm_computeDBConfRMSDistance(g, shifted), 0.0, 1e-9);
    EXPECT_NEAR(dm_computeDBConfRMSDistance(g, shifted, 0), 0.0, 1e-9);
    EXPECT_GT(dm_computeDBConfRMSDistance(g, moved), 1.0);  // rotation changes displacement lengths
}

TEST(ConfRms, HandCheckedValues)
{
    // Distances 100 and 110: after the best fit each end is 5 off, RMS 5. The
    // displacements are 0 and 10: (d_i - d_j)^2 is 100 for two of the four pairs,
    // RMS sqrt(50).
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    db_Conf* b = addConf(f.get(), {ku_Point(0, 0, 0), ku_Point(110, 0, 0)});
    // Once centred, the ends lie 50 and 55 from the middle, which is the 5 that remains at each
    // end.
    EXPECT_NEAR(dm_computeDBConfRMSCoord(f.geom(), b), 5.0, 1e-9);
    EXPECT_NEAR(dm_computeDBConfRMSDistance(f.geom(), b), std::sqrt(50.0), 1e-9);

    ku_VecT<db_Atom*> list;
    list.append(f.atom(0));
    list.append(f.atom(1));
    // The list form pairs atoms by their position in the two lists. Both conformations belong to
    // one fragment, so the same list serves for both.
    EXPECT_NEAR(dm_computeDBConfRMSCoord(2, f.geom(), list, b, list), 5.0, 1e-9);
    // Only the first entry of each list is used here, and a single pair can always be laid on top
    // of each other, so the result is 0.
    EXPECT_NEAR(dm_computeDBConfRMSCoord(1, f.geom(), list, b, list), 0.0, 1e-12);
}

TEST(ConfRms, HeavyOnlySkipsHydrogens)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* g = f.geom();
    db_Geom* copy = du_caFragGeom(g, g);
    copy->point(8)->x += 40.0;  // the hydroxyl hydrogen only
    EXPECT_GT(dm_computeDBConfRMSCoord(g, copy, 0), 1.0);
    EXPECT_NEAR(dm_computeDBConfRMSCoord(g, copy, 1), 0.0, 1e-9);
    EXPECT_NEAR(dm_computeDBConfRMSDistance(g, copy), 0.0, 1e-9);  // heavy atoms by default
    EXPECT_GT(dm_computeDBConfRMSDistance(g, copy, 0), 1.0);

    // Only hydrogens: nothing is compared.
    zt::FragPtr h2 = zt::makeFrag("H H", "0-1", "0,0,0; 74,0,0");
    db_Conf* other = addConf(h2.get(), {ku_Point(0, 0, 0), ku_Point(90, 0, 0)});
    // The lengths 74 and 90 differ, yet the result is exactly 0 because no heavy atom is left. A
    // caller cannot tell this 0 from a perfect match.
    EXPECT_EQ(dm_computeDBConfRMSCoord(h2.geom(), other, 1), 0.0);
    EXPECT_EQ(dm_computeDBConfRMSDistance(h2.geom(), other, 1), 0.0);
}

TEST(ConfRms, Stops)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    zt::FragPtr g = zt::makeFrag("C", "", "0,0,0");
    zt::FragPtr empty(db_cFrag());
    // Both geometries belong to the same empty fragment, so they pass the comparability check and
    // reach the one for missing nodes.
    db_Geom* e1 = du_caFragGeom(empty.get(), nullptr);
    db_Geom* e2 = du_caFragGeom(empty.get(), e1);
    db_Geom orphan;
    const std::string coord = "dm_computeDBConfRMSCoord: ";
    const std::string dist = "dm_computeDBConfRMSDistance: ";
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(nullptr, f.geom()); }), coord + "nil dbConf1 passed!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(f.geom(), nullptr); }), coord + "nil dbConf2 passed!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(&orphan, f.geom()); }), coord + "nil dbFrag1 found!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(f.geom(), &orphan); }), coord + "nil dbFrag2 found!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(f.geom(), g.geom()); }), coord + "dbFrags not comparable!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(e1, e2); }), coord + "dbFrag has no nodes!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSDistance(f.geom(), g.geom()); }), dist + "dbFrags not comparable!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSDistance(e1, e2); }), dist + "dbFrag has no nodes!");

    // This list has the right size for two atoms but a null second entry; the list named one is
    // too short for two.
    ku_VecT<db_Atom*> two;
    two.append(f.atom(0));
    two.append(nullptr);
    ku_VecT<db_Atom*> one;
    one.append(f.atom(0));
    db_Geom* c = f.geom();
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(1, nullptr, one, c, one); }), "dm: nil dbConf1 passed!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(1, c, one, nullptr, one); }), "dm: nil dbConf2 passed!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(0, c, one, c, one); }), "dm: bad value for nAtoms");
    // The sizes of both lists are checked before their entries: the null in two is not reported
    // while the other list is too short. With two on both sides the null of the first list is
    // named.
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(2, c, one, c, two); }), "dm: bad size for dbAtomList1");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(2, c, two, c, one); }), "dm: bad size for dbAtomList2");
    EXPECT_EQ(stopText([&] { dm_computeDBConfRMSCoord(2, c, two, c, two); }), "dm: nil dbAtom1 found!");
}

// The lines without their values ("Geoms i, j : RMS what").
std::vector<std::string> linePrefixes(const std::string& text)
{
    std::vector<std::string> out;
    size_t from = 0;
    while (from < text.size()) {
        size_t nl = text.find('\n', from);
        // A last line without a newline ends at the end of the text. The next start then lies
        // beyond it and ends the loop, and a final newline adds no empty entry.
        if (nl == std::string::npos) nl = text.size();
        const std::string line = text.substr(from, nl - from);
        // A line without " = " is kept whole, because find then returns npos and substr takes
        // everything.
        out.push_back(line.substr(0, line.find(" = ")));
        from = nl + 1;
    }
    return out;
}

TEST(ConfRms, PrintsEveryPair)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    addConf(f.get(), {ku_Point(0, 0, 0), ku_Point(110, 0, 0)});
    ko_stderr->captureBegin();
    dm_printFragGeomRMSDiffs(f.get(), 1, 1);
    // The values are those worked out for the same two conformations above: 5, and sqrt(50)
    // printed with six significant digits.
    EXPECT_EQ(ko_stderr->captureEnd(), "Geoms 0, 1 : RMS coord = 5\nGeoms 0, 1 : RMS distance = 7.07107\n");

    // Every later conformation, layouts included, in list order.
    addConf(f.get(), {ku_Point(0, 0, 0), ku_Point(120, 0, 0)}, true);
    ko_stderr->captureBegin();
    dm_printFragGeomRMSDiffs(f.get(), 1, 1);
    // Three conformations give the pairs 0-1, 0-2 and 1-2, each with its coordinate line ahead of
    // its distance line.
    EXPECT_EQ(linePrefixes(ko_stderr->captureEnd()),
              (std::vector<std::string>{"Geoms 0, 1 : RMS coord", "Geoms 0, 1 : RMS distance", "Geoms 0, 2 : RMS coord",
                                        "Geoms 0, 2 : RMS distance", "Geoms 1, 2 : RMS coord", "Geoms 1, 2 : RMS distance"}));
    ko_stderr->captureBegin();
    dm_printFragGeomRMSDiffs(f.get(), 0, 1);
    // For the lengths 100 and 120 the displacements are 0 and 20, so two of four pairs give 400
    // and the result is sqrt(200) = 14.1421. For 110 and 120 it is sqrt(50) again.
    EXPECT_EQ(ko_stderr->captureEnd(),
              "Geoms 0, 1 : RMS distance = 7.07107\nGeoms 0, 2 : RMS distance = 14.1421\nGeoms 1, 2 : RMS distance = 7.07107\n");
    EXPECT_EQ(stopText([] { dm_printFragGeomRMSDiffs(nullptr, 1, 1); }), "dm_printFragGeomRMSDiffs: nil dbFrag passed!");
    EXPECT_EQ(stopText([&] { dm_printFragGeomRMSDiffs(f.get(), 0, 0); }),
              "dm_printFragGeomRMSDiffs: coordFlag && distFlag both false!");
}

// --- superposition ----------------------------------------------------------------------------------

TEST(ConfFit, AllGeomsOntoTheReference)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* ref = f.geom();
    // Both copies are made before any rotation, so the three geometries share one shape and a fit
    // can bring them into exact agreement.
    db_Geom* a = du_caFragGeom(ref, ref);
    db_Geom* b = du_caFragGeom(ref, a);
    rotateAndShift(a, 1.0, 1.0, 0.0, 0.0, ku_Point(10, 20, 30));
    rotateAndShift(b, -2.0, 0.0, 0.0, 1.0, ku_Point(-300, 0, 0));
    const std::vector<ku_Point> before = pointsOf(ref);
    dm_fitAllGeoms(ref, f.get());
    expectSamePoints(a, ref, 1e-8);
    expectSamePoints(b, ref, 1e-8);
    // The reference must stay exactly where it was; a fit that moved everything to a common place
    // would pass the two checks above and fail here.
    for (size_t i = 0; i < before.size(); ++i) expectPointNear(*ref->point(static_cast<int>(i)), before[i].x, before[i].y, before[i].z, 0.0);

    zt::FragPtr other = zt::ethanol(true);
    // The other fragment has the same atoms and shape, so the stop depends on which fragment owns
    // the geometry, not on whether it would fit.
    EXPECT_EQ(stopText([&] { dm_fitAllGeoms(other.geom(), f.get()); }), "dm_fitAllGeoms: dbStatGeom not attached to dbFrag!");
    EXPECT_EQ(stopText([&] { dm_fitAllGeoms(nullptr, f.get()); }), "dm_fitAllGeoms: nil dbStatGeom passed!");
    EXPECT_EQ(stopText([&] { dm_fitAllGeoms(ref, nullptr); }), "dm_fitAllGeoms: nil dbFrag passed!");
}

TEST(ConfFit, TransformForDisplay)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* first = f.geom();
    rotateAndShift(first, 0.0, 0.0, 0.0, 1.0, ku_Point(100, 100, 100));
    db_Geom* second = du_caFragGeom(first, first);
    rotateAndShift(second, 0.7, 0.0, 1.0, 0.0, ku_Point(-50, 0, 0));
    // The snapshot is taken ahead of the refused call with 3, so the exact comparison after n = 1
    // also shows that the refusal did not move the second geometry.
    const std::vector<ku_Point> secondBefore = pointsOf(second);

    EXPECT_EQ(stopText([&] { dm_transformConfsForUI(f.get(), 3); }), "ge: bad # geoms on dbFrag!");

    // n = 1: the first is centred, the second not touched.
    dm_transformConfsForUI(f.get(), 1);
    double x, y, z;
    dm_computeConfNodeCentroid(first, x, y, z);
    expectPointNear(ku_Point(x, y, z), 0, 0, 0);
    for (size_t i = 0; i < secondBefore.size(); ++i)
        expectPointNear(*second->point(static_cast<int>(i)), secondBefore[i].x, secondBefore[i].y, secondBefore[i].z, 0.0);

    // n = 2: the second is centred and laid onto the first.
    dm_transformConfsForUI(f.get(), 2);
    expectSamePoints(second, first, 1e-8);

    zt::FragPtr bare = zt::makeFrag("C");
    // A count of 0 passes the check on a fragment without geometries, and the first geometry is
    // then centred although it is null. That is why the text names the centring function.
    EXPECT_EQ(stopText([&] { dm_transformConfsForUI(bare.get(), 0); }), "dm_translateConfToOrigin: nil conf passed!");
    EXPECT_EQ(stopText([] { dm_transformConfsForUI(nullptr, 1); }), "dm_transformConfsForUI: nil dbFrag passed!");
}

TEST(ConfSideChain, Translate)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,0,0; 100,0,0; 200,0,0; 300,0,0");
    ku_VecT<db_Atom*> list;
    list.append(f.atom(0));
    list.append(f.atom(1));
    list.append(f.atom(2));
    list.append(nullptr);
    list.append(f.atom(3));  // after the end mark: not moved
    // The direction is scaled to length 1 before use: (0, 3, 4) has length 5, so a distance of 10
    // gives a shift of (0, 6, 8). The first atom of the list stays in place, and moving starts
    // with the second.
    dm_translateSideChain(list, f.geom(), 0.0, 3.0, 4.0, 10.0);
    expectPointNear(*f.geom()->point(0), 0, 0, 0, 0.0);
    expectPointNear(*f.geom()->point(1), 100, 6, 8);
    expectPointNear(*f.geom()->point(2), 200, 6, 8);
    expectPointNear(*f.geom()->point(3), 300, 0, 0, 0.0);

    ku_VecT<db_Atom*> unterminated;
    unterminated.append(f.atom(0));
    unterminated.append(f.atom(1));
    // The list must contain a null end mark; without one the search for it runs into the bounds
    // check of the vector.
    EXPECT_EQ(stopText([&] { dm_translateSideChain(unterminated, f.geom(), 1, 0, 0, 1); }), "bounds violation");
    expectPointNear(*f.geom()->point(1), 100, 6, 8);  // the stop comes before any move
    EXPECT_EQ(stopText([&] { dm_translateSideChain(list, nullptr, 1, 0, 0, 1); }), "dm_translateSideChain : null Conf!!\n");
    // A zero direction moves nothing.
    dm_translateSideChain(list, f.geom(), 0.0, 0.0, 0.0, 10.0);
    expectPointNear(*f.geom()->point(1), 100, 6, 8);
}

TEST(ConfDistance, BetweenNodesOfTwoConformations)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 30,40,0");
    db_Conf* other = addConf(f.get(), {ku_Point(0, 0, 12), ku_Point(0, 0, 0)});
    // The legs 30 and 40 give 50, and the squared form gives 2500 without the root.
    EXPECT_DOUBLE_EQ(dm_computeNode1Node2Distance(f.geom(), f.atom(0), f.geom(), f.atom(1)), 50.0);
    EXPECT_DOUBLE_EQ(dm_computeNode1Node2DistanceSq(f.geom(), f.atom(0), f.geom(), f.atom(1)), 2500.0);
    // The same atom is measured in two conformations on their raw coordinates, with no
    // superposition: only z differs, by 12.
    EXPECT_DOUBLE_EQ(dm_computeNode1Node2Distance(f.geom(), f.atom(0), other, f.atom(0)), 12.0);
}

}  // namespace
