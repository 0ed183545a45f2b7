// Deciding and storing valences: ordinary and charged atoms, bare cations, the
// column-13 anion, aromatic mismatches, and the repairs of dative S-O bonds,
// nitro groups and aromatic amine oxides.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "dmValence.h"
#include "fixture.h"
#include "messages.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

// Valence, charge and hydrogen count of every heavy atom, in atom order, as
// "v/q/H" joined by blanks.
std::string heavyAtoms(db_Frag* f)
{
    std::string out;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        if (du_tAtomIsHydrogen(a)) continue;
        int h = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) h += du_tAtomIsHydrogen(db_oOtherAtomBond(b, a));
        if (!out.empty()) out += ' ';
        out += std::to_string(a->valence()) + "/" + std::to_string(a->charge()) + "/" + std::to_string(h);
    }
    return out;
}

struct ChemCase {
    const char* name;
    const char* smiles;
    const char* heavy;  // heavyAtoms() after reading with all hydrogens
    int groupFixed;     // "DMGroupValenceFixed" messages
    int dativeFixed;    // "DMDativeSOFixed" messages
};

// Test names and failure output show the case by its fields, never as raw bytes.
void PrintTo(const ChemCase& c, std::ostream* os) { *os << c.name << " \"" << c.smiles << '"'; }

class SmallMolecules : public ::testing::TestWithParam<ChemCase> {};

// Small molecules read with all hydrogens: every atom's valence is decided by
// dm_setAtomValence; charge-separated groups written with too many bonds come out
// as their charged forms.
TEST_P(SmallMolecules, ValencesChargesAndHydrogens)
{
    const ChemCase& c = GetParam();
    zt::MessageRecorder messages;
    zt::FragPtr f = valtest::readWithHydrogens(c.smiles);
    ASSERT_TRUE(f) << c.smiles;
    EXPECT_EQ(heavyAtoms(f.get()), c.heavy);
    EXPECT_EQ(messages.count("DMGroupValenceFixed"), c.groupFixed);
    EXPECT_EQ(messages.count("DMDativeSOFixed"), c.dativeFixed);
}

INSTANTIATE_TEST_SUITE_P(
    Chemistry, SmallMolecules,
    ::testing::Values(
        ChemCase{"Water", "O", "2/0/2", 0, 0}, ChemCase{"Ammonia", "N", "3/0/3", 0, 0},
        ChemCase{"Ammonium", "[NH4+]", "3/1/4", 0, 0}, ChemCase{"Methane", "C", "4/0/4", 0, 0},
        ChemCase{"Ethylene", "C=C", "4/0/2 4/0/2", 0, 0}, ChemCase{"Acetylene", "C#C", "4/0/1 4/0/1", 0, 0},
        ChemCase{"Formaldehyde", "C=O", "4/0/2 2/0/0", 0, 0},
        ChemCase{"AceticAcid", "CC(=O)O", "4/0/3 4/0/0 2/0/0 2/0/1", 0, 0},
        ChemCase{"Acetate", "CC(=O)[O-]", "4/0/3 4/0/0 2/0/0 2/-1/0", 0, 0},
        ChemCase{"NitromethaneCharged", "C[N+](=O)[O-]", "4/0/3 3/1/0 2/0/0 2/-1/0", 0, 0},
        ChemCase{"NitromethaneFiveValent", "CN(=O)=O", "4/0/3 3/1/0 2/-1/0 2/0/0", 1, 0},
        ChemCase{"PyridineNOxideCharged", "[O-][n+]1ccccc1", "2/-1/0 3/1/0 4/0/1 4/0/1 4/0/1 4/0/1 4/0/1", 0, 0},
        ChemCase{"PyridineNOxideWritten", "O=n1ccccc1", "2/-1/0 3/1/0 4/0/1 4/0/1 4/0/1 4/0/1 4/0/1", 1, 0},
        ChemCase{"Dmso", "CS(=O)C", "4/0/3 4/0/0 2/0/0 4/0/3", 0, 0},
        ChemCase{"DmsoDative", "C[S+](C)[O-]", "4/0/3 4/0/0 4/0/3 2/0/0", 0, 1},
        ChemCase{"SulfuricAcid", "OS(=O)(=O)O", "2/0/1 6/0/0 2/0/0 2/0/0 2/0/1", 0, 0},
        ChemCase{"SulfuricAcidDative", "O[S+2]([O-])([O-])O", "2/0/1 6/0/0 2/0/0 2/0/0 2/0/1", 0, 2},
        ChemCase{"Phosphate", "[O-]P(=O)([O-])[O-]", "2/-1/0 5/0/0 2/0/0 2/-1/0 2/-1/0", 0, 0},
        ChemCase{"SodiumCation", "[Na+]", "1/1/0", 0, 0}, ChemCase{"Chloride", "[Cl-]", "1/-1/0", 0, 0},
        ChemCase{"Hydroxide", "[OH-]", "2/-1/1", 0, 0},
        ChemCase{"Benzene", "c1ccccc1", "4/0/1 4/0/1 4/0/1 4/0/1 4/0/1 4/0/1", 0, 0},
        ChemCase{"Pyridine", "c1ccncc1", "4/0/1 4/0/1 4/0/1 3/0/0 4/0/1 4/0/1", 0, 0},
        ChemCase{"Pyrrole", "c1cc[nH]c1", "4/0/1 4/0/1 4/0/1 3/0/1 4/0/1", 0, 0},
        ChemCase{"TetramethylBorate", "[B-](C)(C)(C)C", "5/-1/0 4/0/3 4/0/3 4/0/3 4/0/3", 0, 0}),
    [](const ::testing::TestParamInfo<ChemCase>& info) { return std::string(info.param.name); });

