// Element and electronic properties: periodic position, electron sites, crude
// point groups, pi electrons, hybridisation, hydrogens, bond orders and
// conjugation, peptide bonds, cis/trans, valence repair, projected-point tests.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "dmElemProps.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

using zt::makeFrag;

using zt::stopText;

// --- periodic table ---------------------------------------------------------------------

TEST(ElemPeriodic, RowColumnAndGroups)
{
    struct Case {
        // full is the group looked up by atomic number. A value of -1 skips that check, as needed
        // for 118, which the lookup does not cover.
        int z, row, col, full;
    };
    // Elements 57 to 71 and 89 to 103 share column 3, and 72 and 104 go on with column 4. Atomic
    // number 0 stands at row 1, column 1, but its full group is 0.
    const Case cases[] = {
        {0, 1, 1, 0},   {1, 1, 1, 1},    {2, 1, 18, 18},  {3, 2, 1, 1},    {5, 2, 13, 13}, {6, 2, 14, 14},
        {11, 3, 1, 1},  {13, 3, 13, 13}, {17, 3, 17, 17}, {21, 4, 3, 3},   {26, 4, 8, 8},  {36, 4, 18, 18},
        {55, 6, 1, 1},  {57, 6, 3, 3},   {64, 6, 3, 3},   {71, 6, 3, 3},   {72, 6, 4, 4},  {80, 6, 12, 12},
        {86, 6, 18, 18}, {89, 7, 3, 3},  {103, 7, 3, 3},  {104, 7, 4, 4},  {106, 7, 6, 6}, {118, 7, 18, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        db_Elem* e = du_getElem(c.z);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(dm_gElemPeriodicRow(e), c.row);
        EXPECT_EQ(dm_gElemPeriodicCol(e), c.col);
        // The lookup by atomic number is run only where a result is expected; outside its range it
        // stops the program.
        if (c.full >= 0) {
            EXPECT_EQ(dm_gAtomFullPeriodicGroup(c.z), c.full);
        }
    }
    // 106 is the last number accepted above, so 107 tests the first one beyond the upper end and
    // -1 the lower end.
    EXPECT_EQ(stopText([] { dm_gAtomFullPeriodicGroup(107); }), "dm: Unrecognised element!");
    EXPECT_EQ(stopText([] { dm_gAtomFullPeriodicGroup(-1); }), "dm: Unrecognised element!");
    // An element with number 119 is built on the entry of 118, because the table is not read
    // beyond that entry here. It is well formed except for a number too high for the row lookup.
    db_Elem beyond(119, db_elemTable()[118]);
    EXPECT_EQ(stopText([&] { dm_gElemPeriodicRow(&beyond); }), "du_gElemPeriodicRow: Atomic Number too high!");
    EXPECT_EQ(stopText([] { dm_gElemPeriodicCol(nullptr); }), "du_gElemPeriodicCol: Null elem passed in!");
}

TEST(ElemPeriodic, ShortGroupOfAtoms)
{
    zt::FragPtr f = makeFrag("H C N O Cl Xe Fe Li", "");
    // The short scheme gives iron, a transition metal, group 0 and xenon group 8. The full scheme
    // below gives 8 for iron, so the two results must not be mixed.
    const int expected[] = {1, 4, 5, 6, 7, 8, 0, 1};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(dm_gAtomPeriodicGroup(f.atom(i)), expected[i]) << i;
    EXPECT_EQ(dm_gAtomFullPeriodicGroup(f.atom(6)), 8);
    EXPECT_EQ(dm_tAtomIsThisElem(f.atom(2), db_ElemN), 1);
    EXPECT_EQ(dm_tAtomIsThisElem(f.atom(2), db_ElemO), 0);
}

TEST(ElemElectrons, DefaultLonePairs)
{
    struct Case {
        int z, valence, pairs;
    };
    // Eleven rows fit half of the outer electrons left over by the valence: nitrogen (5 - 3) / 2 =
    // 1, oxygen (6 - 2) / 2 = 2, chlorine (7 - 1) / 2 = 3. Chlorine with valence 3 is the
    // exception: the rule would give 2, the expected value is 0.
    const Case cases[] = {{6, 4, 0}, {6, 2, 1},  {7, 3, 1},  {7, 5, 0},  {15, 3, 1}, {8, 2, 2},
                          {16, 4, 1}, {16, 6, 0}, {17, 1, 3}, {17, 3, 0}, {5, 3, 0},  {1, 1, 0}};
    for (const Case& c : cases) EXPECT_EQ(dm_sElemDefaultLonePair(du_getElem(c.z), c.valence), c.pairs) << c.z;
}

// --- electron sites and crude point groups ---------------------------------------------------

struct SiteCase {
    const char* name;
    // The atoms are numbered from 0 in the order written. A lower-case symbol is an aromatic atom,
    // a sign after it is the charge, and ":6" sets the valence.
    const char* atoms;
    // Each entry joins two atom numbers. A bond without a code is a single one; ":150" is
    // aromatic, ":200" double, ":300" triple.
    const char* bonds;
    int atom;        // the atom looked at
    int free;        // F
    int lonePairs;   // L
    int odd;         // O
    // The expected groups follow the site count: 2 gives 45, 3 gives 27, 4 gives 42 and 6 gives
    // 43. For the carbonyl oxygen, 2 pairs and 1 bond make 3, hence 27; for the alcohol oxygen, 2
    // pairs and 2 bonds make 4, hence 42. Seven sites have no group of their own and yield 1.
    int group;       // crude point group (from N = L + bonds)
};

TEST(ElemElectrons, SitesAndCrudePointGroups)
{
    const SiteCase cases[] = {
        // aromatic nitrogen with three bonds gives its pair to the ring; with two keeps it
        {"pyrrole N", "n c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150 0-5", 0, 0, 0, 0, 27},
        {"pyridine N", "n c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", 0, 0, 1, 0, 27},
        {"ammonium N", "N+ H H H H", "0-1 0-2 0-3 0-4", 0, 0, 0, 0, 42},
        {"amide N", "N C O H H H", "0-1 1-2:200 0-3 0-4 1-5", 0, 0, 0, 0, 27},
        {"amine N", "N C H H H H H", "0-1 0-2 0-3 1-4 1-5 1-6", 0, 0, 1, 0, 42},
        {"methyl radical", "C H H H", "0-1 0-2 0-3", 0, 1, 0, 1, 27},
        {"carbonyl O", "O C H H", "1-0:200 1-2 1-3", 0, 0, 2, 0, 27},
        {"alcohol O", "O C H H H H", "0-1 0-2 1-3 1-4 1-5", 0, 0, 2, 0, 42},
        {"acid OH oxygen", "O C O H H", "1-0 1-2:200 0-3 1-4", 0, 0, 1, 0, 27},
        {"nitrile N", "N C H", "1-0:300 1-2", 0, 0, 1, 0, 45},
        {"hexavalent S", "S:6 F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", 0, 0, 0, 0, 43},
        {"heptavalent I (c1)", "I:7 F F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6 0-7", 0, 0, 0, 0, 1},
        {"bare oxygen: N = L", "O", "", 0, 2, 3, 0, 27},
        {"hydroxide", "O- H", "0-1", 0, 2, 3, 0, 42},
        {"oxonium", "O+ H H H", "0-1 0-2 0-3", 0, 0, 1, 0, 42},
    };
    for (const SiteCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        db_Atom* a = f.atom(c.atom);
        EXPECT_EQ(dm_sAtomFreeElectron(a), c.free);
        // The value -1 is not a possible count, so the comparison below fails if the call leaves
        // the argument alone.
        int odd = -1;
        EXPECT_EQ(dm_sAtomElectronSites(a, odd), c.lonePairs);
        EXPECT_EQ(odd, c.odd);
        EXPECT_EQ(dm_sAtomElectronSites(a), c.lonePairs);
        // The site count includes odd electrons, so they are taken off before asking for a pair.
        // The methyl radical has one site and one odd electron: 1 - 1 = 0, no lone pair.
        EXPECT_EQ(dm_tAtomHasLonePair(a), c.lonePairs - c.odd > 0 ? 1 : 0);
        int pairs = -1;
        EXPECT_EQ(dm_calcCrudeAtomSymmetry(a, pairs), c.group);
        // The count handed back here is the full site count, with the odd electron still in it.
        EXPECT_EQ(pairs, c.lonePairs);
        EXPECT_EQ(dm_calcCrudeAtomSymmetry(a), c.group);
        EXPECT_EQ(dm_calcCrudeAtomMappedSymmetry(a), c.group);
        // Being linear is the same as having group 45; the nitrile nitrogen, with one pair and one
        // bond, is the row that answers 1.
        EXPECT_EQ(dm_tAtomIsLinear(a), c.group == 45 ? 1 : 0);
    }
    // Only the aromatic flag 1 gives the pair to the ring: with an undecided flag (2)
    // the pyrrole-type nitrogen keeps it (N = 4).
    zt::FragPtr undecided = makeFrag("n c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150 0-5");
    // With flag 2 the nitrogen keeps one pair and has three bonds, 1 + 3 = 4 sites, which is
    // tetrahedral instead of the 27 found for flag 1.
    undecided.atom(0)->setAromatic(2);
    EXPECT_EQ(dm_sAtomElectronSites(undecided.atom(0)), 1);
    EXPECT_EQ(dm_calcCrudeAtomSymmetry(undecided.atom(0)), dm_SymTd);
}

// The hydrogens an atom lacks: the bonding order counts aromatic bonds one and a
// half, which is one too many for a ring atom without a multiple bond of its own.
TEST(ElemElectrons, MissingHydrogens)
{
    // In benzene 1.5 + 1.5 + 1 = 4 fills the valence of carbon. In pyrrole N-H the same sum is one
    // more than the 3 of nitrogen, and the correction brings the answer back to 0. A charge shifts
    // the target: pyridinium N-H reaches 4 with charge +1.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        // The result is not clipped at zero: a carbon with five single bonds gives 4 - 5 = -1, a
        // surplus that a caller can detect.
        int missing;
    };
    const Case cases[] = {
        {"pyrrole N-H", "n c c H", "0-1:150 0-2:150 0-3", 0},
        {"N-methylpyrrole N", "n c c C", "0-1:150 0-2:150 0-3", 0},
        {"pyrrolide N-", "n- c c", "0-1:150 0-2:150", 0},
        {"furan O", "o c c", "0-1:150 0-2:150", 0},
        {"thiophene S", "s c c", "0-1:150 0-2:150", 0},
        {"cyclopentadienide C-H", "c- c c H", "0-1:150 0-2:150 0-3", 0},
        {"pyridine N", "n c c", "0-1:150 0-2:150", 0},
        {"pyridinium N-H", "n+ c c H", "0-1:150 0-2:150 0-3", 0},
        {"benzene C-H", "c c c H", "0-1:150 0-2:150 0-3", 0},
        {"fusion carbon", "c c c c", "0-1:150 0-2:150 0-3:150", 0},
        {"amine N", "N C H H", "0-1 0-2 0-3", 0},
        {"methyl carbon", "C C", "0-1", 3},
        {"five-bonded carbon", "C C C C C C", "0-1 0-2 0-3 0-4 0-5", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_sAtomMissingHydrogens(f.atom(0)), c.missing);
    }
    // Only the aromatic flag 1 counts.
    zt::FragPtr undecided = makeFrag("n c c H", "0-1:150 0-2:150 0-3");
    // The same atom as in the first row but with flag 2: no correction is made, and 3 - 4 = -1
    // shows through.
    undecided.atom(0)->setAromatic(2);
    EXPECT_EQ(dm_sAtomMissingHydrogens(undecided.atom(0)), -1);
    EXPECT_EQ(stopText([] { dm_sAtomMissingHydrogens(nullptr); }), "dm_sAtomMissingHydrogens: Null Atom!\n");
}

