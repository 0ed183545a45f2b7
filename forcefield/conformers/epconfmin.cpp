// One conformer of conformational analysis: minimisation with the poling penalty,
// the acceptance test, the cis/trans patterns of stereo double bonds and the RMS
// comparison of two conformers.
#include <cfloat>
#include <cmath>

#include "dmAromatic.h"
#include "dmCycle.h"
#include "dmIdealGeom.h"
#include "paParam.h"
#include "ep.h"
#include "epConfMinim.h"
#include "epPoling.h"
#include "epconfImpl.h"
#include "geCheck.h"
#include "geDriver.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuVar.h"
#include "zym/kf/kuFitdata.h"

namespace {

constexpr int cartesianMode = 2;

// The torsion list whose patterns are checked, or null when the check does not apply.
ep_Term* checkedTorsions(ep_SubFrag* s)
{
    if (!ep_tSubFragPeptideCheck(s)) return nullptr;
    ep_Term* t = ep_gSubFragKindTerm(s, ep_TorsionKind);
    return t && !(t->flags & 1u) ? t : nullptr;
}

void measurePattern(double* crd, ep_Torsion* t, ku_VecT<int>& out)
{
    out.clear();
    for (int i = t->Dihed.lower, end = t->Dihed.end(); i < end; ++i) {
        ep_Dihed* d = t->Dihed.get(i);
        out.append(ep_tDihedCis(ep_computeNodeDihed(crd, d->ToLeftNode, t->LeftNode, t->RightNode, d->ToRightNode)));
    }
}

}  // namespace

// ---- cis/trans patterns ----------------------------------------------------------------------

void ep_recordSubConfCisTransPattern(ep_Frag* model, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(model && s && c);
    ep_Term* list = checkedTorsions(s);
    if (!list) return;
    double* crd = ep_gFragSubConfCrd(model, c);
    for (int i = list->IntCrd.lower, end = list->IntCrd.end(); i < end; ++i) {
        ep_Torsion* t = static_cast<ep_Torsion*>(list->IntCrd.get(i));
        if (ep_tTorsionPeptide(t)) measurePattern(crd, t, t->cisTransPattern);
    }
}

short ep_tSubConfCisTransPatternChanged(ep_Frag* model, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(model && s && c);
    ep_Term* list = checkedTorsions(s);
    if (!list) return 0;
    double* crd = ep_gFragSubConfCrd(model, c);
    ku_VecT<int> current(4);
    for (int i = list->IntCrd.lower, end = list->IntCrd.end(); i < end; ++i) {
        ep_Torsion* t = static_cast<ep_Torsion*>(list->IntCrd.get(i));
        if (!ep_tTorsionPeptide(t)) continue;
        measurePattern(crd, t, current);
        if (!ep_tTorsionCisTransPatternCompatible(t, t->cisTransPattern, current)) return 1;
    }
    return 0;
}

short ep_tTorsionCisTransPatternCompatible(ep_Torsion* t, ku_VecT<int>& r, ku_VecT<int>& c)
{
    EP_ASSERT(t);
    if (r.size() != c.size()) return 0;
    const int n = r.size();
    if (n == 0) return 1;
    int R = 0, C = 0;
    for (int i = 0; i < n; ++i) {
        R += r[i];
        C += c[i];
    }
    switch (n) {
    case 2:
        if (C == 0 || C == 2) return 0;
        if (R != 1) return 1;
        return r[0] == c[0] ? 1 : 0;
    case 4:
        if (C != 2) return 0;
        if (R == 2 || R == 1) {
            for (int i = 0; i < n; ++i)
                if (r[i] == 1 && c[i] == 1) return 1;
            return 0;
        }
        if (R == 3) {
            for (int i = 0; i < n; ++i)
                if (r[i] == 0 && c[i] == 0) return 1;
            return 0;
        }
        return 1;
    default:
        return r[0] == c[0] ? 1 : 0;
    }
}

// ---- RMS -----------------------------------------------------------------------------------

