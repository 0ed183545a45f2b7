// The entries of distance-geometry embedding: building a problem from a fragment,
// embedding conformations into geometries, and the conversions built on both.
#include "gedriver.h"

#include <cmath>
#include <vector>

#include "dmCycle.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmLonePair.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "geCheck.h"
#include "geOptimize.h"
#include "gePole.h"
#include "geembed.h"
#include "getopol.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuSort.h"
#include "zym/kernel/kuVar.h"

namespace {

// The fragment of a problem is being deleted before the problem: the problem lets
// go of it and of its ring set while the fragment is still whole, so that nothing
// reads the fragment afterwards. Embedding with the problem is then refused; the
// problem is still purged as ever.
void dbFragDeleting(void* owner, db_Frag*)
{
    ge_Disgeom* dg = static_cast<ge_Disgeom*>(owner);
    try {
        ge_dDisgeomDBFrag(dg, dg->DBFrag);
        // Detaching clears DMCycle, so ge_purgeDisgeom later finds no ring set and does not purge
        // it a second time.
        if (dm_Cycle* cycle = dg->DMCycle) {
            ge_dDisgeomDMCycle(dg, cycle);
            dm_purgeCycle(cycle);
        }
    } catch (...) {
        // The fragment cannot hear of it; the purge of the problem takes the rest.
    }
}

// Positive and a number: zero, negative and not-a-number limits are refused.
void assertPositive(double maxDistError, double maxDimError)
{
    // Written as a negated comparison because any comparison with not-a-number is false; a plain
    // test for <= 0.0 would let it through.
    if (!(maxDistError > 0.0)) ku_err::ku_assertFail("ge: maxDistError <= 0.0!");
    if (!(maxDimError > 0.0)) ku_err::ku_assertFail("ge: maxDimError <= 0.0!");
}

// Pushes a console handler and, whatever way the scope is left, puts the handler stack
// back to the depth it had: the kernel pops a handler itself when it raises, a normal
// return leaves it to us, and any other exception must not leave it behind either.
class HandlerScope {
public:
    // The depth is read before the body pushes the handler, so the destructor's loop takes that
    // handler off as well. If the kernel has already popped it, the depths agree and the loop does
    // nothing.
    explicit HandlerScope(ku_conHdlr handler) : depth_(ku_sysErrors().depth())
    {
        ku_sysErrors().ku_pushConHdlr(handler);
    }
    ~HandlerScope()
    {
        while (ku_sysErrors().depth() > depth_) ku_sysErrors().ku_popHdlr();
    }
    HandlerScope(const HandlerScope&) = delete;
    HandlerScope& operator=(const HandlerScope&) = delete;

private:
    int depth_;
};

// An object bit of our own when the caller gave none; freed on every path.
class NodeBit {
public:
    explicit NodeBit(db_UBit given) : bit_(given), own_(given == db_NO_UBIT)
    {
        if (own_) bit_ = db_Obj::allocUBit();
    }
    ~NodeBit()
    {
        // A bit given by the caller stays allocated, since the caller may go on using its marks.
        if (own_) db_Obj::freeUBit(bit_);
    }
    NodeBit(const NodeBit&) = delete;
    NodeBit& operator=(const NodeBit&) = delete;
    db_UBit get() const { return bit_; }

private:
    db_UBit bit_;
    bool own_;
};

int atomCount(db_Frag* frag)
{
    int count = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) ++count;
    return count;
}

// Fills DistMat for one bounds level (1, 2 or 3).
void fillBounds(ge_Disgeom* dg, int level)
{
    // The matrix is wiped at each level, so no bound from a level that failed carries over into
    // the next one.
    ge_resetDistMat(dg, -1.0);
    if (level < 3) {
        // Levels 1 and 2 pass template settings 0 and 1 and share the general bounds. Only level 1
        // adds the cis/trans and chair bounds, so level 2 asks for less when those cannot be met
        // together.
        ge_setRingTemplates(dg, static_cast<short>(level - 1));
        ge_setAllBounds(dg);
        if (level == 1) {
            ge_setCisTransBounds(dg);
            ge_setChairBounds(dg, 0);
        }
    } else {
        ge_setFallbackBounds(dg);
    }
}

