// Fragment validity: the report texts, the single tests and deep fragments.
#include <gtest/gtest.h>

#include <string>

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dminteg.h"
#include "fixture.h"
#include "query.h"
#include "smiles.h"
#include "stops.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

struct Verdict {
    short result = -1, valence = -1, connected = -1, aromaticity = -1, directions = -1, notHypothesis = -1;
    ku_str valenceAtoms = "untouched", topology = "untouched", aromaticBonds = "untouched",
           directionBonds = "untouched", report = "untouched";
};

Verdict check(db_Frag* f)
{
    Verdict v;
    v.result = dm_FragIsValid(f, v.valence, v.connected, v.aromaticity, v.directions, v.notHypothesis, v.valenceAtoms,
                              v.topology, v.aromaticBonds, v.directionBonds, v.report);
    return v;
}

std::string str(const ku_str& s) { return s.std(); }

TEST(FragValidity, AQueryIsAHypothesisAndNothingElseIsTouched)
{
    zt::QueryPtr qp;
    dq_addQAtom(qp.q, nullptr);
    Verdict v = check(qp.q);
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.notHypothesis, 0);
    EXPECT_EQ(str(v.report), " Object is a Hypothesis.");
    EXPECT_EQ(v.valence, -1);
    EXPECT_EQ(v.connected, -1);
    EXPECT_EQ(str(v.topology), "untouched");
    EXPECT_EQ(str(v.valenceAtoms), "untouched");
    ku_str report;
    EXPECT_EQ(dm_FragIsValid(qp.q, report), 0);
    EXPECT_EQ(str(report), " Object is a Hypothesis.");
}

TEST(FragValidity, SoundMoleculesFromSmilesAreValid)
{
    for (const char* s : {"CCO", "c1ccccc1", "c1ccncc1", "CC(=O)[O-]", "[NH4+]", "F[B-](F)(F)F", "[Na+]", "C#N"}) {
        zt::FragPtr f = zt::smiles(s);
        ASSERT_TRUE(f) << s;
        ku_str report;
        EXPECT_EQ(dm_FragIsValid(f.get(), report), 1) << s << ":" << report.c_str();
        EXPECT_EQ(str(report), "") << s;
    }
}

TEST(FragValidity, TwoPartsReportExactlyADisconnectedTopology)
{
    // Methane and water in one fragment.
    zt::FragPtr f = zt::makeFrag("C H H H H O H H", "0-1 0-2 0-3 0-4 5-6 5-7");
    Verdict v = check(f.get());
    EXPECT_EQ(v.result, 0);
    EXPECT_EQ(v.connected, 0);
    EXPECT_EQ(v.valence, 1);
    EXPECT_EQ(v.aromaticity, 1);
    EXPECT_EQ(v.directions, 1);
    EXPECT_EQ(v.notHypothesis, 1);
    EXPECT_EQ(str(v.report), " Disconnected Topology");
    EXPECT_EQ(str(v.topology), " Disconnected Topology");
    EXPECT_EQ(str(v.valenceAtoms), "untouched");
}

TEST(FragValidity, ReportJoinsVerdictsAndBreaksLongLists)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        const char* report;
        const char* valenceAtoms;
        const char* aromaticBonds;
    } cases[] = {
        // Disconnected, with two carbons of bad valence.
        {"C H O H H C:3", "0-1 2-3 2-4", " Disconnected Topology\n  and Bad Valence at C1 C6", " C1 C6", "untouched"},
        // Five bad valences: the fifth label starts a new line.
        {"C:1 C:1 C:1 C:1 C:1", "", " Disconnected Topology\n  and Bad Valence at C1 C2 C3 C4\n      C5",
         " C1 C2 C3 C4\n      C5", "untouched"},
        // An aromatic chain outside rings: each end atom lists its bond, then the
        // bonds not yet listed follow as outside a ring, every bond once; the third
        // entry starts a new line.
        {"c:1 c:3 c:3 c:1", "0-1:150 1-2:150 2-3:150", " Bad Aromaticity at C1-C2 C3-C4\n      C2-C3", "untouched",
         " C1-C2 C3-C4\n      C2-C3"},
        // Butane with one bond coded aromatic: bad at its end atoms and outside any
        // ring, listed once.
        {"C:1 C:2 C:2 C:1", "0-1:150 1-2 2-3", " Bad Aromaticity at C1-C2", "untouched", " C1-C2"},
        // The same bond found from its higher-index end only (the lower end has a
        // second aromatic bond): still listed, once.
        {"C:3 C:2 C:1 C:1", "1-0:150 0-2:150 1-3", " Bad Aromaticity at C1-C2 C1-C3", "untouched", " C1-C2 C1-C3"},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        Verdict v = check(f.get());
        EXPECT_EQ(v.result, 0) << c.atoms;
        EXPECT_EQ(str(v.report), c.report) << c.atoms;
        EXPECT_EQ(str(v.valenceAtoms), c.valenceAtoms) << c.atoms;
        EXPECT_EQ(str(v.aromaticBonds), c.aromaticBonds) << c.atoms;
    }
}

