// Derived and fixed points of a force-field model: weighted centroids and projected
// donor points computed from other nodes at every evaluation (with the exact chain
// rule handing their gradient back), fixed points that constraints pull towards,
// and the queries on them.
#include <cmath>

#include "ep.h"
#include "epTermsImpl.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace {

enum { centroidKind = 0, donorKind = 1 };
enum { donorDistanceTag = 0 };

void enter(ep_SubFrag* s, ep_DerivedAtom* d, db_Node* point)
{
    ep_aiSubFragDerivedAtom(s, s->DerivedAtom.end(), d);
    ep_aNodeDBNode(d, point);
    ep_aSubFragNodeHash(s, point, d, nullptr);
}

void centroidPosition(double* crd, ep_DerivedAtom* d)
{
    double p[3] = {0.0, 0.0, 0.0};
    for (int i = d->ConstraintNode.lower; i < d->ConstraintNode.end(); ++i) {
        double *x, *g;
        d->ConstraintNode.get(i)->crdAndGrad(crd, crd, x, g);
        const double w = d->NodeWeight.elements[i - d->ConstraintNode.lower];
        for (int k = 0; k < 3; ++k) p[k] += w * x[k];
    }
    for (int k = 0; k < 3; ++k) d->point[k] = p[k];
}

void centroidGradient(double* grad, ep_DerivedAtom* d)
{
    for (int i = d->ConstraintNode.lower; i < d->ConstraintNode.end(); ++i) {
        double *x, *g;
        d->ConstraintNode.get(i)->crdAndGrad(grad, grad, x, g);
        const double w = d->NodeWeight.elements[i - d->ConstraintNode.lower];
        for (int k = 0; k < 3; ++k) g[k] += w * d->grad[k];
    }
}

// Donor point: P = P_X + d v / |v| with v = P_H - P_X; scratch keeps v and |v|.
void donorPosition(double* crd, ep_DerivedAtom* d)
{
    double *h, *x, *g;
    d->ConstraintNode.get(d->ConstraintNode.lower)->crdAndGrad(crd, crd, h, g);
    d->ConstraintNode.get(d->ConstraintNode.lower + 1)->crdAndGrad(crd, crd, x, g);
    double* v = d->scratch;
    for (int k = 0; k < 3; ++k) v[k] = h[k] - x[k];
    v[3] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double len = v[3] < 1e-10 ? 1e-10 : v[3];
    for (int k = 0; k < 3; ++k) d->point[k] = x[k] + d->value * v[k] / len;
}

void donorGradient(double* grad, ep_DerivedAtom* d)
{
    double *p, *gH, *gX;
    d->ConstraintNode.get(d->ConstraintNode.lower)->crdAndGrad(grad, grad, p, gH);
    d->ConstraintNode.get(d->ConstraintNode.lower + 1)->crdAndGrad(grad, grad, p, gX);
    const double* v = d->scratch;
    const double len = v[3] < 1e-10 ? 1e-10 : v[3];
    // dP/dH = (d / |v|) (I - u u^T); dP/dX = I - dP/dH.
    double u[3], gu = 0.0;
    for (int k = 0; k < 3; ++k) {
        u[k] = v[k] / len;
        gu += u[k] * d->grad[k];
    }
    const double s = d->value / len;
    for (int k = 0; k < 3; ++k) {
        const double toH = s * (d->grad[k] - gu * u[k]);
        gH[k] += toH;
        gX[k] += d->grad[k] - toH;
    }
}

}  // namespace

ep_Node* ep_addCentroid(ep_Frag* frag, db_Node* point, ku_VecT<db_Node*>& nodes, ku_VecT<double>& weights, int count)
{
    EP_ASSERT(frag && point && !epi::findFragNode(frag, point, nullptr));
    if (count < 1) return nullptr;
    ep_SubFrag* s = nullptr;
    double sum = 0.0;
    for (int i = 0; i < count; ++i) {
        if (!epi::findFragNode(frag, nodes[i], &s)) return nullptr;
        sum += weights[i];
    }
    EP_ASSERT(sum > 0.0);
    ep_DerivedAtom* d = ep_cDerivedAtom();
    d->kind = centroidKind;
    d->NodeWeight.create(count, "ep_cDerivedAtomNodeWeight");
    for (int i = 0; i < count; ++i) {
        d->ConstraintNode.attach(d->ConstraintNode.end(), epi::findFragNode(frag, nodes[i], nullptr),
                                 "ep_cDerivedAtomConstraintNode");
        d->NodeWeight.at(i) = weights[i] / sum;
    }
    d->posFunc = centroidPosition;
    d->gradFunc = centroidGradient;
    enter(s, d, point);
    return d;
}

