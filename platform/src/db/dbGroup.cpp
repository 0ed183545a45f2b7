/*
 * Keeps groups of nodes, edges and child groups within a fragment, plus the ordered list of group
 * elements in a header. Each membership is one heap object listed twice, once by the group and
 * once by its member, and it stores its position in both lists. Adding appends to both; erasing
 * uses the stored positions, renumbers the later entries and deletes the object. Destroying a
 * group, node or edge goes through the same erase functions, so the two sides stay in step. The
 * free functions at the end are mainly null-checked accessors and first/next walks over these
 * lists.
 */
#include "zym/db/dbGroup.h"

#include <string>

#include "zym/db/db.h"
#include "dbAssert.h"

namespace {

// Erases entry `pos` of a membership list and renumbers the later entries
// through `setPos`.
template <class M, class F>
void eraseAt(std::vector<M*>& list, int pos, F setPos)
{
    // Erasing moves the later entries down by one, so their stored positions are wrong until the
    // loop below has run: erasing position 1 of 4 puts the old entries 2 and 3 at 1 and 2.
    list.erase(list.begin() + pos);
    for (size_t i = static_cast<size_t>(pos); i < list.size(); ++i) setPos(list[i], static_cast<int>(i));
}
}  // namespace

// --- db_GElem ---------------------------------------------------------------------------

db_GElem::~db_GElem()
{
    // Leaving through removeGElem closes the gap in the header's list, so the header keeps no
    // pointer to the destroyed element. groupsUsing_ is not examined here; kill_check does that.
    if (header_) header_->removeGElem(this);
}

void db_GElem::kill_check()
{
    if (header_) ku_err::ku_assertFail("db_GElem::kill_check: group element still in the header\n");
    if (groupsUsing_ > 0) ku_err::ku_assertFail("db_GElem::kill_check: group element still used by a group\n");
}

void db_Header::addGElem(db_GElem* gelem, db_GElem* after)
{
    if (!gelem) ku_err::ku_assertFail("db_Header::addGElem: Null group element passed\n");
    if (gelem->header_) ku_err::ku_assertFail("db_Header::addGElem: group element already in a header\n");
    if (after && after->header_ != this) ku_err::ku_assertFail("db_Header::addGElem: predecessor is not in the header\n");
    // A null `after` appends; otherwise the new element goes right behind it. With four elements
    // and `after` at position 1, pos is 2: the new element gets 2 and the old 2 and 3 become 3 and
    // 4.
    size_t pos = after ? static_cast<size_t>(after->headerPos_) + 1 : gelems_.size();
    gelems_.insert(gelems_.begin() + static_cast<long>(pos), gelem);
    gelem->header_ = this;
    for (size_t i = pos; i < gelems_.size(); ++i) gelems_[i]->headerPos_ = static_cast<int>(i);
}

void db_Header::removeGElem(db_GElem* gelem)
{
    if (!gelem || gelem->header_ != this) ku_err::ku_assertFail("db_Header::removeGElem: group element is not in the header\n");
    eraseAt(gelems_, gelem->headerPos_, [](db_GElem* g, int i) { g->headerPos_ = i; });
    // Reset only after the erase, which still needed the real headerPos_. A null header_ is what
    // lets addGElem accept the element again.
    gelem->header_ = nullptr;
    gelem->headerPos_ = -1;
}

// --- db_Group: lifetime ------------------------------------------------------------------

db_Group::db_Group(db_ObjKind kind, db_Frag* frag, db_GElem* elem) : db_Obj(kind), frag_(frag), elem_(elem)
{
    if (!frag) ku_err::ku_assertFail("db_Group: Null frag passed\n");
    // The size before the push is the slot the group is about to take: with three groups present,
    // index_ becomes 3.
    index_ = static_cast<int>(frag->groups_.size());
    frag->groups_.push_back(this);
    if (elem_) ++elem_->groupsUsing_;
}

