// Shortest paths, the rigid-path test, covariance, principal components, planes and
// the side-chain turn.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../topol/graphTestSupport.h"
#include "dmconf.h"
#include "fixture.h"
#include "zym/du/du.h"

namespace {

using graphtest::stopText;

// Sets the library's minimum poling length for a scope.
class ScopedPolingLength {
public:
    // dm_minTopPolingLength() returns a reference to the setting, so it can be assigned through.
    // The old value is copied in the initialiser list, before the body overwrites it.
    explicit ScopedPolingLength(int m) : saved_(dm_minTopPolingLength()) { dm_minTopPolingLength() = m; }
    // Runs at the end of each scope, so nested or repeated uses put back the value each of them
    // found.
    ~ScopedPolingLength() { dm_minTopPolingLength() = saved_; }

private:
    int saved_;
};

// Reads only the first `length` entries, since the path vector may be longer and hold older
// entries behind them.
std::vector<int> indices(const ku_VecT<db_Atom*>& path, int length)
{
    std::vector<int> out;
    for (int i = 0; i < length; ++i) out.push_back(path[i]->index());
    return out;
}

// --- shortest paths ---------------------------------------------------------------------------

TEST(ConfPath, ButaneEndToStart)
{
    zt::FragPtr butane = zt::alkane(4, true);
    // An atom outside the four-carbon chain fills the vector beforehand, so any slot the search
    // writes to can be recognised.
    db_Atom* sentinel = butane.atom(5);
    ku_VecT<db_Atom*> path;
    for (int i = 0; i < 6; ++i) path.append(sentinel);
    int length = -1;
    dm_findShortestPathBetweenDBAtoms(butane.atom(0), butane.atom(3), length, path);
    EXPECT_EQ(length, 4);
    // The path is listed from the end atom back to the start atom, both included, so its length
    // counts atoms and not bonds.
    EXPECT_EQ(indices(path, length), (std::vector<int>{3, 2, 1, 0}));
    EXPECT_EQ(path.size(), 6);  // entries after the path are left as they were
    EXPECT_EQ(path[4], sentinel);
    EXPECT_EQ(path[5], sentinel);

    // Bonded atoms: a path of two.
    dm_findShortestPathBetweenDBAtoms(butane.atom(1), butane.atom(2), length, path);
    // The same vector serves again: only its first two entries belong to this shorter path, which
    // is why the length must be used and not size().
    EXPECT_EQ(indices(path, length), (std::vector<int>{2, 1}));
}

TEST(ConfPath, FirstPathInBreadthFirstBondOrder)
{
    // Cyclobutane 0-1-2-3-0: from 0 both ways reach 2; atom 0's first bond leads to 1.
    zt::FragPtr ring = graphtest::carbonRing(4);
    ku_VecT<db_Atom*> path;
    int length = 0;
    // Paths through 1 and through 3 are equally short. Atom 1 is reached first, so it is the
    // middle atom, and the reverse search below also goes through it.
    dm_findShortestPathBetweenDBAtoms(ring.atom(0), ring.atom(2), length, path);
    EXPECT_EQ(indices(path, length), (std::vector<int>{2, 1, 0}));
    dm_findShortestPathBetweenDBAtoms(ring.atom(2), ring.atom(0), length, path);
    EXPECT_EQ(indices(path, length), (std::vector<int>{0, 1, 2}));
}

TEST(ConfPath, UnreachableLeavesThePathAlone)
{
    // Atom 2 has no bond, so nothing leads to it from atom 0.
    zt::FragPtr f = zt::makeFrag("C C C", "0-1");
    ku_VecT<db_Atom*> path;
    path.append(f.atom(1));
    int length = 7;
    dm_findShortestPathBetweenDBAtoms(f.atom(0), f.atom(2), length, path);
    // Failure is reported by a length of 0, which replaces the old 7. The vector keeps its one
    // entry, so callers must test the length before they read the path.
    EXPECT_EQ(length, 0);
    EXPECT_EQ(path.size(), 1);
    EXPECT_EQ(path[0], f.atom(1));
    // A pair that no path joins counts as rigid.
    EXPECT_EQ(dm_tRigidShortestPathBetweenDBAtoms(f.atom(0), f.atom(2)), 1);
}

TEST(ConfPath, Stops)
{
    zt::FragPtr f = zt::alkane(2);
    // A second fragment of the same make: its atoms are valid, but a path may not run between two
    // fragments.
    zt::FragPtr g = zt::alkane(2);
    ku_VecT<db_Atom*> path;
    int length = 0;
    EXPECT_EQ(stopText([&] { dm_findShortestPathBetweenDBAtoms(nullptr, f.atom(0), length, path); }),
              "dm: nil dbStartAtom passed!");
    EXPECT_EQ(stopText([&] { dm_findShortestPathBetweenDBAtoms(f.atom(0), nullptr, length, path); }),
              "dm: nil dbEndAtom passed!");
    EXPECT_EQ(stopText([&] { dm_findShortestPathBetweenDBAtoms(f.atom(0), f.atom(0), length, path); }),
              "dm: dbStartAtom == dbEndAtom");
    EXPECT_EQ(stopText([&] { dm_findShortestPathBetweenDBAtoms(f.atom(0), g.atom(1), length, path); }),
              "dm: Owning dbFrags differ!");
    EXPECT_EQ(stopText([&] { dm_tRigidShortestPathBetweenDBAtoms(nullptr, f.atom(0)); }), "dm: nil dbAtom0 passed!");
    EXPECT_EQ(stopText([&] { dm_tRigidShortestPathBetweenDBAtoms(f.atom(0), nullptr); }), "dm: nil dbAtom1 passed!");
}

// --- rigid paths --------------------------------------------------------------------------------

struct RigidCase {
    // Printed when a case fails, to tell the rows apart.
    const char* what;
    const char* atoms;
    // Bonds as "i-j", with an optional ":code". A bond without a code is single.
    const char* bonds;
    int from, to;
    // The minimum poling length in force while the case runs.
    int m;
    // The expected return value: 1 for rigid, 0 for flexible.
    short rigid;
};

TEST(ConfRigidPath, Cases)
{
    // The rows fit one rule: a path is rigid when it has fewer than m single bonds. Hexane has 5
    // against m = 4 and is flexible; hexatriene has 2 and is rigid; exactly 4 is already flexible.
    // With m at 0 or below every joined pair is flexible, while unjoined atoms and an atom paired
    // with itself stay rigid.
    const RigidCase cases[] = {
        {"1-4 related (4 atoms)", "C C C C", "0-1 1-2 2-3", 0, 3, 4, 1},
        {"hexane ends: 6 atoms, 5 single bonds", "C C C C C C", "0-1 1-2 2-3 3-4 4-5", 0, 5, 4, 0},
        {"hexatriene ends: 2 single bonds", "C C C C C C", "0-1:200 1-2 2-3:200 3-4 4-5:200", 0, 5, 4, 1},
        {"aromatic and 101 bonds are not single", "C C C C C C", "0-1:150 1-2:101 2-3 3-4 4-5:150", 0, 5, 4, 1},
        {"long and ionic bonds count as single", "C C C C C C", "0-1:0 1-2:10 2-3 3-4 4-5:300", 0, 5, 4, 0},
        {"exactly m single bonds", "C C C C C C", "0-1 1-2 2-3:200 3-4 4-5", 0, 5, 4, 0},
        {"pentane ends with m = 5", "C C C C C", "0-1 1-2 2-3 3-4", 0, 4, 5, 1},
        {"m = 0: any connected pair is flexible", "C C", "0-1", 0, 1, 0, 0},
        {"m = -1: still flexible", "C C C", "0-1 1-2", 0, 2, -1, 0},
        {"m = -1: no path joins them", "C C C", "0-1", 0, 2, -1, 1},
        {"the same atom", "C C", "0-1", 1, 1, 0, 1},
    };
    for (const RigidCase& c : cases) {
        // Lives for one pass of the loop, so the setting is restored before the next case reads
        // it.
        ScopedPolingLength m(c.m);
        zt::FragPtr f = zt::makeFrag(c.atoms, c.bonds);
        EXPECT_EQ(dm_tRigidShortestPathBetweenDBAtoms(f.atom(c.from), f.atom(c.to)), c.rigid) << c.what;
        // The answer must not depend on which end the search starts from.
        EXPECT_EQ(dm_tRigidShortestPathBetweenDBAtoms(f.atom(c.to), f.atom(c.from)), c.rigid) << c.what << " (reversed)";
    }
}

// Expects the value 4 with no setting made here, so it also fails if an earlier test in the run
// has left the setting changed.
TEST(ConfRigidPath, LoadTimeSetting) { EXPECT_EQ(dm_minTopPolingLength(), 4); }

// --- covariance -----------------------------------------------------------------------------------

TEST(ConfCovariance, TwoPointsOnX)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "1,0,0; -1,0,0");
    ku_MatrixT<double> m(3, 3);
    // The matrix and the centre start with wrong values, so the zeros below prove that every
    // output is written and not added to.
    m.fill(9.0);
    double cx = 5, cy = 5, cz = 5;
    dm_computeNodeCovarianceMatrix(f.geom(), cx, cy, cz, m);
    EXPECT_EQ(cx, 0.0);
    EXPECT_EQ(cy, 0.0);
    EXPECT_EQ(cz, 0.0);
    // The entries are plain sums, not divided by the number of points: 1 + 1 gives 2 for xx, and
    // all others are 0.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) EXPECT_EQ(m.get(i, j), i == 0 && j == 0 ? 2.0 : 0.0) << i << "," << j;

    // The atom form leaves out a marker node that the node form takes in.
    db_Marker* marker = du_addMarker(f.get(), 6);
    *db_f2ConfNodePoint(f.geom(), marker) = ku_Point(0, 3, 0);
    // The marker at (0, 3, 0) would make yy non-zero, so a 0 shows that it was left out.
    dm_computeAtomCovarianceMatrix(f.geom(), cx, cy, cz, m);
    EXPECT_EQ(m.get(1, 1), 0.0);
    dm_computeNodeCovarianceMatrix(f.geom(), cx, cy, cz, m);
    // Three nodes with y values 0, 0 and 3 have their centre at y = 1.
    EXPECT_EQ(cy, 1.0);
    EXPECT_NEAR(m.get(1, 1), 6.0, 1e-12);  // (-1)^2 + (-1)^2 + 2^2
    EXPECT_NEAR(m.get(0, 1), 0.0, 1e-12);
}

