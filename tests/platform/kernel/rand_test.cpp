// Random generators and the stable sort.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zym/kernel/kuRand.h"
#include "zym/kernel/kuSort.h"

namespace {

TEST(KernelRand, SameSeedSameSequenceAndIndependentInstances)
{
    ku_rand a(220864), b(220864), other(1);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(a.ku_randDbl());
    // Draws on one generator do not disturb another.
    for (int i = 0; i < 100; ++i) other.ku_randDbl();
    // Exact comparison is intended: equal seeds must give identical doubles, not merely close
    // ones.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b.ku_randDbl(), first[i]);
    // Seeding works through this free function and through the member used below, and restarts the
    // sequence either way.
    ku_randSeed(a, 220864);
    EXPECT_EQ(a.ku_randDbl(), first[0]);
    a.ku_randSeed(2);
    EXPECT_NE(a.ku_randDbl(), first[0]);
}

TEST(KernelRand, UnitIntervalAndInclusiveRange)
{
    ku_rand r(7);
    bool seen[5] = {false, false, false, false, false};
    // With five possible values, 2000 draws make it practically impossible to miss one by chance.
    for (int i = 0; i < 2000; ++i) {
        const double d = r.ku_randDbl();
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 1.0);
        const int k = r.ku_randRange(-2, 2);
        ASSERT_GE(k, -2);
        ASSERT_LE(k, 2);
        // Shifts -2..2 to the indices 0..4.
        seen[k + 2] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);  // both ends included
    EXPECT_EQ(r.ku_randRange(4, 4), 4);
}

TEST(KernelRand, RandomVectorHasTheLength)
{
    double v[3];
    ku_computeRandomVector(v, 2.5);
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 2.5, 1e-12);
}

struct Rec {
    int key;
    int order;
};

int byKey(const void* a, const void* b)
{
    // The subtraction cannot overflow, because the keys used here are small and not negative.
    return static_cast<const Rec*>(a)->key - static_cast<const Rec*>(b)->key;
}

TEST(KernelSort, StableAscending)
{
    // Long enough to pass through the merge steps, with many equal keys.
    std::vector<Rec> recs;
    // 37 leaves 2 modulo 7, so the keys run 0, 2, 4, 6, 1, 3, 5 and repeat. order remembers the
    // original position.
    for (int i = 0; i < 100; ++i) recs.push_back(Rec{(i * 37) % 7, i});
    ku_sort(recs.data(), static_cast<int>(recs.size()), sizeof(Rec), byKey);
    for (size_t i = 1; i < recs.size(); ++i) {
        ASSERT_LE(recs[i - 1].key, recs[i].key);
        // Equal keys must keep rising positions, which is what makes the sort stable.
        if (recs[i - 1].key == recs[i].key) {
            EXPECT_LT(recs[i - 1].order, recs[i].order);
        }
    }
    Rec one{3, 0};
    ku_sort(&one, 1, sizeof(Rec), byKey);
    EXPECT_EQ(one.key, 3);
}

}  // namespace
