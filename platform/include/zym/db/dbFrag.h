// Fragments (molecules), compounds and the process-wide header.
//
// A fragment holds its nodes and edges in two index arrays 0 .. n-1 without gaps.
// New nodes and edges are appended (addNode/addEdge at index = count), so a walk
// in progress reaches them; removing one shifts the later ones down by one. The
// walks (firstNode/nextNode, firstAtom/nextAtom, firstEdge/nextEdge,
// firstBond/nextBond) compute the successor from the object's current index, so
// they keep working for a live object after earlier ones were removed.
//
// Ownership: a fragment owns its nodes, edges and conformations; a compound owns
// its fragments; the header owns the compounds added to it.
#ifndef ZYM_DB_DBFRAG_H
#define ZYM_DB_DBFRAG_H

#include <memory>
#include <vector>

#include "zym/db/dbConf.h"
#include "zym/db/dbElem.h"
#include "zym/db/dbNode.h"
#include "zym/db/dbObj.h"

class db_Compound;
class db_FragWatch;
class db_Header;
class db_Group;
class db_GElem;

// The value of a fragment's lowest energy while none is known (J/mol).
constexpr double db_UNSET_ENERGY = 3.4028234663852886e38;

class db_Frag : public db_Obj {
public:
    db_Frag() : db_Obj(db_kFrag) {}
    // Deletes every node, edge and conformation of the fragment and leaves its compound.
    ~db_Frag() override;
    // Asserts that the fragment is in no compound.
    void kill_check() override;

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    db_Compound* compound() const { return compound_; }

    // --- nodes and edges ---------------------------------------------------
    int nodesSize() const { return static_cast<int>(nodes_.size()); }
    int edgesSize() const { return static_cast<int>(edges_.size()); }
    // Element by index; an index out of range is "bounds violation".
    db_Node* node(int i) const
    {
        if (static_cast<unsigned>(i) >= nodes_.size()) boundsViolation();
        return nodes_[static_cast<size_t>(i)];
    }
    db_Edge* edge(int i) const
    {
        if (static_cast<unsigned>(i) >= edges_.size()) boundsViolation();
        return edges_[static_cast<size_t>(i)];
    }

    db_Node* firstNode() const { return nodes_.empty() ? nullptr : nodes_.front(); }
    db_Node* nextNode(const db_Node* node) const
    {
        size_t next = static_cast<size_t>(checkNode(node, "db_Frag::nextNode")) + 1;
        return next < nodes_.size() ? nodes_[next] : nullptr;
    }
    db_Atom* firstAtom() const { return atomFrom(0); }
    db_Atom* nextAtom(const db_Atom* atom) const { return atomFrom(static_cast<size_t>(checkNode(atom, "db_Frag::nextAtom")) + 1); }
    db_Edge* firstEdge() const { return edges_.empty() ? nullptr : edges_.front(); }
    db_Edge* nextEdge(const db_Edge* edge) const
    {
        size_t next = static_cast<size_t>(checkEdge(edge, "db_Frag::nextEdge")) + 1;
        return next < edges_.size() ? edges_[next] : nullptr;
    }
    db_Bond* firstBond() const { return bondFrom(0); }
    db_Bond* nextBond(const db_Bond* bond) const { return bondFrom(static_cast<size_t>(checkEdge(bond, "db_Frag::nextBond")) + 1); }

    // Reserve room for n nodes (edges) in the fragment and its conformations.
    void allocNodes(int n);
    void allocEdges(int n);
    // Inserts a detached node (edge) at `index` (0 .. count; count appends). Every
    // conformation gets a point (0, 0, 0) for a new node.
    void addNode(db_Node* node, int index);
    void addEdge(db_Edge* edge, int index);
    // Detaches the node (edge) at `index` from the fragment without deleting it;
    // later ones shift down. A node's point leaves every conformation; its edges
    // stay linked to it (the caller removes them).
    db_Node* removeNode(int index);
    db_Edge* removeEdge(int index);

    // --- conformations -------------------------------------------------------
    // Inserts a conformation into the list after `after` (null: at the head). A
    // conformation of no fragment is adopted (one point per node); one of another
    // fragment, or one already in the list, is an assertion.
    void addGeom(db_Conf* conf, db_Conf* after);
    // Takes the conformation out of the list; it still belongs to the fragment.
    void removeGeom(db_Conf* conf);
    int confsSize() const { return confsInList_; }
    db_Conf* firstConf() const { return firstConf_; }
    db_Conf* lastConf() const { return lastConf_; }
    db_Conf* nextConf(const db_Conf* conf) const { return conf ? conf->next_ : nullptr; }
    db_Conf* prevConf(const db_Conf* conf) const { return conf ? conf->prev_ : nullptr; }
    // The 3D geometries (2D layouts) of the list, in list order.
    db_Geom* firstGeom() const;
    db_Geom* nextGeom(const db_Geom* geom) const;
    db_Flat* firstFlat() const;
    db_Flat* nextFlat(const db_Flat* flat) const;
    // Every conformation that belongs to the fragment, listed or not (no particular order).
    int ownedConfsSize() const { return static_cast<int>(owned_.size()); }
    db_Conf* ownedConf(int i) const
    {
        if (static_cast<unsigned>(i) >= owned_.size()) boundsViolation();
        return owned_[static_cast<size_t>(i)];
    }