// Smoothed bounds from the first level that can be smoothed; false when none can.
bool buildBounds(ge_Disgeom* dg)
{
    for (int level = 1; level <= 3; ++level) {
        // Amide constraints and cis/trans records of a failed level would otherwise be
        // held twice or outlive the bounds they belong to.
        if (level > 1) ge_clearStereoRequirements(dg);
        fillBounds(dg, level);
        // The handler is in place for the smoothing only. Failures of levels 1 and 2 stay quiet,
        // as another level follows; the handler of level 3 also sends a message. The catch takes
        // only the kernel's exception, so any other one travels up to ge_buildDisgeom, which
        // purges the problem.
        HandlerScope scope(level < 3 ? ge_boundsErrorHandler : ge_fatalBoundsErrorHandler);
        try {
            ge_smoothBounds(dg);
            return true;
        } catch (PROTECTEXCEPTION&) {
        }
    }
    return false;
}

}  // namespace

// ---- parameters and limits ---------------------------------------------------------------

void ge_loadDGParameters(ge_Disgeom* dg, int targetDim)
{
    // Fills the stage plan and weights for a 2D or 3D target. It creates the vectors afresh, so it
    // is meant to run once on new parameter and weight records, which must already be attached.
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight);
    struct Stage {
        int cycles;
        double deltaF;
        int targDim, dist, chiral, planar, dim;
        double dist12, dist13, vol;
    };
    // The columns follow the order of Stage. The first 2D stage works in 3 dimensions and the
    // second in 2; in 3D the first works in 4 and the others in 3. The extra dimension gives atoms
    // room to pass each other before the structure is brought down to its target.
    static const Stage stages2D[2] = {{64, 1e-4, 3, 1, 1, 0, 0, 2.0, 2.0, 2.0}, {256, 1e-5, 2, 1, 0, 0, 1, 2.0, 2.0, 2.0}};
    static const Stage stages3D[3] = {{128, 1e-4, 4, 1, 1, 1, 0, 1.0, 1.0, 5.0},
                                      {128, 1e-4, 3, 1, 1, 1, 1, 1.0, 1.0, 5.0},
                                      {256, 1e-4, 3, 1, 1, 1, 1, 1.0, 1.0, 5.0}};
    if (targetDim != 2 && targetDim != 3) ku_errFail("ge_loadDGParameters: bad dimensionality");
    const bool flat = targetDim == 2;
    const Stage* table = flat ? stages2D : stages3D;
    ge_DGParam* p = dg->DGParam;
    ge_DGWeight* w = dg->DGWeight;
    // This has to cover the highest targDim in the table, because ge_buildDisgeom sizes Coord and
    // Grad as embedDim times the node count.
    p->embedDim = flat ? 3 : 4;
    p->nEigen = 3;
    p->targetDim = targetDim;
    p->offset = flat ? 0.7 : 0.2;
    p->nStages = flat ? 2 : 3;
    p->period = 16;
    w->spare = 5.0;
    w->dimWeightStart = flat ? 0.5 : 0.1;
    w->dimWeightGrowth = flat ? 2.0 : 1.25;
    // Every per-stage vector gets the same length, so a stage index is valid in all of them. A new
    // stage needs a row in the table and a new nStages.
    const int n = p->nStages;
    for (ep_Vec<int>* v : {&p->Cycles, &p->DistFlag, &p->ChiralVolFlag, &p->PlanarVolFlag, &p->DimFlag, &p->TargDim})
        v->create(n, "ge_cDGParam");
    ge_cDGParamDeltaF(p, n);
    for (ep_Vec<double>* v : {&w->Dist12, &w->Dist13, &w->Vol}) v->create(n, "ge_cDGWeight");
    for (int s = 0; s < n; ++s) {
        const Stage& t = table[s];
        p->Cycles.at(s) = t.cycles;
        p->DeltaF.at(s) = t.deltaF;
        p->TargDim.at(s) = t.targDim;
        p->DistFlag.at(s) = t.dist;
        p->ChiralVolFlag.at(s) = t.chiral;
        p->PlanarVolFlag.at(s) = t.planar;
        p->DimFlag.at(s) = t.dim;
        w->Dist12.at(s) = t.dist12;
        w->Dist13.at(s) = t.dist13;
        w->Vol.at(s) = t.vol;
    }
}

