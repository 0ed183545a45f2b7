// Helpers of the ring tests: the text of a stop, ring sets by hand and by
// perception, and the node indexes of a ring.
#ifndef ZYM_TESTS_STRUCTURE_RINGS_RINGTESTSUPPORT_H
#define ZYM_TESTS_STRUCTURE_RINGS_RINGTESTSUPPORT_H

#include <initializer_list>
#include <string>
#include <vector>

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "fixture.h"
#include "rings.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace ringtest {

using zt::stopText;

// Owns a ring set and purges it at the end of the scope.
class CyclePtr {
public:
    explicit CyclePtr(dm_Cycle* cycle = nullptr) : cycle_(cycle) {}
    ~CyclePtr()
    {
        if (cycle_) dm_purgeCycle(cycle_);
    }
    CyclePtr(const CyclePtr&) = delete;
    CyclePtr& operator=(const CyclePtr&) = delete;
    dm_Cycle* get() const { return cycle_; }
    dm_Cycle* operator->() const { return cycle_; }
    explicit operator bool() const { return cycle_ != nullptr; }

private:
    dm_Cycle* cycle_;
};

// Marks the ring bonds, then perceives the rings of the whole fragment.
inline dm_Cycle* perceive(db_Frag* frag)
{
    dm_markFragBondsInCycles(frag);
    return dm_findSimpleCycles(frag);
}

// The node indexes of ring i of the ring set, in ring order.
inline std::vector<int> ringNodes(dm_Cycle* cycle, int i)
{
    std::vector<int> out;
    dm_Ring* ring = dm_iCycleRing(cycle, i);
    for (int k = 0; k < dm_sRingCycAtom(ring); ++k) out.push_back(db_gxFragNode(dm_iRingCycAtom(ring, k)->atom));
    return out;
}

// Every ring of the ring set as node indexes.
inline std::vector<std::vector<int>> allRings(dm_Cycle* cycle)
{
    std::vector<std::vector<int>> out;
    for (int i = 0; i < dm_sCycleRing(cycle); ++i) out.push_back(ringNodes(cycle, i));
    return out;
}

// A ring set built by hand with the record operations: one ring per list of node
// indexes, taken in the order given, one ring atom per atom. No aromaticity.
inline dm_Cycle* handCycle(db_Frag* frag, std::initializer_list<std::vector<int>> rings)
{
    dm_Cycle* cycle = dm_cCycle();
    dm_aCycleDBFrag(cycle, frag);
    for (const std::vector<int>& nodes : rings) {
        dm_Ring* ring = dm_cRing();
        dm_aiCycleRing(cycle, dm_sCycleRing(cycle), ring);
        for (int n : nodes) {
            db_Atom* atom = db_vNodeAtom(frag->node(n));
            dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(cycle, atom);
            if (!cycAtom) {
                cycAtom = dm_cCycAtom();
                dm_aiCycleCycAtom(cycle, dm_sCycleCycAtom(cycle), cycAtom);
                dm_a2CycleAtomCycAtom(cycle, atom, cycAtom, nullptr);
                dm_aCycAtomDBAtom(cycAtom, atom);
            }
            dm_aiRingCycAtom(ring, dm_sRingCycAtom(ring), cycAtom);
            dm_aiCycAtomRing(cycAtom, dm_sCycAtomRing(cycAtom), ring);
        }
    }
    return cycle;
}

// A fragment with its ring bonds marked.
using zt::marked;

// A chain (closed: a ring) of n carbons: bonds i-1 - i, and n-1 - 0 when closed.
inline zt::FragPtr carbonPath(int n, bool closed) { return closed ? zt::carbonRing(n) : zt::alkane(n); }

}  // namespace ringtest

#endif