// Reading never changes a molecule's net charge: the repairs of charge-separated
// groups move charge between atoms, they neither make nor lose any.
struct NetChargeCase {
    const char* smiles;
    int netCharge;  // the sum of the charges written; a refused text has none
    bool read;
};

void PrintTo(const NetChargeCase& c, std::ostream* os) { *os << '"' << c.smiles << '"'; }

class ReadNetCharge : public ::testing::TestWithParam<NetChargeCase> {};

TEST_P(ReadNetCharge, IsTheChargeWritten)
{
    const NetChargeCase& c = GetParam();
    zt::FragPtr f = valtest::readWithHydrogens(c.smiles);
    ASSERT_EQ(static_cast<bool>(f), c.read);
    if (!f) return;
    int net = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) net += a->charge();
    EXPECT_EQ(net, c.netCharge);
}

INSTANTIATE_TEST_SUITE_P(
    ChargedInputs, ReadNetCharge,
    ::testing::Values(
        NetChargeCase{"[NH4+]", 1, true}, NetChargeCase{"CC(=O)[O-]", -1, true},
        NetChargeCase{"[NH3+]CC(=O)[O-]", 0, true}, NetChargeCase{"C[N+](C)(C)CC(=O)[O-]", 0, true},
        // N-oxides and nitro groups written charge-separated and with N=O.
        NetChargeCase{"C[N+](C)(C)[O-]", 0, true}, NetChargeCase{"CN(C)(C)=O", 0, false},
        NetChargeCase{"[O-][n+]1ccccc1", 0, true}, NetChargeCase{"O=n1ccccc1", 0, true},
        NetChargeCase{"C[N+](=O)[O-]", 0, true}, NetChargeCase{"CN(=O)=O", 0, true},
        // An aromatic N+ that already carries its charge keeps it: no second charge
        // on the oxygen.
        NetChargeCase{"O=[n+]1cc(CC)cc[c-]1C", 0, true}, NetChargeCase{"[N-](=O)(C)C", -1, false},
        // Dative sulphur-oxygen bonds.
        NetChargeCase{"C[S+](C)[O-]", 0, true}, NetChargeCase{"O[S+2]([O-])([O-])O", 0, true},
        NetChargeCase{"[O-]P(=O)([O-])[O-]", -3, true}, NetChargeCase{"[B-](C)(C)(C)C", -1, true},
        NetChargeCase{"c1cc[n-]c1", -1, true}, NetChargeCase{"c1cc[nH+]cc1", 1, true}));

struct ValenceCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    short result;
    int valence;  // of atom 0 afterwards
    short mismatch;
};

void PrintTo(const ValenceCase& c, std::ostream* os)
{
    *os << c.name << " atoms \"" << c.atoms << "\" bonds \"" << c.bonds << '"';
}

