// fx_HphobeCursor: creation, destruction and the record's members.
#include "fxHphobeCursor.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Stores the state of a hydrophobe cursor: a chain of hits with a current one, two separate node
// indexes, and single links to a grid, a cycle, a fragment and a value array. Each function checks
// the cursor for null and then passes the matching member to an fx_assoc or ku_ag helper. Nothing
// attached is freed here, so whatever was attached has to be detached before fx_kHphobeCursor is
// called. That call stops if a member is still in use.
constexpr const char* kSrc = "fxHphobeCur";
fx_HphobeCursor* checked(fx_HphobeCursor* cursor, int line)
{
    if (!cursor) ku_noMsgFail(kSrc, line);
    return cursor;
}
}  // namespace

// Makes only the bare record; the node indexes need their own create calls before use.
fx_HphobeCursor* fx_cHphobeCursorRecord() { return new (std::nothrow) fx_HphobeCursor(); }

void fx_kHphobeCursor(fx_HphobeCursor*& cursor)
{
    checked(cursor, __LINE__);
    // The current hit is tested apart from the chain, because it is a link of its own and emptying
    // the chain does not clear it.
    if (cursor->hits || cursor->current || cursor->lowDegree.count != 0 || cursor->highDegree.count != 0)
        ku_noMsgFail(kSrc, __LINE__);
    // The objects behind these four links stay with whoever attached them and outlive the cursor.
    if (cursor->grid || cursor->cycle || cursor->frag || cursor->values) ku_noMsgFail(kSrc, __LINE__);
    // Reached only when both indexes hold no nodes, so just their slot storage is given back.
    cursor->lowDegree.release();
    cursor->highDegree.release();
    delete cursor;
    // Clears the caller's pointer; other copies of it are left dangling.
    cursor = nullptr;
}

// The hit goes into the chain that starts at hits, with after passed on as the position.
void fx_aHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit, fx_HphobeHit* after)
{
    fx_assoc::listAttach(checked(cursor, __LINE__)->hits, hit, after, "fx_aHphobeCursorHphobeHit", kSrc, __LINE__);
}

// The caller supplies the predecessor as prev, which spares a caller that is walking the chain a
// second search.
void fx_dHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit, fx_HphobeHit* prev)
{
    fx_assoc::listDetach(checked(cursor, __LINE__)->hits, hit, prev, "fx_dHphobeCursorHphobeHit", kSrc, __LINE__);
}

fx_HphobeHit* fx_fHphobeCursorHphobeHit(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->hits; }

fx_HphobeHit* fx_nHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit)
{
    // Checks the cursor only; the next hit is found from the hit itself.
    checked(cursor, __LINE__);
    return fx_assoc::listNext(hit, kSrc, __LINE__);
}

// Marks a hit as current without touching the chain, so a hit can be in both places and needs a
// detach from each before it is destroyed.
void fx_aHphobeCursorCurrentHit(fx_HphobeCursor* cursor, fx_HphobeHit* value)
{
    ku_agAttach(value, &checked(cursor, __LINE__)->current, nullptr, "fx_aHphobeCursorCurrentHit");
}
// Takes the hit as well as the cursor, so the caller names the link it means to end.
void fx_dHphobeCursorCurrentHit(fx_HphobeCursor* cursor, fx_HphobeHit* value)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->current, value, "fx_dHphobeCursorCurrentHit");
}
fx_HphobeHit* fx_gHphobeCursorCurrentHit(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->current; }

// Both bounds are inclusive: 0 and 4 ask for five slots.
void fx_cHphobeCursorLowDegree(fx_HphobeCursor* cursor, int lower, int upper)
{
    checked(cursor, __LINE__)->lowDegree.create(lower, upper, "fx_cHphobeCursorLowDegree");
}
// Takes an index in the range given by the two bound functions below, which need not start at 0.
db_Node* fx_iHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i) { return fx_assoc::at(checked(cursor, __LINE__)->lowDegree, i, kSrc, __LINE__); }
int fx_slHphobeCursorLowDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->lowDegree.lower; }
int fx_suHphobeCursorLowDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->lowDegree.upper; }
// A size, not a bound: loops over the slots should run from lower to upper.
int fx_sHphobeCursorLowDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->lowDegree.count; }
void fx_aiHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i, db_Node* node)
{
    fx_assoc::attachAt(checked(cursor, __LINE__)->lowDegree, i, node, "fx_cHphobeCursorLowDegree", kSrc, __LINE__);
}
void fx_diHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i, db_Node* node)
{
    fx_assoc::detachAt(checked(cursor, __LINE__)->lowDegree, i, node, kSrc, __LINE__);
}
// Ends the index but not its nodes; the high degree index is untouched.
void fx_kHphobeCursorLowDegree(fx_HphobeCursor* cursor) { fx_assoc::kill(checked(cursor, __LINE__)->lowDegree, kSrc, __LINE__); }

