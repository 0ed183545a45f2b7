// fx_Atom: one heavy atom of a surface volume (fxGeomvol.h): its clash radius,
// position, the two probe cut-offs and a flag used while a neighbour list is
// built; it links into an fx_Atomlist through its next field.
//
// The cut-offs are kept as integers (truncated toward zero) because the buried
// test of the surface computation works on them.
//
// Misuse (null records, killing an atom still in a list) stops with
// ku_noMsgFail("fxAtom", line).
#ifndef ZYM_FXATOM_H
#define ZYM_FXATOM_H

struct fx_Atom {
    fx_Atom* next = nullptr;  // link within an fx_Atomlist
    double radius = 0.0;
    double x = 0.0, y = 0.0, z = 0.0;
    int flag = 0;
    int cutOff = 0;
    int sqCutOff = 0;
};

fx_Atom* fx_cAtom();
// Asserts that the atom is in no list, frees it and nulls the pointer.
void fx_kAtom(fx_Atom*& atom);

double fx_gAtomRadius(fx_Atom* atom);
void fx_rAtomRadius(fx_Atom* atom, double value);
double fx_gAtomX(fx_Atom* atom);
void fx_rAtomX(fx_Atom* atom, double value);
double fx_gAtomY(fx_Atom* atom);
void fx_rAtomY(fx_Atom* atom, double value);
double fx_gAtomZ(fx_Atom* atom);
void fx_rAtomZ(fx_Atom* atom, double value);
int fx_gAtomFlag(fx_Atom* atom);
void fx_rAtomFlag(fx_Atom* atom, int value);
int fx_gAtomCutOff(fx_Atom* atom);
void fx_rAtomCutOff(fx_Atom* atom, int value);
int fx_gAtomSqCutOff(fx_Atom* atom);
void fx_rAtomSqCutOff(fx_Atom* atom, int value);

#endif
