// libFuzzer target of the SMILES reader: the input is read as SMILES text through
// both reader versions. Nothing is caught here: the reader must neither throw nor
// crash, and must leave no handler pushed and no object bit allocated. The option
// byte and the chirality switch come from the input's length, so every seed is
// read under several options as it is mutated.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // Messages are neither echoed nor kept: nothing here reads them.
    ku_msgSetSink(nullptr, nullptr);
    ku_msgSetLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const unsigned char flags = static_cast<unsigned char>(size % 8);
    const short useExplicit = static_cast<short>((size / 8) % 2);
    const int depth = ku_sysErrors().depth();
    const int bits = db_Obj::liveUBits();

    // Text version: molecule after molecule until the text ends or a call reads
    // nothing; the position only ever moves forward.
    ku_str text(input);
    std::vector<int> nodeIndex(size + 1), textPos(size + 1);
    short pos = 0;
    for (;;) {
        const short before = pos;
        int count = 0;
        db_Frag* frag = dm_parseSmiles(text, &pos, flags, nodeIndex.data(), textPos.data(), &count, useExplicit);
        if (frag) {
            if (count < 0 || static_cast<size_t>(count) > size) std::abort();
            du_kFrag(frag);
        }
        if (pos <= before || static_cast<size_t>(pos) >= size || size > static_cast<size_t>(dm_SMILES_MAX_LENGTH)) break;
    }

    // C-string version: the text up to its first NUL; a compound it registers is
    // deleted again.
    db_Header* header = db_fDBHeader();
    const int compounds = header->compoundsSize();
    const short ok = dm_parseSmiles(input.c_str(), useExplicit);
    if (header->compoundsSize() > compounds) {
        if (ok != 1 || header->compoundsSize() != compounds + 1) std::abort();
        db_Compound* compound = header->compound(compounds);
        du_deleteCompound(compound);
    }

    if (ku_sysErrors().depth() != depth || db_Obj::liveUBits() != bits) std::abort();
    return 0;
}
