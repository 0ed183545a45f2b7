// Routines of the analysis beyond the run: unit conversions, the energy-profile
// file, the peptide-bond report, the one-dihedral cis rule, the window progress
// callback and the point helpers of the flips.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include <unistd.h>

#include "confSupport.h"
#include "dmElemProps.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuMinim.h"

namespace {

using ept::ModelPtr;
constexpr double pi = 3.14159265358979323846;

// Each input is chosen so that the expected result is a plain decimal: 4184 J is 1000 calories at
// 4.184 J each, and 83680 J is 83680 / 4184 = 20 kcal.
TEST(ConfConversions, Table)
{
    EXPECT_DOUBLE_EQ(ep_convertJoulesToKJoules(4184.0), 4.184);
    EXPECT_DOUBLE_EQ(ep_convertJoulesToCalories(4184.0), 1000.0);
    EXPECT_DOUBLE_EQ(ep_convertJoulesToKCalories(83680.0), 20.0);
    EXPECT_DOUBLE_EQ(ep_convertRadiansToDegrees(pi / 2.0), 90.0);
    EXPECT_DOUBLE_EQ(ep_convertTimes100(1.54), 154.0);
    struct Case {
        double a, b, tolerance;
        short different;
    };
    // Exactly the tolerance apart is not different.
    const Case cases[] = {{1.0, 1.25, 0.5, 0}, {1.0, 1.5, 0.5, 0}, {1.0, 1.75, 0.5, 1}, {2.0, 1.0, 0.5, 1}};
    // The differences are 0.25, 0.5, 0.75 and 1.0 against a tolerance of 0.5. All these values are
    // exact in binary, so the second case lands on the bound with no rounding. The last case has a
    // above b, which shows that the sign of the difference does not matter.
    for (const Case& c : cases) EXPECT_EQ(ep_tDifferentBeyond(c.a, c.b, c.tolerance), c.different) << c.a << " " << c.b;
}

// Runs in a fresh directory of its own and goes back to the old one at the end.
class InTempDir {
public:
    // The old directory must be read before chdir, since the destructor needs it to get back.
    InTempDir()
    {
        char buf[4096] = {};
        old_ = ::getcwd(buf, sizeof buf - 1) ? buf : ".";
        // mkdtemp overwrites the six X's in place, so it gets the string's own writable buffer,
        // and tmpl then holds the real name. If it fails, the general test directory is used
        // instead.
        std::string tmpl = ::testing::TempDir() + "zym_xgraph_XXXXXX";
        dir_ = ::mkdtemp(&tmpl[0]) ? tmpl : ::testing::TempDir();
        EXPECT_EQ(::chdir(dir_.c_str()), 0);
    }
    ~InTempDir()
    {
        // The process leaves the directory first, so that it is not standing in the one it
        // removes.
        EXPECT_EQ(::chdir(old_.c_str()), 0);
        std::error_code ignored;
        // The fallback directory is shared with other tests and must not be deleted. The
        // error_code overload reports a failed removal without throwing out of the destructor.
        if (dir_ != ::testing::TempDir()) std::filesystem::remove_all(dir_, ignored);
    }
    // A copy would change back and delete the directory a second time.
    InTempDir(const InTempDir&) = delete;
    InTempDir& operator=(const InTempDir&) = delete;

private:
    std::string old_, dir_;
};

// A file that cannot be opened gives an empty string, so a missing file shows up as a failed text
// comparison.
std::string fileText(const std::string& name)
{
    std::ifstream in(name);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A model of butane with `confs` sub-conformations whose minPoleDist are 0, 0.5, 1, ...
struct Profile {
    // frag is declared before model because the model is built from it. Members are destroyed in
    // reverse order, so the model also goes first.
    zt::FragPtr frag = zt::smiles("CCCC", ept::quietH);
    ModelPtr model;
    explicit Profile(int confs) : model(ep_cFragForBestAnalysis(frag.get()))
    {
        for (int i = 0; i < confs; ++i) ep_caSubFragSubConf(model.sub())->minPoleDist = 0.5 * i;
    }
    // Returns the writer's own answer and hands back in err what it printed to ko_stderr. The
    // capture is closed before returning, so each call sees only its own text.
    short write(std::string& err)
    {
        ko_stderr->captureBegin();
        const short written = ep_writeSubFragEnergyProfile(model.sub());
        err = ko_stderr->captureEnd();
        return written;
    }
};

TEST(ConfEnergyProfile, WritesOneLinePerConformerAfterTheFirst)
{
    InTempDir here;
    struct Case {
        const char* name;
        const char* file;
    };
    // An empty fragment name makes the writer use a fixed file name.
    const Case cases[] = {{"butane", "butane.xgraph"}, {"", "fragWithNoName.xgraph"}};
    for (const Case& c : cases) {
        Profile p(3);
        p.frag->setName(ku_str(c.name));
        std::string err;
        EXPECT_EQ(p.write(err), 1) << c.name;
        // With three conformers the distances are 0, 0.5 and 1. Conformer 0 gets no line, while
        // the message below still counts all 3.
        EXPECT_EQ(fileText(c.file), "1 0.5\n2 1\n") << c.name;
        EXPECT_EQ(err, std::string("          Wrote xgraph file: ") + c.file + " for 3 confs\n");
    }
    // One conformer: no file.
    Profile one(1);
    one.frag->setName(ku_str("single"));
    std::string err;
    EXPECT_EQ(one.write(err), 0);
    EXPECT_FALSE(ko_tFileExists("single.xgraph"));
    EXPECT_EQ(err, "");
}

TEST(ConfEnergyProfile, NamesThatLeaveTheWorkingDirectoryAreRefused)
{
    InTempDir here;
    // Separators are not the only ground for refusal: "a..b" has none, and "$ZYMBORAX" has neither
    // a separator nor two dots.
    const char* names[] = {"../up", "sub/dir", "back\\slash", "$ZYMBORAX", "a..b"};
    for (const char* name : names) {
        // Two conformers are needed here, because with one the writer returns 0 whatever the name
        // is.
        Profile p(2);
        p.frag->setName(ku_str(name));
        std::string err;
        EXPECT_EQ(p.write(err), 0) << name;
        EXPECT_NE(err.find("Refused xgraph file name: "), std::string::npos) << name;
        EXPECT_NE(err.find(name), std::string::npos) << name;
    }
    EXPECT_FALSE(ko_tFileExists("../up.xgraph"));
}

// N-methylacetamide with its O-C-N-H dihedral set by hand: the carbonyl carbon at
// the origin, N on x, O in the xy plane, H turned by the given angle about C-N.
TEST(ConfPeptideReport, CisAndTransOfTheAmideBond)
{
    struct Case {
        double degrees;
        const char* verdict;
    };
    const Case cases[] = {{10.0, " is CIS (dihed = "}, {170.0, " is TRANS (dihed = "}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles("CC(=O)NC", ept::quietH);
        ModelPtr m(ep_cFragForBestAnalysis(f.get()));
        ASSERT_TRUE(m);
        db_Atom *o = nullptr, *cc = nullptr, *n = nullptr, *x = nullptr;
        dm_PeptideBondType kind = dm_PeptideNone;
        db_Bond* amide = nullptr;
        // Stops at the first bond accepted as a peptide bond; that call also fills in the four
        // atoms and the kind used below.
        for (db_Bond* b = f->firstBond(); b && !amide; b = f->nextBond(b))
            if (dm_tPeptideBond(b, o, cc, n, x, kind)) amide = b;
        ASSERT_TRUE(amide);
        ASSERT_EQ(kind, dm_PeptideNH);
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        int k = 0;
        // Spreads all atoms over distinct places away from the origin, so none coincide. The four
        // atoms of the dihedral are then overwritten.
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a), ++k) *db_f2ConfNodePoint(g, a) = {300.0 + 50 * k, 300.0, 70.0 * k};
        // Seen along C-N, O points to +y and H is turned from +y by t. At 10 degrees H is on O's
        // side, and at 170 its y is about -98.5, on the opposite side.
        const double t = c.degrees * pi / 180.0;
        *db_f2ConfNodePoint(g, cc) = {0.0, 0.0, 0.0};
        *db_f2ConfNodePoint(g, n) = {100.0, 0.0, 0.0};
        *db_f2ConfNodePoint(g, o) = {0.0, 100.0, 0.0};
        *db_f2ConfNodePoint(g, x) = {100.0, 100.0 * std::cos(t), 100.0 * std::sin(t)};
        ep_SubConf* conf = ep_caSubFragSubConfFromDBGeom(m.get(), m.sub(), g);
        ep_aSubConfDBGeom(conf, g);
        ko_stderr->captureBegin();
        EXPECT_EQ(ep_reportSubConfPeptideBonds(conf), 1);
        const std::string err = ko_stderr->captureEnd();
        // An angle above pi has 2 pi taken off and then loses its sign, so 350 degrees would
        // compare as 10.
        const double measured = du_calcDihedral(db_f2ConfNodePoint(g, o), db_f2ConfNodePoint(g, cc),
                                                db_f2ConfNodePoint(g, n), db_f2ConfNodePoint(g, x));
        // The report gives the dihedral in (-180, 180].
        EXPECT_NEAR(std::fabs(measured > pi ? measured - 2 * pi : measured) * 180.0 / pi, c.degrees, 1e-9);
        // The expected line ends before the printed angle, so its number format is not tested.
        std::ostringstream line;
        line << "   Peptide bond for " << o->index() << ", " << cc->index() << ", " << n->index() << ", "
             << x->index() << ": " << c.verdict;
        // rfind with position 0 matches only at the start of the text.
        EXPECT_EQ(err.rfind("\nLooking for peptide bonds...\n", 0), 0u) << err;
        EXPECT_NE(err.find(line.str()), std::string::npos) << err;
        EXPECT_NE(err.find(")\n   Processed 1 peptide bonds\n"), std::string::npos) << err;
    }
}

