// Test support for the stereo code: finding atoms of molecules read from SMILES
// and reading the recorded chirality.
#ifndef ZYM_TESTS_STEREO_SUPPORT_H
#define ZYM_TESTS_STEREO_SUPPORT_H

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

}  // namespace stt

#endif
