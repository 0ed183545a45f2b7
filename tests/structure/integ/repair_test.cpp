// Fragment repair: salt repair of compounds, splitting into connected pieces and
// the repair of aromatic codes without a ring to carry them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../structure/integ/dmintegScope.h"
#include "dminteg.h"
#include "dmRingBonds.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "messages.h"
#include "query.h"
#include "smiles.h"
#include "stops.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbVisProp.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duGroup.h"

namespace {

// A compound read from dotted SMILES (one fragment per molecule), named "salt";
// deleted at the end of the scope.
struct CompoundPtr {
    // Stays null when the text could not be read as exactly one compound, so each test asserts it
    // before use.
    db_Compound* c = nullptr;
    explicit CompoundPtr(const char* text)
    {
        // The reader puts its result into the global database and does not return it. The compound
        // is found by position: with n compounds before the call, the new one has index n.
        // Requiring n + 1 afterwards rules out a text that added none or several.
        db_Header* header = db_fDBHeader();
        int before = header->compoundsSize();
        if (dm_parseSmiles(text, 1) == 1 && header->compoundsSize() == before + 1) c = header->compound(before);
        // The name comes back as the first value of the "DMBadSalt" message, which the tests
        // compare.
        if (c) c->setName("salt");
    }
    ~CompoundPtr()
    {
        if (c) du_deleteCompound(c);
    }
    // A copy would delete the same compound a second time.
    CompoundPtr(const CompoundPtr&) = delete;
    CompoundPtr& operator=(const CompoundPtr&) = delete;
};

// Counts atoms that are present in the fragments. Hydrogens count too because they stand as atoms
// of their own here, which lets the tests measure how many a repair removed.
int countElement(db_Compound* c, int z)
{
    int n = 0;
    for (db_Frag* f = c->firstFrag(); f; f = c->nextFrag(f))
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
            if (a->elem()->atomicNumber() == z) ++n;
    return n;
}

// Sums the formal charges over all fragments, because a salt has to balance as a whole:
// "[NH4+].[Cl-]" gives 1 - 1 = 0 although neither part is neutral.
int netCharge(db_Compound* c)
{
    int q = 0;
    for (db_Frag* f = c->firstFrag(); f; f = c->nextFrag(f))
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) q += a->charge();
    return q;
}

TEST(SaltRepair, CompoundsOfValidFragments)
{
    struct Case {
        const char* smiles;
        short valid;
        int hydrogensRemoved;
        bool repaired;
        // The first value is the compound's name, the last one its net charge.
        std::vector<std::string> badSalt;  // values of "DMBadSalt", empty when none
    } cases[] = {
        {"[NH4+]", 1, 0, false, {}},                        // one charged fragment
        {"[NH4+].[Cl-]", 1, 0, false, {}},                  // charges cancel
        {"[NH3+]CC(=O)O.C", 1, 1, true, {}},                // +1, an acidic hydrogen on the cation
        {"[NH3+]CC(=O)O.[NH4+]", 0, 0, false, {"salt", "2", "2"}},  // +2, one acidic hydrogen
        {"[Cl-].C", 0, 0, false, {"salt", "2", "-1"}},      // negative
        {"OP(=O)(O)O.[NH4+].[NH4+]", 1, 2, true, {}},       // +2, phosphoric acid gives two
    };
    for (const Case& c : cases) {
        CompoundPtr cp(c.smiles);
        ASSERT_TRUE(cp.c) << c.smiles;
        // Both numbers are taken before the check, because dm_tCompoundIsValid does not just test
        // the compound: it may remove hydrogens and change charges.
        const int hydrogens = countElement(cp.c, 1);
        const int charge = netCharge(cp.c);
        // Created after the SMILES has been read, so the counts below concern the validity check.
        zt::MessageRecorder messages;
        EXPECT_EQ(dm_tCompoundIsValid(cp.c), c.valid) << c.smiles;
        EXPECT_EQ(cp.c->valid, c.valid) << c.smiles;
        // One acidic hydrogen leaves for each positive charge in excess. The phosphoric acid case
        // starts at +2 and loses two, ending at 0. With +2 and one acidic hydrogen none is
        // removed: the repair is done completely or not at all.
        EXPECT_EQ(countElement(cp.c, 1), hydrogens - c.hydrogensRemoved) << c.smiles;
        EXPECT_EQ(countElement(cp.c, 9), 0) << c.smiles;  // no hydrogen left as fluorine
        // One message per repaired compound, not per hydrogen; the case that loses two hydrogens
        // still reports once.
        EXPECT_EQ(messages.count("DMSaltRepair"), c.repaired ? 1 : 0) << c.smiles;
        EXPECT_EQ(messages.values("DMBadSalt"), c.badSalt) << c.smiles;
        if (c.repaired) {
            EXPECT_EQ(netCharge(cp.c), 0) << c.smiles;
            for (db_Frag* f = cp.c->firstFrag(); f; f = cp.c->nextFrag(f)) EXPECT_EQ(dm_FragIsValid(f), 1) << c.smiles;
        } else {
            // Without a repair the charge must be what it was, also for the compounds found
            // invalid.
            EXPECT_EQ(netCharge(cp.c), charge) << c.smiles;
        }
    }
}

