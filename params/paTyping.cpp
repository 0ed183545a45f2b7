// Atom typing, discriminators, canonical atom orders and the keys of parameter
// records.
#include <cstdint>
#include <string>

#include "dmAromatic.h"
#include "dmCycle.h"
#include "dmElemProps.h"
#include "dmRingPerception.h"
#include "pa.h"
#include "paInternal.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/dx/dxMol.h"
#include "zym/kernel/kuErr.h"

namespace {

// Marked noreturn, so code after a failed null check may rely on the pointer. The caller's name
// opens the message because the helper is shared by many entry points.
[[noreturn]] void nilType(const char* who)
{
    std::string text(who);
    text += ": nil paAtom passed!";
    ku_err::ku_assertFail(text.c_str());
}

inline void checkType(const pa_Atom* t, const char* who)
{
    if (!t) nilType(who);
}

[[noreturn]] void nilAtom(const char* who)
{
    std::string text(who);
    text += ": nil dbAtom passed!";
    ku_err::ku_assertFail(text.c_str());
}

// A property counts only when its discriminator weight is above zero. The property getters return
// -1 for an unweighted one, and pa_setAtomDiscStr leaves -1 out of the discriminator.
inline bool weighted(int idx) { return pa_discriminatorWeight_g[idx] > 0.0; }

// Brings a group into 1 .. 18 on the circle of 18 groups.
inline int wrapGroup(int g)
{
    // One turn is made at most, so the input has to lie in -17 .. 36. Group 1 with charge +1
    // arrives as 0 and becomes 18; group 18 with charge -1 arrives as 19 and becomes 1.
    if (g < 1) g += 18;
    if (g > 18) g -= 18;
    return g;
}

inline int elemNumber(db_Atom* atom, const char* who)
{
    // The atom and its element are checked before the caller looks at the weight, so a null atom
    // fails even when the atomic number is unweighted.
    if (!atom) nilAtom(who);
    db_Elem* elem = atom->elem();
    if (!elem) {
        std::string text(who);
        text += ": atom without element!";
        ku_err::ku_assertFail(text.c_str());
    }
    return elem->atomicNumber();
}

// The scratch key record: a search key every key builder writes into.
pa_IntCrd* scratchKey()
{
    // A single record is reused for the life of the process, so a key returned by a builder holds
    // only until the next builder runs. Use it or copy it before building another.
    static pa_IntCrd* key = new pa_IntCrd();
    return key;
}

// Writes kind byte and the discriminators of n types (least significant byte first).
void writeKey(pa_IntCrd* rec, unsigned kindByte, pa_Atom* const* types, int n)
{
    // The layout is one kind byte followed by four bytes per type, so n types need 1 + 4n bytes: 9
    // for a bond, 13 for an angle, 17 for a dihedral. The types must be in canonical order
    // already, since nothing is sorted here.
    unsigned char* k = rec->key;
    k[0] = static_cast<unsigned char>(kindByte);
    int pos = 1;
    for (int i = 0; i < n; ++i) {
        // The unsigned copy keeps the shifts free of sign extension. A discriminator of 0x03819370
        // is written as 70 93 81 03.
        const std::uint32_t d = static_cast<std::uint32_t>(types[i]->disc);
        k[pos++] = static_cast<unsigned char>(d & 0xffu);
        k[pos++] = static_cast<unsigned char>((d >> 8) & 0xffu);
        k[pos++] = static_cast<unsigned char>((d >> 16) & 0xffu);
        k[pos++] = static_cast<unsigned char>((d >> 24) & 0xffu);
    }
    // The scratch record may still hold a longer key, so the tail is zeroed to keep bytes of an
    // earlier term out of this one.
    for (int i = pos; i < pa_maxKeyLength; ++i) k[i] = 0;
    rec->keyLength = static_cast<signed char>(pos);
}

// Copies the key bytes and their length only; the other fields of the record stay as they were.
// The whole buffer is copied, including the zeroed tail.
void copyKey(pa_IntCrd* rec, const pa_IntCrd* from)
{
    if (!rec) ku_err::ku_assertFail("pa_makeIntCrdKey: nil paIntCrd passed!");
    for (int i = 0; i < pa_maxKeyLength; ++i) rec->key[i] = from->key[i];
    rec->keyLength = from->keyLength;
}

// Puts the low three bits of the order into bits 1 .. 3 of the kind byte, below the term kind in
// the high nibble. An order of value 2 gives 0x04, so a dihedral's kind byte becomes 0x24.
inline unsigned orderBits(pa_BondOrderType order) { return (static_cast<unsigned>(order) & 7u) << 1; }

inline void swapTypes(pa_Atom*& a, pa_Atom*& b)
{
    pa_Atom* t = a;
    a = b;
    b = t;
}

}  // namespace

