// The pole of a distance-geometry problem: its records, the choice of pole distances,
// the conformers of the stored geometries and the activation before a minimisation.
#include "gePole.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

#include "dmconf.h"
#include "fxAcpDnr.h"
#include "fxHydrophobe.h"
#include "geDGEnergy.h"

namespace {

// Builds a pole, a set of distances between feature atoms of a fragment, and uses it to find which
// conformers of the stored geometries lie close to the live one. ge_buildPole picks the atom pairs
// and ge_loadPoleConfs then measures them in the usable geometries, so the pairs must exist before
// the conformers are loaded. Values are held both per conformer, indexed by distance, and per
// distance, indexed by conformer position. Before a minimisation, ge_activatePole measures the
// live conformer from the current coordinates, refills PoleConf and sets the weight. ge_dkPoleConf
// removes one conformer and ge_purgePole the whole pole; both unlink records before freeing them.
const double poleRmsLimit = 1.5;
const double activeWeight = 20.0;

// Makes a per-conformer or per-distance vector long enough for index `count`,
// keeping what it holds: it grows to max(2 x count, 128) entries once it is full.
void sizeFor(ep_Vec<double>& v, int count, const char* tag)
{
    // The test is strict because count is used as an index: 127 fits a vector of 128 entries,
    // while 128 makes it grow to 256.
    if (count < v.dim) return;
    v.create(std::max(2 * count, 128), tag);
}

// Clearing the pointer matters: the record destructors assert that it is null, and a second call
// then does nothing.
void freeVec(ep_Vec<double>& v, const char* tag)
{
    if (v.elements) {
        v.kill(tag);
        v.elements = nullptr;
    }
}

// A geometry the pole cannot use: a 2D layout or one marked to be skipped.
bool unusable(const db_Geom* geom) { return geom->mark2D() || geom->markSkip(); }

void sizeConf(ge_Pole* pole, ge_Conf* conf)
{
    sizeFor(conf->PoleEmbedDist, pole->PoleDist.count, "ge_cConfPoleEmbedDist");
    sizeFor(conf->PoleFinalDist, pole->PoleDist.count, "ge_cConfPoleFinalDist");
}

// The conformer must already be in the list when this runs, so that the count covers its position.
void sizeDistForConfs(ge_Pole* pole, ge_PoleDist* pd)
{
    sizeFor(pd->ConfEmbedDist, pole->Conf.count, "ge_cPoleDistConfEmbedDist");
    sizeFor(pd->ConfFinalDist, pole->Conf.count, "ge_cPoleDistConfFinalDist");
}

// Conformer and pole distances share one measured value d at pole distance k.
void storeDistance(ge_Conf* conf, ge_PoleDist* pd, int k, double d)
{
    conf->PoleEmbedDist.at(k) = d;
    conf->PoleFinalDist.at(k) = d;
    pd->ConfEmbedDist.at(conf->position) = d;
    pd->ConfFinalDist.at(conf->position) = d;
}

// Step 4 of destroying a conformer: hash, geometry link, vectors, record.
void destroyConf(ge_Pole* pole, ge_Conf*& conf)
{
    // The hash entry goes while the conformer still points to its geometry, since lookups compare
    // that pointer. ge_kConf then asserts that the geometry, the hash chain, the pole and both
    // vectors are gone, and sets the caller's pointer to null.
    if (db_Geom* geom = conf->DBGeom) {
        ge_dPoleDBGeomConf(pole, geom, conf);
        ge_dConfDBGeom(conf, geom);
    }
    freeVec(conf->PoleEmbedDist, "ge_cConfPoleEmbedDist");
    freeVec(conf->PoleFinalDist, "ge_cConfPoleFinalDist");
    conf->pole = nullptr;
    ge_kConf(conf);
}

// Empties the list of conformers the penalty pushes away, from the back.
void emptyPoleConfs(ge_Pole* pole)
{
    while (pole->PoleConf.count > 0) {
        const int last = pole->PoleConf.lower + pole->PoleConf.count - 1;
        ge_diPolePoleConf(pole, last, pole->PoleConf.at(last));
    }
}

// Feature atoms in collection order, each at most once: acceptors, donors, then one
// atom per hydrophobe hit. Atoms without a node never qualify.
void collectFeatureAtoms(ge_Disgeom* dg, db_Frag* frag, std::vector<db_Atom*>& out)
{
    db_ScopedUBit taken;
    // One bit serves two purposes: it starts set for atoms without a node and is set later for
    // atoms already collected, so a single test rejects both.
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        a->setBit(taken.get(), ge_f2DisgeomDBNodeDGNode(dg, a) == nullptr);
    auto take = [&](db_Atom* a) {
        if (!a || a->isBitSet(taken.get())) return;
        a->setBit(taken.get(), true);
        out.push_back(a);
    };
    // An atom that is both acceptor and donor is taken in the first pass and ignored in the
    // second.
    for (int pass = 0; pass < 2; ++pass) {
        fx_AcpDnrCursor* cursor = pass == 0 ? fx_cAcceptorCursor(frag) : fx_cDonorCursor(frag);
        fx_setAcpDnrCursor(nullptr, cursor, 6);
        for (short hit = fx_firstAcpDnrCursorHit(cursor); hit; hit = fx_nextAcpDnrCursorHit(cursor))
            take(fx_fAcpDnrCursorAtom(cursor));
        fx_killAcpDnrCursor(cursor);
    }
    fx_HphobeCursor* cursor = fx_cHphobeCursor(frag, nullptr);
    fx_setHphobeCursor(nullptr, cursor);
    for (short hit = fx_firstHphobeCursorHit(cursor); hit; hit = fx_nextHphobeCursorHit(cursor)) {
        // A group hit can hold no atom at all: it names no centre.
        const int count = fx_sHphobeCursorAtom(cursor);
        // The middle atom stands for the hit: of 5 atoms it is index 2, of 6 it is index 3. If
        // that atom is already taken, the hit adds nothing.
        if (count > 0) take(fx_iHphobeCursorAtom(cursor, count / 2));
    }
    fx_killHphobeCursor(cursor);
}

}  // namespace