TEST(ConfPeptideReport, NoAmideNoLines)
{
    zt::FragPtr f = zt::smiles("CCCC", ept::quietH);
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    int k = 0;
    // The points lie on a helix with 60 between neighbours along x, so no two atoms coincide.
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a), ++k) *db_f2ConfNodePoint(g, a) = {60.0 * k, 100.0 * std::sin(k), 90.0 * std::cos(k)};
    ep_SubConf* conf = ep_caSubFragSubConfFromDBGeom(m.get(), m.sub(), g);
    ep_aSubConfDBGeom(conf, g);
    ko_stderr->captureBegin();
    EXPECT_EQ(ep_reportSubConfPeptideBonds(conf), 0);
    EXPECT_EQ(ko_stderr->captureEnd(), "\nLooking for peptide bonds...\n   Processed 0 peptide bonds\n");
}

TEST(ConfCisTrans, OneDihedral)
{
    struct Case {
        double phi;
        short cis;
    };
    // The bounds pi/2 and 3 pi/2 are trans; the undefined 999.0 is cis.
    const Case cases[] = {{0.0, 1}, {1.5, 1}, {pi / 2, 0}, {pi, 0}, {3 * pi / 2, 0}, {5.0, 1}, {999.0, 1}};
    for (const Case& c : cases) {
        // 1.5 lies just below pi/2 (about 1.571) and 5.0 just above 3 pi/2 (about 4.712), so both
        // are cis.
        EXPECT_EQ(ep_tDihedCis(c.phi), c.cis) << c.phi;
        EXPECT_EQ(ep_tDihedCisTransChanged(c.phi, c.cis), 0) << c.phi;
        // Passing the opposite flag must report a change for the same angle.
        EXPECT_EQ(ep_tDihedCisTransChanged(c.phi, 1 - c.cis), 1) << c.phi;
    }
}

