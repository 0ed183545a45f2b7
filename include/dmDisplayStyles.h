// 2D display styles: the display settings of a layout's instances derived from
// the chemistry of the structure. An atom other than carbon and hydrogen is drawn
// in atom style 3; a carbon with exactly one triple bond or two double bonds is a
// spot (style 5) of the data model's spot size, one bonded only to hydrogens (or
// to nothing) a spot of 0.33 times that size, any other carbon has no style; a
// hydrogen's display is decided by dm_setImportantHydrogenOn. A bond's drawing
// style is a chemical property of the layout (solid line stored as its absence).
// A substituent group of kind 2 is shown in full (standard style 0) or as a
// symbol (standard style 3, its atoms style 0 and its bonds "_NONE_").
//
// Every operation works on a displayed instance of a 2D layout; misuse (null
// objects, an instance of a 3D geometry, objects of another fragment) stops
// through the kernel's assertion with the texts given below. Nothing is returned.
#ifndef DM_DISPLAY_STYLES_H
#define DM_DISPLAY_STYLES_H

#include "zym/db/dbVisProp.h"

class db_Atom;
class db_Bond;
class db_ConfInst;
class db_Substit;

// Display sizes copied from the data model when the library is loaded: the
// thickness of a wedge (db_TUBE_SIZE) and of a speck (db_MIN_SIZE).
extern const double dm_WEDGE_THICKNESS;
extern const double dm_SPECK_SIZE;

// The atom's style, size and hydrogen display in the instance, from its element
// and bonds: any hydrogen-display settings of the atom and its bonds and the
// atom's size are removed first. "dm_setAtomVisProps: Null ConfInst!\n",
// "dm_setAtomVisProps: Null Atom!\n", "dm_setAtomVisProps: Owning Conf is not 2D!\n".
void dm_setAtomVisProps(db_ConfInst* inst, db_Atom* atom);
// dm_setAtomVisProps on the atom, then on each neighbour in bond order.
// "dm_fixAtomVisProps: Null ConfInst!\n", "dm_fixAtomVisProps: Null Atom!\n",
// "dm_fixAtomVisProps: Atom-ConfInst owning Frag Mis-match!\n".
void dm_fixAtomVisProps(db_ConfInst* inst, db_Atom* atom);
// Stores the bond's style on the layout (style 1 removes a stored one) and clears
// the style and size of its two end atoms in the instance; a bond inside a group
// shown as a symbol (the last of its groups with a standard style decides) is
// left alone. "dm_StylizeBond: null Bond passed!\n", "dm_StylizeBond: null
// ConfInst!\n", "dm_StylizeBond: Owning Conf is not 2D!\n".
void dm_StylizeBond(db_Bond* bond, db_ConfInst* inst, db_VisPropBondStyle style);
// Re-applies the layout's style of the bond (none counts as solid line), then
// dm_setAtomVisProps on its first and second atom. "dm_fixBondVisProps: Null
// ConfInst!\n", "dm_fixBondVisProps: Null Bond!\n", "dm_fixBondVisProps:
// Bond-ConfInst owning Frag Mis-match!\n".
void dm_fixBondVisProps(db_ConfInst* inst, db_Bond* bond);
// dm_setAtomVisProps on every atom of the fragment, in atom order; bond styles
// stay. "dm_transferChemPropToVisPropBondStyle: Null ConfInst!\n",
// "dm_transferChemPropToVisPropBondStyle: Applied to Geom!\n".
void dm_transferChemPropToVisPropBondStyle(db_ConfInst* inst);
// Shows the group in full: standard style 0, its bonds restyled from the layout
// (instance bond style solid), its atoms styled. Texts
// "dm_setConfInstSubstit2DTopological: " with "Null ConfInst!\n", "Null
// Substit!\n", "Null Conf!\n", "Not a Flat!\n", "Frag-Substit misMatch!\n".
void dm_setConfInstSubstit2DTopological(db_ConfInst* inst, db_Substit* group);
// Shows the group as a symbol: standard style 3, its atoms style 0, its bonds
// "_NONE_". Texts as above with "dm_setConfInstSubstit2DSymbolic: ".
void dm_setConfInstSubstit2DSymbolic(db_ConfInst* inst, db_Substit* group);
// Every substituent group of kind 2 of the layout's fragment, in group order, in
// full (topological non-zero) or as a symbol. "dm_set2DConfInstGroupStyle: Null
// ConfInst!\n", "dm_set2DConfInstGroupStyle: Null Conf found!\n",
// "dm_set2DConfInstGroupStyle: Null Flat!\n".
void dm_set2DConfInstGroupStyle(db_ConfInst* inst, short topological);

#endif