TEST(ConfCovariance, Stops)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "1,0,0; -1,0,0");
    double x, y, z;
    // The caller must supply a 3 by 3 matrix. Rows and columns are checked separately, so each
    // wrong shape has its own message.
    ku_MatrixT<double> rows(2, 3), cols(3, 2), good(3, 3);
    EXPECT_EQ(stopText([&] { dm_computeNodeCovarianceMatrix(f.geom(), x, y, z, rows); }),
              "dm_computeNodeCovarianceMatrix: covarMat row != 3!");
    EXPECT_EQ(stopText([&] { dm_computeAtomCovarianceMatrix(f.geom(), x, y, z, cols); }),
              "dm_computeAtomCovarianceMatrix: covarMat col != 3!");
    EXPECT_EQ(stopText([&] { dm_computeAtomCovarianceMatrix(nullptr, x, y, z, good); }),
              "dm_computeAtomCovarianceMatrix: nil dbConf passed!");
    // A conformer that belongs to no fragment has no nodes to go through, so it is refused.
    db_Geom orphan;
    EXPECT_EQ(stopText([&] { dm_computeNodeCovarianceMatrix(&orphan, x, y, z, good); }),
              "dm_computeNodeCovarianceMatrix: nil dbFrag found!");
}

// --- principal components and planes ----------------------------------------------------------------

