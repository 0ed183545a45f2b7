// pa_Header: the parameter header, its member families, the reference codes and the
// purge of a header (the process-wide one included).
#include "paHeader.h"

#include "paInternal.h"

#include <exception>

#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuPTree.h"

namespace {

// The line passed in is that of the failing check. The index helpers below are templates shared by
// all the families, so for them the number tells which check failed but not which index it was.
[[noreturn]] void fail(int line) { ku_noMsgFail("paHeader", line); }

// Kept apart from fail because the record array getters report a null header with a text instead
// of a file and line; firstRecord is its caller.
[[noreturn]] void failNilHeader() { ku_err::ku_assertFail("pa: nil paHeader passed!"); }

// The family operations of one index member.
template <class T>
void createIndex(pa_Header* header, ku_agIndex<T> pa_Header::*member, int lo, int hi, const char* tag)
{
    if (!header) fail(__LINE__);
    // The change count moves before the operation itself, here and in the three helpers below, so
    // it has already advanced even when the operation ends in an assertion.
    pai_recordsChanged();
    (header->*member).create(lo, hi, tag);
}

template <class T>
void killIndex(pa_Header* header, ku_agIndex<T> pa_Header::*member)
{
    if (!header) fail(__LINE__);
    pai_recordsChanged();
    // kill reports a non-empty index by returning false, so members must be detached one by one
    // first.
    if (!(header->*member).kill()) fail(__LINE__);
}

template <class T>
void attachIndex(pa_Header* header, ku_agIndex<T> pa_Header::*member, int i, T value, const char* tag)
{
    // A null value is refused because a null slot means "empty" to the readers such as
    // pa_iHeaderAtom.
    if (!header || !value) fail(__LINE__);
    pai_recordsChanged();
    if (!(header->*member).attachAt(i, value, tag)) fail(__LINE__);
}

template <class T>
void detachIndex(pa_Header* header, ku_agIndex<T> pa_Header::*member, int i, T value)
{
    if (!header || !value) fail(__LINE__);
    pai_recordsChanged();
    // The caller names both the index and the member expected there; a mismatch stops here instead
    // of dropping some other member.
    if (!(header->*member).detachAt(i, value)) fail(__LINE__);
}

// Returns the address of slot 0, not of the lowest slot: with bounds -2 to 5 the result points at
// the third slot. The pointer leads into the index's own storage, so it must not be used after
// that index is released.
pa_IntCrd** firstRecord(pa_Header* header, ku_agIndex<pa_IntCrd*> pa_Header::*member)
{
    if (!header) failNilHeader();
    ku_agIndex<pa_IntCrd*>& index = header->*member;
    return index.inBounds(0) ? &index.slot(0) : nullptr;
}

// Detaches every record of a kind from the header (the trees own them).
void detachRecords(ku_agIndex<pa_IntCrd*>& index)
{
    // Clears the slots directly instead of going through detachAt, as a whole kind goes at once.
    // The loop leaves the count alone; release has to bring it to 0, because kill_check tests it
    // at the end of the purge.
    pai_recordsChanged();
    for (int i = index.lower; i <= index.upper; ++i) index.slot(i) = nullptr;
    index.release();
}

}  // namespace

// --- reference codes ----------------------------------------------------------------------

pa_RefCode* pa_cRefCode(const ku_str& text)
{
    pa_RefCode* ref = new pa_RefCode();
    ref->text = text;
    return ref;
}

void pa_kRefCode(pa_RefCode*& ref)
{
    if (!ref) fail(__LINE__);
    delete ref;
    ref = nullptr;
}

// --- life -------------------------------------------------------------------------------

void pa_Header::kill_check()
{
    // All the checks come before the first release, so a header that fails one of them still has
    // its index storage intact. Only the emptiness of the indexes and links is tested; the name,
    // units and cut-offs do not matter.
    if (atoms.count != 0 || paramTree || matchTree) fail(__LINE__);
    if (bonds.count != 0 || angles.count != 0 || diheds.count != 0 || oopls.count != 0) fail(__LINE__);
    if (linBends.count != 0 || hBonds.count != 0 || vdws.count != 0 || refCodes.count != 0) fail(__LINE__);
    atoms.release();
    bonds.release();
    angles.release();
    diheds.release();
    oopls.release();
    linBends.release();
    hBonds.release();
    vdws.release();
    refCodes.release();
}

