// Light graph records and their list operations (see dmLightGraph.h).
#include <new>
#include <string>

#include "dmLightGraph.h"
#include "zym/kernel/kuErr.h"

namespace {

// Keeps small graph records whose lists run through the records themselves: a header chains
// fragments, a fragment chains its nodes and edges, and an edge also sits in the edge lists of
// both its end nodes. The node and edge functions for fragments and links are thin wrappers that
// pass their own name to shared templates, which build the stop message from it. A broken
// precondition ends in ku_assertFail, and fail() counts on that call not returning. A node or edge
// must leave its lists and lose its link before it is killed; dm_purgeMiniFrag does this in order
// for a whole fragment.
inline void check(bool ok, const char* text)
{
    if (!ok) ku_err::ku_assertFail(text);
}

// The edge's next-at-node field for the end `node`; null when node is no end.
dm_Edge** nextAtNode(dm_Edge* edge, dm_Node* node)
{
    // The address of the field is returned, not its value, so that unlinkFromNode can rewrite it.
    // Which of the two fields continues a node's list depends on the end at which that node sits.
    if (edge->node1 == node) return &edge->next1;
    if (edge->node2 == node) return &edge->next2;
    return nullptr;
}

// Unlinks `item` from a singly linked list headed by `head`: after `prev` when one
// is given, else after the predecessor found by walking from the head. False, with
// nothing changed, when the item is not where it is said to be.
template <class T>
bool unlinkAfter(T*& head, T* item, T* prev)
{
    if (!prev) {
        // When the item is the head, the loop stops at once and prev stays null. When it is
        // absent, prev ends on the last record, whose null next fails the test below; in an empty
        // list prev stays null and the head comparison fails instead.
        for (T* p = head; p && p != item; p = p->next) prev = p;
        if (!prev && head != item) return false;
    }
    if (prev) {
        if (prev->next != item) return false;
        prev->next = item->next;
    } else {
        head = item->next;
    }
    // Cleared because the attach and kill functions take a non-null next as a sign that the record
    // is still in a list.
    item->next = nullptr;
    return true;
}

template <class T>
void linkAfter(T*& head, T* item, T* prev)
{
    // Without prev the item goes to the front, so attaching A, B and C that way gives the order C,
    // B, A. Nothing here tests that prev belongs to this list; the caller must see to that.
    if (prev) {
        item->next = prev->next;
        prev->next = item;
    } else {
        item->next = head;
        head = item;
    }
}

// The stop "<op>: <a><b><c>", its text put together only when it is raised.
[[noreturn]] void fail(const char* op, const char* a, const char* b = "", const char* c = "")
{
    const std::string text = std::string(op) + ": " + a + b + c;
    ku_err::ku_assertFail(text.c_str());
}

// Nodes and edges are handled alike; these name the kind and its members.
template <class T>
struct Kind;
template <>
struct Kind<dm_Node> {
    typedef db_Node Linked;
    static constexpr const char* name = "Node";
    // Returned by reference so that linkAfter and unlinkAfter can replace the fragment's own head
    // pointer.
    static dm_Node*& head(dm_Frag* f) { return f->firstNode; }
};
template <>
struct Kind<dm_Edge> {
    typedef db_Edge Linked;
    static constexpr const char* name = "Edge";
    static dm_Edge*& head(dm_Frag* f) { return f->firstEdge; }
};

template <class T>
void attachToFrag(const char* op, dm_Frag* frag, T* item, T* prev)
{
    if (!frag) fail(op, "Null oFrag passed!");
    if (!item) fail(op, "Null ", Kind<T>::name, " passed!");
    if (item->next) fail(op, Kind<T>::name, " already attached to oFrag!");
    linkAfter(Kind<T>::head(frag), item, prev);
    item->owner = frag;
}

template <class T>
void detachFromFrag(const char* op, dm_Frag* frag, T* item, T* prev)
{
    if (!frag) fail(op, "Null oFrag passed!");
    if (!item) fail(op, "Null ", Kind<T>::name, " passed!");
    // The owner is compared first, so an item of another fragment never reaches the list code. A
    // prev that does not stand directly before the item raises the same stop.
    if (item->owner != frag || !unlinkAfter(Kind<T>::head(frag), item, prev))
        fail(op, Kind<T>::name, " already detached from oFrag!");
    item->owner = nullptr;
}

template <class T>
T* firstInFrag(const char* op, dm_Frag* frag)
{
    if (!frag) fail(op, "Null Frag passed!");
    return Kind<T>::head(frag);
}

template <class T>
T* nextInFrag(const char* op, dm_Frag* frag, T* item)
{
    if (!frag) fail(op, "Null Frag passed!");
    if (!item) fail(op, "Null ", Kind<T>::name, " passed!");
    // A loop that detaches items must fetch the next one first, because unlinkAfter clears this
    // field.
    return item->next;
}

template <class T>
dm_Frag* ownerFrag(const char* op, T* item)
{
    if (!item) fail(op, "Null ", Kind<T>::name, " passed!");
    return item->owner;
}

template <class T>
void checkLinkArgs(const char* op, T* item, typename Kind<T>::Linked* linked, typename Kind<T>::Linked* prev)
{
    if (!item) fail(op, "Null o", Kind<T>::name, " passed!");
    if (!linked) fail(op, "Null ", Kind<T>::name, " passed!");
    // An item holds a single link, not a list of them, so there is no predecessor to name.
    if (prev) fail(op, "Prev must be 0 if n operator is not defined!");
}

template <class T>
void attachLink(const char* op, T* item, typename Kind<T>::Linked* linked, typename Kind<T>::Linked* prev)
{
    checkLinkArgs(op, item, linked, prev);
    // The link is never overwritten silently; replacing it takes a detachLink first.
    if (item->link) fail(op, "f already exists; detach it first!");
    item->link = linked;
}

template <class T>
void detachLink(const char* op, T* item, typename Kind<T>::Linked* linked, typename Kind<T>::Linked* prev)
{
    // Passing item->link as the argument stops here when the item has no link, since null is
    // refused.
    checkLinkArgs(op, item, linked, prev);
    item->link = nullptr;
}

template <class T>
typename Kind<T>::Linked* firstLink(const char* op, T* item)
{
    if (!item) fail(op, "Null ", Kind<T>::name, " passed!");
    return item->link;
}

// Kill of a node or an edge: detached from its light fragment and its link.
template <class T>
void killItem(const char* op, T* item)
{
    const char* kind = Kind<T>::name;
    if (!item) fail(op, "Null ", kind, " passed!");
    if (item->next || item->owner) fail(op, "Frag not detached from Frag", kind, " set.");
    if (item->link) fail(op, kind, " not detached from ", kind[0] == 'N' ? "NodeDBNode set." : "EdgeDBEdge set.");
    // The caller's pointer keeps its old value and must not be used again.
    delete item;
}

}  // namespace

