// Query chemistry: hydrogen-bond distances, centroid, plane and projected points
// of extends, refused extend types, placement of a map's points in a layout,
// centring, centroids of conformations and re-placed hydrogens of query atoms.
#include <gtest/gtest.h>

#include <cmath>

#include "dmFragQuery.h"
#include "dmIdealGeom.h"
#include "dmQChem.h"
#include "fixture.h"
#include "messages.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

using zt::FragPtr;

// A query converted from a fragment with its geometry; deleted at the end.
struct Converted {
    // Members are initialised in declaration order, and q, geom and root are each computed from
    // the member before them. frag must therefore stay first, and moving any of the four would
    // read an unset pointer.
    FragPtr frag;
    db_Query* q;
    db_Geom* geom;
    db_Operator* root;
    explicit Converted(FragPtr f)
        : frag(std::move(f)), q(dm_convertFragToQuery(frag.get(), nullptr, nullptr, frag->ownGeom(), nullptr)), geom(q->firstGeom()),
          root(q->rootOperator())
    {
    }
    // The query is deleted in the body, so it goes before the source fragment, whose FragPtr
    // member is released only after the body has run.
    ~Converted()
    {
        db_Frag* f = q;
        du_deleteFrag(f);
    }
    db_QAtom* atom(int i) const { return db_vNodeQAtom(q->node(i)); }
    // Returns a reference into the geometry, so a test can set a position as well as read it. The
    // pointer is dereferenced unchecked, so n must have a point in geom.
    ku_Point& at(db_Node* n) const { return *db_f2ConfNodePoint(geom, n); }
    // A hydrogen-bond extend on query atom i: its vector and projected point.
    db_Extend* hbond(int type, int i, db_QPoint*& out)
    {
        db_Extend* e = dq_addOperatorExtend(root, type);
        db_aExtendInputQObj(e, atom(i));
        // Slot 0 takes the vector and slot 1 the projected point. Only the point is handed back,
        // through out, because the tests measure nothing else.
        db_riExtendAssignedQObj(e, 0, dq_addQVector(q, root, atom(i)));
        out = dq_addQPoint(q, root);
        db_riExtendAssignedQObj(e, 1, out);
        return e;
    }
};

double dist(const ku_Point& a, const ku_Point& b) { return a.distance(b); }

TEST(DmQChem, HydrogenBondDistances)
{
    // A negative charge brings the acceptor closer for oxygen (250 against 300), sulphur (350
    // against 450) and chlorine (325 against 375). The nitrogen and carbon rows give 300.
    struct Case {
        int z, charge;
        double acceptor;
    } cases[] = {{8, -1, 250.0}, {8, 0, 300.0}, {7, 2, 300.0}, {16, -1, 350.0}, {16, 0, 450.0},
                 {17, -3, 325.0}, {17, 1, 375.0}, {6, -1, 300.0}, {6, 0, 300.0}};
    for (const Case& c : cases) {
        EXPECT_EQ(dm_gHBAcceptorDistance(du_getElem(c.z), c.charge), c.acceptor) << c.z << " " << c.charge;
        // The donor distance ignores both arguments over the whole table, so the same rows are
        // reused with one expected value.
        EXPECT_EQ(dm_gHBDonorDistance(du_getElem(c.z), c.charge), 300.0);
    }
    EXPECT_EQ(zt::stopText([] { dm_gHBAcceptorDistance(nullptr, 0); }), "dm_gHBAcceptorDistance : null elem!!\n");
}

