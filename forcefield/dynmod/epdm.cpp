// Dynamic modes: the builders that record a bond rotation or a corner flap on a
// model, and the minimisers that apply them to a geometry: the prescribed turn,
// a bounded relaxation (torsion space for the rotation, cartesian space for the
// flap), the undo of a move that costs too much, and the write-back.
#include <climits>
#include <cmath>

#include "dmElemProps.h"
#include "dmHDirections.h"
#include "ep.h"
#include "epDynModes.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMinim.h"
#include "zym/kernel/kuVar.h"
#include "zym/kf/kuFitdata.h"

namespace {

constexpr int cornerFlapKind = 0;
constexpr int bondRotationKind = 1;
constexpr int cartesianMode = 2;
// The centroid tether of the corner flap: bounds 0, force constant as callers give
// constraint constants (stored x 10 by the bond parameterisation).
constexpr double centroidTetherConst = 1200.0;
constexpr double tetherConstFloor = 65.0;
// The kernel minimisers' reporting switch and period, which they ignore.
constexpr short noReport = 0;
constexpr int reportPeriod = INT_MAX;

// The relaxations of a dynamic mode run their full cycle budget.
int keepGoing(void*, int, int, int, double, double, double*) { return ku_minimContinue; }

ep_Atom* atomNodeOf(ep_Frag* frag, db_Atom* a, ep_SubFrag*& subFrag)
{
    EP_ASSERT(a);
    ep_Atom* node = nullptr;
    ep_findFragDBNodeAtom(frag, a, subFrag, node);
    EP_ASSERT(node);
    return node;
}

double* subConfCrd(ep_Frag* frag, ep_SubConf* c) { return ep_gFragSubConfCrd(frag, c); }

// The atom nodes reachable from `from` without crossing the two axis atoms.
void collectSide(ep_Frag* frag, db_Atom* from, db_Atom* stop1, db_Atom* stop2, ku_VecT<ep_Node*>& nodes, int& count)
{
    db_Frag* f = from->frag();
    EP_ASSERT(f);
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), false);
    stop1->setBit(bit.get(), true);
    stop2->setBit(bit.get(), true);
    count = 0;
    ep_collectDynModSideNodes(frag, from, bit.get(), count, nodes);
}

// A new mode on the sub-fragment, which may hold no other: its axis, kind and three
// anchors, and as moved nodes the side of `from` beyond the axis atoms (from's own
// node included or not).
ep_DynMod* attachMode(ep_Frag* frag, ep_SubFrag* s, ep_Atom* axis0, ep_Atom* axis1, int kind,
                      ep_Node* const (&anchors)[3], db_Atom* from, db_Atom* stop1, db_Atom* stop2, bool withFrom)
{
    EP_ASSERT(s && !s->DynMod);
    ep_DynMod* d = ep_cDynMod();
    ep_aSubFragDynMod(s, d);
    ep_aDynModRotAxisNode0(d, axis0);
    ep_aDynModRotAxisNode1(d, axis1);
    ep_rDynModKind(d, kind);
    for (ep_Node* n : anchors) ep_aiDynModAnchorNode(d, d->AnchorNode.end(), n);
    ku_VecT<ep_Node*> side;
    int count = 0;
    collectSide(frag, from, stop1, stop2, side, count);
    for (int i = withFrom ? 0 : 1; i < count; ++i) ep_aiDynModRotNode(d, d->RotNode.end(), side[i]);
    return d;
}

int settingCycles(const char* key) { return ku_varGetInt(ku_varGet(key)); }

// One relaxation of the corner flap over the cartesian coordinates.
void relaxCartesian(ep_Frag* frag, int cycles, short resetHessian)
{
    frag->mode = cartesianMode;
    ep_sizeFragCrdHess(frag);
    double eOut = 0.0, gOut = 0.0;
    int status = 0, nEval = 0;
    ku_quasiNewton(frag, ep_cartEnergyAndGradientCallBack, keepGoing, noReport, reportPeriod, 0.001, 0.001, 1.0,
                   cycles, frag->crdCount, frag->Crd.elements, frag->CrdGrad.elements, frag->CrdHess.elements,
                   resetHessian, eOut, gOut, status, nEval);
}

