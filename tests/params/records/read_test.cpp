// The parameter file reader: keywords, sections, coefficient conversions and the
// refusal of entries that later users could not handle.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "messages.h"
#include "paHeader.h"
#include "paInternal.h"
#include "paTestSupport.h"
#include "settings.h"
#include "zym/kernel/kuPTree.h"

namespace {

using patest::HeaderPtr;
using patest::parseError;
using patest::parseText;
using patest::stopText;
using patest::twoTypes;
using ::testing::HasSubstr;

// The discriminator weights are global and a successful parse overwrites them. Restoring them
// after each test keeps a weight read from one text out of the next test.
class PaRead : public ::testing::Test {
protected:
    void TearDown() override { pa_resetDiscriminatorWeights(); }
};

TEST_F(PaRead, CommentOnlyFileGivesTheDefaults)
{
    // The report is off unless this setting is 1. The scoped object puts the old value back when
    // the test ends.
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::MessageRecorder messages;
    HeaderPtr h;
    // Comment lines may be indented, and "!END" is a comment, not a section end. BONDS is present
    // but holds no entry, so the file still counts as giving nothing but defaults.
    parseText(h.ref(), "! a comment\n\n   \t\n!END\n   ! indented comment\nBONDS\nEND\n");
    ASSERT_NE(h.get(), nullptr);
    EXPECT_EQ(h->name, ku_str("Force Field with no name..."));
    EXPECT_EQ(h->energyUnit, 0);
    EXPECT_EQ(h->distanceUnit, 2);
    EXPECT_EQ(h->angleUnit, 1);
    EXPECT_EQ(h->vdwType, 0);
    EXPECT_EQ(h->vdwCutOff, 1000.0);
    EXPECT_EQ(h->vdwCutOn, 200.0);
    EXPECT_EQ(h->elecType, 0);
    EXPECT_EQ(h->elecCutOff, 1000.0);
    EXPECT_EQ(h->elecCutOn, 200.0);
    EXPECT_EQ(h->dielectric, 1.0);
    EXPECT_EQ(h->hBondType, 0);
    EXPECT_EQ(h->hBondCutOffDist, 500.0);
    EXPECT_EQ(h->hBondCutOffAngle, 2.62);
    ASSERT_NE(h->paramTree, nullptr);
    ASSERT_NE(h->matchTree, nullptr);
    EXPECT_EQ(h->paramTree->ku_sPTreeRecord(), 0);
    EXPECT_EQ(pa_sHeaderAtom(h.get()), 0);
    EXPECT_EQ(pa_sHeaderBondIntCrd(h.get()), 0);
    EXPECT_EQ(pa_sHeaderRefCode(h.get()), 0);
    ASSERT_EQ(messages.count("PAReportParams"), 1);
    // The values arrive as text, one count per section kind, atom types first, then bonds and
    // angles.
    EXPECT_EQ(messages.values("PAReportParams"), std::vector<std::string>(8, "0"));
    EXPECT_EQ(messages.find("PAReportParams")->project, 18);
    EXPECT_EQ(messages.find("PAReportParams")->msgClass, 1);
    // Every parameter will be a default: said once, without a message per section.
    EXPECT_EQ(messages.identifiers(), (std::vector<std::string>{"PAReportParams", "PAAllDefaults"}));
    EXPECT_EQ(messages.values("PAAllDefaults"), std::vector<std::string>{"memory.par"});
    EXPECT_EQ(messages.find("PAAllDefaults")->project, 18);
}

TEST_F(PaRead, AnEmptyFileSaysThatEveryParameterIsADefault)
{
    zt::MessageRecorder messages;
    HeaderPtr h;
    parseText(h.ref(), "");
    EXPECT_EQ(messages.identifiers(), std::vector<std::string>{"PAAllDefaults"});
}

TEST_F(PaRead, EachMissingSectionIsNamed)
{
    zt::MessageRecorder messages;
    HeaderPtr h;
    // A file cut after the END of its bonds.
    parseText(h.ref(), std::string(twoTypes()) + "BONDS\n1 2 1 109.0 2 0 300000\nEND\n");
    // ATOMTYPES and BONDS are there, which leaves six sections to name. Since some parameters were
    // read, the single message about all defaults must not appear as well.
    EXPECT_EQ(messages.count("PASectionMissing"), 6);
    EXPECT_FALSE(messages.has("PAAllDefaults"));
    std::vector<std::string> named;
    for (const ku_msgRecord& m : messages.records()) {
        ASSERT_EQ(m.identifier, "PASectionMissing");
        ASSERT_EQ(m.values.size(), 2u);
        EXPECT_EQ(m.values[1], "memory.par");
        named.push_back(m.values[0]);
    }
    EXPECT_EQ(named, (std::vector<std::string>{"ANGLES", "DIHEDS", "OOPLS", "LINBENDS", "HBONDS", "VDWS"}));
}

TEST_F(PaRead, AFileWithEverySectionSendsNothing)
{
    zt::MessageRecorder messages;
    HeaderPtr h;
    // A section that opens and closes without an entry counts as present, so five of the record
    // sections can stay empty here and still raise no message.
    parseText(h.ref(), std::string(twoTypes()) + "BONDS\nEND\nANGLES\nEND\nDIHEDS\nEND\nOOPLS\nEND\n"
                                                 "LINBENDS\nEND\nHBONDS\nEND\nVDWS\n1 190 -200 3 70\nEND\n");
    EXPECT_EQ(messages.size(), 0);
}

TEST_F(PaRead, ValuesAtTheEdgesOfTheirRangesAreKept)
{
    HeaderPtr h;
    // These entries sit on limits that the failing cases further down overstep: a length of
    // exactly 1000 against 1000.5, a quadratic constant of 0 against -300, and a group of 0
    // against -1. The second ATOMTYPES section also shows that types may follow the records that
    // do not need them.
    parseText(h.ref(), std::string(twoTypes()) +
                           "BONDS\n1 2 1 1000 2 0 0\n1 1 1 0.5 2 0 300\nEND\n"
                           "DIHEDS\n2 1 1 2 1 0 3 -5 2.5 -1\nEND\n"
                           "HBONDS\n1 2 1000 -4000\nEND\n"
                           "VDWS\n1 1000 -200 3 70\nEND\n"
                           "ATOMTYPES\n3 W 0 0 0 0 0 0 0\nEND\n");
    pa_IntCrd** bonds = pa_gb1HeaderBondIntCrd(h.get());
    EXPECT_EQ(bonds[0]->refValue, 1000.0);
    EXPECT_EQ(bonds[1]->refValue, 0.5);
    pa_IntCrd* dihed = pa_gb1HeaderDihedIntCrd(h.get())[0];
    ASSERT_EQ(dihed->nParamData, 3);
    EXPECT_EQ(dihed->paramData[0], -5.0);  // dihedral coefficients keep their signs
    EXPECT_EQ(dihed->paramData[2], -1.0);
    EXPECT_EQ(pa_gb1HeaderHBondIntCrd(h.get())[0]->refValue, 1000.0);
    EXPECT_EQ(pa_gb1HeaderVdwIntCrd(h.get())[0]->refValue, 1000.0);
}

TEST_F(PaRead, ALineOf64KiBIsReadAndALongerOneRefused)
{
    // "! " takes two bytes, so the line has exactly 65536 without its line end, the longest one
    // accepted.
    const std::string longest = "! " + std::string(65536 - 2, 'x');
    HeaderPtr h;
    parseText(h.ref(), "NAME before\n" + longest + "\nNAME after\n");
    EXPECT_EQ(h->name, ku_str("after"));
    const std::string stop = parseError("NAME before\n" + longest + "x\nNAME after\n");
    EXPECT_THAT(stop, HasSubstr("parse error on line 2!"));
    EXPECT_THAT(stop, HasSubstr("longer than 65536"));
    // Inside a section too, and without a line end at all.
    EXPECT_THAT(parseError(std::string(twoTypes()) + "BONDS\n" + std::string(70000, '1')),
                HasSubstr("parse error on line 6!"));
}

TEST_F(PaRead, NoReportUnlessAsked)
{
    zt::MessageRecorder messages;
    HeaderPtr h;
    parseText(h.ref(), "");
    EXPECT_FALSE(messages.has("PAReportParams"));
}

TEST_F(PaRead, HeaderKeywords)
{
    HeaderPtr h;
    // Blanks between keyword and text are skipped and a carriage return is dropped, but trailing
    // blanks of a name are kept. UNIT takes a kind and then a value, with 0 for energy, 1 for
    // distance and 2 for angle. The three values differ from the defaults 0, 2 and 1, so a line
    // that had no effect would be noticed.
    parseText(h.ref(),
              "NAME    My field  \n"
              "REF_CODE   first source\r\n"
              "REF_CODE second\n"
              "UNIT 0 2\nUNIT 1 1\nUNIT 2 0\n"
              "VDW_TYPE 1\nVDW_CUTOFF 800.5\nVDW_CUTON 150\n"
              "ELEC_TYPE 1\nELEC_CUTOFF 900\nELEC_CUTON 100\nELEC_DIELECTRIC 4.0\n"
              "HBOND_TYPE 0\nHBOND_CUTOFF_DIST 450\nHBOND_CUTOFF_ANGLE 2.0\n"
              "DISCRIMINATOR IMPLICIT_HYDROGENS 3\n");
    EXPECT_EQ(h->name, ku_str("My field  "));
    ASSERT_EQ(pa_sHeaderRefCode(h.get()), 2);
    EXPECT_EQ(pa_iHeaderRefCode(h.get(), 0)->text, ku_str("first source"));
    EXPECT_EQ(pa_iHeaderRefCode(h.get(), 1)->text, ku_str("second"));
    EXPECT_EQ(h->energyUnit, 2);
    EXPECT_EQ(h->distanceUnit, 1);
    EXPECT_EQ(h->angleUnit, 0);
    EXPECT_EQ(h->vdwType, 1);
    EXPECT_EQ(h->vdwCutOff, 800.5);
    EXPECT_EQ(h->vdwCutOn, 150.0);
    EXPECT_EQ(h->elecType, 1);
    EXPECT_EQ(h->elecCutOff, 900.0);
    EXPECT_EQ(h->elecCutOn, 100.0);
    EXPECT_EQ(h->dielectric, 4.0);
    EXPECT_EQ(h->hBondCutOffDist, 450.0);
    EXPECT_EQ(h->hBondCutOffAngle, 2.0);
    EXPECT_EQ(pa_gWeightNCollapsedH(), 3.0);
}

TEST_F(PaRead, SectionsAccumulateAndEndOnEnd)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::MessageRecorder messages;
    HeaderPtr h;
    // A line that begins with END closes the section whatever follows, so "END of the first bonds"
    // and "ENDANGLES" both do. Blank lines inside a section are skipped. BONDS appears twice to
    // show that its second section adds to the first instead of replacing it.
    parseText(h.ref(), std::string(twoTypes()) +
                           "BONDS\n"
                           "1 2 1 109.0 2 0 300000\n"
                           "!END is a comment here\n"
                           "\n"
                           "   \n"
                           "END of the first bonds\n"
                           "ANGLES\n"
                           "2 1 2 1.91 2 0 250000\n"
                           "ENDANGLES\n"
                           "BONDS\n"
                           "1 1 1 153.0 2 0 400000\n"
                           "END\n");
    EXPECT_EQ(pa_sHeaderAtom(h.get()), 2);
    EXPECT_EQ(pa_iHeaderAtom(h.get(), 1)->name, ku_str("C_3"));
    EXPECT_EQ(pa_iHeaderAtom(h.get(), 2)->props[pa_atomicNumberIdx_g], 1);
    ASSERT_EQ(pa_sHeaderBondIntCrd(h.get()), 2);
    pa_IntCrd** bonds = pa_gb1HeaderBondIntCrd(h.get());
    EXPECT_EQ(bonds[0]->refValue, 109.0);
    EXPECT_EQ(bonds[1]->refValue, 153.0);
    EXPECT_EQ(bonds[0]->kind, pa_IntCrdBond);
    // Atoms stay in the order read; the key is canonical.
    EXPECT_EQ(pa_iIntCrdAtom(bonds[0], 0), pa_iHeaderAtom(h.get(), 1));
    EXPECT_EQ(pa_iIntCrdAtom(bonds[0], 1), pa_iHeaderAtom(h.get(), 2));
    EXPECT_EQ(pa_sHeaderAngleIntCrd(h.get()), 1);
    // The tree holds records of all kinds together: two bonds and one angle.
    EXPECT_EQ(h->paramTree->ku_sPTreeRecord(), 3);
    EXPECT_EQ(h->paramTree->ku_findPTreeRecord(bonds[1]), bonds[1]);
    EXPECT_EQ(messages.values("PAReportParams"), (std::vector<std::string>{"2", "2", "1", "0", "0", "0", "0", "0"}));
}

