// SMILES reader: atoms, bonds, hydrogens and positions of the worked examples; the
// faults of the text; the guard against kernel errors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "fixture.h"
#include "messages.h"
#include "smilesReadSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

using srt::atom;
using srt::hydrogenCount;
using srt::hydrogensOn;
using srt::read;

TEST(SmilesRead, EthanolWithAllHydrogens)
{
    srt::Read r = read("CCO", dm_AddHAll);
    ASSERT_TRUE(r.frag);
    EXPECT_EQ(du_sFragAtom(r.frag.get()), 9);
    EXPECT_EQ(hydrogenCount(r.frag.get()), 6);
    for (db_Bond* b = r.frag->firstBond(); b; b = r.frag->nextBond(b)) EXPECT_EQ(b->code(), 100);
    EXPECT_EQ(r.count, 3);
    EXPECT_EQ(r.pos, 4);
    EXPECT_EQ(std::vector<int>(r.nodeIndex.begin(), r.nodeIndex.begin() + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(std::vector<int>(r.textPos.begin(), r.textPos.begin() + 3), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(atom(r.frag.get(), 2)->valence(), 2);
    EXPECT_EQ(hydrogensOn(atom(r.frag.get(), 0)), 3);
}

TEST(SmilesRead, AromaticRingsAndTheBondBetweenThem)
{
    srt::Read benzene = read("c1ccccc1", dm_AddHNo);
    ASSERT_TRUE(benzene.frag);
    EXPECT_EQ(du_sFragAtom(benzene.frag.get()), 6);
    for (db_Atom* a = benzene.frag->firstAtom(); a; a = benzene.frag->nextAtom(a)) EXPECT_EQ(a->aromatic(), 1);
    EXPECT_EQ(du_sFragBond(benzene.frag.get()), 6);
    for (db_Bond* b = benzene.frag->firstBond(); b; b = benzene.frag->nextBond(b)) {
        EXPECT_EQ(b->code(), 150);
        EXPECT_TRUE(b->inRing());
    }

    // Written without a bond symbol the inter-ring bond is aromatic until the ring
    // test makes it single; with "-" it is single at once.
    for (const char* text : {"c1ccccc1c1ccccc1", "c1ccccc1-c1ccccc1"}) {
        SCOPED_TRACE(text);
        srt::Read r = read(text, dm_AddHAll);
        ASSERT_TRUE(r.frag);
        int aromatic = 0;
        for (db_Bond* b = r.frag->firstBond(); b; b = r.frag->nextBond(b)) aromatic += b->code() == 150 ? 1 : 0;
        EXPECT_EQ(aromatic, 12);
        db_Bond* link = du_f2Atom1Atom2Bond(atom(r.frag.get(), 5), atom(r.frag.get(), 6));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->code(), 100);
        EXPECT_FALSE(link->inRing());
        EXPECT_EQ(hydrogenCount(r.frag.get()), 10);
    }
}

TEST(SmilesRead, BracketHydrogensByOption)
{
    struct Case {
        unsigned char flags;
        int atoms;
    };
    // Bit 1 alone adds nothing: implicit hydrogens need bits 0 and 1.
    for (const Case& c : {Case{dm_AddHNo, 1}, Case{dm_AddHExplicit, 5}, Case{dm_AddHAll, 5}, Case{2, 1}}) {
        SCOPED_TRACE(static_cast<int>(c.flags));
        srt::Read r = read("[NH4+]", c.flags);
        ASSERT_TRUE(r.frag);
        EXPECT_EQ(du_sFragAtom(r.frag.get()), c.atoms);
        EXPECT_EQ(atom(r.frag.get(), 0)->charge(), 1);
        EXPECT_EQ(hydrogensOn(atom(r.frag.get(), 0)), c.atoms - 1);
        EXPECT_EQ(r.pos, 7);
    }

    // The bracket carbon keeps its three hydrogens, the plain one gets three.
    srt::Read r = read("[CH3]C", dm_AddHAll);
    ASSERT_TRUE(r.frag);
    EXPECT_EQ(du_sFragAtom(r.frag.get()), 8);
    EXPECT_EQ(hydrogensOn(atom(r.frag.get(), 0)), 3);
    EXPECT_EQ(r.nodeIndex[0], 0);
    EXPECT_EQ(r.nodeIndex[1], 4);  // after the three bracket hydrogens
    EXPECT_EQ(hydrogensOn(atom(r.frag.get(), 4)), 3);
    EXPECT_EQ(r.textPos[1], 5);
}

TEST(SmilesRead, MoleculesOfOneText)
{
    // Text version: one molecule at a time.
    ku_str text("CCO.Cl");
    short pos = 0;
    int count = 0;
    zt::FragPtr first(dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1));
    ASSERT_TRUE(first);
    EXPECT_EQ(du_sFragAtom(first.get()), 9);
    EXPECT_EQ(pos, 4);
    zt::FragPtr second(dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1));
    ASSERT_TRUE(second);
    EXPECT_EQ(du_sFragAtom(second.get()), 2);
    EXPECT_EQ(pos, 7);
    EXPECT_EQ(count, 1);

    // C-string version: one compound with both fragments, registered with the header.
    db_Header* header = db_fDBHeader();
    const int before = header->compoundsSize();
    EXPECT_EQ(dm_parseSmiles("CCO.Cl", 1), 1);
    ASSERT_EQ(header->compoundsSize(), before + 1);
    db_Compound* compound = header->compound(before);
    ASSERT_EQ(compound->fragsSize(), 2);
    EXPECT_EQ(du_sFragAtom(compound->frag(0)), 9);
    EXPECT_EQ(du_sFragAtom(compound->frag(1)), 2);
    du_deleteCompound(compound);

    // A space ends the list; a text of blanks registers nothing; a fault keeps nothing.
    EXPECT_EQ(dm_parseSmiles("C ignored(", 1), 1);
    ASSERT_EQ(header->compoundsSize(), before + 1);
    compound = header->compound(before);
    EXPECT_EQ(compound->fragsSize(), 1);
    du_deleteCompound(compound);
    EXPECT_EQ(dm_parseSmiles("  ", 1), 1);
    EXPECT_EQ(dm_parseSmiles("CCO.C(", 1), 0);
    EXPECT_EQ(header->compoundsSize(), before);
}

