// Query atoms: the crude point group from query bonds and admitted counts, and
// explicit hydrogen query atoms at ideal positions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dm2DPlace.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmValence.h"
#include "messages.h"
#include "query.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"

namespace {

using zt::QueryPtr;

// The helper sets one bit of the atomic-number block, so the atom admits a single element. Tests
// set further bits, such as hydrogen counts, on the returned atom.
db_QAtom* element(db_Query* q, db_Operator* op, int z)
{
    db_QAtom* a = dq_addQAtom(q, op);
    db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + z, 1);
    return a;
}

// One bond-type bit is set here; setting a second one on the result gives a bond that admits
// either type. The bond is added with a null operator, so it is not among the objects counted on
// the root operator in PlacesKeepsDeletesAndAdds.
db_QBond* bond(db_Query* q, db_QAtom* a, db_QAtom* b, int idx)
{
    db_QBond* qb = dq_addQBond(q, nullptr, a, b);
    db_riQBondAttributeBit(qb, idx, 1);
    return qb;
}

struct SymCase {
    int heavySingle;  // heavy neighbours by single bonds
    int heavyDouble;  // heavy neighbours by double-only bonds
    int hNeighbours;  // explicit hydrogen query neighbours (not counted)
    int maxH;         // highest admitted hydrogen count (-1: none admitted)
    int maxLP;        // highest admitted lone-pair count (-1: none)
    dm_SymmetryGroupType expected;
};

// Sites are the heavy neighbours plus the highest admitted hydrogen and lone-pair counts. Without
// a double-only bond, 2 sites give dlh, 3 d3h, 4 td and 6 oh, while 0 and 5 give td. With a
// double-only bond both 2 and 5 sites give d3h. For example, {1, 0, 0, 5, -1} has 1 + 5 = 6 sites,
// hence oh, and {1, 0, 2, 1, -1} stays at 1 + 1 = 2, hence dlh.
TEST(QAtomSymmetry, FromBondsAndAdmittedCounts)
{
    const SymCase cases[] = {
        {2, 0, 0, -1, -1, dm_SymDlh}, {1, 0, 0, 1, -1, dm_SymDlh}, {0, 1, 0, 1, -1, dm_SymD3h},
        {2, 0, 0, -1, 1, dm_SymD3h},  {2, 0, 0, -1, 2, dm_SymTd},  {1, 0, 0, 2, -1, dm_SymD3h},
        {1, 0, 0, 3, -1, dm_SymTd},   {1, 0, 0, 5, -1, dm_SymOh},  {4, 0, 0, 1, -1, dm_SymTd},
        {4, 1, 0, -1, -1, dm_SymD3h}, {0, 0, 0, -1, -1, dm_SymTd}, {1, 0, 2, 1, -1, dm_SymDlh},
    };
    for (const SymCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.heavySingle << " " << c.heavyDouble << " " << c.hNeighbours << " "
                                          << c.maxH << " " << c.maxLP);
        QueryPtr qp;
        db_QAtom* center = element(qp.q, nullptr, 6);
        for (int i = 0; i < c.heavySingle; ++i) bond(qp.q, center, element(qp.q, nullptr, 6), db_QBondSingleIdx);
        for (int i = 0; i < c.heavyDouble; ++i) bond(qp.q, center, element(qp.q, nullptr, 8), db_QBondDoubleIdx);
        for (int i = 0; i < c.hNeighbours; ++i) bond(qp.q, center, element(qp.q, nullptr, 1), db_QBondSingleIdx);
        // Zero is an admitted count with a bit of its own, so -1 is what leaves the block clear.
        if (c.maxH >= 0) db_riQAtomAttributeBit(center, db_QAtomHCountStartIdx + c.maxH, 1);
        if (c.maxLP >= 0) db_riQAtomAttributeBit(center, db_QAtomLPCountStartIdx + c.maxLP, 1);
        EXPECT_EQ(dm_calcCrudeQAtomSymmetry(center), c.expected);
    }
    // A bond that admits single as well as double is not unsaturated.
    QueryPtr qp;
    db_QAtom* center = element(qp.q, nullptr, 6);
    db_QBond* either = bond(qp.q, center, element(qp.q, nullptr, 8), db_QBondDoubleIdx);
    db_riQBondAttributeBit(either, db_QBondSingleIdx, 1);
    // One neighbour plus one hydrogen makes 2 sites, as in the {0, 1, 0, 1, -1} case, so the added
    // single bit alone turns d3h into dlh.
    db_riQAtomAttributeBit(center, db_QAtomHCountStartIdx + 1, 1);
    EXPECT_EQ(dm_calcCrudeQAtomSymmetry(center), dm_SymDlh);
    EXPECT_EQ(valtest::stopText([] { dm_calcCrudeQAtomSymmetry(nullptr); }), "dm_calcCrudeQAtomSymmetry: Null QAtom!\n");
}

TEST(QAtomNext2DPosition, QueryAtomBaseHasNoPriorityNeighbour)
{
    QueryPtr qp;
    db_QAtom* c = element(qp.q, nullptr, 6);
    db_QAtom* a = element(qp.q, nullptr, 6);
    db_QAtom* b = element(qp.q, nullptr, 6);
    bond(qp.q, c, a, db_QBondDoubleIdx);
    bond(qp.q, c, b, db_QBondSingleIdx);
    db_Flat* flat = du_caFragFlat(qp.q, nullptr);
    *db_f2ConfNodePoint(flat, a) = ku_Point(100, 0, 0);
    *db_f2ConfNodePoint(flat, b) = ku_Point(-100, 0, 0);
    db_Node* nb[2] = {a, b};
    double d[3];
    // The two directions cancel. For a plain atom the double-bonded neighbour would decide and
    // give (-1, 0); here the default (0, 1) is left.
    dm_findNext2DPosition(flat, c, nb, 2, d);
    EXPECT_NEAR(d[0], 0.0, 1e-12);
    EXPECT_NEAR(d[1], 1.0, 1e-12);
}