TEST(SaltRepair, TheAcidicHydrogenLeavesAndItsOxygenTakesTheCharge)
{
    CompoundPtr cp("[NH3+]CC(=O)O.C");
    ASSERT_TRUE(cp.c);
    ASSERT_EQ(dm_tCompoundIsValid(cp.c), 1);
    int negativeOxygens = 0, positiveNitrogens = 0;
    // The first molecule of the text. It ends with a negative oxygen and its nitrogen still
    // positive, so the balance comes from a new charge and not from removing the old one.
    db_Frag* f = cp.c->frag(0);
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        if (a->elem()->atomicNumber() == 8 && a->charge() == -1) ++negativeOxygens;
        if (a->elem()->atomicNumber() == 7 && a->charge() == 1) ++positiveNitrogens;
    }
    EXPECT_EQ(negativeOxygens, 1);
    EXPECT_EQ(positiveNitrogens, 1);
}

TEST(SaltRepair, AnInvalidFragmentLeavesTheCompoundInvalid)
{
    // A cation with an acidic hydrogen before a fragment of bad valence: the salt
    // repair would balance the charge, but the compound stays invalid and untouched.
    CompoundPtr cp("[NH3+]CC(=O)O");
    ASSERT_TRUE(cp.c);
    // A single carbon that claims valence 3 without a bond. The release hands it to the compound,
    // which deletes it with the rest.
    cp.c->addFrag(zt::makeFrag("C:3").release());
    const int hydrogens = countElement(cp.c, 1);
    zt::MessageRecorder messages;
    EXPECT_EQ(dm_tCompoundIsValid(cp.c), 0);
    EXPECT_EQ(cp.c->valid, 0);
    EXPECT_EQ(countElement(cp.c, 1), hydrogens);
    EXPECT_EQ(messages.count("DMSaltRepair"), 0);
    // The unbalanced charge is still reported, with +1 as the last value, although no repair was
    // made.
    EXPECT_EQ(messages.values("DMBadSalt"), (std::vector<std::string>{"salt", "1", "1"}));

    // A compound without fragments is valid.
    db_Compound* empty = db_cCompound();
    // No fragment can fail and the sum of charges is 0, so the empty compound passes.
    EXPECT_EQ(dm_tCompoundIsValid(empty), 1);
    EXPECT_EQ(empty->valid, 1);
    // Made directly and not through CompoundPtr, so the test deletes it itself.
    du_deleteCompound(empty);
}

