// Object bits, temporary indices and generic properties of db_Obj.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "zym/db/db.h"

namespace {

// Runs the call and returns the text of what it raised, or a placeholder that matches no expected
// text. It takes a plain function pointer, so the lambdas passed in cannot capture and build their
// objects inside.
std::string raisedText(void (*f)())
{
    try {
        f();
    } catch (PROTECTEXCEPTION& e) {
        return e.text();
    }
    return "<nothing raised>";
}

TEST(DbObjBits, SixtyFourLiveHandlesAreDistinctAndTheNextFails)
{
    std::vector<db_UBit> live;
    // Collects every handle given out so far. Handles are bit masks, so a new one that shares no
    // bit with this is distinct from all of them.
    db_UBit seen = 0;
    for (int i = 0; i < db_MAX_UBIT; ++i) {
        db_UBit b = db_Obj::allocUBit();
        ASSERT_NE(b, db_NO_UBIT);
        EXPECT_EQ(seen & b, 0u) << "handle " << i << " repeats a live one";
        seen |= b;
        live.push_back(b);
    }
    // All handles are out at this point, so one more request has to raise instead of repeating a
    // live one.
    std::string text = raisedText([] { db_Obj::allocUBit(); });
    EXPECT_NE(text.find("db_Obj::allocUBit"), std::string::npos) << text;
    // A freed handle can be handed out again; it still differs from the live ones.
    db_UBit freed = live[10];
    db_Obj::freeUBit(freed);
    db_UBit again = db_Obj::allocUBit();
    // The freed bit is taken out of the mask first, so getting the very same handle back is
    // accepted while a clash with one still live is not.
    EXPECT_EQ(again & (seen & ~freed), 0u);
    // The new handle takes the freed one's place, so that the loop below frees each live handle
    // once.
    live[10] = again;
    for (db_UBit b : live) db_Obj::freeUBit(b);
    // The count is kept for the class as a whole, so a handle leaked elsewhere in the same process
    // would show here as well.
    EXPECT_EQ(db_Obj::liveUBits(), 0);
}

TEST(DbObjBits, SetAndTestAreIndependentPerBitAndObject)
{
    db_Atom a, b;
    db_UBit x = db_Obj::allocUBit(), y = db_Obj::allocUBit();
    // The bits are given a value before they are read, so the test does not depend on what a new
    // object holds.
    a.setBit(x, false);
    a.setBit(y, false);
    b.setBit(x, false);
    a.setBit(x, true);
    EXPECT_TRUE(a.isBitSet(x));
    // Setting x on a must leave a's other bit alone, and also the same bit on b.
    EXPECT_FALSE(a.isBitSet(y));
    EXPECT_FALSE(b.isBitSet(x));
    a.setBit(x, false);
    EXPECT_FALSE(a.isBitSet(x));
    // The empty handle is never set.
    a.setBit(db_NO_UBIT, true);
    EXPECT_FALSE(a.isBitSet(db_NO_UBIT));
    db_Obj::freeUBit(x);
    db_Obj::freeUBit(y);
}

TEST(DbObjBits, RClassUBitSetsAndChecksItsArguments)
{
    db_Bond bond;
    db_UBit bit = db_Obj::allocUBit();
    db_rClassUBit(&bond, true, &bit);
    EXPECT_TRUE(bond.isBitSet(bit));
    db_rClassUBit(&bond, false, &bit);
    EXPECT_FALSE(bond.isBitSet(bit));
    db_Obj::freeUBit(bit);

    EXPECT_EQ(raisedText([] {
                  // Any non-empty handle will do, so that the null object is the one thing wrong
                  // with the call.
                  db_UBit b = 1;
                  db_rClassUBit(nullptr, true, &b);
              }),
              "db_rClassUBit: null object passed");
    EXPECT_EQ(raisedText([] {
                  db_Atom a;
                  db_rClassUBit(&a, true, nullptr);
              }),
              "db_rClassUBit: null bit handle passed\n");
    EXPECT_EQ(raisedText([] {
                  db_Atom a;
                  // A valid pointer to an empty handle is refused with the same text as a null
                  // pointer.
                  db_UBit none = db_NO_UBIT;
                  db_rClassUBit(&a, true, &none);
              }),
              "db_rClassUBit: null bit handle passed\n");
}

TEST(DbObjIndex, HandlesAreDistinctValuesPerObjectAndExhaustionFails)
{
    std::vector<db_UIndex> live;
    for (int i = 0; i < db_MAX_UINDEX; ++i) live.push_back(db_Obj::allocUIndex());
    // These handles are plain values and not masks, so distinctness needs every pair compared.
    for (int i = 0; i < db_MAX_UINDEX; ++i)
        for (int j = i + 1; j < db_MAX_UINDEX; ++j) EXPECT_NE(live[i], live[j]);
    EXPECT_NE(raisedText([] { db_Obj::allocUIndex(); }).find("db_Obj::allocUIndex"), std::string::npos);

    db_Atom a, b;
    // Each object keeps its own value per handle: live[0] holds 7 on a and 11 on b at the same
    // time.
    a.setIndexValue(live[0], 7);
    a.setIndexValue(live[1], -3);
    b.setIndexValue(live[0], 11);
    EXPECT_EQ(a.indexValue(live[0]), 7);
    EXPECT_EQ(a.indexValue(live[1]), -3);
    EXPECT_EQ(b.indexValue(live[0]), 11);
    // Reading through the empty index handle raises, unlike the empty bit handle, which just
    // answers false.
    EXPECT_THROW(a.indexValue(db_NO_UINDEX), PROTECTEXCEPTION);
    for (db_UIndex h : live) db_Obj::freeUIndex(h);
    EXPECT_EQ(db_Obj::liveUIndices(), 0);
}

TEST(DbObjProps, CopyPropsReplacesTheWholeSet)
{
    db_Geom from, to;
    from.setProp("source", "embed");
    from.setProp("seed", "7");
    from.setProp("seed", "8");  // replaces
    to.setProp("stale", "x");
    // The target is emptied before copying. It ends with source and seed, two entries, and the old
    // stale entry is gone; a merge would have left three.
    to.copyProps(&from);
    ASSERT_EQ(to.propsSize(), 2);
    EXPECT_EQ(*to.prop("seed"), ku_str("8"));
    EXPECT_EQ(to.prop("stale"), nullptr);
    // The result tells whether there was something to remove, so the second call answers false
    // without raising.
    EXPECT_TRUE(to.removeProp("seed"));
    EXPECT_FALSE(to.removeProp("seed"));
    // Removing from the copy must not reach the source, which still has both entries.
    EXPECT_EQ(from.propsSize(), 2);
    // A null source counts as an empty set, so this clears the target.
    to.copyProps(nullptr);
    EXPECT_EQ(to.propsSize(), 0);
}

}  // namespace
