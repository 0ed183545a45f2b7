// Parameter search with records: exact keys, the weighted best match and its tie
// rules, and the special rules of bonds, angles and torsions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "messages.h"
#include "searchTestSupport.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"

namespace {

using pt::Context;
using pt::makeType;
using pt::typeLine;
using pt::Type;

class PaSearch : public pt::ParamFileTest {};

// Types of the type-only tests: an sp3 carbon, the same in a 5-ring, a chlorine and
// a wild type.
const char* const kTypes =
    "ATOMTYPES\n"
    "0 W    0  0 0 0 0 0 0\n"
    "1 C   14  6 5 1 0 0 0\n"
    "2 C5  14  6 5 1 0 5 0\n"
    "3 Cl  17 17 2 1 0 0 0\n"
    "END\n";

double bondRef(pa_Atom* a, pa_Atom* b, short* answer = nullptr)
{
    double ref = -1.0;
    int n = 0;
    ku_VecT<double> c;
    const short found = pa_searchBondParams(a, b, pa_BondSingle, ref, n, c);
    if (answer) *answer = found;
    return ref;
}

TEST_F(PaSearch, TheReversedOrientationWinsOnlyWithALowerScore)
{
    // Query (Cl, C) in canonical order: (W, C) scores 1 as given, (C, W) scores 1 only
    // reversed, so (W, C) is taken whichever comes first in the file.
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    pa_Atom cl = makeType(17, 17, 2, 1, 0, 0, 0);
    const char* orders[2] = {"BONDS\n1 0 1 101.0 2 0 1000\n0 1 1 102.0 2 0 1000\nEND\n",
                             "BONDS\n0 1 1 102.0 2 0 1000\n1 0 1 101.0 2 0 1000\nEND\n"};
    for (const char* bonds : orders) {
        pa_purgePAHeader();
        useFile(std::string(kTypes) + bonds);
        short answer = -1;
        EXPECT_EQ(bondRef(&cl, &c, &answer), 102.0) << bonds;
        EXPECT_EQ(answer, 0);
        EXPECT_EQ(bondRef(&c, &cl), 102.0) << bonds;
    }
}

TEST_F(PaSearch, CentralPositionsWeighTwice)
{
    // Against a query of plain carbons X, the first record of each kind differs at the
    // doubly weighted position in conjugation (7 x 2 = 14), the second at a singly
    // weighted one by two collapsed hydrogens (6 x 2 = 12): the second is nearer.
    // With equal position weights the first (7) would be.
    useFile("ATOMTYPES\n"
            "0 X  14 6 5 1 0 0 0\n"
            "1 XC 14 6 5 2 0 0 0\n"
            "2 XH 14 6 5 1 2 0 0\n"
            "END\n"
            "ANGLES\n0 1 0 1.1 2 0 1\n2 0 0 1.2 2 0 1\nEND\n"
            "DIHEDS\n0 1 0 0 1 2.1 1 1\n2 0 0 0 1 2.2 1 1\nEND\n"
            "OOPLS\n1 0 0 0 3.1 2 0 1\n0 2 0 0 3.2 2 0 1\nEND\n"
            "LINBENDS\n0 1 0 4.1 2 0 1\n2 0 0 4.2 2 0 1\nEND\n");
    pa_Atom x = makeType(14, 6, 5, 1, 0, 0, 0);
    double ref = 0.0, phase = 0.0;
    int n = 0;
    ku_VecT<double> c;
    EXPECT_EQ(pa_searchAngleParams(&x, &x, &x, ref, n, c), 0);
    EXPECT_EQ(ref, 1.2);
    EXPECT_EQ(pa_searchDihedParams(&x, &x, &x, &x, pa_BondSingle, n, c, phase), 0);
    EXPECT_EQ(phase, 2.2);
    EXPECT_EQ(pa_searchOoplParams(&x, &x, &x, &x, ref, n, c), 0);
    EXPECT_EQ(ref, 3.2);
    EXPECT_EQ(pa_searchLinBendParams(&x, &x, &x, ref, n, c), 0);
    EXPECT_EQ(ref, 4.2);
}

TEST_F(PaSearch, EqualScoresGoToFewerWildTypesThenToTheEarlierRecord)
{
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    // (W, W) and (C5, C) both score 2 against (C, C): 1 per wild type, and 2 x 1 for
    // a 5-ring against no ring.
    const char* wildFirst = "BONDS\n0 0 1 201.0 2 0 1000\n2 1 1 202.0 2 0 1000\nEND\n";
    const char* wildLast = "BONDS\n2 1 1 202.0 2 0 1000\n0 0 1 201.0 2 0 1000\nEND\n";
    for (const char* bonds : {wildFirst, wildLast}) {
        pa_purgePAHeader();
        useFile(std::string(kTypes) + bonds);
        EXPECT_EQ(bondRef(&c, &c), 202.0) << bonds;
    }
    // Same score and no wild type on either: the earlier record.
    pa_purgePAHeader();
    useFile(std::string(kTypes) + "BONDS\n2 1 1 301.0 2 0 1000\n1 2 1 302.0 2 0 1000\nEND\n");
    EXPECT_EQ(bondRef(&c, &c), 301.0);
}

TEST_F(PaSearch, ExactKeysInEitherOrderAndTheMatchMessages)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::FragPtr f = zt::makeFrag("C Cl C", "0-1 0-2");
    Context p(f.get());
    Type tc(p.get(), f.atom(0)), tcl(p.get(), f.atom(1)), tc2(p.get(), f.atom(2));
    useFile("ATOMTYPES\n" + typeLine(0, "Cx", tc.get()) + typeLine(1, "Clx", tcl.get()) +
            "END\nBONDS\n0 1 1 177.0 3 0 1500 10\nEND\n");
    pa_fPAHeader();
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    zt::MessageRecorder messages;
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(1), tcl.get(), p.get(), f.atom(0), tc.get(), ref, n, c), 1);
    EXPECT_EQ(ref, 177.0);
    ASSERT_EQ(n, 3);
    EXPECT_EQ(c.get(1), 1500.0);
    EXPECT_DOUBLE_EQ(c.get(2), 10.0 * std::sqrt(10.0 * 0.5 / 418400.0));
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), tc.get(), p.get(), f.atom(1), tcl.get(), ref, n, c), 1);
    EXPECT_EQ(messages.size(), 0);

    // C-C has no record of its own: the C-Cl record is the best match.
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), tc.get(), p.get(), f.atom(2), tc2.get(), ref, n, c), 0);
    EXPECT_EQ(ref, 177.0);
    EXPECT_EQ(messages.identifiers(), (std::vector<std::string>{"PABondMatch", "PAVerboseMatch"}));
    EXPECT_EQ(messages.values("PABondMatch"), (std::vector<std::string>{"C", "1", "C", "3"}));
    EXPECT_EQ(messages.values("PAVerboseMatch"), std::vector<std::string>{"Parameter matched = Cx Clx"});
}