// --- creation and destruction -------------------------------------------------------

dm_Header* dm_cHeader() { return new (std::nothrow) dm_Header; }
// With nothrow, a failed allocation comes back as null instead of an exception, so callers must
// test the result, as made() does in the ring system search.
dm_Frag* dm_cFrag() { return new (std::nothrow) dm_Frag; }
dm_Node* dm_cNode() { return new (std::nothrow) dm_Node; }
dm_Edge* dm_cEdge() { return new (std::nothrow) dm_Edge; }

void dm_kHeader(dm_Header*& header)
{
    check(header != nullptr, "dm_kHeader: Null Header passed!");
    check(header->firstFrag == nullptr, "dm_kHeader: Frag not detached from HeaderFrag set.");
    delete header;
}

void dm_kFrag(dm_Frag*& frag)
{
    check(frag != nullptr, "dm_kFrag: Null Frag passed!");
    check(frag->next == nullptr, "dm_kFrag: Header not detached from HeaderFrag set.");
    check(frag->firstNode == nullptr, "dm_kFrag: Node not detached from FragNode set.");
    check(frag->firstEdge == nullptr, "dm_kFrag: Edge not detached from FragEdge set.");
    delete frag;
}

void dm_kNode(dm_Node*& node) { killItem("dm_kNode", node); }

void dm_kEdge(dm_Edge*& edge) { killItem("dm_kEdge", edge); }

void dm_purgeMiniFrag(dm_Frag*& frag)
{
    check(frag != nullptr, "dm_purgeMiniFrag: Null frag passed!");
    // Edges go before nodes because dm_d2Node1Node2Edge reads and rewrites the end nodes, which
    // must still exist. Each pass takes the current head, so the null prev costs no search.
    while (dm_Edge* edge = frag->firstEdge) {
        dm_dFragEdge(frag, edge, nullptr);
        // This stops on a null link, so each edge and node must have been given its link before
        // the purge; an edge also needs both its end nodes.
        dm_dEdgeDBEdge(edge, edge->link, nullptr);
        dm_d2Node1Node2Edge(edge->node1, edge->node2, edge);
        dm_kEdge(edge);
    }
    while (dm_Node* node = frag->firstNode) {
        dm_dFragNode(frag, node, nullptr);
        dm_dNodeDBNode(node, node->link, nullptr);
        dm_kNode(node);
    }
    // The fragment must not have a successor in a header's list at this point, or dm_kFrag stops.
    dm_kFrag(frag);
}

