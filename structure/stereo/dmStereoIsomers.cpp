// Stereo-isomer policy and enumeration (see dmStereoIsomers.h).
#include "dmStereoIsomers.h"

#include <algorithm>

#include "dmElemProps.h"
#include "dmTopology.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuVecT.h"

namespace {

// The module's quasi-chiral nitrogen list; null while absent.
ku_VecT<db_Atom*>*& quasiChiralList()
{
    // Returned by reference so that the build and release functions can replace the pointer
    // itself.
    static ku_VecT<db_Atom*>* list = nullptr;
    return list;
}

bool isUnknownCenter(const db_Atom* atom)
{
    const unsigned f = atom->stereoFlags();
    return (f & db_StereoCenter) && (f & db_StereoUnknown);
}

void checkAtom(const db_Atom* atom, const char* who)
{
    if (!atom) ku_err::ku_assertFail(who);
}

// Writes the codes to the atom's first four bonds (as many as given), the first
// three of which must exist.
void writeDirections(db_Atom* atom, const int (&codes)[4])
{
    db_Bond* b = atom->firstBond();
    for (int k = 0; k < 4; ++k) {
        if (!b) {
            // A missing fourth bond is accepted, which lets three-bonded nitrogens use the same
            // four codes.
            if (k < 3) ku_err::ku_assertFail("dm: nil dbBond!");
            return;
        }
        db_rBondAtomDirection(b, atom, codes[k]);
        b = atom->nextBond(b);
    }
}

void setSense(db_Atom* atom, const int (&codes)[4], bool unknown, const char* who)
{
    checkAtom(atom, who);
    unsigned f = atom->stereoFlags();
    // The unknown flag follows the codes: cleared when a sense is written, set when the directions
    // are zeroed.
    atom->setStereoFlags(unknown ? (f | db_StereoUnknown) : (f & ~unsigned(db_StereoUnknown)));
    writeDirections(atom, codes);
}

bool enumerable(db_Atom* atom, db_UBit atomBit)
{
    // The bit limits the enumeration to the caller's chosen atoms. Three-bonded atoms enter only
    // through the quasi-chiral list.
    return dmi_tAtomIsUnknownCenterWithBit(atom, atomBit) &&
           (du_sAtomBond(atom) >= 4 || isMarkedQuasiChiralCenter(atom));
}

}  // namespace

short dm_isomerConfsShouldBeGeneratedSeparately(db_Frag* frag, int maxConfs)
{
    if (!frag) ku_err::ku_assertFail("dm_isomerConfsShouldBeGeneratedSeparately: null fragment\n");
    if (!dm_treatStereoIsomersSeparatelyFlag()) return 0;
    if (frag->confsSize() > 2) return 0;
    int n = 0;
    dm_countUnknownTetravalentStereoCenters(frag, n);
    // Six or more centres are refused unless the first-five flag is on, in which case the count is
    // held at 5, or 32 isomers.
    if (n >= 6) {
        if (!dm_enumerateFirstFiveStereoCentersFlag()) return 0;
        n = 5;
    }
    // Every isomer needs room for at least one conformer. With maxConfs 10, three centres (8
    // isomers) pass and four (16) do not.
    if (ku_ipow(2, n) > maxConfs) return 0;
    // Without unknown centres there is just one isomer, so nothing needs separating.
    return n > 0 ? 1 : 0;
}

void dm_setDBAtomUnknownChiralityFlagsDirection1(db_Atom* atom)
{
    setSense(atom, {1, 2, 3, 4}, false, "dm_setDBAtomUnknownChiralityFlagsDirection1: null atom\n");
}

// Differs from direction 1 in the codes of the third and fourth bonds, and exchanging two of the
// four inverts the handedness. On a three-bonded atom only the third bond differs, 4 instead of 3.
void dm_setDBAtomUnknownChiralityFlagsDirection2(db_Atom* atom)
{
    setSense(atom, {1, 2, 4, 3}, false, "dm_setDBAtomUnknownChiralityFlagsDirection2: null atom\n");
}

void dm_setDBAtomUnknownChiralityFlagsNoDirection(db_Atom* atom)
{
    setSense(atom, {0, 0, 0, 0}, true, "dm_setDBAtomUnknownChiralityFlagsNoDirection: null atom\n");
}

// Tests the atom's present state alone and does not consult the list, so
// dm_buildQuasiChiralNitrogenList can use it to choose members.
short isAtomQuasiChiralCenter(db_Atom* atom)
{
    checkAtom(atom, "isAtomQuasiChiralCenter: null atom\n");
    return dm_countIncidentBondsInRings(atom) == 0 && dm_tAtomThreeSingleBonds(atom) &&
                   (atom->stereoFlags() & db_StereoCenter) && dm_tAtomIsThisElem(atom, db_ElemN)
               ? 1
               : 0;
}

short isMarkedQuasiChiralCenter(db_Atom* atom)
{
    checkAtom(atom, "isMarkedQuasiChiralCenter: null atom\n");
    ku_VecT<db_Atom*>* list = quasiChiralList();
    if (!list) return 0;
    bool member = false;
    for (int i = 0; i < list->size() && !member; ++i) member = list->get(i) == atom;
    if (!member) return 0;
    // Membership is not enough: the atom is tested again in case its bonds or flags changed after
    // the list was built.
    return du_sAtomBond(atom) == 3 && dm_tAtomIsThisElem(atom, db_ElemN) && isAtomQuasiChiralCenter(atom) ? 1 : 0;
}

