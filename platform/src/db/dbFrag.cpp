/*
 * Keeps the ownership tree of the data model: the header holds compounds and the element table, a
 * compound holds fragments, and a fragment holds nodes, edges, groups and conformations. Members
 * point back to their owner, and many also store their position in its list, so adding and
 * removing must update both sides. A node's index is also the index of its point in the fragment's
 * conformations, so node changes are passed on to them. Destructors leave their own owner first,
 * then detach the members before deleting them, so that no member edits a list being torn down.
 */
#include "zym/db/dbFrag.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <string>

#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "dbAssert.h"

// --- db_Frag: lifetime -------------------------------------------------------------

void db_FragWatch::start(db_Frag* frag, Handler handler, void* owner)
{
    // Leaving the earlier fragment first keeps a watch on one fragment's list at a time. Starting
    // with a null fragment leaves the watch idle, with the deleted mark cleared.
    stop();
    deleted_ = false;
    if (!frag) return;
    frag_ = frag;
    handler_ = handler;
    owner_ = owner;
    frag->watches_.push_back(this);
}

void db_FragWatch::stop()
{
    // After the fragment has announced its deletion frag_ is null, so a later stop does nothing
    // and does not touch the dead fragment.
    if (!frag_) return;
    std::vector<db_FragWatch*>& watches = frag_->watches_;
    for (size_t i = 0; i < watches.size(); ++i) {
        if (watches[i] == this) {
            watches.erase(watches.begin() + static_cast<std::ptrdiff_t>(i));
            break;
        }
    }
    frag_ = nullptr;
}

void db_FragWatch::fragDeleting(db_Frag* frag)
{
    // The watch is detached and marked before the handler runs, so the handler may stop or restart
    // it. The fragment it receives is still whole at that point.
    frag_ = nullptr;
    deleted_ = true;
    if (handler_) handler_(owner_, frag);
}

db_Frag::~db_Frag()
{
    // Records built on the fragment hear of it first, while it is still whole;
    // one of them may take others with it, so each is taken off the list before
    // it is told.
    while (!watches_.empty()) {
        db_FragWatch* w = watches_.back();
        watches_.pop_back();
        w->fragDeleting(this);
    }
    // The compound must let go while this fragment's stored position is still valid, since
    // removeFrag erases by that position.
    if (compound_) compound_->removeFrag(this);
    // Groups first, while their members still live: each removes its memberships.
    std::vector<db_Group*> groups;
    // The list is swapped out so that nothing a group does while it is deleted can change the list
    // being walked.
    groups.swap(groups_);
    for (db_Group* g : groups) {
        g->frag_ = nullptr;
        delete g;
    }
    // Everything owned goes at once: mark the fragment as dying so that the
    // members do not detach themselves one by one.
    dying_ = true;
    // The registry covers conformations that were never put in the linked list or were taken out
    // of it, so they are deleted here too.
    std::vector<db_Conf*> confs;
    confs.swap(owned_);
    for (db_Conf* c : confs) delete c;
    firstConf_ = lastConf_ = nullptr;
    confsInList_ = 0;
    ownGeom_ = nullptr;
    ownFlat_ = nullptr;
    // Edges go before nodes. Their end pointers are cleared before the delete, and each node's
    // edge list, which by then may name deleted edges, is emptied before the node itself goes.
    for (db_Edge* e : edges_) {
        e->frag_ = nullptr;
        e->node1_ = e->node2_ = nullptr;
        delete e;
    }
    edges_.clear();
    for (db_Node* n : nodes_) {
        n->frag_ = nullptr;
        n->edges_.clear();
        delete n;
    }
    nodes_.clear();
}

void db_Frag::kill_check()
{
    // Deleting through the destructor leaves the compound by itself; this check instead insists
    // that the fragment was taken out beforehand.
    if (compound_) ku_err::ku_assertFail("db_Frag::kill_check: fragment still in a compound\n");
}

void db_Frag::boundsViolation() { ku_errFail("bounds violation"); }

void db_Frag::foreignObject(const char* who)
{
    db_assertText(who, ": null object, or one of another fragment\n");
}

// --- nodes and edges -----------------------------------------------------------------