// --- header ---------------------------------------------------------------------------

void dm_aHeaderFrag(dm_Header* header, dm_Frag* frag, dm_Frag* prev)
{
    check(header != nullptr, "dm_aHeaderFrag: Null oHeader passed!");
    check(frag != nullptr, "dm_aHeaderFrag: Null Frag passed!");
    check(frag->next == nullptr, "dm_aHeaderFrag: Frag already attached to oHeader!");
    linkAfter(header->firstFrag, frag, prev);
}

void dm_dHeaderFrag(dm_Header* header, dm_Frag* frag, dm_Frag* prev)
{
    check(header != nullptr, "dm_dHeaderFrag: Null oHeader passed!");
    check(frag != nullptr, "dm_dHeaderFrag: Null Frag passed!");
    // The unlinking happens inside the argument, so check must stay a function that always
    // evaluates it. Fragments get no owner from dm_aHeaderFrag; membership shows only through the
    // list itself.
    check(unlinkAfter(header->firstFrag, frag, prev), "dm_dHeaderFrag: Frag not attached to oHeader!");
}

dm_Frag* dm_fHeaderFrag(dm_Header* header)
{
    check(header != nullptr, "dm_fHeaderFrag: Null Header passed!");
    return header->firstFrag;
}

dm_Frag* dm_nHeaderFrag(dm_Header* header, dm_Frag* frag)
{
    check(header != nullptr, "dm_nHeaderFrag: Null Header passed!");
    check(frag != nullptr, "dm_nHeaderFrag: Null Frag passed!");
    return frag->next;
}

// --- nodes and edges of a light fragment ----------------------------------------------------

void dm_aFragNode(dm_Frag* frag, dm_Node* node, dm_Node* prev) { attachToFrag("dm_aFragNode", frag, node, prev); }

void dm_dFragNode(dm_Frag* frag, dm_Node* node, dm_Node* prev) { detachFromFrag("dm_dFragNode", frag, node, prev); }

dm_Node* dm_fFragNode(dm_Frag* frag) { return firstInFrag<dm_Node>("dm_fFragNode", frag); }

dm_Node* dm_nFragNode(dm_Frag* frag, dm_Node* node) { return nextInFrag("dm_nFragNode", frag, node); }

dm_Frag* dm_oFragNode(dm_Node* node) { return ownerFrag("dm_oFragNode", node); }

void dm_aFragEdge(dm_Frag* frag, dm_Edge* edge, dm_Edge* prev) { attachToFrag("dm_aFragEdge", frag, edge, prev); }

void dm_dFragEdge(dm_Frag* frag, dm_Edge* edge, dm_Edge* prev) { detachFromFrag("dm_dFragEdge", frag, edge, prev); }

dm_Edge* dm_fFragEdge(dm_Frag* frag) { return firstInFrag<dm_Edge>("dm_fFragEdge", frag); }

dm_Edge* dm_nFragEdge(dm_Frag* frag, dm_Edge* edge) { return nextInFrag("dm_nFragEdge", frag, edge); }

dm_Frag* dm_oFragEdge(dm_Edge* edge) { return ownerFrag("dm_oFragEdge", edge); }

// --- links to the data model ------------------------------------------------------------

void dm_aNodeDBNode(dm_Node* node, db_Node* dbNode, db_Node* prev) { attachLink("dm_aNodeDBNode", node, dbNode, prev); }

void dm_dNodeDBNode(dm_Node* node, db_Node* dbNode, db_Node* prev) { detachLink("dm_dNodeDBNode", node, dbNode, prev); }

db_Node* dm_fNodeDBNode(dm_Node* node) { return firstLink("dm_fNodeDBNode", node); }

void dm_aEdgeDBEdge(dm_Edge* edge, db_Edge* dbEdge, db_Edge* prev) { attachLink("dm_aEdgeDBEdge", edge, dbEdge, prev); }

void dm_dEdgeDBEdge(dm_Edge* edge, db_Edge* dbEdge, db_Edge* prev) { detachLink("dm_dEdgeDBEdge", edge, dbEdge, prev); }

db_Edge* dm_fEdgeDBEdge(dm_Edge* edge) { return firstLink("dm_fEdgeDBEdge", edge); }

// --- edges at nodes ----------------------------------------------------------------------

