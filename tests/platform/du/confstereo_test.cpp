// Chemistry carried between conformations: CIP records and bond styles copied,
// and the chirality of a geometry shown in a layout as a wedge.
#include <gtest/gtest.h>

#include "fixture.h"
#include "fixtureStereo.h"
#include "stops.h"
#include "zym/db/dbVisProp.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duConfStereo.h"

namespace {

// C, H, F, Cl, Br: the centre bonded to each (bond i joins the centre and atom
// i + 1, the centre first when centreFirst), H away from +z, Br -> Cl -> F
// clockwise seen from +z; the geometry records R at the centre.
zt::FragPtr halomethane(bool centreFirst)
{
    zt::FragPtr f = centreFirst ? zt::makeFrag("C H F Cl Br", "0-1 0-2 0-3 0-4") : zt::makeFrag("C H F Cl Br", "1-0 2-0 3-0 4-0");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(4), f.atom(3), f.atom(2));
    // Tilted a little, so the hydrogen does not project onto the centre.
    for (int i = 0; i < 5; ++i) g->point(i)->x += 0.3 * g->point(i)->z;
    du_rAtomCIPChirality(f.atom(0), g, db_ChiralityR);
    return f;
}

TEST(FlatChirality, TheWedgeShowsTheGeometrysTurn)
{
    struct Case {
        bool centreFirst;
        bool mirror;  // hydrogen towards +z instead
        int style;    // on the bond to the hydrogen
    } cases[] = {
        {true, false, db_BondStyleHashedWedge12},  // the hydrogen lies behind the layout
        {true, true, db_BondStyleWedge12},
        {false, false, db_BondStyleHashedWedge21},  // narrow end at the centre, the bond's second node
        {false, true, db_BondStyleWedge21},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = halomethane(c.centreFirst);
        db_Geom* g = f.geom();
        if (c.mirror) zt::mirrorZ(g);
        db_Flat* flat = du_caFragFlat(f.get(), g);
        du_FlatFromGeom(g, flat);
        du_r2ConfEdgeBondStyle(flat, f.bond(2), db_BondStyleWedge12);   // a stale wedge goes
        du_r2ConfEdgeBondStyle(flat, f.bond(3), db_BondStyleDashedLine);  // other styles stay
        du_rAtomCIPChirality(f.atom(2), flat, db_ChiralityS);             // a stale record goes
        du_set2DFlatChiralityTo3D(flat, g);
        const int what = (c.centreFirst ? 2 : 0) + (c.mirror ? 1 : 0);
        EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(0)), c.style) << what;
        EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(1)), 0) << what;
        EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(2)), 0) << what;
        EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(3)), db_BondStyleDashedLine) << what;
        EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), flat), db_ChiralityR) << what;
        EXPECT_EQ(du_gAtomCIPChirality(f.atom(2), flat), db_ChiralityNone) << what;
    }
}

TEST(FlatChirality, NoWedgeWhereNothingIsKnown)
{
    // A centre of unknown chirality keeps its record but gets no wedge; a layout
    // with the centre's other neighbours on one line with it cannot show the turn.
    zt::FragPtr f = halomethane(true);
    db_Flat* flat = du_caFragFlat(f.get(), f.geom());
    du_FlatFromGeom(f.geom(), flat);
    f.atom(0)->setStereoFlags(db_StereoUnknown);
    du_set2DFlatChiralityTo3D(flat, f.geom());
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), flat), db_ChiralityR);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(i)), 0) << i;

    f.atom(0)->setStereoFlags(0);
    for (int i = 0; i < 5; ++i) *flat->point(i) = ku_Point(100.0 * i, 0, 0);
    du_set2DFlatChiralityTo3D(flat, f.geom());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(i)), 0) << i;

    zt::FragPtr other = halomethane(true);
    EXPECT_EQ(zt::stopText([&] { du_set2DFlatChiralityTo3D(flat, other.geom()); }),
              "du_set2DFlatChiralityTo3D: layout and geometry of different fragments\n");
    EXPECT_EQ(zt::stopText([&] { du_set2DFlatChiralityTo3D(nullptr, f.geom()); }),
              "du_set2DFlatChiralityTo3D: Null flat passed\n");
}

TEST(ConfChemProps, CopiedByIndexBetweenLikeFragments)
{
    zt::FragPtr a = halomethane(true);
    zt::FragPtr b = halomethane(true);
    du_r2ConfEdgeBondStyle(a.geom(), a.bond(1), db_BondStyleHashedLine);
    du_r2ConfEdgeBondStyle(b.geom(), b.bond(2), db_BondStyleDottedLine);  // to's own go
    du_rAtomCIPChirality(b.atom(0), b.geom(), db_ChiralityS);
    du_rAtomCIPChirality(b.atom(1), b.geom(), db_ChiralityR);
    du_copyConfChemProps(a.geom(), b.geom());
    EXPECT_EQ(du_g2ConfEdgeBondStyle(b.geom(), b.bond(1)), db_BondStyleHashedLine);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(b.geom(), b.bond(2)), 0);
    EXPECT_EQ(b.geom()->chemProps().size(), 1u);
    EXPECT_EQ(du_gAtomCIPChirality(b.atom(0), b.geom()), db_ChiralityR);
    EXPECT_EQ(du_gAtomCIPChirality(b.atom(1), b.geom()), db_ChiralityNone);

    du_copyConfChemProps(a.geom(), a.geom());  // onto itself: nothing changes
    EXPECT_EQ(du_g2ConfEdgeBondStyle(a.geom(), a.bond(1)), db_BondStyleHashedLine);
    EXPECT_EQ(du_gAtomCIPChirality(a.atom(0), a.geom()), db_ChiralityR);

    zt::FragPtr small = zt::makeFrag("C O", "0-1");
    db_Geom* g = du_caFragGeom(small.get(), nullptr);
    EXPECT_EQ(zt::stopText([&] { du_copyConfChemProps(a.geom(), g); }),
              "du_copyConfChemProps: conformations of unlike fragments\n");
    EXPECT_EQ(zt::stopText([&] { du_copyConfChemProps(nullptr, g); }), "du_copyConfChemProps: Null from passed\n");
}

}  // namespace
