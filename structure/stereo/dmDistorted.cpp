// Distorted chiral centres (see dmDistorted.h).
#include "dmDistorted.h"

#include "dmTopology.h"

#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

// A stereo centre whose chirality the distortion scans judge.
bool judgedCentre(db_Atom* atom)
{
    // Centres already flagged unknown are left out, so a geometry is not rejected for a handedness
    // nobody claims.
    unsigned f = atom->stereoFlags();
    return (f & db_StereoCenter) && !(f & db_StereoUnknown) && du_sAtomBond(atom) == 4;
}

// The number (from 1) of the first atom whose centre the geometry distorts, 0 when none.
int firstDistortedCentre(db_Frag* frag, db_Geom* geom)
{
    int number = 0;
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        ++number;
        if (judgedCentre(atom) && dm_tAtomGeomDistorted(atom, geom)) return number;
    }
    return 0;
}

}  // namespace

const ku_msg& dm_stereoChannel()
{
    // Built on the first call and then shared by all the messages sent from here.
    static const ku_msg channel(4, 15);
    return channel;
}

void dmi_sendDistortedChiralCenter(db_Atom* atom)
{
    dm_stereoChannel().ku_sendMsg("DistortedChiralCenter", true)
        << atom->elem()->symbol() << atom->index() + 1 << du_gFragName(atom->frag());
}

// Each row takes the plane through the centre and two neighbours and asks that the other two lie
// strictly on opposite sides. The three rows together fix the signs of all four triple products,
// which places the centre strictly inside the tetrahedron, so further planes would add nothing.
// The order of the points doesn't affect the answer.
short dmi_tTetrahedronDistorted(const ku_Point& centre, const ku_VecT<ku_Point*>& points)
{
    ku_Point d[4];
    for (int k = 0; k < 4; ++k) d[k] = *points.get(k) - centre;
    static const int planes[3][4] = {{0, 1, 2, 3}, {1, 2, 3, 0}, {2, 3, 0, 1}};
    for (const int* p : planes) {
        ku_Point n = d[p[0]].cross(d[p[1]]);
        // For directions (1,1,1), (1,-1,-1), (-1,1,-1) and (-1,-1,1) the first normal is (0,2,-2),
        // the dot products are 4 and -4, and their product -16 passes. A zero means a flat
        // arrangement and counts as distorted.
        if (n.dot(d[p[2]]) * n.dot(d[p[3]]) >= 0.0) return 1;
    }
    return 0;
}

// Unlike the tetrahedron test, this one depends on which neighbour is last. With points 0 to 2 at
// z = 0 and the centre at z = 0.5, a last point at z = 1 gives 0 and one at z = -1 gives 1. A
// centre lying in the plane also gives 1.
short dmi_tFoldedCentreDistorted(const ku_Point& centre, const ku_VecT<ku_Point*>& points)
{
    const ku_Point& p0 = *points.get(0);
    const ku_Point n = (*points.get(1) - p0).cross(*points.get(2) - p0);
    return n.dot(centre - p0) * n.dot(*points.get(3) - p0) > 0.0 ? 0 : 1;
}

short dm_tAtomGeomDistorted(db_Atom* atom, db_Geom* geom)
{
    if (!atom) ku_err::ku_assertFail("dm_tAtomGeomDistorted : null atom!!\n");
    if (!geom) ku_err::ku_assertFail("dm_tAtomGeomDistorted : null geom!!\n");
    static ku_VecT<ku_Point*> points(4);
    // The vector outlives the call, so the previous atom's points must go first.
    points.clear();
    int last = -1;
    for (db_Bond* b = atom->firstBond(); b && points.size() < 4; b = atom->nextBond(b)) {
        db_Atom* nb = db_oOtherAtomBond(b, atom);
        // Picks the neighbour to stand last: the final hydrogen met, or without one the first
        // neighbour on a non-ring bond. A hydrogen replaces an earlier non-ring choice, but not
        // the other way round.
        if (du_tAtomIsHydrogen(nb) || (last < 0 && b->inRing() == 0)) last = points.size();
        points.append(db_f2ConfNodePoint(geom, nb));
    }
    // Fewer than four neighbours form no tetrahedron, so such atoms count as undistorted.
    if (points.size() < 4) return 0;
    if (last >= 0 && last != 3) {
        // With neighbours ring, H, ring, methyl, last is 1, so the hydrogen and the methyl change
        // places.
        ku_Point* t = points.at(last);
        points.at(last) = points.at(3);
        points.at(3) = t;
    }
    const ku_Point& centre = *db_f2ConfNodePoint(geom, atom);
    if (!dmi_tTetrahedronDistorted(centre, points)) return 0;
    // The bonds of a three- or four-membered ring pull its atom's ring neighbours
    // together, and a fused or bridged small ring can leave all four neighbours on
    // one side of the atom (the bridgeheads of bicyclobutane): such a centre still
    // has a readable handedness as long as it stands on the side of its other three
    // neighbours' plane where the last one stands.
    if (dm_tDBAtomInSmallRing(atom, 4)) return dmi_tFoldedCentreDistorted(centre, points);
    return 1;
}

// Looks at every atom, stereo centre or not, unlike the scans built on firstDistortedCentre.
short dm_tFragGeomDistorted(db_Frag* frag, db_Geom* geom)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragGeomDistorted : null frag!!\n");
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom))
        if (dm_tAtomGeomDistorted(atom, geom)) return 1;
    return 0;
}

int dm_clearDistortedGeoms(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_clearDistortedGeoms: null frag!!\n");
    int deleted = 0, number = 0;
    db_Geom* next = nullptr;
    for (db_Geom* geom = frag->firstGeom(); geom; geom = next) {
        // The successor is fetched before geom may be deleted, as it can't be reached through a
        // deleted geometry.
        next = frag->nextGeom(geom);
        // Deleted geometries are counted too, so messages give positions in the list as it was on
        // entry: if the second of three goes, the last is still number 3.
        ++number;
        int a = firstDistortedCentre(frag, geom);
        if (a == 0) continue;
        dm_stereoChannel().ku_sendMsg("DMClearDistortedCenter", true) << a << number;
        du_deleteGeom(geom, 1);
        ++deleted;
    }
    return deleted;
}

// Stops at the first distorted geometry and reports it, but deletes nothing.
short dm_tGeomsAreInconsistent(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tGeomsAreInconsistent: null frag!!\n");
    int number = 0;
    for (db_Geom* geom = frag->firstGeom(); geom; geom = frag->nextGeom(geom)) {
        ++number;
        int a = firstDistortedCentre(frag, geom);
        if (a == 0) continue;
        dm_stereoChannel().ku_sendMsg("DMDistortedCenter", true) << a << number;
        return 1;
    }
    return 0;
}

void dm_cleanFragChirality(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_cleanFragChirality : null frag!!\n");
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        unsigned f = atom->stereoFlags();
        if (!(f & db_StereoCenter)) {
            f &= ~static_cast<unsigned>(db_StereoUnknown | db_StereoQualifier);
            atom->setStereoFlags(f);
            // An atom marked determined without the centre flag still goes on to the geometry
            // check.
            if (!(f & db_StereoDetermined)) continue;
        }
        for (db_Geom* geom = frag->firstGeom(); geom; geom = frag->nextGeom(geom)) {
            if (!dm_tAtomGeomDistorted(atom, geom)) continue;
            dmi_sendDistortedChiralCenter(atom);
            atom->setStereoFlags(atom->stereoFlags() | db_StereoUnknown);
            // One distorted geometry settles the atom, so it is reported once however many others
            // are distorted.
            break;
        }
    }
}
