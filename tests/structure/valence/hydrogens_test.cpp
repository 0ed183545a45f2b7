// Adding and removing hydrogens: counts, the standard bond fields, positions in
// the fragment's own geometry, the planar placement, the tetrahedral hydrogen
// (never NaN), charges and N-oxides, and substituent groups.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "dmCycle.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmValence.h"
#include "dmconf.h"
#include "fixture.h"
#include "messages.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duGroup.h"

namespace {

using valtest::angleDeg;
using valtest::dist;

int hydrogenCount(db_Frag* f)
{
    int n = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) n += du_tAtomIsHydrogen(a);
    return n;
}

TEST(AddHydrogens, EthanolSkeletonGetsSixStandardHydrogens)
{
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");
    dm_refillFragValence(f.get(), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(f->nodesSize(), 9);
    EXPECT_EQ(hydrogenCount(f.get()), 6);
    EXPECT_EQ(du_sAtomBond(f.atom(0)), 4);
    EXPECT_EQ(du_sAtomBond(f.atom(1)), 4);
    EXPECT_EQ(du_sAtomBond(f.atom(2)), 2);
    for (int i = 2; i < f->edgesSize(); ++i) {
        db_Bond* b = f.bond(i);
        EXPECT_EQ(b->code(), 100);
        EXPECT_EQ(b->direction1(), 0);
        EXPECT_EQ(b->direction2(), 0);
        EXPECT_TRUE(du_tAtomIsHydrogen(b->atom2()));
    }
    // Nothing is missing any more.
    EXPECT_EQ(dm_addNecessaryHydrogens(f.atom(0), db_NO_UBIT, db_NO_UBIT), 1);
    EXPECT_EQ(f->nodesSize(), 9);
}

TEST(AddHydrogens, BareCarbonBecomesTetrahedralMethane)
{
    zt::FragPtr f = zt::makeFrag("C", "", "10,20,30");
    db_Atom* c = f.atom(0);
    dm_addNecessaryHydrogens(c, db_NO_UBIT, db_NO_UBIT);
    ASSERT_EQ(f->nodesSize(), 5);
    db_Geom* g = f.geom();
    const double len = dm_getIdealBondLength(c->elem(), du_getElem(1), 100);
    // The first hydrogen stays along +x.
    ku_Point h1 = *db_f2ConfNodePoint(g, f->node(1)) - *db_f2ConfNodePoint(g, c);
    EXPECT_NEAR(h1.x, len, 1e-6);
    EXPECT_NEAR(h1.y, 0.0, 1e-6);
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(dist(g, c, f->node(i)), len, 1e-6);
        for (int j = i + 1; j <= 4; ++j) EXPECT_NEAR(angleDeg(g, f->node(i), c, f->node(j)), 109.4712206, 1e-4);
    }
}

