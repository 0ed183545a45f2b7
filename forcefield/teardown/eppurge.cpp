// Teardown of the force-field model: each purge detaches a record from everything it
// is linked to, purges what it owns and kills it, in an order that satisfies every
// kill check (terms before the nodes they link, bonds before the atoms whose partner
// hash holds them, the tree before its nodes).
#include "ep.h"
#include "geDisgeom.h"
#include "pa.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

// Detaches every entry of a list whose members keep nothing and kills its index
// when it had entries.
template <class T>
void emptyList(ep_Index<T>& list)
{
    // Read before the loop, because detaching lowers the count and the test below would otherwise
    // find nothing to kill.
    const bool had = list.count > 0;
    // The whole index range is walked with a null test, so gaps between entries are tolerated.
    for (int i = list.lower; i <= list.upper; ++i)
        if (T* m = list.get(i)) list.detach(i, m);
    if (had) list.killIndex();
}

// Frees a flat vector under the given tag; one that was never allocated is skipped.
template <class T>
void killVec(ep_Vec<T>& v, const char* tag)
{
    if (v.exists()) v.kill(tag);
}

// A term list of one kind: detach it, purge each member through its view, kill it.
template <class Owner, class View, class Purge>
void purgeTermList(Owner* owner, ep_Index<ep_Term>& index, int kind, View view, Purge purge)
{
    // A kind outside the index or with an empty slot means there is no such list, so purging the
    // same kind twice does no harm.
    ep_Term* t = index.inBounds(kind) ? index.get(kind) : nullptr;
    if (!t) return;
    index.detach(kind, t);
    // The helper serves sub-fragment lists and model-wide lists alike, so both back links are
    // cleared whichever owner the term had.
    t->frag = nullptr;
    t->subFrag = nullptr;
    (void)owner;
    // Bounds are copied first because each detach changes the list being walked.
    const int lo = t->IntCrd.lower, n = t->IntCrd.count;
    for (int i = lo; i < lo + n; ++i) {
        ep_IntCrd* m = t->IntCrd.at(i);
        t->IntCrd.detach(i, m);
        // The list stores base records. The view turns each into the type its purge expects, and a
        // record of another type fails the assertion.
        auto* typed = view(m);
        EP_ASSERT(typed);
        purge(typed);
    }
    if (n > 0) t->IntCrd.killIndex();
    ep_kTerm(t);
}

// Nonbonded counterpart of purgeTermList: takes the term off the sub-fragment, purges its pairs,
// frees its flat pair arrays and kills it. A kind with no term is left alone.
template <class Purge>
void purgeNBList(ep_SubFrag* s, int kind, Purge purge)
{
    EP_ASSERT(s);
    ep_NBTerm* t = s->NBTerm.inBounds(kind) ? s->NBTerm.get(kind) : nullptr;
    if (!t) return;
    ep_diSubFragNBTerm(s, kind, t);
    const int lo = t->NBPair.lower, n = t->NBPair.count;
    for (int i = lo; i < lo + n; ++i) {
        ep_NBPair* p = t->NBPair.at(i);
        t->NBPair.detach(i, p);
        purge(p);
    }
    // Storage may exist even when no pair was listed, so the elements are tested as well as the
    // count.
    if (n > 0 || t->NBPair.elements) t->NBPair.release();
    killVec(t->pairCrd, "ep_cNBTermPairCrd");
    killVec(t->pairParams, "ep_cNBTermPairParams");
    ep_kNBTerm(t);
}

// Shared by plain torsions and torsion constraints. Either one owns its dihedrals, so they are
// purged here and not merely detached.
void detachDihedrals(ep_Torsion* t)
{
    const bool had = t->Dihed.count > 0;
    for (int i = t->Dihed.lower; i <= t->Dihed.upper; ++i) {
        ep_Dihed* d = t->Dihed.get(i);
        if (!d) continue;
        t->Dihed.detach(i, d);
        ep_purgeDihed(d);
    }
    if (had) t->Dihed.killIndex();
}

}  // namespace

// ---- single records ------------------------------------------------------------------------

void ep_purgeSubConf(ep_SubConf*& c)
{
    // The live lists refer to pairs owned by the sub-fragment's nonbonded terms, so those pairs
    // are detached here and purged with their terms. The flat vectors belong to the conformer and
    // are freed.
    EP_ASSERT(c);
    emptyList(c->LiveVDWPair);
    emptyList(c->LiveHBPair);
    killVec(c->LiveVDWPos, "ep_cSubConfLiveVDWPos");
    killVec(c->AtomCrd, "ep_cSubConfAtomCrd");
    killVec(c->PoleDist, "ep_cSubConfPoleDist");
    killVec(c->PoleGradFactor, "ep_cSubConfPoleGradFactor");
    killVec(c->TermEnergy, "ep_cSubConfTermEnergy");
    killVec(c->NBTermEnergy, "ep_cSubConfNBTermEnergy");
    ep_kSubConf(c);
}

void ep_purgeVDWPair(ep_VDWPair*& p)
{
    EP_ASSERT(p);
    ep_dNBPairNode0(p, p->Node0);
    ep_dNBPairNode1(p, p->Node1);
    ep_kVDWPair(p);
}

