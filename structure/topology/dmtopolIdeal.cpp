// Point-group names and ideal geometry values: bond lengths, force constants,
// bond angles, torsion angles with their periods and deviation limits.
#include "dmIdealGeom.h"

#include "dmElemProps.h"
#include "dmTopology.h"
#include "zym/db/db.h"
#include "zym/kernel/kuErr.h"

// --- exported constants (constant-initialised) ----------------------------------------------

const double dm_SingleBondFactor = 0.0;
// The double, triple and conjugated factors are lengths that idealLength subtracts from the sum of
// the two radii, so they must stay in the unit that db_Elem::radius() uses.
const double dm_DoubleBondFactor = 20.047;
const double dm_TripleBondFactor = 34.0843;
const double dm_ConjugatedBondFactor = 11.1671;
const double dm_AromaticBondFactor = 14.3828;
// Unlike the factors above, the ionic and long-bond values are plain multipliers of the radius
// sum; idealLength has to know by bond code which kind it received.
const double dm_IonicBondFactor = 1.25;
const double dm_LongBondFactor = 5.0;

const double dm_AtomRadius_0 = 90.0;
const double dm_niceAtomDiameter = 371.0;
const double dm_TetrahedralAngle = 1.9106332362490186;  // acos(-1/3)

// Dihedral angles are in radians. Each belongs with the period of the same suffix below, though
// dm_getIdealTorsionAngle also pairs the double-bond angle with the single-bond period.
const double dm_AtomDihedAngleSingle = 0.0;
const double dm_AtomDihedAngleDouble = 3.141592653589793;
const double dm_AtomDihedAngleTriple = 0.0;
const int dm_AtomDihedPeriodSingle = 3;
const int dm_AtomDihedPeriodDouble = 2;
const int dm_AtomDihedPeriodTriple = 1;

const double dm_GreaterThanSingleBondOrder = 1.28;
const double dm_LonePairDelocalizedOrder = 0.333;

const double dm_D2hIdealBondAngle_g = 3.141592653589793;   // pi
const double dm_D3hIdealBondAngle_g = 2.0943951023931953;  // 2 pi / 3
const double dm_D4hIdealBondAngle_g = 1.5707963267948966;  // pi / 2
const double dm_D5hIdealBondAngle_g = 1.2566370614359172;  // 2 pi / 5
const double dm_D6hIdealBondAngle_g = 1.0471975511965976;  // pi / 3
const double dm_D8hIdealBondAngle_g = 0.7853981633974483;  // pi / 4
const double dm_TdIdealBondAngle_g = 1.9106332362490186;   // acos(-1/3)
const double dm_OhIdealBondAngle_g = 1.5707963267948966;   // pi / 2
const double dm_ClvIdealBondAngle_g = 3.141592653589793;   // pi
const double dm_DlhIdealBondAngle_g = 3.141592653589793;   // pi

const double dm_SMALL_DISPLACEMENT_g = 0.1;