double ep_computeSubConfSubConfRMS(ep_SubConf* a, ep_SubConf* b)
{
    EP_ASSERT(a && b && a->subFrag && a->frag && b->AtomCrd.elements);
    ep_SubFrag* s = a->subFrag;
    const double* crd = ep_gFragSubConfCrd(a->frag, a);
    const double* saved = b->AtomCrd.elements;
    static ku_Fitdata fit(true);
    fit.zero();
    int n = 0;
    for (int i = s->Atom.lower, end = s->Atom.end(); i < end; ++i) {
        ep_Atom* atom = s->Atom.get(i);
        if (!epc::comparedAtom(db_vNodeAtom(atom->DBNode))) continue;
        const double* p = crd + atom->crdIndex;
        const double* q = saved + atom->crdIndex;
        fit.addFitdataPointPair(p[0], p[1], p[2], q[0], q[1], q[2], 1.0);
        ++n;
    }
    if (n == 0) return 0.0;
    return std::sqrt(fit.finderror(0) / n);
}

void ep_computeSubConfMinRMS(ep_SubFrag* s, ep_SubConf* c, double stopBelow)
{
    EP_ASSERT(s && c);
    double best = DBL_MAX;
    for (int i = s->SubConf.lower, end = s->SubConf.end(); i < end && !(best < stopBelow); ++i) {
        ep_SubConf* t = s->SubConf.get(i);
        if (t == c) continue;
        const double r = ep_computeSubConfSubConfRMS(c, t);
        if (r < best) best = r;
    }
    c->minPoleDist = best;
}

// ---- distorted geometry -------------------------------------------------------------------

namespace {

// Calls f on every term of the sub-fragment's list of that kind; answers whether
// some call answered true.
template <class T, class F>
bool anyTerm(ep_SubFrag* s, int kind, F f)
{
    ep_Term* list = ep_gSubFragKindTerm(s, kind);
    if (!list) return false;
    for (int i = list->IntCrd.lower, end = list->IntCrd.end(); i < end; ++i)
        if (f(static_cast<T*>(list->IntCrd.get(i)))) return true;
    return false;
}

db_Atom* atomOf(ep_Node* n) { return n->DBNode ? db_vNodeAtom(n->DBNode) : nullptr; }

bool inRing(db_Atom* a)
{
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
        if (db_tBondInRing(b)) return true;
    return false;
}

}  // namespace

short ep_tSubConfDistorted(ep_Frag* model, ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(model && s && c && c->subFrag == s);
    double* crd = ep_gFragSubConfCrd(model, c);
    const double maxBond = dm_gMaxBondDeviation() / 100.0;
    if (anyTerm<ep_Bond>(s, ep_BondKind, [&](ep_Bond* b) {
            return std::fabs(ep_computeNodeNodeDistance(crd, b->LeftNode, b->RightNode) - b->refValue) > maxBond;
        }))
        return 1;
    // The ring set of the model's parameter context (none without rings).
    dm_Cycle* rings = s->PAParam ? s->PAParam->cycle : nullptr;
    const bool angles = anyTerm<ep_Angle>(s, ep_AngleKind, [&](ep_Angle* a) {
        db_Atom* centre = atomOf(a->CenterNode);
        dm_Ring* ring = rings && centre ? dm_findSmallestRing(rings, centre) : nullptr;
        if (ring && dm_sRingCycAtom(ring) < 5) return false;
        const double theta = ep_computeNodeAngle(crd, a->LeftNode, a->CenterNode, a->RightNode);
        return std::fabs(theta - a->refValue) > dm_gMaxAngleDeviation();
    });
    if (angles) return 1;
    if (anyTerm<ep_Oopl>(s, ep_OoplKind, [&](ep_Oopl* o) {
            const double v = ep_computeNodeOopl(crd, o->CenterNode, o->Node0, o->Node1, o->Node2);
            return std::fabs(v - o->refValue) > dm_gMaxOoplDeviation();
        }))
        return 1;
    if (anyTerm<ep_LinBend>(s, ep_LinBendKind, [&](ep_LinBend* l) {
            db_Atom* centre = atomOf(l->CenterNode);
            if (centre && inRing(centre)) return false;
            const double v = ep_computeNodeLinBend(crd, l->LeftNode, l->CenterNode, l->RightNode);
            return std::fabs(v - l->refValue) > dm_gMaxLinBendDeviation();
        }))
        return 1;
    return 0;
}