// =====================================================================================
// Contexts and atom types
// =====================================================================================

pa_Param* pa_createParam(db_Frag* frag)
{
    // The ring search runs once here, and the context then serves every atom typed through it. A
    // fragment without a ring set gets a context without one, which the smallest-ring property
    // reads as 0.
    if (!frag) ku_err::ku_assertFail("pa_createParam: nil dbFrag passed!");
    dm_Cycle* rings = dm_findSimpleCycles(frag);
    pa_Param* param = pa_cParam();
    pa_aParamFrag(param, frag);
    if (rings) pa_aParamCycle(param, rings);
    return param;
}

void pa_purgeParam(pa_Param*& param)
{
    // The fragment is only detached, while the ring set is purged along with the context that
    // holds it. Both are unlinked before the context itself is released.
    if (!param) ku_err::ku_assertFail("pa_purgeParam: nil paParam passed!");
    pa_dParamFrag(param, pa_fParamFrag(param));
    dm_Cycle* rings = pa_fParamCycle(param);
    pa_dParamCycle(param, rings);
    if (rings) dm_purgeCycle(rings);
    pa_kParam(param);
}

pa_Atom* pa_cAtom(pa_Param* param, db_Atom* atom, int nCollapsedH)
{
    // The caller owns the returned type and releases it with pa_purgeAtom. If typing throws, the
    // half-filled type is freed before the exception goes on.
    pa_Atom* type = pa_cAtom();
    try {
        pa_parameterizeAtom(param, atom, nCollapsedH, type);
    } catch (...) {
        pa_kAtom(type);
        throw;
    }
    return type;
}

void pa_purgeAtom(pa_Atom*& type) { pa_kAtom(type); }

void pa_parameterizeAtom(dm_Cycle* rings, db_Atom* atom, int nCollapsedH, pa_Atom* type)
{
    // The other typing overloads end here. The discriminator is packed last, because it is
    // computed from the seven properties set before it.
    if (!atom) nilAtom("pa_parameterizeAtom");
    checkType(type, "pa_parameterizeAtom");
    int* p = type->props;
    p[pa_effectiveGroupIdx_g] = pa_getAtomEffectiveGroup(atom);
    p[pa_atomicNumberIdx_g] = pa_getAtomAtomicNumber(atom);
    p[pa_hybridizationIdx_g] = weighted(pa_hybridizationIdx_g) ? static_cast<int>(dm_getAtomHybridType(atom)) + 1 : -1;
    if (weighted(pa_conjugationIdx_g)) {
        // Aromatic atoms get 3 without a symmetry calculation; of the rest, planar D3h atoms get 2
        // and others 1. pa_getAtomConjugation follows the same scale.
        if (atom->aromatic() == 1)
            p[pa_conjugationIdx_g] = 3;
        else
            p[pa_conjugationIdx_g] = dm_calcCrudeAtomSymmetry(atom) == dm_SymD3h ? 2 : 1;
    } else {
        p[pa_conjugationIdx_g] = -1;
    }
    // Counts above 3 are cut to 3, so that four collapsed hydrogens type like three. A negative
    // count passes through and is then left out of the discriminator.
    p[pa_nCollapsedHIdx_g] = weighted(pa_nCollapsedHIdx_g) ? (nCollapsedH > 3 ? 3 : nCollapsedH) : -1;
    // This one relies on the ring set passed in, so the set must come from the atom's own
    // fragment. A null set yields 0.
    p[pa_smallestRingIdx_g] = pa_getAtomSmallestRing(atom, rings);
    // The next smallest ring comes from the data model's own ring search (the ring
    // set holds only the smallest rings), as that search answers it: uncapped (the
    // discriminator caps) and typed whatever its weight, since a zero weight already
    // keeps it out of the best match.
    p[pa_nextSmallestRingIdx_g] = du_findNextSmallestRingSize(atom);
    pa_setAtomDiscStr(type);
}

