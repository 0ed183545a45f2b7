// Structure checks: distance violations, chiral handedness, cis/trans forms and the
// extra-dimension coordinates of a distance-geometry problem.
#include <algorithm>
#include <cmath>

#include "epAEFlip.h"
#include "geCheck.h"
#include "geembed.h"
#include "getopol.h"
#include "dmDistorted.h"
#include "dmVector.h"
#include "zym/kernel/kuMath.h"

namespace {

// In the units of Coord, which are geometry lengths divided by 100: 0.4 here is 40 in a geometry.
const double fixedTolerance = 0.4;
const double chiralSignFactor = 0.6;
const double halfPi = 1.5707963267948966;
const double pi = 3.141592653589793;

// Answers how far a distance lies outside its bounds, as a length, or 0 inside them. The
// comparison uses squares, and roots are taken only for a violation: with bounds 1.5 to 2.0 and a
// distance of 2.3, s is 5.29 against 4.0 and the answer is 0.3. Coordinates are stored one
// dimension after another, so n is the step from x to y of the same node.
double violation(const ge_DGDist* t, const double* x, int n, ge_DistSqFunc sq)
{
    const double s = sq(x + t->node1, x + t->node2, n, 0.01);
    if (s < t->lower2) return std::sqrt(t->lower2) - std::sqrt(s);
    if (s > t->upper2) return std::sqrt(s) - std::sqrt(t->upper2);
    return 0.0;
}

// Calls f on the live distances and, with allDistances, the dead ones; stops when f
// answers false. Answers whether every call answered true.
template <class F>
bool everyDistance(ge_Disgeom* dg, short allDistances, F f)
{
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(dg); t; t = ge_nDisgeomLiveDGDist(dg, t))
        if (!f(t)) return false;
    if (allDistances)
        for (ge_DGDist* t = ge_fDisgeomDeadDGDist(dg); t; t = ge_nDisgeomDeadDGDist(dg, t))
            if (!f(t)) return false;
    return true;
}

}  // namespace

// In 2D one limit, maxDistError, holds for the terms of every type, unlike the 3D check.
short ge_t2DDistancesOK(ge_Disgeom* dg, short allDistances)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGError && dg->DGParam->targetDim == 2);
    const int n = ge_sDisgeomDGNode(dg);
    const ge_DistSqFunc sq = ge_selectDistSqFuncXXX(2);
    const double limit = dg->DGError->maxDistError;
    const double* x = dg->Coord.elements;
    return everyDistance(dg, allDistances, [&](const ge_DGDist* t) { return violation(t, x, n, sq) <= limit; });
}

short ge_t3DDistancesOK(ge_Disgeom* dg, short allDistances)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGError && dg->DGParam->targetDim == 3);
    const int n = ge_sDisgeomDGNode(dg);
    const ge_DistSqFunc sq = ge_selectDistSqFuncXXX(3);
    const double maxErr = dg->DGError->maxDistError;
    // Types 0 and 1 never get more than 0.4, however generous the caller is: with maxDistError
    // 0.25 their limit is 0.25, with 0.9 it stays 0.4, while type 2 may use the full 0.9.
    const double t01 = std::min(fixedTolerance, maxErr);
    const double* x = dg->Coord.elements;
    return everyDistance(dg, allDistances, [&](const ge_DGDist* t) {
        const double v = violation(t, x, n, sq);
        if (!(v > 0.0)) return true;
        if (t->type == 0 || t->type == 1) return v <= t01;
        if (t->type == 2) return v <= maxErr;
        return true;
    });
}

short ge_tDistancesOK(ge_Disgeom* dg, short allDistances)
{
    GE_ASSERT(dg && dg->DGParam);
    switch (dg->DGParam->targetDim) {
    case 2: return ge_t2DDistancesOK(dg, allDistances);
    case 3: return ge_t3DDistancesOK(dg, allDistances);
    default: ku_noMsgFail(__FILE__, __LINE__, "ge_tDistancesOK: the target dimension is neither 2 nor 3");
    }
}