void ep_purgeHBPair(ep_HBPair*& p)
{
    EP_ASSERT(p);
    ep_dNBPairNode0(p, p->Node0);
    ep_dNBPairNode1(p, p->Node1);
    ep_kHBPair(p);
}

void ep_purgeNBPair(ep_NBPair*& p)
{
    EP_ASSERT(p);
    // The typed purge works on a local pointer, so the caller's own pointer has to be cleared
    // separately at the end.
    if (ep_VDWPair* v = p->vVDWPair()) {
        ep_purgeVDWPair(v);
    } else if (ep_HBPair* h = p->vHBPair()) {
        ep_purgeHBPair(h);
    } else {
        ku_noMsgFail(__FILE__, __LINE__);
    }
    p = nullptr;
}

void ep_purgeBond(ep_Bond*& b)
{
    EP_ASSERT(b);
    // The end atoms are fetched now because the detach calls below take the links away, while the
    // unregistering still needs both ends.
    ep_Atom* left = b->LeftNode ? b->LeftNode->vAtom() : nullptr;
    ep_Atom* right = b->RightNode ? b->RightNode->vAtom() : nullptr;
    ep_dBondLeftNode(b, b->LeftNode);
    ep_dBondRightNode(b, b->RightNode);
    // Takes the bond out of the atoms' partner hash; ep_purgeSubFragAtom refuses atoms whose hash
    // still has entries. A bond with an end that is not an atom is not unregistered.
    if (left && right) ep_unregisterAtomBond(left, right, b, nullptr);
    ep_kBond(b);
}

void ep_purgeBondConstraint(ep_BondConstraint*& b)
{
    EP_ASSERT(b);
    ep_dBondLeftNode(b, b->LeftNode);
    ep_dBondRightNode(b, b->RightNode);
    // Besides its end nodes, a constraint refers to the conformers active at those ends. It owns
    // neither, so the links are simply dropped.
    ep_dBondConstraintActiveLeftSubConf(b, b->ActiveLeftSubConf);
    ep_dBondConstraintActiveRightSubConf(b, b->ActiveRightSubConf);
    ep_kBondConstraint(b);
}

void ep_purgeTorBondConstraint(ep_TorBondConstraint*& b)
{
    EP_ASSERT(b);
    ep_dBondLeftNode(b, b->LeftNode);
    ep_dBondRightNode(b, b->RightNode);
    killVec(b->DTransition, "ep_cTorBondConstraintDTransition");
    ep_kTorBondConstraint(b);
}

void ep_purgeAngle(ep_Angle*& a)
{
    EP_ASSERT(a);
    // As with bonds, the atoms are kept in locals before the node links go, since
    // ep_unregisterAngle needs all three.
    ep_Atom* l = a->LeftNode ? a->LeftNode->vAtom() : nullptr;
    ep_Atom* c = a->CenterNode ? a->CenterNode->vAtom() : nullptr;
    ep_Atom* r = a->RightNode ? a->RightNode->vAtom() : nullptr;
    ep_dAngleLeftNode(a, a->LeftNode);
    ep_dAngleCenterNode(a, a->CenterNode);
    ep_dAngleRightNode(a, a->RightNode);
    if (l && c && r) ep_unregisterAngle(l, c, r, a);
    ep_kAngle(a);
}

void ep_purgeAngleConstraint(ep_AngleConstraint*& a)
{
    EP_ASSERT(a);
    ep_dAngleLeftNode(a, a->LeftNode);
    ep_dAngleCenterNode(a, a->CenterNode);
    ep_dAngleRightNode(a, a->RightNode);
    ep_dAngleConstraintActiveLeftSubConf(a, a->ActiveLeftSubConf);
    ep_dAngleConstraintActiveCenterSubConf(a, a->ActiveCenterSubConf);
    ep_dAngleConstraintActiveRightSubConf(a, a->ActiveRightSubConf);
    ep_kAngleConstraint(a);
}

void ep_purgeDihed(ep_Dihed*& d)
{
    EP_ASSERT(d);
    ep_dDihedToLeftNode(d, d->ToLeftNode);
    ep_dDihedToRightNode(d, d->ToRightNode);
    // A dihedral owns its force constant and period arrays, whereas its two outer nodes are merely
    // linked.
    killVec(d->FConst, "ep_cDihedFConst");
    killVec(d->Period, "ep_cDihedPeriod");
    ep_kDihed(d);
}

void ep_purgeTorsion(ep_Torsion*& t)
{
    EP_ASSERT(t);
    ep_dTorsionLeftNode(t, t->LeftNode);
    ep_dTorsionRightNode(t, t->RightNode);
    detachDihedrals(t);
    // This kill also receives ep_RotTorsion records, which ep_purgeRotTorsionTree passes in as
    // plain torsions once their tree links are gone.
    ep_kIntCrdT(t);
}

