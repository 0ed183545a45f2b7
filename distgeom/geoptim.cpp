// Staged optimisation of a trial embedding and the repair of cis/trans bonds and
// chiral centres between the stages.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dmElemProps.h"
#include "dmVector.h"
#include "geCheck.h"
#include "geOptimize.h"
#include "gePole.h"
#include "geembed.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMinim.h"

namespace {

const double pi = 3.141592653589793;

void activatePole(ge_Disgeom* dg) { ge_activatePole(dg, ge_fDisgeomPole(dg), 0.0); }

// The start energy of a stage, without the pole term; only a problem with a pole
// needs it (the activation that follows reads the live coordinates).
void startStageEnergy(ge_Disgeom* dg, int nCoord, double* coords, double* grad, double& E, ge_DistErrorTerm term)
{
    ge_Pole* pole = ge_fDisgeomPole(dg);
    if (!pole) return;
    const bool active = pole->active;
    pole->active = false;
    ge_computeDisgeomEnergy(dg, nCoord, 0, coords, E, grad, term);
    pole->active = active;
}

void point(const ge_Disgeom* dg, int node, double p[3])
{
    const int n = dg->DGNode.count;
    for (int d = 0; d < 3; ++d) p[d] = dg->Coord.elements[d * n + node];
}

// Right-handed rotation by angle about the unit axis, row-major.
void rotation(const double axis[3], double angle, double R[9])
{
    const double c = std::cos(angle), s = std::sin(angle), t = 1.0 - c;
    const double x = axis[0], y = axis[1], z = axis[2];
    const double r[9] = {t * x * x + c,     t * x * y - s * z, t * x * z + s * y, t * x * y + s * z, t * y * y + c,
                         t * y * z - s * x, t * x * z - s * y, t * y * z + s * x, t * z * z + c};
    std::copy(r, r + 9, R);
}

db_Atom* nodeAtom(ge_Disgeom* dg, int node)
{
    db_Node* dbNode = ge_iDisgeomDGNode(dg, node)->DBNode;
    return dbNode ? db_vNodeAtom(dbNode) : nullptr;
}

// One minimisation run: the evaluations and the periodic checks work on the copies of
// the terms, which go back to the problem's lists before anything reads them.
struct Run {
    ge_Disgeom* dg;
    bool ratio;
    ge_LiveTerms& live;
};

void runEnergy(void* data, int nCoord, int, double* x, double& E, double* grad)
{
    Run* run = static_cast<Run*>(data);
    ge_computeDisgeomEnergy(run->dg, nCoord, x, E, grad, run->live, run->ratio);
}

// The periodic check of a stage: the live terms move on the copies of a run when
// there is one, else on the lists.
int stageProgress(ge_Disgeom* dg, int iteration, ge_LiveTerms* live)
{
    ge_DGParam* p = dg->DGParam;
    const int period = p->curPeriod;
    if (period <= 0 || iteration % period != 0) return 200;
    if (iteration < 1) return 100;
    p->curPeriod = std::min(2 * period, 64);
    dg->DGWeight->dimWeight *= dg->DGWeight->dimWeightGrowth;
    if (live)
        live->update(dg);
    else
        ge_updateLiveDGDists(dg);
    if (!ge_tLastDGStage(dg)) return 100;
    if (live) live->store(dg);
    return ge_tNDStructureOK(dg, nullptr) ? 300 : 100;
}

int runProgress(void* data, int iteration, int, int, double, double, double*)
{
    Run* run = static_cast<Run*>(data);
    return stageProgress(run->dg, iteration, &run->live);
}

void minimise(ge_Disgeom* dg, ge_LiveTerms& live, bool ratio, double tol, double gradTol, int& cycles, int nCoord)
{
    double E = 0.0, gradOut = 0.0;
    int status = 0, nEval = 0;
    Run run{dg, ratio, live};
    ku_conjugateGradient(&run, runEnergy, runProgress, 1, 10, tol, gradTol, 5.0, 0, cycles, nCoord,
                         dg->Coord.elements, dg->Grad.elements, E, gradOut, status, nEval);
    run.live.store(dg);
}

}  // namespace

short ge_tLastDGStage(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    return dg->DGParam->curStage == dg->DGParam->nStages - 1 ? 1 : 0;
}

void ge_startStageEnergyRatio(ge_Disgeom* dg, int nCoord, double* coords, double* grad, double& E)
{
    startStageEnergy(dg, nCoord, coords, grad, E, ge_computeDistErrorRatio);
}

