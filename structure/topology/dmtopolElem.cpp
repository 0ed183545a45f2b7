// Element and electronic properties of single atoms and bonds.
//
// The electron model: an atom with valence V, charge C, B bonds and bonding order
// S (sum of its bond codes / 100, truncated) has F = max(0, V - C - S) free
// electrons and D default lone pairs (by column and valence). Its lone-pair sites
// L, odd electrons O and steric number N = L + B follow from electronSites(); the
// crude point group from N (and L).
#include "dmElemProps.h"

#include <climits>
#include <cstring>

#include "dmIdealGeom.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/du/duVisProp.h"
#include "zym/kernel/kuErr.h"

namespace {

// --- argument checks -------------------------------------------------------------------

inline void needAtom(const db_Atom* atom, const char* text)
{
    // The callers dereference the atom straight after this check, so they rely on ku_assertFail
    // not returning.
    if (!atom) ku_err::ku_assertFail(text);
}

inline void needBond(const db_Bond* bond, const char* text)
{
    if (!bond) ku_err::ku_assertFail(text);
}

// The element of an atom; an atom without an element record is a programming error.
inline db_Elem* elemOf(const db_Atom* atom)
{
    db_Elem* elem = atom->elem();
    if (!elem) ku_err::ku_assertFail("dm: atom without element!");
    return elem;
}

inline int atomicNumberOf(const db_Atom* atom) { return elemOf(atom)->atomicNumber(); }
inline int elemTypeOf(const db_Atom* atom) { return static_cast<int>(elemOf(atom)->type()); }

// --- bond codes ----------------------------------------------------------------------

inline double decimalOrder(int code)
{
    // An unknown code yields 0.0 instead of failing, so such a bond adds nothing to an order sum
    // and fails every "above 1.0" test. Codes 101 and 150 do pass that test.
    switch (code) {
    case 100: return 1.0;
    case 101: return 1.34;
    case 150: return 1.67;
    case 200:
    case 201: return 2.0;
    case 300:
    case 301: return 3.0;
    default: return 0.0;  // 0 long, 10 ionic and every code without an order
    }
}

// Code 150 belongs to none of these three classes, so a caller that needs aromatic bonds has to
// test for 150 itself.
inline bool isSingleCode(int code) { return code == 100 || code == 101; }
inline bool isDoubleCode(int code) { return code == 200 || code == 201; }
inline bool isTripleCode(int code) { return code == 300 || code == 301; }

// --- periodic position -------------------------------------------------------------------

int periodicRow(int z)
{
    // Each limit is the first atomic number of the following row, for example 11 (sodium) ends row
    // 2. Zero and negative numbers fall into row 1, so callers must reject them if they matter.
    if (z < 3) return 1;
    if (z < 11) return 2;
    if (z < 19) return 3;
    if (z < 37) return 4;
    if (z < 55) return 5;
    if (z < 87) return 6;
    if (z < 119) return 7;
    ku_err::ku_assertFail("du_gElemPeriodicRow: Atomic Number too high!");
}

int periodicCol(int z)
{
    // Each row subtracts the offset that lines its elements up with columns 1 to 18, and short
    // rows jump over the missing d block. Oxygen: row 2, 8 + 8 = 16. Bromine: row 4, 35 - 18 = 17.
    // Lead: row 6, 82 - 68 = 14.
    switch (periodicRow(z)) {
    case 1: return z == 2 ? 18 : 1;
    case 2: return z <= 4 ? z - 2 : z + 8;
    case 3: return z <= 12 ? z - 10 : z;
    case 4: return z - 18;
    case 5: return z - 36;
    case 6:
        // Lanthanum gives 57 - 54 = 3, the elements 58 to 71 stay in column 3, and 72 resumes with
        // 72 - 68 = 4. Row 7 follows the same pattern around 89 and 103.
        if (z <= 57) return z - 54;
        if (z <= 71) return 3;
        return z - 68;
    default:  // 7
        if (z <= 89) return z - 86;
        if (z <= 103) return 3;
        return z - 100;
    }
}

int elemCol(const db_Elem* elem) { return periodicCol(elem->atomicNumber()); }

// The accepted range, 0 to 106, is narrower than the one periodicRow takes, which runs up to 118.
// Zero needs its own answer because periodicCol would put it in column 1.
int fullPeriodicGroup(int z)
{
    if (z < 0 || z > 106) ku_err::ku_assertFail("dm: Unrecognised element!");
    // The column of the periodic table, with lanthanides and actinides in group 3;
    // element 0 has no group.
    return z == 0 ? 0 : periodicCol(z);
}

int defaultLonePairs(const db_Elem* elem, int valence)
{
    // The count depends on the valence as well as the column: sulfur has two pairs at valence 2,
    // one at valence 4 and none at valence 6. A valence not listed for its column gives 0.
    switch (elemCol(elem)) {
    case 14: return valence == 2 ? 1 : 0;
    case 15: return valence == 3 ? 1 : 0;
    case 16: return valence == 2 ? 2 : (valence == 4 ? 1 : 0);
    case 17: return valence == 1 ? 3 : 0;
    default: return 0;
    }
}

// Uses the atom's current valence, so a call to setValence can change the result for the same
// atom.
inline int atomDefaultLonePairs(const db_Atom* atom) { return defaultLonePairs(elemOf(atom), atom->valence()); }

inline int freeElectrons(const db_Atom* atom)
{
    // A negative charge adds electrons and a positive one removes them. A singly bonded O- gives 2
    // + 1 - 1 = 2, one pair more than its default two. An ammonium nitrogen gives 3 - 1 - 4 = -2,
    // which is clipped to 0. A bond that is simply absent counts here like a free electron.
    int f = atom->valence() - atom->charge() - du_gAtomBondingOrder(atom);
    return f > 0 ? f : 0;
}

// --- electron model ------------------------------------------------------------------------

bool lonePairDelocalized(const db_Atom* atom)
{
    // Decides whether the atom can share a pair with a multiple bond one atom further on. An amide
    // nitrogen qualifies: it has a pair, only single bonds of its own, and a carbon neighbour that
    // carries C=O. Column 17 is ruled out before any bond is looked at.
    db_Elem* elem = elemOf(atom);
    if (elemCol(elem) == 17) return false;
    if (freeElectrons(atom) + 2 * defaultLonePairs(elem, atom->valence()) <= 0) return false;
    // One own bond above order 1.0 is enough to refuse, and this includes codes 101 and 150.
    // Aromatic atoms therefore never get past this loop, and electronSites treats their ring
    // donation separately.
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (decimalOrder(b->code()) > 1.0) return false;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        // A neighbour whose valence differs from its element's default is not accepted as a
        // partner, even if it has multiple bonds.
        if (!n || n->valence() != elemOf(n)->defaultValence()) continue;
        for (db_Bond* nb = n->firstBond(); nb; nb = n->nextBond(nb))
            if (nb != b && decimalOrder(nb->code()) > 1.0) return true;
    }
    return false;
}

