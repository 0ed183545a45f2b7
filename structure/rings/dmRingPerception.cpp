// Ring perception: smallest rings by breadth-first searches over the ring bonds.
#include "dmRingPerception.h"

#include <climits>
#include <cstdint>
#include <vector>

#include "dmAromatic.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Finds small rings in a chosen part of a fragment and returns them as a ring set, or null when
// there is none. The part's bond, node and piece counts give the number of rings to look for, and
// up to three search stages run until that number is reached. The searches walk only bonds whose
// in-ring flag is set, so the flags must be marked beforehand. The flags also serve as working
// state: bonds are hidden by clearing them, and the saved values are put back before the result is
// returned.
const ku_msg& ringMessages()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// Connected pieces among the nodes for which takesPart(index) holds, joined by the
// bonds whose two ends take part (union-find with path halving).
template <class TakesPart>
int countPieces(const db_Frag* frag, TakesPart takesPart)
{
    const int n = frag->nodesSize();
    std::vector<int> root(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) root[static_cast<size_t>(i)] = i;
    auto find = [&root](int x) {
        while (root[static_cast<size_t>(x)] != x) {
            root[static_cast<size_t>(x)] = root[static_cast<size_t>(root[static_cast<size_t>(x)])];
            x = root[static_cast<size_t>(x)];
        }
        return x;
    };
    // Each node that takes part starts as its own piece, and each bond that joins two different
    // trees removes one. Four nodes with bonds 0-1 and 1-2 give 4 - 2 = 2 pieces.
    int pieces = 0;
    for (int i = 0; i < n; ++i)
        if (takesPart(i)) ++pieces;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        const db_Node* n1 = b->node1();
        const db_Node* n2 = b->node2();
        if (!n1 || !n2 || !takesPart(n1->index()) || !takesPart(n2->index())) continue;
        int r1 = find(n1->index());
        int r2 = find(n2->index());
        // Both ends already hang together, so this bond closes a cycle and leaves the count alone.
        if (r1 == r2) continue;
        root[static_cast<size_t>(r1)] = r2;
        --pieces;
    }
    return pieces;
}

// The working state of one perception call.
class Perceiver {
public:
    Perceiver(db_Frag* frag, dm_Cycle* cycle, const std::vector<char>& takesPart, int expected)
        : frag_(frag), cycle_(cycle), expected_(expected)
    {
        const size_t n = static_cast<size_t>(frag->nodesSize());
        const size_t e = static_cast<size_t>(frag->edgesSize());
        mark_.assign(n, 0);
        for (size_t i = 0; i < n; ++i)
            if (!takesPart[i]) mark_[i] = INT_MAX;  // excluded: visited in every search
        parent_.assign(n, nullptr);
        parentBond_.assign(n, nullptr);
        distA_.assign(n, 0);
        distB_.assign(n, 0);
        stampA_.assign(n, 0);
        stampB_.assign(n, 0);
        use_.assign(e, 0);
        edgeMark_.assign(e, 0);
    }

    bool complete() const { return dm_sCycleRing(cycle_) >= expected_; }

    void run()
    {
        // Stage 1 stops once every ring bond is covered, which can be too few rings. A cube has 12
        // bonds and 8 atoms, so 5 rings are sought, yet top, bottom and two opposite sides already
        // cover all 12 bonds with 4 rings. The later stages look for the rest.
        stage1();
        if (!complete()) stage2();
        if (!complete()) stage3();
    }

private:
    static size_t idx(const db_Node* node) { return static_cast<size_t>(node->index()); }
    // A node counts as visited when its mark has reached the current counter, so raising the
    // counter forgets all earlier visits without touching the array. Excluded nodes hold INT_MAX
    // and therefore look visited in each search.
    bool visited(const db_Node* node) const { return mark_[idx(node)] >= counter_; }
    void visit(const db_Node* node) { mark_[idx(node)] = counter_; }
    void newSearch()
    {
        // The counter must stay below INT_MAX, since a visit would otherwise write the exclusion
        // value and bar the node for good.
        if (counter_ == INT_MAX - 1) {
            // Not reached in practice; restart the marks without losing exclusions.
            for (int& m : mark_)
                if (m != INT_MAX) m = 0;
            counter_ = 0;
        }
        ++counter_;
    }

    // --- stage 1 --------------------------------------------------------------------

