// Helpers of the valence and 2D placement tests: the text of a stop, a molecule
// read with all its hydrogens, and small geometry reads.
#ifndef ZYM_TESTS_STRUCTURE_VALENCE_VALENCETESTSUPPORT_H
#define ZYM_TESTS_STRUCTURE_VALENCE_VALENCETESTSUPPORT_H

#include <cmath>
#include <string>

#include "dmSmilesReader.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/kernel/kuErr.h"

namespace valtest {

using zt::stopText;

// The first molecule of the text, read with every hydrogen as an atom and every
// valence decided; null when the reader refuses it.
inline zt::FragPtr readWithHydrogens(const char* smiles)
{
    ku_str text(smiles);
    short pos = 0;
    return zt::FragPtr(dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, nullptr, 1));
}

inline double dist(const db_Conf* conf, const db_Node* a, const db_Node* b)
{
    return db_f2ConfNodePoint(conf, a)->distance(*db_f2ConfNodePoint(conf, b));
}

// Angle a-b-c in degrees.
inline double angleDeg(const db_Conf* conf, const db_Node* a, const db_Node* b, const db_Node* c)
{
    ku_Point u = *db_f2ConfNodePoint(conf, a) - *db_f2ConfNodePoint(conf, b);
    ku_Point v = *db_f2ConfNodePoint(conf, c) - *db_f2ConfNodePoint(conf, b);
    return std::acos(u.dot(v) / (u.length() * v.length())) * 180.0 / 3.141592653589793;
}

inline bool finite(const ku_Point& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace valtest

#endif