TEST(SaltRepair, FluorineStandInsGoBackOnEveryExit)
{
    zt::FragPtr f = zt::smiles("CC(=O)O");
    // The loop keeps the last hydrogen it meets; which one does not matter, since the test follows
    // a single atom through the swap and back.
    db_Atom* h = nullptr;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (du_tAtomIsHydrogen(a)) h = a;
    ASSERT_TRUE(h);
    // A kernel error while the hydrogen stands as fluorine.
    std::string text = zt::stopText([&] {
        // The object lives inside the lambda, so the error ends its lifetime on the way out, and
        // its end puts the hydrogen back. The check for element 9 just before the error shows that
        // the swap had really happened.
        dmi_FluorineSwaps swaps;
        swaps.swap(h);
        EXPECT_EQ(h->elem()->atomicNumber(), 9);
        ku_errFail("search interrupted");
    });
    EXPECT_EQ(text, "search interrupted");
    EXPECT_EQ(h->elem()->atomicNumber(), 1);
    // Released stand-ins stay as they are.
    {
        dmi_FluorineSwaps swaps;
        swaps.swap(h);
        // release() hands out the list of swapped atoms and ends the duty to restore them, so
        // leaving the scope no longer changes the atom back.
        EXPECT_EQ(swaps.release().size(), 1u);
    }
    EXPECT_EQ(h->elem()->atomicNumber(), 9);
}

