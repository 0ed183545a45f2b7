// The entries of distance-geometry embedding: building a problem from a fragment,
// embedding into geometries, the bounds levels and their handlers, the conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geCheck.h"
#include "geTestSupport.h"
#include "gedriver.h"
#include "messages.h"
#include "smiles.h"
#include "stops.h"

namespace {

struct Flags {
    short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
    bool all() const { return chiral && cisTrans && dist && ok2D; }
};

Flags embed(ge_Disgeom* dg, db_Geom* geom, int seed, int& maxTrys)
{
    Flags f;
    ge_embedDBGeom(dg, seed, geom, 0, maxTrys, 80.0, 50.0, f.chiral, f.cisTrans, f.dist, f.ok2D);
    return f;
}

// A problem over every atom, owned.
struct Built {
    ge_Disgeom* dg;
    explicit Built(db_Frag* frag, int dim = 3, short makePole = 0)
    {
        db_ScopedUBit all;
        frag->setNodeBits(all.get(), true);
        dg = ge_buildDisgeom(frag, all.get(), makePole, 80.0, 50.0, dim, db_NO_UBIT);
    }
    ~Built()
    {
        if (dg) ge_purgeDisgeom(dg);
    }
    Built(const Built&) = delete;
    Built& operator=(const Built&) = delete;
};

double distance(const db_Geom* g, db_Atom* a, db_Atom* b)
{
    const ku_Point* p = db_f2ConfNodePoint(g, a);
    const ku_Point* q = db_f2ConfNodePoint(g, b);
    return std::sqrt((p->x - q->x) * (p->x - q->x) + (p->y - q->y) * (p->y - q->y) + (p->z - q->z) * (p->z - q->z));
}

TEST(GeDriver, ButaneEmbedsIn3D)
{
    zt::FragPtr f = zt::alkane(4, true);
    Built b(f.get());
    ASSERT_TRUE(b.dg);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    int maxTrys = 3;
    Flags flags = embed(b.dg, g, 220864, maxTrys);
    EXPECT_TRUE(flags.all());
    EXPECT_NEAR(distance(g, f.atom(0), f.atom(1)), 154.0, 40.0);
}

}  // namespace
