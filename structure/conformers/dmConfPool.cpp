// Conformer pooling (see dmConfPool.h).
#include "dmConfPool.h"

#include <algorithm>
#include <vector>

#include "dmTopSym.h"
#include "dmTopology.h"
#include "dminteg.h"
#include "ep.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuSort.h"

namespace {

// A conformation without a geometry counts as 0.0, which is also its place in the sort.
double energyOf(const db_Conf* conf)
{
    const db_Geom* g = db_vConfGeom(conf);
    return g ? g->absEnergy() : 0.0;
}

bool unmarked(const db_Conf* c) { return !c->mark2D() && !c->markKeep() && !c->markSkip(); }

// Lowest and highest energy of the unmarked geometries; answers how many there are.
int energyRange(db_Frag* frag, double& lo, double& hi)
{
    int counted = 0;
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) {
        // Geometries with any of the three marks do not affect the range. If none is left, lo and
        // hi keep the values the caller gave them.
        if (!unmarked(g)) continue;
        const double e = g->absEnergy();
        if (counted == 0 || e < lo) lo = e;
        if (counted == 0 || e > hi) hi = e;
        ++counted;
    }
    return counted;
}

db_Frag* sourceFrag(ku_VecT<db_Obj*>& sources, int i)
{
    db_Frag* f = db_vObjFrag(sources.get(i));
    if (!f) ku_err::ku_assertFail("dm_collectPooledConfs: a source is not a fragment\n");
    return f;
}

}  // namespace

// The sort passes pointers to array elements, and the elements are themselves pointers, hence the
// double indirection.
int dmi_compareConfEnergy(const void* a, const void* b)
{
    const double ea = energyOf(*static_cast<db_Conf* const*>(a));
    const double eb = energyOf(*static_cast<db_Conf* const*>(b));
    return ea < eb ? -1 : (ea > eb ? 1 : 0);
}

// Gives each source an equal share and passes on what small sources cannot use. With 2, 10 and 10
// conformations and a budget of 12, shares of 4 yield only 10; one more each makes 5, 5, 5, which
// yields 2 + 5 + 5 = 12. Quotas may add up to more than the budget, so the copying loop checks the
// total as well.
void dm_splitPoolBudget(ku_VecT<int>& quota, ku_VecT<db_Obj*>& sources, int maxCount)
{
    const int n = sources.size();
    std::vector<int> avail(static_cast<size_t>(n));
    long total = 0;
    for (int i = 0; i < n; ++i) {
        avail[static_cast<size_t>(i)] = sourceFrag(sources, i)->confsSize();
        total += avail[static_cast<size_t>(i)];
    }
    if (n == 0) return;
    if (total <= maxCount) {
        // Everything fits, so the whole budget as quota means no limit for any source.
        for (int i = 0; i < n; ++i) quota[i] = maxCount;
        return;
    }
    for (int i = 0; i < n; ++i) quota[i] = maxCount / n;
    if (maxCount <= 0) return;
    // The usable total grows with every increment and the sources hold more than
    // the budget, so the passes end.
    for (;;) {
        for (int i = 0; i < n; ++i) {
            ++quota[i];
            long usable = 0;
            // A quota above what its source holds adds nothing here, so the rounds go on until the
            // larger sources fill the gap.
            for (int j = 0; j < n; ++j) usable += std::min(avail[static_cast<size_t>(j)], quota.get(j));
            if (usable >= maxCount) return;
        }
    }
}

// Takes all conformations out and puts them back, 2D layouts first in their old order, then the
// rest by rising energy. The energies must already be set.
void dm_sortDBGeomByEnergy(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_sortDBGeomByEnergy: null fragment\n");
    if (frag->confsSize() < 2) return;
    std::vector<db_Conf*> layouts, geoms;
    for (db_Conf* c = frag->firstConf(); c;) {
        // The successor is fetched before the removal, which takes c out of the list being walked.
        db_Conf* next = frag->nextConf(c);
        frag->removeGeom(c);
        (c->mark2D() ? layouts : geoms).push_back(c);
        c = next;
    }
    if (geoms.size() >= 2) ku_sort(geoms.data(), static_cast<int>(geoms.size()), sizeof(db_Conf*), &dmi_compareConfEnergy);
    db_Conf* prev = nullptr;
    for (db_Conf* c : layouts) {
        frag->addGeom(c, prev);
        prev = c;
    }
    for (db_Conf* c : geoms) {
        frag->addGeom(c, prev);
        prev = c;
    }
}

