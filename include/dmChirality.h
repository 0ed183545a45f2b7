// Chirality from geometry: the R, S, r or s sense of every recognised stereo
// centre of a fragment in one 3D geometry, recorded on the atoms through the
// data model's CIP chirality records (du_gAtomCIPChirality and kin), and the
// classification of a fragment by the stereo flags of its atoms.
//
// A candidate is an atom of short-form group 4 or 5 with exactly four bonds, or
// of group 6 with at least three, with at most one hydrogen neighbour; unless the
// setting "chiralityOnNonCarbon" is on, carbon only. Neighbours are ranked by
// dmCIP.h: a first sweep by atomic numbers records R (1) and S (2); when at least
// two centres were determined, a second sweep for the centres still open, in
// which neighbours recorded R weigh 0.1 and S 0.05 more, records r (3) and s (4).
// A recorded centre gets the stereo flags "determined" (4) and "centre" (8).
// Nothing here removes chirality set earlier: atoms already determined are left
// as they are, so callers that want a fresh result clear the conformation first.
#ifndef ZYM_DMCHIRALITY_H
#define ZYM_DMCHIRALITY_H

#include "zym/db/db.h"

// Determines and records the chirality of every candidate centre of the
// geometry's fragment. "dm_setGeomChirality : null Geom!!\n" and
// "dm_setGeomChirality : null Frag!!\n" are assertions.
void dm_setGeomChirality(db_Geom* geom);
// Removes every atom's CIP record for the conformation and clears the atoms'
// "determined" flag. "dm_clearConfChirality : null conf!!\n" for a null one.
void dm_clearConfChirality(db_Conf* conf);
// 0 when some atom is determined with neither the unknown flag (1) nor the
// qualifier (2) set, else 1 (also for a fragment without atoms).
short dm_tFragIsRelative(db_Frag* frag);
// 0 when some atom has the determined flag, the qualifier and the unknown flag
// all set; otherwise 1 when some atom is determined, 0 when none is.
short dm_tFragIsEnantiomer(db_Frag* frag);
// Records one ranking result: 0 clears the atom's "determined" flag and records
// nothing; a positive result records posCode, a negative one negCode, and both
// set the "determined" and "centre" flags.
void dmi_recordAtomChirality(db_Atom* atom, db_Conf* conf, int result, db_ChemPropChirality negCode,
                             db_ChemPropChirality posCode);

#endif