void pa_parameterizeAtom(pa_Param* param, db_Atom* atom, int nCollapsedH, pa_Atom* type)
{
    if (!param) ku_err::ku_assertFail("pa_parameterizeAtom: nil paParam passed!");
    if (!atom) nilAtom("pa_parameterizeAtom");
    // The context's rings describe one fragment only, and an atom of another would be looked up in
    // the wrong ring set.
    if (atom->frag() != pa_fParamFrag(param)) ku_err::ku_assertFail("pa: dbFrag mismatch!");
    pa_parameterizeAtom(pa_fParamCycle(param), atom, nCollapsedH, type);
}

void pa_parameterizeAtom(db_Frag* frag, db_Atom* atom, int nCollapsedH, pa_Atom* type)
{
    if (!frag) ku_err::ku_assertFail("pa_parameterizeAtom: nil dbFrag passed!");
    // Each call runs its own ring search and purges the result on both the normal and the throwing
    // path. To type many atoms of one fragment, a context from pa_createParam avoids repeating
    // that search.
    dm_Cycle* rings = dm_findSimpleCycles(frag);
    try {
        pa_parameterizeAtom(rings, atom, nCollapsedH, type);
    } catch (...) {
        if (rings) dm_purgeCycle(rings);
        throw;
    }
    if (rings) dm_purgeCycle(rings);
}

// --- properties ---------------------------------------------------------------------------

int pa_getAtomEffectiveGroup(db_Atom* atom)
{
    if (!atom) nilAtom("pa_getAtomEffectiveGroup");
    if (!weighted(pa_effectiveGroupIdx_g)) return -1;
    // Subtracting the charge gives an ion the group of the neutral element with as many valence
    // electrons: nitrogen in group 15 with charge +1 counts as 14, like carbon.
    return wrapGroup(dm_gAtomFullPeriodicGroup(atom) - atom->charge());
}

int pa_getAtomEffectiveGroup(dx_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("pa_getAtomEffectiveGroup: nil dxAtom passed!");
    if (!weighted(pa_effectiveGroupIdx_g)) return -1;
    // The same rule for a dx_Atom, whose group is looked up from its atomic number.
    return wrapGroup(dm_gAtomFullPeriodicGroup(atom->atomicNumber()) - atom->charge());
}

int pa_getAtomAtomicNumber(db_Atom* atom)
{
    const int z = elemNumber(atom, "pa_getAtomAtomicNumber");
    return weighted(pa_atomicNumberIdx_g) ? z : -1;
}

int pa_getAtomHybridization(db_Atom* atom, dm_AtomHybridType t)
{
    if (!atom) nilAtom("pa_getAtomHybridization");
    if (!weighted(pa_hybridizationIdx_g)) return -1;
    // A caller that already knows the hybridization passes it in and saves the calculation;
    // dm_HybridToCompute asks for it. The stored property is the enum value plus one.
    if (t == dm_HybridToCompute) t = dm_getAtomHybridType(atom);
    return static_cast<int>(t) + 1;
}

int pa_getAtomHybridization(dx_Atom* atom, dm_AtomHybridType t)
{
    if (!atom) ku_err::ku_assertFail("pa_getAtomHybridization: nil dxAtom passed!");
    if (!weighted(pa_hybridizationIdx_g)) return -1;
    if (t == dm_HybridToCompute)
        t = dm_getAtomHybridType(atom->atomicNumber(), atom->bondCount() + atom->hydrogenCount(), atom->lonePairs(),
                                 atom->valence());
    return static_cast<int>(t) + 1;
}

