// Stereo refresh against SMILES: a configuration given by a 3D geometry, after
// the refresh, writes the canonical text that the standard SMILES of that
// configuration gives; a molecule read with "@"/"@@" keeps its text when a
// geometry that agrees is refreshed in; the library's canonical text read back
// and refreshed gives the same text again.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../stereo/stereoTestSupport.h"
#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "dminteg.h"
#include "fixtureStereo.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using stt::neighbour;
using stt::neighbours;

std::string canon(db_Frag* f)
{
    ku_str out;
    dm_generateCanonSmiles(f, out);
    return out.std();
}

// A molecule read with every hydrogen as an atom and a walk geometry (its own).
zt::FragPtr read(const std::string& text, short useExplicit)
{
    ku_str t(text.c_str());
    short pos = 0;
    zt::FragPtr f(dm_parseSmiles(t, &pos, dm_AddHAll | dm_StereoNoBitch, nullptr, nullptr, nullptr, useExplicit));
    if (f) zt::walkGeometry(f.get(), du_caFragGeom(f.get(), nullptr), f.atom(0));
    return f;
}

// The first neighbour of `atom` that is not `except` and passes the test.
db_Atom* other(const db_Atom* atom, const db_Atom* except, const std::function<bool(const db_Atom*)>& test)
{
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o != except && test(o)) return o;
    }
    return nullptr;
}

bool isC(const db_Atom* a) { return stt::isElem(a, "C"); }
bool isH(const db_Atom* a) { return stt::isElem(a, "H"); }
bool hasO(const db_Atom* a) { return neighbours(a, "O") > 0; }
bool methyl(const db_Atom* a) { return isC(a) && neighbours(a, "H") == 3; }

// R (or S) at a centre C(H)(a)(b)(c) with priorities a > b > c: H away, a -> b
// -> c clockwise for R, counter-clockwise for S.
void placeCentre(db_Conf* conf, db_Atom* centre, db_Atom* a, db_Atom* b, db_Atom* c, bool r)
{
    ASSERT_TRUE(centre && a && b && c);
    if (r)
        zt::placeTetrahedron(conf, centre, neighbour(centre, "H"), a, b, c);
    else
        zt::placeTetrahedron(conf, centre, neighbour(centre, "H"), a, c, b);
}

// A planar double bond near = far, with near bonded to `from` (already placed):
// 120 degree angles, `sub` on far trans (or cis) to `from`, the hydrogens of
// both ends in the remaining places.
void placeDoubleBond(db_Conf* conf, db_Atom* from, db_Atom* near, db_Atom* far, db_Atom* sub, bool trans)
{
    const double len = 140.0;
    ku_Point pf = *db_f2ConfNodePoint(conf, from), pn = *db_f2ConfNodePoint(conf, near);
    ku_Point u = pn - pf;
    u /= u.length();
    ku_Point v = u.cross(ku_Point(0.3, 0.5, 0.8));
    v /= v.length();
    const double c60 = 0.5, s60 = 0.8660254037844386;
    ku_Point pfar = pn + (u * c60 + v * s60) * len;
    *db_f2ConfNodePoint(conf, far) = pfar;
    *db_f2ConfNodePoint(conf, other(near, far, isH)) = pn + (u * c60 - v * s60) * len;
    // At far: u is parallel to from -> near (trans to from), the other place
    // mirrors it in the double bond's line.
    ku_Point transDir = u, cisDir = u * -c60 + v * s60;
    *db_f2ConfNodePoint(conf, sub) = pfar + (trans ? transDir : cisDir) * len;
    *db_f2ConfNodePoint(conf, other(far, near, isH)) = pfar + (trans ? cisDir : transDir) * len;
}

struct Case {
    const char* name;
    // Standard SMILES of the configuration (several spellings give one text),
    // and the molecule without stereo marks.
    std::vector<const char*> standard;
    const char* plain;
    // Places the configuration in the fragment's own geometry; `mirror` places
    // its mirror image.
    std::function<void(db_Frag*, db_Conf*, bool mirror)> place;
    // Standard SMILES of the mirror image.
    const char* mirrorImage;
    bool ownMirrorImage = false;
};

db_Atom* find(db_Frag* f, const std::function<bool(const db_Atom*)>& test)
{
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (test(a)) return a;
    return nullptr;
}

// Pent-3-en-2-ol: R (or S) at the carbinol carbon (O > vinyl > CH3), the double
// bond trans (or cis).
void placePentenol(db_Frag* f, db_Conf* g, bool r, bool trans)
{
    db_Atom* c = neighbour(find(f, [](const db_Atom* a) { return stt::isElem(a, "O"); }), "C");
    db_Atom* vinyl = other(c, nullptr, [](const db_Atom* a) { return isC(a) && neighbours(a, "H") == 1; });
    placeCentre(g, c, neighbour(c, "O"), vinyl, other(c, nullptr, methyl), r);
    db_Atom* far = other(vinyl, c, isC);
    placeDoubleBond(g, c, vinyl, far, other(far, vinyl, isC), trans);
}

// Hexane-2,5-diol: the carbinol carbons in atom order get r1 and r2 (R when
// true; O > CH2 > CH3).
void placeHexanediol(db_Frag* f, db_Conf* g, bool r1, bool r2)
{
    bool first = true;
    for (db_Atom* c = f->firstAtom(); c; c = f->nextAtom(c))
        if (isC(c) && hasO(c)) {
            placeCentre(g, c, neighbour(c, "O"),
                        other(c, nullptr, [](const db_Atom* a) { return isC(a) && neighbours(a, "H") == 2; }),
                        other(c, nullptr, methyl), first ? r1 : r2);
            first = false;
        }
}