class SetAtomValence : public ::testing::TestWithParam<ValenceCase> {};

TEST_P(SetAtomValence, DecidesAndStores)
{
    const ValenceCase& c = GetParam();
    zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
    short mismatch = 7;
    EXPECT_EQ(dm_setAtomValence(f.atom(0), mismatch), c.result);
    EXPECT_EQ(f.atom(0)->valence(), c.valence);
    EXPECT_EQ(mismatch, c.mismatch);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SetAtomValence,
    ::testing::Values(
        ValenceCase{"Ammonium", "N+:0 H H H H", "0-1 0-2 0-3 0-4", 1, 3, 0},
        ValenceCase{"Methane", "C:0 H H H H", "0-1 0-2 0-3 0-4", 1, 4, 0},
        ValenceCase{"Hydroxide", "O-:0 H", "0-1", 1, 2, 0},
        // A bare ammonium ion without its hydrogens: v = -1 and 1 is no valence of N.
        ValenceCase{"BareAmmonium", "N+", "", 0, 3, 0},
        ValenceCase{"BareSodiumCation", "Na+:0", "", 1, 1, 0},
        ValenceCase{"TetracoordinateBoronAnion", "B- C C C C", "0-1 0-2 0-3 0-4", 1, 5, 0},
        ValenceCase{"PentavalentCarbon", "C C C C C C", "0-1 0-2 0-3 0-4 0-5", 0, 4, 0},
        // Metals carry the bonds of their complexes: a square-planar nickel chelate,
        // a copper with four oxygens and a charge, an octahedral iron.
        ValenceCase{"NickelChelate", "Ni O O O O", "0-1 0-2 0-3 0-4", 1, 4, 0},
        ValenceCase{"ChargedCopperComplex", "Cu+2 O O O O", "0-1 0-2 0-3 0-4", 1, 2, 0},
        ValenceCase{"CopperWithFourOxygens", "Cu O O O O", "0-1 0-2 0-3 0-4", 1, 4, 0},
        ValenceCase{"OctahedralIron", "Fe N N N N N N", "0-1 0-2 0-3 0-4 0-5 0-6", 1, 6, 0},
        // A donor atom bonded to a metal: one bond beyond its valence; not two.
        ValenceCase{"AmmineNitrogen", "N Cu H H H", "0-1 0-2 0-3 0-4", 1, 4, 0},
        ValenceCase{"AquaOxygen", "O Fe H H", "0-1 0-2 0-3", 1, 3, 0},
        ValenceCase{"OverboundAmmineNitrogen", "N Cu H H H H", "0-1 0-2 0-3 0-4 0-5", 0, 3, 0},
        // Silicon is no metal: five bonds stay refused.
        ValenceCase{"PentacoordinateSilicon", "Si C C C C C", "0-1 0-2 0-3 0-4 0-5", 0, 4, 0},
        ValenceCase{"AromaticCarbon", "c:0 c c H", "0-1:150 0-2:150 0-3", 1, 4, 0},
        // Acceptable by the table (P 5) but not the default valence of an aromatic atom.
        ValenceCase{"AromaticMismatch", "p c c O", "0-1:150 0-2:150 0-3:200", 0, 3, 1},
        // An aromatic N+ written with =O (v = 4) carries its charge already: no
        // repair (it would add a charge), and v = 4 is not accepted.
        ValenceCase{"ChargedAromaticNitrogenWithOxo", "n+ c c O", "0-1:150 0-2:150 0-3:200", 0, 3, 1}),
    [](const ::testing::TestParamInfo<ValenceCase>& info) { return std::string(info.param.name); });