namespace {

// Names of the point groups 1 .. 46 (index 0 is "no group").
constexpr const char* kGroupNames[47] = {
    "",    "c1",  "cs",  "ci",  "c2",  "c3",  "c4",  "c5",  "c6",  "c7",  "c8",  "d2",
    "d3",  "d4",  "d5",  "d6",  "c2v", "c3v", "c4v", "c5v", "c6v", "c2h", "c3h", "c4h",
    "c5h", "c6h", "d2h", "d3h", "d4h", "d5h", "d6h", "d8h", "d2d", "d3d", "d4d", "d5d",
    "d6d", "s4",  "s6",  "s8",  "t",   "th",  "td",  "oh",  "clv", "dlh", "ih"};

// Angle of 15 degrees, the limit of every angular deviation.
constexpr double kDeviationAngle = 0.2617993877991494;

// The caller's text reports only a null atom; an atom without an element gets its own message. The
// dereference after each check relies on ku_assertFail not returning.
inline db_Elem* elemOfAtom(const db_Atom* atom, const char* text)
{
    if (!atom) ku_err::ku_assertFail(text);
    db_Elem* elem = atom->elem();
    if (!elem) ku_err::ku_assertFail("dm: atom without element!");
    return elem;
}

// The bond between two atoms; not bonded is a programming error with `text`.
db_Bond* bondBetween(db_Atom* a, db_Atom* b, const char* text)
{
    if (!a || !b) ku_err::ku_assertFail(text);
    db_Bond* bond = nullptr;
    // dm_tAtomsAre12 does the search and stops with its own message when both atoms are the same,
    // so `text` covers only null or unbonded atoms. If several bonds join the pair, the first in
    // a's bond order is taken.
    if (!dm_tAtomsAre12(a, b, bond) || !bond) ku_err::ku_assertFail(text);
    return bond;
}

// The end atoms of a bond (ends that are not atoms are a programming error).
inline db_Atom* bondAtom1(const db_Bond* bond)
{
    db_Atom* a = bond->atom1();
    if (!a) ku_err::ku_assertFail("dm: bond end is not an atom");
    return a;
}
inline db_Atom* bondAtom2(const db_Bond* bond)
{
    db_Atom* a = bond->atom2();
    if (!a) ku_err::ku_assertFail("dm: bond end is not an atom");
    return a;
}

// The result is either a length to subtract or a multiplier, depending on the code, so it means
// nothing without the code beside it. An unlisted code counts as a single bond, which contracts by
// 0.
double bondContraction(int code)
{
    switch (code) {
    case 100: return dm_SingleBondFactor;
    case 200: return dm_DoubleBondFactor;
    case 101:
    case 150:
    case 201: return dm_ConjugatedBondFactor;
    case 300:
    case 301: return dm_TripleBondFactor;  // 301 is a triple bond as well
    case 10: return dm_IonicBondFactor;
    case 0: return dm_LongBondFactor;
    default: return dm_SingleBondFactor;
    }
}

// With radii adding up to 150, code 100 gives 150, code 200 gives 150 - 20.047 = 129.953, code 10
// gives 1.25 * 150 = 187.5 and code 0 gives 5 * 150 = 750.
double idealLength(const db_Elem* e1, const db_Elem* e2, int code)
{
    const double r = e1->radius() + e2->radius();
    const double f = bondContraction(code);
    // Long and ionic bonds stretch the radius sum; every other code contracts it.
    return code == 10 || code == 0 ? f * r : r - f;
}

double idealAngleOfGroup(dm_SymmetryGroupType g)
{
    switch (g) {
    case dm_SymD2h: return dm_D2hIdealBondAngle_g;
    case dm_SymD3h: return dm_D3hIdealBondAngle_g;
    case dm_SymD4h: return dm_D4hIdealBondAngle_g;
    case dm_SymD5h: return dm_D5hIdealBondAngle_g;
    case dm_SymD6h: return dm_D6hIdealBondAngle_g;
    case dm_SymD8h: return dm_D8hIdealBondAngle_g;
    case dm_SymOh: return dm_OhIdealBondAngle_g;
    case dm_SymClv: return dm_ClvIdealBondAngle_g;
    case dm_SymDlh: return dm_DlhIdealBondAngle_g;
    default: return dm_TdIdealBondAngle_g;  // td, c1 and every other group
    }
}

}  // namespace

// --- point-group names ------------------------------------------------------------------

dm_SymmetryGroupType dm_strToSymmetryGroup(const ku_str& name)
{
    // The names as kernel strings, built on first use (safe during load).
    static const ku_str* const names = [] {
        // The table is built once and never deleted, so the names stay usable for as long as the
        // process runs, including during static destruction.
        ku_str* table = new ku_str[47];
        for (int g = 0; g <= 46; ++g) table[g] = ku_str(kGroupNames[g]);
        return table;
    }();
    // The position in the table is cast straight to the enum, so kGroupNames and
    // dm_SymmetryGroupType must keep the same order. The search starts at 1 because entry 0 is the
    // empty name; a name without a match falls through to dm_SymNone.
    for (int g = 1; g <= 46; ++g)
        if (name.caseCmp(names[g]) == 0) return static_cast<dm_SymmetryGroupType>(g);
    return dm_SymNone;
}

ku_str dm_symmetryGroupToStr(dm_SymmetryGroupType sym)
{
    // The range check on the integer value keeps an out-of-range enum from indexing past the 47
    // names. Such values, and 0, yield a default-constructed string.
    const int g = static_cast<int>(sym);
    return g >= 1 && g <= 46 ? ku_str(kGroupNames[g]) : ku_str();
}