// Limits arrive in geometry units and are stored in those of Coord: a maxDistError of 50 becomes
// 0.5.
void ge_setDisgeomErrors(ge_Disgeom* dg, double maxDistError, double maxDimError)
{
    GE_ASSERT(dg && dg->DGError);
    dg->DGError->maxDistError = maxDistError / 100.0;
    dg->DGError->maxDimError = maxDimError / 100.0;
}

// ---- node selection ------------------------------------------------------------------------

short ge_tRemovableHydrogen(db_Atom* atom)
{
    // Answers whether a hydrogen can be left out of the embedding. It is kept on a stereo centre,
    // and also where its neighbour has a multiple bond that is not aromatic or any other bond
    // outside a ring. The ring flags must therefore be set before this is called.
    GE_ASSERT(atom);
    if (!du_tAtomIsHydrogen(atom)) return 0;
    db_Bond* own = atom->firstBond();
    db_Atom* X = own ? db_oOtherAtomBond(own, atom) : nullptr;
    // A hydrogen without a neighbour counts as removable.
    if (!X) return 1;
    if (X->stereoFlags() & db_StereoCenter) return 0;
    bool aromatic = false;
    for (db_Bond* b = X->firstBond(); b; b = X->nextBond(b)) {
        if (dm_calcBondConjugation(b) + 1.0 < dm_GreaterThanSingleBondOrder) continue;
        if (b->code() != 150) return 0;
        aromatic = true;
    }
    int bonds = 0;
    for (db_Bond* b = X->firstBond(); b; b = X->nextBond(b)) {
        ++bonds;
        if (b != own && !db_tBondInRing(b)) return 0;
    }
    // By now all other bonds of X are ring bonds. A ring N-H as in piperidine has 3 bonds and none
    // aromatic, so its hydrogen is kept. A benzene C-H also has 3 bonds but is aromatic, and a
    // bridgehead C-H as in adamantane has 4, so theirs are removable.
    return !aromatic && bonds == 3 ? 0 : 1;
}

void ge_selectDGNodes(db_Frag* frag, db_UBit atoms, db_UBit nodes)
{
    GE_ASSERT(frag);
    // Cleared first because the loop below visits atoms only, and other nodes must not keep an old
    // mark. This is also why nodes and atoms must be different bits: with the same one, the
    // selection would be wiped before it is read.
    frag->setNodeBits(nodes, false);
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        a->setBit(nodes, !ge_tRemovableHydrogen(a) && a->isBitSet(atoms));
}

// ---- console handlers ------------------------------------------------------------------------

void ge_boundsErrorHandler(const char*) { ku_sysErrors().ku_errHandled(); }

void ge_fatalBoundsErrorHandler(const char*)
{
    ge_msgChannel().ku_sendMsg("geInfFatalBoundsError", true);
    ku_sysErrors().ku_errHandled();
}

// ---- building a problem --------------------------------------------------------------------

