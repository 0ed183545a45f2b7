// Torsion space: reading and applying the tree's angles, the torsion-space energy and
// gradient, and the torsion-space minimisation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"

namespace {

using ept::ModelPtr;

const double pi = 3.14159265358979323846;

// A model of hexane with hydrogens at a crude placement, one active sub-conformation.
class Hexane : public ::testing::Test {
protected:
    // The order matters. The sub-conformation must be active in the model before coordinates are
    // loaded into it, and the angles are read from those loaded coordinates. The model is already
    // built when the placement happens, so the load is what brings the new positions in.
    void SetUp() override
    {
        zt::crudePlace(f.get(), 5u);
        s = m.sub();
        c = ep_caSubFragSubConf(s);
        ep_activateFragSubConf(m.get(), s, 0, c);
        ep_fillSubConfLiveVDWPairs(c);
        ep_loadDBGeomSubConf(f->ownGeom(), m.get(), s, c);
        m->mode = 2;
        ep_readFragTor(m.get());
        crd = ep_gFragSubConfCrd(m.get(), c);
    }
    // Returns a copy, so that a snapshot stays as it was when the model's array is changed in
    // place.
    std::vector<double> coords() const { return std::vector<double>(crd, crd + m->crdCount); }
    // Looks only at the torsions directly below the root and passes over rigid ones. Gives null if
    // none is free, so callers check.
    ep_RotTorsion* firstFree() const
    {
        for (ep_RotTorsion* t = s->RootRotTorsion->ChildRotTorsion; t; t = t->nextSibling)
            if (!ep_tRotTorsionRigid(t)) return t;
        return nullptr;
    }

    zt::FragPtr f = zt::alkane(6, true);
    // Must be declared after the fragment: members are built in order of declaration, and the
    // model is made from the fragment. Destruction runs the other way, so the model goes first.
    ModelPtr m{ep_cFragForMinimizeMovie(f.get())};
    ep_SubFrag* s = nullptr;
    ep_SubConf* c = nullptr;
    double* crd = nullptr;
};

TEST_F(Hexane, ApplyingTheAnglesJustReadChangesNothing)
{
    // Without a free torsion the comparison would pass without testing anything.
    ASSERT_GT(m->torCount, 0);
    const std::vector<double> before = coords();
    // The angles are absolute targets, not increments. Applying the values just read therefore
    // asks for no turn, and only rounding may remain.
    ep_applySubFragTorsions(s, crd, m->Tor.elements);
    const std::vector<double> after = coords();
    for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-12);
}

TEST_F(Hexane, TurningOneTorsionMovesItsAtomsOnly)
{
    ep_RotTorsion* t = firstFree();
    ASSERT_TRUE(t);
    ep_Dihed* d = t->Dihed.at(t->Dihed.lower);
    const double phi0 = ep_computeNodeDihed(crd, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode);
    const std::vector<double> before = coords();
    m->Tor.at(t->torIndex) += 0.3;
    ep_applySubFragTorsions(s, crd, m->Tor.elements);
    const double phi1 = ep_computeNodeDihed(crd, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode);
    // The measured angle may wrap round, so the difference is taken modulo a full turn. From 3.0,
    // a turn of 0.3 may read -2.983; then -5.983 - 0.3 is about -2 pi, and the remainder is 0.
    EXPECT_NEAR(std::remainder(phi1 - phi0 - 0.3, 2 * pi), 0.0, 1e-9);
    std::vector<int> moves(static_cast<size_t>(s->Atom.count), 0);
    // Marks the atoms the torsion says it moves. Each atom has three coordinates, so a crdIndex of
    // 12 means atom 4.
    for (int i = t->RotNode.lower; i < t->RotNode.end(); ++i) moves[static_cast<size_t>(t->RotNode.at(i)->crdIndex / 3)] = 1;
    for (int a = 0; a < s->Atom.count; ++a) {
        double dd = 0.0;
        for (int k = 0; k < 3; ++k) dd += std::fabs(crd[3 * a + k] - before[static_cast<size_t>(3 * a + k)]);
        // Checks both directions: each listed atom must really move, so none may lie on the axis,
        // and each atom not listed must stay put.
        if (moves[static_cast<size_t>(a)])
            EXPECT_GT(dd, 1e-6) << a;
        else
            EXPECT_LT(dd, 1e-12) << a;
    }
}

TEST_F(Hexane, TorsionGradientMatchesCentralDifferences)
{
    m->mode = 1;
    ep_computeFragTorEnergyAndGradient(m.get());
    // The gradient is copied first, because the energy calls in the loop write to the same array
    // again.
    std::vector<double> g(m->TorGrad.elements, m->TorGrad.elements + m->torCount);
    for (int i = 0; i < m->torCount; ++i) {
        const double keep = m->Tor.at(i);
        // Each angle is shifted by 1e-6 both ways, which makes the divisor 2e-6, and is then put
        // back so that the next angle starts from the same point. The tolerance is relative for
        // gradients above 1 in size and absolute below: a gradient of 250 may differ by 0.0025.
        m->Tor.at(i) = keep + 1e-6;
        const double ep = ep_computeFragTorEnergyAndGradient(m.get());
        m->Tor.at(i) = keep - 1e-6;
        const double em = ep_computeFragTorEnergyAndGradient(m.get());
        m->Tor.at(i) = keep;
        EXPECT_NEAR((ep - em) / 2e-6, g[static_cast<size_t>(i)], 1e-5 * std::max(1.0, std::fabs(g[static_cast<size_t>(i)])))
            << i;
    }
}