TEST_F(PaSearch, ABondOfAnotherOrderFallsBackToTheDefaults)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    Context p(f.get());
    Type t(p.get(), f.atom(0));
    useFile("ATOMTYPES\n" + typeLine(0, "C", t.get()) + "END\nBONDS\n0 0 2 133.0 2 0 5000\nEND\n");
    pa_fPAHeader();
    zt::MessageRecorder messages;
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), 0, f.atom(1), 0, ref, n, c), 0);
    EXPECT_EQ(ref, 154.0);
    EXPECT_EQ(c.get(1), 146.44);
    EXPECT_EQ(messages.identifiers(), (std::vector<std::string>{"PABondMatch", "PADefaultUsed"}));
}

TEST_F(PaSearch, DefaultBondLengthFromVanDerWaalsContributions)
{
    // HC#N: the two types have van der Waals records with length contributions 60 and
    // 70, and there is no bond record.
    zt::FragPtr f = zt::makeFrag("C N H", "0-1:300 0-2");
    Context p(f.get());
    Type tc(p.get(), f.atom(0)), tn(p.get(), f.atom(1));
    useFile("ATOMTYPES\n" + typeLine(0, "C1", tc.get()) + typeLine(1, "N1", tn.get()) +
            "END\nVDWS\n0 190.0 -400.0 0 60.0\n1 180.0 -300.0 0 70.0\nEND\n");
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), tc.get(), p.get(), f.atom(1), tn.get(), ref, n, c), 0);
    EXPECT_EQ(ref, 130.0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(c.get(1), 439.32);
    // C-H: the hydrogen has no van der Waals record of its own, so the table length.
    EXPECT_EQ(pa_searchBondParams(p.get(), f.atom(0), 0, f.atom(2), 0, ref, n, c), 0);
    EXPECT_EQ(ref, 154.0);
}