// Tests the handedness with some slack: the volume must have the required sign and reach 60% of
// the bound nearer to zero. With bounds 2.0 to 3.0 it needs at least 1.2, with -3.0 to -2.0 at
// most -1.2. Bounds that touch or span zero ask for no sign, so they pass.
short ge_tChiralVolSignOK(ge_Disgeom* dg, ge_DGVol* vol)
{
    GE_ASSERT(dg && vol);
    const double V = ge_computeChiralVolume(dg->Coord.elements, ge_sDisgeomDGNode(dg), vol->node1, vol->node2,
                                            vol->node3, vol->node4);
    if (vol->upper < 0.0) return V <= chiralSignFactor * vol->upper ? 1 : 0;
    if (vol->lower > 0.0) return V >= chiralSignFactor * vol->lower ? 1 : 0;
    return 1;
}

short ge_tVolDistorted(ge_Disgeom* dg, ge_DGVol* vol, db_Geom* geom, short report)
{
    GE_ASSERT(dg && vol && geom);
    db_Node* node = ge_iDisgeomDGNode(dg, vol->centre)->DBNode;
    db_Atom* atom = node ? db_vNodeAtom(node) : nullptr;
    GE_ASSERT(atom);
    if (!dm_tAtomGeomDistorted(atom, geom)) return 0;
    // With report set, the message names the atom by element and by its index counted from 1.
    if (report)
        ge_msgChannel().ku_sendMsg("geDistortedChiralCenter", true)
            << db_gElemSymbol(atom->elem()) << atom->index() + 1;
    return 1;
}

// With a geometry given, one distorted centre fails the whole check. Without one, as
// ge_embedDBGeom calls it, only signs are tested. Centres that are flip candidates are exempt from
// the sign test but not from the distortion test.
short ge_tChiralVolsOK(ge_Disgeom* dg, db_Geom* geom)
{
    GE_ASSERT(dg);
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v)) {
        if (geom && ge_tVolDistorted(dg, v, geom, 1)) return 0;
        if (!ep_tDBNodeAEFlipCandidate(ge_iDisgeomDGNode(dg, v->centre)->DBNode) &&
            !ge_tChiralVolSignOK(dg, v))
            return 0;
    }
    return 1;
}

// Signed dihedral a-b-c-d in radians from the first three coordinates, as the angle between the
// normals of the two planes sharing b-c. With b at the origin, c at (1,0,0) and a at (0,1,0), d at
// (1,1,0) gives parallel normals and size 0, the cis form; d at (1,-1,0) gives opposite normals
// and size pi, the trans form.
double ge_computeDihedral(ge_Disgeom* dg, int a, int b, int c, int d)
{
    GE_ASSERT(dg);
    const int n = ge_sDisgeomDGNode(dg);
    GE_ASSERT(a >= 0 && a < n && b >= 0 && b < n && c >= 0 && c < n && d >= 0 && d < n);
    const double* x = dg->Coord.elements;
    double u[3], v[3], w[3], N[3], M[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = x[k * n + a] - x[k * n + b];
        v[k] = x[k * n + c] - x[k * n + b];
        w[k] = x[k * n + d] - x[k * n + c];
    }
    dm_crossVector(u, v, N);
    dm_crossVector(w, v, M);
    const double lenN = std::sqrt(dm_squaredLength(N)), lenM = std::sqrt(dm_squaredLength(M));
    // When three neighbouring points lie on a line, a normal has no direction to measure. The size
    // is then taken as pi, which ge_tCisTransOK reads as the trans form.
    const double phi = lenN > 2e-10 && lenM > 2e-10 ? ku_vecAngle4(N, lenN, M, lenM) : pi;
    return dm_dotVector(u, M) <= 0.0 ? -phi : phi;
}

short ge_tCisTransOK(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    for (ge_DGCisTrans* ct = ge_fDisgeomDGCisTrans(dg); ct; ct = ge_nDisgeomDGCisTrans(dg, ct)) {
        const double phi = ge_computeDihedral(dg, ct->a, ct->b, ct->c, ct->d);
        // Only the size counts here, so the sign of the dihedral does not matter: 0.3 and -0.3 are
        // both kind 1, and 3.0 is kind 2.
        const int kind = std::fabs(phi) < halfPi ? 1 : 2;
        if (kind != ct->kind) return 0;
    }
    return 1;
}

