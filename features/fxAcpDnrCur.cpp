// fx_AcpDnrCursor: creation, destruction and the record's members.
#include "fxAcpDnrCursor.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Manages a record that holds a chained list of hits, a separate pointer to one current hit, an
// indexed array of nodes and an array of byte modes. Each operation first rejects a null cursor,
// then leaves the work to the shared association helpers, passing its own source name and line so
// that a failure points here. Members must be emptied before the record is destroyed.
constexpr const char* kSrc = "fxAcpDnrCur";
[[noreturn]] void curFail(int line) { ku_noMsgFail(kSrc, line); }
// Hands the cursor back so that the check can sit inside an expression; the caller passes its own
// __LINE__, since one taken here would be the same for every operation.
fx_AcpDnrCursor* checked(fx_AcpDnrCursor* cursor, int line)
{
    if (!cursor) curFail(line);
    return cursor;
}
}  // namespace

// Gives null when memory runs out, and the next operation on that null cursor then stops in
// checked.
fx_AcpDnrCursor* fx_cAcpDnrCursorRecord() { return new (std::nothrow) fx_AcpDnrCursor(); }

void fx_kAcpDnrCursor(fx_AcpDnrCursor*& cursor)
{
    checked(cursor, __LINE__);
    // Destroying the record does not clean up hits or nodes: a hit still linked, a current hit or
    // a nonzero node count stops here.
    if (cursor->hits || cursor->current || cursor->nodes.count != 0) curFail(__LINE__);
    // Modes created with a count of 3 must be killed first, while a count of 0 leaves no elements
    // to free.
    if (cursor->modes.elements || cursor->modes.count > 0) curFail(__LINE__);
    cursor->nodes.release();
    delete cursor;
    cursor = nullptr;
}

void fx_aAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit, fx_AcpDnrHit* after)
{
    fx_assoc::listAttach(checked(cursor, __LINE__)->hits, hit, after, "fx_aAcpDnrCursorAcpDnrHit", kSrc, __LINE__);
}

void fx_dAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit, fx_AcpDnrHit* prev)
{
    fx_assoc::listDetach(checked(cursor, __LINE__)->hits, hit, prev, "fx_dAcpDnrCursorAcpDnrHit", kSrc, __LINE__);
}

fx_AcpDnrHit* fx_fAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->hits; }

// The successor is read from the hit itself, so fetch it before the hit is deleted.
fx_AcpDnrHit* fx_nAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit)
{
    checked(cursor, __LINE__);
    return fx_assoc::listNext(hit, kSrc, __LINE__);
}

// The current hit is a second reference to a hit, apart from the list link, so it has to be
// detached before that hit is purged or it would dangle.
void fx_aAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit)
{
    ku_agAttach(hit, &checked(cursor, __LINE__)->current, nullptr, "fx_aAcpDnrCursorCurrentHit");
}

void fx_dAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->current, hit, "fx_dAcpDnrCursorCurrentHit");
}

fx_AcpDnrHit* fx_gAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->current; }

void fx_cAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int lower, int upper)
{
    checked(cursor, __LINE__)->nodes.create(lower, upper, "fx_cAcpDnrCursorNode");
}

db_Node* fx_iAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i)
{
    return fx_assoc::at(checked(cursor, __LINE__)->nodes, i, kSrc, __LINE__);
}

int fx_slAcpDnrCursorNode(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->nodes.lower; }
int fx_suAcpDnrCursorNode(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->nodes.upper; }
int fx_sAcpDnrCursorNode(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->nodes.count; }

void fx_aiAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i, db_Node* node)
{
    fx_assoc::attachAt(checked(cursor, __LINE__)->nodes, i, node, "fx_cAcpDnrCursorNode", kSrc, __LINE__);
}

void fx_diAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i, db_Node* node)
{
    fx_assoc::detachAt(checked(cursor, __LINE__)->nodes, i, node, kSrc, __LINE__);
}

void fx_kAcpDnrCursorNode(fx_AcpDnrCursor* cursor) { fx_assoc::kill(checked(cursor, __LINE__)->nodes, kSrc, __LINE__); }

void fx_cAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int count)
{
    fx_assoc::create(checked(cursor, __LINE__)->modes, count, "fx_cAcpDnrCursorRotatable");
}

unsigned char fx_gAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int i)
{
    return fx_assoc::get(checked(cursor, __LINE__)->modes, i, kSrc, __LINE__);
}

void fx_rAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int i, unsigned char mode)
{
    fx_assoc::set(checked(cursor, __LINE__)->modes, i, mode, kSrc, __LINE__);
}

// Modes are indexed from 0, so a count of 3 gives bounds 0 to 2, and a count of 0 gives an upper
// bound of -1, which makes a loop over the bounds run zero times.
int fx_slAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor)
{
    checked(cursor, __LINE__);
    return 0;
}
int fx_suAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor) { return checked(cursor, __LINE__)->modes.count - 1; }

void fx_kAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor)
{
    fx_assoc::kill(checked(cursor, __LINE__)->modes, kSrc, __LINE__);
}
