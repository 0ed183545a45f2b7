// Van der Waals, Lennard-Jones and hydrogen-bond parameters with records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "messages.h"
#include "searchTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

using pt::Context;
using pt::makeType;
using pt::typeLine;
using pt::Type;

// Checks how van der Waals and hydrogen-bond searches choose a record and how pair constants are
// derived from it. Each test writes a small file whose VDWS or HBONDS lines refer to ATOMTYPES
// entries by index, then searches with a type built by hand or taken from a molecule atom. An
// exact key returns 1; otherwise the record with the lowest weighted penalty is used and 0 is
// returned. Tests that count messages switch reporting on, build the header and only then start
// the recorder, so that the reader's own messages stay out of the list.
class PaNonBonded : public pt::ParamFileTest {};

// Searches by type alone, with neither context nor atom. The optional answer tells an exact hit
// (1) from a nearest match (0).
double vdwRadius(pa_Atom* t, short* answer = nullptr)
{
    double r = 0.0, e = 0.0;
    const short found = pa_searchVdwParams(nullptr, nullptr, t, r, e);
    if (answer) *answer = found;
    return r;
}

TEST_F(PaNonBonded, GroupsLieOnACircle)
{
    // A group-1 query against types of groups 18 and 3 that agree on everything else:
    // 18 is one step away on the circle (10), 3 two steps (20).
    useFile("ATOMTYPES\n" + typeLine(0, "G18", 18, 6, 5, 1, 0, 0, 0) + typeLine(1, "G3", 3, 6, 5, 1, 0, 0, 0) +
            "END\nVDWS\n1 103.0 -100.0 0 0\n0 118.0 -100.0 0 0\nEND\n");
    // The G3 record stands first in VDWS, so it would win a tie. By plain difference it would also
    // be nearer, 2 against 17; only counting round the circle makes 118.0 the answer.
    pa_Atom q = makeType(1, 6, 5, 1, 0, 0, 0);
    short answer = -1;
    EXPECT_EQ(vdwRadius(&q, &answer), 118.0);
    EXPECT_EQ(answer, 0);
}

TEST_F(PaNonBonded, RingClassPenalties)
{
    useFile("ATOMTYPES\n" + typeLine(0, "R3", 14, 6, 5, 1, 0, 3, 0) + typeLine(1, "R5", 14, 6, 5, 1, 0, 5, 0) +
            typeLine(2, "R6", 14, 6, 5, 1, 0, 6, 0) +
            "END\nVDWS\n0 103.0 -100.0 0 0\n1 105.0 -100.0 0 0\n2 106.0 -100.0 0 0\nEND\n");
    struct Case {
        int ring;
        double radius;
        short answer;
    };
    // Penalties x the ring weight 2. Ring 7 is keyed as 6: an exact hit. Ring 0 costs
    // 12 against 3, 2 against 5 and 2 against 6: the earlier of the two. Ring 4 costs
    // 6 against 3, 4 against 5 and 4 against 6.
    const Case cases[] = {{7, 106.0, 1}, {0, 105.0, 0}, {3, 103.0, 1}, {4, 105.0, 0}};
    // The costs listed above already include the weight: 12 is 6 x 2 and 2 is 1 x 2. Rings 0 and 4
    // both tie between the second and third records, so their 105.0 depends on the order of the
    // VDWS lines.
    for (const Case& c : cases) {
        pa_Atom q = makeType(14, 6, 5, 1, 0, c.ring, 0);
        short answer = -1;
        EXPECT_EQ(vdwRadius(&q, &answer), c.radius) << "ring " << c.ring;
        EXPECT_EQ(answer, c.answer) << "ring " << c.ring;
    }
}

TEST_F(PaNonBonded, TheRadiusFollowsTheQueryHydrogens)
{
    useFile("ATOMTYPES\n" + typeLine(0, "C", 14, 6, 5, 1, 0, 0, 0) + "END\nVDWS\n0 190.0 -400.0 0 0\nEND\n");
    // The stored radius grows by a step taken from the query's hydrogen count, not by a fixed
    // amount per hydrogen: 0.33333, 1.8 and 2.7 times k for one, two and three.
    const double k = du_getElem(1)->clashRadius() * 0.890898718;
    struct Case {
        int nH;
        double radius;
    };
    // Counts are clamped to 0 .. 3; -1 is also keyed like 0, so it is an exact hit.
    const Case cases[] = {{0, 190.0}, {1, 190.0 + 0.33333 * k}, {2, 190.0 + 1.8 * k}, {5, 190.0 + 2.7 * k}, {-1, 190.0}};
    for (const Case& c : cases) {
        pa_Atom q = makeType(14, 6, 5, 1, c.nH, 0, 0);
        EXPECT_DOUBLE_EQ(vdwRadius(&q), c.radius) << "hydrogens " << c.nH;
    }
    // The mean of the two hydrogen steps is added to the given distance before scaling. The count
    // 7 is clamped to 3, so this is (2.25 k + 10) x 2 = 4.5 k + 20; on the next line -3 is clamped
    // to 0 and only 5.0 remains.
    EXPECT_DOUBLE_EQ(pa_computeScaledVdwCrossSection(2.0, 2, 7, 10.0), ((1.8 * k + 2.7 * k) * 0.5 + 10.0) * 2.0);
    EXPECT_DOUBLE_EQ(pa_computeScaledVdwCrossSection(1.0, -3, 0, 5.0), 5.0);
}