// On both return paths of electronSites, steric equals lonePairs plus the number of bonds. The odd
// electron is reported separately and does not count towards steric.
struct ElectronSites {
    int lonePairs;  // L
    int odd;        // O
    int steric;     // N
};

// An aromatic atom whose bonds use up its valence (bond count - charge = valence)
// has no multiple bond of its own in the ring.
inline bool aromaticSigmaSaturated(const db_Atom* atom)
{
    // A pyrrole N-H has 3 - 0 = 3, equal to its valence, and passes. A pyridine nitrogen has only
    // 2 bonds, and a protonated one has 3 - 1 = 2, so neither passes.
    return atom->aromatic() == 1 && du_sAtomBond(atom) - atom->charge() == atom->valence();
}

// Starts from the free electrons and default pairs, then takes pairs away in a fixed order: ring
// donation, positive charge, delocalization. An amine nitrogen keeps its pair and gets steric
// number 1 + 3 = 4; an amide nitrogen loses it to delocalization and gets 0 + 3 = 3.
ElectronSites electronSites(const db_Atom* atom)
{
    const int c = atom->charge();
    const int nb = du_sAtomBond(atom);
    const int f = freeElectrons(atom);
    ElectronSites s;
    s.lonePairs = f / 2 + atomDefaultLonePairs(atom);
    s.odd = f % 2;
    // Such an atom with a lone pair gives it to the ring (pyrrole type).
    if (s.lonePairs > 0 && aromaticSigmaSaturated(atom)) --s.lonePairs;
    if (s.lonePairs > 0) {
        // Each positive charge uses up one pair: ammonium goes from 1 pair to 0 and has steric
        // number 4 from its bonds alone. Negative charge needs no step here because freeElectrons
        // has already added its electrons.
        if (c > 0) {
            s.lonePairs -= c;
            // A charge larger than the number of pairs must not leave a negative count, since that
            // would lower the steric number below the number of bonds.
            if (s.lonePairs < 0) {
                s.lonePairs = 0;
                s.steric = nb;
                return s;
            }
        }
        // At most one pair is delocalized, however many multiple bonds lie next to the atom. A
        // phenolate oxygen has 3 pairs, gives up one, and ends with steric number 2 + 1 = 3.
        if (s.lonePairs > 0 && lonePairDelocalized(atom)) --s.lonePairs;
    }
    s.steric = s.lonePairs + nb;
    return s;
}

// The group describes the electron sites, not the bonded atoms: water has 2 pairs and 2 bonds, so
// steric number 4 and dm_SymTd. Lone pairs change the answer only for 5 and 6 sites; five sites
// with three pairs leave two bonds in a line. Steric numbers 0, 1 and above 6 give dm_SymC1.
dm_SymmetryGroupType crudeSymmetry(int lonePairs, int steric)
{
    switch (steric) {
    case 2: return dm_SymDlh;
    case 3: return dm_SymD3h;
    case 4: return dm_SymTd;
    case 5: return lonePairs == 3 ? dm_SymDlh : dm_SymD3h;
    case 6: return lonePairs < 3 ? dm_SymOh : dm_SymC1;
    default: return dm_SymC1;
    }
}

inline dm_SymmetryGroupType crudeAtomSymmetry(const db_Atom* atom)
{
    ElectronSites s = electronSites(atom);
    return crudeSymmetry(s.lonePairs, s.steric);
}

// Accepts four groups only, and any other, dm_SymC1 included, ends in ku_errFail. It is not an
// exact inverse of crudeSymmetry: dm_SymD3h gives 3 here although five sites can also produce that
// group.
int siteCount(dm_SymmetryGroupType sym)
{
    switch (sym) {
    case dm_SymD3h: return 3;
    case dm_SymTd: return 4;
    case dm_SymOh: return 6;
    case dm_SymDlh: return 2;
    default: ku_errFail("dm_calcCoordinationNumber: unsupported symmetry\n");
    }
}

// Class of the groups that do not depend on the bonds (every group but 14 to 16).
dm_AtomHybridType hybridOfGroup(int group)
{
    switch (group) {
    case 1:
    case 2: return dm_HybridSBlock;
    case 3:
    case 13: return dm_HybridTrigonal;
    case 4: return dm_HybridTetrahedral;
    case 5: return dm_HybridGroup5;
    case 6:
    case 7:
    case 8:
    case 9: return dm_HybridGroup6_9;
    case 10: return dm_HybridGroup10;
    case 11:
    case 12: return dm_HybridLinear;
    case 17:
    case 18: return dm_HybridGroup17_18;
    default: return dm_HybridUnknown;
    }
}

// The first four fields count the atom's own bonds, but conjugated counts bonds of its neighbours,
// so it can exceed the atom's bond count. Own bonds with codes such as 0 or 10 go into no field.
struct BondTypeCounts {
    int single = 0, dbl = 0, triple = 0, aromatic = 0, conjugated = 0;
};