TEST(FragSplit, ThreePartsGiveTheReducedInputTwoNewFragmentsAndANullEntry)
{
    // Ethane's carbons (0, 2), an oxygen (1) and a nitrogen (3), with two
    // geometries and a layout; the second geometry is the fragment's own.
    zt::FragPtr f = zt::makeFrag("C:1 O:0 C:1 N:0", "0-2", "0,0,0; 100,0,0; 154,0,0; 300,0,0");
    f->setName("mixture");
    db_Geom* g1 = f.geom();
    g1->setName("first");
    db_Geom* g2 = du_caFragGeom(g1, g1);
    g2->setName("second");
    g2->setAbsEnergy(-42.0);
    // The coordinates encode the node index: node 2 gets (2, 4, 6), and x = 20 in the layout
    // below. After the split this tells which input node each atom came from, even though its
    // index has changed.
    for (int i = 0; i < 4; ++i) *db_f2ConfNodePoint(g2, f->node(i)) = ku_Point(i, 2.0 * i, 3.0 * i);
    // The second geometry is made the own one on purpose: a split that simply took the first would
    // be noticed.
    f->setOwnGeom(g2);
    db_Flat* flat = du_caFragFlat(f.get(), g2);
    flat->setName("layout");
    for (int i = 0; i < 4; ++i) *db_f2ConfNodePoint(flat, f->node(i)) = ku_Point(10.0 * i, 1.0, 0.0);
    du_r2ConfEdgeBondStyle(flat, f.bond(0), db_BondStyleWedge12);
    // Node 3 is the nitrogen, which becomes node 0 of the third piece. The record has to follow
    // the atom to its new index.
    g1->setCipChirality(3, db_ChiralityR);
    // A group over the first part and the oxygen; a substituent group of the nitrogen.
    db_Group* spread = new db_Group(f.get(), nullptr);
    spread->addNode(f->node(2));
    spread->addNode(f->node(1));
    spread->addEdge(f->edge(0));
    db_Substit* amino = new db_Substit(f.get(), nullptr, 2, "N");
    amino->addNode(f->node(3));

    ku_VecT<db_Frag*> parts;
    dm_tSplitDisconnectedFrag(f.get(), parts);
    // Three pieces and the closing null entry.
    ASSERT_EQ(parts.size(), 4);
    // The new pieces belong to the caller and are wrapped here for deletion. parts[0] is the input
    // itself, which f still owns and which must not be wrapped again.
    zt::FragPtr second(parts[1]), third(parts[2]);
    EXPECT_EQ(parts[0], f.get());
    EXPECT_EQ(parts[3], nullptr);

    struct Piece {
        db_Frag* frag;
        std::vector<int> elements;
        std::vector<int> sourceNodes;  // node of the input each atom came from
    } pieces[] = {{f.get(), {6, 6}, {0, 2}}, {second.get(), {8}, {1}}, {third.get(), {7}, {3}}};
    for (const Piece& p : pieces) {
        ASSERT_EQ(p.frag->nodesSize(), static_cast<int>(p.elements.size()));
        EXPECT_EQ(p.frag->name(), ku_str("mixture"));
        // Each piece carries all three conformations in the input's order, reduced to its own
        // atoms.
        ASSERT_EQ(p.frag->confsSize(), 3);
        db_Conf* c1 = p.frag->firstConf();
        db_Conf* c2 = p.frag->nextConf(c1);
        db_Conf* c3 = p.frag->nextConf(c2);
        EXPECT_EQ(c1->name(), ku_str("first"));
        EXPECT_EQ(c2->name(), ku_str("second"));
        EXPECT_EQ(c3->name(), ku_str("layout"));
        ASSERT_TRUE(db_vConfGeom(c2));
        EXPECT_EQ(db_vConfGeom(c2)->absEnergy(), -42.0);
        EXPECT_TRUE(db_vConfFlat(c3));
        EXPECT_EQ(p.frag->ownGeom(), c2);
        EXPECT_EQ(p.frag->ownFlat(), c3);
        for (size_t i = 0; i < p.elements.size(); ++i) {
            db_Atom* a = db_vNodeAtom(p.frag->node(static_cast<int>(i)));
            EXPECT_EQ(a->elem()->atomicNumber(), p.elements[i]);
            // For the second carbon, i is 1 but the source node is 2, so (2, 4, 6) is expected and
            // not (1, 2, 3).
            double k = p.sourceNodes[i];
            EXPECT_EQ(*c2->point(static_cast<int>(i)), ku_Point(k, 2.0 * k, 3.0 * k));
            EXPECT_EQ(c3->point(static_cast<int>(i))->x, 10.0 * k);
        }
    }
    // The one bond stays with the two carbons and keeps its wedge in the layout.
    EXPECT_EQ(du_sFragBond(f.get()), 1);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(f->lastConf(), f.bond(0)), db_BondStyleWedge12);
    EXPECT_EQ(third->firstConf()->cipChirality(0), db_ChiralityR);
    EXPECT_EQ(dm_FragIsValid(f.get()), 1);

    // Groups follow their members; one without members in a piece is not copied.
    ASSERT_EQ(second->groupsSize(), 1);
    // The oxygen is the one member that moved here. The group's edge joins the carbons and stays
    // behind.
    EXPECT_EQ(second->group(0)->nodeMembsSize(), 1);
    EXPECT_EQ(second->group(0)->edgeMembsSize(), 0);
    ASSERT_EQ(third->groupsSize(), 1);
    db_Substit* copied = db_vGroupSubstit(third->group(0));
    ASSERT_TRUE(copied);
    EXPECT_EQ(copied->type(), 2);
    EXPECT_EQ(copied->name(), ku_str("N"));
    // In the reduced input the group has lost the oxygen and keeps the carbon and the bond.
    EXPECT_EQ(spread->nodeMembsSize(), 1);
    EXPECT_EQ(spread->edgeMembsSize(), 1);
}

