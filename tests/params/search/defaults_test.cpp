// Built-in defaults of every search, read with a parameter file that holds only a
// comment, and the life of the process-wide header.
#include <gtest/gtest.h>

#include <cmath>

#include "dmIdealGeom.h"
#include "messages.h"
#include "searchTestSupport.h"
#include "zym/kernel/kuErr.h"

namespace {

using pt::Context;
using pt::Type;

// Pins what a search hands back when the parameter file holds no records, and when the
// process-wide header is built, kept and dropped. SetUp leaves no header in memory and names a
// comment-only file, which some tests replace; the first search or header call reads it, and later
// calls share the result until a purge. Searches given molecule atoms fall back to built-in
// numbers, while type-only searches supply no parameters. The report setting must be in place
// before the header is built, and a recorder that should miss the reader's messages must start
// after that.
class PaDefaults : public pt::ParamFileTest {
protected:
    void SetUp() override
    {
        // The base class must run first: it drops any header left by an earlier test, which would
        // otherwise answer in place of the new file.
        ParamFileTest::SetUp();
        useFile("! a parameter file without a single entry\n");
    }
};

TEST_F(PaDefaults, BondsByOrder)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    pa_fPAHeader();  // its own report comes before the recorders
    zt::FragPtr f = zt::makeFrag("C C C C N H", "0-1 1-2:300 2-3:200 3-4:150 0-5");
    Context p(f.get());
    struct Case {
        int a, b;
        double ref, fc;
    };
    const Case cases[] = {
        {0, 1, 154.0, 146.44},  // single
        {1, 2, 120.4, 439.32},  // triple
        {2, 3, 134.0, 292.88},  // double
        {3, 4, 154.0, 146.44},  // aromatic: the single-bond defaults
        {0, 5, 154.0, 146.44},  // C-H is no exception
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "bond " << c.a << "-" << c.b);
        // The types are made before the recorder, so the list compared below holds only what this
        // one search sends.
        Type t1(p.get(), f.atom(c.a));
        Type t2(p.get(), f.atom(c.b));
        zt::MessageRecorder messages;
        double ref = 0.0;
        int n = 0;
        ku_VecT<double> coef;
        // A return of 0 means that no exact record was found, not that the search failed: ref, n
        // and coef are filled all the same.
        EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(c.a), t1.get(), p.get(), f.atom(c.b), t2.get(), ref, n, coef), 0);
        EXPECT_DOUBLE_EQ(ref, c.ref);
        ASSERT_EQ(n, 2);
        EXPECT_EQ(coef.get(0), 0.0);
        EXPECT_DOUBLE_EQ(coef.get(1), c.fc);
        EXPECT_EQ(messages.identifiers(), std::vector<std::string>{"PADefaultUsed"});
        const ku_msgRecord* m = messages.find("PADefaultUsed");
        ASSERT_NE(m, nullptr);
        EXPECT_EQ(m->project, 18);
        EXPECT_EQ(m->msgClass, 1);
    }
    // The same searches without reports send nothing (the flag is read when the header
    // is built); only the reader says that the file holds no parameter.
    pa_purgePAHeader();
    zt::ScopedSetting quiet("forceField.paramReport", 0);
    Type t1(p.get(), f.atom(0));
    Type t2(p.get(), f.atom(1));
    // After the purge nothing rebuilds the header up front, so the search reads the file itself
    // while this recorder listens. That is why the reader's message turns up here and not in the
    // loop above.
    zt::MessageRecorder messages;
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> coef;
    pa_searchBondParams(p.get(), f.atom(0), t1.get(), p.get(), f.atom(1), t2.get(), ref, n, coef);
    EXPECT_EQ(messages.identifiers(), std::vector<std::string>{"PAAllDefaults"});
}