// Sorts the atom's bonds by code, and for each single bond also looks one atom further for
// multiple bonds. An amide nitrogen gets conjugated = 1 from C=O; an aniline nitrogen gets 2 from
// the two aromatic ring bonds at its carbon.
BondTypeCounts bondTypeCounts(const db_Atom* atom)
{
    BondTypeCounts n;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        const int code = b->code();
        if (isSingleCode(code)) {
            ++n.single;
            db_Atom* far = db_oOtherAtomBond(b, atom);
            if (!far) continue;
            const bool farIsSulfur = std::strcmp(elemOf(far)->symbol().c_str(), "S") == 0;
            for (db_Bond* fb = far->firstBond(); fb; fb = far->nextBond(fb)) {
                if (fb == b) continue;
                const int fc = fb->code();
                // A plain double bond (200) at a sulfur does not count, so a sulfonamide nitrogen
                // gains nothing from S=O. Code 201 counts at any element, while 101 counts at
                // none.
                if (fc == 150 || fc == 201 || fc == 300 || fc == 301 || (fc == 200 && !farIsSulfur)) ++n.conjugated;
            }
        } else if (isDoubleCode(code)) {
            ++n.dbl;
        } else if (isTripleCode(code)) {
            ++n.triple;
        } else if (code == 150) {
            ++n.aromatic;
        }
    }
    return n;
}

// H1 on the atom's current valence.
short fixValenceByCharge(db_Atom* atom, short allowNegative)
{
    // d is the excess of bonding order over valence, and a charge is written only when it explains
    // d completely. The new charge replaces the old one. With d = 0 the existing charge is left
    // alone, and on return 0 the atom is unchanged.
    const int d = du_gAtomBondingOrder(atom) - atom->valence();
    if (d == 0) return 1;
    // Too few bonds for the valence: an oxygen with one single bond has d = 1 - 2 = -1 and becomes
    // O- if the caller allows it.
    if (d < 0) {
        if (!allowNegative) return 0;
        atom->setCharge(d);
        return 1;
    }
    db_Elem* elem = elemOf(atom);
    const int type = static_cast<int>(elem->type());
    // Each extra bond must be paid for with a default lone pair. Nitrogen with four single bonds
    // has d = 1 and one pair, so its charge becomes +1. Types 9 and 17 are kept from becoming
    // positive this way.
    if (d <= defaultLonePairs(elem, atom->valence()) && type != 9 && type != 17) {
        atom->setCharge(d);
        return 1;
    }
    // Column 13 has no default pair, so the branch above cannot take it. Boron with four single
    // bonds has d = 4 - 3 = 1 and gets charge -1, whatever allowNegative says.
    if (elemCol(elem) == 13 && d == 1) {
        atom->setCharge(-1);
        return 1;
    }
    return 0;
}

// True when x has a neighbour y (not `nitrogen`) carrying a multiple, conjugated or
// aromatic bond to an atom other than x.
bool nextToMultipleBond(const db_Atom* x, const db_Atom* nitrogen)
{
    for (db_Bond* xb = x->firstBond(); xb; xb = x->nextBond(xb)) {
        db_Atom* y = db_oOtherAtomBond(xb, x);
        if (!y || y == nitrogen) continue;
        for (db_Bond* yb = y->firstBond(); yb; yb = y->nextBond(yb)) {
            const int code = yb->code();
            if (code != 101 && code != 150 && !isDoubleCode(code) && !isTripleCode(code)) continue;
            // A multiple bond between y and x itself does not count. If x is a carbonyl carbon,
            // its terminal oxygen leads only back to x and so does not make the answer true.
            if (db_oOtherAtomBond(yb, y) != x) return true;
        }
    }
    return false;
}

}  // namespace

// --- periodic table ----------------------------------------------------------------------

int dm_gAtomPeriodicGroup(db_Atom* atom)
{
    needAtom(atom, "dm_gAtomPeriodicGroup: Null Atom!\n");
    // Gives the main-group number 1 to 8, so carbon yields 4 here but 14 from
    // dm_gAtomFullPeriodicGroup, and helium is in 8 with the noble gases. Transition metals,
    // lanthanides and actinides yield 0.
    switch (elemTypeOf(atom)) {
    case 1: case 3: case 11: case 19: case 37: case 55: case 87: return 1;
    case 4: case 12: case 20: case 38: case 56: case 88: return 2;
    case 5: case 13: case 31: case 49: case 81: return 3;
    case 6: case 14: case 32: case 50: case 82: return 4;
    case 7: case 15: case 33: case 51: case 83: return 5;
    case 8: case 16: case 34: case 52: case 84: return 6;
    case 9: case 17: case 35: case 53: case 85: return 7;
    case 2: case 10: case 18: case 36: case 54: case 86: return 8;
    default: return 0;
    }
}

int dm_gAtomFullPeriodicGroup(db_Atom* atom)
{
    needAtom(atom, "dm_gAtomFullPeriodicGroup: Null Atom!\n");
    // The element type is passed on as an atomic number, so the db_ElemType values must match the
    // atomic numbers.
    return fullPeriodicGroup(elemTypeOf(atom));
}

int dm_gAtomFullPeriodicGroup(int atomicNumber) { return fullPeriodicGroup(atomicNumber); }

int dm_gElemPeriodicRow(db_Elem* elem)
{
    if (!elem) ku_err::ku_assertFail("du_gElemPeriodicRow: Null elem passed in!");
    return periodicRow(elem->atomicNumber());
}

int dm_gElemPeriodicCol(db_Elem* elem)
{
    if (!elem) ku_err::ku_assertFail("du_gElemPeriodicCol: Null elem passed in!");
    return elemCol(elem);
}

short dm_tAtomIsThisElem(db_Atom* atom, db_ElemType type)
{
    needAtom(atom, "dm_tAtomIsThisElem: Null Atom!\n");
    return elemOf(atom)->type() == type ? 1 : 0;
}

// --- electrons and sites -----------------------------------------------------------------

int dm_sElemDefaultLonePair(db_Elem* elem, int valence)
{
    if (!elem) ku_err::ku_assertFail("dm_sElemDefaultLonePair: Null elem passed in!");
    return defaultLonePairs(elem, valence);
}

int dm_sAtomDefaultLonePair(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomDefaultLonePair: Null Atom!\n");
    return atomDefaultLonePairs(atom);
}

int dm_sAtomFreeElectron(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomFreeElectron: Null Atom!\n");
    return freeElectrons(atom);
}

short dm_AtomLonePairDelocalized(db_Atom* atom)
{
    needAtom(atom, "dm_AtomLonePairDelocalized: Null Atom!\n");
    return lonePairDelocalized(atom) ? 1 : 0;
}