TEST(SmilesRead, DotsSeparateMolecules)
{
    // Text version: one molecule per call, up to and past its ".".
    struct Case {
        const char* text;
        short start;
        int atoms;
        int charge;  // of the first atom
        short pos;
    };
    const Case cases[] = {
        {"[Cl-].[Na+]", 0, 1, -1, 6},
        {"[Cl-].[Na+]", 6, 1, 1, 12},
        {"C.C", 0, 1, 0, 2},
        {"C..C", 2, 0, 0, 3},  // nothing between two dots: a fragment without atoms
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " from " + std::to_string(c.start));
        srt::Read r = read(c.text, dm_AddHNo, c.start);
        ASSERT_TRUE(r.frag);
        EXPECT_EQ(du_sFragAtom(r.frag.get()), c.atoms);
        EXPECT_EQ(r.count, c.atoms);
        if (c.atoms > 0) {
            EXPECT_EQ(atom(r.frag.get(), 0)->charge(), c.charge);
        }
        EXPECT_EQ(r.pos, c.pos);
    }

    // An empty text: no fragment, nothing written.
    srt::Read empty = read("", dm_AddHAll);
    EXPECT_FALSE(empty.frag);
    EXPECT_EQ(empty.pos, 0);
    EXPECT_EQ(empty.count, -7);

    // C-string version: the salt is one compound of two fragments.
    db_Header* header = db_fDBHeader();
    const int before = header->compoundsSize();
    EXPECT_EQ(dm_parseSmiles("[Cl-].[Na+]", 1), 1);
    ASSERT_EQ(header->compoundsSize(), before + 1);
    db_Compound* salt = header->compound(before);
    ASSERT_EQ(salt->fragsSize(), 2);
    EXPECT_EQ(atom(salt->frag(0), 0)->charge(), -1);
    EXPECT_EQ(atom(salt->frag(1), 0)->charge(), 1);
    du_deleteCompound(salt);
}