// Destroys the memberships, not the nodes, edges and groups they refer to. Taking the last entry
// each time means this group's own list needs no renumbering, though the list on the other side
// may. The loops end because each erase call shrinks the list being tested.
db_Group::~db_Group()
{
    while (!nodes_.empty()) eraseNodeMemb(nodes_.back());
    while (!edges_.empty()) eraseEdgeMemb(edges_.back());
    while (!children_.empty()) eraseGroupMemb(children_.back());
    while (!parents_.empty()) eraseGroupMemb(parents_.back());
    if (elem_) --elem_->groupsUsing_;
    if (frag_) {
        // Later groups move down one index, and db_nFragGroup relies on those indices to find the
        // next group.
        eraseAt(frag_->groups_, index_, [](db_Group* g, int i) { g->index_ = i; });
        frag_ = nullptr;
    }
}

void db_Group::setElem(db_GElem* elem)
{
    // Releasing the old element before counting the new one leaves the count unchanged when both
    // are the same: 2 goes to 1 and back to 2.
    if (elem_) --elem_->groupsUsing_;
    elem_ = elem;
    if (elem_) ++elem_->groupsUsing_;
}

// --- db_Group: members ----------------------------------------------------------------------

db_NMemb* db_Group::nodeMemb(int i) const
{
    // The cast turns a negative index into a huge unsigned one (-1 becomes 4294967295), so one
    // comparison covers both ends of the range.
    if (static_cast<unsigned>(i) >= nodes_.size()) ku_errFail("bounds violation");
    return nodes_[static_cast<size_t>(i)];
}

db_EMemb* db_Group::edgeMemb(int i) const
{
    if (static_cast<unsigned>(i) >= edges_.size()) ku_errFail("bounds violation");
    return edges_[static_cast<size_t>(i)];
}

db_GMemb* db_Group::childMemb(int i) const
{
    if (static_cast<unsigned>(i) >= children_.size()) ku_errFail("bounds violation");
    return children_[static_cast<size_t>(i)];
}

db_GMemb* db_Group::parentMemb(int i) const
{
    if (static_cast<unsigned>(i) >= parents_.size()) ku_errFail("bounds violation");
    return parents_[static_cast<size_t>(i)];
}

// Searched from the member's side, whose lists are usually the shorter.
db_NMemb* db_Group::findNode(const db_Node* node) const
{
    // addNode creates the node's list on its first membership, so a missing list simply means the
    // node is in no group.
    if (!node || !node->groupMembs_) return nullptr;
    for (db_NMemb* m : *node->groupMembs_)
        if (m->group_ == this) return m;
    return nullptr;
}

db_EMemb* db_Group::findEdge(const db_Edge* edge) const
{
    if (!edge || !edge->groupMembs_) return nullptr;
    for (db_EMemb* m : *edge->groupMembs_)
        if (m->group_ == this) return m;
    return nullptr;
}

db_GMemb* db_Group::findChild(const db_Group* child) const
{
    if (!child) return nullptr;
    for (db_GMemb* m : child->parents_)
        if (m->parent_ == this) return m;
    return nullptr;
}

// Adding a node twice returns the existing membership and leaves its place in the order alone. The
// result still belongs to the two lists and is deleted by eraseNodeMemb, so the caller must not
// delete it.
db_NMemb* db_Group::addNode(db_Node* node)
{
    if (!node) ku_err::ku_assertFail("db_Group::addNode: Null node passed\n");
    // The extra test on frag_ matters when neither side has a fragment: two null pointers compare
    // equal and would otherwise pass.
    if (node->frag() != frag_ || !frag_) ku_err::ku_assertFail("db_Group::addNode: node of another fragment\n");
    if (db_NMemb* old = findNode(node)) return old;
    if (!node->groupMembs_) node->groupMembs_.reset(new std::vector<db_NMemb*>);
    db_NMemb* m = new db_NMemb(this, node);
    // Each position is taken from the list size just before the push, so it names the slot the
    // membership lands in. eraseNodeMemb depends on both positions being right.
    m->groupPos_ = static_cast<int>(nodes_.size());
    nodes_.push_back(m);
    m->memberPos_ = static_cast<int>(node->groupMembs_->size());
    node->groupMembs_->push_back(m);
    return m;
}

db_EMemb* db_Group::addEdge(db_Edge* edge)
{
    if (!edge) ku_err::ku_assertFail("db_Group::addEdge: Null edge passed\n");
    if (edge->frag() != frag_ || !frag_) ku_err::ku_assertFail("db_Group::addEdge: edge of another fragment\n");
    if (db_EMemb* old = findEdge(edge)) return old;
    if (!edge->groupMembs_) edge->groupMembs_.reset(new std::vector<db_EMemb*>);
    db_EMemb* m = new db_EMemb(this, edge);
    m->groupPos_ = static_cast<int>(edges_.size());
    edges_.push_back(m);
    m->memberPos_ = static_cast<int>(edge->groupMembs_->size());
    edge->groupMembs_->push_back(m);
    return m;
}

