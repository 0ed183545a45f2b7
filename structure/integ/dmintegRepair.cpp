// Fragment repair: salt repair of compounds, splitting of disconnected fragments
// and the repair of aromatic bond codes no aromatic ring supports.
#include <algorithm>
#include <vector>

#include "dmCycle.h"
#include "dmRing.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmValence.h"
#include "dminteg.h"
#include "dmintegScope.h"
#include "zym/db/db.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbGroup.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duGroup.h"
#include "zym/kernel/kuMsg.h"

namespace {

constexpr int kProject = 15;

// Finds `needed` acidic hydrogens over the compound's fragments; on success
// removes each (last noted first) and lowers the charge of its neighbour.
bool repairSalt(db_Compound* compound, int needed)
{
    dmi_FluorineSwaps swaps;
    for (db_Frag* f = compound->firstFrag(); f && swaps.size() < needed; f = compound->nextFrag(f))
        while (swaps.size() < needed)
            if (db_Atom* h = dm_getAcidicHydrogen(f))
                swaps.swap(h);
            else
                break;
    if (swaps.size() < needed) return false;
    std::vector<db_Atom*> found = swaps.release();
    for (auto it = found.rbegin(); it != found.rend(); ++it) {
        db_Atom* h = *it;
        db_Bond* bond = h->firstBond();
        if (bond) {
            if (db_Atom* heavy = db_oOtherAtomBond(bond, h)) heavy->setCharge(heavy->charge() - 1);
            du_deleteBond(bond);
        }
        du_deleteAtom(h);
    }
    return true;
}

// Refills the hydrogens of an atom and answers how many edges went on the way
// (surplus hydrogens are deleted with their bonds). A hydrogen carries no
// hydrogens of its own, so it is left alone: its partner's refill may delete it.
int refillHydrogens(db_Frag* frag, db_Atom* atom)
{
    if (!atom || du_tAtomIsHydrogen(atom)) return 0;
    int before = frag->edgesSize();
    db_UBit none = db_NO_UBIT;
    dm_refillAtomValence(atom, none, none);
    int after = frag->edgesSize();
    return before > after ? before - after : 0;
}

// Applies fix to every bond, in index order, for which pick holds; fix must make
// pick false for its bond and answers the number of edges deleted on the way. A
// deletion shifts later bonds down, so the scan resumes early enough to miss none.
// Answers the number of bonds fixed.
template <class Pick, class Fix>
int sweepBonds(db_Frag* frag, Pick pick, Fix fix)
{
    int fixed = 0;
    for (int i = 0; i < frag->edgesSize(); ++i) {
        db_Bond* b = db_vEdgeBond(frag->edge(i));
        if (!b || !pick(b)) continue;
        ++fixed;
        int removed = fix(b);
        if (removed > 0) i = std::max(-1, i - removed - 1);
    }
    return fixed;
}

// An aromatic bond turned single, with the hydrogens of both atoms refilled.
int makeSingle(db_Frag* frag, db_Bond* b)
{
    b->setCode(100);
    db_Atom* a1 = b->atom1();
    db_Atom* a2 = b->atom2();
    return refillHydrogens(frag, a1) + refillHydrogens(frag, a2);
}

// Valence plus charge less the order of the atom's bonds that are not aromatic.
int freeCapacity(const db_Atom* atom)
{
    int used = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (b->code() != 150) used += b->code() / 100;
    return atom->valence() + atom->charge() - used;
}

// A new fragment with the atoms of src that do not carry `bit`, their bonds,
// every conformation of src's list (kind, name, marks, centre, energy, CIP records
// and bond styles) and the groups, restricted to them; the fragment's own
// geometry and layout follow. The caller owns it.
db_Frag* copyUnmarkedAtoms(db_Frag* src, db_UBit bit)
{
    db_Frag* dst = db_cFrag();
    try {
        dst->setName(src->name());
        dst->valid = src->valid;
        dst->energiesValid = src->energiesValid;
        dst->lowestEnergy = src->lowestEnergy;
        dst->energyThreshold = src->energyThreshold;

        std::vector<int> nodeMap(static_cast<size_t>(src->nodesSize()), -1);
        std::vector<std::pair<int, int>> kept;  // (source index, copy index)
        for (db_Atom* a = src->firstAtom(); a; a = src->nextAtom(a)) {
            if (a->isBitSet(bit)) continue;
            db_Atom* na = du_addAtom(dst, a->elem());
            du_copyAtomFields(a, na, 1);
            nodeMap[static_cast<size_t>(a->index())] = na->index();
            kept.emplace_back(a->index(), na->index());
        }
        std::vector<int> edgeMap(static_cast<size_t>(src->edgesSize()), -1);
        for (db_Bond* b = src->firstBond(); b; b = src->nextBond(b)) {
            db_Atom* a1 = b->atom1();
            db_Atom* a2 = b->atom2();
            if (!a1 || !a2) continue;
            int i1 = nodeMap[static_cast<size_t>(a1->index())];
            int i2 = nodeMap[static_cast<size_t>(a2->index())];
            if (i1 < 0 || i2 < 0) continue;
            db_Atom* n1 = db_vNodeAtom(dst->node(i1));
            db_Atom* n2 = db_vNodeAtom(dst->node(i2));
            db_Bond* nb = du_addBond(dst, n1, n2);
            du_copyBondFields(b, a1, a2, nb, n1, n2);
            edgeMap[static_cast<size_t>(b->index())] = nb->index();
        }

        db_Conf* after = nullptr;
        db_Geom* ownGeom = nullptr;
        db_Flat* ownFlat = nullptr;
        for (db_Conf* c = src->firstConf(); c; c = src->nextConf(c)) {
            db_Conf* nc = nullptr;
            if (db_Geom* g = db_vConfGeom(c)) {
                db_Geom* ng = du_caFragGeom(dst, after);
                ng->setAbsEnergy(g->absEnergy());
                ng->setEnergyRecorded(g->energyRecorded());
                if (g == src->ownGeom()) ownGeom = ng;
                nc = ng;
            } else if (db_Flat* fl = db_vConfFlat(c)) {
                db_Flat* nf = du_caFragFlat(dst, after);
                if (fl == src->ownFlat()) ownFlat = nf;
                nc = nf;
            } else {
                nc = new db_Conf(dst);
                dst->addGeom(nc, after);
            }
            nc->setName(c->name());
            for (int m = 0; m < 3; ++m) nc->setMark(m, c->mark(m));
            nc->setCenter(c->centerX(), c->centerY(), c->centerZ());
            for (const auto& k : kept) {
                *nc->point(k.second) = *c->point(k.first);
                if (db_ChemPropChirality cip = c->cipChirality(k.first)) nc->setCipChirality(k.second, cip);
            }
            for (const db_ChemProp* p : c->chemProps()) {
                if (!db_kindIn(p->obj(), db_kEdge, db_kEdgeEnd)) continue;
                const db_Edge* e = static_cast<const db_Edge*>(p->obj());
                if ( e->frag() != src || edgeMap[static_cast<size_t>(e->index())] < 0) continue;
                db_ChemProp* np = new db_ChemProp(dst->edge(edgeMap[static_cast<size_t>(e->index())]), p->name());
                np->setValue(p->value());
                db_a2ConfEdgeChemProp(nc, dst->edge(edgeMap[static_cast<size_t>(e->index())]), np);
            }
            after = nc;
        }
        dst->setOwnGeom(ownGeom);
        dst->setOwnFlat(ownFlat);

        // Groups in group order, with the members that came along; a group none
        // of whose members came along is not copied.
        for (int gi = 0; gi < src->groupsSize(); ++gi) {
            db_Group* g = src->group(gi);
            db_Group* ng = nullptr;
            auto target = [&]() {
                if (!ng) {
                    const db_Substit* sub = db_vGroupSubstit(g);
                    ng = sub ? new db_Substit(dst, g->elem(), sub->type(), sub->name()) : new db_Group(dst, g->elem());
                }
                return ng;
            };
            for (int m = 0; m < g->nodeMembsSize(); ++m) {
                int i = nodeMap[static_cast<size_t>(g->nodeMemb(m)->node()->index())];
                if (i >= 0) target()->addNode(dst->node(i));
            }
            for (int m = 0; m < g->edgeMembsSize(); ++m) {
                int i = edgeMap[static_cast<size_t>(g->edgeMemb(m)->edge()->index())];
                if (i >= 0) target()->addEdge(dst->edge(i));
            }
        }
    } catch (...) {
        du_deleteFrag(dst);
        throw;
    }
    return dst;
}

bool hasMembers(const db_Group* g) { return g->nodeMembsSize() > 0 || g->edgeMembsSize() > 0 || g->childMembsSize() > 0; }

// Deletes every atom that does not carry `bit`, from the last node index down
// (du_deleteAtom takes its bonds first). A group left without members by the
// deletions (its members went to another piece) is deleted too.
void dmi_deleteUnmarkedAtoms(db_Frag* frag, db_UBit bit)
{
    std::vector<db_Group*> populated;
    for (int i = 0; i < frag->groupsSize(); ++i)
        if (hasMembers(frag->group(i))) populated.push_back(frag->group(i));
    for (int i = frag->nodesSize() - 1; i >= 0; --i) {
        db_Atom* a = db_vNodeAtom(frag->node(i));
        if (a && !a->isBitSet(bit)) du_deleteAtom(a);
    }
    for (db_Group* g : populated)
        if (!hasMembers(g)) du_deleteGroup(g);
}

bool isAromaticGroup(const db_Group* g)
{
    if (!g->elem()) return false;
    ku_str name = db_gGElemName(g->elem());
    return name == ku_str("AromaticGroup") || name == ku_str("FusedAromaticGroup");
}

}  // namespace