TEST(ConfPrincipal, AxesOfACross)
{
    // Points (+-1, 0, 0) and (0, +-2, 0): Sxx 2, Syy 8, Szz 0.
    zt::FragPtr f = zt::makeFrag("C C C C", "", "1,0,0; -1,0,0; 0,2,0; 0,-2,0");
    ku_VecT<double> values;
    ku_MatrixT<double> vectors;
    double cx, cy, cz;
    dm_computeDBConfAtomPrincipleComponents(f.geom(), 2, cx, cy, cz, values, vectors);
    // Eigenvalues come largest first, so the y axis with 4 + 4 = 8 precedes the x axis with 1 + 1
    // = 2.
    EXPECT_NEAR(values[0], 8.0, 1e-9);
    EXPECT_NEAR(values[1], 2.0, 1e-9);
    // An eigenvector may point either way along its axis, so only the size of the component is
    // compared.
    EXPECT_NEAR(std::fabs(vectors.get(0, 1)), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(vectors.get(1, 0)), 1.0, 1e-9);

    // One to three axes can be asked for in a conformer with three coordinates, so 0 and 4 are the
    // nearest bad values on each side.
    EXPECT_EQ(stopText([&] { dm_computeDBConfNodePrincipleComponents(f.geom(), 0, cx, cy, cz, values, vectors); }),
              "dm: bad nEigvec!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfNodePrincipleComponents(f.geom(), 4, cx, cy, cz, values, vectors); }),
              "dm: bad nEigvec!");
    EXPECT_EQ(stopText([&] { dm_computeDBConfNodePrincipleComponents(nullptr, 1, cx, cy, cz, values, vectors); }),
              "dm: nil dbConf passed!");
}