    // The 3D geometry and the 2D layout the fragment designates as its own. The
    // first geometry (layout) made by du_caFragGeom (du_caFragFlat) becomes it when
    // there is none; deleting it clears the link.
    db_Geom* ownGeom() const { return ownGeom_; }
    db_Flat* ownFlat() const { return ownFlat_; }
    void setOwnGeom(db_Geom* geom);
    void setOwnFlat(db_Flat* flat);

    // --- object bits on every atom / bond / node / edge ----------------------
    void setAtomBits(db_UBit bit, bool value);
    void setBondBits(db_UBit bit, bool value);
    void setNodeBits(db_UBit bit, bool value);
    void setEdgeBits(db_UBit bit, bool value);
    bool anyAtomBitsTrue(db_UBit bit) const;
    bool anyAtomBitsFalse(db_UBit bit) const;

    // --- groups (zym/db/dbGroup.h) --------------------------------------------
    // The fragment's groups in group order (creation order); it owns them.
    int groupsSize() const { return static_cast<int>(groups_.size()); }
    db_Group* group(int i) const
    {
        if (static_cast<unsigned>(i) >= groups_.size()) boundsViolation();
        return groups_[static_cast<size_t>(i)];
    }

    // --- records built on the fragment ----------------------------------------
    // Records built on the fragment outside the data model (a force-field model, a
    // distance-geometry problem) watch it through a db_FragWatch (below), so that
    // a fragment deleted before them tells them first.
    int watchesSize() const { return static_cast<int>(watches_.size()); }

    // --- fields read and written directly -----------------------------------
    unsigned char valid = 0;          // integrity byte
    unsigned char energiesValid = 0;  // the energies of the geometries are valid
    double lowestEnergy = db_UNSET_ENERGY;  // J/mol
    double energyThreshold = 0.0;     // J/mol; 0.0 = unset

protected:
    // For kinds derived from the fragment (queries).
    explicit db_Frag(db_ObjKind kind) : db_Obj(kind) {}
    // Called when a conformation stops belonging to the fragment (it is being
    // deleted), after the own-geometry and own-layout links were cleared.
    virtual void confLeaving(db_Conf* conf) { (void)conf; }

private:
    void forgetVisProps(const db_Obj* obj);
    friend class db_Conf;
    friend class db_Compound;
    friend class db_Group;
    [[noreturn]] static void boundsViolation();
    int checkNode(const db_Node* node, const char* who) const
    {
        if (!node || node->frag() != this) foreignObject(who);
        return node->index();
    }
    int checkEdge(const db_Edge* edge, const char* who) const
    {
        if (!edge || edge->frag() != this) foreignObject(who);
        return edge->index();
    }
    [[noreturn]] static void foreignObject(const char* who);
    db_Atom* atomFrom(size_t i) const
    {
        for (size_t n = nodes_.size(); i < n; ++i)
            if (nodes_[i]->objKind() == db_kAtom) return static_cast<db_Atom*>(nodes_[i]);
        return nullptr;
    }
    db_Bond* bondFrom(size_t i) const
    {
        for (size_t n = edges_.size(); i < n; ++i)
            if (edges_[i]->objKind() == db_kBond) return static_cast<db_Bond*>(edges_[i]);
        return nullptr;
    }
    // Registry of the conformations (called by db_Conf).
    void registerConf(db_Conf* conf);
    void unregisterConf(db_Conf* conf);

    ku_str name_;
    db_Compound* compound_ = nullptr;
    int compoundPos_ = -1;
    std::vector<db_Node*> nodes_;
    std::vector<db_Edge*> edges_;
    std::vector<db_Conf*> owned_;
    db_Conf* firstConf_ = nullptr;
    db_Conf* lastConf_ = nullptr;
    int confsInList_ = 0;
    db_Geom* ownGeom_ = nullptr;
    db_Flat* ownFlat_ = nullptr;
    std::vector<db_Group*> groups_;
    friend class db_FragWatch;
    std::vector<db_FragWatch*> watches_;
    bool dying_ = false;
};

// A record's watch on the fragment it was built on. While the watch is started,
// the fragment knows it: deleting the fragment first stops the watch and calls its
// handler, while every node, edge and conformation of the fragment still exists,
// so that the record lets go of what it holds of the fragment then and reads
// nothing of it afterwards. The handler may stop (or destroy) other watches of
// the same fragment; it must not throw. A watch stops when it is destroyed.
class db_FragWatch {
public:
    typedef void (*Handler)(void* owner, db_Frag* frag);