short dm_tCompoundIsValid(db_Compound* compound)
{
    if (!compound) ku_err::ku_assertFail("dm_tCompoundIsValid: Null Compound!\n");
    compound->valid = 0;
    if (compound->fragsSize() == 0) {
        compound->valid = 1;
        return 1;
    }
    int net = 0;
    int counted = 0;
    bool allValid = true;
    for (db_Frag* f = compound->firstFrag(); f; f = compound->nextFrag(f)) {
        if (!dm_FragIsValid(f)) {
            allValid = false;
            break;
        }
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) net += a->charge();
        ++counted;
    }
    // An invalid fragment cannot be repaired by removing hydrogens: the compound
    // stays invalid whatever its charge.
    if (allValid) {
        if (compound->fragsSize() == 1 || net == 0) {
            compound->valid = 1;
        } else if (net > 0 && repairSalt(compound, net)) {
            compound->valid = 1;
            ku_msg(4, kProject).ku_sendMsg("DMSaltRepair", true);
        }
    }
    if (!compound->valid) ku_msg(6, kProject).ku_sendMsg("DMBadSalt", true) << compound->name() << counted << net;
    return compound->valid;
}

void dm_tSplitDisconnectedFrag(db_Frag* frag, ku_VecT<db_Frag*>& parts)
{
    if (!frag) ku_err::ku_assertFail("dm_tSplitDisconnectedFrag: null Frag!");
    if (db_vFragQuery(frag)) ku_err::ku_assertFail("dm_tSplitDisconnectedFrag: query passed!!\n");
    parts.setSize(0);
    db_ScopedUBit bit;
    std::vector<db_Atom*> stack;
    int n = 0;
    db_Frag* current = frag;
    for (;;) {
        db_Atom* first = current->firstAtom();
        if (!first) break;
        current->setAtomBits(bit.get(), false);
        if (dmi_floodBondAtoms(first, bit.get(), stack) == du_sFragAtom(current)) break;
        db_Frag* rest = copyUnmarkedAtoms(current, bit.get());
        dmi_deleteUnmarkedAtoms(current, bit.get());
        parts[n++] = current;
        current = rest;
    }
    parts[n++] = current;
    parts[n] = nullptr;
}

