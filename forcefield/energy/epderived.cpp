// Derived and fixed points of a force-field model: weighted centroids and projected
// donor points computed from other nodes at every evaluation (with the exact chain
// rule handing their gradient back), fixed points that constraints pull towards,
// and the queries on them.
#include <cmath>

#include "ep.h"
#include "epTermsImpl.h"
#include "zym/db/db.h"
#include "dmElemProps.h"
#include "dmLonePair.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Values 3 and 6 belong to the second point of a pair: ep_addProjAcceptorPoint makes them as
// tdPairKind + 1 and trigonalPairKind + 1, and acceptorDirection tests for them as plain numbers.
// Renumbering has to keep these gaps and both places in step.
enum { centroidKind = 0, donorKind = 1, tdPairKind = 2, meanBondKind = 4, trigonalPairKind = 5 };
enum { donorDistanceTag = 0, acceptorDistanceTag = 1 };
// Bounds the neighbours of an acceptor point. With the centre that makes 11 nodes, hence 33
// derivatives in a Jet and 11 entries in the node arrays.
constexpr int maxAcceptorNeighbours = 10;

// Declared early because makeAcceptorPoint calls it before its definition.
void enter(ep_SubFrag* s, ep_DerivedAtom* d, db_Node* point);

// A value with its derivatives by the 3 m coordinates of the constituent nodes:
// the acceptor points are written once over these, so their positions and the
// exact Jacobian (kept in scratch, 3 rows of 3 m) come from one code path.
// Only the first n derivatives are ever set, read or copied.
struct Jet {
    double v = 0.0;
    double d[3 * (maxAcceptorNeighbours + 1)];
    // Number of derivatives in use, 3 m after seed. The binary operators take it from the left
    // operand, so both operands must carry the same n.
    int n = 0;

    Jet() = default;
    // A default copy would read the whole array, unset entries included; copying n entries also
    // keeps the cost in proportion to m.
    Jet(const Jet& o) : v(o.v), n(o.n)
    {
        for (int i = 0; i < n; ++i) d[i] = o.d[i];
    }
    Jet& operator=(const Jet& o)
    {
        v = o.v;
        n = o.n;
        for (int i = 0; i < n; ++i) d[i] = o.d[i];
        return *this;
    }
};
Jet operator+(const Jet& a, const Jet& b)
{
    Jet r = a;
    r.v += b.v;
    for (int i = 0; i < a.n; ++i) r.d[i] += b.d[i];
    return r;
}
Jet operator-(const Jet& a, const Jet& b)
{
    Jet r = a;
    r.v -= b.v;
    for (int i = 0; i < a.n; ++i) r.d[i] -= b.d[i];
    return r;
}
Jet operator*(const Jet& a, const Jet& b)
{
    Jet r;
    r.n = a.n;
    r.v = a.v * b.v;
    for (int i = 0; i < a.n; ++i) r.d[i] = a.d[i] * b.v + a.v * b.d[i];
    return r;
}
Jet operator*(double s, const Jet& a)
{
    Jet r = a;
    r.v *= s;
    for (int i = 0; i < a.n; ++i) r.d[i] *= s;
    return r;
}
// Derivative -a' / a^2. There is no guard against zero here: unit floors the length before it
// calls this.
Jet inverse(const Jet& a)
{
    Jet r;
    r.n = a.n;
    r.v = 1.0 / a.v;
    for (int i = 0; i < a.n; ++i) r.d[i] = -a.d[i] / (a.v * a.v);
    return r;
}
// Derivative a' / (2 sqrt a). At a zero root that would divide by zero, so the derivatives are set
// to 0 there.
Jet root(const Jet& a)
{
    Jet r;
    r.n = a.n;
    r.v = std::sqrt(a.v);
    for (int i = 0; i < a.n; ++i) r.d[i] = r.v > 0.0 ? a.d[i] / (2.0 * r.v) : 0.0;
    return r;
}
struct JVec {
    Jet x[3];
};
JVec operator+(const JVec& a, const JVec& b) { return {{a.x[0] + b.x[0], a.x[1] + b.x[1], a.x[2] + b.x[2]}}; }
JVec operator-(const JVec& a, const JVec& b) { return {{a.x[0] - b.x[0], a.x[1] - b.x[1], a.x[2] - b.x[2]}}; }
JVec operator*(double s, const JVec& a) { return {{s * a.x[0], s * a.x[1], s * a.x[2]}}; }
JVec cross(const JVec& a, const JVec& b)
{
    return {{a.x[1] * b.x[2] - a.x[2] * b.x[1], a.x[2] * b.x[0] - a.x[0] * b.x[2], a.x[0] * b.x[1] - a.x[1] * b.x[0]}};
}
// v / |v|, the length floored at 1e-10.
JVec unit(const JVec& a)
{
    Jet len = root(a.x[0] * a.x[0] + a.x[1] * a.x[1] + a.x[2] * a.x[2]);
    // Below the floor the length counts as a constant, so its derivatives are cleared along with
    // it. A zero vector then gives a zero result instead of a NaN.
    if (len.v < 1e-10) {
        len.v = 1e-10;
        for (int i = 0; i < len.n; ++i) len.d[i] = 0.0;
    }
    const Jet inv = inverse(len);
    return {{a.x[0] * inv, a.x[1] * inv, a.x[2] * inv}};
}

