// Canonical ranking, symmetry classes, atom groups and stereo centres.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dmCanon.h"
#include "fixture.h"
#include "smilesWriteSupport.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using swt::classesOf;
using swt::ranksOf;

// Walks the fragment's atom list, so the indices come out in that order and can be compared with a
// literal list. index() counts nodes, not atoms: with a marker placed first, the first atom
// reports 1.
std::vector<int> centresOf(db_Frag* frag)
{
    std::vector<int> out;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (a->stereoFlags() & db_StereoCenter) out.push_back(a->index());
    return out;
}

// Ranks are distinct even for equivalent atoms. The two ethane carbons tie on symmetry, and the
// tie is broken in favour of the later one, hence {2, 1} instead of {1, 1}.
TEST(CanonRanking, EquivalentAtomsLaterInOrderRankFirst)
{
    swt::Mol ethane("C C", "0-1");
    zt::FragPtr f = ethane.build();
    EXPECT_EQ(ranksOf(f.get()), (std::vector<int>{2, 1}));
    // Ethanol: methyl (degree 1, carbon) before oxygen (degree 1) before CH2.
    zt::FragPtr e = swt::Mol("C C O", "0-1 1-2").build();
    EXPECT_EQ(ranksOf(e.get()), (std::vector<int>{1, 3, 2}));
}

// The two hubs agree on twelve fluorines each, so a ranking that looked at no more than twelve
// neighbours would put both sulfurs in one class.
TEST(CanonRanking, AtomsWithMoreThanTwelveHeavyNeighboursRank)
{
    // Two sulfur hubs of 13 neighbours each; they differ only in the 13th.
    std::string atoms = "S S";
    std::string bonds;
    // The hubs take indices 0 and 1, so neighbour i is atom i + 2. Atoms 2 to 14 hang on hub 0 and
    // 15 to 27 on hub 1; i = 12 makes atom 14, the last neighbour of hub 0, the single chlorine.
    for (int i = 0; i < 26; ++i) {
        atoms += i == 12 ? " Cl" : " F";
        bonds += " " + std::to_string(i < 13 ? 0 : 1) + "-" + std::to_string(i + 2);
    }
    zt::FragPtr f = zt::makeFrag(atoms, bonds);
    const std::vector<int> classes = classesOf(f.get());
    EXPECT_NE(classes[0], classes[1]);
    EXPECT_NE(classes[2], classes[15]);  // fluorines of different hubs
    EXPECT_EQ(classes[2], classes[3]);
    std::vector<int> ranks = ranksOf(f.get());
    // Once sorted, the ranks must read 1 to 28, which holds only if no rank is missing or shared,
    // although the fluorines of one hub share a class.
    std::sort(ranks.begin(), ranks.end());
    for (int i = 0; i < 28; ++i) EXPECT_EQ(ranks[static_cast<size_t>(i)], i + 1);
}

// Unlike ranks, classes keep ties: equivalent heavy atoms share a number. Hydrogens take part as
// entries of -1, which is why ethane yields eight values for two carbons.
TEST(SymmetryClasses, HandCheckedMolecules)
{
    zt::FragPtr ethane = swt::Mol("C C", "0-1").build();
    EXPECT_EQ(classesOf(ethane.get()), (std::vector<int>{1, 1, -1, -1, -1, -1, -1, -1}));
    zt::FragPtr benzene = zt::benzene(true);
    EXPECT_EQ(classesOf(benzene.get()), (std::vector<int>{1, 1, 1, 1, 1, 1, -1, -1, -1, -1, -1, -1}));
    zt::FragPtr propanol = swt::Mol("C C C O", "0-1 1-2 2-3").build();
    const std::vector<int> c = classesOf(propanol.get());
    // The comparison stops after the four heavy atoms; the hydrogens that build() adds come behind
    // them. The order matches the ranking: methyl 1, oxygen 2, then the two inner carbons.
    EXPECT_EQ(std::vector<int>(c.begin(), c.begin() + 4), (std::vector<int>{1, 3, 4, 2}));
    // Only hydrogens: the vector is not touched.
    zt::FragPtr h2 = zt::makeFrag("H H", "0-1");
    ku_VecT<int> untouched;
    // Seeding one recognisable value lets the checks tell an untouched vector from one that was
    // cleared, extended or overwritten.
    untouched.append(42);
    dm_findFragSymmetryGroup(h2.get(), untouched);
    EXPECT_EQ(untouched.size(), 1);
    EXPECT_EQ(untouched.get(0), 42);
}

