// A new fragment from the marked atoms of a fragment (see dmFragFromBits.h).
#include <vector>

#include "dmFragFromBits.h"
#include "dmValence.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

// Builds a new fragment from those atoms of a source fragment that carry a given bit, and fills
// index maps in both directions. dm_constructFragFromUBits finds the first marked atom and hands
// it to MarkedCopy, whose run() walks marked neighbours with its own stack; marked atoms this walk
// does not reach keep -1 in oldToNew. The walk uses oldToNew as its visited table, so its entries
// must be -1 before run() starts. Hydrogens are added only after the walk, once the copied bonds
// are in place.
class MarkedCopy {
public:
    MarkedCopy(db_Frag* copy, db_UBit bit, ku_VecT<int>& oldToNew, ku_VecT<int>& newToOld)
        : copy_(copy), bit_(bit), oldToNew_(oldToNew), newToOld_(newToOld)
    {
    }

    // Copies the start atom and every marked atom it reaches, depth first.
    void run(db_Atom* start)
    {
        stack_.push_back(Frame{start, copyOf(start), nullptr});
        while (!stack_.empty()) {
            Frame& f = stack_.back();
            db_Bond* b = f.bond ? f.old->nextBond(f.bond) : f.old->firstBond();
            if (!b) {
                stack_.pop_back();
                continue;
            }
            // Stored before the push below, which may move the vector's storage and leave f
            // dangling; f must not be used after a push_back.
            f.bond = b;
            db_Atom* y = db_oOtherAtomBond(b, f.old);
            if (!y || !y->isBitSet(bit_)) continue;
            const int iy = db_gxFragNode(y);
            if (oldToNew_.get(iy) == -1) {
                db_Atom* fresh = copyOf(y);
                // No bond is made yet: y's own frame meets b again from the other side and makes
                // it there. For marked atoms A-B, A becomes 0, B becomes 1, and B's scan creates
                // the bond.
                stack_.push_back(Frame{y, fresh, nullptr});
                continue;
            }
            bondOnce(b, f.old, f.fresh, y, db_vNodeAtom(copy_->node(oldToNew_.get(iy))));
        }
    }

private:
    struct Frame {
        db_Atom* old;
        db_Atom* fresh;
        db_Bond* bond;  // the bond of `old` looked at last; null before the first
    };

    db_Atom* copyOf(db_Atom* old)
    {
        const int index = copy_->nodesSize();
        db_Atom* fresh = db_cAtom();
        copy_->addNode(fresh, index);
        fresh->setElem(old->elem());
        du_copyAtomFields(old, fresh, 0);
        const int oldIndex = db_gxFragNode(old);
        oldToNew_[oldIndex] = index;
        newToOld_[index] = oldIndex;
        ko_stdout->writeText("\nOld atom ");
        ko_stdout->writeText(oldIndex);
        ko_stdout->writeText(" mapped to new atom ");
        ko_stdout->writeText(index);
        return fresh;
    }

    void bondOnce(db_Bond* oldBond, db_Atom* a, db_Atom* copyA, db_Atom* y, db_Atom* copyY)
    {
        // A ring-closing bond is met from both its ends; the second meeting finds the bond made by
        // the first and adds nothing.
        if (du_f2Atom1Atom2Bond(copyA, copyY)) return;
        db_Bond* bond = db_cBond();
        copy_->addEdge(bond, copy_->edgesSize());
        copyY->addFirstEdge(bond, nullptr);
        copyA->addSecondEdge(bond, nullptr);
        du_copyBondFields(oldBond, a, y, bond, copyA, copyY);
        ko_stdout->writeText("\nBond created.  Old atoms = (");
        ko_stdout->writeText(a->index());
        ko_stdout->writeText(", ");
        ko_stdout->writeText(y->index());
        ko_stdout->writeText("), new atoms = (");
        ko_stdout->writeText(copyA->index());
        ko_stdout->writeText(", ");
        ko_stdout->writeText(copyY->index());
        ko_stdout->writeText(")");
    }

    db_Frag* copy_;
    db_UBit bit_;
    ku_VecT<int>& oldToNew_;
    ku_VecT<int>& newToOld_;
    std::vector<Frame> stack_;
};

}  // namespace

db_Frag* dm_constructFragFromUBits(db_Frag* source, db_UBit atomBit, ku_VecT<int>& oldToNew, ku_VecT<int>& newToOld,
                                   ku_VecT<int>& hydrogenated)
{
    if (!source) ku_err::ku_assertFail("dm_constructFragFromUBits: Null frag passed!");
    const int n = source->nodesSize();
    db_Frag* copy = db_cFrag();
    try {
        copy->allocNodes(n);
        copy->allocEdges(source->edgesSize());
        for (int i = 0; i < n; ++i) oldToNew[i] = newToOld[i] = hydrogenated[i] = -1;

        db_Atom* start = nullptr;
        for (int i = 0; i < n && !start; ++i) {
            db_Atom* a = db_vNodeAtom(source->node(i));
            if (a && a->isBitSet(atomBit)) start = a;
        }
        // With no marked atom the result is an empty fragment, not null.
        if (start) MarkedCopy(copy, atomBit, oldToNew, newToOld).run(start);

        // Hydrogens for the copies; the hydrogens added after them need none.
        const db_UBit none = db_NO_UBIT;
        for (int i = 0, copies = copy->nodesSize(); i < copies; ++i) {
            db_Atom* atom = db_vNodeAtom(copy->node(i));
            const int before = du_sAtomBond(atom);
            dm_addNecessaryHydrogens(atom, none, none);
            // hydrogenated is indexed by the new atom: 0 where du_sAtomBond changed, -1 elsewhere.
            if (du_sAtomBond(atom) != before) hydrogenated[i] = 0;
        }
    } catch (...) {
        // The caller has not received the copy yet, so it must be deleted here; the maps may stay
        // partly filled.
        du_deleteFrag(copy);
        throw;
    }
    return copy;
}
