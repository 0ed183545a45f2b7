// Helpers of the hydrogen and lone-pair tests: stop texts, points and angles.
#ifndef ZYM_TESTS_STRUCTURE_HYDRO_HYDROTESTSUPPORT_H
#define ZYM_TESTS_STRUCTURE_HYDRO_HYDROTESTSUPPORT_H

#include <cmath>
#include <string>

#include "dmIdealGeom.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace hydrotest {

const double kPi = 3.14159265358979323846;
const double kTetra = std::acos(-1.0 / 3.0);

using zt::stopText;

inline ku_Point& pt(const zt::FragPtr& f, int i) { return *db_f2ConfNodePoint(f.geom(), f.atom(i)); }

inline double dist(const zt::FragPtr& f, int i, int j) { return pt(f, i).distance(pt(f, j)); }

inline double angleOf(const ku_Point& u, const ku_Point& v) { return std::acos(u.dot(v) / (u.length() * v.length())); }

// The angle i-j-k at atom j.
inline double angle(const zt::FragPtr& f, int i, int j, int k) { return angleOf(pt(f, i) - pt(f, j), pt(f, k) - pt(f, j)); }

// |dihedral i-j-k-l| in [0, pi].
inline double dihedral(const ku_Point& a, const ku_Point& b, const ku_Point& c, const ku_Point& d)
{
    ku_Point b1 = b - a, b2 = c - b, b3 = d - c;
    ku_Point n1 = b1.cross(b2), n2 = b2.cross(b3);
    return std::fabs(std::atan2(n1.cross(n2).dot(b2) / b2.length(), n1.dot(n2)));
}
inline double dihedral(const zt::FragPtr& f, int i, int j, int k, int l)
{
    return dihedral(pt(f, i), pt(f, j), pt(f, k), pt(f, l));
}

// The ideal single-bond length of element z to hydrogen.
inline double xhLength(int z) { return dm_getIdealBondLength(du_getElem(z), du_getElem(1), 100); }

inline ku_Point unitOf(const ku_Point& p) { return p / p.length(); }

}  // namespace hydrotest

#endif