// Takes no atom: a hydrogen gets the fixed value 1, or -1 when the property is unweighted.
int pa_getHAtomHybridization() { return weighted(pa_hybridizationIdx_g) ? 1 : -1; }

int pa_getAtomConjugation(db_Atom* atom, dm_SymmetryGroupType s)
{
    if (!atom) nilAtom("pa_getAtomConjugation");
    if (!weighted(pa_conjugationIdx_g)) return -1;
    if (atom->aromatic() == 1) return 3;
    // dm_SymNone means not known yet. Aromaticity has been tested by now, so a symmetry passed in
    // cannot override the value 3.
    if (s == dm_SymNone) s = dm_calcCrudeAtomSymmetry(atom);
    return s == dm_SymD3h ? 2 : 1;
}

int pa_getAtomConjugation(dx_Atom* atom, dm_SymmetryGroupType s)
{
    if (!atom) ku_err::ku_assertFail("pa_getAtomConjugation: nil dxAtom passed!");
    if (!weighted(pa_conjugationIdx_g)) return -1;
    if (atom->aromatic() == 1) return 3;
    // The last argument totals bonds, hydrogens and lone pairs: two bonds, one hydrogen and no
    // lone pair make 3.
    if (s == dm_SymNone)
        s = dm_calcCrudeElemSymmetry(atom->lonePairs(), atom->bondCount() + atom->hydrogenCount() + atom->lonePairs());
    return s == dm_SymD3h ? 2 : 1;
}

int pa_getHAtomConjugation() { return weighted(pa_conjugationIdx_g) ? 1 : -1; }

int pa_getAtomSmallestRing(db_Atom* atom, dm_Cycle* rings)
{
    if (!atom) nilAtom("pa_getAtomSmallestRing");
    if (!weighted(pa_smallestRingIdx_g)) return -1;
    // No ring set and no ring through the atom both answer 0, which differs from the -1 of an
    // unweighted property. Sizes above 6 are reported as 6.
    if (!rings) return 0;
    dm_Ring* ring = dm_findSmallestRing(rings, atom);
    if (!ring) return 0;
    const int size = dm_sRingCycAtom(ring);
    return size > 6 ? 6 : size;
}

int pa_getAtomNextSmallestRing(db_Atom* atom, dm_Cycle* rings)
{
    if (!atom) nilAtom("pa_getAtomNextSmallestRing");
    if (!weighted(pa_nextSmallestRingIdx_g)) return -1;
    if (!rings) return 0;
    dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(rings, atom);
    // An atom in fewer than two rings of the set has no next ring, hence 0.
    if (!cycAtom || dm_sCycAtomRing(cycAtom) < 2) return 0;
    // The smallest size is taken from the ring set itself, not from the weighted
    // property, so that a zero smallest-ring weight does not shift the answer.
    dm_Ring* smallestRing = dm_findSmallestRing(rings, atom);
    const int s = smallestRing ? dm_sRingCycAtom(smallestRing) : 0;
    int next = 0;
    // Both bounds are inclusive and a slot may be empty. The loop keeps the least size strictly
    // above the smallest, so rings of 4, 6 and 5 give 5.
    for (int i = dm_slCycAtomRing(cycAtom); i <= dm_suCycAtomRing(cycAtom); ++i) {
        dm_Ring* ring = dm_iCycAtomRing(cycAtom, i);
        if (!ring) continue;
        const int size = dm_sRingCycAtom(ring);
        // No ring of the atom may be smaller than the one found as its smallest; otherwise the
        // ring set contradicts itself.
        if (size < s) ku_err::ku_assertFail("pa: size error!");
        if (size > s && (next == 0 || size < next)) next = size;
    }
    // Nothing larger was found, so the atom's rings share one size and that size is the answer:
    // two five-membered rings give 5.
    if (next == 0) next = s;
    return next > 6 ? 6 : next;
}

