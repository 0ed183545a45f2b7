// Internal: what configuration a stereo atom can hold in the SMILES dialect, as the
// reader and the canonical writer (and the ranking's stereo keys) see it.
//
// The dialect says the configuration of a stereo atom with direction codes on its
// bonds. Two kinds of atom can carry one: a tetrahedral centre (three or four
// neighbours with the codes SOUTH, NORTH, UP and DOWN; with three, the fourth is
// implicit) and the end of a stereo double bond (one or two substituents with UP or
// DOWN, the double bond itself without a code, the other end an end of the same
// kind). Any other atom marked as a stereo atom (a hydrogen, an atom with fewer than
// three neighbours and no such double bond, more than four neighbours, three
// neighbours one of them double-bonded when the atom is not sulfur, two hydrogens
// that its token counts) has codes that mean nothing: the reader reads it as of
// unknown sense, and the writer writes it so. One rule on both sides makes every text the writer writes read back into
// itself.
#ifndef ZYM_STRUCTURE_DMSTEREOKIND_H
#define ZYM_STRUCTURE_DMSTEREOKIND_H

#include "zym/db/db.h"

enum dmi_StereoKind { dmi_StereoNone = 0, dmi_StereoTetrahedral, dmi_StereoDoubleBondEnd };

// The kind of configuration the stereo atom x can hold, from the molecule around
// it: a double-bond end needs the other end to be a stereo atom that is an end of
// the same bond. Stereo flags other than bit 3 of the other end are not looked at.
dmi_StereoKind dmi_stereoKind(const db_Atom* x);

// The stereo double bond of a double-bond end (dmi_stereoKind gives
// dmi_StereoDoubleBondEnd), else null.
db_Bond* dmi_stereoDoubleBond(const db_Atom* x);

// Whether x is written and read as a stereo atom of known configuration: bit 3 set,
// bit 0 (sense unknown) clear, and a kind that can hold a configuration.
bool dmi_knownStereo(const db_Atom* x);

#endif
