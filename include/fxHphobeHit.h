// fx_HphobeHit: one hydrophobe of a hydrophobe cursor: the atoms that make it up
// (an association index) and, when the cursor was set with a geometry, its centre.
//
// A hit owns its point (a heap ku_Point, deleted when the hit is cleared) and never
// owns its atoms. Hits are made and listed by their cursor (fxHphobeCursor.h).
//
// Misuse (null records, indexes outside the bounds, attaching at a taken slot,
// killing a hit with members left) stops with ku_noMsgFail("fxHphobeHit", line).
#ifndef ZYM_FXHPHOBEHIT_H
#define ZYM_FXHPHOBEHIT_H

#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuPoint.h"

class db_Atom;

struct fx_HphobeHit {
    fx_HphobeHit* next = nullptr;  // link within the cursor's hit list
    ku_Point* point = nullptr;     // owned
    ku_agIndex<db_Atom*> atoms;
};

// A new empty hit; null when memory is exhausted.
fx_HphobeHit* fx_cHphobeHit();
// Asserts that next and point are null and no atom is stored; frees any atom
// storage left, the hit, and nulls the pointer.
void fx_kHphobeHit(fx_HphobeHit*& hit);

void fx_aHphobeHitPoint(fx_HphobeHit* hit, ku_Point* point);
void fx_dHphobeHitPoint(fx_HphobeHit* hit, ku_Point* point);
ku_Point* fx_gHphobeHitPoint(fx_HphobeHit* hit);

void fx_cHphobeHitAtom(fx_HphobeHit* hit, int lower, int upper);
db_Atom* fx_iHphobeHitAtom(fx_HphobeHit* hit, int i);
int fx_slHphobeHitAtom(fx_HphobeHit* hit);
int fx_suHphobeHitAtom(fx_HphobeHit* hit);
int fx_sHphobeHitAtom(fx_HphobeHit* hit);
void fx_aiHphobeHitAtom(fx_HphobeHit* hit, int i, db_Atom* atom);
void fx_diHphobeHitAtom(fx_HphobeHit* hit, int i, db_Atom* atom);
void fx_kHphobeHitAtom(fx_HphobeHit* hit);

// Detaches every atom of the hit (the index keeps its storage and bounds).
void fx_dAllHphobeHitAtom(fx_HphobeHit* hit);
// Clears a hit that is in no list: detaches and deletes its point, detaches every
// atom, kills the atom index and the hit.
void fx_purgeHphobeHit(fx_HphobeHit*& hit);

#endif
