// Conversion of a fragment with its first 3D geometry into an SMD molecule
// (zym/na/naSMD.h) for the modules that work on SMD structures.
//
// Every node becomes the SMD atom of the same index (atomic number, formal charge,
// coordinates divided by 100, that is angstrom, and the van der Waals radius and
// well depth of its force-field type), every bond the SMD bond of its position
// among the fragment's bonds (its two atom indices and its bond-order code), listed
// in the bond-index lists of both its atoms. Edges that are not bonds are left out.
// The parameter context the typing needs lives only for the call; its ring
// perception reads the bonds' in-ring flags, which the caller marks beforehand
// when ring atoms should be typed as such.
//
// Messages (class 4, project 15), each with a null result and the fragment left as
// it was: "SMDNodeNotAtom" (the 1-based index of the first node that is not an
// atom) when the nodes are not all atoms, "SMDNoGeometry" when the fragment has no
// 3D geometry.
#ifndef DM_SMD_H
#define DM_SMD_H

#include "zym/db/db.h"
#include "zym/na/naSMD.h"

// The new SMD molecule "NoName", owned by the caller; null when refused (see
// above). A null fragment is an assertion.
SMDFrag* convFrag2SMDFrag(db_Frag* frag);

#endif
