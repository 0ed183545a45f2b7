// Canonical renumbering: the canonical node order of a fragment, its inverse, and
// the atoms and bonds of a copy built in that order.
#include <vector>

#include "dmCanon.h"
#include "dmCanonRanker.h"
#include "dmSmiles.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

}  // namespace

// Fills canon so that canon[new position] is the old node index, by taking the atom order the
// SMILES writer reports and adding the nodes that order leaves out. Failure is signalled only
// through entry 0, set to -1000 while later entries may look valid, so callers must test
// canon.get(0) < 0 before using the rest.
void generateCanonVector(db_Frag* frag, int n, ku_VecT<int>& canon)
{
    if (!frag) ku_err::ku_assertFail("dmdbdx::generateCanonVector: Null frag.");
    const int atoms = du_sFragAtom(frag);
    std::vector<int> order(static_cast<size_t>(atoms > 0 ? atoms : 1), -1);
    int written = 0;
    ku_str scratch;
    dm_generateCanonSmiles(frag, scratch, order.data(), nullptr, &written);

    canon.setSize(n > 0 ? n : 0);
    for (int i = 0; i < n; ++i) canon.at(i) = -1;
    if (dm_sFragHeavyAtom(frag) == 0) {
        canon[0] = -1000;
        return;
    }
    int next = 0;
    // Counting goes on past n without storing, so both a surplus and a shortage of nodes show up
    // in the final comparison of next with n.
    auto put = [&](int index) {
        if (next < n) canon.at(next) = index;
        ++next;
    };
    // The writer's order holds every atom it writes: first the components with
    // heavy atoms, then those of hydrogen atoms alone. The atoms of the first kind
    // come first here, each followed later by the hydrogens its token counts; the
    // hydrogen-only components close the list.
    const int nodes = frag->nodesSize();
    // Flood fill from each heavy atom, indexed by node index. Hydrogens never start a fill but are
    // marked when reached through bonds, so only atoms of hydrogen-only components stay 0.
    std::vector<unsigned char> withHeavy(static_cast<size_t>(nodes), 0);
    std::vector<db_Atom*> todo;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (du_tAtomIsHydrogen(a) || withHeavy[static_cast<size_t>(a->index())]) continue;
        withHeavy[static_cast<size_t>(a->index())] = 1;
        todo.assign(1, a);
        while (!todo.empty()) {
            db_Atom* x = todo.back();
            todo.pop_back();
            for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
                db_Atom* o = db_oOtherAtomBond(b, x);
                if (!o || withHeavy[static_cast<size_t>(o->index())]) continue;
                withHeavy[static_cast<size_t>(o->index())] = 1;
                todo.push_back(o);
            }
        }
    }
    int heavyWritten = 0;
    while (heavyWritten < written && withHeavy[static_cast<size_t>(order[static_cast<size_t>(heavyWritten)])])
        ++heavyWritten;
    for (int k = 0; k < heavyWritten; ++k) put(order[static_cast<size_t>(k)]);
    for (int k = 0; k < heavyWritten; ++k) {
        db_Atom* a = db_vNodeAtom(frag->node(order[static_cast<size_t>(k)]));
        if (!a) ku_err::ku_assertFail("dmdbdx::generateCanonVector: Null atom.");
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            // Hydrogens that are not counts have their own place in the writer's order, so adding
            // them here would list them twice. With C then O written for methanol, the result is
            // C, O, the three hydrogens of C, then the one of O.
            if (o && dmi_hydrogenIsCount(o)) put(o->index());
        }
    }
    for (int k = heavyWritten; k < written; ++k) put(order[static_cast<size_t>(k)]);
    if (atoms < nodes)
        for (int i = 0; i < nodes; ++i)
            if (!db_vNodeAtom(frag->node(i))) put(i);
    if (next != n) canon[0] = -1000;
}

// Needs canon to be a permutation of 0..n-1, so the failure mark must be ruled out first. For
// example, canon {2, 0, 1} gives inverse {1, 2, 0}.
void generateInverseVector(ku_VecT<int>& canon, int n, ku_VecT<int>& inverse)
{
    for (int i = 0; i < n; ++i) inverse[canon.get(i)] = i;
}

void createCanonNodes(db_Frag* oldFrag, db_Frag* newFrag, int n, ku_VecT<int>& canon)
{
    if (!oldFrag || !newFrag) ku_err::ku_assertFail("scdbdx:: null frag passed.");
    // Atoms are added in ascending new position because attachCanonEdges later finds them by that
    // position as node index.
    for (int i = 0; i < n; ++i) {
        db_Atom* old = db_vNodeAtom(oldFrag->node(canon.get(i)));
        if (!old) ku_err::ku_assertFail("scdbdx:: can't handle non-atom nodes yet.");
        db_Atom* fresh = du_addAtom(newFrag, old->elem());
        du_copyAtomFields(old, fresh, 1);
    }
}

void attachCanonEdges(db_Frag* oldFrag, db_Frag* newFrag, int n, ku_VecT<int>& canon, ku_VecT<int>& inverse)
{
    if (!oldFrag || !newFrag) ku_err::ku_assertFail("scdbdx:: null frag passed.");
    // Each bond is made once, from its end with the higher new number. At v = 3 with neighbours 0,
    // 2 and 5, the rounds pick 2, then 0, then stop; the bond to 5 was already made at v = 5.
    for (int v = n - 1; v >= 0; --v) {
        db_Node* o = oldFrag->node(canon.get(v));
        int below = v;
        for (int round = 0, edges = du_sNodeEdge(o); round < edges; ++round) {
            db_Edge* chosen = nullptr;
            int j = -1;
            for (db_Edge* e = o->firstEdge(); e; e = o->nextEdge(e)) {
                const int far = inverse.get(e->otherEdgeOwner(o)->index());
                if (far < below && far > j) {
                    j = far;
                    chosen = e;
                }
            }
            if (!chosen) break;
            db_Bond* oldBond = db_vEdgeBond(chosen);
            if (!oldBond) ku_err::ku_assertFail("scdbdx:: can't handle non-bond edges yet.");
            db_Atom* newV = db_vNodeAtom(newFrag->node(v));
            db_Atom* newJ = db_vNodeAtom(newFrag->node(j));
            db_Bond* bond = new db_Bond;
            newFrag->addEdge(bond, newFrag->edgesSize());
            newJ->addFirstEdge(bond, nullptr);
            newV->addSecondEdge(bond, nullptr);
            // The old ends are passed in the same order as the new ones, v's atom before j's, so
            // that end-dependent fields can be matched even if the old bond ran the other way.
            du_copyBondFields(oldBond, db_vNodeAtom(o), db_vNodeAtom(chosen->otherEdgeOwner(o)), bond, newV, newJ);
            below = j;
        }
    }
}
