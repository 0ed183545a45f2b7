// The kernel's random generator: xoshiro256** seeded through splitmix64, so a seed
// gives the same sequence on every machine and compiler. Instances are independent.
#ifndef ZYM_KERNEL_KURAND_H
#define ZYM_KERNEL_KURAND_H

#include <cstdint>

class ku_rand {
public:
    // A generator seeded with 0.
    ku_rand() { ku_randSeed(0); }
    explicit ku_rand(int seed) { ku_randSeed(seed); }

    // Restarts the sequence of the given seed.
    void ku_randSeed(int seed);
    // The next 64 random bits.
    std::uint64_t ku_randU64()
    {
        const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
        const std::uint64_t t = s_[1] << 17;
        s_[2] ^= s_[0];
        s_[3] ^= s_[1];
        s_[1] ^= s_[2];
        s_[0] ^= s_[3];
        s_[2] ^= t;
        s_[3] = rotl(s_[3], 45);
        return result;
    }
    // Uniform in [0, 1): the top 53 bits of one draw.
    double ku_randDbl() { return static_cast<double>(ku_randU64() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform integer in [lo, hi], both ends included (bounds may come in either
    // order). Unbiased: draws that fall in the incomplete last block are redrawn.
    int ku_randRange(int lo, int hi);

private:
    static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    std::uint64_t s_[4];
};

inline void ku_randSeed(ku_rand& gen, int seed) { gen.ku_randSeed(seed); }
inline double ku_randDbl(ku_rand& gen) { return gen.ku_randDbl(); }
inline int ku_randRange(ku_rand& gen, int lo, int hi) { return gen.ku_randRange(lo, hi); }

// The kernel's shared generator (made on first use, seeded with 0).
ku_rand& ku_kernelRand();

// v = a vector of the given length in a uniformly random direction, drawn from the
// kernel's shared generator (two draws).
void ku_computeRandomVector(double v[3], double length);

#endif
