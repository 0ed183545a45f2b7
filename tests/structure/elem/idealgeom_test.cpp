// Point-group names, ideal bond lengths, force constants, ideal angles, torsion
// angles and periods, deviation limits and the exported constants.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dmIdealGeom.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

using zt::makeFrag;

const double kPi = 3.14159265358979323846;
// Angles in these tests are in radians. This one is about 1.9106, or 109.47 degrees, and is
// computed rather than typed so that it has full double precision for EXPECT_DOUBLE_EQ.
const double kTetra = std::acos(-1.0 / 3.0);

using zt::stopText;

// --- names ----------------------------------------------------------------------------------

TEST(IdealNames, Parsing)
{
    // The group is a plain int so that the table pins the numeric enumerator values; renumbering
    // the enum breaks these rows.
    struct Case {
        const char* text;
        int group;
    };
    // Lookup ignores case but must match the whole text: a leading or trailing blank or an extra
    // letter gives 0, as do the empty string and the unlisted "d7h". The linear groups are spelled
    // with the letter l ("clv", "Dlh"), while "c1" has the digit one.
    const Case cases[] = {{"td", 42},  {"TD", 42},  {"Td", 42}, {"tD", 42},   {"OH", 43},  {"Dlh", 45},
                          {"d8h", 31}, {"d7h", 0},  {"t", 40},  {"c1", 1},    {"ih", 46},  {"C2V", 16},
                          {"", 0},     {" td", 0},  {"td ", 0}, {"tdx", 0},   {"clv", 44}, {"d3h", 27}};
    for (const Case& c : cases) EXPECT_EQ(dm_strToSymmetryGroup(ku_str(c.text)), c.group) << '"' << c.text << '"';
}

TEST(IdealNames, NamesRoundTrip)
{
    // Covers the full range of valid groups, 1 to 46. If two groups shared a name, the lookup
    // could return just one of them and the other would fail the round trip.
    for (int g = 1; g <= 46; ++g) {
        ku_str name = dm_symmetryGroupToStr(static_cast<dm_SymmetryGroupType>(g));
        EXPECT_FALSE(name.empty()) << g;
        EXPECT_EQ(dm_strToSymmetryGroup(name), g) << name.c_str();  // names are distinct
    }
    EXPECT_EQ(dm_symmetryGroupToStr(dm_SymT).std(), "t");
    EXPECT_EQ(dm_symmetryGroupToStr(dm_SymDlh).std(), "dlh");
    EXPECT_EQ(dm_symmetryGroupToStr(dm_SymC2v).std(), "c2v");
    // Values just past the end, the none value and a negative value must give an empty name rather
    // than index outside the names. The empty name parses back to 0, as the parsing cases show.
    EXPECT_EQ(dm_symmetryGroupToStr(static_cast<dm_SymmetryGroupType>(47)).std(), "");
    EXPECT_EQ(dm_symmetryGroupToStr(dm_SymNone).std(), "");
    EXPECT_EQ(dm_symmetryGroupToStr(static_cast<dm_SymmetryGroupType>(-1)).std(), "");
}

// --- constants ------------------------------------------------------------------------------