ge_Disgeom* ge_buildDisgeom(db_Frag* frag, db_UBit atoms, short makePole, double maxDistError, double maxDimError,
                            int targetDim, db_UBit nodes)
{
    // The caller owns the problem that is returned and must purge it. Null means that the
    // symmetries are unknown, no node was selected or no level of bounds could be smoothed; wrong
    // arguments and other errors are raised instead.
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    assertPositive(maxDistError, maxDimError);
    const bool verbose = ku_varGetBoolean(ku_varGet("Verbose"));
    if (!dm_tidyDBGeomVornsCanIMapSymmetries(frag)) {
        ge_msgChannel().ku_sendMsg("geInfUnknownSymmetries", true);
        return nullptr;
    }
    if (dm_tidyDBGeomVornsWillIMapSymmetries(frag)) ge_msgChannel().ku_sendMsg("geInfMappedSymmetries", true);

    ge_Disgeom* dg = ge_cDisgeom();
    if (!dg) ku_err::ku_assertFail("ge: out of memory for geDisgeom!");
    // Every error raised while building (a bad dimension, an assertion of the bounds)
    // reaches the caller without leaving the half-built problem behind.
    try {
        // These three records come first because ge_loadDGParameters and ge_setDisgeomErrors write
        // into them.
        ge_aDisgeomDGParam(dg, ge_cDGParam());
        ge_aDisgeomDGWeight(dg, ge_cDGWeight());
        ge_aDisgeomDGError(dg, ge_cDGError());
        ge_loadDGParameters(dg, targetDim);
        ge_setDisgeomErrors(dg, maxDistError, maxDimError);
        ge_aDisgeomDBFrag(dg, frag);
        // From here on, deleting the fragment first makes the problem let go of it, and
        // ge_embedDBGeom then refuses to run.
        dg->DBFragWatch.start(frag, &dbFragDeleting, dg);

        // In-ring flags first: ring perception walks only the bonds they mark.
        dm_markFragBondsInCycles(frag);
        if (dm_Cycle* cycle = dm_findSimpleCycles(frag, atoms)) {
            ge_aDisgeomDMCycle(dg, cycle);
            if (verbose) dm_printCycle("ge: cycles detected...", cycle);
        }
        {
            // The marks are needed only until the nodes exist, so the block ends here and gives
            // back a bit of our own. The selection also reads the in-ring flags set above, through
            // ge_tRemovableHydrogen.
            NodeBit bit(nodes);
            ge_selectDGNodes(frag, atoms, bit.get());
            ge_makeDGNodes(dg, bit.get());
        }
        const int n = ge_sDisgeomDGNode(dg);
        // With the mask empty or only removable hydrogens in it, there is nothing to embed.
        if (n <= 0) {
            ge_purgeDisgeom(dg);
            return nullptr;
        }
        // Coordinates are stored dimension by dimension. For 20 nodes and a 3D target there are 4
        // * 20 = 80 values: x in 0 to 19, y in 20 to 39, z in 40 to 59 and the extra dimension in
        // 60 to 79.
        const int embedDim = dg->DGParam->embedDim;
        ge_cDisgeomCoord(dg, embedDim * n);
        ge_cDisgeomGrad(dg, embedDim * n);
        ge_cDisgeomDistMat(dg, n, n);
        ge_cDisgeomConstrainedDistMat(dg, n, n);
        if (!buildBounds(dg)) {
            ge_purgeDisgeom(dg);
            return nullptr;
        }
        // Copied only after smoothing has succeeded, so the constrained matrix starts from bounds
        // of one level that fit together.
        ge_copyBoundsToConstrained(dg);
        // A flat layout has no handedness to hold, so a 2D problem gets no chiral volumes.
        if (targetDim > 2) ge_setChiralVolumes(dg);
        ge_makeDGDists(dg);
        if (makePole) {
            if (ge_Pole* pole = ge_buildPole(dg, frag)) {
                if (!ge_fDisgeomPole(dg)) ge_aDisgeomPole(dg, pole);
                ge_loadPoleConfs(frag, dg, pole);
            }
        }
    } catch (...) {
        // ge_purgeDisgeom clears dg once it is done, and the test keeps a purged problem from
        // being purged again.
        if (dg) ge_purgeDisgeom(dg);
        throw;
    }
    return dg;
}

// ---- coordinates ----------------------------------------------------------------------------

void ge_writeDisgeomToDBGeom(ge_Disgeom* dg, db_Geom* geom)
{
    // Turns Coord back into geometry units: 1.54 becomes 154. Only nodes of the problem are
    // written, so atoms left out of it, such as removable hydrogens, are not placed here. Axes
    // beyond the target dimension are set to 0.
    GE_ASSERT(dg && dg->DGParam && geom);
    const int n = ge_sDisgeomDGNode(dg);
    const int dim = dg->DGParam->targetDim;
    const double* c = dg->Coord.elements;
    GE_ASSERT(c && dg->Coord.dim >= std::min(dim, 3) * n);
    for (int i = 0; i < n; ++i) {
        ku_Point* p = db_f2ConfNodePoint(geom, ge_iDisgeomDGNode(dg, i)->DBNode);
        p->x = 100.0 * c[i];
        p->y = dim >= 2 ? 100.0 * c[n + i] : 0.0;
        p->z = dim >= 3 ? 100.0 * c[2 * n + i] : 0.0;
    }
}