TEST(FragSplit, ConnectedAndEmptyFragmentsAreTheirOnlyPiece)
{
    zt::FragPtr empty(db_cFrag());
    // Long enough that a search calling itself once per atom would go 100,000 levels deep.
    zt::FragPtr chain = zt::bigChain(100000);
    // The list holds plain pointers. The empty fragment and the chain keep their owners; the
    // ethanol was released, so the loop deletes it at the end of its pass.
    for (db_Frag* f : {empty.get(), zt::smiles("CCO").release(), chain.get()}) {
        ku_VecT<db_Frag*> parts;
        parts[0] = nullptr;
        parts[5] = nullptr;  // old entries do not survive
        dm_tSplitDisconnectedFrag(f, parts);
        // One piece and the null entry. The old entry at index 5 must be gone, so the call has to
        // shorten the vector and not merely overwrite its start.
        ASSERT_EQ(parts.size(), 2);
        EXPECT_EQ(parts[0], f);
        EXPECT_EQ(parts[1], nullptr);
        if (f != empty.get() && f != chain.get()) du_deleteFrag(f);
    }
    EXPECT_EQ(chain->nodesSize(), 100000);
}

TEST(BogusAromaticity, ALoneAromaticBondTakesTheFreeCapacityOfItsAtoms)
{
    struct Case {
        const char* atoms;
        const char* bonds;
        // The expected code is 100 times the smaller free capacity of the two atoms, kept between
        // 1 and 3. In the fourth case the first carbon has 4 - 4 = 0 free and the second 4 - 1 =
        // 3; the smaller, 0, is raised to 1, giving 100.
        int code;
    } cases[] = {
        {"C C H H H H H H", "0-1:150 0-2 0-3 0-4 1-5 1-6 1-7", 100},  // ethane's carbons
        {"C C H H H H", "0-1:150 0-2 0-3 1-4 1-5", 200},              // ethylene's
        {"C C H H", "0-1:150 0-2 1-3", 300},                          // acetylene's
        {"C C H H H H H", "0-1:150 0-2 0-3 0-4 0-5 1-6", 100},        // no free capacity: single, not 0
        {"S:6 S:6", "0-1:150", 300},                                  // capacity 6: triple, not 600
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        // Ring membership is marked before the call, because the repair treats aromatic bonds in
        // rings and outside them differently.
        dm_markFragBondsInCycles(f.get());
        // 0 means that something had to be cleared. The second call below returns 1, since the
        // first left nothing to do.
        EXPECT_EQ(dm_clearFragBogusAromaticity(f.get()), 0) << c.atoms;
        db_Bond* b = du_f2Atom1Atom2Bond(f.atom(0), f.atom(1));
        ASSERT_TRUE(b) << c.atoms;
        EXPECT_EQ(b->code(), c.code) << c.atoms;
        EXPECT_EQ(f.atom(0)->aromatic(), 0) << c.atoms;
        EXPECT_EQ(dm_clearFragBogusAromaticity(f.get()), 1) << c.atoms;
    }
}

TEST(BogusAromaticity, ChainsOutsideRingsAreRepairedAndRingsKept)
{
    // Butadiene written aromatic, with its hydrogens, next to a benzene ring.
    zt::FragPtr f = zt::makeFrag("C C C C H H H H H H", "0-1:150 1-2:150 2-3:150 0-4 0-5 1-6 2-7 3-8 3-9");
    dm_markFragBondsInCycles(f.get());
    dm_repairFragBogusAromaticity(f.get());
    // The test asks that no aromatic code is left, without fixing which bonds become single or
    // double.
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) EXPECT_NE(b->code(), 150);
    EXPECT_EQ(dm_clearFragBogusAromaticity(f.get()), 1);

    zt::FragPtr benzene = zt::smiles("c1ccccc1");
    dm_markFragBondsInCycles(benzene.get());
    // A ring that can carry its codes counts as nothing to clear: the result is 1 and the six
    // codes stay.
    EXPECT_EQ(dm_clearFragBogusAromaticity(benzene.get()), 1);
    int aromatic = 0;
    for (db_Bond* b = benzene->firstBond(); b; b = benzene->nextBond(b)) aromatic += b->code() == 150;
    EXPECT_EQ(aromatic, 6);
}

// Looks the group element up first and adds it just when it is absent, so repeated calls do not
// register it twice.
db_GElem* aromaticGroupElem()
{
    db_GElem* e = du_findGElem(ku_str("AromaticGroup"));
    return e ? e : du_addGElem(ku_str("AromaticGroup"));
}

