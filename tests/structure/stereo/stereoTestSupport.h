// Test support for the stereo code: finding atoms of molecules read from SMILES
// and reading the recorded chirality.
#ifndef ZYM_TESTS_STEREO_SUPPORT_H
#define ZYM_TESTS_STEREO_SUPPORT_H

#include <cmath>
#include <string>

#include "dmChirality.h"
#include "fixture.h"
#include "fixtureStereo.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace stt {

inline bool isElem(const db_Atom* a, const char* symbol) { return a->elem()->symbol() == ku_str(symbol); }

// The k-th neighbour (0 first) of `atom` with that element symbol, or null.
inline db_Atom* neighbour(const db_Atom* atom, const char* symbol, int k = 0)
{
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (isElem(o, symbol) && k-- == 0) return o;
    }
    return nullptr;
}

// Number of neighbours with that element symbol.
inline int neighbours(const db_Atom* atom, const char* symbol)
{
    int n = 0;
    while (neighbour(atom, symbol, n)) ++n;
    return n;
}

// The CIP code recorded for the atom in the fragment's own geometry after a fresh
// determination.
inline int freshCode(db_Frag* frag, db_Atom* atom)
{
    db_Geom* geom = frag->ownGeom();
    dm_clearConfChirality(geom);
    dm_setGeomChirality(geom);
    return du_gAtomCIPChirality(atom, geom);
}

// C0 carries H, F and two CH(Cl)Br carbons C3 and C4 that are mirror images of
// each other through the plane of C0, H and F, so one is R and the other S, and
// C0 itself is pseudo-asymmetric (r or s).
inline zt::FragPtr pseudoAsymmetric()
{
    zt::FragPtr f = zt::makeFrag("C H F C C H Cl Br H Cl Br", "0-1 0-2 0-3 0-4 3-5 3-6 3-7 4-8 4-9 4-10");
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    zt::placeTetrahedron(g, f.atom(0), f.atom(1), f.atom(2), f.atom(3), f.atom(4));
    const double kTetra = std::acos(-1.0 / 3.0), kPi = 3.14159265358979323846;
    ku_Point c0 = *g->point(0), f2 = *g->point(2), c3 = *g->point(3);
    for (int k = 0; k < 3; ++k) {
        ku_Point p = zt::placeInternal(f2, c0, c3, 110.0, kTetra, kPi / 3 + k * 2 * kPi / 3);
        *g->point(5 + k) = p;
        *g->point(8 + k) = ku_Point(-p.x, p.y, p.z);
    }
    return f;
}

}  // namespace stt

#endif
