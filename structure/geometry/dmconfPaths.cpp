// Shortest bond paths and the rigid-path test; covariance, principal components
// and least-squares planes of a conformation's points; the side-chain turn.
#include <vector>

#include "dmElemProps.h"
#include "dmIdealGeom.h"
#include "dmVector.h"
#include "dmconf.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuEigen.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuVar.h"

namespace {

// Searches a fragment's bonds for the shortest chain between two atoms, fits principal axes and
// planes to a conformation's points, and swings a side chain onto a new direction. The rigidity
// test runs the path search and then counts single bonds against a setting held in one static
// integer. The plane code is layered: covariance feeds principal components, which feed the plane,
// and a PointSet passed down the layers selects all nodes or atoms alone. Broken preconditions end
// in stop, which does not return, so the code after a check relies on it.
[[noreturn]] void stop(const char* text) { ku_err::ku_assertFail(text); }

// The names and stop texts of the node and atom forms.
struct PointSet {
    // Selects both the centroid and the loop in covariance; the two have to cover the same points,
    // or the sums would not be taken about their own mean.
    bool atomsOnly;
    const char* badRows;
    const char* badCols;
    const char* nilConf;
    const char* nilFrag;
};

const PointSet kNodes = {false, "dm_computeNodeCovarianceMatrix: covarMat row != 3!",
                         "dm_computeNodeCovarianceMatrix: covarMat col != 3!",
                         "dm_computeNodeCovarianceMatrix: nil dbConf passed!",
                         "dm_computeNodeCovarianceMatrix: nil dbFrag found!"};
const PointSet kAtoms = {true, "dm_computeAtomCovarianceMatrix: covarMat row != 3!",
                         "dm_computeAtomCovarianceMatrix: covarMat col != 3!",
                         "dm_computeAtomCovarianceMatrix: nil dbConf passed!",
                         "dm_computeAtomCovarianceMatrix: nil dbFrag found!"};

// Fills m with the sums of products of the offsets from the centroid, which is also handed back in
// cx, cy and cz. The sums are not divided by the number of points: two points at x = 1 and x = 3
// have centre 2 and give m[0][0] = 1 + 1 = 2. The eigenvectors are the same either way, but the
// eigenvalues grow with the point count.
void covariance(const PointSet& set, db_Conf* conf, double& cx, double& cy, double& cz, ku_MatrixT<double>& m)
{
    if (m.rows() != 3) stop(set.badRows);
    if (m.cols() != 3) stop(set.badCols);
    if (!conf) stop(set.nilConf);
    const db_Frag* frag = conf->frag();
    if (!frag) stop(set.nilFrag);
    if (set.atomsOnly)
        dm_computeConfAtomCentroid(conf, cx, cy, cz);
    else
        dm_computeConfNodeCentroid(conf, cx, cy, cz);
    double sxx = 0.0, syy = 0.0, szz = 0.0, sxy = 0.0, sxz = 0.0, syz = 0.0;
    auto add = [&](const ku_Point* p) {
        const double dx = p->x - cx, dy = p->y - cy, dz = p->z - cz;
        sxx += dx * dx;
        syy += dy * dy;
        szz += dz * dz;
        sxy += dx * dy;
        sxz += dx * dz;
        syz += dy * dz;
    };
    // An atom's index is its node index, so both loops address the same point array; the atom loop
    // leaves out nodes that are not atoms.
    if (set.atomsOnly)
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) add(conf->point(a->index()));
    else
        for (int i = 0, n = frag->nodesSize(); i < n; ++i) add(conf->point(i));
    m[0][0] = sxx;
    m[0][1] = sxy;
    m[0][2] = sxz;
    m[1][0] = sxy;
    m[1][1] = syy;
    m[1][2] = syz;
    m[2][0] = sxz;
    m[2][1] = syz;
    m[2][2] = szz;
}

// The rows of vectors receive the k leading axes and values their eigenvalues. A 2D layout is
// solved as a 2 by 2 problem, so k may be 1 or 2 there and up to 3 otherwise.
void principalComponents(const PointSet& set, db_Conf* conf, int k, double& cx, double& cy, double& cz,
                         ku_VecT<double>& values, ku_MatrixT<double>& vectors)
{
    if (!conf) stop("dm: nil dbConf passed!");
    const int order = db_vConfFlat(conf) ? 2 : 3;
    if (k < 1 || k > order) stop("dm: bad nEigvec!");
    ku_MatrixT<double> covar(3, 3);
    covariance(set, conf, cx, cy, cz, covar);
    ku_powerMethodForEigenValues(covar, order, k, 0.0001, vectors, values);
}

