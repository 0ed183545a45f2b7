// Stereo through reading and writing: texts in standard SMILES ("@" and "@@" read
// as written, "/" and backslash for cis/trans) give canonical texts in the
// library's dialect that tell stereoisomers apart, and those texts read back into
// the same text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "smilesReadSupport.h"

namespace {

using srt::canonicalText;

// The canonical text of a standard SMILES text.
std::string standard(const std::string& text) { return canonicalText(text, 1); }

// The canonical text of a text in the library's dialect (marks decide).
std::string dialect(const std::string& text) { return canonicalText(text, 0); }

bool hasUnknownSense(const std::string& text) { return text.find("@?") != std::string::npos; }

// The canonical text of a text read with the given hydrogens, "@" read as written
// or not; "" when the text does not read.
std::string canonicalWith(const std::string& text, unsigned char hydrogens, short useExplicit)
{
    srt::Read r = srt::read(text, static_cast<unsigned char>(hydrogens | dm_StereoNoBitch), 0, useExplicit);
    if (!r.frag) return std::string();
    ku_str out;
    dm_generateCanonSmiles(r.frag.get(), out);
    return out.std();
}

// A canonical text that reads back into itself (marks decide).
void expectSettled(const std::string& text, unsigned char hydrogens)
{
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(canonicalWith(text, hydrogens, 0), text);
}

TEST(SmilesStereoText, CisTransNextToACentreIsKept)
{
    // The double bond's marks stand on the bond to the "@" centre; the carbon at
    // that end is a stereo atom too, and keeps the code of its mark.
    const std::string e = standard("C/C=C/[C@H](O)c1ccccc1");
    const std::string z = standard("C/C=C\\[C@H](O)c1ccccc1");
    EXPECT_NE(e, z);
    EXPECT_FALSE(hasUnknownSense(e)) << e;
    EXPECT_FALSE(hasUnknownSense(z)) << z;

    const std::string both = standard("C/C=C/[C@H](O)CC");
    EXPECT_FALSE(hasUnknownSense(both)) << both;
    EXPECT_NE(both, standard("C/C=C\\[C@H](O)CC"));
    EXPECT_NE(both, standard("C/C=C/[C@@H](O)CC"));
}

TEST(SmilesStereoText, CentreWithoutAtSignStaysUnknown)
{
    // The mark before the carbinol carbon is the double bond's; it says nothing
    // about the centre, which is written "@?" and read back so.
    const std::string unknown = standard("C/C=C/C(O)CC");
    EXPECT_NE(unknown.find("[C@?H](O)"), std::string::npos) << unknown;
    EXPECT_EQ(standard("CCC(O)/C=C/C"), unknown);
    EXPECT_NE(unknown, standard("C/C=C/[C@H](O)CC"));
    EXPECT_NE(unknown, standard("C/C=C/[C@@H](O)CC"));
    srt::Read r = srt::read("C/C=C/C(O)CC", dm_AddHAll | dm_StereoNoBitch);
    ASSERT_TRUE(r.frag);
    db_Atom* centre = srt::atom(r.frag.get(), 3);
    EXPECT_TRUE(centre->stereoFlags() & db_StereoUnknown);
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b)) EXPECT_EQ(db_gBondAtomDirection(b, centre), 0);
}

TEST(SmilesStereoText, RoundTripsSettle)
{
    // Reading the canonical text back and writing again gives the same text: for a
    // sulfoxide (a centre with a double bond to a terminal atom), and for a centre
    // of unknown sense bonded to known ones (the marks next to it are theirs).
    for (const char* text : {"C[S@@](=O)CCCl", "C[S@](=O)CCCl", "C[C@H]1CCC[C@H](C)C1O", "C[C@@H]1CCC[C@H](C)C1O"}) {
        SCOPED_TRACE(text);
        const std::string first = standard(text);
        ASSERT_FALSE(first.empty());
        const std::string second = dialect(first);
        EXPECT_EQ(second, first);
        EXPECT_EQ(dialect(second), second);
    }
    EXPECT_NE(standard("C[S@@](=O)CCCl"), standard("C[S@](=O)CCCl"));
    EXPECT_FALSE(hasUnknownSense(standard("C[S@@](=O)CCCl")));
}