void ep_purgeTorsionConstraint(ep_TorsionConstraint*& t)
{
    EP_ASSERT(t);
    ep_dTorsionLeftNode(t, t->LeftNode);
    ep_dTorsionRightNode(t, t->RightNode);
    // The dihedrals go while the torsion is still alive, as they are reached through its list.
    detachDihedrals(t);
    ep_dTorsionConstraintActiveToLeftSubConf(t, t->ActiveToLeftSubConf);
    ep_dTorsionConstraintActiveLeftSubConf(t, t->ActiveLeftSubConf);
    ep_dTorsionConstraintActiveRightSubConf(t, t->ActiveRightSubConf);
    ep_dTorsionConstraintActiveToRightSubConf(t, t->ActiveToRightSubConf);
    // The constrained dihedral's plain node references are cleared before the kill.
    t->conNode0 = t->conNode1 = t->conNode2 = t->conNode3 = nullptr;
    ep_kTorsionConstraint(t);
}

void ep_purgeOopl(ep_Oopl*& o)
{
    EP_ASSERT(o);
    ep_dOoplCenterNode(o, o->CenterNode);
    ep_dOoplNode0(o, o->Node0);
    ep_dOoplNode1(o, o->Node1);
    ep_dOoplNode2(o, o->Node2);
    ep_kOopl(o);
}

void ep_purgeOoplConstraint(ep_OoplConstraint*& o)
{
    EP_ASSERT(o);
    ep_dOoplCenterNode(o, o->CenterNode);
    ep_dOoplNode0(o, o->Node0);
    ep_dOoplNode1(o, o->Node1);
    ep_dOoplNode2(o, o->Node2);
    ep_dOoplConstraintActiveCenterSubConf(o, o->ActiveCenterSubConf);
    ep_dOoplConstraintActiveSubConf0(o, o->ActiveSubConf0);
    ep_dOoplConstraintActiveSubConf1(o, o->ActiveSubConf1);
    ep_dOoplConstraintActiveSubConf2(o, o->ActiveSubConf2);
    ep_kOoplConstraint(o);
}

void ep_purgeLinBend(ep_LinBend*& l)
{
    EP_ASSERT(l);
    ep_dLinBendLeftNode(l, l->LeftNode);
    ep_dLinBendCenterNode(l, l->CenterNode);
    ep_dLinBendRightNode(l, l->RightNode);
    ep_kLinBend(l);
}

void ep_purgeLinBendConstraint(ep_LinBendConstraint*& l)
{
    EP_ASSERT(l);
    ep_dLinBendLeftNode(l, l->LeftNode);
    ep_dLinBendCenterNode(l, l->CenterNode);
    ep_dLinBendRightNode(l, l->RightNode);
    ep_dLinBendConstraintActiveLeftSubConf(l, l->ActiveLeftSubConf);
    ep_dLinBendConstraintActiveCenterSubConf(l, l->ActiveCenterSubConf);
    ep_dLinBendConstraintActiveRightSubConf(l, l->ActiveRightSubConf);
    ep_kLinBendConstraint(l);
}

void ep_purgeVolumeConstraint(ep_VolumeConstraint*& v)
{
    EP_ASSERT(v);
    ep_dVolumeConstraintVolumeNode(v, v->VolumeNode);
    // The nodes kept out of the volume and the active conformers belong to others; the constraint
    // drops its references and leaves them alive.
    emptyList(v->Node);
    emptyList(v->ActiveSubConf);
    ep_kVolumeConstraint(v);
}

void ep_purgeIntCrd(ep_IntCrd*& term)
{
    EP_ASSERT(term);
    // A tree torsion is purged only with its tree.
    EP_ASSERT(!term->vRotTorsion());
    // Constraint views are asked before the plain ones, because a bond, angle, torsion,
    // out-of-plane or linear-bend constraint is also a term of its base type. Matching the base
    // first would run the plain purge and leave the active conformer links attached.
    if (ep_BondConstraint* x = term->vBondConstraint()) {
        ep_purgeBondConstraint(x);
    } else if (ep_TorBondConstraint* x = term->vTorBondConstraint()) {
        ep_purgeTorBondConstraint(x);
    } else if (ep_Bond* x = term->vBond()) {
        ep_purgeBond(x);
    } else if (ep_AngleConstraint* x = term->vAngleConstraint()) {
        ep_purgeAngleConstraint(x);
    } else if (ep_Angle* x = term->vAngle()) {
        ep_purgeAngle(x);
    } else if (ep_TorsionConstraint* x = term->vTorsionConstraint()) {
        ep_purgeTorsionConstraint(x);
    } else if (ep_Torsion* x = term->vTorsion()) {
        ep_purgeTorsion(x);
    } else if (ep_OoplConstraint* x = term->vOoplConstraint()) {
        ep_purgeOoplConstraint(x);
    } else if (ep_Oopl* x = term->vOopl()) {
        ep_purgeOopl(x);
    } else if (ep_LinBendConstraint* x = term->vLinBendConstraint()) {
        ep_purgeLinBendConstraint(x);
    } else if (ep_LinBend* x = term->vLinBend()) {
        ep_purgeLinBend(x);
    } else if (ep_VolumeConstraint* x = term->vVolumeConstraint()) {
        ep_purgeVolumeConstraint(x);
    } else {
        // A term of none of the listed types is an error, so a new term type needs a branch here.
        ku_noMsgFail(__FILE__, __LINE__);
    }
    // The branches purge through a local typed pointer, so the caller's pointer is cleared here.
    term = nullptr;
}

