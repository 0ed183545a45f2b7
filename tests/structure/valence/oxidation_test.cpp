// Raising and lowering valences: the tests, N-oxides and doubly bonded oxygens at a
// free site, hydrogens added or deleted, fragments without a geometry or a layout;
// acidic hydrogens.
#include <gtest/gtest.h>

#include <cmath>

#include "dmIdealGeom.h"
#include "dmValence.h"
#include "fixture.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using valtest::angleDeg;
using valtest::dist;

// Trimethylamine with a pyramidal nitrogen at the origin (the carbons below it).
const char* kAmineCoords = "0,0,0; 140,0,-50; -70,121.2435565,-50; -70,-121.2435565,-50";

TEST(Oxidation, WhatCanBeRaisedOrLowered)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        short canOxidize;
        int oxidized;
        short canReduce;
        int reduced;
    };
    const Case cases[] = {
        {"N C C C", "0-1 0-2 0-3", 1, 4, 0, 2},  // amine: N-oxide; 2 is no valence of N
        {"S C C", "0-1 0-2", 1, 4, 0, 0},        // sulphide to sulphoxide; 0 would need hydrogens
        {"S:4 C C O", "0-1 0-2 0-3:200", 1, 6, 1, 2},  // sulphoxide: sulphone; back by its oxygen
        {"C C", "0-1", 0, 6, 0, 2},              // carbon: neither way
        {"N+ C C C C", "0-1 0-2 0-3 0-4", 0, 0, 0, 0},  // charged atoms are left alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atoms);
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        int nv = 0;
        EXPECT_EQ(dm_tCanOxidizeAtom(f.atom(0), nv), c.canOxidize);
        if (c.canOxidize) {
            EXPECT_EQ(nv, c.oxidized);
        }
        nv = 0;
        EXPECT_EQ(dm_tCanReduceAtom(f.atom(0), nv), c.canReduce);
        if (c.canReduce) {
            EXPECT_EQ(nv, c.reduced);
        }
    }
}