// ---- records ------------------------------------------------------------------------------

ge_Pole* ge_cPole() { return new (std::nothrow) ge_Pole(); }

void ge_kPole(ge_Pole*& pole)
{
    // The pole must already be emptied, as ge_purgePole does; conformers and distances are not
    // destroyed here.
    GE_ASSERT(pole);
    GE_ASSERT(pole->Conf.count == 0 && pole->PoleConf.count == 0 && pole->PoleDist.count == 0);
    GE_ASSERT(!pole->LiveConf && pole->geomHash.empty() && !pole->GradFactor.elements);
    pole->Conf.release();
    pole->PoleConf.release();
    pole->PoleDist.release();
    pole->geomHash.release();
    delete pole;
    pole = nullptr;
}

ge_Conf* ge_cConf() { return new (std::nothrow) ge_Conf(); }

void ge_kConf(ge_Conf*& conf)
{
    GE_ASSERT(conf && !conf->DBGeom && !conf->nextInHash && !conf->pole);
    GE_ASSERT(!conf->PoleEmbedDist.elements && !conf->PoleFinalDist.elements);
    delete conf;
    conf = nullptr;
}

ge_PoleDist* ge_cPoleDist() { return new (std::nothrow) ge_PoleDist(); }

void ge_kPoleDist(ge_PoleDist*& dist)
{
    GE_ASSERT(dist && !dist->DGNode1 && !dist->DGNode2);
    GE_ASSERT(!dist->ConfEmbedDist.elements && !dist->ConfFinalDist.elements);
    delete dist;
    dist = nullptr;
}

void ge_aPoleDBGeomConf(ge_Pole* pole, db_Geom* geom, ge_Conf* conf)
{
    GE_ASSERT(pole && geom && conf);
    pole->geomHash.insert(geom, conf, nullptr);
}