TEST(IdealConstants, Values)
{
    struct Case {
        const char* name;
        double value, expected;
    };
    // The bond factors don't share one meaning. The single, double, triple, conjugated and
    // aromatic ones are lengths to subtract, while the ionic and long ones are multipliers, as the
    // length cases show: 154 - 20.047 = 133.953, but 154 x 1.25 = 192.5.
    const Case cases[] = {
        {"SingleBondFactor", dm_SingleBondFactor, 0.0},
        {"DoubleBondFactor", dm_DoubleBondFactor, 20.047},
        {"TripleBondFactor", dm_TripleBondFactor, 34.0843},
        {"ConjugatedBondFactor", dm_ConjugatedBondFactor, 11.1671},
        {"AromaticBondFactor", dm_AromaticBondFactor, 14.3828},
        {"IonicBondFactor", dm_IonicBondFactor, 1.25},
        {"LongBondFactor", dm_LongBondFactor, 5.0},
        {"AtomRadius_0", dm_AtomRadius_0, 90.0},
        {"niceAtomDiameter", dm_niceAtomDiameter, 371.0},
        {"TetrahedralAngle", dm_TetrahedralAngle, kTetra},
        {"AtomDihedAngleSingle", dm_AtomDihedAngleSingle, 0.0},
        {"AtomDihedAngleDouble", dm_AtomDihedAngleDouble, kPi},
        {"AtomDihedAngleTriple", dm_AtomDihedAngleTriple, 0.0},
        {"GreaterThanSingleBondOrder", dm_GreaterThanSingleBondOrder, 1.28},
        {"LonePairDelocalizedOrder", dm_LonePairDelocalizedOrder, 0.333},
        {"D2h", dm_D2hIdealBondAngle_g, kPi},
        {"D3h", dm_D3hIdealBondAngle_g, 2.0 * kPi / 3.0},
        {"D4h", dm_D4hIdealBondAngle_g, kPi / 2.0},
        {"D5h", dm_D5hIdealBondAngle_g, 2.0 * kPi / 5.0},
        {"D6h", dm_D6hIdealBondAngle_g, kPi / 3.0},
        {"D8h", dm_D8hIdealBondAngle_g, kPi / 4.0},
        {"Td", dm_TdIdealBondAngle_g, kTetra},
        {"Oh", dm_OhIdealBondAngle_g, kPi / 2.0},
        {"Clv", dm_ClvIdealBondAngle_g, kPi},
        {"Dlh", dm_DlhIdealBondAngle_g, kPi},
        {"SMALL_DISPLACEMENT", dm_SMALL_DISPLACEMENT_g, 0.1},
    };
    // EXPECT_DOUBLE_EQ allows a few units in the last place, so a fraction of pi may be rounded
    // differently on the two sides.
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(c.value, c.expected) << c.name;
    EXPECT_EQ(dm_AtomDihedPeriodSingle, 3);
    EXPECT_EQ(dm_AtomDihedPeriodDouble, 2);
    EXPECT_EQ(dm_AtomDihedPeriodTriple, 1);
    EXPECT_EQ(dm_gMaxBondDeviation(), 15.0);
    // The three angular limits are 15 degrees held in radians, about 0.2618; the bond limit is the
    // bare number 15.
    EXPECT_DOUBLE_EQ(dm_gMaxAngleDeviation(), 15.0 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(dm_gMaxOoplDeviation(), 15.0 * kPi / 180.0);
    EXPECT_DOUBLE_EQ(dm_gMaxLinBendDeviation(), 15.0 * kPi / 180.0);
}

// --- ideal bond lengths ---------------------------------------------------------------------------

TEST(IdealLength, ContractionAndLengthByCode)
{
    struct Case {
        int code;
        double contraction, ccLength;  // C-C, radius sum 154
    };
    // Codes 101, 150 and 201 all take the conjugated contraction 11.1671; the separate aromatic
    // factor 14.3828 isn't used for 150. Codes 10 and 0 return a multiplier, so 0 gives 154 x 5 =
    // 770. The unlisted code 250 contracts nothing and keeps the plain radius sum.
    const Case cases[] = {
        {100, 0.0, 154.0},     {200, 20.047, 133.953}, {101, 11.1671, 142.8329}, {150, 11.1671, 142.8329},
        {201, 11.1671, 142.8329}, {300, 34.0843, 119.9157}, {301, 34.0843, 119.9157},  // 301 is triple too
        {10, 1.25, 192.5},     {0, 5.0, 770.0},        {250, 0.0, 154.0},
    };
    db_Elem* c = du_getElem(6);
    zt::FragPtr f = makeFrag("C C", "0-1");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.code);
        EXPECT_DOUBLE_EQ(dm_getBondContraction(static_cast<short>(k.code)), k.contraction);
        EXPECT_NEAR(dm_getIdealBondLength(c, c, static_cast<short>(k.code)), k.ccLength, 1e-9);
        // Recoding the same bond on each pass checks that the bond and atom-pair overloads read
        // its current code and agree with the element overload.
        f.bond(0)->setCode(k.code);
        EXPECT_NEAR(dm_getIdealBondLength(f.bond(0)), k.ccLength, 1e-9);
        // The atoms are passed in reverse of the bond's order, so the lookup must not depend on
        // direction.
        EXPECT_NEAR(dm_getIdealBondLength(f.atom(1), f.atom(0)), k.ccLength, 1e-9);
    }
}