short dm_clearFragBogusAromaticity(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_repairFragBogusAromaticity: Null Frag!\n");
    if (db_vFragQuery(frag)) ku_err::ku_assertFail("dm_clearFragBogusAromaticity: Frag is a Query!\n");

    // Bonds that are the only aromatic bond of an atom, listed from their
    // lower-index end.
    db_ScopedUBit listed;
    frag->setBondBits(listed.get(), false);
    bool anyListed = false;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        db_Bond* only = dmi_soleAromaticBond(a);
        if (!only) continue;
        db_Node* other = only->otherEdgeOwner(a);
        if (other && a->index() < other->index()) {
            only->setBit(listed.get(), true);
            anyListed = true;
        }
    }
    sweepBonds(
        frag, [&](db_Bond* b) { return b->isBitSet(listed.get()); },
        [&](db_Bond* b) {
            b->setBit(listed.get(), false);
            if (b->code() != 150) return 0;
            db_Atom* a1 = b->atom1();
            db_Atom* a2 = b->atom2();
            int capacity = std::min(a1 ? freeCapacity(a1) : 1, a2 ? freeCapacity(a2) : 1);
            // Only single to triple bonds are defined codes.
            b->setCode(100 * std::clamp(capacity, 1, 3));
            if (a1) a1->setAromatic(0);
            if (a2) a2->setAromatic(0);
            return refillHydrogens(frag, a1) + refillHydrogens(frag, a2);
        });
    int outside = sweepBonds(
        frag, [](db_Bond* b) { return b->code() == 150 && !b->inRing(); }, [&](db_Bond* b) { return makeSingle(frag, b); });
    return !anyListed && outside == 0 ? 1 : 0;
}

