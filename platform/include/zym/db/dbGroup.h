// Groups of a fragment and their group elements.
//
// A group element (db_GElem) is a named kind of group ("AromaticGroup", ...); the
// process-wide header keeps a dictionary of them in registration order
// (db_Header::addGElem, du_findGElem). A group (db_Group) belongs to one fragment
// for its whole life and holds memberships, each in a fixed order:
//   node memberships (db_NMemb)   the atoms and other nodes of the group;
//   edge memberships (db_EMemb)   its bonds and other edges;
//   group memberships (db_GMemb)  groups nested in it (children).
// Every member knows its memberships too, in the order it joined them
// ("membership order"): a node's db_NMemb list, an edge's db_EMemb list, a group's
// parent db_GMemb list. Walks run in these orders and answer null after the last.
//
// Lifetimes: a fragment owns its groups (in "group order", the order of creation)
// and deletes them before anything else when it is deleted. Deleting a group
// removes its memberships, never its members; a nested group only loses its
// parent membership. A node or edge that is deleted, or taken out of its fragment,
// leaves every group it was in. A node or an edge joins a group at most once.
//
// Kinds: groups occupy [db_kGroup, db_kGroupEnd) (db_kSubstit for substituent
// groups), group elements [db_kGElem, db_kGElemEnd).
#ifndef ZYM_DB_DBGROUP_H
#define ZYM_DB_DBGROUP_H

#include <memory>
#include <vector>

#include "zym/db/dbFrag.h"
#include "zym/db/dbNode.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuStr.h"

class db_Group;

constexpr db_ObjKind db_kGroup = static_cast<db_ObjKind>(100);
constexpr db_ObjKind db_kSubstit = static_cast<db_ObjKind>(101);
constexpr db_ObjKind db_kGroupEnd = static_cast<db_ObjKind>(110);
constexpr db_ObjKind db_kGElem = static_cast<db_ObjKind>(110);
constexpr db_ObjKind db_kSElem = static_cast<db_ObjKind>(111);
constexpr db_ObjKind db_kGElemEnd = static_cast<db_ObjKind>(120);

// --- group elements ----------------------------------------------------------------

class db_GElem : public db_Obj {
public:
    explicit db_GElem(const ku_str& name = ku_str()) : db_Obj(db_kGElem), name_(name) {}
    // Leaves the header's dictionary.
    ~db_GElem() override;
    // Asserts that no group uses the element and that it is not in the header.
    void kill_check() override;

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    db_Header* header() const { return header_; }
    // Number of live groups of this element.
    int groupsUsing() const { return groupsUsing_; }

protected:
    db_GElem(db_ObjKind kind, const ku_str& name) : db_Obj(kind), name_(name) {}

private:
    friend class db_Header;
    friend class db_Group;
    ku_str name_;
    db_Header* header_ = nullptr;
    int headerPos_ = -1;
    int groupsUsing_ = 0;
};

// The group element of a substituent kind: a group element that also describes
// substituents (its groups are substituents of that kind).
class db_SElem : public db_GElem {
public:
    explicit db_SElem(const ku_str& name = ku_str()) : db_GElem(db_kSElem, name) {}
};

// --- memberships ---------------------------------------------------------------------

// A node in a group.
class db_NMemb {
public:
    db_Group* group() const { return group_; }
    db_Node* node() const { return node_; }

private:
    friend class db_Group;
    friend void db_dropNodeGroupMembs(db_Node* node);
    db_NMemb(db_Group* group, db_Node* node) : group_(group), node_(node) {}
    db_Group* group_;
    db_Node* node_;
    int groupPos_ = -1;  // position in the group's node memberships
    int memberPos_ = -1; // position in the node's memberships
};

// An edge in a group.
class db_EMemb {
public:
    db_Group* group() const { return group_; }
    db_Edge* edge() const { return edge_; }

private:
    friend class db_Group;
    friend void db_dropEdgeGroupMembs(db_Edge* edge);
    db_EMemb(db_Group* group, db_Edge* edge) : group_(group), edge_(edge) {}
    db_Group* group_;
    db_Edge* edge_;
    int groupPos_ = -1;
    int memberPos_ = -1;
};

