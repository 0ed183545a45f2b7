// CIP neighbour ranking: weights, sphere comparisons, ties, the sense from the
// ranked neighbours, and the bounds of the branch records.
#include <gtest/gtest.h>

#include <vector>

#include "dmCIP.h"
#include "stereoTestSupport.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

// A centre atom 0 with the listed neighbours 1.. bonded to it.
zt::FragPtr star(const std::string& atoms)
{
    zt::FragSpec s;
    s.atoms(atoms);
    for (int i = 1; i < static_cast<int>(s.atomList.size()); ++i) s.bond(0, i);
    zt::FragPtr f = s.build();
    du_caFragGeom(f.get(), nullptr);
    return f;
}

// One ranking with fresh bits; the bits must come back clear everywhere.
struct Ranking {
    int sense = 0;
    db_Atom* ranked[di_MAX_BRANCHES] = {};
};

Ranking rank(db_Frag* f, db_Atom* centre, int subrule = 1)
{
    db_ScopedUBit atomBit, bondBit;
    f->setAtomBits(atomBit.get(), false);
    f->setBondBits(bondBit.get(), false);
    Ranking r;
    linkData root;
    r.sense = di_setAtomChirality(centre, f->ownGeom(), atomBit.get(), bondBit.get(), r.ranked, root, subrule);
    EXPECT_FALSE(f->anyAtomBitsTrue(atomBit.get()));
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) EXPECT_FALSE(b->isBitSet(bondBit.get()));
    EXPECT_EQ(root.children, nullptr);
    return r;
}

// Appends a chain of `length` carbons to atom `from` of the spec.
void addCarbonChain(zt::FragSpec& s, int from, int length)
{
    int prev = from;
    for (int k = 0; k < length; ++k) {
        int idx = static_cast<int>(s.atomList.size());
        s.atom("C").bond(prev, idx);
        prev = idx;
    }
}

ku_VecT<double> list(std::vector<double> values)
{
    ku_VecT<double> v;
    for (double x : values) v.append(x);
    return v;
}

TEST(CipWeights, SubrulesAndPhantom)
{
    zt::FragPtr f = zt::makeFrag("C Cl c c n", "0-1 2-3:150 2-4:150");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    EXPECT_EQ(di_processSubrule(f.atom(1), g, 1), 17.0);
    EXPECT_NEAR(di_processSubrule(f.atom(1), g, 2), 35.45, 0.01);
    du_rAtomCIPChirality(f.atom(0), g, db_ChiralityR);
    EXPECT_DOUBLE_EQ(di_processSubrule(f.atom(0), g, 5), 6.1);
    du_rAtomCIPChirality(f.atom(0), g, db_ChiralityS);
    EXPECT_DOUBLE_EQ(di_processSubrule(f.atom(0), g, 5), 6.05);
    du_rAtomCIPChirality(f.atom(0), g, db_Chirality_r);
    EXPECT_DOUBLE_EQ(di_processSubrule(f.atom(0), g, 5), 6.0);
    EXPECT_EQ(di_processSubrule(f.atom(0), g, 1), 6.0);  // subrule 1 ignores the record
    EXPECT_EQ(zt::stopText([&] { di_processSubrule(f.atom(0), g, 3); }), "di_processSubrule : Unknown subrule!\n");

    // The mean of the aromatic neighbours (carbon 6, nitrogen 7), never a bonus.
    EXPECT_DOUBLE_EQ(di_getPhantomWeight(f.atom(2), 1), 6.5);
    EXPECT_DOUBLE_EQ(di_getPhantomWeight(f.atom(2), 5), 6.5);
    EXPECT_EQ(zt::stopText([&] { di_getPhantomWeight(f.atom(0), 1); }), "di_getPhantomWeight : no aromatic bonds!!\n");
}

