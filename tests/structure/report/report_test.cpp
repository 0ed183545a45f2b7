// The conformation report: the text of formaldehyde line by line, the records a
// molecule's shape calls for, the kind line, the code tables, and the file names
// the writer refuses or cannot open.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fixture.h"
#include "messages.h"
#include "report/dmReport.h"
#include "stops.h"
#include "zym/db/dbChemProp.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/kernel/koFile.h"

namespace {

std::vector<std::string> lines(const std::string& text)
{
    // Blank lines are kept, but a final newline adds no extra element: "a\n\nb\n" gives three. The
    // line counts in the tests depend on this.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

// The report of a conformation as written to the standard-error stream.
std::vector<std::string> report(db_Conf* conf)
{
    // The capture has to be open before the writer runs. captureEnd then returns the text, so each
    // call yields one report only.
    ko_stderr->captureBegin();
    dm_writeConfToFile(conf, "");
    return lines(ko_stderr->captureEnd());
}

// Records of one kind ("$DIHED ").
std::vector<std::string> records(const std::vector<std::string>& text, const std::string& kind)
{
    // Only the start of a line is compared, and a line shorter than the kind simply does not
    // match. The order of the report is kept, so index 0 is the first record of that kind.
    std::vector<std::string> out;
    for (const std::string& l : text)
        if (l.compare(0, kind.size(), kind) == 0) out.push_back(l);
    return out;
}

const std::string kNoEdgeInfo(22, ' ');  // a blank, four for the orientation, 17 for the style

TEST(ConfReport, FormaldehydeLineByLine)
{
    // Planar H2C=O: C-O 121 pm, C-H 109 pm, every angle 120 degrees.
    zt::FragPtr f = zt::makeFrag("C O H H", "0-1:200 0-2 0-3", "0,0,0; 121,0,0; -54.5,94.397,0; -54.5,-94.397,0");
    db_Geom* g = f.geom();
    // These values are exact in binary, so the four printed decimals involve no rounding. They
    // differ from each other, so a charge printed at the wrong atom would show.
    const double charges[] = {0.25, -0.5, 0.125, 0.0};
    for (int i = 0; i < 4; ++i) f.atom(i)->setPartialCharge(charges[i]);
    f.atom(0)->setStereoFlags(0xC);  // stereo centre, chirality determined
    du_rAtomCIPChirality(f.atom(0), g, db_ChiralityR);
    // The orientation value 1 prints as _U_ and the bond style 5 as _WEDGE12_. Both are set for
    // the C-O bond alone, so the C-H records must show a blank column of the same width.
    auto* up = new db_ChemProp(f.bond(0), 0);
    up->setValue(1);
    db_a2ConfEdgeChemProp(g, f.bond(0), up);
    du_r2ConfEdgeBondStyle(g, f.bond(0), 5);

    const std::vector<std::string> text = report(g);
    // The angles follow from the coordinates: between (121, 0) and (-54.5, 94.397) the cosine is
    // -54.5 / 109 = -0.5, which is 120 degrees. All atoms share z = 0, so the out-of-plane value
    // is 0.
    const std::vector<std::string> expected = {
        "!",
        "",  // the time of day, checked below
        "! Lengths in picometers, angles in degrees, charges in electron units",
        "GEOM",
        "!BOND  Atom1-Atom2  BondOrder = Length DecBondOrder BDF's  ConfEdgeInfo",
        "$BOND  C1-O2   double = 121.000     2.000    -- _U_ _WEDGE12_        ",
        "$BOND  C1-H3   single = 109.000     1.000    --" + kNoEdgeInfo,
        "$BOND  C1-H4   single = 109.000     1.000    --" + kNoEdgeInfo,
        "$ANGLE O2-C1-H3             = 120.000",
        "$ANGLE O2-C1-H4             = 120.000",
        "$ANGLE H3-C1-H4             = 120.000",
        "$OOPL  C1(O2,H3,H4)                = 0.000",
        "!ATOM Atom = Coordinate        Charge  StereoChem   ConfNodeInfo   Symmetry",
        // The coordinates are padded to 34 characters, then a blank and the charge.
        "$ATOM  C1     = 0.000, 0.000, 0.000                  0.2500  CD-- _R_  D3h",
        "$ATOM  O2     = 121.000, 0.000, 0.000               -0.5000  ----      D3h",
        "$ATOM  H3     = -54.500, 94.397, 0.000               0.1250  ----      C1 ",
        "$ATOM  H4     = -54.500, -94.397, 0.000              0.0000  ----      C1 ",
    };
    // This must be fatal, because the loop runs over the lines of text and indexes expected with
    // the same i. A longer report would read past the end.
    ASSERT_EQ(text.size(), expected.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (i == 1) continue;
        EXPECT_EQ(text[i], expected[i]) << "line " << i + 1;
    }
    const std::string stamp = "! Morvex Output File       ";
    EXPECT_EQ(text[1].compare(0, stamp.size(), stamp), 0);
    // The time changes from run to run, so only the fixed start of the line and a minimum of
    // further characters are checked.
    EXPECT_GT(text[1].size(), stamp.size() + 20);
}

TEST(ConfReport, KindLineNamesTheConformation)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    db_Geom* geom = du_caFragGeom(f.get(), nullptr);
    db_Flat* flat = du_caFragFlat(f.get(), geom);
    // A bare db_Conf is neither a geometry nor a layout, so it should fall through to the general
    // kind.
    auto* plain = new db_Conf(f.get());
    f->addGeom(plain, flat);
    // Index 3 is the kind line, after the "!" line, the time and the units. The helper takes a
    // db_Conf pointer, so the writer has to find the kind from the object itself.
    EXPECT_EQ(report(geom)[3], "GEOM");
    EXPECT_EQ(report(flat)[3], "FLAT");
    EXPECT_EQ(report(plain)[3], "CONF");
}

TEST(ConfReport, RecordsFollowTheShape)
{
    // Without bonds: the header, the atom header and the atom records only.
    zt::FragPtr ions = zt::makeFrag("Na+ Cl-", "", "0,0,0; 280,0,0");
    // The bond header is written even when there are no bonds, so five lines come before the atom
    // header: "!", time, units, kind and bond header. With two atoms the total is 8.
    EXPECT_EQ(report(ions.geom()).size(), 5u + 1u + 2u);

    // A three-membered ring: about each bond the only I and L are the third atom.
    zt::FragPtr ring = zt::makeFrag("C C C", "0-1 1-2 2-0", "0,0,0; 150,0,0; 75,130,0");
    const std::vector<std::string> text = report(ring.geom());
    const std::vector<std::string> dihedrals = records(text, "$DIHED ");
    ASSERT_EQ(dihedrals.size(), 3u);
    // About the bond C1-C2 the outer atoms are both C3, so the torsion closes on itself and is 0.
    // Such a record is still written, one for each of the three bonds.
    EXPECT_EQ(dihedrals[0], "$DIHED C3-C1-C2-C3                 = 0.000");
    EXPECT_EQ(dihedrals[2].substr(0, 18), "$DIHED C2-C3-C1-C2");
    // Each ring atom has two neighbours, which makes one angle per atom. An out-of-plane record
    // needs three neighbours, as the carbon of formaldehyde has, so there is none here.
    EXPECT_EQ(records(text, "$ANGLE ").size(), 3u);
    EXPECT_TRUE(records(text, "$OOPL  ").empty());

    // Methane: four bonds give no out-of-plane record, the carbon shows Td, a
    // neutral charge is "  0.0000"; six H-C-H angles and no dihedral.
    zt::FragPtr methane = zt::makeFrag("C H H H H", "0-1 0-2 0-3 0-4",
                                       "0,0,0; 63,63,63; -63,-63,63; -63,63,-63; 63,-63,-63");
    const std::vector<std::string> m = report(methane.geom());
    EXPECT_TRUE(records(m, "$OOPL  ").empty());
    // A dihedral needs a further neighbour at both ends of the bond, and the hydrogens have none.
    EXPECT_TRUE(records(m, "$DIHED ").empty());
    const std::vector<std::string> angles = records(m, "$ANGLE ");
    // Four neighbours taken two at a time give six angles. For (63, 63, 63) and (-63, -63, 63) the
    // cosine is -3969 / 11907 = -1/3, hence 109.471 degrees.
    ASSERT_EQ(angles.size(), 6u);
    EXPECT_EQ(angles[0], "$ANGLE H2-C1-H3             = 109.471");
    const std::string carbon = records(m, "$ATOM  ")[0];
    // The symmetry is the last column and is padded to three characters, so the blank after "Td"
    // belongs to the expected text.
    EXPECT_EQ(carbon.substr(carbon.size() - 3), "Td ");
    EXPECT_NE(carbon.find("   0.0000  "), std::string::npos);
}

TEST(ConfReport, EdgeAndNodeCodes)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 154,0,0");
    db_Geom* g = f.geom();
    struct StyleCase {
        int style;
        const char* text;
    };
    // Each text fills 17 characters, and a style without a name, such as 7 or 15, gives 17 blanks,
    // so the columns after it do not shift.
    const StyleCase styles[] = {{0, "_NONE_           "},  {1, "_SOLID_LINE_     "}, {4, "_HASHED_LINE_    "},
                                {6, "_WEDGE21_        "},  {7, "                 "}, {8, "                 "},
                                {10, "_HASHED_WEDGE21_ "}, {14, "_SHADED_         "}, {15, "                 "}};
    for (const StyleCase& c : styles) {
        du_r2ConfEdgeBondStyle(g, f.bond(0), c.style);
        // No orientation is attached yet, so the string starts with five blanks. This loop must
        // stay ahead of the code that attaches one.
        EXPECT_EQ(std::string(dm_makeConfEdgeString(g, f.bond(0)).c_str()), std::string("     ") + c.text) << c.style;
    }
    auto* orientation = new db_ChemProp(f.bond(0), 0);
    db_a2ConfEdgeChemProp(g, f.bond(0), orientation);
    const char* orientations[] = {" _?_ ", " _U_ ", " _D_ ", " _I_ ", "     "};
    for (int o = 0; o <= 4; ++o) {
        // Changing the attached property is enough and nothing is attached again. A value of 0
        // prints as _?_, which differs from the blanks of a bond without the property, while 4
        // prints blanks.
        orientation->setValue(o);
        EXPECT_EQ(std::string(dm_makeConfEdgeString(g, f.bond(0)).c_str()).substr(0, 5), orientations[o]) << o;
    }

