/*
 * Links edges to their end nodes and keeps each node's edge list in order. An edge stores, for
 * each end, the node and its position in that node's list, so unlinking needs no search. linkEdge
 * and unlinkEdge change both sides together and then renumber the edges behind the change. The
 * destructors undo group memberships first, then links, then the place in the fragment.
 */
#include "zym/db/dbNode.h"

#include <cstring>
#include <string>

#include "zym/db/dbFrag.h"
#include "dbAssert.h"

// --- db_EdgeList -----------------------------------------------------------------

void db_EdgeList::reserve(int n)
{
    if (n <= capacity_) return;
    db_Edge** grown = new db_Edge*[static_cast<size_t>(n)];
    if (size_ > 0) std::memcpy(grown, data_, static_cast<size_t>(size_) * sizeof(db_Edge*));
    // The inline buffer is part of the list object and must not be passed to delete[]; only arrays
    // from an earlier growth are freed.
    if (data_ != inline_) delete[] data_;
    data_ = grown;
    capacity_ = n;
}

void db_EdgeList::insert(int pos, db_Edge* edge)
{
    if (size_ == capacity_) reserve(2 * capacity_);
    // Copies from the back so that no entry is overwritten before it has moved: with three edges
    // and pos 1, slot 2 goes to 3, then 1 to 2.
    for (int i = size_; i > pos; --i) data_[i] = data_[i - 1];
    data_[pos] = edge;
    ++size_;
}

void db_EdgeList::erase(int pos)
{
    for (int i = pos + 1; i < size_; ++i) data_[i - 1] = data_[i];
    --size_;
}

// --- db_Node ---------------------------------------------------------------------

db_Node::~db_Node()
{
    if (groupMembs_ && !groupMembs_->empty()) db_dropNodeGroupMembs(this);
    // Unlink the edges that still touch the node, then leave the fragment.
    for (int i = 0; i < edges_.size(); ++i) {
        // Clears the edge's end directly instead of calling unlinkEdge, which would shift the list
        // during this loop. The edges survive with a null end.
        db_Edge* e = edges_[i];
        if (e->node1_ == this) {
            e->node1_ = nullptr;
            e->pos1_ = -1;
        }
        if (e->node2_ == this) {
            e->node2_ = nullptr;
            e->pos2_ = -1;
        }
    }
    edges_.clear();
    if (frag_) frag_->removeNode(index_);
}

void db_Node::kill_check()
{
    if (frag_) ku_err::ku_assertFail("db_Node::kill_check: node still in a fragment\n");
    if (edges_.size() > 0) ku_err::ku_assertFail("db_Node::kill_check: node still has edges\n");
}

db_Edge* db_Node::edge(int i) const
{
    if (i < 0 || i >= edges_.size()) ku_errFail("bounds violation");
    return edges_[i];
}

void db_Node::renumberEdgesFrom(int pos)
{
    for (int i = pos, n = edges_.size(); i < n; ++i) {
        db_Edge* e = edges_[i];
        // The position is written only to the end that points at this node, since the other end's
        // position refers to another node's list.
        if (e->node1_ == this) e->pos1_ = i;
        if (e->node2_ == this) e->pos2_ = i;
    }
}

void db_Node::linkEdge(db_Edge* edge, db_Edge* prev, int end, const char* who)
{
    if (!edge) db_assertText(who, ": Null edge passed\n");
    db_Node*& slot = end == 1 ? edge->node1_ : edge->node2_;
    if (slot) db_assertText(who, ": the edge already has that node\n");
    db_Node* other = end == 1 ? edge->node2_ : edge->node1_;
    if (other == this) db_assertText(who, ": an edge cannot join a node to itself\n");
    int pos = edges_.size();
    if (prev) {
        int p = edgePosition(prev);
        if (p < 0) db_assertText(who, ": predecessor does not touch the node\n");
        pos = p + 1;
    }
    // The end must be set before renumbering, because renumberEdgesFrom recognises the new edge's
    // end by it and so gives it its position.
    slot = this;
    edges_.insert(pos, edge);
    renumberEdgesFrom(pos);
}

void db_Node::unlinkEdge(db_Edge* edge, int end, const char* who)
{
    if (!edge) db_assertText(who, ": Null edge passed\n");
    db_Node*& slot = end == 1 ? edge->node1_ : edge->node2_;
    int& posField = end == 1 ? edge->pos1_ : edge->pos2_;
    if (slot != this) db_assertText(who, ": the edge does not have this node at that end\n");
    // Copied first, because posField refers to the edge's own field and is overwritten with -1
    // just below.
    int pos = posField;
    slot = nullptr;
    posField = -1;
    edges_.erase(pos);
    renumberEdgesFrom(pos);
}

void db_Node::addFirstEdge(db_Edge* edge, db_Edge* prev) { linkEdge(edge, prev, 1, "db_Node::addFirstEdge"); }
void db_Node::addSecondEdge(db_Edge* edge, db_Edge* prev) { linkEdge(edge, prev, 2, "db_Node::addSecondEdge"); }
void db_Node::removeFirstEdge(db_Edge* edge) { unlinkEdge(edge, 1, "db_Node::removeFirstEdge"); }
void db_Node::removeSecondEdge(db_Edge* edge) { unlinkEdge(edge, 2, "db_Node::removeSecondEdge"); }

// --- db_Edge ---------------------------------------------------------------------

db_Edge::~db_Edge()
{
    if (groupMembs_ && !groupMembs_->empty()) db_dropEdgeGroupMembs(this);
    // An end whose node was destroyed earlier is already null, so only nodes that still exist are
    // asked to unlink.
    if (node1_) node1_->removeFirstEdge(this);
    if (node2_) node2_->removeSecondEdge(this);
    if (frag_) frag_->removeEdge(index_);
}

void db_Edge::kill_check()
{
    if (frag_) ku_err::ku_assertFail("db_Edge::kill_check: edge still in a fragment\n");
    if (node1_ || node2_) ku_err::ku_assertFail("db_Edge::kill_check: edge still linked to a node\n");
}