// One relaxation of the bond rotation over the torsion variables, started from the
// coordinates as they stand.
void relaxTorsions(ep_Frag* frag, int cycles)
{
    ep_readFragTor(frag);
    double eOut = 0.0, gOut = 0.0;
    int status = 0, nEval = 0;
    ku_conjugateGradient(frag, ep_torEnergyAndGradientCallBack, keepGoing, noReport, reportPeriod, 0.001, 0.001,
                         ku_10Ang_g, 0, cycles, frag->torCount, frag->Tor.elements, frag->TorGrad.elements, eOut,
                         gOut, status, nEval);
}

}  // namespace

void ep_collectDynModSideNodes(ep_Frag* frag, db_Atom* x, db_UBit bit, int& count, ku_VecT<ep_Node*>& nodes)
{
    EP_ASSERT(frag && x);
    x->setBit(bit, true);
    ep_SubFrag* s = nullptr;
    ep_Atom* node = nullptr;
    if (ep_findFragDBNodeAtom(frag, x, s, node)) nodes[count++] = node;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        db_Atom* y = db_oOtherAtomBond(b, x);
        if (y && !y->isBitSet(bit)) ep_collectDynModSideNodes(frag, y, bit, count, nodes);
    }
}

short ep_buildBondDMConstraints(ep_Frag* frag, db_Bond* bond, db_Atom* a)
{
    EP_ASSERT(frag && bond && a && (a == bond->atom1() || a == bond->atom2()));
    db_Atom* b = a == bond->atom1() ? bond->atom2() : bond->atom1();
    if (!ep_tDBBondIsRotatable(bond) || !ep_tDBAtomIsRotatable(a, dm_calcCrudeAtomSymmetry(a)) ||
        !ep_tDBAtomIsRotatable(b, dm_calcCrudeAtomSymmetry(b)))
        return 0;
    // Every look-up comes before anything is built.
    ep_Atom* third = nullptr;
    for (db_Bond* e = b->firstBond(); e && !third; e = b->nextBond(e)) {
        db_Atom* y = db_oOtherAtomBond(e, b);
        if (y == a) continue;
        ep_SubFrag* ignored = nullptr;
        ep_findFragDBNodeAtom(frag, y, ignored, third);
    }
    EP_ASSERT(third);
    ep_SubFrag* s = nullptr;
    ep_SubFrag* sb = nullptr;
    ep_Atom* na = atomNodeOf(frag, a, s);
    ep_Atom* nb = atomNodeOf(frag, b, sb);
    ep_RotTorsion* torsion = ep_findNodeNodeRotTorsion(na, nb);
    EP_ASSERT(torsion && !s->DynMod);

    ep_DynMod* d = attachMode(frag, s, na, nb, bondRotationKind, {na, nb, third}, a, a, b, false);
    ep_aDynModRigidRotTorsion(d, torsion);
    ep_rRotTorsionRigid(torsion, 1);
    return 1;
}

short ep_buildCornerFlapDMConstraints(ep_Frag* frag, db_Atom* a1, db_Atom* a2, db_Atom* a3, db_Atom* a4,
                                      db_Atom* a5)
{
    EP_ASSERT(frag && a1 && a1->frag());
    ep_SubFrag* s = nullptr;
    ep_SubFrag* other = nullptr;
    ep_Atom* n1 = atomNodeOf(frag, a1, s);
    ep_Atom* n2 = atomNodeOf(frag, a2, other);
    ep_Atom* n3 = atomNodeOf(frag, a3, other);
    atomNodeOf(frag, a4, other);
    atomNodeOf(frag, a5, other);
    EP_ASSERT(!s->DynMod);

    ep_DynMod* d = attachMode(frag, s, n2, n3, cornerFlapKind, {n1, n2, n3}, a1, a2, a3, true);
    ep_rAtomFrozen(n1, 1);
    ep_rAtomFrozen(n2, 1);
    ep_rAtomFrozen(n3, 1);

    db_Frag* own = db_cFrag();
    ep_aDynModDBFrag(d, own);
    ep_Node* fixed = ep_addFixedPoint(frag, du_addMarker(own, 6), ku_Point(0.0, 0.0, 0.0));
    ep_aDynModCentroidFixedAtom(d, ep_vNodeFixedAtom(fixed));
    ku_VecT<db_Node*> pair;
    pair[0] = a4;
    pair[1] = a5;
    ep_Node* centroid = ep_addCentroid(frag, du_addMarker(own, 6), pair, 2);
    EP_ASSERT(centroid);
    ep_aDynModCentroidDerivedAtom(d, ep_vNodeDerivedAtom(centroid));

    // The tether joins the two points directly and sits in no constraint list: the
    // energy sums reach it through the mode.
    const double lower = 0.0, upper = 0.0;
    ep_BondConstraint* tether = ep_cBondConstraint();
    ep_aBondLeftNode(tether, fixed);
    ep_aBondRightNode(tether, centroid);
    tether->lowerBound = lower / 100.0;
    tether->upperBound = upper / 100.0;
    ku_VecT<double> c;
    c[0] = 0.0;
    c[1] = centroidTetherConst > 0.0 ? centroidTetherConst : tetherConstFloor;
    ep_parameterizeBond(tether, (lower + upper) / 2.0, 2, c);
    ep_aDynModCentroidBondConstraint(d, tether);
    return 1;
}

