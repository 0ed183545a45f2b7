// Centring on the query points of a query.
#include <gtest/gtest.h>

#include "dmconf.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

// Nodes 1 and 3 are query points and nodes 0 and 2 are atoms, so a centroid over the wrong set
// gives other numbers. The fixture owns the query and must not be copied, or it would be deleted
// twice.
struct QueryFixture {
    db_Query* query = db_cQuery();
    db_Geom* geom = nullptr;
    db_Node* nodes[4] = {nullptr, nullptr, nullptr, nullptr};

    QueryFixture()
    {
        nodes[0] = dq_addQAtom(query, nullptr);
        nodes[1] = dq_addQPoint(query, nullptr);
        nodes[2] = dq_addQAtom(query, nullptr);
        nodes[3] = dq_addQPoint(query, nullptr);
        geom = dq_fQueryMasterGeom(query);
        const ku_Point at[4] = {{0, 0, 0}, {10, 20, 0}, {100, 0, 0}, {30, 40, 0}};
        for (int i = 0; i < 4; ++i) *db_f2ConfNodePoint(geom, nodes[i]) = at[i];
    }
    ~QueryFixture()
    {
        db_Frag* f = query;
        du_deleteFrag(f);
    }
    ku_Point at(int i) const { return *db_f2ConfNodePoint(geom, nodes[i]); }
};

TEST(ConfQPoints, ShiftEveryNodeByTheQueryPointCentroid)
{
    QueryFixture q;
    ASSERT_NE(db_vNodeQPoint(q.nodes[1]), nullptr);
    ASSERT_EQ(db_vNodeQPoint(q.nodes[0]), nullptr);
    // The outputs start at -1 so that the expected z of 0 proves it was written.
    double x = -1, y = -1, z = -1;
    dm_translateConfQPointsToOrigin(q.geom, x, y, z);
    // Only the query points are averaged: (10 + 30) / 2 = 20 and (20 + 40) / 2 = 30.
    EXPECT_DOUBLE_EQ(x, 20.0);
    EXPECT_DOUBLE_EQ(y, 30.0);
    EXPECT_DOUBLE_EQ(z, 0.0);
    EXPECT_EQ(q.at(0), ku_Point(-20, -30, 0));
    EXPECT_EQ(q.at(2), ku_Point(80, -30, 0));
    EXPECT_EQ(q.at(3), ku_Point(10, 10, 0));
}

TEST(ConfQPoints, ToleranceDecidesWhetherAnythingMoves)
{
    struct Case {
        double tolerance;
        // The largest centroid coordinate is 30, so 25 moves the nodes and 30 itself does not.
        bool moves;
    } cases[] = {{25.0, true}, {30.0, false}, {50.0, false}};
    for (const Case& c : cases) {
        // A move changes the coordinates, so each case needs a new query.
        QueryFixture q;
        double x = -1, y = -1, z = -1;
        dm_translateConfQPointsToOrigin(q.geom, c.tolerance, x, y, z);
        // The centroid is reported even when nothing moves.
        EXPECT_DOUBLE_EQ(x, 20.0) << c.tolerance;
        EXPECT_DOUBLE_EQ(y, 30.0) << c.tolerance;
        EXPECT_EQ(q.at(0), c.moves ? ku_Point(-20, -30, 0) : ku_Point(0, 0, 0)) << c.tolerance;
    }
}

}  // namespace