// Removes one derived point from its sub-fragment and keeps the list free of gaps by moving the
// last entry into the freed slot. With slots 0 to 4, removing slot 1 brings the entry from slot 4
// to slot 1. Callers that walk the list must therefore go from the end down.
void ep_purgeDerivedAtom(ep_DerivedAtom*& n)
{
    EP_ASSERT(n);
    ep_SubFrag* s = n->subFrag;
    if (s) {
        const int p = n->derivedPos;
        // Taken before the detach, while the list still has its full length.
        const int last = s->DerivedAtom.end() - 1;
        ep_diSubFragDerivedAtom(s, p, n);
        if (p < last) {
            ep_DerivedAtom* moved = s->DerivedAtom.at(last);
            // The moved point is detached from its old slot before it is attached at the new one,
            // so it is never listed twice.
            ep_diSubFragDerivedAtom(s, last, moved);
            ep_aiSubFragDerivedAtom(s, p, moved);
        }
        // The hash is keyed by the data-model node, so this entry must go before that link is
        // dropped below.
        if (n->DBNode) ep_dSubFragNodeHash(s, n->DBNode, n, nullptr);
    }
    ep_dNodeDBNode(n, n->DBNode);
    emptyList(n->ConstraintNode);
    killVec(n->NodeWeight, "ep_cDerivedAtomNodeWeight");
    // A plain array owned by the point, freed here because it is not one of the vectors killVec
    // handles.
    delete[] n->scratch;
    n->scratch = nullptr;
    ep_kDerivedAtom(n);
}

// Works like ep_purgeDerivedAtom, including the move of the last entry into the freed slot, so the
// same downward order applies to callers.
void ep_purgeFixedAtom(ep_FixedAtom*& n)
{
    EP_ASSERT(n);
    ep_SubFrag* s = n->subFrag;
    if (s) {
        const int p = n->fixedPos;
        const int last = s->FixedAtom.end() - 1;
        ep_diSubFragFixedAtom(s, p, n);
        if (p < last) {
            ep_FixedAtom* moved = s->FixedAtom.at(last);
            ep_diSubFragFixedAtom(s, last, moved);
            ep_aiSubFragFixedAtom(s, p, moved);
        }
        if (n->DBNode) ep_dSubFragNodeHash(s, n->DBNode, n, nullptr);
    }
    ep_dNodeDBNode(n, n->DBNode);
    ep_kFixedAtom(n);
}

// The two nodes are just linked, not owned: they live on after the distance is gone.
void ep_purgePoleDist(ep_PoleDist*& d)
{
    EP_ASSERT(d);
    ep_dPoleDistNode0(d, d->Node0);
    ep_dPoleDistNode1(d, d->Node1);
    ep_kPoleDist(d);
}

void ep_purgePole(ep_Pole*& p)
{
    EP_ASSERT(p);
    // The pole owns its fragment of projected points, so it is deleted as well as detached. The
    // link is cleared first, so the pole does not point at a deleted fragment.
    if (p->ProjPntFrag) {
        db_Frag* f = p->ProjPntFrag;
        ep_dPoleProjPntFrag(p, f);
        du_deleteFrag(f);
    }
    const bool hadNodes = p->PoleNode.count > 0;
    // Pole nodes are detached and left alive; they are purged with the sub-fragment's own node
    // lists.
    for (int i = p->PoleNode.lower; i <= p->PoleNode.upper; ++i)
        if (ep_Node* n = p->PoleNode.get(i)) ep_diPolePoleNode(p, i, n);
    if (hadNodes) p->PoleNode.killIndex();
    const bool hadDists = p->PoleDist.count > 0;
    for (int i = p->PoleDist.lower; i <= p->PoleDist.upper; ++i) {
        ep_PoleDist* d = p->PoleDist.get(i);
        if (!d) continue;
        // Distances, unlike nodes, belong to the pole and are purged once off its list.
        ep_diPolePoleDist(p, i, d);
        ep_purgePoleDist(d);
    }
    if (hadDists) p->PoleDist.killIndex();
    ep_kPole(p);
}

