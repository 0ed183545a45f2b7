// Measures on a coordinate vector, their cached forms, canonical order and the angle
// lookups.
#include <gtest/gtest.h>

#include <cmath>

#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "smiles.h"

namespace {

using ept::ModelPtr;

constexpr double pi = 3.14159265358979323846;

// Four free atom nodes standing for the atoms of a four-carbon fragment, their points
// in one vector.
class FourNodes : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < 4; ++i) {
            n[i] = ep_cAtom();
            ep_aNodeDBNode(n[i], frag_->node(i));
            // Node i owns crd[3i] to crd[3i+2], so the four nodes fill the vector of twelve
            // exactly.
            ep_rNodeCrdIndex(n[i], 3 * i);
        }
    }
    void TearDown() override
    {
        for (ep_Atom*& a : n) {
            // The link to the data-model node is undone before the atom is destroyed. frag_ is
            // still alive here, since members are destroyed after TearDown.
            ep_dNodeDBNode(a, a->DBNode);
            ep_kAtom(a);
        }
    }
    void place(int i, double x, double y, double z) { ep_rNodePoint(n[i], crd, x, y, z); }
    // A, B, C on the z axis frame, D turned by theta about B-C.
    double dihedral(double theta)
    {
        place(0, 1, 0, 0);
        place(1, 0, 0, 0);
        place(2, 0, 0, 1);
        // B-C runs along z and A lies on +x, so theta is the dihedral itself: pi/2 puts D at (0,
        // 1, 1), a quarter turn from A.
        place(3, std::cos(theta), std::sin(theta), 1);
        return ep_computeNodeDihed(crd, n[0], n[1], n[2], n[3]);
    }

    zt::FragPtr frag_ = zt::alkane(4);
    ep_Atom* n[4] = {nullptr, nullptr, nullptr, nullptr};
    double crd[12] = {0};
};

// Negative turns must come back in the range from zero up to, but not including, a full turn:
// -pi/2 is reported as 3 pi/2.
TEST_F(FourNodes, DihedralIsIupacInZeroToTwoPi)
{
    EXPECT_NEAR(dihedral(0.0), 0.0, 1e-12);
    EXPECT_NEAR(dihedral(pi), pi, 1e-12);
    EXPECT_NEAR(dihedral(pi / 2), pi / 2, 1e-12);
    EXPECT_NEAR(dihedral(-pi / 2), 3 * pi / 2, 1e-12);
    // A small negative turn tests the wrap at the upper end: -0.01 must become about 6.273.
    const double justBelow = dihedral(-0.01);
    EXPECT_NEAR(justBelow, 2 * pi - 0.01, 1e-9);
    EXPECT_LT(justBelow, 2 * pi);
    // A, B, C collinear: undefined.
    place(0, -1, 0, 0);
    place(1, 0, 0, 0);
    place(2, 1, 0, 0);
    place(3, 1, 1, 0);
    // With A, B and C on the x axis there is no plane to measure from, wherever D lies. The result
    // is a fixed marker value, hence the exact comparison.
    EXPECT_EQ(ep_computeNodeDihed(crd, n[0], n[1], n[2], n[3]), ep_UNDEFINED_DIHED);
}

// The out-of-plane angle is the angle between e1 x e2 and e0 minus pi/2: zero in the
// plane, negative on the side that e1 x e2 points to.
TEST_F(FourNodes, OutOfPlaneSign)
{
    place(0, 0, 0, 0);   // centre
    place(2, 1, 0, 0);   // N1
    place(3, 0, 1, 0);   // N2
    place(1, -1, -1, 0); // N0 in the plane
    EXPECT_NEAR(ep_computeNodeOopl(crd, n[0], n[1], n[2], n[3]), 0.0, 1e-12);
    place(1, -1, -1, 1);
    // Here e1 x e2 is +z and N0 has a cosine of 1/sqrt(3) with it. The angle is 54.7 degrees, and
    // less 90 gives -35.3 degrees.
    EXPECT_NEAR(ep_computeNodeOopl(crd, n[0], n[1], n[2], n[3]), -std::asin(1.0 / std::sqrt(3.0)), 1e-12);
    place(1, -1, -1, -1);
    EXPECT_GT(ep_computeNodeOopl(crd, n[0], n[1], n[2], n[3]), 0.0);
}