void ge_startStageEnergyDiff(ge_Disgeom* dg, int nCoord, double* coords, double* grad, double& E)
{
    startStageEnergy(dg, nCoord, coords, grad, E, ge_computeDistErrorDiff);
}

int ge_stageProgressCallback(void* data, int iteration, int, int, double, double, double*)
{
    return stageProgress(static_cast<ge_Disgeom*>(data), iteration, nullptr);
}

void ge_runDGStage(ge_Disgeom* dg, int s, ge_LiveTerms& live, bool fresh)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight);
    ge_DGParam* p = dg->DGParam;
    p->curPeriod = p->period;
    p->curStage = s;
    dg->DGWeight->dimWeight = dg->DGWeight->dimWeightStart;
    // Every term live and weighted for the stage; the copies stay in step with the lists
    // from one run to the next.
    if (fresh)
        live.loadStage(dg);
    else
        live.restage(dg);
    const int nCoord = p->curDim * ge_sDisgeomDGNode(dg);
    GE_ASSERT(nCoord <= dg->Coord.dim && nCoord <= dg->Grad.dim);
    const double deltaF = p->DeltaF.at(s);
    double E = 0.0;
    // The start energy of a problem with a pole is measured on the lists, which it
    // leaves with new squared distances: the copies are taken again after it.
    auto start = [&](bool ratio) {
        if (!ge_fDisgeomPole(dg)) return;
        live.store(dg);
        (ratio ? ge_startStageEnergyRatio : ge_startStageEnergyDiff)(dg, nCoord, dg->Coord.elements,
                                                                     dg->Grad.elements, E);
        live.load(dg);
    };
    if (p->targetDim > 2 && ge_tLastDGStage(dg)) {
        start(true);
        activatePole(dg);
        int budget = std::max(p->Cycles.at(s) / 2, 1);
        minimise(dg, live, true, deltaF, 1.0, budget, nCoord);
        int rest = p->Cycles.at(s) - budget;
        if (rest > 0) {
            start(false);
            activatePole(dg);
            minimise(dg, live, false, deltaF, deltaF, rest, nCoord);
        }
    } else {
        start(true);
        activatePole(dg);
        int cycles = p->Cycles.at(s);
        minimise(dg, live, true, deltaF, deltaF, cycles, nCoord);
        // The last stage of a 2D layout squeezes the extra coordinate by a dimension
        // weight that grows only at the periodic checks; a run that settles before the
        // weight is strong enough goes on, with a stronger weight, for what is left of
        // its budget, until the extra coordinate is within its tolerance.
        int left = p->Cycles.at(s) - cycles;
        while (p->targetDim == 2 && ge_tLastDGStage(dg) && left > 0 &&
               ge_computeMaxDimError(dg) > dg->DGError->maxDimError) {
            dg->DGWeight->dimWeight *= dg->DGWeight->dimWeightGrowth;
            int more = left;
            minimise(dg, live, true, deltaF, deltaF, more, nCoord);
            left -= std::max(more, 1);
        }
    }
}

void ge_transformBranch(ge_Disgeom* dg, int node, int pivot, const double o[3], const double R[9],
                        ku_VecT<int>& marks, int counter)
{
    if (node == pivot) ku_err::ku_assertFail("ge: cycle found in transform!");
    marks.at(node) = counter;
    const int n = ge_sDisgeomDGNode(dg);
    double* x = dg->Coord.elements;
    double q[3];
    point(dg, node, q);
    for (int d = 0; d < 3; ++d) q[d] -= o[d];
    for (int d = 0; d < 3; ++d) x[d * n + node] = o[d] + R[3 * d] * q[0] + R[3 * d + 1] * q[1] + R[3 * d + 2] * q[2];
    db_Node* dbNode = ge_iDisgeomDGNode(dg, node)->DBNode;
    if (!dbNode) return;
    const db_EdgeList& edges = dbNode->edges();
    for (int k = 0; k < edges.size(); ++k) {
        db_Node* other = edges[k]->otherEdgeOwner(dbNode);
        ge_DGNode* next = other ? ge_f2DisgeomDBNodeDGNode(dg, other) : nullptr;
        if (next && marks.get(next->index) < counter) ge_transformBranch(dg, next->index, pivot, o, R, marks, counter);
    }
}

short ge_rotateBranch(ge_Disgeom* dg, int moved, int pivot, const double o[3], const double R[9],
                      ku_VecT<int>& marks, int& counter)
{
    ++counter;
    db_Atom* m = nodeAtom(dg, moved);
    db_Atom* p = nodeAtom(dg, pivot);
    if (!m || !p) return 0;
    db_Bond* bond = du_f2Atom1Atom2Bond(m, p);
    if (!bond || db_tBondInRing(bond)) return 0;
    marks.at(pivot) = counter;
    ge_transformBranch(dg, moved, pivot, o, R, marks, counter);
    return 1;
}