// Undoes the marks the dynamic mode left on the model as well as its links: anchor atoms lose
// their frozen flag and the rigid torsion its rigid flag. Both must still exist at this point, so
// the mode has to go before the atoms and the torsion tree.
void ep_purgeDynMod(ep_DynMod*& d)
{
    EP_ASSERT(d);
    ep_dDynModRotAxisNode0(d, d->RotAxisNode0);
    ep_dDynModRotAxisNode1(d, d->RotAxisNode1);
    emptyList(d->RotNode);
    const bool hadAnchors = d->AnchorNode.count > 0;
    for (int i = d->AnchorNode.lower; i <= d->AnchorNode.upper; ++i) {
        ep_Node* n = d->AnchorNode.get(i);
        if (!n) continue;
        d->AnchorNode.detach(i, n);
        if (ep_Atom* a = n->vAtom()) ep_rAtomFrozen(a, 0);
    }
    if (hadAnchors) d->AnchorNode.killIndex();
    if (ep_RotTorsion* t = d->RigidRotTorsion) {
        ep_dDynModRigidRotTorsion(d, t);
        ep_rRotTorsionRigid(t, 0);
    }
    // The tether is purged before the two centroid points that follow, so no term is left linking
    // them when they are killed.
    if (ep_BondConstraint* b = d->CentroidBondConstraint) {
        ep_dDynModCentroidBondConstraint(d, b);
        ep_purgeBondConstraint(b);
    }
    // The mode's own points may sit in a sub-fragment's lists. ep_purgeFixedAtom and
    // ep_purgeDerivedAtom remove them there too and close the gap.
    if (ep_FixedAtom* f = d->CentroidFixedAtom) {
        ep_dDynModCentroidFixedAtom(d, f);
        ep_purgeFixedAtom(f);
    }
    if (ep_DerivedAtom* n = d->CentroidDerivedAtom) {
        ep_dDynModCentroidDerivedAtom(d, n);
        ep_purgeDerivedAtom(n);
    }
    if (db_Frag* f = d->DBFrag) {
        ep_dDynModDBFrag(d, f);
        du_deleteFrag(f);
    }
    ep_kDynMod(d);
}

// ---- term lists --------------------------------------------------------------------------