TEST_F(PaRead, MirroredRecordsShareOneKey)
{
    HeaderPtr h;
    // The two bonds name the same atoms in opposite order and must end up with one key. The
    // dihedral 2-1-1-2 reads the same from both ends, so its two lines have equal atoms in either
    // direction and differ in their last coefficient.
    parseText(h.ref(), std::string(twoTypes()) +
                           "BONDS\n1 2 1 109.0 2 0 300000\n2 1 1 108.0 2 0 300000\nEND\n"
                           "DIHEDS\n2 1 1 2 1 0.0 3 0 0 600\n2 1 1 2 1 0.0 3 0 0 700\nEND\n");
    pa_IntCrd** b = pa_gb1HeaderBondIntCrd(h.get());
    EXPECT_EQ(b[0]->ku_gxPTreeKey1Key2BitDifferent(b[1]), -1);
    // The lengths fit one leading byte and four bytes per atom: 1 + 2 x 4 = 9 for a bond and 1 + 4
    // x 4 = 17 for a dihedral.
    EXPECT_EQ(b[0]->keyLength, 9);
    EXPECT_EQ(b[0]->ku_nPTreeRecordRecord(), b[1]);  // chained under one key
    pa_IntCrd** d = pa_gb1HeaderDihedIntCrd(h.get());
    EXPECT_EQ(d[0]->keyLength, 17);
    EXPECT_EQ(d[0]->ku_gxPTreeKey1Key2BitDifferent(d[1]), -1);
}

