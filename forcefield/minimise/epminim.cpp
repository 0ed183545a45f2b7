// The cartesian minimisation road of the force field: the driver that runs the
// kernel's conjugate-gradient and quasi-Newton minimisers over a frag's coordinates,
// the energy and progress callbacks handed to them, and the entries that give
// callers single-point energies and minimised geometries (energies in J/mol).
#include <cmath>

#include "ep.h"
#include "epPoling.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMinim.h"
#include "zym/kernel/kuVar.h"

namespace {

constexpr int cartesianMode = 2;
// Up to this many cartesian variables (200 atoms) the quasi-Newton stage keeps the dense
// inverse Hessian, whose updates converge in the fewest cycles; beyond it the matrix's
// n^2 storage and work outgrow the energy, and the limited-memory form takes over.
constexpr int denseQuasiNewtonVariables = 600;
// Squared movement thresholds of the progress test: 0.01 and 0.5 internal units.
const double notMovedSq = 0.01 * 0.01;
const double farMoveSq = 0.5 * 0.5;

ep_Frag* fragOf(void* ctx)
{
    ep_Frag* frag = static_cast<ep_Frag*>(ctx);
    EP_ASSERT(frag);
    return frag;
}

// Goes from the geometry to its database frag and looks that up in the frag's hash; a geometry of
// a molecule the frag does not hold fails the last assertion.
ep_SubFrag* subFragOfGeom(ep_Frag* frag, db_Geom* geom)
{
    EP_ASSERT(frag && geom && geom->frag());
    ep_SubFrag* s = ep_fFragSubFragHash(frag, geom->frag());
    EP_ASSERT(s);
    return s;
}

// Deactivates everything and activates the sub-conformation alone at index 0.
void activateAlone(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    ep_deactivateFragSubConfs(frag);
    ep_activateFragSubConf(frag, s, frag->ActiveSubConf.lower, c);
}

// Callers load coordinates only after this, so the pair list is the full one and not one cut down
// for an earlier geometry.
void makeOnlyActive(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    activateAlone(frag, s, c);
    ep_fillSubConfLiveVDWPairs(c);
}

bool isOnlyActive(ep_Frag* frag, ep_SubConf* c)
{
    return frag->ActiveSubConf.count == 1 && c->frag == frag && c->activePos == frag->ActiveSubConf.lower;
}

// The energy of the sub-conformation's current coordinates, all pairs live.
double settledEnergy(ep_Frag* frag, ep_SubConf* c)
{
    frag->mode = cartesianMode;
    ep_fillSubConfLiveVDWPairs(c);
    ep_computeSubConfEnergy(frag, c);
    return c->energy;
}

}  // namespace

// The vector arguments are ignored because ep_minimizeSubConfCartesianSpace hands the minimisers
// the frag's own Crd and CrdGrad, so the trial point is already where the energy reads it.
void ep_cartEnergyAndGradientCallBack(void* ctx, int, int, double*, double& E, double*)
{
    E = ep_computeFragEnergyAndGradient(fragOf(ctx));
}

// Decides whether the minimiser goes on and when the pair lists are renewed. Movement is measured
// from a snapshot taken at the first iteration and replaced only on a renewal, so slow drift adds
// up across tests instead of being forgotten.
int ep_minimProgressCallBack(void* ctx, int cycle, int, int, double, double, double*)
{
    ep_Frag* frag = fragOf(ctx);
    const int n = frag->crdCount;
    ep_Vec<double>& snap = frag->OrigCrdForNBUpdate;
    if (ku_tFirstMinimizationIteration(cycle)) {
        // Grows with room to spare: n = 30 asks for 60 elements, n = 3 for the minimum of 8. Old
        // contents need not survive, since the loop below rewrites the first n entries.
        if (n >= snap.dim - 1) snap.create(2 * n > 8 ? 2 * n : 8, "ep_cFragOrigCrdForNBUpdate");
        EP_ASSERT(n <= snap.dim);
        for (int i = 0; i < n; ++i) snap.elements[i] = frag->Crd.elements[i];
        ep_updateFragPoleMemory(frag);
        return ku_minimContinue;
    }
    // Only multiples of the period are tested, so in cartesian mode cycles 17 to 31 return at once
    // and cycle 32 compares again.
    const int period = frag->mode == cartesianMode ? 16 : 8;
    if (cycle % period != 0) return ku_minimContinue;
    bool moved = false, far = false;
    const double* crd = frag->Crd.elements;
    for (int i = 0; i + 2 < n; i += 3) {
        const double dx = crd[i] - snap.elements[i];
        const double dy = crd[i + 1] - snap.elements[i + 1];
        const double dz = crd[i + 2] - snap.elements[i + 2];
        const double q = dx * dx + dy * dy + dz * dz;
        // An atom 0.3 from its snapshot gives 0.09: moved but not far, so the run continues with
        // the old lists. Another 0.3 the same way gives 0.36, above 0.25, and forces a renewal.
        if (q > notMovedSq) moved = true;
        if (q > farMoveSq) {
            far = true;
            // One far atom settles the matter; moved is already true here because the far
            // threshold is the larger one.
            break;
        }
    }
    // No atom is more than 0.01 from the snapshot, so further cycles are taken to gain nothing.
    if (!moved) return ku_minimStop;
    if (!far) return ku_minimContinue;
    ep_updateFragPoleMemory(frag);
    ep_updateFragLiveVDWPairs(frag);
    // The snapshot must follow the lists just renewed, or each later test would see the same far
    // move and renew them again.
    for (int i = 0; i < n; ++i) snap.elements[i] = crd[i];
    return ku_minimContinue;
}

