// Internals shared by the parameter sources (and reached by their tests): the slot
// of the process-wide header, the bond order of an atom pair as the keys use it, and
// the change count of the header records that the best-match tables are built from.
#ifndef ZYM_PARAMS_PAINTERNAL_H
#define ZYM_PARAMS_PAINTERNAL_H

#include "paHeader.h"
#include "paIntCrd.h"

class db_Atom;

// The slot that holds the process-wide header (null when none is built); only
// pa_fPAHeader and pa_purgePAHeader change it.
pa_Header*& pai_processHeader();

// The bond order of an atom pair from the data model: 4 for code 150, 2 for 200 and
// 201, 3 for 300 and 301, 1 for any other code or when the atoms are not bonded.
pa_BondOrderType pai_gAtomsBondOrder(db_Atom* a, db_Atom* b);

// A count that changes whenever any header is made or destroyed, any member index
// of a header is created, killed, attached to or detached from, or the atom types of
// any record change: tables derived from the records are rebuilt when it differs
// from the count they were built at.
unsigned long pai_recordsGeneration();
void pai_recordsChanged();

#endif
