// Point-set fitting: the best rigid superposition (proper rotation and translation)
// of a second point set onto a first, from weighted point pairs.
#ifndef ZYM_KF_KUFITDATA_H
#define ZYM_KF_KUFITDATA_H

#include <vector>

#include "zym/kernel/kuPoint.h"

class ku_Fitdata {
public:
    // The flag is accepted for the callers' sake and has no effect.
    explicit ku_Fitdata(bool flag = true);

    // Forgets every pair and the fit.
    void zero();
    // Adds a pair: p of the first (target) set, q of the second (moved) set.
    void addFitdataPointPair(const ku_Point& p, const ku_Point& q, double weight);
    void addFitdataPointPair(double px, double py, double pz, double qx, double qy, double qz, double weight);
    int pairCount() const { return static_cast<int>(pairs_.size()); }

    // Sum over the pairs of weight x |p - T(q)|^2 at the best superposition T of the
    // second points onto the first. Computes (and keeps) that superposition. The
    // argument is accepted and ignored.
    double finderror(int mode = 0);
    // Computes the best superposition T: T(q) = R (q - cq) + cp, R a proper rotation,
    // cq and cp the weighted centroids. Degenerate pair sets (none, one, two or
    // collinear pairs) still give a proper rotation. The argument is ignored.
    void findfit(int mode = 0);
    // T(q) of the last fit (the identity before any fit).
    ku_Point mappoint(const ku_Point& q) const;

    // The rotation R (row-major: q' = R q) and the translation t with T(q) = R q + t.
    void getRotation(double R[3][3]) const;
    ku_Point getTranslation() const;

private:
    struct Pair {
        ku_Point p, q;
        double w;
    };
    std::vector<Pair> pairs_;
    double R_[3][3];
    ku_Point cp_, cq_;
};

#endif