// The constituent nodes' positions as jets (node k, coordinate j seeds 3 k + j).
void seed(ep_DerivedAtom* d, double* crd, JVec* p, int m)
{
    for (int k = 0; k < m; ++k) {
        double *x, *g;
        // Only the position is wanted, so crd also stands in for the gradient array and g is
        // ignored.
        d->ConstraintNode.get(d->ConstraintNode.lower + k)->crdAndGrad(crd, crd, x, g);
        for (int j = 0; j < 3; ++j) {
            Jet& c = p[k].x[j];
            c.n = 3 * m;
            c.v = x[j];
            for (int i = 0; i < c.n; ++i) c.d[i] = 0.0;
            // A coordinate's derivative by itself is 1. The y of node 1, for example, is
            // derivative 3 * 1 + 1 = 4.
            c.d[3 * k + j] = 1.0;
        }
    }
}

// Direction from the acceptor p[0] towards its point, built from unit vectors that run from the
// neighbours to the acceptor and so lead away from them. The kind picks the construction; kinds 2,
// 3, 5 and 6 read exactly p[0] to p[2], the remaining case reads all m nodes.
JVec acceptorDirection(int kind, const JVec* p, int m)
{
    if (kind == 2 || kind == 3) {
        // b bisects the two reversed bonds and c is the normal of their plane. Swapping p[1] and
        // p[2] leaves b alone but flips c, which exchanges kinds 2 and 3, so the node order
        // matters.
        const JVec u1 = unit(p[0] - p[1]), u2 = unit(p[0] - p[2]);
        const JVec b = unit(u1 + u2);
        const JVec c = unit(cross(b, u1));
        const double s = kind == 2 ? -0.816496580927726 : 0.816496580927726;
        // The squared factors are 1/3 and 2/3, so the result has unit length. The two kinds differ
        // in the sign of s, and their dot product is 1/3 - 2/3 = -1/3, an angle of about 109.5
        // degrees.
        return 0.5773502691896257 * b + s * c;
    }
    if (kind == 5 || kind == 6) {
        const JVec u1 = unit(p[0] - p[1]), u2 = unit(p[0] - p[2]);
        // c is the normal of the plane through the three nodes and e lies in that plane at right
        // angles to u1. Collinear nodes define no plane, which is why the caller turns linear
        // atoms away.
        const JVec c = unit(cross(u1, u2));
        const JVec e = cross(c, u1);
        const double s = kind == 5 ? 0.8660254037844387 : -0.8660254037844387;
        // This is cos 60 and sin 60 degrees: the point lies 60 degrees off the continued p[1] to
        // p[0] line, on one side for kind 5 and on the other for kind 6, so the two directions are
        // 120 degrees apart.
        return 0.5 * u1 + s * e;
    }
    // Each neighbour adds a unit vector, so long and short bonds count alike. If the vectors
    // cancel, unit has no direction to give and the point falls on the acceptor.
    JVec sum = unit(p[0] - p[1]);
    for (int i = 2; i < m; ++i) sum = sum + unit(p[0] - p[i]);
    return unit(sum);
}

