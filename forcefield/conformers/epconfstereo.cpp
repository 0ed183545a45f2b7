// The drawn stereochemistry of a conformer read back from its own coordinates: every
// chiral centre and every cis/trans double bond that a distance-geometry problem
// requires must show, in the geometry, the configuration required, with a margin
// that leaves no doubt for a reader of the coordinates.
#include <cmath>

#include "dmVector.h"
#include "epConfMinim.h"
#include "geDisgeom.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

// The volume of the tetrahedron of the four bond directions of a centre (unit
// vectors, a missing neighbour as the zero vector) must keep this part of its ideal
// size: 4 x 0.770 for four neighbours, 0.770 for three. A centre pressed flat by a
// strained ring falls below it long before its sign turns.
constexpr double volumeFraction = 0.2;
constexpr double idealTripleVolume = 0.7698;  // det of three tetrahedral unit vectors
// The cosine of the dihedral of a double bond's substituents must be at least this
// on the required side (a twist below 60 degrees).
constexpr double minCisTransCosine = 0.5;

// The unit vector from the centre to the atom of node q, the zero vector for the
// centre itself or for a hydrogen when leaveOutHydrogen.
void bondDirection(ge_Disgeom* dg, db_Geom* geom, db_Atom* centre, int q, bool leaveOutHydrogen, double out[3])
{
    dm_setVector(out, 0.0, 0.0, 0.0);
    db_Atom* a = db_vNodeAtom(ge_iDisgeomDGNode(dg, q)->DBNode);
    if (!a || a == centre || (leaveOutHydrogen && du_tAtomIsHydrogen(a))) return;
    dm_formUnitVector(db_f2ConfNodePoint(geom, a), db_f2ConfNodePoint(geom, centre), out[0], out[1], out[2]);
}

// The signed volume of the bond directions of a chiral term in its node order, and
// the number of those directions that are not zero.
double directionVolume(ge_Disgeom* dg, db_Geom* geom, db_Atom* centre, const ge_DGVol* v, bool leaveOutHydrogen,
                       int& present)
{
    double u[4][3];
    const int nodes[4] = {v->node1, v->node2, v->node3, v->node4};
    present = 0;
    for (int k = 0; k < 4; ++k) {
        bondDirection(dg, geom, centre, nodes[k], leaveOutHydrogen, u[k]);
        if (dm_squaredLength(u[k]) > 0.0) ++present;
    }
    double a[3], b[3], c[3], n[3];
    dm_vectorDifference(u[0], u[1], a);
    dm_vectorDifference(u[0], u[2], b);
    dm_vectorDifference(u[0], u[3], c);
    dm_crossVector(b, c, n);
    return dm_dotVector(a, n);
}

bool volumeClear(double volume, int present, double sign)
{
    if (present < 3) return true;
    const double least = volumeFraction * idealTripleVolume * (present == 4 ? 4.0 : 1.0);
    return sign * volume >= least;
}

bool centreClear(ge_Disgeom* dg, db_Geom* geom, const ge_DGVol* v)
{
    db_Atom* centre = db_vNodeAtom(ge_iDisgeomDGNode(dg, v->centre)->DBNode);
    if (!centre) return true;
    // The term's bounds give the handedness it requires (none when both are 0).
    if (v->lower == 0.0 && v->upper == 0.0) return true;
    const double sign = v->lower + v->upper >= 0.0 ? 1.0 : -1.0;
    int present = 0;
    const double full = directionVolume(dg, geom, centre, v, false, present);
    if (!volumeClear(full, present, sign)) return false;
    // A reader that leaves the hydrogens out sees the heavy neighbours alone.
    int heavy = 0;
    const double volume = directionVolume(dg, geom, centre, v, true, heavy);
    return heavy == present || volumeClear(volume, heavy, sign);
}

bool doubleBondClear(ge_Disgeom* dg, db_Geom* geom, const ge_DGCisTrans* ct)
{
    ku_Point* p[4];
    const int nodes[4] = {ct->a, ct->b, ct->c, ct->d};
    for (int k = 0; k < 4; ++k) {
        db_Atom* a = db_vNodeAtom(ge_iDisgeomDGNode(dg, nodes[k])->DBNode);
        if (!a) return true;
        p[k] = db_f2ConfNodePoint(geom, a);
    }
    const double phi = dm_getDihedralAngle360(p[0], p[1], p[2], p[3]);
    if (phi == dm_UNDEFINED_DIHEDRAL) return false;
    const double c = std::cos(phi);
    return ct->kind == 1 ? c >= minCisTransCosine : c <= -minCisTransCosine;
}

}  // namespace

short ep_tDBGeomDrawnStereoClear(ge_Disgeom* dg, db_Geom* geom)
{
    EP_ASSERT(dg && geom);
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v))
        if (!centreClear(dg, geom, v)) return 0;
    for (ge_DGCisTrans* ct = ge_fDisgeomDGCisTrans(dg); ct; ct = ge_nDisgeomDGCisTrans(dg, ct))
        if (!doubleBondClear(dg, geom, ct)) return 0;
    return 1;
}
