// The canonical renumbered copy of a fragment and the geometry copies it needs
// (see dmCanon.h).
#include <algorithm>

#include "dmCanon.h"
#include "dmTopology.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuEnv.h"

namespace {

// --- conformations -------------------------------------------------------------------

// Copies one conformation into another of the same kind: properties, points (old
// node i to new node map[i], or to i without a map), energy of a geometry, name and
// the three mark bytes.
void copyConf(db_Frag* oldFrag, db_Conf* oldConf, db_Frag* newFrag, db_Conf* newConf, const ku_VecT<int>* map)
{
    if (!oldFrag) ku_err::ku_assertFail("sc: nil dbOldFrag passed!");
    if (!oldConf) ku_err::ku_assertFail("sc: nil dbOldGeom passed!");
    if (!newFrag) ku_err::ku_assertFail("sc: nil dbNewFrag passed!");
    if (!newConf) ku_err::ku_assertFail("sc: nil dbNewGeom passed!");
    if (oldConf->frag() != oldFrag) ku_err::ku_assertFail("sc: old dbFrag mismatch!");
    if (newConf->frag() != newFrag) ku_err::ku_assertFail("sc: new dbFrag mismatch!");
    newConf->copyProps(oldConf);
    for (int i = 0, n = oldFrag->nodesSize(); i < n; ++i)
        *newConf->point(map ? map->get(i) : i) = *oldConf->point(i);
    const db_Geom* oldGeom = db_vConfGeom(oldConf);
    db_Geom* newGeom = db_vConfGeom(newConf);
    if (oldGeom && newGeom) {
        newGeom->setAbsEnergy(oldGeom->absEnergy());
        newGeom->setEnergyRecorded(oldGeom->energyRecorded());
    }
    newConf->setName(oldConf->name());
    for (int m = db_Mark2D; m <= db_MarkSkip; ++m) newConf->setMark(m, oldConf->mark(m));
}

// A geometry whose energy counts towards its fragment's lowest energy.
bool counts(const db_Conf* c)
{
    const db_Geom* g = db_vConfGeom(c);
    return g && !g->mark2D() && !g->markSkip();
}

double energyOf(const db_Conf* c) { return db_vConfGeom(c)->absEnergy(); }

}  // namespace

void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom, ku_VecT<int>& map)
{
    copyConf(oldFrag, oldGeom, newFrag, newGeom, &map);
}

void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom)
{
    copyConf(oldFrag, oldGeom, newFrag, newGeom, nullptr);
}

void dm_copyGeomsToReorderedFrag(db_Frag* oldFrag, db_Frag* newFrag, ku_VecT<int>& map, ku_VecT<db_Obj*>& skip)
{
    if (!oldFrag) ku_err::ku_assertFail("sc: nil dbOldFrag passed!");
    if (!newFrag) ku_err::ku_assertFail("sc: nil dbNewFrag passed!");
    double low = db_UNSET_ENERGY;
    for (db_Conf* c = newFrag->firstConf(); c; c = newFrag->nextConf(c))
        if (counts(c)) low = std::min(low, energyOf(c));
    db_Conf* after = nullptr;
    for (db_Conf* c = oldFrag->firstConf(); c; c = oldFrag->nextConf(c)) {
        bool skipped = false;
        for (int i = 0; i < skip.size(); ++i) {
            db_Conf* s = db_vObjConf(skip.get(i));
            if (!s) ku_err::ku_assertFail("dmtopol:: null geom");
            if (s == c) skipped = true;
        }
        if (skipped) continue;
        db_Conf* copy = nullptr;
        if (db_vConfGeom(c))
            copy = du_caFragGeom(newFrag, after);
        else if (db_vConfFlat(c))
            copy = du_caFragFlat(newFrag, after);
        else
            continue;
        after = copy;
        copyConf(oldFrag, c, newFrag, copy, &map);
        if (counts(copy)) low = std::min(low, energyOf(copy));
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