TEST_F(PaRead, CoefficientConversions)
{
    // k = 2 x 418400 makes the cubic factor sqrt(k / (2 x 418400)) exactly 1.
    const double k = 836800.0;
    HeaderPtr h;
    // In the counted sections, the number after the reference value says how many coefficients
    // follow, beginning with the constant term for bonds and angles. HBONDS and VDWS entries have
    // no such count, and their number of coefficients is fixed by the section.
    parseText(h.ref(), std::string(twoTypes()) +
                           "BONDS\n1 2 1 109.0 4 0 836800 836800 836800\nEND\n"
                           "ANGLES\n2 1 2 1.91 6 0 1000 2000 3000 4000 5000\nEND\n"
                           "DIHEDS\n2 1 1 2 1 3.14159 3 -1 0 2.5\nEND\n"
                           "OOPLS\n1 2 2 2 0.0 2 0 5000\nEND\n"
                           "LINBENDS\n2 1 2 3.14 2 0 7000\nEND\n"
                           "HBONDS\n1 2 290 -9000\nEND\n"
                           "VDWS\n1 190 -200 3 70\n2 120 0 3 30\nEND\n");
    pa_IntCrd* bond = pa_gb1HeaderBondIntCrd(h.get())[0];
    ASSERT_EQ(bond->nParamData, 4);
    EXPECT_EQ(bond->paramData[0], 0.0);
    EXPECT_EQ(bond->paramData[1], k);
    // The cubic coefficient is scaled by a root of the quadratic one. With this k the root is 1,
    // so the stored value is again 836800.
    EXPECT_DOUBLE_EQ(bond->paramData[2], k * std::sqrt(k / (2 * 418400.0)));
    // The quartic coefficient is multiplied by the quadratic one and by 7 / (24 x 418400). With
    // both equal to k this comes to k x 7 / 12, about 488133.
    EXPECT_DOUBLE_EQ(bond->paramData[3], 7 * k * k / (24 * 418400.0));
    pa_IntCrd* angle = pa_gb1HeaderAngleIntCrd(h.get())[0];
    ASSERT_EQ(angle->nParamData, 6);
    // The quadratic angle term is stored as read, and each higher term has its own fixed factor:
    // 2000 x 0.014 = 28, 3000 x 5.6e-5 = 0.168, 4000 x 7e-7 = 0.0028 and 5000 x 9e-10 = 4.5e-6.
    const double angleExpected[6] = {0, 1000, 2000 * 0.014, 3000 * 5.6e-5, 4000 * 7e-7, 5000 * 9e-10};
    for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(angle->paramData[i], angleExpected[i]) << i;
    pa_IntCrd* dihed = pa_gb1HeaderDihedIntCrd(h.get())[0];
    EXPECT_EQ(dihed->refValue, 3.14159);
    ASSERT_EQ(dihed->nParamData, 3);
    EXPECT_EQ(dihed->paramData[0], -1.0);
    EXPECT_EQ(dihed->paramData[2], 2.5);
    EXPECT_EQ(pa_gb1HeaderOoplIntCrd(h.get())[0]->paramData[1], 5000.0);
    EXPECT_EQ(pa_gb1HeaderLinBendIntCrd(h.get())[0]->paramData[1], 7000.0);
    pa_IntCrd* hb = pa_gb1HeaderHBondIntCrd(h.get())[0];
    EXPECT_EQ(hb->kind, pa_IntCrdHBond);
    EXPECT_EQ(hb->nParamData, 1);
    EXPECT_EQ(hb->refValue, 290.0);
    EXPECT_EQ(hb->paramData[0], -9000.0);
    pa_IntCrdType code = pa_IntCrdBond;
    pa_BondOrderType order = pa_BondSingle;
    // The kind field and the code packed into the key are stored separately, so the key is decoded
    // here in addition to the check of kind above.
    pa_extractIntCrdData(hb, code, order);
    EXPECT_EQ(code, pa_HBondKeyCode);
    pa_IntCrd* vdw = pa_gb1HeaderVdwIntCrd(h.get())[0];
    EXPECT_EQ(vdw->kind, pa_IntCrdVdw);
    ASSERT_EQ(vdw->nParamData, 3);
    EXPECT_EQ(vdw->refValue, 190.0);
    EXPECT_EQ(vdw->paramData[0], -200.0);
    EXPECT_EQ(vdw->paramData[2], 70.0);
    EXPECT_EQ(pa_sHeaderVdwIntCrd(h.get()), 2);
}