TEST(SmilesStereoText, SmallRingDoubleBondsCarryNoStereo)
{
    // Methylbenzoquinone: its ring double bonds cannot be trans; no centres, no marks.
    EXPECT_EQ(standard("CC1=CC(=O)C=CC1=O"), "CC1=CC(=O)C=CC1=O");
    EXPECT_EQ(standard("C1CC/C=C\\C1"), standard("C1CCC=CC1"));
    // From eight atoms on a ring holds either sense.
    EXPECT_NE(standard("C1CCC/C=C/CC1"), standard("C1CCC/C=C\\CC1"));
}

TEST(SmilesStereoText, DoubleBondWithMarksAtOneEndIsUnknown)
{
    // The mark between the two double bonds is all the second one gets: its sense
    // is unknown at both ends, however the text puts it.
    struct Case {
        const char* a;
        const char* b;
    };
    for (const Case& c : {Case{"C/C=C1/C=CCC1", "C/C=C1\\CCC=C1"}, Case{"C/C=C1/C=CCCCCCC1", "C/C=C1\\CCCCCCC=C1"},
                          Case{"C/C=C/C=CC", "CC=C/C=C/C"}}) {
        SCOPED_TRACE(c.a);
        const std::string text = standard(c.a);
        EXPECT_EQ(standard(c.b), text);
        EXPECT_EQ(dialect(text), text);
    }
}

TEST(SmilesStereoText, AtomsThatCanHoldNoConfigurationAreOfUnknownSense)
{
    // "@" on an atom whose neighbours leave no configuration to say (a hydrogen, two
    // neighbours, three with a double bond among them at an atom other than
    // sulfur, five, two hydrogens of its own) and marks around it say nothing: it
    // is written "@?", and the text reads back into itself. A sulfoxide and a
    // sulfur ylide keep theirs.
    struct Case {
        const char* text;
        unsigned char hydrogens;
        const char* expected;  // null: not written out here
        bool unknown;          // some atom is written "@?"
    };
    for (const Case& c : {Case{"F/[C@@H]F", dm_AddHNo, "F[C@?]F", true},
                          Case{"C/[C@H]=C", dm_AddHAll, "C[C@?H]=C", true},
                          Case{"C[C@](F)=O", dm_AddHAll, "C[C@?](=O)F", true},
                          Case{"F[P@](Cl)(Br)(I)C", dm_AddHAll, "C[P@?](F)(Cl)(Br)I", true},
                          Case{"F[H@](Cl)Br", dm_AddHNo, "F[H@?](Cl)Br", true},
                          Case{"F[C@H2]Cl", dm_AddHAll, "F[C@?H2]Cl", true},
                          Case{"C/C=[C@H2]", dm_AddHAll, "CC=[C@?H2]", true},
                          Case{"B[H@]1CC[C@]1(F)Cl", dm_AddHNo, nullptr, true},
                          Case{"C[p@]12CC[C@H]3[C@@](CCC4=CC(=O)CC[C@]34C)[H1@@]CCC[C@@H]2O", dm_AddHNo, nullptr, true},
                          Case{"C[S@@](=O)CCCl", dm_AddHAll, "C[S@](=O)\\CCCl", false},
                          Case{"C[S@](C)=CC", dm_AddHAll, "CC=[S@](C)/C", false}}) {
        SCOPED_TRACE(c.text);
        const std::string text = canonicalWith(c.text, c.hydrogens, 1);
        if (c.expected) {
            EXPECT_EQ(text, c.expected);
        }
        EXPECT_EQ(hasUnknownSense(text), c.unknown) << text;
        expectSettled(text, c.hydrogens);
    }
}

TEST(SmilesStereoText, MarksAtADoubleBondEndCountOnlyOnItsSubstituents)
{
    // At the end of a stereo double bond only UP and DOWN on its substituents say
    // something: a mark on the double bond itself is passed over, and "|n" or "|s"
    // on a substituent leaves the sense unknown. The double bond in the eight-atom
    // ring has both senses.
    struct Case {
        const char* text;
        const char* same;  // another spelling of the molecule it reads into
        bool known;
    };
    for (const Case& c : {Case{"F/C|s=C/F", "F/C=C/F", true}, Case{"F/C|n=C/F", "F\\C=C\\F", true},
                          Case{"F|sC=C/F", "FC=CF", false}, Case{"F/C=C|nF", "FC=CF", false},
                          Case{"c1/C|s=C/ccc2c(c1)oc1ccccc12", "c1/C=C/ccc2c(c1)oc1ccccc12", true},
                          Case{"c1/C|s=C\\ccc2c(c1)oc1ccccc12", "c1/C=C\\ccc2c(c1)oc1ccccc12", true}}) {
        SCOPED_TRACE(c.text);
        const std::string text = standard(c.text);
        EXPECT_EQ(standard(c.same), text);
        EXPECT_EQ(hasUnknownSense(text), !c.known) << text;
        expectSettled(text, dm_AddHAll);
    }
    EXPECT_NE(standard("c1/C=C/ccc2c(c1)oc1ccccc12"), standard("c1/C=C\\ccc2c(c1)oc1ccccc12"));
}