// Null is passed for each atom type, so the defaults have to come from the context and the atoms.
TEST_F(PaDefaults, AnglesTorsionsOutOfPlaneAndLinearBends)
{
    // Ethane with its hydrogens, ethene and acetylene.
    zt::FragPtr ethane = zt::alkane(2, true);
    zt::FragPtr ethene = zt::makeFrag("C C H H H H", "0-1:200 0-2 0-3 1-4 1-5");
    zt::FragPtr ethyne = zt::makeFrag("C C H H", "0-1:300 0-2 1-3");
    Context pe(ethane.get()), pd(ethene.get()), pt(ethyne.get());
    double ref = -1.0, phase = -1.0;
    int n = 0;
    ku_VecT<double> c;

    // H-C-H of ethane: the ideal angle of the centre.
    EXPECT_EQ(pa_searchAngleParams(pe.get(), ethane.atom(2), 0, ethane.atom(0), 0, ethane.atom(3), 0, ref, n, c), 0);
    EXPECT_DOUBLE_EQ(ref, dm_getIdealBondAngle(ethane.atom(2), ethane.atom(0), ethane.atom(3)));
    EXPECT_NEAR(ref, dm_TetrahedralAngle, 1e-12);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c.get(0), 0.0);
    EXPECT_EQ(c.get(1), 209200.0);

    // H-C-C-H about a single bond between tetrahedral carbons: period 3, odd.
    EXPECT_EQ(pa_searchDihedParams(pe.get(), ethane.atom(2), 0, ethane.atom(0), 0, ethane.atom(1), 0, ethane.atom(5),
                                   0, n, c, phase),
              0);
    EXPECT_EQ(phase, 0.0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(c.get(0), 0.0);
    EXPECT_EQ(c.get(1), 0.0);
    // The term of period k sits at index k - 1 and n equals the period: period 3 gives 0, 0, 4184
    // with n = 3, and period 2 below gives 94140 at index 1 with n = 2.
    EXPECT_EQ(c.get(2), 4184.0);

    // H-C=C-H: period 2, even.
    phase = -1.0;
    // c still holds the three ethane terms; clearing it makes the size check below depend on this
    // search alone.
    c.clear();
    EXPECT_EQ(pa_searchDihedParams(pd.get(), ethene.atom(2), 0, ethene.atom(0), 0, ethene.atom(1), 0, ethene.atom(4),
                                   0, n, c, phase),
              0);
    EXPECT_EQ(phase, 0.0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c.size(), 2);
    EXPECT_EQ(c.get(1), 94140.0);

    // Out-of-plane at an ethene carbon, linear bend at an acetylene carbon.
    EXPECT_EQ(pa_searchOoplParams(pd.get(), ethene.atom(0), 0, ethene.atom(1), 0, ethene.atom(2), 0, ethene.atom(3), 0,
                                  ref, n, c),
              0);
    EXPECT_EQ(ref, 0.0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c.get(1), 543920.0);
    // The out-of-plane search left ref at 0.0, the very value expected next, so it is spoiled to
    // prove that the linear bend writes it.
    ref = -1.0;
    EXPECT_EQ(pa_searchLinBendParams(pt.get(), ethyne.atom(2), 0, ethyne.atom(0), 0, ethyne.atom(1), 0, ref, n, c), 0);
    EXPECT_EQ(ref, 0.0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c.get(1), 83680.0);

    EXPECT_EQ(pa_gDefaultAngleFConst(), 209200.0);
    EXPECT_EQ(pa_gDefaultEvenDihedFConst(), 94140.0);
    EXPECT_EQ(pa_gDefaultOddDihedFConst(), 4184.0);
}

TEST_F(PaDefaults, NonBondedDefaults)
{
    // Reports are switched on before the header is built; with them off, the empty message list at
    // the end would prove nothing.
    zt::ScopedSetting report("forceField.paramReport", 1);
    pa_fPAHeader();
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    Context p(f.get());
    zt::MessageRecorder messages;
    double radius = 0.0, depth = 0.0;
    EXPECT_EQ(pa_searchVdwParams(p.get(), f.atom(0), 0, radius, depth), 0);
    EXPECT_EQ(radius, 185.5);
    EXPECT_EQ(depth, -376.6);

    const double scale = 0.8;
    double sigma = 0.0, eps = 0.0, rmin = 0.0, rmin2 = 0.0;
    pa_searchLJVdwConsts(p.get(), f.atom(0), 0, f.atom(1), 0, scale, sigma, eps, rmin, rmin2);
    // Without records both atoms get radius 185.5, hence 371.0. The factor is 2 to the power -1/6,
    // which turns the distance of the Lennard-Jones minimum into that of zero energy: rmin is
    // 371.0 x 0.8 = 296.8 and sigma about 264.4. The scale acts on distances only, so eps stays
    // 376.6.
    EXPECT_DOUBLE_EQ(sigma, 371.0 * 0.890898718 * scale);
    EXPECT_DOUBLE_EQ(eps, 376.6);
    EXPECT_DOUBLE_EQ(rmin, 371.0 * scale);
    EXPECT_DOUBLE_EQ(rmin2, rmin * rmin);

    double r = 0.0, e = 0.0, A = 0.0, B = 0.0;
    EXPECT_EQ(pa_searchHBondParams(p.get(), f.atom(1), 0, f.atom(0), 0, r, e), 0);
    EXPECT_EQ(r, 300.0);
    EXPECT_EQ(e, 12552.0);
    pa_searchHBondConsts(p.get(), f.atom(1), 0, f.atom(0), 0, A, B);
    EXPECT_DOUBLE_EQ(A, 12552.0 * std::pow(300.0, 12));
    EXPECT_DOUBLE_EQ(B, 12552.0 * std::pow(300.0, 10));
    // These defaults are not reported.
    EXPECT_EQ(messages.size(), 0);
}