TEST_F(PaSearch, AnAmbiguousNitrogenCentreGetsAStraightAngle)
{
    zt::FragPtr f = zt::makeFrag("N H H H", "0-1 0-2 0-3");
    Context p(f.get());
    Type th(p.get(), f.atom(1)), tn(p.get(), f.atom(0)), tn9(p.get(), f.atom(0));
    pa_reParameterizeAtomHybridization(tn9.get(), 9);
    pa_reParameterizeAtomConjugation(tn9.get(), 1);
    pa_setAtomDiscStr(tn9.get());
    useFile("ATOMTYPES\n" + typeLine(0, "H", th.get()) + typeLine(1, "N", tn.get()) + typeLine(2, "N9", tn9.get()) +
            "END\nANGLES\n0 1 0 1.85 2 0 300000\n0 2 0 1.90 2 0 310000\nEND\n");
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    db_Atom* a[4] = {f.atom(0), f.atom(1), f.atom(2), f.atom(3)};
    EXPECT_EQ(pa_searchAngleParams(p.get(), a[1], th.get(), p.get(), a[0], tn.get(), p.get(), a[2], th.get(), ref, n, c),
              1);
    EXPECT_EQ(ref, 1.85);
    EXPECT_EQ(pa_searchAngleParams(p.get(), a[1], th.get(), p.get(), a[0], tn9.get(), p.get(), a[2], th.get(), ref, n,
                                   c),
              1);
    EXPECT_EQ(ref, ku_pi_g);
    EXPECT_EQ(c.get(1), 310000.0);
    // The type-only search applies no such rule.
    EXPECT_EQ(pa_searchAngleParams(th.get(), tn9.get(), th.get(), ref, n, c), 1);
    EXPECT_EQ(ref, 1.90);
}

TEST_F(PaSearch, AnAngleEndInASmallRingOfItsOwnIsMatchedWithoutItsRing)
{
    // Cyclopropylcyclopentane: cyclopentane 0..4, cyclopropane 5..7, bond 0-5. The
    // angle 5-0-1 has ends in a 3-ring and a 5-ring; end 5 is outside the ring of 0
    // and 1, so it is matched as a type without ring.
    zt::FragPtr f = pt::ringFrag("C C C C C C C C", "0-1 1-2 2-3 3-4 4-0 5-6 6-7 7-5 0-5");
    Context p(f.get());
    Type t5(p.get(), f.atom(5)), t0(p.get(), f.atom(0)), t1(p.get(), f.atom(1));
    ASSERT_EQ(t5->props[pa_smallestRingIdx_g], 3);
    ASSERT_EQ(t1->props[pa_smallestRingIdx_g], 5);
    pa_Atom noRing = *t5.get();
    noRing.props[pa_smallestRingIdx_g] = 0;
    noRing.props[pa_nextSmallestRingIdx_g] = 0;
    useFile("ATOMTYPES\n" + typeLine(0, "Cx", &noRing) + typeLine(1, "C5a", t0.get()) + typeLine(2, "C5b", t1.get()) +
            "END\nANGLES\n0 1 2 1.99 2 0 300000\nEND\n");
    const pa_Atom before = *t5.get();
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    EXPECT_EQ(pa_searchAngleParams(p.get(), f.atom(5), t5.get(), p.get(), f.atom(0), t0.get(), p.get(), f.atom(1),
                                   t1.get(), ref, n, c),
              1);
    EXPECT_EQ(ref, 1.99);
    // The other way round the first end lies in the centre's ring: the third is changed.
    EXPECT_EQ(pa_searchAngleParams(p.get(), f.atom(1), t1.get(), p.get(), f.atom(0), t0.get(), p.get(), f.atom(5),
                                   t5.get(), ref, n, c),
              1);
    for (int i = 0; i < pa_nAtomProperties; ++i) EXPECT_EQ(t5->props[i], before.props[i]);
    EXPECT_EQ(t5->disc, before.disc);
}

TEST_F(PaSearch, TorsionPhaseAndTheIgnorePhaseSetting)
{
    zt::FragPtr f = zt::alkane(2, true);
    Context p(f.get());
    Type th(p.get(), f.atom(2)), tc(p.get(), f.atom(0));
    useFile("ATOMTYPES\n" + typeLine(0, "H", th.get()) + typeLine(1, "C", tc.get()) +
            "END\nDIHEDS\n0 1 1 0 1 3.14 4 0 0 0 600\nEND\n");
    db_Atom* h1 = f.atom(2);
    db_Atom* c0 = f.atom(0);
    db_Atom* c1 = f.atom(1);
    db_Atom* h2 = f.atom(5);
    for (bool ignore : {false, true}) {
        zt::ScopedSetting phaseSetting("forceField.ignorePhase", ignore);
        int n = 0;
        double phase = -1.0;
        ku_VecT<double> c;
        EXPECT_EQ(pa_searchDihedParams(p.get(), h1, 0, c0, 0, c1, 0, h2, 0, n, c, phase), 1);
        EXPECT_EQ(phase, ignore ? 0.0 : 3.14);
        ASSERT_EQ(n, 4);
        EXPECT_EQ(c.get(3), 600.0);
    }
}