TEST(ConfCallBacks, WindowProgressStopsInsideTheWindow)
{
    zt::FragPtr f = zt::smiles("CCCC", ept::quietH);
    ModelPtr m(ep_cFragForBestAnalysis(f.get()));
    ep_SubFrag* s = m.sub();
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    int k = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a), ++k) *db_f2ConfNodePoint(g, a) = {60.0 * k, 100.0 * std::sin(k), 90.0 * std::cos(k)};
    ep_SubConf* c = ep_caSubFragSubConfFromDBGeom(m.get(), s, g);
    s->energyThreshold = 10.0;
    struct Case {
        double energy;
        int answer;
    };
    // At the threshold it answers what the analysis's progress callback answers
    // (continue between refreshes).
    const Case cases[] = {{9.5, ku_minimStop}, {10.0, ku_minimContinue}, {12.0, ku_minimContinue}};
    for (const Case& e : cases) {
        // The callback receives only the model, so the energy it judges is set on the
        // sub-conformation before each call.
        c->energy = e.energy;
        EXPECT_EQ(ep_confAnalWindowProgressCallBack(m.get(), 1, 0, 0, 0.0, 0.0, nullptr), e.answer) << e.energy;
        // The plain callback continues even at 9.5, so the stop comes from the window check alone.
        EXPECT_EQ(ep_confAnalProgressCallBack(m.get(), 1, 0, 0, 0.0, 0.0, nullptr), ku_minimContinue);
    }
}

