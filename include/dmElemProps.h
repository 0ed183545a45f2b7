// Element and electronic properties of single atoms and bonds: periodic position,
// default lone pairs, free / odd / lone-pair electrons, steric number and the crude
// point group that follows from it, pi electrons, hybridisation class, hydrogen
// counts, decimal bond orders and conjugation, formal bond tests, the amide
// (peptide) bond test, cis/trans tests on bond-atom direction codes, coordination
// numbers, valence repair by charge and two tests of terminal acceptors.
//
// Everything is a free function over the data model; nothing keeps state. A null
// atom, bond or element is a programming error (PROTECTEXCEPTION).
//
// Bond-order code (db_Bond::code) and its decimal order:
//   0 long bond 0.0 | 10 ionic 0.0 | 100 single 1.0 | 101 single, conjugated 1.34 |
//   150 aromatic 1.67 | 200, 201 double 2.0 | 300, 301 triple 3.0 | other 0.0.
// Bond-atom direction code: db_BondDirection (zym/db/dbNode.h); two ends both UP or
// both DOWN are cis, UP with DOWN trans.
#ifndef DM_ELEMPROPS_H
#define DM_ELEMPROPS_H

#include "zym/db/dbElem.h"

class db_Atom;
class db_Bond;
class db_ConfInst;
class db_QAtom;
class ku_Point;

// Point group of the electron sites around an atom (lower-case Schoenflies names;
// clv and dlh are the linear groups without and with a centre of symmetry).
// The crude point group of an atom only takes dm_SymC1, dm_SymD3h, dm_SymTd,
// dm_SymOh and dm_SymDlh. Names and parsing: dmIdealGeom.h. The underlying type
// is fixed so that every int is a valid value (one read from a file, say); those
// outside 0 .. 46 name no group.
enum dm_SymmetryGroupType : int {
    dm_SymNone = 0,
    dm_SymC1 = 1,
    dm_SymCs = 2,
    dm_SymCi = 3,
    dm_SymC2 = 4,
    dm_SymC3 = 5,
    dm_SymC4 = 6,
    dm_SymC5 = 7,
    dm_SymC6 = 8,
    dm_SymC7 = 9,
    dm_SymC8 = 10,
    dm_SymD2 = 11,
    dm_SymD3 = 12,
    dm_SymD4 = 13,
    dm_SymD5 = 14,
    dm_SymD6 = 15,
    dm_SymC2v = 16,
    dm_SymC3v = 17,
    dm_SymC4v = 18,
    dm_SymC5v = 19,
    dm_SymC6v = 20,
    dm_SymC2h = 21,
    dm_SymC3h = 22,
    dm_SymC4h = 23,
    dm_SymC5h = 24,
    dm_SymC6h = 25,
    dm_SymD2h = 26,
    dm_SymD3h = 27,
    dm_SymD4h = 28,
    dm_SymD5h = 29,
    dm_SymD6h = 30,
    dm_SymD8h = 31,
    dm_SymD2d = 32,
    dm_SymD3d = 33,
    dm_SymD4d = 34,
    dm_SymD5d = 35,
    dm_SymD6d = 36,
    dm_SymS4 = 37,
    dm_SymS6 = 38,
    dm_SymS8 = 39,
    dm_SymT = 40,
    dm_SymTh = 41,
    dm_SymTd = 42,
    dm_SymOh = 43,
    dm_SymClv = 44,
    dm_SymDlh = 45,
    dm_SymIh = 46
};

// Hybridisation class of an atom, with the point group dm_gAtomSymmetry gives it.
enum dm_AtomHybridType {
    dm_HybridSBlock = 0,       // periodic groups 1 and 2, hydrogen included (dlh)
    dm_HybridGroup17_18 = 1,   // halogens and noble gases (dlh)
    dm_HybridLinear = 2,       // sp; also groups 11 and 12 (dlh)
    dm_HybridTrigonal = 3,     // sp2; also groups 3 and 13 (d3h)
    dm_HybridTetrahedral = 4,  // sp3; also group 4 (td)
    dm_HybridGroup5 = 5,       // (d3h)
    dm_HybridGroup10 = 6,      // (td)
    dm_HybridGroup6_9 = 7,     // (oh)
    dm_HybridUnknown = 8,      // not classified (td)
    dm_HybridToCompute = 9     // asked for by force-field typing; never returned here
};

