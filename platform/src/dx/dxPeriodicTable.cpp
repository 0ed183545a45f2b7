// The exchange library's periodic table (elements 0..118).
#include "zym/dx/dxPeriodicTable.h"

#include <cstring>

#include "zym/kernel/kuErr.h"

namespace {

constexpr unsigned kOrg = dx_ElemInSmilesOrganicSet;
// Contains the plain organic-set bit too, so a test for that bit finds both kOrg and kAro
// elements.
constexpr unsigned kAro = dx_ElemInSmilesOrganicSet | dx_ElemAromaticInSmilesOrganicSet;
constexpr unsigned kMet = dx_ElemIsMetal;
constexpr unsigned kNob = dx_ElemIsNobleGas;

// symbol points to a string literal, so it stays valid for the whole run and must not be freed.
struct Entry {
    const char* symbol;
    unsigned flags;
};

// The position is the atomic number: "*" sits at 0, "C" at 6, "Fe" at 26. Inserting or dropping an
// entry shifts those behind it. A surplus entry fails to compile, but a shortfall compiles and
// leaves a null symbol at the end, which the strcmp in atomicNumber cannot take.
constexpr Entry kTable[dx_PeriodicTable::maxAtomicNumber + 1] = {
    {"*", 0},    {"H", 0},    {"He", kNob}, {"Li", kMet}, {"Be", kMet}, {"B", kOrg},  {"C", kAro},
    {"N", kAro}, {"O", kAro}, {"F", kOrg},  {"Ne", kNob}, {"Na", kMet}, {"Mg", kMet}, {"Al", kMet},
    {"Si", 0},   {"P", kAro}, {"S", kAro},  {"Cl", kOrg}, {"Ar", kNob}, {"K", kMet},  {"Ca", kMet},
    {"Sc", kMet}, {"Ti", kMet}, {"V", kMet}, {"Cr", kMet}, {"Mn", kMet}, {"Fe", kMet}, {"Co", kMet},
    {"Ni", kMet}, {"Cu", kMet}, {"Zn", kMet}, {"Ga", kMet}, {"Ge", 0},   {"As", 0},   {"Se", 0},
    {"Br", kOrg}, {"Kr", kNob}, {"Rb", kMet}, {"Sr", kMet}, {"Y", kMet},  {"Zr", kMet}, {"Nb", kMet},
    {"Mo", kMet}, {"Tc", kMet}, {"Ru", kMet}, {"Rh", kMet}, {"Pd", kMet}, {"Ag", kMet}, {"Cd", kMet},
    {"In", kMet}, {"Sn", kMet}, {"Sb", 0},   {"Te", 0},   {"I", kOrg},  {"Xe", kNob}, {"Cs", kMet},
    {"Ba", kMet}, {"La", kMet}, {"Ce", kMet}, {"Pr", kMet}, {"Nd", kMet}, {"Pm", kMet}, {"Sm", kMet},
    {"Eu", kMet}, {"Gd", kMet}, {"Tb", kMet}, {"Dy", kMet}, {"Ho", kMet}, {"Er", kMet}, {"Tm", kMet},
    {"Yb", kMet}, {"Lu", kMet}, {"Hf", kMet}, {"Ta", kMet}, {"W", kMet},  {"Re", kMet}, {"Os", kMet},
    {"Ir", kMet}, {"Pt", kMet}, {"Au", kMet}, {"Hg", kMet}, {"Tl", kMet}, {"Pb", kMet}, {"Bi", kMet},
    {"Po", kMet}, {"At", 0},   {"Rn", kNob}, {"Fr", kMet}, {"Ra", kMet}, {"Ac", kMet}, {"Th", kMet},
    {"Pa", kMet}, {"U", kMet},  {"Np", kMet}, {"Pu", kMet}, {"Am", kMet}, {"Cm", kMet}, {"Bk", kMet},
    {"Cf", kMet}, {"Es", kMet}, {"Fm", kMet}, {"Md", kMet}, {"No", kMet}, {"Lr", kMet}, {"Rf", kMet},
    {"Db", kMet}, {"Sg", kMet}, {"Bh", kMet}, {"Hs", kMet}, {"Mt", kMet}, {"Ds", kMet}, {"Rg", kMet},
    {"Cn", kMet}, {"Nh", kMet}, {"Fl", kMet}, {"Mc", kMet}, {"Lv", kMet}, {"Ts", 0},   {"Og", kNob},
};

// Range check shared by symbol() and flags(). 0 is valid and selects the "*" entry; -1 and 119 are
// reported through ku_assertFail.
const Entry& entry(int atomicNumber)
{
    if (atomicNumber < 0 || atomicNumber > dx_PeriodicTable::maxAtomicNumber)
        ku_err::ku_assertFail("dx_PeriodicTable: atomic number out of range");
    return kTable[atomicNumber];
}

}  // namespace

const char* dx_PeriodicTable::symbol(int atomicNumber) { return entry(atomicNumber).symbol; }

// The result is a bit set, to be tested with &. It can be 0, as for H and Si, and carbon carries
// two bits at once.
unsigned dx_PeriodicTable::flags(int atomicNumber) { return entry(atomicNumber).flags; }

// The reverse lookup reports failure by its return value, not by an assertion: null and unknown
// symbols give -1. Check for that before passing the result to symbol() or flags(), whose range
// check rejects it.
int dx_PeriodicTable::atomicNumber(const char* symbol)
{
    if (!symbol) return -1;
    for (int z = 0; z <= maxAtomicNumber; ++z)
        if (std::strcmp(kTable[z].symbol, symbol) == 0) return z;
    return -1;
}