    void stage1()
    {
        for (db_Bond* bond = frag_->firstBond(); bond; bond = frag_->nextBond(bond)) {
            // A bond already covered by a ring of this stage is skipped. Each ring found here thus
            // contains a bond that no earlier ring has, which is why addRing needs no duplicate
            // test in this stage.
            if (!bond->inRing() || use_[idx2(bond)] != 0) continue;
            db_Atom* a = bond->atom1();
            db_Atom* b = bond->atom2();
            if (!a || !b) continue;
            const unsigned char flag = bond->inRing();
            // With the bond hidden, the search has to go round the other way. In a six-membered
            // ring it finds a path of 6 atoms and 5 bonds, and the hidden bond closes it.
            bond->setInRing(0);
            if (shortestPath(a, b)) {
                buildPath(a, b);
                for (db_Bond* pb : pathBonds_) ++use_[idx2(pb)];
                ++use_[idx2(bond)];
                addRing();
            }
            // Put back before the early return as well, so that no bond stays hidden from the
            // later stages.
            bond->setInRing(flag);
            if (complete()) return;
        }
    }

    static size_t idx2(const db_Edge* edge) { return static_cast<size_t>(edge->index()); }

    // Breadth-first search from a over the ring bonds until b is met; b is tested
    // before the visited mark. The parents then lead from b back to a.
    bool shortestPath(db_Atom* a, db_Atom* b)
    {
        newSearch();
        queue_.clear();
        queue_.push_back(a);
        visit(a);
        parent_[idx(a)] = nullptr;
        for (size_t q = 0; q < queue_.size(); ++q) {
            db_Atom* u = queue_[q];
            for (db_Bond* bond = u->firstBond(); bond; bond = u->nextBond(bond)) {
                if (!bond->inRing()) continue;
                db_Atom* w = db_oOtherAtomBond(bond, u);
                if (!w) continue;
                // The queue runs in order of distance from a, so the first bond that meets b ends
                // a shortest path.
                if (w == b) {
                    parent_[idx(b)] = u;
                    parentBond_[idx(b)] = bond;
                    return true;
                }
                if (!visited(w)) {
                    visit(w);
                    parent_[idx(w)] = u;
                    parentBond_[idx(w)] = bond;
                    queue_.push_back(w);
                }
            }
        }
        return false;
    }

    // --- stage 2 --------------------------------------------------------------------

    void stage2()
    {
        // Depth-first walk over all bonds, each bond once, from the first atom and
        // then from every taking-part atom not yet reached; a bond that meets a
        // visited atom or an excluded node closes a ring.
        newSearch();
        const int walk = counter_;
        closures_.clear();
        for (db_Atom* start = frag_->firstAtom(); start; start = frag_->nextAtom(start)) {
            if (visited(start)) continue;
            visit(start);
            frames_.clear();
            frames_.push_back(Frame{start, start->firstBond()});
            while (!frames_.empty()) {
                Frame& f = frames_.back();
                db_Bond* bond = f.bond;
                if (!bond) {
                    frames_.pop_back();
                    continue;
                }
                db_Atom* u = f.atom;
                // The frame moves on to its next bond before a new frame is pushed, since the push
                // may relocate the vector and leave f dangling.
                f.bond = u->nextBond(bond);
                if (edgeMark_[idx2(bond)] == walk) continue;
                edgeMark_[idx2(bond)] = walk;
                db_Atom* v = db_oOtherAtomBond(bond, u);
                if (!v) continue;
                if (visited(v)) {
                    closures_.push_back(bond);
                } else {
                    visit(v);
                    frames_.push_back(Frame{v, v->firstBond()});  // f is not used after this
                }
            }
        }
        for (db_Bond* bond : closures_) {
            // Closures can include bonds that lead to excluded nodes. Their flag was cleared for
            // this call, so they drop out here.
            if (!bond->inRing()) continue;
            if (ringSearch(bond)) return;
        }
    }

    // --- stage 3 --------------------------------------------------------------------

    void stage3()
    {
        // Bonds tried in stage 2 are searched again; rings already held are turned away by
        // isDuplicate.
        for (db_Bond* bond = frag_->firstBond(); bond; bond = frag_->nextBond(bond)) {
            if (!bond->inRing()) continue;
            if (ringSearch(bond)) return;
        }
    }

    // --- the ring search of stages 2 and 3 ----------------------------------------------

