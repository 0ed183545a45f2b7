// The fixture builder makes the molecules later tests rely on.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "zym/du/du.h"

namespace {

int countCode(db_Frag* f, int code)
{
    int n = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) n += b->code() == code;
    return n;
}

int countElem(db_Frag* f, int z)
{
    int n = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) n += a->elem()->atomicNumber() == z;
    return n;
}

// Needs a fragment built with coordinates, since geom() is null without them, as the heavy-atom
// ethanol below shows.
double length(zt::FragPtr& f, int i, int j) { return du_calcLength(f.geom()->point(i), f.geom()->point(j)); }

TEST(Fixture, Benzene)
{
    zt::FragPtr f = zt::benzene();
    EXPECT_EQ(f->nodesSize(), 6);
    EXPECT_EQ(f->edgesSize(), 6);
    EXPECT_EQ(countCode(f.get(), 150), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(f.atom(i)->aromatic(), 1);
        EXPECT_EQ(f.atom(i)->valence(), 4);
        EXPECT_EQ(du_sAtomBond(f.atom(i)), 2);
        // Modulo 6 pairs atom 5 with atom 0, so the bond that closes the ring is checked as well.
        EXPECT_NE(du_f2Atom1Atom2Bond(f.atom(i), f.atom((i + 1) % 6)), nullptr);
    }
    // The first flag adds hydrogens and the second coordinates.
    zt::FragPtr h = zt::benzene(true, true);
    EXPECT_EQ(h->nodesSize(), 12);
    EXPECT_EQ(h->edgesSize(), 12);
    EXPECT_EQ(countElem(h.get(), 1), 6);
    EXPECT_EQ(countCode(h.get(), 100), 6);
    for (int i = 0; i < 6; ++i) {
        // Hydrogens follow the carbons in order: hydrogen 6 + i sits on carbon i, and its bond,
        // also numbered 6 + i, starts at the carbon.
        EXPECT_EQ(h.bond(6 + i)->node1(), h->node(i));
        EXPECT_NEAR(length(h, i, (i + 1) % 6), 139.0, 1e-9);
        EXPECT_NEAR(length(h, i, 6 + i), 109.0, 1e-9);
    }
}

TEST(Fixture, CubaneHasEightCarbonsOfDegreeThreeAndTwelveBonds)
{
    zt::FragPtr f = zt::cubane(false, true);
    EXPECT_EQ(f->nodesSize(), 8);
    EXPECT_EQ(f->edgesSize(), 12);
    EXPECT_EQ(countCode(f.get(), 100), 12);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(du_sAtomBond(f.atom(i)), 3);
    for (int i = 0; i < 12; ++i) {
        int a = f.bond(i)->node1()->index(), b = f.bond(i)->node2()->index();
        // The three bits of a corner's number act as its x, y and z. An edge changes one of them:
        // 3-7 gives an XOR of 4, while a face diagonal such as 0-3 would give 3.
        int diff = a ^ b;
        EXPECT_TRUE(diff == 1 || diff == 2 || diff == 4) << a << "-" << b;
        EXPECT_NEAR(length(f, a, b), 157.0, 1e-9);
    }
    EXPECT_TRUE(du_tFragIsConnected(f.get()));
    zt::FragPtr h = zt::cubane(true);
    EXPECT_EQ(h->nodesSize(), 16);
    // Twelve cage bonds plus eight C-H bonds; each carbon then has 3 + 1 = 4.
    EXPECT_EQ(h->edgesSize(), 20);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(du_gAtomBondingOrder(h.atom(i)), 4);
}