TEST(FixAromaticity, RingsKeepTheirCodesAndOtherAromaticBondsAreDemoted)
{
    aromaticGroupElem();
    // Toluene with its methyl bond written aromatic and a direction code on a ring bond.
    zt::FragPtr f = zt::smiles("Cc1ccccc1");
    ASSERT_TRUE(f);
    db_Bond* methyl = du_f2Atom1Atom2Bond(f.atom(0), f.atom(1));
    // Atom 0 is the methyl carbon and atom 1 the ring carbon bonded to it, so this puts an
    // aromatic code on a bond outside the ring.
    methyl->setCode(150);
    db_Bond* ring = du_f2Atom1Atom2Bond(f.atom(1), f.atom(2));
    db_rBondAtomDirection(ring, f.atom(2), db_DirUp);
    zt::MessageRecorder messages;
    dm_fixFragAromaticity(f.get());
    EXPECT_EQ(methyl->code(), 100);
    // An aromatic ring bond may not keep this direction code, so the call removes it while the
    // bond's own code stays 150.
    EXPECT_EQ(db_gBondAtomDirection(ring, f.atom(2)), 0);
    EXPECT_EQ(f.atom(0)->aromatic(), 0);
    int aromatic = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) aromatic += b->code() == 150;
    EXPECT_EQ(aromatic, 6);
    // The repaired toluene reports once, although all six of its ring bonds are aromatic at the
    // end.
    EXPECT_EQ(messages.count("RingDearomatized"), 1);
    EXPECT_GE(f->groupsSize(), 1);
    EXPECT_EQ(dm_FragIsValid(f.get()), 1);

    // A sound benzene is rebuilt as it was, without a message.
    zt::FragPtr benzene = zt::smiles("c1ccccc1");
    // Drops the toluene's message, which would otherwise still be counted for the benzene.
    messages.clear();
    dm_fixFragAromaticity(benzene.get());
    EXPECT_EQ(messages.count("RingDearomatized"), 0);
    EXPECT_EQ(dm_FragIsValid(benzene.get()), 1);
}

TEST(FragRepair, ProgrammingErrors)
{
    zt::QueryPtr qp;
    ku_VecT<db_Frag*> parts;
    // Unlike a table of stored calls, this one runs each call while it is being built, so the loop
    // below just compares finished texts. They are compared whole, including the final newline
    // where there is one.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {zt::stopText([] { dm_tCompoundIsValid(nullptr); }), "dm_tCompoundIsValid: Null Compound!\n"},
        {zt::stopText([&] { dm_tSplitDisconnectedFrag(nullptr, parts); }), "dm_tSplitDisconnectedFrag: null Frag!"},
        {zt::stopText([&] { dm_tSplitDisconnectedFrag(qp.q, parts); }), "dm_tSplitDisconnectedFrag: query passed!!\n"},
        {zt::stopText([] { dm_clearFragBogusAromaticity(nullptr); }), "dm_repairFragBogusAromaticity: Null Frag!\n"},
        {zt::stopText([&] { dm_clearFragBogusAromaticity(qp.q); }), "dm_clearFragBogusAromaticity: Frag is a Query!\n"},
        {zt::stopText([] { dm_repairFragBogusAromaticity(nullptr); }), "dm_repairFragAromaticity: Null Frag!\n"},
        {zt::stopText([&] { dm_repairFragBogusAromaticity(qp.q); }), "dm_repairFragBogusAromaticity: Frag is a Query!\n"},
        {zt::stopText([] { dm_fixFragAromaticity(nullptr); }), "dm_fixFragAromaticity: Null Frag!\n"},
        {zt::stopText([&] { dm_fixFragAromaticity(qp.q); }), "dm_fixFragAromaticity: Frag is a Query!\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