TEST(ConfPrincipal, LayoutHasTwoAxes)
{
    zt::FragPtr f = zt::makeFrag("C C C", "0-1 1-2");
    db_Flat* flat = du_caFragFlat(f.get(), nullptr);
    *flat->point(0) = ku_Point(0, 0, 0);
    *flat->point(1) = ku_Point(100, 10, 0);
    *flat->point(2) = ku_Point(200, -10, 0);
    ku_VecT<double> values;
    ku_MatrixT<double> vectors;
    double cx, cy, cz;
    // A layout is flat, so the upper limit drops to two axes, and 3, valid for a conformer in
    // space, stops here.
    EXPECT_EQ(stopText([&] { dm_computeDBConfAtomPrincipleComponents(flat, 3, cx, cy, cz, values, vectors); }),
              "dm: bad nEigvec!");
    dm_computeDBConfAtomPrincipleComponents(flat, 2, cx, cy, cz, values, vectors);
    EXPECT_NEAR(cx, 100.0, 1e-12);
    // The spread along x is 100^2 + 100^2 = 20000 and along y only 10^2 + 10^2 = 200, so the first
    // value is clearly the larger.
    EXPECT_GT(values[0], values[1]);

    double a, b, c, d;
    // The plane of a layout is z = 0 itself, which gives the normal (0, 0, 1) or its reverse and d
    // = 0.
    dm_findConfAtomLeastSquaresPlane(flat, a, b, c, d);
    EXPECT_NEAR(a, 0.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(c), 1.0, 1e-12);
    EXPECT_NEAR(d, 0.0, 1e-12);
}

