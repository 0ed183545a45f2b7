/*
 * Accessors, iteration and creation for substituents, the db_Substit groups of a fragment.
 * Iteration goes in first/next pairs: the caller asks for the first edge, node or substituent,
 * then passes the last answer back in until nullptr comes out. No cursor is kept between calls, so
 * the position is looked up afresh at each step. Creation goes through one helper that checks the
 * fragment and the parent, and name lookup scans the groups of the fragment. Null arguments that a
 * function has to dereference are reported through ku_err::ku_assertFail with the function's own
 * name in the text.
 */
#include "zym/du/duSubstit.h"

#include <string>

namespace {
// Callers dereference p right after this returns, so they rely on ku_assertFail not coming back.
void need(const void* p, const char* text)
{
    if (!p) ku_err::ku_assertFail(text);
}

// The first substituent group among the edge's memberships from position `from`.
db_Substit* edgeSubstitFrom(const db_Edge* edge, int from)
{
    // Memberships in groups that are not substituents are skipped, because db_vGroupSubstit gives
    // null for them. A `from` at or past the end runs no iteration and yields nullptr.
    for (int i = from, n = edge->groupMembsSize(); i < n; ++i)
        if (db_Substit* s = db_vGroupSubstit(edge->groupMemb(i)->group())) return s;
    return nullptr;
}
}  // namespace

int db_gSubstitType(const db_Substit* group)
{
    need(group, "db_gSubstitType: Null substit passed\n");
    return group->type();
}

db_Edge* du_fSubstitEdge(const db_Substit* group)
{
    need(group, "du_fSubstitEdge: Null substit passed\n");
    // An empty group has no first member, so the size is tested before index 0 is read.
    return group->edgeMembsSize() > 0 ? group->edgeMemb(0)->edge() : nullptr;
}

db_Edge* du_nSubstitEdge(const db_Substit* group, const db_Edge* edge)
{
    need(group, "du_nSubstitEdge: Null substit passed\n");
    need(edge, "du_nSubstitEdge: Null edge passed\n");
    // The edge itself is the cursor: its membership is looked up again and the one after it is
    // taken. An edge has to stay in the group until its successor has been fetched.
    db_EMemb* next = group->nextEdgeMemb(group->findEdge(edge));
    return next ? next->edge() : nullptr;
}

db_Node* du_fSubstitNode(const db_Substit* group)
{
    need(group, "du_fSubstitNode: Null substit passed\n");
    return group->nodeMembsSize() > 0 ? group->nodeMemb(0)->node() : nullptr;
}

db_Node* du_nSubstitNode(const db_Substit* group, const db_Node* node)
{
    need(group, "du_nSubstitNode: Null substit passed\n");
    need(node, "du_nSubstitNode: Null node passed\n");
    db_NMemb* next = group->nextNodeMemb(group->findNode(node));
    return next ? next->node() : nullptr;
}

db_Substit* du_fEdgeSubstit(const db_Edge* edge)
{
    need(edge, "du_fEdgeSubstit: Null edge passed\n");
    return edgeSubstitFrom(edge, 0);
}

// Continues the walk begun by du_fEdgeSubstit. With memberships {substituent A, other group,
// substituent B}, passing A matches at 0, searches from 1, skips the other group and returns B.
db_Substit* du_nEdgeSubstit(const db_Edge* edge, const db_Substit* group)
{
    need(edge, "du_nEdgeSubstit: Null edge passed\n");
    need(group, "du_nEdgeSubstit: Null substit passed\n");
    for (int i = 0, n = edge->groupMembsSize(); i < n; ++i)
        if (edge->groupMemb(i)->group() == group) return edgeSubstitFrom(edge, i + 1);
    // A group the edge does not belong to gives the same nullptr as the end of the walk, so taking
    // the edge out of `group` before asking for the next one ends the walk early.
    return nullptr;
}

// --- name, style, alias ---------------------------------------------------------------------

ku_str db_gSubstitName(const db_Substit* group)
{
    need(group, "db_gSubstitName: Null substit passed\n");
    return group->name();
}

