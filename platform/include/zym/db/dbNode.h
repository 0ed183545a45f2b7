// Nodes and edges of a fragment: db_Node (atoms, markers, later query nodes) and
// db_Edge (bonds, measurements, later query bonds).
//
// Every node keeps its edges in one ordered list. addFirstEdge/addSecondEdge with
// a null predecessor append, so an atom's bonds come in creation order; with a
// predecessor the edge goes right after it. Each edge stores its position in the
// lists of both its nodes, so nextEdge()/nextBond() are O(1) (nextBond skips the
// edges that are not bonds) and an atom's bonds are walked in O(degree).
//
// Objects never move while they live: a fragment holds pointers, and deleting a
// node or an edge (or its fragment) detaches it from everything first.
#ifndef ZYM_DB_DBNODE_H
#define ZYM_DB_DBNODE_H

#include <memory>
#include <vector>

#include "zym/db/dbElem.h"
#include "zym/db/dbObj.h"

class db_Frag;
class db_Node;
class db_Edge;
class db_Bond;
class db_Group;
class db_NMemb;
class db_EMemb;

// Removes a node's (an edge's) group memberships (zym/db/dbGroup.h); called when it
// leaves its fragment or is deleted.
void db_dropNodeGroupMembs(db_Node* node);
void db_dropEdgeGroupMembs(db_Edge* edge);

// Bond-atom direction code: one byte per bond end.
enum db_BondDirection : unsigned char {
    db_DirNone = 0,
    db_DirNorth = 1,
    db_DirSouth = 2,
    db_DirUp = 3,
    db_DirDown = 4,
    db_DirEast = 5,
    db_DirWest = 6
};

// Bits of an atom's stereo flag word.
enum db_AtomStereoFlag : unsigned short {
    db_StereoUnknown = 1,     // chirality or double-bond sense unknown
    db_StereoQualifier = 2,   // qualifier of the recorded chirality
    db_StereoDetermined = 4,  // chirality determined
    db_StereoCenter = 8       // stereo centre
};

// The ordered edge list of a node: a small vector with room for four edges inside
// the node, so typical atoms need no extra allocation.
class db_EdgeList {
public:
    db_EdgeList() = default;
    ~db_EdgeList()
    {
        if (data_ != inline_) delete[] data_;
    }
    db_EdgeList(const db_EdgeList&) = delete;
    db_EdgeList& operator=(const db_EdgeList&) = delete;

    int size() const { return size_; }
    db_Edge* operator[](int i) const { return data_[i]; }
    void insert(int pos, db_Edge* edge);
    void erase(int pos);
    void clear() { size_ = 0; }
    void reserve(int n);

private:
    static constexpr int inlineSize = 4;
    db_Edge* inline_[inlineSize] = {nullptr, nullptr, nullptr, nullptr};
    db_Edge** data_ = inline_;
    int size_ = 0;
    int capacity_ = inlineSize;
};

class db_Node : public db_Obj {
public:
    db_Node() : db_Obj(db_kNode) {}
    ~db_Node() override;
    // Asserts that the node is in no fragment and has no edge.
    void kill_check() override;

    // The owning fragment (null when detached) and the 0-based index in it.
    db_Frag* frag() const { return frag_; }
    int index() const { return index_; }

    // The node's edges (every kind), in the stored order.
    int edgesSize() const { return edges_.size(); }
    db_Edge* edge(int i) const;
    db_Edge* firstEdge() const { return edges_.size() > 0 ? edges_[0] : nullptr; }
    db_Edge* nextEdge(const db_Edge* edge) const;
    // The edge list itself (read-only), for tight loops.
    const db_EdgeList& edges() const { return edges_; }
    // Position of an edge in this node's list; -1 when the edge does not touch it.
    int edgePosition(const db_Edge* edge) const;

    // Makes this node the edge's first (second) node and links the edge into the
    // node's list: after `prev`, or at the end when prev is null.
    void addFirstEdge(db_Edge* edge, db_Edge* prev);
    void addSecondEdge(db_Edge* edge, db_Edge* prev);
    // Unlinks the edge from this node and clears the edge's first (second) node.
    void removeFirstEdge(db_Edge* edge);
    void removeSecondEdge(db_Edge* edge);