    // Breadth-first distances from `from` over the ring bonds; `stop` gets its
    // distance but is not expanded. Atoms with stamp[i] == s are reached.
    void distances(db_Atom* from, db_Atom* stop, std::vector<int>& dist, std::vector<int>& stamp, int s)
    {
        queue_.clear();
        queue_.push_back(from);
        dist[idx(from)] = 0;
        stamp[idx(from)] = s;
        for (size_t q = 0; q < queue_.size(); ++q) {
            db_Atom* u = queue_[q];
            // Paths do not run on through the far end, so an atom that can be reached only beyond
            // it stays unstamped and is left out of the ring search.
            if (u == stop) continue;
            const int du = dist[idx(u)];
            for (db_Bond* bond = u->firstBond(); bond; bond = u->nextBond(bond)) {
                if (!bond->inRing()) continue;
                db_Atom* w = db_oOtherAtomBond(bond, u);
                // Exclusion is tested by its mark value and not by visited(), because no new
                // search has been started here and the marks still belong to the previous one.
                if (!w || mark_[idx(w)] == INT_MAX || stamp[idx(w)] == s) continue;
                stamp[idx(w)] = s;
                dist[idx(w)] = du + 1;
                queue_.push_back(w);
            }
        }
    }

    // Adds the rings through the bond that the search finds (without duplicates).
    // True when the count is complete.
    bool ringSearch(db_Bond* bond)
    {
        db_Atom* a = bond->atom1();
        db_Atom* b = bond->atom2();
        if (!a || !b) return false;
        const unsigned char flag = bond->inRing();
        bond->setInRing(0);
        // Raised before use, so the zeros the stamp arrays start with never pass for reached. One
        // value serves both directions because each has its own array.
        ++distStamp_;
        const int s = distStamp_;
        // Both passes need the bond hidden; otherwise a and b would be one step apart and the
        // distances would say nothing about the way round.
        distances(a, b, distA_, stampA_, s);
        distances(b, a, distB_, stampB_, s);

        bool done = false;
        newSearch();
        queue_.clear();
        queue_.push_back(a);
        visit(a);
        parent_[idx(a)] = nullptr;
        for (size_t q = 0; q < queue_.size() && !done; ++q) {
            db_Atom* u = queue_[q];
            const int ua = distA_[idx(u)];
            const int ub = distB_[idx(u)];
            for (db_Bond* e = u->firstBond(); e; e = u->nextBond(e)) {
                if (!e->inRing()) continue;
                db_Atom* v = db_oOtherAtomBond(e, u);
                if (!v) continue;
                // Tested before the visited mark, so b can be met again from other neighbours and
                // each meeting offers another candidate ring. An atom keeps its first parent, so
                // not every path between a and b is tried.
                if (v == b) {
                    parent_[idx(b)] = u;
                    parentBond_[idx(b)] = e;
                    buildPath(a, b);
                    if (!isDuplicate()) addRing();
                    if (complete()) {
                        done = true;
                        break;
                    }
                }
                const size_t vi = idx(v);
                if (stampB_[vi] != s || stampA_[vi] != s) continue;  // cannot lead to b
                // A step may not come closer to a nor move away from b. With distances (2 from a,
                // 3 from b), a step to (3, 2) is taken and one back to (1, 4) is refused. Equal
                // distances are allowed, which lets the path cross sideways.
                if (distA_[vi] >= ua && distB_[vi] <= ub && !visited(v)) {
                    visit(v);
                    parent_[vi] = u;
                    parentBond_[vi] = e;
                    if (v != b) queue_.push_back(v);
                }
            }
        }
        bond->setInRing(flag);
        return done;
    }

    // --- rings -------------------------------------------------------------------------

    // The path b, parent(b), ..., a in canonical ring order into ringAtoms_, and the
    // bonds along it (not the closing bond) into pathBonds_.
    void buildPath(db_Atom* a, db_Atom* b)
    {
        path_.clear();
        pathBonds_.clear();
        for (db_Atom* x = b; x; x = parent_[idx(x)]) {
            path_.push_back(x);
            if (x == a) break;
            pathBonds_.push_back(parentBond_[idx(x)]);
        }
        const size_t n = path_.size();
        // A second ring bond between the same two atoms gives a path of only two atoms, which is
        // rejected here.
        if (n < 3) ku_err::ku_assertFail("dm: bad dbRingSize!");
        // The ring starts at its lowest index and runs towards the lower of that atom's two
        // neighbours. The path 4, 7, 2, 9, 5 starts at 2 and goes backwards because 7 < 9, giving
        // 2, 7, 4, 5, 9. The same ring found from another bond gives the same sequence, on which
        // isDuplicate relies.
        size_t k = 0;
        for (size_t i = 1; i < n; ++i)
            if (path_[i]->index() < path_[k]->index()) k = i;
        const db_Atom* before = path_[k == 0 ? n - 1 : k - 1];
        const db_Atom* after = path_[k + 1 == n ? 0 : k + 1];
        const bool backwards = before->index() < after->index();
        ringAtoms_.clear();
        for (size_t i = 0, p = k; i < n; ++i) {
            ringAtoms_.push_back(path_[p]);
            if (backwards)
                p = p == 0 ? n - 1 : p - 1;
            else
                p = p + 1 == n ? 0 : p + 1;
        }
    }

