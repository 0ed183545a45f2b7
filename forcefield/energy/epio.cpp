// Coordinate exchange: activation of sub-conformations (their blocks in the frag's
// vectors and the frag-level constraints re-pointed to them), geometries in and out
// of the model (data-model units / 100 on the way in, x 100 on the way out), the save
// and restore copies of Crd, and the hand-over of the current geometries to the
// caller's callback.
#include <cmath>

#include "ep.h"
#include "zym/db/db.h"

namespace {

// Points a constraint's slot at the sub-conformation when the slot's node belongs to
// the sub-conformation's sub-fragment.
void rewireSlot(ep_SubConf*& slot, ep_Node* node, ep_SubConf* c, const char* tag)
{
    // A slot whose node lies in another sub-fragment keeps the sub-conformation it already has.
    if (!node || ep_gNodeSubFrag(node) != c->subFrag) return;
    // The old link is taken off before the slot is attached again, even if it already points at c.
    if (slot) ku_agDetachSingle(&slot, slot, tag);
    ku_agAttach(c, &slot, nullptr, tag);
}

// Calls f on the terms of one kind; a frag without that kind is simply skipped.
template <class F>
void forEachFragTerm(ep_Frag* frag, int kind, F f)
{
    ep_Term* t = ep_gFragKindTerm(frag, kind);
    if (!t) return;
    for (int i = t->IntCrd.lower; i < t->IntCrd.end(); ++i) f(t->IntCrd.at(i));
}

// Coordinates are looked up through the atoms' DBNode, which only makes sense in a geometry of the
// same db fragment.
void assertGeomOfSubFrag(ep_SubFrag* s, db_Geom* geom)
{
    EP_ASSERT(s && geom && s->DBFrag && geom->frag() == s->DBFrag);
}

}  // namespace

void ep_deactivateFragSubConfs(ep_Frag* frag)
{
    EP_ASSERT(frag);
    // Removal runs from the end, so the entries still in the list keep their positions. The loop
    // relies on ep_diFragActiveSubConf lowering the count.
    while (frag->ActiveSubConf.count > 0) {
        const int last = frag->ActiveSubConf.end() - 1;
        ep_diFragActiveSubConf(frag, last, frag->ActiveSubConf.at(last));
    }
    frag->crdCount = 0;
    frag->torCount = 0;
}

// Inserts c into the active list and lays its block behind its predecessor's in the frag's
// vectors. c must belong to subFrag and must not be active yet.
void ep_activateFragSubConf(ep_Frag* frag, ep_SubFrag* subFrag, int index, ep_SubConf* c)
{
    EP_ASSERT(frag && subFrag && c && c->subFrag == subFrag && !c->frag);
    ep_Index<ep_SubConf>& list = frag->ActiveSubConf;
    ep_aiFragActiveSubConf(frag, index, c);
    if (index > list.lower) {
        ep_SubConf* prev = list.at(index - 1);
        // The block starts where the previous one ends: after a predecessor at offset 30 with 10
        // atoms, c starts at 60. Derived and fixed points take no room here, as just Atom is
        // counted.
        c->crdOffset = prev->crdOffset + 3 * prev->subFrag->Atom.count;
        c->torOffset = prev->torOffset + prev->subFrag->torCount;
    } else {
        c->crdOffset = 0;
        c->torOffset = 0;
    }
    // The totals are taken as the end of c's block, which holds when c is the last entry of the
    // list.
    frag->crdCount = c->crdOffset + 3 * subFrag->Atom.count;
    frag->torCount = c->torOffset + subFrag->torCount;
    // The counts are set before the vectors grow, and the rewiring comes last because it asserts
    // the frag link and position that the insertion gives c.
    ep_growFragCrdVectors(frag);
    ep_growFragTorVectors(frag);
    ep_rewireFragConstraintsActiveSubConf(frag, c);
}