TEST(SmilesRead, RingClosureBonds)
{
    // The closure bond joins the atoms at the two digits; a bond symbol written at
    // either digit decides its code.
    struct Case {
        const char* text;
        int atoms;
        int ringBonds;
        int a, b;  // the atoms the closure joins
        int code;
    };
    const Case cases[] = {
        {"C1CC1", 3, 3, 0, 2, 100},
        {"C1CC1C", 4, 3, 0, 2, 100},
        {"C=1CC1", 3, 3, 0, 2, 200},
        {"C1CC=1", 3, 3, 0, 2, 200},
        {"C%10CC%10", 3, 3, 0, 2, 100},
        {"C1CC%01", 3, 3, 0, 2, 100},
        {"c1ccccc1", 6, 6, 0, 5, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        srt::Read r = read(c.text, dm_AddHNo);
        ASSERT_TRUE(r.frag);
        EXPECT_EQ(du_sFragAtom(r.frag.get()), c.atoms);
        int inRing = 0;
        for (db_Bond* b = r.frag->firstBond(); b; b = r.frag->nextBond(b)) inRing += b->inRing() ? 1 : 0;
        EXPECT_EQ(inRing, c.ringBonds);
        EXPECT_EQ(du_sFragBond(r.frag.get()), c.atoms == c.ringBonds ? c.ringBonds : c.ringBonds + 1);
        db_Bond* closure = du_f2Atom1Atom2Bond(atom(r.frag.get(), c.a), atom(r.frag.get(), c.b));
        ASSERT_NE(closure, nullptr);
        EXPECT_EQ(closure->code(), c.code);
    }
}

TEST(SmilesRead, RingNumbersBlanksAndStartPositions)
{
    // "%00" is ring number 0, "%01" the same number as 1.
    for (const char* text : {"C%00CC%00", "C%01CC1", "C1CC%01"}) {
        SCOPED_TRACE(text);
        srt::Read r = read(text, dm_AddHNo);
        ASSERT_TRUE(r.frag);
        EXPECT_EQ(du_sFragBond(r.frag.get()), 3);
        for (db_Bond* b = r.frag->firstBond(); b; b = r.frag->nextBond(b)) EXPECT_TRUE(b->inRing());
    }

    // A bond symbol at a ring-closure digit decides, also between aromatic atoms.
    // Biphenylene: the four-membered ring closes with "-2" between atoms 11 and 3.
    srt::Read single = read("c1ccc2c(c1)-c1ccccc-21", dm_AddHAll);
    ASSERT_TRUE(single.frag);
    EXPECT_EQ(hydrogenCount(single.frag.get()), 8);
    db_Bond* closure = du_f2Atom1Atom2Bond(atom(single.frag.get(), 3), atom(single.frag.get(), 11));
    ASSERT_NE(closure, nullptr);
    EXPECT_EQ(closure->code(), 100);

    // Leading blanks are skipped; only blanks left: no fragment, nothing written.
    srt::Read blanks = read("  C", dm_AddHNo);
    ASSERT_TRUE(blanks.frag);
    EXPECT_EQ(blanks.textPos[0], 2);
    EXPECT_EQ(blanks.pos, 4);
    srt::Read rest = read("CCO \t ", dm_AddHNo, 4);
    EXPECT_FALSE(rest.frag);
    EXPECT_EQ(rest.pos, 4);
    EXPECT_EQ(rest.count, -7);
}

TEST(SmilesRead, FaultsGiveAMessageAndNoFragment)
{
    struct Case {
        const char* text;
        const char* id;
        short pos;
        std::vector<std::string> values;
    };
    const Case cases[] = {
        {"C(", "parseSmiles13", 4, {"C("}},
        {"C1CC", "parseSmiles14", 6, {"1", "C1CC"}},
        {"C)", "parseSmiles5", 2, {"C)", ""}},
        {"C+", "parseSmiles7", 2, {"C+", ""}},
        {"CH4", "parseSmiles10", 2, {"CH", "4"}},
        {"C[[", "parseSmiles6", 3, {"C[[", ""}},
        {"C]", "parseSmiles12", 2, {"C]", ""}},
        {"[CC]", "parseSmiles11", 3, {"[CC", "]"}},
        {"C%1", "parseSmiles8", 4, {"C%1", ""}},
        {"(C)", "parseSmiles4", 1, {"(", "C)"}},
        {"1CC", "parseSmiles9", 1, {"1", "CC"}},
        {"CXC", "parseSmiles3", 2, {"CX", "C"}},
        {"C*", "parseSmiles1", 2, {"C*", ""}},
        {"*", "parseSmiles1", 1, {"*", ""}},
        // Only a space, a tab or "." ends a molecule.
        {"CC\n", "parseSmiles1", 3, {"CC\n", ""}},
        // Isotope prefixes are not part of the notation: digits inside brackets
        // are ring-closure numbers, here before any atom or left open.
        {"[2H]", "parseSmiles9", 2, {"[2", "H]"}},
        {"[13CH4]", "parseSmiles9", 2, {"[1", "3CH4]"}},
        {"C[13CH4]", "parseSmiles14", 10, {"1", "C[13CH4]"}},
        {"C|xC", "parseSmiles10", 3, {"C|x", "C"}},
        {"[Xx]", "parseSmiles11", 3, {"[Xx", "]"}},
        {"CC.O(", "parseSmiles13", 7, {"CC.O("}},
        // Mended faults: a bond from an atom to itself or a second bond between
        // two atoms, brackets open at the end, "@" before any atom, empty brackets.
        {"C11", "parseSmiles20", 3, {"1", "C11", ""}},
        {"C1C1", "parseSmiles20", 4, {"1", "C1C1", ""}},
        {"[C", "parseSmiles21", 4, {"[C"}},
        {"C.[N", "parseSmiles21", 6, {"C.[N"}},
        {"@C", "parseSmiles22", 1, {"@", "C"}},
        {"C[]", "parseSmiles1", 3, {"C[]", ""}},
        // Valence not acceptable (only with all hydrogens): carbon with five bonds.
        {"C(C)(C)(C)(C)C", "parseSmiles19", 16, {"0", "C(C)(C)(C)(C)C"}},
    };
    const int depth = ku_sysErrors().depth();
    const int bits = db_Obj::liveUBits();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        zt::MessageRecorder messages;
        const std::string text(c.text);
        const short start = text.compare(0, 3, "CC.") == 0 ? 3 : (text.compare(0, 2, "C.") == 0 ? 2 : 0);
        srt::Read r = read(text, dm_AddHAll, start);
        EXPECT_FALSE(r.frag);
        EXPECT_EQ(r.count, 0);
        EXPECT_EQ(r.pos, c.pos);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_EQ(messages.records()[0].identifier, c.id);
        EXPECT_EQ(messages.records()[0].project, 29);
        EXPECT_EQ(messages.records()[0].msgClass, 1);
        EXPECT_EQ(messages.values(c.id), c.values);
        EXPECT_EQ(ku_sysErrors().depth(), depth);
        EXPECT_EQ(db_Obj::liveUBits(), bits);
    }
}

