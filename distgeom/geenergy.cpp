// The error function of the staged optimisation: distance-bound, chiral and planar
// volume and extra-dimension terms with analytic gradients, the per-dimension kernels
// they are built from, and the live/dead bookkeeping of the distance terms.
#include <algorithm>
#include <cmath>

#include "dmVector.h"
#include "geembed.h"
#include "gePole.h"
#include "zym/kernel/koFile.h"

namespace {

// Evaluates the error of a trial structure and its gradient. Coordinates and gradient are stored
// dimension by dimension, so a node's next coordinate lies n values further on. disgeomEnergy
// clears the problem's gradient, lets each term of the current stage add to it and sums the
// energies. The distance term runs either over the linked live records or over the ge_LiveTerms
// copies, which skip the pairs set aside as dead; the copies must be stored back before the lists
// are read again. Both routes share the same kernels and error forms.
template <int D>
double distSq(const double* a, const double* b, int stride, double floor)
{
    double s = 0.0;
    for (int d = 0; d < D; ++d) {
        const double t = a[d * stride] - b[d * stride];
        s += t * t;
    }
    return s >= floor ? s : floor;
}

// Coincident points still get a definite direction to move apart along.
template <int D>
double coincident(double* delta, double floor)
{
    // The replacement vector has the length that the returned value claims: a floor of 0.01 gives
    // (0.1, 0, 0). It also replaces the real difference of points that are merely closer than the
    // floor.
    delta[0] = std::sqrt(floor);
    for (int d = 1; d < D; ++d) delta[d] = 0.0;
    return floor;
}

// delta runs from b to a, the direction gradUpdate expects. With a positive floor the result is
// never 0, which the ratio form needs because it divides by it.
template <int D>
inline double distSqAndDelta(const double* a, const double* b, int stride, double* delta, double floor)
{
    double s = 0.0;
    for (int d = 0; d < D; ++d) {
        delta[d] = a[d * stride] - b[d * stride];
        s += delta[d] * delta[d];
    }
    return s >= floor ? s : coincident<D>(delta, floor);
}

// Both nodes get the same vector with opposite signs, because a pair term depends only on their
// difference. The factor must already contain the 2 from differentiating the squared distance.
template <int D>
inline void gradUpdate(double* ga, double* gb, int stride, double factor, const double* delta)
{
    for (int d = 0; d < D; ++d) {
        ga[d * stride] += factor * delta[d];
        gb[d * stride] -= factor * delta[d];
    }
}

// A squared distance, so pairs closer than 0.1 are treated as 0.1 apart.
const double boundFloor = 0.01;
// Also in squared units: bounds of 4 and 9 make a term dead from 4.75 to 8.25. A pair whose
// squared bounds are less than 1.5 apart, such as one fixed at a single distance, can never go
// dead.
const double deadMargin = 0.75;

// E(dis) in D dimensions over the live records, or over their copies (terms, count);
// `violation` answers the energy of one violated pair and its gradient factor.
template <int D, class Term, class Violation>
double distErrorIn(ge_Disgeom* dg, ge_DGDist* first, Term* terms, size_t count, Violation violation)
{
    const int n = ge_sDisgeomDGNode(dg);
    const double* x = dg->Coord.elements;
    double* g = dg->Grad.elements;
    double delta[D];
    double E = 0.0;
    // Takes a record or a copy, since both use the same member names. The squared distance is
    // noted for satisfied pairs as well, though only violated ones add energy and gradient.
    auto visit = [&](auto* t) {
        const double s = distSqAndDelta<D>(x + t->node1, x + t->node2, n, delta, boundFloor);
        t->distSq = s;
        double factor = 0.0;
        if (violation(t, s, E, factor)) gradUpdate<D>(g + t->node1, g + t->node2, n, factor, delta);
    };
    // Callers fill just one of the two sources, and the loop over the other does nothing.
    for (ge_DGDist* t = first; t; t = t->liveLink) visit(t);
    for (size_t k = 0; k < count; ++k) visit(terms + k);
    return E;
}

// The kernels of the current dimension are chosen once per evaluation, as the whole
// loop over the terms, so that they inline into it.
template <class Term, class Violation>
double distError(ge_Disgeom* dg, ge_DGDist* first, Term* terms, size_t count, Violation violation)
{
    const int dim = ge_gDGParamCurDim(dg->DGParam);
    switch (dim) {
    case 2: return distErrorIn<2>(dg, first, terms, count, violation);
    case 3: return distErrorIn<3>(dg, first, terms, count, violation);
    case 4: return distErrorIn<4>(dg, first, terms, count, violation);
    // Called for its failure on an unsupported dimension; the function it would answer is not
    // used.
    default: ge_selectDistSqAndDeltaFuncXXX(dim); return 0.0;
    }
}

// Penalises the absolute excess of the squared distance. The factor is 4 w e, a 2 from the square
// and a 2 from the squared distance: upper2 = 4, s = 5 and weight 1 give E = 1 and factor 4. Below
// the lower bound the sign turns, so that descent pushes the nodes apart.
struct DiffForm {
    template <class T>
    bool operator()(const T* t, double s, double& E, double& factor) const
    {
        if (s > t->upper2) {
            const double e = s - t->upper2;
            E += t->weight * e * e;
            factor = 4.0 * t->weight * e;
            return true;
        }
        if (s < t->lower2) {
            const double e = t->lower2 - s;
            E += t->weight * e * e;
            factor = -4.0 * t->weight * e;
            return true;
        }
        return false;
    }
};

// Penalises the relative excess, so a pair counts by its proportion and not by its length: upper2
// = 4, s = 5 and weight 1 give e = 0.25, E = 0.0625 and factor 0.25.
struct RatioForm {
    template <class T>
    bool operator()(const T* t, double s, double& E, double& factor) const
    {
        if (s > t->upper2) {
            const double e = s / t->upper2 - 1.0;
            E += t->weight * e * e;
            factor = 4.0 * t->weight * e / t->upper2;
            return true;
        }
        if (s < t->lower2) {
            const double e = t->lower2 / s - 1.0;
            E += t->weight * e * e;
            // The error lower2 / s - 1 has the derivative -lower2 / s^2, hence the division by s
            // twice: lower2 = 4, s = 2 and weight 1 give e = 1 and factor -4.
            factor = -4.0 * t->weight * e * t->lower2 / (s * s);
            return true;
        }
        return false;
    }
};

double volError(ge_Disgeom* dg, ge_DGVol* first, ge_DGVol* (*next)(const ge_Disgeom*, const ge_DGVol*))
{
    // A volume needs three coordinates, so in two dimensions the term is 0 and the stored volumes
    // stay as they were. In four dimensions only the first three coordinates enter.
    if (ge_gDGParamCurDim(dg->DGParam) < 3) return 0.0;
    const int n = ge_sDisgeomDGNode(dg);
    const double w = ge_gDGWeightVol(dg->DGWeight, ge_gDGParamCurStage(dg->DGParam));
    const double* x = dg->Coord.elements;
    double* g = dg->Grad.elements;
    double E = 0.0;
    for (ge_DGVol* v = first; v; v = next(dg, v)) {
        const int idx[4] = {v->node1, v->node2, v->node3, v->node4};
        const double V = ge_computeChiralVolume(x, n, idx[0], idx[1], idx[2], idx[3]);
        // Kept for centres within their limits too, since the skip comes later.
        v->volume = V;
        double factor;
        if (V < v->lower) {
            const double e = v->lower - V;
            E += w * e * e;
            factor = -2.0 * w * e;
        } else if (V > v->upper) {
            const double e = V - v->upper;
            E += w * e * e;
            factor = 2.0 * w * e;
        } else {
            continue;
        }
        double B[3], C[3], Dv[3];
        for (int d = 0; d < 3; ++d) {
            B[d] = x[d * n + idx[1]] - x[d * n + idx[0]];
            C[d] = x[d * n + idx[2]] - x[d * n + idx[0]];
            Dv[d] = x[d * n + idx[3]] - x[d * n + idx[0]];
        }
        double gb[3], gc[3], gd[3];
        // The partial derivatives of the triple product B . (C x Dv) with respect to its three
        // edges; the cyclic order of the factors sets their signs.
        dm_crossVector(C, Dv, gb);
        dm_crossVector(Dv, B, gc);
        dm_crossVector(B, C, gd);
        for (int d = 0; d < 3; ++d) {
            // Moving the first node changes all three edges at once in the opposite sense, so it
            // takes minus the sum and the four contributions cancel.
            g[d * n + idx[0]] -= factor * (gb[d] + gc[d] + gd[d]);
            g[d * n + idx[1]] += factor * gb[d];
            g[d * n + idx[2]] += factor * gc[d];
            g[d * n + idx[3]] += factor * gd[d];
        }
    }
    return E;
}

// The weight of a term in a stage by its width class: bonds, angles, the rest 1.
double stageWeight(const ge_DGDist* t, double w12, double w13) { return t->type == 0 ? w12 : t->type == 1 ? w13 : 1.0; }

// Well inside its bounds, a term is set aside until a periodic check finds it near them.
bool isDead(double s, const ge_LiveTerm& t) { return t.lower2 + deadMargin <= s && s <= t.upper2 - deadMargin; }

}  // namespace