// The reverse of ge_writeDisgeomToDBGeom. It fills three dimensions even for a 2D target, which
// fits because embedDim is at least 3.
void ge_writeDBGeomToDisgeom(db_Geom* geom, ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam && geom);
    const int n = ge_sDisgeomDGNode(dg);
    const int dim = dg->DGParam->targetDim;
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = db_f2ConfNodePoint(geom, ge_iDisgeomDGNode(dg, i)->DBNode);
        dg->Coord.at(i) = p->x / 100.0;
        dg->Coord.at(n + i) = dim >= 2 ? p->y / 100.0 : 0.0;
        dg->Coord.at(2 * n + i) = dim >= 3 ? p->z / 100.0 : 0.0;
    }
}

// ---- embedding -------------------------------------------------------------------------------

short ge_tMirrorTrial(ge_Disgeom* dg, db_Geom* geom)
{
    // Answers whether most chiral centres of a trial have the wrong hand, in which case the mirror
    // image is the better start. With 3 centres and 1 right, 2 < 3 asks for mirroring; with 1
    // right of 2, or no centre at all, the trial stays as it is.
    GE_ASSERT(dg);
    const int n = ge_sDisgeomDGNode(dg);
    int checked = 0, right = 0, lastCentre = -1;
    bool first = true;
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v)) {
        // Volumes of one centre that follow each other count once, so a centre with several
        // volumes gets no more weight than the others. The flag lets the first volume through
        // whatever its centre index.
        if (!first && v->centre == lastCentre) continue;
        first = false;
        lastCentre = v->centre;
        if (geom && ge_tVolDistorted(dg, v, geom, 0)) continue;
        const double V = ge_computeChiralVolume(dg->Coord.elements, n, v->node1, v->node2, v->node3, v->node4);
        auto sign = [](double x) { return x > 0.0 ? 1 : (x < 0.0 ? -1 : 0); };
        ++checked;
        if (sign(V) == sign(v->upper)) ++right;
    }
    return 2 * right < checked ? 1 : 0;
}

// Changing the sign of one axis reverses every handedness and leaves all distances as they were.
// The x values are the first n entries of Coord.
void ge_mirrorTrial(ge_Disgeom* dg, db_Geom*)
{
    GE_ASSERT(dg);
    const int n = ge_sDisgeomDGNode(dg);
    for (int i = 0; i < n; ++i) dg->Coord.at(i) = -dg->Coord.at(i);
}

