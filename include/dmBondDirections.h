// Bond direction flags from a conformation: writes the stereo configuration a
// conformation shows into the direction codes of the fragment's bonds, so that
// the molecule carries it without coordinates and the SMILES writer can write
// it as stereo marks. Tetrahedral centres are read from a 3D geometry only; double
// bonds from any conformation, 3D or 2D. Neighbours are taken in the canonical
// order of the SMILES writer (for a query fragment, node order), so equal
// molecules get equal codes.
//
// A centre gets SOUTH (2) and NORTH (1) at the centre on its bonds to its two
// lowest-ranked neighbours, then UP (3) on the third and DOWN (4) on a fourth when
// the first three neighbours turn one way, exchanged when they turn the other.
// At a double bond of code 200 both ends get UP on the bond to their reference
// neighbour and DOWN on the other; the far end's codes are exchanged when the
// reference neighbours lie trans. A trans double bond whose reference bonds lie in
// its smallest ring of fewer than eight atoms cannot be: it is reported
// ("DMBadRingCisTrans", dmDistorted.h) and encoded cis. Distorted centres are
// reported ("DistortedChiralCenter") and marked unknown.
//
// The stereo atoms are found first (dm_findStereoCenters, atoms marked earlier
// staying marked), so the codes follow from the molecule and the conformation
// alone; a query fragment keeps the stereo atoms it is given.
#ifndef ZYM_DMBONDDIRECTIONS_H
#define ZYM_DMBONDDIRECTIONS_H

#include "zym/db/db.h"

// Rewrites the direction codes of every bond of frag from conf. withUnknown
// non-zero also encodes atoms whose chirality is marked unknown; with 0 they keep
// no codes. "dm_setBondDirectionFlags : null Frag!!\n" and
// "dm_setBondDirectionFlags : null Conf!!\n" are assertions.
void dm_setBondDirectionFlags(db_Frag* frag, db_Conf* conf, short withUnknown);

#endif
