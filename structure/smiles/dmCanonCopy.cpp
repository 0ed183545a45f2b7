// The canonical renumbered copy of a fragment and the geometry copies it needs
// (see dmCanon.h).
#include <algorithm>

#include "dmCanon.h"
#include "dmTopology.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuEnv.h"

namespace {

// --- geometries -------------------------------------------------------------------------

void copyGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom, const ku_VecT<int>* map)
{
    if (!oldFrag) ku_err::ku_assertFail("sc: nil dbOldFrag passed!");
    if (!oldGeom) ku_err::ku_assertFail("sc: nil dbOldGeom passed!");
    if (!newFrag) ku_err::ku_assertFail("sc: nil dbNewFrag passed!");
    if (!newGeom) ku_err::ku_assertFail("sc: nil dbNewGeom passed!");
    if (oldGeom->frag() != oldFrag) ku_err::ku_assertFail("sc: old dbFrag mismatch!");
    if (newGeom->frag() != newFrag) ku_err::ku_assertFail("sc: new dbFrag mismatch!");
    newGeom->copyProps(oldGeom);
    for (int i = 0, n = oldFrag->nodesSize(); i < n; ++i)
        *newGeom->point(map ? map->get(i) : i) = *oldGeom->point(i);
    newGeom->setAbsEnergy(oldGeom->absEnergy());
    newGeom->setEnergyRecorded(oldGeom->energyRecorded());
    newGeom->setName(oldGeom->name());
    for (int m = db_Mark2D; m <= db_MarkSkip; ++m) newGeom->setMark(m, oldGeom->mark(m));
}

bool counts(const db_Geom* g) { return !g->mark2D() && !g->markSkip(); }

}  // namespace

void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom, ku_VecT<int>& map)
{
    copyGeom(oldFrag, oldGeom, newFrag, newGeom, &map);
}

void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom)
{
    copyGeom(oldFrag, oldGeom, newFrag, newGeom, nullptr);
}

void dm_copyGeomsToReorderedFrag(db_Frag* oldFrag, db_Frag* newFrag, ku_VecT<int>& map, ku_VecT<db_Obj*>& skip)
{
    if (!oldFrag) ku_err::ku_assertFail("sc: nil dbOldFrag passed!");
    if (!newFrag) ku_err::ku_assertFail("sc: nil dbNewFrag passed!");
    double low = db_UNSET_ENERGY;
    for (db_Geom* g = newFrag->firstGeom(); g; g = newFrag->nextGeom(g))
        if (counts(g)) low = std::min(low, g->absEnergy());
    db_Conf* after = nullptr;
    for (db_Geom* g = oldFrag->firstGeom(); g; g = oldFrag->nextGeom(g)) {
        bool skipped = false;
        for (int i = 0; i < skip.size(); ++i) {
            db_Geom* s = db_vObjGeom(skip.get(i));
            if (!s) ku_err::ku_assertFail("dmtopol:: null geom");
            if (s == g) skipped = true;
        }
        if (skipped) continue;
        db_Geom* copy = du_caFragGeom(newFrag, after);
        after = copy;
        copyGeom(oldFrag, g, newFrag, copy, &map);
        if (counts(copy)) low = std::min(low, copy->absEnergy());
    }
    newFrag->lowestEnergy = low;
}

void dm_copyGeomsToReorderedFrag(db_Frag* oldFrag, db_Frag* newFrag, ku_VecT<int>& map)
{
    ku_VecT<db_Obj*> none;
    dm_copyGeomsToReorderedFrag(oldFrag, newFrag, map, none);
}

db_Frag* dm_generateCanonicalFragGeom(db_Frag* oldFrag, ku_VecT<int>& canon, ku_VecT<int>& inverse)
{
    const int n = oldFrag ? oldFrag->nodesSize() : 0;
    generateCanonVector(oldFrag, n, canon);
    if (canon.get(0) < 0) return nullptr;
    generateInverseVector(canon, n, inverse);

    db_Compound* compound = db_cCompound();
    db_Frag* copy = db_cFrag();
    try {
        compound->addFrag(copy);
        copy->allocNodes(n);
        if (oldFrag->edgesSize() > 0) copy->allocEdges(oldFrag->edgesSize());
        createCanonNodes(oldFrag, copy, n, canon);
        copy->setName(db_gFragName(oldFrag));
        attachCanonEdges(oldFrag, copy, n, canon, inverse);

        // The direction codes stay as copied: writing the canonical order has put
        // the source's codes at every stereo centre in the writer's own standard
        // form, so they are already the same for every numbering of the molecule.
        // The debug listing shows them.
        if (ku_getEnv("DM_DEBUG")) {
            ko_stderr->writeText("\n\nBEFORE:");
            dm_printNonZeroBondAtomFlags(copy);
            ko_stderr->writeText("\nAFTER:");
            dm_printNonZeroBondAtomFlags(copy);
        }

        dm_copyGeomsToReorderedFrag(oldFrag, copy, inverse);
    } catch (...) {
        if (!copy->compound()) du_deleteFrag(copy);
        du_deleteCompound(compound);
        throw;
    }
    db_fDBHeader()->addCompound(compound);
    return copy;
}