TEST(AddHydrogens, NoGeometryMeansNoPoints)
{
    zt::FragPtr f = zt::makeFrag("O");
    db_Atom* h = nullptr;
    db_Bond* b = nullptr;
    dm_addTerminalHydrogen(f.atom(0), h, b);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(b->atom1(), f.atom(0));
    EXPECT_EQ(b->atom2(), h);
    dm_addNecessaryHydrogens(f.atom(0), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(du_sAtomBond(f.atom(0)), 2);
}

TEST(AddHydrogens, PlanarPlacementOppositeTheBondsNotExcluded)
{
    // A carbon with three neighbours in the plane z = 5; the bond to atom 3 is
    // marked as excluded.
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 0-2 0-3", "0,0,5; 150,0,5; 0,-150,5; -100,100,5");
    db_ScopedUBit excluded, kind;
    f->setBondBits(excluded.get(), false);
    f.bond(2)->setBit(excluded.get(), true);
    dm_addNecessaryHydrogens(f.atom(0), excluded.get(), kind.get());
    ASSERT_EQ(f->nodesSize(), 5);
    const ku_Point& h = *db_f2ConfNodePoint(f.geom(), f->node(4));
    const double r = 150.0 / std::sqrt(2.0);
    EXPECT_NEAR(h.x, -r, 1e-9);
    EXPECT_NEAR(h.y, r, 1e-9);
    EXPECT_NEAR(h.z, 5.0, 1e-12);
}

TEST(AddHydrogens, PlanarPlacementWhenTheDirectionsCancel)
{
    // The two bonds that count point in opposite directions: the hydrogen goes
    // along -x at their mean length, never to a NaN point.
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 0-2 0-3", "0,0,0; 0,100,0; 0,-140,0; 90,0,0");
    db_ScopedUBit excluded, kind;
    f->setBondBits(excluded.get(), false);
    f.bond(2)->setBit(excluded.get(), true);
    dm_addNecessaryHydrogens(f.atom(0), excluded.get(), kind.get());
    const ku_Point& h = *db_f2ConfNodePoint(f.geom(), f->node(4));
    EXPECT_NEAR(h.x, -120.0, 1e-9);
    EXPECT_NEAR(h.y, 0.0, 1e-9);
    EXPECT_EQ(h.z, 0.0);
}

TEST(AddHydrogens, SurplusTerminalHydrogensGoFirstInBondOrder)
{
    zt::FragPtr f = zt::makeFrag("C:2 H H H H C", "0-1 0-2 0-3 0-4 1-5");
    // Hydrogen 1 is not terminal (bonded to atom 5 as well): it stays.
    db_Atom* h1 = f.atom(1);
    db_Atom* h4 = f.atom(4);
    dm_refillAtomValence(f.atom(0), db_NO_UBIT, db_NO_UBIT);
    ASSERT_EQ(du_sAtomBond(f.atom(0)), 2);
    EXPECT_EQ(f->nodesSize(), 4);
    // Hydrogens 2 and 3 went; 1 and 4 are the carbon's neighbours now.
    db_Bond* first = f.atom(0)->firstBond();
    EXPECT_EQ(db_oOtherAtomBond(first, f.atom(0)), h1);
    EXPECT_EQ(db_oOtherAtomBond(f.atom(0)->nextBond(first), f.atom(0)), h4);
    EXPECT_EQ(h4->index(), 2);
}

TEST(AddHydrogens, ChargedAtomsAndNOxides)
{
    // Sodium is less electronegative than hydrogen: a cation gets none.
    zt::FragPtr na = zt::makeFrag("Na+");
    dm_refillAtomValence(na.atom(0), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(na->nodesSize(), 1);
    // An ammonium nitrogen does.
    zt::FragPtr nh4 = zt::makeFrag("N+");
    dm_refillAtomValence(nh4.atom(0), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(du_sAtomBond(nh4.atom(0)), 4);

    // The terminal oxygen of an N+ without an O- becomes the O-.
    zt::FragPtr ox = zt::makeFrag("C N+ O", "0-1 1-2");
    int nBonds = 0, nHydrogens = 0;
    EXPECT_EQ(dm_tNOxideOxygen(ox.atom(2), nBonds, nHydrogens), 1);
    EXPECT_EQ(nBonds, 1);
    dm_refillAtomValence(ox.atom(2), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(ox.atom(2)->charge(), -1);
    EXPECT_EQ(du_sAtomBond(ox.atom(2)), 1);
    // Once it is there, the N+ has its O-.
    EXPECT_EQ(dm_tNOxideOxygen(ox.atom(2), nBonds, nHydrogens), 0);
}

TEST(AddHydrogens, TetrahedralHydrogenOppositeItsNeighbours)
{
    zt::FragPtr f = zt::makeFrag("N C C C", "0-1 0-2 0-3", "0,0,0; 100,0,-40; -50,86.6025403784,-40; -50,-86.6025403784,-40");
    db_Atom* h = nullptr;
    db_Bond* b = nullptr;
    dm_addTetrahedralHydrogen(f.atom(0), h, b);
    const ku_Point& p = *db_f2ConfNodePoint(f.geom(), h);
    const double len = dm_getIdealBondLength(f.atom(0)->elem(), du_getElem(1), 100);
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    EXPECT_NEAR(p.z, len, 1e-6);
    EXPECT_EQ(b->code(), 100);
    EXPECT_EQ(valtest::stopText([&] { dm_addTetrahedralHydrogen(f.atom(1), h, b); }),
              "dm_addTetrahedralHydrogen : wrong bond count!!\n");
}

TEST(AddHydrogens, TetrahedralHydrogenOfAPlanarOrCollapsedCentreIsNeverNaN)
{
    // Three bonds in one plane at 120 degrees: along the plane's normal.
    zt::FragPtr planar = zt::makeFrag("C C C C", "0-1 0-2 0-3", "0,0,0; 100,0,0; -50,86.6025403784,0; -50,-86.6025403784,0");
    db_Atom* h = nullptr;
    db_Bond* b = nullptr;
    dm_addTetrahedralHydrogen(planar.atom(0), h, b);
    const ku_Point& p = *db_f2ConfNodePoint(planar.geom(), h);
    ASSERT_TRUE(valtest::finite(p));
    const double len = dm_getIdealBondLength(planar.atom(0)->elem(), du_getElem(1), 100);
    EXPECT_NEAR(std::fabs(p.z), len, 1e-6);
    // Every neighbour on the atom's own point.
    zt::FragPtr collapsed = zt::makeFrag("C C C C", "0-1 0-2 0-3", "1,2,3; 1,2,3; 1,2,3; 1,2,3");
    dm_addTetrahedralHydrogen(collapsed.atom(0), h, b);
    const ku_Point& q = *db_f2ConfNodePoint(collapsed.geom(), h);
    ASSERT_TRUE(valtest::finite(q));
    EXPECT_NEAR(dist(collapsed.geom(), collapsed.atom(0), h), len, 1e-9);
}

TEST(AddHydrogens, NewHydrogensJoinTheSubstituentsOfTheirAtom)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    db_Substit* sub = new db_Substit(f.get(), nullptr, 2, ku_str("OH"));
    db_Group* pure = du_addGroup(f.get(), nullptr, nullptr);
    du_addGroupAtom(pure, f.atom(1));
    du_addGroupAtom(sub, f.atom(1));
    dm_refillFragValence(f.get(), db_NO_UBIT, db_NO_UBIT);
    ASSERT_EQ(f->nodesSize(), 6);
    // The hydroxyl hydrogen (the last atom added) with its bond joins the substituent only.
    db_Atom* h = f.atom(5);
    ASSERT_EQ(db_oOtherAtomBond(h->firstBond(), h), f.atom(1));
    EXPECT_NE(sub->findNode(h), nullptr);
    EXPECT_NE(sub->findEdge(h->firstBond()), nullptr);
    EXPECT_EQ(pure->findNode(h), nullptr);
    EXPECT_EQ(sub->nodeMembsSize(), 2);
}

// Hydrogens per atom, in atom order, hydrogens themselves left out.
std::vector<int> hydrogensPerAtom(db_Frag* f)
{
    std::vector<int> out;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (!du_tAtomIsHydrogen(a)) out.push_back(dm_sAtomBoundHydrogen(a));
    return out;
}

struct RingNHCase {
    const char* name;
    const char* smiles;
};

void PrintTo(const RingNHCase& c, std::ostream* os) { *os << c.name << " \"" << c.smiles << '"'; }

class AromaticNH : public ::testing::TestWithParam<RingNHCase> {};

// A ring N-H (or C-H) whose lone pair is in the aromatic ring keeps its hydrogen
// through perception and refill, and re-placing puts that hydrogen where its point
// group says: on the outer bisector of the two ring bonds, at the ideal length.
TEST_P(AromaticNH, KeepsItsHydrogenThroughPerceptionAndRefill)
{
    const RingNHCase& c = GetParam();
    zt::FragPtr f = valtest::readWithHydrogens(c.smiles);
    ASSERT_TRUE(f);
    const std::vector<int> read = hydrogensPerAtom(f.get());

    dm_markFragBondsInCycles(f.get());
    dm_Cycle* cycle = dm_findSimpleCycles(f.get());
    ASSERT_NE(cycle, nullptr);
    dm_purgeCycle(cycle);
    // The ring atom whose lone pair is in the ring: its bonds use up its valence.
    db_Atom* nh = nullptr;
    for (db_Atom* a = f->firstAtom(); a && !nh; a = f->nextAtom(a))
        if (dm_sAtomBoundHydrogen(a) == 1 && du_sAtomBond(a) - a->charge() == a->valence() && du_sAtomBond(a) == 3)
            nh = a;
    ASSERT_NE(nh, nullptr);
    ASSERT_EQ(nh->aromatic(), 1);
    EXPECT_EQ(dm_sAtomMissingHydrogens(nh), 0);

    dm_refillFragValence(f.get(), db_NO_UBIT, db_NO_UBIT);
    EXPECT_EQ(hydrogensPerAtom(f.get()), read);

    // Scattered coordinates, then every hydrogen re-placed.
    db_Geom* geom = du_caFragGeom(f.get(), nullptr);
    dm_randomizeConf(geom, 11, -300.0, 300.0);
    zt::MessageRecorder messages;
    dm_tidyDBGeomVorns(geom);
    EXPECT_EQ(messages.count("TooManyHydrogensForCalcHPositions"), 0);
    EXPECT_EQ(messages.count("NoSubstituentVectorsForCalcHPositions"), 0);
    for (db_Atom* h = f->firstAtom(); h; h = f->nextAtom(h)) {
        if (!du_tAtomIsHydrogen(h)) continue;
        db_Atom* parent = db_oOtherAtomBond(h->firstBond(), h);
        EXPECT_NEAR(dist(geom, h, parent), dm_getIdealBondLength(parent->elem(), h->elem(), 100), 1e-6)
            << "hydrogen " << h->index();
    }
    db_Atom* ring[2] = {nullptr, nullptr};
    int k = 0;
    for (db_Bond* b = nh->firstBond(); b; b = nh->nextBond(b))
        if (!du_tAtomIsHydrogen(db_oOtherAtomBond(b, nh)) && k < 2) ring[k++] = db_oOtherAtomBond(b, nh);
    db_Atom* h = nullptr;
    for (db_Bond* b = nh->firstBond(); b; b = nh->nextBond(b))
        if (du_tAtomIsHydrogen(db_oOtherAtomBond(b, nh))) h = db_oOtherAtomBond(b, nh);
    ASSERT_TRUE(ring[1] && h);
    EXPECT_NEAR(angleDeg(geom, h, nh, ring[0]), angleDeg(geom, h, nh, ring[1]), 1e-6);
    EXPECT_GT(angleDeg(geom, h, nh, ring[0]), 90.0);
}

INSTANTIATE_TEST_SUITE_P(
    Rings, AromaticNH,
    ::testing::Values(RingNHCase{"Pyrrole", "c1cc[nH]c1"}, RingNHCase{"PyrroleKekule", "C1=CNC=C1"},
                      RingNHCase{"Indole", "c1ccc2[nH]ccc2c1"}, RingNHCase{"Imidazole", "c1c[nH]cn1"},
                      RingNHCase{"Benzimidazole", "c1ccc2[nH]cnc2c1"}, RingNHCase{"Tetrazole", "c1nnn[nH]1"},
                      RingNHCase{"Pyrazole", "c1cc[nH]n1"}, RingNHCase{"Carbazole", "c1ccc2c(c1)[nH]c1ccccc12"},
                      RingNHCase{"IndoleKekule", "C1=CC=C2C(=C1)C=CN2"},
                      RingNHCase{"Cyclopentadienide", "[cH-]1cccc1"}),
    [](const ::testing::TestParamInfo<RingNHCase>& info) { return std::string(info.param.name); });

TEST(AddHydrogens, NullArgumentsAreProgrammingErrors)
{
    db_Atom* h = nullptr;
    db_Bond* b = nullptr;
    EXPECT_EQ(valtest::stopText([] { dm_refillAtomValence(nullptr, db_NO_UBIT, db_NO_UBIT); }),
              "dm_refillAtomValence : null Atom!!\n");
    EXPECT_EQ(valtest::stopText([] { dm_refillFragValence(nullptr, db_NO_UBIT, db_NO_UBIT); }),
              "dm_refillFragValence : null Frag!!\n");
    EXPECT_EQ(valtest::stopText([] { dm_addNecessaryHydrogens(nullptr, db_NO_UBIT, db_NO_UBIT); }),
              "dm_addNecessaryHydrogens : null Atom!!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_addTerminalHydrogen(nullptr, h, b); }), "dm_addTerminalHydrogen : null Atom!!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_addTetrahedralHydrogen(nullptr, h, b); }),
              "dm_addTetrahedralHydrogen : null Atom!!\n");
}

}  // namespace