// Position and Jacobian of an acceptor point: P = P_A + d direction.
void acceptorPosition(double* crd, ep_DerivedAtom* d)
{
    const int m = d->ConstraintNode.count;
    JVec p[maxAcceptorNeighbours + 1];
    seed(d, crd, p, m);
    // The chain rule through the whole construction happens in the Jet operators, so a new kind
    // needs no gradient code of its own.
    const JVec point = p[0] + d->value * acceptorDirection(d->kind, p, m);
    for (int j = 0; j < 3; ++j) {
        d->point[j] = point.x[j].v;
        // Row j holds the derivatives of point coordinate j. With m = 3 a row has 9 entries, so
        // row 1, column 4 is scratch[13].
        for (int i = 0; i < 3 * m; ++i) d->scratch[j * 3 * m + i] = point.x[j].d[i];
    }
}

// Multiplies the transposed Jacobian by the gradient on the point and adds the result to the
// constituent nodes. It reads the scratch left by acceptorPosition, so the position must have been
// computed at the same coordinates first.
void acceptorGradient(double* grad, ep_DerivedAtom* d)
{
    const int m = d->ConstraintNode.count;
    for (int k = 0; k < m; ++k) {
        double *x, *g;
        d->ConstraintNode.get(d->ConstraintNode.lower + k)->crdAndGrad(grad, grad, x, g);
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) g[i] += d->scratch[j * 3 * m + 3 * k + i] * d->grad[j];
    }
}

// nodes[0] must be the acceptor and the neighbours follow in the order acceptorDirection expects.
// The distance is in model units already.
ep_DerivedAtom* makeAcceptorPoint(ep_SubFrag* s, db_Node* point, ep_Node* const* nodes, int m, int kind,
                                  double distance)
{
    ep_DerivedAtom* d = ep_cDerivedAtom();
    for (int i = 0; i < m; ++i) d->ConstraintNode.attach(d->ConstraintNode.end(), nodes[i], "ep_cDerivedAtomConstraintNode");
    // Three rows of 3 m derivatives, the layout that acceptorPosition writes.
    d->scratch = new double[9 * m]();
    d->kind = kind;
    ep_rDerivedAtomValue(d, acceptorDistanceTag, distance);
    d->posFunc = acceptorPosition;
    d->gradFunc = acceptorGradient;
    enter(s, d, point);
    return d;
}

// Appends the point to the sub-fragment and hashes it under its db node. From then on findFragNode
// finds it, which is what the callers' asserts against adding a point twice rely on.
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
        // The weights count from 0 while the node list starts at its own lower bound, hence the
        // subtraction.
        const double w = d->NodeWeight.elements[i - d->ConstraintNode.lower];
        for (int k = 0; k < 3; ++k) p[k] += w * x[k];
    }
    for (int k = 0; k < 3; ++k) d->point[k] = p[k];
}

