// The van der Waals pair list of a sub-fragment (every pair of modelled atoms more
// than two bonds apart, with its Lennard-Jones parameters), the live lists of the
// sub-conformations, and the Lennard-Jones and central pair energies with their sums.
#include <climits>
#include <cmath>

#include "ep.h"
#include "pa.h"
#include "zym/db/db.h"
#include "zym/kernel/kuMsg.h"

namespace {

// The soft central form equals the Lennard-Jones energy at this fraction of sigma.
constexpr double centralMatchFraction = 0.9;

inline bool hasBit(db_Atom* a, db_UBit bit) { return a && a->isBitSet(bit); }

void setCentralCoefficient(ep_VDWPair* p)
{
    const double at = centralMatchFraction * p->cutOff;
    const double at2 = at * at;
    const double s = p->r0Sq / at2;
    const double x = s * s * s;
    p->centralCoef = p->eps * x * (x - 2.0) / (p->cutOffSq / at2 - 1.0);
}

// Both points and gradient slots of a pair, with the separation Node1 - Node0.
inline double pairGeometry(double* vector, double* gradient, ep_NBPair* p, double* d, double*& g0, double*& g1)
{
    double *x0 = nullptr, *x1 = nullptr;
    p->Node0->crdAndGrad(vector, gradient, x0, g0);
    p->Node1->crdAndGrad(vector, gradient, x1, g1);
    d[0] = x1[0] - x0[0];
    d[1] = x1[1] - x0[1];
    d[2] = x1[2] - x0[2];
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

// Two atoms of a pair closer than the floor of the pair forms: a message (class 4,
// project 34) naming the form and the squared distance; the run goes on with the floor.
void reportCoincident(const char* form, double r2)
{
    static const ku_msg channel(4, 34);
    channel.ku_sendMsg("EpCoincidentNonBondedAtoms", true) << form << r2;
}

inline void addPairGradient(double f, const double* d, double* g0, double* g1)
{
    for (int k = 0; k < 3; ++k) {
        g1[k] += f * d[k];
        g0[k] -= f * d[k];
    }
}

// The shared steps of both pair forms: positions and gradient slots, the floor of
// near-coincident atoms with its report, the energy and radial factor f of the form
// at r2, and the gradient f d added to Node1 and subtracted from Node0.
template <class Form>
double pairEnergyAndGradient(double* vector, double* gradient, ep_VDWPair* p, const char* formName, Form form)
{
    EP_ASSERT(p);
    double d[3];
    double *g0 = nullptr, *g1 = nullptr;
    double r2 = pairGeometry(vector, gradient, p, d, g0, g1);
    if (r2 < 1e-6) {
        reportCoincident(formName, r2);
        r2 = 1e-6;
    }
    double f = 0.0;
    const double e = form(r2, f);
    addPairGradient(f, d, g0, g1);
    return e;
}

// The sum of pairEnergy(list, k) over the live pairs k = 0 ... count - 1 of c (the k-th
// live pair is LiveVDWPair at lower + k, at position LiveVDWPos[k] of the list), kept
// as c's list energy and added to its energies.
template <class PairEnergy>
double sumLive(ep_SubConf* c, PairEnergy pairEnergy)
{
    EP_ASSERT(c && c->subFrag);
    const ep_NBTerm* list = ep_gSubFragVDWPairNBTerm(c->subFrag);
    if (!list) return 0.0;
    if (list->flags & 1u) {
        c->NBTermEnergy.at(ep_VDWPairKind) = 0.0;
        return 0.0;
    }
    const int count = c->LiveVDWPair.count;
    EP_ASSERT(count == 0 || (count <= c->LiveVDWPos.dim && list->pairCrd.dim == 2 * list->NBPair.count));
    double e = 0.0;
    for (int k = 0; k < count; ++k) e += pairEnergy(list, k);
    c->NBTermEnergy.at(ep_VDWPairKind) = e;
    c->energy += e;
    c->energySum += e;
    return e;
}

inline ep_VDWPair* livePair(ep_SubConf* c, int k)
{
    return static_cast<ep_VDWPair*>(c->LiveVDWPair.get(c->LiveVDWPair.lower + k));
}

// The k-th live pair of c from the flat layout of the list: the coordinate indexes of
// its atoms, and its r0Sq and eps.
struct FlatPair {
    int i0, i1;
    double r0Sq, eps;
};
inline FlatPair flatPair(const ep_SubConf* c, const ep_NBTerm* list, int k)
{
    const int q = c->LiveVDWPos.elements[k];
    const int* crd = list->pairCrd.elements + 2 * q;
    const double* params = list->pairParams.elements + 4 * q;
    return {crd[0], crd[1], params[0], params[1]};
}

// The separation d = x(i1) - x(i0) of two atoms at coordinate indexes i0, i1; returns |d|^2.
inline double separation(const double* vector, int i0, int i1, double* d)
{
    d[0] = vector[i1] - vector[i0];
    d[1] = vector[i1 + 1] - vector[i0 + 1];
    d[2] = vector[i1 + 2] - vector[i0 + 2];
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

void clearLive(ep_SubConf* c, ep_Index<ep_NBPair>& live)
{
    EP_ASSERT(c);
    for (int i = live.lower, end = live.end(); i < end; ++i) live.detach(i, live.get(i));
}

// Room for every pair of the list in both live arrays of c.
void sizeLive(ep_SubConf* c, const ep_NBTerm* list)
{
    const int n = list->NBPair.count;
    if (c->LiveVDWPair.upper < n - 1) c->LiveVDWPair.create(0, n - 1, "ep_cSubConfLiveVDWPair");
    if (c->LiveVDWPos.dim < n) c->LiveVDWPos.create(n, "ep_cSubConfLiveVDWPos");
}

// Appends p, at position pos of its pair list, to the live pairs of c.
inline void appendLive(ep_SubConf* c, ep_NBPair* p, int pos)
{
    c->LiveVDWPos.elements[c->LiveVDWPair.count] = pos;
    c->LiveVDWPair.attach(c->LiveVDWPair.end(), p, "ep_cSubConfLiveVDWPair");
}

}  // namespace

void ep_markNeighbours13(db_UBit atoms, db_Atom* a, ku_VecT<int>& marks, int stamp)
{
    EP_ASSERT(a);
    marks[a->index()] = stamp;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        db_Atom* n = db_oOtherAtomBond(b, a);
        if (!hasBit(n, atoms)) continue;
        marks[n->index()] = stamp;
        for (db_Bond* b2 = n->firstBond(); b2; b2 = n->nextBond(b2)) {
            db_Atom* m = db_oOtherAtomBond(b2, n);
            if (hasBit(m, atoms)) marks[m->index()] = stamp;
        }
    }
}

void ep_parameterizeVDWPair(ep_SubFrag* s, ep_VDWPair* p, double radiusFactor, ep_Atom* a, ep_Atom* b)
{
    EP_ASSERT(s && p && a && b);
    double sigma = 0.0, eps = 0.0, rmin = 0.0, rmin2 = 0.0;
    pa_searchLJVdwConsts(s->PAParam, static_cast<db_Atom*>(a->DBNode), a->PAAtom, s->PAParam,
                         static_cast<db_Atom*>(b->DBNode), b->PAAtom, radiusFactor, sigma, eps, rmin, rmin2);
    p->r0 = rmin / 100.0;
    p->r0Sq = rmin2 / 10000.0;
    p->cutOff = sigma / 100.0;
    p->eps = eps / 1000.0;
    p->cutOffSq = p->cutOff * p->cutOff;
}

void ep_buildSubFragVDWPairs(ep_SubFrag* s, db_Frag* frag, db_UBit atoms)
{
    EP_ASSERT(s && frag);
    if (frag->nodesSize() < 4) return;
    ep_NBTerm* list = ep_caSubFragVDWPairNBTerm(s);
    const int nNodes = frag->nodesSize();
    ku_VecT<int> marks(nNodes);
    marks.setSize(nNodes);
    for (int i = 0; i < nNodes; ++i) {
        db_Atom* a = db_vNodeAtom(frag->node(i));
        marks[i] = hasBit(a, atoms) ? 0 : INT_MAX;
    }
    const int lo = s->Atom.lower, end = s->Atom.end();
    const bool central = s->CentralFF != nullptr;
    const int nAtoms = end - lo;
    // n (n - 1) / 2 pairs at most: one index growth for the whole build.
    list->NBPair.create(0, nAtoms > 1 ? nAtoms * (nAtoms - 1) / 2 - 1 : 0, "ep_cNBTermNBPair");
    int stamp = 0;
    for (int i = lo; i < end; ++i) {
        ep_Atom* ai = s->Atom.get(i);
        ++stamp;
        ep_markNeighbours13(atoms, static_cast<db_Atom*>(ai->DBNode), marks, stamp);
        for (int j = i + 1; j < end; ++j) {
            ep_Atom* aj = s->Atom.get(j);
            if (marks[aj->DBNode->index()] >= stamp) continue;
            ep_VDWPair* p = ep_cVDWPair();
            list->NBPair.attach(list->NBPair.end(), p, "ep_cNBTermNBPair");
            ep_aNBPairNode0(p, ai);
            ep_aNBPairNode1(p, aj);
            ep_parameterizeVDWPair(s, p, s->vdwRadiusFactor, ai, aj);
            if (central) setCentralCoefficient(p);
        }
    }
    if (list->NBPair.count == 0) {
        ep_purgeSubFragVDWPairNBTerm(s);
        return;
    }
    ep_layoutNBTermPairs(list);
}

void ep_layoutNBTermPairs(ep_NBTerm* list)
{
    EP_ASSERT(list);
    const int n = list->NBPair.count;
    if (n == 0) return;
    list->pairCrd.create(2 * n, "ep_cNBTermPairCrd");
    list->pairParams.create(4 * n, "ep_cNBTermPairParams");
    for (int k = 0; k < n; ++k) {
        const ep_VDWPair* p = static_cast<ep_VDWPair*>(list->NBPair.get(list->NBPair.lower + k));
        list->pairCrd.elements[2 * k] = p->Node0->crdIndex;
        list->pairCrd.elements[2 * k + 1] = p->Node1->crdIndex;
        double* q = list->pairParams.elements + 4 * k;
        q[0] = p->r0Sq;
        q[1] = p->eps;
        q[2] = p->cutOffSq;
        q[3] = p->centralCoef;
    }
}

void ep_clearSubConfLiveVDWPairs(ep_SubConf* c) { clearLive(c, c->LiveVDWPair); }
void ep_clearSubConfLiveHBPairs(ep_SubConf* c) { clearLive(c, c->LiveHBPair); }

void ep_fillSubConfLiveVDWPairs(ep_SubConf* c)
{
    EP_ASSERT(c && c->subFrag);
    ep_NBTerm* list = ep_gSubFragVDWPairNBTerm(c->subFrag);
    if (!list) return;
    ep_clearSubConfLiveVDWPairs(c);
    sizeLive(c, list);
    for (int i = list->NBPair.lower, end = list->NBPair.end(); i < end; ++i)
        appendLive(c, list->NBPair.get(i), i - list->NBPair.lower);
}

void ep_fillFragLiveVDWPairs(ep_Frag* frag)
{
    EP_ASSERT(frag);
    for (int i = frag->ActiveSubConf.lower, end = frag->ActiveSubConf.end(); i < end; ++i)
        ep_fillSubConfLiveVDWPairs(frag->ActiveSubConf.get(i));
}

void ep_checkSubConfActive(ep_SubFrag* s, ep_SubConf* c)
{
    EP_ASSERT(s && c && c->subFrag == s && c->frag && c->activePos >= c->frag->ActiveSubConf.lower);
}

void ep_checkFragActiveSubConfs(ep_Frag* frag)
{
    EP_ASSERT(frag);
    for (int i = frag->ActiveSubConf.lower, end = frag->ActiveSubConf.end(); i < end; ++i) {
        ep_SubConf* c = frag->ActiveSubConf.get(i);
        EP_ASSERT(c && c->frag == frag && c->activePos == i);
    }
}

void ep_updateSubConfLiveVDWPairs(double* vector, ep_SubFrag* s, ep_SubConf* c, double cutOff)
{
    ep_checkSubConfActive(s, c);
    ep_NBTerm* list = ep_gSubFragVDWPairNBTerm(s);
    if (!list || (list->flags & 1u)) return;
    ep_clearSubConfLiveVDWPairs(c);
    sizeLive(c, list);
    const double cut2 = cutOff * cutOff;
    const int* crd = list->pairCrd.elements;
    const double* params = list->pairParams.elements;
    for (int k = 0, n = list->NBPair.count; k < n; ++k) {
        double d[3];
        const double r2 = separation(vector, crd[2 * k], crd[2 * k + 1], d);
        if (cutOff >= 0.0 ? r2 < cut2 : r2 < params[4 * k + 2])
            appendLive(c, list->NBPair.get(list->NBPair.lower + k), k);
    }
}

void ep_updateFragLiveVDWPairs(ep_Frag* frag)
{
    EP_ASSERT(frag);
    for (int i = frag->ActiveSubConf.lower, end = frag->ActiveSubConf.end(); i < end; ++i) {
        ep_SubConf* c = frag->ActiveSubConf.get(i);
        ep_updateSubConfLiveVDWPairs(frag->Crd.elements + c->crdOffset, c->subFrag, c, c->subFrag->vdwCutOff);
    }
}

double ep_gSubConfMaxVDWOverlap(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c)
{
    ep_checkSubConfActive(s, c);
    ep_fillSubConfLiveVDWPairs(c);
    double* vector = ep_gFragSubConfCrd(frag, c);
    double worst = 0.0;
    for (int i = c->LiveVDWPair.lower, end = c->LiveVDWPair.end(); i < end; ++i) {
        ep_VDWPair* p = static_cast<ep_VDWPair*>(c->LiveVDWPair.get(i));
        const double r = ep_computeNodeNodeDistance(vector, p->Node0, p->Node1);
        if (r < p->cutOff && p->cutOff - r > worst) worst = p->cutOff - r;
    }
    return worst;
}

double ep_computeLJPairEnergyAndGradient(double* vector, double* gradient, ep_VDWPair* p)
{
    return pairEnergyAndGradient(vector, gradient, p, "Lennard-Jones",
                                 [p](double r2, double& f) {
                                     const double s = p->r0Sq / r2;
                                     const double x = s * s * s;
                                     f = -12.0 * p->eps * x * (x - 1.0) / r2;
                                     return p->eps * x * (x - 2.0);
                                 });
}

double ep_computeCentralPairEnergyAndGradient(double* vector, double* gradient, ep_VDWPair* p)
{
    return pairEnergyAndGradient(vector, gradient, p, "central",
                                 [p](double r2, double& f) {
                                     const double q = p->cutOffSq / r2;
                                     f = -2.0 * p->centralCoef * q / r2;
                                     return p->centralCoef * (q - 1.0);
                                 });
}

double ep_computeSubConfLJEnergyAndGradient(ep_SubConf* c, double* vector, double* gradient)
{
    // The pairs join atom nodes, whose triples lie at their crdIndex in the blocks.
    return sumLive(c, [&](const ep_NBTerm* list, int k) {
        const FlatPair p = flatPair(c, list, k);
        double d[3];
        double r2 = separation(vector, p.i0, p.i1, d);
        if (r2 < 1e-6) {
            reportCoincident("Lennard-Jones", r2);
            r2 = 1e-6;
        }
        const double s = p.r0Sq / r2;
        const double x = s * s * s;
        const double f = -12.0 * p.eps * x * (x - 1.0) / r2;
        addPairGradient(f, d, gradient + p.i0, gradient + p.i1);
        return p.eps * x * (x - 2.0);
    });
}

double ep_computeSubConfCentralEnergyAndGradient(ep_SubConf* c, double* vector, double* gradient)
{
    return sumLive(c, [&](const ep_NBTerm*, int k) {
        return ep_computeCentralPairEnergyAndGradient(vector, gradient, livePair(c, k));
    });
}

double ep_computeSubConfNBEnergyAndGradient(ep_SubFrag* s, ep_SubConf* c, double* vector, double* gradient)
{
    EP_ASSERT(s);
    return s->CentralFF ? ep_computeSubConfCentralEnergyAndGradient(c, vector, gradient)
                        : ep_computeSubConfLJEnergyAndGradient(c, vector, gradient);
}

double ep_computeSubConfLJEnergy(ep_SubConf* c, double* vector)
{
    return sumLive(c, [&](const ep_NBTerm* list, int k) {
        const FlatPair p = flatPair(c, list, k);
        double d[3];
        const double s = p.r0Sq / separation(vector, p.i0, p.i1, d);
        const double x = s * s * s;
        return p.eps * x * (x - 2.0);
    });
}

double ep_computeSubConfCentralEnergy(ep_SubConf* c, double* vector)
{
    return sumLive(c, [&](const ep_NBTerm*, int k) {
        ep_VDWPair* p = livePair(c, k);
        return p->centralCoef * (p->cutOffSq / ep_computeNodeNodeDistance2(vector, p->Node0, p->Node1) - 1.0);
    });
}

double ep_computeSubConfNBEnergy(ep_SubFrag* s, ep_SubConf* c, double* vector)
{
    EP_ASSERT(s);
    return s->CentralFF ? ep_computeSubConfCentralEnergy(c, vector) : ep_computeSubConfLJEnergy(c, vector);
}