TEST(SetAtomValenceRepair, NitroGroupIsRepairedAndAccepted)
{
    zt::MessageRecorder messages;
    zt::FragPtr f = zt::makeFrag("C N O O", "0-1 1-2:200 1-3:200");
    db_Atom* n = f.atom(1);
    short mismatch = 0;
    EXPECT_EQ(dm_setAtomValence(n, mismatch), 1);
    EXPECT_EQ(mismatch, 0);
    EXPECT_EQ(n->valence(), 3);
    EXPECT_EQ(n->charge(), 1);
    EXPECT_EQ(f.atom(2)->charge(), -1);
    EXPECT_EQ(f.bond(1)->code(), 100);
    EXPECT_EQ(f.atom(3)->charge(), 0);  // only the first N=O changes
    EXPECT_EQ(f.bond(2)->code(), 200);
    EXPECT_EQ(messages.count("DMGroupValenceFixed"), 1);
    EXPECT_EQ(messages.values("DMGroupValenceFixed"), (std::vector<std::string>{"A nitro"}));
    // The repaired group is consistent: a second call accepts it unchanged.
    EXPECT_EQ(dm_setAtomValence(n, mismatch), 1);
    EXPECT_EQ(messages.count("DMGroupValenceFixed"), 1);
}

TEST(SetAtomValenceRepair, AromaticAmineOxideIsRepairedAndAccepted)
{
    zt::MessageRecorder messages;
    zt::FragPtr f = zt::makeFrag("n c c c c c O", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6:200");
    short mismatch = 1;
    EXPECT_EQ(dm_setAtomValence(f.atom(0), mismatch), 1);
    EXPECT_EQ(mismatch, 0);
    EXPECT_EQ(f.atom(0)->valence(), 3);
    EXPECT_EQ(f.atom(0)->charge(), 1);
    EXPECT_EQ(f.atom(6)->charge(), -1);
    EXPECT_EQ(f.bond(6)->code(), 100);
    EXPECT_EQ(messages.values("DMGroupValenceFixed"), (std::vector<std::string>{"An aromatic amine oxide"}));
}

TEST(SetAtomValenceRepair, ChargedNitrogenIsNotRepaired)
{
    // Making N+ = O into N+ - O- would give the molecule a charge it was not written
    // with; an N- is no nitro group either.
    zt::MessageRecorder messages;
    const std::pair<const char*, const char*> cases[] = {{"n+ c c O", "0-1:150 0-2:150 0-3:200"},
                                                         {"N- C C O", "0-1 0-2 0-3:200"}};
    for (const auto& [atoms, bonds] : cases) {
        SCOPED_TRACE(atoms);
        zt::FragPtr f = zt::makeFrag(atoms, bonds);
        const int charge = f.atom(0)->charge();
        short mismatch = 0;
        EXPECT_EQ(dm_setAtomValence(f.atom(0), mismatch), 0);
        EXPECT_EQ(f.atom(0)->charge(), charge);
        EXPECT_EQ(f.atom(3)->charge(), 0);
        EXPECT_EQ(f.bond(2)->code(), 200);
    }
    EXPECT_EQ(messages.count("DMGroupValenceFixed"), 0);
}

TEST(SetAtomValenceRepair, DativeSulphurOxygenBondsBecomeDouble)
{
    zt::MessageRecorder messages;
    zt::FragPtr f = zt::makeFrag("S+2 O- O- C C", "0-1 0-2 0-3 0-4");
    short mismatch = 0;
    EXPECT_EQ(dm_setAtomValence(f.atom(0), mismatch), 1);
    EXPECT_EQ(f.atom(0)->valence(), 6);
    EXPECT_EQ(f.atom(0)->charge(), 0);
    EXPECT_EQ(f.bond(0)->code(), 200);
    EXPECT_EQ(f.bond(1)->code(), 200);
    EXPECT_EQ(f.atom(1)->charge(), 0);
    EXPECT_EQ(f.atom(2)->charge(), 0);
    EXPECT_EQ(messages.count("DMDativeSOFixed"), 2);

    // Without carbons: v starts at 0 and the two repairs bring it to 4.
    zt::FragPtr g = zt::makeFrag("S+2 O- O-", "0-1 0-2");
    EXPECT_EQ(dm_setAtomValence(g.atom(0), mismatch), 1);
    EXPECT_EQ(g.atom(0)->valence(), 4);
    EXPECT_EQ(g.atom(0)->charge(), 0);
}

TEST(SetAtomValenceRepair, NullAtomIsAProgrammingError)
{
    short mismatch = 0;
    EXPECT_EQ(valtest::stopText([&] { dm_setAtomValence(nullptr, mismatch); }), "dm_setAtomValence: Null Atom!\n");
}

}  // namespace