TEST(Oxidation, AmineBecomesNOxideAwayFromItsNeighbours)
{
    zt::FragPtr f = zt::makeFrag("N C C C", "0-1 0-2 0-3", kAmineCoords);
    db_Atom* n = f.atom(0);
    dm_oxidizeAtom(n, 4);
    ASSERT_EQ(f->nodesSize(), 5);
    db_Atom* o = f.atom(4);
    EXPECT_EQ(o->elem()->atomicNumber(), 8);
    EXPECT_EQ(n->valence(), 3);
    EXPECT_EQ(n->charge(), 1);
    EXPECT_EQ(o->charge(), -1);
    EXPECT_EQ(f.bond(3)->code(), 100);
    const ku_Point& p = *db_f2ConfNodePoint(f.geom(), o);
    EXPECT_NEAR(p.x, 0.0, 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    EXPECT_NEAR(p.z, dm_getIdealBondLength(n->elem(), o->elem(), 200), 1e-6);
}

TEST(Oxidation, SulphideGetsADoubleBondedOxygenAtAFreeTetrahedralSite)
{
    // C-S-C at the tetrahedral angle in the xy plane.
    const double half = 0.5 * 1.9106332362490186;
    const double r = 180.0;
    std::string coords = "0,0,0; " + std::to_string(r * std::sin(half)) + "," + std::to_string(r * std::cos(half)) + ",0; " +
                         std::to_string(-r * std::sin(half)) + "," + std::to_string(r * std::cos(half)) + ",0";
    zt::FragPtr f = zt::makeFrag("S C C", "0-1 0-2", coords);
    dm_oxidizeAtom(f.atom(0), 4);
    ASSERT_EQ(f->nodesSize(), 4);
    db_Atom* o = f.atom(3);
    EXPECT_EQ(f.atom(0)->valence(), 4);
    EXPECT_EQ(f.bond(2)->code(), 200);
    EXPECT_EQ(o->charge(), 0);
    EXPECT_NEAR(angleDeg(f.geom(), f.atom(1), f.atom(0), o), 109.4712206, 1e-3);
    EXPECT_NEAR(angleDeg(f.geom(), f.atom(2), f.atom(0), o), 109.4712206, 1e-3);
    EXPECT_NEAR(dist(f.geom(), f.atom(0), o), dm_getIdealBondLength(f.atom(0)->elem(), o->elem(), 200), 1e-6);
}

TEST(Oxidation, PyridineBecomesItsNOxideInTheRingPlane)
{
    // An aromatic nitrogen with its two ring neighbours at 120 degrees (crude point
    // group d3h): the oxygen goes in their plane, away from both.
    zt::FragPtr f = zt::makeFrag("n c c", "0-1:150 0-2:150", "0,0,0; -67.5,116.9134295,0; -67.5,-116.9134295,0");
    int nv = 0;
    ASSERT_EQ(dm_tCanOxidizeAtom(f.atom(0), nv), 1);
    EXPECT_EQ(nv, 4);
    dm_oxidizeAtom(f.atom(0), nv);
    ASSERT_EQ(f->nodesSize(), 4);
    db_Atom* o = f.atom(3);
    EXPECT_EQ(f.atom(0)->charge(), 1);
    EXPECT_EQ(f.atom(0)->valence(), 3);
    EXPECT_EQ(o->charge(), -1);
    EXPECT_EQ(f.bond(2)->code(), 100);
    const ku_Point& p = *db_f2ConfNodePoint(f.geom(), o);
    EXPECT_NEAR(p.x, dm_getIdealBondLength(f.atom(0)->elem(), o->elem(), 200), 1e-6);
    EXPECT_NEAR(p.y, 0.0, 1e-6);
    EXPECT_NEAR(p.z, 0.0, 1e-6);
}

TEST(Oxidation, DegenerateNeighboursStillGiveAnOxygenAtTheIdealLength)
{
    // C-S-C in a straight line, and every atom on one point: a finite position at
    // the ideal S=O length.
    for (const char* coords : {"0,0,0; -150,0,0; 150,0,0", "1,1,1; 1,1,1; 1,1,1"}) {
        SCOPED_TRACE(coords);
        zt::FragPtr f = zt::makeFrag("S C C", "0-1 0-2", coords);
        dm_oxidizeAtom(f.atom(0), 4);
        ASSERT_EQ(f->nodesSize(), 4);
        ASSERT_TRUE(valtest::finite(*db_f2ConfNodePoint(f.geom(), f.atom(3))));
        EXPECT_NEAR(dist(f.geom(), f.atom(0), f.atom(3)), dm_getIdealBondLength(f.atom(0)->elem(), du_getElem(8), 200),
                    1e-6);
    }
}

TEST(Oxidation, WorksWithoutGeometryOrWithALayoutOnly)
{
    zt::FragPtr bare = zt::makeFrag("N C C C", "0-1 0-2 0-3");
    dm_oxidizeAtom(bare.atom(0), 4);
    EXPECT_EQ(bare->nodesSize(), 5);
    EXPECT_EQ(bare.atom(0)->charge(), 1);

    zt::FragPtr flat2d = zt::makeFrag("S C C", "0-1 0-2");
    db_Flat* flat = du_caFragFlat(flat2d.get(), nullptr);
    *db_f2ConfNodePoint(flat, flat2d.atom(1)) = ku_Point(-150, 0, 0);
    *db_f2ConfNodePoint(flat, flat2d.atom(2)) = ku_Point(75, 130, 0);
    dm_oxidizeAtom(flat2d.atom(0), 4);
    ASSERT_EQ(flat2d->nodesSize(), 4);
    const ku_Point& o = *db_f2ConfNodePoint(flat, flat2d.atom(3));
    EXPECT_TRUE(valtest::finite(o));
    EXPECT_NEAR(o.z, 0.0, 1e-12);
    EXPECT_NEAR(dist(flat, flat2d.atom(0), flat2d.atom(3)), 150.0, 1e-9);
    // The carbons are terminal too: they were laid out again at 150 from the sulphur.
    EXPECT_NEAR(dist(flat, flat2d.atom(0), flat2d.atom(1)), 150.0, 1e-9);
}

TEST(Oxidation, StepsByHydrogens)
{
    // Iron: 2 -> 3 adds a hydrogen, 3 -> 2 deletes the first one again.
    zt::FragPtr f = zt::makeFrag("Fe:2 H H", "0-1 0-2");
    dm_oxidizeAtom(f.atom(0), 3);
    EXPECT_EQ(f.atom(0)->valence(), 3);
    EXPECT_EQ(du_sAtomBond(f.atom(0)), 3);
    db_Atom* h2 = f.atom(2);
    dm_reduceAtom(f.atom(0), 2);
    EXPECT_EQ(f.atom(0)->valence(), 2);
    ASSERT_EQ(du_sAtomBond(f.atom(0)), 2);
    EXPECT_EQ(db_oOtherAtomBond(f.atom(0)->firstBond(), f.atom(0)), h2);
    // Requests the legal valences do not allow change nothing.
    dm_oxidizeAtom(f.atom(0), 5);
    dm_oxidizeAtom(f.atom(0), 9);
    dm_reduceAtom(f.atom(0), 1);
    EXPECT_EQ(f.atom(0)->valence(), 2);
    EXPECT_EQ(f->nodesSize(), 3);
}

TEST(Oxidation, SulphoxideLosesItsOxygen)
{
    zt::FragPtr f = zt::makeFrag("S:4 C C O", "0-1 0-2 0-3:200");
    EXPECT_EQ(dm_tHaveReducibleOxygen(f.atom(0)), f.atom(3));
    EXPECT_EQ(dm_tHaveReducibleOxygen(f.atom(1)), nullptr);
    dm_reduceAtom(f.atom(0), 2);
    EXPECT_EQ(f.atom(0)->valence(), 2);
    EXPECT_EQ(f->nodesSize(), 3);
    EXPECT_EQ(f->edgesSize(), 2);
}

TEST(Oxidation, AcidicHydrogens)
{
    zt::FragPtr acid = zt::makeFrag("C C O O H", "0-1 1-2:200 1-3 3-4");
    EXPECT_EQ(dm_getAcidicHydrogen(acid.get()), acid.atom(4));
    // The hydrogen first on the oxygen's bond list works the same.
    zt::FragPtr acid2 = zt::makeFrag("C C O O H", "0-1 1-2:200 3-4 1-3");
    EXPECT_EQ(dm_getAcidicHydrogen(acid2.get()), acid2.atom(4));
    zt::FragPtr phenol = zt::makeFrag("c c c c c c O H", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6 6-7");
    EXPECT_EQ(dm_getAcidicHydrogen(phenol.get()), nullptr);
    zt::FragPtr ethanol = zt::ethanol(true);
    EXPECT_EQ(dm_getAcidicHydrogen(ethanol.get()), nullptr);
    zt::FragPtr sulfonic = zt::makeFrag("S:6 C O O O H", "0-1 0-2:200 0-3:200 0-4 4-5");
    EXPECT_EQ(dm_getAcidicHydrogen(sulfonic.get()), sulfonic.atom(5));
    EXPECT_EQ(valtest::stopText([] { dm_getAcidicHydrogen(nullptr); }), "dm_getAcidicHydrogen: null frag passed!");
}

TEST(Oxidation, AcidicHydrogensOfOxoAcids)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int hydrogen;  // atom index of the answer, -1 for none
    };
    const Case cases[] = {
        {"phosphoric acid", "P:5 O O O O H H H", "0-1:200 0-2 0-3 0-4 2-5 3-6 4-7", 5},
        {"phosphinous acid (P valence 3)", "P:3 O H C C", "0-1 1-2 0-3 0-4", -1},
        {"sulphuric acid", "S:6 O O O O H H", "0-1:200 0-2:200 0-3 0-4 3-5 4-6", 5},
        {"sulphenic acid (S valence 2)", "S:2 C O H", "0-1 0-2 2-3", -1},
        {"imidic acid (C=N, not C=O)", "C C N O H", "0-1 1-2:200 1-3 3-4", -1},
        {"water", "O H H", "0-1 0-2", -1},
        // An alcohol first in fragment order, then the acid.
        {"a hydroxyl on a non-acid carbon, then the acid", "O C H C O O H", "0-1 0-2 3-4:200 3-5 5-6 3-1", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_getAcidicHydrogen(f.get()), c.hydrogen < 0 ? nullptr : f.atom(c.hydrogen));
    }
}

TEST(Oxidation, NullAtomsAreProgrammingErrors)
{
    int nv = 0;
    EXPECT_EQ(valtest::stopText([&] { dm_tCanOxidizeAtom(nullptr, nv); }), "dm_tCanOxidizeAtom : null atom!!\n");
    EXPECT_EQ(valtest::stopText([&] { dm_tCanReduceAtom(nullptr, nv); }), "dm_tCanReduceAtom : null atom!!\n");
    EXPECT_EQ(valtest::stopText([] { dm_oxidizeAtom(nullptr, 4); }), "dm_oxidizeAtom : null atom!!\n");
    EXPECT_EQ(valtest::stopText([] { dm_reduceAtom(nullptr, 2); }), "dm_reduceAtom : null atom!!\n");
    EXPECT_EQ(valtest::stopText([] { dm_tHaveReducibleOxygen(nullptr); }), "dm_tHaveReducibleOxygen : null atom!!\n");
}

}  // namespace
