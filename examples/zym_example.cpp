// Example caller: builds ethanol with a 3D geometry through the data model and
// prints its atoms, bonds and bond lengths.
#include <cstdio>

#include "zymmodel.h"

// Builds two carbons and an oxygen, bonds them in a chain, gives each atom a point in one
// geometry, then walks the atom and bond lists to print them. Atoms come first because bonds and
// points refer to them, and the fragment is deleted only after the last print. A PROTECTEXCEPTION
// on the way leads to exit status 1.
int main()
{
    // Declared outside the try block so that the handler can still reach a half-built fragment.
    db_Frag* frag = nullptr;
    try {
        frag = db_cFrag();
        frag->setName("ethanol");
        db_Atom* c1 = du_addAtom(frag, du_getElem(6));
        db_Atom* c2 = du_addAtom(frag, du_getElem(6));
        db_Atom* o = du_addAtom(frag, du_getElem(8));
        du_addBond(frag, c1, c2);
        du_addBond(frag, c2, o);

        db_Geom* geom = du_caFragGeom(frag, nullptr);
        *db_f2ConfNodePoint(geom, c1) = ku_Point(0.0, 0.0, 0.0);
        *db_f2ConfNodePoint(geom, c2) = ku_Point(154.0, 0.0, 0.0);
        *db_f2ConfNodePoint(geom, o) = ku_Point(201.7, 134.8, 0.0);

        std::printf("%s: %d atoms, %d bonds\n", frag->name().c_str(), du_sFragAtom(frag), du_sFragBond(frag));
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
            std::printf("  atom %d %s  bonds %d  bonding order %d\n", db_gxFragNode(a) + 1,
                        db_gElemSymbol(a->elem()).c_str(), du_sAtomBond(a), du_gAtomBondingOrder(a));
        }
        for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
            // The second bond spans 47.7 by 134.8, so its length prints as 143.0.
            std::printf("  bond %d-%d code %d  length %.1f pm\n", db_gxFragNode(b->node1()) + 1,
                        db_gxFragNode(b->node2()) + 1, b->code(),
                        du_calcLength(db_f2ConfNodePoint(geom, b->node1()), db_f2ConfNodePoint(geom, b->node2())));
        }
        du_deleteFrag(frag);
    } catch (PROTECTEXCEPTION& e) {
        std::fprintf(stderr, "error: %s\n", e.what());
        du_deleteFrag(frag);
        return 1;
    }
    return 0;
}