TEST(FragValidity, AromaticBondsOutsideRingsAndDirectionCodesAreReportedApart)
{
    // A bad aromatic bond alone leaves the valence verdict sound.
    zt::FragPtr chain = zt::makeFrag("c:1 c:1", "0-1:150");
    Verdict v = check(chain.get());
    EXPECT_EQ(v.valence, 1);
    EXPECT_EQ(v.aromaticity, 0);
    EXPECT_EQ(v.directions, 1);

    // A ring aromatic bond carrying a direction code: directions only.
    zt::FragPtr ring = zt::benzene(true);
    ring.bond(0)->setDirection1(db_DirUp);
    v = check(ring.get());
    EXPECT_EQ(v.aromaticity, 1);
    EXPECT_EQ(v.directions, 0);
    EXPECT_EQ(str(v.report), " Bad BondDirections at C1-C2");
    EXPECT_EQ(str(v.directionBonds), " C1-C2");
}

TEST(FragValidity, TheRingEndOfADoubleBondLeavingAnAromaticRingMayCarryItsSide)
{
    // The ring carbon of the exocyclic C=N carries UP and DOWN on its aromatic ring
    // bonds: the side of the ethyl group. Any other code there is still reported.
    zt::FragPtr f = zt::smiles("CC/N=c1/ssc(=O)n1CC");
    ASSERT_TRUE(f);
    dm_markFragBondsInCycles(f.get());
    if (dm_Cycle* rings = dm_findSimpleCycles(f.get())) dm_purgeCycle(rings);
    Verdict v = check(f.get());
    EXPECT_EQ(v.directions, 1) << str(v.report);
    EXPECT_EQ(str(v.directionBonds), "untouched");
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
        if (b->code() == 150 && (b->direction1() || b->direction2())) {
            b->setDirection1(b->direction1() ? db_DirNorth : 0);
            b->setDirection2(b->direction2() ? db_DirNorth : 0);
        }
    EXPECT_EQ(check(f.get()).directions, 0);
}

TEST(FragValidity, AnAtomWithOneAromaticBondFailsWhereverItStands)
{
    // Cyclohexane with a single ring bond coded aromatic: its two atoms have one
    // aromatic bond each; the bond is listed once, from its lower-index end.
    for (const char* bonds : {"0-1:150 1-2 2-3 3-4 4-5 5-0", "0-1 1-2 2-3 3-4 4-5 5-0:150"}) {
        zt::FragPtr f = zt::makeFrag("C:2 C:2 C:2 C:2 C:2 C:2", bonds);
        // Valences follow the bonding order of each atom.
        for (int i = 0; i < 6; ++i) f.atom(i)->setValence(du_gAtomBondingOrder(f.atom(i)));
        Verdict v = check(f.get());
        EXPECT_EQ(v.aromaticity, 0) << bonds;
        EXPECT_EQ(v.valence, 1) << bonds;
        EXPECT_EQ(str(v.aromaticBonds).size(), std::string(" C1-C2").size()) << bonds;
    }
}

TEST(FragValidity, AtomValenceCases)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        int atom;
        short ok;
    } cases[] = {
        {"C:4 H H H H", "0-1 0-2 0-3 0-4", 0, 1},      // methane
        {"C:3 H H H H", "0-1 0-2 0-3 0-4", 0, 0},      // valence disagrees with the bonds
        {"B-:3 F F F F", "0-1 0-2 0-3 0-4", 0, 1},     // tetrafluoroborate
        {"Al-:3 Cl Cl Cl Cl", "0-1 0-2 0-3 0-4", 0, 1}, // the same column
        {"C-:3 F F F F", "0-1 0-2 0-3 0-4", 0, 0},     // not column 13
        {"Na+:1", "", 0, 1},                           // bare cation
        {"Na+:0", "", 0, 0},
        {"Ca++:2", "", 0, 1},
        {"N+:3 H H H H", "0-1 0-2 0-3 0-4", 0, 1},     // ammonium: v = o - q
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dmi_tAtomValenceOK(f.atom(c.atom)), c.ok) << c.atoms;
    }
}

TEST(FragValidity, BadValencyComparesBondLoadWithTheLargestLegalValence)
{
    EXPECT_EQ(dm_tFragBadValency(zt::smiles("C").get()), 0);
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("C H H H H H", "0-1 0-2 0-3 0-4 0-5").get()), 1);
    // Two aromatic bonds and a single bond load 400 / 100 = 4.
    EXPECT_EQ(dm_tFragBadValency(zt::benzene(true).get()), 0);
    // A positive charge raises the bound: ammonium's nitrogen carries 4.
    EXPECT_EQ(dm_tFragBadValency(zt::smiles("[NH4+]").get()), 0);
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("N H H H H", "0-1 0-2 0-3 0-4").get()), 1);
    // A metal carries the bonds of its complex: nickel with four, iron with six.
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("Ni O O O O", "0-1 0-2 0-3 0-4").get()), 0);
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("Fe N N N N N N", "0-1 0-2 0-3 0-4 0-5 0-6").get()), 0);
    // ... and so does an ammine nitrogen its coordinate bond.
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("N Cu H H H", "0-1 0-2 0-3 0-4").get()), 0);
    EXPECT_EQ(dm_tFragBadValency(zt::makeFrag("N C H H H", "0-1 0-2 0-3 0-4").get()), 1);
}

