// fx_HphobeCursor: the record behind a hydrophobe cursor: its hits (newest first),
// the current hit, the fragment's heavy atoms split by degree (nodes with fewer
// than three heavy neighbours in the low-degree index, the others in the
// high-degree index), the unit-sphere grid, the fragment's ring set, the fragment
// and the per-atom hydrophobicity array.
//
// The cursor owns its hits, its ring set and its hydrophobicity array; it does not
// own the grid (the shared default grid or the caller's), the fragment or the
// nodes. Cursors are made, set and torn down by the operations of fxHydrophobe.h.
//
// Misuse (null records, indexes outside the bounds, attaching at a taken slot,
// detaching what a slot does not hold, killing a cursor with members left) stops
// with ku_noMsgFail("fxHphobeCur", line).
#ifndef ZYM_FXHPHOBECURSOR_H
#define ZYM_FXHPHOBECURSOR_H

#include "fxFltArray.h"
#include "fxGrid.h"
#include "fxHphobeHit.h"
#include "zym/kernel/kuAgIndex.h"

class db_Node;
class db_Frag;
class dm_Cycle;

struct fx_HphobeCursor {
    fx_HphobeHit* hits = nullptr;     // list head
    fx_HphobeHit* current = nullptr;  // link into the list
    ku_agIndex<db_Node*> lowDegree;
    ku_agIndex<db_Node*> highDegree;
    fx_Grid* grid = nullptr;          // not owned
    dm_Cycle* cycle = nullptr;        // owned
    db_Frag* frag = nullptr;          // not owned
    fx_FltArray* values = nullptr;    // owned
};

// A new empty cursor record; null when memory is exhausted.
fx_HphobeCursor* fx_cHphobeCursorRecord();
// Asserts no hit, no current hit, both degree counts 0, and no grid, ring set,
// fragment or array; frees the index storage left, the record, and nulls the pointer.
void fx_kHphobeCursor(fx_HphobeCursor*& cursor);

void fx_aHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit, fx_HphobeHit* after = nullptr);
void fx_dHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit, fx_HphobeHit* prev = nullptr);
fx_HphobeHit* fx_fHphobeCursorHphobeHit(fx_HphobeCursor* cursor);
fx_HphobeHit* fx_nHphobeCursorHphobeHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit);

void fx_aHphobeCursorCurrentHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit);
void fx_dHphobeCursorCurrentHit(fx_HphobeCursor* cursor, fx_HphobeHit* hit);
fx_HphobeHit* fx_gHphobeCursorCurrentHit(fx_HphobeCursor* cursor);

void fx_cHphobeCursorLowDegree(fx_HphobeCursor* cursor, int lower, int upper);
db_Node* fx_iHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i);
int fx_slHphobeCursorLowDegree(fx_HphobeCursor* cursor);
int fx_suHphobeCursorLowDegree(fx_HphobeCursor* cursor);
int fx_sHphobeCursorLowDegree(fx_HphobeCursor* cursor);
void fx_aiHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i, db_Node* node);
void fx_diHphobeCursorLowDegree(fx_HphobeCursor* cursor, int i, db_Node* node);
void fx_kHphobeCursorLowDegree(fx_HphobeCursor* cursor);

void fx_cHphobeCursorHighDegree(fx_HphobeCursor* cursor, int lower, int upper);
db_Node* fx_iHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i);
int fx_slHphobeCursorHighDegree(fx_HphobeCursor* cursor);
int fx_suHphobeCursorHighDegree(fx_HphobeCursor* cursor);
int fx_sHphobeCursorHighDegree(fx_HphobeCursor* cursor);
void fx_aiHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i, db_Node* node);
void fx_diHphobeCursorHighDegree(fx_HphobeCursor* cursor, int i, db_Node* node);
void fx_kHphobeCursorHighDegree(fx_HphobeCursor* cursor);

void fx_aHphobeCursorGrid(fx_HphobeCursor* cursor, fx_Grid* grid);
void fx_dHphobeCursorGrid(fx_HphobeCursor* cursor, fx_Grid* grid);
fx_Grid* fx_gHphobeCursorGrid(fx_HphobeCursor* cursor);

void fx_aHphobeCursorCycle(fx_HphobeCursor* cursor, dm_Cycle* cycle);
void fx_dHphobeCursorCycle(fx_HphobeCursor* cursor, dm_Cycle* cycle);
dm_Cycle* fx_gHphobeCursorCycle(fx_HphobeCursor* cursor);

void fx_aHphobeCursorFrag(fx_HphobeCursor* cursor, db_Frag* frag);
void fx_dHphobeCursorFrag(fx_HphobeCursor* cursor, db_Frag* frag);
db_Frag* fx_gHphobeCursorFrag(fx_HphobeCursor* cursor);

void fx_aHphobeCursorFltArray(fx_HphobeCursor* cursor, fx_FltArray* values);
void fx_dHphobeCursorFltArray(fx_HphobeCursor* cursor, fx_FltArray* values);
fx_FltArray* fx_gHphobeCursorFltArray(fx_HphobeCursor* cursor);

#endif