ep_Node* ep_addCentroid(ep_Frag* frag, db_Node* point, ku_VecT<db_Node*>& nodes, int count)
{
    ku_VecT<double> weights;
    for (int i = 0; i < count; ++i) weights[i] = 1.0;
    return ep_addCentroid(frag, point, nodes, weights, count);
}

ep_Node* ep_addProjDonorPoint(ep_Frag* frag, db_Node* point, db_Atom* hydrogen, double distance)
{
    EP_ASSERT(frag && point && hydrogen && !epi::findFragNode(frag, point, nullptr) && du_tAtomIsHydrogen(hydrogen));
    db_Bond* bond = hydrogen->firstBond();
    if (!bond) return nullptr;
    db_Atom* x = db_oOtherAtomBond(bond, hydrogen);
    ep_SubFrag *sH = nullptr, *sX = nullptr;
    ep_Node* h = epi::findFragNode(frag, hydrogen, &sH);
    ep_Node* heavy = epi::findFragNode(frag, x, &sX);
    if (!h || !heavy) return nullptr;
    EP_ASSERT(sH == sX);
    ep_DerivedAtom* d = ep_cDerivedAtom();
    d->ConstraintNode.attach(d->ConstraintNode.end(), h, "ep_cDerivedAtomConstraintNode");
    d->ConstraintNode.attach(d->ConstraintNode.end(), heavy, "ep_cDerivedAtomConstraintNode");
    d->scratch = new double[4]();
    ep_rDerivedAtomValue(d, donorDistanceTag, distance / 100.0);
    d->kind = donorKind;
    d->posFunc = donorPosition;
    d->gradFunc = donorGradient;
    enter(sH, d, point);
    return d;
}

ep_Node* ep_addFixedPoint(ep_Frag* frag, db_Node* node, ku_Point point)
{
    EP_ASSERT(frag && node && frag->SubFrag.count > 0);
    ep_SubFrag* s = frag->SubFrag.at(frag->SubFrag.lower);
    ep_FixedAtom* f = ep_cFixedAtom();
    ep_aiSubFragFixedAtom(s, s->FixedAtom.end(), f);
    ep_aNodeDBNode(f, node);
    ep_aSubFragNodeHash(s, node, f, nullptr);
    f->point[0] = point.x / 100.0;
    f->point[1] = point.y / 100.0;
    f->point[2] = point.z / 100.0;
    return f;
}

void ep_setDerivedPoint(ep_Frag* frag, ku_Point* out, db_Node* node)
{
    EP_ASSERT(out);
    ep_SubFrag* s = nullptr;
    ep_Node* n = epi::findFragNode(frag, node, &s);
    EP_ASSERT(n && s->SubConf.count == 1);
    ep_SubConf* c = s->SubConf.at(s->SubConf.lower);
    double* crd = c->frag ? ep_gFragSubConfCrd(frag, c) : c->AtomCrd.elements;
    double *x, *g;
    n->crdAndGrad(crd, crd, x, g);
    *out = ku_Point(x[0] * 100.0, x[1] * 100.0, x[2] * 100.0);
}

short ep_tNodeAdded(ep_Frag* frag, db_Node* node) { return epi::findFragNode(frag, node, nullptr) ? 1 : 0; }

ep_Node* epi::findFragNode(ep_Frag* frag, db_Node* node, ep_SubFrag** subFrag)
{
    EP_ASSERT(frag && node);
    for (int i = frag->SubFrag.lower; i < frag->SubFrag.end(); ++i) {
        ep_SubFrag* s = frag->SubFrag.at(i);
        if (ep_Node* n = ep_fSubFragNodeHash(s, node)) {
            if (subFrag) *subFrag = s;
            return n;
        }
    }
    return nullptr;
}