// --- ideal bond length -------------------------------------------------------------------

double dm_getBondContraction(short code) { return bondContraction(code); }

double dm_getIdealBondLength(db_Elem* elem1, db_Elem* elem2, short code)
{
    if (!elem1 || !elem2) ku_err::ku_assertFail("dm_getIdealBondLength: Null elem passed in!");
    return idealLength(elem1, elem2, code);
}

double dm_getIdealBondLength(db_Bond* bond)
{
    if (!bond) ku_err::ku_assertFail("dm_getIdealBondLength: Null db_Bond passed in!");
    db_Elem* e1 = elemOfAtom(bondAtom1(bond), "dm_getIdealBondLength: Null Atom!\n");
    db_Elem* e2 = elemOfAtom(bondAtom2(bond), "dm_getIdealBondLength: Null Atom!\n");
    return idealLength(e1, e2, bond->code());
}

// Going through the bond makes its actual code decide the length; atoms that are not bonded are an
// assertion failure, not a fallback to the bare radius sum.
double dm_getIdealBondLength(db_Atom* atom1, db_Atom* atom2)
{
    return dm_getIdealBondLength(bondBetween(atom1, atom2, "dm: atoms not bonded"));
}

// --- force constants ------------------------------------------------------------------------

double dm_getBondConst(db_Atom* atom1, db_Atom* atom2, double length)
{
    db_Bond* bond = bondBetween(atom1, atom2, "dm_getBondConst: Atoms not bonded!");
    const double pA = elemOfAtom(atom1, "dm_getBondConst: Null Atom!\n")->polarizability(0);
    const double pB = elemOfAtom(atom2, "dm_getBondConst: Null Atom!\n")->polarizability(0);
    const double base = 57.07;
    // Elements without a polarizability (the dummy element) leave only the base
    // constant rather than a division by zero.
    if (!(pA + pB > 0.0)) return base;
    // The code divided by 100 acts as a bond order, and dividing by 100.0 keeps fractions such as
    // 1.5 for code 150. For code 200, length 130 and polarizabilities adding up to 2, this is 2 *
    // 130 / 2 * 0.62249 + 57.07, about 137.99. Code 0 leaves just the base.
    return (bond->code() / 100.0 * length) / (pA + pB) * 0.6224871519999999 + base;
}

// Uses the ideal length of the existing bond, not the current distance between the atoms, so the
// constant does not change as the geometry moves.
double dm_getBondConst(db_Atom* atom1, db_Atom* atom2)
{
    db_Bond* bond = bondBetween(atom1, atom2, "dm_getBondConst: Atoms not bonded!");
    return dm_getBondConst(atom1, atom2, dm_getIdealBondLength(bond));
}

// One constant serves every angle; the atoms are ignored, so null arguments are accepted here,
// unlike in the bond and dihedral versions.
double dm_getAngleConst(db_Atom*, db_Atom*, db_Atom*) { return 245500.0; }

double dm_getOoplConst(db_Atom*, db_Atom*, db_Atom*, db_Atom*) { return 420000.0; }

double dm_getDihedralConst(db_Atom* atom1, db_Atom* atom2)
{
    db_Bond* bond = bondBetween(atom1, atom2, "dm_getBondConst: Atoms not bonded!");
    const double o = dm_gDecimalBondOrder(bond);
    // The linear formula runs from 6690 at order 1 through 24265 at order 1.5 to 41840 at order 2.
    // This test comes first, so the bond code matters only when the decimal order lies outside 1
    // to 2.
    if (o >= 1.0 && o <= 2.0) return (3.515 * o - 2.846) * 10000.0;
    switch (bond->code()) {
    case 0:
    case 10: return 0.0;
    case 300:
    case 301: return 63240.0;
    default: return 2000.0;
    }
}

// --- ideal angles ---------------------------------------------------------------------------

double dm_getIdealBondAngle(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_getIdealBondAngle: Null Atom!\n");
    return idealAngleOfGroup(dm_calcCrudeAtomSymmetry(atom));
}

// Only the middle atom decides the angle; the outer two are neither checked nor used.
double dm_getIdealBondAngle(db_Atom*, db_Atom* atom2, db_Atom*) { return dm_getIdealBondAngle(atom2); }