// A group (child) nested in another (parent).
class db_GMemb {
public:
    db_Group* parent() const { return parent_; }
    db_Group* child() const { return child_; }

private:
    friend class db_Group;
    db_GMemb(db_Group* parent, db_Group* child) : parent_(parent), child_(child) {}
    db_Group* parent_;
    db_Group* child_;
    int parentPos_ = -1;  // position among the parent's children
    int childPos_ = -1;   // position among the child's parents
};

// --- groups ------------------------------------------------------------------------------

class db_Group : public db_Obj {
public:
    // A new pure group of `elem` (may be null), appended to the fragment's groups.
    db_Group(db_Frag* frag, db_GElem* elem) : db_Group(db_kGroup, frag, elem) {}
    // Removes every membership (as parent, as child, of nodes and edges) and
    // leaves the fragment.
    ~db_Group() override;

    db_Frag* frag() const { return frag_; }
    // Position in the fragment's group order.
    int index() const { return index_; }
    db_GElem* elem() const { return elem_; }
    void setElem(db_GElem* elem);

    // --- members, in the group's order ---------------------------------------------
    int nodeMembsSize() const { return static_cast<int>(nodes_.size()); }
    db_NMemb* nodeMemb(int i) const;
    int edgeMembsSize() const { return static_cast<int>(edges_.size()); }
    db_EMemb* edgeMemb(int i) const;
    int childMembsSize() const { return static_cast<int>(children_.size()); }
    db_GMemb* childMemb(int i) const;
    // The groups this one is nested in (its parent memberships), in membership order.
    int parentMembsSize() const { return static_cast<int>(parents_.size()); }
    db_GMemb* parentMemb(int i) const;

    // The membership of a node / edge / child group, or null.
    db_NMemb* findNode(const db_Node* node) const;
    db_EMemb* findEdge(const db_Edge* edge) const;
    db_GMemb* findChild(const db_Group* child) const;

    // Append a member (of the same fragment); a member already in the group keeps
    // its place and its membership is answered. Nesting a group in itself or in
    // one of its own descendants is an assertion.
    db_NMemb* addNode(db_Node* node);
    db_EMemb* addEdge(db_Edge* edge);
    db_GMemb* addChild(db_Group* child);
    // Remove a member; false when it was not in the group.
    bool removeNode(db_Node* node);
    bool removeEdge(db_Edge* edge);
    bool removeChild(db_Group* child);

    // Walks over the memberships (null after the last, or for one of another group).
    db_NMemb* nextNodeMemb(const db_NMemb* m) const;
    db_EMemb* nextEdgeMemb(const db_EMemb* m) const;
    db_GMemb* nextChildMemb(const db_GMemb* m) const;
    db_GMemb* nextParentMemb(const db_GMemb* m) const;

protected:
    db_Group(db_ObjKind kind, db_Frag* frag, db_GElem* elem);

private:
    friend class db_Frag;
    friend void db_dropNodeGroupMembs(db_Node* node);
    friend void db_dropEdgeGroupMembs(db_Edge* edge);
    static void eraseNodeMemb(db_NMemb* m);
    static void eraseEdgeMemb(db_EMemb* m);
    static void eraseGroupMemb(db_GMemb* m);
    bool isDescendant(const db_Group* g) const;

    db_Frag* frag_ = nullptr;
    int index_ = -1;
    db_GElem* elem_ = nullptr;
    std::vector<db_NMemb*> nodes_;
    std::vector<db_EMemb*> edges_;
    std::vector<db_GMemb*> children_;
    std::vector<db_GMemb*> parents_;
};

// The second name of a substituent (an abbreviation it is drawn with).
class db_Alias {
public:
    explicit db_Alias(const ku_str& name = ku_str()) : name_(name) {}
    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }

private:
    ku_str name_;
};