void db_Frag::allocNodes(int n)
{
    if (n <= 0) return;
    nodes_.reserve(static_cast<size_t>(n));
    // Each conformation needs a point per node, so room is made there as well; adding up to n
    // nodes then needs no further growth of these arrays.
    for (db_Conf* c : owned_) {
        c->reservePoints(n);
        c->points_.reserve(static_cast<size_t>(n));
    }
}

void db_Frag::allocEdges(int n)
{
    if (n > 0) edges_.reserve(static_cast<size_t>(n));
}

void db_Frag::addNode(db_Node* node, int index)
{
    if (!node) ku_err::ku_assertFail("db_Frag::addNode: Null node passed\n");
    if (node->frag_) ku_err::ku_assertFail("db_Frag::addNode: node already in a fragment\n");
    if (index < 0 || index > nodesSize()) ku_err::ku_assertFail("db_Frag::addNode: index out of range\n");
    node->frag_ = this;
    // Inserting at 1 among three nodes turns the old indices 1 and 2 into 2 and 3. An index equal
    // to the node count appends.
    node->index_ = index;
    nodes_.insert(nodes_.begin() + index, node);
    for (size_t i = static_cast<size_t>(index) + 1; i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i);
    // Conformations outside the linked list get the point too; otherwise their points would no
    // longer line up with the node indices.
    for (db_Conf* c : owned_) c->insertPoint(index);
}

void db_Frag::addEdge(db_Edge* edge, int index)
{
    if (!edge) ku_err::ku_assertFail("db_Frag::addEdge: Null edge passed\n");
    if (edge->frag_) ku_err::ku_assertFail("db_Frag::addEdge: edge already in a fragment\n");
    if (index < 0 || index > edgesSize()) ku_err::ku_assertFail("db_Frag::addEdge: index out of range\n");
    edge->frag_ = this;
    edge->index_ = index;
    edges_.insert(edges_.begin() + index, edge);
    // Only the edges behind the new one moved. Conformations store nothing by edge index, so they
    // need no update here.
    for (size_t i = static_cast<size_t>(index) + 1; i < edges_.size(); ++i) edges_[i]->index_ = static_cast<int>(i);
}

// Display properties of a node or edge leaving the fragment go from every
// instance of every conformation, and its chemical properties from every conformation.
void db_Frag::forgetVisProps(const db_Obj* obj)
{
    // The walk goes over the registry and not the linked list, so that unlisted conformations do
    // not keep properties of an object that has left.
    for (db_Conf* c : owned_) {
        if (!c->chemProps().empty()) c->forgetChemProps(obj);
        for (db_ConfInst* inst = c->firstConfInst(); inst; inst = c->nextConfInst(inst)) inst->forgetVisProps(obj);
    }
}

db_Node* db_Frag::removeNode(int index)
{
    if (index < 0 || index >= nodesSize()) ku_err::ku_assertFail("db_Frag::removeNode: index out of range\n");
    db_Node* node = nodes_[static_cast<size_t>(index)];
    // A node out of the fragment is in none of its groups.
    if (node->groupMembsSize() > 0) db_dropNodeGroupMembs(node);
    // Memberships and properties are dropped while the node still has its fragment and index.
    forgetVisProps(node);
    nodes_.erase(nodes_.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < nodes_.size(); ++i) nodes_[i]->index_ = static_cast<int>(i);
    // The same index is erased from every conformation, which keeps point i belonging to node i
    // after the shift.
    for (db_Conf* c : owned_) c->erasePoint(index);
    node->frag_ = nullptr;
    node->index_ = -1;
    // The node is handed back undeleted, in no fragment and with index -1, so the caller owns it
    // and may add it again.
    return node;
}

db_Edge* db_Frag::removeEdge(int index)
{
    if (index < 0 || index >= edgesSize()) ku_err::ku_assertFail("db_Frag::removeEdge: index out of range\n");
    db_Edge* edge = edges_[static_cast<size_t>(index)];
    // Same order as for a node: groups and properties first, then the list and the renumbering.
    // The caller receives the edge.
    if (edge->groupMembsSize() > 0) db_dropEdgeGroupMembs(edge);
    forgetVisProps(edge);
    edges_.erase(edges_.begin() + index);
    for (size_t i = static_cast<size_t>(index); i < edges_.size(); ++i) edges_[i]->index_ = static_cast<int>(i);
    edge->frag_ = nullptr;
    edge->index_ = -1;
    return edge;
}

