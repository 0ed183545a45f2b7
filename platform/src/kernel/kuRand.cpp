/*
 * Seeds a pseudo-random generator and draws from it integers in a closed range and vectors of a
 * given length in random directions. The vector function uses one shared generator, built on first
 * use, so its results depend on earlier draws from that generator.
 */
#include "zym/kernel/kuRand.h"

#include <cmath>

namespace {

std::uint64_t splitmix64(std::uint64_t& x)
{
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

void ku_rand::ku_randSeed(int seed)
{
    std::uint64_t x = static_cast<std::uint64_t>(static_cast<std::int64_t>(seed));
    for (std::uint64_t& s : s_) s = splitmix64(x);
}

int ku_rand::ku_randRange(int lo, int hi)
{
    if (lo > hi) {
        int t = lo;
        lo = hi;
        hi = t;
    }
    // Computed in 64 bits because hi - lo can overflow an int; the full int range gives 2^32. For
    // 1 to 6 the span is 6, and r % 6 yields 0 to 5.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    // Largest multiple of span that fits in 64 bits: draws at or above it are redrawn.
    const std::uint64_t limit = (~std::uint64_t(0) / span) * span;
    std::uint64_t r;
    do {
        r = ku_randU64();
    } while (r >= limit);
    return static_cast<int>(static_cast<std::int64_t>(lo) + static_cast<std::int64_t>(r % span));
}

ku_rand& ku_kernelRand()
{
    static ku_rand* shared = new ku_rand(0);
    return *shared;
}

void ku_computeRandomVector(double v[3], double length)
{
    ku_rand& r = ku_kernelRand();
    // Uniform on the sphere: z uniform in [-1, 1], azimuth uniform.
    const double z = 2.0 * r.ku_randDbl() - 1.0;
    const double phi = 2.0 * 3.14159265358979323846 * r.ku_randDbl();
    // Rounding must not hand sqrt a negative number, hence the clamp to zero.
    const double s = std::sqrt(1.0 - z * z > 0.0 ? 1.0 - z * z : 0.0);
    v[0] = length * s * std::cos(phi);
    v[1] = length * s * std::sin(phi);
    v[2] = length * z;
}
