// Conformer pooling: budget shares, copies, energy fields, the sort and the filter.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dmConfPool.h"
#include "dmTopology.h"
#include "fixture.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

// A two-atom fragment with `count` geometries whose energies are `base`, base + 1, ...
db_Frag* source(int count, double base = 0.0)
{
    // The caller receives a raw fragment and owns it. It starts without geometries, so `count` is
    // the exact number it ends up with.
    db_Frag* f = zt::makeFrag("C O", "0-1").release();
    for (int k = 0; k < count; ++k) {
        db_Geom* g = du_caFragGeom(f, f->lastConf());
        // Each geometry gets a bond one picometre longer than the last, so no two of a source are
        // alike.
        g->point(1)->x = 143.0 + k;
        g->setAbsEnergy(base + k);
    }
    return f;
}

std::vector<int> quotas(const std::vector<int>& sizes, int maxCount)
{
    std::vector<db_Frag*> frags;
    ku_VecT<db_Obj*> sources;
    for (int n : sizes) {
        frags.push_back(source(n));
        sources.append(frags.back());
    }
    ku_VecT<int> quota;
    dm_splitPoolBudget(quota, sources, maxCount);
    std::vector<int> out;
    for (int i = 0; i < quota.size(); ++i) out.push_back(quota.get(i));
    // Splitting the budget leaves the sources with the caller, so they are deleted here once the
    // quotas have been copied out.
    for (db_Frag* f : frags) du_deleteFrag(f);
    return out;
}

TEST(PoolBudget, QuotasShareTheBudgetWithSourceZeroFirst)
{
    // When the sources fit together, 3 + 4 within 10, each may use the whole budget. Otherwise it
    // is divided and source zero gets one more: 10 / 2 gives 6 and 5, 9 / 3 gives 4, 3 and 3.
    // Quotas may thus add up to more than the budget; the collecting step enforces the total.
    EXPECT_EQ(quotas({3, 4}, 10), (std::vector<int>{10, 10}));
    EXPECT_EQ(quotas({10, 10}, 10), (std::vector<int>{6, 5}));
    EXPECT_EQ(quotas({9, 9, 9}, 9), (std::vector<int>{4, 3, 3}));
    EXPECT_EQ(quotas({2, 2}, 0), (std::vector<int>{0, 0}));
    EXPECT_EQ(quotas({}, -1), (std::vector<int>{}));
}

// Pools sources of the given sizes into an empty target without energies.
struct Pooled {
    zt::FragPtr target = zt::makeFrag("C O", "0-1");
    int result = 0;
    Pooled(const std::vector<int>& sizes, int maxCount, int alreadyThere = 0)
    {
        for (int k = 0; k < alreadyThere; ++k) du_caFragGeom(target.get(), nullptr)->setAbsEnergy(-100.0 - k);
        ku_VecT<db_Obj*> sources;
        double base = 0.0;
        for (int n : sizes) {
            sources.append(source(n, base));
            // Sources start 10 apart in energy, so with at most ten geometries each their ranges
            // do not overlap and a pooled energy tells which source it came from.
            base += 10.0;
        }
        result = dm_collectPooledConfs(target.get(), sources, maxCount, dm_GenNoEnergies);
    }
};

