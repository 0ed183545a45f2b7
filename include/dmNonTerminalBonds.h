// The count of non-terminal single bonds of a fragment: the bonds of order code 100
// (101 does not count) whose two atoms each have more than one bond. Conformer
// comparisons scale their RMS tolerances with it.
#ifndef ZYM_DMNONTERMINALBONDS_H
#define ZYM_DMNONTERMINALBONDS_H

class db_Frag;

// "dm: nil dbFrag passed!" for a null fragment.
int dm_sFragNonTerminalSingleBond(db_Frag* frag);

#endif
