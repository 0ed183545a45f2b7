#include "zym/kf/kuFitdata.h"

#include <cmath>

#include "zym/kernel/kuEigen.h"

ku_Fitdata::ku_Fitdata(bool /*flag*/) { zero(); }

void ku_Fitdata::zero()
{
    pairs_.clear();
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R_[i][j] = i == j ? 1.0 : 0.0;
    cp_ = ku_Point();
    cq_ = ku_Point();
}

void ku_Fitdata::addFitdataPointPair(const ku_Point& p, const ku_Point& q, double weight)
{
    pairs_.push_back(Pair{p, q, weight});
}

void ku_Fitdata::addFitdataPointPair(double px, double py, double pz, double qx, double qy, double qz, double weight)
{
    pairs_.push_back(Pair{ku_Point(px, py, pz), ku_Point(qx, qy, qz), weight});
}

// Quaternion method: with centred points p' and q', the rotation R maximising
// sum w p'.(R q') is given by the unit quaternion of the largest eigenvalue of a
// symmetric 4 x 4 matrix built from the cross-covariance S = sum w q' p'^T.
void ku_Fitdata::findfit(int /*mode*/)
{
    double wsum = 0.0;
    ku_Point cp, cq;
    for (const Pair& e : pairs_) {
        wsum += e.w;
        cp += e.w * e.p;
        cq += e.w * e.q;
    }
    if (wsum > 0.0) {
        cp /= wsum;
        cq /= wsum;
    } else {
        cp = ku_Point();
        cq = ku_Point();
    }
    cp_ = cp;
    cq_ = cq;

    double S[3][3] = {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    for (const Pair& e : pairs_) {
        const double a[3] = {e.q.x - cq.x, e.q.y - cq.y, e.q.z - cq.z};
        const double b[3] = {e.p.x - cp.x, e.p.y - cp.y, e.p.z - cp.z};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) S[i][j] += e.w * a[i] * b[j];
    }
    const double sxx = S[0][0], sxy = S[0][1], sxz = S[0][2];
    const double syx = S[1][0], syy = S[1][1], syz = S[1][2];
    const double szx = S[2][0], szy = S[2][1], szz = S[2][2];
    const double N[16] = {
        sxx + syy + szz, syz - szy,        szx - sxz,        sxy - syx,
        syz - szy,       sxx - syy - szz,  sxy + syx,        szx + sxz,
        szx - sxz,       sxy + syx,        -sxx + syy - szz, syz + szy,
        sxy - syx,       szx + sxz,        syz + szy,        -sxx - syy + szz,
    };
    double vals[4], vecs[16];
    ku_symmetricEigen(4, N, vals, vecs);
    // Largest eigenvalue: the last in ascending order; among equal largest values
    // the first one, so that an all-zero matrix gives the identity quaternion.
    int best = 3;
    while (best > 0 && vals[best - 1] == vals[3]) --best;
    double q0 = vecs[best * 4 + 0], q1 = vecs[best * 4 + 1], q2 = vecs[best * 4 + 2], q3 = vecs[best * 4 + 3];
    double norm = std::sqrt(q0 * q0 + q1 * q1 + q2 * q2 + q3 * q3);
    if (!(norm > 1e-12)) {
        q0 = 1.0;
        q1 = q2 = q3 = 0.0;
        norm = 1.0;
    }
    q0 /= norm;
    q1 /= norm;
    q2 /= norm;
    q3 /= norm;
    R_[0][0] = q0 * q0 + q1 * q1 - q2 * q2 - q3 * q3;
    R_[0][1] = 2.0 * (q1 * q2 - q0 * q3);
    R_[0][2] = 2.0 * (q1 * q3 + q0 * q2);
    R_[1][0] = 2.0 * (q1 * q2 + q0 * q3);
    R_[1][1] = q0 * q0 - q1 * q1 + q2 * q2 - q3 * q3;
    R_[1][2] = 2.0 * (q2 * q3 - q0 * q1);
    R_[2][0] = 2.0 * (q1 * q3 - q0 * q2);
    R_[2][1] = 2.0 * (q2 * q3 + q0 * q1);
    R_[2][2] = q0 * q0 - q1 * q1 - q2 * q2 + q3 * q3;
}

double ku_Fitdata::finderror(int mode)
{
    findfit(mode);
    // Measured directly on the superposed points rather than from the eigenvalue,
    // which would lose the digits of a near-perfect fit to cancellation.
    double err = 0.0;
    for (const Pair& e : pairs_) {
        const ku_Point m = mappoint(e.q);
        const double dx = e.p.x - m.x, dy = e.p.y - m.y, dz = e.p.z - m.z;
        err += e.w * (dx * dx + dy * dy + dz * dz);
    }
    return err;
}

ku_Point ku_Fitdata::mappoint(const ku_Point& q) const
{
    const double a[3] = {q.x - cq_.x, q.y - cq_.y, q.z - cq_.z};
    return ku_Point(cp_.x + R_[0][0] * a[0] + R_[0][1] * a[1] + R_[0][2] * a[2],
                    cp_.y + R_[1][0] * a[0] + R_[1][1] * a[1] + R_[1][2] * a[2],
                    cp_.z + R_[2][0] * a[0] + R_[2][1] * a[1] + R_[2][2] * a[2]);
}

void ku_Fitdata::getRotation(double R[3][3]) const
{
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) R[i][j] = R_[i][j];
}

ku_Point ku_Fitdata::getTranslation() const
{
    const ku_Point rq(R_[0][0] * cq_.x + R_[0][1] * cq_.y + R_[0][2] * cq_.z,
                      R_[1][0] * cq_.x + R_[1][1] * cq_.y + R_[1][2] * cq_.z,
                      R_[2][0] * cq_.x + R_[2][1] * cq_.y + R_[2][2] * cq_.z);
    return cp_ - rq;
}