// ---- minimisation --------------------------------------------------------------------------

namespace {

// The cartesian phase from the working coordinates, then the write-back: the
// coordinates saved and stored on the geometry, the energy of the result with every
// pair live (kJ/mol on the conformer, J/mol on the geometry) and the pole distances
// of the result, which a kept copy carries into the pole memory of the conformers
// that follow.
void cartesianPhaseAndWriteBack(db_Geom* geom, ep_Frag* model, ep_SubFrag* s, ep_SubConf* c, int& iterations)
{
    int cycles = 9 * s->Atom.count;
    double e = 0.0;
    ep_minimizeSubConfCartesianSpace(model, c, ep_cartEnergyAndGradientCallBack, ep_minimProgressCallBack, 0.01, 1.0,
                                     cycles, e);
    iterations += cycles;
    ep_saveFragSubConfCrd(model, s, c);
    ep_storeSubConfDBGeom(model, s, c, geom);
    model->mode = cartesianMode;
    ep_fillSubConfLiveVDWPairs(c);
    ep_computeSubConfEnergy(model, c);
    if (s->Pole) ep_recordSubConfPoleDists(model, s, c, s->Pole);
    ep_rSubFragGeomEnergy(s, geom, c->energy * 1000.0);
}

}  // namespace

void ep_minimizeSubConfWithPoling(db_Geom* geom, ep_Frag* model, ep_SubFrag* s, ep_SubConf* c, double& energy,
                                  int& iterations)
{
    EP_ASSERT(geom && model && s && c);
    iterations = 0;
    ep_deactivateFragSubConfs(model);
    ep_activateFragSubConf(model, s, model->ActiveSubConf.end(), c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(geom, model, s, c);
    if (s->Pole) {
        ep_recordSubConfPoleDists(model, s, c, s->Pole);
        ep_updatePoleWeight(model, s, c, s->Pole);
    }
    ep_recordSubConfCisTransPattern(model, s, c);

    if (!ku_varGetBoolean(ku_varGet("confAnalysis.dbstd")) && ep_tFragTorsionSpaceUseful(model)) {
        int torIterations = 20 * ku_varGetInt(ku_varGet("confAnalysis.best.torsion.factor"));
        int status = 0;
        double e = 0.0;
        ep_minimizeFragTorsionSpaceCG(model, c, ep_torEnergyAndGradientCallBack, ep_minimProgressCallBack, 0.01, 1.0,
                                      torIterations, status, e);
        iterations += torIterations;
    }
    cartesianPhaseAndWriteBack(geom, model, s, c, iterations);
    energy = c->energy;
}

void ep_relaxSubConfWithoutPoling(db_Geom* geom, ep_Frag* model, ep_SubFrag* s, ep_SubConf* c, int& iterations)
{
    EP_ASSERT(geom && model && s && c && c->frag == model);
    ep_Pole* pole = s->Pole;
    const short disabled = pole ? ep_tPoleDisabled(pole) : 1;
    if (pole) ep_rPoleDisabled(pole, 1);
    ep_fillSubConfLiveVDWPairs(c);
    cartesianPhaseAndWriteBack(geom, model, s, c, iterations);
    if (pole) ep_rPoleDisabled(pole, disabled);
}

void ep_acceptSubConfForBestAnalysis(db_Geom* geom, ep_Frag* model, ep_SubFrag* s, ep_Pole* pole, ep_SubConf* c,
                                     double window, short& accepted, double& energy)
{
    EP_ASSERT(geom && model && s && c);
    accepted = 0;
    energy = c->energy;
    if (!(energy < s->energyThreshold)) return;
    if (ep_tSubConfCisTransPatternChanged(model, s, c)) return;
    const double threshold = ep_gRejectionRmsThreshold();
    if (!pole || pole->PoleDist.count == 0) {
        ep_computeSubConfMinRMS(s, c, threshold);
        if (c->minPoleDist < threshold) return;
    }
    if (pole && pole->PoleDist.count > 0) {
        // The memory's smallest distance was measured during the minimisation; the
        // test uses the final structure against every kept conformer, also when the
        // memory is empty (no poling, or a conformer relaxed without it).
        c->minPoleDist = ep_computeSubConfMinPoleDist(s, c, threshold);
        if (c->minPoleDist < threshold) return;
    }
    if (!s->GEDisgeom) {
        db_ScopedUBit all;
        s->DBFrag->setAtomBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(s->DBFrag, all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        s->DBFrag->setAtomBits(all.get(), false);
        if (!dg) {
            epc::channel().ku_sendMsg("confAnalysisNoDGProblem", true);
            return;
        }
        ep_aSubFragGEDisgeom(s, dg);
    }
    ge_writeDBGeomToDisgeom(geom, s->GEDisgeom);
    short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
    ge_tNDStructureOK(s->GEDisgeom, chiral, cisTrans, dist, ok2D, geom);
    if (!chiral || !cisTrans) return;
    // The drawn stereochemistry as the written coordinates show it: the problem's
    // bounds may let a strained centre go flat, a reader of the coordinates may not.
    if (!ep_tDBGeomDrawnStereoClear(s->GEDisgeom, geom)) return;
    // The amide and ester forms the embedding drew: the minimiser, pushed by the
    // pole, can turn a bond over its barrier into a form some 15-80 kJ/mol higher.
    if (!ge_tPeptideFormsOK(s->GEDisgeom)) return;
    accepted = 1;
    if (energy < s->bestEnergy) {
        s->bestEnergy = energy;
        s->energyThreshold = energy + window;
        ep_pruneFragSubFragHighEnergySubConfs(model, s, c, energy + window);
    }
}

void ep_minimizeWithPoling(ep_Frag* model, ep_ConfAnal* request, db_Geom* geom, int iterations, double& energy,
                           short& accepted, short& stop)
{
    EP_ASSERT(model && request && geom && model->SubFrag.count == 1);
    ep_SubFrag* s = model->SubFrag.at(model->SubFrag.lower);
    EP_ASSERT(geom->frag() == s->DBFrag);
    ep_Pole* pole = s->Pole;
    EP_ASSERT(pole);
    ep_SubConf* working = ep_caSubFragSubConf(s);
    const double window = request->window;
    const int wanted = static_cast<int>(request->maxCount);
    accepted = 0;
    stop = 0;
    ep_minimizeSubConfWithPoling(geom, model, s, working, energy, iterations);
    ep_acceptSubConfForBestAnalysis(geom, model, s, pole, working, window, accepted, energy);
    // The poling penalty can push a conformer out of the energy window; relaxed
    // without it from there, it settles in a nearby basin, which may be one not yet
    // kept. Without this second chance most attempts on a small flexible molecule
    // are spent for nothing.
    if (!accepted && !(working->energy < s->energyThreshold) && !ep_tPoleDisabled(pole)) {
        ep_relaxSubConfWithoutPoling(geom, model, s, working, iterations);
        ep_acceptSubConfForBestAnalysis(geom, model, s, pole, working, window, accepted, energy);
    }
    if (!accepted) {
        ++pole->failures;
    } else {
        pole->failures = 0;
        ep_SubConf* kept = ep_caSubFragSubConf(s, working);
        ep_aSubConfDBGeom(kept, geom);
    }
    ep_dkSubFragSubConf(s, working);
    if (pole->failures >= pole->maxFailures) stop = 1;
    if (s->SubConf.count >= wanted) stop = 1;
}