    // The node's group memberships, in membership order (kept by db_Group).
    int groupMembsSize() const { return groupMembs_ ? static_cast<int>(groupMembs_->size()) : 0; }
    db_NMemb* groupMemb(int i) const;

protected:
    explicit db_Node(db_ObjKind kind) : db_Obj(kind) {}

private:
    friend class db_Frag;
    friend class db_Edge;
    friend class db_Group;
    friend void db_dropNodeGroupMembs(db_Node* node);
    void linkEdge(db_Edge* edge, db_Edge* prev, int end, const char* who);
    void unlinkEdge(db_Edge* edge, int end, const char* who);
    void renumberEdgesFrom(int pos);

    db_Frag* frag_ = nullptr;
    int index_ = -1;
    db_EdgeList edges_;
    std::unique_ptr<std::vector<db_NMemb*>> groupMembs_;  // null until the node joins a group
};

class db_Edge : public db_Obj {
public:
    db_Edge() : db_Obj(db_kEdge) {}
    ~db_Edge() override;
    // Asserts that the edge is in no fragment and linked to no node.
    void kill_check() override;

    db_Node* node1() const { return node1_; }
    db_Node* node2() const { return node2_; }
    // The far node: node2 for node1 and node1 for node2; null for any other node.
    db_Node* otherEdgeOwner(const db_Node* node) const
    {
        return node == node1_ ? node2_ : (node == node2_ ? node1_ : nullptr);
    }
    db_Frag* frag() const { return frag_; }
    int index() const { return index_; }
    bool isBond() const { return objKind() == db_kBond; }
    // Position in the edge list of the given end; -1 for a node that is no end.
    int positionAt(const db_Node* node) const
    {
        return node == node1_ ? pos1_ : (node == node2_ ? pos2_ : -1);
    }

    // The edge's group memberships, in membership order (kept by db_Group).
    int groupMembsSize() const { return groupMembs_ ? static_cast<int>(groupMembs_->size()) : 0; }
    db_EMemb* groupMemb(int i) const;

protected:
    explicit db_Edge(db_ObjKind kind) : db_Obj(kind) {}

private:
    friend class db_Node;
    friend class db_Frag;
    friend class db_Group;
    friend void db_dropEdgeGroupMembs(db_Edge* edge);
    db_Node* node1_ = nullptr;
    db_Node* node2_ = nullptr;
    db_Frag* frag_ = nullptr;
    int index_ = -1;
    int pos1_ = -1;
    int pos2_ = -1;
    std::unique_ptr<std::vector<db_EMemb*>> groupMembs_;  // null until the edge joins a group
};

class db_Atom : public db_Node {
public:
    db_Atom() : db_Node(db_kAtom) {}

    db_Elem* elem() const { return elem_; }
    void setElem(db_Elem* elem) { elem_ = elem; }
    // 1 aromatic, 0 not, any other value undecided.
    int aromatic() const { return aromatic_; }
    void setAromatic(int value) { aromatic_ = value; }
    signed char valence() const { return valence_; }
    void setValence(int value) { valence_ = static_cast<signed char>(value); }
    signed char charge() const { return charge_; }
    void setCharge(int value) { charge_ = static_cast<signed char>(value); }
    // The 16-bit stereo flag word (db_AtomStereoFlag bits).
    unsigned short stereoFlags() const { return stereo_; }
    void setStereoFlags(unsigned value) { stereo_ = static_cast<unsigned short>(value); }
    double partialCharge() const { return partialCharge_; }
    void setPartialCharge(double value) { partialCharge_ = value; }

    // The atom's bonds (bond edges only) in the node's edge order.
    db_Bond* firstBond() const;
    db_Bond* nextBond(const db_Bond* bond) const;

private:
    db_Bond* bondFrom(int pos) const;

    db_Elem* elem_ = nullptr;
    double partialCharge_ = 0.0;
    int aromatic_ = 0;
    unsigned short stereo_ = 0;
    signed char valence_ = 0;
    signed char charge_ = 0;
};

