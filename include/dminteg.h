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
// Refresh: after an edit, brings the derived data of a fragment up to date: the
// CIP chirality records and stereo flags of every geometry, the bond direction
// codes, the chirality shown on 2D layouts (CIP records and wedges, with the
// atoms of every displayed instance restyled), unique names for the fragment and
// its conformations, centred coordinates, and the fragment's valid byte
// (dm_updateFragIntegrity runs the whole sequence).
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
class db_Flat;
class db_Frag;
class db_Geom;

// --- validity ------------------------------------------------------------------------

// Full check; 1 valid, 0 not. A query fragment gives 0 with notHypothesis = 0 and
// report " Object is a Hypothesis." and touches no other output. Otherwise the
// in-ring bytes of the bonds are recomputed, and the flags, the lists of bad
// atoms and bonds (" " and a label each, a line break and five spaces before every
// fifth valence entry and every third bond entry), the topology text and the
// report (" Disconnected Topology", " Bad Valence at ...", " Bad Aromaticity at
// ...", " Bad BondDirections at ...", later ones joined by "\n  and") are set.
// A bad aromatic bond (the only aromatic bond of an atom, or outside rings) is
// listed once, labelled from its lower-index atom. A ring aromatic bond with a
// direction code is a bad direction, unless the code is UP or DOWN at the end of a
// stereo double bond that leaves the ring (the side its substituent lies on).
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
// truncated) than the largest valence it takes (dm_gAtomLargestValence: its
// element's largest legal valence, 12 for a metal, one more for each single bond
// of a non-metal to a metal) plus its charge. "dm_tFragBadValency : null Frag!!\n".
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

// --- refresh ------------------------------------------------------------------------------

// Clears and recomputes the chirality of one geometry (dm_clearConfChirality,
// dm_setGeomChirality). "dm_fixStereochemistry: Null Geom!\n",
// "dm_fixStereochemistry: Frag is a Query!\n".
void dm_fixStereochemistry(db_Geom* geom);
// Carries the chirality of geom (null: the fragment's first geometry; none:
// nothing happens) to the layout (du_set2DFlatChiralityTo3D) and restyles the
// atoms of each of its instances (dm_transferChemPropToVisPropBondStyle).
// "dm_fixStereochemistry: Null Flat!\n", "dm_fixStereochemistry: Null Frag!\n"
// (a layout of no fragment), "dm_fixStereochemistry: Frag is a Query!\n".
void dm_fixStereochemistry(db_Flat* flat, db_Geom* geom);
// Recomputes every geometry; then, when the fragment has a geometry, updates its
// first layout from its first geometry, and its further layouts too when it
// belongs to a compound. "dm_fixStereochemistry: Null Frag!\n",
// "dm_fixStereochemistry: Frag is a Query!\n".
void dm_fixStereochemistry(db_Frag* frag);
// The full stereo refresh: every CIP record removed (a layout's stay until it is
// rewritten below, so a fragment without geometries keeps what its layouts
// show), every geometry recomputed,
// stereo centres found afresh (dm_findStereoCenters with reset) and cleaned
// (dm_cleanFragChirality); the direction codes at atoms that are neither
// determined nor centres, or of unknown chirality, cleared; direction codes
// written from geom, or without one from each geometry in turn (the last one's
// remain); then the layouts updated from the first geometry: this fragment's,
// or, in a compound, those of every fragment of it that has a geometry.
// "dm_refreshAllStereochemistry: Null Frag!\n",
// "dm_refreshAllStereochemistry: Frag is a Query!\n",
// "dm_refreshAllStereochemistry: Frag-Geom Mis-match!\n" (geom of another
// fragment; checked before anything changes).
void dm_refreshAllStereochemistry(db_Frag* frag, db_Geom* geom);
// recompute 0: to's CIP records and chemical properties become from's
// (du_copyConfChemProps); otherwise to's chirality is recomputed as by
// dm_fixStereochemistry(geom) and from is not used.
void dm_copyGeomChemProps(db_Geom* from, db_Geom* to, short recompute);
// Gives the conformation a unique name: its own when the data model accepts it
// (a generated one when it has none), else generated names until one is accepted
// (more than 100000 refusals are the kernel fatal error "dm_updateGeom: could not
// generate unique conf name!", "dm_updateFlat: ..." for a layout); with centre
// non-zero, centres it (dm_translateConfToOrigin, tolerance
// dm_SMALL_DISPLACEMENT_g). "dm_updateGeom: Null Geom!\n", "dm_updateFlats: Null Flat!\n".
void dm_updateGeom(db_Geom* geom, short centre);
void dm_updateFlat(db_Flat* flat, short centre);
// The same for every geometry / layout, in list order.
// "dm_updateFragGeoms: Null Frag!\n", "dm_updateFragFlats: Null Frag!\n".
void dm_updateFragGeoms(db_Frag* frag, short centre);
void dm_updateFragFlats(db_Frag* frag, short centre);
// The whole update: valid byte 0; an unnamed fragment named "UnnamedFrag-<n>"
// with the first n from 1 the data model accepts; dm_fixFragAromaticity;
// dm_markFragRotatableBonds(frag, 1); dm_refreshAllStereochemistry with the first
// geometry (useFirstGeom non-zero) or none; dm_updateFragGeoms(centreGeoms);
// dm_updateFragFlats(1); valid byte 1 when dm_FragIsValid answers 1. An invalid
// fragment is no error. "dm_updateFragIntegrity: Null Frag!\n",
// "dm_updateFragIntegrity: Frag is a Query!\n",
// "dm_updateFragIntegrity : no unique name possible!!\n".
void dm_updateFragIntegrity(db_Frag* frag, short useFirstGeom, short centreGeoms);

#endif