// Whether the hydrogen directions accept query atoms (they are built on them).
bool queryDirectionsAvailable()
{
    QueryPtr qp;
    db_QAtom* c = element(qp.q, nullptr, 6);
    double out[6][3];
    int n = 0;
    // An empty stop text means the call ran through without a programming error; the directions
    // themselves are discarded.
    return valtest::stopText([&] { dm_calcHPositions(c, dq_fQueryMasterGeom(qp.q), n, out, 1); }).empty();
}

// This is a macro because GTEST_SKIP returns from the function it stands in: inside a helper it
// would leave only the helper, and the test would go on.
#define REQUIRE_QUERY_DIRECTIONS()                                                       \
    if (!queryDirectionsAvailable()) GTEST_SKIP() << "hydrogen directions of query atoms are not available"

// The test checks only how many pointers were stored. The objects may be gone after the call, so
// the pointers must not be dereferenced.
class Recorder : public du_removeSelObj {
public:
    void removingObj(db_Obj* obj) override { removed.push_back(obj); }
    std::vector<db_Obj*> removed;
};

TEST(SetHQAtoms, PlacesKeepsDeletesAndAdds)
{
    REQUIRE_QUERY_DIRECTIONS();
    // A carbon with one heavy neighbour that asks for 2 or 3 hydrogens (td, so at
    // most 3 free sites), one explicit hydrogen already there.
    QueryPtr qp;
    db_Operator* op = db_cOperator();
    dq_aQueryRootOperator(qp.q, op);
    db_QAtom* c = element(qp.q, op, 6);
    db_QAtom* x = element(qp.q, op, 6);
    bond(qp.q, c, x, db_QBondSingleIdx);
    db_QAtom* h = element(qp.q, op, 1);
    bond(qp.q, c, h, db_QBondSingleIdx);
    // The lowest admitted count is how many hydrogens result, here 2; the highest enters the site
    // count, 1 + 3 = 4, hence td.
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 2, 1);
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 3, 1);
    db_Geom* g = dq_fQueryMasterGeom(qp.q);
    *db_f2ConfNodePoint(g, x) = ku_Point(-150, 0, 0);

    dm_setHQAtoms(c, nullptr);
    ASSERT_EQ(dq_sQAtomQBond(c), 3);
    const double len = dm_getIdealBondLength(du_getElem(6), du_getElem(1), 100);
    std::vector<std::string> names;
    for (db_Edge* e = c->firstEdge(); e; e = c->nextEdge(e)) {
        db_QAtom* o = db_vNodeQAtom(e->otherEdgeOwner(c));
        if (!dq_tQAtomIsHydrogen(o)) continue;
        // The hydrogen that was already there never got a point, so this also checks that kept
        // hydrogens are moved to an ideal site.
        EXPECT_NEAR(valtest::dist(g, c, o), len, 1e-9);
        EXPECT_NEAR(valtest::angleDeg(g, x, c, o), 109.4712206, 1e-3);
        names.push_back(db_gQObjName(db_vEdgeQBond(e)).c_str());
    }
    // The kept hydrogen's bond stays unnamed and comes first; the added bond receives a generated
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"", "bond-1"}));
    // Three atoms were added under the operator; the new hydrogen and its bond make five.
    EXPECT_EQ(op->qobjsSize(), 5);

    // Asking for fewer deletes the surplus through the remover.
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 2, 0);
    // Count 3 is still admitted, so the sites stay at four while the lowest count drops to 1.
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 1, 1);
    Recorder rec;
    dm_setHQAtoms(c, &rec);
    EXPECT_EQ(dq_sQAtomQBond(c), 2);
    // One hydrogen goes but two objects are reported, which fits the atom and its bond.
    EXPECT_EQ(rec.removed.size(), 2u);
}

TEST(SetHQAtoms, MoreThanTheSitesAllowIsReported)
{
    REQUIRE_QUERY_DIRECTIONS();
    zt::MessageRecorder messages;
    QueryPtr qp;
    db_QAtom* c = element(qp.q, nullptr, 6);
    // The report carries the atom's name, so it needs one to be recognised below.
    db_rQObjName(c, ku_str("C1"));
    db_QAtom* x = element(qp.q, nullptr, 6);
    bond(qp.q, c, x, db_QBondSingleIdx);
    // Five to eight hydrogens: nine sites in all, so td, three free.
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 5, 1);
    db_riQAtomAttributeBit(c, db_QAtomHCountStartIdx + 8, 1);
    *db_f2ConfNodePoint(dq_fQueryMasterGeom(qp.q), x) = ku_Point(-150, 0, 0);
    dm_setHQAtoms(c, nullptr);
    // The lowest count, 5, exceeds the three free sites: three hydrogens are still placed, which
    // with the heavy neighbour makes four bonds.
    EXPECT_EQ(dq_sQAtomQBond(c), 4);
    EXPECT_EQ(messages.values("TooManyNeededHs"), (std::vector<std::string>{"C1"}));
    // A hydrogen query atom is left alone.
    dm_setHQAtoms(element(qp.q, nullptr, 1), nullptr);
    EXPECT_EQ(valtest::stopText([] { dm_setHQAtoms(nullptr, nullptr); }), "dm_setHQAtoms : null QAtom!!\n");
}

}  // namespace