    db_FragWatch() = default;
    ~db_FragWatch() { stop(); }
    db_FragWatch(const db_FragWatch&) = delete;
    db_FragWatch& operator=(const db_FragWatch&) = delete;

    // Watches frag (leaving the one watched before); handler(owner, frag) is called
    // if frag is deleted while watched. A null frag only stops the watch.
    void start(db_Frag* frag, Handler handler, void* owner);
    // Stops watching; nothing happens when no fragment is watched.
    void stop();
    // The fragment watched (null when none).
    db_Frag* frag() const { return frag_; }
    // True when the fragment watched last was deleted while watched.
    bool fragDeleted() const { return deleted_; }

private:
    friend class db_Frag;
    void fragDeleting(db_Frag* frag);

    db_Frag* frag_ = nullptr;
    Handler handler_ = nullptr;
    void* owner_ = nullptr;
    bool deleted_ = false;
};

// A compound: fragments in order; it owns them.
class db_Compound : public db_Obj {
public:
    db_Compound() : db_Obj(db_kCompound) {}
    // Deletes its fragments and leaves the header.
    ~db_Compound() override;
    // Asserts that the compound is not in the header.
    void kill_check() override;

    const ku_str& name() const { return name_; }
    void setName(const ku_str& name) { name_ = name; }
    db_Header* header() const { return header_; }

    // Appends a fragment (of no compound) and takes it over.
    void addFrag(db_Frag* frag);
    // Takes a fragment out of the compound without deleting it; the caller owns it.
    void removeFrag(db_Frag* frag);
    int fragsSize() const { return static_cast<int>(frags_.size()); }
    db_Frag* frag(int i) const
    {
        if (static_cast<unsigned>(i) >= frags_.size()) ku_errFail("bounds violation");
        return frags_[static_cast<size_t>(i)];
    }
    db_Frag* firstFrag() const { return frags_.empty() ? nullptr : frags_.front(); }
    db_Frag* nextFrag(const db_Frag* frag) const;

    unsigned char valid = 0;  // integrity byte

private:
    friend class db_Header;
    ku_str name_;
    std::vector<db_Frag*> frags_;
    db_Header* header_ = nullptr;
    int headerPos_ = -1;
};

// The process-wide header: the element list and the registered compounds.
class db_Header : public db_Obj {
public:
    db_Header();
    ~db_Header() override;

    // Elements 0 .. 118 in order of atomic number.
    int elemsSize() const { return db_ELEM_COUNT; }
    db_Elem* elem(int atomicNumber) const
    {
        return static_cast<unsigned>(atomicNumber) < static_cast<unsigned>(db_ELEM_COUNT) ? elems_[static_cast<size_t>(atomicNumber)].get()
                                                                                          : nullptr;
    }
    db_Elem* firstElem() const { return elems_.front().get(); }
    db_Elem* nextElem(const db_Elem* elem) const { return elem ? this->elem(elem->atomicNumber() + 1) : nullptr; }
    // The element whose symbol equals the text exactly; null when none does.
    db_Elem* findElem(const char* symbol) const;
    db_Elem* findElem(const ku_str& symbol) const { return findElem(symbol.c_str()); }

    // Appends a compound (of no header) and takes it over.
    void addCompound(db_Compound* compound);
    // Takes a compound out without deleting it.
    void removeCompound(db_Compound* compound);
    int compoundsSize() const { return static_cast<int>(compounds_.size()); }
    db_Compound* compound(int i) const
    {
        if (static_cast<unsigned>(i) >= compounds_.size()) ku_errFail("bounds violation");
        return compounds_[static_cast<size_t>(i)];
    }
    db_Compound* firstCompound() const { return compounds_.empty() ? nullptr : compounds_.front(); }
    db_Compound* nextCompound(const db_Compound* compound) const;

    // --- group-element dictionary (zym/db/dbGroup.h) ------------------------------
    // Inserts a group element (of no header) after `after`, or at the end when
    // `after` is null; the header takes it over.
    void addGElem(db_GElem* gelem, db_GElem* after);
    // Takes a group element out without deleting it; the caller owns it again.
    void removeGElem(db_GElem* gelem);
    int gelemsSize() const { return static_cast<int>(gelems_.size()); }
    db_GElem* gelem(int i) const
    {
        if (static_cast<unsigned>(i) >= gelems_.size()) ku_errFail("bounds violation");
        return gelems_[static_cast<size_t>(i)];
    }

private:
    std::vector<std::unique_ptr<db_Elem>> elems_;
    std::vector<db_Compound*> compounds_;
    std::vector<db_GElem*> gelems_;
};

// The process-wide header (built on first use, never destroyed).
db_Header* db_fDBHeader();

#endif
