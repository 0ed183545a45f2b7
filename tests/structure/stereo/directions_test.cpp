// Bond direction flags from a conformation: centres from 3D geometries, double
// bonds from any conformation, rings too small for a trans double bond.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dmBondDirections.h"
#include "dmRingBonds.h"
#include "dmSmiles.h"
#include "query.h"
#include "settings.h"
#include "smiles.h"
#include "messages.h"
#include "stereoTestSupport.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

constexpr int S = db_DirSouth, N = db_DirNorth, U = db_DirUp, D = db_DirDown;

// The direction code at atom x of its bond to atom y.
int dirAt(db_Frag* f, int x, int y)
{
    db_Bond* b = du_f2Atom1Atom2Bond(db_vNodeAtom(f->node(x)), db_vNodeAtom(f->node(y)));
    return b ? db_gBondAtomDirection(b, f->node(x)) : -1;
}

void markCentre(db_Atom* a, unsigned extra = 0) { a->setStereoFlags(db_StereoCenter | extra); }

// CHFClBr, centre 0, a regular tetrahedron, marked a stereo centre.
zt::FragPtr chiralCentre()
{
    zt::FragPtr f = zt::makeFrag("C H F Cl Br", "0-1 0-2 0-3 0-4");
    zt::placeTetrahedron(du_caFragGeom(f.get(), nullptr), f.atom(0), f.atom(1), f.atom(4), f.atom(3), f.atom(2));
    markCentre(f.atom(0));
    return f;
}

std::vector<int> centreCodes(db_Frag* f)
{
    std::vector<int> codes;
    for (int i = 1; i < f->nodesSize(); ++i) codes.push_back(dirAt(f, 0, i));
    return codes;
}

TEST(BondDirections, CentreCodesAndTheirMirrorImage)
{
    zt::FragPtr f = chiralCentre();
    dm_setBondDirectionFlags(f.get(), f->ownGeom(), 0);
    std::vector<int> codes = centreCodes(f.get());
    std::vector<int> sorted = codes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<int>{N, S, U, D}));
    // The far ends carry nothing.
    for (int i = 1; i < 5; ++i) EXPECT_EQ(dirAt(f.get(), i, 0), 0);

    zt::mirrorZ(f->ownGeom());
    dm_setBondDirectionFlags(f.get(), f->ownGeom(), 0);
    std::vector<int> mirrored = centreCodes(f.get());
    for (size_t k = 0; k < codes.size(); ++k) {
        int expected = codes[k] == U ? D : codes[k] == D ? U : codes[k];
        EXPECT_EQ(mirrored[k], expected) << k;
    }
}

TEST(BondDirections, TwoAtomOrdersOfOneMoleculeGiveOneText)
{
    // The same R centre with its atoms listed in two orders: the codes follow the
    // canonical order, so the canonical texts agree; the mirror image differs.
    auto build = [](const std::string& atoms) {
        zt::FragSpec s;
        s.atoms(atoms);
        for (int i = 1; i < 5; ++i) s.bond(0, i);
        zt::FragPtr f = s.build();
        db_Geom* g = du_caFragGeom(f.get(), nullptr);
        auto find = [&](const char* symbol) { return stt::neighbour(f.atom(0), symbol); };
        zt::placeTetrahedron(g, f.atom(0), find("H"), find("Br"), find("Cl"), find("F"));
        markCentre(f.atom(0));
        return f;
    };
    auto text = [](db_Frag* f) {
        dm_setBondDirectionFlags(f, f->ownGeom(), 0);
        ku_str smiles;
        dm_generateCanonSmiles(f, smiles);
        return std::string(smiles.c_str());
    };
    zt::FragPtr one = build("C H F Cl Br"), other = build("C Br Cl H F");
    EXPECT_EQ(text(one.get()), text(other.get()));
    zt::mirrorZ(other->ownGeom());
    EXPECT_NE(text(one.get()), text(other.get()));
}