TEST(FragValidity, Connectivity)
{
    zt::FragPtr empty(db_cFrag());
    EXPECT_EQ(dm_tFragBondAtomIsConnected(empty.get()), 1);
    EXPECT_EQ(dm_tFragEdgeNodeIsConnected(empty.get()), 1);

    // The first atom is bonded to others; one atom stands apart.
    zt::FragPtr f = zt::makeFrag("C C O N", "0-1 1-2");
    EXPECT_EQ(dm_tFragBondAtomIsConnected(f.get()), 0);
    EXPECT_EQ(dm_tFragEdgeNodeIsConnected(f.get()), 0);
    // A measurement joins the nodes, not the atoms.
    du_addMeasure(f.get(), f->node(2), f->node(3), 150.0);
    EXPECT_EQ(dm_tFragBondAtomIsConnected(f.get()), 0);
    EXPECT_EQ(dm_tFragEdgeNodeIsConnected(f.get()), 1);
    // A marker with no edge is a node apart.
    du_addMarker(f.get(), 6);
    EXPECT_EQ(dm_tFragEdgeNodeIsConnected(f.get()), 0);
}

TEST(FragValidity, DeepChainsNeedNoCallStack)
{
    // 100,000 atoms in a row: the floods run on explicit stacks.
    zt::FragPtr f = zt::bigChain(100000);
    EXPECT_EQ(dm_tFragBondAtomIsConnected(f.get()), 1);
    EXPECT_EQ(dm_tFragEdgeNodeIsConnected(f.get()), 1);
    short valenceOK = 0, connected = 0;
    ku_str report;
    dm_FragIsValid(f.get(), valenceOK, connected, report);
    EXPECT_EQ(connected, 1);
    db_Atom* loose = du_addAtom(f.get(), du_getElem(6));
    (void)loose;
    EXPECT_EQ(dm_tFragBondAtomIsConnected(f.get()), 0);
}

TEST(FragValidity, DirectionCodesAtAnAtom)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        int codes[5];
        short ok;
    } cases[] = {
        {"C C C C C", "0-1 0-2 0-3 0-4", {db_DirUp, db_DirDown, db_DirNorth, db_DirSouth}, 1},
        {"C C C C C", "0-1 0-2 0-3 0-4", {db_DirNorth, db_DirNorth, 0, 0}, 0},
        {"C C C C C", "0-1 0-2 0-3 0-4", {0, 0, 0, 0}, 1},
        // A trigonal bipyramid may repeat a code when it carries one UP and one DOWN.
        {"P:5 F F F F F", "0-1 0-2 0-3 0-4 0-5", {db_DirNorth, db_DirNorth, db_DirEast, db_DirUp, db_DirDown}, 1},
        {"P:5 F F F F F", "0-1 0-2 0-3 0-4 0-5", {db_DirNorth, db_DirNorth, db_DirEast, db_DirUp, db_DirUp}, 0},
        {"C", "", {0}, 1},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        int i = 0;
        for (db_Bond* b = f.atom(0)->firstBond(); b; b = f.atom(0)->nextBond(b)) db_rBondAtomDirection(b, f.atom(0), c.codes[i++]);
        EXPECT_EQ(dm_BondDirectionFlagsAreValid(f.atom(0)), c.ok) << c.atoms << " " << c.codes[0] << c.codes[1];
    }
}

TEST(FragValidity, ProgrammingErrors)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    f.bond(0)->setDirection1(7);
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {zt::stopText([] { dm_FragIsValid(nullptr); }), "dm_FragIsValid: Null Frag!\n"},
        {zt::stopText([] { dm_tFragBondAtomIsConnected(nullptr); }), "dm_tFragIsConnected: nil frag passed!"},
        {zt::stopText([] { dm_tFragEdgeNodeIsConnected(nullptr); }), "dm_tFragIsConnected: nil frag passed!"},
        {zt::stopText([] { dm_tFragBadValency(nullptr); }), "dm_tFragBadValency : null Frag!!\n"},
        {zt::stopText([] { dm_BondDirectionFlagsAreValid(nullptr); }), "dm_BondDirectionFlagsAreValid: Null Atom!\n"},
        {zt::stopText([&] { dm_BondDirectionFlagsAreValid(f.atom(0)); }), "dm_BondDirectionFlagsAreValid: Unknown Direction!\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