TEST(IdealLength, StandardLengths)
{
    struct Case {
        int z1, z2, code;
        double length;
    };
    // Reference lengths are rounded, hence the 0.1 tolerance: the double bond comes out as 133.953
    // against 134.0.
    const Case cases[] = {{6, 6, 100, 154.0}, {6, 6, 200, 134.0}, {6, 1, 100, 109.0},
                          {6, 7, 100, 147.0}, {6, 8, 100, 143.0}};
    for (const Case& c : cases)
        EXPECT_NEAR(dm_getIdealBondLength(du_getElem(c.z1), du_getElem(c.z2), static_cast<short>(c.code)), c.length,
                    0.1)
            << c.z1 << "-" << c.z2 << ":" << c.code;
}

TEST(IdealLength, Errors)
{
    // Atoms 0 and 2 share a neighbour but have no bond between them, which must stop the call
    // rather than yield a length.
    zt::FragPtr f = makeFrag("C C C", "0-1 1-2");
    EXPECT_EQ(stopText([&] { dm_getIdealBondLength(f.atom(0), f.atom(2)); }), "dm: atoms not bonded");
    // For a null element only the fact of a stop is checked, not its wording.
    EXPECT_NE(stopText([] { dm_getIdealBondLength(nullptr, du_getElem(6), 100); }), "");
}

// --- force constants --------------------------------------------------------------------------------

TEST(IdealConst, BondConstant)
{
    // Atom 0 has a double bond to the oxygen and a single bond to atom 2, so atoms 1 and 2 are an
    // unbonded pair.
    zt::FragPtr f = makeFrag("C O C", "0-1:200 0-2");
    const double pC = du_getElem(6)->polarizability(0), pO = du_getElem(8)->polarizability(0);
    // k = (code / 100 x l) / (pA + pB) x 0.622487152 + 57.07
    EXPECT_DOUBLE_EQ(dm_getBondConst(f.atom(0), f.atom(1), 0.0), 57.07);
    // With code 200 and length 100 the numerator is 200 / 100 x 100 = 200.
    EXPECT_DOUBLE_EQ(dm_getBondConst(f.atom(0), f.atom(1), 100.0), 200.0 / (pC + pO) * 0.6224871519999999 + 57.07);
    // Without a length argument the ideal length of the bond is used, about 122.95 here.
    EXPECT_DOUBLE_EQ(dm_getBondConst(f.atom(0), f.atom(1)),
                     dm_getBondConst(f.atom(0), f.atom(1), dm_getIdealBondLength(f.bond(0))));
    EXPECT_EQ(stopText([&] { dm_getBondConst(f.atom(1), f.atom(2)); }), "dm_getBondConst: Atoms not bonded!");
    // The code scales the constant, not the decimal order: an aromatic bond counts 1.5.
    zt::FragPtr ar = makeFrag("c c", "0-1:150");
    EXPECT_DOUBLE_EQ(dm_getBondConst(ar.atom(0), ar.atom(1), 100.0), 150.0 / (pC + pC) * 0.6224871519999999 + 57.07);

    // Two elements without a polarizability: the base constant, never a division by 0.
    f.atom(0)->setElem(du_getElem(0));
    // Both ends must be changed: with one carbon left, the polarizability sum would not be zero
    // and the guarded case would not be reached. The nonzero length 150 makes an unguarded
    // division give infinity.
    f.atom(2)->setElem(du_getElem(0));
    const double k = dm_getBondConst(f.atom(0), f.atom(2), 150.0);
    EXPECT_TRUE(std::isfinite(k));
    EXPECT_DOUBLE_EQ(k, 57.07);
}

