// Point-group names and the ideal geometry derived from elements, bond-order codes
// and crude point groups: ideal bond lengths, force constants, ideal bond angles,
// ideal torsion angles with their periods, deviation limits, and the exported
// constants behind them.
//
// Units: lengths in the data model's unit (picometres, that of the element radii),
// angles in radians. Nothing is read from settings or files; no state.
#ifndef DM_IDEALGEOM_H
#define DM_IDEALGEOM_H

#include "dmElemProps.h"
#include "zym/kernel/kuStr.h"

class db_Atom;
class db_Bond;
class db_Elem;

// --- exported constants -------------------------------------------------------------
// Constant-initialised data of the library: valid during the static initialisation
// of any other translation unit.

// Bond contractions (subtracted from the sum of the radii) and multipliers.
extern const double dm_SingleBondFactor;      // 0.0: code 100 and codes not listed
extern const double dm_DoubleBondFactor;      // 20.047: code 200
extern const double dm_TripleBondFactor;      // 34.0843: codes 300 and 301
extern const double dm_ConjugatedBondFactor;  // 11.1671: codes 101, 150 and 201
extern const double dm_AromaticBondFactor;    // 14.3828: exported only
extern const double dm_IonicBondFactor;       // 1.25: multiplier of code 10
extern const double dm_LongBondFactor;        // 5.0: multiplier of code 0

extern const double dm_AtomRadius_0;      // 90.0
extern const double dm_niceAtomDiameter;  // 371.0
extern const double dm_TetrahedralAngle;  // acos(-1/3)

// Ideal torsion angles and periods.
extern const double dm_AtomDihedAngleSingle;  // 0.0
extern const double dm_AtomDihedAngleDouble;  // pi
extern const double dm_AtomDihedAngleTriple;  // 0.0
extern const int dm_AtomDihedPeriodSingle;    // 3
extern const int dm_AtomDihedPeriodDouble;    // 2
extern const int dm_AtomDihedPeriodTriple;    // 1

// Decimal order above which a bond counts as more than single.
extern const double dm_GreaterThanSingleBondOrder;  // 1.28
// Conjugation added per delocalisable lone pair.
extern const double dm_LonePairDelocalizedOrder;  // 0.333

// Ideal bond angles by point group.
extern const double dm_D2hIdealBondAngle_g;  // pi
extern const double dm_D3hIdealBondAngle_g;  // 2 pi / 3
extern const double dm_D4hIdealBondAngle_g;  // pi / 2
extern const double dm_D5hIdealBondAngle_g;  // 2 pi / 5
extern const double dm_D6hIdealBondAngle_g;  // pi / 3
extern const double dm_D8hIdealBondAngle_g;  // pi / 4
extern const double dm_TdIdealBondAngle_g;   // acos(-1/3): td and every group not listed
extern const double dm_OhIdealBondAngle_g;   // pi / 2
extern const double dm_ClvIdealBondAngle_g;  // pi
extern const double dm_DlhIdealBondAngle_g;  // pi

// Small displacement used when a conformation is re-centred.
extern const double dm_SMALL_DISPLACEMENT_g;  // 0.1

// --- point-group names ----------------------------------------------------------------

// The group whose lower-case name equals `name` ignoring case; dm_SymNone when none.
dm_SymmetryGroupType dm_strToSymmetryGroup(const ku_str& name);
// A new string with the lower-case name of groups 1 .. 46; empty for any other value.
ku_str dm_symmetryGroupToStr(dm_SymmetryGroupType sym);

// --- ideal bond length ------------------------------------------------------------------

// Contraction of a bond-order code (a multiplier for codes 0 and 10).
double dm_getBondContraction(short code);
// Ideal length: r1 + r2 - contraction, or multiplier x (r1 + r2) for codes 0 and 10.
double dm_getIdealBondLength(db_Elem* elem1, db_Elem* elem2, short code);
double dm_getIdealBondLength(db_Bond* bond);
// The same for two bonded atoms; unbonded atoms: "dm: atoms not bonded".
double dm_getIdealBondLength(db_Atom* atom1, db_Atom* atom2);

// --- force constants ----------------------------------------------------------------------

// Stretching constant of the bond between the atoms at `length` (or at its ideal
// length); unbonded atoms: "dm_getBondConst: Atoms not bonded!".
double dm_getBondConst(db_Atom* atom1, db_Atom* atom2, double length);
double dm_getBondConst(db_Atom* atom1, db_Atom* atom2);
// 245500.0 and 420000.0 whatever the atoms (null ones included).
double dm_getAngleConst(db_Atom* atom1, db_Atom* atom2, db_Atom* atom3);
double dm_getOoplConst(db_Atom* atom1, db_Atom* atom2, db_Atom* atom3, db_Atom* atom4);
// Torsion constant of the bond between the atoms.
double dm_getDihedralConst(db_Atom* atom1, db_Atom* atom2);

// --- ideal angles ---------------------------------------------------------------------------

// Ideal angle between two bonds at the atom, from its crude point group.
double dm_getIdealBondAngle(db_Atom* atom);
// The same for the middle atom (the outer ones are not looked at).
double dm_getIdealBondAngle(db_Atom* atom1, db_Atom* atom2, db_Atom* atom3);
// The same for the atom the two bonds share.
double dm_getIdealBondAngle(db_Bond* bond1, db_Bond* bond2);
// Period and ideal angle of torsions about the bond.
void dm_getIdealTorsionAngle(db_Bond* bond, int& period, double& angle);
void dm_getIdealTorsionAngle(db_Atom* atom1, db_Atom* atom2, int& period, double& angle);
// For the bond between atom2 and atom3 (atom1 and atom4 are not looked at).
void dm_getIdealTorsionAngle(db_Atom* atom1, db_Atom* atom2, db_Atom* atom3, db_Atom* atom4, int& period,
                             double& angle);

// --- deviation limits of a distorted geometry ------------------------------------------------

double dm_gMaxBondDeviation();     // 15.0 pm
double dm_gMaxAngleDeviation();    // 15 degrees
double dm_gMaxOoplDeviation();     // 15 degrees
double dm_gMaxLinBendDeviation();  // 15 degrees

#endif
