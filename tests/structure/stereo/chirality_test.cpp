// Chirality from geometry: R/S of known molecules, the candidates, the second
// sweep for pseudo-asymmetric centres, and the stereo classification of fragments.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dmChirality.h"
#include "settings.h"
#include "stereoTestSupport.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using stt::neighbour;

// The first carbon neighbour of the atom that passes the test.
db_Atom* carbonWith(const db_Atom* atom, const std::function<bool(const db_Atom*)>& test)
{
    for (int k = 0; db_Atom* c = neighbour(atom, "C", k); ++k)
        if (test(c)) return c;
    return nullptr;
}

bool hasOxygen(const db_Atom* a) { return stt::neighbours(a, "O") > 0; }
bool isMethyl(const db_Atom* a) { return stt::neighbours(a, "H") == 3; }

// The first atom of the fragment that passes the test.
db_Atom* find(db_Frag* f, const std::function<bool(const db_Atom*)>& test)
{
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (test(a)) return a;
    return nullptr;
}

TEST(GeomChirality, PublishedConfigurations)
{
    // Each molecule gets its published configuration around the centre: the
    // lowest neighbour (H) away and the other three placed clockwise in the order
    // given. The codes come from the ranking alone.
    struct Case {
        const char* name;
        const char* smiles;
        std::function<db_Atom*(db_Frag*)> centre;
        // clockwise a -> b -> c with H away
        std::function<void(db_Atom*, db_Atom*&, db_Atom*&, db_Atom*&)> around;
        int expected;
    };
    const Case cases[] = {
        // L-alanine is S: N > COOH > CH3, so N -> CH3 -> COOH runs clockwise.
        {"L-alanine", "NC(C)C(=O)O", [](db_Frag* f) { return neighbour(find(f, [](const db_Atom* a) { return stt::isElem(a, "N"); }), "C"); },
         [](db_Atom* c, db_Atom*& a, db_Atom*& b, db_Atom*& d) {
             a = neighbour(c, "N");
             b = carbonWith(c, isMethyl);
             d = carbonWith(c, hasOxygen);
         },
         db_ChiralityS},
        // (R)-butan-2-ol: OH > ethyl > methyl, clockwise.
        {"(R)-butan-2-ol", "CC(O)CC", [](db_Frag* f) { return neighbour(find(f, [](const db_Atom* a) { return stt::isElem(a, "O"); }), "C"); },
         [](db_Atom* c, db_Atom*& a, db_Atom*& b, db_Atom*& d) {
             a = neighbour(c, "O");
             b = carbonWith(c, [](const db_Atom* x) { return !isMethyl(x); });
             d = carbonWith(c, isMethyl);
         },
         db_ChiralityR},
        // (S)-ibuprofen: COOH > aryl > CH3, so COOH -> CH3 -> aryl runs clockwise.
        // The carboxyl carbon carries (O, O, O) with the duplicated oxygen, the aryl
        // carbon (C, C, C) with the duplicate of its Kekule partner.
        {"(S)-ibuprofen", "CC(C)Cc1ccc(cc1)C(C)C(=O)O",
         [](db_Frag* f) { return find(f, [](const db_Atom* a) { return stt::neighbours(a, "C") == 3 && stt::neighbours(a, "H") == 1 && carbonWith(a, hasOxygen); }); },
         [](db_Atom* c, db_Atom*& a, db_Atom*& b, db_Atom*& d) {
             a = carbonWith(c, hasOxygen);
             b = carbonWith(c, isMethyl);
             d = carbonWith(c, [](const db_Atom* x) { return x->aromatic() == 1; });
         },
         db_ChiralityS},
        // (R)-glyceraldehyde: OH > CHO > CH2OH, clockwise. The aldehyde carbon
        // carries (O, O, H) with the duplicated oxygen against (O, H, H).
        {"(R)-glyceraldehyde", "OCC(O)C=O",
         [](db_Frag* f) { return find(f, [](const db_Atom* a) { return stt::isElem(a, "C") && stt::neighbours(a, "C") == 2; }); },
         [](db_Atom* c, db_Atom*& a, db_Atom*& b, db_Atom*& d) {
             a = neighbour(c, "O");
             b = carbonWith(c, [](const db_Atom* x) { return stt::neighbours(x, "H") == 1; });
             d = carbonWith(c, [](const db_Atom* x) { return stt::neighbours(x, "H") == 2; });
         },
         db_ChiralityR},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smilesWithGeometry(c.smiles);
        db_Atom* centre = c.centre(f.get());
        ASSERT_NE(centre, nullptr) << c.name;
        db_Atom *a = nullptr, *b = nullptr, *d = nullptr;
        c.around(centre, a, b, d);
        ASSERT_TRUE(a && b && d) << c.name;
        zt::placeTetrahedron(f->ownGeom(), centre, neighbour(centre, "H"), a, b, d);
        EXPECT_EQ(stt::freshCode(f.get(), centre), c.expected) << c.name;
        EXPECT_EQ(centre->stereoFlags() & (db_StereoDetermined | db_StereoCenter), db_StereoDetermined | db_StereoCenter)
            << c.name;
        zt::mirrorZ(f->ownGeom());
        EXPECT_EQ(stt::freshCode(f.get(), centre), 3 - c.expected) << c.name << " mirrored";
    }
}

