// Ring systems of a fragment as light graphs (see dmLightGraph.h).
//
// The systems are the biconnected components of the bond graph, found by one
// depth-first search with low points and a stack of edges. Rings that share only a
// crowded atom are not biconnected to each other, so before the search every pair
// of ring neighbours of a crowded atom is joined by a temporary edge, which makes
// them one component. The search keeps its own stack of frames instead of
// recursing, so its depth is not bounded by the call stack.
#include <algorithm>
#include <new>
#include <vector>

#include "dmElemProps.h"
#include "dmLightGraph.h"
#include "zym/du/du.h"

namespace {

// The temporary edges of one search: removed from the fragment and deleted on
// every way out of it.
class TemporaryEdges {
public:
    explicit TemporaryEdges(db_Frag* frag) : frag_(frag) {}
    ~TemporaryEdges()
    {
        for (db_Edge* e : edges_) du_deleteEdge(e);
    }
    TemporaryEdges(const TemporaryEdges&) = delete;
    TemporaryEdges& operator=(const TemporaryEdges&) = delete;

    void join(db_Atom* a, db_Atom* b, db_UBit mark)
    {
        edges_.reserve(edges_.size() + 1);
        db_Edge* e = new db_Edge;
        frag_->addEdge(e, frag_->edgesSize());
        edges_.push_back(e);
        a->addFirstEdge(e, nullptr);
        b->addSecondEdge(e, nullptr);
        e->setBit(mark, true);
    }

private:
    db_Frag* frag_;
    std::vector<db_Edge*> edges_;
};

template <class T>
T* made(T* record)
{
    if (!record) throw std::bad_alloc();
    return record;
}

class RingSystemSearch {
public:
    RingSystemSearch(db_Frag* frag, dm_RingSystemCallback callback, void* data, db_UBit temporary, db_UBit pushed)
        : frag_(frag), callback_(callback), data_(data), temporary_(temporary), pushed_(pushed)
    {
        const size_t n = static_cast<size_t>(frag->nodesSize());
        number_.assign(n, -1);
        low_.assign(n, -1);
        mark_.assign(n, -1);
        light_.assign(n, nullptr);
    }

    void run()
    {
        for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a))
            if (number_[static_cast<size_t>(a->index())] == -1) visit(a);
    }

private:
    struct Frame {
        db_Node* node;
        db_Node* parent;
        db_Edge* via;  // the tree edge from the parent
        int next;      // position of the next edge to look at in node's edge list
    };

    bool followed(const db_Edge* e) const { return e->isBond() || e->isBitSet(temporary_); }
    int& number(const db_Node* n) { return number_[static_cast<size_t>(n->index())]; }
    int& low(const db_Node* n) { return low_[static_cast<size_t>(n->index())]; }

    void enter(db_Node* node, db_Node* parent, db_Edge* via)
    {
        number(node) = low(node) = counter_++;
        frames_.push_back(Frame{node, parent, via, 0});
    }

    void visit(db_Node* root)
    {
        enter(root, nullptr, nullptr);
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            db_Node* u = f.node;
            const db_EdgeList& list = u->edges();
            db_Node* child = nullptr;
            db_Edge* childEdge = nullptr;
            while (f.next < list.size()) {
                db_Edge* e = list[f.next++];
                if (!followed(e)) continue;
                db_Node* v = e->otherEdgeOwner(u);
                if (!v) continue;
                if (!e->isBitSet(pushed_)) {
                    edges_.push_back(e);
                    e->setBit(pushed_, true);
                }
                if (number(v) != -1) {
                    if (v != f.parent) low(u) = std::min(low(u), number(v));
                } else {
                    child = v;
                    childEdge = e;
                    break;
                }
            }
            if (child) {
                enter(child, u, childEdge);
                continue;
            }
            const Frame done = f;
            frames_.pop_back();
            if (frames_.empty()) break;
            db_Node* parent = frames_.back().node;
            if (low(done.node) >= number(parent)) emit(done.via);
            low(parent) = std::min(low(parent), low(done.node));
        }
    }

    dm_Node* lightNode(dm_Frag* system, db_Node* n)
    {
        const size_t i = static_cast<size_t>(n->index());
        if (mark_[i] < component_) {
            mark_[i] = component_;
            dm_Node* node = made(dm_cNode());
            dm_aFragNode(system, node, nullptr);
            dm_aNodeDBNode(node, n, nullptr);
            light_[i] = node;
        }
        return light_[i];
    }

    // Reports the component that the tree edge `closing` closes: the edges on the
    // stack down to it. A bridge (only the edge itself) is no ring system.
    void emit(db_Edge* closing)
    {
        if (edges_.back() == closing) {
            edges_.pop_back();
            return;
        }
        ++component_;
        dm_Frag* system = made(dm_cFrag());
        try {
            db_Edge* e = nullptr;
            do {
                e = edges_.back();
                edges_.pop_back();
                if (e->isBitSet(temporary_)) continue;
                dm_Node* n1 = lightNode(system, e->node1());
                dm_Node* n2 = lightNode(system, e->node2());
                dm_Edge* edge = made(dm_cEdge());
                dm_aFragEdge(system, edge, nullptr);
                dm_a2Node1Node2Edge(n1, n2, edge);
                dm_aEdgeDBEdge(edge, e, nullptr);
            } while (e != closing && !edges_.empty());
            callback_(data_, system);
        } catch (...) {
            dm_purgeMiniFrag(system);
            throw;
        }
        dm_purgeMiniFrag(system);
    }

    db_Frag* frag_;
    dm_RingSystemCallback callback_;
    void* data_;
    db_UBit temporary_;
    db_UBit pushed_;
    std::vector<int> number_, low_, mark_;
    std::vector<dm_Node*> light_;  // the light node of each node in the current component
    std::vector<Frame> frames_;
    std::vector<db_Edge*> edges_;
    int counter_ = 0;
    int component_ = -1;
};

}  // namespace

void dm_findRingSystems(db_Frag* frag, dm_RingSystemCallback callback, void* data)
{
    if (!frag) ku_err::ku_assertFail("dm_findRingSystems: Null frag passed!");
    if (!callback) ku_err::ku_assertFail("dm_findRingSystems: Null callback passed!");
    db_ScopedUBit temporary, pushed;
    frag->setEdgeBits(pushed.get(), false);
    frag->setEdgeBits(temporary.get(), false);

    TemporaryEdges joins(frag);
    std::vector<db_Bond*> ringBonds;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (dm_countIncidentBondsInRings(a) < 4) continue;
        ringBonds.clear();
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
            if (b->inRing()) ringBonds.push_back(b);
        for (size_t i = 0; i < ringBonds.size(); ++i)
            for (size_t j = i + 1; j < ringBonds.size(); ++j) {
                db_Atom* x = db_oOtherAtomBond(ringBonds[i], a);
                db_Atom* y = db_oOtherAtomBond(ringBonds[j], a);
                if (!x || !y || x == y || du_f2Atom1Atom2Bond(x, y)) continue;
                joins.join(x, y, temporary.get());
            }
    }

    RingSystemSearch search(frag, callback, data, temporary.get(), pushed.get());
    search.run();
}