// Kind of an amide C-N bond (dm_tPeptideBond).
enum dm_PeptideBondType {
    dm_PeptideNH = 0,           // the nitrogen's lightest other substituent is a hydrogen
    dm_PeptideProlineLike = 1,  // substituent in a ring, next to a multiple or aromatic bond
    dm_PeptideNAlkylated = 2,   // the lightest other substituent is heavier
    dm_PeptideNone = 3          // not a peptide bond, or not determined
};

// --- periodic table -------------------------------------------------------------

// Short-form group 1 to 8 of main-group elements, 0 for every other element.
int dm_gAtomPeriodicGroup(db_Atom* atom);
// Group 1 to 18 (0 for element 0; lanthanides and actinides count as group 3).
// A number outside 0 .. 106 is the assertion "dm: Unrecognised element!".
int dm_gAtomFullPeriodicGroup(db_Atom* atom);
int dm_gAtomFullPeriodicGroup(int atomicNumber);
// Period 1 to 7 of the element ("du_gElemPeriodicRow: Atomic Number too high!" from 119).
int dm_gElemPeriodicRow(db_Elem* elem);
// Column 1 to 18 of the element (atomic number 0 gives 1; 58-71 and 90-103 give 3).
int dm_gElemPeriodicCol(db_Elem* elem);
// 1 when the atom's element type is `type`.
short dm_tAtomIsThisElem(db_Atom* atom, db_ElemType type);

// --- electrons and sites ------------------------------------------------------------

// Default lone pairs of the element at the valence: column 14 one at valence 2,
// column 15 one at 3, column 16 two at 2 and one at 4, column 17 three at 1, else 0.
int dm_sElemDefaultLonePair(db_Elem* elem, int valence);
int dm_sAtomDefaultLonePair(db_Atom* atom);
// Free electrons: max(0, valence - charge - bonding order).
int dm_sAtomFreeElectron(db_Atom* atom);
// 1 when the atom's lone pair is delocalised into a multiple bond next to it.
short dm_AtomLonePairDelocalized(db_Atom* atom);
// Lone-pair electron sites L of the atom; the odd electrons O through `oddElectrons`.
int dm_sAtomElectronSites(db_Atom* atom, int& oddElectrons);
int dm_sAtomElectronSites(db_Atom* atom);
// 1 when L - O > 0.
short dm_tAtomHasLonePair(db_Atom* atom);
// Hydrogens the atom lacks: valence + charge - bonding order (negative when it
// has that many too many). An aromatic atom (flag 1) whose bonds use up its
// valence (bond count - charge = valence) lacks none and has none too many: it
// brings a lone pair (pyrrole-type nitrogen, furan oxygen, a ring carbanion) or
// nothing to the ring and no multiple bond of its own, so its aromatic bonds
// count one each, not the one and a half of the bonding order.
int dm_sAtomMissingHydrogens(db_Atom* atom);
// Pi electrons as aromaticity perception counts them.
int dm_sAtomPiElectrons(db_Atom* atom);
int dm_sAtomPiElectronsMinusHydrogen(db_Atom* atom);

// --- crude point group and coordination -------------------------------------------

// Point group from the lone pairs and the steric number: 2 dlh, 3 d3h, 4 td,
// 5 dlh with three lone pairs else d3h, 6 oh with fewer than three lone pairs
// else c1, any other c1.
dm_SymmetryGroupType dm_calcCrudeElemSymmetry(int lonePairs, int stericNumber);
// Crude point group of the atom; its lone-pair sites through `lonePairs`.
dm_SymmetryGroupType dm_calcCrudeAtomSymmetry(db_Atom* atom, int& lonePairs);
dm_SymmetryGroupType dm_calcCrudeAtomSymmetry(db_Atom* atom);
dm_SymmetryGroupType dm_calcCrudeAtomMappedSymmetry(db_Atom* atom);
// Crude point group of a query atom, from its query bonds and admitted counts.
dm_SymmetryGroupType dm_calcCrudeQAtomSymmetry(db_QAtom* qatom);
// 1 when the crude point group is clv or dlh.
short dm_tAtomIsLinear(db_Atom* atom);
// Site count of the group (d3h 3, td 4, oh 6, dlh 2), for an atom at least its
// valence. Any other group: "dm_calcCoordinationNumber: unsupported symmetry\n".
int dm_calcCoordinationNumber(db_Atom* atom, dm_SymmetryGroupType sym);
int dm_calcCoordinationNumber(db_QAtom* qatom, dm_SymmetryGroupType sym);
// The point group of the atom's hybridisation class.
dm_SymmetryGroupType dm_gAtomSymmetry(db_Atom* atom);

// --- hybridisation ------------------------------------------------------------------