TEST(ElemElectrons, LonePairDelocalisation)
{
    // Amide nitrogen next to C=O: delocalised. Its carbonyl oxygen has a multiple
    // bond itself: not. A 101 bond (order 1.34) counts as a multiple bond.
    zt::FragPtr amide = makeFrag("N C O", "0-1 1-2:200");
    EXPECT_EQ(dm_AtomLonePairDelocalized(amide.atom(0)), 1);
    EXPECT_EQ(dm_AtomLonePairDelocalized(amide.atom(2)), 0);
    // The nitrogen's own bond has code 101. It makes the nitrogen an atom with a multiple bond,
    // which rules delocalisation out even beside C=C.
    zt::FragPtr conj = makeFrag("N C C", "0-1:101 1-2:200");
    EXPECT_EQ(dm_AtomLonePairDelocalized(conj.atom(0)), 0);
    // A chlorine on a vinyl carbon keeps its pairs; a neighbour with a valence other
    // than its default does not take them.
    zt::FragPtr vinylCl = makeFrag("Cl C C", "0-1 1-2:200");
    EXPECT_EQ(dm_AtomLonePairDelocalized(vinylCl.atom(0)), 0);
    // ":2" gives the middle carbon a valence of 2 in place of the usual 4; the bonds are the same
    // as in a case that could take the pair.
    zt::FragPtr odd = makeFrag("N C:2 C", "0-1 1-2:200");
    EXPECT_EQ(dm_AtomLonePairDelocalized(odd.atom(0)), 0);
}