// Tells whether g lies anywhere below this group. The group itself does not count, which is why
// addChild compares child with this separately. A group that can be reached through several
// parents may be visited more than once.
bool db_Group::isDescendant(const db_Group* g) const
{
    // Depth-first over the children; nesting is kept acyclic, so this ends.
    for (const db_GMemb* m : children_)
        if (m->child_ == g || m->child_->isDescendant(g)) return true;
    return false;
}

db_GMemb* db_Group::addChild(db_Group* child)
{
    if (!child) ku_err::ku_assertFail("db_Group::addChild: Null group passed\n");
    if (child->frag_ != frag_ || !frag_) ku_err::ku_assertFail("db_Group::addChild: group of another fragment\n");
    // If this group already lies below child, linking child under it would close a loop and
    // isDescendant could recurse without end. For example, if A holds B, B.addChild(A) finds B
    // below A and fails.
    if (child == this || child->isDescendant(this)) ku_err::ku_assertFail("db_Group::addChild: nesting would make a cycle\n");
    if (db_GMemb* old = findChild(child)) return old;
    db_GMemb* m = new db_GMemb(this, child);
    // parentPos_ is the slot in the parent's children_ and childPos_ the slot in the child's
    // parents_, so one membership can serve both the downward and the upward walk.
    m->parentPos_ = static_cast<int>(children_.size());
    children_.push_back(m);
    m->childPos_ = static_cast<int>(child->parents_.size());
    child->parents_.push_back(m);
    return m;
}

bool db_Group::removeNode(db_Node* node)
{
    db_NMemb* m = findNode(node);
    if (!m) return false;
    eraseNodeMemb(m);
    return true;
}

bool db_Group::removeEdge(db_Edge* edge)
{
    db_EMemb* m = findEdge(edge);
    if (!m) return false;
    eraseEdgeMemb(m);
    return true;
}

bool db_Group::removeChild(db_Group* child)
{
    db_GMemb* m = findChild(child);
    if (!m) return false;
    eraseGroupMemb(m);
    return true;
}

// Finds the group and the node through the membership itself, so it can be started from either
// side. Both lists must drop m before the delete, because the positions are read from m.
void db_Group::eraseNodeMemb(db_NMemb* m)
{
    db_Group* g = m->group_;
    eraseAt(g->nodes_, m->groupPos_, [](db_NMemb* x, int i) { x->groupPos_ = i; });
    eraseAt(*m->node_->groupMembs_, m->memberPos_, [](db_NMemb* x, int i) { x->memberPos_ = i; });
    delete m;
}

void db_Group::eraseEdgeMemb(db_EMemb* m)
{
    db_Group* g = m->group_;
    eraseAt(g->edges_, m->groupPos_, [](db_EMemb* x, int i) { x->groupPos_ = i; });
    eraseAt(*m->edge_->groupMembs_, m->memberPos_, [](db_EMemb* x, int i) { x->memberPos_ = i; });
    delete m;
}

void db_Group::eraseGroupMemb(db_GMemb* m)
{
    eraseAt(m->parent_->children_, m->parentPos_, [](db_GMemb* x, int i) { x->parentPos_ = i; });
    eraseAt(m->child_->parents_, m->childPos_, [](db_GMemb* x, int i) { x->childPos_ = i; });
    delete m;
}

// Steps by stored position, without a search. m must still be alive, so a loop that removes
// members has to fetch the next one before removing the current one. Null, a membership of another
// group and the last entry all give null.
db_NMemb* db_Group::nextNodeMemb(const db_NMemb* m) const
{
    if (!m || m->group_ != this) return nullptr;
    size_t next = static_cast<size_t>(m->groupPos_) + 1;
    return next < nodes_.size() ? nodes_[next] : nullptr;
}

db_EMemb* db_Group::nextEdgeMemb(const db_EMemb* m) const
{
    if (!m || m->group_ != this) return nullptr;
    size_t next = static_cast<size_t>(m->groupPos_) + 1;
    return next < edges_.size() ? edges_[next] : nullptr;
}