int pa_setAtomDiscStr(pa_Atom* type)
{
    checkType(type, "pa_setAtomDiscStr");
    // Bit offset of each property, the first one highest, so comparing discriminators compares the
    // first property first. Properties 14, 6, 4, 3, 1, 6, 0 pack to 0x03819370. A value too wide
    // for its field would run into the field above.
    static const int shifts[pa_nAtomProperties] = {22, 14, 10, 8, 6, 3, 0};
    std::uint32_t disc = 0;
    for (int i = 0; i < pa_nAtomProperties; ++i) {
        int v = type->props[i];
        // Negative values must be skipped, since shifting a converted -1 would set every bit above
        // the offset. As a result 0 and -1 look the same in the discriminator.
        if (v <= 0) continue;
        // Each ring field is three bits wide. The cap matters because the next smallest ring
        // arrives uncapped: a size of 8 would otherwise set a bit of the neighbouring field.
        if (i >= pa_smallestRingIdx_g && v > 6) v = 6;
        disc |= static_cast<std::uint32_t>(v) << shifts[i];
    }
    type->disc = static_cast<int>(disc);
    return type->disc;
}

void pa_reParameterizeAtomEffectiveGroup(pa_Atom* type, int value)
{
    // Like the setters after it, this changes the property alone and leaves disc as it was. Call
    // pa_setAtomDiscStr after the last change, or keys and canonical orders will still use the old
    // discriminator.
    checkType(type, "pa_reParameterizeAtomEffectiveGroup");
    type->props[pa_effectiveGroupIdx_g] = value;
}
void pa_reParameterizeAtomAtomicNumber(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomAtomicNumber");
    type->props[pa_atomicNumberIdx_g] = value;
}
void pa_reParameterizeAtomHybridization(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomHybridization");
    type->props[pa_hybridizationIdx_g] = value;
}
void pa_reParameterizeAtomConjugation(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomConjugation");
    type->props[pa_conjugationIdx_g] = value;
}
void pa_reParameterizeAtomNCollapsedH(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomNCollapsedH");
    type->props[pa_nCollapsedHIdx_g] = value;
}
void pa_reParameterizeAtomSmallestRing(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomSmallestRing");
    type->props[pa_smallestRingIdx_g] = value;
}
void pa_reParameterizeAtomNextSmallestRing(pa_Atom* type, int value)
{
    checkType(type, "pa_reParameterizeAtomNextSmallestRing");
    type->props[pa_nextSmallestRingIdx_g] = value;
}

void pa_parameterizeIgnoreAtom(pa_Atom* type)
{
    checkType(type, "pa_parameterizeIgnoreAtom");
    // With every property at -1, nothing is packed and the discriminator becomes 0.
    for (int i = 0; i < pa_nAtomProperties; ++i) type->props[i] = -1;
    pa_setAtomDiscStr(type);
}

void pa_parameterizeWildAtom(pa_Atom* type)
{
    checkType(type, "pa_parameterizeWildAtom");
    // The wild value goes into the properties as it is; the ring cap of pa_setAtomDiscStr affects
    // only the packed discriminator.
    for (int i = 0; i < pa_nAtomProperties; ++i) type->props[i] = pa_WILD_DISC;
    pa_setAtomDiscStr(type);
}

// =====================================================================================
// Canonical orders and keys
// =====================================================================================

void pa_canonicalizeBondAtoms(pa_Atom*& a, pa_Atom*& b)
{
    checkType(a, "pa_canonicalizeBondAtoms");
    checkType(b, "pa_canonicalizeBondAtoms");
    // The larger discriminator goes first, so both directions of a bond give one key. The
    // parameters are references, so the caller's own pointers are exchanged; equal types stay put.
    if (a->disc < b->disc) swapTypes(a, b);
}

void pa_canonicalizeHBondAtoms(pa_Atom*& a, pa_Atom*& b)
{
    checkType(a, "pa_canonicalizeHBondAtoms");
    checkType(b, "pa_canonicalizeHBondAtoms");
    if (a->disc < b->disc) swapTypes(a, b);
}

void pa_canonicalizeVdwPairAtoms(pa_Atom*& a, pa_Atom*& b)
{
    checkType(a, "pa_canonicalizeVdwPairAtoms");
    checkType(b, "pa_canonicalizeVdwPairAtoms");
    if (a->disc < b->disc) swapTypes(a, b);
}