TEST(DmQChem, CentroidLeavesHydrogensOutAndPlaneGetsItsNormal)
{
    // The three heavy atoms average to (300/3, 600/3, 0) = (100, 200, 0). If the hydrogen counted,
    // the mean would be (87.5, 162.5, 12.5), so the exact comparison below shows that it is left
    // out.
    Converted c(zt::makeFrag("C O N H", "0-1 1-2 2-3", "0,0,0; 300,0,0; 0,600,0; 50,50,50"));
    db_QPoint* p = dq_addQPoint(c.q, c.root);
    db_Extend* e = dq_addOperatorExtend(c.root, db_ExtendCentroid);
    for (int i = 0; i < 4; ++i) db_aExtendInputQObj(e, c.atom(i));
    db_riExtendAssignedQObj(e, 0, p);
    dm_computeExtendAssignedQNodes(c.geom, e, 1, nullptr);
    EXPECT_EQ(c.at(p), ku_Point(100, 200, 0));

    db_Extend* onlyH = dq_addOperatorExtend(c.root, db_ExtendCentroid);
    db_aExtendInputQObj(onlyH, c.atom(3));
    // The point p still holds (100, 200, 0) from the first extend. Reusing it shows that a
    // centroid without heavy atoms is written as the origin and does not leave the old position
    // behind.
    db_riExtendAssignedQObj(onlyH, 0, p);
    dm_computeExtendAssignedQNodes(c.geom, onlyH, 1, nullptr);
    EXPECT_EQ(c.at(p), ku_Point(0, 0, 0));

    db_Extend* pl = dq_addOperatorExtend(c.root, db_ExtendPlane);
    for (int i = 0; i < 3; ++i) db_aExtendInputQObj(pl, c.atom(i));
    db_QPoint* origin = dq_addQPoint(c.q, c.root);
    db_QPoint* normal = dq_addQPoint(c.q, c.root);
    // A plane puts its origin in slot 1 and the tip of its normal in slot 2. Slot 0 stays
    // unassigned here, and the computation has to cope with that.
    db_riExtendAssignedQObj(pl, 1, origin);
    db_riExtendAssignedQObj(pl, 2, normal);
    dm_computeExtendAssignedQNodes(c.geom, pl, 1, nullptr);
    EXPECT_NEAR(dist(c.at(origin), ku_Point(100, 200, 0)), 0.0, 1e-9);
    // The inputs lie in z = 0, so the normal is parallel to z, but its sign is open, hence fabs.
    // The tip stands one unit from the origin point and keeps its x of 100.
    EXPECT_NEAR(std::fabs(c.at(normal).z), 1.0, 1e-9);
    EXPECT_NEAR(c.at(normal).x, 100.0, 1e-9);
}

TEST(DmQChem, DonorProjectsAlongTheHydrogen)
{
    // The N-H bond points along +y, so the projected point is expected at (0, 300, 0), measured
    // from the nitrogen and not from the hydrogen. The carbon on +x must not pull it aside.
    Converted c(zt::makeFrag("N H C", "0-1 0-2", "0,0,0; 0,101,0; 147,0,0"));
    db_QPoint* r = nullptr;
    db_Extend* e = c.hbond(db_ExtendHBDonor, 0, r);
    dm_computeExtendAssignedQNodes(c.geom, e, 1, nullptr);
    EXPECT_NEAR(c.at(r).x, 0.0, 1e-9);
    EXPECT_NEAR(c.at(r).y, 300.0, 1e-9);

    // In a layout of the query the distance is 150.
    db_Flat* flat = du_caFragFlat(c.q, nullptr);
    // The layout needs the atom positions before the extend is computed in it. The direction is
    // still +y, so only the length changes, from 300 to 150.
    du_FlatFromGeom(c.geom, flat);
    dm_computeExtendAssignedQNodes(flat, e, 0, nullptr);
    EXPECT_NEAR(db_f2ConfNodePoint(flat, r)->y, 150.0, 1e-9);
}

TEST(DmQChem, TwoAcceptorsOnACarbonylOxygenTakeDifferentSites)
{
    Converted c(zt::makeFrag("O C H H", "0-1:200 1-2 1-3", "0,0,0; 121,0,0; 180,94,0; 180,-94,0"));
    db_QPoint* r1 = nullptr;
    db_QPoint* r2 = nullptr;
    // Both extends sit on the same oxygen and exist before either is computed, so the computation
    // itself has to give them different sites.
    db_Extend* e1 = c.hbond(db_ExtendHBAcceptor, 0, r1);
    db_Extend* e2 = c.hbond(db_ExtendHBAcceptor, 0, r2);
    dm_computeExtendAssignedQNodes(c.geom, e1, 1, nullptr);
    dm_computeExtendAssignedQNodes(c.geom, e2, 1, nullptr);
    const ku_Point o = c.at(c.atom(0));
    EXPECT_NEAR(dist(c.at(r1), o), 300.0, 1e-6);
    EXPECT_NEAR(dist(c.at(r2), o), 300.0, 1e-6);
    // Sites 120 degrees apart at 300 from the oxygen would be about 520 from each other. The bound
    // of 100 is loose on purpose and rules out only a shared site.
    EXPECT_GT(dist(c.at(r1), c.at(r2)), 100.0);
    EXPECT_LT(c.at(r1).x, 0.0);  // away from the carbon
    EXPECT_LT(c.at(r2).x, 0.0);
}

