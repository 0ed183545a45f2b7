// fx_Atomlist: a transient chained list of fx_Atom records (the neighbour list of
// one atom in the surface computation). The list owns nothing: its atoms belong to
// a surface volume, and every atom is detached before the list goes away.
//
// Misuse (null records, killing a list that is not empty) stops with
// ku_noMsgFail("fxAtomlist", line).
#ifndef ZYM_FXATOMLIST_H
#define ZYM_FXATOMLIST_H

#include "fxAtom.h"

struct fx_Atomlist {
    fx_Atom* head = nullptr;
};

fx_Atomlist* fx_cAtomlist();
// Asserts that the list is empty, frees it and nulls the pointer.
void fx_kAtomlist(fx_Atomlist*& list);

// Inserts the atom at the head, or after `after` when given.
void fx_aAtomlistAtom(fx_Atomlist* list, fx_Atom* atom, fx_Atom* after = nullptr);
// Unlinks the atom (searched from `prev` when given).
void fx_dAtomlistAtom(fx_Atomlist* list, fx_Atom* atom, fx_Atom* prev = nullptr);
fx_Atom* fx_fAtomlistAtom(fx_Atomlist* list);
fx_Atom* fx_nAtomlistAtom(fx_Atomlist* list, fx_Atom* atom);

#endif