TEST(PoolCollect, CopiesWithinTheBudgetAndNeverBeyondIt)
{
    struct Case {
        std::vector<int> sizes;
        int maxCount, already, copied, confs;
    };
    const Case cases[] = {
        {{3, 4}, 10, 0, 7, 7},
        {{10, 10}, 10, 0, 10, 10},
        {{2, 2}, 3, 3, 0, 3},  // a full target takes nothing more
        {{2, 2}, 0, 0, 0, 0},
        {{}, 5, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Pooled p(c.sizes, c.maxCount, c.already);
        EXPECT_EQ(p.result, c.copied) << c.maxCount;
        EXPECT_EQ(p.target->confsSize(), c.confs) << c.maxCount;
    }
}

TEST(PoolCollect, TenAndTenGiveSixAndFourSortedByEnergy)
{
    Pooled p({10, 10}, 10);
    std::vector<double> energies;
    for (db_Geom* g = p.target->firstGeom(); g; g = p.target->nextGeom(g)) energies.push_back(g->absEnergy());
    // The quotas are 6 and 5, but after six copies from the first source only four places remain:
    // energies 0-5, then 10-13. The values arrive unchanged, since no energies are computed in
    // this mode.
    EXPECT_EQ(energies, (std::vector<double>{0, 1, 2, 3, 4, 5, 10, 11, 12, 13}));
    EXPECT_EQ(p.target->energiesValid, 1);
    EXPECT_EQ(p.target->lowestEnergy, 0.0);
    EXPECT_EQ(p.target->energyThreshold, 0.0);  // a range of 13 stays below the default
}

TEST(PoolCollect, BadSourceListsChangeNothing)
{
    zt::FragPtr target = zt::makeFrag("C O", "0-1");
    // The test keeps ownership of this source, because a refused call leaves it alone; its two
    // geometries are counted afterwards.
    zt::FragPtr keep(source(2));
    ku_VecT<db_Obj*> twice;
    twice.append(keep.get());
    twice.append(keep.get());
    EXPECT_EQ(zt::stopText([&] { dm_collectPooledConfs(target.get(), twice, 5, dm_GenNoEnergies); }),
              "dm_collectPooledConfs: a source is listed twice\n");
    ku_VecT<db_Obj*> self;
    self.append(target.get());
    EXPECT_EQ(zt::stopText([&] { dm_collectPooledConfs(target.get(), self, 5, dm_GenNoEnergies); }),
              "dm_collectPooledConfs: the target is among the sources\n");
    EXPECT_EQ(keep->confsSize(), 2);
    EXPECT_EQ(target->confsSize(), 0);
}

TEST(PoolEnergies, ThresholdFollowsTheRange)
{
    struct Case {
        std::vector<double> energies;
        double threshold, expectedThreshold, lowest;
    };
    // A stored threshold of 0 stands for the default, which a range of 90000 exceeds and one of
    // 50000 does not. A stored 40000 is itself the limit, so 50000 replaces it. A single geometry
    // has no range and gives 1, whatever was stored before.
    const Case cases[] = {
        {{0.0, 90000.0}, 0.0, 90000.0, 0.0},
        {{0.0, 50000.0}, 0.0, 0.0, 0.0},
        {{0.0, 50000.0}, 40000.0, 50000.0, 0.0},
        {{-50.0, -20.0}, 0.0, 0.0, -50.0},
        {{7.0}, 500.0, 1.0, 7.0},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::makeFrag("C O", "0-1");
        for (double e : c.energies) du_caFragGeom(f.get(), f->lastConf())->setAbsEnergy(e);
        f->energyThreshold = c.threshold;
        dm_setFragEnergiesAndThreshold(f.get(), dm_GenNoEnergies);
        EXPECT_EQ(f->energiesValid, 1);
        EXPECT_EQ(f->energyThreshold, c.expectedThreshold) << c.energies.size() << " " << c.threshold;
        EXPECT_EQ(f->lowestEnergy, c.lowest);
    }
    // Marked geometries do not count; with none left the energies are not valid.
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    du_caFragGeom(f.get(), nullptr)->setMarkKeep(1);
    du_caFragGeom(f.get(), nullptr)->setMarkSkip(1);
    // Set to valid beforehand, so that the call has to clear it.
    f->energiesValid = 1;
    dm_setFragEnergiesAndThreshold(f.get(), dm_GenNoEnergies);
    EXPECT_EQ(f->energiesValid, 0);
}

TEST(PoolSort, LayoutsFirstThenAscendingEnergy)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    db_Geom* high = du_caFragGeom(f.get(), nullptr);
    high->setAbsEnergy(5.0);
    db_Geom* low = du_caFragGeom(f.get(), f->lastConf());
    low->setAbsEnergy(-5.0);
    // The layouts are added behind both geometries, so the sort has to move them to the front;
    // their own order is kept.
    db_Flat* flat = du_caFragFlat(f.get(), f->lastConf());
    db_Flat* flat2 = du_caFragFlat(f.get(), f->lastConf());
    dm_sortDBGeomByEnergy(f.get());
    std::vector<db_Conf*> order;
    for (db_Conf* c = f->firstConf(); c; c = f->nextConf(c)) order.push_back(c);
    EXPECT_EQ(order, (std::vector<db_Conf*>{flat, flat2, low, high}));
}

TEST(PoolEnergies, SinglePointEnergiesAndTheFilterAfterPooling)
{
    // The accessor returns a reference, so the assignment below switches the filter on for later
    // calls too.
    short saved = dm_removeTopSymDuplicateFlag();
    dm_removeTopSymDuplicateFlag() = 1;
    zt::FragPtr target = zt::ethanol(true);
    db_Geom* own = target.geom();
    // Without its own geometry the target starts empty, and what is counted below comes from the
    // sources alone.
    du_deleteGeom(own, 1);
    ku_VecT<db_Obj*> sources;
    for (int k = 0; k < 2; ++k) sources.append(zt::ethanol(true).release());  // one geometry each, alike
    // Two geometries are pooled, but the result is 1: a duplicate removed by the filter is not
    // counted.
    EXPECT_EQ(dm_collectPooledConfs(target.get(), sources, 10, dm_GenEnergiesAndFilter), 1);
    ASSERT_EQ(target->confsSize(), 1);
    EXPECT_NE(target->firstGeom()->absEnergy(), 0.0);
    EXPECT_EQ(target->energyThreshold, 0.0);  // two alike geometries counted before the filter
    dm_removeTopSymDuplicateFlag() = saved;

    // The range of the unmarked geometries after their energies are computed.
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* bent = du_caFragGeom(f.geom(), f->lastConf());
    bent->point(8)->y += 30.0;
    // Copied from the bent geometry and moved further, to 90 from the start, so that its energy
    // would affect the range if the skip mark were ignored.
    db_Geom* skipped = du_caFragGeom(bent, f->lastConf());
    skipped->point(8)->y += 60.0;
    skipped->setMarkSkip(1);
    // The call writes the energies that the comparison below reads, so it must come first. It
    // returns the range without storing it as the threshold.
    const double range = dm_findFragEngThresh(f.get());
    EXPECT_GT(range, 0.0);
    EXPECT_DOUBLE_EQ(range, std::abs(bent->absEnergy() - f.geom()->absEnergy()));
    EXPECT_EQ(f->energyThreshold, 0.0);
}

}  // namespace
