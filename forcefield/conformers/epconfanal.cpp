// Conformational analysis: the request record, the default thresholds, the run with
// its stop rules, the loading of the fragment's geometries, the pruning above the
// energy window and the write-back of the kept conformers.
#include <cfloat>

#include "dmHDirections.h"
#include "ep.h"
#include "epAEFlip.h"
#include "epConfAnal.h"
#include "epConfMinim.h"
#include "epPoling.h"
#include "epconfImpl.h"
#include "geDriver.h"
#include "geEmbed.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

// Equals 20 kcal/mol: 83680 / 4.184 = 20000 cal/mol.
constexpr double defaultThresholdJ = 83680.0;
constexpr double joulesPerCalorie = 4.184;
// Fixed start and step make the attempts use 220864, 220964, 221064 and so on, the same series in
// every run.
constexpr int firstSeed = 220864;
constexpr int seedStep = 100;
constexpr int embeddingTries = 3;
constexpr double maxDistError = 80.0;
constexpr double maxDimError = 50.0;
constexpr int minimisationIterations = 500;

bool excluded(const db_Conf* g) { return g->mark2D() || g->markSkip(); }

// The run handles exactly one sub-fragment, and it must have been built from this fragment.
ep_SubFrag* onlySubFragOf(ep_Frag* model, db_Frag* frag)
{
    EP_ASSERT(model && frag && model->SubFrag.count == 1);
    ep_SubFrag* s = model->SubFrag.at(model->SubFrag.lower);
    EP_ASSERT(s->DBFrag == frag);
    return s;
}

// A net change: geometries pruned while loading count against new ones, so the result can be
// negative.
int gained(db_Frag* frag, int start) { return frag->confsSize() - start; }

// A private copy of the caller's atom subset, cleared from every atom before its
// bit is freed.
class SubsetCopy {
public:
    SubsetCopy(db_Frag* frag, db_UBit atoms) : frag_(frag), bit_(db_Obj::allocUBit())
    {
        // Every atom is written, set or cleared, so marks left from an earlier use of the bit do
        // not survive.
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) a->setBit(bit_, a->isBitSet(atoms));
    }
    ~SubsetCopy()
    {
        frag_->setAtomBits(bit_, false);
        db_Obj::freeUBit(bit_);
    }
    // A second owner would free the same bit twice.
    SubsetCopy(const SubsetCopy&) = delete;
    SubsetCopy& operator=(const SubsetCopy&) = delete;
    db_UBit get() const { return bit_; }

private:
    db_Frag* frag_;
    db_UBit bit_;
};

// What a run changes outside its model, put back on every way out: the request's
// count and the flip candidates of the fragment.
class RunScope {
public:
    explicit RunScope(ep_ConfAnal* request) : request_(request), savedMaxCount_(static_cast<int>(request->maxCount)) {}
    ~RunScope()
    {
        ep_clearAECandidates();
        request_->maxCount = savedMaxCount_;
    }
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;

private:
    ep_ConfAnal* request_;
    double savedMaxCount_;
};

}  // namespace

// ---- the request ---------------------------------------------------------------------------

ep_ConfAnal* ep_buildConfAnal(double thresholdJ, int maxCount)
{
    ep_ConfAnal* r = new ep_ConfAnal();
    // Written as a negated comparison so that NaN falls back to the default along with zero and
    // negative values. The window is kept in kJ/mol, 83.68 for the default.
    if (!(thresholdJ > 0.0)) thresholdJ = defaultThresholdJ;
    r->window = thresholdJ / 1000.0;
    r->maxCount = maxCount;
    return r;
}

// Takes the pointer by reference so that the caller's own variable becomes null.
void ep_purgeConfAnal(ep_ConfAnal*& r)
{
    delete r;
    r = nullptr;
}

void ep_updateConfAnalFastData(ep_ConfAnal* r, void* data)
{
    EP_ASSERT(r);
    r->fastData = data;
}

void* ep_retrieveConfAnalFastData(ep_ConfAnal* r)
{
    EP_ASSERT(r);
    return r->fastData;
}

double ep_gFastAnalysisDefaultEnergyThresholdJoules() { return defaultThresholdJ; }
double ep_gBestAnalysisDefaultEnergyThresholdJoules() { return defaultThresholdJ; }
double ep_gFastAnalysisDefaultEnergyThresholdCalories() { return defaultThresholdJ / joulesPerCalorie; }
double ep_gBestAnalysisDefaultEnergyThresholdCalories() { return defaultThresholdJ / joulesPerCalorie; }
double ep_gFastAnalysisDefaultEnergyThresholdKCalories() { return defaultThresholdJ / joulesPerCalorie / 1000.0; }
double ep_gBestAnalysisDefaultEnergyThresholdKCalories() { return defaultThresholdJ / joulesPerCalorie / 1000.0; }

// ---- loading, pruning and write-back -----------------------------------------------------