TEST(CipWeights, SphereListComparison)
{
    struct Case {
        std::vector<double> a, b;
        int expected;
    };
    const Case cases[] = {
        {{8, 1}, {6, 3}, 1},     // equal sums: the running totals 8 and 6 decide
        {{6, 3}, {8, 1}, -1},
        {{6, 6, 1}, {6, 6, 1}, 0},
        {{6, 6, 6, 6}, {6, 6, 6}, 1},  // equal so far: the longer list is the greater
        {{6, 6}, {6, 6, 0}, -1},
        {{}, {}, 0},
        {{1}, {}, 1},
    };
    for (const Case& c : cases) {
        ku_VecT<double> a = list(c.a), b = list(c.b);
        EXPECT_EQ(di_compareSphereWeights(a, b, a.size(), b.size()), c.expected) << c.a.size() << " " << c.b.size();
    }
    ku_VecT<double> w = list({1, 8, 6, 17, 1});
    di_sortSphereWeights(w, 4);  // only the first four take part
    EXPECT_EQ(w[0], 17.0);
    EXPECT_EQ(w[1], 8.0);
    EXPECT_EQ(w[2], 6.0);
    EXPECT_EQ(w[3], 1.0);
    EXPECT_EQ(w[4], 1.0);
    EXPECT_EQ(di_sumSphereWeights(w, 3), 31.0);
    EXPECT_EQ(di_sumSphereWeights(w, 0), 0.0);
    EXPECT_EQ(di_sumSphereWeights(w, -2), 0.0);
}

TEST(CipWeights, ExhaustedTotalsTieWithinOneHundredth)
{
    struct Case {
        double sumA, weightA, sumB, weightB;
        int expected;
    };
    const Case cases[] = {
        {1.0, 0.0, 1.0, 0.01, 1},    // a difference of exactly 0.01 separates
        {0.0, 0.01, 0.0, 0.0, 1},
        {1.0, 0.0, 1.0, 0.005, -1},  // less than 0.01: two identical branches
        {6.0, 3.0, 4.0, 5.0, -1},    // equal totals over different spheres
    };
    for (const Case& c : cases) {
        linkArray b[2];
        b[0].sum = c.sumA;
        b[0].weights.append(c.weightA);
        b[1].sum = c.sumB;
        b[1].weights.append(c.weightB);
        for (linkArray& x : b) {
            x.count = 1;
            x.exhausted = 1;
        }
        EXPECT_EQ(di_testPriorities(b, 2), c.expected) << c.sumA << " " << c.weightB;
    }
}

TEST(CipRanking, BromochlorofluoromethaneFromCoordinates)
{
    // H < F < Cl < Br by atomic number. With H pointing away and Br -> Cl -> F
    // clockwise the sense is R (+1); the mirror image is S (-1).
    zt::FragPtr f = star("C H F Cl Br");
    zt::placeTetrahedron(f->ownGeom(), f.atom(0), f.atom(1), f.atom(4), f.atom(3), f.atom(2));
    Ranking r = rank(f.get(), f.atom(0));
    EXPECT_EQ(r.sense, 1);
    const char* order[4] = {"H", "F", "Cl", "Br"};
    for (int p = 0; p < 4; ++p) EXPECT_TRUE(stt::isElem(r.ranked[p], order[p])) << p;
    EXPECT_EQ(stt::freshCode(f.get(), f.atom(0)), db_ChiralityR);

    zt::mirrorZ(f->ownGeom());
    EXPECT_EQ(rank(f.get(), f.atom(0)).sense, -1);
    EXPECT_EQ(stt::freshCode(f.get(), f.atom(0)), db_ChiralityS);
}

TEST(CipRanking, ThreeNeighboursUseTheLowestThree)
{
    // A centre with three neighbours: the implicit lone pair is the lowest, and the
    // sense comes from F < Cl < Br, Br -> Cl -> F clockwise with the lone pair away.
    zt::FragPtr f = star("S F Cl Br");
    db_Conf* g = f->ownGeom();
    ku_Point* pts[3] = {db_f2ConfNodePoint(g, f.atom(1)), db_f2ConfNodePoint(g, f.atom(2)), db_f2ConfNodePoint(g, f.atom(3))};
    // Lone pair along -z; Br (90 deg), Cl (-30 deg), F (-150 deg): clockwise from above.
    *pts[2] = ku_Point(0, 140, 50);
    *pts[1] = ku_Point(121, -70, 50);
    *pts[0] = ku_Point(-121, -70, 50);
    EXPECT_EQ(rank(f.get(), f.atom(0)).sense, 1);
}

