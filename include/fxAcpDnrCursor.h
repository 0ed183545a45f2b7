// fx_AcpDnrCursor: the record behind a hydrogen-bond acceptor or donor cursor: the
// list of its hits (newest first), the current hit, the nodes of the selected
// atoms (an association index, entries 0, 1, 2, ... in fragment order) and one
// projection-mode byte per selected atom (0 none, 1 rotatable, 2 bendable).
//
// The cursor owns its hits; it does not own the nodes. Cursors are made, set and
// torn down by the operations of fxAcpDnr.h; the members below are the record's
// own operations, each naming itself to the kernel's association helpers by its
// function name.
//
// Misuse (null records, indexes outside the bounds, attaching at a taken slot,
// detaching what a slot does not hold, killing a cursor with members left) stops
// with ku_noMsgFail("fxAcpDnrCur", line).
#ifndef ZYM_FXACPDNRCURSOR_H
#define ZYM_FXACPDNRCURSOR_H

#include "fxAcpDnrHit.h"
#include "fxValueArray.h"
#include "zym/kernel/kuAgIndex.h"

class db_Node;

struct fx_AcpDnrCursor {
    fx_AcpDnrHit* hits = nullptr;     // list head
    fx_AcpDnrHit* current = nullptr;  // link into the list
    ku_agIndex<db_Node*> nodes;
    fx_ValueArray<unsigned char> modes;
};

// A new empty cursor record; null when memory is exhausted.
fx_AcpDnrCursor* fx_cAcpDnrCursorRecord();
// Asserts no hit, no current hit, no stored node and no mode element; frees any
// node storage left, the record, and nulls the pointer.
void fx_kAcpDnrCursor(fx_AcpDnrCursor*& cursor);

// --- hits: a list, new hits at the head or after `after` -------------------------
void fx_aAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit, fx_AcpDnrHit* after = nullptr);
// Unlinks the hit from the list (searched from `prev` when given).
void fx_dAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit, fx_AcpDnrHit* prev = nullptr);
fx_AcpDnrHit* fx_fAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor);
fx_AcpDnrHit* fx_nAcpDnrCursorAcpDnrHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit);

// --- the current hit ----------------------------------------------------------------
void fx_aAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit);
void fx_dAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor, fx_AcpDnrHit* hit);
fx_AcpDnrHit* fx_gAcpDnrCursorCurrentHit(fx_AcpDnrCursor* cursor);

// --- nodes of the selected atoms ----------------------------------------------------
void fx_cAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int lower, int upper);
db_Node* fx_iAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i);
int fx_slAcpDnrCursorNode(fx_AcpDnrCursor* cursor);
int fx_suAcpDnrCursorNode(fx_AcpDnrCursor* cursor);
int fx_sAcpDnrCursorNode(fx_AcpDnrCursor* cursor);
void fx_aiAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i, db_Node* node);
void fx_diAcpDnrCursorNode(fx_AcpDnrCursor* cursor, int i, db_Node* node);
void fx_kAcpDnrCursorNode(fx_AcpDnrCursor* cursor);

// --- projection modes, one byte per selected atom -------------------------------------
void fx_cAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int count);
unsigned char fx_gAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int i);
void fx_rAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor, int i, unsigned char mode);
int fx_slAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor);
int fx_suAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor);
void fx_kAcpDnrCursorRotatable(fx_AcpDnrCursor* cursor);

#endif
