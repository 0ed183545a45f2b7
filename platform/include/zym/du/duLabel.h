// Readable labels of atoms and bonds for reports: an atom is its element symbol
// followed by its 1-based node index ("C1", "N12"; a node that is not an atom, or
// an atom without element, is "X" with its index), a bond the labels of its two
// ends joined by "-" ("C1-O2"). A null argument is an assertion naming the utility.
#ifndef ZYM_DU_DULABEL_H
#define ZYM_DU_DULABEL_H

#include "zym/db/db.h"

ku_str du_makeAtomLabel(const db_Atom* atom);
ku_str du_makeBondLabel(const db_Node* a, const db_Node* b);

#endif