TEST(BondDirections, QueryFragmentsUseNodeOrder)
{
    // Positions are the node indices: H (node 1) SOUTH, F (node 2) NORTH; H, F and
    // Cl seen from the centre turn negatively, so Cl is DOWN and Br UP.
    zt::QueryPtr qp;
    db_Atom* c = du_addAtom(qp.q, du_getElem(6));
    db_Atom* nb[4] = {du_addAtom(qp.q, du_getElem(1)), du_addAtom(qp.q, du_getElem(9)), du_addAtom(qp.q, du_getElem(17)),
                      du_addAtom(qp.q, du_getElem(35))};
    for (db_Atom* a : nb) du_addBond(qp.q, c, a);
    db_Geom* g = du_caFragGeom(qp.q, nullptr);
    zt::placeTetrahedron(g, c, nb[0], nb[3], nb[2], nb[1]);
    markCentre(c);
    dm_setBondDirectionFlags(qp.q, g, 0);
    EXPECT_EQ(centreCodes(qp.q), (std::vector<int>{S, N, D, U}));
}

TEST(BondDirections, CentresThatGetNoCodes)
{
    // Unknown chirality: no codes unless asked for.
    zt::FragPtr unknown = chiralCentre();
    markCentre(unknown.atom(0), db_StereoUnknown);
    dm_setBondDirectionFlags(unknown.get(), unknown->ownGeom(), 0);
    EXPECT_EQ(centreCodes(unknown.get()), (std::vector<int>{0, 0, 0, 0}));
    dm_setBondDirectionFlags(unknown.get(), unknown->ownGeom(), 1);
    EXPECT_NE(centreCodes(unknown.get()), (std::vector<int>{0, 0, 0, 0}));

    // Five bonds.
    zt::FragPtr five = zt::makeFrag("C H F Cl Br I", "0-1 0-2 0-3 0-4 0-5");
    db_Geom* g = du_caFragGeom(five.get(), nullptr);
    zt::placeTetrahedron(g, five.atom(0), five.atom(1), five.atom(2), five.atom(3), five.atom(4));
    *g->point(5) = ku_Point(150, 0, 0);
    markCentre(five.atom(0));
    dm_setBondDirectionFlags(five.get(), g, 1);
    EXPECT_EQ(centreCodes(five.get()), (std::vector<int>(5, 0)));

    // A 2D layout encodes no centre.
    zt::FragPtr flat = chiralCentre();
    db_Flat* layout = du_caFragFlat(flat.get(), nullptr);
    du_FlatFromGeom(flat->ownGeom(), layout);
    dm_setBondDirectionFlags(flat.get(), layout, 1);
    EXPECT_EQ(centreCodes(flat.get()), (std::vector<int>{0, 0, 0, 0}));

    // A distorted centre is reported and marked unknown.
    zt::FragPtr bent = chiralCentre();
    bent->setName("bent");
    db_f2ConfNodePoint(bent->ownGeom(), bent->node(1))->z = 80.0;
    zt::MessageRecorder messages;
    dm_setBondDirectionFlags(bent.get(), bent->ownGeom(), 0);
    EXPECT_EQ(messages.values("DistortedChiralCenter"), (std::vector<std::string>{"C", "1", "bent"}));
    EXPECT_TRUE(bent.atom(0)->stereoFlags() & db_StereoUnknown);
    EXPECT_EQ(centreCodes(bent.get()), (std::vector<int>{0, 0, 0, 0}));
}

TEST(BondDirections, ThreeBondCentreCodesItsThirdBondOnly)
{
    zt::FragPtr f = zt::makeFrag("N F Cl Br", "0-1 0-2 0-3", "0,0,0; 0,140,-50; 121,-70,-50; -121,-70,-50");
    markCentre(f.atom(0));
    dm_setBondDirectionFlags(f.get(), f->ownGeom(), 0);
    std::vector<int> codes = centreCodes(f.get());
    std::sort(codes.begin(), codes.end());
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0], N);
    EXPECT_EQ(codes[1], S);
    EXPECT_TRUE(codes[2] == U || codes[2] == D);
}

// 1-fluoropropene F0-C1=C2-C3 with hydrogens H4 on C1 and H5 on C2 (with
// `threeSubstituents`, atom 5 is a fluorine instead). Points in the xy plane;
// `trans` puts F0 and C3 on opposite sides of the double bond.
zt::FragPtr alkene(bool trans, int code = 200, bool threeSubstituents = false)
{
    zt::FragSpec s;
    s.atoms(threeSubstituents ? "F C C C H F" : "F C C C H H").bonds("0-1 1-2:" + std::to_string(code) + " 2-3 1-4 2-5");
    double y3 = trans ? -110 : 110;
    s.coords("-70,110,0; 0,0,0; 134,0,0; 204," + std::to_string(y3) + ",0; -70,-110,0; 204," + std::to_string(-y3) + ",0");
    zt::FragPtr f = s.build();
    markCentre(f.atom(1));
    markCentre(f.atom(2));
    return f;
}