// For callers that pick the kernel at run time, such as the pole term and the live/dead update.
// Dimensions outside 2 .. 4 end in the kernel error.
ge_DistSqFunc ge_selectDistSqFuncXXX(int dim)
{
    switch (dim) {
    case 2: return distSq<2>;
    case 3: return distSq<3>;
    case 4: return distSq<4>;
    default: ku_errFail("ge_selectDistSqFuncXXX: bad dim!");
    }
}

ge_DistSqAndDeltaFunc ge_selectDistSqAndDeltaFuncXXX(int dim)
{
    switch (dim) {
    case 2: return distSqAndDelta<2>;
    case 3: return distSqAndDelta<3>;
    case 4: return distSqAndDelta<4>;
    default: ku_errFail("ge_selectdistSqAndDeltaFuncXXX: bad dim!");
    }
}

ge_GradFunc ge_selectGradFuncXXX(int dim)
{
    switch (dim) {
    case 2: return gradUpdate<2>;
    case 3: return gradUpdate<3>;
    case 4: return gradUpdate<4>;
    default: ku_errFail("ge_selectGradFuncXXX: bad dim!");
    }
}

double ge_computeChiralVolume(const double* coords, int n, int ia, int ib, int ic, int id)
{
    GE_ASSERT(coords && n >= 1);
    double p[4][3];
    const int idx[4] = {ia, ib, ic, id};
    for (int k = 0; k < 4; ++k) {
        GE_ASSERT(idx[k] >= 0 && idx[k] < n);
        // Gathers each point from the per-dimension layout; a fourth coordinate is ignored.
        for (int d = 0; d < 3; ++d) p[k][d] = coords[d * n + idx[k]];
    }
    return ge_computeChiralVolume(p[0], p[1], p[2], p[3]);
}