short ge_rotateCisTrans(ge_Disgeom* dg, ge_DGCisTrans* ct, double phi, ku_VecT<int>& marks, int& counter)
{
    const double delta = (ct->kind == 1 ? 0.0 : pi) - phi;
    double b[3], c[3], axis[3], R[9];
    point(dg, ct->b, b);
    point(dg, ct->c, c);
    dm_vectorDifference(c, b, axis);
    dm_normalizeVector(axis);
    rotation(axis, delta, R);
    return ge_rotateBranch(dg, ct->d, ct->c, c, R, marks, counter);
}

short ge_repairCisTrans(ge_Disgeom* dg, ku_VecT<int>& marks, int& counter)
{
    short changed = 0;
    for (ge_DGCisTrans* ct = ge_fDisgeomDGCisTrans(dg); ct; ct = ge_nDisgeomDGCisTrans(dg, ct)) {
        const double phi = ge_computeDihedral(dg, ct->a, ct->b, ct->c, ct->d);
        const int kind = std::fabs(phi) < pi / 2 ? 1 : 2;
        if (kind != ct->kind && ge_rotateCisTrans(dg, ct, phi, marks, counter)) changed = 1;
    }
    return changed;
}

short ge_swapChiralSubstituents(ge_Disgeom* dg, ge_DGVol* vol, ku_VecT<int>& marks, int& counter)
{
    db_Atom* centre = nodeAtom(dg, vol->centre);
    if (!centre) return 0;
    const int nodes[4] = {vol->node1, vol->node2, vol->node3, vol->node4};
    int pick[2] = {-1, -1}, found = 0;
    for (int k = 0; k < 4 && found < 2; ++k) {
        if (nodes[k] == vol->centre) continue;
        db_Atom* a = nodeAtom(dg, nodes[k]);
        db_Bond* bond = a ? du_f2Atom1Atom2Bond(a, centre) : nullptr;
        if (bond && !db_tBondInRing(bond)) pick[found++] = nodes[k];
    }
    if (found < 2) return 0;
    double p0[3], u[3], v[3], axis[3], R[9];
    point(dg, vol->centre, p0);
    point(dg, pick[0], u);
    point(dg, pick[1], v);
    for (int d = 0; d < 3; ++d) {
        u[d] -= p0[d];
        v[d] -= p0[d];
    }
    const double lu = std::sqrt(dm_squaredLength(u)), lv = std::sqrt(dm_squaredLength(v));
    dm_crossVector(u, v, axis);
    // Substituents on one line with the centre (or on it) give no angle: left alone.
    if (lu < 2e-10 || lv < 2e-10 || !dm_tNormalizeVector(axis, 1e-20)) return 0;
    const double theta = ku_vecAngle4(u, lu, v, lv);
    rotation(axis, theta, R);
    short changed = ge_rotateBranch(dg, pick[0], vol->centre, p0, R, marks, counter);
    rotation(axis, -theta, R);
    if (ge_rotateBranch(dg, pick[1], vol->centre, p0, R, marks, counter)) changed = 1;
    return changed;
}

short ge_repairChiralVolumes(ge_Disgeom* dg, ku_VecT<int>& marks, int& counter)
{
    short changed = 0;
    for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v))
        if (!ge_tChiralVolSignOK(dg, v) && ge_swapChiralSubstituents(dg, v, marks, counter)) changed = 1;
    return changed;
}

short ge_repairTrialStructure(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    const int n = ge_sDisgeomDGNode(dg);
    ku_VecT<int> marks(n);
    for (int i = 0; i < n; ++i) marks.set(i, 0);
    int counter = 0;
    const short cisTrans = ge_repairCisTrans(dg, marks, counter);
    const short chiral = ge_repairChiralVolumes(dg, marks, counter);
    return cisTrans || chiral ? 1 : 0;
}