TEST(ConfPlane, PointsOnZEqualsFive)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "", "0,0,5; 100,0,5; 0,200,5; 100,200,5");
    double a, b, c, d;
    dm_findConfNodeLeastSquaresPlane(f.geom(), a, b, c, d);
    EXPECT_NEAR(a, 0.0, 1e-12);
    EXPECT_NEAR(b, 0.0, 1e-12);
    EXPECT_NEAR(std::fabs(c), 1.0, 1e-12);
    // The plane is written as ax + by + cz + d = 0. With z = 5 this makes d = -5 when c is 1 and
    // +5 when c is -1, so d is checked against the sign that c came out with.
    EXPECT_NEAR(d, -5.0 * c, 1e-9);
    EXPECT_EQ(stopText([&] { dm_findConfAtomLeastSquaresPlane(nullptr, a, b, c, d); }), "dm: nil conf passed!");
}

TEST(ConfPlane, DegenerateSetsStayFinite)
{
    // Collinear points and a single point: some plane through them, with a unit normal.
    for (const char* coords : {"0,0,0; 50,50,50; 100,100,100", "7,8,9"}) {
        // The coordinates are read first, and one carbon is then added for each point, so the same
        // loop builds three atoms or one.
        zt::FragSpec s;
        s.coords(coords);
        const int n = static_cast<int>(s.points.size());
        for (int i = 0; i < n; ++i) s.atom("C");
        zt::FragPtr f = s.build();
        double a, b, c, d;
        dm_findConfNodeLeastSquaresPlane(f.geom(), a, b, c, d);
        EXPECT_NEAR(a * a + b * b + c * c, 1.0, 1e-9) << coords;
        EXPECT_TRUE(std::isfinite(d)) << coords;
        const ku_Point* p = f.geom()->point(0);
        // A finite unit normal alone would not show that the plane lies where it should, so the
        // first point must also satisfy the equation.
        EXPECT_NEAR(a * p->x + b * p->y + c * p->z + d, 0.0, 1e-9) << coords;
    }
}

// --- side-chain turn ---------------------------------------------------------------------------------

TEST(ConfSideChain, TurnOntoTheAxis)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2", "0,0,0; 100,0,0; 100,100,0; 7,7,7");
    ku_VecT<db_Atom*> list;
    // The order in the list matters: first the ring atom, then the atom bound to it, then the rest
    // of the chain, closed by a null entry.
    list.append(f.atom(0));
    list.append(f.atom(1));
    list.append(f.atom(2));
    list.append(nullptr);
    const double t[3] = {10, 20, 30};
    const double axis[3] = {0, 5, 0};  // need not be of unit length
    // The bond from atom 0 to atom 1 points along +x and is turned onto +y, with t as the new
    // origin. Atom 1 lands at t + (0, 100, 0) = (10, 120, 30), keeping its bond length of 100
    // whatever the length of the axis. Atom 2 was 100 along +y from atom 1; the same turn takes
    // that to -x, giving (-90, 120, 30).
    dm_rotateSideChain(list, f.geom(), t, axis);
    const ku_Point* p = f.geom()->point(0);
    EXPECT_EQ(p->x, 0.0);  // the ring atom stays
    p = f.geom()->point(1);
    EXPECT_NEAR(p->x, 10, 1e-9);
    EXPECT_NEAR(p->y, 120, 1e-9);
    EXPECT_NEAR(p->z, 30, 1e-9);
    p = f.geom()->point(2);
    EXPECT_NEAR(p->x, -90, 1e-9);
    EXPECT_NEAR(p->y, 120, 1e-9);
    EXPECT_NEAR(p->z, 30, 1e-9);
    // Atom 3 is not in the list, so it keeps its place.
    EXPECT_EQ(f.geom()->point(3)->x, 7.0);
}