TEST_F(PaRead, DiscriminatorWeightsComeFromTheFileAndResetOnEachParse)
{
    {
        HeaderPtr h;
        // Zero is a valid weight and must not be taken for a missing one. Weights the file does
        // not name keep their defaults, as the neighbouring ring weight shows.
        parseText(h.ref(), "DISCRIMINATOR SMALLEST_RING 0\n");
        EXPECT_EQ(pa_gWeightSmallestRing(), 0.0);
        EXPECT_EQ(pa_gWeightNextSmallestRing(), 2.0);
    }
    // This weight is set by hand between the parses. The second text names no weight, and its
    // parse must still bring back 9 here and 2 for the ring weight left by the first text.
    pa_rWeightAtomicNumber(1.0);
    HeaderPtr h;
    parseText(h.ref(), "! no weights here\n");
    EXPECT_EQ(pa_gWeightSmallestRing(), 2.0);
    EXPECT_EQ(pa_gWeightAtomicNumber(), 9.0);
}

// Each text fails with a parse error naming its line, and with the given reason.
struct BadFile {
    const char* name;
    std::string text;
    int line;
    const char* reason;
};

// GoogleTest finds this function by argument lookup and prints the case name instead of dumping
// the bytes of the struct, some of which are binary.
void PrintTo(const BadFile& bad, std::ostream* os) { *os << bad.name; }