void ep_setupDynModMinimization(ep_Frag* frag, db_Geom* geom, ep_SubFrag*& s, ep_SubConf*& c, ep_DynMod*& d,
                                double& refEnergy, short& fresh)
{
    EP_ASSERT(frag && geom && frag->SubFrag.count > 0);
    fresh = 0;
    s = frag->SubFrag.at(frag->SubFrag.lower);
    bool made = false;
    if (s->SubConf.count > 0) {
        c = s->SubConf.at(s->SubConf.lower);
    } else {
        c = ep_caSubFragSubConf(s);
        ep_activateFragSubConf(frag, c);
        ep_loadDBGeomSubConf(geom, frag, s, c);
        made = true;
    }
    ep_updateSubConfLiveVDWPairs(subConfCrd(frag, c), s, c, s->vdwCutOff);
    d = s->DynMod;
    EP_ASSERT(d);
    if (!made) {
        refEnergy = d->refEnergy;
        ep_saveFragCrd(frag);
        return;
    }
    if (d->kind == cornerFlapKind) {
        frag->mode = cartesianMode;
        ep_computeFragEnergyAndGradient(frag);
        fresh = 1;
        ep_sizeFragCrdHess(frag);
    } else {
        ep_readFragTor(frag);
        ep_computeFragTorEnergyAndGradient(frag);
        fresh = 1;
        ep_sizeFragTorHess(frag);
    }
    refEnergy = c->energy;
    ep_rDynModRefEnergy(d, refEnergy);
    ep_sizeFragOrigCrdForRestore(frag);
    ep_saveFragCrd(frag);
}

void ep_rotateDynModNodes(ep_Frag* frag, ep_SubConf* c, ep_DynMod* d, double theta)
{
    EP_ASSERT(frag && c && d && d->RotAxisNode0 && d->RotAxisNode1);
    double* crd = subConfCrd(frag, c);
    double p0[3], p1[3];
    ep_gNodePoint(d->RotAxisNode0, crd, p0[0], p0[1], p0[2]);
    ep_gNodePoint(d->RotAxisNode1, crd, p1[0], p1[1], p1[2]);
    double u[3] = {p0[0] - p1[0], p0[1] - p1[1], p0[2] - p1[2]};
    ku_normalize(u[0], u[1], u[2]);
    double m[12];
    ep_computeRotationAboutAxis(p1, u, std::sin(theta), std::cos(theta), m);
    for (int i = d->RotNode.lower; i < d->RotNode.end(); ++i) {
        ep_Node* n = d->RotNode.at(i);
        double x, y, z;
        ep_gNodePoint(n, crd, x, y, z);
        ep_rNodePoint(n, crd, m[0] * x + m[3] * y + m[6] * z + m[9], m[1] * x + m[4] * y + m[7] * z + m[10],
                      m[2] * x + m[5] * y + m[8] * z + m[11]);
    }
}

void ep_placeDynModCentroidFixedPoint(ep_Frag* frag, ep_SubConf* c, ep_DynMod* d)
{
    EP_ASSERT(frag && c && d && d->CentroidFixedAtom && d->CentroidDerivedAtom);
    ep_DerivedAtom* centroid = d->CentroidDerivedAtom;
    ep_SubFrag* s = centroid->subFrag;
    EP_ASSERT(s);
    // The centroid's place follows the coordinates as they stand now.
    ep_computeDerivedAtomPositions(subConfCrd(frag, c), s, c);
    for (int k = 0; k < 3; ++k) ep_rFixedAtomPoint(d->CentroidFixedAtom, k, ep_gDerivedAtomPoint(centroid, k));
}

