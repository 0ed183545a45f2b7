/*
 * Turns atoms, bonds and points into display text. Atom labels are joined into names for angles,
 * out-of-plane angles and dihedrals, and bond and atom codes become words or letters. The
 * measuring functions compute in picometres or radians, convert to the requested unit, hand the
 * unrounded number back through `value` and return it as text with three decimals. Null pointers
 * are reported through db_nullArg before anything is read.
 */
#include "zym/du/duValueStr.h"

#include <cmath>
#include <string>

#include "../db/dbAssert.h"
#include "zym/du/du.h"
#include "zym/du/duLabel.h"
#include "zym/kernel/kuMath.h"

namespace {

std::string label(const db_Atom* atom) { return du_makeAtomLabel(atom).std(); }

// Three decimals; a value that rounds to zero is written without a minus sign.
std::string number(double value)
{
    if (std::fabs(value) < 0.0005) value = 0.0;
    return (ku_strFormat("%.3f") << value).str().std();
}

// Unit 0 keeps picometres and unit 1 divides by 100, giving ångströms: 154 becomes 1.54. The last
// path has no return statement, so it depends on db_assertText not returning.
double distanceIn(const char* who, int unit, double picometres)
{
    if (unit == 0) return picometres;
    if (unit == 1) return picometres / 100.0;
    db_assertText(who, ": unknown distance unit\n");
}

// Unit 0 keeps radians, unit 1 gives degrees; other units end in db_assertText as in distanceIn.
double angleIn(const char* who, int unit, double radians)
{
    if (unit == 0) return radians;
    if (unit == 1) return radians * 180.0 / ku_pi_g;
    db_assertText(who, ": unknown angle unit\n");
}

// Code 0 gives '-', 1 'N' and 6 'W'; codes outside the table give '?'. The bound 6 has to follow
// the length of `letters`.
char directionLetter(int code)
{
    static const char letters[] = "-NSUDEW";
    return code >= 0 && code <= 6 ? letters[code] : '?';
}

}  // namespace

ku_str du_makeAngleLabel(const db_Atom* a, const db_Atom* b, const db_Atom* c)
{
    if (!a || !b || !c) db_nullArg("du_makeAngleLabel", "atom");
    return ku_str(label(a) + "-" + label(b) + "-" + label(c));
}

ku_str du_makeOoplLabel(const db_Atom* centre, const db_Atom* n1, const db_Atom* n2, const db_Atom* n3)
{
    if (!centre || !n1 || !n2 || !n3) db_nullArg("du_makeOoplLabel", "atom");
    return ku_str(label(centre) + "(" + label(n1) + "," + label(n2) + "," + label(n3) + ")");
}

ku_str du_makeDihedLabel(const db_Atom* i, const db_Atom* j, const db_Atom* k, const db_Atom* l)
{
    if (!i || !j || !k || !l) db_nullArg("du_makeDihedLabel", "atom");
    return ku_str(label(i) + "-" + label(j) + "-" + label(k) + "-" + label(l));
}

ku_str du_makeBondOrderString(const db_Bond* bond)
{
    if (!bond) db_nullArg("du_makeBondOrderString", "bond");
    switch (bond->code()) {
    case 0: return "long";
    case 10: return "ionic";
    case 100:
    case 101: return "single";
    case 150: return "aromatic";
    case 200:
    case 201: return "double";
    case 300:
    case 301: return "triple";
    // A code without a word is shown as its number.
    default: return ku_str(static_cast<int>(bond->code()));
    }
}

ku_str du_makeBondDirectionString(const db_Bond* bond)
{
    if (!bond) db_nullArg("du_makeBondDirectionString", "bond");
    const char text[2] = {directionLetter(bond->direction1()), directionLetter(bond->direction2())};
    // text has no terminating zero, so the length must be passed.
    return ku_str(text, 2);
}

ku_str du_makeAtomChiralString(const db_Atom* atom)
{
    if (!atom) db_nullArg("du_makeAtomChiralString", "atom");
    static const char letters[] = "UQDC";  // bits 0 .. 3
    char text[4];
    // The highest bit is written first, so the columns read C, D, Q, U with '-' for a clear bit.
    // Flags 5 (bits 0 and 2) give "-D-U".
    for (int bit = 3; bit >= 0; --bit) text[3 - bit] = (atom->stereoFlags() >> bit) & 1u ? letters[bit] : '-';
    return ku_str(text, 4);
}

ku_str du_makeDistanceString(const ku_Point* p1, const ku_Point* p2, int unit, double& value)
{
    if (!p1 || !p2) db_nullArg("du_makeDistanceString", "point");
    value = distanceIn("du_makeDistanceString", unit, du_calcLength(p1, p2));
    return ku_str(number(value));
}

ku_str du_makeAngleString(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, int unit, double& value)
{
    if (!p1 || !p2 || !p3) db_nullArg("du_makeAngleString", "point");
    // Both vectors start at p2, which makes it the vertex of the angle.
    value = angleIn("du_makeAngleString", unit, ku_vecAngle3p(*p1 - *p2, *p3 - *p2));
    return ku_str(number(value));
}

// Measures how far the bond centre-n1 rises out of the plane through centre, n2 and n3. Swapping
// n2 and n3 reverses the normal and with it the sign.
ku_str du_makeOoplString(const ku_Point* centre, const ku_Point* n1, const ku_Point* n2, const ku_Point* n3, int unit,
                         double& value)
{
    if (!centre || !n1 || !n2 || !n3) db_nullArg("du_makeOoplString", "point");
    const ku_Point bond = *n1 - *centre;
    // The sine of the elevation equals the cosine between bond and normal. With the centre at the
    // origin, n1 = (0,0,1), n2 = (1,0,0) and n3 = (0,1,0), s is 1 and the angle 90 degrees.
    const ku_Point normal = (*n2 - *centre).cross(*n3 - *centre);
    const double lengths = bond.length() * normal.length();
    double radians = 0.0;
    // Coinciding points or n2 and n3 in line with the centre make the product zero; the angle then
    // stays 0 instead of dividing by zero.
    if (lengths > 0.0) {
        double s = bond.dot(normal) / lengths;
        // Rounding can push the quotient just past 1 or -1, where asin would return NaN.
        if (s > 1.0) s = 1.0;
        if (s < -1.0) s = -1.0;
        radians = std::asin(s);
    }
    value = angleIn("du_makeOoplString", unit, radians);
    return ku_str(number(value));
}

ku_str du_makeDihedString(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, const ku_Point* p4, int unit,
                          short range, double& value)
{
    if (!p1 || !p2 || !p3 || !p4) db_nullArg("du_makeDihedString", "point");
    double radians = du_calcDihedral(p1, p2, p3, p4);
    // Range 0 asks for signed angles: 270 degrees becomes -90. Other range values keep what
    // du_calcDihedral returned.
    if (range == 0 && radians > ku_pi_g) radians -= 2.0 * ku_pi_g;
    value = angleIn("du_makeDihedString", unit, radians);
    return ku_str(number(value));
}

ku_str du_makePointString(const ku_Point* p, int unit)
{
    if (!p) db_nullArg("du_makePointString", "point");
    const char* who = "du_makePointString";
    return ku_str(number(distanceIn(who, unit, p->x)) + ", " + number(distanceIn(who, unit, p->y)) + ", " +
                  number(distanceIn(who, unit, p->z)));
}

// Zero and negative counts give an empty string; a negative n cast to size_t would ask for an
// enormous one.
ku_str du_spaceStr(int n) { return n > 0 ? ku_str(std::string(static_cast<size_t>(n), ' ')) : ku_str(); }
