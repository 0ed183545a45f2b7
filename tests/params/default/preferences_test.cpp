// Conformational preferences and group angles of the shipped default parameter file,
// from molecules minimised with the library's own model and minimiser: a secondary
// amide trans, an ester Z, an acid's O-H syn to its carbonyl oxygen, butane anti below
// gauche, ethane's rotation barrier, biphenyl twisted, anisole planar, and the angles
// of sulfones, oximes, azo compounds and pyrophosphates.
//
// Each molecule is read from SMILES (every hydrogen an atom); its heavy atoms are
// placed from bond lengths, angles and dihedrals, its hydrogens from them.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dmHDirections.h"
#include "dmVector.h"
#include "ep.h"
#include "fixture.h"
#include "paHeader.h"
#include "smiles.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

double rad(double deg) { return deg * kPi / 180.0; }

// One heavy atom placed from earlier ones: bonded to `to` at `length` pm, the angle
// at `to` with `angleWith`, the dihedral with `dihedralWith` (degrees).
struct Place {
    int to, angleWith, dihedralWith;
    double length, angle, dihedral;
};

// Heavy atoms 0 and 1 on the x axis, 1 bonded to 0; every further one from its row.
void placeChain(db_Frag* f, double firstLength, const std::vector<Place>& rows)
{
    std::vector<ku_Point> p{ku_Point(0, 0, 0), ku_Point(firstLength, 0, 0)};
    const ku_Point off(0, 100, 0);
    for (const Place& r : rows) {
        const ku_Point a = r.dihedralWith < 0 ? off : p[static_cast<size_t>(r.dihedralWith)];
        p.push_back(zt::placeInternal(a, p[static_cast<size_t>(r.angleWith)], p[static_cast<size_t>(r.to)], r.length,
                                      rad(r.angle), rad(r.dihedral)));
    }
    db_Geom* g = f->ownGeom() ? f->ownGeom() : du_caFragGeom(f, nullptr);
    for (size_t i = 0; i < p.size(); ++i) *db_f2ConfNodePoint(g, f->node(static_cast<int>(i))) = p[i];
    dm_tidyDBGeomVorns(g);
}

ku_Point* point(db_Frag* f, int i) { return db_f2ConfNodePoint(f->ownGeom(), f->node(i)); }

// Signed dihedral i-j-k-l in degrees.
double dihedral(db_Frag* f, int i, int j, int k, int l)
{
    return dm_getDihedralAngle360(point(f, i), point(f, j), point(f, k), point(f, l)) * 180.0 / kPi;
}

// Angle i-j-k in degrees.
double angle(db_Frag* f, int i, int j, int k)
{
    const ku_Point u = *point(f, i) - *point(f, j), v = *point(f, k) - *point(f, j);
    return std::acos(u.dot(v) / (u.length() * v.length())) * 180.0 / kPi;
}

// Minimised energy in kJ/mol.
double minimise(db_Frag* f)
{
    ep_Frag* m = ep_cFragForMinimizeMovie(f);
    double e = 0.0;
    EXPECT_EQ(ep_minimizeDBGeom(m, f->ownGeom(), 5000, e), 1);
    ep_purgeFrag(m);
    return e / 1000.0;
}

double singlePoint(db_Frag* f)
{
    ep_Frag* m = ep_cFragForMinimizeMovie(f);
    const double e = ep_computeDBGeomMolSinglePointEnergy(m, f->ownGeom());
    ep_purgeFrag(m);
    return e / 1000.0;
}

// X-C(=O)-Y-Z, heavy atoms 0 to 4 (X, C, O, Y, Z) with the O=C-Y-Z dihedral given.
zt::FragPtr carbonyl(const char* smiles, double yLength, double zLength, double oczDihedral)
{
    zt::FragPtr f = zt::smiles(smiles);
    placeChain(f.get(), 151.0,
               {{1, 0, -1, 122.0, 122.0, 0.0}, {1, 0, 2, yLength, 115.0, 180.0},
                {3, 1, 2, zLength, 118.0, oczDihedral}});
    return f;
}

// Every test reads the shipped file afresh.
class DefaultPreferences : public ::testing::Test {
protected:
    void SetUp() override { pa_purgePAHeader(); }
    void TearDown() override { pa_purgePAHeader(); }
};

// Energy of the second arrangement less the first (kJ/mol) and the dihedral each
// minimum ends at, for the preferences held by one torsion.
struct Pair {
    const char* what;
    const char* smiles;
    double yLength, zLength;
    double preferred, other;  // O=C-Y-Z of the two starts (degrees)
    double atLeast;           // E(other) - E(preferred)
};

