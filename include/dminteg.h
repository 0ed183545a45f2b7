// Fragment integrity: tests that tell whether a fragment is a sound molecule
// before other operations rely on it, and the repairs that bring imported or
// edited structures into that state.
//
// Validity: whether the atoms (or all nodes) of a fragment hang together, whether
// each atom's stored valence agrees with its bonds and charge, whether aromatic
// bonds (code 150) sit in rings and are paired at their atoms, and whether bond
// direction codes are consistent. dm_FragIsValid runs the checks together and
// writes a readable report built from the data model's atom and bond labels.
//
// Repair: a compound of several fragments is checked and, when its net charge is
// positive, neutralised by removing acidic hydrogens (salt repair); a fragment of
// several unconnected parts is split into one fragment per part, each keeping
// every geometry and layout of its atoms; aromatic bond codes that no aromatic
// ring supports are turned back into ordinary bonds.
//
// Everything works in place on the caller's objects. Temporary changes made during
// a search (object bits, hydrogens turned into fluorine) are undone on every exit,
// a kernel error included. Floods run on explicit stacks, so fragment size is not
// limited by the call stack.
//
// Messages are sent on channels built for the call, project 15: "DMSaltRepair"
// (class 4, no values), "DMBadSalt" (class 6: the compound's name, the number of
// valid fragments counted, the net charge), "RingDearomatized" (class 1, no values).
//
// Programming errors (null objects, queries where a molecule is needed, unknown
// direction codes) stop through the kernel's assertion with the texts given below.
#ifndef DM_INTEG_H
#define DM_INTEG_H

#include "zym/kernel/kuStr.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Compound;
class db_Frag;

// --- validity ------------------------------------------------------------------------

// Full check; 1 valid, 0 not. A query fragment gives 0 with notHypothesis = 0 and
// report " Object is a Hypothesis." and touches no other output. Otherwise the
// in-ring bytes of the bonds are recomputed, and the flags, the lists of bad
// atoms and bonds (" " and a label each, a line break and five spaces before every
// fifth valence entry and every third bond entry), the topology text and the
// report (" Disconnected Topology", " Bad Valence at ...", " Bad Aromaticity at
// ...", " Bad BondDirections at ...", later ones joined by "\n  and") are set.
// "dm_FragIsValid: Null Frag!\n".
short dm_FragIsValid(db_Frag* frag, short& valenceOK, short& connected, short& aromaticityOK, short& directionsOK,
                     short& notHypothesis, ku_str& badValenceAtoms, ku_str& topologyText, ku_str& badAromaticityBonds,
                     ku_str& badDirectionBonds, ku_str& report);
short dm_FragIsValid(db_Frag* frag, short& valenceOK, short& connected, ku_str& report);
short dm_FragIsValid(db_Frag* frag, ku_str& report);
short dm_FragIsValid(db_Frag* frag);

// 1 when every atom can be reached from the first atom over bonds (no atom: 1).
// "dm_tFragIsConnected: nil frag passed!".
short dm_tFragBondAtomIsConnected(db_Frag* frag);
// 1 when every node can be reached from the first node over edges of any kind
// (no node: 1). "dm_tFragIsConnected: nil frag passed!".
short dm_tFragEdgeNodeIsConnected(db_Frag* frag);
// 1 when some atom carries more bond order (the sum of its bond codes / 100,
// truncated) than the largest legal valence (0 .. 6) of its element plus its
// charge. "dm_tFragBadValency : null Frag!!\n".
short dm_tFragBadValency(db_Frag* frag);
// 1 when the direction codes of the atom's bonds at this atom are consistent: no
// code 1 .. 6 twice, or a d3h centre with exactly one UP and one DOWN. A code
// above 6 is "dm_BondDirectionFlagsAreValid: Unknown Direction!\n"; a null atom
// "dm_BondDirectionFlagsAreValid: Null Atom!\n".
short dm_BondDirectionFlagsAreValid(db_Atom* atom);
// The per-atom valence test of dm_FragIsValid (for the library's own use): with
// bonding order o, charge q and stored valence v, a bare cation (o = 0, q >= 1)
// needs v = q, any other atom v = o - q; a column-13 anion with four bonds' worth
// of order (tetrafluoroborate) is accepted too.
short dmi_tAtomValenceOK(db_Atom* atom);

// --- repair ----------------------------------------------------------------------------

// 1 when the compound is valid, possibly after salt repair; the same value goes
// to its valid byte. A compound without fragments, of one valid fragment, or of
// valid fragments whose charges cancel is valid. Any invalid fragment leaves it
// invalid. A positive net charge c of valid fragments is repaired when c acidic
// hydrogens can be found (dm_getAcidicHydrogen): each is removed and the atom it
// was bonded to loses one unit of charge ("DMSaltRepair"); otherwise nothing
// changes. An invalid compound is reported with "DMBadSalt".
// "dm_tCompoundIsValid: Null Compound!\n".
short dm_tCompoundIsValid(db_Compound* compound);

// Splits the fragment in place, one piece per connected part: parts receives the
// input fragment (reduced to the part of its first atom), then one new fragment per
// further part in the order of their first atoms, then a null entry. A fragment
// without atoms, or a connected one, is its only piece. Every piece keeps every
// geometry and layout of the input (in list order, with names, marks, centres,
// energies, CIP records and bond styles) for its atoms, and the groups that hold
// any of them (a group whose members all went elsewhere leaves the piece). New
// pieces belong to no compound: the caller owns them. "dm_tSplitDisconnectedFrag: null Frag!",
// "dm_tSplitDisconnectedFrag: query passed!!\n".
void dm_tSplitDisconnectedFrag(db_Frag* frag, ku_VecT<db_Frag*>& parts);

// One sweep of bogus-aromaticity repair; 1 when it changed nothing. A bond that
// is the only aromatic bond of one of its atoms becomes a bond of the smaller free
// capacity of its two atoms (single to triple: below 1 gives single, above 3
// triple), its atoms non-aromatic; then every aromatic bond outside rings becomes
// single; hydrogens are refilled at the atoms touched (dm_refillAtomValence).
// "dm_repairFragBogusAromaticity: Null Frag!\n",
// "dm_clearFragBogusAromaticity: Frag is a Query!\n".
short dm_clearFragBogusAromaticity(db_Frag* frag);
// Sweeps until a sweep changes nothing. "dm_repairFragAromaticity: Null Frag!\n",
// "dm_repairFragBogusAromaticity: Frag is a Query!\n".
void dm_repairFragBogusAromaticity(db_Frag* frag);
// Rebuilds aromaticity from the fragment's rings: ring marks recomputed, aromatic
// groups deleted, every atom non-aromatic, rings perceived; atoms of aromatic
// rings become aromatic (their direction codes cleared) and their ring bonds code
// 150; any other aromatic bond becomes single with hydrogens refilled
// ("RingDearomatized" when one did); the aromatic groups are recreated
// (dm_loadAromaticRings). "dm_fixFragAromaticity: Null Frag!\n",
// "dm_fixFragAromaticity: Frag is a Query!\n".
void dm_fixFragAromaticity(db_Frag* frag);

#endif
