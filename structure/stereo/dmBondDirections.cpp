// Bond direction flags from a conformation (see dmBondDirections.h).
#include "dmBondDirections.h"

#include <algorithm>
#include <vector>

#include "dmCanon.h"
#include "dmCycAtom.h"
#include "dmCycle.h"
#include "dmDistorted.h"
#include "dmElemProps.h"
#include "dmRing.h"
#include "dmRingPerception.h"
#include "dmSmiles.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

// A bond of an atom with its far atom and that atom's point.
struct Triple {
    db_Bond* bond = nullptr;
    db_Atom* atom = nullptr;
    ku_Point* point = nullptr;
};

// Working data of one call.
struct Work {
    db_Frag* frag = nullptr;
    db_Conf* conf = nullptr;
    std::vector<int> order;
    std::vector<int> rank;
    dm_Cycle* cycle = nullptr;
    bool cycleBuilt = false;

    ~Work()
    {
        if (cycle) dm_purgeCycle(cycle);
    }

    int rankOf(const db_Atom* atom) const { return rank[static_cast<size_t>(atom->index())]; }

    // The atom's bonds (all but `skip`) as triples, sorted by the rank of the far
    // atom (an exchange sort, which keeps equal ranks in bond order). Answers the
    // number of bonds the atom has besides `skip`; at most `room` are stored.
    int collect(db_Atom* atom, const db_Bond* skip, Triple* out, int room) const
    {
        int n = 0;
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            if (b == skip) continue;
            if (n < room) {
                db_Atom* far = db_oOtherAtomBond(b, atom);
                out[n].bond = b;
                out[n].atom = far;
                out[n].point = db_f2ConfNodePoint(conf, far);
            }
            ++n;
        }
        int stored = n < room ? n : room;
        for (int i = 0; i < stored - 1; ++i)
            for (int j = i + 1; j < stored; ++j)
                if (rankOf(out[i].atom) > rankOf(out[j].atom)) std::swap(out[i], out[j]);
        return n;
    }

    dm_Cycle* rings()
    {
        if (!cycleBuilt) {
            cycleBuilt = true;
            cycle = dm_findSimpleCycles(frag);
        }
        return cycle;
    }
};

double det3(const ku_Point& a, const ku_Point& b, const ku_Point& c) { return a.dot(b.cross(c)); }

// Canonical positions: the SMILES writer's atom order (node order for a query),
// then the hydrogens of each placed heavy atom that have no position yet.
void canonicalOrder(Work& w)
{
    db_Frag* frag = w.frag;
    int nodes = frag->nodesSize();
    w.order.assign(static_cast<size_t>(nodes), -1);
    w.rank.assign(static_cast<size_t>(nodes), -1);
    int used = 0;
    if (db_vFragQuery(frag)) {
        for (int i = 0; i < nodes; ++i) w.order[static_cast<size_t>(i)] = i;
        used = nodes;
    } else if (nodes > 0) {
        ku_str smiles;
        dm_generateCanonSmiles(frag, smiles, w.order.data(), nullptr, &used);
    }
    for (int k = 0; k < used; ++k) w.rank[static_cast<size_t>(w.order[static_cast<size_t>(k)])] = k;
    int placed = used;
    for (int k = 0; k < placed; ++k) {
        db_Atom* atom = db_vNodeAtom(frag->node(w.order[static_cast<size_t>(k)]));
        if (!atom || du_tAtomIsHydrogen(atom)) continue;
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            db_Atom* h = db_oOtherAtomBond(b, atom);
            if (!du_tAtomIsHydrogen(h) || w.rank[static_cast<size_t>(h->index())] >= 0) continue;
            w.rank[static_cast<size_t>(h->index())] = used;
            w.order[static_cast<size_t>(used++)] = h->index();
        }
    }
    w.order.resize(static_cast<size_t>(used));
}

bool encodable(const db_Atom* atom, short withUnknown)
{
    unsigned f = atom->stereoFlags();
    return (f & db_StereoCenter) && (withUnknown || !(f & db_StereoUnknown));
}

void encodeCentre(Work& w, db_Atom* atom, db_Geom* geom)
{
    if (dm_tAtomGeomDistorted(atom, geom)) {
        dmi_sendDistortedChiralCenter(atom);
        atom->setStereoFlags(atom->stereoFlags() | db_StereoUnknown);
        return;
    }
    Triple t[4];
    int n = w.collect(atom, nullptr, t, 4);
    if (n > 4 || n < 3) return;
    db_rBondAtomDirection(t[0].bond, atom, db_DirSouth);
    db_rBondAtomDirection(t[1].bond, atom, db_DirNorth);
    const ku_Point c = *db_f2ConfNodePoint(w.conf, atom);
    double d = det3(*t[0].point - c, *t[1].point - c, *t[2].point - c);
    db_rBondAtomDirection(t[2].bond, atom, d > 0.0 ? db_DirUp : db_DirDown);
    if (n == 4) db_rBondAtomDirection(t[3].bond, atom, d > 0.0 ? db_DirDown : db_DirUp);
}

// The reference neighbour of a double-bond end goes into the first triple.
void chooseReference(Triple* t, int n)
{
    if (n == 2 && t[0].bond->inRing() == 0) std::swap(t[0], t[1]);
}