TEST(GeomChirality, FormylOutranksDihydroxymethyl)
{
    // 3,3-dihydroxy-2-methylpropanal. CHO (O, O, H with the duplicated oxygen)
    // and CH(OH)2 (O, O, H) tie at the second sphere; at the third the aldehyde
    // oxygen carries the duplicate of its carbon where each hydroxyl carries a
    // hydrogen, so CHO ranks above CH(OH)2. With H away and CH(OH)2 -> CHO -> CH3
    // clockwise, CHO -> CH(OH)2 -> CH3 runs anticlockwise: S.
    zt::FragPtr f = zt::smilesWithGeometry("CC(C=O)C(O)O");
    db_Atom* centre = find(f.get(), [](const db_Atom* a) { return stt::neighbours(a, "C") == 3; });
    ASSERT_NE(centre, nullptr);
    db_Atom* gem = carbonWith(centre, [](const db_Atom* x) { return stt::neighbours(x, "O") == 2; });
    db_Atom* formyl = carbonWith(centre, [](const db_Atom* x) { return stt::neighbours(x, "O") == 1; });
    zt::placeTetrahedron(f->ownGeom(), centre, neighbour(centre, "H"), gem, formyl, carbonWith(centre, isMethyl));
    EXPECT_EQ(stt::freshCode(f.get(), centre), db_ChiralityS);
}

TEST(GeomChirality, Candidates)
{
    struct Case {
        const char* smiles;
        const char* centreSymbol;  // the first atom of this element with at most one H
        bool nonCarbon;
        bool recorded;
    };
    const Case cases[] = {
        {"C[NH+](CC)CCC", "N", false, false},  // four-bond nitrogen: only with the setting
        {"C[NH+](CC)CCC", "N", true, true},
        {"CN(CC)CCC", "N", true, false},       // group 5 needs exactly four bonds
        {"CS(=O)CC", "S", true, true},         // three-bond sulfur qualifies
        {"CS(=O)CC", "S", false, false},
        {"FC(Cl)CC", "C", false, true},
    };
    for (const Case& c : cases) {
        zt::ScopedSetting setting("chiralityOnNonCarbon", c.nonCarbon);
        zt::FragPtr f = zt::smilesWithGeometry(c.smiles);
        db_Atom* centre = find(f.get(), [&](const db_Atom* a) {
            return stt::isElem(a, c.centreSymbol) && stt::neighbours(a, "H") <= 1 && du_sAtomBond(a) >= 3;
        });
        ASSERT_NE(centre, nullptr) << c.smiles;
        int code = stt::freshCode(f.get(), centre);
        EXPECT_EQ(code != db_ChiralityNone, c.recorded) << c.smiles << " " << c.nonCarbon;
    }

    // Two hydrogens: never a candidate, even with distinct other neighbours.
    zt::FragPtr twoH = zt::makeFrag("C H H F Cl", "0-1 0-2 0-3 0-4");
    db_Geom* g = du_caFragGeom(twoH.get(), nullptr);
    zt::placeTetrahedron(g, twoH.atom(0), twoH.atom(1), twoH.atom(2), twoH.atom(3), twoH.atom(4));
    dm_setGeomChirality(g);
    EXPECT_EQ(du_gAtomCIPChirality(twoH.atom(0), g), db_ChiralityNone);
    EXPECT_EQ(twoH.atom(0)->stereoFlags(), 0);
}

TEST(GeomChirality, SecondSweepGivesPseudoAsymmetricCodes)
{
    zt::FragPtr f = stt::pseudoAsymmetric();
    db_Geom* g = f->ownGeom();
    dm_setGeomChirality(g);
    int c3 = du_gAtomCIPChirality(f.atom(3), g), c4 = du_gAtomCIPChirality(f.atom(4), g);
    ASSERT_TRUE((c3 == db_ChiralityR && c4 == db_ChiralityS) || (c3 == db_ChiralityS && c4 == db_ChiralityR));
    // F > the R carbon > the S carbon > H; F, C3, C4 run clockwise with H away.
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), c3 == db_ChiralityR ? db_Chirality_r : db_Chirality_s);
    EXPECT_TRUE(f.atom(0)->stereoFlags() & db_StereoDetermined);
}

