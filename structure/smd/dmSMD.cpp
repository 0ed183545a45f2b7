/*
 * Converts a database fragment into a separate SMDFrag that carries its own atoms and bonds. A
 * fragment with a non-atom node or without a geometry is refused first, with a message and a null
 * result. Atoms are then filled in, and bonds after them. Node indices tie the two passes
 * together: an atom's slot in the result is its node index and bonds refer to those slots, so the
 * atom pass has to come first.
 */
#include "dmSMD.h"

#include <memory>

#include "pa.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

const ku_msg& smdMessages()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// Frees a parameter context or an atom type on every exit, thrown ones included.
struct ParamGuard {
    pa_Param* param;
    ~ParamGuard()
    {
        if (param) pa_purgeParam(param);
    }
};
struct TypeGuard {
    pa_Atom* type;
    ~TypeGuard()
    {
        if (type) pa_purgeAtom(type);
    }
};

}  // namespace

SMDFrag* convFrag2SMDFrag(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("convFrag2SMDFrag: Null Frag passed\n");

    // Refusals come before anything is built: the parameter context would perceive
    // the fragment's rings and rewrite its aromatic ones.
    for (db_Node* node = frag->firstNode(); node; node = frag->nextNode(node)) {
        if (!db_vNodeAtom(node)) {
            smdMessages().ku_sendMsg("SMDNodeNotAtom", true) << db_gxFragNode(node) + 1;
            return nullptr;
        }
    }
    db_Geom* geom = frag->firstGeom();
    if (!geom) {
        smdMessages().ku_sendMsg("SMDNoGeometry", true) << frag->name();
        return nullptr;
    }

    // Every node is an atom, so node indices are the atom counter.
    std::unique_ptr<SMDFrag> smd(new SMDFrag(frag->nodesSize(), du_sFragBond(frag), "NoName"));
    {
        // The atom types made in the loop are built from this context. Each is purged at the end
        // of its inner block, before the context itself goes.
        ParamGuard context{pa_createParam(frag)};
        for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
            const int index = db_gxFragNode(atom);
            const short z = atom->elem() ? atom->elem()->atomicNumber() : 0;
            const ku_Point* p = db_f2ConfNodePoint(geom, atom);
            double radius = 0.0, wellDepth = 0.0;
            {
                TypeGuard type{pa_cAtom(context.param, atom, 0)};
                pa_searchVdwParams(context.param, atom, type.type, radius, wellDepth);
            }
            SMDAtom* a = new SMDAtom(index, z);
            smd->atoms[index] = a;
            a->reserveBonds(du_sAtomBond(atom));
            // Stored coordinates are hundredths of the output unit: 154 becomes 1.54.
            a->x = p->x / 100.0;
            a->y = p->y / 100.0;
            a->z = p->z / 100.0;
            a->charge = atom->charge();
            a->vdwRadius = radius;
            a->vdwWellDepth = wellDepth;
            a->owner = smd.get();
        }
    }

    int counter = 0;
    // The counter is both the bond's slot and the number its two end atoms keep for it.
    for (db_Bond* bond = frag->firstBond(); bond; bond = frag->nextBond(bond), ++counter) {
        const int i1 = db_gxFragNode(db_vNodeAtom(bond->node1()));
        const int i2 = db_gxFragNode(db_vNodeAtom(bond->node2()));
        SMDBond* b = new SMDBond(i1, i2, bond->code(), counter);
        smd->bonds[counter] = b;
        b->owner = smd.get();
        smd->atoms[i1]->appendBond(counter);
        smd->atoms[i2]->appendBond(counter);
    }
    // Ownership passes to the caller; an exception before this point destroys the partial result.
    return smd.release();
}