// Counts exactly four bonds, so marked nitrogens with three are not included. The count is reset
// here, not added to.
void dm_countUnknownTetravalentStereoCenters(db_Frag* frag, int& count)
{
    if (!frag) ku_err::ku_assertFail("dm_countUnknownTetravalentStereoCenters: null fragment\n");
    count = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (isUnknownCenter(a) && du_sAtomBond(a) == 4) ++count;
}

void dm_buildQuasiChiralNitrogenList(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_buildQuasiChiralNitrogenList: null fragment\n");
    // Drops the previous list and its atoms' flags first, so only one fragment's nitrogens are
    // marked at a time.
    dm_releaseQuasiChiralNitrogenList();
    ku_VecT<db_Atom*>* list = new ku_VecT<db_Atom*>(5);
    quasiChiralList() = list;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (isAtomQuasiChiralCenter(a)) {
            list->append(a);
            // The unknown flag is what lets the enumeration pick these nitrogens up.
            a->setStereoFlags(a->stereoFlags() | db_StereoUnknown | db_StereoDetermined);
        }
    }
}

// Writes to the listed atoms, so it must run while they still exist. Calling it with no list does
// nothing.
void dm_releaseQuasiChiralNitrogenList()
{
    ku_VecT<db_Atom*>*& list = quasiChiralList();
    if (!list) return;
    for (int i = 0; i < list->size(); ++i) {
        db_Atom* a = list->get(i);
        a->setStereoFlags(a->stereoFlags() & ~unsigned(db_StereoUnknown | db_StereoDetermined));
    }
    delete list;
    list = nullptr;
}

// Walks a binary tree: each enumerable atom from the given one onwards is tried in both
// directions, and the callback runs once per complete assignment. Both total and extra are shared
// by all branches. With two centres, perIsomer 3, extra 2 and maxTotal 10, the callbacks receive
// 4, 4 and 2, and the fourth isomer is never reached.
void dm_enumerateStereoIsomers(db_Frag* frag, db_UBit atomBit, int passThrough, db_Atom* atom, int maxTotal,
                               int perIsomer, int& total, int& extra, void* userData,
                               dm_StereoIsomerCallback callback)
{
    if (!frag) ku_err::ku_assertFail("dm_enumerateStereoIsomers: null fragment\n");
    if (total >= maxTotal) return;
    // Atoms that take no part are passed over in a loop, so the depth of the
    // recursion is the number of enumerated centres.
    while (atom && !enumerable(atom, atomBit)) atom = frag->nextAtom(atom);
    if (!atom) {
        int count = perIsomer;
        // Leftover conformers are handed out one at a time to the earliest isomers.
        if (extra > 0) {
            ++count;
            --extra;
        }
        // The last isomer served may get a smaller share, so that total never passes maxTotal.
        count = std::min(count, maxTotal - total);
        if (callback) callback(userData, count, frag);
        // The total advances even with a null callback, so a dry run counts the same way.
        total += count;
        return;
    }
    db_Atom* next = frag->nextAtom(atom);
    dm_setDBAtomUnknownChiralityFlagsDirection1(atom);
    dm_enumerateStereoIsomers(frag, atomBit, passThrough, next, maxTotal, perIsomer, total, extra, userData, callback);
    // Puts the atom back to unknown before the limit check, so an early stop still leaves it
    // without a direction.
    dm_setDBAtomUnknownChiralityFlagsNoDirection(atom);
    if (total >= maxTotal) return;
    dm_setDBAtomUnknownChiralityFlagsDirection2(atom);
    dm_enumerateStereoIsomers(frag, atomBit, passThrough, next, maxTotal, perIsomer, total, extra, userData, callback);
    dm_setDBAtomUnknownChiralityFlagsNoDirection(atom);
}

// Exchanges codes 1 and 2 around each qualifier-flagged atom with four bonds, which inverts its
// handedness: 1, 2, 3, 4 becomes 2, 1, 3, 4.
void dm_swapFragStereoDirections(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_swapFragStereoDirections: null fragment\n");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!(a->stereoFlags() & db_StereoQualifier) || du_sAtomBond(a) != 4) continue;
        db_Bond* north = nullptr;
        db_Bond* south = nullptr;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            const int code = db_gBondAtomDirection(b, a);
            if (code == 1 && !north) north = b;
            if (code == 2 && !south) south = b;
        }
        // Both codes must be found before anything is written, since changing only one would leave
        // two bonds with the same code.
        if (!north || !south) ku_err::ku_assertFail("du: Couldn't swap flags!");
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            // The code is read once per bond before writing, so a bond just changed to 2 is not
            // turned back to 1.
            const int code = db_gBondAtomDirection(b, a);
            if (code == 1) db_rBondAtomDirection(b, a, 2);
            else if (code == 2) db_rBondAtomDirection(b, a, 1);
        }
    }
}

short dmi_tAtomIsUnknownCenterWithBit(db_Atom* atom, db_UBit bit)
{
    checkAtom(atom, "dmi_tAtomIsUnknownCenterWithBit: null atom\n");
    return isUnknownCenter(atom) && atom->isBitSet(bit) ? 1 : 0;
}

short dmi_tAtomIsNotDeterminedCenter(db_Atom* atom)
{
    checkAtom(atom, "dmi_tAtomIsNotDeterminedCenter: null atom\n");
    const unsigned f = atom->stereoFlags();
    // The unknown flag outweighs the determined one, so a listed nitrogen carrying both gives 1.
    // Atoms that are no centre at all also give 1.
    return (f & db_StereoCenter) && (f & db_StereoDetermined) && !(f & db_StereoUnknown) ? 0 : 1;
}