TEST(DmQChem, RefusedExtendTypesChangeNothing)
{
    Converted c(zt::makeFrag("C", "", "1,2,3"));
    db_QPoint* p = dq_addQPoint(c.q, c.root);
    // A marker position that differs from the atom at (1, 2, 3) and from the origin, so any write
    // to p would show.
    c.at(p) = ku_Point(7, 7, 7);
    for (int type : {1, 7, -2}) {
        // A new recorder in each round keeps the messages of earlier types out of the comparison,
        // which expects exactly one value.
        zt::MessageRecorder messages;
        db_Extend* e = dq_addOperatorExtend(c.root, type);
        db_aExtendInputQObj(e, c.atom(0));
        db_riExtendAssignedQObj(e, 0, p);
        dm_computeExtendAssignedQNodes(c.geom, e, 1, nullptr);
        EXPECT_EQ(messages.values("BadExtendType"), (std::vector<std::string>{std::to_string(type)}));
        EXPECT_EQ(c.at(p), ku_Point(7, 7, 7));
    }
    // An extend of a valid type without inputs is treated more strictly than a refused type: it
    // stops the call, where a refused type only leaves a message.
    db_Extend* empty = dq_addOperatorExtend(c.root, db_ExtendCentroid);
    EXPECT_EQ(zt::stopText([&] { dm_computeExtendAssignedQNodes(c.geom, empty, 1, nullptr); }),
              "dm_computeExtendAssignedQNodes : no inputs!!\n");
}

TEST(DmQChem, MapPointsAndBlobsInALayout)
{
    Converted c(zt::makeFrag("C C", "0-1", "0,0,0; 200,0,0"));
    FragPtr mol = zt::makeFrag("C C", "0-1");
    db_Flat* mflat = du_caFragFlat(mol.get(), nullptr);
    *db_f2ConfNodePoint(mflat, mol->node(0)) = ku_Point(10, 0, 0);
    *db_f2ConfNodePoint(mflat, mol->node(1)) = ku_Point(30, 0, 0);
    db_Flat* flat = du_caFragFlat(c.q, nullptr);
    du_FlatFromGeom(c.geom, flat);
    db_QPoint* mid = dq_addQPoint(c.q, c.root);
    db_Extend* e = dq_addOperatorExtend(c.root, db_ExtendCentroid);
    db_aExtendInputQObj(e, c.atom(0));
    db_aExtendInputQObj(e, c.atom(1));
    db_riExtendAssignedQObj(e, 0, mid);
    // The copy belongs to no operator and gets its position only as the representative of mid. The
    // blob is built on the copy in turn, so one centroid has to reach three nodes.
    db_QPoint* copy = dq_addQPoint(c.q, nullptr);  // stands for the centroid
    db_rQObjRepresentative(mid, copy);
    db_Blob* blob = dq_addBlob(c.q, c.root, copy);

    db_Map* map = db_cMap(c.q, mol.get());
    db_aMapNodeMap(map, c.atom(0), mol->node(0));
    db_aMapNodeMap(map, c.atom(1), mol->node(1));
    // The copy has no counterpart in the molecule, so it is mapped to null, and placing the points
    // must accept such a pair.
    db_aMapNodeMap(map, copy, nullptr);
    dm_placeMapFlatQPoints(map, flat);
    // (0 + 200) / 2 = 100 comes from the query's own layout. The molecule's points at 10 and 30
    // would have given 20.
    EXPECT_EQ(*db_f2ConfNodePoint(flat, mid), ku_Point(100, 0, 0));
    EXPECT_EQ(*db_f2ConfNodePoint(flat, copy), ku_Point(100, 0, 0));
    EXPECT_EQ(*db_f2ConfNodePoint(flat, blob), ku_Point(100, 0, 0));
    EXPECT_EQ(zt::stopText([&] { dm_placeMapFlatQPoints(map, mflat); }), "dm_placeMapFlatQPoints: flat of wrong frag");
    // The map is freed by hand, and only here, because the lambda above still uses it.
    delete map;
}