db_GMemb* db_Group::nextChildMemb(const db_GMemb* m) const
{
    if (!m || m->parent_ != this) return nullptr;
    size_t next = static_cast<size_t>(m->parentPos_) + 1;
    return next < children_.size() ? children_[next] : nullptr;
}

db_GMemb* db_Group::nextParentMemb(const db_GMemb* m) const
{
    // Here this group must be the child side; a membership in which it is the parent belongs to
    // the nextChildMemb walk and gives null.
    if (!m || m->child_ != this) return nullptr;
    size_t next = static_cast<size_t>(m->childPos_) + 1;
    return next < parents_.size() ? parents_[next] : nullptr;
}

// --- the member side -------------------------------------------------------------------------

void db_dropNodeGroupMembs(db_Node* node)
{
    // ~db_Node calls this while the node's list still exists. That list shrinks from its end, but
    // in each group the entry may sit in the middle, so later members there move down.
    if (!node || !node->groupMembs_) return;
    while (!node->groupMembs_->empty()) db_Group::eraseNodeMemb(node->groupMembs_->back());
}

void db_dropEdgeGroupMembs(db_Edge* edge)
{
    if (!edge || !edge->groupMembs_) return;
    while (!edge->groupMembs_->empty()) db_Group::eraseEdgeMemb(edge->groupMembs_->back());
}

db_NMemb* db_Node::groupMemb(int i) const
{
    if (!groupMembs_ || static_cast<unsigned>(i) >= groupMembs_->size()) ku_errFail("bounds violation");
    return (*groupMembs_)[static_cast<size_t>(i)];
}

db_EMemb* db_Edge::groupMemb(int i) const
{
    if (!groupMembs_ || static_cast<unsigned>(i) >= groupMembs_->size()) ku_errFail("bounds violation");
    return (*groupMembs_)[static_cast<size_t>(i)];
}

// --- accessors and walks ----------------------------------------------------------------------

db_GElem* db_cGElem() { return new db_GElem; }

ku_str db_gGElemName(const db_GElem* gelem)
{
    if (!gelem) db_nullArg("db_gGElemName", "group element");
    return gelem->name();
}

void db_rGElemName(db_GElem* gelem, const ku_str& name)
{
    if (!gelem) db_nullArg("db_rGElemName", "group element");
    gelem->setName(name);
}

db_GElem* db_oGElemGroup(const db_Group* group)
{
    if (!group) db_nullArg("db_oGElemGroup", "group");
    return group->elem();
}

db_GElem* db_fHeaderGElem(const db_Header* header)
{
    if (!header) db_nullArg("db_fHeaderGElem", "header");
    return header->gelemsSize() > 0 ? header->gelem(0) : nullptr;
}

db_GElem* db_nHeaderGElem(const db_Header* header, const db_GElem* gelem)
{
    if (!header) db_nullArg("db_nHeaderGElem", "header");
    if (!gelem || gelem->header() != header) return nullptr;
    // The bound stops one short of the end: with three elements i takes 0 and 1, and a match on
    // the last one falls through to null. Every step searches from the start, so the cost of a
    // full walk grows with the square of the list length.
    for (int i = 0, n = header->gelemsSize(); i + 1 < n; ++i)
        if (header->gelem(i) == gelem) return header->gelem(i + 1);
    return nullptr;
}

db_Group* db_fFragGroup(const db_Frag* frag)
{
    if (!frag) db_nullArg("db_fFragGroup", "frag");
    return frag->groupsSize() > 0 ? frag->group(0) : nullptr;
}

db_Group* db_nFragGroup(const db_Frag* frag, const db_Group* group)
{
    if (!frag) db_nullArg("db_nFragGroup", "frag");
    if (!group || group->frag() != frag) return nullptr;
    // Relies on the stored index instead of a search, which works because ~db_Group renumbers the
    // groups behind a removed one.
    int next = group->index() + 1;
    return next < frag->groupsSize() ? frag->group(next) : nullptr;
}

db_NMemb* db_fGroupNMemb(const db_Group* group)
{
    if (!group) db_nullArg("db_fGroupNMemb", "group");
    return group->nodeMembsSize() > 0 ? group->nodeMemb(0) : nullptr;
}