// The point is linear in the nodes, so each gets its weight's share. Weights 0.25 and 0.75 split a
// gradient of 4 into 1 and 3, and as the weights sum to 1 nothing is lost.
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
    // Node order is fixed by ep_addProjDonorPoint: the hydrogen first, then the heavy atom.
    d->ConstraintNode.get(d->ConstraintNode.lower)->crdAndGrad(crd, crd, h, g);
    d->ConstraintNode.get(d->ConstraintNode.lower + 1)->crdAndGrad(crd, crd, x, g);
    double* v = d->scratch;
    for (int k = 0; k < 3; ++k) v[k] = h[k] - x[k];
    // The raw length is stored, so donorGradient has to apply the same floor again.
    v[3] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    const double len = v[3] < 1e-10 ? 1e-10 : v[3];
    // The distance counts from the heavy atom, not from the hydrogen. With X at 0, H at 0.010 and
    // a value of 0.028, the point lies at 0.028 on the same line.
    for (int k = 0; k < 3; ++k) d->point[k] = x[k] + d->value * v[k] / len;
}

// Works from the v and |v| that donorPosition left in scratch, so that must have run for the
// current coordinates.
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
        // gu is the gradient's component along the bond. Moving H along the bond does not move the
        // point, so this part is taken out of the hydrogen's share.
        gu += u[k] * d->grad[k];
    }
    const double s = d->value / len;
    for (int k = 0; k < 3; ++k) {
        const double toH = s * (d->grad[k] - gu * u[k]);
        gH[k] += toH;
        // X gets what H does not, so the two shares add up to the point's gradient.
        gX[k] += d->grad[k] - toH;
    }
}

}  // namespace

// Returns null when count is below 1 or a node is not in the model. Both tests come before the
// derived atom is created, so a refusal leaves the model unchanged.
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
        // Stored weights are normalized to sum to 1, which the position and gradient functions
        // assume: 1, 1, 2 become 0.25, 0.25, 0.5.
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
    // The hydrogen's first bond defines the donor direction; a hydrogen without a bond has none
    // and yields null.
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
    // Lengths come in data-model units and the model works in hundredths of them, so 280 is stored
    // as 2.8.
    ep_rDerivedAtomValue(d, donorDistanceTag, distance / 100.0);
    d->kind = donorKind;
    d->posFunc = donorPosition;
    d->gradFunc = donorGradient;
    enter(sH, d, point);
    return d;
}

// A fixed point has no constituent nodes to take a sub-fragment from, so it goes into the first
// one. Its position is written once here, converted to model units.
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

// Reads the node's current position into out and converts it back to data-model units. The
// sub-fragment must have exactly one sub-conformation, otherwise it would be unclear which
// geometry is meant.
void ep_setDerivedPoint(ep_Frag* frag, ku_Point* out, db_Node* node)
{
    EP_ASSERT(out);
    ep_SubFrag* s = nullptr;
    ep_Node* n = epi::findFragNode(frag, node, &s);
    EP_ASSERT(n && s->SubConf.count == 1);
    ep_SubConf* c = s->SubConf.at(s->SubConf.lower);
    // An active sub-conformation has its coordinates in the frag's vector, an inactive one in its
    // own AtomCrd.
    double* crd = c->frag ? ep_gFragSubConfCrd(frag, c) : c->AtomCrd.elements;
    double *x, *g;
    n->crdAndGrad(crd, crd, x, g);
    *out = ku_Point(x[0] * 100.0, x[1] * 100.0, x[2] * 100.0);
}

short ep_tNodeAdded(ep_Frag* frag, db_Node* node) { return epi::findFragNode(frag, node, nullptr) ? 1 : 0; }

// Asks the hash of each sub-fragment in turn and returns the first hit. On a miss subFrag is left
// untouched, so callers preset it to null.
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