TEST(DmQChem, CentroidsAndCentring)
{
    Converted c(zt::makeFrag("C C", "0-1", "0,0,0; 200,0,100"));
    ku_Point centre;
    dm_calcConfCentroid(c.geom, &centre);
    EXPECT_EQ(centre, ku_Point(100, 0, 50));
    db_Blob* blob = dq_addBlob(c.q, nullptr, nullptr);
    *db_f2ConfNodePoint(c.geom, blob) = ku_Point(4, 4, 4);
    // As soon as a blob exists, the atoms no longer count. A mean over both atoms and the blob
    // would give x = 204 / 3 = 68 instead of 4.
    dm_calcConfCentroid(c.geom, &centre);
    EXPECT_EQ(centre, ku_Point(4, 4, 4));  // blobs only
    db_Flat* flat = du_caFragFlat(c.q, nullptr);
    *db_f2ConfNodePoint(flat, blob) = ku_Point(2, 6, 9);
    dm_calcConfCentroid(flat, &centre);
    // In a layout the centroid keeps x and y, but the blob's z of 9 is replaced by 0.
    EXPECT_EQ(centre, ku_Point(2, 6, 0));

    dm_centerRepresentativeQObjs(c.root, c.geom);  // type 0: nothing moves
    EXPECT_EQ(c.at(c.atom(1)), ku_Point(200, 0, 100));
    // The operator's type decides whether it is centred at all. With type 2 its atoms are shifted
    // by minus their own centroid (100, 0, 50), so (200, 0, 100) becomes (100, 0, 50).
    db_rOperatorType(c.root, 2);
    dm_centerRepresentativeQObjs(c.root, c.geom);
    EXPECT_EQ(c.at(c.atom(0)), ku_Point(-100, 0, -50));
    EXPECT_EQ(c.at(c.atom(1)), ku_Point(100, 0, 50));
    EXPECT_EQ(c.at(blob), ku_Point(4, 4, 4));  // not in the operator
}

TEST(DmQChem, HydrogensOfQueryAtomsGoBackToIdealLength)
{
    Converted c(zt::ethanol(true));
    db_QAtom* h = c.atom(8);  // on the oxygen
    // The hydrogen is moved far away so that the reset has real work to do. Only its distance from
    // the oxygen is checked afterwards, not its direction.
    c.at(h) = ku_Point(500, 500, 500);
    dm_resetQueryHQAtomPositions(c.q, c.geom);
    double ideal = dm_getIdealBondLength(du_getElem(8), du_getElem(1), 100);
    EXPECT_NEAR(dist(c.at(h), c.at(c.atom(2))), ideal, 1e-6);
    EXPECT_EQ(zt::stopText([&] { dm_resetQueryHQAtomPositions(nullptr, c.geom); }), "dm_resetQueryHQAtomPositions: null query!");
}

TEST(DmQChem, DirectionCone)
{
    // The reference direction is +x. At 1000 along it, an offset of 90 gives a cosine of about
    // 0.99597 and fails, while 89 gives about 0.99606 and passes, so these two points enclose the
    // limit tightly.
    ku_Point o(0, 0, 0), p(1000, 0, 0), q(1000, 90, 0), s(1000, 89, 0);
    EXPECT_EQ(dm_HBVectorWithin(&o, &p, 1, 0, 0), 1);
    EXPECT_EQ(dm_HBVectorWithin(&o, &q, 1, 0, 0), 0);  // about 5.14 degrees off
    EXPECT_EQ(dm_HBVectorWithin(&o, &s, 1, 0, 0), 1);
}

}  // namespace
