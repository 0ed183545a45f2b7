// Fragment copy: the group-element dictionary (see dmFragCopy.h).
#include "dmFragCopy.h"

#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/kernel/kuStr.h"

namespace {

// Whether some group element of the header's dictionary carries the name.
bool gelemNameKnown(const db_Header* header, const ku_str& name)
{
    for (db_GElem* e = db_fHeaderGElem(header); e; e = db_nHeaderGElem(header, e))
        if (db_gGElemName(e) == name) return true;
    return false;
}

// Appends a new group element of that name unless the dictionary knows it.
void addGElemName(db_Header* header, const ku_str& name)
{
    if (gelemNameKnown(header, name)) return;
    db_GElem* e = db_cGElem();
    db_rGElemName(e, name);
    header->addGElem(e, nullptr);
}

}  // namespace

void dm_loadGElemDictionary()
{
    static const char* const names[] = {"ConjugatedGroup", "AromaticGroup", "FusedAromaticGroup", "HypothesisFeature"};
    db_Header* header = db_fDBHeader();
    for (const char* name : names) addGElemName(header, ku_str(name));
}
