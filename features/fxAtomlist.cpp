// fx_Atomlist: creation, destruction and the chained list of atoms.
#include "fxAtomlist.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Keeps a chain of atoms that starts at the list's head and leaves linking, unlinking and stepping
// to the fx_assoc helpers. A walk starts with fx_fAtomlistAtom and goes on with fx_nAtomlistAtom.
constexpr const char* kSrc = "fxAtomlist";
fx_Atomlist* checked(fx_Atomlist* list, int line)
{
    if (!list) ku_noMsgFail(kSrc, line);
    return list;
}
}  // namespace

fx_Atomlist* fx_cAtomlist() { return new (std::nothrow) fx_Atomlist(); }

void fx_kAtomlist(fx_Atomlist*& list)
{
    // Atoms are not freed here; a list that still has a head stops, so detach them first.
    if (checked(list, __LINE__)->head) ku_noMsgFail(kSrc, __LINE__);
    delete list;
    list = nullptr;
}

void fx_aAtomlistAtom(fx_Atomlist* list, fx_Atom* atom, fx_Atom* after)
{
    fx_assoc::listAttach(checked(list, __LINE__)->head, atom, after, "fx_aAtomlistAtom", kSrc, __LINE__);
}

void fx_dAtomlistAtom(fx_Atomlist* list, fx_Atom* atom, fx_Atom* prev)
{
    fx_assoc::listDetach(checked(list, __LINE__)->head, atom, prev, "fx_dAtomlistAtom", kSrc, __LINE__);
}

fx_Atom* fx_fAtomlistAtom(fx_Atomlist* list) { return checked(list, __LINE__)->head; }

fx_Atom* fx_nAtomlistAtom(fx_Atomlist* list, fx_Atom* atom)
{
    // The list gets only its null check, since the step itself needs just the atom.
    checked(list, __LINE__);
    return fx_assoc::listNext(atom, kSrc, __LINE__);
}