// A substituent group: a group with a name, a kind (db_SubstitType), a display
// style and optionally an alias, which it owns.
class db_Substit : public db_Group {
public:
    db_Substit(db_Frag* frag, db_GElem* elem, int type, const ku_str& name)
        : db_Group(db_kSubstit, frag, elem), name_(name), type_(type)
    {
    }
    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int style() const { return style_; }
    void setStyle(int style) { style_ = style; }
    db_Alias* alias() const { return alias_.get(); }
    // Takes the alias over (null removes the one there).
    void setAlias(db_Alias* alias) { alias_.reset(alias); }

private:
    ku_str name_;
    int type_ = 0;
    int style_ = 0;
    std::unique_ptr<db_Alias> alias_;
};

// --- views --------------------------------------------------------------------------------

inline db_Group* db_vObjGroup(db_Obj* obj)
{
    return obj && obj->objKind() >= db_kGroup && obj->objKind() < db_kGroupEnd ? static_cast<db_Group*>(obj) : nullptr;
}
inline db_Substit* db_vGroupSubstit(db_Group* group)
{
    return group && group->objKind() == db_kSubstit ? static_cast<db_Substit*>(group) : nullptr;
}
inline db_SElem* db_vGElemSElem(db_GElem* gelem)
{
    return gelem && gelem->objKind() == db_kSElem ? static_cast<db_SElem*>(gelem) : nullptr;
}
inline db_GElem* db_vObjGElem(db_Obj* obj)
{
    return obj && obj->objKind() >= db_kGElem && obj->objKind() < db_kGElemEnd ? static_cast<db_GElem*>(obj) : nullptr;
}

// --- accessors and walks (null arguments are assertions naming the function) ---------------

db_GElem* db_cGElem();
ku_str db_gGElemName(const db_GElem* gelem);
void db_rGElemName(db_GElem* gelem, const ku_str& name);
// The element of a group.
db_GElem* db_oGElemGroup(const db_Group* group);

// The header's group elements, in registration order.
db_GElem* db_fHeaderGElem(const db_Header* header);
db_GElem* db_nHeaderGElem(const db_Header* header, const db_GElem* gelem);

// A fragment's groups, in group order.
db_Group* db_fFragGroup(const db_Frag* frag);
db_Group* db_nFragGroup(const db_Frag* frag, const db_Group* group);

// A group's node / edge / child memberships, in the group's order, and the member
// of each.
db_NMemb* db_fGroupNMemb(const db_Group* group);
db_NMemb* db_nGroupNMemb(const db_Group* group, const db_NMemb* memb);
db_Node* db_oNodeNMemb(const db_NMemb* memb);
db_EMemb* db_fGroupEMemb(const db_Group* group);
db_EMemb* db_nGroupEMemb(const db_Group* group, const db_EMemb* memb);
db_Edge* db_oEdgeEMemb(const db_EMemb* memb);
db_GMemb* db_fGroupChildGMemb(const db_Group* group);
db_GMemb* db_nGroupChildGMemb(const db_Group* group, const db_GMemb* memb);
// The parent and the child group of a group membership.
db_Group* db_oGroupParentGMemb(const db_GMemb* memb);
db_Group* db_oGroupChildGMemb(const db_GMemb* memb);
// The group of a node / edge membership.
db_Group* db_oGroupNMemb(const db_NMemb* memb);
db_Group* db_oGroupEMemb(const db_EMemb* memb);

// The memberships of a node / an edge / a group (as child), in membership order.
db_NMemb* db_fNodeNMemb(const db_Node* node);
db_NMemb* db_nNodeNMemb(const db_Node* node, const db_NMemb* memb);
db_EMemb* db_fEdgeEMemb(const db_Edge* edge);
db_EMemb* db_nEdgeEMemb(const db_Edge* edge, const db_EMemb* memb);
db_GMemb* db_fGroupParentGMemb(const db_Group* group);
db_GMemb* db_nGroupParentGMemb(const db_Group* group, const db_GMemb* memb);

#endif