// Class from counts supplied by the caller (connections include implicit hydrogens).
dm_AtomHybridType dm_getAtomHybridType(int atomicNumber, int connections, int lonePairs, int valence);
// Class of a data-model atom from its bonds.
dm_AtomHybridType dm_getAtomHybridType(db_Atom* atom);

// --- hydrogens ----------------------------------------------------------------------

// Number of hydrogen neighbours; the atom's bond count through `bondCount`.
int dm_sAtomBoundHydrogen(db_Atom* atom, int& bondCount);
int dm_sAtomBoundHydrogen(db_Atom* atom);
// The first hydrogen neighbour in bond order, null when none.
db_Atom* dm_gAtomFirstHydrogen(db_Atom* atom);
// The hydrogen neighbour closest to `point` in the instance's conformation (stored
// coordinates; the first of equal distances); null when the atom has none.
db_Atom* dm_nearestHydrogen(db_ConfInst* inst, db_Atom* atom, ku_Point* point);
// 1 for a hydrogen that must stay visible in a display (on a heteroatom, a charged
// atom or a carbon doubly bonded to N, O, P, S, As, Se, Sb or Te).
short dm_HydrogenIsImportant(db_Atom* atom);
// Switches an important hydrogen (and its bonds) on in the instance's display.
void dm_setImportantHydrogenOn(db_ConfInst* inst, db_Atom* atom);
// Number of the atom's hydrogens that count as hydrogen-bond donor hydrogens.
int dm_sAtomHBondHydrogens(db_Atom* atom);

// --- bonds --------------------------------------------------------------------------

// Decimal order of the bond-order code (table above).
double dm_gDecimalBondOrder(db_Bond* bond);
// Conjugation measure of the bond.
double dm_calcBondConjugation(db_Bond* bond);
// 1 for codes 100 or 101 / 200 or 201 / 300 or 301.
short dm_tFormalSingleBond(db_Bond* bond);
short dm_tFormalDoubleBond(db_Bond* bond);
short dm_tFormalTripleBond(db_Bond* bond);
// Amide C-N test; outputs the carbonyl oxygen, the carbon, the nitrogen, the
// nitrogen's deciding substituent and the kind. The outputs are written as the
// test proceeds: use them only after a result of 1.
short dm_tPeptideBond(db_Bond* bond, db_Atom*& oxygen, db_Atom*& carbon, db_Atom*& nitrogen,
                      db_Atom*& substituent, dm_PeptideBondType& type);
short dm_tPeptideBond(db_Bond* bond);
// 1 when the direction codes of bond1 at atom1 and of bond2 at atom2 are both UP or
// both DOWN (cis) / UP and DOWN (trans); any other pair 0.
short dm_tBondsAreCis(db_Bond* bond1, db_Atom* atom1, db_Bond* bond2, db_Atom* atom2);
short dm_tBondsAreTrans(db_Bond* bond1, db_Atom* atom1, db_Bond* bond2, db_Atom* atom2);
// Number of the atom's bonds whose in-ring byte is set / clear.
int dm_countIncidentBondsInRings(db_Atom* atom);
int dm_countIncidentBondsInChains(db_Atom* atom);
// 1 when the atom has exactly three bonds and every one has code 100 (101 does not
// count); 0 otherwise, also for an atom without bonds.
short dm_tAtomThreeSingleBonds(db_Atom* atom);
// Counts of the atom's single (100, 101), double (200, 201), triple (300, 301) and
// aromatic (150) bonds; nConjugated counts, over the single bonds, the far atom's
// other bonds of code 150, 201, 300, 301, and 200 unless the far atom is a sulfur.
void dm_findAtomBondTypes(db_Atom* atom, int& nSingle, int& nDouble, int& nTriple, int& nAromatic,
                          int& nConjugated);
void dm_findAtomBondTypes(db_Atom* atom, int& nSingle, int& nDouble, int& nTriple, int& nAromatic);

// --- valence repair -------------------------------------------------------------------

// Makes charge agree with bonding order and valence; 1 on success. Changes the
// atom's charge.
short dm_fixAtomValenceByCharge(db_Atom* atom, short allowNegative);
// As above, raising the valence through the element's legal valences when needed.
short dm_expandAtomValenceAndChargeIfNecessary(db_Atom* atom, short allowNegative);

// --- projected points of terminal acceptors ----------------------------------------------

// 1 when the atom has exactly one heavy neighbour and the atom or that neighbour is td.
short dm_tAtomProjectedPointsRotatable(db_Atom* atom);
// 1 for a carbonyl oxygen whose points may bend (not that of an acid or carboxylate).
short dm_tAtomProjectedPointsBendable(db_Atom* atom);

#endif
