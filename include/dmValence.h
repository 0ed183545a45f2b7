// Valence, charges and hydrogens: deciding and storing an atom's valence from its
// bonds and charge (repairing charge-separated groups written with too many bonds
// on the way), adding the hydrogens an atom lacks or removing the terminal
// hydrogens it has too many of, raising or lowering an atom's valence by
// hydrogens or a terminal oxygen, finding an acidic hydrogen, recording the
// aromatic rings of a fragment as groups, and giving a query atom its explicit
// hydrogen query atoms.
//
// Terms:
// - missing hydrogens of an atom: valence + charge - bonding order
//   (du_gAtomBondingOrder), none for an aromatic atom that gives its lone pair to
//   the ring (dm_sAtomMissingHydrogens): a pyrrole-type N-H keeps its hydrogen;
// - terminal hydrogen: a hydrogen neighbour with exactly one bond;
// - a new hydrogen is made with du_addAtom and du_addBond: bond code 100, direction
//   code 0 at both ends. It gets a point only in the fragment's own 3D geometry
//   (db_Frag::ownGeom), at the ideal X-H length where a position is computed; the
//   fragment's other conformations are left alone.
//
// Messages go to channels of class 4, project 15: "DMGroupValenceFixed" (one value,
// "A nitro" or "An aromatic amine oxide"), "DMDativeSOFixed" (no value),
// "TooManyNeededHs" (one value, the query atom's name).
//
// A null atom, fragment or query atom is a programming error (PROTECTEXCEPTION)
// with the text given for each function.
//
// One value lives between calls: hydrogen's electronegativity, read from the
// hydrogen element the first time dm_refillAtomValence needs it.
#ifndef DM_VALENCE_H
#define DM_VALENCE_H

#include "zym/db/dbObj.h"

class db_Atom;
class db_Bond;
class db_Frag;
class db_QAtom;
class du_removeSelObj;

// --- valence ---------------------------------------------------------------------------

// Decides the atom's valence from its bonding order and charge and stores it.
// Answers 1 when it stored it; 0 when the valence is not acceptable, or when the
// atom is aromatic (flag 1) with a valence other than its element's default (then
// aromaticMismatch is 1; otherwise it is 0).
// On the way it repairs:
// - a positively charged sulphur with single bonds to negative oxygens: each such
//   bond becomes a double bond, the oxygen neutral, the sulphur's valence + 2 and
//   charge - 1, until its charge is 0 or its valence 6 ("DMDativeSOFixed");
// - a neutral nitrogen with three bonds written five-valent (nitro) or
//   four-valent and aromatic (aromatic amine oxide): its first double bond to a
//   neutral oxygen becomes a charge-separated single bond N+ - O-
//   ("DMGroupValenceFixed"); the valence is then decided again from the repaired
//   group, so N(=O)=O is accepted with valence 3 (answer 1). A nitrogen that
//   carries a charge already is not repaired: every repair moves charge between
//   two atoms and never changes the molecule's net charge.
// A bare cation (no bonds, positive charge that is a legal valence) gets its
// charge as valence; a column-13 anion with four bonds is accepted with valence 5.
// A metal (alkali, alkaline earth, d- and f-block, and the post-transition metals)
// takes any valence from 0 to 12: in a complex its coordinate bonds are written as
// single bonds, four or six on the nickel or copper of a chelate. A non-metal
// with single bonds to metals (the NH2 of an ethylenediamine complex, a water on
// iron) takes its element's valence plus up to one for each such bond: they may be
// coordinate bonds made with its lone pairs.
// "dm_setAtomValence: Null Atom!\n".
short dm_setAtomValence(db_Atom* atom, short& aromaticMismatch);

// The largest valence the atom takes: 12 for a metal; for any other atom its
// element's largest legal valence plus its single bonds to metals (see
// dm_setAtomValence). "dm_gAtomLargestValence: Null Atom!\n".
int dm_gAtomLargestValence(db_Atom* atom);

// Adds the missing hydrogens (dm_addNecessaryHydrogens) or deletes surplus
// terminal hydrogens, the first ones in bond-list order. A terminal oxygen with no
// hydrogen on an N+ that has no bond to an O- yet (an N-oxide written without
// charges) is made O- first and needs one hydrogen fewer. A positive atom whose
// element is less electronegative than hydrogen gets no hydrogens.
// "dm_refillAtomValence : null Atom!!\n".
void dm_refillAtomValence(db_Atom* atom, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind);

// dm_refillAtomValence for every atom of the fragment in fragment order (atoms
// added on the way are visited too); each hydrogen of an atom that belongs to no
// group is then put, with its bond, into the substituent groups the atom belongs
// to (in membership order). "dm_refillFragValence : null Frag!!\n".
void dm_refillFragValence(db_Frag* frag, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind);

// Adds the missing hydrogens of the atom and places them in the fragment's own
// geometry (when it has one): an atom without bonds first gets one hydrogen at
// (ideal length, 0, 0) from it; then every explicit hydrogen of the atom is moved
// to its ideal position (dm_calcHPositions). With both bits live (non-zero) and
// exactly one hydrogen added to an atom that now has four bonds, the hydrogen is
// instead laid in the atom's plane (z of the atom) opposite the mean planar
// direction of the bonds that do not carry excludedBonds, at their mean planar
// length, provided at least one bond carries excludedBonds. Always answers 1.
// "dm_addNecessaryHydrogens : null Atom!!\n".
short dm_addNecessaryHydrogens(db_Atom* atom, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind);