// Returns the lone pairs left after donation, charge and delocalization, not the steric number.
// The odd electron comes back through the reference parameter.
int dm_sAtomElectronSites(db_Atom* atom, int& oddElectrons)
{
    needAtom(atom, "dm_sAtomElectronSites: Null Atom!\n");
    ElectronSites s = electronSites(atom);
    oddElectrons = s.odd;
    return s.lonePairs;
}

int dm_sAtomElectronSites(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomElectronSites: Null Atom!\n");
    return electronSites(atom).lonePairs;
}

short dm_tAtomHasLonePair(db_Atom* atom)
{
    needAtom(atom, "dm_tAtomHasLonePair: Null Atom!\n");
    ElectronSites s = electronSites(atom);
    // An odd electron cancels one pair. A neutral nitrogen of valence 3 with two single bonds has
    // f = 1, so one pair and one odd electron, and the answer is 0.
    return s.lonePairs - s.odd > 0 ? 1 : 0;
}

int dm_sAtomMissingHydrogens(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomMissingHydrogens: Null Atom!\n");
    // Its bonds are single in every Kekule form, so each counts one towards the
    // valence: valence + charge - bond count = 0, nothing missing, none too many.
    if (aromaticSigmaSaturated(atom)) return 0;
    // The charge enters with the opposite sign to freeElectrons: ammonium gives 3 + 1 - 4 = 0 and
    // an alkoxide oxygen 2 - 1 - 1 = 0. The result is not clipped, so a neutral nitrogen with
    // bonding order 4 gives -1.
    return atom->valence() + atom->charge() - du_gAtomBondingOrder(atom);
}

int dm_sAtomPiElectrons(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomPiElectrons: Null Atom!\n");
    int orderSum = 0, aromatic = 0, pi = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        const int code = b->code();
        // Integer division counts an aromatic bond as 1 here; its missing half is added through
        // the aromatic counter below.
        orderSum += code / 100;
        if (code == 150) {
            ++aromatic;
            pi += 1;
        } else if (isDoubleCode(code) || isTripleCode(code)) {
            pi += 2;
        }
    }
    // Two or three aromatic bonds both add 1 for their halves, again by integer division. A
    // benzene carbon with its hydrogen gives 4 - 3 - 1 = 0, a pyrrole N-H gives 3 - 3 - 1 = -1.
    const int x = atom->valence() - orderSum - aromatic * 50 / 100 + atom->charge();
    // This test has to come before the one on pi: a pyrrole nitrogen also has pi = 2 from its two
    // ring bonds, but it gives two electrons, not one. A pyridine nitrogen has x = 0 and goes on
    // to return 1.
    if (x == -1) return 2;
    if (pi >= 2) return 1;
    if (atomDefaultLonePairs(atom) > 0) return 2;
    if (atom->charge() < 0) return 2;
    return 0;
}

int dm_sAtomPiElectronsMinusHydrogen(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomPiElectrons: Null Atom passed in!\n");
    // Only the presence of a hydrogen matters: an atom with two or three hydrogens still gets 1.
    const int h = dm_gAtomFirstHydrogen(atom) ? 1 : 0;
    int x = atom->valence() + h - du_sAtomBond(atom);
    // A neutral oxygen with two heavy neighbours has 2 + 0 - 2 = 0, and its default lone pairs
    // turn that into 2. The charge is subtracted afterwards.
    if (x == 0 && atomDefaultLonePairs(atom) > 0) x = 2;
    return x - atom->charge();
}

// --- crude point group and coordination ----------------------------------------------------

dm_SymmetryGroupType dm_calcCrudeElemSymmetry(int lonePairs, int stericNumber)
{
    return crudeSymmetry(lonePairs, stericNumber);
}

dm_SymmetryGroupType dm_calcCrudeAtomSymmetry(db_Atom* atom, int& lonePairs)
{
    needAtom(atom, "dm_calcCrudeAtomSymmetry: Null Atom!\n");
    ElectronSites s = electronSites(atom);
    lonePairs = s.lonePairs;
    return crudeSymmetry(s.lonePairs, s.steric);
}

dm_SymmetryGroupType dm_calcCrudeAtomSymmetry(db_Atom* atom)
{
    needAtom(atom, "dm_calcCrudeAtomSymmetry: Null Atom!\n");
    return crudeAtomSymmetry(atom);
}

dm_SymmetryGroupType dm_calcCrudeAtomMappedSymmetry(db_Atom* atom)
{
    needAtom(atom, "dm_calcCrudeAtomMappedSymmetry: Null Atom!\n");
    return crudeAtomSymmetry(atom);
}

short dm_tAtomIsLinear(db_Atom* atom)
{
    needAtom(atom, "dm_tAtomIsLinear: nil dbAtom passed!");
    dm_SymmetryGroupType g = crudeAtomSymmetry(atom);
    // True with two electron sites, or with five of which three are lone pairs. A nitrile nitrogen
    // has one pair and one bond, steric number 2, and so counts as linear although it is terminal.
    return g == dm_SymClv || g == dm_SymDlh ? 1 : 0;
}

int dm_calcCoordinationNumber(db_Atom* atom, dm_SymmetryGroupType sym)
{
    needAtom(atom, "dm_calcCoordinationNumber: Null Atom!\n");
    const int sites = siteCount(sym);
    // The valence acts as a lower limit: a carbon of valence 4 with dm_SymD3h gives 4, not 3. The
    // overload for a db_QAtom uses the site count alone.
    return atom->valence() > sites ? atom->valence() : sites;
}

int dm_calcCoordinationNumber(db_QAtom* qatom, dm_SymmetryGroupType sym)
{
    if (!qatom) ku_err::ku_assertFail("dm_calcCoordinationNumber: Null QAtom!\n");
    return siteCount(sym);
}

// Derives the group from the hybrid type rather than from the electron sites, so it can disagree
// with the crude functions. A hydrogen with one bond gives dm_SymDlh here, while crudeSymmetry
// gives dm_SymC1 for its steric number 1.
dm_SymmetryGroupType dm_gAtomSymmetry(db_Atom* atom)
{
    needAtom(atom, "dm_gAtomSymmetry: Null Atom!\n");
    switch (dm_getAtomHybridType(atom)) {
    case dm_HybridSBlock:
    case dm_HybridGroup17_18:
    case dm_HybridLinear: return dm_SymDlh;
    case dm_HybridTrigonal:
    case dm_HybridGroup5: return dm_SymD3h;
    case dm_HybridGroup6_9: return dm_SymOh;
    default: return dm_SymTd;  // tetrahedral, group 10, not classified
    }
}

