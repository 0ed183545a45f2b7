// The group kinds that fragments and their copies carry: the names of the group
// elements the toolkit's groups are made of (conjugated systems, aromatic rings,
// features), entered in the data model's dictionary of group elements (the
// header's list, db_fHeaderGElem) before any such group is made.
//
// The dictionary belongs to the data model; this component only adds names to it
// and never removes one.
#ifndef DM_FRAGCOPY_H
#define DM_FRAGCOPY_H

// Enters the group elements "ConjugatedGroup", "AromaticGroup",
// "FusedAromaticGroup" and "HypothesisFeature", in this order, in the header's
// dictionary: each name that no element of the dictionary carries yet gets a new
// element, appended at the end. A name already there (whoever entered it) is left
// as it is, so the call may be made any number of times; each name is entered once.
void dm_loadGElemDictionary();

#endif