void ep_refitDynModToDBGeom(ep_Frag* frag, ep_SubFrag* s, ep_SubConf* c, ep_DynMod* d, db_Geom* geom)
{
    EP_ASSERT(frag && s && c && d && geom && d->AnchorNode.count >= 3);
    double* crd = subConfCrd(frag, c);
    ku_Fitdata fit(true);
    for (int i = 0; i < 3; ++i) {
        ep_Node* anchor = d->AnchorNode.at(d->AnchorNode.lower + i);
        EP_ASSERT(anchor->DBNode);
        const ku_Point* p = db_f2ConfNodePoint(geom, anchor->DBNode);
        double x, y, z;
        ep_gNodePoint(anchor, crd, x, y, z);
        fit.addFitdataPointPair(p->x / 100.0, p->y / 100.0, p->z / 100.0, x, y, z, 1.0);
    }
    fit.findfit(0);
    for (int i = s->Atom.lower; i < s->Atom.end(); ++i) {
        ep_Atom* a = s->Atom.at(i);
        double x, y, z;
        ep_gNodePoint(a, crd, x, y, z);
        const ku_Point q = fit.mappoint(ku_Point(x, y, z));
        ep_rNodePoint(a, crd, q.x, q.y, q.z);
    }
}

namespace {

// Both minimisers: the turn, the relaxation, the undo of a move that costs more
// than dEmax (the unmoved structure relaxed instead), the return onto the anchors
// for a rotation and the write-back. energy is that of the structure written back.
void applyMode(ep_Frag* frag, db_Geom* geom, int kind, double turn, double dEmax, double& energy, double& undone)
{
    // A geometry with a non-finite point is refused, as by the other minimisation
    // entries: it stays as it is and no move is made.
    EP_ASSERT(frag && geom);
    if (!ep_tDBGeomFinite(geom)) {
        energy = 0.0;
        undone = 1.0;
        return;
    }
    const int cycles = settingCycles(kind == cornerFlapKind ? "forceField.dm.cartMinimizationCycles"
                                                            : "forceField.dm.torMinimizationCycles");
    ep_SubFrag* s = nullptr;
    ep_SubConf* c = nullptr;
    ep_DynMod* d = nullptr;
    double refEnergy = 0.0;
    short fresh = 0;
    ep_setupDynModMinimization(frag, geom, s, c, d, refEnergy, fresh);
    EP_ASSERT(d && d->kind == kind);
    ep_rotateDynModNodes(frag, c, d, turn);
    if (kind == cornerFlapKind) ep_placeDynModCentroidFixedPoint(frag, c, d);
    const auto relax = [&] {
        if (kind == cornerFlapKind)
            relaxCartesian(frag, cycles, fresh);
        else
            relaxTorsions(frag, cycles);
    };
    // The energy as the setup measures it: pairs refilled by distance, one evaluation
    // in the mode's space.
    const auto measure = [&] {
        ep_updateSubConfLiveVDWPairs(subConfCrd(frag, c), s, c, s->vdwCutOff);
        if (kind == cornerFlapKind) {
            frag->mode = cartesianMode;
            ep_computeFragEnergyAndGradient(frag);
        } else {
            ep_readFragTor(frag);
            ep_computeFragTorEnergyAndGradient(frag);
        }
        return c->energy;
    };
    relax();
    undone = 0.0;
    if (measure() - refEnergy > dEmax) {
        ep_restoreFragCrd(frag);
        relax();
        undone = 1.0;
    }
    if (kind == bondRotationKind) ep_refitDynModToDBGeom(frag, s, c, d, geom);
    ep_saveFragSubConfCrd(frag, s, c);
    ep_storeSubConfDBGeom(frag, s, c, geom);
    dm_tidyDBGeomVorns(geom);
    // What the caller gets is the geometry as written, hydrogens re-placed: the model
    // takes it back and its energy is reported.
    ep_loadDBGeomSubConf(geom, frag, s, c);
    energy = measure();
}

}  // namespace

void ep_minimizeDBGeomDMCornerFlap(ep_Frag* frag, db_Geom* geom, double angle, double dEmax, int, double& energy,
                                   double& undone)
{
    applyMode(frag, geom, cornerFlapKind, angle, dEmax, energy, undone);
}

void ep_minimizeDBGeomDMBondRotation(ep_Frag* frag, db_Geom* geom, double angle, double dEmax, int,
                                     double& energy, double& undone)
{
    applyMode(frag, geom, bondRotationKind, -angle, dEmax, energy, undone);
}