void setEnd(db_Atom* atom, Triple* t, int n, bool referenceUp)
{
    db_rBondAtomDirection(t[0].bond, atom, referenceUp ? db_DirUp : db_DirDown);
    if (n == 2) db_rBondAtomDirection(t[1].bond, atom, referenceUp ? db_DirDown : db_DirUp);
}

bool ringHoldsAtom(dm_Ring* ring, const db_Atom* atom)
{
    for (int i = 0, n = dm_sRingCycAtom(ring); i < n; ++i)
        if (dm_iRingCycAtom(ring, i)->atom == atom) return true;
    return false;
}

void encodeDoubleBond(Work& w, db_Bond* bond, short withUnknown)
{
    db_Atom* a = bond->atom1();
    db_Atom* b = bond->atom2();
    if (!a || !b) return;
    if (w.rankOf(b) < w.rankOf(a)) std::swap(a, b);
    if (!encodable(a, withUnknown) || !encodable(b, withUnknown)) return;
    Triple ta[2], tb[2];
    int na = w.collect(a, bond, ta, 2);
    int nb = w.collect(b, bond, tb, 2);
    if (na < 1 || na > 2 || nb < 1 || nb > 2) return;
    chooseReference(ta, na);
    chooseReference(tb, nb);
    setEnd(a, ta, na, true);

    const ku_Point pa = *db_f2ConfNodePoint(w.conf, a);
    const ku_Point pb = *db_f2ConfNodePoint(w.conf, b);
    ku_Point u = pb - pa, wv = *ta[0].point - pa, t = *tb[0].point - pb;
    double d = u.cross(t).dot(u.cross(wv));
    if (d > 0.0) {
        setEnd(b, tb, nb, true);
        return;
    }
    if (ta[0].bond->inRing() && tb[0].bond->inRing()) {
        dm_Cycle* cycle = w.rings();
        dm_CycAtom* cycAtom = cycle ? dm_f2CycleAtomCycAtom(cycle, a) : nullptr;
        dm_Ring* smallest = nullptr;
        if (cycAtom)
            for (int i = dm_sCycAtomRing(cycAtom) - 1; i >= 0; --i) {
                dm_Ring* ring = dm_iCycAtomRing(cycAtom, i);
                if (ring && (!smallest || dm_sRingCycAtom(ring) < dm_sRingCycAtom(smallest))) smallest = ring;
            }
        if (smallest && dm_sRingCycAtom(smallest) < 8) {
            if (!ringHoldsAtom(smallest, ta[0].atom) || !ringHoldsAtom(smallest, tb[0].atom)) return;
            dm_stereoChannel().ku_sendMsg("DMBadRingCisTrans", true)
                << a->elem()->symbol() << a->index() + 1 << b->elem()->symbol() << b->index() + 1;
            setEnd(b, tb, nb, true);
            return;
        }
    }
    setEnd(b, tb, nb, false);
}

long long pairKey(const Work& w, const db_Bond* bond)
{
    long long r1 = bond->atom1() ? w.rankOf(bond->atom1()) : -1;
    long long r2 = bond->atom2() ? w.rankOf(bond->atom2()) : -1;
    long long h = r1 > r2 ? r1 : r2, l = r1 > r2 ? r2 : r1;
    return h * (h - 1) / 2 + l;
}

}  // namespace

void dm_setBondDirectionFlags(db_Frag* frag, db_Conf* conf, short withUnknown)
{
    if (!frag) ku_err::ku_assertFail("dm_setBondDirectionFlags : null Frag!!\n");
    if (!conf) ku_err::ku_assertFail("dm_setBondDirectionFlags : null Conf!!\n");

    std::vector<db_Bond*> bonds(static_cast<size_t>(frag->edgesSize()), nullptr);
    for (int i = 0, n = frag->edgesSize(); i < n; ++i) {
        db_Bond* b = db_vEdgeBond(frag->edge(i));
        bonds[static_cast<size_t>(i)] = b;
        if (!b) continue;
        b->setDirection1(db_DirNone);
        b->setDirection2(db_DirNone);
    }

    // Which atoms can carry a configuration is a property of the molecule, not of
    // the call: they are found here (atoms marked earlier stay marked), so a caller
    // going from coordinates to codes needs no other step first.
    if (!db_vFragQuery(frag)) dm_findStereoCenters(frag, 0);

    Work w;
    w.frag = frag;
    w.conf = conf;
    canonicalOrder(w);

    if (db_Geom* geom = db_vConfGeom(conf)) {
        for (int pos : w.order) {
            db_Atom* atom = db_vNodeAtom(frag->node(pos));
            if (!atom || !encodable(atom, withUnknown) || dm_calcCrudeAtomSymmetry(atom) != dm_SymTd) continue;
            encodeCentre(w, atom, geom);
        }
    }

    // Double bonds in the order of their end ranks. Neighbouring entries are
    // exchanged only where both are bonds, so the non-bond edges split the list
    // into runs sorted on their own; a stable sort of each run is the same order.
    auto byKey = [&w](const db_Bond* x, const db_Bond* y) { return pairKey(w, x) < pairKey(w, y); };
    for (size_t start = 0; start < bonds.size();) {
        size_t end = start;
        while (end < bonds.size() && bonds[end]) ++end;
        std::stable_sort(bonds.begin() + static_cast<long>(start), bonds.begin() + static_cast<long>(end), byKey);
        start = end + 1;
    }
    for (db_Bond* b : bonds)
        if (b && b->code() == 200) encodeDoubleBond(w, b, withUnknown);
}