#define EP_PURGE_SUBFRAG_LIST(K, Class, Purge)                                                      \
    void ep_purgeSubFrag##K##Term(ep_SubFrag* s)                                                    \
    {                                                                                                  \
        EP_ASSERT(s);                                                                                  \
        purgeTermList(s, s->Term, ep_##K##Kind, [](ep_IntCrd* m) { return m->v##Class(); },        \
                      [](ep_##Class* x) { Purge(x); });                                                \
    }
// The same purge for term lists held by the model itself, which is instantiated below for
// constraint kinds alone.
#define EP_PURGE_FRAG_LIST(K, Class, Purge)                                                         \
    void ep_purgeFrag##K##Term(ep_Frag* f)                                                          \
    {                                                                                                  \
        EP_ASSERT(f);                                                                                  \
        purgeTermList(f, f->Term, ep_##K##Kind, [](ep_IntCrd* m) { return m->v##Class(); },        \
                      [](ep_##Class* x) { Purge(x); });                                                \
    }
// Each line defines one public purge function. The first argument names the list and the second
// the record type in it; they differ for CentralFFBond, whose list holds bond constraints.
EP_PURGE_SUBFRAG_LIST(Bond, Bond, ep_purgeBond)
EP_PURGE_SUBFRAG_LIST(BondConstraint, BondConstraint, ep_purgeBondConstraint)
EP_PURGE_SUBFRAG_LIST(CentralFFBond, BondConstraint, ep_purgeBondConstraint)
EP_PURGE_SUBFRAG_LIST(TorBondConstraint, TorBondConstraint, ep_purgeTorBondConstraint)
EP_PURGE_SUBFRAG_LIST(Angle, Angle, ep_purgeAngle)
EP_PURGE_SUBFRAG_LIST(AngleConstraint, AngleConstraint, ep_purgeAngleConstraint)
EP_PURGE_SUBFRAG_LIST(Torsion, Torsion, ep_purgeTorsion)
EP_PURGE_SUBFRAG_LIST(TorsionConstraint, TorsionConstraint, ep_purgeTorsionConstraint)
EP_PURGE_SUBFRAG_LIST(Oopl, Oopl, ep_purgeOopl)
EP_PURGE_SUBFRAG_LIST(OoplConstraint, OoplConstraint, ep_purgeOoplConstraint)
EP_PURGE_SUBFRAG_LIST(LinBend, LinBend, ep_purgeLinBend)
EP_PURGE_SUBFRAG_LIST(LinBendConstraint, LinBendConstraint, ep_purgeLinBendConstraint)
EP_PURGE_SUBFRAG_LIST(VolumeConstraint, VolumeConstraint, ep_purgeVolumeConstraint)
EP_PURGE_FRAG_LIST(BondConstraint, BondConstraint, ep_purgeBondConstraint)
EP_PURGE_FRAG_LIST(AngleConstraint, AngleConstraint, ep_purgeAngleConstraint)
EP_PURGE_FRAG_LIST(TorsionConstraint, TorsionConstraint, ep_purgeTorsionConstraint)
EP_PURGE_FRAG_LIST(OoplConstraint, OoplConstraint, ep_purgeOoplConstraint)
EP_PURGE_FRAG_LIST(LinBendConstraint, LinBendConstraint, ep_purgeLinBendConstraint)
EP_PURGE_FRAG_LIST(VolumeConstraint, VolumeConstraint, ep_purgeVolumeConstraint)

void ep_purgeSubFragVDWPairNBTerm(ep_SubFrag* s)
{
    // The list stores base pairs, so each is viewed as its real type first; a pair of the other
    // type in this list fails the assertion.
    purgeNBList(s, ep_VDWPairKind, [](ep_NBPair* p) {
        ep_VDWPair* v = p->vVDWPair();
        EP_ASSERT(v);
        ep_purgeVDWPair(v);
    });
}

void ep_purgeSubFragHBPairNBTerm(ep_SubFrag* s)
{
    purgeNBList(s, ep_HBPairKind, [](ep_NBPair* p) {
        ep_HBPair* h = p->vHBPair();
        EP_ASSERT(h);
        ep_purgeHBPair(h);
    });
}

// ---- nodes and the tree --------------------------------------------------------------------

void ep_purgeSubFragAtom(ep_SubFrag* s)
{
    EP_ASSERT(s);
    // Refused before anything is detached, so the model stays whole and purgeable.
    for (int i = s->Atom.lower; i <= s->Atom.upper; ++i)
        if (ep_Atom* a = s->Atom.get(i)) EP_ASSERT(a->bondHash.empty());
    const bool had = s->Atom.count > 0;
    for (int i = s->Atom.lower; i <= s->Atom.upper; ++i) {
        ep_Atom* a = s->Atom.get(i);
        if (!a) continue;
        // Slots are emptied in place without moving other entries, unlike the derived and fixed
        // purges, so walking upwards over fixed bounds works.
        ep_diSubFragAtom(s, i, a);
        if (a->DBNode) {
            // The hash entry is found through DBNode and so has to be removed before the link to
            // that node.
            ep_dSubFragNodeHash(s, a->DBNode, a, nullptr);
            ep_dNodeDBNode(a, a->DBNode);
        }
        // The parameter atom is owned by this atom and goes with it.
        if (pa_Atom* t = a->PAAtom) {
            ep_dAtomPAAtom(a, t);
            pa_purgeAtom(t);
        }
        ep_kAtom(a);
    }
    if (had) s->Atom.killIndex();
}

// Purges from the last slot down. The entry removed is then the last one each time, so
// ep_purgeDerivedAtom has nothing to move and the lower slots stay put.
void ep_purgeSubFragDerivedAtom(ep_SubFrag* s)
{
    EP_ASSERT(s);
    const bool had = s->DerivedAtom.count > 0;
    for (int i = s->DerivedAtom.end() - 1; i >= s->DerivedAtom.lower; --i) {
        ep_DerivedAtom* n = s->DerivedAtom.get(i);
        ep_purgeDerivedAtom(n);
    }
    // The single purges empty the slots but leave the index itself, which is freed here.
    if (had) s->DerivedAtom.killIndex();
}

void ep_purgeSubFragFixedAtom(ep_SubFrag* s)
{
    EP_ASSERT(s);
    const bool had = s->FixedAtom.count > 0;
    // Runs downwards for the same reason as the derived points: removing the last entry triggers
    // no move.
    for (int i = s->FixedAtom.end() - 1; i >= s->FixedAtom.lower; --i) {
        ep_FixedAtom* n = s->FixedAtom.get(i);
        ep_purgeFixedAtom(n);
    }
    if (had) s->FixedAtom.killIndex();
}

// The sub-fragment slots must all be filled, as an empty one fails the assertion in the
// per-sub-fragment purge. Bonds have to be purged beforehand, since atoms with registered partners
// are refused.
void ep_purgeFragAtom(ep_Frag* f)
{
    EP_ASSERT(f);
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) ep_purgeSubFragAtom(f->SubFrag.get(i));
}

void ep_purgeFragDerivedAtom(ep_Frag* f)
{
    EP_ASSERT(f);
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) ep_purgeSubFragDerivedAtom(f->SubFrag.get(i));
}

void ep_purgeFragFixedAtom(ep_Frag* f)
{
    EP_ASSERT(f);
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) ep_purgeSubFragFixedAtom(f->SubFrag.get(i));
}

// Purges children before their parent, recursively. A torsion with a parent is refused, which is
// why each child is detached before the call on it.
void ep_purgeRotTorsionTree(ep_RotTorsion* t)
{
    EP_ASSERT(t && !t->parent);
    for (ep_RotTorsion* child = t->ChildRotTorsion; child;) {
        // The sibling link is read now because the child will be gone after the recursive call.
        ep_RotTorsion* next = child->nextSibling;
        ep_dRotTorsionChildRotTorsion(t, child);
        ep_purgeRotTorsionTree(child);
        child = next;
    }
    const bool hadRigid = t->RigidNode.count > 0;
    for (int i = t->RigidNode.lower; i <= t->RigidNode.upper; ++i)
        if (ep_Node* n = t->RigidNode.get(i)) ep_diRotTorsionRigidNode(t, i, n);
    if (hadRigid) t->RigidNode.killIndex();
    emptyList(t->RotNode);
    emptyList(t->RotGradNode);
    // ep_purgeTorsion takes a reference to an ep_Torsion pointer, so a variable of exactly that
    // type is needed to pass the tree torsion.
    ep_Torsion* torsion = t;
    ep_purgeTorsion(torsion);
}

void ep_purgeSubFragRotTorsion(ep_SubFrag* s)
{
    EP_ASSERT(s);
    // The root is taken off the sub-fragment first, so a second call finds no tree and does
    // nothing.
    if (ep_RotTorsion* root = s->RootRotTorsion) {
        ep_dSubFragRootRotTorsion(s, root);
        ep_purgeRotTorsionTree(root);
    }
}

// ---- groups ------------------------------------------------------------------------------

void ep_purgeConstraints(ep_SubFrag* s)
{
    // Kinds without a term list are skipped inside each purge, so this can be called on a
    // sub-fragment with few or no constraints.
    ep_purgeSubFragVolumeConstraintTerm(s);
    ep_purgeSubFragLinBendConstraintTerm(s);
    ep_purgeSubFragOoplConstraintTerm(s);
    ep_purgeSubFragTorsionConstraintTerm(s);
    ep_purgeSubFragAngleConstraintTerm(s);
    ep_purgeSubFragBondConstraintTerm(s);
}

// Covers both levels: the constraints held by each sub-fragment, then those held by the model.
void ep_purgeConstraints(ep_Frag* f)
{
    EP_ASSERT(f);
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) ep_purgeConstraints(f->SubFrag.get(i));
    ep_purgeFragVolumeConstraintTerm(f);
    ep_purgeFragLinBendConstraintTerm(f);
    ep_purgeFragOoplConstraintTerm(f);
    ep_purgeFragTorsionConstraintTerm(f);
    ep_purgeFragAngleConstraintTerm(f);
    ep_purgeFragBondConstraintTerm(f);
}