class db_Bond : public db_Edge {
public:
    db_Bond() : db_Edge(db_kBond) {}

    // Bond-order code: 0 long, 10 ionic, 100/101 single, 150 aromatic,
    // 200/201 double, 300/301 triple.
    short code() const { return code_; }
    void setCode(int value) { code_ = static_cast<short>(value); }
    // Integer multiplicity: the code divided by 100, truncated.
    int multiplicity() const { return code_ / 100; }
    // Direction codes at the first and the second node.
    unsigned char direction1() const { return dir1_; }
    unsigned char direction2() const { return dir2_; }
    void setDirection1(int code) { dir1_ = static_cast<unsigned char>(code); }
    void setDirection2(int code) { dir2_ = static_cast<unsigned char>(code); }
    unsigned char rotatable() const { return rotatable_; }
    void setRotatable(int value) { rotatable_ = static_cast<unsigned char>(value); }
    unsigned char inRing() const { return inRing_; }
    void setInRing(int value) { inRing_ = static_cast<unsigned char>(value); }
    unsigned char bondKind() const { return kindByte_; }
    void setBondKind(int value) { kindByte_ = static_cast<unsigned char>(value); }

    // The end nodes seen as atoms (null when that end is not an atom).
    db_Atom* atom1() const;
    db_Atom* atom2() const;

    // Priority of the bond as seen from one of its atoms: its integer order
    // (code / 100; 0 for long and ionic bonds), 0 for an atom that is no end.
    int calcPriority(db_Atom* atom) const
    {
        if (!atom || (atom != node1() && atom != node2())) return 0;
        return code_ > 0 ? code_ / 100 : 0;
    }

private:
    short code_ = 0;
    unsigned char dir1_ = 0;
    unsigned char dir2_ = 0;
    unsigned char rotatable_ = 0;
    unsigned char inRing_ = 0;
    unsigned char kindByte_ = 0;
};

// A node that marks a point (private point fragments use type 6).
class db_Marker : public db_Node {
public:
    db_Marker() : db_Node(db_kMarker) {}
    explicit db_Marker(int type) : db_Node(db_kMarker), type_(type) {}
    int type() const { return type_; }
    void setType(int type) { type_ = type; }

private:
    int type_ = 0;
};

// An edge that records a distance between two nodes (pm).
class db_Measure : public db_Edge {
public:
    db_Measure() : db_Edge(db_kMeasure) {}
    explicit db_Measure(double length) : db_Edge(db_kMeasure), length_(length) {}
    double length() const { return length_; }
    void setLength(double length) { length_ = length; }

private:
    double length_ = 0.0;
};

// --- inline bodies that need the complete classes ----------------------------

inline db_Edge* db_Node::nextEdge(const db_Edge* edge) const
{
    int pos = edgePosition(edge);
    if (pos < 0) ku_err::ku_assertFail("db_Node::nextEdge: edge does not touch the node\n");
    return pos + 1 < edges_.size() ? edges_[pos + 1] : nullptr;
}

inline int db_Node::edgePosition(const db_Edge* edge) const
{
    return edge ? edge->positionAt(this) : -1;
}

inline db_Bond* db_Atom::bondFrom(int pos) const
{
    const db_EdgeList& list = edges();
    for (int i = pos, n = list.size(); i < n; ++i)
        if (list[i]->isBond()) return static_cast<db_Bond*>(list[i]);
    return nullptr;
}

inline db_Bond* db_Atom::firstBond() const { return bondFrom(0); }

inline db_Bond* db_Atom::nextBond(const db_Bond* bond) const
{
    int pos = edgePosition(bond);
    if (pos < 0) ku_err::ku_assertFail("db_Atom::nextBond: bond does not touch the atom\n");
    return bondFrom(pos + 1);
}

inline db_Atom* db_Bond::atom1() const
{
    db_Node* n = node1();
    return n && n->objKind() == db_kAtom ? static_cast<db_Atom*>(n) : nullptr;
}

inline db_Atom* db_Bond::atom2() const
{
    db_Node* n = node2();
    return n && n->objKind() == db_kAtom ? static_cast<db_Atom*>(n) : nullptr;
}

#endif