double ge_computeDistErrorDiff(ge_Disgeom* dg)
{
    // The cast gives the template its term type; with a count of 0 the pointer is never followed.
    return distError(dg, ge_fDisgeomLiveDGDist(dg), static_cast<ge_LiveTerm*>(nullptr), 0, DiffForm());
}

double ge_computeDistErrorRatio(ge_Disgeom* dg)
{
    return distError(dg, ge_fDisgeomLiveDGDist(dg), static_cast<ge_LiveTerm*>(nullptr), 0, RatioForm());
}

// Weights are copied as the records hold them, so they must already be set for the current stage.
void ge_LiveTerms::load(const ge_Disgeom* dg)
{
    terms.clear();
    // Sized once for every term: the lists of a large problem hold most of its n^2 / 2
    // pairs, and growing by doubling would hold up to twice that at the peak of a run.
    terms.reserve(static_cast<size_t>(dg->LiveDGDist.count) + static_cast<size_t>(dg->DeadDGDist.count));
    auto copy = [this](ge_DGDist* t) {
        terms.push_back(ge_LiveTerm{t->node1, t->node2, t->lower2, t->upper2, t->weight, t->distSq, t});
    };
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(dg); t; t = t->liveLink) copy(t);
    // Index of the first dead term: everything before it is evaluated, everything from it on is
    // skipped.
    live = terms.size();
    for (ge_DGDist* t = ge_fDisgeomDeadDGDist(dg); t; t = t->deadLink) copy(t);
    changed = false;
}