    static std::uint64_t sequenceKey(const std::vector<db_Atom*>& atoms)
    {
        std::uint64_t h = 1469598103934665603ull;
        for (const db_Atom* atom : atoms) {
            h ^= static_cast<std::uint64_t>(atom->index());
            h *= 1099511628211ull;
        }
        return h;
    }

    // A ring held already with the same node indexes position by position.
    bool isDuplicate() const
    {
        const std::uint64_t key = sequenceKey(ringAtoms_);
        const size_t n = ringAtoms_.size();
        for (const Held& held : held_) {
            // Key and size only sort out most candidates cheaply. Different rings can share a key,
            // so the stored indexes decide.
            if (held.key != key || held.size != n) continue;
            bool same = true;
            for (size_t i = 0; i < n && same; ++i) same = heldIndexes_[held.offset + i] == ringAtoms_[i]->index();
            if (same) return true;
        }
        return false;
    }

    // Adds the ring in ringAtoms_ to the ring set.
    void addRing()
    {
        dm_Ring* ring = dm_cRing();
        // The current count serves as the next index, so the lists are filled from 0 upwards
        // without gaps.
        dm_aiCycleRing(cycle_, dm_sCycleRing(cycle_), ring);
        for (db_Atom* atom : ringAtoms_) {
            // An atom has one record however many rings it lies in. Two six-membered rings sharing
            // a bond need 10 records, and the two shared atoms each list both rings.
            dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(cycle_, atom);
            if (!cycAtom) {
                cycAtom = dm_cCycAtom();
                dm_aiCycleCycAtom(cycle_, dm_sCycleCycAtom(cycle_), cycAtom);
                dm_a2CycleAtomCycAtom(cycle_, atom, cycAtom, nullptr);
                dm_aCycAtomDBAtom(cycAtom, atom);
            }
            dm_aiRingCycAtom(ring, dm_sRingCycAtom(ring), cycAtom);
            dm_aiCycAtomRing(cycAtom, dm_sCycAtomRing(cycAtom), ring);
        }
        // The offset is the length before this ring's indexes are appended, so the entry must be
        // made first. After one six-membered ring the next offset is 6.
        held_.push_back(Held{sequenceKey(ringAtoms_), heldIndexes_.size(), ringAtoms_.size()});
        for (const db_Atom* atom : ringAtoms_) heldIndexes_.push_back(atom->index());
    }

    struct Frame {
        db_Atom* atom;
        db_Bond* bond;
    };
    struct Held {
        std::uint64_t key;
        size_t offset;
        size_t size;
    };

    db_Frag* frag_;
    dm_Cycle* cycle_;
    int expected_;
    int counter_ = 0;
    int distStamp_ = 0;
    std::vector<int> mark_;
    // Parents are not cleared between searches; they hold good only for atoms reached by the
    // latest one, so buildPath must run before another search starts.
    std::vector<db_Atom*> parent_;
    std::vector<db_Bond*> parentBond_;
    std::vector<int> distA_, distB_, stampA_, stampB_;
    // Counts the stage 1 rings through each bond, by edge index; only zero or non-zero is tested.
    std::vector<int> use_;
    std::vector<int> edgeMark_;
    std::vector<db_Atom*> queue_;
    std::vector<db_Atom*> path_;
    std::vector<db_Bond*> pathBonds_;
    std::vector<db_Atom*> ringAtoms_;
    std::vector<db_Bond*> closures_;
    std::vector<Frame> frames_;
    std::vector<Held> held_;
    std::vector<int> heldIndexes_;
};

// The saved in-ring flags, indexed by edge index (-1 for edges that are not bonds).
void restoreFlags(db_Frag* frag, const std::vector<int>& saved)
{
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        const int value = saved[static_cast<size_t>(b->index())];
        if (value >= 0) b->setInRing(value);
    }
}

}  // namespace