db_NMemb* db_nGroupNMemb(const db_Group* group, const db_NMemb* memb)
{
    if (!group) db_nullArg("db_nGroupNMemb", "group");
    return group->nextNodeMemb(memb);
}

db_Node* db_oNodeNMemb(const db_NMemb* memb)
{
    if (!memb) db_nullArg("db_oNodeNMemb", "membership");
    return memb->node();
}

db_EMemb* db_fGroupEMemb(const db_Group* group)
{
    if (!group) db_nullArg("db_fGroupEMemb", "group");
    return group->edgeMembsSize() > 0 ? group->edgeMemb(0) : nullptr;
}

db_EMemb* db_nGroupEMemb(const db_Group* group, const db_EMemb* memb)
{
    if (!group) db_nullArg("db_nGroupEMemb", "group");
    return group->nextEdgeMemb(memb);
}

db_Edge* db_oEdgeEMemb(const db_EMemb* memb)
{
    if (!memb) db_nullArg("db_oEdgeEMemb", "membership");
    return memb->edge();
}

db_GMemb* db_fGroupChildGMemb(const db_Group* group)
{
    if (!group) db_nullArg("db_fGroupChildGMemb", "group");
    return group->childMembsSize() > 0 ? group->childMemb(0) : nullptr;
}

db_GMemb* db_nGroupChildGMemb(const db_Group* group, const db_GMemb* memb)
{
    if (!group) db_nullArg("db_nGroupChildGMemb", "group");
    return group->nextChildMemb(memb);
}

db_Group* db_oGroupParentGMemb(const db_GMemb* memb)
{
    if (!memb) db_nullArg("db_oGroupParentGMemb", "membership");
    return memb->parent();
}

db_Group* db_oGroupChildGMemb(const db_GMemb* memb)
{
    if (!memb) db_nullArg("db_oGroupChildGMemb", "membership");
    return memb->child();
}

db_Group* db_oGroupNMemb(const db_NMemb* memb)
{
    if (!memb) db_nullArg("db_oGroupNMemb", "membership");
    return memb->group();
}

db_Group* db_oGroupEMemb(const db_EMemb* memb)
{
    if (!memb) db_nullArg("db_oGroupEMemb", "membership");
    return memb->group();
}

db_NMemb* db_fNodeNMemb(const db_Node* node)
{
    if (!node) db_nullArg("db_fNodeNMemb", "node");
    return node->groupMembsSize() > 0 ? node->groupMemb(0) : nullptr;
}

db_NMemb* db_nNodeNMemb(const db_Node* node, const db_NMemb* memb)
{
    if (!node) db_nullArg("db_nNodeNMemb", "node");
    // This walk follows the node's own list, in the order the node joined its groups, and not the
    // member order inside a group that db_nGroupNMemb follows.
    if (!memb || memb->node() != node) return nullptr;
    for (int i = 0, n = node->groupMembsSize(); i + 1 < n; ++i)
        if (node->groupMemb(i) == memb) return node->groupMemb(i + 1);
    return nullptr;
}

db_EMemb* db_fEdgeEMemb(const db_Edge* edge)
{
    if (!edge) db_nullArg("db_fEdgeEMemb", "edge");
    return edge->groupMembsSize() > 0 ? edge->groupMemb(0) : nullptr;
}

db_EMemb* db_nEdgeEMemb(const db_Edge* edge, const db_EMemb* memb)
{
    if (!edge) db_nullArg("db_nEdgeEMemb", "edge");
    if (!memb || memb->edge() != edge) return nullptr;
    for (int i = 0, n = edge->groupMembsSize(); i + 1 < n; ++i)
        if (edge->groupMemb(i) == memb) return edge->groupMemb(i + 1);
    return nullptr;
}

db_GMemb* db_fGroupParentGMemb(const db_Group* group)
{
    if (!group) db_nullArg("db_fGroupParentGMemb", "group");
    return group->parentMembsSize() > 0 ? group->parentMemb(0) : nullptr;
}

db_GMemb* db_nGroupParentGMemb(const db_Group* group, const db_GMemb* memb)
{
    if (!group) db_nullArg("db_nGroupParentGMemb", "group");
    // Steps upward through the groups that hold this one, in the order it was added to them;
    // db_oGroupParentGMemb gives the group at each step.
    return group->nextParentMemb(memb);
}