TEST(ElemSymmetry, CrudeElemSymmetryTable)
{
    struct Case {
        int l, n, group;
    };
    // l is the number of lone pairs and n that of all sites. For n of 2, 3 and 4 the rows give 45,
    // 27 and 42. With five or six sites the pairs matter: (3, 5) leaves two partners and is
    // linear, (2, 5) leaves three and gives 27, (2, 6) gives 43 but (3, 6) falls back to 1. So do
    // 0, 1 and 7 sites.
    const Case cases[] = {{0, 2, 45}, {0, 3, 27}, {1, 4, 42}, {3, 5, 45}, {2, 5, 27}, {3, 6, 1},
                          {2, 6, 43}, {0, 7, 1},  {0, 1, 1},  {0, 0, 1}};
    for (const Case& c : cases) EXPECT_EQ(dm_calcCrudeElemSymmetry(c.l, c.n), c.group) << c.l << "," << c.n;
}

TEST(ElemSymmetry, CoordinationNumber)
{
    zt::FragPtr f = makeFrag("C O S:6", "");
    // The result is the larger of the atom's valence and the number of sites of the point group.
    // Octahedral gives 6 against oxygen's 2, and sulfur with valence 6 beats the 4 of the
    // tetrahedron.
    EXPECT_EQ(dm_calcCoordinationNumber(f.atom(0), dm_SymD3h), 4);  // valence 4 beats 3 sites
    EXPECT_EQ(dm_calcCoordinationNumber(f.atom(1), dm_SymOh), 6);
    EXPECT_EQ(dm_calcCoordinationNumber(f.atom(2), dm_SymTd), 6);
    EXPECT_EQ(dm_calcCoordinationNumber(f.atom(1), dm_SymDlh), 2);
    // C1 and Clv have no site number here, so they stop the program instead of yielding a guess.
    EXPECT_EQ(stopText([&] { dm_calcCoordinationNumber(f.atom(0), dm_SymC1); }),
              "dm_calcCoordinationNumber: unsupported symmetry\n");
    EXPECT_EQ(stopText([&] { dm_calcCoordinationNumber(f.atom(0), dm_SymClv); }),
              "dm_calcCoordinationNumber: unsupported symmetry\n");
}

// --- pi electrons ---------------------------------------------------------------------------

TEST(ElemElectrons, PiElectrons)
{
    // pi is the count for the atom as it stands, piMinusH the count with a hydrogen taken away.
    // Removing one from a carbon frees an electron, so 1 becomes 2 and 2 becomes 3. The aromatic
    // N-H drops from 2 to 1, like the nitrogen of pyridine. Atoms that bear no hydrogen give the
    // same number twice.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int pi, piMinusH;
    };
    const Case cases[] = {
        {"benzene C-H", "c c c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6", 1, 2},
        {"pyrrole N-H", "n c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150 0-5", 2, 1},
        {"pyridine N", "n c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", 1, 1},
        {"furan O", "o c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150", 2, 2},
        {"Kekule pyrrole N", "N C C H", "0-1 1-2:200 0-3", 2, 2},
        {"carbanion", "C- H H H", "0-1 0-2 0-3", 2, 3},
        {"carbocation", "C+ H H H", "0-1 0-2 0-3", 0, 1},
        {"ethylene C", "C C H H", "0-1:200 0-2 0-3", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_sAtomPiElectrons(f.atom(0)), c.pi);
        EXPECT_EQ(dm_sAtomPiElectronsMinusHydrogen(f.atom(0)), c.piMinusH);
    }
    EXPECT_EQ(stopText([] { dm_sAtomPiElectrons(nullptr); }), "dm_sAtomPiElectrons: Null Atom!\n");
    EXPECT_EQ(stopText([] { dm_sAtomPiElectronsMinusHydrogen(nullptr); }),
              "dm_sAtomPiElectrons: Null Atom passed in!\n");
}

// --- hybridisation ---------------------------------------------------------------------------