void ge_LiveTerms::loadStage(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight);
    const int s = dg->DGParam->curStage;
    const double w12 = dg->DGWeight->Dist12.at(s), w13 = dg->DGWeight->Dist13.at(s);
    terms.clear();
    terms.reserve(static_cast<size_t>(dg->LiveDGDist.count) + static_cast<size_t>(dg->DeadDGDist.count));
    auto copy = [&](ge_DGDist* t) {
        // The weight goes to record and copy alike, so later walks over the records agree with the
        // copies.
        t->weight = stageWeight(t, w12, w13);
        terms.push_back(ge_LiveTerm{t->node1, t->node2, t->lower2, t->upper2, t->weight, t->distSq, t});
    };
    // The order ge_makeAllDGDistsLive leaves: the dead terms, last first, before the live.
    for (ge_DGDist* t = ge_fDisgeomDeadDGDist(dg); t; t = t->deadLink) copy(t);
    // Only the dead terms are in the vector yet. With dead a, b and live c, d this leads to b, a,
    // c, d.
    std::reverse(terms.begin(), terms.end());
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(dg); t; t = t->liveLink) copy(t);
    live = terms.size();
    // The lists still hold these terms as dead, so store has to relink them; otherwise it would
    // hand back only the distances.
    changed = dg->DeadDGDist.count > 0;
}

void ge_LiveTerms::restage(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight);
    GE_ASSERT(terms.size() == static_cast<size_t>(dg->LiveDGDist.count) + static_cast<size_t>(dg->DeadDGDist.count));
    const int s = dg->DGParam->curStage;
    const double w12 = dg->DGWeight->Dist12.at(s), w13 = dg->DGWeight->Dist13.at(s);
    ge_LiveTerm* a = terms.data();
    const size_t total = terms.size();
    // Set only when terms really move; a change still waiting to be stored is not forgotten.
    if (live < total) changed = true;
    std::reverse(a + live, a + total);
    // Reversing the dead part and rotating it to the front works in place: c, d | a, b becomes c,
    // d, b, a and then b, a, c, d.
    std::rotate(a, a + live, a + total);
    live = total;
    for (size_t k = 0; k < total; ++k) {
        // The copy does not carry the width class, so the weight has to be worked out from the
        // record.
        ge_DGDist* r = a[k].record;
        a[k].weight = r->weight = stageWeight(r, w12, w13);
    }
}

// Dead terms take no part in the energy, so this check is their way back into it. It measures the
// problem's own coordinates, which must be current, and leaves the squared distances in the copies
// alone.
void ge_LiveTerms::update(const ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    const int n = ge_sDisgeomDGNode(dg);
    const ge_DistSqFunc sq = ge_selectDistSqFuncXXX(ge_gDGParamCurDim(dg->DGParam));
    const double* x = dg->Coord.elements;
    auto dead = [&](const ge_LiveTerm& t) { return isDead(sq(x + t.node1, x + t.node2, n, boundFloor), t); };
    const size_t total = terms.size();
    ge_LiveTerm* a = terms.data();
    // The lists push each moved term on the head of the other list in the order they
    // are walked, so each list becomes the terms it gained, last first, before the terms
    // it kept, in their order. The live terms that stay close up at the front and the
    // dead ones that stay at the back; the dead are walked from the back, which gathers
    // the terms they lose last first.
    toDead.clear();
    toLive.clear();
    size_t kept = 0;
    for (size_t k = 0; k < live; ++k) {
        if (dead(a[k]))
            toDead.push_back(a[k]);
        else
            a[kept++] = a[k];
    }
    size_t back = total;
    // The test comes before the decrement, so k runs from total - 1 down to live and the unsigned
    // index is not used below 0.
    for (size_t k = total; k-- > live;) {
        if (dead(a[k]))
            a[--back] = a[k];
        else
            toLive.push_back(a[k]);
    }
    // Without a move both compactions put each term back where it was, so the order still matches
    // the lists.
    if (toDead.empty() && toLive.empty()) return;
    changed = true;
    // The kept live terms shift right within the same array, so they are copied from the end; a
    // forward copy could overwrite terms not yet moved.
    std::copy_backward(a, a + kept, a + toLive.size() + kept);
    std::copy(toLive.begin(), toLive.end(), a);
    live = toLive.size() + kept;
    GE_ASSERT(live + toDead.size() == back);
    // Example: live A, B, C, D and dead E, F, G, where B and D die and F wakes, end as F, A, C
    // live and D, B, E, G dead.
    std::copy(toDead.rbegin(), toDead.rend(), a + live);
}