TEST_F(DefaultPreferences, CarbonylArrangements)
{
    const Pair cases[] = {
        {"N-methylacetamide: trans below cis", "CC(=O)NC", 134.0, 145.0, 0.0, 180.0, 8.0},
        {"methyl acetate: Z below E", "CC(=O)OC", 134.0, 144.0, 0.0, 180.0, 15.0},
        {"N-methylurea: trans below cis", "NC(=O)NC", 136.0, 145.0, 0.0, 180.0, 8.0},
    };
    for (const Pair& c : cases) {
        SCOPED_TRACE(c.what);
        zt::FragPtr a = carbonyl(c.smiles, c.yLength, c.zLength, c.preferred);
        zt::FragPtr b = carbonyl(c.smiles, c.yLength, c.zLength, c.other);
        const double ea = minimise(a.get()), eb = minimise(b.get());
        EXPECT_GE(eb - ea, c.atLeast);
        EXPECT_LT(std::fabs(dihedral(a.get(), 2, 1, 3, 4)), 20.0);
        EXPECT_GT(std::fabs(dihedral(b.get(), 2, 1, 3, 4)), 160.0);
    }
}

TEST_F(DefaultPreferences, AcidHydroxylSynToCarbonylOxygen)
{
    // CC(=O)O: heavy atoms 0 to 3, the hydroxyl hydrogen is atom 7
    double e[2];
    for (int k = 0; k < 2; ++k) {
        zt::FragPtr f = zt::smiles("CC(=O)O");
        placeChain(f.get(), 151.0, {{1, 0, -1, 122.0, 122.0, 0.0}, {1, 0, 2, 134.0, 115.0, 180.0}});
        *point(f.get(), 7) = zt::placeInternal(*point(f.get(), 2), *point(f.get(), 1), *point(f.get(), 3), 97.0,
                                               rad(106.0), k == 0 ? 0.0 : kPi);
        e[k] = minimise(f.get());
        EXPECT_NEAR(std::fabs(dihedral(f.get(), 2, 1, 3, 7)), k == 0 ? 0.0 : 180.0, 20.0);
    }
    EXPECT_GT(e[1] - e[0], 8.0);
}

TEST_F(DefaultPreferences, ButaneAntiBelowGauche)
{
    double e[2];
    const double start[2] = {180.0, 65.0};
    for (int k = 0; k < 2; ++k) {
        zt::FragPtr f = zt::smiles("CCCC");
        placeChain(f.get(), 153.0, {{1, 0, -1, 153.0, 112.0, 0.0}, {2, 1, 0, 153.0, 112.0, start[k]}});
        e[k] = minimise(f.get());
    }
    EXPECT_GE(e[1] - e[0], 2.0);
    EXPECT_LE(e[1] - e[0], 5.0);
}

TEST_F(DefaultPreferences, EthaneRotationBarrier)
{
    // The staggered minimum, then one methyl turned by 60 degrees about the C-C axis
    // (hydrogens 5 to 7 sit on carbon 1): the eclipsed arrangement.
    zt::FragPtr f = zt::smiles("CC");
    placeChain(f.get(), 153.0, {});
    const double staggered = minimise(f.get());
    const ku_Point c0 = *point(f.get(), 0), c1 = *point(f.get(), 1);
    const ku_Point axis = (c1 - c0) * (1.0 / c0.distance(c1));
    for (int h = 5; h <= 7; ++h) {
        ku_Point* p = point(f.get(), h);
        const ku_Point v = *p - c1;
        const double along = v.x * axis.x + v.y * axis.y + v.z * axis.z;
        const ku_Point radial = v - axis * along;
        const ku_Point turned = radial * std::cos(rad(60.0)) + axis.cross(radial) * std::sin(rad(60.0));
        *p = c1 + axis * along + turned;
    }
    const double barrier = singlePoint(f.get()) - staggered;
    EXPECT_GE(barrier, 10.0);
    EXPECT_LE(barrier, 14.0);
}