TEST(ElemHybrid, FromCounts)
{
    struct Case {
        // c is the number of bonded partners, l that of lone pairs and v the valence. For carbon,
        // nitrogen and oxygen the result 2, 3 or 4 is c + l: nitrogen with 2 partners and 1 pair
        // gives 3. Combinations that do not fit yield 8, as for carbon with one partner or
        // nitrogen with valence 5.
        int z, c, l, v, hybrid;
    };
    const Case cases[] = {
        {6, 4, 0, 4, 4},  {6, 3, 0, 4, 3},  {6, 2, 0, 4, 2},  {6, 1, 0, 4, 8},  {6, 4, 0, 3, 8},  {7, 3, 1, 3, 4},
        {7, 3, 0, 3, 3},  {7, 2, 1, 3, 3},  {7, 1, 1, 3, 2},  {7, 4, 0, 3, 4},  {7, 3, 0, 5, 8},  {8, 2, 2, 2, 4},
        {8, 2, 1, 2, 3},  {8, 1, 2, 2, 3},  {8, 3, 1, 2, 4},  {16, 4, 0, 6, 4}, {16, 3, 1, 4, 4}, {16, 1, 0, 3, 8},
        {1, 1, 0, 1, 0},  {12, 2, 0, 2, 0}, {5, 3, 0, 3, 3},  {22, 4, 0, 4, 4}, {23, 5, 0, 5, 5}, {26, 6, 0, 2, 7},
        {28, 4, 0, 2, 6}, {29, 2, 0, 1, 2}, {17, 1, 3, 1, 1}, {54, 0, 4, 0, 1}, {0, 0, 0, 0, 8}, {64, 3, 0, 3, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dm_getAtomHybridType(c.z, c.c, c.l, c.v), c.hybrid) << c.z << " " << c.c << " " << c.l << " " << c.v;
}

TEST(ElemHybrid, FromBondsAndPointGroup)
{
    // Hybridisation and point group are worked out separately and need not agree. The thiol sulfur
    // and the five-bonded phosphorus have the unknown type 8, yet both receive the tetrahedral
    // group 42.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int hybrid, group;
    };
    const Case cases[] = {
        {"benzene C", "c c c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6", 3, 27},
        {"ethane C", "C C H H H", "0-1 0-2 0-3 0-4", 4, 42},
        {"acetylene C", "C C H", "0-1:300 0-2", 2, 45},
        {"allene centre", "C C C", "0-1:200 0-2:200", 2, 45},
        {"methyl radical", "C H H H", "0-1 0-2 0-3", 3, 27},
        {"amide N", "N C O H H", "0-1 1-2:200 0-3 0-4", 3, 27},
        {"amine N", "N C H H", "0-1 0-2 0-3", 4, 42},
        {"pyridine N", "n c c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150", 3, 27},
        {"pyrrole N", "n c c c c H", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150 0-5", 3, 27},
        {"fused aromatic C", "c c c c", "0-1:150 0-2:150 0-3:150", 3, 27},
        {"thiophene S", "s c c c c", "0-1:150 1-2:150 2-3:150 3-4:150 4-0:150", 3, 27},
        {"nitrile N", "N C", "1-0:300", 2, 45},
        {"imine N", "N C H", "0-1:200 0-2", 3, 27},
        {"ammonium N", "N+ H H H H", "0-1 0-2 0-3 0-4", 4, 42},
        {"carbonyl O", "O C", "0-1:200", 3, 27},
        {"ether O", "O C C", "0-1 0-2", 4, 42},
        {"vinyl ether O", "O C C C", "0-1 0-2 1-3:200", 3, 27},
        {"thiolate S", "S- C", "0-1", 3, 27},
        {"thiol S", "S C", "0-1", 8, 42},
        {"chlorine", "Cl C", "0-1", 1, 45},
        {"sodium", "Na", "", 0, 45},
        {"iron", "Fe", "", 7, 43},
        {"phosphorus, five bonds", "P:5 F F F F F", "0-1 0-2 0-3 0-4 0-5", 8, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        // This overload derives its counts from the bonds. Amide nitrogen and amine nitrogen have
        // three bonds each but differ (3 and 4), because the pair of the amide is delocalised.
        EXPECT_EQ(dm_getAtomHybridType(f.atom(0)), c.hybrid);
        EXPECT_EQ(dm_gAtomSymmetry(f.atom(0)), c.group);
    }
    // The bond-based class reads the element's column: a dummy atom (column 1) is
    // s-block, while the count-based class of atomic number 0 (group 0) is unknown.
    zt::FragPtr dummy = makeFrag("C", "");
    // The atom is made as carbon and changed to element 0 afterwards; its bonds play no part,
    // since it has none.
    dummy.atom(0)->setElem(du_getElem(0));
    EXPECT_EQ(dm_getAtomHybridType(dummy.atom(0)), dm_HybridSBlock);
    EXPECT_EQ(dm_getAtomHybridType(0, 0, 0, 0), dm_HybridUnknown);
    EXPECT_EQ(stopText([] { dm_getAtomHybridType(static_cast<db_Atom*>(nullptr)); }),
              "dm_gAtomHybridization : null Atom!!\n");
}

TEST(ElemHybrid, BondTypeCounts)
{
    // N: single bonds to a sulfinyl S (its S=O is not counted) and to a carbonyl C
    // (its C=O is); a double bond to C; a triple and an aromatic code elsewhere.
    zt::FragPtr f = makeFrag("N S O C O C C c", "0-1 1-2:200 0-3 3-4:200 0-5:200 0-6:300 0-7:150");
    // All five counters start at -1, so one that the call does not write shows up. Here s, d, t
    // and a count the atom's own single, double, triple and aromatic bonds.
    int s = -1, d = -1, t = -1, a = -1, j = -1;
    dm_findAtomBondTypes(f.atom(0), s, d, t, a, j);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(d, 1);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(a, 1);
    // j counts multiple bonds one step away, reached through a single bond. Out of S=O and C=O
    // only the latter counts, hence 1.
    EXPECT_EQ(j, 1);
    // A sulfur at the far end of a single bond: its double bond is not counted, its
    // other multiple codes are.
    zt::FragPtr g = makeFrag("C S O C C", "0-1 1-2:200 1-3:201 1-4:150");
    dm_findAtomBondTypes(g.atom(0), s, d, t, a, j);
    EXPECT_EQ(s, 1);
    // The sulfur has codes 200, 201 and 150 beyond the single bond. The plain double bond is left
    // out, and the other two make 2.
    EXPECT_EQ(j, 2);
    // The counters still hold values from the previous call, and s is 1 in both, so this checks
    // that the shorter overload agrees.
    dm_findAtomBondTypes(g.atom(0), s, d, t, a);
    EXPECT_EQ(s, 1);
    EXPECT_EQ(stopText([&] { dm_findAtomBondTypes(nullptr, s, d, t, a); }), "dm_findAtomBondTypes : null Atom!!\n");
}

// --- hydrogens ----------------------------------------------------------------------------------

TEST(ElemHydrogens, CountsAndFirst)
{
    // The heavy atoms are 0 to 2 and the hydrogens 3 to 8, with 3 to 5 on the methyl carbon and 8
    // on the oxygen.
    zt::FragPtr f = zt::ethanol(true);
    int bonds = -1;
    // The call gives two results at once: the hydrogens as its return value and the number of all
    // bonds in the argument. The methyl carbon has 3 hydrogens and 3 + 1 = 4 bonds.
    EXPECT_EQ(dm_sAtomBoundHydrogen(f.atom(0), bonds), 3);
    EXPECT_EQ(bonds, 4);
    EXPECT_EQ(dm_sAtomBoundHydrogen(f.atom(2), bonds), 1);
    EXPECT_EQ(bonds, 2);
    // Atom 8 is itself a hydrogen. What counts is its neighbour, an oxygen, so the answer is 0 and
    // there is no first hydrogen either.
    EXPECT_EQ(dm_sAtomBoundHydrogen(f.atom(8)), 0);
    EXPECT_EQ(dm_gAtomFirstHydrogen(f.atom(0)), f.atom(3));
    EXPECT_EQ(dm_gAtomFirstHydrogen(f.atom(8)), nullptr);

    zt::FragPtr lone = makeFrag("C", "");
    // bonds still holds 2 from the call before, so the 0 expected next shows that it is written
    // for an atom without bonds too.
    EXPECT_EQ(dm_sAtomBoundHydrogen(lone.atom(0), bonds), 0);
    EXPECT_EQ(bonds, 0);
    EXPECT_EQ(dm_gAtomFirstHydrogen(lone.atom(0)), nullptr);
    EXPECT_EQ(dm_countIncidentBondsInRings(lone.atom(0)), 0);
    EXPECT_EQ(dm_countIncidentBondsInChains(lone.atom(0)), 0);
    EXPECT_EQ(dm_tAtomProjectedPointsRotatable(lone.atom(0)), 0);
}

TEST(ElemHydrogens, Nearest)
{
    zt::FragPtr f = makeFrag("C H H C", "0-1 0-2 0-3", "0,0,0; 100,0,0; -100,0,0; 0,150,0");
    db_ConfInst* inst = new db_ConfInst(f.geom());  // owned by the geometry
    // The first point is about 14 from H 2 and 190 from H 1. The second lies on the plane midway
    // between them, so both distances are equal.
    ku_Point nearH2(-90, 10, 0), middle(0, -5, 0);
    EXPECT_EQ(dm_nearestHydrogen(inst, f.atom(0), &nearH2), f.atom(2));
    EXPECT_EQ(dm_nearestHydrogen(inst, f.atom(0), &middle), f.atom(1));  // equal: the first
    // Atom 3 is bound to the carbon only. The hydrogens of that carbon are near but do not count,
    // since the search covers the atom's own neighbours.
    EXPECT_EQ(dm_nearestHydrogen(inst, f.atom(3), &middle), nullptr);
    EXPECT_EQ(stopText([&] { dm_nearestHydrogen(inst, f.atom(0), nullptr); }), "dm_nearestHydrogen: null Point!\n");
    EXPECT_EQ(stopText([&] { dm_nearestHydrogen(nullptr, f.atom(0), &middle); }),
              "dm_nearestHydrogen: null ConfInst!\n");
}

TEST(ElemHydrogens, ImportantHydrogens)
{
    // 0 C, 1 N (C=N), 2 O, 3 C methyl, 4 C+ ; hydrogens after.
    zt::FragPtr f = makeFrag("C N O C C+ H H H H H H",
                             "0-1:200 1-2 0-3 3-4 0-5 1-6 2-7 3-8 4-9");
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(5)), 1);  // on a carbon doubly bonded to N
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(6)), 1);  // on nitrogen
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(7)), 1);  // on oxygen
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(8)), 0);  // on a plain carbon
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(9)), 1);  // on a charged carbon
    // H 10 appears in no bond. Without a partner there is nothing to judge by, and the answer is
    // 0, not a stop.
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(10)), 0); // no bond
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(0)), 0);  // not a hydrogen
}