// Makes up to maxTrys trials into geom and stops at the first one accepted. The last trial stays
// in geom even if it failed, so the caller must read the four flags; on return maxTrys holds the
// number of trials used.
void ge_embedDBGeom(ge_Disgeom* dg, int seed, db_Geom* geom, int geomNo, int& maxTrys, double maxDistError,
                    double maxDimError, short& chiralOK, short& cisTransOK, short& distOK, short& ok2D)
{
    if (!geom) ku_err::ku_assertFail("ge: nil dbGeom passed!");
    if (maxTrys < 1) ku_err::ku_assertFail("ge: maxTrys <= 0!");
    assertPositive(maxDistError, maxDimError);
    if (!dg) ku_err::ku_assertFail("ge: nil geDisgeom passed!");
    // Tested before anything reads the fragment, since the nodes of the problem would point into
    // freed memory.
    if (dg->DBFragWatch.fragDeleted())
        ku_err::ku_assertFail("ge_embedDBGeom: the fragment of the distance-geometry problem was deleted");
    db_Frag* frag = ge_fDisgeomDBFrag(dg);
    // The test compares sizes, not identity: the geometry must have as many node places as the
    // problem's fragment.
    if (!frag || !geom->frag() || geom->frag()->nodesSize() != frag->nodesSize())
        ku_err::ku_assertFail("ge: owning frag sizes differ!");
    if (!ge_fDisgeomDGError(dg)) ku_err::ku_assertFail("ge: nil geDGError found!");
    ge_rDisgeomGeomNo(dg, geomNo);
    ge_setDisgeomErrors(dg, maxDistError, maxDimError);
    ge_Pole* pole = ge_fDisgeomPole(dg);
    // The live conformer belongs to the previous geometry, so it is taken off before one for this
    // geometry goes in.
    if (pole) {
        if (ge_Conf* live = ge_fPoleLiveConf(pole)) ge_dPoleLiveConf(pole, live);
        if (ge_Conf* conf = ge_buildConf(dg, pole, geom)) ge_aPoleLiveConf(pole, conf);
    }
    const int targetDim = dg->DGParam->targetDim;
    int t = 1;
    for (;; ++t) {
        // Each trial has its own seed, so a run can be repeated: a seed of 5 gives 105, 205 and
        // 305.
        seed += 100;
        ge_embedRand().ku_randSeed(seed);
        ge_embedTrialCoordinates(dg, geom);
        // The trial is written out before the mirror test because that test looks for distorted
        // centres in geom. Mirroring changes only Coord; geom catches up in the write after the
        // optimisation.
        if (targetDim > 2) {
            ge_writeDisgeomToDBGeom(dg, geom);
            if (ge_tMirrorTrial(dg, geom)) ge_mirrorTrial(dg, geom);
        }
        ge_optimizeTrialStructure(dg);
        ge_writeDisgeomToDBGeom(dg, geom);
        // The acceptance test looks at every distance, also those the optimisation had
        // set aside as comfortably inside their bounds.
        // A try whose amide or ester bond left the form drawn for it is tried again;
        // the caller's acceptance tests the last one again after minimisation.
        const short ok = ge_tNDStructureOK(dg, chiralOK, cisTransOK, distOK, ok2D, nullptr, 1);
        // The amide test has no flag of its own: it can cause another trial, but the flags do not
        // show it.
        if ((ok && ge_tPeptideFormsOK(dg)) || t >= maxTrys) break;
    }
    // Accepted at the second of three trials, maxTrys comes back as 2.
    maxTrys = std::min(t, maxTrys);
    // Done once after the loop, so the conformer gets the distances of the trial that was kept.
    if (pole) ge_setConfDistancesFromGeom(dg, pole, geom);
}

// ---- conversions -----------------------------------------------------------------------------

void ge_dkDisgeomDBGeom(ge_Disgeom* dg, db_Geom*& geom)
{
    GE_ASSERT(dg && geom);
    // The conformer goes first, so that no pole keeps a pointer to freed memory.
    if (ge_Pole* pole = ge_fDisgeomPole(dg))
        if (ge_Conf* conf = ge_f2PoleDBGeomConf(pole, geom)) ge_dkPoleConf(conf);
    du_dkFragGeom(geom);
}

// Orders the first count geometries of the fragment by their worst distance violation, smallest
// first. Scoring loads each one into Coord, so whatever the problem held there is lost.
void ge_sortNewGeoms(ge_Disgeom* dg, db_Frag* frag, int count)
{
    if (!dg) ku_err::ku_assertFail("ge: nil geDisgeom passed!");
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    if (ge_fDisgeomDBFrag(dg) != frag) ku_err::ku_assertFail("ge: dbFrag does not match geDisgeom!");
    int geoms = 0;
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) ++geoms;
    // With one geometry or none there is nothing to order, and count is then not checked.
    if (geoms <= 1) return;
    if (count > geoms) ku_err::ku_assertFail("ge: bad value for numGeoms!");
    struct Scored {
        double score;
        db_Geom* geom;
    };
    std::vector<Scored> list;
    db_Geom* g = frag->firstGeom();
    for (int k = 0; k < count; ++k, g = frag->nextGeom(g)) {
        if (!g) ku_err::ku_assertFail("ge: bad geomNo!");
        ge_writeDBGeomToDisgeom(g, dg);
        list.push_back({ge_computeMaxDistError(dg), g});
    }
    if (list.empty()) return;
    ku_sort(list.data(), static_cast<int>(list.size()), static_cast<int>(sizeof(Scored)),
            [](const void* a, const void* b) {
                const double x = static_cast<const Scored*>(a)->score, y = static_cast<const Scored*>(b)->score;
                return x < y ? -1 : (x > y ? 1 : 0);
            });
    db_Conf* after = nullptr;
    // Each geometry is taken out and put back behind the one before it. The list was complete
    // before the first move, so changing the chain here does not disturb the scoring walk.
    for (const Scored& s : list) {
        frag->removeGeom(s.geom);
        frag->addGeom(s.geom, after);
        after = s.geom;
    }
}