TEST(ConfSideChain, OppositeAndCoincidentDirections)
{
    const double t[3] = {0, 0, 0};
    const double back[3] = {-1, 0, 0};
    zt::FragPtr f = zt::makeFrag("C C C", "0-1 1-2", "0,0,0; 100,0,0; 100,50,0");
    ku_VecT<db_Atom*> list;
    list.append(f.atom(0));
    list.append(f.atom(1));
    list.append(f.atom(2));
    list.append(nullptr);
    // The bond points along +x and the target along -x. A half-turn between opposite directions
    // has no single axis, so the position of atom 2 is not fixed.
    dm_rotateSideChain(list, f.geom(), t, back);
    EXPECT_NEAR(f.geom()->point(1)->x, -100, 1e-9);
    EXPECT_NEAR(f.geom()->point(1)->y, 0, 1e-9);
    // Whichever axis is taken, atom 2 must stay 50 from atom 1, now at (-100, 0, 0). That distance
    // is all that can be checked.
    EXPECT_NEAR(std::hypot(f.geom()->point(2)->x + 100, std::hypot(f.geom()->point(2)->y, f.geom()->point(2)->z)), 50.0,
                1e-9);

    // Ring and bound atom at one place: the chain is only carried.
    zt::FragPtr g = zt::makeFrag("C C C", "0-1 1-2", "5,5,5; 5,5,5; 6,5,5");
    ku_VecT<db_Atom*> list2;
    list2.append(g.atom(0));
    list2.append(g.atom(1));
    list2.append(g.atom(2));
    list2.append(nullptr);
    const double shift[3] = {100, 0, 0};
    // With atoms 0 and 1 both at (5, 5, 5) there is no direction to turn. Atom 2 keeps its offset
    // of (1, 0, 0) and lands at shift + (1, 0, 0) = (101, 0, 0).
    dm_rotateSideChain(list2, g.geom(), shift, back);
    EXPECT_NEAR(g.geom()->point(2)->x, 101, 1e-9);
    EXPECT_NEAR(g.geom()->point(2)->y, 0, 1e-9);
}

TEST(ConfSideChain, TurnStops)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    const double t[3] = {0, 0, 0};
    const double axis[3] = {1, 0, 0};
    // About 0.0017 long, too short to give a usable direction, so it is refused although it is not
    // zero.
    const double tiny[3] = {0.001, 0.001, 0.001};
    ku_VecT<db_Atom*> nullRing;
    nullRing.append(nullptr);
    nullRing.append(f.atom(1));
    ku_VecT<db_Atom*> nullBound;
    // A null in the second place means a missing bound atom, not the end of the chain, so it stops
    // with its own message.
    nullBound.append(f.atom(0));
    nullBound.append(nullptr);
    ku_VecT<db_Atom*> ok;
    ok.append(f.atom(0));
    ok.append(f.atom(1));
    ok.append(nullptr);
    EXPECT_EQ(stopText([&] { dm_rotateSideChain(nullRing, f.geom(), t, axis); }), "dm_rotateSideChain : null ringAtom Atom!!");
    EXPECT_EQ(stopText([&] { dm_rotateSideChain(nullBound, f.geom(), t, axis); }), "dm_rotateSideChain : null boundAtom Atom!!");
    EXPECT_EQ(stopText([&] { dm_rotateSideChain(ok, nullptr, t, axis); }), "dm_rotateSideChain : null Conf!!\n");
    EXPECT_EQ(stopText([&] { dm_rotateSideChain(ok, f.geom(), t, tiny); }), "dm_orientSideChain : improper axis!!\n");
    // Without the closing null the walk along the list runs past its end, and the bounds check of
    // the vector stops it.
    ku_VecT<db_Atom*> unterminated;
    unterminated.append(f.atom(0));
    unterminated.append(f.atom(1));
    // A turn onto +y would take atom 1 from x = 100 to x = 0. With `axis`, which already lies
    // along the bond, atom 1 would stay put and the last check could not show whether anything had
    // moved.
    const double up[3] = {0, 1, 0};
    EXPECT_EQ(stopText([&] { dm_rotateSideChain(unterminated, f.geom(), t, up); }), "bounds violation");
    EXPECT_EQ(f.geom()->point(1)->x, 100.0);  // the stop comes before any move
}

}  // namespace