namespace {

// Whether a dynamic mode of the frag holds the point (its centroid tether's ends).
bool heldByDynMod(ep_Frag* f, ep_Node* n)
{
    // Looks through the modes of all sub-fragments, since the point being tested need not lie in
    // the sub-fragment whose mode holds it.
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i)
        if (ep_DynMod* d = f->SubFrag.get(i)->DynMod)
            if (n == d->CentroidFixedAtom || n == d->CentroidDerivedAtom) return true;
    return false;
}

}  // namespace

void ep_purgeMap(ep_Frag* f)
{
    EP_ASSERT(f);
    // Constraints link the points removed below, so they go first.
    ep_purgeConstraints(f);
    // The derived and fixed points a map added; those of a dynamic mode stay with it.
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) {
        ep_SubFrag* s = f->SubFrag.get(i);
        // Walking down is what makes the move of the last entry harmless. With slots 0 to 3 and
        // the point in slot 3 held, purging slot 2 moves the held point there; the walk goes on at
        // slot 1 and has already tested what was moved.
        for (int k = s->DerivedAtom.end() - 1; k >= s->DerivedAtom.lower; --k) {
            ep_DerivedAtom* n = s->DerivedAtom.get(k);
            if (!heldByDynMod(f, n)) ep_purgeDerivedAtom(n);
        }
        // The index is killed only if no held point remains and it still has a range; a list that
        // keeps a dynamic mode's point keeps its index.
        if (s->DerivedAtom.count == 0 && s->DerivedAtom.upper >= s->DerivedAtom.lower) s->DerivedAtom.killIndex();
        for (int k = s->FixedAtom.end() - 1; k >= s->FixedAtom.lower; --k) {
            ep_FixedAtom* n = s->FixedAtom.get(k);
            if (!heldByDynMod(f, n)) ep_purgeFixedAtom(n);
        }
        if (s->FixedAtom.count == 0 && s->FixedAtom.upper >= s->FixedAtom.lower) s->FixedAtom.killIndex();
    }
}

// Removes the dynamic modes together with their tethers and centroid points, which ep_purgeMap
// deliberately leaves in place.
void ep_purgeDMConstraints(ep_Frag* f)
{
    EP_ASSERT(f);
    for (int i = f->SubFrag.lower; i < f->SubFrag.end(); ++i) {
        ep_SubFrag* s = f->SubFrag.get(i);
        if (ep_DynMod* d = s->DynMod) {
            ep_dSubFragDynMod(s, d);
            ep_purgeDynMod(d);
        }
    }
}

// ---- the whole model ---------------------------------------------------------------------

