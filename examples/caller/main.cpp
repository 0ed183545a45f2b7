// A caller that links the installed library: builds a water molecule and checks it.
#include <cstdio>

#include "zym/db/db.h"
#include "zym/du/du.h"

int main()
{
    db_Frag* frag = db_cFrag();
    db_Atom* o = du_addAtom(frag, du_getElem(8));
    du_addBond(frag, o, du_addAtom(frag, du_getElem(1)));
    du_addBond(frag, o, du_addAtom(frag, du_getElem(1)));
    int bonds = du_sAtomBond(o);
    du_deleteFrag(frag);
    std::printf("water: oxygen with %d bonds\n", bonds);
    return bonds == 2 ? 0 : 1;
}