TEST(SmilesStereoText, OneCodeTwiceAtACentreLeavesItUnknown)
{
    // Marks that give a centre NORTH (or SOUTH) on two bonds contradict each other
    // as much as two UP do; marks that give it each code once stand for "@".
    for (const char* text : {"C|s[C@](|nF)(Cl)Br", "C|n[C@](|sF)(Cl)Br", "C\\[C@](/F)(Cl)Br"}) {
        SCOPED_TRACE(text);
        const std::string written = dialect(text);
        EXPECT_EQ(written, "C[C@?](F)(Cl)Br");
        expectSettled(written, dm_AddHAll);
    }
    EXPECT_EQ(dialect("C|n[C@](|nF)(Cl)Br"), standard("C[C@](F)(Cl)Br"));
}

// Two spellings of one stereoisomer, read with the given hydrogens and "@" as
// written.
struct Spellings {
    const char* a;
    const char* b;
    unsigned char hydrogens;
};

// One text for both spellings of each isomer, of known sense and read back into
// itself; a text of its own for every isomer.
void expectOneTextEach(const std::vector<Spellings>& isomers)
{
    std::vector<std::string> texts;
    for (const Spellings& s : isomers) {
        SCOPED_TRACE(s.a);
        const std::string text = canonicalWith(s.a, s.hydrogens, 1);
        EXPECT_EQ(canonicalWith(s.b, s.hydrogens, 1), text);
        EXPECT_FALSE(hasUnknownSense(text)) << text;
        expectSettled(text, s.hydrogens);
        texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(texts[i], texts[j]) << isomers[i].a << " and " << isomers[j].a;
}

TEST(SmilesStereoText, CentreBesideABridgingHydrogen)
{
    // The hydrogen neighbours come last at the centre for reader and writer alike,
    // the atom before first among them, also when a bond to a hydrogen closes a
    // ring or the centre is reached from a hydrogen (its ring closures then come
    // first).
    expectOneTextEach({{"B[H]1CC[C@]1(F)Cl", "Cl[C@@]1(F)CC[H]1B", dm_AddHNo},
                       {"B[H]1CC[C@@]1(F)Cl", "F[C@@]1(Cl)CC[H]1B", dm_AddHNo},
                       {"I[H]1CC[C@]1(F)Cl", "Cl[C@@]1(F)CC[H]1I", dm_AddHNo},
                       {"B[H][C@]1(F)C(Cl)C1", "ClC1C[C@]1(F)[H]B", dm_AddHNo},
                       {"F[C@]1([H]B)C(Cl)C1", "ClC1C[C@@]1(F)[H]B", dm_AddHNo},
                       {"F[C@@H]([H]B)/C=C/C", "B[H][C@H](F)/C=C/C", dm_AddHExplicit},
                       {"F[C@H]([H]B)/C=C/C", "B[H][C@@H](F)/C=C/C", dm_AddHExplicit}});
}

TEST(SmilesStereoText, CentreWithItsHydrogenThird)
{
    // A centre of three neighbours, one of them its own hydrogen, next to another
    // centre: the hydrogen would carry the centre's marks but is not written, so
    // they go on a bond that is. All four diastereomers keep apart.
    expectOneTextEach({{"C[C@H](F)[N@H]Cl", "Cl[N@@H][C@@H](F)C", dm_AddHAll},
                       {"C[C@H](F)[N@@H]Cl", "F[C@@H](C)[N@@H]Cl", dm_AddHAll},
                       {"C[C@@H](F)[N@H]Cl", "[N@@H](Cl)[C@H](F)C", dm_AddHAll},
                       {"C[C@@H](F)[N@@H]Cl", "Cl[N@H][C@H](F)C", dm_AddHAll}});
}

TEST(SmilesStereoText, TetrahedralCentresJoinedByADoubleBond)
{
    // Two atoms of four neighbours each, one of them the double bond between them,
    // are tetrahedral centres for the ranking as for the reader and the writer, not
    // the ends of a stereo double bond; the second spelling is the text turned round.
    expectOneTextEach({{"C[C@](F)(Cl)=[C@](F)(Cl)C", "C[C@](Cl)(F)=[C@](Cl)(F)C", dm_AddHNo},
                       {"C[C@](F)(Cl)=[C@@](F)(Cl)C", "C[C@@](Cl)(F)=[C@](Cl)(F)C", dm_AddHNo}});
}

// One stereoisomer and its spellings, written by hand: other atom orders, marks
// placed on other bonds or turned round, "@" and "@@" with reordered neighbours.
struct Isomer {
    const char* name;
    std::vector<std::string> spellings;
    bool fullySpecified;
};

std::vector<Isomer> isomerTable()
{
    return {
        // A double bond next to a centre: E and Z, each with both senses.
        {"E @", {"C/C=C/[C@H](O)c1ccccc1", "C\\C=C\\[C@H](O)c1ccccc1", "c1ccccc1[C@@H](O)/C=C/C",
                 "[C@@H](/C=C/C)(O)c1ccccc1", "O[C@@H](/C=C/C)c1ccccc1", "C(\\C)=C/[C@H](O)c1ccccc1"}, true},
        {"E @@", {"C/C=C/[C@@H](O)c1ccccc1", "C\\C=C\\[C@@H](O)c1ccccc1", "c1ccccc1[C@H](O)/C=C/C",
                  "[C@H](/C=C/C)(O)c1ccccc1", "O[C@H](/C=C/C)c1ccccc1", "C(\\C)=C/[C@@H](O)c1ccccc1"}, true},
        {"Z @", {"C/C=C\\[C@H](O)c1ccccc1", "C\\C=C/[C@H](O)c1ccccc1", "c1ccccc1[C@@H](O)\\C=C/C",
                 "[C@@H](\\C=C/C)(O)c1ccccc1", "O[C@@H](\\C=C/C)c1ccccc1", "C(/C)=C/[C@H](O)c1ccccc1"}, true},
        {"Z @@", {"C/C=C\\[C@@H](O)c1ccccc1", "C\\C=C/[C@@H](O)c1ccccc1", "c1ccccc1[C@H](O)\\C=C/C",
                  "[C@H](\\C=C/C)(O)c1ccccc1", "O[C@H](\\C=C/C)c1ccccc1", "C(/C)=C/[C@@H](O)c1ccccc1"}, true},
        // Two centres, side by side.
        {"threonine @ @", {"C[C@H](O)[C@H](N)C(=O)O", "OC(=O)[C@@H](N)[C@H](C)O", "O[C@@H](C)[C@H](N)C(=O)O",
                           "N[C@@H]([C@H](C)O)C(=O)O", "[C@@H](C)(O)[C@H](N)C(=O)O"}, true},
        {"threonine @ @@", {"C[C@H](O)[C@@H](N)C(=O)O", "OC(=O)[C@H](N)[C@H](C)O", "O[C@@H](C)[C@@H](N)C(=O)O",
                            "N[C@H]([C@H](C)O)C(=O)O", "[C@@H](C)(O)[C@@H](N)C(=O)O"}, true},
        {"threonine @@ @", {"C[C@@H](O)[C@H](N)C(=O)O", "OC(=O)[C@@H](N)[C@@H](C)O", "O[C@H](C)[C@H](N)C(=O)O",
                            "N[C@@H]([C@@H](C)O)C(=O)O", "[C@H](C)(O)[C@H](N)C(=O)O"}, true},
        {"threonine @@ @@", {"C[C@@H](O)[C@@H](N)C(=O)O", "OC(=O)[C@H](N)[C@@H](C)O", "O[C@H](C)[C@@H](N)C(=O)O",
                             "N[C@H]([C@@H](C)O)C(=O)O", "[C@H](C)(O)[C@@H](N)C(=O)O"}, true},
        {"L-alanine", {"N[C@@H](C)C(=O)O", "N[C@H](C(=O)O)C", "C[C@H](N)C(=O)O", "OC(=O)[C@@H](N)C",
                       "C[C@@H](C(=O)O)N", "[C@H](N)(C)C(=O)O"}, true},
        {"D-alanine", {"N[C@H](C)C(=O)O", "N[C@@H](C(=O)O)C", "C[C@@H](N)C(=O)O", "OC(=O)[C@H](N)C",
                       "C[C@H](C(=O)O)N", "[C@@H](N)(C)C(=O)O"}, true},
        // Three centres in a ring: with cis methyls the carbinol carbon is a centre
        // of its own, with trans methyls it is none (either sign spells one molecule).
        {"dimethylcyclohexanol all cis", {"C[C@@H]1CCC[C@H](C)[C@@H]1O", "C[C@H]1CCC[C@@H](C)[C@H]1O",
                                          "O[C@@H]1[C@H](C)CCC[C@@H]1C", "[C@@H]1(O)[C@H](C)CCC[C@@H]1C",
                                          "O[C@H]1[C@@H](C)CCC[C@H]1C"}, true},
        {"dimethylcyclohexanol cis, hydroxyl anti", {"C[C@@H]1CCC[C@H](C)[C@H]1O", "C[C@H]1CCC[C@@H](C)[C@@H]1O",
                                                     "O[C@H]1[C@H](C)CCC[C@@H]1C", "[C@H]1(O)[C@H](C)CCC[C@@H]1C",
                                                     "O[C@@H]1[C@@H](C)CCC[C@H]1C"}, true},
        {"dimethylcyclohexanol trans", {"C[C@@H]1CCC[C@@H](C)[C@H]1O", "C[C@@H]1CCC[C@@H](C)[C@@H]1O",
                                        "O[C@H]1[C@H](C)CCC[C@H]1C", "[C@H]1(O)[C@H](C)CCC[C@H]1C",
                                        "O[C@@H]1[C@H](C)CCC[C@H]1C"}, false},
        {"dimethylcyclohexanol trans, mirror image", {"C[C@H]1CCC[C@H](C)[C@@H]1O", "C[C@H]1CCC[C@H](C)[C@H]1O",
                                                      "O[C@H]1[C@@H](C)CCC[C@@H]1C", "[C@H]1(O)[C@@H](C)CCC[C@@H]1C",
                                                      "O[C@@H]1[C@@H](C)CCC[C@@H]1C"}, false},
        // Centres on both sides of a double bond: a meso form and a pair of
        // enantiomers for each sense of the double bond.
        {"hexenediol E meso", {"C[C@H](O)/C=C/[C@H](O)C", "C[C@@H](O)/C=C/[C@@H](O)C", "C[C@H](O)\\C=C\\[C@H](O)C",
                               "O[C@@H](C)/C=C/[C@H](O)C", "C(=C/[C@H](O)C)\\[C@@H](O)C"}, true},
        {"hexenediol E @ @@", {"C[C@H](O)/C=C/[C@@H](O)C", "O[C@@H](C)/C=C/[C@@H](O)C", "C[C@H](O)\\C=C\\[C@@H](O)C",
                               "C(=C/[C@@H](O)C)\\[C@@H](O)C", "C[C@H](O)/C=C/[C@H](C)O"}, true},
        {"hexenediol E @@ @", {"C[C@@H](O)/C=C/[C@H](O)C", "O[C@H](C)/C=C/[C@H](O)C", "C[C@@H](O)\\C=C\\[C@H](O)C",
                               "C(=C/[C@H](O)C)\\[C@H](O)C", "C[C@@H](O)/C=C/[C@@H](C)O"}, true},
        {"hexenediol Z meso", {"C[C@H](O)/C=C\\[C@H](O)C", "C[C@@H](O)/C=C\\[C@@H](O)C", "C[C@H](O)\\C=C/[C@H](O)C",
                               "O[C@@H](C)/C=C\\[C@H](O)C", "C(=C\\[C@H](O)C)\\[C@@H](O)C"}, true},
        {"hexenediol Z @ @@", {"C[C@H](O)/C=C\\[C@@H](O)C", "O[C@@H](C)/C=C\\[C@@H](O)C", "C[C@H](O)\\C=C/[C@@H](O)C",
                               "C(=C\\[C@@H](O)C)\\[C@@H](O)C", "C[C@H](O)/C=C\\[C@H](C)O"}, true},
        {"hexenediol Z @@ @", {"C[C@@H](O)/C=C\\[C@H](O)C", "O[C@H](C)/C=C\\[C@H](O)C", "C[C@@H](O)\\C=C/[C@H](O)C",
                               "C(=C\\[C@H](O)C)\\[C@H](O)C", "C[C@@H](O)/C=C\\[C@@H](C)O"}, true},
        // Ring double bonds: cis by force in six atoms, either sense in eight; a
        // mark on a bond shared with an exocyclic double bond.
        {"methylbenzoquinone", {"CC1=CC(=O)C=CC1=O", "O=C1C=CC(=O)C(C)=C1", "C/C1=C/C(=O)C=CC1=O",
                                "CC1=CC(=O)/C=C\\C1=O"}, true},
        {"trans-cyclooctene", {"C1CCC/C=C/CC1", "C1CCC\\C=C\\CC1", "C1CC/C=C/CCC1", "C1CCCCC/C=C/1"}, true},
        {"cis-cyclooctene", {"C1CCC/C=C\\CC1", "C1CCC\\C=C/CC1", "C1CC\\C=C/CCC1", "C1CCCCC/C=C\\1"}, true},
        {"ethylidenecyclopentene E", {"C/C=C1/C=CCC1", "C/C=C1\\CCC=C1", "C\\C=C1\\C=CCC1"}, true},
        {"ethylidenecyclopentene Z", {"C/C=C1\\C=CCC1", "C/C=C1/CCC=C1", "C\\C=C1/C=CCC1"}, true},
        // A double bond leaving an aromatic ring: the ring bonds are the substituents
        // of its ring end.
        {"thiadiazoline E", {"CC/N=c1/ssc(=O)n1CC", "c1(=N/CC)\\ssc(=O)n1CC", "O=c1n(CC)/c(=N\\CC)ss1",
                             "s1/c(n(CC)c(=O)s1)=N/CC"}, true},
        {"thiadiazoline Z", {"CC/N=c1\\ssc(=O)n1CC", "c1(=N\\CC)\\ssc(=O)n1CC", "O=c1n(CC)/c(=N/CC)ss1",
                             "s1/c(n(CC)c(=O)s1)=N\\CC"}, true},
        // An imine N-H written with its hydrogen: the hydrogen is the substituent.
        {"imine N-H cis to methyl", {"[H]/N=C(/C)c1ccccc1", "c1ccccc1/C(=N\\[H])C", "c1cc(/C(C)=N\\[H])ccc1"}, true},
        {"imine N-H trans to methyl", {"[H]/N=C(\\C)c1ccccc1", "c1ccccc1/C(=N/[H])C", "c1cc(/C(C)=N/[H])ccc1"}, true},
        // Sulfoxides: a centre with a lone pair and a double bond to oxygen.
        {"sulfoxide @@", {"C[S@@](=O)CCCl", "O=[S@](C)CCCl", "ClCC[S@@](C)=O", "ClCC[S@](=O)C", "[S@](C)(=O)CCCl"}, true},
        {"sulfoxide @", {"C[S@](=O)CCCl", "O=[S@@](C)CCCl", "ClCC[S@](C)=O", "ClCC[S@@](=O)C", "[S@@](C)(=O)CCCl"}, true},
    };
}

TEST(SmilesStereoText, EverySpellingOfAStereoisomerGivesOneText)
{
    const std::vector<Isomer> table = isomerTable();
    std::vector<std::string> texts;
    for (const Isomer& iso : table) {
        SCOPED_TRACE(iso.name);
        const std::string text = standard(iso.spellings.front());
        ASSERT_FALSE(text.empty()) << iso.spellings.front();
        for (const std::string& s : iso.spellings) EXPECT_EQ(standard(s), text) << s;
        if (iso.fullySpecified) {
            EXPECT_FALSE(hasUnknownSense(text)) << text;
        }
        // Write, read, write: the text stays.
        EXPECT_EQ(dialect(text), text);
        texts.push_back(text);
    }
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = i + 1; j < texts.size(); ++j)
            EXPECT_NE(texts[i], texts[j]) << table[i].name << " and " << table[j].name << ": " << texts[i];
}

}  // namespace