// Adds up to nRequired new geometries to the fragment. On return nRequired holds how many were
// kept, and 0 means that none could be made.
void ge_2DToNDConversion(db_Frag* frag, db_UBit atoms, short makePole, int targetDim, int seed, double maxDistError,
                         double maxDimError, int& nRequired)
{
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    if (nRequired < 1) ku_err::ku_assertFail("ge: nRequiredGeoms < 0!");
    assertPositive(maxDistError, maxDimError);
    // Three atoms or fewer need no distance geometry: they get one geometry, however many were
    // asked for.
    if (atomCount(frag) <= 3) {
        db_Geom* geom = du_caFragGeom(frag, nullptr);
        if (dm_embedSmallDBGeom(geom)) {
            nRequired = 1;
        } else {
            du_dkFragGeom(geom);
            nRequired = 0;
        }
        return;
    }
    ge_Disgeom* dg = ge_buildDisgeom(frag, atoms, makePole, maxDistError, maxDimError, targetDim, db_NO_UBIT);
    if (!dg) {
        nRequired = 0;
        return;
    }
    try {
        int kept = 0, s = seed;
        // Allows four attempts for each geometry wanted: for 5 there are at most 20 attempts of 3
        // trials each, so a fragment that cannot be embedded still comes to an end.
        for (int attempt = 0; attempt < 4 * nRequired && kept < nRequired; ++attempt) {
            db_Geom* geom = du_caFragGeom(frag, nullptr);
            int maxTrys = 3;
            short chiralOK = 0, cisTransOK = 0, distOK = 0, ok2D = 0;
            ge_embedDBGeom(dg, s, geom, kept, maxTrys, maxDistError, maxDimError, chiralOK, cisTransOK, distOK, ok2D);
            s += 100;
            // Missed distances do not reject a geometry here; they only move it back in the sort
            // below. For a 2D target both flags are set to 1, so each attempt is kept.
            if (chiralOK && cisTransOK)
                ++kept;
            else
                ge_dkDisgeomDBGeom(dg, geom);
        }
        nRequired = kept;
        ge_sortNewGeoms(dg, frag, kept);
    } catch (...) {
        ge_purgeDisgeom(dg);
        throw;
    }
    ge_purgeDisgeom(dg);
}

// The symmetry test comes first because dm_tidyDBGeomVorns runs on the new geometries at the end.
// When the test fails, no embedding is tried and nRequired becomes 0.
void ge_2DToNDConversionNoHydrogens(db_Frag* frag, db_UBit atoms, short makePole, int targetDim, int seed,
                                    double maxDistError, double maxDimError, int& nRequired)
{
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    if (!dm_tidyDBGeomVornsCanIMapSymmetries(frag)) {
        ge_msgChannel().ku_sendMsg("geInfUnknownSymmetries", true);
        nRequired = 0;
        return;
    }
    if (dm_tidyDBGeomVornsWillIMapSymmetries(frag)) ge_msgChannel().ku_sendMsg("geInfMappedSymmetries", true);
    ge_2DToNDConversion(frag, atoms, makePole, targetDim, seed, maxDistError, maxDimError, nRequired);
    db_Geom* g = frag->firstGeom();
    for (int k = 0; k < nRequired && g; ++k, g = frag->nextGeom(g)) dm_tidyDBGeomVorns(g, atoms);
}

