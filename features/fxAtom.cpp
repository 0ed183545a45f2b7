// fx_Atom: creation, destruction and the plain fields.
#include "fxAtom.h"

#include <new>

#include "zym/kernel/kuErr.h"

namespace {
// Allocates and frees single fx_Atom records and reads or writes their fields one at a time. Every
// function that takes an atom sends it through checked, which stops on a null pointer and
// otherwise hands it back, so the field access can follow in the same expression. The setters
// store the value as given, with no range check.
fx_Atom* checked(fx_Atom* atom, int line)
{
    if (!atom) ku_noMsgFail("fxAtom", line);
    return atom;
}
}  // namespace

// Gives null when memory runs out instead of throwing, so callers must test the result.
fx_Atom* fx_cAtom() { return new (std::nothrow) fx_Atom(); }

void fx_kAtom(fx_Atom*& atom)
{
    // An atom that still points to a follower is part of a chain and must be detached before it is
    // deleted.
    if (checked(atom, __LINE__)->next) ku_noMsgFail("fxAtom", __LINE__);
    delete atom;
    atom = nullptr;
}

double fx_gAtomRadius(fx_Atom* atom) { return checked(atom, __LINE__)->radius; }
void fx_rAtomRadius(fx_Atom* atom, double value) { checked(atom, __LINE__)->radius = value; }
double fx_gAtomX(fx_Atom* atom) { return checked(atom, __LINE__)->x; }
void fx_rAtomX(fx_Atom* atom, double value) { checked(atom, __LINE__)->x = value; }
double fx_gAtomY(fx_Atom* atom) { return checked(atom, __LINE__)->y; }
void fx_rAtomY(fx_Atom* atom, double value) { checked(atom, __LINE__)->y = value; }
double fx_gAtomZ(fx_Atom* atom) { return checked(atom, __LINE__)->z; }
void fx_rAtomZ(fx_Atom* atom, double value) { checked(atom, __LINE__)->z = value; }
int fx_gAtomFlag(fx_Atom* atom) { return checked(atom, __LINE__)->flag; }
void fx_rAtomFlag(fx_Atom* atom, int value) { checked(atom, __LINE__)->flag = value; }
int fx_gAtomCutOff(fx_Atom* atom) { return checked(atom, __LINE__)->cutOff; }
void fx_rAtomCutOff(fx_Atom* atom, int value) { checked(atom, __LINE__)->cutOff = value; }
int fx_gAtomSqCutOff(fx_Atom* atom) { return checked(atom, __LINE__)->sqCutOff; }
// Not derived from cutOff: setting one leaves the other unchanged, so a caller that changes both
// makes both calls.
void fx_rAtomSqCutOff(fx_Atom* atom, int value) { checked(atom, __LINE__)->sqCutOff = value; }