// --- hybridisation ----------------------------------------------------------------------

dm_AtomHybridType dm_getAtomHybridType(int atomicNumber, int c, int l, int v)
{
    const int g = fullPeriodicGroup(atomicNumber);
    switch (g) {
    case 14:
        if (v != 4) return dm_HybridUnknown;
        if (c == 2) return dm_HybridLinear;
        if (c == 3) return dm_HybridTrigonal;
        if (c == 4) return dm_HybridTetrahedral;
        return dm_HybridUnknown;
    case 15:
        if (v != 3) return dm_HybridUnknown;
        if (c == 1) return dm_HybridLinear;
        if (c == 2) return dm_HybridTrigonal;
        if (c == 3) return l > 0 ? dm_HybridTetrahedral : dm_HybridTrigonal;
        if (c == 4) return dm_HybridTetrahedral;
        return dm_HybridUnknown;
    case 16:
        if (v == 2) {
            if (c == 1) return dm_HybridTrigonal;
            if (c == 2) return l > 1 ? dm_HybridTetrahedral : dm_HybridTrigonal;
            if (c == 3) return dm_HybridTetrahedral;
            return dm_HybridUnknown;
        }
        if (v == 4 || v == 6) return dm_HybridTetrahedral;
        return dm_HybridUnknown;
    default: return hybridOfGroup(g);  // group 0 gives "not classified"
    }
}

// For columns 14 to 16 the class is read from the pattern of bonds present, with no correction for
// absent hydrogens. A methyl carbon stored with only its one heavy bond matches nothing and gives
// dm_HybridUnknown, which dm_gAtomSymmetry then maps to dm_SymTd.
dm_AtomHybridType dm_getAtomHybridType(db_Atom* atom)
{
    needAtom(atom, "dm_gAtomHybridization : null Atom!!\n");
    const int col = elemCol(elemOf(atom));
    if (col < 1 || col > 18) return dm_HybridUnknown;
    if (col < 14 || col > 16) return hybridOfGroup(col);
    const int nb = du_sAtomBond(atom);
    const BondTypeCounts n = bondTypeCounts(atom);
    const int S = n.single, Db = n.dbl, T = n.triple, A = n.aromatic, J = n.conjugated;
    switch (col) {
    case 14:
        if (T == 1 && nb == 2) return dm_HybridLinear;
        if (Db == 2 && nb == 2) return dm_HybridLinear;
        if (Db == 1 && nb == 3) return dm_HybridTrigonal;
        if (S == 3 && nb == 3) return dm_HybridTrigonal;
        if ((A == 1 || A == 2) && nb == 3) return dm_HybridTrigonal;
        if (A == 3 && nb == 3) return dm_HybridTrigonal;
        if (S == 4 && nb == 4) return dm_HybridTetrahedral;
        return dm_HybridUnknown;
    case 15:
        if (T == 1 && nb == 1) return dm_HybridLinear;
        if (Db == 1 && nb == 2) return dm_HybridTrigonal;
        if (S == 2 && nb == 2) return dm_HybridTrigonal;
        if (A == 2 && (nb == 2 || nb == 3)) return dm_HybridTrigonal;
        // Conjugation flattens the nitrogen. An amide nitrogen has J = 1 and is trigonal,
        // trimethylamine has J = 0 and is tetrahedral. A sulfonamide whose S=O bonds have code 200
        // also keeps J = 0 unless another neighbour adds to it.
        if (S == 3 && nb == 3) return J > 0 ? dm_HybridTrigonal : dm_HybridTetrahedral;
        if (S == 4 && nb == 4) return dm_HybridTetrahedral;
        return dm_HybridUnknown;
    default:  // 16
        if (Db == 1 && nb == 1) return dm_HybridTrigonal;
        if (S == 2 && nb == 2) return J > 0 ? dm_HybridTrigonal : dm_HybridTetrahedral;
        if (A == 2 && nb == 2) return dm_HybridTrigonal;
        // Covers both alkoxide and carboxylate oxygens, since only the single bond and the charge
        // of -1 are tested. A sulfone sulfur, with two double and two single bonds, matches no
        // rule and falls through to unknown.
        if (S == 1 && nb == 1 && atom->charge() == -1) return dm_HybridTrigonal;
        return dm_HybridUnknown;
    }
}

// --- hydrogens ----------------------------------------------------------------------------

int dm_sAtomBoundHydrogen(db_Atom* atom, int& bondCount)
{
    // The output is cleared before the null check. It counts every bond, including those to
    // hydrogens.
    bondCount = 0;
    needAtom(atom, "dm_sAtomBoundHydrogen: Null Atom!\n");
    int h = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        ++bondCount;
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (n && du_tAtomIsHydrogen(n)) ++h;
    }
    return h;
}

int dm_sAtomBoundHydrogen(db_Atom* atom)
{
    int bonds = 0;
    return dm_sAtomBoundHydrogen(atom, bonds);
}

db_Atom* dm_gAtomFirstHydrogen(db_Atom* atom)
{
    needAtom(atom, "dm_gAtomFirstHydrogen: Null Atom!\n");
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (n && du_tAtomIsHydrogen(n)) return n;
    }
    return nullptr;
}

// Compares squared distances, which give the same order as distances without a square root. On a
// tie the earlier bond wins, and the result is null when the atom has no hydrogen.
db_Atom* dm_nearestHydrogen(db_ConfInst* inst, db_Atom* atom, ku_Point* point)
{
    needAtom(atom, "dm_nearestHydrogen: null Atom!\n");
    if (!point) ku_err::ku_assertFail("dm_nearestHydrogen: null Point!\n");
    if (!inst) ku_err::ku_assertFail("dm_nearestHydrogen: null ConfInst!\n");
    db_Conf* conf = db_oConfConfInst(inst);
    db_Atom* best = nullptr;
    double bestD2 = 0.0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (!n || !du_tAtomIsHydrogen(n)) continue;
        const ku_Point* p = db_f2ConfNodePoint(conf, n);
        const double dx = p->x - point->x, dy = p->y - point->y, dz = p->z - point->z;
        const double d2 = dx * dx + dy * dy + dz * dz;
        // Testing best first makes the initial bestD2 of 0.0 harmless; without that test no
        // hydrogen could ever be closer.
        if (!best || d2 < bestD2) {
            best = n;
            bestD2 = d2;
        }
    }
    return best;
}