// --- conformations ---------------------------------------------------------------------

void db_Frag::registerConf(db_Conf* conf)
{
    // The stored position lets unregisterConf find the entry without a search.
    conf->registryPos_ = static_cast<int>(owned_.size());
    owned_.push_back(conf);
}

void db_Frag::unregisterConf(db_Conf* conf)
{
    // The last entry fills the gap: removing B from A, B, C, D gives A, D, C, with D now at 1.
    // Registry order therefore carries no meaning; the linked list keeps the order that callers
    // see.
    size_t pos = static_cast<size_t>(conf->registryPos_);
    db_Conf* last = owned_.back();
    owned_[pos] = last;
    last->registryPos_ = static_cast<int>(pos);
    owned_.pop_back();
    // This must follow the update of the last entry, which is the same conformation when the final
    // one is removed.
    conf->registryPos_ = -1;
    if (ownGeom_ == conf) ownGeom_ = nullptr;
    if (ownFlat_ == conf) ownFlat_ = nullptr;
    confLeaving(conf);
}

void db_Frag::addGeom(db_Conf* conf, db_Conf* after)
{
    if (!conf) ku_err::ku_assertFail("db_Frag::addGeom: Null conformation passed\n");
    if (conf->frag_ && conf->frag_ != this) ku_err::ku_assertFail("db_Frag::addGeom: conformation of another fragment\n");
    if (conf->inList_) ku_err::ku_assertFail("db_Frag::addGeom: conformation already in the list\n");
    if (after && (after->frag_ != this || !after->inList_))
        ku_err::ku_assertFail("db_Frag::addGeom: predecessor is not in the fragment's list\n");
    // A conformation without a fragment is adopted first, which registers it and creates its
    // points. One that already belongs here, such as one removed from the list earlier, is only
    // linked again.
    if (!conf->frag_) conf->adoptBy(this);
    // A null predecessor means the front of the list, not the end.
    db_Conf* next = after ? after->next_ : firstConf_;
    conf->prev_ = after;
    conf->next_ = next;
    if (after)
        after->next_ = conf;
    else
        firstConf_ = conf;
    if (next)
        next->prev_ = conf;
    else
        lastConf_ = conf;
    conf->inList_ = true;
    ++confsInList_;
}

void db_Frag::removeGeom(db_Conf* conf)
{
    if (!conf) ku_err::ku_assertFail("db_Frag::removeGeom: Null conformation passed\n");
    if (conf->frag_ != this || !conf->inList_) ku_err::ku_assertFail("db_Frag::removeGeom: conformation is not in the fragment's list\n");
    if (conf->prev_)
        conf->prev_->next_ = conf->next_;
    else
        firstConf_ = conf->next_;
    if (conf->next_)
        conf->next_->prev_ = conf->prev_;
    else
        lastConf_ = conf->prev_;
    // Only the links are cut. The conformation stays registered, so it still follows node changes
    // and is deleted with the fragment.
    conf->prev_ = conf->next_ = nullptr;
    conf->inList_ = false;
    --confsInList_;
}

db_Geom* db_Frag::firstGeom() const
{
    // Geometries and flat layouts share one list, so each kind's iteration skips the other. In the
    // order flat, geometry, flat, the first geometry is the second entry.
    for (db_Conf* c = firstConf_; c; c = c->next_)
        if (c->objKind() == db_kGeom) return static_cast<db_Geom*>(c);
    return nullptr;
}

db_Geom* db_Frag::nextGeom(const db_Geom* geom) const
{
    // The walk follows the links of the given geometry, so it has to be in this list; one taken
    // out of it is an assertion, not an end of iteration.
    if (!geom || geom->frag_ != this || !geom->inList_) foreignObject("db_Frag::nextGeom");
    for (db_Conf* c = geom->next_; c; c = c->next_)
        if (c->objKind() == db_kGeom) return static_cast<db_Geom*>(c);
    return nullptr;
}

