// The feature-mapping records: fresh state, lists newest first, index bounds and
// growth, value arrays, and the kill checks.
#include <gtest/gtest.h>

#include <string>

#include "fxAcpDnrCursor.h"
#include "fxAtomlist.h"
#include "fxFltArray.h"
#include "fxGeomvol.h"
#include "fxGrid.h"
#include "fxHphobeCursor.h"
#include "stops.h"

namespace {

// Builds feature records by hand, links or fills them, and takes them apart in the order the kill
// calls accept: contents first, owner last. A call expected to be refused runs inside
// zt::stopText, and this helper reduces the returned text to whether a stop happened, whatever it
// said. Tests go on using a record after a refused call, so a refusal must leave its links and
// slots as they were. Only the null-record test looks at the text itself.
bool stops(const std::string& text) { return !text.empty(); }

TEST(FeatureRecords, FreshRecordsAreEmpty)
{
    fx_AcpDnrCursor* c = fx_cAcpDnrCursorRecord();
    EXPECT_EQ(fx_fAcpDnrCursorAcpDnrHit(c), nullptr);
    EXPECT_EQ(fx_gAcpDnrCursorCurrentHit(c), nullptr);
    EXPECT_EQ(fx_slAcpDnrCursorNode(c), 0);
    // An empty index has lower bound 0 and upper bound -1, so a loop from lower to upper runs no
    // times.
    EXPECT_EQ(fx_suAcpDnrCursorNode(c), -1);
    EXPECT_EQ(fx_sAcpDnrCursorNode(c), 0);
    EXPECT_EQ(fx_suAcpDnrCursorRotatable(c), -1);
    fx_kAcpDnrCursor(c);
    // The kill call also clears the caller's pointer.
    EXPECT_EQ(c, nullptr);

    fx_HphobeHit* h = fx_cHphobeHit();
    EXPECT_EQ(fx_gHphobeHitPoint(h), nullptr);
    EXPECT_EQ(fx_sHphobeHitAtom(h), 0);
    fx_kHphobeHit(h);
    EXPECT_EQ(h, nullptr);
}

TEST(FeatureRecords, ListsTakeNewElementsAtTheFrontOrAfterAGivenOne)
{
    fx_AcpDnrCursor* c = fx_cAcpDnrCursorRecord();
    fx_AcpDnrHit* a = fx_cAcpDnrHit();
    fx_AcpDnrHit* b = fx_cAcpDnrHit();
    fx_AcpDnrHit* m = fx_cAcpDnrHit();
    fx_aAcpDnrCursorAcpDnrHit(c, a);
    fx_aAcpDnrCursorAcpDnrHit(c, b);     // b a
    fx_aAcpDnrCursorAcpDnrHit(c, m, b);  // b m a
    EXPECT_EQ(fx_fAcpDnrCursorAcpDnrHit(c), b);
    EXPECT_EQ(fx_nAcpDnrCursorAcpDnrHit(c, b), m);
    EXPECT_EQ(fx_nAcpDnrCursorAcpDnrHit(c, m), a);
    EXPECT_EQ(fx_nAcpDnrCursorAcpDnrHit(c, a), nullptr);
    // A cursor with hits left cannot be killed.
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kAcpDnrCursor(c); })));
    // Takes out the middle of b m a, then the tail, then the sole element left, so three unlinking
    // cases are covered before the kill is accepted.
    for (fx_AcpDnrHit* h : {m, a, b}) {
        fx_dAcpDnrCursorAcpDnrHit(c, h);
        fx_kAcpDnrHit(h);
    }
    fx_kAcpDnrCursor(c);

    fx_Atomlist* list = fx_cAtomlist();
    fx_Atom* x = fx_cAtom();
    fx_Atom* y = fx_cAtom();
    fx_aAtomlistAtom(list, x);
    fx_aAtomlistAtom(list, y);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kAtom(y); })));         // linked to x
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kAtomlist(list); })));  // not empty
    // The list is y x, so a search starting at y still reaches x.
    fx_dAtomlistAtom(list, x, y);                                   // searched from y
    fx_dAtomlistAtom(list, y);
    fx_kAtom(x);
    fx_kAtom(y);
    fx_kAtomlist(list);
}

