// CIP neighbour ranking: the weight helpers, ties, the sense from the ranked
// neighbours, the sequence rules on textbook centres from conformers, and the
// bounds of the ranking.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmCIP.h"
#include "epConfAnal.h"
#include "settings.h"
#include "smiles.h"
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

TEST(CipRanking, MirrorImageNeighboursRankOnlyInThePseudoAsymmetricPass)
{
    // Centre C0 with H, F and two CH(Cl)Br neighbours C3, C4 that are mirror
    // images: only their chirality, read from the coordinates, tells them apart
    // (R before S), so the centre is pseudo-asymmetric. The ordinary pass leaves
    // it open and the pseudo-asymmetric pass (subrule 5) ranks it, whatever
    // chirality is recorded for the neighbours.
    zt::FragPtr f = stt::pseudoAsymmetric();
    db_Geom* g = f->ownGeom();
    EXPECT_EQ(rank(f.get(), f.atom(0), 1).sense, 0);
    db_Atom* right = stt::freshCode(f.get(), f.atom(3)) == db_ChiralityR ? f.atom(3) : f.atom(4);
    db_Atom* left = right == f.atom(3) ? f.atom(4) : f.atom(3);
    ASSERT_EQ(du_gAtomCIPChirality(left, g), db_ChiralityS);

    du_rAtomCIPChirality(right, g, db_ChiralityS);  // records that contradict the coordinates
    du_rAtomCIPChirality(left, g, db_ChiralityR);
    Ranking r = rank(f.get(), f.atom(0), 5);
    EXPECT_EQ(r.sense, right == f.atom(3) ? 1 : -1);  // F, C3, C4 run clockwise with H away
    EXPECT_EQ(r.ranked[0], f.atom(1));
    EXPECT_EQ(r.ranked[1], left);
    EXPECT_EQ(r.ranked[2], right);
    EXPECT_EQ(r.ranked[3], f.atom(2));
}

// The labels of a molecule's centres in atom order ("R", "S", "r", "s" each),
// found from the coordinates of one conformer the conformational analysis makes
// of its stereo SMILES.
std::string labelsOfConformer(const char* smiles)
{
    zt::FragPtr f = zt::smiles(smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
    ep_ConfAnal* request = ep_buildConfAnal(0.0, 1);
    int count = 1;
    ep_confAnalysis(request, count, f.get(), short(0));
    ep_purgeConfAnal(request);
    db_Geom* g = f->firstGeom();
    if (!g) return "no conformer";
    dm_clearConfChirality(g);
    dm_setGeomChirality(g);
    std::string labels;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (int code = du_gAtomCIPChirality(a, g)) labels += " RSrs"[code];
    return labels;
}

TEST(CipRanking, TextbookCentresFromConformers)
{
    struct Case {
        const char* name;
        const char* smiles;
        const char* labels;  // the centres in atom order
    };
    const Case cases[] = {
        {"D-glyceraldehyde", "O=C[C@H](O)CO", "R"},
        {"D-erythrose (2R,3R)", "O=C[C@H](O)[C@H](O)CO", "RR"},
        {"D-threose (2S,3R)", "O=C[C@@H](O)[C@H](O)CO", "SR"},
        {"D-glucose (2R,3S,4R,5R)", "O=C[C@H](O)[C@@H](O)[C@H](O)[C@H](O)CO", "RSRR"},
        // C5, C1, C2, C3, C4 in atom order; the ring closes every branch.
        {"beta-D-glucopyranose", "OC[C@H]1O[C@@H](O)[C@H](O)[C@@H](O)[C@@H]1O", "RRRSS"},
        {"the aldopentose of (2S,3R,4S)", "O=C[C@@H](O)[C@H](O)[C@@H](O)CO", "SRS"},
        {"L-alanine", "C[C@H](N)C(=O)O", "S"},
        // Propyl above ethyl at the third sphere: CH2 (C, H, H) against CH3.
        {"(S)-3-methylhexane", "CCC[C@@H](C)CC", "S"},
        // Vinyl above isopropyl by the duplicate carbon on CH2=.
        {"(R)-4-methylpent-1-en-3-ol", "O[C@@H](C=C)C(C)C", "R"},
        // Cyclopropyl above pentan-3-yl at the fourth sphere, by the duplicate
        // that closes the ring (C, H, H against H, H, H).
        {"(S)-cyclopropyl(pentan-3-yl)methanol", "O[C@H](C1CC1)C(CC)CC", "S"},
        // (Z)-propenyl above (E)-propenyl.
        {"(S)-hepta-2,5-dien-4-ol", "C/C=C/[C@H](O)/C=C\\C", "S"},
        // Two branches of one constitution, (2S,3S) and (2S,3R): like above unlike.
        {"like before unlike", "O[C@@H]([C@H](C)[C@H](C)Cl)[C@H](C)[C@@H](C)Cl", "RSSSR"},
        // The middle carbon between an S and an R centre: r and s.
        {"(2S,3r,4R)-trihydroxyglutaric acid", "OC(=O)[C@@H](O)[C@@H](O)[C@@H](O)C(=O)O", "SrR"},
        {"(2S,3s,4R)-trihydroxyglutaric acid", "OC(=O)[C@@H](O)[C@H](O)[C@@H](O)C(=O)O", "SsR"},
        // Equal ends: the middle carbon is no centre.
        {"(2S,4S)-trihydroxyglutaric acid", "OC(=O)[C@@H](O)[C@H](O)[C@H](O)C(=O)O", "SS"},
        // Every CH of the cage has three equal branches: no centre, however far
        // the digraph is explored.
        {"dodecahedrane", "C12C3C4C5C1C6C7C2C8C3C9C4C%10C5C6C%11C7C8C9C%10%11", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(labelsOfConformer(c.smiles), c.labels) << c.name << " " << c.smiles;
}

TEST(CipRanking, ChargeSeparatedSpellingsShareOneLabel)
{
    // S=O and S+-O- (P=O and P+-O-) spell one molecule, and the terminal oxygen
    // ranks as the single-bonded one either way: below the hydroxyl (H against a
    // phantom), above the carbons.
    zt::ScopedSetting nonCarbon("chiralityOnNonCarbon", true);
    const char* const spellings[][2] = {
        {"O=[S@](O)CO", "[O-][S@+](O)CO"},
        {"O=[P@](O)(OC)CC", "[O-][P@+](O)(OC)CC"},
    };
    for (const auto& s : spellings) {
        EXPECT_EQ(labelsOfConformer(s[0]), "R") << s[0];
        EXPECT_EQ(labelsOfConformer(s[1]), "R") << s[1];
    }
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
