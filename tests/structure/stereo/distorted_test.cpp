// Distorted chiral centres: the tetrahedron test, deleting and reporting the
// geometries that distort a centre, and marking such centres unknown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dmDistorted.h"
#include "messages.h"
#include "stereoTestSupport.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

using Values = std::vector<std::string>;

// CHFClBr (centre 0) with `geoms` geometries, each a regular tetrahedron, and the
// centre marked a stereo centre.
zt::FragPtr centreWithGeoms(int geoms)
{
    zt::FragPtr f = zt::makeFrag("C H F Cl Br", "0-1 0-2 0-3 0-4");
    f->setName("probe");
    db_Conf* after = nullptr;
    for (int k = 0; k < geoms; ++k) {
        db_Geom* g = du_caFragGeom(f.get(), after);
        zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(2), f.atom(3), f.atom(4));
        after = g;
    }
    f.atom(0)->setStereoFlags(db_StereoCenter);
    return f;
}

// Moves the hydrogen of the centre through the plane of the other three.
void invertHydrogen(db_Geom* g, db_Frag* f) { db_f2ConfNodePoint(g, f->node(1))->z = 80.0; }

db_Geom* nthGeom(db_Frag* f, int n)
{
    db_Geom* g = f->firstGeom();
    while (g && --n > 0) g = f->nextGeom(g);
    return g;
}

TEST(DistortedCentre, AtomTest)
{
    zt::FragPtr f = centreWithGeoms(1);
    db_Geom* g = f->ownGeom();
    EXPECT_EQ(dm_tAtomGeomDistorted(f.atom(0), g), 0);
    invertHydrogen(g, f.get());
    EXPECT_EQ(dm_tAtomGeomDistorted(f.atom(0), g), 1);

    // The centre and its four neighbours in one plane: the products are 0.
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(2), f.atom(3), f.atom(4));
    for (int i = 0; i < 5; ++i) g->point(i)->z = 0.0;
    EXPECT_EQ(dm_tAtomGeomDistorted(f.atom(0), g), 1);
    EXPECT_EQ(dm_tFragGeomDistorted(f.get(), g), 1);

    // Three bonds: never distorted, however flat.
    zt::FragPtr three = zt::makeFrag("N H C C", "0-1 0-2 0-3", "0,0,0; 100,0,0; 0,100,0; -100,-100,0");
    EXPECT_EQ(dm_tAtomGeomDistorted(three.atom(0), three.geom()), 0);
    EXPECT_EQ(dm_tFragGeomDistorted(three.get(), three.geom()), 0);
}

TEST(DistortedCentre, SmallRingsFoldTheirCentres)
{
    // A bridgehead of bicyclobutane: the other bridgehead and the two wing carbons,
    // all bonded to each other, and the hydrogen bent back at 128 degrees from the
    // central bond leave all four neighbours on one side of the centre.
    struct Case {
        const char* bonds;
        const char* hydrogen;
        short distorted;
    };
    const char* ring = "0-1 0-2 0-3 0-4 1-2 1-3";
    const Case cases[] = {
        {ring, "-66,0,-84", 0},
        // The hydrogen through the plane of the three carbons: no handedness left.
        {ring, "200,0,100", 1},
        // The same points around an atom in no small ring.
        {"0-1 0-2 0-3 0-4", "-66,0,-84", 1},
    };
    for (const Case& c : cases) {
        const std::string points = std::string("0,0,0; 150,0,0; 75,113,63; 75,-113,63; ") + c.hydrogen;
        zt::FragPtr f = zt::makeFrag("C C C C H", c.bonds, points.c_str());
        EXPECT_EQ(dm_tAtomGeomDistorted(f.atom(0), f.geom()), c.distorted) << c.bonds << " / " << c.hydrogen;
    }
}

TEST(DistortedCentre, TetrahedronCore)
{
    ku_Point p[4] = {{0, 0, -1}, {0.94, 0, 0.33}, {-0.47, 0.82, 0.33}, {-0.47, -0.82, 0.33}};
    ku_VecT<ku_Point*> list;
    for (ku_Point& q : p) list.append(&q);
    EXPECT_EQ(dmi_tTetrahedronDistorted(ku_Point(0, 0, 0), list), 0);
    // Seen from a centre outside the tetrahedron the planes no longer separate.
    EXPECT_EQ(dmi_tTetrahedronDistorted(ku_Point(0, 0, 2), list), 1);
}

