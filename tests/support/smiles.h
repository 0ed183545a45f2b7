// Test support: a molecule read with the library's SMILES reader, every hydrogen
// added and valences decided (dm_AddHAll), owned by the caller.
//
//     zt::FragPtr f = zt::smiles("CC(=O)O");
#ifndef ZYM_TESTS_SUPPORT_SMILES_H
#define ZYM_TESTS_SUPPORT_SMILES_H

#include "dmSmilesReader.h"
#include "fixture.h"

namespace zt {

// The first molecule of the text; an empty FragPtr when the reader refuses it. flags:
// the reader's flags (dm_AddHAll | dm_StereoNoBitch also silences the notices about
// stereo centres without marks).
inline FragPtr smiles(const char* text, unsigned char flags = dm_AddHAll)
{
    ku_str t(text);
    short pos = 0;
    return FragPtr(dm_parseSmiles(t, &pos, flags, nullptr, nullptr, nullptr, 1));
}

}  // namespace zt

#endif