void dm_a2Node1Node2Edge(dm_Node* first, dm_Node* second, dm_Edge* edge)
{
    check(first != nullptr && second != nullptr, "dm_a2Node1Node2Edge: Null Node passed!");
    // nextAtNode tests node1 first, so for a node at both ends it would never reach next2 and the
    // two list positions could not be told apart.
    check(first != second, "dm_a2Node1Node2Edge: Same node passed twice!");
    check(edge != nullptr, "dm_a2Node1Node2Edge: Null Edge passed!");
    // Both ends are null again after dm_d2Node1Node2Edge, so a detached edge can be attached anew.
    check(edge->node1 == nullptr && edge->node2 == nullptr, "dm_a2Node1Node2Edge: Edge already attached to Node!");
    edge->node1 = first;
    // The edge becomes the head of both lists. After attaching e1 as (A, B) and then e2 as (C, A),
    // A's list starts at e2 and goes on through e2's next2, since A is its second end, to e1,
    // whose next1 is null.
    edge->next1 = first->firstEdge;
    first->firstEdge = edge;
    edge->node2 = second;
    edge->next2 = second->firstEdge;
    second->firstEdge = edge;
}

namespace {

// Unlinks the edge from the node's edge list, walking it for the predecessor.
void unlinkFromNode(dm_Node* node, dm_Edge* edge)
{
    // slot points at the pointer that leads to the current edge, either the node's head or a next
    // field, so removing the first edge needs no special case.
    dm_Edge** slot = &node->firstEdge;
    while (*slot && *slot != edge) {
        // The field has to be looked up for each edge, as the node may be the first end of one and
        // the second end of another.
        dm_Edge** next = nextAtNode(*slot, node);
        check(next != nullptr, "dm_pNodeEdge: Edge not attached to Node!");
        slot = next;
    }
    // A walk that runs off the end leaves *slot null, which differs from the edge and stops here.
    check(*slot == edge, "dm_pNodeEdge: Edge not attached to Node!");
    dm_Edge** after = nextAtNode(edge, node);
    check(after != nullptr, "dm_pNodeEdge: Edge not attached to Node!");
    *slot = *after;
}

}  // namespace

void dm_d2Node1Node2Edge(dm_Node* a, dm_Node* b, dm_Edge* edge)
{
    check(a != nullptr, "dm_dNodeEdge: Null Node 1 passed!");
    check(b != nullptr, "dm_dNodeEdge: Null Node 2 passed!");
    check(edge != nullptr, "dm_dNodeEdge: Null Edge passed!");
    // The nodes may come in either order. The end and next fields are cleared only after both
    // walks, because nextAtNode needs them to find the edge's place in each list.
    unlinkFromNode(a, edge);
    unlinkFromNode(b, edge);
    edge->node1 = edge->node2 = nullptr;
    edge->next1 = edge->next2 = nullptr;
}

dm_Edge* dm_fNodeEdge(dm_Node* node)
{
    check(node != nullptr, "dm_fNodeEdge: Null Node passed!");
    return node->firstEdge;
}

dm_Edge* dm_nNodeEdge(dm_Node* node, dm_Edge* edge)
{
    check(node != nullptr, "dm_nNodeEdge: Null Node passed!");
    check(edge != nullptr, "dm_nNodeEdge: Null Edge passed!");
    // The node is needed as well as the edge, since the edge carries a separate successor for each
    // end.
    dm_Edge** next = nextAtNode(edge, node);
    check(next != nullptr, "dm_nNodeEdge: edge not attached to node!");
    return *next;
}

// The edge is read without a test, so it must not be null. The result is null once the edge has
// been detached from its nodes.
dm_Node* dm_oNode1Edge(dm_Edge* edge) { return edge->node1; }
dm_Node* dm_oNode2Edge(dm_Edge* edge) { return edge->node2; }

dm_Node* dm_oOtherNodeEdge(dm_Node* node, dm_Edge* edge)
{
    check(node != nullptr, "dm_oOtherNodeEdge: Null Node passed!");
    check(edge != nullptr, "dm_oOtherNodeEdge: Null Edge passed!");
    if (edge->node1 == node) return edge->node2;
    check(edge->node2 == node, "dm_oOtherNodeEdge: Node not attached to edge!");
    return edge->node1;
}

dm_Edge* dm_fNode1Node2Edge(dm_Node* a, dm_Node* b)
{
    check(a != nullptr && b != nullptr, "dm_fNode1Node2Edge: Null Node passed!");
    // Only a's list is walked, and the order of the edge's ends does not matter. dm_oOtherNodeEdge
    // runs before the step and stops unless a is an end of e, so nextAtNode cannot return null
    // there.
    for (dm_Edge* e = a->firstEdge; e; e = *nextAtNode(e, a))
        if (dm_oOtherNodeEdge(a, e) == b) return e;
    return nullptr;
}