class PaReadBad : public ::testing::TestWithParam<BadFile> {
protected:
    void TearDown() override { pa_resetDiscriminatorWeights(); }
};

TEST_P(PaReadBad, FailsNamingTheLine)
{
    const BadFile& bad = GetParam();
    // parseError returns an empty string when the text parses, so a bad file that is accepted
    // fails all three checks below.
    const std::string stop = parseError(bad.text);
    EXPECT_THAT(stop, HasSubstr("pa_parseParameters: parse error on line " + std::to_string(bad.line) + "!\n"));
    EXPECT_THAT(stop, HasSubstr(bad.reason));
    EXPECT_THAT(stop, HasSubstr("memory.par"));
}

const std::string types = twoTypes();  // lines 1 to 4

INSTANTIATE_TEST_SUITE_P(
    Cases, PaReadBad,
    ::testing::Values(
        BadFile{"UnitAngle2", "NAME x\nUNIT 2 2\n", 2, "UNIT"},
        BadFile{"UnitKind3", "UNIT 3 0\n", 1, "UNIT"},
        BadFile{"HBondType1", "!c\n\nHBOND_TYPE 1\n", 3, "HBOND_TYPE"},
        BadFile{"VdwType2", "VDW_TYPE 2\n", 1, "VDW_TYPE"},
        BadFile{"UnknownProperty", "DISCRIMINATOR COLOUR 3\n", 1, "COLOUR"},
        BadFile{"NegativeWeight", "DISCRIMINATOR SMALLEST_RING -1\n", 1, "negative"},
        BadFile{"HugeWeight", "DISCRIMINATOR ATOMIC_NUMBER 2000000000\n", 1, "exceed 100000"},
        BadFile{"MissingInteger", "UNIT 1\n", 1, "pa_readInt: unable to read expected integer\n"},
        BadFile{"MissingReal", "VDW_CUTOFF abc\n", 1, "pa_readFlt: unable to read expected real number\n"},
        BadFile{"HugeReal", "VDW_CUTOFF 1e999\n", 1, "too large"},
        BadFile{"LinearBondTerm", types + "BONDS\n1 2 1 109 2 1 300\nEND\n", 6, "pa: non-zero linear term!\n"},
        BadFile{"LinearAngleTerm", types + "ANGLES\n1 2 1 1.9 2 5 300\nEND\n", 6, "pa: non-zero linear term!\n"},
        BadFile{"FifthBondCoefficient", types + "BONDS\n1 2 1 109 5 0 1 1 1 1\nEND\n", 6, "Bond FC of 4 cannot be parsed!!\n"},
        BadFile{"SeventhAngleCoefficient", types + "ANGLES\n1 2 1 1.9 7 0 1 1 1 1 1 1\nEND\n", 6,
                "Angle FC of 6 cannot be parsed!!\n"},
        BadFile{"CubicOoplTerm", types + "OOPLS\n1 2 2 2 0 3 0 1 1\nEND\n", 6, "pa_parseEntry : Oopl > quadratic!!\n"},
        BadFile{"CubicLinBendTerm", types + "LINBENDS\n2 1 2 3.1 3 0 1 1\nEND\n", 6,
                "pa_parseEntry : LinBend > quadratic!!\n"},
        BadFile{"UnknownType", types + "BONDS\n1 3 1 109 2 0 300\nEND\n", 6, "pa: paAtom not found in paIntCrd!\n"},
        BadFile{"TypeOutsideTheIndex", types + "BONDS\n1 500 1 109 2 0 300\nEND\n", 6, "500"},
        BadFile{"NoEndLine", types + "BONDS\n1 2 1 109 2 0 300\n", 6, "ends inside a section"},
        // Entries that later users of the records could not handle.
        BadFile{"BondWithOneCoefficient", types + "BONDS\n1 2 1 109 1 0\nEND\n", 6, "at least 2"},
        BadFile{"AngleWithNoCoefficient", types + "ANGLES\n1 2 1 1.9 0\nEND\n", 6, "at least 2"},
        BadFile{"OoplWithOneCoefficient", types + "OOPLS\n1 2 2 2 0 1 0\nEND\n", 6, "at least 2"},
        BadFile{"LinBendWithOneCoefficient", types + "LINBENDS\n2 1 2 3.1 1 0\nEND\n", 6, "at least 2"},
        BadFile{"NegativeCount", types + "DIHEDS\n2 1 1 2 1 0 -1\nEND\n", 6, "at least 1"},
        BadFile{"DihedralWithNoCoefficient", types + "DIHEDS\n2 1 1 2 1 0 0\nEND\n", 6, "at least 1"},
        BadFile{"DihedralPeriodSeven", types + "DIHEDS\n2 1 1 2 1 0 7 0 0 0 0 0 0 1\nEND\n", 6, "period 6"},
        BadFile{"BondOrderFive", types + "BONDS\n1 2 5 109 2 0 300\nEND\n", 6, "bond order 5"},
        BadFile{"DihedralOrderZero", types + "DIHEDS\n2 1 1 2 0 0 1 5\nEND\n", 6, "bond order 0"},
        BadFile{"NegativeCubicBond", types + "BONDS\n1 2 1 109 3 0 300 -300\nEND\n", 6, "cubic"},
        BadFile{"OverflowingQuartic", types + "BONDS\n1 2 1 109 4 0 300 300 1e200\nEND\n", 6, "too large"},
        BadFile{"TypeIndexNegative", "ATOMTYPES\n-1 X 14 6 5 1 0 0 0\nEND\n", 2, "outside 0 to 100000"},
        BadFile{"TypeIndexTooLarge", "ATOMTYPES\n100001 X 14 6 5 1 0 0 0\nEND\n", 2, "outside 0 to 100000"},
        BadFile{"TypeIndexTwice", "ATOMTYPES\n7 X 14 6 5 1 0 0 0\n7 Y 1 1 1 1 0 0 0\nEND\n", 3, "used twice"},
        BadFile{"GroupOutOfRange", "ATOMTYPES\n7 X 19 6 5 1 0 0 0\nEND\n", 2, "effective group 19"},
        BadFile{"ConjugationOutOfRange", "ATOMTYPES\n7 X 14 6 5 4 0 0 0\nEND\n", 2, "conjugation 4"},
        BadFile{"VdwRadiusZero", types + "VDWS\n1 0 -200 3 70\nEND\n", 6, "radius"},
        // Foreign and binary lines outside a section.
        BadFile{"UnknownKeyword", "NAME x\n! c\nUNKNOWN_KEYWORD 12\n", 3, "\"UNKNOWN_KEYWORD\" is neither a keyword"},
        BadFile{"CodeNameAsKeyword", "ENERGY 0\n", 1, "\"ENERGY\" is neither"},
        BadFile{"Executable", std::string("\x7f" "ELF\x02\x01\x01\0\0\0\n", 11), 1, "the line is neither"},
        BadFile{"Utf16", std::string("\xff\xfe!\0 \0c\0\n\0", 10), 1, "neither a keyword"},
        BadFile{"CutInsideATypeLine", "NAME x\nATOMTY", 2, "\"ATOMTY\""},
        // Values no parameter can have.
        BadFile{"BondLengthZero", types + "BONDS\n1 2 1 0 2 0 300\nEND\n", 6, "a bond length of 0 pm outside (0, 1000] pm"},
        BadFile{"BondLengthNegative", types + "BONDS\n1 2 1 -109 2 0 300\nEND\n", 6, "a bond length of -109"},
        BadFile{"BondLengthHuge", types + "BONDS\n1 2 1 1000.5 2 0 300\nEND\n", 6, "a bond length"},
        BadFile{"HBondLengthZero", types + "HBONDS\n1 2 0 -4000\nEND\n", 6, "a hydrogen-bond length"},
        BadFile{"VdwRadiusHuge", types + "VDWS\n1 1e308 -200 3 70\nEND\n", 6, "a van der Waals radius of 1e+308"},
        BadFile{"NegativeBondConstant", types + "BONDS\n1 2 1 109 2 0 -300\nEND\n", 6,
                "the quadratic bond force constant must not be negative"},
        BadFile{"NegativeQuarticBond", types + "BONDS\n1 2 1 109 4 0 300 300 -300\nEND\n", 6, "quartic bond"},
        BadFile{"NegativeAngleConstant", types + "ANGLES\n1 2 1 1.9 2 0 -5\nEND\n", 6, "quadratic angle"},
        BadFile{"NegativeCubicAngle", types + "ANGLES\n1 2 1 1.9 3 0 5 -5\nEND\n", 6, "cubic angle"},
        BadFile{"NegativeOoplConstant", types + "OOPLS\n1 2 2 2 0 2 0 -5\nEND\n", 6, "out-of-plane force constant 1"},
        BadFile{"GroupMinusOne", "ATOMTYPES\n7 X 14 6 5 1 0 0 0\n8 Y -1 6 5 1 0 0 0\nEND\n", 3, "effective group -1"},
        BadFile{"MixedWellDepths", types + "VDWS\n1 190 -200 3 70\n2 120 0 3 30\n2 120 50 3 30\nEND\n", 8,
                "both signs"}),
    [](const ::testing::TestParamInfo<BadFile>& info) { return std::string(info.param.name); });

