// fx_AcpDnrHit: one hit of a hydrogen-bond acceptor or donor cursor: the atom,
// optionally one projected point where a partner would sit, and a value.
//
// A hit owns its point (a heap ku_Point, deleted when the hit is cleared) and
// never owns its atom. Hits are made and listed by their cursor (fxAcpDnrCursor.h);
// callers read them through the cursor API (fxAcpDnr.h).
//
// Misuse (null records, killing a hit that still holds a point, an atom or a
// successor) stops with ku_noMsgFail("fxAcpDnrHit", line).
#ifndef ZYM_FXACPDNRHIT_H
#define ZYM_FXACPDNRHIT_H

#include "zym/kernel/kuPoint.h"

class db_Atom;

struct fx_AcpDnrHit {
    fx_AcpDnrHit* next = nullptr;  // link within the cursor's hit list
    ku_Point* point = nullptr;     // owned
    db_Atom* atom = nullptr;       // not owned
    double value = 0.0;
};

// A new empty hit; null when memory is exhausted.
fx_AcpDnrHit* fx_cAcpDnrHit();
// Asserts that next, point and atom are null, frees the hit and nulls the pointer.
void fx_kAcpDnrHit(fx_AcpDnrHit*& hit);

void fx_aAcpDnrHitPoint(fx_AcpDnrHit* hit, ku_Point* point);
void fx_dAcpDnrHitPoint(fx_AcpDnrHit* hit, ku_Point* point);
ku_Point* fx_gAcpDnrHitPoint(fx_AcpDnrHit* hit);

void fx_aAcpDnrHitAtom(fx_AcpDnrHit* hit, db_Atom* atom);
void fx_dAcpDnrHitAtom(fx_AcpDnrHit* hit, db_Atom* atom);
db_Atom* fx_gAcpDnrHitAtom(fx_AcpDnrHit* hit);

double fx_gAcpDnrHitValue(fx_AcpDnrHit* hit);
void fx_rAcpDnrHitValue(fx_AcpDnrHit* hit, double value);

// Clears a hit that is in no list: detaches and deletes its point, detaches its
// atom and kills it.
void fx_purgeAcpDnrHit(fx_AcpDnrHit*& hit);

#endif