void ep_purgeSubFrag(ep_SubFrag*& s)
{
    EP_ASSERT(s);
    // Kept in a local for the last steps, where the sub-fragment is taken out of the model's hash
    // and list. It may be null for a sub-fragment outside a model.
    ep_Frag* f = s->frag;
    if (ge_Disgeom* dg = s->GEDisgeom) {
        ep_dSubFragGEDisgeom(s, dg);
        ge_purgeDisgeom(dg);
    }
    if (pa_Param* p = s->PAParam) {
        ep_dSubFragPAParam(s, p);
        pa_purgeParam(p);
    }
    // Conformers go before the nonbonded terms, because their live lists refer to pairs that those
    // terms own.
    for (int i = s->SubConf.end() - 1; i >= s->SubConf.lower; --i) ep_dkSubFragSubConf(s, s->SubConf.get(i));
    // The conformers are gone but their slot storage remains, so it is released whenever the index
    // still has a range.
    if (s->SubConf.upper >= s->SubConf.lower) s->SubConf.release();
    if (ep_Pole* p = s->Pole) {
        ep_dSubFragPole(s, p);
        ep_purgePole(p);
    }
    // Pairs link to nodes, so both pair kinds are cleared well before the node lists.
    ep_purgeSubFragVDWPairNBTerm(s);
    ep_purgeSubFragHBPairNBTerm(s);
    // The dynamic mode goes before the tree: it clears the rigid flag of its torsion.
    if (ep_DynMod* d = s->DynMod) {
        ep_dSubFragDynMod(s, d);
        ep_purgeDynMod(d);
    }
    ep_purgeSubFragRotTorsion(s);
    if (ep_CentralFF* c = s->CentralFF) {
        ep_dSubFragCentralFF(s, c);
        // The central field's bond and torsion-bond terms are kept in the sub-fragment's term
        // index, so they are purged through it before the field record itself is killed.
        ep_purgeSubFragCentralFFBondTerm(s);
        ep_purgeSubFragTorBondConstraintTerm(s);
        ep_kCentralFF(c);
    }
    ep_purgeSubFragLinBendTerm(s);
    ep_purgeSubFragOoplTerm(s);
    ep_purgeSubFragTorsionTerm(s);
    ep_purgeSubFragAngleTerm(s);
    // Has to precede ep_purgeSubFragAtom: each bond purge takes its atoms out of the partner hash,
    // which must be empty by then.
    ep_purgeSubFragBondTerm(s);
    ep_purgeConstraints(s);
    ep_purgeSubFragAtom(s);
    ep_purgeSubFragDerivedAtom(s);
    ep_purgeSubFragFixedAtom(s);
    // Ends the deletion watch, whose callback holds this sub-fragment's address and would
    // otherwise be called for a killed record.
    s->DBFragWatch.stop();
    // The model finds sub-fragments by DBFrag, so the hash entry is removed while that link still
    // exists.
    if (f && s->DBFrag) ep_dFragSubFragHash(f, s->DBFrag, s, nullptr);
    ep_dSubFragDBFrag(s, s->DBFrag);
    if (f) ep_diFragSubFrag(f, s->fragPos, s);
    ep_kSubFrag(s);
}

namespace {

// Takes the model apart down to its shell: every sub-fragment and every
// constraint goes; the flat vectors stay until the model is purged.
void emptyFrag(ep_Frag* f)
{
    // Bounds are copied because each purge takes its sub-fragment off this very list; empty slots
    // are passed over.
    const int lo = f->SubFrag.lower, hi = f->SubFrag.upper;
    for (int i = lo; i <= hi; ++i)
        if (ep_SubFrag* s = f->SubFrag.get(i)) ep_purgeSubFrag(s);
    ep_purgeFragBondConstraintTerm(f);
    ep_purgeFragAngleConstraintTerm(f);
    ep_purgeFragTorsionConstraintTerm(f);
    ep_purgeFragOoplConstraintTerm(f);
    ep_purgeFragLinBendConstraintTerm(f);
    ep_purgeFragVolumeConstraintTerm(f);
    // This list merely refers to conformers, which went with their sub-fragments, so its storage
    // is released without purging anything.
    if (f->ActiveSubConf.upper >= f->ActiveSubConf.lower) f->ActiveSubConf.release();
}

// A data-model fragment deleted before the model: the model is emptied while the
// fragment is still whole.
void dbFragDeleting(void* owner, db_Frag*)
{
    // The owner is the sub-fragment that ep_watchSubFragDBFrag registered.
    ep_SubFrag* s = static_cast<ep_SubFrag*>(owner);
    try {
        // Deleting one fragment empties the whole model, not just the sub-fragment concerned. The
        // ep_Frag shell survives for its holder, who can still pass it to ep_purgeFrag.
        if (ep_Frag* f = s->frag)
            emptyFrag(f);
        else
            ep_purgeSubFrag(s);
    } catch (...) {
        // The fragment is being deleted and cannot hear of it; what could not be
        // taken apart stays for ep_purgeFrag.
    }
}

}  // namespace

// Needs DBFrag to be set already, since that is the fragment watched. The watch lasts until
// ep_purgeSubFrag stops it.
void ep_watchSubFragDBFrag(ep_SubFrag* s)
{
    EP_ASSERT(s);
    s->DBFragWatch.start(s->DBFrag, &dbFragDeleting, s);
}

// Accepts null, unlike the purges of single records. A model already emptied by dbFragDeleting is
// fine too: its lists are empty, and the flat vectors and the shell are what remains.
void ep_purgeFrag(ep_Frag*& f)
{
    if (!f) return;
    emptyFrag(f);
    ep_Vec<double>* vs[] = {&f->Crd, &f->OrigCrdForRestore, &f->OrigCrdForNBUpdate, &f->CrdGrad, &f->CrdHess,
                            &f->Tor, &f->TorGrad, &f->TorHess, &f->TermEnergy, &f->NBTermEnergy};
    for (ep_Vec<double>* v : vs) killVec(*v, "ep_purgeFrag");
    ep_kFrag(f);
}

// Purges the model still held when the scope ends; with a null pointer there is nothing to do. A
// destructor is noexcept by default, so an exception leaving it would terminate the program.
ep_FragGuard::~ep_FragGuard()
{
    if (!frag_) return;
    try {
        ep_purgeFrag(frag_);
    } catch (...) {
        // Dropped: the error that ended the scope is already on its way.
    }
}