TEST(ElemHydrogens, HBondDonorHydrogens)
{
    // In these rows a donor atom counts all its hydrogens and any other atom none. Nitrogen,
    // oxygen and sulfur qualify, and so does the carbon with a triple bond, whereas a methyl
    // carbon beside an oxygen does not.
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        int count;
    };
    const Case cases[] = {
        {"alcohol O", "O C H", "0-1 0-2", 1},
        {"methyl C", "C O H H H", "0-1 0-2 0-3 0-4", 0},
        {"acetylene C", "C C H", "0-1:300 0-2", 1},
        {"ammonium (electronegative)", "N+ H H H H", "0-1 0-2 0-3 0-4", 4},
        {"hydrogen sulfide", "S H H", "0-1 0-2", 2},
        {"borane", "B H H H", "0-1 0-2 0-3", 0},
        {"silane", "Si H H H H", "0-1 0-2 0-3 0-4", 0},
        {"ether O", "O C C", "0-1 0-2", 0},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_sAtomHBondHydrogens(f.atom(0)), c.count) << c.name;
    }
}

// --- bonds --------------------------------------------------------------------------------------

TEST(ElemBonds, DecimalOrdersAndFormalTests)
{
    // The decimal order and the formal tests are separate readings of one code. Code 101 has the
    // order 1.34 and is still formally single; 150 has 1.67 and is none of the three. Codes that
    // name no order, such as 250 or -100, give 0.0 and fail each formal test without a stop.
    struct Case {
        int code;
        double order;
        short single, dbl, triple;
    };
    const Case cases[] = {{0, 0.0, 0, 0, 0},   {10, 0.0, 0, 0, 0},  {100, 1.0, 1, 0, 0}, {101, 1.34, 1, 0, 0},
                          {150, 1.67, 0, 0, 0}, {200, 2.0, 0, 1, 0}, {201, 2.0, 0, 1, 0}, {300, 3.0, 0, 0, 1},
                          {301, 3.0, 0, 0, 1},  {250, 0.0, 0, 0, 0}, {-100, 0.0, 0, 0, 0}};
    zt::FragPtr f = makeFrag("C C", "0-1");
    db_Bond* b = f.bond(0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // The same bond is given one code after another, so each row must depend on the current
        // code alone.
        b->setCode(c.code);
        EXPECT_EQ(dm_gDecimalBondOrder(b), c.order);
        EXPECT_EQ(dm_tFormalSingleBond(b), c.single);
        EXPECT_EQ(dm_tFormalDoubleBond(b), c.dbl);
        EXPECT_EQ(dm_tFormalTripleBond(b), c.triple);
    }
}