void ge_LiveTerms::store(ge_Disgeom* dg)
{
    if (!changed) {
        // Evaluations write only to the live copies, so the dead records already hold their last
        // values.
        for (size_t k = 0; k < live; ++k) terms[k].record->distSq = terms[k].distSq;
        return;
    }
    // The lists take the orders held: each record linked to the next, the other link
    // clear; a term set aside keeps the squared distance it was last measured at.
    changed = false;
    // The member pointers let one routine build both lists, which use different link fields. An
    // empty range leaves a null head and a count of 0.
    auto relink = [this](size_t from, size_t to, ge_DGDist*& head, int& count, ge_DGDist* ge_DGDist::*link,
                         ge_DGDist* ge_DGDist::*other) {
        head = from < to ? terms[from].record : nullptr;
        for (size_t k = from; k < to; ++k) {
            ge_DGDist* r = terms[k].record;
            r->*link = k + 1 < to ? terms[k + 1].record : nullptr;
            r->*other = nullptr;
            r->distSq = terms[k].distSq;
        }
        count = static_cast<int>(to - from);
    };
    relink(0, live, dg->LiveDGDist.head, dg->LiveDGDist.count, &ge_DGDist::liveLink, &ge_DGDist::deadLink);
    relink(live, terms.size(), dg->DeadDGDist.head, dg->DeadDGDist.count, &ge_DGDist::deadLink, &ge_DGDist::liveLink);
}

double ge_computeChiralVolError(ge_Disgeom* dg)
{
    return volError(dg, ge_fDisgeomDGChiralVol(dg), ge_nDisgeomDGChiralVol);
}

double ge_computePlanarVolError(ge_Disgeom* dg)
{
    return volError(dg, ge_fDisgeomDGPlanarVol(dg), ge_nDisgeomDGPlanarVol);
}

double ge_computeDimError(ge_Disgeom* dg, int fromDim, double weight)
{
    const int n = ge_sDisgeomDGNode(dg);
    const int curDim = ge_gDGParamCurDim(dg->DGParam);
    const double* x = dg->Coord.elements;
    double* g = dg->Grad.elements;
    double sum = 0.0;
    // The penalised dimensions are one contiguous block: with n = 10, fromDim = 3 and curDim = 4,
    // k runs from 30 to 39. If fromDim is not below curDim, the result is 0.
    for (int k = fromDim * n; k < curDim * n; ++k) {
        sum += x[k] * x[k];
        g[k] += 2.0 * weight * x[k];
    }
    return weight * sum;
}