void ep_pruneFragSubFragHighEnergySubConfs(ep_Frag* model, ep_SubFrag* s, ep_SubConf* spared, double threshold)
{
    EP_ASSERT(model && s);
    // The index advances only past kept entries; after a removal the next one has moved into the
    // same position.
    for (int i = s->SubConf.lower; i < s->SubConf.end();) {
        ep_SubConf* c = s->SubConf.at(i);
        // A conformer exactly at the threshold stays. A null `spared` protects none.
        if (c == spared || !(c->energy > threshold)) {
            ++i;
            continue;
        }
        if (db_Geom* g = c->DBGeom) {
            // A geometry marked keep stays in the fragment although its sub-conformation is
            // removed; others are detached first and then deleted.
            if (!g->markKeep()) {
                EP_ASSERT(!excluded(g));
                ep_dSubConfDBGeom(c, g);
                du_deleteGeom(g, 1);
            }
        }
        ep_dkSubFragSubConf(s, c);
    }
}

void ep_pruneFragSubFragHighEnergySubConfs(ep_Frag* model, db_Frag* frag, db_Geom* geom, double window)
{
    EP_ASSERT(model && frag && geom);
    EP_ASSERT(!(frag->lowestEnergy > geom->absEnergy()));
    // The threshold moves only when geom is the new lowest conformer, so for any other geometry
    // there is nothing to prune.
    if (frag->lowestEnergy != geom->absEnergy()) return;
    ep_SubFrag* s = onlySubFragOf(model, frag);
    // The stored energies are J/mol, the sub-conformations' kJ/mol like the window.
    ep_pruneFragSubFragHighEnergySubConfs(model, s, nullptr, frag->lowestEnergy / 1000.0 + window);
}

int ep_sFragGeomForBestAnalysis(ep_Frag* model, db_Frag* frag) { return onlySubFragOf(model, frag)->SubConf.count; }

void ep_loadPreviousDBGeomsIntoSubFrag(ep_Frag* model, ep_SubFrag* s, db_Frag* frag, double window)
{
    EP_ASSERT(model && s && frag && s->DBFrag == frag);
    double best = DBL_MAX, threshold = DBL_MAX;
    // DBL_MAX means that no threshold is set yet; a partial molecule keeps it and loads no
    // geometries.
    s->bestEnergy = s->energyThreshold = DBL_MAX;
    if (ep_tSubFragPartialMolecule(s)) return;
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) {
        if (excluded(g)) continue;
        ep_SubConf* c = ep_caSubFragSubConfFromDBGeom(model, s, g);
        const double e = c->energy;
        // With a window of 83.68, energies of 50, 20 and 110 move the threshold to 133.68 and then
        // to 103.68. The third conformer can only be judged against the final value, which is why
        // pruning waits until all are loaded.
        if (e < best) {
            best = e;
            threshold = e + window;
        }
        ep_aSubConfDBGeom(c, g);
        if (s->Pole) ep_recordSubConfPoleDists(model, s, c, s->Pole);
    }
    ep_pruneFragSubFragHighEnergySubConfs(model, s, nullptr, threshold);
    s->bestEnergy = best;
    s->energyThreshold = threshold;
}

void ep_loadPreviousDBGeomsIntoFrag(ep_Frag* model, db_Frag* frag, double thresholdJ)
{
    ep_loadPreviousDBGeomsIntoSubFrag(model, onlySubFragOf(model, frag), frag, thresholdJ / 1000.0);
}

void ep_storeSubFragSubConfsToDBGeoms(ep_Frag* model, ep_SubFrag* s, db_Frag* frag)
{
    EP_ASSERT(model && s && frag && s->DBFrag == frag);
    for (int i = s->SubConf.lower; i < s->SubConf.end(); ++i) {
        ep_SubConf* c = s->SubConf.at(i);
        // A conformer that already has a geometry is written back into it; only one without gets a
        // new one.
        db_Geom* g = c->DBGeom ? c->DBGeom : du_caFragGeom(frag, nullptr);
        EP_ASSERT(!excluded(g));
        // Geometries marked keep retain their points and energy.
        if (g->markKeep()) continue;
        ep_storeSubConfDBGeom(model, s, c, g);
        ep_rSubFragGeomEnergy(s, g, c->energy * 1000.0);
    }
}

// ---- the run -------------------------------------------------------------------------------