void ge_optimizeTrialStructure(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    ge_DGParam* p = dg->DGParam;
    p->curDim = p->embedDim;
    // One copy of the terms serves every stage; between stages only coordinates move.
    ge_LiveTerms live;
    for (int s = 0; s < p->nStages; ++s) {
        if (s == p->nStages - 1 && p->targetDim == 3) {
            p->curDim = p->targetDim;
            ge_repairTrialStructure(dg);
        }
        ge_runDGStage(dg, s, live, s == 0);
    }
    if (p->targetDim != 3) {
        // No earlier stage of a 2D layout penalises the extra coordinate, so the last
        // stage keeps it and its dimension term squeezes it towards the plane; only then
        // is it dropped. The checks still measure what the stage left there.
        p->curDim = p->targetDim;
        ge_fixStraightAngles2D(dg);
        return;
    }
    if (ge_repairTrialStructure(dg)) ge_runDGStage(dg, p->nStages - 1, live, p->nStages < 1);
}

namespace {

// Nodes of the atoms bonded to node i, in bond order; false when a bond of the atom is
// not a formal single bond.
bool singleBondedNodes(ge_Disgeom* dg, int i, int exclude, std::vector<int>& out)
{
    out.clear();
    db_Atom* atom = nodeAtom(dg, i);
    if (!atom) return false;
    const db_EdgeList& edges = atom->edges();
    for (int k = 0; k < edges.size(); ++k) {
        db_Bond* bond = db_vEdgeBond(edges[k]);
        if (!bond) continue;
        if (!dm_tFormalSingleBond(bond)) return false;
        db_Node* other = edges[k]->otherEdgeOwner(atom);
        ge_DGNode* node = other ? ge_f2DisgeomDBNodeDGNode(dg, other) : nullptr;
        if (node && node->index != exclude) out.push_back(node->index);
    }
    return true;
}

// The largest |cos| at neighbour a between a->P and a->Y over a's other bonded nodes Y.
double neighbourScore(ge_Disgeom* dg, int a, int centre, const double P[2])
{
    const int n = ge_sDisgeomDGNode(dg);
    const double* x = dg->Coord.elements;
    double worst = -1.0;
    db_Atom* atom = nodeAtom(dg, a);
    if (!atom) return worst;
    const db_EdgeList& edges = atom->edges();
    const double ux = P[0] - x[a], uy = P[1] - x[n + a];
    const double lu = std::sqrt(ux * ux + uy * uy);
    for (int k = 0; k < edges.size(); ++k) {
        if (!db_vEdgeBond(edges[k])) continue;
        db_Node* other = edges[k]->otherEdgeOwner(atom);
        ge_DGNode* node = other ? ge_f2DisgeomDBNodeDGNode(dg, other) : nullptr;
        if (!node || node->index == centre) continue;
        const double vx = x[node->index] - x[a], vy = x[n + node->index] - x[n + a];
        const double lv = std::sqrt(vx * vx + vy * vy);
        if (lu > 0.0 && lv > 0.0) worst = std::max(worst, std::fabs((ux * vx + uy * vy) / (lu * lv)));
    }
    return worst;
}

}  // namespace

void ge_fixStraightAngles2D(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    const int n = ge_sDisgeomDGNode(dg);
    double* x = dg->Coord.elements;
    std::vector<int> nbrs;
    for (int i = 0; i < n; ++i) {
        if (!singleBondedNodes(dg, i, i, nbrs) || nbrs.size() != 2) continue;
        const int A = nbrs[0], B = nbrs[1];
        const double P[2] = {x[i], x[n + i]};
        const double u[2] = {x[A] - P[0], x[n + A] - P[1]}, v[2] = {x[B] - P[0], x[n + B] - P[1]};
        const double lu = std::sqrt(u[0] * u[0] + u[1] * u[1]), lv = std::sqrt(v[0] * v[0] + v[1] * v[1]);
        if (lu <= 0.0 || lv <= 0.0 || (u[0] * v[0] + u[1] * v[1]) / (lu * lv) >= -0.9) continue;
        const double shift = std::max(0.05 * (lu + lv), 0.1);
        double d[2] = {0.0, shift};
        if (std::fabs(u[1]) > 1e-10) {
            // Perpendicular to u, of length shift.
            const double px = 1.0, py = -u[0] / u[1], l = std::sqrt(px * px + py * py);
            d[0] = shift * px / l;
            d[1] = shift * py / l;
        }
        const double plus[2] = {P[0] + d[0], P[1] + d[1]}, minus[2] = {P[0] - d[0], P[1] - d[1]};
        const double m1 = std::max(neighbourScore(dg, A, i, plus), neighbourScore(dg, B, i, plus));
        const double m2 = std::max(neighbourScore(dg, A, i, minus), neighbourScore(dg, B, i, minus));
        const double* chosen = m2 <= m1 ? minus : plus;
        x[i] = chosen[0];
        x[n + i] = chosen[1];
    }
}