// A hydrogen matters if it sits on anything but a neutral carbon, or on a neutral carbon double
// bonded to a listed hetero atom. An aldehyde hydrogen gives 1, a benzene hydrogen 0.
short dm_HydrogenIsImportant(db_Atom* atom)
{
    needAtom(atom, "dm_HydrogenIsImportant: Null Atom!\n");
    // Requiring exactly one bond excludes free and bridging hydrogens, and also guarantees that
    // firstBond below returns a bond.
    if (!du_tAtomIsHydrogen(atom) || du_sAtomBond(atom) != 1) return 0;
    db_Atom* p = db_oOtherAtomBond(atom->firstBond(), atom);
    if (!p) return 0;
    if (elemTypeOf(p) != 6 || p->charge() != 0) return 1;
    for (db_Bond* b = p->firstBond(); b; b = p->nextBond(b)) {
        // Only code 200 counts, so a carbon whose bond to the hetero atom has code 201 or 150 does
        // not make its hydrogen important.
        if (b->code() != 200) continue;
        db_Atom* q = db_oOtherAtomBond(b, p);
        if (!q) continue;
        switch (elemTypeOf(q)) {
        case 7: case 8: case 15: case 16: case 33: case 34: case 51: case 52: return 1;
        default: break;
        }
    }
    return 0;
}

// An important hydrogen and its bonds are switched on in any conformer, and the atom style is set
// only if the conformer has a flat layout. Any other hydrogen is touched only in a flat layout,
// and only when a display setting is found with the value 0.
void dm_setImportantHydrogenOn(db_ConfInst* inst, db_Atom* atom)
{
    needAtom(atom, "dm_setImportantHydrogenOn: Null Atom!\n");
    if (!inst) ku_err::ku_assertFail("dm_setImportantHydrogenOn: Null ConfInst!\n");
    const bool layout = db_vConfFlat(db_oConfConfInst(inst)) != nullptr;
    if (dm_HydrogenIsImportant(atom)) {
        du_setConfInstHydrogenOn(inst, atom);
        if (layout) du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 3);
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) du_setConfInstHydrogenBondOn(inst, b);
        return;
    }
    if (!du_tAtomIsHydrogen(atom) || !layout) return;
    int value = 0;
    // value is read only after a successful lookup. The setting of the whole instance is asked
    // first; the one for the single atom is reached when the first is absent or not 0.
    if (du_findVisObjOnOffValue(inst, db_VisPropHydrogenDisplayName, value) && value == 0) {
        du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 3);
        return;
    }
    if (du_findConfInstVisObjOnOffValue(inst, atom, db_VisPropHydrogenDisplayName, value) && value == 0) {
        du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 3);
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) du_setConfInstHydrogenBondOn(inst, b);
    }
}

int dm_sAtomHBondHydrogens(db_Atom* atom)
{
    needAtom(atom, "dm_sAtomHBondHydrogens: Null Atom!\n");
    int bonds = 0;
    const int h = dm_sAtomBoundHydrogen(atom, bonds);
    if (h < 1) return 0;
    // A carbon hydrogen counts only when the carbon has exactly two bonds, as in hydrogen cyanide
    // or a terminal alkyne.
    if (elemTypeOf(atom) == 6) return bonds == 2 ? h : 0;
    if (electronSites(atom).lonePairs > 0) return h;
    // Catches atoms left without a pair by electronSites, such as ammonium or amide nitrogens,
    // whose hydrogens can still be donated.
    if (elemOf(atom)->electronegativity() > 2.5) return h;
    return 0;
}

// --- bonds ----------------------------------------------------------------------------------

double dm_gDecimalBondOrder(db_Bond* bond)
{
    needBond(bond, "dm_gDecimalBondOrder: Null db_Bond passed in! ");
    return decimalOrder(bond->code());
}

// Measures how far a bond departs from a plain single bond. Inner bonds of code 100 are judged by
// the bonds around them and by lone pairs facing multiple bonds; all others get their own order
// minus 1.
double dm_calcBondConjugation(db_Bond* bond)
{
    needBond(bond, "dm_calcBondConjugation: Null db_Bond passed in! ");
    db_Atom* a = db_vNodeAtom(bond->node1());
    if (!a) ku_err::ku_assertFail("dm_calcBondConjugation: no Node to Atom conversion!");
    db_Atom* b = db_oOtherAtomBond(bond, a);
    if (!b) ku_err::ku_assertFail("dm_calcBondConjugation: no Node to Atom conversion!");
    const double own = decimalOrder(bond->code());
    const int nA = du_sAtomBond(a), nB = du_sAtomBond(b);
    // A double bond gives 1.0 and an aromatic one 0.67. A single bond to a terminal atom gives 0,
    // and a code without an order gives -1.0. Leaving here also keeps the divisor below from
    // becoming zero.
    if (bond->code() != 100 || nA < 2 || nB < 2) return own - 1.0;

    const int eA = freeElectrons(a) + 2 * atomDefaultLonePairs(a);
    const int eB = freeElectrons(b) + 2 * atomDefaultLonePairs(b);
    double sum = 0.0, extra = 0.0;
    // A multiple bond on one side and lone-pair electrons on the other add a share
    // of delocalisation each.
    for (db_Bond* x = a->firstBond(); x; x = a->nextBond(x)) {
        const double o = decimalOrder(x->code());
        // The electrons are those of the opposite end. In an amide C-N bond the nitrogen has 2, so
        // the C=O at the carbon adds one share.
        if (o > dm_GreaterThanSingleBondOrder && eB >= 2) extra += dm_LonePairDelocalizedOrder;
        if (x != bond) sum += o;
    }
    for (db_Bond* x = b->firstBond(); x; x = b->nextBond(x)) {
        const double o = decimalOrder(x->code());
        if (o > dm_GreaterThanSingleBondOrder && eA >= 2) extra += dm_LonePairDelocalizedOrder;
        if (x != bond) sum += o;
    }
    // nA + nB - 2 >= 2 here. The bond's own order is subtracted although the sums
    // leave it out: two plain single-bonded ends give a negative value, clipped to 0.
    const double c = (sum - own) / static_cast<double>(nA + nB - 2) - 1.0;
    // Central bond of butadiene: each end has three bonds, and the others sum to 2 + 1 per side,
    // so (6 - 1) / 4 - 1 = 0.25. Ethane gives (6 - 1) / 6 - 1, which is negative and becomes 0.
    // The lone-pair share is added after clipping, so it is never lost.
    return (c > 0.0 ? c : 0.0) + extra;
}