db_Flat* db_Frag::firstFlat() const
{
    for (db_Conf* c = firstConf_; c; c = c->next_)
        if (c->objKind() == db_kFlat) return static_cast<db_Flat*>(c);
    return nullptr;
}

db_Flat* db_Frag::nextFlat(const db_Flat* flat) const
{
    if (!flat || flat->frag_ != this || !flat->inList_) foreignObject("db_Frag::nextFlat");
    for (db_Conf* c = flat->next_; c; c = c->next_)
        if (c->objKind() == db_kFlat) return static_cast<db_Flat*>(c);
    return nullptr;
}

void db_Frag::setOwnGeom(db_Geom* geom)
{
    // The geometry must belong to this fragment but need not be in the list. Null clears the
    // choice, and so does unregisterConf when that geometry is deleted.
    if (geom && geom->frag() != this) ku_err::ku_assertFail("db_Frag::setOwnGeom: geometry of another fragment\n");
    ownGeom_ = geom;
}

void db_Frag::setOwnFlat(db_Flat* flat)
{
    if (flat && flat->frag() != this) ku_err::ku_assertFail("db_Frag::setOwnFlat: layout of another fragment\n");
    ownFlat_ = flat;
}

// --- object bits ---------------------------------------------------------------------------

void db_Frag::setAtomBits(db_UBit bit, bool value)
{
    // Nodes of other kinds keep their bit; setNodeBits is the variant that touches them as well.
    for (db_Node* n : nodes_)
        if (n->objKind() == db_kAtom) n->setBit(bit, value);
}

void db_Frag::setBondBits(db_UBit bit, bool value)
{
    for (db_Edge* e : edges_)
        if (e->objKind() == db_kBond) e->setBit(bit, value);
}

void db_Frag::setNodeBits(db_UBit bit, bool value)
{
    for (db_Node* n : nodes_) n->setBit(bit, value);
}

void db_Frag::setEdgeBits(db_UBit bit, bool value)
{
    for (db_Edge* e : edges_) e->setBit(bit, value);
}

bool db_Frag::anyAtomBitsTrue(db_UBit bit) const
{
    // Stops at the first match. With no atoms both this and anyAtomBitsFalse answer false, so one
    // is not the negation of the other.
    for (db_Node* n : nodes_)
        if (n->objKind() == db_kAtom && n->isBitSet(bit)) return true;
    return false;
}

bool db_Frag::anyAtomBitsFalse(db_UBit bit) const
{
    for (db_Node* n : nodes_)
        if (n->objKind() == db_kAtom && !n->isBitSet(bit)) return true;
    return false;
}

// --- db_Compound ---------------------------------------------------------------------------

db_Compound::~db_Compound()
{
    if (header_) header_->removeCompound(this);
    std::vector<db_Frag*> frags;
    // Each fragment's compound_ is cleared before the delete, so its destructor does not call back
    // into removeFrag during the walk.
    frags.swap(frags_);
    for (db_Frag* f : frags) {
        f->compound_ = nullptr;
        delete f;
    }
}

void db_Compound::kill_check()
{
    if (header_) ku_err::ku_assertFail("db_Compound::kill_check: compound still in the header\n");
}

void db_Compound::addFrag(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("db_Compound::addFrag: Null frag passed\n");
    if (frag->compound_) ku_err::ku_assertFail("db_Compound::addFrag: fragment already in a compound\n");
    frag->compound_ = this;
    // The stored position is what removeFrag and nextFrag rely on, so any change of the list order
    // has to renumber.
    frag->compoundPos_ = static_cast<int>(frags_.size());
    frags_.push_back(frag);
}

void db_Compound::removeFrag(db_Frag* frag)
{
    if (!frag || frag->compound_ != this) ku_err::ku_assertFail("db_Compound::removeFrag: fragment is not in the compound\n");
    size_t pos = static_cast<size_t>(frag->compoundPos_);
    // Erasing keeps the order, unlike the swap used for the conformation registry, because
    // nextFrag exposes it. Removing position 1 of four moves positions 2 and 3 to 1 and 2.
    frags_.erase(frags_.begin() + static_cast<long>(pos));
    for (size_t i = pos; i < frags_.size(); ++i) frags_[i]->compoundPos_ = static_cast<int>(i);
    frag->compound_ = nullptr;
    frag->compoundPos_ = -1;
}

