// Cumulenes: chains of cumulated double bonds (allene C=C=C, butatriene C=C=C=C,
// ketenimines, carbodiimides). The chain runs from an end atom through inner atoms
// that have exactly two bonds, both double, to the other end. With an even count of
// double bonds the planes of the two ends stand at a right angle (an allene with two
// different substituents at each end is axially chiral); with an odd count the two
// ends lie in one plane. Distance geometry and the force field both read the chain
// from here; nothing is stored.
#ifndef DM_CUMULENE_H
#define DM_CUMULENE_H

#include <vector>

#include "zym/db/db.h"

// The cumulene that starts at atom `end` with its bond `bond`: its atoms from end to
// end in `chain`. Answers the count of cumulated double bonds (at least 2), or 0 with
// an empty chain when `end` is an inner atom itself, `bond` is not a double bond,
// fewer than two double bonds follow, or the double bonds close a ring of their own.
int dm_cumuleneChain(db_Atom* end, db_Bond* bond, std::vector<db_Atom*>& chain);

#endif