// 1 cis, 0 trans, -1 no codes: substituents x at a and y at b are cis when their
// codes are equal.
int readCisTrans(db_Frag* f, int a, int x, int b, int y)
{
    int ca = dirAt(f, a, x), cb = dirAt(f, b, y);
    if (ca == 0 || cb == 0) return -1;
    return ca == cb ? 1 : 0;
}

TEST(BondDirections, DoubleBondsFromAnyConformation)
{
    struct Case {
        bool trans;
        bool flat;
        int code;
        int expected;
    };
    const Case cases[] = {
        {true, false, 200, 0}, {false, false, 200, 1}, {true, true, 200, 0}, {false, true, 200, 1},
        {true, false, 201, -1},  // code 201 is never encoded
    };
    for (const Case& c : cases) {
        zt::FragPtr f = alkene(c.trans, c.code);
        db_Conf* conf = f->ownGeom();
        if (c.flat) {
            db_Flat* layout = du_caFragFlat(f.get(), nullptr);
            du_FlatFromGeom(f->ownGeom(), layout);
            conf = layout;
        }
        dm_setBondDirectionFlags(f.get(), conf, 0);
        EXPECT_EQ(readCisTrans(f.get(), 1, 0, 2, 3), c.expected) << c.trans << c.flat << c.code;
        if (c.expected >= 0) {
            // The hydrogens carry the opposite codes.
            EXPECT_EQ(readCisTrans(f.get(), 1, 4, 2, 5), c.expected);
            EXPECT_EQ(readCisTrans(f.get(), 1, 0, 1, 4), 0);
        }
    }
}

TEST(BondDirections, TrisubstitutedDoubleBondCodesEverySingleBond)
{
    zt::FragPtr f = alkene(true, 200, true);
    dm_setBondDirectionFlags(f.get(), f->ownGeom(), 0);
    EXPECT_EQ(readCisTrans(f.get(), 1, 0, 2, 3), 0);
    EXPECT_EQ(readCisTrans(f.get(), 1, 0, 2, 5), 1);
    EXPECT_NE(dirAt(f.get(), 1, 4), 0);
}

// A cycloalkene of n carbons, C0=C1, hydrogens H(n) on C0 and H(n+1) on C1, the
// ring neighbours C(n-1) of C0 and C2 of C1 drawn trans (or cis) in the xy plane.
zt::FragPtr cycloalkene(int n, bool trans)
{
    zt::FragSpec s;
    for (int i = 0; i < n; ++i) s.atom("C");
    s.atom("H").atom("H");
    s.bond(0, 1, 200);
    for (int i = 1; i < n; ++i) s.bond(i, (i + 1) % n);
    s.bond(0, n).bond(1, n + 1);
    double side = trans ? -1 : 1;
    std::vector<ku_Point> p(static_cast<size_t>(n + 2));
    p[0] = {0, 0, 0};
    p[1] = {134, 0, 0};
    p[static_cast<size_t>(n - 1)] = {-70, 120, 0};
    p[2] = {204, 120 * side, 0};
    for (int i = 3; i < n - 1; ++i) p[static_cast<size_t>(i)] = {300.0 - 40 * i, 260.0, 30.0 * i};
    p[static_cast<size_t>(n)] = {-70, -110, 0};
    p[static_cast<size_t>(n + 1)] = {204, -110 * side, 0};
    for (const ku_Point& q : p) s.point(q.x, q.y, q.z);
    zt::FragPtr f = s.build();
    dm_markFragBondsInCycles(f.get());
    markCentre(f.atom(0));
    markCentre(f.atom(1));
    return f;
}

