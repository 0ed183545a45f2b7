// Fragment copies: a fragment copied, with its groups and substituents, its nodes
// and edges, one 3D geometry and one 2D layout, into a new fragment or appended to
// an existing one; and the group kinds that fragments and their copies carry,
// entered in the data model's dictionary of group elements (the header's list,
// db_fHeaderGElem) before any such group is made.
//
// Everything a copy makes is made through the data model's constructors and
// belongs to the destination fragment; the source is left as it was, its
// substituent names included (a copy renames source substituents whose names the
// destination already has for its duration only, and puts the names back on every
// way out, an error included). A copy into a new fragment that stops with an
// error deletes that fragment. The dictionary belongs to the data model; this
// component only adds names to it and never removes one.
#ifndef DM_FRAGCOPY_H
#define DM_FRAGCOPY_H

#include "zym/db/db.h"

// Copies src into dst (a new fragment named "copyFrag" when dst is null) and
// answers the destination. Atoms (hydrogens only when keepHydrogens is non-zero),
// markers, bonds and measures between copied nodes, groups and substituents with
// their copied members; with srcGeom (of src) its points go to dstGeom (made on the
// destination, named like srcGeom, when dstGeom is null), carried by the transform
// of srcGeomInst and the inverse of that of dstGeomInst (absent instances: the
// identity); the layout takes srcFlat's points the same way, or, without srcFlat,
// is derived from the destination geometry (a layout is made when there is none).
// A layout without a geometry is not copied. A destination substituent of the
// same name as a source substituent keeps its name; the copy takes a free one
// (du_findUniqueSubstitName of its name).
// Assertions: a null src ("dm_appendFragFlatGeom : null Frag!!\n"), a query
// ("dm_appendFragFlatGeom : Frag is Query!!\n"), dst equal to src ("dm_appendFragFlatGeom :
// Frag copied into itself!!\n"), with a given dst a missing dstFlat or dstGeom for a
// given srcFlat or srcGeom ("dm_appendFragFlatGeom : null Flat!!\n", "... null Geom!!\n"),
// conformations of another fragment ("dm_appendFragFlatGeom : Frag - Geom mismatch!!\n",
// "... Frag - Flat mismatch!!\n"), instances of another conformation
// ("copyGeomAndFlat : Conf - ConfInst mismatch!!\n", "copyGeomAndFlat : Flat - ConfInst
// mismatch!!\n"). Fatal: a pure group nested in another ("copyGroupInfo : nested groups
// not implemented!!\n").
db_Frag* dm_appendFragFlatGeom(db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                               short keepHydrogens, db_Frag* dst, db_Flat* dstFlat, db_ConfInst* dstFlatInst, db_Geom* dstGeom,
                               db_ConfInst* dstGeomInst);
// The same into a new fragment. A null src: "dm_copyFragFlatGeom : null Frag!!\n".
db_Frag* dm_copyFragFlatGeom(db_Frag* src, db_Flat* srcFlat, db_ConfInst* srcFlatInst, db_Geom* srcGeom, db_ConfInst* srcGeomInst,
                             short keepHydrogens);

// Enters the group elements "ConjugatedGroup", "AromaticGroup",
// "FusedAromaticGroup" and "HypothesisFeature", in this order, in the header's
// dictionary: each name that no element of the dictionary carries yet gets a new
// element, appended at the end. A name already there (whoever entered it) is left
// as it is, so the call may be made any number of times; each name is entered once.
void dm_loadGElemDictionary();

#endif