TEST(EpTorsionSpace, MinimisationKeepsBondsAndAngles)
{
    zt::FragPtr f = zt::alkane(4, true);
    zt::crudePlace(f.get(), 3u);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    db_Geom* g = f->ownGeom();
    // Besides the energy, this call leaves the current length or angle in each term, which the two
    // lists below save as the values to keep.
    const double e0 = ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
    ep_Term* bonds = ep_gSubFragKindTerm(s, ep_BondKind);
    ep_Term* angles = ep_gSubFragKindTerm(s, ep_AngleKind);
    std::vector<double> lengths, bends;
    for (int i = 0; i < bonds->IntCrd.count; ++i) lengths.push_back(ep_vIntCrdBond(bonds->IntCrd.at(i))->curValue);
    for (int i = 0; i < angles->IntCrd.count; ++i) bends.push_back(ep_vIntCrdAngle(angles->IntCrd.at(i))->curValue);
    int iterations = 200;
    double e = 0.0;
    ep_minimizeDBGeomTorsionSpace(m.get(), g, iterations, e);
    EXPECT_GT(iterations, 0);
    // Evaluates again at the minimised geometry. This also refreshes the current values that the
    // loops below compare with the saved ones; only torsions may have changed.
    const double e1 = ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
    EXPECT_LT(e1, e0);
    for (int i = 0; i < bonds->IntCrd.count; ++i)
        EXPECT_NEAR(ep_vIntCrdBond(bonds->IntCrd.at(i))->curValue, lengths[static_cast<size_t>(i)], 1e-9);
    for (int i = 0; i < angles->IntCrd.count; ++i)
        EXPECT_NEAR(ep_vIntCrdAngle(angles->IntCrd.at(i))->curValue, bends[static_cast<size_t>(i)], 1e-9);

    // No tree torsion: nothing changes.
    zt::FragPtr ethane = zt::alkane(2, true);
    zt::crudePlace(ethane.get(), 1u);
    ModelPtr me(ep_cFragForMinimizeMovie(ethane.get()));
    // Runs only if the ethane model has no torsion to turn. The values 7 and 5.0 are arbitrary
    // marks that show whether the call wrote to its reference arguments.
    if (me.sub()->torCount == 0) {
        int it = 7;
        double en = 5.0;
        ep_minimizeDBGeomTorsionSpace(me.get(), ethane->ownGeom(), it, en);
        EXPECT_EQ(it, 7);
        EXPECT_EQ(en, 5.0);
    }
}

}  // namespace

namespace {

TEST(EpTorsionSpace, PeriodThreeTorsionEnergyAndGradient)
{
    // Four carbons without hydrogens, placed out of plane, leave the middle bond as the one
    // possible torsion.
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 350,150,60");
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_RotTorsion* t = s->RootRotTorsion ? s->RootRotTorsion->ChildRotTorsion : nullptr;
    if (!t || ep_tRotTorsionRigid(t)) GTEST_SKIP() << "no free tree torsion";
    // Dihedrals after the first lose their force constants and add nothing, so the torsion energy
    // has a closed form to check against.
    for (int j = t->Dihed.lower + 1; j < t->Dihed.end(); ++j) t->Dihed.at(j)->FConst.release();
    ep_Dihed* d = t->Dihed.at(t->Dihed.lower);
    // Both arrays need a slot before they are written, and they run in parallel: entry i of one
    // belongs to entry i of the other.
    d->FConst.create(1, "t");
    d->Period.create(1, "t");
    d->FConst.at(0) = 2.0;
    d->Period.at(0) = 3;
    d->phase = 0.0;
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m.get(), s, 0, c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(f->ownGeom(), m.get(), s, c);
    ep_readFragTor(m.get());
    const double phi = m->Tor.at(t->torIndex);
    ep_computeSubConfTorEnergyAndGradient(m.get(), c);
    // With constant 2, period 3 and phase 0 the energy is 2(1 + cos 3phi), which is 4 at phi = 0
    // and 0 at 60 degrees. The gradient is its derivative by phi, -6 sin 3phi.
    EXPECT_NEAR(c->TermEnergy.at(ep_TorsionKind), 2.0 * (1.0 + std::cos(3.0 * phi)), 1e-12);
    EXPECT_NEAR(m->TorGrad.at(t->torIndex), -3.0 * 2.0 * std::sin(3.0 * phi), 1e-12);
    // Taking the van der Waals part off the total must leave the torsion energy alone, so the
    // torsion-space energy carries no bond or angle part.
    EXPECT_NEAR(ep_computeSubConfTorEnergy(m.get(), c) - c->NBTermEnergy.at(ep_VDWPairKind),
                2.0 * (1.0 + std::cos(3.0 * phi)), 1e-9);
    m->mode = 2;
}

}  // namespace