const std::vector<Case>& cases()
{
    static const std::vector<Case> all = {
        // L-alanine is S (N > COOH > CH3).
        {"L-alanine",
         {"N[C@@H](C)C(=O)O", "C[C@@H](C(=O)O)N", "[C@@H](N)(C(=O)O)C"},
         "NC(C)C(=O)O",
         [](db_Frag* f, db_Conf* g, bool mirror) {
             db_Atom* c = neighbour(find(f, [](const db_Atom* a) { return stt::isElem(a, "N"); }), "C");
             placeCentre(g, c, neighbour(c, "N"), other(c, nullptr, hasO), other(c, nullptr, methyl), mirror);
         },
         "N[C@H](C)C(=O)O"},
        // (R,E)-pent-3-en-2-ol: O > vinyl > CH3.
        {"(R,E)-pent-3-en-2-ol",
         {"C/C=C/[C@@H](C)O", "O[C@H](C)/C=C/C", "C(\\C)=C/[C@@H](C)O"},
         "CC=CC(C)O",
         [](db_Frag* f, db_Conf* g, bool mirror) { placePentenol(f, g, !mirror, true); },
         "C/C=C/[C@H](C)O"},
        // (S,Z)-pent-3-en-2-ol.
        {"(S,Z)-pent-3-en-2-ol",
         {"C/C=C\\[C@H](C)O", "O[C@@H](C)\\C=C/C"},
         "CC=CC(C)O",
         [](db_Frag* f, db_Conf* g, bool mirror) { placePentenol(f, g, mirror, false); },
         "C/C=C\\[C@@H](C)O"},
        // (2R,5R)-hexane-2,5-diol, O > CH2 > CH3 at both centres; its mirror image
        // is (2S,5S).
        {"(2R,5R)-hexane-2,5-diol",
         {"[C@@H](O)(C)CC[C@H](O)C", "C[C@@H](O)CC[C@@H](C)O"},
         "CC(O)CCC(O)C",
         [](db_Frag* f, db_Conf* g, bool mirror) { placeHexanediol(f, g, !mirror, !mirror); },
         "[C@H](O)(C)CC[C@@H](O)C"},
        // The meso form (2R,5S) is its own mirror image.
        {"meso-hexane-2,5-diol",
         {"[C@@H](O)(C)CC[C@@H](O)C", "C[C@@H](O)CC[C@H](C)O"},
         "CC(O)CCC(O)C",
         [](db_Frag* f, db_Conf* g, bool mirror) { placeHexanediol(f, g, !mirror, mirror); },
         "[C@@H](O)(C)CC[C@@H](O)C", true},
    };
    return all;
}

// The text of a standard SMILES as read (no geometry involved).
std::string standardText(const char* smiles)
{
    zt::FragPtr f = read(smiles, 1);
    return f ? canon(f.get()) : std::string();
}

TEST(RefreshSmiles, GeometryWritesTheTextOfItsConfiguration)
{
    for (const Case& c : cases()) {
        const std::string expected = standardText(c.standard[0]);
        ASSERT_FALSE(expected.empty()) << c.name;
        for (const char* spelling : c.standard) EXPECT_EQ(standardText(spelling), expected) << c.name << " " << spelling;
        const std::string mirrorText = standardText(c.mirrorImage);
        EXPECT_EQ(mirrorText == expected, c.ownMirrorImage) << c.name;

        // Unmarked molecule: the reader marks its centres unknown, and the refresh
        // keeps them so (unknown is a statement about the molecule, not a gap the
        // geometry fills).
        zt::FragPtr unknown = read(c.plain, 1);
        ASSERT_TRUE(unknown) << c.name;
        const std::string unknownText = canon(unknown.get());
        EXPECT_NE(unknownText.find("@?"), std::string::npos) << c.name << " " << unknownText;
        c.place(unknown.get(), unknown.geom(), false);
        dm_refreshAllStereochemistry(unknown.get(), nullptr);
        EXPECT_EQ(canon(unknown.get()), unknownText) << c.name << " unknown";

        for (bool mirror : {false, true}) {
            const std::string want = mirror ? mirrorText : expected;
            // The same molecule without any stereo flags: the geometry alone decides.
            zt::FragPtr plain = read(c.plain, 1);
            for (db_Atom* a = plain->firstAtom(); a; a = plain->nextAtom(a)) a->setStereoFlags(0);
            c.place(plain.get(), plain.geom(), mirror);
            dm_refreshAllStereochemistry(plain.get(), nullptr);
            EXPECT_EQ(canon(plain.get()), want) << c.name << (mirror ? " mirrored" : "") << " from geometry";
        }

        // Read with "@"/"@@", given a geometry that agrees: the text stays.
        zt::FragPtr marked = read(c.standard[0], 1);
        c.place(marked.get(), marked.geom(), false);
        dm_refreshAllStereochemistry(marked.get(), marked.geom());
        EXPECT_EQ(canon(marked.get()), expected) << c.name << " marked";
        // A geometry that disagrees wins: the codes follow it.
        zt::mirrorZ(marked.geom());
        dm_refreshAllStereochemistry(marked.get(), marked.geom());
        EXPECT_EQ(canon(marked.get()), mirrorText) << c.name << " marked, mirrored geometry";

        // The library's own text read back, refreshed with the same geometry.
        zt::FragPtr back = read(expected, 0);
        ASSERT_TRUE(back) << c.name << " " << expected;
        EXPECT_EQ(canon(back.get()), expected) << c.name << " read back";
        c.place(back.get(), back.geom(), false);
        dm_refreshAllStereochemistry(back.get(), nullptr);
        EXPECT_EQ(canon(back.get()), expected) << c.name << " read back, refreshed";
    }
}

}  // namespace