// Gives the plane a x + b y + c z + d = 0 through the centroid, with a unit normal taken as the
// cross product of the two leading axes. Axes (1, 0, 0) and (0, 1, 0) with centroid (1, 2, 5) give
// normal (0, 0, 1) and d = -5. The sign of the normal follows the signs of the axes and carries no
// meaning.
void leastSquaresPlane(const PointSet& set, db_Conf* conf, double& a, double& b, double& c, double& d)
{
    if (!conf) stop("dm: nil conf passed!");
    ku_VecT<double> values(3);
    ku_MatrixT<double> vectors(3, 3);  // a layout's eigenvectors leave column z at 0
    double cx = 0.0, cy = 0.0, cz = 0.0;
    principalComponents(set, conf, 2, cx, cy, cz, values, vectors);
    const double ux = vectors.get(0, 0), uy = vectors.get(0, 1), uz = vectors.get(0, 2);
    const double vx = vectors.get(1, 0), vy = vectors.get(1, 1), vz = vectors.get(1, 2);
    a = uy * vz - uz * vy;
    b = uz * vx - ux * vz;
    c = ux * vy - uy * vx;
    if (a * a + b * b + c * c <= 1e-20) {
        // The two axes are orthonormal, so this does not happen; should it, any
        // normal of the first axis keeps the plane defined.
        const double u[3] = {ux, uy, uz};
        double p[3];
        dm_anyPerpendicularUnitVector(u, p);
        a = p[0];
        b = p[1];
        c = p[2];
    }
    ku_normalize(a, b, c);
    // Uses the normalised a, b and c, so it has to follow ku_normalize; d is then the signed
    // offset of the plane from the origin.
    d = -(a * cx + b * cy + c * cz);
}

}  // namespace

// --- shortest paths ---------------------------------------------------------------------------

int& dm_minTopPolingLength()
{
    // The setting is read on the first call and kept. The function returns a reference, so a
    // caller can change the value for later rigidity tests, while a later change to the setting
    // itself is not picked up.
    static int length = ku_varGetInt(ku_varGet("confGen.minTopPolingLength"));
    return length;
}

namespace {
// The copy is taken while the library is loaded, whether or not anything reads it
// that early.
[[maybe_unused]] const bool g_polingLengthLoaded = (dm_minTopPolingLength(), true);
}  // namespace

// Breadth-first search from start, with the result written backwards: path[0] is end and
// path[length - 1] is start. length counts atoms, not bonds, so opposite atoms of a six-membered
// ring give 4. When no path exists length is 0 and path is not written. Among equally short paths
// the order of the bonds decides.
void dm_findShortestPathBetweenDBAtoms(db_Atom* start, db_Atom* end, int& length, ku_VecT<db_Atom*>& path)
{
    if (!start) stop("dm: nil dbStartAtom passed!");
    if (!end) stop("dm: nil dbEndAtom passed!");
    if (start == end) stop("dm: dbStartAtom == dbEndAtom");
    const db_Frag* frag = start->frag();
    if (!frag || frag != end->frag()) stop("dm: Owning dbFrags differ!");
    length = 0;

    // Sized by nodes rather than atoms because the arrays are indexed by node index.
    const int n = frag->nodesSize();
    std::vector<db_Atom*> parent(static_cast<size_t>(n), nullptr);
    std::vector<unsigned char> seen(static_cast<size_t>(n), 0);
    std::vector<db_Atom*> queue;
    queue.reserve(static_cast<size_t>(n));
    seen[static_cast<size_t>(start->index())] = 1;
    queue.push_back(start);
    bool found = false;
    for (size_t head = 0; head < queue.size() && !found; ++head) {
        db_Atom* x = queue[head];
        for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
            db_Atom* y = db_oOtherAtomBond(b, x);
            if (!y || seen[static_cast<size_t>(y->index())]) continue;
            // Marked when queued, not when visited, so an atom enters the queue once and keeps the
            // parent nearest to start.
            seen[static_cast<size_t>(y->index())] = 1;
            parent[static_cast<size_t>(y->index())] = x;
            if (y == end) {
                found = true;
                break;
            }
            queue.push_back(y);
        }
    }
    if (!found) return;
    // start never receives a parent, and that null ends the walk back.
    for (db_Atom* a = end; a; a = parent[static_cast<size_t>(a->index())]) path[length++] = a;
}

// Answers 1 when the shortest path has fewer single bonds than the poling length. With a setting
// of 4, a path of 6 atoms has 5 bonds: all single gives 5 and answers 0, two double bonds leave 3
// and answer 1.
short dm_tRigidShortestPathBetweenDBAtoms(db_Atom* a, db_Atom* b)
{
    if (!a) stop("dm: nil dbAtom0 passed!");
    if (!b) stop("dm: nil dbAtom1 passed!");
    if (a == b) return 1;
    const int m = dm_minTopPolingLength();
    ku_VecT<db_Atom*> path(16);
    int length = 0;
    dm_findShortestPathBetweenDBAtoms(a, b, length, path);
    // Atoms that no path joins are rigid whatever the setting.
    if (length == 0 || length <= m) return 1;
    // A path of at most m atoms has at most m - 1 bonds, so the early return above agrees with
    // this count and merely saves the bond lookups.
    int single = 0;
    for (int k = 0; k + 1 < length; ++k) {
        db_Bond* bond = du_f2Atom1Atom2Bond(path.get(k), path.get(k + 1));
        if (bond && dm_gDecimalBondOrder(bond) < dm_GreaterThanSingleBondOrder) ++single;
    }
    return single < m ? 1 : 0;
}

// --- covariance, principal components and planes ---------------------------------------------