TEST_F(PaDefaults, TypeOnlySearchesWithoutRecords)
{
    // The odd starting values -7 and 9 show which outputs a search without records writes. The
    // bond, angle and torsion searches set n to 0, and the torsion search also sets phase to 0.
    pa_Atom t = pt::makeType(14, 6, 5, 1, 0, 0, 0);
    double ref = -7.0, phase = -7.0;
    int n = 9;
    ku_VecT<double> c;
    EXPECT_EQ(pa_searchBondParams(&t, &t, pa_BondSingle, ref, n, c), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(ref, -7.0);
    n = 9;
    EXPECT_EQ(pa_searchAngleParams(&t, &t, &t, ref, n, c), 0);
    EXPECT_EQ(n, 0);
    n = 9;
    EXPECT_EQ(pa_searchDihedParams(&t, &t, &t, &t, pa_BondSingle, n, c, phase), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(phase, 0.0);
    n = 9;
    EXPECT_EQ(pa_searchOoplParams(&t, &t, &t, &t, ref, n, c), 0);
    EXPECT_EQ(pa_searchLinBendParams(&t, &t, &t, ref, n, c), 0);
    // Neither the out-of-plane nor the linear-bend search writes n when there is no record, so a
    // caller has to preset it before relying on it.
    EXPECT_EQ(n, 9);
    EXPECT_EQ(ref, -7.0);
    EXPECT_EQ(c.size(), 0);
}

TEST_F(PaDefaults, PurgeTwiceThenTheFileIsReadAgain)
{
    useFile("NAME First\n");
    EXPECT_EQ(pa_getForceFieldName().std(), "First");
    useFile("NAME Second\n");
    EXPECT_EQ(pa_getForceFieldName().std(), "First");  // the header is kept
    pa_purgePAHeader();
    pa_purgePAHeader();
    // This call only looks at the header in place and never builds one; the name getter on the
    // next line does build it, from the second file.
    EXPECT_EQ(pai_processHeader(), nullptr);
    EXPECT_EQ(pa_getForceFieldName().std(), "Second");
}

TEST_F(PaDefaults, AFailedReadLeavesNoHeaderAndTheNextSearchTriesAgain)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    Context p(f.get());
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    // The valid NAME line comes first, yet nothing of the partly read file may survive the
    // failure. The error surfaces from the search because that is what triggers the read.
    useFile("NAME Broken\nHBOND_TYPE 1\n");
    EXPECT_THROW(pa_searchBondParams(p.get(), f.atom(0), 0, f.atom(1), 0, ref, n, c), PROTECTEXCEPTION);
    EXPECT_EQ(pai_processHeader(), nullptr);
    {
        zt::ScopedSetting missing("forceField.filename", path() + ".missing");
        EXPECT_THROW(pa_fPAHeader(), PROTECTEXCEPTION);
        EXPECT_EQ(pai_processHeader(), nullptr);
    }
    // No purge is needed before this file is read, because neither failed attempt left a header
    // behind.
    useFile("NAME Mended\n");
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), 0, f.atom(1), 0, ref, n, c), 0);
    EXPECT_EQ(ref, 154.0);
    EXPECT_EQ(pa_getForceFieldName().std(), "Mended");
}

// Runs without the fixture, so no parameter file is written for it. The searches above expect the
// same numbers, so a changed default has to be changed in both places.
TEST(PaDefaultGetters, Values)
{
    EXPECT_EQ(pa_gDefaultSingleBondLength(), 154.0);
    EXPECT_EQ(pa_gDefaultSingleBondFConst(), 146.44);
    EXPECT_EQ(pa_gDefaultDoubleBondLength(), 134.0);
    EXPECT_EQ(pa_gDefaultDoubleBondFConst(), 292.88);
    EXPECT_EQ(pa_gDefaultTripleBondLength(), 120.4);
    EXPECT_EQ(pa_gDefaultTripleBondFConst(), 439.32);
    EXPECT_EQ(pa_gDefaultOoplFConst(), 543920.0);
    EXPECT_EQ(pa_gDefaultLinBendFConst(), 83680.0);
    double r = 0.0, e = 0.0;
    pa_gDefaultHBondParams(r, e);
    EXPECT_EQ(r, 300.0);
    EXPECT_EQ(e, 12552.0);
}

}  // namespace