TEST(Fixture, Ethanol)
{
    zt::FragPtr heavy = zt::ethanol();
    EXPECT_EQ(heavy->nodesSize(), 3);
    EXPECT_EQ(heavy->edgesSize(), 2);
    EXPECT_EQ(heavy.geom(), nullptr);
    EXPECT_EQ(heavy.atom(2)->elem()->atomicNumber(), 8);
    // The valence is not a count of the bonds present: this oxygen has one bond here and still
    // reports 2.
    EXPECT_EQ(heavy.atom(2)->valence(), 2);

    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(f->nodesSize(), 9);
    EXPECT_EQ(f->edgesSize(), 8);
    EXPECT_EQ(countElem(f.get(), 1), 6);
    EXPECT_EQ(countCode(f.get(), 100), 8);
    EXPECT_EQ(du_sAtomBond(f.atom(0)), 4);
    EXPECT_EQ(du_sAtomBond(f.atom(1)), 4);
    EXPECT_EQ(du_sAtomBond(f.atom(2)), 2);
    ASSERT_NE(f.geom(), nullptr);
    EXPECT_EQ(f->confsSize(), 1);
    EXPECT_NEAR(length(f, 0, 1), 154.0, 1e-9);
    EXPECT_NEAR(length(f, 1, 2), 143.0, 1e-9);
    EXPECT_NEAR(length(f, 2, 8), 96.0, 1e-9);
    // Atoms 3 to 5 are on methyl carbon 0, atoms 6 and 7 on carbon 1, and the hydroxyl hydrogen is
    // 8.
    for (int i = 3; i <= 7; ++i) EXPECT_NEAR(length(f, i <= 5 ? 0 : 1, i), 109.0, 1e-9) << i;
    // Staggered: the hydroxyl hydrogen is anti to the methyl carbon, and no two
    // hydrogens come closer than about 1.6 x the C-H length.
    db_Geom* g = f.geom();
    // The dihedral is in radians, and acos(-1) is pi, the anti position.
    EXPECT_NEAR(du_calcDihedral(g->point(0), g->point(1), g->point(2), g->point(8)), std::acos(-1.0), 1e-9);
    for (int i = 3; i <= 8; ++i)
        for (int j = i + 1; j <= 8; ++j) EXPECT_GT(length(f, i, j), 170.0) << i << " " << j;
}

TEST(Fixture, StringFormsChargesValencesAndErrors)
{
    // Lower case o means an aromatic oxygen, S:6 sets a valence in place of the default 2, and
    // 0-2:200 gives a bond its code. Spaces round the semicolons in the coordinate list are
    // accepted.
    zt::FragPtr f = zt::makeFrag("N+ O- o S:6 Fe+2 Cl", "0-1 0-2:200 3-4:300", "0,0,0;1,0,0; 2,0,0 ;3,0,0;4,0,0;5,0,0");
    EXPECT_EQ(f.atom(0)->charge(), 1);
    EXPECT_EQ(f.atom(1)->charge(), -1);
    EXPECT_EQ(f.atom(2)->aromatic(), 1);
    EXPECT_EQ(f.atom(2)->elem()->atomicNumber(), 8);
    EXPECT_EQ(f.atom(3)->valence(), 6);
    EXPECT_EQ(f.atom(4)->charge(), 2);
    EXPECT_EQ(f.atom(5)->elem()->atomicNumber(), 17);
    EXPECT_EQ(f.bond(1)->code(), 200);
    EXPECT_EQ(f.bond(2)->node1(), f->node(3));
    EXPECT_EQ(*f.geom()->point(5), ku_Point(5, 0, 0));

    // The three failures are an unknown symbol, a bond to atom 2 when just 0 and 1 exist, and one
    // point for two atoms.
    EXPECT_THROW(zt::makeFrag("Xx"), PROTECTEXCEPTION);
    EXPECT_THROW(zt::makeFrag("C C", "0-2"), PROTECTEXCEPTION);
    EXPECT_THROW(zt::makeFrag("C C", "0-1", "0,0,0"), PROTECTEXCEPTION);

    zt::FragSpec s;
    s.atom("C").atom("N", -1).bond(0, 1, 300).name("cyanide");
    zt::FragPtr cn = s.build();
    EXPECT_EQ(cn->name(), ku_str("cyanide"));
    EXPECT_EQ(cn.atom(1)->charge(), -1);
    // After release the holder is empty and no longer deletes the fragment, so the test has to do
    // it.
    db_Frag* raw = cn.release();
    EXPECT_FALSE(cn);
    du_deleteFrag(raw);
}

TEST(Fixture, AlkanesAndBigFragments)
{
    zt::FragPtr propane = zt::alkane(3, true);
    EXPECT_EQ(propane->nodesSize(), 11);
    EXPECT_EQ(propane->edgesSize(), 10);
    zt::FragPtr methane = zt::alkane(1, true);
    EXPECT_EQ(du_sAtomBond(methane.atom(0)), 4);
    zt::FragPtr chain = zt::bigChain(100);
    EXPECT_EQ(chain->edgesSize(), 99);
    EXPECT_NEAR(length(chain, 10, 11), 154.0, 1e-9);
    zt::FragPtr tree = zt::bigTree(40);
    // A connected fragment with one bond fewer than atoms has no ring, so this count and the
    // connection check below together prove a tree.
    EXPECT_EQ(tree->edgesSize(), 39);
    EXPECT_EQ(du_sAtomBond(tree.atom(1)), 4);
    EXPECT_TRUE(du_tFragIsConnected(tree.get()));
}

}  // namespace
