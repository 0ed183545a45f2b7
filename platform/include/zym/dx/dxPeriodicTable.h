// The exchange library's periodic table: symbol and flags by atomic number 0..118.
//
//     const char* s = dx_PeriodicTable::symbol(17);                          // "Cl"
//     bool plain = dx_PeriodicTable::flags(6) & dx_ElemInSmilesOrganicSet;   // true
//
// Element 0 is the dummy element "*". An atomic number outside 0..118 is the
// assertion "dx_PeriodicTable: atomic number out of range" (PROTECTEXCEPTION).
#ifndef ZYM_DX_DXPERIODICTABLE_H
#define ZYM_DX_DXPERIODICTABLE_H

// Flag bits of an element.
enum dx_ElemFlag : unsigned {
    // Written without brackets in SMILES: B C N O P S F Cl Br I.
    dx_ElemInSmilesOrganicSet = 1u << 0,
    // Written without brackets in lower case when aromatic: c n o p s.
    dx_ElemAromaticInSmilesOrganicSet = 1u << 1,
    // A metal (alkali, alkaline earth, transition, lanthanide, actinide and the
    // post-transition metals Al Ga In Sn Tl Pb Bi Po, and Nh Fl Mc Lv below them).
    dx_ElemIsMetal = 1u << 2,
    // A noble gas.
    dx_ElemIsNobleGas = 1u << 3
};

class dx_PeriodicTable {
public:
    static constexpr int maxAtomicNumber = 118;

    // The element symbol ("*" for 0).
    static const char* symbol(int atomicNumber);
    // The element's dx_ElemFlag bits.
    static unsigned flags(int atomicNumber);
    // The atomic number of an exact symbol ("Cl", not "cl" or "CL"); -1 when none.
    static int atomicNumber(const char* symbol);
};

#endif