TEST_F(PaNonBonded, LennardJonesConstantsOfAPair)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::FragPtr f = zt::makeFrag("C O", "0-1:200");
    Context p(f.get());
    // The types come first because the file text is written from their properties, which is what
    // makes the records exact hits.
    Type tc(p.get(), f.atom(0)), to(p.get(), f.atom(1));
    // Depths written positive: the pair depth is still the positive mean.
    useFile("ATOMTYPES\n" + typeLine(0, "C", tc.get()) + typeLine(1, "O", to.get()) +
            "END\nVDWS\n0 190.0 400.0 0 0\n1 170.0 100.0 0 0\nEND\n");
    pa_fPAHeader();
    zt::MessageRecorder messages;
    double s1, e1, r1, q1, s2, e2, r2, q2;
    pa_searchLJVdwConsts(p.get(), f.atom(0), tc.get(), p.get(), f.atom(1), to.get(), 0.5, s1, e1, r1, q1);
    pa_searchLJVdwConsts(p.get(), f.atom(1), to.get(), p.get(), f.atom(0), tc.get(), 0.5, s2, e2, r2, q2);
    EXPECT_DOUBLE_EQ(s1, 360.0 * 0.890898718 * 0.5);
    // The mean of the depths is geometric: the root of 400 x 100 is 200, where an arithmetic mean
    // would give 250. The radii are simply added, 190 + 170 = 360, and then scaled by 0.5.
    EXPECT_DOUBLE_EQ(e1, 200.0);
    EXPECT_DOUBLE_EQ(r1, 180.0);
    EXPECT_DOUBLE_EQ(q1, 180.0 * 180.0);
    EXPECT_EQ(s1, s2);
    EXPECT_EQ(e1, e2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(messages.size(), 0);  // exact hits

    // Offsets shift each radius and must leave it positive.
    pa_searchLJVdwConsts(p.get(), f.atom(0), tc.get(), 10.0, p.get(), f.atom(1), to.get(), -20.0, 1.0, s1, e1, r1, q1);
    // Each offset goes to its own atom: (190 + 10) + (170 - 20) = 350. In the next call 190 - 190
    // leaves exactly 0, which is refused too.
    EXPECT_DOUBLE_EQ(r1, 350.0);
    EXPECT_THROW(pa_searchLJVdwConsts(p.get(), f.atom(0), tc.get(), -190.0, p.get(), f.atom(1), to.get(), 0.0, 1.0,
                                      s1, e1, r1, q1),
                 PROTECTEXCEPTION);

    // A van der Waals pair record is used only without offsets.
    pa_Header* h = pa_fPAHeader();
    pa_IntCrd* pair = pa_cIntCrd();
    pair->kind = pa_IntCrdVdwPair;
    pair->refValue = 11.0;
    pa_cIntCrdParamData(pair, 3);
    pair->paramData[0] = 22.0;
    pair->paramData[1] = 33.0;
    pair->paramData[2] = 44.0;
    // The key is made in the order O, C while the search below asks for C, O, so the hit also
    // shows that order does not matter. The key has to be set before the record enters the tree.
    pa_makeVdwPairIntCrdKey(pair, to.get(), tc.get());
    ASSERT_EQ(h->paramTree->ku_aPTreeRecord(pair), 1);
    // A pair record is handed back as stored: refValue becomes sigma, and the three data values
    // become eps, rmin and rmin2. The scale 0.5 leaves them untouched.
    pa_searchLJVdwConsts(p.get(), f.atom(0), tc.get(), p.get(), f.atom(1), to.get(), 0.5, s1, e1, r1, q1);
    EXPECT_EQ(s1, 11.0);
    EXPECT_EQ(e1, 22.0);
    EXPECT_EQ(r1, 33.0);
    EXPECT_EQ(q1, 44.0);
    // One offset different from zero is enough to bypass the pair record; the single radii are
    // combined again, 190 + 1 + 170 = 361.
    pa_searchLJVdwConsts(p.get(), f.atom(0), tc.get(), 1.0, p.get(), f.atom(1), to.get(), 0.0, 1.0, s1, e1, r1, q1);
    EXPECT_DOUBLE_EQ(r1, 361.0);
}