void ge_dPoleDBGeomConf(ge_Pole* pole, db_Geom* geom, ge_Conf* conf)
{
    GE_ASSERT(pole && geom && conf);
    pole->geomHash.remove(geom, conf, nullptr);
}

ge_Conf* ge_f2PoleDBGeomConf(ge_Pole* pole, db_Geom* geom)
{
    GE_ASSERT(pole && geom);
    // The chain may also hold conformers of other geometries, so the geometry itself is compared.
    for (ge_Conf* c = pole->geomHash.find(geom); c; c = c->nextInHash)
        if (c->DBGeom == geom) return c;
    return nullptr;
}

// ---- building -----------------------------------------------------------------------------

ge_Pole* ge_buildPole(ge_Disgeom* dg, db_Frag* frag)
{
    GE_ASSERT(dg && frag);
    std::vector<db_Atom*> atoms;
    collectFeatureAtoms(dg, frag, atoms);
    ge_Pole* pole = nullptr;
    const int n = static_cast<int>(atoms.size());
    // Each unordered pair is looked at once, so 4 atoms give 6 candidates. Pairs whose shortest
    // path is rigid are skipped.
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            if (dm_tRigidShortestPathBetweenDBAtoms(atoms[i], atoms[j])) continue;
            // The pole is created at the first pair that qualifies. Without such a pair the
            // problem gets no pole and the result is null.
            if (!pole) {
                pole = ge_cPole();
                GE_ASSERT(pole);
                ge_aDisgeomPole(dg, pole);
            }
            ge_PoleDist* pd = ge_cPoleDist();
            GE_ASSERT(pd);
            ge_aiPolePoleDist(pole, pole->PoleDist.end(), pd);
            ge_DGNode* n1 = ge_f2DisgeomDBNodeDGNode(dg, atoms[i]);
            ge_DGNode* n2 = ge_f2DisgeomDBNodeDGNode(dg, atoms[j]);
            ge_aPoleDistDGNode1(pd, n1);
            ge_aPoleDistDGNode2(pd, n2);
            pd->node1 = n1->index;
            pd->node2 = n2->index;
            // The distance matrix holds the lower bound at (larger, smaller) index and the upper
            // bound at (smaller, larger). For nodes 7 and 3, lower is read at (7, 3) and upper at
            // (3, 7).
            const int lo = std::min(pd->node1, pd->node2), hi = std::max(pd->node1, pd->node2);
            pd->lower = ge_gDisgeomDistMat(dg, hi, lo);
            pd->upper = ge_gDisgeomDistMat(dg, lo, hi);
            sizeDistForConfs(pole, pd);
        }
    // One factor per distance, allocated only now that the number of distances is final.
    if (pole && pole->PoleDist.count > 0)
        pole->GradFactor.create(pole->PoleDist.count, "ge_cPolePoleGradFactor");
    return pole;
}

// Returns the number of usable geometries, not of new conformers: a geometry loaded before is
// counted again but adds no second record.
int ge_loadPoleConfs(db_Frag* frag, ge_Disgeom* dg, ge_Pole* pole)
{
    GE_ASSERT(frag && dg && pole);
    int count = 0;
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g))
        if (!unusable(g) && ge_buildConf(dg, pole, g)) ++count;
    return count;
}

ge_Conf* ge_buildConf(ge_Disgeom* dg, ge_Pole* pole, db_Geom* geom)
{
    GE_ASSERT(dg && pole && geom);
    if (unusable(geom)) return nullptr;
    // A geometry has one conformer at most, so a repeated call returns the existing record with
    // its distances and keep flag as they were.
    ge_Conf* conf = ge_f2PoleDBGeomConf(pole, geom);
    if (!conf) {
        conf = ge_cConf();
        GE_ASSERT(conf);
        conf->pole = pole;
        // The order matters from here on. Joining the list comes before the per-distance vectors
        // are sized by the count, and the geometry link and hash entry come before the
        // measurement, which finds the conformer by its geometry.
        ge_aiPoleConf(pole, pole->Conf.end(), conf);
        ge_aConfDBGeom(conf, geom);
        ge_aPoleDBGeomConf(pole, geom, conf);
        for (int k = 0; k < pole->PoleDist.count; ++k) sizeDistForConfs(pole, pole->PoleDist.at(k));
        sizeConf(pole, conf);
        ge_setConfDistancesFromGeom(dg, pole, geom);
        conf->keep = geom->markKeep() ? 1u : 0u;
        conf->spare = 0;
    }
    // For a conformer found in the hash this only makes room for pole distances added since; it
    // measures nothing.
    sizeConf(pole, conf);
    return conf;
}