// Embeds into a geometry the caller already has and makes a single call of up to three trials. The
// geometry is overwritten even when ok comes back 0. The limits are references but are not
// changed.
void ge_2DToNDConversion(db_Frag* frag, db_Geom* geom, db_UBit atoms, short makePole, int targetDim, int seed,
                         double& maxDistError, double& maxDimError, short& ok)
{
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    if (!geom) ku_err::ku_assertFail("ge: nil dbGeom passed!");
    if (geom->frag() != frag) ku_err::ku_assertFail("ge: dbFrag does not own dbGeom!");
    assertPositive(maxDistError, maxDimError);
    if (atomCount(frag) < 4) {
        ok = dm_embedSmallDBGeom(geom);
        return;
    }
    ge_Disgeom* dg = ge_buildDisgeom(frag, atoms, makePole, maxDistError, maxDimError, targetDim, db_NO_UBIT);
    if (!dg) {
        ok = 0;
        return;
    }
    try {
        int maxTrys = 3;
        short chiralOK = 0, cisTransOK = 0, distOK = 0, ok2D = 0;
        ge_embedDBGeom(dg, seed, geom, 0, maxTrys, maxDistError, maxDimError, chiralOK, cisTransOK, distOK, ok2D);
        // Stricter than the version that makes several geometries: distances and the extra
        // dimension count too, as there is no choice between results.
        ok = chiralOK && cisTransOK && distOK && ok2D ? 1 : 0;
    } catch (...) {
        ge_purgeDisgeom(dg);
        throw;
    }
    ge_purgeDisgeom(dg);
}

void ge_2DToNDConversionNoHydrogens(db_Frag* frag, db_Geom* geom, db_UBit atoms, short makePole, int targetDim,
                                    int seed, double& maxDistError, double& maxDimError, short& ok)
{
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    if (!dm_tidyDBGeomVornsCanIMapSymmetries(frag)) {
        ok = 0;
        return;
    }
    if (dm_tidyDBGeomVornsWillIMapSymmetries(frag)) ge_msgChannel().ku_sendMsg("geInfMappedSymmetries", true);
    ge_2DToNDConversion(frag, geom, atoms, makePole, targetDim, seed, maxDistError, maxDimError, ok);
    // Tidied only after success, since a failed embedding leaves coordinates that the caller
    // should not use.
    if (ok) dm_tidyDBGeomVorns(geom, atoms);
}

void ge_2DToNDGeometry(ku_str dim, db_Frag* frag, db_Geom* geom, db_UBit atoms, int seed, double& maxDistError,
                       double&, double& maxDimError, short& ok)
{
    // Only the exact text "2" asks for a flat layout; anything else, even "2D", gives a 3D
    // embedding.
    const bool flat = dim.length() == 1 && dim.c_str()[0] == '2';
    ge_2DToNDConversion(frag, geom, atoms, 0, flat ? 2 : 3, seed, maxDistError, maxDimError, ok);
}

void ge_2DToNDGeometry(ku_str dim, db_Frag* frag, db_Geom* geom, int seed, double& maxDistError, double& unused,
                       double& maxDimError, short& ok)
{
    if (!frag) ku_err::ku_assertFail("ge: nil dbFrag passed!");
    db_ScopedUBit all;
    // This form has no atom mask, so a scoped bit is set on every node and serves as the mask for
    // the whole fragment.
    frag->setNodeBits(all.get(), true);
    ge_2DToNDGeometry(dim, frag, geom, all.get(), seed, maxDistError, unused, maxDimError, ok);
}

db_Geom* ge_2DTo3DGeometry(db_Frag*, short, double, int, double&, double&, double&, double&, short&)
{
    ku_errFail("ge_2DTo3DGeometry: Provided for back-compatability only!");
}

int ge_loadDBGeomsIntoGEPole(ge_Disgeom*) { return 0; }

// ---- small accessors ---------------------------------------------------------------------------

short ge_disgeomCanIMapSymmetries(db_Frag* frag) { return dm_tidyDBGeomVornsCanIMapSymmetries(frag); }
short ge_disgeomWillIMapSymmetries(db_Frag* frag) { return dm_tidyDBGeomVornsWillIMapSymmetries(frag); }

double ge_getDisgeomOffset(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    return dg->DGParam->offset;
}

// Replaces the value from ge_loadDGParameters, 0.7 for 2D or 0.2 for 3D, for this problem only.
void ge_updateDisgeomOffset(ge_Disgeom* dg, double offset)
{
    GE_ASSERT(dg && dg->DGParam);
    dg->DGParam->offset = offset;
}

ge_Pole* ge_retrieveDisgeomPole(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    return ge_fDisgeomPole(dg);
}