pa_Header* pa_cHeader()
{
    pai_recordsChanged();
    return new pa_Header();
}

void pa_kHeader(pa_Header*& header)
{
    // Unlike pa_purgeHeader, this treats a null header as an error and destroys nothing the header
    // refers to: the caller must have emptied it.
    if (!header) fail(__LINE__);
    pai_recordsChanged();
    header->kill_check();
    delete header;
    header = nullptr;
}

void pa_purgeHeader(pa_Header*& header)
{
    if (!header) return;
    // The caller's pointer is nulled before any work. When it is the process-wide one, that slot
    // is therefore already empty if the purge ends by passing on a failure.
    pa_Header* h = header;
    header = nullptr;

    // 1. The record indices only refer to records the trees own.
    detachRecords(h->bonds);
    detachRecords(h->angles);
    detachRecords(h->diheds);
    detachRecords(h->oopls);
    detachRecords(h->linBends);
    detachRecords(h->hBonds);
    detachRecords(h->vdws);

    // 2. The trees dispose of their records. A record that fails its release is still
    // deleted by the tree; the purge finishes before the failure is passed on.
    std::exception_ptr failure;
    // The links are moved to a local array and nulled, because kill_check in step 5 refuses a
    // header that still has a tree. A missing tree needs no test, since deleting a null pointer
    // does nothing.
    ku_PTree* trees[2] = {h->paramTree, h->matchTree};
    h->paramTree = nullptr;
    h->matchTree = nullptr;
    for (ku_PTree* tree : trees) {
        try {
            delete tree;
        } catch (...) {
            // Only the first failure is kept: if both trees fail, the one from the parameter tree
            // is passed on. Catching here lets the second tree, the reference codes and the atom
            // types still be destroyed.
            if (!failure) failure = std::current_exception();
        }
    }

    // 3. Reference codes, 4. atom types.
    for (int i = h->refCodes.lower; i <= h->refCodes.upper; ++i) {
        pa_RefCode* ref = h->refCodes.get(i);
        if (!ref) continue;
        // Detaching before deleting keeps the index count in step, so it is 0 when kill_check
        // looks at it.
        h->refCodes.detachAt(i, ref);
        pa_kRefCode(ref);
    }
    for (int i = h->atoms.lower; i <= h->atoms.upper; ++i) {
        // Atom types go after the trees, so they outlive the records whose atom indexes point to
        // them. Slots may be empty, since the position is the type index from the file, and those
        // are skipped.
        pa_Atom* atom = h->atoms.get(i);
        if (!atom) continue;
        h->atoms.detachAt(i, atom);
        pa_kAtom(atom);
    }

    // 5. The header itself.
    pa_kHeader(h);
    // By now everything is destroyed and the caller's pointer is null, so whoever catches this has
    // nothing left to free.
    if (failure) std::rethrow_exception(failure);
}

// --- the process-wide header and the change count of the records ------------------------

namespace {
// A static inside the function is set up no later than the first call, so the count can be used
// whatever the order in which other static objects are initialised.
unsigned long& recordsGeneration()
{
    static unsigned long generation = 0;
    return generation;
}
}  // namespace

unsigned long pai_recordsGeneration() { return recordsGeneration(); }
// Being unsigned, the count wraps to 0 after its largest value. Compare a remembered count for
// equality with the current one, not for larger or smaller.
void pai_recordsChanged() { ++recordsGeneration(); }

// Returns the pointer by reference so that its users can set or clear the one process-wide slot.
// It builds nothing: the slot is null until someone fills it.
pa_Header*& pai_processHeader()
{
    static pa_Header* header = nullptr;
    return header;
}

void pa_purgePAHeader() { pa_purgeHeader(pai_processHeader()); }

// --- tree links ---------------------------------------------------------------------------

void pa_aHeaderParamPTree(pa_Header* header, ku_PTree* tree)
{
    // A tree linked here passes to the header's care: pa_purgeHeader deletes it, while pa_kHeader
    // refuses the header until the link is detached.
    if (!header) fail(__LINE__);
    ku_agAttach(tree, &header->paramTree, nullptr, "pa_aHeaderParamPTree");
}

void pa_dHeaderParamPTree(pa_Header* header, ku_PTree* tree)
{
    if (!header) fail(__LINE__);
    ku_agDetachSingle(&header->paramTree, tree, "pa_dHeaderParamPTree");
}

