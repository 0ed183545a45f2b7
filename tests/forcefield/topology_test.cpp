// Topology building: the terms each factory makes, their parameters in the model's
// units, the peptide and partial-molecule flags, and the dihedral parameters.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "pa.h"
#include "smiles.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;
using ept::stops;
using ept::termCount;

constexpr double pi = 3.14159265358979323846;

// Expected number of terms of each kind for one molecule, hydrogens included. A torsion is counted
// once for its central bond, however many dihedrals it holds, so ethane has 1 torsion and not 9.
struct CountCase {
    const char* name;
    const char* smiles;
    int bonds, angles, torsions, oopls, linBends;
};

TEST(EpTopology, TermCountsOfSmallMolecules)
{
    // The counts follow from the bonding. Ethane has 1 C-C and 6 C-H bonds, and each four-bonded
    // carbon gives 6 angles, so 2 x 6 = 12. Cyclopropane has 3 + 6 bonds and 3 x 6 = 18 angles. In
    // but-2-yne only the two methyl carbons give ordinary angles (12), while each of the two
    // linear centres gives one linear bend. In ethene each carbon has three neighbours, hence 3
    // angles and one out-of-plane term per carbon.
    const CountCase cases[] = {
        {"ethane", "CC", 7, 12, 1, 0, 0},
        {"cyclopropane", "C1CC1", 9, 18, 0, 0, 0},  // every ring bond has a shared outer atom
        {"but-2-yne", "CC#CC", 9, 12, 0, 0, 2},     // linear centres: bends only, no torsion
        {"ethene", "C=C", 5, 6, 1, 2, 0},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = zt::smiles(c.smiles);
        ASSERT_TRUE(f);
        ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ASSERT_TRUE(m);
        ep_SubFrag* s = m.sub();
        EXPECT_EQ(termCount(s, ep_BondKind), c.bonds);
        EXPECT_EQ(termCount(s, ep_AngleKind), c.angles);
        EXPECT_EQ(termCount(s, ep_TorsionKind), c.torsions);
        EXPECT_EQ(termCount(s, ep_OoplKind), c.oopls);
        EXPECT_EQ(termCount(s, ep_LinBendKind), c.linBends);
    }
}

TEST(EpTopology, TwoAtomsMakeOneBondAndNoBondNoModel)
{
    zt::FragPtr two = zt::makeFrag("O O", "0-1:200");
    ModelPtr m(ep_cFragForMinimizeMovie(two.get()));
    ASSERT_TRUE(m);
    EXPECT_EQ(termCount(m.sub(), ep_BondKind), 1);
    // A kind with nothing in it has no term object at all: the getter returns null and not an
    // empty list. Code that walks the terms has to test for that first.
    EXPECT_EQ(ep_gSubFragAngleTerm(m.sub()), nullptr);
    EXPECT_EQ(ep_gSubFragTorsionTerm(m.sub()), nullptr);
    EXPECT_EQ(ep_gSubFragVDWPairNBTerm(m.sub()), nullptr);
    EXPECT_EQ(ep_suFragTermEnergy(m.get()), 12);
    EXPECT_EQ(ep_suFragNBTermEnergy(m.get()), 1);
    EXPECT_EQ(ep_gFragKindTerm(m.get(), ep_BondConstraintKind), nullptr);  // frag index never sized

    // A single atom has no bond, so the factory answers with null instead of stopping. Callers
    // have to check the result before using the model.
    zt::FragPtr lone = zt::makeFrag("C");
    EXPECT_EQ(ep_cFragForSinglePointEnergy(lone.get()), nullptr);
}

