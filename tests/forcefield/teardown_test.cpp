// Teardown: the purges leave nothing behind and refuse what is still linked.
#include <gtest/gtest.h>

#include <functional>

#include "ep.h"
#include "epConfAnal.h"
#include "epTestSupport.h"
#include "geDriver.h"
#include "geDisgeom.h"
#include "fixture.h"
#include "pa.h"
#include "settings.h"

namespace {

using ept::ModelPtr;
using ept::stops;

ep_DerivedAtom* addDerived(ep_SubFrag* s, db_Node* node)
{
    ep_DerivedAtom* d = ep_cDerivedAtom();
    ep_aiSubFragDerivedAtom(s, s->DerivedAtom.end(), d);
    ep_aNodeDBNode(d, node);
    ep_aSubFragNodeHash(s, node, d, nullptr);
    ep_aiDerivedAtomConstraintNode(d, 0, s->Atom.at(0));
    ep_cDerivedAtomNodeWeight(d, 1);
    d->scratch = new double[4];
    return d;
}

TEST(EpPurge, DerivedNodeInTheMiddleIsReplacedByTheLast)
{
    zt::FragPtr f = zt::ethanol(true);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_DerivedAtom* d[3];
    for (int i = 0; i < 3; ++i) d[i] = addDerived(s, f->node(i));
    ep_DerivedAtom* middle = d[1];
    ep_purgeDerivedAtom(middle);
    EXPECT_EQ(middle, nullptr);
    EXPECT_EQ(ep_sSubFragDerivedAtom(s), 2);
    EXPECT_EQ(ep_iSubFragDerivedAtom(s, 1), d[2]);
    EXPECT_EQ(ep_gDerivedAtomDerivedPos(d[2]), 1);
    // The atom node of the same db_Node is still found.
    EXPECT_NE(ep_fSubFragNodeHash(s, f->node(1))->vAtom(), nullptr);

    ep_FixedAtom* x = ep_cFixedAtom();
    ep_aiSubFragFixedAtom(s, 0, x);
    ep_purgeMap(m.get());
    EXPECT_EQ(ep_sSubFragDerivedAtom(s), 0);
    EXPECT_EQ(ep_sSubFragFixedAtom(s), 0);
    ep_purgeMap(m.get());  // nothing left: does nothing
    ep_purgeDMConstraints(m.get());
}

TEST(EpPurge, ConstraintListsAndTheirTerms)
{
    zt::FragPtr f = zt::ethanol(true);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_Term* t = ep_caFragBondConstraintTerm(m.get());
    EXPECT_TRUE(stops([&] { ep_caFragBondConstraintTerm(m.get()); }));  // exists already
    ep_BondConstraint* bc = ep_cBondConstraint();
    ep_appendTermIntCrd(t, bc);
    ep_aBondLeftNode(bc, s->Atom.at(0));
    ep_aBondRightNode(bc, s->Atom.at(1));
    ep_Term* v = ep_caSubFragVolumeConstraintTerm(s);
    ep_VolumeConstraint* vc = ep_cVolumeConstraint();
    ep_appendTermIntCrd(v, vc);
    ep_aiVolumeConstraintNode(vc, 0, s->Atom.at(2));
    ep_purgeConstraints(m.get());
    EXPECT_EQ(ep_gFragBondConstraintTerm(m.get()), nullptr);
    EXPECT_EQ(ep_gSubFragVolumeConstraintTerm(s), nullptr);
    // A term of no known class cannot be purged, and a tree torsion only with its tree.
    ep_IntCrd* plain = new ep_IntCrd();
    EXPECT_TRUE(stops([&] { ep_purgeIntCrd(plain); }));
    delete plain;
    ep_IntCrd* root = ep_fSubFragRootRotTorsion(s);
    EXPECT_TRUE(stops([&] { ep_purgeIntCrd(root); }));
}

TEST(EpPurge, PoleAndDynamicModeRecords)
{
    zt::FragPtr f = zt::alkane(4, true);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_Pole* pole = ep_cPole();
    ep_aSubFragPole(s, pole);
    ep_aPoleProjPntFrag(pole, db_cFrag());
    ep_aiPolePoleNode(pole, 0, s->Atom.at(0));
    EXPECT_EQ(ep_gNodePolePos(s->Atom.at(0)), 0);
    ep_PoleDist* pd = ep_cPoleDist();
    ep_aiPolePoleDist(pole, 0, pd);
    ep_aPoleDistNode0(pd, s->Atom.at(0));
    ep_aPoleDistNode1(pd, s->Atom.at(3));

    ep_DynMod* dm = ep_cDynMod();
    ep_aSubFragDynMod(s, dm);
    ep_RotTorsion* t = ep_gRotTorsionChildRotTorsion(s->RootRotTorsion);
    ep_aDynModRigidRotTorsion(dm, t);
    ep_rRotTorsionRigid(t, 1);
    ep_aiDynModAnchorNode(dm, 0, s->Atom.at(1));
    ep_rAtomFrozen(s->Atom.at(1), 1);
    ep_aDynModDBFrag(dm, db_cFrag());
    EXPECT_TRUE(stops([&] {
        ep_DynMod* copy = dm;
        ep_kDynMod(copy);
    }));
    ep_purgeDMConstraints(m.get());
    EXPECT_EQ(ep_fSubFragDynMod(s), nullptr);
    EXPECT_EQ(ep_tRotTorsionRigid(t), 0);
    EXPECT_EQ(ep_tAtomFrozen(s->Atom.at(1)), 0);
    // The pole goes with the model.
}

TEST(EpPurge, FragWithAttachedCallbackIsRefused)
{
    zt::FragPtr f = zt::ethanol(true);
    ep_Frag* m = ep_cFragForMinimizeMovie(f.get());
    ep_CallBack* cb = ep_cCallBack();
    ep_aFragCallBack(m, cb, nullptr);
    EXPECT_TRUE(stops([&] { ep_kFrag(m); }));
    ep_dFragCallBack(m, cb);
    ep_kCallBack(cb);
    ep_purgeFrag(m);
    EXPECT_EQ(m, nullptr);
}

TEST(EpPurge, BondsGoBeforeAtoms)
{
    zt::FragPtr f = zt::ethanol(true);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    // The atoms' partner hashes still hold the bonds.
    EXPECT_TRUE(stops([&] { ep_purgeSubFragAtom(m.sub()); }));
}

// A parameter file that is refused stops every build of a model, each time it is
// tried: the half-built model goes with the stop (the sanitizer build finds any
// leak) and the fragment keeps no trace of it.
TEST(EpPurge, ARefusedParameterFileLeavesNoHalfBuiltModel)
{
    zt::FragPtr f = zt::ethanol(true), g = zt::ethanol(true);
    const std::function<ep_Frag*()> builds[] = {
        [&] { return ep_cFragForMinimizeMovie(f.get()); },
        [&] { return ep_cFragForBestAnalysis(f.get()); },
        [&] { return ep_cFragForSinglePointEnergy(f.get()); },
        [&] { return ep_cFragForDMCornerFlap(f.get()); },
        [&] { return ep_cFragForFlexibleFit(f.get(), g.get()); },
        [&] {
            ep_computeDBFragMolSinglePointEnergy(f.get());
            return nullptr;
        },
    };
    const int geoms = f->confsSize();
    {
        zt::ScopedSetting refused("forceField.filename", "/dev/null");
        pa_purgePAHeader();
        for (int round = 0; round < 3; ++round) {
            for (const auto& build : builds) {
                ep_Frag* m = nullptr;
                EXPECT_TRUE(stops([&] { m = build(); })) << "round " << round;
                EXPECT_EQ(m, nullptr);
            }
        }
    }
    pa_purgePAHeader();
    EXPECT_EQ(f->confsSize(), geoms);
    // The same fragment then builds and purges as ever.
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    EXPECT_EQ(ep_sSubFragAtom(m.sub()), f->nodesSize());
}

// A model that outlives its fragment (deleted first, with its nodes and
// geometries) is still purged whole without reading the fragment; purging no
// model does nothing.
TEST(EpPurge, AModelWhoseFragmentWasDeletedIsStillPurged)
{
    zt::FragPtr f = ept::antiButane();
    ep_Frag* m = ep_cFragForBestAnalysis(f.get());
    ASSERT_NE(m, nullptr);
    ep_SubFrag* s = m->SubFrag.at(m->SubFrag.lower);
    {
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ep_aSubFragGEDisgeom(s, ge_buildDisgeom(f.get(), all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT));
    }
    ASSERT_NE(s->GEDisgeom, nullptr);
    ep_loadPreviousDBGeomsIntoSubFrag(m, s, f.get(), 1e9);  // sub-conformations bound to its geometries
    ASSERT_GE(s->SubConf.count, 1);
    EXPECT_EQ(f->watchesSize(), 2);  // the sub-fragment and its problem
    f.reset();
    EXPECT_EQ(zt::stopText([&] { ep_purgeFrag(m); }), "");
    EXPECT_EQ(m, nullptr);
    ep_Frag* none = nullptr;
    EXPECT_EQ(zt::stopText([&] { ep_purgeFrag(none); }), "");
}

}  // namespace