dm_Cycle* dm_findSimpleCycles(db_Frag* frag, ku_VecT<int>& mask)
{
    db_fFragNode(frag);  // "db_fFragNode: Null frag passed\n"

    // No independent cycle in the whole fragment: nothing to do, nothing said.
    const int bonds = du_sFragBond(frag);
    const int atoms = du_sFragAtom(frag);
    // The quick test assumes a single piece and can come out too low. A triangle plus a lone atom
    // gives 3 - 4 + 1 = 0, but with its 2 pieces the result is 1 and the search goes on.
    if (bonds - atoms + 1 < 1) {
        const int pieces = countPieces(frag, [frag](int i) { return frag->node(i)->objKind() == db_kAtom; });
        if (bonds - atoms + pieces < 1) return nullptr;
    }

    // Which nodes take part.
    const ku_VecT<int>& entries = mask;
    const int nNodes = frag->nodesSize();
    std::vector<char> takesPart(static_cast<size_t>(nNodes), 0);
    int partNodes = 0;
    bool excluded = false;
    for (int i = 0; i < nNodes; ++i) {
        // The mask is read by node index and must have an entry for each node of the fragment.
        if (entries[i] != 0) {
            takesPart[static_cast<size_t>(i)] = 1;
            ++partNodes;
        } else {
            excluded = true;
        }
    }

    // Save the in-ring flags; bonds leading out of the part lose theirs for the call.
    std::vector<int> saved(static_cast<size_t>(frag->edgesSize()), -1);
    int partBonds = 0;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        saved[static_cast<size_t>(b->index())] = b->inRing();
        const db_Node* n1 = b->node1();
        const db_Node* n2 = b->node2();
        if (n1 && n2 && takesPart[static_cast<size_t>(n1->index())] && takesPart[static_cast<size_t>(n2->index())])
            ++partBonds;
        else
            b->setInRing(0);
    }

    // The cyclomatic number of the part: one more ring sought per further piece.
    const int pieces = countPieces(frag, [&takesPart](int i) { return takesPart[static_cast<size_t>(i)] != 0; });
    // Two six-membered rings sharing a bond give 11 - 10 + 1 = 2.
    const int expected = partBonds - partNodes + pieces;
    if (expected <= 0) {
        // Bonds leading out of the part have lost their flag by now, so this early return has to
        // restore it too.
        restoreFlags(frag, saved);
        return nullptr;
    }

    dm_Cycle* cycle = dm_cCycle();
    if (!cycle) {
        restoreFlags(frag, saved);
        return nullptr;
    }
    dm_aCycleDBFrag(cycle, frag);
    dm_rCycleNExpectedRings(cycle, expected);

    bool complete = false;
    try {
        Perceiver perceiver(frag, cycle, takesPart, expected);
        perceiver.run();
        complete = perceiver.complete();
    } catch (...) {
        // An exception may leave a bond hidden and the set half filled. The flags are restored and
        // the set is purged before the exception goes on to the caller.
        restoreFlags(frag, saved);
        dm_purgeCycle(cycle);
        throw;
    }
    // Comes before the aromaticity step, which therefore sees the caller's flags and not the
    // reduced ones.
    restoreFlags(frag, saved);

    // A shortfall is reported only when each node took part; a single zero in the mask, even for a
    // node that is not an atom, keeps it silent.
    if (!complete && !excluded) ringMessages().ku_sendMsg("NotAllSmallRingsFound", true);

    dmi_perceiveCycleAromaticity(cycle);

    // The caller gets either null or a set with at least one ring, never an empty set.
    if (dm_sCycleRing(cycle) == 0) {
        dm_purgeCycle(cycle);
        return nullptr;
    }
    return cycle;
}

dm_Cycle* dm_findSimpleCycles(db_Frag* frag, db_UBit bit)
{
    ku_VecT<int> mask;
    for (db_Node* node = db_fFragNode(frag); node; node = frag->nextNode(node)) {
        db_Atom* atom = db_vNodeAtom(node);
        // Nodes that are not atoms get a 0 instead of being skipped, which keeps one mask entry
        // per node.
        mask.append(atom && atom->isBitSet(bit) ? 1 : 0);
    }
    return dm_findSimpleCycles(frag, mask);
}

dm_Cycle* dm_findSimpleCycles(db_Frag* frag)
{
    ku_VecT<int> mask;
    for (db_Node* node = db_fFragNode(frag); node; node = frag->nextNode(node))
        mask.append(db_vNodeAtom(node) ? 1 : 0);
    return dm_findSimpleCycles(frag, mask);
}