TEST(ElemBonds, Conjugation)
{
    // Butadiene with hydrogens: central bond (6 - 1) / 4 - 1 = 0.25.
    zt::FragPtr bd = makeFrag("C C C C H H H H H H", "0-1:200 1-2 2-3:200 0-4 0-5 1-6 2-7 3-8 3-9");
    // The rule for code 100 is (sum of the adjoining bond orders - 1) / number of adjoining bonds
    // - 1. Here the adjoining bonds are two C=C and two C-H: 2 + 2 + 1 + 1 = 6 over 4 bonds.
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(bd.bond(1)), 0.25);
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(bd.bond(0)), 1.0);   // a double bond
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(bd.bond(3)), 0.0);   // terminal single bond
    // Butane skeleton: (2 - 1) / 2 - 1 = -0.5, clipped to 0.
    zt::FragPtr bu = makeFrag("C C C C", "0-1 1-2 2-3");
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(bu.bond(1)), 0.0);
    // Methyl vinyl ether, C1-O2: the C=C faces the oxygen's lone pairs: + 0.333.
    zt::FragPtr ve = makeFrag("C C O C H H H H H H", "0-1:200 1-2 2-3 0-4 0-5 1-6 3-7 3-8 3-9");
    // The base value is zero: the adjoining orders are 2 + 1 + 1 = 4 over 3 bonds, and (4 - 1) / 3
    // - 1 = 0. What remains is the share of the lone pair alone.
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(ve.bond(1)), 0.333);
    // A 101 bond (1.34) is above the 1.28 threshold: C0-N1 of H2N-C(-C:101) gains
    // 0.333 from the nitrogen's pair; c = (3.34 - 1) / 3 - 1 < 0.
    zt::FragPtr en = makeFrag("C N C H H", "0-1 0-2:101 1-3 1-4");
    // The base (3.34 - 1) / 3 - 1 is about -0.22 and is raised to 0 before the share of the pair
    // is added; otherwise the result would be about 0.11.
    EXPECT_DOUBLE_EQ(dm_calcBondConjugation(en.bond(0)), 0.333);
    // Bonds other than code 100: order - 1.
    zt::FragPtr c2 = makeFrag("C C", "0-1");
    const int codes[] = {101, 150, 201, 300, 301, 0, 10};
    const double values[] = {0.34, 0.67, 1.0, 2.0, 2.0, -1.0, -1.0};
    for (int i = 0; i < 7; ++i) {
        c2.bond(0)->setCode(codes[i]);
        // These values are not clipped: codes 0 and 10 have order 0 and give -1. A small margin is
        // allowed because 1.34 - 1 is not exactly 0.34 in binary.
        EXPECT_NEAR(dm_calcBondConjugation(c2.bond(0)), values[i], 1e-12) << codes[i];
    }
    EXPECT_EQ(stopText([] { dm_calcBondConjugation(nullptr); }), "dm_calcBondConjugation: Null db_Bond passed in! ");
}

struct PeptideCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    int bond;          // the bond tested
    // Each digit is one bond index and other characters are skipped, so bonds 0 to 9 can be marked
    // and no others.
    const char* ring;  // bonds to mark in a ring ("" for none), as bond indices
    short result;
    // In the rows, type 0 is a nitrogen with a hydrogen, 1 a substituent in a ring, 2 a nitrogen
    // with carbons and no ring mark, and 3 goes with result 0.
    int type;
    // After a refusal these hold what had been found by then. With two C=O bonds the carbon and
    // nitrogen are written but the oxygen is null; for a C=N double bond all four are null.
    int oxygen, carbon, nitrogen, substituent;  // node indices, -1 for null
};

