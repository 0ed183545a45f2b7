// Kernel arithmetic: libm wrappers, integer power, vector angles, normalisation,
// rotation matrices and angle constants (radians).
#ifndef ZYM_KERNEL_KUMATH_H
#define ZYM_KERNEL_KUMATH_H

#include <cmath>

#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuPoint.h"

inline constexpr double ku_pi_g = 3.14159265358979323846;
inline constexpr double ku_cos15_g = 0.96592582628906828675;  // cos 15 degrees
inline constexpr double ku_10Ang_g = ku_pi_g / 18.0;          // 10 degrees
inline constexpr double ku_30Ang_g = ku_pi_g / 6.0;           // 30 degrees
inline constexpr double ku_60Ang_g = ku_pi_g / 3.0;           // 60 degrees
inline constexpr double ku_120Ang_g = 2.0 * ku_pi_g / 3.0;    // 120 degrees

inline double ku_sqrt(double x) { return std::sqrt(x); }
inline double ku_sin(double x) { return std::sin(x); }
inline double ku_cos(double x) { return std::cos(x); }
inline double ku_atan2(double y, double x) { return std::atan2(y, x); }

template <class T>
inline T ku_gAbs(T x)
{
    return x < T(0) ? -x : x;
}

// base ^ exp; a negative exponent gives the truncated integer result (0 unless
// |base| is 1).
int ku_ipow(int base, int exp);

// Angle between two 3-vectors, in [0, pi]; pi/2 when either is the zero vector.
double ku_vecAngle3(const double a[3], const double b[3]);
double ku_vecAngle3p(const ku_Point* a, const ku_Point* b);
double ku_vecAngle3p(const ku_Point& a, const ku_Point& b);
// The same with the lengths supplied: acos(a.b / (lenA lenB)), the cosine clamped to
// [-1, 1]; pi/2 when a length product is 0.
double ku_vecAngle4(const double* a, double lenA, const double* b, double lenB);

// Scales (x, y, z) to unit length; a length of 1e-10 or less divides by 1e-10.
inline void ku_normalize(double& x, double& y, double& z)
{
    double len = std::sqrt(x * x + y * y + z * z);
    if (len <= 1e-10) len = 1e-10;
    x /= len;
    y /= len;
    z /= len;
}

// Fills M (3 x 3) with the right-handed turn by angle about the axis (ax, ay, az),
// acting on column vectors: v' = M v. A zero axis gives the identity.
void ku_rotateMatrix(ku_MatrixT<double>& M, double angle, double ax, double ay, double az);

#endif