TEST_F(FourNodes, AnglesDistancesAndCanonicalOrder)
{
    place(0, 1, 0, 0);
    place(1, 0, 0, 0);
    place(2, 0, 2, 0);
    EXPECT_NEAR(ep_computeNodeAngle(crd, n[0], n[1], n[2]), pi / 2, 1e-12);
    EXPECT_NEAR(ep_computeNodeLinBend(crd, n[0], n[1], n[2]), pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(ep_computeNodeNodeDistance2(crd, n[1], n[2]), 4.0);
    EXPECT_DOUBLE_EQ(ep_computeNodeNodeDistance(crd, n[1], n[2]), 2.0);

    // The canonicalising calls rewrite the caller's pointers, so the nodes are held as ep_Node
    // pointers. They go in as 3-2-1-0 and must come out as 0-1-2-3.
    ep_Node* a = n[3];
    ep_Node* b = n[2];
    ep_Node* c = n[1];
    ep_Node* d = n[0];
    ep_canonicalizeNode4(a, b, c, d);
    EXPECT_EQ(a, n[0]);
    EXPECT_EQ(b, n[1]);
    EXPECT_EQ(c, n[2]);
    EXPECT_EQ(d, n[3]);
    ep_canonicalizeNode4(a, b, c, d);  // already canonical
    EXPECT_EQ(a, n[0]);
    ep_Node* e = n[2];
    ep_Node* f = n[1];
    ep_canonicalizeNode2(e, f);
    EXPECT_EQ(e, n[1]);
}

// Model coordinates (data-model / 100) of a fixture geometry, one block.
std::vector<double> modelCoordinates(ep_SubFrag* s, db_Geom* geom)
{
    // The vector follows the order of the model's atom list, and each atom finds its point through
    // its data-model index. The result fits the node forms only if atom i has coordinate index 3i.
    std::vector<double> v(static_cast<size_t>(3 * s->Atom.count));
    for (int i = 0; i < s->Atom.count; ++i) {
        const ku_Point* p = geom->point(s->Atom.at(i)->DBNode->index());
        v[3 * i] = p->x / 100.0;
        v[3 * i + 1] = p->y / 100.0;
        v[3 * i + 2] = p->z / 100.0;
    }
    return v;
}

// Bonds come first: ep_computeAngle is given no coordinates and can only use what the bond update
// stored. Call this again whenever v changes, before reading the cached forms.
void refreshCaches(ep_SubFrag* s, double* v)
{
    for (int i = 0; i < ept::termCount(s, ep_BondKind); ++i)
        ep_updateBondLength(v, ep_vIntCrdBond(ept::term(s, ep_BondKind, i)));
    for (int i = 0; i < ept::termCount(s, ep_AngleKind); ++i)
        ep_computeAngle(ep_vIntCrdAngle(ept::term(s, ep_AngleKind, i)));
}

TEST(EpMeasures, CachedFormsMatchTheNodeForms)
{
    zt::FragPtr f = zt::ethanol(true);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    std::vector<double> v = modelCoordinates(s, f.geom());
    refreshCaches(s, v.data());
    ep_Bond* b0 = ep_vIntCrdBond(ept::term(s, ep_BondKind, 0));
    // The first bond lies along x in the fixture, so its stored vector has the whole length in its
    // first component, 154 pm being 1.54 here.
    EXPECT_NEAR(b0->fwdVec[0], 1.54, 1e-9);  // C-C 154 pm
    for (int i = 0; i < ept::termCount(s, ep_AngleKind); ++i) {
        ep_Angle* a = ep_vIntCrdAngle(ept::term(s, ep_AngleKind, i));
        EXPECT_NEAR(ep_computeAngle(a), ep_computeNodeAngle(v.data(), a->LeftNode, a->CenterNode, a->RightNode),
                    1e-12);
    }
    for (int i = 0; i < ept::termCount(s, ep_TorsionKind); ++i) {
        ep_Torsion* t = ep_vIntCrdTorsion(ept::term(s, ep_TorsionKind, i));
        // One torsion holds a dihedral for each of its pairs of outer nodes; they share the two
        // inner nodes, which come from the torsion itself.
        for (int k = 0; k < ep_sTorsionDihed(t); ++k) {
            ep_Dihed* d = ep_iTorsionDihed(t, k);
            EXPECT_NEAR(ep_computeDihed(d),
                        ep_computeNodeDihed(v.data(), d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode),
                        1e-9);
        }
        EXPECT_NE(ep_computeTorsionDihed(v.data(), t), ep_UNDEFINED_DIHED);
    }
}

TEST(EpMeasures, CachedOutOfPlaneMatchesTheNodeForm)
{
    // One hydrogen is raised 20 pm out of the plane. A flat molecule would give zero and leave the
    // sign and size of the angle untested.
    zt::FragPtr f = zt::makeFrag("C O H H", "0-1:200 0-2 0-3", "0,0,0; 120,0,0; -60,90,20; -60,-90,0");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ASSERT_EQ(ept::termCount(s, ep_OoplKind), 1);
    std::vector<double> v = modelCoordinates(s, f.geom());
    refreshCaches(s, v.data());
    ep_Oopl* o = ep_vIntCrdOopl(ept::term(s, ep_OoplKind, 0));
    // The centre comes first and the three neighbours follow in stored order, since swapping Node1
    // and Node2 would flip the sign.
    const double value = ep_computeNodeOopl(v.data(), o->CenterNode, o->Node0, o->Node1, o->Node2);
    EXPECT_NE(value, 0.0);
    EXPECT_NEAR(ep_computeOopl(o), value, 1e-12);
}

// In cyclopropane the angles centred on C0 (ends C1, C2) and on C1 (ends C0, C2)
// share bond C0-C1 and key C2; the one centred on C0 is registered first.
TEST(EpMeasures, CentredAngleLookupPicksTheCentre)
{
    zt::FragPtr f = zt::smiles("C1CC1");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubFrag* s = m.sub();
    ep_Atom* c0 = ept::atomNode(s, f.get(), 0);
    ep_Atom* c1 = ept::atomNode(s, f.get(), 1);
    ep_Atom* c2 = ept::atomNode(s, f.get(), 2);
    // The plain lookup returns the angle centred on C0 although C1 is the middle argument, because
    // it takes the first match for the bond and key.
    EXPECT_EQ(ep_findAngle(c0, c1, c2)->CenterNode, c0);
    EXPECT_EQ(ep_findCentredAngle(c0, c1, c2)->CenterNode, c1);
    // The centred lookup goes by its middle argument, and exchanging the two ends finds the same
    // centre.
    EXPECT_EQ(ep_findCentredAngle(c2, c1, c0)->CenterNode, c1);
    EXPECT_EQ(ep_findCentredAngle(c1, c0, c2)->CenterNode, c0);
    EXPECT_NE(ep_findBond(c2, c0), nullptr);
    EXPECT_EQ(ep_findBond(c0, c1), ep_findBond(c1, c0));
    ep_SubFrag* found = nullptr;
    ep_Atom* atom = nullptr;
    // This call reports the sub-fragment and the atom through its last two arguments, both null
    // until then.
    EXPECT_EQ(ep_findFragDBNodeAtom(m.get(), f->node(2), found, atom), c2);
    EXPECT_EQ(found, s);
    EXPECT_EQ(ep_findFragDBFragSubFrag(m.get(), f->node(2)), s);
    EXPECT_EQ(ep_gNodeSubFrag(c2), s);
}

// An energy of part of a molecule can be read back from the geometry but does not count as
// recorded. The partial case comes first because the whole-molecule one sets the flag.
TEST(EpMeasures, PartialMoleculeEnergyBypassesTheAbsoluteEnergy)
{
    zt::FragPtr f = zt::ethanol(true);
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), true);
    // Ethanol has nine atoms, so clearing the bit on atom 8 leaves out the last one and makes the
    // model partial.
    f.atom(8)->setBit(bit.get(), false);
    ModelPtr part(ep_cFragForFastAnalysis(f.get(), bit.get()));
    ep_rSubFragGeomEnergy(part.sub(), f.geom(), 1234.0);
    EXPECT_DOUBLE_EQ(f.geom()->absEnergy(), 1234.0);
    EXPECT_FALSE(f.geom()->energyRecorded());
    ModelPtr whole(ep_cFragForFastAnalysis(f.get()));
    ep_rSubFragGeomEnergy(whole.sub(), f.geom(), 99.0);
    EXPECT_TRUE(f.geom()->energyRecorded());
}

}  // namespace