TEST(ElemBonds, PeptideBonds)
{
    const PeptideCase cases[] = {
        {"N-methylacetamide", "C C O N C H", "0-1 1-2:200 1-3 3-4 3-5", 2, "", 1, 0, 2, 1, 3, 5},
        {"nitrogen first", "C C O N C H", "0-1 1-2:200 3-1 3-4 3-5", 2, "", 1, 0, 2, 1, 3, 5},
        {"code 101", "C C O N H", "0-1 1-2:200 1-3:101 3-4", 2, "", 1, 0, 2, 1, 3, 4},
        {"primary amide", "C C O N H H", "0-1 1-2:200 1-3 3-4 3-5", 2, "", 1, 0, 2, 1, 3, 4},
        {"N,N-dimethyl", "C C O N C C", "0-1 1-2:200 1-3 3-4 3-5", 2, "", 1, 2, 2, 1, 3, 4},
        // acetyl-proline: N 3 in the ring 3-4-5-6-7, CA 4 carries the carboxyl C 8
        {"proline-like", "C C O N C C C C C O O", "0-1 1-2:200 1-3 3-4 4-5 5-6 6-7 7-3 4-8 8-9:200 8-10", 2,
         "3 4 5 6 7", 1, 1, 2, 1, 3, 4},
        {"proline without ring marks", "C C O N C C C C C O O",
         "0-1 1-2:200 1-3 3-4 4-5 5-6 6-7 7-3 4-8 8-9:200 8-10", 2, "", 1, 2, 2, 1, 3, 4},
        // lactam N: its H comes first, then the ring C 4 whose neighbour C 5 has C=O;
        // the ring rule wins over the lighter hydrogen
        {"ring rule before a lighter H", "C O N H C C O", "0-1:200 0-2 2-3 2-4 4-5 5-0 5-6:200", 1, "1 3 4 5", 1, 1,
         1, 0, 2, 4},
        {"no other bond at N", "C C O N", "0-1 1-2:200 1-3", 2, "", 0, 3, 2, 1, 3, -1},
        {"two double bonds at C", "C O O N H", "0-1:200 0-2:200 0-3 3-4", 2, "", 0, 3, -1, 0, 3, -1},
        {"no carbonyl (amine)", "C C N H", "0-1 1-2 2-3", 1, "", 0, 3, -1, 1, 2, -1},
        {"thioamide", "C S N H", "0-1:200 0-2 2-3", 1, "", 0, 3, -1, 0, 2, -1},
        {"C-C bond: carbon already written", "C C O N", "0-1 1-2:200 1-3", 0, "", 0, 3, -1, 0, -1, -1},
        {"double C=N", "C N O", "0-1:200 0-2", 0, "", 0, 3, -1, -1, -1, -1},
    };
    for (const PeptideCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        // The marks are set by hand. The proline-like fragment appears twice with the same ring of
        // atoms, and only the marked one gets type 1, so the test reads the marks and does not
        // search for rings.
        for (const char* p = c.ring; *p; ++p)
            if (*p >= '0' && *p <= '9') f.bond(*p - '0')->setInRing(1);
        // The outputs start at a real atom and a valid type. Where null or type 3 is expected, the
        // call must therefore have written it.
        db_Atom *o = f.atom(0), *cc = f.atom(0), *n = f.atom(0), *s = f.atom(0);
        dm_PeptideBondType type = dm_PeptideNH;
        EXPECT_EQ(dm_tPeptideBond(f.bond(c.bond), o, cc, n, s, type), c.result);
        // The short form must give the same answer as the one with outputs.
        EXPECT_EQ(dm_tPeptideBond(f.bond(c.bond)), c.result);
        EXPECT_EQ(type, c.type);
        // A negative index stands for an expected null and so never reaches f.atom.
        auto node = [&](int i) { return i < 0 ? nullptr : f.atom(i); };
        EXPECT_EQ(o, node(c.oxygen));
        EXPECT_EQ(cc, node(c.carbon));
        EXPECT_EQ(n, node(c.nitrogen));
        EXPECT_EQ(s, node(c.substituent));
    }
}

TEST(ElemBonds, CisTransByDirectionCodes)
{
    // Only codes 3 and 4 carry a side. Equal codes mean cis and different ones trans; when either
    // code is something else, both answers are 0, so "not cis" does not imply trans.
    struct Case {
        int d1, d2;
        short cis, trans;
    };
    const Case cases[] = {{3, 3, 1, 0}, {4, 4, 1, 0}, {3, 4, 0, 1}, {4, 3, 0, 1},
                          {1, 1, 0, 0}, {2, 2, 0, 0}, {0, 0, 0, 0}, {3, 1, 0, 0}};
    // Bonds 0 and 2 are the single bonds on either side of the double bond 1-2.
    zt::FragPtr f = makeFrag("C C C C", "0-1 1-2:200 2-3");
    db_Bond* b1 = f.bond(0);
    db_Bond* b2 = f.bond(2);
    for (const Case& c : cases) {
        // The direction is stored as seen from an atom. Atoms 1 and 2, the ends of the double
        // bond, are used for setting and asking alike; the same code seen from the outer ends need
        // not mean the same side.
        db_rBondAtomDirection(b1, f.atom(1), c.d1);
        db_rBondAtomDirection(b2, f.atom(2), c.d2);
        EXPECT_EQ(dm_tBondsAreCis(b1, f.atom(1), b2, f.atom(2)), c.cis) << c.d1 << "," << c.d2;
        EXPECT_EQ(dm_tBondsAreTrans(b1, f.atom(1), b2, f.atom(2)), c.trans) << c.d1 << "," << c.d2;
    }
    // In each call a single argument is null, so the text names exactly that argument.
    EXPECT_EQ(stopText([&] { dm_tBondsAreCis(nullptr, f.atom(1), b2, f.atom(2)); }), "dm: nil dbBond1 passed!");
    EXPECT_EQ(stopText([&] { dm_tBondsAreTrans(b1, f.atom(1), nullptr, f.atom(2)); }), "dm: nil dbBond2 passed!");
    EXPECT_EQ(stopText([&] { dm_tBondsAreCis(b1, nullptr, b2, f.atom(2)); }), "dm: nil dbAtom1 passed!");
}

TEST(ElemBonds, RingAndChainBondCounts)
{
    zt::FragPtr f = makeFrag("C C C C", "0-1 1-2 2-0 0-3");
    // The three bonds of the triangle are marked by hand, and bond 3 stays unmarked. Atom 0 then
    // has two ring bonds and one chain bond, which together are all its bonds.
    for (int i = 0; i < 3; ++i) f.bond(i)->setInRing(1);
    EXPECT_EQ(dm_countIncidentBondsInRings(f.atom(0)), 2);
    EXPECT_EQ(dm_countIncidentBondsInChains(f.atom(0)), 1);
    EXPECT_EQ(dm_countIncidentBondsInRings(f.atom(3)), 0);
    EXPECT_EQ(dm_countIncidentBondsInChains(f.atom(3)), 1);
    EXPECT_EQ(stopText([] { dm_countIncidentBondsInRings(nullptr); }), "dm: nil dbAtom passed!");
}

// --- valence repair -----------------------------------------------------------------------------