double ge_computePoleError(ge_Disgeom* dg, ge_Pole* pole)
{
    GE_ASSERT(dg && dg->DGParam && pole);
    const int N = pole->PoleDist.count, M = pole->PoleConf.count;
    // Leaves before the averages below, which divide by both counts.
    if (!pole->active || N == 0 || M == 0) return 0.0;
    const int curDim = dg->DGParam->curDim;
    const ge_DistSqAndDeltaFunc sq = ge_selectDistSqAndDeltaFuncXXX(curDim);
    const ge_GradFunc grad = ge_selectGradFuncXXX(curDim);
    if (curDim > 4) ku_err::ku_assertFail("ge: can only pole up to 4 dimensions!");
    const int n = ge_sDisgeomDGNode(dg);
    const double* x = dg->Coord.elements;
    double* g = dg->Grad.elements;
    ge_Conf* live = pole->LiveConf;
    GE_ASSERT(live);
    for (int k = 0; k < N; ++k) {
        ge_PoleDist* pd = pole->PoleDist.at(k);
        // The floor keeps d above 0 for the later division by it. The difference vector stays in
        // the record, because each stored conformer reuses it in the gradient.
        const double d = std::sqrt(sq(x + pd->node1, x + pd->node2, n, pd->delta, 1e-10));
        live->PoleFinalDist.at(k) = d;
        pd->ConfFinalDist.at(live->position) = d;
    }
    // W spreads the weight over the stored conformers, so adding one does not raise the total by
    // itself; F also spreads it over the distances.
    const double W = pole->weight / M, F = W / N;
    double* factor = pole->GradFactor.elements;
    double E = 0.0;
    for (int c = pole->PoleConf.lower; c < pole->PoleConf.lower + M; ++c) {
        const ge_Conf* conf = pole->PoleConf.at(c);
        double sum = 0.0;
        for (int k = 0; k < N; ++k) {
            const double d = live->PoleFinalDist.at(k), diff = d - conf->PoleFinalDist.at(k);
            sum += diff * diff;
            factor[k] = diff / d;
        }
        // Closer than 0.1 counts as 0.1: the term stays finite on a stored conformer.
        const double r = std::max(std::sqrt(sum / N), 0.1);
        E += W / r;
        // Derivative of W / r, where r is the root mean square difference of the pole distances:
        // -W / r^2 times diff / (N r d) along each delta. The factor diff / d was saved above, the
        // rest is common to all pairs.
        const double scale = -F / (r * r * r);
        for (int k = 0; k < N; ++k) {
            const ge_PoleDist* pd = pole->PoleDist.at(k);
            grad(g + pd->node1, g + pd->node2, n, factor[k] * scale, pd->delta);
        }
    }
    return E;
}

namespace {

// The total of the terms of the current stage, with E(dis) from distTerm().
template <class DistTerm>
void disgeomEnergy(ge_Disgeom* dg, int nCoord, double* x, double& E, double* grad, DistTerm distTerm)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight && x && grad);
    GE_ASSERT(nCoord >= 0 && nCoord <= dg->Coord.dim && nCoord <= dg->Grad.dim);
    // The terms read the problem's own vectors; a caller's copy is taken in and the
    // gradient handed back.
    if (x != dg->Coord.elements)
        for (int k = 0; k < nCoord; ++k) dg->Coord.elements[k] = x[k];
    double* g = dg->Grad.elements;
    // Every term adds to the gradient, so clearing must come before the first of them.
    for (int k = 0; k < nCoord; ++k) g[k] = 0.0;
    const ge_DGParam* p = dg->DGParam;
    const int s = p->curStage;
    E = 0.0;
    ge_Pole* pole = dg->Pole;
    // The pole term follows its own active flag and not the stage flags.
    dg->ePole = pole && pole->active ? ge_computePoleError(dg, pole) : 0.0;
    // A term that is switched off is set to 0, so the parts kept in the problem always describe
    // the latest evaluation.
    dg->eDis = p->DistFlag.at(s) ? distTerm() : 0.0;
    dg->eChiral = p->ChiralVolFlag.at(s) ? ge_computeChiralVolError(dg) : 0.0;
    dg->ePlanar = p->PlanarVolFlag.at(s) ? ge_computePlanarVolError(dg) : 0.0;
    // Coordinates beyond the target dimension of the stage are pulled towards 0.
    dg->eDim = p->DimFlag.at(s) ? ge_computeDimError(dg, p->TargDim.at(s), dg->DGWeight->dimWeight) : 0.0;
    E = dg->ePole + dg->eDis + dg->eChiral + dg->ePlanar + dg->eDim;
    if (grad != g)
        for (int k = 0; k < nCoord; ++k) grad[k] = g[k];
}

}  // namespace