void pa_canonicalizeAngleAtoms(pa_Atom*& a, pa_Atom*& centre, pa_Atom*& c)
{
    checkType(a, "pa_canonicalizeAngleAtoms");
    checkType(centre, "pa_canonicalizeAngleAtoms");
    checkType(c, "pa_canonicalizeAngleAtoms");
    // Only the ends may change places; the centre is checked for null but never moved.
    if (a->disc < c->disc) swapTypes(a, c);
}

void pa_canonicalizeLinBendAtoms(pa_Atom*& a, pa_Atom*& centre, pa_Atom*& c)
{
    checkType(a, "pa_canonicalizeLinBendAtoms");
    checkType(centre, "pa_canonicalizeLinBendAtoms");
    checkType(c, "pa_canonicalizeLinBendAtoms");
    if (a->disc < c->disc) swapTypes(a, c);
}

void pa_canonicalizeDihedAtoms(pa_Atom*& a, pa_Atom*& b, pa_Atom*& c, pa_Atom*& d)
{
    checkType(a, "pa_canonicalizeDihedAtoms");
    checkType(b, "pa_canonicalizeDihedAtoms");
    checkType(c, "pa_canonicalizeDihedAtoms");
    checkType(d, "pa_canonicalizeDihedAtoms");
    // The inner pair decides, and all four atoms are reversed together so that neighbours stay
    // neighbours: discriminators 1, 5, 9, 2 become 2, 9, 5, 1.
    if (b->disc < c->disc) {
        swapTypes(a, d);
        swapTypes(b, c);
    } else if (b->disc == c->disc && a->disc < d->disc) {
        swapTypes(a, d);
    }
}

void pa_canonicalizeOoplAtoms(pa_Atom*& centre, pa_Atom*& b, pa_Atom*& c, pa_Atom*& d)
{
    checkType(centre, "pa_canonicalizeOoplAtoms");
    checkType(b, "pa_canonicalizeOoplAtoms");
    checkType(c, "pa_canonicalizeOoplAtoms");
    checkType(d, "pa_canonicalizeOoplAtoms");
    // Three exchanges sort the outer atoms in descending order while the centre stays first: 2, 5,
    // 9 goes through 5, 2, 9 and 5, 9, 2 to 9, 5, 2.
    if (b->disc < c->disc) swapTypes(b, c);
    if (c->disc < d->disc) swapTypes(c, d);
    if (b->disc < c->disc) swapTypes(b, c);
}

pa_IntCrd* pa_makeBondDiscStr(pa_Atom* a, pa_Atom* b, pa_BondOrderType order)
{
    // The pointers are this function's own copies, so the caller's order survives. The result is
    // the shared scratch record.
    pa_canonicalizeBondAtoms(a, b);
    pa_Atom* t[2] = {a, b};
    pa_IntCrd* key = scratchKey();
    writeKey(key, orderBits(order), t, 2);
    return key;
}

pa_IntCrd* pa_makeAngleDiscStr(pa_Atom* a, pa_Atom* centre, pa_Atom* c)
{
    pa_canonicalizeAngleAtoms(a, centre, c);
    pa_Atom* t[3] = {a, centre, c};
    pa_IntCrd* key = scratchKey();
    writeKey(key, 0x10u, t, 3);
    return key;
}

pa_IntCrd* pa_makeDihedDiscStr(pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d, pa_BondOrderType order)
{
    pa_canonicalizeDihedAtoms(a, b, c, d);
    pa_Atom* t[4] = {a, b, c, d};
    pa_IntCrd* key = scratchKey();
    // The order shares the kind byte, so the same four types with another order make a different
    // key.
    writeKey(key, 0x20u | orderBits(order), t, 4);
    return key;
}

pa_IntCrd* pa_makeOoplDiscStr(pa_Atom* centre, pa_Atom* b, pa_Atom* c, pa_Atom* d)
{
    pa_canonicalizeDihedAtoms(centre, b, c, d);
    pa_Atom* t[4] = {centre, b, c, d};
    pa_IntCrd* key = scratchKey();
    writeKey(key, 0x30u, t, 4);
    return key;
}