TEST(AEFlipPoints, MirrorThroughTheRingPlane)
{
    zt::FragPtr f = zt::smiles("CCCCC", ept::quietH);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    db_Node* n[5];
    for (int i = 0; i < 5; ++i) n[i] = f->node(i);
    // Atom at the origin, ring neighbours on x and y: the plane z = 0.
    const ku_Point start[5] = {{0, 0, 0}, {100, 0, 0}, {0, 100, 0}, {10, 20, 30}, {5, 5, -7}};
    for (int i = 0; i < 5; ++i) *db_f2ConfNodePoint(g, n[i]) = start[i];
    // The first three nodes span the plane and the last two are reflected, which here just negates
    // z.
    ep_mirrorNodePointsThroughPlane(g, n[0], n[1], n[2], n[3], n[4]);
    EXPECT_EQ(ep_gConfNodePoint(g, n[3]), ku_Point(10, 20, -30));
    EXPECT_EQ(ep_gConfNodePoint(g, n[4]), ku_Point(5, 5, 7));
    // One substituent: only it moves.
    ep_mirrorNodePointsThroughPlane(g, n[0], n[1], n[2], n[3], nullptr);
    // Mirroring twice restores the point: z goes 30, -30, 30.
    EXPECT_EQ(ep_gConfNodePoint(g, n[3]), start[3]);
    EXPECT_EQ(ep_gConfNodePoint(g, n[4]), ku_Point(5, 5, 7));
    // The second point is subtracted from the first: 10 - 5, 20 - 5 and 30 + 7.
    EXPECT_EQ(ep_gPointDifference(start[3], start[4]), ku_Point(5, 15, 37));
}

TEST(AEFlipPoints, StereoRule)
{
    zt::FragPtr f = zt::smiles("CC", ept::quietH);
    db_Atom* a = db_vNodeAtom(f->node(0));
    struct Case {
        unsigned flags;
        short allowed;
    };
    // A stereo centre blocks the flip unless it is also marked unknown; the unknown mark alone
    // blocks nothing.
    const Case cases[] = {{0u, 1}, {db_StereoCenter, 0}, {db_StereoCenter | db_StereoUnknown, 1}, {db_StereoUnknown, 1}};
    for (const Case& c : cases) {
        a->setStereoFlags(c.flags);
        EXPECT_EQ(ep_tAtomAEFlipStereoAllowed(a), c.allowed) << c.flags;
    }
}

}  // namespace
