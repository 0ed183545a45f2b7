// Test support: the forms of the acyclic amide and ester bonds of one geometry, read
// from its coordinates. A secondary amide, urea or carbamate C(=O)-N(H)-R is trans
// when its O=C-N-H dihedral is beyond 90 degrees (the N-H hydrogen anti to the
// carbonyl oxygen), else cis; an ester or acid C(=O)-O-R is Z when its O=C-O-R
// dihedral is within 90 degrees (R syn to the carbonyl oxygen), else E.
#ifndef ZYM_TESTS_SUPPORT_AMIDEFORMS_H
#define ZYM_TESTS_SUPPORT_AMIDEFORMS_H

#include <cmath>

#include "zym/db/db.h"
#include "zym/du/du.h"

namespace zt {

struct AmideForms {
    int trans = 0, cis = 0, z = 0, e = 0;
};

inline db_Atom* carbonylOxygen(db_Atom* c)
{
    db_Atom* o = nullptr;
    int doubles = 0;
    for (db_Bond* b = c->firstBond(); b; b = c->nextBond(b)) {
        if (b->code() != 200 && b->code() != 201) continue;
        ++doubles;
        db_Atom* x = db_oOtherAtomBond(b, c);
        if (x->elem()->atomicNumber() == 8) o = x;
    }
    return doubles == 1 ? o : nullptr;
}

// |dihedral| a-b-c-d in degrees, 0 to 180.
inline double unsignedDihedral(db_Geom* g, db_Atom* a, db_Atom* b, db_Atom* c, db_Atom* d)
{
    double deg = du_calcDihedral(db_f2ConfNodePoint(g, a), db_f2ConfNodePoint(g, b), db_f2ConfNodePoint(g, c),
                                 db_f2ConfNodePoint(g, d)) * 180.0 / 3.141592653589793;
    deg = std::fmod(std::fabs(deg), 360.0);
    return deg > 180.0 ? 360.0 - deg : deg;
}

inline AmideForms amideForms(db_Frag* f, db_Geom* g)
{
    AmideForms out;
    for (db_Atom* c = f->firstAtom(); c; c = f->nextAtom(c)) {
        db_Atom* o = c->elem()->atomicNumber() == 6 ? carbonylOxygen(c) : nullptr;
        if (!o) continue;
        for (db_Bond* b = c->firstBond(); b; b = c->nextBond(b)) {
            db_Atom* x = db_oOtherAtomBond(b, c);
            const int z = x->elem()->atomicNumber();
            if ((b->code() != 100 && b->code() != 101) || db_tBondInRing(b) || (z != 7 && z != 8)) continue;
            db_Atom *h = nullptr, *r = nullptr;
            int hydrogens = 0, others = 0;
            for (db_Bond* e = x->firstBond(); e; e = x->nextBond(e)) {
                db_Atom* y = db_oOtherAtomBond(e, x);
                if (y == c) continue;
                ++others;
                if (du_tAtomIsHydrogen(y)) {
                    ++hydrogens;
                    h = y;
                } else {
                    r = y;
                }
            }
            if (z == 7 && hydrogens == 1 && others == 2) {
                (unsignedDihedral(g, o, c, x, h) > 90.0 ? out.trans : out.cis)++;
            } else if (z == 8 && others == 1) {
                (unsignedDihedral(g, o, c, x, r ? r : h) < 90.0 ? out.z : out.e)++;
            }
        }
    }
    return out;
}

}  // namespace zt

#endif