TEST(GeomChirality, OneDeterminedCentreRunsNoSecondSweep)
{
    zt::FragPtr f = stt::pseudoAsymmetric();
    db_Geom* g = f->ownGeom();
    // C4 counts as determined already: it is skipped, and C3 is the only centre
    // determined by the call, so C0 stays open.
    f.atom(4)->setStereoFlags(db_StereoDetermined | db_StereoCenter);
    du_rAtomCIPChirality(f.atom(4), g, db_ChiralityS);
    dm_setGeomChirality(g);
    EXPECT_NE(du_gAtomCIPChirality(f.atom(3), g), db_ChiralityNone);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), db_ChiralityNone);
    EXPECT_FALSE(f.atom(0)->stereoFlags() & db_StereoDetermined);
}

TEST(GeomChirality, RecordsStayUntilCleared)
{
    zt::FragPtr f = zt::makeFrag("C H F Cl Br", "0-1 0-2 0-3 0-4");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(4), f.atom(3), f.atom(2));
    dm_setGeomChirality(g);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), db_ChiralityR);
    zt::mirrorZ(g);
    dm_setGeomChirality(g);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), db_ChiralityR);
    dm_clearConfChirality(g);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), db_ChiralityNone);
    EXPECT_EQ(f.atom(0)->stereoFlags(), db_StereoCenter);
    dm_setGeomChirality(g);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g), db_ChiralityS);
    // No object bit is left behind.
    EXPECT_EQ(db_Obj::liveUBits(), 0);
}

TEST(GeomChirality, RecordingOneResult)
{
    zt::FragPtr f = zt::makeFrag("C");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    db_Atom* a = f.atom(0);
    dmi_recordAtomChirality(a, g, -1, db_Chirality_s, db_Chirality_r);
    EXPECT_EQ(du_gAtomCIPChirality(a, g), db_Chirality_s);
    EXPECT_EQ(a->stereoFlags(), db_StereoDetermined | db_StereoCenter);
    dmi_recordAtomChirality(a, g, 1, db_ChiralityS, db_ChiralityR);
    EXPECT_EQ(du_gAtomCIPChirality(a, g), db_ChiralityR);
    a->setStereoFlags(db_StereoDetermined | db_StereoUnknown);
    dmi_recordAtomChirality(a, g, 0, db_ChiralityS, db_ChiralityR);
    EXPECT_EQ(a->stereoFlags(), db_StereoUnknown);
    EXPECT_EQ(du_gAtomCIPChirality(a, g), db_ChiralityR);  // nothing recorded, nothing removed
}

TEST(GeomChirality, RelativeAndEnantiomerClassification)
{
    struct Case {
        unsigned flags;  // of the one stereo atom; the other atom has none
        short relative, enantiomer;
    };
    const Case cases[] = {
        {0, 1, 0},
        {db_StereoDetermined, 0, 1},
        {db_StereoDetermined | db_StereoQualifier, 1, 1},
        {db_StereoDetermined | db_StereoUnknown, 1, 1},
        {db_StereoDetermined | db_StereoQualifier | db_StereoUnknown, 1, 0},
        {db_StereoQualifier | db_StereoUnknown, 1, 0},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag("C C", "0-1");
        f.atom(1)->setStereoFlags(c.flags);
        EXPECT_EQ(dm_tFragIsRelative(f.get()), c.relative) << c.flags;
        EXPECT_EQ(dm_tFragIsEnantiomer(f.get()), c.enantiomer) << c.flags;
    }
    zt::FragPtr empty = zt::makeFrag("");
    EXPECT_EQ(dm_tFragIsRelative(empty.get()), 1);
    EXPECT_EQ(dm_tFragIsEnantiomer(empty.get()), 0);
}

TEST(GeomChirality, NullArguments)
{
    EXPECT_EQ(zt::stopText([] { dm_setGeomChirality(nullptr); }), "dm_setGeomChirality : null Geom!!\n");
    EXPECT_EQ(zt::stopText([] { dm_clearConfChirality(nullptr); }), "dm_clearConfChirality : null conf!!\n");
    db_Geom loose;
    EXPECT_EQ(zt::stopText([&] { dm_setGeomChirality(&loose); }), "dm_setGeomChirality : null Frag!!\n");
}

}  // namespace