TEST_F(PaSearch, TheIntegerWeightsAreASnapshotOfTheHeader)
{
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    pa_Atom cl = makeType(17, 17, 2, 1, 0, 0, 0);
    // Against a (C, C) query the wild pair scores 2 and (C, Cl) 10 x 3 + 9 x 11 + 8 x 3.
    // A file that weighs neither group, atomic number nor hybridization scores (C, Cl)
    // 0; setting those weights in memory changes nothing until the header is built
    // again.
    useFile(std::string(kTypes) + "BONDS\n1 3 1 401.0 2 0 1000\n0 0 1 402.0 2 0 1000\nEND\n");
    EXPECT_EQ(bondRef(&c, &c), 402.0);
    pa_rWeightEffectiveGroup(0.0);
    pa_rWeightAtomicNumber(0.0);
    pa_rWeightHybridization(0.0);
    EXPECT_EQ(bondRef(&c, &c), 402.0);
    pa_purgePAHeader();
    useFile(std::string(kTypes) +
            "DISCRIMINATOR ATOMIC_NUMBER 0\nDISCRIMINATOR HYBRIDIZATION 0\nDISCRIMINATOR EFFECTIVE_GROUP 0\n"
            "BONDS\n1 3 1 401.0 2 0 1000\n0 0 1 402.0 2 0 1000\nEND\n");
    EXPECT_EQ(bondRef(&c, &c), 401.0);
}

TEST_F(PaSearch, TheWildValueDecidesWhichTypesAreWild)
{
    // Against (Cl, Cl): the wild pair scores 2, (C, C) 2 x 153. With 14 as the wild
    // value the carbons are wild (2) and the group-0 types are compared: 17 groups
    // apart is 1 step on the circle, but 17 in atomic number alone costs 9 x 17.
    pa_Atom cl = makeType(17, 17, 2, 1, 0, 0, 0);
    useFile(std::string(kTypes) + "BONDS\n0 0 1 501.0 2 0 1000\n1 1 1 502.0 2 0 1000\nEND\n");
    EXPECT_EQ(bondRef(&cl, &cl), 501.0);
    const int saved = pa_WILD_DISC;
    pa_WILD_DISC = 14;
    const double ref = bondRef(&cl, &cl);
    pa_WILD_DISC = saved;
    EXPECT_EQ(ref, 502.0);
}

// The best match follows every change of the header's records: a record put in the
// place of another through the detach and attach operations is the one found, never
// the record that left.
TEST_F(PaSearch, TheBestMatchFollowsARecordReplacedInTheHeader)
{
    useFile(std::string(kTypes) + "BONDS\n1 3 1 401.0 2 0 1000\nEND\n");
    pa_Atom c = makeType(14, 6, 5, 1, 0, 0, 0);
    pa_Atom cl2 = makeType(17, 17, 2, 1, 1, 0, 0);  // one collapsed hydrogen: no exact key
    EXPECT_EQ(bondRef(&c, &cl2), 401.0);

    pa_Header* h = pa_fPAHeader();
    pa_IntCrd* old = pa_gb1HeaderBondIntCrd(h)[0];
    pa_IntCrd* replacement = pa_cIntCrd();
    replacement->kind = pa_IntCrdBond;
    replacement->refValue = 402.0;
    pa_aiIntCrdAtom(replacement, 0, pa_iIntCrdAtom(old, 0));
    pa_aiIntCrdAtom(replacement, 1, pa_iIntCrdAtom(old, 1));
    pa_cIntCrdParamData(replacement, 2);
    replacement->paramData[0] = 0.0;
    replacement->paramData[1] = 1000.0;
    pa_makeBondIntCrdKey(replacement, pa_iIntCrdAtom(old, 0), pa_iIntCrdAtom(old, 1), pa_BondSingle);
    pa_diHeaderBondIntCrd(h, 0, old);
    pa_aiHeaderBondIntCrd(h, 0, replacement);
    EXPECT_EQ(bondRef(&c, &cl2), 402.0);

    // Put the tree's record back and dispose of the replacement.
    pa_diHeaderBondIntCrd(h, 0, replacement);
    pa_aiHeaderBondIntCrd(h, 0, old);
    EXPECT_EQ(bondRef(&c, &cl2), 401.0);
    pa_diIntCrdAtom(replacement, 1, pa_iIntCrdAtom(replacement, 1));
    pa_diIntCrdAtom(replacement, 0, pa_iIntCrdAtom(replacement, 0));
    pa_kIntCrdParamData(replacement);
    pa_kIntCrd(replacement);
}

TEST_F(PaSearch, AtomsOfAnotherFragmentAreRefused)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    zt::FragPtr g = zt::makeFrag("C C", "0-1");
    Context p(f.get());
    useFile("! empty\n");
    double ref = 0.0;
    int n = 0;
    ku_VecT<double> c;
    try {
        pa_searchBondParams(p.get(), f.atom(0), 0, g.atom(1), 0, ref, n, c);
        FAIL() << "an atom of another fragment was accepted";
    } catch (PROTECTEXCEPTION& e) {
        EXPECT_EQ(e.text(), "pa: dbFrag mismatch!");
    }
}

}  // namespace
