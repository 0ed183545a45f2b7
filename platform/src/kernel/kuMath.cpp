/*
 * Computes integer powers, angles between 3D vectors and rotation matrices, with no shared state.
 * Angles are in radians, and both angle methods answer pi/2 when a vector has zero length.
 */
#include "zym/kernel/kuMath.h"

int ku_ipow(int base, int exp)
{
    if (exp < 0) {
        if (base == 1) return 1;
        if (base == -1) return (exp & 1) ? -1 : 1;
        // Negative powers are cut to whole numbers, so 2 to the -1 gives 0; base 0 also gives 0.
        return 0;
    }
    int result = 1;
    while (exp > 0) {
        if (exp & 1) result *= base;
        exp >>= 1;
        // Skips the squaring after the last bit, which could overflow for nothing: 2 to the 16
        // would otherwise end by squaring 65536.
        if (exp) base *= base;
    }
    return result;
}

double ku_vecAngle3(const double a[3], const double b[3])
{
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    const double cx = a[1] * b[2] - a[2] * b[1];
    const double cy = a[2] * b[0] - a[0] * b[2];
    const double cz = a[0] * b[1] - a[1] * b[0];
    const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
    if (dot == 0.0 && cross == 0.0) {
        // Parallel vectors always give a non-zero dot product, so this is a zero vector.
        return ku_pi_g / 2.0;
    }
    // atan2 of |a x b| and a.b is accurate near 0 and pi, where acos is not.
    return std::atan2(cross, dot);
}

double ku_vecAngle3p(const ku_Point* a, const ku_Point* b)
{
    const double va[3] = {a->x, a->y, a->z};
    const double vb[3] = {b->x, b->y, b->z};
    return ku_vecAngle3(va, vb);
}

double ku_vecAngle3p(const ku_Point& a, const ku_Point& b) { return ku_vecAngle3p(&a, &b); }

// The caller supplies the lengths, which must match the vectors for the result to be their angle.
double ku_vecAngle4(const double* a, double lenA, const double* b, double lenB)
{
    const double den = lenA * lenB;
    if (den == 0.0) return ku_pi_g / 2.0;
    double c = (a[0] * b[0] + a[1] * b[1] + a[2] * b[2]) / den;
    // Rounding can push the quotient just past 1 for parallel vectors, and acos would then return
    // NaN.
    if (c > 1.0) c = 1.0;
    if (c < -1.0) c = -1.0;
    return std::acos(c);
}

void ku_rotateMatrix(ku_MatrixT<double>& M, double angle, double ax, double ay, double az)
{
    M.resize(3, 3);
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // Written as a negation so that a NaN length also yields the identity.
    if (!(len > 0.0)) {
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) M.at(i, j) = i == j ? 1.0 : 0.0;
        return;
    }
    const double x = ax / len, y = ay / len, z = az / len;
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    // Rodrigues' formula: M = c I + s [u]x + t u u^T.
    M.at(0, 0) = t * x * x + c;
    // The signs give a right-handed turn of column vectors: a quarter turn about z takes (1,0,0)
    // to (0,1,0).
    M.at(0, 1) = t * x * y - s * z;
    M.at(0, 2) = t * x * z + s * y;
    M.at(1, 0) = t * x * y + s * z;
    M.at(1, 1) = t * y * y + c;
    M.at(1, 2) = t * y * z - s * x;
    M.at(2, 0) = t * x * z - s * y;
    M.at(2, 1) = t * y * z + s * x;
    M.at(2, 2) = t * z * z + c;
}