TEST(IdealConst, AngleOoplAndDihedral)
{
    // Null atoms are accepted because these two constants are the same whatever the atoms are.
    EXPECT_EQ(dm_getAngleConst(nullptr, nullptr, nullptr), 245500.0);
    EXPECT_EQ(dm_getOoplConst(nullptr, nullptr, nullptr, nullptr), 420000.0);
    struct Case {
        int code;
        double k;
    };
    // The grouping differs from that of the lengths: 201 counts as a full double bond here, and
    // 101 and 150 have separate values. The value for 150 is midway between those for 101 and 200:
    // (18641 + 41840) / 2 = 30240.5. Codes 0 and 10 have no torsional stiffness, while an unlisted
    // code gets 2000.
    const Case cases[] = {{100, 6690.0},  {101, 18641.0}, {150, 30240.5}, {200, 41840.0}, {201, 41840.0},
                          {300, 63240.0}, {301, 63240.0}, {0, 0.0},       {10, 0.0},      {250, 2000.0}};
    zt::FragPtr f = makeFrag("C C C", "0-1 1-2");
    for (const Case& c : cases) {
        f.bond(0)->setCode(c.code);
        EXPECT_NEAR(dm_getDihedralConst(f.atom(0), f.atom(1)), c.k, 1e-6) << c.code;
    }
    EXPECT_EQ(stopText([&] { dm_getDihedralConst(f.atom(0), f.atom(2)); }), "dm_getBondConst: Atoms not bonded!");
}

// --- ideal angles --------------------------------------------------------------------------------------

TEST(IdealAngle, ByPointGroup)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        double angle;
    };
    // The angle is taken at atom 0, so each fragment lists its centre first. Surroundings matter
    // as well as bond count: an oxygen with two single bonds is tetrahedral in the alcohol but
    // trigonal beside a carbonyl. Likewise a doubly bonded carbon gives 120 degrees with three
    // neighbours and 180 with two. Seven neighbours fall back to the tetrahedral angle.
    const Case cases[] = {
        {"sp3 carbon", "C C H H H", "0-1 0-2 0-3 0-4", kTetra},
        {"alcohol oxygen", "O C H", "0-1 0-2", kTetra},
        {"carbonyl carbon", "C O H H", "0-1:200 0-2 0-3", 2.0 * kPi / 3.0},
        {"acid hydroxyl oxygen", "O C O H H", "1-0 1-2:200 0-3 1-4", 2.0 * kPi / 3.0},
        {"nitrile carbon", "C N H", "0-1:300 0-2", kPi},
        {"hexavalent sulfur", "S:6 F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", kPi / 2.0},
        {"steric number 7 (c1)", "I:7 F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7", kTetra},
        {"aromatic carbon", "c c c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6", 2.0 * kPi / 3.0},
        {"carbon with an odd electron and two bonds", "C C H", "0-1:200 0-2", kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        EXPECT_DOUBLE_EQ(dm_getIdealBondAngle(f.atom(0)), c.angle);
        // Only the middle atom decides the angle, so the outer two may be null.
        EXPECT_DOUBLE_EQ(dm_getIdealBondAngle(nullptr, f.atom(0), nullptr), c.angle);
    }
}

TEST(IdealAngle, ByTwoBonds)
{
    // Acetaldehyde: C0 methyl, C1 carbonyl, O2.
    zt::FragPtr f = makeFrag("C C O H H H H", "0-1 1-2:200 0-3 0-4 0-5 1-6");
    // The shared atom has to be found from the bonds. C1 is the second atom of bond 0 and the
    // first of bond 1, so swapping the arguments covers both positions.
    EXPECT_DOUBLE_EQ(dm_getIdealBondAngle(f.bond(0), f.bond(1)), 2.0 * kPi / 3.0);  // second atom of bond 0
    EXPECT_DOUBLE_EQ(dm_getIdealBondAngle(f.bond(1), f.bond(0)), 2.0 * kPi / 3.0);  // first atom of bond 1
    EXPECT_DOUBLE_EQ(dm_getIdealBondAngle(f.bond(0), f.bond(2)), kTetra);           // at the methyl carbon
    // A bond paired with itself shares both atoms, so no single centre can be chosen.
    EXPECT_EQ(stopText([&] { dm_getIdealBondAngle(f.bond(0), f.bond(0)); }), "dm_getIdealBondAngle: duplicate bond choice");
    // Bond 1 joins C1 and O2, bond 2 joins C0 and H3.
    EXPECT_NE(stopText([&] { dm_getIdealBondAngle(f.bond(1), f.bond(2)); }), "");  // no common atom
}