// Works like the low degree index but has its own bounds and storage, so the two can be created,
// filled and killed independently.
void fx_cHphobeCursorHighDegree(fx_HphobeCursor* cursor, int lower, int upper)
{
    checked(cursor, __LINE__)->highDegree.create(lower, upper, "fx_cHphobeCursorHighDegree");
}
db_Node* fx_iHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i) { return fx_assoc::at(checked(cursor, __LINE__)->highDegree, i, kSrc, __LINE__); }
int fx_slHphobeCursorHighDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->highDegree.lower; }
int fx_suHphobeCursorHighDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->highDegree.upper; }
int fx_sHphobeCursorHighDegree(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->highDegree.count; }
void fx_aiHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i, db_Node* node)
{
    fx_assoc::attachAt(checked(cursor, __LINE__)->highDegree, i, node, "fx_cHphobeCursorHighDegree", kSrc, __LINE__);
}
// The node is passed along with its slot number, so the caller must know which node sits at i.
void fx_diHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i, db_Node* node)
{
    fx_assoc::detachAt(checked(cursor, __LINE__)->highDegree, i, node, kSrc, __LINE__);
}
void fx_kHphobeCursorHighDegree(fx_HphobeCursor* cursor) { fx_assoc::kill(checked(cursor, __LINE__)->highDegree, kSrc, __LINE__); }

// A link to a grid built elsewhere. The cursor does not purge it, so the points in it remain the
// grid owner's task.
void fx_aHphobeCursorGrid(fx_HphobeCursor* cursor, fx_Grid* value)
{
    ku_agAttach(value, &checked(cursor, __LINE__)->grid, nullptr, "fx_aHphobeCursorGrid");
}
void fx_dHphobeCursorGrid(fx_HphobeCursor* cursor, fx_Grid* value)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->grid, value, "fx_dHphobeCursorGrid");
}
// Null when no grid is attached; this holds for the cycle, fragment and value array getters too.
fx_Grid* fx_gHphobeCursorGrid(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->grid; }

void fx_aHphobeCursorCycle(fx_HphobeCursor* cursor, dm_Cycle* value)
{
    ku_agAttach(value, &checked(cursor, __LINE__)->cycle, nullptr, "fx_aHphobeCursorCycle");
}
void fx_dHphobeCursorCycle(fx_HphobeCursor* cursor, dm_Cycle* value)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->cycle, value, "fx_dHphobeCursorCycle");
}
dm_Cycle* fx_gHphobeCursorCycle(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->cycle; }

void fx_aHphobeCursorFrag(fx_HphobeCursor* cursor, db_Frag* value)
{
    ku_agAttach(value, &checked(cursor, __LINE__)->frag, nullptr, "fx_aHphobeCursorFrag");
}
// Must run before the cursor is destroyed, even if the fragment lives on.
void fx_dHphobeCursorFrag(fx_HphobeCursor* cursor, db_Frag* value)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->frag, value, "fx_dHphobeCursorFrag");
}
db_Frag* fx_gHphobeCursorFrag(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->frag; }

void fx_aHphobeCursorFltArray(fx_HphobeCursor* cursor, fx_FltArray* value)
{
    ku_agAttach(value, &checked(cursor, __LINE__)->values, nullptr, "fx_aHphobeCursorFltArray");
}
// Ends the link only; the array's elements and record are killed separately.
void fx_dHphobeCursorFltArray(fx_HphobeCursor* cursor, fx_FltArray* value)
{
    ku_agDetachSingle(&checked(cursor, __LINE__)->values, value, "fx_dHphobeCursorFltArray");
}
fx_FltArray* fx_gHphobeCursorFltArray(fx_HphobeCursor* cursor) { return checked(cursor, __LINE__)->values; }