pa_IntCrd* pa_makeLinBendDiscStr(pa_Atom* a, pa_Atom* centre, pa_Atom* c)
{
    pa_canonicalizeLinBendAtoms(a, centre, c);
    pa_Atom* t[3] = {a, centre, c};
    pa_IntCrd* key = scratchKey();
    // Kind 0x40 keeps a linear bend apart from an angle (0x10) over the same three types.
    writeKey(key, 0x40u, t, 3);
    return key;
}

pa_IntCrd* pa_makeHBondDiscStr(pa_Atom* a, pa_Atom* b)
{
    pa_canonicalizeHBondAtoms(a, b);
    pa_Atom* t[2] = {a, b};
    pa_IntCrd* key = scratchKey();
    writeKey(key, static_cast<unsigned>(pa_HBondKeyCode) << 4, t, 2);
    return key;
}

pa_IntCrd* pa_makeVdwDiscStr(pa_Atom* a)
{
    checkType(a, "pa_makeVdwDiscStr");
    pa_IntCrd* key = scratchKey();
    // A single type needs no ordering; the key is five bytes long.
    writeKey(key, 0x70u, &a, 1);
    return key;
}

pa_IntCrd* pa_makeVdwPairDiscStr(pa_Atom* a, pa_Atom* b)
{
    pa_canonicalizeVdwPairAtoms(a, b);
    pa_Atom* t[2] = {a, b};
    pa_IntCrd* key = scratchKey();
    writeKey(key, 0x80u, t, 2);
    return key;
}

void pa_makeBondIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b, pa_BondOrderType order)
{
    // The builder fills the scratch record and copyKey moves the key into rec at once, so rec's
    // key is not affected by later builders.
    copyKey(rec, pa_makeBondDiscStr(a, b, order));
}
void pa_makeAngleIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* centre, pa_Atom* c)
{
    copyKey(rec, pa_makeAngleDiscStr(a, centre, c));
}
void pa_makeDihedIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d, pa_BondOrderType order)
{
    copyKey(rec, pa_makeDihedDiscStr(a, b, c, d, order));
}
void pa_makeOoplIntCrdKey(pa_IntCrd* rec, pa_Atom* centre, pa_Atom* b, pa_Atom* c, pa_Atom* d)
{
    copyKey(rec, pa_makeOoplDiscStr(centre, b, c, d));
}
void pa_makeLinBendIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* centre, pa_Atom* c)
{
    copyKey(rec, pa_makeLinBendDiscStr(a, centre, c));
}
void pa_makeHBondIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b) { copyKey(rec, pa_makeHBondDiscStr(a, b)); }
void pa_makeVdwIntCrdKey(pa_IntCrd* rec, pa_Atom* a) { copyKey(rec, pa_makeVdwDiscStr(a)); }
void pa_makeVdwPairIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b) { copyKey(rec, pa_makeVdwPairDiscStr(a, b)); }

int pa_countIntCrdRecordRecord(pa_IntCrd* rec)
{
    // The record itself counts as one and its linked successors are added; null gives 0.
    if (!rec) return 0;
    int n = 1;
    for (ku_PTreeRecordLinked* r = rec->ku_nPTreeRecordRecord(); r; r = r->ku_nPTreeRecordRecord()) ++n;
    return n;
}

pa_BondOrderType pai_gAtomsBondOrder(db_Atom* a, db_Atom* b)
{
    if (!a || !b) nilAtom("pai_gAtomsBondOrder");
    const db_Bond* bond = du_f2Atom1Atom2Bond(a, b);
    // Atoms with no bond between them are treated as singly bonded, as is any bond code not listed
    // in the switch.
    if (!bond) return pa_BondSingle;
    switch (bond->code()) {
    case 150:
        return pa_BondAromatic;
    case 200:
    case 201:
        return pa_BondDouble;
    case 300:
    case 301:
        return pa_BondTriple;
    default:
        return pa_BondSingle;
    }
}