short dm_tFormalSingleBond(db_Bond* bond)
{
    needBond(bond, "dm_tFormalSingleBond: Null db_Bond passed in! ");
    return isSingleCode(bond->code()) ? 1 : 0;
}

short dm_tFormalDoubleBond(db_Bond* bond)
{
    needBond(bond, "dm_tFormalDoubleBond: Null db_Bond passed in! ");
    return isDoubleCode(bond->code()) ? 1 : 0;
}

short dm_tFormalTripleBond(db_Bond* bond)
{
    needBond(bond, "dm_tFormalTripleBond: Null db_Bond passed in! ");
    return isTripleCode(bond->code()) ? 1 : 0;
}

// Checks a C-N single bond for a carbonyl on the carbon, then picks the nitrogen substituent that
// sets the type. The outputs are cleared first but filled along the way, so after a return of 0
// some may still point to atoms; rely on them only when the result is 1.
short dm_tPeptideBond(db_Bond* bond, db_Atom*& oxygen, db_Atom*& carbon, db_Atom*& nitrogen, db_Atom*& substituent,
                      dm_PeptideBondType& type)
{
    oxygen = carbon = nitrogen = substituent = nullptr;
    type = dm_PeptideNone;
    needBond(bond, "dm_tPeptideBond: Null db_Bond passed in! ");
    db_Atom* first = db_vNodeAtom(bond->node1());
    db_Atom* second = db_vNodeAtom(bond->node2());
    if (!first || !second || !isSingleCode(bond->code())) return 0;

    if (elemTypeOf(first) == 6) {
        carbon = first;
        if (elemTypeOf(second) != 7) return 0;
        nitrogen = second;
    } else if (elemTypeOf(first) == 7) {
        nitrogen = first;
        if (elemTypeOf(second) != 6) return 0;
        carbon = second;
    } else {
        return 0;
    }

    // Carbonyl: exactly one double bond at the carbon, and it leads to an oxygen.
    int doubles = 0;
    for (db_Bond* b = carbon->firstBond(); b; b = carbon->nextBond(b)) {
        if (!isDoubleCode(b->code())) continue;
        // A second double bond rules the carbon out, as in an isocyanate, and the oxygen found so
        // far has to be cleared again.
        if (++doubles == 2) {
            oxygen = nullptr;
            return 0;
        }
        db_Atom* far = db_oOtherAtomBond(b, carbon);
        if (far && elemTypeOf(far) == 8) oxygen = far;
    }
    if (doubles != 1 || !oxygen) return 0;

    // The nitrogen's deciding substituent: a ring neighbour next to a multiple bond
    // (proline-like), else the lightest other neighbour (the first of equals).
    int lightest = INT_MAX;
    for (db_Bond* b = nitrogen->firstBond(); b; b = nitrogen->nextBond(b)) {
        db_Atom* x = db_oOtherAtomBond(b, nitrogen);
        if (!x || x == carbon) continue;
        // In proline the alpha carbon is reached through a ring bond and sits next to the C=O of
        // its own carboxyl carbon, so it qualifies. The break lets it win over a lighter neighbour
        // seen earlier.
        if (b->inRing() && nextToMultipleBond(x, nitrogen)) {
            substituent = x;
            type = dm_PeptideProlineLike;
            break;
        }
        // A hydrogen always wins with atomic number 1. The strict comparison keeps the first of
        // two equal neighbours, so the chosen substituent depends on bond order in the list.
        const int z = atomicNumberOf(x);
        if (z < lightest) {
            lightest = z;
            substituent = x;
        }
    }
    // The nitrogen has no neighbour besides the carbonyl carbon, for example when its hydrogens
    // are not stored, and the bond is then not reported as a peptide bond.
    if (!substituent) {
        type = dm_PeptideNone;
        return 0;
    }
    // The proline-like type from the loop must survive. Otherwise a lightest neighbour of atomic
    // number 1 means N-H, and two carbon neighbours give lightest = 6 and dm_PeptideNAlkylated.
    if (type == dm_PeptideNone) type = lightest <= 1 ? dm_PeptideNH : dm_PeptideNAlkylated;
    return 1;
}

short dm_tPeptideBond(db_Bond* bond)
{
    db_Atom *o = nullptr, *c = nullptr, *n = nullptr, *s = nullptr;
    dm_PeptideBondType t = dm_PeptideNone;
    return dm_tPeptideBond(bond, o, c, n, s, t);
}

short dm_tBondsAreCis(db_Bond* bond1, db_Atom* atom1, db_Bond* bond2, db_Atom* atom2)
{
    needBond(bond1, "dm: nil dbBond1 passed!");
    needBond(bond2, "dm: nil dbBond2 passed!");
    needAtom(atom1, "dm: nil dbAtom1 passed!");
    needAtom(atom2, "dm: nil dbAtom2 passed!");
    const int d1 = db_gBondAtomDirection(bond1, atom1);
    const int d2 = db_gBondAtomDirection(bond2, atom2);
    // Both bonds need a direction, up or down. If either has none, this test and dm_tBondsAreTrans
    // both give 0, so "not cis" must not be read as "trans".
    return (d1 == db_DirUp && d2 == db_DirUp) || (d1 == db_DirDown && d2 == db_DirDown) ? 1 : 0;
}