// Adds one hydrogen; with a geometry it lies at the atom's point + (ideal X-H
// length, 0, 0). "dm_addTerminalHydrogen : null Atom!!\n".
void dm_addTerminalHydrogen(db_Atom* atom, db_Atom*& hydrogen, db_Bond*& bond);

// Adds the fourth substituent of an atom with exactly three bonds as a hydrogen
// opposite them (along minus the sum of the unit vectors from the atom to its
// neighbours, at the ideal X-H length). When the three directions cancel (three
// bonds in a plane at 120 degrees) the hydrogen goes along the normal of their
// plane; when every neighbour sits on the atom, along +z. Never a NaN point.
// "dm_addTetrahedralHydrogen : null Atom!!\n",
// "dm_addTetrahedralHydrogen : wrong bond count!!\n".
void dm_addTetrahedralHydrogen(db_Atom* atom, db_Atom*& hydrogen, db_Bond*& bond);

// --- oxidation and reduction -------------------------------------------------------------

// Whether the (uncharged) atom's valence can be raised, and to what: a trivalent
// nitrogen (aromatic with 2 bonds, or not aromatic with fewer than 4) to 4 (as an
// N-oxide); otherwise the next legal valence, valence + 1 or valence + 2, below 8.
// "dm_tCanOxidizeAtom : null atom!!\n".
short dm_tCanOxidizeAtom(db_Atom* atom, int& newValence);
// Whether the (uncharged) atom's valence can be lowered to valence - 1 or - 2
// (legal), by deleting that many hydrogens or, for - 2, a doubly bonded terminal
// oxygen. "dm_tCanReduceAtom : null atom!!\n".
short dm_tCanReduceAtom(db_Atom* atom, int& newValence);

// Raises the valence to newValence (0 .. 7, legal, or 4 for a nitrogen, made as an
// N-oxide): by one (or any step but 2) through hydrogens; by 2, or as an N-oxide,
// by adding a terminal oxygen (double bond; for the N-oxide a single bond with N+
// and O-) at a free site of the atom in the fragment's own geometry, after which
// the atom's terminal neighbours are laid out again in its own 2D layout. The
// coordinate steps are skipped for a fragment without a geometry (layout).
// Requests the legal valences do not allow are ignored.
// "dm_oxidizeAtom : null atom!!\n".
void dm_oxidizeAtom(db_Atom* atom, int newValence);
// Lowers the valence to newValence (0 .. 7, legal, below the valence): by 2 by
// deleting a doubly bonded terminal oxygen when there is one, otherwise by
// deleting terminal hydrogens when there are enough. Otherwise nothing.
// "dm_reduceAtom : null atom!!\n".
void dm_reduceAtom(db_Atom* atom, int newValence);
// The atom's first neighbour (bond-list order) that is an oxygen with exactly one
// bond of code 200 or 201; null when there is none.
// "dm_tHaveReducibleOxygen : null atom!!\n".
db_Atom* dm_tHaveReducibleOxygen(db_Atom* atom);

// --- salts, aromatic rings, query hydrogens -----------------------------------------------

// The hydrogen of the fragment's first acidic hydroxyl (fragment order): an oxygen
// with two bonds, one to a hydrogen with one bond, the other to a carboxylic
// carbon (not aromatic, three bonds, a double bond to another oxygen), a
// phosphorus of valence above 3 or a sulphur of valence above 2. Null when none.
// "dm_getAcidicHydrogen: null frag passed!".
db_Atom* dm_getAcidicHydrogen(db_Frag* frag);

// Records every aromatic ring of the fragment as a group of the header's group
// element "AromaticGroup" (its atoms and ring bonds, going round the ring), after
// deleting the fragment's "AromaticGroup" and "FusedAromaticGroup" groups; nothing
// is done when every aromatic ring bond (in-ring flag, code 150) already belongs
// to such a group. The ring bonds must be marked (dm_markFragBondsInCycles).
// "dm_loadAromaticRings : null Frag!!\n"; a header without "AromaticGroup" is
// "dm_loadAromaticRings : no GElem on header!!\n".
void dm_loadAromaticRings(db_Frag* frag);

// Gives a (non-hydrogen) query atom as many explicit hydrogen query atoms as its
// lowest admitted hydrogen count asks for, at ideal positions in the query's
// master geometry: existing hydrogen neighbours are placed first, surplus ones are
// deleted (through `remover`), missing ones are added to the query atom's operator
// with query bonds named "bond-<k>". When the point group has fewer free sites,
// as many as fit and "TooManyNeededHs". A query atom of no query, or of a query
// without a master geometry, is left alone. "dm_setHQAtoms : null QAtom!!\n".
void dm_setHQAtoms(db_QAtom* qatom, du_removeSelObj* remover);

// --- internal, exposed for tests ----------------------------------------------------------

// 1 when the atom is an oxygen bonded by a code-100 bond to a nitrogen of charge +1
// that has no code-100 bond to an oxygen of charge -1 (the last such nitrogen
// decides); nBonds and nHydrogens count the oxygen's bonds and hydrogen neighbours.
short dm_tNOxideOxygen(db_Atom* atom, int& nBonds, int& nHydrogens);

#endif