// The ordinary progress step runs first, so lists are renewed even on a cycle where the user
// stops. A non-zero answer from the frag's callback sets the abort flag, which outlives this
// minimisation: a following stage stops at its own first progress call without asking the callback
// again.
int ep_minimMovieProgressCallBack(void* ctx, int cycle, int n, int evaluations, double E, double gradRms, double* x)
{
    ep_Frag* frag = fragOf(ctx);
    const int a = ep_minimProgressCallBack(ctx, cycle, n, evaluations, E, gradRms, x);
    if (!ep_tFragAbort(frag) && ep_callBackFrag(frag, E, cycle) == 0) return a;
    ep_rFragAbort(frag, 1);
    return ku_minimStop;
}

// Runs conjugate gradients and then, if cycles remain, a quasi-Newton stage on the same
// coordinates. The sub-conformation must be active. All active ones share the variable vector, but
// E is the energy of c alone, in internal units. On return cycles is the sum of the two stage
// counts.
void ep_minimizeSubConfCartesianSpace(ep_Frag* frag, ep_SubConf* c,
                                      void (*energy)(void*, int, int, double*, double&, double*),
                                      int (*progress)(void*, int, int, int, double, double, double*), double tol,
                                      double gradTol, int& cycles, double& E)
{
    EP_ASSERT(frag && c && c->frag == frag && c->activePos >= frag->ActiveSubConf.lower);
    frag->mode = cartesianMode;
    int cg = ku_varGetInt(ku_varGet("confAnalysis.best.cg.factor"));
    int qn = ku_varGetInt(ku_varGet("confAnalysis.best.qn.factor"));
    // This setting overrides both factors; with qn = 0 the quasi-Newton count below cannot be
    // positive, so that stage is skipped.
    if (ku_varGetBoolean(ku_varGet("confAnalysis.dbstd"))) {
        cg = 1;
        qn = 0;
    }
    ep_sizeFragCrd(frag);
    ep_sizeFragCrdGrad(frag);
    const int n = frag->crdCount;
    double eOut = 0.0, gOut = 0.0;
    int status = 0, nEval = 0;
    // With cycles = 30 and cg = 1 this is 60 / 9 = 6. Integer division gives 0 for cycles = 4,
    // hence the minimum of 1.
    int nCG = (2 * cycles * cg) / 9;
    if (nCG < 1) nCG = 1;
    ku_conjugateGradient(frag, energy, progress, 1, 5, tol, gradTol, 1.0, 0, nCG, n, frag->Crd.elements,
                         frag->CrdGrad.elements, eOut, gOut, status, nEval);
    int nQN = cycles * qn - nCG;
    // A stop asked for by the progress callback, by abort or for lack of movement, ends the whole
    // run; after other outcomes the second stage refines with halved tolerances.
    if (nQN > 0 && status != ku_minimStoppedByCallback) {
        if (n <= denseQuasiNewtonVariables) {
            ep_sizeFragCrdHess(frag);
            ku_quasiNewton(frag, energy, progress, 1, 5, tol / 2.0, gradTol / 2.0, 1.0, nQN, n, frag->Crd.elements,
                           frag->CrdGrad.elements, frag->CrdHess.elements, 1, eOut, gOut, status, nEval);
        } else {
            ku_limitedMemoryQuasiNewton(frag, energy, progress, tol / 2.0, gradTol / 2.0, 1.0, nQN, n,
                                        frag->Crd.elements, frag->CrdGrad.elements, eOut, gOut, status, nEval);
        }
    } else {
        nQN = 0;
    }
    cycles = nCG + nQN;
    frag->mode = cartesianMode;
    // The minimisation may have run on a shortened pair list, so all pairs are made live again
    // before the reported energy is computed.
    ep_fillFragLiveVDWPairs(frag);
    E = ep_computeSubConfEnergy(frag, c);
}