// Unlike the other ep_addProj functions it takes the distance in model units and stores it
// unscaled. subFrag returns the atom's sub-fragment, or null if the atom is not in the model.
ep_Node* ep_addProjAtomPoint(ep_Frag* frag, db_Atom* atom, db_Node* point, int, double distance, short skipHydrogens,
                             ep_SubFrag*& subFrag)
{
    EP_ASSERT(frag && atom && point);
    subFrag = nullptr;
    ep_Node* centre = epi::findFragNode(frag, atom, &subFrag);
    if (!centre) return nullptr;
    ep_Node* nodes[maxAcceptorNeighbours + 1] = {centre};
    int m = 1;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* nb = db_oOtherAtomBond(b, atom);
        if (skipHydrogens && du_tAtomIsHydrogen(nb)) continue;
        ep_SubFrag* s = nullptr;
        ep_Node* n = epi::findFragNode(frag, nb, &s);
        // One neighbour outside the model rejects the point, since leaving it out would tilt the
        // mean direction.
        if (!n) return nullptr;
        // The bound is tested before the write: m = 10 fills the last of the 11 entries.
        EP_ASSERT(s == subFrag && m <= maxAcceptorNeighbours);
        nodes[m++] = n;
    }
    // Without a counted neighbour there is no direction to project along.
    if (m == 1) return nullptr;
    return makeAcceptorPoint(subFrag, point, nodes, m, meanBondKind, distance);
}

// Chooses the construction from the acceptor's symmetry and bond count. Cases where the bonds'
// mean direction settles the point go to ep_addProjAtomPoint; those with a pair of possible points
// need a canonical neighbour order and the lone pair type.
ep_Node* ep_addProjAcceptorPoint(ep_Frag* frag, db_Node* point, db_Atom* acceptor, dm_LonePairType type,
                                 double distance)
{
    EP_ASSERT(frag && point && acceptor && !epi::findFragNode(frag, point, nullptr));
    const double d = distance / 100.0;
    const dm_SymmetryGroupType symmetry = dm_calcCrudeAtomSymmetry(acceptor);
    const int bonds = du_sAtomBond(acceptor);
    const bool td2 = symmetry == dm_SymTd && bonds == 2;
    const bool d3h1 = symmetry == dm_SymD3h && bonds == 1;
    const bool mean = (symmetry == dm_SymTd && bonds == 3) || (symmetry == dm_SymDlh && bonds == 1) ||
                      (symmetry == dm_SymD3h && bonds == 2);
    if (mean) {
        ep_SubFrag* s = nullptr;
        ep_Node* n = ep_addProjAtomPoint(frag, acceptor, point, type, d, 0, s);
        if (n) ep_rDerivedAtomValue(n->vDerivedAtom(), acceptorDistanceTag, d);
        return n;
    }
    if (!td2 && !d3h1) {
        static const ku_msg channel(1, 34);
        channel.ku_sendMsg("UnrecognizedAcceptor", true) << static_cast<int>(symmetry) << bonds;
        return nullptr;
    }
    db_Atom *x = nullptr, *y = nullptr;
    if (td2) {
        if (dm_tAtomIsLinear(acceptor)) return nullptr;
        dm_getCanonicalizedTdAtomsTwoSubstituents(acceptor, x, y);
    } else {
        dm_getCanonicalizedD3hAtomsOneSubstituent(acceptor, x, y);
        // x is tested for null before dm_tAtomIsLinear uses it; keep that order.
        if (dm_tAtomIsLinear(acceptor) || !x || dm_tAtomIsLinear(x) || !y) return nullptr;
    }
    ep_SubFrag *sa = nullptr, *sx = nullptr, *sy = nullptr;
    // The acceptor goes first, then x and y in canonical order, because swapping x and y can
    // exchange the two points of a pair.
    ep_Node* nodes[3] = {epi::findFragNode(frag, acceptor, &sa), epi::findFragNode(frag, x, &sx),
                         epi::findFragNode(frag, y, &sy)};
    if (!nodes[0] || !nodes[1] || !nodes[2]) return nullptr;
    EP_ASSERT(sa == sx && sa == sy);
    // The first type of each pair selects the base kind; any other type selects the second point.
    const int kind = td2 ? (type == dm_LonePairTd1 ? tdPairKind : tdPairKind + 1)
                         : (type == dm_LonePairD3h1 ? trigonalPairKind : trigonalPairKind + 1);
    return makeAcceptorPoint(sa, point, nodes, 3, kind, d);
}