// Ethane: the one torsion has 9 dihedrals, each force constant the searched
// coefficient / 9 / 1000 at the period of its index.
TEST(EpTopology, EthaneDihedralsShareTheTorsionConstant)
{
    zt::FragPtr f = zt::alkane(2, true);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ASSERT_EQ(termCount(s, ep_TorsionKind), 1);
    ep_Torsion* t = ep_vIntCrdTorsion(ept::term(s, ep_TorsionKind, 0));
    ASSERT_EQ(ep_sTorsionDihed(t), 9);
    for (int i = 0; i < 9; ++i) {
        ep_Dihed* d = ep_iTorsionDihed(t, i);
        EXPECT_DOUBLE_EQ(ep_gDihedScale(d), 9.0);
        // The four atoms are taken from left to right along the dihedral. The outer two belong to
        // the dihedral itself, the middle two to the torsion that all nine dihedrals share.
        ep_Atom* n[4] = {d->ToLeftNode->vAtom(), t->LeftNode->vAtom(), t->RightNode->vAtom(),
                         d->ToRightNode->vAtom()};
        int count = 0;
        double phase = 0.0;
        ku_VecT<double> c;
        pa_Param* p = s->PAParam;
        // Every atom node here stands for a db_Atom, which the downcast relies on.
        auto dbAtom = [](ep_Atom* a) { return static_cast<db_Atom*>(a->DBNode); };
        pa_searchDihedParams(p, dbAtom(n[0]), n[0]->PAAtom, p, dbAtom(n[1]), n[1]->PAAtom, p, dbAtom(n[2]),
                             n[2]->PAAtom, p, dbAtom(n[3]), n[3]->PAAtom, count, c, phase);
        const ku_VecT<double>& cc = c;
        int k = 0;
        for (int j = 0; j < count; ++j) {
            // Zero coefficients are not stored, so k counts the stored entries while j still gives
            // the period. With coefficients 0, 0, x the dihedral holds one entry, at index 0, with
            // period 3.
            if (cc[j] == 0.0) continue;
            EXPECT_DOUBLE_EQ(ep_gDihedFConst(d, k), cc[j] / 9.0 / 1000.0);
            EXPECT_EQ(ep_gDihedPeriod(d, k), j + 1);
            ++k;
        }
        // The getter gives the index of the last stored entry, one less than their number, which
        // also proves that no extra entry was kept.
        EXPECT_EQ(ep_suDihedFConst(d), k - 1);
    }
}

// Each out-of-plane term has the parameters of its own centre and neighbours in
// bond order, even where the keys of two centres might collide.
TEST(EpTopology, OutOfPlaneTermsGetTheirOwnParameters)
{
    // The carbonyl carbon, the six ring carbons and the two vinyl carbons each have three
    // neighbours, in differing surroundings. That gives enough centres for a mix-up of parameters
    // to show.
    zt::FragPtr f = zt::smiles("CC(=O)Nc1ccccc1C=C");
    ASSERT_TRUE(f);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    const int n = termCount(s, ep_OoplKind);
    ASSERT_GE(n, 8);
    std::set<std::pair<double, double>> distinct;
    for (int i = 0; i < n; ++i) {
        ep_Oopl* o = ep_vIntCrdOopl(ept::term(s, ep_OoplKind, i));
        db_Atom* centre = static_cast<db_Atom*>(o->CenterNode->DBNode);
        std::vector<db_Atom*> nb;
        // The neighbours are collected in the centre's own bond order, because the search below is
        // given them in that order. Exactly three are required, as nb[0] to nb[2] are read without
        // a further check.
        for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) nb.push_back(db_oOtherAtomBond(b, centre));
        ASSERT_EQ(nb.size(), 3u);
        // Finds the parameter type the model gave to a data-model atom, going through the atom's
        // index in the fragment.
        auto type = [&](db_Atom* a) { return ept::atomNode(s, f.get(), a->index())->PAAtom; };
        double ref = 0.0;
        int count = 0;
        ku_VecT<double> c;
        pa_Param* p = s->PAParam;
        pa_searchOoplParams(p, centre, type(centre), p, nb[0], type(nb[0]), p, nb[1], type(nb[1]), p, nb[2],
                            type(nb[2]), ref, count, c);
        const ku_VecT<double>& cc = c;
        // The force constant comes from the second coefficient, at index 1, divided by 1000; the
        // reference value is taken over unscaled.
        EXPECT_DOUBLE_EQ(ep_gOoplForceConst(o), cc[1] / 1000.0);
        EXPECT_DOUBLE_EQ(ep_gOoplRefValue(o), ref);
        distinct.insert({ep_gOoplForceConst(o), ep_gOoplRefValue(o)});
        // The outer node of lower data-model index comes first.
        EXPECT_LT(ep_gNodeDBIndex(o->Node0), ep_gNodeDBIndex(o->Node2));
        // The angle between the last two outer nodes at this centre has to exist and be marked as
        // wanting its normal.
        EXPECT_TRUE(ep_tAngleWantNormal(ep_findCentredAngle(o->Node1->vAtom(), o->CenterNode->vAtom(),
                                                            o->Node2->vAtom())));
    }
    // Without this check the test would say little if all centres happened to share one pair of
    // values.
    EXPECT_GE(distinct.size(), 2u);
}