TEST(CipRanking, UndeterminedCentres)
{
    // Two hydrogens: two identical exhausted branches at once.
    zt::FragPtr twoH = star("C H H F Cl");
    zt::placeTetrahedron(twoH->ownGeom(), twoH.atom(0), twoH.atom(1), twoH.atom(2), twoH.atom(3), twoH.atom(4));
    EXPECT_EQ(rank(twoH.get(), twoH.atom(0)).sense, 0);

    // More bonds than branch records: undetermined, nothing written past them.
    zt::FragPtr seven = star("C H F Cl Br I F Cl");
    EXPECT_EQ(rank(seven.get(), seven.atom(0)).sense, 0);

    // A neighbour on the centre's own point gives no direction: 0, not a guess.
    zt::FragPtr flat = star("C H F Cl Br");
    zt::placeTetrahedron(flat->ownGeom(), flat.atom(0), flat.atom(1), flat.atom(4), flat.atom(3), flat.atom(2));
    *db_f2ConfNodePoint(flat->ownGeom(), flat.atom(3)) = *db_f2ConfNodePoint(flat->ownGeom(), flat.atom(0));
    EXPECT_EQ(rank(flat.get(), flat.atom(0)).sense, 0);
    // The lowest neighbour is not used for the sense, so it may sit anywhere.
    zt::placeTetrahedron(flat->ownGeom(), flat.atom(0), flat.atom(1), flat.atom(4), flat.atom(3), flat.atom(2));
    *db_f2ConfNodePoint(flat->ownGeom(), flat.atom(1)) = *db_f2ConfNodePoint(flat->ownGeom(), flat.atom(0));
    EXPECT_EQ(rank(flat.get(), flat.atom(0)).sense, 1);
}

TEST(CipRanking, NullArguments)
{
    zt::FragPtr f = star("C H F Cl Br");
    db_Atom* ranked[di_MAX_BRANCHES] = {};
    linkData root;
    db_Atom loose;
    EXPECT_EQ(zt::stopText([&] { di_setAtomChirality(&loose, f->ownGeom(), 1, 2, ranked, root, 1); }),
              "di_setAtomChirality : null centre!!\n");
    EXPECT_EQ(zt::stopText([&] { di_setAtomChirality(f.atom(0), nullptr, 1, 2, ranked, root, 1); }),
              "di_setAtomChirality : null conf!!\n");
}

TEST(CipRanking, TieThroughElevenSpheresIsUndetermined)
{
    // CHF with two identical 14-carbon chains: no sphere separates them.
    zt::FragSpec s;
    s.atoms("C H F");
    s.bond(0, 1).bond(0, 2);
    addCarbonChain(s, 0, 14);
    addCarbonChain(s, 0, 14);
    zt::FragPtr f = s.build();
    zt::walkGeometry(f.get(), du_caFragGeom(f.get(), nullptr), f.atom(0));
    EXPECT_EQ(rank(f.get(), f.atom(0)).sense, 0);
}

TEST(CipRanking, StoredChiralityBreaksTiesUnderSubruleFive)
{
    // Centre C0 with H, F and two CH(Cl)Br neighbours C3, C4 that differ only in
    // their recorded chirality.
    zt::FragPtr f = zt::makeFrag("C H F C C H Cl Br H Cl Br", "0-1 0-2 0-3 0-4 3-5 3-6 3-7 4-8 4-9 4-10");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::walkGeometry(f.get(), g, f.atom(0));
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(2), f.atom(3), f.atom(4));
    EXPECT_EQ(rank(f.get(), f.atom(0), 1).sense, 0);

    du_rAtomCIPChirality(f.atom(3), g, db_ChiralityR);
    du_rAtomCIPChirality(f.atom(4), g, db_ChiralityS);
    Ranking r = rank(f.get(), f.atom(0), 5);
    EXPECT_EQ(r.sense, 1);  // F -> R -> S clockwise with H away
    EXPECT_EQ(r.ranked[0], f.atom(1));
    EXPECT_EQ(r.ranked[1], f.atom(4));
    EXPECT_EQ(r.ranked[2], f.atom(3));
    EXPECT_EQ(r.ranked[3], f.atom(2));

    // A recorded S outranks no record at all.
    du_kAtomCIPChirality(f.atom(3), g);
    r = rank(f.get(), f.atom(0), 5);
    EXPECT_EQ(r.ranked[1], f.atom(3));
    EXPECT_EQ(r.ranked[2], f.atom(4));
}

TEST(CipRanking, FreesItsTreeWithoutRecursionOnLongChains)
{
    // A centre at the head of a 100,000-atom chain: the tree stays a dozen spheres
    // deep and the bits are cleared on what was marked.
    zt::FragSpec s;
    s.atoms("C H F Cl");
    s.bond(0, 1).bond(0, 2).bond(0, 3);
    addCarbonChain(s, 0, 100000);
    zt::FragPtr f = s.build();
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(4), f.atom(3), f.atom(2));
    Ranking r = rank(f.get(), f.atom(0));
    EXPECT_EQ(r.sense, 1);  // H < C < F < Cl; Cl -> F -> C clockwise with H away
}

}  // namespace
