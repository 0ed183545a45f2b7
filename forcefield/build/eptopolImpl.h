// Private helpers of the topology builder shared with the torsion-tree builder.
#ifndef ZYM_FORCEFIELD_EPTOPOLIMPL_H
#define ZYM_FORCEFIELD_EPTOPOLIMPL_H

#include <vector>

#include "ep.h"

class db_Atom;

namespace epi {

// The atom node of a data-model atom in the sub-fragment, or null.
ep_Atom* atomOf(ep_SubFrag* s, db_Atom* a);
// The neighbours of b other than `other` that carry the bit, by descending atomic
// number (ties in bond order).
void outerAtoms(db_Atom* b, db_Atom* other, db_UBit atoms, std::vector<db_Atom*>& out);
// The cached vector of the bond between two atom nodes pointing from `from` to `to`.
const double* bondVec(ep_Atom* from, ep_Atom* to);
// Adds the dihedral a-b-c-d to the torsion with its parameters.
void addDihedral(ep_SubFrag* s, ep_Torsion* t, db_Atom* a, db_Atom* b, db_Atom* c, db_Atom* d, double nDihed);
// Attaches the axis nodes, links the central bond vector and adds one dihedral per
// pair of outer atoms.
void addTorsionDihedrals(ep_SubFrag* s, ep_Torsion* t, db_Atom* b, db_Atom* c, const std::vector<db_Atom*>& outerB,
                         const std::vector<db_Atom*>& outerC);

}  // namespace epi

#endif