db_Frag* db_Compound::nextFrag(const db_Frag* frag) const
{
    if (!frag || frag->compound_ != this) ku_err::ku_assertFail("db_Compound::nextFrag: fragment is not in the compound\n");
    // The stored position gives the successor without a search. Removing the current fragment
    // invalidates it for this call, so a loop that removes must fetch the next one first.
    size_t next = static_cast<size_t>(frag->compoundPos_) + 1;
    return next < frags_.size() ? frags_[next] : nullptr;
}

// --- db_Header -------------------------------------------------------------------------------

db_Header::db_Header() : db_Obj(db_kHeader)
{
    const db_ElemData* table = db_elemTable();
    elems_.reserve(db_ELEM_COUNT);
    // Elements are created in table order, so the element made from table entry z sits at index z.
    for (int z = 0; z < db_ELEM_COUNT; ++z) elems_.emplace_back(new db_Elem(z, table[z]));
}

db_Header::~db_Header()
{
    std::vector<db_Compound*> compounds;
    compounds.swap(compounds_);
    for (db_Compound* c : compounds) {
        // With header_ cleared, the compound's destructor skips removeCompound and the local list
        // stays intact.
        c->header_ = nullptr;
        delete c;
    }
    // Group elements still used by a group of some fragment outside the header
    // stay alive (they are leaked rather than left dangling).
    std::vector<db_GElem*> gelems;
    gelems.swap(gelems_);
    for (db_GElem* g : gelems) {
        g->header_ = nullptr;
        g->headerPos_ = -1;
        if (g->groupsUsing() == 0) delete g;
    }
}

db_Elem* db_Header::findElem(const char* symbol) const
{
    if (!symbol) return nullptr;
    // The comparison is exact and case-sensitive, and the first match wins. An unknown symbol
    // gives null, the same answer as a null symbol.
    for (const auto& e : elems_)
        if (std::strcmp(e->symbol().c_str(), symbol) == 0) return e.get();
    return nullptr;
}

void db_Header::addCompound(db_Compound* compound)
{
    if (!compound) ku_err::ku_assertFail("db_Header::addCompound: Null compound passed\n");
    if (compound->header_) ku_err::ku_assertFail("db_Header::addCompound: compound already in a header\n");
    compound->header_ = this;
    compound->headerPos_ = static_cast<int>(compounds_.size());
    compounds_.push_back(compound);
}

void db_Header::removeCompound(db_Compound* compound)
{
    if (!compound || compound->header_ != this) ku_err::ku_assertFail("db_Header::removeCompound: compound is not in the header\n");
    size_t pos = static_cast<size_t>(compound->headerPos_);
    compounds_.erase(compounds_.begin() + static_cast<long>(pos));
    // The compounds behind the gap move down by one, and nextCompound needs their positions to
    // match the list.
    for (size_t i = pos; i < compounds_.size(); ++i) compounds_[i]->headerPos_ = static_cast<int>(i);
    compound->header_ = nullptr;
    compound->headerPos_ = -1;
}

db_Compound* db_Header::nextCompound(const db_Compound* compound) const
{
    if (!compound || compound->header_ != this) ku_err::ku_assertFail("db_Header::nextCompound: compound is not in the header\n");
    size_t next = static_cast<size_t>(compound->headerPos_) + 1;
    return next < compounds_.size() ? compounds_[next] : nullptr;
}

db_Header* db_fDBHeader()
{
    // Built on first use and never destroyed, so it serves static initialisers
    // and code running at process exit alike.
    static db_Header* header = new db_Header;
    return header;
}

// --- creation ---------------------------------------------------------------------------------

db_Frag* db_cFrag() { return new (std::nothrow) db_Frag; }
// New objects start outside any container and belong to the caller until they are added to one. If
// the memory for the object cannot be had, the result is null.
db_Atom* db_cAtom() { return new (std::nothrow) db_Atom; }
db_Bond* db_cBond() { return new (std::nothrow) db_Bond; }
db_Compound* db_cCompound() { return new (std::nothrow) db_Compound; }