TEST(SymmetryClasses, IndexedByNodeWithOtherNodesFirst)
{
    // A marker node before the atoms: classes go by node index and the stereo
    // search looks them up the same way, so the centre is still found.
    zt::FragPtr f = swt::Mol("C F Cl Br", "0-1 0-2 0-3").build();
    // Inserting at position 0 shifts each atom up by one: marker 0, carbon 1, fluorine 2, chlorine
    // 3, bromine 4, hydrogen 5. The marker gets -1 just as the hydrogen does.
    f->addNode(new db_Marker(6), 0);
    const std::vector<int> c = classesOf(f.get());
    ASSERT_EQ(c.size(), 6u);
    EXPECT_EQ(c[0], -1);
    EXPECT_EQ(c[5], -1);  // the hydrogen
    EXPECT_EQ(c[2], 1);   // fluorine
    EXPECT_EQ(c[1], 4);   // carbon
    dm_findStereoCenters(f.get(), 0);
    EXPECT_EQ(centresOf(f.get()), (std::vector<int>{1}));
}

TEST(AtomGroups, RingsAndDoubleBondsInEveryComponent)
{
    // Ethane first, then cyclopropane with a vinyl group: the second component is
    // searched too.
    zt::FragPtr f = zt::makeFrag("C C C C C C C", "0-1 2-3 3-4 4-2 4-5 5-6:200");
    ku_VecT<atomDVecX> groups;
    ku_VecT<ie_DFSBiconLabel> labels;
    dm_findAtomGroups(f.get(), groups, labels);
    // A label's group is an index into groups, so the same number serves to compare two atoms and
    // to fetch their member list.
    auto groupOf = [&](int i) { return labels.get(i).group; };
    // A single bond outside a ring separates its ends, so 0 and 1 differ, as do 4 and 5. The ring
    // 2, 3, 4 forms a group of three and the double bond 5=6 a group of two.
    EXPECT_NE(groupOf(0), groupOf(1));
    EXPECT_EQ(groupOf(2), groupOf(3));
    EXPECT_EQ(groupOf(3), groupOf(4));
    EXPECT_NE(groupOf(4), groupOf(5));
    EXPECT_EQ(groupOf(5), groupOf(6));
    EXPECT_EQ(groups.get(groupOf(2)).size(), 3);
    EXPECT_EQ(groups.get(groupOf(5)).size(), 2);
}

struct CentreCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    // Expected indices in atom order. Both ends of a stereo double bond count as centres, so
    // 2-butene lists 1 and 2.
    std::vector<int> centres;
};

TEST(StereoCentres, Cases)
{
    // Many cases work as pairs that differ in one respect. Ring atoms 0 and 3 of
    // 1,4-dimethylcyclohexane qualify through each other, while the lone substituted carbon of
    // methylcyclohexane does not. Seven ring atoms give no double bond centres and eight do. The
    // two piperidine entries share their bonds and differ only in how the nitrogen is written.
    const CentreCase cases[] = {
        {"CHFClBr", "C F Cl Br", "0-1 0-2 0-3", {0}},
        {"CH2FCl", "C F Cl", "0-1 0-2", {}},
        {"1,4-dimethylcyclohexane", "C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 3-7", {0, 3}},
        {"methylcyclohexane", "C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6", {}},
        {"2-butene", "C C C C", "0-1 1-2:200 2-3", {1, 2}},
        {"isobutene", "C C C C", "0-1:200 1-2 1-3", {}},
        {"allene end", "C C C C C", "0-1 1-2:200 2-3:200 3-4", {}},
        {"1,4-dimethylpiperidinium", "N+*1 C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 3-7", {0, 3}},
        {"dimethylcyclohexane after ethane", "C C C C C C C C C C", "0-1 2-3 3-4 4-5 5-6 6-7 7-2 2-8 5-9", {2, 5}},
        {"1,4-dimethylpiperidine", "N C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-0 0-6 3-7", {}},
        // A double bond in a ring of fewer than eight atoms cannot be trans.
        {"cycloheptene", "C C C C C C C", "0-1:200 1-2 2-3 3-4 4-5 5-6 6-0", {}},
        {"1-methylcyclohexene", "C C C C C C C", "0-1:200 1-2 2-3 3-4 4-5 5-0 0-6", {}},
        {"cyclooctene", "C C C C C C C C", "0-1:200 1-2 2-3 3-4 4-5 5-6 6-7 7-0", {0, 1}},
        {"ethylidene off a ring", "C C C C C C C C", "0-1 1-2 2-3 3-4 4-5 5-1 0-6:200 6-7", {0, 6}},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        zt::FragPtr f = swt::Mol(c.atoms, c.bonds).build();
        dm_findStereoCenters(f.get(), 0);
        // The whole list is compared, so an extra centre fails the case just as a missing one
        // does.
        EXPECT_EQ(centresOf(f.get()), c.centres);
    }
}

