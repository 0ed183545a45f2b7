// Superposition of one conformation onto another.
#include <cmath>

#include "zym/du/du.h"
#include "zym/kf/kuFitdata.h"

namespace {

double squaredDistance(const ku_Point& a, const ku_Point& b)
{
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// Best turn about z plus a shift in x and y of the moved layout's points onto the
// reference's x and y (closed form: the angle that maximises the summed dot
// products of the centred pairs). z coordinates are left as they are.
double fitInPlane(const db_Conf* reference, db_Conf* moved, int n, bool move)
{
    double pcx = 0.0, pcy = 0.0, qcx = 0.0, qcy = 0.0;
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = reference->point(i);
        const ku_Point* q = moved->point(i);
        pcx += p->x;
        pcy += p->y;
        qcx += q->x;
        qcy += q->y;
    }
    pcx /= n;
    pcy /= n;
    qcx /= n;
    qcy /= n;
    double sCos = 0.0, sSin = 0.0;
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = reference->point(i);
        const ku_Point* q = moved->point(i);
        const double px = p->x - pcx, py = p->y - pcy, qx = q->x - qcx, qy = q->y - qcy;
        sCos += qx * px + qy * py;
        sSin += qx * py - qy * px;
    }
    const double angle = std::atan2(sSin, sCos);  // 0 for a degenerate set
    const double c = std::cos(angle), s = std::sin(angle);
    double err = 0.0;
    for (int i = 0; i < n; ++i) {
        ku_Point* q = moved->point(i);
        const double qx = q->x - qcx, qy = q->y - qcy;
        const ku_Point m(pcx + c * qx - s * qy, pcy + s * qx + c * qy, q->z);
        err += squaredDistance(*reference->point(i), m);
        if (move) *q = m;
    }
    return std::sqrt(err / n);
}

}  // namespace

double du_fitGeoms(db_Conf* reference, db_Conf* moved, int flag)
{
    if (!reference) ku_err::ku_assertFail("du_fitGeoms: Null reference conf passed\n");
    if (!moved) ku_err::ku_assertFail("du_fitGeoms: Null moved conf passed\n");
    const int n = reference->pointsSize();
    if (moved->pointsSize() != n) ku_err::ku_assertFail("du_fitGeoms: conformations not comparable\n");
    if (n == 0) return 0.0;
    const bool move = flag != 0;
    if (moved->objKind() == db_kFlat) return fitInPlane(reference, moved, n, move);

    ku_Fitdata fit(true);
    fit.zero();
    for (int i = 0; i < n; ++i) fit.addFitdataPointPair(*reference->point(i), *moved->point(i), 1.0);
    const double err = fit.finderror(0);
    if (move)
        for (int i = 0; i < n; ++i) {
            ku_Point* q = moved->point(i);
            *q = fit.mappoint(*q);
        }
    return std::sqrt(err / n);
}
