// The model's containers: indexed lists, owned vectors, pointer-keyed hashes, the
// sub-conformation lists and the kill checks, node views and coordinate access.
#include <gtest/gtest.h>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "zym/kernel/kuAg.h"

namespace {

using ept::stops;

// The list keeps an atom's position and owner in the atom itself, which is why an atom can be in
// one such list at a time and must be detached before it is added elsewhere.
TEST(EpIndex, GrowsBySpanAndKeepsMembers)
{
    ep_SubFrag* s = ep_cSubFrag();
    ep_Atom* a = ep_cAtom();
    ep_Atom* b = ep_cAtom();
    ep_aiSubFragAtom(s, 0, a);
    EXPECT_EQ(ep_slSubFragAtom(s), 0);
    // The upper bound is the highest index, not a count: 11 means twelve slots. Index 12 is the
    // first that does not fit and forces the regrowth.
    EXPECT_EQ(ep_suSubFragAtom(s), 11);
    ep_aiSubFragAtom(s, 12, b);
    EXPECT_EQ(ep_suSubFragAtom(s), 24);
    EXPECT_EQ(ep_iSubFragAtom(s, 0), a);  // kept across the regrowth
    EXPECT_EQ(ep_iSubFragAtom(s, 12), b);
    // The size counts members, not slots: two atoms, although the bounds now span 0 to 24.
    EXPECT_EQ(ep_sSubFragAtom(s), 2);
    EXPECT_EQ(ep_gAtomAtomPos(b), 12);
    EXPECT_EQ(ep_gAtomSubFrag(b), s);

    EXPECT_TRUE(stops([&] { ep_aiSubFragAtom(s, 3, a); }));     // already in a list
    EXPECT_TRUE(stops([&] { ep_iSubFragAtom(s, 25); }));        // outside the bounds
    EXPECT_TRUE(stops([&] { ep_diSubFragAtom(s, 1, b); }));     // slot holds another
    EXPECT_TRUE(stops([&] { ep_kSubFragAtom(s); }));            // not empty

    // The refused calls above must have changed nothing: b is still found at 12, and detaching it
    // resets its position to -1 and its owner to null.
    ep_diSubFragAtom(s, 12, b);
    EXPECT_EQ(ep_gAtomAtomPos(b), -1);
    EXPECT_EQ(ep_gAtomSubFrag(b), nullptr);
    ep_aiSubFragAtom(s, 1, b);  // attaches again elsewhere
    EXPECT_EQ(ep_gAtomAtomPos(b), 1);
    ep_diSubFragAtom(s, 1, b);
    ep_diSubFragAtom(s, 0, a);
    // The list can be killed once it is empty. The atoms outlive it and are freed one by one
    // afterwards.
    ep_kSubFragAtom(s);
    EXPECT_EQ(ep_suSubFragAtom(s), -1);
    ep_kAtom(a);
    ep_kAtom(b);
    ep_kSubFrag(s);
}

TEST(EpVec, RegrowthKeepsElementsAndChecksBounds)
{
    ep_Frag* f = ep_cFrag();
    ep_cFragCrd(f, 3);
    for (int i = 0; i < 3; ++i) ep_rFragCrd(f, i, 1.5 * i);
    // Creating the vector again with a larger size keeps the old elements and sets the new ones to
    // zero: index 2 still holds 3.0 and index 9 reads 0.0.
    ep_cFragCrd(f, 10);
    EXPECT_EQ(ep_suFragCrd(f), 9);
    EXPECT_DOUBLE_EQ(ep_gFragCrd(f, 2), 3.0);
    EXPECT_DOUBLE_EQ(ep_gFragCrd(f, 9), 0.0);
    EXPECT_TRUE(stops([&] { ep_gFragCrd(f, 10); }));
    EXPECT_TRUE(stops([&] { ep_gFragCrd(f, -1); }));
    ep_kFragCrd(f);
    EXPECT_TRUE(stops([&] { ep_kFragCrd(f); }));  // no vector left
    // No active sub-conformation: crdCount 0 gives the restore copies 8 elements.
    ep_growFragOrigCrdVectors(f);
    EXPECT_EQ(ep_suFragOrigCrdForRestore(f), 7);
    // The purge clears the pointer it is given. A copy is passed here, so f still holds the old
    // address and must not be used again.
    ep_Frag* g = f;
    ep_purgeFrag(g);
    EXPECT_EQ(g, nullptr);
}

// The nodes of a hash are keyed by the db_Node; objects as keys need only addresses.
TEST(EpHash, RebuildsWithPrimeSizeAndChainsSameKey)
{
    ep_SubFrag* s = ep_cSubFrag();
    zt::FragPtr f = zt::alkane(5);
    ep_Node* nodes[5];
    for (int i = 0; i < 4; ++i) {
        nodes[i] = ep_cNode();
        ep_aSubFragNodeHash(s, f->node(i), nodes[i], nullptr);
    }
    // The growth test looks at the count before the insertion: for the fourth node 3 x 3 = 9 does
    // not exceed 11, so the table keeps its size.
    EXPECT_EQ(s->nodeHash.table.size, 11u);
    nodes[4] = ep_cNode();
    ep_aSubFragNodeHash(s, f->node(4), nodes[4], nullptr);  // 3 x 4 > 11: rebuilt first
    EXPECT_EQ(s->nodeHash.table.size, static_cast<unsigned>(ku_agPrime(27)));
    // The rebuild moves the earlier entries to new slots; all five must still be found by their
    // keys.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(ep_fSubFragNodeHash(s, f->node(i)), nodes[i]);

    // A second value under the same key becomes the first; the old one follows it.
    ep_Node* extra = ep_cNode();
    ep_aSubFragNodeHash(s, f->node(2), extra, nullptr);
    EXPECT_EQ(ep_fSubFragNodeHash(s, f->node(2)), extra);
    EXPECT_EQ(extra->hashNext, nodes[2]);
    // Removal takes the value as well as the key, because the key alone would lead to extra, the
    // first of the chain.
    ep_dSubFragNodeHash(s, f->node(2), nodes[2], nullptr);  // found by walking the chain
    EXPECT_EQ(extra->hashNext, nullptr);
    EXPECT_TRUE(stops([&] { ep_dSubFragNodeHash(s, f->node(2), nodes[2], nullptr); }));
    ep_dSubFragNodeHash(s, f->node(2), extra, nullptr);
    EXPECT_EQ(ep_fSubFragNodeHash(s, f->node(2)), nullptr);
    // The hash does not own its nodes: they are taken out first and then killed separately.
    for (int i : {0, 1, 3, 4}) ep_dSubFragNodeHash(s, f->node(i), nodes[i], nullptr);
    EXPECT_TRUE(s->nodeHash.empty());
    for (ep_Node*& n : nodes) ep_kNode(n);
    ep_kNode(extra);
    ep_kSubFrag(s);
}

TEST(EpFrag, TwoSubFragmentsOfOneMoleculeChainLastFirst)
{
    zt::FragPtr f = zt::ethanol(true);
    ept::ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ASSERT_TRUE(m);
    db_ScopedUBit all;
    f->setAtomBits(all.get(), true);
    ep_SubFrag* second = ep_caFragSubFrag(m.get(), f.get(), all.get(), 4.0, 4.0, 1.0, 1.0, 0, 0);
    // A lookup by molecule gives the sub-fragment added last; the older one is reached through the
    // hash link. Positions in the model's list follow the order of addition instead, so the new
    // one is at 1.
    EXPECT_EQ(ep_fFragSubFragHash(m.get(), f.get()), second);
    EXPECT_EQ(ep_gSubFragHashNext(second), m.sub(0));
    EXPECT_EQ(ep_gSubFragFragPos(second), 1);
}

TEST(EpSubConf, RemovalKeepsBothListsDense)
{
    zt::FragPtr f = zt::ethanol(true);
    ept::ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ep_SubConf* c[3];
    for (int i = 0; i < 3; ++i) {
        c[i] = ep_caSubFragSubConf(s);
        ep_activateFragSubConf(m.get(), c[i]);
        // The first block is filled while it is the sole active one, so that a regrowth that lost
        // its values would show up below.
        if (i == 0)
            for (int k = 0; k < 27; ++k) ep_gFragSubConfCrd(m.get(), c[0])[k] = 0.5 * k;
    }
    // The third activation regrew Crd; the first block's variables are still there.
    EXPECT_GT(ep_suFragCrd(m.get()), 59);
    for (int k = 0; k < 27; ++k) EXPECT_DOUBLE_EQ(ep_gFragCrd(m.get(), k), 0.5 * k);
    // Nine atoms take 27 variables, and the blocks lie one after another in order of activation:
    // the third starts at 54 and the total is 81.
    EXPECT_EQ(ep_gSubConfCrdOffset(c[2]), 2 * 27);
    EXPECT_EQ(m->crdCount, 3 * 27);
    EXPECT_EQ(ep_gFragCrdCount(m.get()), 3 * 27);
    EXPECT_GE(ep_suFragCrd(m.get()), 3 * 27 + 2);
    EXPECT_EQ(ep_suSubConfTermEnergy(c[0]), 12);
    EXPECT_EQ(ep_suSubConfNBTermEnergy(c[0]), 1);

    // Still bound, active and listed: the kill refuses it.
    EXPECT_TRUE(stops([&] {
        // The kill is given a copy of the pointer, so c[0] is sure to be intact for the proper
        // removal that follows.
        ep_SubConf* x = c[0];
        ep_kSubConf(x);
    }));
    // This detaches and kills in one step, after which c[0] must not be used. The later members
    // move down in both lists, from 1 and 2 to 0 and 1.
    ep_dkSubFragSubConf(s, c[0]);
    EXPECT_EQ(ep_gSubConfSubFragPos(c[1]), 0);
    EXPECT_EQ(ep_gSubConfSubFragPos(c[2]), 1);
    EXPECT_EQ(ep_gSubConfActivePos(c[1]), 0);
    EXPECT_EQ(ep_gSubConfActivePos(c[2]), 1);
    EXPECT_EQ(ep_sFragActiveSubConf(m.get()), 2);
}

TEST(EpSubConf, CopyTakesValuesButNotTheGeometry)
{
    zt::FragPtr f = zt::ethanol(true);
    ept::ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ep_SubConf* src = ep_caSubFragSubConf(s);
    // The coordinate vector has to be grown before an element can be written; the copy gets one of
    // the same size.
    ep_growSubConfAtomCrd(src);
    ep_rSubConfAtomCrd(src, 4, 2.5);
    ep_rSubConfEnergy(src, -3.0);
    ep_rSubConfTermEnergy(src, 6, 1.25);
    ep_SubConf* copy = ep_caSubFragSubConf(s, src);
    EXPECT_DOUBLE_EQ(ep_gSubConfAtomCrd(copy, 4), 2.5);
    EXPECT_DOUBLE_EQ(ep_gSubConfEnergy(copy), -3.0);
    EXPECT_DOUBLE_EQ(ep_gSubConfTermEnergy(copy, 6), 1.25);
    EXPECT_EQ(ep_suSubConfAtomCrd(copy), ep_suSubConfAtomCrd(src));

    // Binding to the geometry comes after the copy was made, because a bound sub-conformation is
    // refused as a source.
    ep_aSubConfDBGeom(src, f.geom());
    ep_SubFrag* fs = nullptr;
    ep_SubConf* fc = nullptr;
    ep_findGeomSubConf(m.get(), f.geom(), fs, fc);
    EXPECT_EQ(fs, s);
    EXPECT_EQ(fc, src);
    EXPECT_TRUE(stops([&] { ep_caSubFragSubConf(s, src); }));  // bound to a geometry
}

TEST(EpCallBack, KillRefusesALinkedCallback)
{
    ep_Frag* f = ep_cFrag();
    ep_CallBack* a = ep_cCallBack();
    ep_CallBack* b = ep_cCallBack();
    // A null third argument puts the callback at the head of the list, so the one attached last
    // comes first.
    ep_aFragCallBack(f, b, nullptr);
    ep_aFragCallBack(f, a, nullptr);  // a first, b after it
    EXPECT_EQ(ep_fFragCallBack(f), a);
    EXPECT_TRUE(stops([&] { ep_kCallBack(a); }));
    EXPECT_TRUE(stops([&] { ep_kFrag(f); }));  // callbacks still attached
    // Both callbacks must be detached before they or the model can be killed; each kill then
    // clears the pointer it was given.
    ep_dFragCallBack(f, a);
    ep_dFragCallBack(f, b);
    ep_kCallBack(a);
    ep_kCallBack(b);
    EXPECT_EQ(a, nullptr);
    ep_kFrag(f);
}

TEST(EpNode, ViewsAndCoordinateAccess)
{
    ep_DerivedAtom* d = ep_cDerivedAtom();
    ep_FixedAtom* x = ep_cFixedAtom();
    ep_Atom* a = ep_cAtom();
    // A view of the wrong class answers null, whereas a view of a null node stops the program, so
    // callers must check for null beforehand.
    EXPECT_EQ(ep_vNodeAtom(d), nullptr);
    EXPECT_EQ(ep_vNodeDerivedAtom(d), d);
    EXPECT_EQ(ep_vNodeFixedAtom(x), x);
    EXPECT_TRUE(stops([] { ep_vNodeAtom(nullptr); }));

    double crd[12] = {0}, grad[12] = {0};
    double *p = nullptr, *g = nullptr;
    // An atom owns no coordinates, just an index into the model's vectors: with index 6 its x, y
    // and z are elements 6 to 8.
    ep_rNodeCrdIndex(a, 6);
    a->crdAndGrad(crd, grad, p, g);
    EXPECT_EQ(p, crd + 6);
    EXPECT_EQ(g, grad + 6);
    // A derived point carries its own position and gradient, so the model's vectors are not needed
    // and may be null.
    d->crdAndGrad(nullptr, nullptr, p, g);
    EXPECT_EQ(p, d->point);
    EXPECT_EQ(g, d->grad);
    x->crdAndGrad(crd, grad, p, g);
    EXPECT_EQ(p, x->point);
    EXPECT_TRUE(stops([&] { ep_rFixedAtomPoint(x, 3, 1.0); }));
    ep_Node* plain = ep_cNode();
    // A plain node has no coordinates to hand out, so the call on the base class stops.
    EXPECT_TRUE(stops([&] { plain->crdAndGrad(crd, grad, p, g); }));

    ep_rDerivedAtomValue(d, 1, 0.5);
    EXPECT_DOUBLE_EQ(ep_gDerivedAtomValue(d, 1), 0.5);
    // Index 0 lies outside the bounds even after a value was stored at 1: these values do not
    // start at zero.
    EXPECT_TRUE(stops([&] { ep_gDerivedAtomValue(d, 0); }));

    // A bond still in the partner hash keeps the atom alive.
    ep_Atom* b = ep_cAtom();
    ep_Bond* bond = ep_cBond();
    ep_registerAtomBond(a, b, bond, nullptr);
    EXPECT_EQ(ep_findAtomBond(a, b), bond);
    EXPECT_TRUE(stops([&] { ep_kAtom(a); }));
    // The order matters: the bond leaves the partner hash first, then it is killed, and then its
    // atoms can go.
    ep_unregisterAtomBond(a, b, bond, nullptr);
    ep_kBond(bond);
    for (ep_Atom* n : {a, b}) ep_kAtom(n);
    ep_kDerivedAtom(d);
    ep_kFixedAtom(x);
    ep_kNode(plain);
}

TEST(EpIntCrd, ViewsAnswerTheirClassAndBases)
{
    ep_BondConstraint* bc = ep_cBondConstraint();
    ep_Bond* b = ep_cBond();
    ep_RotTorsion* rt = ep_cRotTorsion();
    // A view answers for the object's own class and for its bases: a bond constraint is also a
    // bond, but a plain bond is no bond constraint.
    EXPECT_EQ(ep_vIntCrdBond(bc), bc);
    EXPECT_EQ(ep_vIntCrdBondConstraint(b), nullptr);
    EXPECT_EQ(ep_vIntCrdTorsion(rt), rt);
    EXPECT_EQ(ep_vTorsionRotTorsion(rt), rt);
    EXPECT_EQ(ep_vIntCrdAngle(b), nullptr);
    EXPECT_TRUE(stops([] { ep_vIntCrdBond(nullptr); }));
    // A torsion that still owns a dihedral cannot be killed.
    ep_Torsion* t = ep_cTorsion();
    ep_Dihed* d = ep_cDihed();
    ep_aiTorsionDihed(t, 0, d);
    EXPECT_TRUE(stops([&] { ep_kTorsion(t); }));
    // Detaching the dihedral leaves both objects free to be killed, each by its own call.
    ep_diTorsionDihed(t, 0, d);
    ep_kDihed(d);
    ep_kTorsion(t);
    ep_kBondConstraint(bc);
    ep_kBond(b);
    ep_kRotTorsion(rt);
}

}  // namespace