void dm_computeNodeCovarianceMatrix(db_Conf* conf, double& cx, double& cy, double& cz, ku_MatrixT<double>& covar)
{
    covariance(kNodes, conf, cx, cy, cz, covar);
}

void dm_computeAtomCovarianceMatrix(db_Conf* conf, double& cx, double& cy, double& cz, ku_MatrixT<double>& covar)
{
    covariance(kAtoms, conf, cx, cy, cz, covar);
}

void dm_computeDBConfNodePrincipleComponents(db_Conf* conf, int k, double& cx, double& cy, double& cz,
                                             ku_VecT<double>& values, ku_MatrixT<double>& vectors)
{
    principalComponents(kNodes, conf, k, cx, cy, cz, values, vectors);
}

void dm_computeDBConfAtomPrincipleComponents(db_Conf* conf, int k, double& cx, double& cy, double& cz,
                                             ku_VecT<double>& values, ku_MatrixT<double>& vectors)
{
    principalComponents(kAtoms, conf, k, cx, cy, cz, values, vectors);
}

void dm_findConfNodeLeastSquaresPlane(db_Conf* conf, double& a, double& b, double& c, double& d)
{
    leastSquaresPlane(kNodes, conf, a, b, c, d);
}

void dm_findConfAtomLeastSquaresPlane(db_Conf* conf, double& a, double& b, double& c, double& d)
{
    leastSquaresPlane(kAtoms, conf, a, b, c, d);
}

// --- side-chain turn --------------------------------------------------------------------------

void dm_rotateSideChain(ku_VecT<db_Atom*>& atoms, db_Conf* conf, const double t[3], const double axis[3])
{
    // The list holds the ring atom, then the atom bound to it, then the rest of the chain up to a
    // null end mark. The first two must be different atoms, because dm_formUnitVector stops when
    // handed the same point twice.
    db_Atom* ring = atoms.get(0);
    if (!ring) stop("dm_rotateSideChain : null ringAtom Atom!!");
    db_Atom* bound = atoms.get(1);
    if (!bound) stop("dm_rotateSideChain : null boundAtom Atom!!");
    if (!conf) stop("dm_rotateSideChain : null Conf!!\n");
    double ax = axis[0], ay = axis[1], az = axis[2];
    if (ax * ax + ay * ay + az * az < 1e-5) ku_errFail("dm_orientSideChain : improper axis!!\n");

    // Copied by value, so the offsets below stay relative to the ring atom's starting position
    // whatever the loop writes.
    const ku_Point p0 = *db_f2ConfNodePoint(conf, ring);
    double ux = 0.0, uy = 0.0, uz = 0.0, ulen = 0.0;
    dm_formUnitVector(db_f2ConfNodePoint(conf, bound), db_f2ConfNodePoint(conf, ring), ux, uy, uz, ulen);
    ku_normalize(ax, ay, az);

    ku_MatrixT<double> rot(3, 3);
    if (ulen <= 1e-10) {
        // Coincident atoms give no direction to turn: the chain is only carried.
        ku_rotateMatrix(rot, 0.0, 0.0, 0.0, 0.0);
    } else {
        const double u[3] = {ux, uy, uz};
        const double w[3] = {ax, ay, az};
        const double angle = ku_vecAngle3(u, w);
        // The cross product of the bond direction and the target axis is the line to turn about.
        // For u = (1, 0, 0) and axis (0, 1, 0) it is (0, 0, 1), and a quarter turn about z carries
        // u onto the axis.
        double rx = uy * az - uz * ay, ry = uz * ax - ux * az, rz = ux * ay - uy * ax;
        if (rx * rx + ry * ry + rz * rz <= 1e-24) {
            // Parallel: no turn. Opposite: half a turn about a fixed perpendicular.
            double p[3] = {0.0, 0.0, 0.0};
            // The angle is near zero or near half a turn in this branch, so comparing it with 1.0
            // tells the two cases apart.
            if (angle > 1.0) dm_anyPerpendicularUnitVector(u, p);
            rx = p[0];
            ry = p[1];
            rz = p[2];
        } else {
            ku_normalize(rx, ry, rz);
        }
        ku_rotateMatrix(rot, angle, rx, ry, rz);
    }
    const ku_MatrixT<double>& r = rot;
    // The end mark is found first, so a list without one stops before anything moves.
    int end = 2;
    while (atoms.get(end)) ++end;
    // Starts at 1, so the ring atom stays where it is. Offsets are turned about it and then placed
    // at t, not added back to p0: a bound atom 1.5 away from the ring atom ends at t plus 1.5
    // times the unit axis.
    for (int k = 1; k < end; ++k) {
        ku_Point* p = db_f2ConfNodePoint(conf, atoms.get(k));
        const double x = p->x - p0.x, y = p->y - p0.y, z = p->z - p0.z;
        p->x = r[0][0] * x + r[0][1] * y + r[0][2] * z + t[0];
        p->y = r[1][0] * x + r[1][1] * y + r[1][2] * z + t[1];
        p->z = r[2][0] * x + r[2][1] * y + r[2][2] * z + t[2];
    }
}