TEST(BondDirections, TransDoubleBondsInSmallRings)
{
    struct Case {
        int size;
        bool trans;
        int expected;
        bool reported;
    };
    const Case cases[] = {
        {6, true, 1, true},    // cannot be: reported and encoded cis
        {6, false, 1, false},
        {8, true, 0, false},   // eight atoms hold a trans double bond
        {7, true, 1, true},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = cycloalkene(c.size, c.trans);
        zt::MessageRecorder messages;
        dm_setBondDirectionFlags(f.get(), f->ownGeom(), 0);
        EXPECT_EQ(readCisTrans(f.get(), 0, c.size - 1, 1, 2), c.expected) << c.size << c.trans;
        ASSERT_EQ(messages.count("DMBadRingCisTrans"), c.reported ? 1 : 0) << c.size << c.trans;
        if (c.reported) {
            std::vector<std::string> v = messages.values("DMBadRingCisTrans");
            ASSERT_EQ(v.size(), 4u);
            EXPECT_EQ(v[0], "C");
            EXPECT_EQ(v[2], "C");
            std::sort(v.begin(), v.end());
            EXPECT_EQ(v[0], "1");
            EXPECT_EQ(v[1], "2");
        }
    }
}

// The canonical text of a fragment, in standard notation or the library's own.
std::string canonical(db_Frag* f, bool standard)
{
    zt::ScopedSetting setting("exportSMILES.standardStereo", standard);
    ku_str text;
    dm_generateCanonSmiles(f, text);
    return text.std();
}

TEST(BondDirections, CoordinatesAloneGiveTheWrittenConfiguration)
{
    // No atom is marked a stereo atom beforehand: the entry finds them, and the
    // text written afterwards is that of the configuration the coordinates show.
    auto unmarked = [](zt::FragPtr f) {
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) a->setStereoFlags(0);
        return f;
    };
    struct Case {
        zt::FragPtr frag;
        const char* smiles;  // read with the hydrogens its brackets give
    };
    // 2-butene as four bare carbons in the xy plane, trans or cis.
    auto butene = [](bool trans) {
        return zt::makeFrag("C C C C", "0-1 1-2:200 2-3",
                            trans ? "-70,110,0; 0,0,0; 134,0,0; 204,-110,0" : "-70,110,0; 0,0,0; 134,0,0; 204,110,0");
    };
    Case cases[] = {
        {butene(true), "[C]/[C]=[C]/[C]"},
        {butene(false), "[C]/[C]=[C]\\[C]"},
        // 1-fluoropropene with a bare methyl carbon.
        {unmarked(alkene(true)), "F/[CH]=[CH]/[C]"},
        {unmarked(alkene(false)), "F/[CH]=[CH]\\[C]"},
        // H away, Br -> Cl -> F clockwise: R.
        {unmarked(chiralCentre()), "[C@H](Br)(Cl)F"},
    };
    for (Case& c : cases) {
        dm_setBondDirectionFlags(c.frag.get(), c.frag->ownGeom(), 0);
        zt::FragPtr expected = zt::smiles(c.smiles, dm_AddHExplicit | dm_StereoNoBitch);
        ASSERT_TRUE(expected) << c.smiles;
        for (bool standard : {true, false})
            EXPECT_EQ(canonical(c.frag.get(), standard), canonical(expected.get(), standard)) << c.smiles;
    }
    // The mirror image gives the other enantiomer.
    zt::FragPtr mirror = unmarked(chiralCentre());
    zt::mirrorZ(mirror->ownGeom());
    dm_setBondDirectionFlags(mirror.get(), mirror->ownGeom(), 0);
    zt::FragPtr s = zt::smiles("[C@@H](Br)(Cl)F", dm_AddHExplicit | dm_StereoNoBitch);
    EXPECT_EQ(canonical(mirror.get(), true), canonical(s.get(), true));
}

TEST(BondDirections, OldCodesAreCleared)
{
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2", "0,0,0; 150,0,0; 200,140,0");
    db_rBondAtomDirection(f.bond(0), f.atom(0), U);
    db_rBondAtomDirection(f.bond(1), f.atom(2), D);
    dm_setBondDirectionFlags(f.get(), f->ownGeom(), 1);
    EXPECT_EQ(dirAt(f.get(), 0, 1), 0);
    EXPECT_EQ(dirAt(f.get(), 2, 1), 0);
}

TEST(BondDirections, NullArguments)
{
    zt::FragPtr f = chiralCentre();
    EXPECT_EQ(zt::stopText([&] { dm_setBondDirectionFlags(nullptr, f->ownGeom(), 0); }),
              "dm_setBondDirectionFlags : null Frag!!\n");
    EXPECT_EQ(zt::stopText([&] { dm_setBondDirectionFlags(f.get(), nullptr, 0); }),
              "dm_setBondDirectionFlags : null Conf!!\n");
}

}  // namespace