void ep_confAnalysis(void* request, int& count, db_Frag* frag, db_UBit atoms, ep_CallBack* callBack, short flipMode)
{
    if (!request) ku_err::ku_assertFail("ep_confAnalysis: no request was given (make one with ep_buildConfAnal)");
    if (!frag) ku_err::ku_assertFail("ep_confAnalysis: no fragment was given");
    ep_ConfAnal* r = static_cast<ep_ConfAnal*>(request);
    // Resetting the counter and the seed makes repeated runs start alike.
    ge_rPeptideSeedCounter(firstSeed);
    int seed = firstSeed;
    const int start = frag->confsSize();
    const double window = r->window;

    // The run works on its own copy of the subset: the caller's bit is never changed.
    SubsetCopy subset(frag, atoms);

    // The model lives only inside the run and goes on every way out.
    ep_FragGuard guard(ep_cFragForBestAnalysis(frag, subset.get()));
    ep_Frag* model = guard.get();
    if (!model) {
        count = 0;
        return;
    }
    ep_SubFrag* s = model->SubFrag.at(model->SubFrag.lower);
    if (s->Pole) ep_rPoleDisabled(s->Pole, ep_gNoPoling());
    ep_loadPreviousDBGeomsIntoSubFrag(model, s, frag, window);
    // On entry `count` is the wanted total including the conformers already loaded; on return it
    // is the net number gained. If the loaded ones suffice, nothing is embedded.
    if (s->SubConf.count >= count) {
        count = gained(frag, start);
        return;
    }

    ge_Disgeom* dg = nullptr;
    {
        db_ScopedUBit nodes;
        dg = ge_buildDisgeom(frag, subset.get(), 0, maxDistError, maxDimError, 3, nodes.get());
        // Hydrogens that distance geometry embeds leave the subset, so that the
        // hydrogen placement keeps their embedded places.
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
            if (du_tAtomIsHydrogen(a) && a->isBitSet(nodes.get())) a->setBit(subset.get(), false);
        frag->setAtomBits(nodes.get(), false);
    }
    if (!dg) {
        epc::channel().ku_sendMsg("confAnalysisNoDGProblem", true);
        count = gained(frag, start);
        return;
    }
    // The run does not free dg itself; from here it is attached to the sub-fragment.
    ep_aSubFragGEDisgeom(s, dg);

    // Declared after the guard and the subset, so on exit it is destroyed first, while model and
    // subset still exist.
    RunScope scope(r);
    // The stop test for the flip variants reads maxCount from the request, so the wanted count has
    // to be put there for the duration of the run.
    r->maxCount = count;
    const short flip = ep_setupAEFlips(frag, subset.get());

    db_Geom* geom = nullptr;
    bool needNew = true;
    short accepted = 0, stop = 0;
    bool ended = false;
    // Ends in three ways: a failed stereo check, a stop from the minimisation or a non-zero answer
    // from the call-back. There is no separate limit on attempts.
    for (;;) {
        // A rejected geometry is embedded again in place; an accepted one now belongs to the
        // results and must not be overwritten.
        if (needNew) geom = du_caFragGeom(frag, nullptr);
        // Reset for each attempt because it is passed as a variable that the embedding may change.
        int tries = embeddingTries;
        short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
        ge_embedDBGeom(dg, seed, geom, 0, tries, maxDistError, maxDimError, chiral, cisTrans, dist, ok2D);
        seed += seedStep;
        if (!chiral || !cisTrans) {
            epc::channel().ku_sendMsg(!chiral ? "BadChiralStructure" : "BadCisTransStructure", true);
            // Deleted here, and `ended` stays false so that the clean-up after the loop does not
            // delete it again.
            du_deleteGeom(geom, 1);
            break;
        }
        dm_tidyDBGeomVorns(geom, subset.get());
        // With a single conformer wanted, variants could only overshoot the count.
        if (flip && flipMode == 0 && count > 1) {
            ep_minimizeWithPolingAndAEFlips(frag, accepted, minimisationIterations, model, r, geom, stop);
        } else {
            double energy = 0.0;
            ep_minimizeWithPoling(model, r, geom, minimisationIterations, energy, accepted, stop);
        }
        needNew = accepted != 0;
        if (stop) {
            ended = true;
            break;
        }
        // The call-back sees the geometry of every attempt that did not stop the run, accepted or
        // not.
        if (callBack && callBack->callBackFuncBestAnalysis(geom)) {
            ep_rFragAbort(model, 1);
            ended = true;
            break;
        }
    }
    // After a stop or an abort, a rejected last geometry is still in the fragment and would be
    // counted as a conformer.
    if (ended && !accepted) du_deleteGeom(geom, 1);
    // Needs the candidate list, so it has to come before the clearing. It also has to precede the
    // write-back, which stores the surviving variants.
    if (flip && flipMode != 0) ep_addAEFlipVariants(model, s, frag);
    ep_clearAECandidates();
    ep_storeSubFragSubConfsToDBGeoms(model, s, frag);
    // Counted last, after pruning and write-back have settled the number of geometries.
    count = gained(frag, start);
}

void ep_confAnalysis(void* request, int& count, db_Frag* frag, ep_CallBack* callBack, short flipMode)
{
    EP_ASSERT(frag);
    db_ScopedUBit all;
    frag->setAtomBits(all.get(), true);
    ep_confAnalysis(request, count, frag, all.get(), callBack, flipMode);
    // Clears the marks before the scoped bit is given back.
    frag->setAtomBits(all.get(), false);
}

void ep_confAnalysis(void* request, int& count, db_Frag* frag, db_UBit atoms, short flipMode)
{
    ep_confAnalysis(request, count, frag, atoms, nullptr, flipMode);
}

void ep_confAnalysis(void* request, int& count, db_Frag* frag, short flipMode)
{
    // The typed null selects the overload with a call-back rather than the one that takes an atom
    // bit in the same position.
    ep_confAnalysis(request, count, frag, static_cast<ep_CallBack*>(nullptr), flipMode);
}