TEST_F(PaRead, ATypeIndexOf100000IsAccepted)
{
    HeaderPtr h;
    // Both ends of the permitted range, 100000 and 0, are used, and the larger comes first. The
    // count is 2 although the index spans 100001 slots, because it counts filled slots and not the
    // range.
    parseText(h.ref(), "ATOMTYPES\n100000 X 14 6 5 1 0 0 0\n0 W 0 0 0 0 0 0 0\nEND\n");
    EXPECT_EQ(pa_sHeaderAtom(h.get()), 2);
    EXPECT_NE(pa_iHeaderAtom(h.get(), 100000), nullptr);
}

TEST_F(PaRead, AFailedParseChangesNothing)
{
    // The weight differs both from the default and from the 1 in the file, so the check below
    // notices a parse that resets the weights or publishes its own before it has succeeded.
    pa_rWeightConjugation(4.0);
    pa_Header* h = nullptr;
    const std::string stop = stopText([&] {
        parseText(h, std::string(twoTypes()) +
                         "DISCRIMINATOR CONJUGATION 1\nREF_CODE x\nBONDS\n1 2 1 109 2 0 300\n1 2 1 109 2 1 300\nEND\n");
    });
    EXPECT_THAT(stop, HasSubstr("line 9!"));
    EXPECT_EQ(h, nullptr);
    EXPECT_EQ(pa_gWeightConjugation(), 4.0);  // the file's weight was not published
    // A header passed in is refused before anything is read.
    pa_Header* occupied = pa_cHeader();
    pa_Header* keep = occupied;
    EXPECT_EQ(stopText([&] { parseText(occupied, ""); }), "pa_parseParameters : non-null header!\n");
    EXPECT_EQ(occupied, keep);
    // This kill stops on a header that is not empty, so its success also shows that the refused
    // parse added nothing.
    pa_kHeader(occupied);
}

