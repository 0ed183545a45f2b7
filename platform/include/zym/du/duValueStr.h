// Data-model utilities that name angles and give measured values as text, for
// line-oriented reports: labels of bond angles, out-of-plane angles and dihedrals
// built from the atom labels of zym/du/duLabel.h, bond-order, direction-flag and
// stereo-flag texts, and the lengths, angles and positions of points. Every value
// text is also returned as a number through the last argument. A null argument is
// an assertion naming the utility.
//
// Units: distance unit 0 is picometres (data-model units), 1 angstrom; angle unit
// 0 is radians, 1 degrees. Any other unit is an assertion. Numbers are written
// with three decimals in the C locale's notation.
#ifndef ZYM_DU_DUVALUESTR_H
#define ZYM_DU_DUVALUESTR_H

#include "zym/db/db.h"

// "C1-C2-O3", "C2(C1,C3,O4)" (centre first, then its three neighbours),
// "C1-C2-C3-C4".
ku_str du_makeAngleLabel(const db_Atom* a, const db_Atom* b, const db_Atom* c);
ku_str du_makeOoplLabel(const db_Atom* centre, const db_Atom* n1, const db_Atom* n2, const db_Atom* n3);
ku_str du_makeDihedLabel(const db_Atom* i, const db_Atom* j, const db_Atom* k, const db_Atom* l);

// The bond's code by name: "long", "ionic", "single", "aromatic", "double",
// "triple"; any other code as its number.
ku_str du_makeBondOrderString(const db_Bond* bond);
// The direction codes at the first and second node, one letter each: "-" none,
// "N" north, "S" south, "U" up, "D" down, "E" east, "W" west, "?" any other.
ku_str du_makeBondDirectionString(const db_Bond* bond);
// The atom's stereo flag word, four letters for bits 3, 2, 1, 0: "C" stereo
// centre, "D" chirality determined, "Q" qualifier, "U" unknown; "-" for a clear bit.
ku_str du_makeAtomChiralString(const db_Atom* atom);

// |p1 p2|.
ku_str du_makeDistanceString(const ku_Point* p1, const ku_Point* p2, int unit, double& value);
// The angle p1-p2-p3 at p2, in [0, pi] (pi/2 when p1 or p3 lies on p2).
ku_str du_makeAngleString(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, int unit, double& value);
// The angle between the bond centre-n1 and the plane of centre, n2 and n3, in
// [-pi/2, pi/2], positive on the side of (n2 - centre) x (n3 - centre); 0 when the
// bond or the plane is not defined.
ku_str du_makeOoplString(const ku_Point* centre, const ku_Point* n1, const ku_Point* n2, const ku_Point* n3, int unit,
                         double& value);
// The dihedral angle p1-p2-p3-p4 of du_calcDihedral: range 0 gives it in
// (-pi, pi], any other range in [0, 2 pi).
ku_str du_makeDihedString(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, const ku_Point* p4, int unit,
                          short range, double& value);
// "x, y, z".
ku_str du_makePointString(const ku_Point* p, int unit);

// n blanks; none for n <= 0.
ku_str du_spaceStr(int n);

#endif
