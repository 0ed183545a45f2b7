// Cumulene chains: the walk from one end atom through the inner atoms of cumulated
// double bonds to the other end.
#include "dmCumulene.h"

namespace {

bool isDoubleBond(db_Bond* b) { return b && (b->code() == 200 || b->code() == 201); }

// An inner atom of a cumulene: exactly two bonds, both double.
bool isInner(db_Atom* a)
{
    db_Bond* first = a->firstBond();
    db_Bond* second = first ? a->nextBond(first) : nullptr;
    return isDoubleBond(first) && isDoubleBond(second) && !a->nextBond(second);
}

}  // namespace

int dm_cumuleneChain(db_Atom* end, db_Bond* bond, std::vector<db_Atom*>& chain)
{
    chain.clear();
    if (!end || isInner(end) || !isDoubleBond(bond)) return 0;
    chain.push_back(end);
    db_Atom* prev = end;
    db_Atom* cur = db_oOtherAtomBond(bond, end);
    while (cur && cur != end && isInner(cur)) {
        chain.push_back(cur);
        db_Bond* b = cur->firstBond();
        db_Atom* next = db_oOtherAtomBond(b, cur);
        if (next == prev) next = db_oOtherAtomBond(cur->nextBond(b), cur);
        prev = cur;
        cur = next;
    }
    if (!cur || cur == end || chain.size() < 2) {
        chain.clear();
        return 0;
    }
    chain.push_back(cur);
    return static_cast<int>(chain.size()) - 1;
}