// But-2-ene with every hydrogen; the central bond's code and the unknown-chirality
// bits of its atoms decide the peptide flag.
zt::FragPtr butene(int code, bool unknown1, bool unknown2)
{
    zt::FragSpec spec;
    spec.atoms("C C C C H H H H H H H H");
    spec.bond(0, 1).bond(1, 2, code).bond(2, 3);
    // The two middle carbons get one hydrogen each and the two end carbons three each, so both
    // ends of the central bond have one carbon and one hydrogen besides each other.
    spec.bonds("0-4 0-5 0-6 1-7 2-8 3-9 3-10 3-11");
    zt::FragPtr f = spec.build();
    if (unknown1) f.atom(1)->setStereoFlags(db_StereoUnknown);
    if (unknown2) f.atom(2)->setStereoFlags(db_StereoUnknown);
    return f;
}

TEST(EpTopology, PeptideFlagOfDoubleBonds)
{
    struct Case {
        int code;
        bool u1, u2;
        // With code 200 one atom of unknown chirality is not enough to clear the flag; both must
        // be unknown. Code 201 gives no flag even with both known.
        short flag;
    } cases[] = {{200, false, false, 1}, {200, true, false, 1}, {200, true, true, 0}, {201, false, false, 0}};
    for (const Case& c : cases) {
        // Packs the case into one number for the failure message: code 200 with both atoms unknown
        // reads 2003, with only the first unknown 2002.
        SCOPED_TRACE(c.code * 10 + c.u1 * 2 + c.u2);
        zt::FragPtr f = butene(c.code, c.u1, c.u2);
        ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_SubFrag* s = m.sub();
        short any = 0;
        for (int i = 0; i < termCount(s, ep_TorsionKind); ++i) {
            ep_Torsion* t = ep_vIntCrdTorsion(ept::term(s, ep_TorsionKind, i));
            // Only the torsion about the central bond counts, stored with atom 1 on the left and
            // atom 2 on the right. If none matched, the value would stay 0, so the cases that
            // expect 1 also prove that this torsion exists and has this direction.
            if (ep_gNodeDBIndex(t->LeftNode) == 1 && ep_gNodeDBIndex(t->RightNode) == 2) any = ep_tTorsionPeptide(t);
        }
        EXPECT_EQ(any, c.flag);
        EXPECT_EQ(ep_tSubFragPeptideCheck(s), c.flag);
    }
}

// Ethanol without its hydroxyl hydrogen: the oxygen's type counts it as folded in.
TEST(EpTopology, SubsetFoldsExcludedNeighbours)
{
    zt::FragPtr f = zt::ethanol(true);
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), true);
    // Atom 8 is the hydroxyl hydrogen. Leaving it out of the set takes away one atom and one bond,
    // so the model has 8 atoms and 7 bonds.
    f.atom(8)->setBit(bit.get(), false);
    ModelPtr m(ep_cFragForFastAnalysis(f.get(), bit.get()));
    ep_SubFrag* s = m.sub();
    EXPECT_EQ(ep_tSubFragPartialMolecule(s), 1);
    EXPECT_EQ(ep_sSubFragAtom(s), 8);
    EXPECT_EQ(termCount(s, ep_BondKind), 7);
    // A reference type for the oxygen, made with one neighbour folded in. The model's own type
    // must have the same disc value. The test owns this object and has to purge it.
    pa_Atom* folded = pa_cAtom(s->PAParam, f.atom(2), 1);
    EXPECT_EQ(ept::atomNode(s, f.get(), 2)->PAAtom->disc, folded->disc);
    pa_purgeAtom(folded);
    EXPECT_EQ(ept::atomNode(s, f.get(), 8), nullptr);

    ModelPtr whole(ep_cFragForFastAnalysis(f.get()));
    EXPECT_EQ(ep_tSubFragPartialMolecule(whole.sub()), 0);
}