TEST(ElemValence, FixByCharge)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        // This flag governs lowering the charge for an atom with too few bonds. Boron with too
        // many bonds receives -1 even when the flag is 0.
        short allowNegative;
        short result;
        int charge;
    };
    // Four bonds on nitrogen are one more than its valence 3 and give +1, and three on oxygen
    // likewise. Chlorine and fluorine with two bonds are refused and keep charge 0. An atom that
    // is already balanced answers 1 without a change.
    const Case cases[] = {
        {"four-bonded boron", "B H H H H", "0-1 0-2 0-3 0-4", 0, 1, -1},
        {"four-bonded nitrogen", "N H H H H", "0-1 0-2 0-3 0-4", 0, 1, 1},
        {"three-bonded oxygen", "O H H H", "0-1 0-2 0-3", 0, 1, 1},
        {"two-bonded chlorine", "Cl C C", "0-1 0-2", 0, 0, 0},
        {"two-bonded fluorine", "F C C", "0-1 0-2", 0, 0, 0},
        {"balanced", "O H H", "0-1 0-2", 0, 1, 0},
        {"one-bonded oxygen, negative allowed", "O C", "0-1", 1, 1, -1},
        {"one-bonded oxygen, negative refused", "O C", "0-1", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        // The valence is read before the call, since this repair may touch the charge but must
        // leave the valence as it was.
        const int valence = f.atom(0)->valence();
        EXPECT_EQ(dm_fixAtomValenceByCharge(f.atom(0), c.allowNegative), c.result);
        EXPECT_EQ(f.atom(0)->charge(), c.charge);
        EXPECT_EQ(f.atom(0)->valence(), valence);
    }
}

TEST(ElemValence, ExpandValence)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        short allowNegative;
        // A result of 1 means that bonds, valence and charge fit afterwards, except that an atom
        // whose valence starts at 0 answers 0 in all three rows, even when its charge was changed.
        short result;
        int valence, charge;
    };
    // Phosphorus and sulfur move up to valences 5 and 6 that match their bonds without a charge.
    // Sulfur with four carbons stays at 2 and takes 4 - 2 = +2. Chlorine with two bonds may reach
    // valence 3 with charge 2 - 3 = -1 if negative charges are allowed; if not, the valence goes
    // back to 1.
    const Case cases[] = {
        {"PF5 raises phosphorus to 5", "P F F F F F", "0-1 0-2 0-3 0-4 0-5", 0, 1, 5, 0},
        {"SF6 raises sulfur to 6", "S F F F F F F", "0-1 0-2 0-3 0-4 0-5 0-6", 0, 1, 6, 0},
        {"sulfur, four bonds: charge at valence 2", "S C C C C", "0-1 0-2 0-3 0-4", 0, 1, 2, 2},
        {"ammonium by charge", "N H H H H", "0-1 0-2 0-3 0-4", 0, 1, 3, 1},
        {"chlorine, no fit: valence restored", "Cl C C", "0-1 0-2", 0, 0, 1, 0},
        {"chlorine, negative allowed", "Cl C C", "0-1 0-2", 1, 1, 3, -1},
        {"valence 0 balanced still answers 0", "He", "", 0, 0, 0, 0},
        {"valence 0 overloaded", "He H", "0-1", 0, 0, 0, 0},
        {"valence 0 fixed by charge: charge kept, answer 0", "B:0 H", "0-1", 0, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_expandAtomValenceAndChargeIfNecessary(f.atom(0), c.allowNegative), c.result);
        // Valence and charge are checked for refused rows too, because a failed attempt must not
        // leave a trial valence behind.
        EXPECT_EQ(f.atom(0)->valence(), c.valence);
        EXPECT_EQ(f.atom(0)->charge(), c.charge);
    }
    EXPECT_EQ(stopText([] { dm_expandAtomValenceAndChargeIfNecessary(nullptr, 0); }),
              "dm_expandAtomValenceAndChargeIfNecessary: Null Atom!\n");
}

// --- projected points of terminal acceptors ---------------------------------------------------------

TEST(ElemProjected, RotatableAndBendable)
{
    struct Case {
        const char* name;
        const char* atoms;
        const char* bonds;
        // No row has both flags: rotatable goes with a tetrahedral atom or neighbour on a single
        // heavy partner, bendable with a planar C=O.
        short rotatable, bendable;
    };
    // Among the C=O rows the other group on the carbon decides: esters, amides and ketones can
    // bend, the acid and its anion cannot. Water has no heavy partner and the ether oxygen has
    // two, so both are neither. A linear nitrile has no direction to turn or bend.
    const Case cases[] = {
        {"methanol O", "O C H H H H", "0-1 0-2 1-3 1-4 1-5", 1, 0},
        {"acetone O", "O C C C", "0-1:200 1-2 1-3", 0, 1},
        {"formaldehyde O", "O C H H", "0-1:200 1-2 1-3", 0, 1},
        {"methyl acetate O=", "O C C O C", "0-1:200 1-2 1-3 3-4", 0, 1},
        {"acetic acid O=", "O C C O H", "0-1:200 1-2 1-3 3-4", 0, 0},
        {"acetate O=", "O C C O-", "0-1:200 1-2 1-3", 0, 0},
        {"acetamide O", "O C C N H H", "0-1:200 1-2 1-3 3-4 3-5", 0, 1},
        {"nitroso O", "O N C", "0-1:200 1-2", 0, 0},
        {"water O", "O H H", "0-1 0-2", 0, 0},
        {"ether O", "O C C", "0-1 0-2", 0, 0},
        {"acetonitrile N (linear, linear neighbour)", "N C C", "0-1:300 1-2", 0, 0},
        {"methylamine N", "N C H H", "0-1 0-2 0-3", 1, 0},
        {"sulfoxide O (td neighbour)", "O S:4 C C", "0-1:200 1-2 1-3", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = makeFrag(c.atoms, c.bonds);
        // The oxygen or nitrogen under test is atom 0 in each row.
        EXPECT_EQ(dm_tAtomProjectedPointsBendable(f.atom(0)), c.bendable);
        EXPECT_EQ(dm_tAtomProjectedPointsRotatable(f.atom(0)), c.rotatable);
    }
}

}  // namespace