TEST(SmilesRead, TextsBeyondSixteenBitPositions)
{
    // The longest text accepted: its end position is clamped to the 16-bit range.
    std::string longest(dm_SMILES_MAX_LENGTH - 1, ' ');
    longest += 'C';
    srt::Read r = read(longest, dm_AddHAll);
    ASSERT_TRUE(r.frag);
    EXPECT_EQ(du_sFragAtom(r.frag.get()), 5);
    EXPECT_EQ(r.pos, dm_SMILES_MAX_LENGTH);

    // One character more is refused before anything is read.
    zt::MessageRecorder messages;
    const std::string tooLong = longest + "C";
    srt::Read refused = read(tooLong, dm_AddHAll);
    EXPECT_FALSE(refused.frag);
    EXPECT_EQ(refused.count, 0);
    EXPECT_EQ(refused.pos, 1);
    EXPECT_EQ(messages.values("parseSmiles23"), (std::vector<std::string>{"32768", "32767"}));
    const int compounds = db_fDBHeader()->compoundsSize();
    EXPECT_EQ(dm_parseSmiles(tooLong.c_str(), 1), 0);
    EXPECT_EQ(db_fDBHeader()->compoundsSize(), compounds);
    EXPECT_EQ(messages.count("parseSmiles23"), 2);
}