TEST(DistortedCentre, ClearingDeletesTheDistortingGeometries)
{
    struct Case {
        std::vector<int> distorted;  // geometry numbers (from 1) that distort the centre
        int deleted;
        std::vector<Values> reported;
    };
    const Case cases[] = {
        {{2}, 1, {{"1", "2"}}},
        {{2, 3}, 2, {{"1", "2"}, {"1", "3"}}},  // numbers count the deleted ones too
        {{}, 0, {}},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = centreWithGeoms(3);
        std::vector<db_Geom*> keep;
        for (int n = 1; n <= 3; ++n) {
            bool bad = false;
            for (int d : c.distorted) bad = bad || d == n;
            if (bad)
                invertHydrogen(nthGeom(f.get(), n), f.get());
            else
                keep.push_back(nthGeom(f.get(), n));
        }
        zt::MessageRecorder messages;
        EXPECT_EQ(dm_clearDistortedGeoms(f.get()), c.deleted);
        ASSERT_EQ(messages.count("DMClearDistortedCenter"), static_cast<int>(c.reported.size()));
        for (size_t k = 0; k < c.reported.size(); ++k)
            EXPECT_EQ(messages.values("DMClearDistortedCenter", static_cast<int>(k)), c.reported[k]);
        std::vector<db_Geom*> left;
        for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) left.push_back(g);
        EXPECT_EQ(left, keep);
    }
}

TEST(DistortedCentre, OnlyKnownFourBondStereoCentresCount)
{
    zt::FragPtr f = centreWithGeoms(2);
    invertHydrogen(nthGeom(f.get(), 2), f.get());
    {
        zt::MessageRecorder messages;
        EXPECT_EQ(dm_tGeomsAreInconsistent(f.get()), 1);
        EXPECT_EQ(messages.values("DMDistortedCenter"), (Values{"1", "2"}));
    }
    f.atom(0)->setStereoFlags(db_StereoCenter | db_StereoUnknown);
    EXPECT_EQ(dm_tGeomsAreInconsistent(f.get()), 0);
    EXPECT_EQ(dm_clearDistortedGeoms(f.get()), 0);
    f.atom(0)->setStereoFlags(0);
    EXPECT_EQ(dm_tGeomsAreInconsistent(f.get()), 0);
    EXPECT_EQ(f->confsSize(), 2);
}

TEST(DistortedCentre, CleaningMarksDistortedCentresUnknown)
{
    zt::FragPtr f = centreWithGeoms(3);
    invertHydrogen(nthGeom(f.get(), 2), f.get());
    invertHydrogen(nthGeom(f.get(), 3), f.get());
    f.atom(1)->setStereoFlags(db_StereoUnknown | db_StereoQualifier);  // no centre: cleared
    f.atom(2)->setStereoFlags(db_StereoUnknown | db_StereoQualifier | db_StereoDetermined);
    zt::MessageRecorder messages;
    dm_cleanFragChirality(f.get());
    EXPECT_EQ(f.atom(0)->stereoFlags(), db_StereoCenter | db_StereoUnknown);
    EXPECT_EQ(f.atom(1)->stereoFlags(), 0);
    EXPECT_EQ(f.atom(2)->stereoFlags(), db_StereoDetermined);  // tested, but has one bond
    // One message for the centre: later geometries are not tested for it.
    EXPECT_EQ(messages.count("DistortedChiralCenter"), 1);
    EXPECT_EQ(messages.values("DistortedChiralCenter"), (Values{"C", "1", "probe"}));
}

TEST(DistortedCentre, NullFragments)
{
    EXPECT_EQ(zt::stopText([] { dm_clearDistortedGeoms(nullptr); }), "dm_clearDistortedGeoms: null frag!!\n");
    EXPECT_EQ(zt::stopText([] { dm_tGeomsAreInconsistent(nullptr); }), "dm_tGeomsAreInconsistent: null frag!!\n");
    EXPECT_EQ(zt::stopText([] { dm_cleanFragChirality(nullptr); }), "dm_cleanFragChirality : null frag!!\n");
    zt::FragPtr f = centreWithGeoms(1);
    EXPECT_EQ(zt::stopText([&] { dm_tAtomGeomDistorted(nullptr, f->ownGeom()); }), "dm_tAtomGeomDistorted : null atom!!\n");
    EXPECT_EQ(zt::stopText([&] { dm_tAtomGeomDistorted(f.atom(0), nullptr); }), "dm_tAtomGeomDistorted : null geom!!\n");
    EXPECT_EQ(zt::stopText([&] { dm_tFragGeomDistorted(nullptr, f->ownGeom()); }), "dm_tFragGeomDistorted : null frag!!\n");
}

}  // namespace
