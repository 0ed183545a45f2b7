// Ring-bond marking (biconnected components by one depth-first search with a
// stack of bonds) and rotatable-bond marking.
#include "dmRingBonds.h"

#include <vector>

#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

const char* const kNullBitText = "db_rClassUBit: null bit handle passed\n";

void checkFrag(const db_Frag* frag, const char* text)
{
    if (!frag) ku_err::ku_assertFail(text);
}

void checkBit(db_UBit bit)
{
    if (bit == db_NO_UBIT) ku_err::ku_assertFail(kNullBitText);
}

// One marking run. The recursion of the textbook visit is unrolled onto a stack
// of frames (atom, bond being looked at), so a long chain or a large ring cannot
// exhaust the call stack; the order of every step is that of the recursion.
class RingMarker {
public:
    RingMarker(db_Frag* frag, db_UBit bondBit, db_UBit atomBit, db_UBit pushedBit)
        : frag_(frag), bondBit_(bondBit), atomBit_(atomBit), pushed_(pushedBit)
    {
    }

    void run()
    {
        const int n = frag_->nodesSize();
        number_.assign(static_cast<size_t>(n), -1);
        low_.assign(static_cast<size_t>(n), 0);
        parent_.assign(static_cast<size_t>(n), nullptr);
        for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a)) a->setBit(atomBit_, false);
        for (db_Bond* b = frag_->firstBond(); b; b = frag_->nextBond(b)) {
            b->setBit(pushed_, false);
            b->setBit(bondBit_, false);
            b->setInRing(0);
        }
        counter_ = 0;
        bonds_.clear();
        for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a))
            if (number_[idx(a)] == -1) visit(a);
    }

private:
    struct Frame {
        db_Atom* atom;
        db_Bond* bond;  // the bond being looked at; null when all are done
    };

    static size_t idx(const db_Node* node) { return static_cast<size_t>(node->index()); }

    void enter(db_Atom* u)
    {
        number_[idx(u)] = low_[idx(u)] = counter_++;
        frames_.push_back(Frame{u, u->firstBond()});
    }

    void visit(db_Atom* root)
    {
        enter(root);
        while (!frames_.empty()) {
            Frame& f = frames_.back();
            db_Atom* u = f.atom;
            db_Bond* b = f.bond;
            if (!b) {
                // u is done: back in its parent's frame, after visit(u).
                frames_.pop_back();
                if (frames_.empty()) break;
                Frame& pf = frames_.back();
                db_Atom* p = pf.atom;
                if (low_[idx(u)] >= number_[idx(p)]) popComponent(pf.bond);
                if (low_[idx(u)] < low_[idx(p)]) low_[idx(p)] = low_[idx(u)];
                pf.bond = p->nextBond(pf.bond);
                continue;
            }
            if (!b->isBitSet(pushed_)) {
                bonds_.push_back(b);
                b->setBit(pushed_, true);
            }
            db_Atom* v = db_oOtherAtomBond(b, u);
            if (!v) {
                f.bond = u->nextBond(b);
            } else if (number_[idx(v)] != -1) {
                if (v != parent_[idx(u)] && number_[idx(v)] < low_[idx(u)]) low_[idx(u)] = number_[idx(v)];
                f.bond = u->nextBond(b);
            } else {
                parent_[idx(v)] = u;
                enter(v);  // f is not used after this: the frame vector may move
            }
        }
    }

    // Pops the component closed by bond b: a bridge when b is on top, otherwise
    // every bond down to b is a ring bond.
    void popComponent(db_Bond* b)
    {
        if (bonds_.empty()) return;
        if (bonds_.back() == b) {
            bonds_.pop_back();
            return;
        }
        while (!bonds_.empty()) {
            db_Bond* x = bonds_.back();
            bonds_.pop_back();
            mark(x);
            if (x == b) break;
        }
    }

    void mark(db_Bond* b)
    {
        b->setInRing(1);
        b->setBit(bondBit_, true);
        if (db_Node* n1 = b->node1()) n1->setBit(atomBit_, true);
        if (db_Node* n2 = b->node2()) n2->setBit(atomBit_, true);
    }

    db_Frag* frag_;
    db_UBit bondBit_, atomBit_, pushed_;
    std::vector<int> number_, low_;
    std::vector<db_Atom*> parent_;
    std::vector<db_Bond*> bonds_;
    std::vector<Frame> frames_;
    int counter_ = 0;
};

void markRings(db_Frag* frag, db_UBit bondBit, db_UBit atomBit)
{
    db_ScopedUBit pushed;
    RingMarker marker(frag, bondBit, atomBit, pushed.get());
    marker.run();
}

bool endAllowsRotation(const db_Atom* atom)
{
    if (!atom || !atom->elem()) return false;
    return atom->elem()->defaultValence() > 1 && du_sAtomBond(atom) > 1;
}

// The rotatable-bond decision for every bond; record(bond, rotatable) stores it.
template <class Record>
void markRotatable(db_Frag* frag, short flag, Record record)
{
    if (flag == 0) {
        db_ScopedUBit ringBonds, ringAtoms;
        markRings(frag, ringBonds.get(), ringAtoms.get());
        for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
            bool rotatable = !b->isBitSet(ringBonds.get()) && (b->code() == 100 || b->code() == 101) &&
                             endAllowsRotation(b->atom1()) && endAllowsRotation(b->atom2());
            record(b, rotatable);
        }
        return;
    }
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        bool rotatable =
            (b->code() == 100 || b->code() == 101) && endAllowsRotation(b->atom1()) && endAllowsRotation(b->atom2());
        record(b, rotatable);
    }
}

}  // namespace

void dm_markFragBondsAndAtomsInCycles(db_Frag* frag, db_UBit bondBit, db_UBit atomBit)
{
    checkFrag(frag, "dm_markFragBondsAndAtomsInCycles: nil dbFrag passed!");
    checkBit(bondBit);
    checkBit(atomBit);
    markRings(frag, bondBit, atomBit);
}

void dm_markFragBondsInCycles(db_Frag* frag)
{
    checkFrag(frag, "dm_markFragBondsInCycles: nil dbFrag passed!");
    db_ScopedUBit bondBit, atomBit;
    markRings(frag, bondBit.get(), atomBit.get());
}

void dm_markFragBondsInCycles(db_Frag* frag, db_UBit bondBit)
{
    checkFrag(frag, "dm_markFragBondsInCycles: nil dbFrag passed!");
    checkBit(bondBit);
    db_ScopedUBit atomBit;
    markRings(frag, bondBit, atomBit.get());
}

void dm_markFragAtomsInCycles(db_Frag* frag, db_UBit atomBit)
{
    checkFrag(frag, "dm_markFragAtomsInCycles: nil dbFrag passed!");
    checkBit(atomBit);
    db_ScopedUBit bondBit;
    markRings(frag, bondBit.get(), atomBit);
}

void dm_markFragRotatableBonds(db_Frag* frag, short flag)
{
    checkFrag(frag, "dm_markFragRotatableBonds: nil dbFrag passed!");
    markRotatable(frag, flag, [](db_Bond* b, bool rotatable) { b->setRotatable(rotatable ? 1 : 0); });
}

void dm_markFragRotatableBonds(db_Frag* frag, short flag, db_UBit rotBit)
{
    checkFrag(frag, "dm_markFragRotatableBonds: nil dbFrag passed!");
    checkBit(rotBit);
    markRotatable(frag, flag, [rotBit](db_Bond* b, bool rotatable) { b->setBit(rotBit, rotatable); });
}