// Writes a parameter file for the tests that read through "forceField.filename".
class TempFile {
public:
    TempFile(const std::string& name, const std::string& text) : name_(name)
    {
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the whole text is on disk before a test reads it.
        std::ofstream(name_) << text;
    }
    ~TempFile() { std::remove(name_.c_str()); }
    const std::string& name() const { return name_; }

private:
    std::string name_;
};

TEST_F(PaRead, ReadsTheFileNamedBySetting)
{
    TempFile file("pa_read_test_relative.par", "NAME from a file\n");
    // The setting is declared after the file and therefore restored first, so it does not name a
    // deleted file.
    zt::ScopedSetting setting("forceField.filename", file.name());  // relative: the working directory
    EXPECT_EQ(pa_findParameterFile(file.name().c_str()), ku_str(file.name()));
    HeaderPtr h;
    pa_parseParameters(h.ref());
    ASSERT_NE(h.get(), nullptr);
    EXPECT_EQ(h->name, ku_str("from a file"));
}

// A file that is missing, or is a device or anything else than a regular file (which
// could be endless), is refused before anything is read.
TEST_F(PaRead, AMissingOrNonRegularFileNamesTheSettingAndTheFile)
{
    struct Case {
        const char* name;
        const char* reason;
    };
    // The missing and empty names fail on opening, while the devices exist and are refused for
    // their type. The message quotes the name even when it is empty, which leaves a bare pair of
    // quotes.
    const Case cases[] = {{"/nonexistent-dir/none.par", "cannot open"}, {"no-such-parameters.par", "cannot open"},
                          {"", "cannot open"},          {"/dev/zero", "is not a regular file"},
                          {"/dev/urandom", "is not a regular file"}, {"/dev/null", "is not a regular file"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::ScopedSetting setting("forceField.filename", c.name);
        pa_Header* h = nullptr;
        const std::string stop = stopText([&] { pa_parseParameters(h); });
        EXPECT_THAT(stop, HasSubstr("forceField.filename"));
        EXPECT_THAT(stop, HasSubstr(std::string("\"") + c.name + "\""));
        EXPECT_THAT(stop, HasSubstr(c.reason));
        EXPECT_EQ(h, nullptr);
    }
}

TEST_F(PaRead, TheProcessHeaderIsBuiltOnlyFromAWholeFile)
{
    // A header left by another test would be returned without reading the file, so the test has to
    // start from null.
    ASSERT_EQ(pai_processHeader(), nullptr);
    {
        TempFile bad("pa_read_test_process.par", "NAME half\nBONDS\n1 2 1 109 2 0 300\nEND\n");
        zt::ScopedSetting setting("forceField.filename", bad.name());
        EXPECT_THAT(stopText([] { pa_fPAHeader(); }), HasSubstr("parse error on line 3!"));
        EXPECT_EQ(pai_processHeader(), nullptr);
    }
    TempFile good("pa_read_test_process.par", "NAME first\n");
    zt::ScopedSetting setting("forceField.filename", good.name());
    EXPECT_EQ(pa_fPAHeader()->name, ku_str("first"));
    pa_purgePAHeader();
    // The second purge finds a null header and must do nothing.
    pa_purgePAHeader();
    EXPECT_EQ(pai_processHeader(), nullptr);
    // This overwrites the file that good created. Both objects then remove the same path at the
    // end; the second removal fails, and its result is ignored.
    TempFile changed("pa_read_test_process.par", "NAME second\n");
    EXPECT_EQ(pa_fPAHeader()->name, ku_str("second"));  // read again after the purge
    // Leaves the process header null for the other tests that assert it at their start.
    pa_purgePAHeader();
}

}  // namespace