TEST(SmilesRead, KernelErrorsEndTheCallCleanly)
{
    const int depth = ku_sysErrors().depth();
    const int bits = db_Obj::liveUBits();

    // A negative start position is refused by the guard's own assertion.
    {
        zt::MessageRecorder messages;
        srt::Read r = read("CCO", dm_AddHAll, -1);
        EXPECT_FALSE(r.frag);
        EXPECT_EQ(r.count, -7);
        EXPECT_EQ(r.pos, -1);
        EXPECT_EQ(messages.count("IEErrorMessage"), 1);
        EXPECT_EQ(ku_sysErrors().depth(), depth);
    }

    // With only the reader's own three marks left, the ring test cannot get its
    // object bits: the error comes after the fragment was built, which must go.
    {
        std::vector<db_UBit> held;
        while (db_Obj::liveUBits() < db_MAX_UBIT - 3) held.push_back(db_Obj::allocUBit());
        zt::MessageRecorder messages;
        srt::Read r = read("CCO", dm_AddHAll);
        for (db_UBit b : held) db_Obj::freeUBit(b);
        EXPECT_FALSE(r.frag);
        EXPECT_EQ(messages.count("IEErrorMessage"), 1);
        EXPECT_EQ(ku_sysErrors().depth(), depth);
        EXPECT_EQ(db_Obj::liveUBits(), bits);
    }

    // The C-string version answers 0 after a kernel error and registers nothing.
    {
        std::vector<db_UBit> held;
        while (db_Obj::liveUBits() < db_MAX_UBIT - 2) held.push_back(db_Obj::allocUBit());
        const int compounds = db_fDBHeader()->compoundsSize();
        EXPECT_EQ(dm_parseSmiles("CCO.Cl", 1), 0);
        for (db_UBit b : held) db_Obj::freeUBit(b);
        EXPECT_EQ(db_fDBHeader()->compoundsSize(), compounds);
        EXPECT_EQ(ku_sysErrors().depth(), depth);
    }

    // Afterwards the reader works as before.
    srt::Read ok = read("CCO", dm_AddHAll);
    EXPECT_TRUE(ok.frag);
}

TEST(SmilesRead, ValenceRepairsAndAromaticHeteroatoms)
{
    zt::MessageRecorder messages;
    // A nitro group written with a five-valent nitrogen is repaired and accepted.
    srt::Read nitro = read("CN(=O)=O", dm_AddHAll);
    ASSERT_TRUE(nitro.frag);
    EXPECT_EQ(atom(nitro.frag.get(), 1)->charge(), 1);
    EXPECT_EQ(atom(nitro.frag.get(), 1)->valence(), 3);
    EXPECT_EQ(messages.count("DMGroupValenceFixed"), 1);

    // Ring atoms written in lower case that give the ring a lone pair or carry an
    // exocyclic double bond keep their default valence.
    for (const char* text : {"c1cc[nH]c1", "c1ccoc1", "c1ccsc1", "O=c1cccc[nH]1", "Cn1ccnc1"}) {
        SCOPED_TRACE(text);
        srt::Read r = read(text, dm_AddHAll);
        ASSERT_TRUE(r.frag);
        for (db_Atom* a = r.frag->firstAtom(); a; a = r.frag->nextAtom(a))
            EXPECT_EQ(a->valence(), a->elem()->defaultValence());
    }
    EXPECT_FALSE(messages.has("parseSmiles19"));
}

}  // namespace

namespace {

TEST(SmilesRead, MetalComplexesReadAndTheirTextsReadBack)
{
    // Chelates whose coordinate bonds are written as single bonds: the metal takes
    // four of them. The first is a text in the library's notation (marks decide).
    struct Case {
        const char* text;
        short useExplicit;
    } cases[] = {
        {"C[C@H]1\\O[Ni]2(O[C@H](C)/C(=O)O2)OC1=O", 0},
        {"C[C@H]1O[Ni]2(O[C@H](C)C(=O)O2)OC1=O", 1},
        {"N1CC(=O)O[Cu]12OC(=O)CN2", 1},
        {"O=C1O[Cu]2(OC(=O)C(C)O2)OC1C", 1},
        // Donor atoms written with all their hydrogens: the coordinate bond is one
        // beyond their valence.
        {"[NH2]1CC[NH2][Cu]12[NH2]CC[NH2]2", 1},
        {"[NH3][Cu+2]([NH3])([NH3])[NH3]", 1},
        {"[OH2][Fe+2]([OH2])([OH2])([OH2])([OH2])[OH2]", 1},
    };
    for (const Case& c : cases) {
        const std::string text = srt::canonicalText(c.text, c.useExplicit);
        ASSERT_FALSE(text.empty()) << c.text;
        EXPECT_EQ(srt::canonicalText(text, 0), text) << c.text;
    }
}

}  // namespace
