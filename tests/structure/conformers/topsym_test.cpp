// The topological-symmetry duplicate filter on butane with its hydrogens.
#include <gtest/gtest.h>

#include "dmTopSym.h"
#include "fixture.h"
#include "messages.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

// Sets the filter's load-time settings for one test and puts them back after it.
class ScopedTopSym {
public:
    ScopedTopSym(short heavyOnly, double rmsTol, double scaling = 0.05, int maxMappings = 1000)
        : saved_(dm_topSymSettings())
    {
        dm_topSymSettings() = dm_TopSymSettings{heavyOnly, rmsTol, scaling, maxMappings};
    }
    ~ScopedTopSym() { dm_topSymSettings() = saved_; }

private:
    dm_TopSymSettings saved_;
};

// Butane: C 0-3, H 4-6 on C0, 7-8 on C1, 9-10 on C2, 11-13 on C3; one geometry.
zt::FragPtr butane()
{
    zt::FragPtr f = zt::alkane(4, true);
    zt::crudePlace(f.get(), 7);
    return f;
}

db_Geom* copyOf(db_Geom* g) { return du_caFragGeom(g, g->frag()->lastConf()); }

void swapPoints(db_Geom* g, int a, int b) { std::swap(*g->point(a), *g->point(b)); }

int geomCount(db_Frag* f)
{
    int n = 0;
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) ++n;
    return n;
}

TEST(TopSymTolerances, ComputedOrFixedAndTheBondCount)
{
    zt::FragPtr f = butane();
    EXPECT_EQ(dm_sFragNonTerminalSingleBond(f.get()), 3);
    struct Case {
        double rmsTol, tolA, tolB;
    };
    for (Case c : {Case{0.0, 0.2, 0.4}, Case{1e-5, 0.2, 0.4}, Case{2e-5, 2e-5, 10000.0}}) {
        ScopedTopSym s(0, c.rmsTol);
        double tolA = 0, tolB = 0;
        dmi_topSymTolerances(f.get(), tolA, tolB);
        EXPECT_NEAR(tolA, c.tolA, 1e-12) << c.rmsTol;
        EXPECT_NEAR(tolB, c.tolB, 1e-12) << c.rmsTol;
    }
    // Code 101 does not count, nor does a bond to a terminal atom.
    f.bond(1)->setCode(101);
    EXPECT_EQ(dm_sFragNonTerminalSingleBond(f.get()), 2);
}

TEST(TopSymFilter, SwappedMethyleneHydrogensAreADuplicateAndADifferentShapeIsNot)
{
    ScopedTopSym s(0, 0.0);
    zt::FragPtr f = butane();
    db_Geom* first = f.geom();
    db_Geom* swapped = copyOf(first);
    swapPoints(swapped, 7, 8);
    zt::crudePlace(f.get(), 99);  // an unrelated shape, listed first
    int removed = -1;
    EXPECT_EQ(dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed), 1);
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(geomCount(f.get()), 2);
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) EXPECT_NE(g, swapped);
}

TEST(TopSymFilter, OneGeometryAndALayoutBuildNothing)
{
    zt::FragPtr f = butane();
    du_caFragFlat(f.get(), f->lastConf());
    int removed = -7;
    EXPECT_EQ(dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed), 1);
    EXPECT_EQ(removed, -7);
}

TEST(TopSymFilter, HeavyAtomsOnlyIgnoresTheHydrogens)
{
    zt::FragPtr f = butane();
    db_Geom* other = copyOf(f.geom());
    other->point(12)->x += 150.0;  // a methyl hydrogen far off
    {
        ScopedTopSym all(0, 0.0);
        int removed = -1;
        dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
        EXPECT_EQ(removed, 0);
    }
    ScopedTopSym heavy(1, 0.0);
    int removed = -1;
    dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
    EXPECT_EQ(removed, 1);
}

TEST(TopSymFilter, KeepMarkedGeometriesStayAndAreJudgedFirst)
{
    ScopedTopSym s(0, 0.0);
    zt::FragPtr f = butane();
    db_Geom* plain = f.geom();
    db_Geom* keep1 = copyOf(plain);
    db_Geom* keep2 = copyOf(plain);
    keep1->setMarkKeep(1);
    keep2->setMarkKeep(1);
    swapPoints(keep2, 9, 10);
    int removed = -1;
    dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
    EXPECT_EQ(removed, 1);  // the plain one, listed first but judged after the kept ones
    EXPECT_EQ(f->firstGeom(), keep1);
    EXPECT_EQ(f->nextGeom(keep1), keep2);
    EXPECT_EQ(geomCount(f.get()), 2);
}

// With tolA 0.2 and tolB 0.4 over 14 atoms, RMS values from 0.107 to 0.2 go to the
// per-atom check.
TEST(TopSymFilter, PerAtomCheckSeparatesOneFarAtomFromSpreadNoise)
{
    ScopedTopSym s(0, 0.0);
    {
        // One hydrogen 60 pm off: RMS about 0.16, but that atom is beyond tolB.
        zt::FragPtr f = butane();
        db_Geom* g = copyOf(f.geom());
        g->point(12)->z += 60.0;
        int removed = -1;
        dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
        EXPECT_EQ(removed, 0);
    }
    {
        // Every atom 14 pm off in a pattern: RMS below tolA, every atom within tolB.
        zt::FragPtr f = butane();
        db_Geom* g = copyOf(f.geom());
        for (int i = 0; i < f->nodesSize(); ++i) {
            g->point(i)->x += (i % 2 ? 8.0 : -8.0);
            g->point(i)->y += (i % 3 ? 8.0 : -8.0);
            g->point(i)->z += (i % 5 ? 8.0 : -8.0);
        }
        int removed = -1;
        dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
        EXPECT_EQ(removed, 1);
    }
}

TEST(TopSymFilter, CutShortSearchIsReportedWithTheCap)
{
    ScopedTopSym s(0, 0.0, 0.05, 2);
    zt::MessageRecorder messages;
    zt::FragPtr f = butane();
    copyOf(f.geom());
    int removed = -1;
    dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
    EXPECT_EQ(removed, 1);  // an exact copy needs no symmetry
    EXPECT_EQ(messages.values("TooManyTopSymMappings"), std::vector<std::string>{"2"});
}

TEST(TopSymFilter, NoAtomToFitLeavesEveryGeometry)
{
    ScopedTopSym s(1, 0.0);
    zt::FragPtr f = zt::makeFrag("H H", "0-1", "0,0,0; 74,0,0");
    copyOf(f.geom());
    ko_stderr->captureBegin();
    int removed = -1;
    dm_removeDuplicateOfTopologicalSymmetry(f.get(), removed);
    EXPECT_EQ(ko_stderr->captureEnd(), "Error in TopSym initialization \n");
    EXPECT_EQ(removed, 0);
    EXPECT_EQ(geomCount(f.get()), 2);
}

}  // namespace