// Recomputes the energies and answers the gap between highest and lowest, or 0.0 when no unmarked
// geometry exists. The stored threshold is not changed.
double dm_findFragEngThresh(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_findFragEngThresh: null fragment\n");
    ep_computeDBFragMolSinglePointEnergy(frag);
    double lo = 0.0, hi = 0.0;
    return energyRange(frag, lo, hi) ? hi - lo : 0.0;
}

void dm_setFragEnergiesAndThreshold(db_Frag* frag, GenControl control)
{
    if (!frag) ku_err::ku_assertFail("dm_setFragEnergiesAndThreshold: null fragment\n");
    dm_updateFragGeoms(frag, 0);
    if (control != dm_GenNoEnergies) ep_computeDBFragMolSinglePointEnergy(frag);
    double lo = 0.0, hi = 0.0;
    const int counted = energyRange(frag, lo, hi);
    // Without a countable geometry the lowest energy and threshold keep their old values; the
    // cleared flag tells readers not to rely on them.
    if (counted == 0) {
        frag->energiesValid = 0;
        return;
    }
    frag->energiesValid = 1;
    frag->lowestEnergy = lo;
    // A stored 0.0 means "not set" and is compared as the default.
    const double threshold =
        frag->energyThreshold == 0.0 ? ep_gFastAnalysisDefaultEnergyThresholdJoules() : frag->energyThreshold;
    // The threshold only widens here: with 20 stored and a spread of 35 it becomes 35, with a
    // spread of 10 it stays 20.
    if (hi - lo > threshold) frag->energyThreshold = hi - lo;
    if (counted == 1) frag->energyThreshold = 1.0;
}

// Moves the sources' geometries into the target by copying them and then deleting the source
// fragments, which callers must not use afterwards. Answers the number of copies that survive the
// duplicate filter.
int dm_collectPooledConfs(db_Frag* target, ku_VecT<db_Obj*>& sources, int maxCount, GenControl control)
{
    if (!target) ku_err::ku_assertFail("dm_collectPooledConfs: null target\n");
    // Every source is checked before anything changes, so a bad list deletes nothing.
    std::vector<db_Frag*> frags;
    for (int i = 0; i < sources.size(); ++i) {
        db_Frag* f = sourceFrag(sources, i);
        // The sources are deleted at the end, so the target must not be one of them, and a source
        // listed twice would be deleted twice.
        if (f == target) ku_err::ku_assertFail("dm_collectPooledConfs: the target is among the sources\n");
        if (std::find(frags.begin(), frags.end(), f) != frags.end())
            ku_err::ku_assertFail("dm_collectPooledConfs: a source is listed twice\n");
        frags.push_back(f);
    }
    ku_VecT<int> quota;
    dm_splitPoolBudget(quota, sources, maxCount);

    int copied = 0;
    db_Conf* prev = nullptr;
    for (size_t i = 0; i < frags.size(); ++i) {
        db_Frag* src = frags[i];
        int given = 0;
        for (db_Conf* c = src->firstConf(); c; c = src->nextConf(c)) {
            if (c->mark2D()) continue;
            db_Geom* g = db_vConfGeom(c);
            if (!g) continue;
            // The second test counts what the target held before the call too, so those
            // conformations use up part of the budget.
            if (given >= quota.get(static_cast<int>(i)) || target->confsSize() >= maxCount) break;
            db_Geom* copy = du_copyGeom(src, target, g);
            copy->setMark2D(0);
            target->addGeom(copy, prev);
            copy->setName(du_genConfName(copy));
            prev = copy;
            ++given;
            ++copied;
        }
    }
    for (db_Frag* f : frags) du_deleteFrag(f);

    dm_setFragEnergiesAndThreshold(target, control);
    // Sorting needs the energies set just above, and the filter below keeps the first of a set of
    // duplicates, so among unmarked ones the lowest in energy survives.
    dm_sortDBGeomByEnergy(target);
    // Must start at zero, because the filter returns without touching it when there are fewer than
    // two geometries.
    int removed = 0;
    if (dm_removeTopSymDuplicateFlag() && control != dm_GenNoEnergies)
        dm_removeDuplicateOfTopologicalSymmetry(target, removed);
    return copied - removed;
}