void dm_repairFragBogusAromaticity(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_repairFragAromaticity: Null Frag!\n");
    if (db_vFragQuery(frag)) ku_err::ku_assertFail("dm_repairFragBogusAromaticity: Frag is a Query!\n");
    while (!dm_clearFragBogusAromaticity(frag)) {
    }
}

void dm_fixFragAromaticity(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_fixFragAromaticity: Null Frag!\n");
    if (db_vFragQuery(frag)) ku_err::ku_assertFail("dm_fixFragAromaticity: Frag is a Query!\n");
    {
        db_ScopedUBit bondBit, atomBit;
        dm_markFragBondsAndAtomsInCycles(frag, bondBit.get(), atomBit.get());
    }
    for (int i = frag->groupsSize() - 1; i >= 0; --i) {
        db_Group* g = frag->group(i);
        if (isAromaticGroup(g)) du_deleteGroup(g);
    }
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) a->setAromatic(0);

    struct CycleOwner {
        dm_Cycle* cycle;
        ~CycleOwner()
        {
            if (cycle) dm_purgeCycle(cycle);
        }
    } rings{dm_findSimpleCycles(frag)};
    if (!rings.cycle) return;

    db_ScopedUBit ringBond, inRing;
    frag->setBondBits(ringBond.get(), false);
    frag->setAtomBits(inRing.get(), false);
    std::vector<db_Atom*> ringAtoms;
    for (int r = dm_slCycleRing(rings.cycle), rEnd = dm_suCycleRing(rings.cycle); r <= rEnd; ++r) {
        dm_Ring* ring = dm_iCycleRing(rings.cycle, r);
        if (!ring || !dm_gRingAromatic(ring)) continue;
        ringAtoms.clear();
        for (int i = dm_slRingCycAtom(ring), iEnd = dm_suRingCycAtom(ring); i <= iEnd; ++i)
            if (dm_CycAtom* ca = dm_iRingCycAtom(ring, i))
                if (ca->atom) ringAtoms.push_back(ca->atom);
        for (db_Atom* a : ringAtoms) a->setBit(inRing.get(), true);
        for (db_Atom* a : ringAtoms) {
            a->setAromatic(1);
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
                db_rBondAtomDirection(b, a, db_DirNone);
                db_Atom* o = db_oOtherAtomBond(b, a);
                if (o && o->isBitSet(inRing.get())) {
                    b->setBit(ringBond.get(), true);
                    b->setCode(150);
                }
            }
        }
        for (db_Atom* a : ringAtoms) a->setBit(inRing.get(), false);
    }
    auto unsupported = [&](db_Bond* b) {
        if (b->code() != 150) return false;
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        return !(b->inRing() && b->isBitSet(ringBond.get()) && a1 && a2 && a1->aromatic() == 1 && a2->aromatic() == 1);
    };
    int changed = sweepBonds(frag, unsupported, [&](db_Bond* b) { return makeSingle(frag, b); });
    dm_purgeCycle(rings.cycle);
    rings.cycle = nullptr;
    dm_loadAromaticRings(frag);
    if (changed > 0) ku_msg(1, kProject).ku_sendMsg("RingDearomatized", true);
}
