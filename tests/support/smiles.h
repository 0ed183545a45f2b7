// Test support: a molecule read with the library's SMILES reader, every hydrogen
// added and valences decided (dm_AddHAll), owned by the caller.
//
//     zt::FragPtr f = zt::smiles("CC(=O)O");
#ifndef ZYM_TESTS_SUPPORT_SMILES_H
#define ZYM_TESTS_SUPPORT_SMILES_H

#include "dmSmilesReader.h"
#include "fixture.h"

namespace zt {

// The first molecule of the text; an empty FragPtr when the reader refuses it.
inline FragPtr smiles(const char* text)
{
    ku_str t(text);
    short pos = 0;
    return FragPtr(dm_parseSmiles(t, &pos, dm_AddHAll, nullptr, nullptr, nullptr, 1));
}

}  // namespace zt

#endif
