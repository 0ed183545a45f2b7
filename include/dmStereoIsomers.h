// Stereo-isomer policy and enumeration: whether the conformers of a fragment's
// stereo-isomers are to be generated separately, fixing or releasing the sense of
// one stereo centre through the direction codes of its bonds, quasi-chiral
// nitrogen centres (pyramidal, non-ring, three single bonds, marked as stereo
// centres) with the module's list of them, and the recursive enumeration of the
// stereo-isomers over the unknown centres with a budget of conformers per isomer.
//
// An unknown stereo centre carries the stereo flags "centre" (8) and "unknown" (1).
// The sense of a centre is carried by the direction codes its bonds have at it,
// taken in the atom's bond order: sense 1 writes 1, 2, 3, 4, sense 2 writes
// 1, 2, 4, 3 (both clear "unknown"); releasing writes 0 to all four and sets
// "unknown". Bonds after the fourth keep their codes.
//
// Settings: the policy reads the load-time switches of dmTopology.h
// ("confAnalysis.treatStereoIsomersSeparately", "confAnalysis.enumerateFirstFiveStereoCenters").
//
// Module state: the quasi-chiral nitrogen list, absent until built. Its atoms must
// outlive it; calls must not overlap.
#ifndef DM_STEREOISOMERS_H
#define DM_STEREOISOMERS_H

#include "zym/db/db.h"

// 1 when the stereo-isomers' conformers are to be generated separately: the
// switch is on, the fragment has at most two conformations, it has n > 0 unknown
// four-bond centres (n >= 6 counts as 5 when the first-five switch is on, else
// answers 0) and 2^n <= maxConfs.
short dm_isomerConfsShouldBeGeneratedSeparately(db_Frag* frag, int maxConfs);

// Sense 1, sense 2, and release of one centre. An atom with fewer than three bonds
// stops with "dm: nil dbBond!" (the codes before the missing bond are set).
void dm_setDBAtomUnknownChiralityFlagsDirection1(db_Atom* atom);
void dm_setDBAtomUnknownChiralityFlagsDirection2(db_Atom* atom);
void dm_setDBAtomUnknownChiralityFlagsNoDirection(db_Atom* atom);

// 1 for a nitrogen stereo centre with no ring bond and three bonds of code 100.
short isAtomQuasiChiralCenter(db_Atom* atom);
// 1 when the quasi-chiral nitrogen list exists, holds the atom, and the atom is a
// three-bond nitrogen for which isAtomQuasiChiralCenter answers 1.
short isMarkedQuasiChiralCenter(db_Atom* atom);

// The number of unknown stereo centres with exactly four bonds.
void dm_countUnknownTetravalentStereoCenters(db_Frag* frag, int& count);
// Makes a new list of the fragment's quasi-chiral nitrogens (atom order) and sets
// their flags "unknown" and "determined"; an earlier list is released first.
void dm_buildQuasiChiralNitrogenList(db_Frag* frag);
// Clears "unknown" and "determined" on the listed atoms and destroys the list.
void dm_releaseQuasiChiralNitrogenList();

// The caller's callback of one complete stereo-isomer: it receives the count of
// conformers granted and may lower it; its answer is not used.
typedef int (*dm_StereoIsomerCallback)(void* userData, int& count, db_Frag* frag);

// Enumerates the stereo-isomers over the centres from `atom` on (in atom order)
// that carry atomBit, are unknown, and have four bonds or are marked quasi-chiral
// nitrogens: each takes sense 1, then sense 2, and is released after. At each
// complete isomer the callback gets perIsomer (one more while extra > 0, which is
// then lowered), capped at maxTotal - total, and total grows by the count the
// callback leaves. Stops once total reaches maxTotal. passThrough is not used.
void dm_enumerateStereoIsomers(db_Frag* frag, db_UBit atomBit, int passThrough, db_Atom* atom, int maxTotal,
                               int perIsomer, int& total, int& extra, void* userData,
                               dm_StereoIsomerCallback callback);

// Exchanges direction codes 1 and 2 at every four-bond atom whose stereo flags
// carry the qualifier (2). Such an atom without both a 1 and a 2 stops with
// "du: Couldn't swap flags!".
void dm_swapFragStereoDirections(db_Frag* frag);

// 1 when the atom is an unknown stereo centre and carries the bit.
short dmi_tAtomIsUnknownCenterWithBit(db_Atom* atom, db_UBit bit);
// 0 for a stereo centre of determined chirality (flags 8 and 4, not 1), else 1.
short dmi_tAtomIsNotDeterminedCenter(db_Atom* atom);

#endif