TEST_F(PaNonBonded, VanDerWaalsMatchMessages)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    Context p(f.get());
    Type tc(p.get(), f.atom(0));
    useFile("ATOMTYPES\n" + typeLine(0, "Cv", tc.get()) + "END\nVDWS\n0 190.0 -400.0 0 0\nEND\n");
    pa_fPAHeader();
    zt::MessageRecorder messages;
    double r = 0.0, e = 0.0;
    EXPECT_EQ(pa_searchVdwParams(p.get(), f.atom(1), 0, r, e), 0);
    // This search keeps the sign of the file, unlike the pair depth above, which is made positive.
    EXPECT_EQ(e, -400.0);
    pa_Atom q = makeType(16, 8, 5, 1, 0, 0, 0);
    EXPECT_EQ(pa_searchVdwParams(nullptr, nullptr, &q, r, e), 0);
    EXPECT_EQ(messages.identifiers(),
              (std::vector<std::string>{"PAVDWMatch", "PAVerboseMatch", "PAVDWMatch", "PAVerboseMatch"}));
    // Atoms are reported counting from 1, so atom(1) appears as 2. The type-only search has no
    // atom to name and sends just -1.
    EXPECT_EQ(messages.values("PAVDWMatch", 0), (std::vector<std::string>{"O", "2"}));
    EXPECT_EQ(messages.values("PAVDWMatch", 1), std::vector<std::string>{"-1"});
    EXPECT_EQ(messages.values("PAVerboseMatch"), std::vector<std::string>{"Parameter matched = Cv"});
}

TEST_F(PaNonBonded, HydrogenBonds)
{
    zt::ScopedSetting report("forceField.paramReport", 1);
    zt::FragPtr f = zt::makeFrag("O H N", "0-1");
    Context p(f.get());
    Type to(p.get(), f.atom(0)), th(p.get(), f.atom(1));
    useFile("ATOMTYPES\n" + typeLine(0, "O", to.get()) + typeLine(1, "H", th.get()) +
            "END\nHBONDS\n1 0 280.0 9000.0\nEND\n");
    pa_fPAHeader();
    zt::MessageRecorder messages;
    double r = 0.0, e = 0.0, A = 0.0, B = 0.0;
    // The record lists H before O, and null types are given; the exact hit shows that the types
    // are worked out from the atoms and that either order finds the record.
    EXPECT_EQ(pa_searchHBondParams(p.get(), f.atom(0), 0, f.atom(1), 0, r, e), 1);
    EXPECT_EQ(r, 280.0);
    EXPECT_EQ(e, 9000.0);
    EXPECT_EQ(pa_searchHBondParams(p.get(), f.atom(1), 0, f.atom(0), 0, r, e), 1);
    pa_searchHBondConsts(p.get(), f.atom(1), 0, f.atom(0), 0, A, B);
    EXPECT_DOUBLE_EQ(A, 9000.0 * std::pow(280.0, 12));
    EXPECT_DOUBLE_EQ(B, 9000.0 * std::pow(280.0, 10));
    EXPECT_EQ(messages.size(), 0);
    // N...H has no record: the O...H record is the nearest.
    EXPECT_EQ(pa_searchHBondParams(p.get(), f.atom(2), 0, f.atom(1), 0, r, e), 0);
    // Once the file holds a hydrogen-bond record, the nearest one is used instead of the built-in
    // default distance of 300.
    EXPECT_EQ(r, 280.0);
    EXPECT_EQ(messages.values("PAHBMatch"), (std::vector<std::string>{"N", "3", "H", "2"}));
}

TEST_F(PaNonBonded, HeaderSettings)
{
    useFile("NAME   Test field  \nVDW_TYPE 1\nVDW_CUTOFF 900.5\nELEC_DIELECTRIC 4.0\nHBOND_CUTOFF_DIST 350\n");
    // Blanks between the keyword and the name are dropped, but those after the name are kept.
    EXPECT_EQ(pa_getForceFieldName().std(), "Test field  ");
    EXPECT_EQ(pa_getVdwType(), pa_VdwBuckingham);
    EXPECT_EQ(pa_getVdwCutOff(), 900.5);
    // Settings that the file does not name keep their defaults; giving a cut-off of 900.5 does not
    // move the matching cut-on.
    EXPECT_EQ(pa_getVdwCutOn(), 200.0);
    EXPECT_EQ(pa_getElecType(), pa_ElecConstantDielectric);
    EXPECT_EQ(pa_getElecCutOff(), 1000.0);
    EXPECT_EQ(pa_getElecCutOn(), 200.0);
    EXPECT_EQ(pa_getElecDielectric(), 4.0);
    EXPECT_EQ(pa_getHBondType(), pa_HBond10_12);
    EXPECT_EQ(pa_getHBondCutOffDist(), 350.0);
    EXPECT_EQ(pa_getHBondCutOffAngle(), 2.62);
}

}  // namespace
