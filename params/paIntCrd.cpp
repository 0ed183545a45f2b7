// pa_IntCrd: the parameter record, its key bits, its atoms and coefficients.
#include "paIntCrd.h"

#include "paInternal.h"

#include <algorithm>
#include <cstring>

#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

namespace {

[[noreturn]] void fail(int line) { ku_noMsgFail("paIntCrd", line); }

// The key length in use, kept within the key array whatever was stored.
inline int usedLength(const pa_IntCrd& rec)
{
    // A stored length of -3 counts as 0 and one of 25 as 18, so the key functions below cannot
    // read outside the array.
    return std::min<int>(std::max<int>(rec.keyLength, 0), pa_maxKeyLength);
}

}  // namespace

// --- copies and destruction ----------------------------------------------------------

pa_IntCrd::pa_IntCrd(const pa_IntCrd& other)
    : ku_PTreeKey(other), ku_PTreeRecordLinked(other)
{
    *this = other;
}

// Both copies are complete before the old contents are freed. The two base parts are not assigned,
// so the target keeps its own links in the tree.
pa_IntCrd& pa_IntCrd::operator=(const pa_IntCrd& other)
{
    if (this == &other) return *this;
    // Own copies of the atom index and the coefficients, so either record can die.
    ku_agIndex<pa_Atom*> newAtoms;
    if (other.atoms.elements) {
        newAtoms.create(other.atoms.lower, other.atoms.upper, "pa_IntCrd");
        // Empty slots are copied as null to keep every atom at its index. Writing through slot
        // does not count, hence the separate copy of the count.
        for (int i = other.atoms.lower; i <= other.atoms.upper; ++i) newAtoms.slot(i) = other.atoms.get(i);
        newAtoms.count = other.atoms.count;
    }
    double* newData = nullptr;
    if (other.paramData) {
        // At least one element is allocated, so a source with an array but a count of 0 still
        // gives a copy with an array.
        newData = new double[other.nParamData > 0 ? other.nParamData : 1]();
        if (other.nParamData > 0) std::copy(other.paramData, other.paramData + other.nParamData, newData);
    }
    // The old storage must go before the assignment below, which overwrites the only reference to
    // it. Assigning the index shares its storage, so newAtoms simply hands it over.
    atoms.release();
    delete[] paramData;
    atoms = newAtoms;
    paramData = newData;
    refValue = other.refValue;
    nParamData = other.nParamData;
    name = other.name;
    kind = other.kind;
    std::memcpy(key, other.key, sizeof key);
    keyLength = other.keyLength;
    return *this;
}

pa_IntCrd::~pa_IntCrd()
{
    // Atoms are not owned: dropping the index detaches them all.
    pai_recordsChanged();
    atoms.release();
    // After ku_kPTreeRecord the pointer is already null and this does nothing; otherwise the
    // coefficients still present are freed here.
    delete[] paramData;
    paramData = nullptr;
    nParamData = 0;
}

// --- key bits --------------------------------------------------------------------------

short pa_IntCrd::ku_tPTreeKeyBit(short bit)
{
    // With a key length of 5, bits 0 to 39 are read from the key and bit 40 onwards gives 0. This
    // must agree with the zero padding in the comparison below.
    if (bit < 0 || bit / 8 >= usedLength(*this)) return 0;
    return ku_tKeyBit(key, bit);
}

short pa_IntCrd::ku_gxPTreeKey1Key2BitDifferent(ku_PTreeKey* other)
{
    pa_IntCrd* rec = dynamic_cast<pa_IntCrd*>(other);
    // The cast gives null both for a null key and for a key of another class, so either one stops
    // here.
    if (!rec) fail(__LINE__);
    const int n1 = usedLength(*this);
    const int n2 = usedLength(*rec);
    const int n = std::max(n1, n2);
    for (int i = 0; i < n; ++i) {
        const unsigned char a = i < n1 ? key[i] : 0;
        const unsigned char b = i < n2 ? rec->key[i] : 0;
        // The first differing byte decides: if it is byte 2, the result is 16 plus the position
        // within the byte. Keys 05 and 05 00 count as equal, because the shorter is padded with 0.
        if (a != b) return static_cast<short>(8 * i + ku_gxBitDifferent(a, b));
    }
    return -1;
}