TEST(EpTopology, DihedralPhaseSnapsNearZeroAndPi)
{
    // The first two phases lie within 0.001 of pi or zero and snap to exact cosines and sines;
    // 0.002 lies outside and keeps its computed values. The comparisons below are exact, so a
    // nearly snapped value would fail.
    struct Case {
        double phase, cosPhase, sinPhase;
    } cases[] = {{pi + 0.0005, -1.0, 0.0}, {0.0009, 1.0, 0.0}, {0.002, std::cos(0.002), std::sin(0.002)}};
    for (const Case& c : cases) {
        ep_Dihed* d = ep_cDihed();
        ku_VecT<double> coef;
        coef.append(0.0);
        coef.append(6000.0);
        coef.append(0.0);
        // With a scale of 2 the coefficient 6000 becomes 6000 / 2 / 1000 = 3. It stands at index
        // 1, hence period 2, and the two zeros around it are dropped, leaving one entry at index
        // 0.
        ep_parameterizeDihed(d, 3, coef, c.phase, 2.0);
        EXPECT_EQ(ep_gDihedCosPhase(d), c.cosPhase);
        EXPECT_EQ(ep_gDihedSinPhase(d), c.sinPhase);
        ASSERT_EQ(ep_suDihedFConst(d), 0);
        EXPECT_DOUBLE_EQ(ep_gDihedFConst(d, 0), 3.0);
        EXPECT_EQ(ep_gDihedPeriod(d, 0), 2);
        ep_purgeDihed(d);
    }
    // When all coefficients are zero nothing is stored, and the last index is -1.
    ep_Dihed* zero = ep_cDihed();
    ku_VecT<double> none;
    none.append(0.0);
    ep_parameterizeDihed(zero, 1, none, 0.0, 1.0);
    EXPECT_EQ(ep_suDihedFConst(zero), -1);
    ep_purgeDihed(zero);
}

TEST(EpTopology, ParameterizeRefusesShortCoefficients)
{
    ep_Bond* b = ep_cBond();
    ku_VecT<double> one;
    one.append(1.0);
    // A count of 1 is refused as too few. A count of 2 with only one value present also stops,
    // this time at the bounds check of the vector.
    EXPECT_TRUE(stops([&] { ep_parameterizeBond(b, 150.0, 1, one); }));
    EXPECT_EQ(zt::stopText([&] { ep_parameterizeBond(b, 150.0, 2, one); }), "bounds violation");
    one.append(2.0);
    // The same bond is used again after both refusals and must still accept good input. The length
    // of 150 is stored as 150 / 100 = 1.5.
    ep_parameterizeBond(b, 150.0, 2, one);
    EXPECT_DOUBLE_EQ(ep_gBondForceConst(b), 20.0);
    EXPECT_DOUBLE_EQ(ep_gBondRefValue(b), 1.5);
    ep_kBond(b);
}

TEST(EpTopology, CornerFlapKeepsHydrogensNextToMultipleBondsOrLoneOnes)
{
    zt::FragPtr f = zt::smiles("C=CC");
    ASSERT_TRUE(f);
    int kept = 0;
    for (int i = 0; i < f->nodesSize(); ++i)
        if (du_tAtomIsHydrogen(f.atom(i))) kept += ep_tHydrogenKeptForCornerFlap(f.atom(i));
    // Propene has six hydrogens; the three on the methyl carbon are not kept. The corner-flap
    // model thus has 3 + 3 = 6 atoms, whereas the bond-rotation model has the three carbons alone.
    EXPECT_EQ(kept, 3);  // the three on the double-bonded carbons
    ModelPtr flap(ep_cFragForDMCornerFlap(f.get()));
    EXPECT_EQ(ep_sSubFragAtom(flap.sub()), 6);
    ModelPtr rot(ep_cFragForDMBondRotation(f.get()));
    EXPECT_EQ(ep_sSubFragAtom(rot.sub()), 3);
    EXPECT_NE(ep_fSubFragRootRotTorsion(rot.sub()), nullptr);
    EXPECT_DOUBLE_EQ(ep_gSubFragVdwCutOff(rot.sub()), 4.0);
}

TEST(EpTopology, FlexibleFitTakesTwoMolecules)
{
    zt::FragPtr a = zt::ethanol(true);
    zt::FragPtr b = zt::alkane(3, true);
    ModelPtr m(ep_cFragForFlexibleFit(a.get(), b.get()));
    ASSERT_EQ(ep_sFragSubFrag(m.get()), 2);
    // The second fragment becomes the sub-fragment at index 1, and the lookup by fragment must
    // lead to that same object.
    EXPECT_EQ(ep_fSubFragDBFrag(m.sub(1)), b.get());
    EXPECT_EQ(ep_fFragSubFragHash(m.get(), b.get()), m.sub(1));
}

}  // namespace
