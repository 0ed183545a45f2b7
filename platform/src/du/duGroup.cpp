/*
 * Finds and creates group elements in the database header, and builds groups of nodes and edges
 * within a fragment. A group may have a parent, given at creation or joined later through
 * du_addGroupGroup. The functions check for null and leave the membership itself to the group.
 */
#include "zym/du/duGroup.h"

#include <string>

#include "zym/db/db.h"
#include "../db/dbAssert.h"

// Linear search by exact name. Returns the first match, or null when there is none.
db_GElem* du_findGElem(const ku_str& name)
{
    const db_Header* header = db_fDBHeader();
    for (int i = 0, n = header->gelemsSize(); i < n; ++i)
        if (header->gelem(i)->name() == name) return header->gelem(i);
    return nullptr;
}

db_GElem* du_addGElem(const ku_str& name)
{
    db_GElem* gelem = new db_GElem(name);
    db_fDBHeader()->addGElem(gelem, nullptr);
    return gelem;
}

// The parent may be null, which makes a group without one. A parent from another fragment is
// rejected before anything is allocated.
db_Group* du_addGroup(db_Frag* frag, db_GElem* gelem, db_Group* parent)
{
    if (!frag) db_nullArg("du_addGroup", "frag");
    if (parent && parent->frag() != frag) ku_err::ku_assertFail("du_addGroup: parent group of another fragment\n");
    db_Group* group = new db_Group(frag, gelem);
    if (parent) parent->addChild(group);
    return group;
}

void du_addGroupAtom(db_Group* group, db_Atom* atom)
{
    if (!group) db_nullArg("du_addGroupAtom", "group");
    if (!atom) db_nullArg("du_addGroupAtom", "atom");
    group->addNode(atom);
}

void du_addGroupBond(db_Group* group, db_Bond* bond)
{
    if (!group) db_nullArg("du_addGroupBond", "group");
    if (!bond) db_nullArg("du_addGroupBond", "bond");
    group->addEdge(bond);
}

void du_addGroupNode(db_Group* group, db_Node* node)
{
    if (!group) db_nullArg("du_addGroupNode", "group");
    if (!node) db_nullArg("du_addGroupNode", "node");
    group->addNode(node);
}

void du_addGroupEdge(db_Group* group, db_Edge* edge)
{
    if (!group) db_nullArg("du_addGroupEdge", "group");
    if (!edge) db_nullArg("du_addGroupEdge", "edge");
    group->addEdge(edge);
}

void du_addGroupGroup(db_Group* child, db_Group* parent)
{
    if (!child || !parent) db_nullArg("du_addGroupGroup", "group");
    parent->addChild(child);
}

// Accepts null, and leaves the caller's pointer null.
void du_deleteGroup(db_Group*& group)
{
    delete group;
    group = nullptr;
}