// Loads the geometry into c, evaluates it without moving it, and records the energy on the
// geometry. It leaves c active, which lets a caller pass many geometries through one
// sub-conformation.
double ep_computeSubConfSinglePointEnergy(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c, db_Geom* geom)
{
    EP_ASSERT(frag && s && c && geom);
    // A geometry with a non-finite point has no energy to report: it gets 0.0.
    if (!ep_tDBGeomFinite(geom)) {
        ep_rSubFragGeomEnergy(s, geom, 0.0);
        return 0.0;
    }
    // When c is already alone its full pair list is reused, so a loop over geometries pays for
    // activation and filling once.
    if (!isOnlyActive(frag, c)) makeOnlyActive(frag, s, c);
    ep_loadDBGeomSubConf(geom, frag, s, c);
    frag->mode = cartesianMode;
    ep_computeSubConfEnergy(frag, c);
    const double E = c->energySum * 1000.0;
    ep_rSubFragGeomEnergy(s, geom, E);
    return E;
}

// Uses the sub-conformation already bound to the geometry if there is one; otherwise a temporary
// one is made, and deactivated before it is destroyed. Either way, other sub-conformations may end
// up inactive.
double ep_computeDBGeomMolSinglePointEnergy(ep_Frag* frag, db_Geom* geom)
{
    ep_SubFrag* s = nullptr;
    ep_SubConf* c = nullptr;
    ep_findGeomSubConf(frag, geom, s, c);
    EP_ASSERT(s);
    if (c) return ep_computeSubConfSinglePointEnergy(frag, s, c, geom);
    ep_SubConf* temp = ep_caSubFragSubConf(s);
    const double E = ep_computeSubConfSinglePointEnergy(frag, s, temp, geom);
    ep_deactivateFragSubConfs(frag);
    ep_dkSubFragSubConf(s, temp);
    return E;
}

namespace {

bool usable(db_Conf* conf) { return conf->mark2D() == 0 && conf->markSkip() == 0; }

}  // namespace

void ep_computeDBFragMolSinglePointEnergy(db_Frag* dbFrag)
{
    EP_ASSERT(dbFrag);
    db_Geom* first = nullptr;
    // The first usable geometry serves to find the molecule below; without one, no force field is
    // built.
    for (db_Geom* g = dbFrag->firstGeom(); g; g = dbFrag->nextGeom(g))
        if (usable(g)) {
            first = g;
            break;
        }
    if (!first) return;
    ep_FragGuard guard(ep_cFragForSinglePointEnergy(dbFrag));
    ep_Frag* frag = guard.get();
    if (!frag) {
        // No force field could be made, so each usable geometry is given energy 0 instead of
        // keeping an old value.
        for (db_Geom* g = first; g; g = dbFrag->nextGeom(g))
            if (usable(g)) du_rGeomAbsEnergy(g, 0.0);
        return;
    }
    ep_SubFrag* s = nullptr;
    ep_SubConf* bound = nullptr;
    ep_findGeomSubConf(frag, first, s, bound);
    EP_ASSERT(s && !bound);
    ep_SubConf* c = ep_caSubFragSubConf(s);
    for (db_Geom* g = first; g; g = dbFrag->nextGeom(g)) {
        if (usable(g)) ep_computeSubConfSinglePointEnergy(frag, s, c, g);
    }
    ep_deactivateFragSubConfs(frag);
    ep_dkSubFragSubConf(s, c);
}

// Writes the result back and disposes of c. Coordinates are saved and stored while c is still
// active, and destruction comes last, so the caller must not use c afterwards. E is expected in
// J/mol.
void ep_finishDBGeomSubConf(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c, db_Geom* geom, double E)
{
    ep_saveFragSubConfCrd(frag, s, c);
    ep_storeSubConfDBGeom(frag, s, c, geom);
    ep_rSubFragGeomEnergy(s, geom, E);
    ep_deactivateFragSubConfs(frag);
    ep_dkSubFragSubConf(s, c);
}