// A frag-level constraint may join nodes of different sub-fragments, so each node has its own
// slot. This call touches just the slots of c's sub-fragment; when two sub-conformations of one
// sub-fragment are rewired in turn, the later one holds the slots.
void ep_rewireFragConstraintsActiveSubConf(ep_Frag* frag, ep_SubConf* c)
{
    EP_ASSERT(frag && c && c->frag == frag && c->activePos >= frag->ActiveSubConf.lower);
    forEachFragTerm(frag, ep_BondConstraintKind, [&](ep_IntCrd* t) {
        ep_BondConstraint* b = ep_vIntCrdBondConstraint(t);
        EP_ASSERT(b);
        rewireSlot(b->ActiveLeftSubConf, b->LeftNode, c, "ep_aBondConstraintActiveLeftSubConf");
        rewireSlot(b->ActiveRightSubConf, b->RightNode, c, "ep_aBondConstraintActiveRightSubConf");
    });
    forEachFragTerm(frag, ep_AngleConstraintKind, [&](ep_IntCrd* t) {
        ep_AngleConstraint* a = ep_vIntCrdAngleConstraint(t);
        EP_ASSERT(a);
        rewireSlot(a->ActiveLeftSubConf, a->LeftNode, c, "ep_aAngleConstraintActiveLeftSubConf");
        rewireSlot(a->ActiveCenterSubConf, a->CenterNode, c, "ep_aAngleConstraintActiveCenterSubConf");
        rewireSlot(a->ActiveRightSubConf, a->RightNode, c, "ep_aAngleConstraintActiveRightSubConf");
    });
    forEachFragTerm(frag, ep_TorsionConstraintKind, [&](ep_IntCrd* t) {
        ep_TorsionConstraint* d = ep_vIntCrdTorsionConstraint(t);
        EP_ASSERT(d);
        rewireSlot(d->ActiveToLeftSubConf, d->conNode0, c, "ep_aTorsionConstraintActiveToLeftSubConf");
        rewireSlot(d->ActiveLeftSubConf, d->conNode1, c, "ep_aTorsionConstraintActiveLeftSubConf");
        rewireSlot(d->ActiveRightSubConf, d->conNode2, c, "ep_aTorsionConstraintActiveRightSubConf");
        rewireSlot(d->ActiveToRightSubConf, d->conNode3, c, "ep_aTorsionConstraintActiveToRightSubConf");
    });
    forEachFragTerm(frag, ep_OoplConstraintKind, [&](ep_IntCrd* t) {
        ep_OoplConstraint* o = ep_vIntCrdOoplConstraint(t);
        EP_ASSERT(o);
        rewireSlot(o->ActiveCenterSubConf, o->CenterNode, c, "ep_aOoplConstraintActiveCenterSubConf");
        rewireSlot(o->ActiveSubConf0, o->Node0, c, "ep_aOoplConstraintActiveSubConf0");
        rewireSlot(o->ActiveSubConf1, o->Node1, c, "ep_aOoplConstraintActiveSubConf1");
        rewireSlot(o->ActiveSubConf2, o->Node2, c, "ep_aOoplConstraintActiveSubConf2");
    });
    forEachFragTerm(frag, ep_LinBendConstraintKind, [&](ep_IntCrd* t) {
        ep_LinBendConstraint* l = ep_vIntCrdLinBendConstraint(t);
        EP_ASSERT(l);
        rewireSlot(l->ActiveLeftSubConf, l->LeftNode, c, "ep_aLinBendConstraintActiveLeftSubConf");
        rewireSlot(l->ActiveCenterSubConf, l->CenterNode, c, "ep_aLinBendConstraintActiveCenterSubConf");
        rewireSlot(l->ActiveRightSubConf, l->RightNode, c, "ep_aLinBendConstraintActiveRightSubConf");
    });
    // The volume constraint has a node list instead of fixed slots; ActiveSubConf runs parallel to
    // it, with the same index i.
    forEachFragTerm(frag, ep_VolumeConstraintKind, [&](ep_IntCrd* t) {
        ep_VolumeConstraint* v = ep_vIntCrdVolumeConstraint(t);
        EP_ASSERT(v);
        for (int i = v->Node.lower; i < v->Node.end(); ++i) {
            ep_Node* n = v->Node.at(i);
            if (ep_gNodeSubFrag(n) != c->subFrag) continue;
            // The slot list may not reach index i yet, so the bounds test has to come before get.
            if (v->ActiveSubConf.inBounds(i) && v->ActiveSubConf.get(i))
                v->ActiveSubConf.detach(i, v->ActiveSubConf.get(i));
            v->ActiveSubConf.attach(i, c, "ep_aVolumeConstraintActiveSubConf");
        }
    });
}