short ge_tPeptideFormsOK(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    for (ge_PeptideConstraint* pc = ge_fDisgeomPeptideConstraint(dg); pc; pc = ge_nPeptideConstraint(pc)) {
        // A constraint with no drawn form or without both bond ends is passed over; its negative
        // indices would also trip the assertion in ge_computeDihedral.
        if (pc->drawnCis < 0 || pc->end1 < 0 || pc->end2 < 0) continue;
        // Each pair across the bond votes with the cosine of its dihedral, turned so
        // that its drawn side (anti for the far end of its range, syn for the near
        // one) counts positive: the bond keeps its form while the sum stays positive.
        double votes = 0.0;
        for (ge_PeptideDistConstraint* pd = ge_fPeptideConstraintPeptideDistConstraint(pc); pd;
             pd = ge_nPeptideDistConstraint(pd)) {
            const double c = std::cos(ge_computeDihedral(dg, pd->node1, pc->end1, pc->end2, pd->node2));
            votes += ge_gPeptideDistConstraintCis(pd) == pc->drawnCis ? -c : c;
        }
        if (!(votes > 0.0)) return 0;
    }
    return 1;
}

// Measures the live terms only, in the current target dimension; ge_sortNewGeoms uses the result
// as its score.
double ge_computeMaxDistError(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    const int n = ge_sDisgeomDGNode(dg);
    const ge_DistSqFunc sq = ge_selectDistSqFuncXXX(dg->DGParam->targetDim);
    double worst = 0.0;
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(dg); t; t = ge_nDisgeomLiveDGDist(dg, t))
        worst = std::max(worst, violation(t, dg->Coord.elements, n, sq));
    return worst;
}

double ge_computeMaxDimError(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    const int n = ge_sDisgeomDGNode(dg);
    // Once the optimisation has dropped to the target dimension the coordinates beyond
    // it stay as the stages left them: those are what is measured.
    const int dims = std::max(dg->DGParam->curDim, dg->DGParam->embedDim);
    const int end = std::min(dims * n, dg->Coord.dim);
    double worst = 0.0;
    // The extra coordinates follow those of the target dimensions. For 10 nodes embedded in 3
    // dimensions with a 2D target, this runs over indices 20 to 29.
    for (int k = dg->DGParam->targetDim * n; k < end; ++k)
        worst = std::max(worst, std::fabs(dg->Coord.at(k)));
    return worst;
}

void ge_t2DStructureOK(ge_Disgeom* dg, short& ok2D)
{
    GE_ASSERT(dg && dg->DGError);
    ok2D = ge_computeMaxDimError(dg) <= dg->DGError->maxDimError ? 1 : 0;
}

// All three checks run even after one has failed, so the caller gets a true value in each flag.
void ge_t3DStructureOK(ge_Disgeom* dg, short& chiralOK, short& cisTransOK, short& distOK, db_Geom* geom,
                       short allDistances)
{
    distOK = ge_tDistancesOK(dg, allDistances);
    chiralOK = ge_tChiralVolsOK(dg, geom);
    cisTransOK = ge_tCisTransOK(dg);
}

short ge_tNDStructureOK(ge_Disgeom* dg, short& chiralOK, short& cisTransOK, short& distOK, short& ok2D,
                        db_Geom* geom, short allDistances)
{
    GE_ASSERT(dg && dg->DGParam);
    const int targetDim = dg->DGParam->targetDim;
    // A flat target gets the dimension check, and its chirality and cis/trans flags are set to 1
    // untested. Other targets get the 3D checks, with ok2D set to 1.
    if (targetDim < 1 || targetDim > 2) {
        ge_t3DStructureOK(dg, chiralOK, cisTransOK, distOK, geom, allDistances);
        ok2D = 1;
    } else {
        // A 2D layout must also keep its distances: the extra dimension alone says
        // nothing about a bad try.
        ge_t2DStructureOK(dg, ok2D);
        distOK = targetDim == 2 ? ge_tDistancesOK(dg, allDistances) : 1;
        chiralOK = cisTransOK = 1;
    }
    return chiralOK && cisTransOK && distOK && ok2D ? 1 : 0;
}

short ge_tNDStructureOK(ge_Disgeom* dg, db_Geom* geom, short allDistances)
{
    short chiralOK = 0, cisTransOK = 0, distOK = 0, ok2D = 0;
    return ge_tNDStructureOK(dg, chiralOK, cisTransOK, distOK, ok2D, geom, allDistances);
}