short dm_tBondsAreTrans(db_Bond* bond1, db_Atom* atom1, db_Bond* bond2, db_Atom* atom2)
{
    needBond(bond1, "dm: nil dbBond1 passed!");
    needBond(bond2, "dm: nil dbBond2 passed!");
    needAtom(atom1, "dm: nil dbAtom1 passed!");
    needAtom(atom2, "dm: nil dbAtom2 passed!");
    const int d1 = db_gBondAtomDirection(bond1, atom1);
    const int d2 = db_gBondAtomDirection(bond2, atom2);
    return (d1 == db_DirUp && d2 == db_DirDown) || (d1 == db_DirDown && d2 == db_DirUp) ? 1 : 0;
}

int dm_countIncidentBondsInRings(db_Atom* atom)
{
    needAtom(atom, "dm: nil dbAtom passed!");
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (b->inRing()) ++n;
    return n;
}

short dm_tAtomThreeSingleBonds(db_Atom* atom)
{
    needAtom(atom, "dm_tAtomThreeSingleBonds: nil dbAtom passed!");
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        // Code 101 also ends the test, so this is stricter than dm_tFormalSingleBond. Hydrogens
        // count only if they are present as atoms.
        if (b->code() != 100) return 0;
        ++n;
    }
    return n == 3 ? 1 : 0;
}

// Together with dm_countIncidentBondsInRings this adds up to the atom's full bond count.
int dm_countIncidentBondsInChains(db_Atom* atom)
{
    needAtom(atom, "dm: nil dbAtom passed!");
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (!b->inRing()) ++n;
    return n;
}

void dm_findAtomBondTypes(db_Atom* atom, int& nSingle, int& nDouble, int& nTriple, int& nAromatic, int& nConjugated)
{
    nSingle = nDouble = nTriple = nAromatic = nConjugated = 0;
    needAtom(atom, "dm_findAtomBondTypes : null Atom!!\n");
    const BondTypeCounts n = bondTypeCounts(atom);
    nSingle = n.single;
    nDouble = n.dbl;
    nTriple = n.triple;
    nAromatic = n.aromatic;
    nConjugated = n.conjugated;
}

void dm_findAtomBondTypes(db_Atom* atom, int& nSingle, int& nDouble, int& nTriple, int& nAromatic)
{
    int conjugated = 0;
    dm_findAtomBondTypes(atom, nSingle, nDouble, nTriple, nAromatic, conjugated);
}

// --- valence repair -----------------------------------------------------------------------

short dm_fixAtomValenceByCharge(db_Atom* atom, short allowNegative)
{
    needAtom(atom, "dm_fixAtomValenceByCharge: Null Atom!\n");
    return fixValenceByCharge(atom, allowNegative);
}

// Tries to explain the bonds by a charge at the current valence, then raises the valence through
// the legal values until one fits. On success the new valence stays; on failure v0 is restored and
// the charge has not been touched.
short dm_expandAtomValenceAndChargeIfNecessary(db_Atom* atom, short allowNegative)
{
    needAtom(atom, "dm_expandAtomValenceAndChargeIfNecessary: Null Atom!\n");
    const int v0 = atom->valence();
    // An atom that starts at valence 0 reports 0 even when the charge fit succeeded.
    if (fixValenceByCharge(atom, allowNegative)) return v0 == 0 ? 0 : 1;
    db_Elem* elem = elemOf(atom);
    for (;;) {
        if (atom->valence() <= 0) {
            atom->setValence(v0);
            return 0;
        }
        // Sulfur of valence 2 with bonding order 6 has d = 4 against 2 pairs and fails. If 4 is
        // legal, d = 2 against 1 pair fails too; at 6, d = 0 fits without a new charge. Each pass
        // raises the valence or sets it to 0, so the loop ends.
        if (fixValenceByCharge(atom, allowNegative)) return 1;
        // Next legal valence above the current one, up to 7; none: 0, which ends
        // the search on the next pass.
        int next = 0;
        for (int w = atom->valence() + 1; w <= 7; ++w)
            if (elem->legalValence(w)) {
                next = w;
                break;
            }
        atom->setValence(next);
    }
}

// --- projected points of terminal acceptors --------------------------------------------------

short dm_tAtomProjectedPointsRotatable(db_Atom* atom)
{
    needAtom(atom, "dm_tAtomProjectedPointsRotatable: Null Atom!\n");
    db_Atom* heavy = nullptr;
    int nHeavy = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, atom);
        if (n && !du_tAtomIsHydrogen(n)) {
            heavy = n;
            ++nHeavy;
        }
    }
    // Hydrogens are left out of the count, so a hydroxyl oxygen qualifies as terminal just like a
    // carbonyl oxygen.
    if (nHeavy != 1) return 0;
    // One tetrahedral end is enough. Methanol's oxygen has steric number 4 and gives 1; in acetone
    // both the oxygen and its carbon have steric number 3, so the answer is 0.
    return crudeAtomSymmetry(atom) == dm_SymTd || crudeAtomSymmetry(heavy) == dm_SymTd ? 1 : 0;
}

short dm_tAtomProjectedPointsBendable(db_Atom* atom)
{
    needAtom(atom, "dm_tAtomProjectedPointsBendable: Null Atom!\n");
    // The single-bond-count test also ensures that firstBond returns a bond for the next check.
    if (elemTypeOf(atom) != 8 || du_sAtomBond(atom) != 1) return 0;
    db_Bond* co = atom->firstBond();
    if (!isDoubleCode(co->code())) return 0;
    db_Atom* c = db_oOtherAtomBond(co, atom);
    if (!c || elemTypeOf(c) != 6) return 0;
    // An acid or carboxylate: another oxygen on the carbon that is terminal or
    // carries a hydrogen.
    for (db_Bond* b = c->firstBond(); b; b = c->nextBond(b)) {
        if (b == co || b->code() != 100) continue;
        db_Atom* o = db_oOtherAtomBond(b, c);
        if (!o || elemTypeOf(o) != 8) continue;
        // A singly bonded oxygen with no other bond may be a carboxylate or an acid whose hydrogen
        // is not stored; both are refused.
        if (du_sAtomBond(o) == 1) return 0;
        for (db_Bond* ob = o->firstBond(); ob; ob = o->nextBond(ob)) {
            if (ob == b) continue;
            db_Atom* h = db_oOtherAtomBond(ob, o);
            if (h && elemTypeOf(h) == 1) return 0;
        }
    }
    // Ketones, amides and esters end up here; an ester's second oxygen has two bonds and no
    // hydrogen, so it does not stop the loop.
    return 1;
}