void ge_computeDisgeomEnergy(ge_Disgeom* dg, int nCoord, int, double* x, double& E, double* grad,
                             ge_DistErrorTerm distTerm)
{
    disgeomEnergy(dg, nCoord, x, E, grad, [&] { return distTerm(dg); });
}

void ge_computeDisgeomEnergy(ge_Disgeom* dg, int nCoord, double* x, double& E, double* grad, ge_LiveTerms& live,
                             bool ratio)
{
    ge_LiveTerm* terms = live.terms.data();
    // Read anew in each call, so an update between two evaluations takes effect in the next one.
    // The measured distances stay in the copies until store.
    const size_t count = live.live;
    disgeomEnergy(dg, nCoord, x, E, grad, [&] {
        return ratio ? distError(dg, nullptr, terms, count, RatioForm())
                     : distError(dg, nullptr, terms, count, DiffForm());
    });
}

// The minimiser passes its data pointer untyped; it must be the ge_Disgeom itself. This route
// walks the linked records, not the copies.
void ge_energyRatioCallback(void* dg, int nCoord, int evaluation, double* x, double& E, double* grad)
{
    ge_computeDisgeomEnergy(static_cast<ge_Disgeom*>(dg), nCoord, evaluation, x, E, grad, ge_computeDistErrorRatio);
}

void ge_energyDiffCallback(void* dg, int nCoord, int evaluation, double* x, double& E, double* grad)
{
    ge_computeDisgeomEnergy(static_cast<ge_Disgeom*>(dg), nCoord, evaluation, x, E, grad, ge_computeDistErrorDiff);
}

void ge_setDGDistWeights(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam && dg->DGWeight);
    const int s = dg->DGParam->curStage;
    const double w12 = dg->DGWeight->Dist12.at(s), w13 = dg->DGWeight->Dist13.at(s);
    // Only live records are weighted. Dead ones keep the weight of an earlier stage unless
    // ge_makeAllDGDistsLive runs first.
    for (ge_DGDist* t = ge_fDisgeomLiveDGDist(dg); t; t = ge_nDisgeomLiveDGDist(dg, t))
        t->weight = stageWeight(t, w12, w13);
}

// Goes through temporary copies of both lists, so the resulting order is the same as in a run that
// keeps its copies.
void ge_updateLiveDGDists(ge_Disgeom* dg)
{
    GE_ASSERT(dg && dg->DGParam);
    ge_LiveTerms terms;
    terms.load(dg);
    terms.update(dg);
    terms.store(dg);
}

void ge_makeAllDGDistsLive(ge_Disgeom* dg)
{
    GE_ASSERT(dg);
    while (ge_DGDist* t = ge_fDisgeomDeadDGDist(dg)) {
        // The head must leave the dead list before the next pass reads it, or the loop would not
        // end.
        ge_dDisgeomDeadDGDist(dg, t);
        ge_aDisgeomLiveDGDist(dg, t);
    }
}

void ge_printDisgeomEnergies(ku_str title, ge_Disgeom* dg)
{
    if (!dg) ku_err::ku_assertFail("ge: nil geDisgeom passed!");
    ko_File* out = ko_stderr;
    if (title.length() > 0) {
        out->writeText(title);
        out->writeText("\n");
    }
    out->writeText("*******DISGEOM ENERGIES*******\n");
    const char* labels[5] = {"E(dis)   : ", "E(chiral): ", "E(planar): ", "E(dim)   : ", "E(pole)  : "};
    // In the order of the labels. These are the parts left by the last evaluation; nothing is
    // recomputed here.
    const double values[5] = {dg->eDis, dg->eChiral, dg->ePlanar, dg->eDim, dg->ePole};
    for (int k = 0; k < 5; ++k) {
        out->writeText(labels[k]);
        out->writeText(values[k]);
        out->writeText("\n");
    }
    out->writeText("******************************\n");
}