// --- ideal torsions -----------------------------------------------------------------------------------

TEST(IdealTorsion, PeriodAndAngle)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int bond;
        int period;
        double angle;
    };
    // For single bonds the ends decide: two trigonal ends give period 2 at pi, one gives period 3
    // at pi, none gives period 3 at 0. The amide nitrogen counts as trigonal beside the carbonyl,
    // so its bond falls in the first group. Conjugated, aromatic and double codes give period 2 at
    // pi whatever the ends; codes 0, 10 and 250 give the same result as a single bond with
    // tetrahedral ends.
    const Case cases[] = {
        {"single, both trigonal (butadiene centre)", "C C C C H H H H H H", "0-1:200 1-2 2-3:200 0-4 0-5 1-6 2-7 3-8 3-9", 1,
         2, kPi},
        {"single, one trigonal (propene)", "C C C H H H H H H", "0-1:200 1-2 2-3 2-4 2-5 1-6 0-7 0-8", 1, 3, kPi},
        {"single, tetrahedral ends (ethane)", "C C H H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6 1-7", 0, 3, 0.0},
        {"amide C-N", "C O N H H H", "0-1:200 0-2 2-3 2-4 0-5", 1, 2, kPi},
        {"code 101", "C C", "0-1:101", 0, 2, kPi},
        {"aromatic", "c c", "0-1:150", 0, 2, kPi},
        {"double", "C C", "0-1:200", 0, 2, kPi},
        {"double 201", "C C", "0-1:201", 0, 2, kPi},
        {"triple", "C C", "0-1:300", 0, 1, 0.0},
        {"triple 301", "C C", "0-1:301", 0, 1, 0.0},
        {"long bond", "C C", "0-1:0", 0, 3, 0.0},
        {"ionic bond", "Na Cl", "0-1:10", 0, 3, 0.0},
        {"undefined code", "C C", "0-1:250", 0, 3, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        db_Bond* b = f.bond(c.bond);
        // No case expects -1, so an output left unwritten fails. Both are reset before each
        // overload, or a value from the previous call could hide the omission.
        int period = -1;
        double angle = -1.0;
        dm_getIdealTorsionAngle(b, period, angle);
        EXPECT_EQ(period, c.period);
        EXPECT_DOUBLE_EQ(angle, c.angle);
        period = -1;
        angle = -1.0;
        // Reversed atoms must give the same torsion, including for propene, whose two ends differ.
        dm_getIdealTorsionAngle(b->atom2(), b->atom1(), period, angle);
        EXPECT_EQ(period, c.period);
        EXPECT_DOUBLE_EQ(angle, c.angle);
        period = -1;
        angle = -1.0;
        // The outer atoms of the four-atom form may be null, since the central bond alone fixes
        // the result.
        dm_getIdealTorsionAngle(nullptr, b->atom1(), b->atom2(), nullptr, period, angle);
        EXPECT_EQ(period, c.period);
        EXPECT_DOUBLE_EQ(angle, c.angle);
    }
    zt::FragPtr f = makeFrag("C C C", "0-1 1-2");
    int period = 0;
    double angle = 0.0;
    // The two central atoms must be bonded to each other; a common neighbour is not enough.
    EXPECT_EQ(stopText([&] { dm_getIdealTorsionAngle(f.atom(0), f.atom(2), period, angle); }),
              "dm_getIdealTorsionAngle: central atoms not bonded");
}

}  // namespace
