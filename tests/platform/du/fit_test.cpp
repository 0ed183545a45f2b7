// Superposition of one conformation onto another.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "stops.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

// The text of the stop f(a, b) raises ("" when it returns).
std::string stopText(void (*f)(db_Conf*, db_Conf*), db_Conf* a, db_Conf* b)
{
    // Wraps the two-argument call into the argument-free form that the shared helper expects.
    return zt::stopText([&] { f(a, b); });
}

// Turns every point about z by `angle` and shifts it.
void turnAboutZ(db_Conf* conf, double angle, double dx, double dy, double dz)
{
    // The turn is counter-clockwise seen from +z and comes before the shift, so the shift itself
    // is not rotated.
    const double c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < conf->pointsSize(); ++i) {
        ku_Point* p = conf->point(i);
        const ku_Point q = *p;
        *p = ku_Point(c * q.x - s * q.y + dx, s * q.x + c * q.y + dy, q.z + dz);
    }
}

// The same pair is fitted twice: a last argument of 0 returns the deviation and leaves the points
// alone, 1 also moves them. The first call must come before the second, or there would be no
// displacement left to show that measuring moves nothing.
TEST(DuFit, GeometryOntoReference)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* ref = f.geom();
    db_Geom* moved = du_caFragGeom(ref, ref);
    turnAboutZ(moved, 2.0, 100, -50, 30);
    EXPECT_NEAR(du_fitGeoms(ref, moved, 0), 0.0, 1e-9);  // measured only
    EXPECT_GT(std::fabs(moved->point(0)->x - ref->point(0)->x), 1.0);
    EXPECT_NEAR(du_fitGeoms(ref, moved, 1), 0.0, 1e-9);
    for (int i = 0; i < ref->pointsSize(); ++i) {
        EXPECT_NEAR(moved->point(i)->x, ref->point(i)->x, 1e-8);
        EXPECT_NEAR(moved->point(i)->y, ref->point(i)->y, 1e-8);
        EXPECT_NEAR(moved->point(i)->z, ref->point(i)->z, 1e-8);
    }
}

TEST(DuFit, LayoutTurnsInItsPlane)
{
    zt::FragPtr f = zt::makeFrag("C C C", "0-1 1-2", "0,0,0; 100,0,0; 100,100,0");
    db_Flat* flat = du_caFragFlat(f.get(), f.geom());
    *flat->point(0) = ku_Point(10, 10, 0);
    *flat->point(1) = ku_Point(10, 110, 0);
    *flat->point(2) = ku_Point(-90, 110, 0);  // the reference turned by 90 degrees, shifted
    // Turning (100,100) by 90 degrees gives (-100,100), and the shift by (10,10) gives the
    // (-90,110) set above; the fit has to bring it back to (100,100).
    EXPECT_NEAR(du_fitGeoms(f.geom(), flat, 1), 0.0, 1e-9);
    EXPECT_NEAR(flat->point(2)->x, 100.0, 1e-9);
    EXPECT_NEAR(flat->point(2)->y, 100.0, 1e-9);
    EXPECT_EQ(flat->point(2)->z, 0.0);

    // A mirror image cannot be turned onto the reference in the plane: it stays flat.
    *flat->point(2) = ku_Point(100, -100, 0);
    *flat->point(0) = ku_Point(0, 0, 0);
    *flat->point(1) = ku_Point(100, 0, 0);
    // The layout is the reference mirrored in the x axis. A half turn about that axis through
    // space would match it exactly, so a deviation above 1 shows that the layout is turned within
    // its plane alone.
    EXPECT_GT(du_fitGeoms(f.geom(), flat, 1), 1.0);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(flat->point(i)->z, 0.0);
}

TEST(DuFit, Stops)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 100,0,0");
    zt::FragPtr g = zt::makeFrag("C", "", "0,0,0");
    auto fit = [](db_Conf* a, db_Conf* b) { du_fitGeoms(a, b, 1); };
    // Two points against one cannot be paired, so the fit stops instead of using the points they
    // share.
    EXPECT_EQ(stopText(fit, f.geom(), g.geom()), "du_fitGeoms: conformations not comparable\n");
    EXPECT_EQ(stopText(fit, nullptr, g.geom()), "du_fitGeoms: Null reference conf passed\n");
    EXPECT_EQ(stopText(fit, f.geom(), nullptr), "du_fitGeoms: Null moved conf passed\n");
    zt::FragPtr empty(db_cFrag());
    db_Geom* e1 = du_caFragGeom(empty.get(), nullptr);
    db_Geom* e2 = du_caFragGeom(empty.get(), e1);
    // Two conformations without points are comparable and deviate by 0, with no division by the
    // number of points showing through.
    EXPECT_EQ(du_fitGeoms(e1, e2, 1), 0.0);
}

}  // namespace