void ge_dkPoleConf(ge_Conf*& conf)
{
    GE_ASSERT(conf && conf->pole);
    ge_Pole* pole = conf->pole;
    auto leave = [&](ep_Index<ge_Conf>& index, int pos, void (*detach)(ge_Pole*, int, ge_Conf*),
                     void (*attach)(ge_Pole*, int, ge_Conf*)) {
        // A conformer need not be in both lists, so its stored position counts only if that slot
        // really holds it.
        if (pos < index.lower || pos > index.upper || index.get(pos) != conf) return;
        detach(pole, pos, conf);
        // The last entry fills the gap so that the list stays contiguous, at the cost of its
        // order. Removing position 1 of 0 to 4 leaves a count of 4, so the entry at 4 moves to 1.
        // Removing the last entry moves nothing.
        const int last = index.lower + index.count;  // one past the last after the detach
        if (pos != last) {
            ge_Conf* moved = index.at(last);
            detach(pole, last, moved);
            attach(pole, pos, moved);
        }
    };
    leave(pole->Conf, conf->position, ge_diPoleConf, ge_aiPoleConf);
    leave(pole->PoleConf, conf->polePosition, ge_diPolePoleConf, ge_aiPolePoleConf);
    if (pole->LiveConf == conf) ge_dPoleLiveConf(pole, conf);
    destroyConf(pole, conf);
}

// ---- distances ----------------------------------------------------------------------------

void ge_setConfDistancesFromGeom(ge_Disgeom* dg, ge_Pole* pole, db_Geom* geom)
{
    GE_ASSERT(dg && pole && geom);
    ge_Conf* conf = ge_f2PoleDBGeomConf(pole, geom);
    GE_ASSERT(conf);
    for (int k = 0; k < pole->PoleDist.count; ++k) {
        ge_PoleDist* pd = pole->PoleDist.at(k);
        // The division brings the geometry's distances to the scale of the coordinates, so 350
        // becomes 3.5. ge_confPoleRms subtracts these values from those of the live conformer, so
        // both must use one scale.
        const double d = dm_computeNode1Node2Distance(geom, pd->DGNode1->DBNode, geom, pd->DGNode2->DBNode) / 100.0;
        storeDistance(conf, pd, k, d);
    }
}

void ge_setLiveConfDistances(ge_Disgeom* dg, ge_Pole* pole)
{
    GE_ASSERT(dg && dg->DGParam && pole && pole->LiveConf);
    const int n = ge_sDisgeomDGNode(dg);
    // Coordinates are stored one dimension after another, so a node's components lie n apart. The
    // function must match the current dimension, or it would leave out a component or read one too
    // many.
    const ge_DistSqFunc sq = ge_selectDistSqFuncXXX(dg->DGParam->curDim);
    const double* x = dg->Coord.elements;
    for (int k = 0; k < pole->PoleDist.count; ++k) {
        ge_PoleDist* pd = pole->PoleDist.at(k);
        storeDistance(pole->LiveConf, pd, k, std::sqrt(sq(x + pd->node1, x + pd->node2, n, 1e-10)));
    }
}

double ge_confPoleRms(ge_Pole* pole, ge_Conf* a, ge_Conf* b)
{
    GE_ASSERT(pole && a && b);
    const int N = pole->PoleDist.count;
    // Avoids a division by zero. The 0.0 returned would count as close, which is why
    // ge_activatePole stops earlier when there are no distances.
    if (N == 0) return 0.0;
    double sum = 0.0;
    for (int k = 0; k < N; ++k) {
        const double d = a->PoleFinalDist.at(k) - b->PoleFinalDist.at(k);
        sum += d * d;
    }
    // Two distances that differ by 1 and 2 give sqrt(5 / 2), about 1.58, which is just outside
    // poleRmsLimit.
    return std::sqrt(sum / N);
}

