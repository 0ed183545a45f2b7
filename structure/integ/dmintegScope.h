// Private helpers of the integrity sources: the scope guard for hydrogens turned
// into fluorine during a search, and the atom tests and flood over bonds that
// validity and repair share.
#ifndef DM_INTEG_SCOPE_H
#define DM_INTEG_SCOPE_H

#include <utility>
#include <vector>

#include "zym/db/db.h"

// Hydrogens turned into fluorine while acidic hydrogens are sought, so that the
// search does not answer them again. Whatever is still held when the scope ends
// (a failed search, a kernel error) gets the element hydrogen back, last first.
class dmi_FluorineSwaps {
public:
    dmi_FluorineSwaps() : hydrogen_(db_fDBHeader()->elem(1)), fluorine_(db_fDBHeader()->elem(9)) {}
    ~dmi_FluorineSwaps()
    {
        for (auto it = atoms_.rbegin(); it != atoms_.rend(); ++it) (*it)->setElem(hydrogen_);
    }
    dmi_FluorineSwaps(const dmi_FluorineSwaps&) = delete;
    dmi_FluorineSwaps& operator=(const dmi_FluorineSwaps&) = delete;

    void swap(db_Atom* h)
    {
        atoms_.push_back(h);
        h->setElem(fluorine_);
    }
    int size() const { return static_cast<int>(atoms_.size()); }
    // Hands the atoms over (in the order noted); nothing is restored afterwards.
    std::vector<db_Atom*> release() { return std::exchange(atoms_, {}); }

private:
    db_Elem* hydrogen_;
    db_Elem* fluorine_;
    std::vector<db_Atom*> atoms_;
};

// The atom's only bond of code 150; null when it has none or several.
inline db_Bond* dmi_soleAromaticBond(const db_Atom* atom)
{
    db_Bond* only = nullptr;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (b->code() == 150) {
            if (only) return nullptr;
            only = b;
        }
    return only;
}

// Marks `first` and every atom reachable from it over bonds with `bit` (which the
// caller cleared) and answers how many were marked. Depth first on an explicit
// stack (the caller's scratch vector), so chain length is not bounded by the call
// stack.
inline int dmi_floodBondAtoms(db_Atom* first, db_UBit bit, std::vector<db_Atom*>& stack)
{
    stack.clear();
    first->setBit(bit, true);
    stack.push_back(first);
    int count = 1;
    while (!stack.empty()) {
        db_Atom* a = stack.back();
        stack.pop_back();
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            if (!o || o->isBitSet(bit)) continue;
            o->setBit(bit, true);
            ++count;
            stack.push_back(o);
        }
    }
    return count;
}

#endif