void db_rSubstitName(db_Substit* group, const ku_str& name)
{
    need(group, "db_rSubstitName: Null substit passed\n");
    group->setName(name);
}

int db_gSubstitStyle(const db_Substit* group)
{
    need(group, "db_gSubstitStyle: Null substit passed\n");
    return group->style();
}

void db_rSubstitStyle(db_Substit* group, int style)
{
    need(group, "db_rSubstitStyle: Null substit passed\n");
    group->setStyle(style);
}

db_Alias* db_fSubstitAlias(const db_Substit* group)
{
    need(group, "db_fSubstitAlias: Null substit passed\n");
    return group->alias();
}

void db_rSubstitAlias(db_Substit* group, db_Alias* alias)
{
    need(group, "db_rSubstitAlias: Null substit passed\n");
    group->setAlias(alias);
}

// The new alias is attached to no substituent; db_rSubstitAlias makes the link.
db_Alias* db_cAlias() { return new db_Alias; }

ku_str db_gAliasName(const db_Alias* alias)
{
    need(alias, "db_gAliasName: Null alias passed\n");
    return alias->name();
}

void db_rAliasName(db_Alias* alias, const ku_str& name)
{
    need(alias, "db_rAliasName: Null alias passed\n");
    alias->setName(name);
}

// --- making and finding -------------------------------------------------------------------------

namespace {
// Shared by both du_addSubstit overloads; `who` puts the public name into the failure text.
db_Substit* makeSubstit(db_Frag* frag, db_GElem* gelem, db_Group* parent, int type, const ku_str& name, const char* who)
{
    if (!frag) ku_err::ku_assertFail((std::string(who) + ": Null frag passed\n").c_str());
    // A child must live in the same fragment as its parent. The test comes before the allocation,
    // so a rejected call creates nothing.
    if (parent && parent->frag() != frag) ku_err::ku_assertFail((std::string(who) + ": parent group of another fragment\n").c_str());
    db_Substit* sub = new db_Substit(frag, gelem, type, name);
    if (parent) parent->addChild(sub);
    return sub;
}
}  // namespace

db_Substit* du_addSubstit(db_Frag* frag, db_SElem* selem, db_Group* parent, int type, const ku_str& name)
{
    return makeSubstit(frag, selem, parent, type, name, "du_addSubstit");
}

// A null gelem is accepted. aliasName goes to the element, not to the substituent's db_Alias, and
// only if the element has no name yet; an existing name is kept.
db_Substit* du_addSubstit(db_Frag* frag, db_GElem* gelem, db_Group* parent, const ku_str& aliasName, const ku_str& name,
                          int style, int type)
{
    db_Substit* sub = makeSubstit(frag, gelem, parent, type, name, "du_addSubstit");
    if (gelem && gelem->name().length() == 0) gelem->setName(aliasName);
    sub->setStyle(style);
    return sub;
}

// With duplicate names the first in the fragment's group order wins.
db_Substit* du_findSubstit(const db_Frag* frag, const ku_str& name)
{
    need(frag, "du_findSubstit: Null frag passed\n");
    for (int i = 0, n = frag->groupsSize(); i < n; ++i)
        if (db_Substit* s = db_vGroupSubstit(frag->group(i)))
            if (s->name() == name) return s;
    return nullptr;
}

// Returns root itself if it is free, else the first free numbered form: with "R" and "R-01" taken
// the result is "R-02". The name is not reserved, so a second call before the substituent is added
// returns the same one.
ku_str du_findUniqueSubstitName(const db_Frag* frag, const ku_str& root)
{
    need(frag, "du_findUniqueSubstitName: Null frag passed\n");
    if (!du_findSubstit(frag, root)) return root;
    std::string stem = std::string(root.c_str()) + "-";
    for (int k = 1;; ++k) {
        std::string digits = std::to_string(k);
        // Pads to two digits: 7 becomes "07", 12 stays as it is, and 100 simply grows to three.
        if (digits.size() < 2) digits.insert(0, 1, '0');
        ku_str name(stem + digits);
        if (!du_findSubstit(frag, name)) return name;
    }
}
