// Data-model utilities for groups and the header's group-element dictionary
// (zym/db/dbGroup.h). A null argument where an object is required is an assertion
// (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DU_DUGROUP_H
#define ZYM_DU_DUGROUP_H

#include "zym/db/dbGroup.h"

// The first group element of the header's dictionary (registration order) whose
// name equals `name`; null when there is none.
db_GElem* du_findGElem(const ku_str& name);
// A fresh group element of that name, appended to the header's dictionary.
db_GElem* du_addGElem(const ku_str& name);

// A new pure group of `gelem` (may be null), appended to the fragment's groups;
// with a non-null `parent` (a group of the same fragment) it is also nested in it.
db_Group* du_addGroup(db_Frag* frag, db_GElem* gelem, db_Group* parent);
// Append a member to the group (one already in it keeps its place).
void du_addGroupAtom(db_Group* group, db_Atom* atom);
void du_addGroupBond(db_Group* group, db_Bond* bond);
void du_addGroupNode(db_Group* group, db_Node* node);
void du_addGroupEdge(db_Group* group, db_Edge* edge);
// Nests `child` in `parent` (both of one fragment; no cycles).
void du_addGroupGroup(db_Group* child, db_Group* parent);
// Deletes the group with its memberships (never its members); nulls the pointer.
void du_deleteGroup(db_Group*& group);

#endif