// ---- activation ---------------------------------------------------------------------------

double ge_selectPoleConfs(ge_Disgeom* dg, ge_Pole* pole)
{
    // Returns the smallest rms between the live conformer and another one, or DBL_MAX if there was
    // nothing to compare.
    GE_ASSERT(dg && dg->DGParam);
    if (!pole || pole->Conf.count < 2) return DBL_MAX;
    // Without a live conformer (coordinates not embedded for a geometry) there is
    // nothing to push away.
    pole->active = pole->LiveConf && dg->DGParam->curDim == dg->DGParam->targetDim;
    if (!pole->active) return DBL_MAX;
    // The live distances must be fresh before the comparison, and the old selection is dropped so
    // that no conformer is listed twice.
    ge_setLiveConfDistances(dg, pole);
    emptyPoleConfs(pole);
    double best = DBL_MAX;
    for (int i = pole->Conf.lower; i < pole->Conf.lower + pole->Conf.count; ++i) {
        ge_Conf* c = pole->Conf.at(i);
        // Compared with itself the live conformer would give 0 and be selected.
        if (c == pole->LiveConf) continue;
        const double r = ge_confPoleRms(pole, pole->LiveConf, c);
        // Only conformers under the limit are selected, but the minimum covers the others too.
        // Values of 0.8 and 2.0 select the first and return 0.8; a lone 2.0 selects nothing and
        // returns 2.0.
        if (r < poleRmsLimit) ge_aiPolePoleConf(pole, pole->PoleConf.end(), c);
        best = std::min(best, r);
    }
    return best;
}

void ge_activatePole(ge_Disgeom* dg, ge_Pole* pole, double)
{
    GE_ASSERT(dg && dg->DGParam);
    if (!pole || pole->PoleDist.count < 1 || pole->Conf.count < 2) return;
    // The pole acts only in the target dimension: an embedding in 4 dimensions with a target of 3
    // leaves it off until curDim drops to 3.
    pole->active = pole->LiveConf && dg->DGParam->curDim == dg->DGParam->targetDim;
    if (!pole->active) return;
    ge_selectPoleConfs(dg, pole);
    pole->weight = activeWeight;
}

// ---- destruction --------------------------------------------------------------------------

void ge_purgePole(ge_Pole*& pole)
{
    GE_ASSERT(pole);
    // The selection and the live link only refer to conformers, so they are undone before the
    // conformers are destroyed.
    emptyPoleConfs(pole);
    if (pole->LiveConf) ge_dPoleLiveConf(pole, pole->LiveConf);
    // Taking entries from the back leaves no gap, so nothing has to be moved as in ge_dkPoleConf.
    while (pole->Conf.count > 0) {
        const int last = pole->Conf.lower + pole->Conf.count - 1;
        ge_Conf* conf = pole->Conf.at(last);
        ge_diPoleConf(pole, last, conf);
        destroyConf(pole, conf);
    }
    while (pole->PoleDist.count > 0) {
        const int last = pole->PoleDist.lower + pole->PoleDist.count - 1;
        ge_PoleDist* pd = pole->PoleDist.at(last);
        ge_diPolePoleDist(pole, last, pd);
        // Both node links and both vectors must go first, as ge_kPoleDist asserts.
        ge_dPoleDistDGNode1(pd, pd->DGNode1);
        ge_dPoleDistDGNode2(pd, pd->DGNode2);
        freeVec(pd->ConfEmbedDist, "ge_cPoleDistConfEmbedDist");
        freeVec(pd->ConfFinalDist, "ge_cPoleDistConfFinalDist");
        ge_kPoleDist(pd);
    }
    freeVec(pole->GradFactor, "ge_cPolePoleGradFactor");
    ge_kPole(pole);
}
