// The kernel's 3D point (data-model coordinates are picometres).
#ifndef ZYM_KERNEL_KUPOINT_H
#define ZYM_KERNEL_KUPOINT_H

#include <cmath>

// Holds three doubles as a plain value and does vector arithmetic on them; the compound
// assignments change a point in place, and the free binary arithmetic operators apply them to a
// by-value copy of one operand, so the caller's points stay unchanged.
class ku_Point {
public:
    double x = 0.0, y = 0.0, z = 0.0;

    constexpr ku_Point() = default;
    constexpr ku_Point(double px, double py, double pz) : x(px), y(py), z(pz) {}

    ku_Point& operator+=(const ku_Point& o) { x += o.x; y += o.y; z += o.z; return *this; }
    ku_Point& operator-=(const ku_Point& o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    // The factor is passed by value, so p *= p.x scales all three components by the old p.x.
    ku_Point& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    ku_Point& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }

    double dot(const ku_Point& o) const { return x * o.x + y * o.y + z * o.z; }
    // Order matters: (1,0,0) cross (0,1,0) gives (0,0,1), and swapping the operands flips the
    // sign.
    ku_Point cross(const ku_Point& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
    // Skips the square root, which is enough for comparing lengths against a squared limit.
    double length2() const { return x * x + y * y + z * z; }
    double length() const { return std::sqrt(length2()); }
    double distance(const ku_Point& o) const
    {
        double dx = x - o.x, dy = y - o.y, dz = z - o.z;
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    }
};

inline ku_Point operator+(ku_Point a, const ku_Point& b) { return a += b; }
inline ku_Point operator-(ku_Point a, const ku_Point& b) { return a -= b; }
inline ku_Point operator-(const ku_Point& a) { return {-a.x, -a.y, -a.z}; }
inline ku_Point operator*(ku_Point a, double s) { return a *= s; }
inline ku_Point operator*(double s, ku_Point a) { return a *= s; }
inline ku_Point operator/(ku_Point a, double s) { return a /= s; }
// Exact comparison without tolerance: points that differ only by rounding are unequal, and a NaN
// component makes a point unequal even to itself.
inline bool operator==(const ku_Point& a, const ku_Point& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
inline bool operator!=(const ku_Point& a, const ku_Point& b) { return !(a == b); }

#endif
