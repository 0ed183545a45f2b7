// Labels and value texts of reports: angle, out-of-plane and dihedral labels, bond
// and stereo flag texts, and measured values in both units of each kind.
#include <gtest/gtest.h>

#include <string>

#include "fixture.h"
#include "stops.h"
#include "zym/du/duValueStr.h"

namespace {

std::string s(const ku_str& text) { return text.c_str(); }

TEST(DuValueStr, Labels)
{
    zt::FragPtr f = zt::makeFrag("C N O Cl", "0-1 1-2 1-3");
    EXPECT_EQ(s(du_makeAngleLabel(f.atom(0), f.atom(1), f.atom(2))), "C1-N2-O3");
    EXPECT_EQ(s(du_makeOoplLabel(f.atom(1), f.atom(0), f.atom(2), f.atom(3))), "N2(C1,O3,Cl4)");
    EXPECT_EQ(s(du_makeDihedLabel(f.atom(0), f.atom(1), f.atom(2), f.atom(3))), "C1-N2-O3-Cl4");
    EXPECT_EQ(zt::stopText([&] { du_makeAngleLabel(f.atom(0), nullptr, f.atom(2)); }),
              "du_makeAngleLabel: Null atom passed\n");
}

TEST(DuValueStr, BondAndStereoTexts)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    db_Bond* b = f.bond(0);
    const struct {
        int code;
        const char* text;
    } orders[] = {{0, "long"},      {10, "ionic"},   {101, "single"}, {150, "aromatic"},
                  {201, "double"},  {300, "triple"}, {250, "250"}};
    for (const auto& c : orders) {
        b->setCode(c.code);
        EXPECT_EQ(s(du_makeBondOrderString(b)), c.text) << c.code;
    }
    EXPECT_EQ(s(du_makeBondDirectionString(b)), "--");
    b->setDirection1(3);
    b->setDirection2(4);
    EXPECT_EQ(s(du_makeBondDirectionString(b)), "UD");
    b->setDirection2(9);
    EXPECT_EQ(s(du_makeBondDirectionString(b)), "U?");

    EXPECT_EQ(s(du_makeAtomChiralString(f.atom(0))), "----");
    f.atom(0)->setStereoFlags(0x9);  // stereo centre, chirality unknown
    EXPECT_EQ(s(du_makeAtomChiralString(f.atom(0))), "C--U");
}

TEST(DuValueStr, MeasuredValues)
{
    const ku_Point o(0, 0, 0), x(150, 0, 0), y(0, 150, 0), z(0, 0, 150), xz(150, 0, 150), yz(0, 150, 150);
    double v = 0.0;
    EXPECT_EQ(s(du_makeDistanceString(&o, &x, 0, v)), "150.000");
    EXPECT_EQ(v, 150.0);
    EXPECT_EQ(s(du_makeDistanceString(&o, &x, 1, v)), "1.500");
    EXPECT_EQ(s(du_makeAngleString(&x, &o, &y, 1, v)), "90.000");
    EXPECT_NEAR(v, 90.0, 1e-12);
    EXPECT_EQ(s(du_makeAngleString(&x, &o, &y, 0, v)), "1.571");
    // z stands 90 degrees out of the plane of x and y, on the side of x cross y.
    EXPECT_EQ(s(du_makeOoplString(&o, &z, &x, &y, 1, v)), "90.000");
    EXPECT_EQ(s(du_makeOoplString(&o, &z, &y, &x, 1, v)), "-90.000");
    EXPECT_EQ(s(du_makeOoplString(&o, &x, &x, &x, 1, v)), "0.000");
    // Seen along o -> z, y lies a clockwise quarter turn from x: +90; -y lies -90,
    // that is 270 in the other range.
    const ku_Point minusYz(0, -150, 150);
    EXPECT_EQ(s(du_makeDihedString(&x, &o, &z, &yz, 1, 0, v)), "90.000");
    EXPECT_EQ(s(du_makeDihedString(&x, &o, &z, &minusYz, 1, 0, v)), "-90.000");
    EXPECT_EQ(s(du_makeDihedString(&x, &o, &z, &minusYz, 1, 1, v)), "270.000");
    EXPECT_EQ(s(du_makeDihedString(&x, &o, &z, &xz, 1, 0, v)), "0.000");
    const ku_Point p(-0.0001, 12.5, -150);
    EXPECT_EQ(s(du_makePointString(&p, 0)), "0.000, 12.500, -150.000");
    EXPECT_EQ(s(du_makePointString(&p, 1)), "0.000, 0.125, -1.500");
    EXPECT_EQ(zt::stopText([&] { du_makeAngleString(&x, &o, &y, 2, v); }), "du_makeAngleString: unknown angle unit\n");
    EXPECT_EQ(zt::stopText([&] { du_makeDistanceString(&o, &x, -1, v); }),
              "du_makeDistanceString: unknown distance unit\n");
}

TEST(DuValueStr, Spaces)
{
    EXPECT_EQ(s(du_spaceStr(3)), "   ");
    EXPECT_EQ(s(du_spaceStr(0)), "");
    EXPECT_EQ(s(du_spaceStr(-2)), "");
}

}  // namespace