void pa_aHeaderMatchParamPTree(pa_Header* header, ku_PTree* tree)
{
    if (!header) fail(__LINE__);
    ku_agAttach(tree, &header->matchTree, nullptr, "pa_aHeaderMatchParamPTree");
}

void pa_dHeaderMatchParamPTree(pa_Header* header, ku_PTree* tree)
{
    // Note the argument order: the detach call takes the link first and the tree second, the
    // attach call the reverse.
    if (!header) fail(__LINE__);
    ku_agDetachSingle(&header->matchTree, tree, "pa_dHeaderMatchParamPTree");
}

// --- member families -----------------------------------------------------------------------

#define PA_HEADER_FAMILY(Kind, T, member)                                                              \
    void pa_cHeader##Kind(pa_Header* header, int lo, int hi)                                            \
    {                                                                                                   \
        createIndex<T>(header, &pa_Header::member, lo, hi, "pa_cHeader" #Kind);                         \
    }                                                                                                   \
    void pa_kHeader##Kind(pa_Header* header) { killIndex<T>(header, &pa_Header::member); }              \
    void pa_aiHeader##Kind(pa_Header* header, int i, T value)                                           \
    {                                                                                                   \
        attachIndex<T>(header, &pa_Header::member, i, value, "pa_cHeader" #Kind);                       \
    }                                                                                                   \
    void pa_diHeader##Kind(pa_Header* header, int i, T value)                                           \
    {                                                                                                   \
        detachIndex<T>(header, &pa_Header::member, i, value);                                           \
    }

// Each line defines four functions; this one gives pa_cHeaderAtom, pa_kHeaderAtom, pa_aiHeaderAtom
// and pa_diHeaderAtom. The attach function passes the tag of the create function, so both appear
// under the same name.
PA_HEADER_FAMILY(Atom, pa_Atom*, atoms)
PA_HEADER_FAMILY(BondIntCrd, pa_IntCrd*, bonds)
PA_HEADER_FAMILY(AngleIntCrd, pa_IntCrd*, angles)
PA_HEADER_FAMILY(DihedIntCrd, pa_IntCrd*, diheds)
PA_HEADER_FAMILY(OoplIntCrd, pa_IntCrd*, oopls)
PA_HEADER_FAMILY(LinBendIntCrd, pa_IntCrd*, linBends)
PA_HEADER_FAMILY(HBondIntCrd, pa_IntCrd*, hBonds)
PA_HEADER_FAMILY(VdwIntCrd, pa_IntCrd*, vdws)
PA_HEADER_FAMILY(RefCode, pa_RefCode*, refCodes)

#undef PA_HEADER_FAMILY

// --- reading the header ---------------------------------------------------------------------

pa_Atom* pa_iHeaderAtom(pa_Header* header, int i)
{
    if (!header || !header->atoms.inBounds(i)) fail(__LINE__);
    return header->atoms.get(i);
}

// Walk the atom types from this bound to pa_suHeaderAtom inclusive, not by the count: types at 1,
// 2 and 5 give a count of 3, yet index 5 is in use and 3 and 4 read as null.
int pa_slHeaderAtom(pa_Header* header)
{
    if (!header) fail(__LINE__);
    return header->atoms.lower;
}

int pa_suHeaderAtom(pa_Header* header)
{
    if (!header) fail(__LINE__);
    return header->atoms.upper;
}

int pa_sHeaderAtom(pa_Header* header)
{
    if (!header) fail(__LINE__);
    return header->atoms.count;
}

// These seven differ only in the member they name; the null test and the bounds test are in
// firstRecord.
pa_IntCrd** pa_gb1HeaderBondIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::bonds); }
pa_IntCrd** pa_gb1HeaderAngleIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::angles); }
pa_IntCrd** pa_gb1HeaderDihedIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::diheds); }
pa_IntCrd** pa_gb1HeaderOoplIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::oopls); }
pa_IntCrd** pa_gb1HeaderLinBendIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::linBends); }
pa_IntCrd** pa_gb1HeaderHBondIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::hBonds); }
pa_IntCrd** pa_gb1HeaderVdwIntCrd(pa_Header* header) { return firstRecord(header, &pa_Header::vdws); }

pa_RefCode* pa_iHeaderRefCode(pa_Header* header, int i)
{
    // The null test must stand first, as the bounds test reads through the header.
    if (!header || !header->refCodes.inBounds(i)) fail(__LINE__);
    return header->refCodes.get(i);
}