// Covers the nodes of the whole db fragment, not just those used as atoms, and returns 0 at the
// first coordinate that is NaN or infinite.
short ep_tDBGeomFinite(db_Geom* geom)
{
    EP_ASSERT(geom && geom->frag());
    db_Frag* f = geom->frag();
    for (int i = 0; i < f->nodesSize(); ++i) {
        const ku_Point* p = db_f2ConfNodePoint(geom, f->node(i));
        if (!std::isfinite(p->x) || !std::isfinite(p->y) || !std::isfinite(p->z)) return 0;
    }
    return 1;
}

// Copies a db geometry into the sub-conformation's AtomCrd and, if it is active in this frag, into
// its block of Crd as well, so the two agree afterwards.
void ep_loadDBGeomSubConf(db_Geom* geom, ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(frag && c && c->subFrag == s);
    assertGeomOfSubFrag(s, geom);
    // Sizing comes before the pointer is taken, since growing could move the elements. The same
    // order holds for Crd below.
    ep_sizeSubConfAtomCrd(s, c);
    double* atomCrd = c->AtomCrd.elements;
    const bool active = c->frag == frag && c->activePos >= frag->ActiveSubConf.lower;
    double* crd = nullptr;
    if (active) {
        ep_sizeFragCrd(frag);
        ep_sizeFragCrdGrad(frag);
        crd = ep_gFragSubConfCrd(frag, c);
    }
    // i follows the list's own bounds while k counts doubles from 0. A data-model x of 154 becomes
    // 1.54.
    for (int i = s->Atom.lower, k = 0; i < s->Atom.end(); ++i, k += 3) {
        const ku_Point* p = db_f2ConfNodePoint(geom, s->Atom.at(i)->DBNode);
        atomCrd[k] = p->x / 100.0;
        atomCrd[k + 1] = p->y / 100.0;
        atomCrd[k + 2] = p->z / 100.0;
        if (crd) {
            crd[k] = atomCrd[k];
            crd[k + 1] = atomCrd[k + 1];
            crd[k + 2] = atomCrd[k + 2];
        }
    }
    // Derived points depend on the atoms just loaded, so they are recomputed. An inactive
    // sub-conformation has no block here and crd is null, hence the test.
    if (active) ep_computeDerivedAtomPositions(crd, s, c);
}

// Copies the block in the frag's vector to AtomCrd, sizing the target first. Just the atoms are
// kept, as derived points can be rebuilt from them.
void ep_saveFragSubConfCrd(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(frag && s && c && c->subFrag == s);
    ep_sizeSubConfAtomCrd(s, c);
    const double* crd = ep_gFragSubConfCrd(frag, c);
    for (int i = 0, n = 3 * s->Atom.count; i < n; ++i) c->AtomCrd.elements[i] = crd[i];
}

// The reverse of ep_saveFragSubConfCrd: AtomCrd must exist, and the derived points are recomputed
// because they still match the old coordinates.
void ep_loadFragSubConfCrd(ep_SubConf* c, ep_Frag* frag, ep_SubFrag* s)
{
    EP_ASSERT(frag && s && c && c->subFrag == s && c->AtomCrd.elements);
    double* crd = ep_gFragSubConfCrd(frag, c);
    for (int i = 0, n = 3 * s->Atom.count; i < n; ++i) crd[i] = c->AtomCrd.elements[i];
    ep_computeDerivedAtomPositions(crd, s, c);
}