void pa_IntCrd::kill_check()
{
    // Stricter than the destructor, which drops attached atoms and coefficients itself; pa_kIntCrd
    // goes through this check first.
    if (atoms.count != 0 || paramData) fail(__LINE__);
    atoms.release();
}

void pa_IntCrd::ku_kPTreeRecord()
{
    pai_recordsChanged();
    atoms.release();
    // The atoms are let go before this check, so a record that fails it no longer refers to any
    // atom. An array left behind by the failure is freed by the destructor.
    if (nParamData < 1 || !paramData) fail(__LINE__);
    delete[] paramData;
    paramData = nullptr;
    nParamData = 0;
}

// --- record life -----------------------------------------------------------------------

pa_IntCrd* pa_cIntCrd() { return new pa_IntCrd(); }

void pa_kIntCrd(pa_IntCrd*& rec)
{
    if (!rec) fail(__LINE__);
    rec->kill_check();
    delete rec;
    rec = nullptr;
}

void pa_cIntCrdAtom(pa_IntCrd* rec, int lo, int hi)
{
    if (!rec) fail(__LINE__);
    pai_recordsChanged();
    rec->atoms.create(lo, hi, "pa_cIntCrdAtom");
}

void pa_kIntCrdAtom(pa_IntCrd* rec)
{
    if (!rec) fail(__LINE__);
    pai_recordsChanged();
    if (!rec->atoms.kill()) fail(__LINE__);
}

void pa_aiIntCrdAtom(pa_IntCrd* rec, int i, pa_Atom* atom)
{
    // A null atom is refused because null marks an empty slot.
    if (!rec || !atom) fail(__LINE__);
    pai_recordsChanged();
    if (!rec->atoms.attachAt(i, atom, "pa_cIntCrdAtom")) fail(__LINE__);
}

void pa_diIntCrdAtom(pa_IntCrd* rec, int i, pa_Atom* atom)
{
    if (!rec || !atom) fail(__LINE__);
    pai_recordsChanged();
    if (!rec->atoms.detachAt(i, atom)) fail(__LINE__);
}

int pa_sIntCrdAtom(pa_IntCrd* rec)
{
    if (!rec) fail(__LINE__);
    return rec->atoms.count;
}

pa_Atom* pa_iIntCrdAtom(pa_IntCrd* rec, int i)
{
    if (!rec || !rec->atoms.inBounds(i)) fail(__LINE__);
    return rec->atoms.get(i);
}

void pa_cIntCrdParamData(pa_IntCrd* rec, int n)
{
    if (!rec) fail(__LINE__);
    ku_agMatCreate(rec->paramData, "pa_cIntCrdParamData", rec->nParamData, n, nullptr, 1);
}

void pa_kIntCrdParamData(pa_IntCrd* rec)
{
    if (!rec || !rec->paramData || rec->nParamData < 1) fail(__LINE__);
    ku_agMatDelete(rec->paramData, "pa_kIntCrdParamData");
    // With the count at 0 a second call fails the check above. Coefficients have to be freed
    // before pa_kIntCrd, whose kill_check refuses a record that still has them.
    rec->nParamData = 0;
}

void pa_extractIntCrdData(pa_IntCrd* rec, pa_IntCrdType& type, pa_BondOrderType& order)
{
    if (!rec) fail(__LINE__);
    // Example: 0x24 gives kind 2 (dihedral) and order 2 (double); bit 0 is ignored. A
    // hydrogen-bond key gives 6, so compare with pa_HBondKeyCode, not pa_IntCrdHBond.
    const unsigned char b = rec->key[0];
    type = static_cast<pa_IntCrdType>(b >> 4);
    order = static_cast<pa_BondOrderType>((b >> 1) & 7);
}