// Two rings of six: ring A (atoms 0 to 5) around the origin with atom 5 on the x
// axis; ring B (6 to 11) beyond it, turned by twist degrees about the x axis.
void placeBiphenyl(db_Frag* f, double twist)
{
    db_Geom* g = f->ownGeom() ? f->ownGeom() : du_caFragGeom(f, nullptr);
    const double r = 139.0, link = 149.0;
    for (int m = 0; m < 6; ++m) {
        const double a = rad(60.0 * (m + 1));
        *db_f2ConfNodePoint(g, f->node((5 + m) % 6)) = ku_Point(r * std::cos(a - rad(60.0)), r * std::sin(a - rad(60.0)), 0);
        const double cx = 2 * r + link, b = rad(60.0 * m);
        *db_f2ConfNodePoint(g, f->node(6 + m)) =
            ku_Point(cx - r * std::cos(b), r * std::sin(b) * std::cos(rad(twist)), r * std::sin(b) * std::sin(rad(twist)));
    }
    dm_tidyDBGeomVorns(g);
}

TEST_F(DefaultPreferences, BiphenylTwistedAnisolePlanar)
{
    zt::FragPtr bi = zt::smiles("c1ccccc1-c1ccccc1");
    placeBiphenyl(bi.get(), 20.0);
    minimise(bi.get());
    double twist = std::fabs(dihedral(bi.get(), 4, 5, 6, 7));
    if (twist > 90.0) twist = 180.0 - twist;
    EXPECT_GE(twist, 35.0);
    EXPECT_LE(twist, 50.0);

    // COc1ccccc1: C0, O1, then the ring with atom 2 bonded to the oxygen; the methyl
    // starts turned 40 degrees out of the ring's plane.
    zt::FragPtr an = zt::smiles("COc1ccccc1");
    db_Geom* g = du_caFragGeom(an.get(), nullptr);
    const double r = 139.0;
    for (int m = 0; m < 6; ++m)
        *db_f2ConfNodePoint(g, an->node(2 + m)) = ku_Point(r * std::cos(rad(60.0 * m)), r * std::sin(rad(60.0 * m)), 0);
    *db_f2ConfNodePoint(g, an->node(1)) = ku_Point(r + 136.0, 0, 0);
    *db_f2ConfNodePoint(g, an->node(0)) =
        zt::placeInternal(*point(an.get(), 3), *point(an.get(), 2), *point(an.get(), 1), 142.0, rad(118.0), rad(40.0));
    dm_tidyDBGeomVorns(g);
    minimise(an.get());
    const double phi = std::fabs(dihedral(an.get(), 0, 1, 2, 3));
    EXPECT_LT(std::min(phi, 180.0 - phi), 10.0);
}

// Group angles after minimisation from a placement with other angles: each within 3
// degrees of the experimental and MMFF94 values (O=S=O of a sulfone about 120, C=N-O
// of an oxime about 111, C-N=N of an azo compound about 114, P-O-P of a
// pyrophosphate about 123).
TEST_F(DefaultPreferences, GroupAngles)
{
    struct Case {
        const char* what;
        const char* smiles;
        double firstLength;
        std::vector<Place> rows;
        int i, j, k;
        double expected;
    };
    const Case cases[] = {
        {"dimethyl sulfone O=S=O", "CS(=O)(=O)C", 178.0,
         {{1, 0, -1, 145.0, 108.0, 0.0}, {1, 0, 2, 145.0, 108.0, 120.0}, {1, 0, 2, 178.0, 108.0, -120.0}}, 2, 1, 3,
         120.5},
        {"acetone oxime C=N-O", "CC(C)=NO", 150.0,
         {{1, 0, -1, 150.0, 118.0, 0.0}, {1, 0, 2, 128.0, 121.0, 180.0}, {3, 1, 0, 140.0, 121.0, 180.0}}, 1, 3, 4,
         111.0},
        {"azomethane C-N=N", "CN=NC", 147.0, {{1, 0, -1, 125.0, 125.0, 0.0}, {2, 1, 0, 147.0, 125.0, 180.0}}, 0, 1, 2,
         114.0},
        {"pyrophosphoric acid P-O-P", "OP(=O)(O)OP(=O)(O)O", 158.0,
         {{1, 0, -1, 148.0, 115.0, 0.0},
          {1, 0, 2, 158.0, 105.0, 120.0},
          {1, 0, 2, 160.0, 105.0, -120.0},
          {4, 1, 0, 160.0, 112.0, 180.0},
          {5, 4, 1, 148.0, 110.0, 60.0},
          {5, 4, 1, 158.0, 105.0, 180.0},
          {5, 4, 1, 158.0, 105.0, -60.0}},
         1, 4, 5, 123.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zt::FragPtr f = zt::smiles(c.smiles);
        placeChain(f.get(), c.firstLength, c.rows);
        minimise(f.get());
        EXPECT_NEAR(angle(f.get(), c.i, c.j, c.k), c.expected, 3.0);
    }
}

}  // namespace