    const char* chiralities[] = {"     ", " _R_ ", " _S_ ", " _r_ ", " _s_ "};
    for (int c = 0; c <= 4; ++c) {
        // Values 1 and 3 differ only in the case of the printed letter, as do 2 and 4, so the
        // comparison is exact. Value 0 still takes up the five characters.
        du_rAtomCIPChirality(f.atom(0), g, static_cast<db_ChemPropChirality>(c));
        EXPECT_EQ(std::string(dm_makeConfNodeString(g, f.atom(0)).c_str()), chiralities[c]) << c;
    }
}

TEST(ConfReport, NullArgumentsAreAssertions)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 154,0,0");
    db_Geom* g = f.geom();
    db_Conf loose;  // a conformation of no fragment
    struct Case {
        std::string text;
        std::string stop;
    };
    // Each call runs while the array is being built, and the comparison follows later. The
    // non-null arguments are valid, so a stop can come only from the one named in its text.
    const Case cases[] = {
        {zt::stopText([&] { dm_writeConfToFile(nullptr, ""); }), "dm_writeConfToFile: Null Conf passed in!\n"},
        {zt::stopText([&] { dm_writeConfToFile(&loose, ""); }), "dm_writeConfToFile: Null Frag found!\n"},
        {zt::stopText([&] { dm_makeSymmetryString(nullptr); }), "dm_makeSymmetryString: Null Atom!\n"},
        {zt::stopText([&] { dm_makeConfNodeString(nullptr, f.atom(0)); }), "dm_makeConfNodeString: Null Conf!\n"},
        {zt::stopText([&] { dm_makeConfNodeString(g, nullptr); }), "dm_makeConfNodeString: Null Node!\n"},
        {zt::stopText([&] { dm_makeConfEdgeString(nullptr, f.bond(0)); }), "dm_makeConfEdgeString: Null Conf!\n"},
        {zt::stopText([&] { dm_makeConfEdgeString(g, nullptr); }), "dm_makeConfEdgeString: Null Edge!\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.text, c.stop);
}

// Runs each test in a fresh working directory, removed afterwards.
class ConfReportFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The old directory has to be saved before the change below, because TearDown returns to
        // it.
        previous_ = std::filesystem::current_path();
        dir_ = std::filesystem::temp_directory_path() /
               ("zym_report_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // An interrupted run with the same seed may have left files here. Removing a path that
        // does not exist is no error.
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        std::filesystem::current_path(dir_);
    }
    void TearDown() override
    {
        // The working directory is left before it is deleted, since some systems refuse to remove
        // the current one.
        std::filesystem::current_path(previous_);
        std::filesystem::remove_all(dir_);
    }
    // A file that does not exist gives an empty string, so a report that was never written shows
    // up as a count of zero lines.
    static std::string contents(const std::string& name)
    {
        std::ifstream in(name);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    zt::FragPtr water_ = zt::makeFrag("O H H", "0-1 0-2", "0,0,0; 96,0,0; -24,93,0");

private:
    std::filesystem::path previous_;
    std::filesystem::path dir_;
};

TEST_F(ConfReportFile, WritesTheNamedFileAndDebugOut)
{
    dm_writeConfToFile(water_.geom(), "water.txt");
    const std::vector<std::string> text = lines(contents("water.txt"));
    ASSERT_EQ(text.size(), 5u + 2u + 1u + 1u + 3u);  // header, bonds, angle, atom header, atoms
    EXPECT_EQ(text[3], "GEOM");

    dm_writeConfToDebugFile(water_.geom());
    // Only the number of lines is compared, because the time line may differ between the two
    // reports.
    EXPECT_EQ(lines(contents("DEBUG.OUT")).size(), text.size());
}

TEST_F(ConfReportFile, RefusedNamesWriteNothing)
{
    // With this directory in place "sub/water.txt" could really be opened, so its refusal must
    // come from the check of the name and not from a failed open.
    std::filesystem::create_directory("sub");
    // Both kinds of slash are refused, as is a leading dollar sign. "a..b" shows that two dots in
    // a row are enough, even inside a plain file name.
    for (const char* name : {"sub/water.txt", "../water.txt", "..", "sub\\water.txt", "$ZYMBORAX", "a..b"}) {
        zt::MessageRecorder messages;
        ko_stderr->captureBegin();
        dm_writeConfToFile(water_.geom(), name);
        // A refused name must not fall back to the error stream. The message is the only trace and
        // carries the name unchanged.
        EXPECT_EQ(ko_stderr->captureEnd(), "") << name;
        EXPECT_EQ(messages.values("ConfReportBadName"), (std::vector<std::string>{name}));
    }
    EXPECT_TRUE(std::filesystem::is_empty("sub"));
    EXPECT_FALSE(std::filesystem::exists("../water.txt"));
}

TEST_F(ConfReportFile, FileThatCannotBeOpenedIsReported)
{
    // A directory of that name cannot be opened for writing; the call returns.
    std::filesystem::create_directory("taken");
    zt::MessageRecorder messages;
    ko_stderr->captureBegin();
    dm_writeConfToFile(water_.geom(), "taken");
    EXPECT_EQ(ko_stderr->captureEnd(), "");
    // A failed open has its own message, distinct from that for a refused name, and the existing
    // directory must survive the attempt.
    EXPECT_EQ(messages.values("ConfReportOpenFailed"), (std::vector<std::string>{"taken"}));
    EXPECT_TRUE(std::filesystem::is_directory("taken"));
}

}  // namespace