double dm_getIdealBondAngle(db_Bond* bond1, db_Bond* bond2)
{
    if (!bond1 || !bond2) ku_err::ku_assertFail("dm_getIdealBondAngle: Null db_Bond passed in!");
    if (bond1 == bond2) ku_err::ku_assertFail("dm_getIdealBondAngle: duplicate bond choice");
    db_Node* n1 = bond1->node1();
    db_Node* n2 = bond1->node2();
    db_Atom* shared = nullptr;
    // The null tests stop two missing ends from matching each other as a shared node. The second
    // end of bond1 is tried first, so if the bonds share both ends, that one becomes the apex.
    if (n2 && (n2 == bond2->node1() || n2 == bond2->node2()))
        shared = db_vNodeAtom(n2);
    else if (n1 && (n1 == bond2->node1() || n1 == bond2->node2()))
        shared = db_vNodeAtom(n1);
    // Bonds without a common atom leave `shared` null: an assertion below.
    return dm_getIdealBondAngle(shared);
}

void dm_getIdealTorsionAngle(db_Bond* bond, int& period, double& angle)
{
    if (!bond) ku_err::ku_assertFail("dm_getIdealTorsionAngle: Null db_Bond passed in!");
    switch (bond->code()) {
    case 100: {
        // Only the crude symmetry of the two end atoms separates the kinds of single bond; D3h
        // stands for a trigonal atom.
        const bool trigA = dm_calcCrudeAtomSymmetry(bondAtom1(bond)) == dm_SymD3h;
        const bool trigB = dm_calcCrudeAtomSymmetry(bondAtom2(bond)) == dm_SymD3h;
        if (trigA && trigB) {
            // Between two trigonal atoms (conjugated chain, amide): like a double bond.
            angle = dm_AtomDihedAngleDouble;
            period = dm_AtomDihedPeriodDouble;
        } else if (trigA || trigB) {
            // Exactly one trigonal end mixes the two neighbouring cases: the angle pi of the
            // trigonal pair with the threefold period of the saturated one. Callers therefore need
            // both outputs to tell the cases apart.
            angle = dm_AtomDihedAngleDouble;
            period = dm_AtomDihedPeriodSingle;
        } else {
            angle = dm_AtomDihedAngleSingle;
            period = dm_AtomDihedPeriodSingle;
        }
        return;
    }
    case 101:
    case 150:
    case 200:
    case 201:
        // These codes fix the torsion by themselves, so the symmetry of the end atoms is not
        // consulted.
        angle = dm_AtomDihedAngleDouble;
        period = dm_AtomDihedPeriodDouble;
        return;
    case 300:
    case 301:  // both triple-bond codes
        angle = dm_AtomDihedAngleTriple;
        period = dm_AtomDihedPeriodTriple;
        return;
    default:
        // Ionic, long and unlisted codes get the same pair as a single bond between two
        // non-trigonal atoms, so both outputs are set on every normal return.
        angle = dm_AtomDihedAngleSingle;
        period = dm_AtomDihedPeriodSingle;
        return;
    }
}

void dm_getIdealTorsionAngle(db_Atom* atom1, db_Atom* atom2, int& period, double& angle)
{
    dm_getIdealTorsionAngle(bondBetween(atom1, atom2, "dm_getIdealTorsionAngle: central atoms not bonded"), period,
                            angle);
}

// The torsion depends on the central bond alone: the outer atoms are ignored, while atom2 and
// atom3 must be bonded to each other.
void dm_getIdealTorsionAngle(db_Atom*, db_Atom* atom2, db_Atom* atom3, db_Atom*, int& period, double& angle)
{
    dm_getIdealTorsionAngle(atom2, atom3, period, angle);
}

// --- deviation limits -------------------------------------------------------------------------

double dm_gMaxBondDeviation() { return 15.0; }
// In radians, like the ideal angles. The angle, out-of-plane and linear-bend limits share one
// constant, so changing it moves all three.
double dm_gMaxAngleDeviation() { return kDeviationAngle; }
double dm_gMaxOoplDeviation() { return kDeviationAngle; }
double dm_gMaxLinBendDeviation() { return kDeviationAngle; }