TEST(FeatureRecords, IndexedArraysCheckBoundsSlotsAndGrowBySpan)
{
    fx_Grid* g = fx_cGrid();
    fx_cGridPoint(g, 0, 0);
    // The grid keeps the addresses of these locals, so both are detached before the grid is
    // killed.
    ku_Point p0, p1;
    fx_aiGridPoint(g, 0, &p0);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_aiGridPoint(g, 0, &p1); })));  // slot taken
    fx_aiGridPoint(g, 1, &p1);                                             // grows by the span 1
    // Attaching at 1 to bounds 0..0 gives an upper bound of 1 + 1 = 2. The size below counts the
    // two filled slots, not the three that exist, which is why index 2 answers null while index 3
    // stops.
    EXPECT_EQ(fx_suGridPoint(g), 2);
    EXPECT_EQ(fx_sGridPoint(g), 2);
    EXPECT_EQ(fx_iGridPoint(g, 1), &p1);
    EXPECT_EQ(fx_iGridPoint(g, 2), nullptr);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_iGridPoint(g, 3); })));         // outside the bounds
    EXPECT_TRUE(stops(zt::stopText([&] { fx_diGridPoint(g, 0, &p1); })));   // another element
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kGrid(g); })));                 // points left
    fx_diGridPoint(g, 0, &p0);
    fx_diGridPoint(g, 1, &p1);
    fx_kGrid(g);

    // An empty index grows by 11 beyond the index attached.
    fx_Geomvol* v = fx_cGeomvol();
    fx_Atom* a = fx_cAtom();
    fx_aiGeomvolAtom(v, 4, a);
    EXPECT_EQ(fx_slGeomvolAtom(v), 0);
    // 4 + 11 = 15, with the lower bound still 0. The index is killed separately from its record,
    // and only once slot 4 is empty.
    EXPECT_EQ(fx_suGeomvolAtom(v), 15);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kGeomvolAtom(v); })));
    fx_diGeomvolAtom(v, 4, a);
    fx_kGeomvolAtom(v);
    fx_kGeomvol(v);
    fx_kAtom(a);
}

TEST(FeatureRecords, ValueArraysStartAtZeroAndCheckIndexes)
{
    fx_FltArray* f = fx_cFltArray();
    // The argument is a count: 3 gives indexes 0 to 2.
    fx_cFltArrayelem(f, 3);
    EXPECT_EQ(fx_slFltArrayelem(f), 0);
    EXPECT_EQ(fx_suFltArrayelem(f), 2);
    EXPECT_EQ(fx_gFltArrayelem(f, 2), 0.0);
    fx_rFltArrayelem(f, 2, -1.5);
    EXPECT_EQ(fx_gFltArrayelem(f, 2), -1.5);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_gFltArrayelem(f, 3); })));
    EXPECT_TRUE(stops(zt::stopText([&] { fx_rFltArrayelem(f, -1, 0.0); })));
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kFltArray(f); })));  // elements left
    fx_kFltArrayelem(f);
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kFltArrayelem(f); })));  // nothing left to kill
    fx_kFltArray(f);
}

TEST(FeatureRecords, HphobeCursorKillNeedsEveryLinkCleared)
{
    fx_HphobeCursor* c = fx_cHphobeCursorRecord();
    fx_Grid grid;
    fx_aHphobeCursorGrid(c, &grid);
    EXPECT_EQ(fx_gHphobeCursorGrid(c), &grid);
    // A grid link that is still set blocks the kill, although the cursor only refers to this local
    // grid.
    EXPECT_TRUE(stops(zt::stopText([&] { fx_kHphobeCursor(c); })));
    fx_dHphobeCursorGrid(c, &grid);
    fx_cHphobeCursorHighDegree(c, 0, 0);  // storage alone does not block the kill
    fx_kHphobeCursor(c);
    EXPECT_EQ(c, nullptr);
}

TEST(FeatureRecords, NullRecordsStop)
{
    // A find result of 0 means the text begins with that record's name; text without the name
    // gives npos and fails.
    EXPECT_EQ(zt::stopText([] { fx_gAcpDnrHitAtom(nullptr); }).find("fxAcpDnrHit"), 0u);
    EXPECT_EQ(zt::stopText([] { fx_sHphobeHitAtom(nullptr); }).find("fxHphobeHit"), 0u);
    EXPECT_EQ(zt::stopText([] { fx_gAtomRadius(nullptr); }).find("fxAtom"), 0u);
}

}  // namespace