// Returns 0 for a geometry with a non-finite point, leaving cycles, E and the geometry as they
// were; otherwise returns 1, even when the callback stopped the run early.
short ep_minimizeDBGeomCartesianSpace(ep_Frag* frag, db_Geom* geom, int& cycles, double& E)
{
    ep_SubFrag* s = subFragOfGeom(frag, geom);
    if (!ep_tDBGeomFinite(geom)) return 0;
    ep_SubConf* c = ep_caSubFragSubConf(s);
    makeOnlyActive(frag, s, c);
    ep_loadDBGeomSubConf(geom, frag, s, c);
    double e = 0.0;
    ep_minimizeSubConfCartesianSpace(frag, c, ep_cartEnergyAndGradientCallBack, ep_minimMovieProgressCallBack, 0.01,
                                     1.0, cycles, e);
    E = e * 1000.0;
    ep_finishDBGeomSubConf(frag, s, c, geom, E);
    return 1;
}

// Minimises in torsion space first, when that is useful, and then in cartesian space, reporting
// the energies before and after in J/mol. A null callBack is allowed. A return of 0 comes before
// anything is attached or created, so it needs no cleanup.
short ep_minimizeDBGeomMovie(ep_Frag* frag, ep_CallBack* callBack, db_Geom* geom, int maxCycles, double& E0,
                             double& E1)
{
    ep_SubFrag* s = subFragOfGeom(frag, geom);
    if (!ep_tDBGeomFinite(geom)) return 0;
    if (callBack) ep_aFragCallBack(frag, callBack, nullptr);
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_aSubConfDBGeom(c, geom);
    activateAlone(frag, s, c);
    const bool torsionSpace = ep_tFragTorsionSpaceUseful(frag) != 0;
    int cartCycles = maxCycles;
    int torCycles = 0;
    double gradTol = 1.0;
    if (torsionSpace) {
        // A budget of 300 splits into 200 cartesian and 100 torsion cycles; the cartesian stage
        // then also gets the looser gradient tolerance of 5.
        cartCycles = (2 * maxCycles) / 3;
        torCycles = maxCycles - cartCycles;
        gradTol = 5.0;
    }
    ep_loadDBGeomSubConf(geom, frag, s, c);
    E0 = settledEnergy(frag, c) * 1000.0;
    // E0 needed every pair; the minimisation starts from a list cut by distance, which is why this
    // follows the loading of coordinates.
    ep_updateSubConfLiveVDWPairs(ep_gFragSubConfCrd(frag, c), s, c, s->vdwCutOff);
    if (torsionSpace) {
        int status = 0;
        double eTor = 0.0;
        ep_minimizeFragTorsionSpaceCG(frag, c, ep_torEnergyAndGradientCallBack, ep_minimMovieProgressCallBack, 0.01,
                                      1.0, torCycles, status, eTor);
    }
    double e = 0.0;
    ep_minimizeSubConfCartesianSpace(frag, c, ep_cartEnergyAndGradientCallBack, ep_minimMovieProgressCallBack, 0.01,
                                     gradTol, cartCycles, e);
    // Evaluated the same way as E0, with all pairs live, so the two can be compared.
    E1 = settledEnergy(frag, c) * 1000.0;
    ep_dSubConfDBGeom(c, geom);
    ep_finishDBGeomSubConf(frag, s, c, geom, E1);
    if (callBack) ep_dFragCallBack(frag, callBack);
    return 1;
}

short ep_minimizeDBGeomMovie(ep_Frag* frag, ep_CallBack* callBack, db_Geom* geom, double& E0, double& E1)
{
    EP_ASSERT(geom && geom->frag());
    const int atoms = geom->frag()->nodesSize();
    // Six cycles per atom but at least 300: 40 atoms get 300, 60 atoms get 360.
    const int maxCycles = 6 * atoms > 300 ? 6 * atoms : 300;
    return ep_minimizeDBGeomMovie(frag, callBack, geom, maxCycles, E0, E1);
}

short ep_minimizeDBGeom(ep_Frag* frag, db_Geom* geom, int maxCycles, double& E)
{
    double e0 = 0.0;
    return ep_minimizeDBGeomMovie(frag, nullptr, geom, maxCycles, e0, E);
}

