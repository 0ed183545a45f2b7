// The canonical SMILES writers: tokens, rings, branches, components, stereo marks.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "dmCanon.h"
#include "dmSmiles.h"
#include "fixture.h"
#include "smilesWriteSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/dx/dxMol.h"
#include "zym/dx/dxPeriodicTable.h"

namespace {

std::string raised(void (*fn)())
{
    try {
        fn();
    } catch (PROTECTEXCEPTION& e) {
        return e.text();
    }
    return "";
}

struct TextCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    const char* text;
};

TEST(CanonSmiles, HandCheckedTexts)
{
    const TextCase cases[] = {
        {"ethanol", "C C O", "0-1 1-2", "CCO"},
        {"acetic acid", "C C O O", "0-1 1-2:200 1-3", "CC(=O)O"},
        {"benzene", "c c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", "c1ccccc1"},
        {"ammonium", "N+*4", "", "[NH4+]"},
        {"oxide", "O-", "", "[O-]"},
        {"iron", "Fe+2", "", "[Fe+2]"},
        {"methane without hydrogens", "C*0", "", "[C]"},
        {"dihydrogen", "H H", "0-1", "[H][H]"},
        {"acetonitrile", "C C N", "0-1 1-2:300", "CC#N"},
        {"isobutane", "C C C C", "0-1 0-2 0-3", "CC(C)C"},
        {"biphenyl", "c c c c c c c c c c c c",
         "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6 6-7:150 7-8:150 8-9:150 9-10:150 10-11:150 11-6:150",
         "c1ccc(cc1)-c1ccccc1"},
        {"sodium acetate", "C C O O- Na+", "0-1 1-2:200 1-3", "[Na+].CC(=O)[O-]"},
        {"ethanol with hydrochloric acid", "C C O Cl", "0-1 1-2", "Cl.CCO"},
        {"proton and chloride", "H+ Cl-", "", "[Cl-].[H+]"},
        {"sulfate", "S O O O- O-", "0-1:200 0-2:200 0-3 0-4", "[O-]S(=O)(=O)[O-]"},
        {"aromatic boron needs brackets", "b c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150",
         "[b]1ccccc1"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = swt::Mol(c.atoms, c.bonds).build();
        EXPECT_EQ(swt::smiles(f.get()), c.text);
    }
}

TEST(CanonSmiles, AtomTokens)
{
    zt::FragPtr pyrrole = zt::pyrrole(true);
    EXPECT_STREQ(generateAtomToken(pyrrole.atom(0)).c_str(), "[nH]");
    EXPECT_STREQ(generateAtomToken(pyrrole.atom(1)).c_str(), "c");
    zt::FragPtr ions = zt::makeFrag("O-2 N+ Cl Fe+3 S");
    EXPECT_STREQ(generateAtomToken(ions.atom(0)).c_str(), "[O-2]");
    EXPECT_STREQ(generateAtomToken(ions.atom(1)).c_str(), "[N+]");
    EXPECT_STREQ(generateAtomToken(ions.atom(2)).c_str(), "[Cl]");
    EXPECT_STREQ(generateAtomToken(ions.atom(3)).c_str(), "[Fe+3]");
    ions.atom(4)->setStereoFlags(db_StereoCenter | db_StereoUnknown);
    EXPECT_STREQ(generateAtomToken(ions.atom(4)).c_str(), "[S@?]");
    // A charge beyond nine is a run of signs, so it reads back.
    ions.atom(3)->setCharge(11);
    EXPECT_STREQ(generateAtomToken(ions.atom(3)).c_str(), "[Fe+++++++++++]");
    // Every element of the data model has a token, up to oganesson.
    zt::FragPtr heavy = zt::makeFrag("Sg Bh Ts Og", "0-1");
    EXPECT_STREQ(generateAtomToken(heavy.atom(0)).c_str(), "[Sg]");
    EXPECT_STREQ(generateAtomToken(heavy.atom(1)).c_str(), "[Bh]");
    EXPECT_STREQ(generateAtomToken(heavy.atom(3)).c_str(), "[Og]");
    EXPECT_EQ(swt::smiles(heavy.get()), "[Ts].[Og].[Sg][Bh]");
}

// Hydrogens that are not a hydrogen count of one neighbour are atoms in the text,
// with their bonds and ring closures; the counts of their neighbours leave them out.
TEST(CanonSmiles, HydrogensWrittenAsAtoms)
{
    const TextCase cases[] = {
        {"diborane without terminal hydrogens", "B B H H", "0-2 2-1 1-3 3-0", "[B]1[H][B][H]1"},
        {"diborane", "B B H H H H H H", "0-2 2-1 1-3 3-0 0-4 0-5 1-6 1-7", "[BH2]1[H][BH2][H]1"},
        {"a hydrogen between two bare carbons", "C C H", "0-2 1-2", "[C][H][C]"},
        {"a hydrogen between two methyls", "C C H H H H H H H", "0-2 1-2 0-3 0-4 0-5 1-6 1-7 1-8", "C[H]C"},
        {"dihydrogen on a methyl", "C H H H H H", "0-1 1-2 0-3 0-4 0-5", "C[H][H]"},
        {"a ring of three hydrogens", "H H H", "0-1 1-2 2-0", "[H]1[H][H]1"},
        {"a chain of three hydrogens", "H H H", "0-1 1-2", "[H][H][H]"},
        {"a hydride bonded to boron", "B H- H H H", "0-1 0-2 0-3 0-4", "[BH3][H-]"},
        {"a hydrogen bonded twice to a carbon's neighbour", "C H H H O", "0-1 0-2 0-3 0-4 1-4", "C1[H]O1"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(swt::smiles(f.get()), c.text);
        // The same text whatever the order of atoms, bonds and bond ends.
        std::string atoms;
        std::istringstream in(c.atoms);
        for (std::string tok; in >> tok;) atoms += tok + "*0 ";
        for (const std::string& t : swt::shuffledTexts(swt::Mol(atoms, c.bonds), 6)) EXPECT_EQ(t, c.text);
    }
    // The canonical order lists the hydrogens written as atoms where they stand.
    zt::FragPtr diborane = zt::makeFrag("B B H H H H H H", "0-2 2-1 1-3 3-0 0-4 0-5 1-6 1-7");
    int order[8], textPos[8], count = -1;
    ku_str s;
    dm_generateCanonSmiles(diborane.get(), s, order, textPos, &count);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(std::vector<int>(textPos, textPos + 4), (std::vector<int>{0, 6, 9, 14}));
}

TEST(CanonSmiles, AromaticBondToAnUpperCaseAtomIsMarked)
{
    // A carbon not flagged aromatic in an aromatic ring: its ring bonds keep their
    // code through ":".
    zt::FragPtr f = zt::makeFrag("C c c n", "0-1:150 1-2:150 2-3:150 3-0:150");
    f.atom(1)->setAromatic(1);
    f.atom(2)->setAromatic(1);
    f.atom(3)->setAromatic(1);
    EXPECT_EQ(swt::smiles(f.get()), "[C]:1:[c][c]n1");
}

TEST(CanonSmiles, GraphsATextCannotSayAreRefused)
{
    static zt::FragPtr twice;
    twice = zt::makeFrag("C O", "0-1 1-0:200");
    EXPECT_EQ(raised([] { swt::smiles(twice.get()); }),
              "dm_generateCanonSmiles: two bonds between atom 0 (C) and atom 1 (O)");
    twice.reset();
}

TEST(CanonSmiles, ImplicitHydrogenCounts)
{
    // Phosphorus and sulfur valences follow their bond orders.
    zt::FragPtr f = zt::makeFrag("P O O O S O O C", "0-1:200 0-2 0-3 4-5:200 4-6:200 4-7");
    EXPECT_EQ(calcImplicitHCount(f.atom(0)), 1);  // s = 4 -> valence 5
    EXPECT_EQ(calcImplicitHCount(f.atom(4)), 1);  // s = 5 -> valence 6
    EXPECT_EQ(calcImplicitHCount(f.atom(7)), 3);
    zt::FragPtr thiophene = zt::makeFrag("s c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150");
    EXPECT_EQ(calcImplicitHCount(thiophene.atom(0)), 0);
}

// X bonded to every atom of the chain Y1..Ym: from Y1 along the chain, every Y
// opens a ring to X, and X closes m - 1 of them at once.
zt::FragPtr wheel(int m)
{
    std::string atoms = "C", bonds;
    for (int i = 1; i <= m; ++i) {
        atoms += " C";
        bonds += " 0-" + std::to_string(i);
        if (i > 1) bonds += " " + std::to_string(i - 1) + "-" + std::to_string(i);
    }
    return zt::makeFrag(atoms, bonds);
}

TEST(CanonSmiles, RingClosureNumbers)
{
    const std::string eleven = swt::smiles(wheel(12).get());
    EXPECT_NE(eleven.find("[C]9[C]%10[C]%11[C]"), std::string::npos) << eleven;
    EXPECT_EQ(eleven.find("%12"), std::string::npos);
    // A hundred rings open at once: 1..99, then "%00"; never "%100".
    const std::string hundred = swt::smiles(wheel(101).get());
    EXPECT_NE(hundred.find("%99[C]%00[C]"), std::string::npos);
    EXPECT_EQ(hundred.find("%100"), std::string::npos);
    static zt::FragPtr tooMany;
    tooMany = wheel(102);
    const int handles = db_Obj::liveUIndices();
    EXPECT_EQ(raised([] { swt::smiles(tooMany.get()); }),
              "generateRingClosureDigit: No ring closure digits available. at atom 2 (C)");
    EXPECT_EQ(db_Obj::liveUIndices(), handles);
    tooMany.reset();
    // Numbers are reused once their ring is closed.
    zt::FragPtr naphthylBenzene = swt::Mol("c c c c c c c c c c c c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 "
                                           "4-5:150 5-0:150 5-6 6-7:150 7-8:150 8-9:150 9-10:150 10-11:150 11-6:150 "
                                           "11-12 12-13:200 13-14 14-15:300").build();
    const std::string text = swt::smiles(naphthylBenzene.get());
    EXPECT_EQ(text.find('2'), std::string::npos) << text;
}

TEST(CanonSmiles, OrderAndTextPositions)
{
    zt::FragPtr f = swt::Mol("O C C Na+ Cl-", "0-1 1-2").build();  // ethanol and salt, in that order
    int order[16], textPos[16], count = -1;
    ku_str s;
    dm_generateCanonSmiles(f.get(), s, order, textPos, &count);
    EXPECT_STREQ(s.c_str(), "[Na+].[Cl-].CCO");
    ASSERT_EQ(count, 5);
    EXPECT_EQ(std::vector<int>(order, order + 5), (std::vector<int>{3, 4, 2, 1, 0}));
    EXPECT_EQ(std::vector<int>(textPos, textPos + 5), (std::vector<int>{0, 6, 12, 13, 14}));
    dm_generateCanonSmiles(f.get(), s, nullptr, nullptr, &count);
    EXPECT_EQ(count, 0);
}

TEST(CanonSmiles, StereoCentreIsWrittenInCanonicalForm)
{
    // CHFClBr: F (rank 1) first; neighbour order at C is F, Cl, Br, H.
    swt::Mol m("C F Cl Br", "0-1 0-2 0-3");
    const int h = m.hydrogen(0);
    swt::Mol mirror = m;
    m.centre(0, {1, 2, 3, h});
    mirror.centre(0, {1, 2, h, 3});
    zt::FragPtr f = m.build();
    EXPECT_EQ(swt::smiles(f.get()), "F[C@H](Cl)/Br");
    zt::FragPtr g = mirror.build();
    EXPECT_EQ(swt::smiles(g.get()), "F[C@H](Cl)\\Br");
    // The codes at the centre are now SOUTH, NORTH, DOWN, UP in neighbour order.
    db_Atom* c = g.atom(0);
    auto at = [&](int o) { return db_gBondAtomDirection(du_f2Atom1Atom2Bond(c, g.atom(o)), c); };
    EXPECT_EQ(at(1), db_DirSouth);
    EXPECT_EQ(at(2), db_DirNorth);
    EXPECT_EQ(at(3), db_DirDown);
    EXPECT_EQ(at(h), db_DirUp);
    // An even permutation of the codes is the same configuration.
    swt::Mol same("C F Cl Br", "0-1 0-2 0-3");
    same.centre(0, {2, 1, h, 3});
    EXPECT_EQ(swt::smiles(same.build().get()), "F[C@H](Cl)/Br");
    // Sense unknown: "@?" and no marks.
    swt::Mol unknown("C F Cl Br", "0-1 0-2 0-3");
    unknown.centre(0, {1, 2, 3, h}).flags(0, db_StereoUnknown);
    EXPECT_EQ(swt::smiles(unknown.build().get()), "F[C@?H](Cl)Br");
}

TEST(CanonSmiles, MarksCarryOnlyTheCodesOfStereoAtoms)
{
    // A code at the far end of the marked bond, at an atom that is no stereo atom
    // or one of unknown sense, says nothing; the reader drops it, so it is not written.
    swt::Mol m("C F Cl Br", "0-1 0-2 0-3");
    const int h = m.hydrogen(0);
    m.centre(0, {1, 2, 3, h});
    swt::Mol plain = m;
    swt::Mol unknown = m;
    plain.direction(3, 0, db_DirNorth);
    unknown.direction(3, 0, db_DirNorth).flags(3, db_StereoCenter | db_StereoUnknown);
    EXPECT_EQ(swt::smiles(plain.build().get()), "F[C@H](Cl)/Br");
    EXPECT_EQ(swt::smiles(unknown.build().get()), "F[C@H](Cl)/[Br@?]");
}

TEST(CanonSmiles, CentreWithThreeCodedBonds)
{
    // Methyl ethyl sulfoxide: the codes of three bonds, the fourth (the lone pair)
    // holding the missing one. NORTH, UP, DOWN (+ SOUTH) is the configuration of
    // SOUTH, DOWN, UP (+ NORTH); NORTH, DOWN, UP is its mirror image.
    swt::Mol a("S O C C C", "0-1:200 0-2 0-3 3-4");
    swt::Mol b = a, mirror = a;
    a.flags(0, db_StereoCenter).direction(0, 1, db_DirNorth).direction(0, 2, db_DirUp).direction(0, 3, db_DirDown);
    b.flags(0, db_StereoCenter).direction(0, 1, db_DirSouth).direction(0, 2, db_DirDown).direction(0, 3, db_DirUp);
    mirror.flags(0, db_StereoCenter).direction(0, 1, db_DirNorth).direction(0, 2, db_DirDown).direction(0, 3, db_DirUp);
    const std::string text = swt::smiles(a.build().get());
    EXPECT_EQ(swt::smiles(b.build(4).get()), text);
    EXPECT_NE(swt::smiles(mirror.build().get()), text);
    for (const std::string& t : swt::shuffledTexts(a, 5)) EXPECT_EQ(t, text);
}

TEST(CanonSmiles, StereoDoubleBonds)
{
    swt::Mol trans("F C C F", "0-1 1-2:200 2-3");
    swt::Mol cis = trans;
    trans.doubleBond(1, 2, 0, 3, false);
    cis.doubleBond(1, 2, 0, 3, true);
    const std::string t = swt::smiles(trans.build().get());
    const std::string c = swt::smiles(cis.build().get());
    EXPECT_EQ(t, "F\\[C@H]=[C@H]\\F");
    EXPECT_EQ(c, "F\\[C@H]=[C@H]/F");
    // The first mark never has DOWN at its first atom: the same bond with every
    // code flipped is written the same way.
    swt::Mol flipped("F C C F", "0-1 1-2:200 2-3");
    flipped.doubleBond(1, 2, 0, 3, false);
    flipped.direction(1, 0, db_DirDown).direction(1, 4, db_DirUp).direction(2, 3, db_DirUp).direction(2, 5, db_DirDown);
    EXPECT_EQ(swt::smiles(flipped.build().get()), t);
}

TEST(CanonSmiles, ExchangeMolecules)
{
    {
        dx_Mol mol;  // ethanol with implicit hydrogens, oxygen first
        dx_Atom* o = mol.addAtom(8);
        dx_Atom* c1 = mol.addAtom(6);
        dx_Atom* c2 = mol.addAtom(6);
        mol.addBond(o, c1);
        mol.addBond(c1, c2);
        o->setHydrogenCount(1);
        c1->setHydrogenCount(2);
        c2->setHydrogenCount(3);
        ku_str s;
        dm_generateCanonSmilesMol(&mol, s);
        EXPECT_STREQ(s.c_str(), "CCO");
        EXPECT_TRUE(o->flags() & 1u);  // visited marks are left set
        EXPECT_TRUE(mol.bond(0)->flags() & 4u);
    }
    {
        dx_Mol mol;  // acetic acid and ammonia... as ammonium acetate
        dx_Atom* c = mol.addAtom(6);
        dx_Atom* k = mol.addAtom(6);
        dx_Atom* o1 = mol.addAtom(8);
        dx_Atom* o2 = mol.addAtom(8, -1);
        dx_Atom* n = mol.addAtom(7, 1);
        mol.addBond(c, k);
        mol.addBond(k, o1, 20);
        mol.addBond(k, o2);
        c->setHydrogenCount(3);
        n->setHydrogenCount(4);
        ku_str s;
        dm_generateCanonSmilesMol(&mol, s);
        EXPECT_STREQ(s.c_str(), "[NH4+].CC(=O)[O-]");
    }
    {
        dx_Mol mol;  // benzene, aromatic bonds of order 15
        dx_Atom* ring[6];
        for (dx_Atom*& a : ring) {
            a = mol.addAtom(6);
            a->setAromatic(1);
            a->setHydrogenCount(1);
        }
        for (int i = 0; i < 6; ++i) mol.addBond(ring[i], ring[(i + 1) % 6], 15);
        ku_str s;
        dm_generateCanonSmilesMol(&mol, s);
        EXPECT_STREQ(s.c_str(), "c1ccccc1");
        EXPECT_STREQ(dx_generateAtomToken(ring[0]).c_str(), "c");
        ring[0]->setHydrogenCount(0);
        EXPECT_STREQ(dx_generateAtomToken(ring[0]).c_str(), "[c]");
        EXPECT_EQ(dx_calcImplicitHCount(ring[0]), 1);
        // An aromatic bond to an atom not flagged aromatic keeps its order through ":".
        ring[0]->setAromatic(0);
        ring[0]->setHydrogenCount(1);
        dm_generateCanonSmilesMol(&mol, s);
        EXPECT_STREQ(s.c_str(), "C:1:ccccc1");
    }
    {
        // An atomic number beyond the table stops the writer, naming the atom.
        static dx_Mol mol;
        mol.addAtom(6);
        mol.addBond(mol.atom(0), mol.addAtom(130));
        EXPECT_EQ(raised([] {
                      ku_str s;
                      dm_generateCanonSmilesMol(&mol, s);
                  }),
                  "dx: illegal atomic number at atom 1 (Z 130)");
    }
}

TEST(ExchangePeriodicTable, SymbolsAndOrganicSet)
{
    EXPECT_STREQ(dx_PeriodicTable::symbol(0), "*");
    EXPECT_STREQ(dx_PeriodicTable::symbol(17), "Cl");
    EXPECT_STREQ(dx_PeriodicTable::symbol(106), "Sg");
    EXPECT_STREQ(dx_PeriodicTable::symbol(107), "Bh");
    EXPECT_STREQ(dx_PeriodicTable::symbol(118), "Og");
    EXPECT_EQ(dx_PeriodicTable::flags(118), static_cast<unsigned>(dx_ElemIsNobleGas));
    int organic = 0;
    for (int z = 0; z <= dx_PeriodicTable::maxAtomicNumber; ++z)
        if (dx_PeriodicTable::flags(z) & dx_ElemInSmilesOrganicSet) {
            ++organic;
            EXPECT_EQ(dx_PeriodicTable::atomicNumber(dx_PeriodicTable::symbol(z)), z);
        }
    EXPECT_EQ(organic, 10);
    EXPECT_EQ(dx_PeriodicTable::atomicNumber("Xx"), -1);
    EXPECT_EQ(raised([] { dx_PeriodicTable::flags(119); }), "dx_PeriodicTable: atomic number out of range");
}

}  // namespace