TEST(StereoCentres, ResetFollowsDeterminedBit)
{
    // Ethane carbons: bit 3 without bit 2 goes, bit 2 brings bit 3.
    zt::FragPtr f = swt::Mol("C C", "0-1").build();
    f.atom(0)->setStereoFlags(db_StereoCenter);
    f.atom(1)->setStereoFlags(db_StereoDetermined);
    // Neither carbon is a centre by structure, so the outcome rests on the preset flags. With 0 as
    // second argument the flags stay as they were; with 1 they are reset. The second call works on
    // what the first one left.
    dm_findStereoCenters(f.get(), 0);
    EXPECT_EQ(centresOf(f.get()), (std::vector<int>{0}));
    dm_findStereoCenters(f.get(), 1);
    EXPECT_EQ(centresOf(f.get()), (std::vector<int>{1}));
}

TEST(CanonNumbering, EthanolInAnyOrderAndSalts)
{
    swt::Mol m("O C C", "0-1 1-2");  // hydroxyl H, CH2 hydrogens, methyl hydrogens
    for (unsigned seed : {0u, 3u, 9u}) {
        SCOPED_TRACE(seed);
        zt::FragPtr f = m.build(seed);
        const int n = f->nodesSize();
        ku_VecT<int> canon, inverse;
        generateCanonVector(f.get(), n, canon);
        ASSERT_EQ(canon.size(), n);
        // A negative first entry marks a failed numbering. Stopping here keeps it from being used
        // as an atom index below.
        ASSERT_GE(canon.get(0), 0);
        auto elem = [&](int i) { return f.atom(canon.get(i))->elem()->atomicNumber(); };
        EXPECT_EQ(elem(0), 6);
        EXPECT_EQ(elem(1), 6);
        EXPECT_EQ(elem(2), 8);
        EXPECT_EQ(du_sAtomBond(f.atom(canon.get(0))), 4);  // methyl first
        // A hydrogen has a single bond, so the far end of its first bond is the atom it sits on.
        auto parentOf = [&](int i) { return db_oOtherAtomBond(f.atom(canon.get(i))->firstBond(), f.atom(canon.get(i))); };
        // Hydrogens follow the heavy atoms, grouped in the order of their parents. Both carbons
        // have four bonds, so it is the three hydrogens here against two below that tell methyl
        // from CH2.
        for (int i = 3; i < 6; ++i) EXPECT_EQ(parentOf(i), f.atom(canon.get(0)));
        for (int i = 6; i < 8; ++i) EXPECT_EQ(parentOf(i), f.atom(canon.get(1)));
        EXPECT_EQ(parentOf(8), f.atom(canon.get(2)));
        generateInverseVector(canon, n, inverse);
        // canon leads from the new place to the old index and inverse leads back, so going through
        // both must return i.
        for (int i = 0; i < n; ++i) EXPECT_EQ(inverse.get(canon.get(i)), i);

        zt::FragPtr copy(db_cFrag());
        // Nodes come first because the edges are attached between atoms that already exist in the
        // copy; inverse is needed to turn old bond ends into new places.
        createCanonNodes(f.get(), copy.get(), n, canon);
        attachCanonEdges(f.get(), copy.get(), n, canon, inverse);
        EXPECT_EQ(du_sFragAtom(copy.get()), n);
        EXPECT_EQ(du_sFragBond(copy.get()), du_sFragBond(f.get()));
        for (db_Bond* b = copy->firstBond(); b; b = copy->nextBond(b)) EXPECT_LT(b->atom1()->index(), b->atom2()->index());
        EXPECT_EQ(swt::smiles(copy.get()), "CCO");
    }
    // A salt is written whole, so its canonical vector is complete.
    zt::FragPtr salt = swt::Mol("C C O O- Na+", "0-1 1-2:200 1-3").build();
    ku_VecT<int> canon;
    generateCanonVector(salt.get(), salt->nodesSize(), canon);
    EXPECT_GE(canon.get(0), 0);
    zt::FragPtr none = zt::makeFrag("H H", "0-1");
    // canon still holds the salt's complete numbering, so the -1000 checked next must have been
    // written by this call.
    generateCanonVector(none.get(), 2, canon);
    EXPECT_EQ(canon.get(0), -1000);
}

}  // namespace