// Reads AtomCrd, not the frag's vector. To export current coordinates of an active
// sub-conformation, call ep_saveFragSubConfCrd first, as ep_callBackFrag does.
void ep_storeSubConfDBGeom(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c, db_Geom* geom)
{
    EP_ASSERT(frag && c && c->subFrag == s && c->AtomCrd.elements);
    assertGeomOfSubFrag(s, geom);
    const double* atomCrd = c->AtomCrd.elements;
    // A non-finite coordinate never reaches the caller's geometry.
    for (int i = 0, n = 3 * s->Atom.count; i < n; ++i)
        if (!std::isfinite(atomCrd[i]))
            ku_noMsgFail(__FILE__, __LINE__, "a coordinate of the model is not a finite number");
    // Writing starts after the check has gone through all the coordinates, so a bad value late in
    // the list is found before the geometry is half changed.
    for (int i = s->Atom.lower, k = 0; i < s->Atom.end(); ++i, k += 3)
        *db_f2ConfNodePoint(geom, s->Atom.at(i)->DBNode) =
            ku_Point(atomCrd[k] * 100.0, atomCrd[k + 1] * 100.0, atomCrd[k + 2] * 100.0);
}

// Copies the used part of Crd, not its full capacity. The assert requires room, so
// ep_sizeFragOrigCrdForRestore goes first.
void ep_saveFragCrd(ep_Frag* frag)
{
    EP_ASSERT(frag && frag->OrigCrdForRestore.dim >= frag->crdCount);
    for (int i = 0; i < frag->crdCount; ++i) frag->OrigCrdForRestore.elements[i] = frag->Crd.elements[i];
}

// Puts back what ep_saveFragCrd stored. crdCount must be the same as at the save, or the copied
// range would not match. Derived points are not recomputed here.
void ep_restoreFragCrd(ep_Frag* frag)
{
    EP_ASSERT(frag && frag->OrigCrdForRestore.dim >= frag->crdCount);
    for (int i = 0; i < frag->crdCount; ++i) frag->Crd.elements[i] = frag->OrigCrdForRestore.elements[i];
}

void ep_sizeFragCrd(ep_Frag* frag)
{
    EP_ASSERT(frag);
    // Keeps three doubles more than the coordinate count; the gradient and the Hessian are sized
    // with the same margin.
    frag->Crd.growFor(ep_gFragCrdCount(frag) + 3, "ep_cFragCrd");
}

void ep_sizeFragCrdGrad(ep_Frag* frag)
{
    EP_ASSERT(frag);
    frag->CrdGrad.growFor(ep_gFragCrdCount(frag) + 3, "ep_cFragCrdGrad");
}

void ep_sizeFragCrdHess(ep_Frag* frag)
{
    EP_ASSERT(frag);
    const int n = ep_gFragCrdCount(frag) + 3;
    // A full square matrix: 30 coordinates give n = 33 and 1089 entries.
    frag->CrdHess.growFor(n * n, "ep_cFragCrdHess");
}

void ep_sizeFragOrigCrdForRestore(ep_Frag* frag)
{
    EP_ASSERT(frag);
    const int n = frag->crdCount;
    // Reallocates when n comes within one of the capacity, to twice n but at least 8. With n = 30
    // the new size is 60, which then lasts up to n = 58.
    if (n >= frag->OrigCrdForRestore.dim - 1)
        frag->OrigCrdForRestore.create(2 * n > 8 ? 2 * n : 8, "ep_cFragOrigCrdForRestore");
}

void ep_sizeSubConfAtomCrd(ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(s && c && c->subFrag == s);
    ep_growSubConfAtomCrd(c);
}

// Writes the current geometry of each active sub-conformation into its DBGeom and passes them to
// the callback in active order. Returns the callback's own result, or 0 when none is set.
short ep_callBackFrag(ep_Frag* frag, double energy, int cycle)
{
    EP_ASSERT(frag);
    ep_CallBack* cb = frag->CallBack;
    if (!cb) return 0;
    ku_VecT<db_Geom*> geoms;
    int count = 0;
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
        ep_SubConf* c = frag->ActiveSubConf.at(i);
        EP_ASSERT(c->DBGeom);
        geoms.append(c->DBGeom);
        ++count;
        // The save must come first: the store reads AtomCrd, which would otherwise still hold
        // older coordinates.
        ep_saveFragSubConfCrd(frag, c->subFrag, c);
        ep_storeSubConfDBGeom(frag, c->subFrag, c, c->DBGeom);
    }
    // The energy is handed over times 1000, so 0.25 arrives as 250.
    return cb->callBackFunc(count, geoms, energy * 1000.0, cycle);
}
