// Vector operations over kernel points and arrays, and atom move lists (see
// dmVector.h).
#include "dmVector.h"

#include <cmath>

#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuStkT.h"

#define DM_VECTOR_FAIL() ku_noMsgFail("dmVector.cpp", __LINE__)

namespace {

// Below this squared length a cross product gives no plane: the dihedral is not
// defined.
constexpr double kZeroProduct2 = 1e-20;
// Lengths at or below this are scaled as if they were this long, so that a zero
// vector stays zero instead of becoming NaN.
constexpr double kMinLength = 1e-10;

}  // namespace

void dm_formVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z)
{
    if (!a || !b) ku_err::ku_assertFail("dm_formVector : null point!!\n");
    if (a == b) ku_err::ku_assertFail("dm_formVector : points are identical!!\n");
    x = a->x - b->x;
    y = a->y - b->y;
    z = a->z - b->z;
}

void dm_formUnitVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z, double& length)
{
    dm_formVector(a, b, x, y, z);
    length = ku_sqrt(x * x + y * y + z * z);
    // Coincident points: the floor on the divisor leaves (0, 0, 0) with length 0.
    double scale = 1.0 / (length > kMinLength ? length : kMinLength);
    x *= scale;
    y *= scale;
    z *= scale;
}

void dm_formUnitVector(ku_Point* a, ku_Point* b, double& x, double& y, double& z)
{
    double length = 0.0;
    dm_formUnitVector(a, b, x, y, z, length);
}

double dm_getDihedralAngle360(ku_Point* a, ku_Point* b, ku_Point* c, ku_Point* d)
{
    double u[3], v[3], w[3];
    dm_formVector(a, b, u[0], u[1], u[2]);
    dm_formVector(c, b, v[0], v[1], v[2]);
    dm_formVector(d, c, w[0], w[1], w[2]);

    double p[3], q[3];
    dm_crossVector(u, v, p);
    dm_crossVector(w, v, q);
    // Collinear (or coincident) points span no plane on that side.
    if (dm_squaredLength(p) <= kZeroProduct2) return dm_UNDEFINED_DIHEDRAL;
    if (dm_squaredLength(q) <= kZeroProduct2) return dm_UNDEFINED_DIHEDRAL;

    double theta = ku_vecAngle3(p, q);
    return dm_dotVector(q, u) > 0.0 ? theta : -theta;
}

void dm_normalizeVector(double v[3])
{
    if (!v) DM_VECTOR_FAIL();
    ku_normalize(v[0], v[1], v[2]);
}

void dm_vectorDifference(const double a[3], const double b[3], double out[3])
{
    if (!a || !b || !out) DM_VECTOR_FAIL();
    out[0] = b[0] - a[0];
    out[1] = b[1] - a[1];
    out[2] = b[2] - a[2];
}

double dmi_vectorLength(double x, double y, double z) { return ku_sqrt(x * x + y * y + z * z); }

void dm_anyPerpendicularUnitVector(const double u[3], double out[3])
{
    const double ax = std::fabs(u[0]), ay = std::fabs(u[1]), az = std::fabs(u[2]);
    double e[3] = {0.0, 0.0, 0.0};
    if (ax <= ay && ax <= az)
        e[0] = 1.0;
    else if (ay <= az)
        e[1] = 1.0;
    else
        e[2] = 1.0;
    dm_crossVector(u, e, out);
    if (!(dm_squaredLength(out) > 0.0)) {
        dm_setVector(out, 0.0, 0.0, 1.0);
        return;
    }
    ku_normalize(out[0], out[1], out[2]);
}

void dm_turnVector(double angle, const double axis[3], double v[3])
{
    if (!axis || !v) DM_VECTOR_FAIL();
    ku_MatrixT<double> M(3, 3);
    ku_rotateMatrix(M, angle, axis[0], axis[1], axis[2]);
    const ku_MatrixT<double>& r = M;
    const double x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; ++i) v[i] = r[i][0] * x + r[i][1] * y + r[i][2] * z;
}

// --- atom move lists --------------------------------------------------------------------

namespace {

struct Frame {
    db_Atom* atom = nullptr;
    int pos = 0;
};

inline void resetList(int& count, ku_VecT<db_Atom*>& list)
{
    count = 0;
    list.clear();
}

inline void appendAtom(db_Atom* atom, int& count, ku_VecT<db_Atom*>& list)
{
    list.setSize(count);
    list.append(atom);
    ++count;
}

inline void listAlone(db_Atom* atom, int& count, ku_VecT<db_Atom*>& list)
{
    resetList(count, list);
    appendAtom(atom, count, list);
}

// The two ends of a bond between atoms.
inline void bondAtoms(db_Bond* bond, db_Atom*& a1, db_Atom*& a2)
{
    a1 = bond->atom1();
    a2 = bond->atom2();
    if (!a1 || !a2) DM_VECTOR_FAIL();
}

// Lists the side of `root` (through `rootBond`, of which `far` is the other end):
// first with `limit`; when that side holds more than limit atoms, the side of
// `far` instead (through `farBond`, walked in full, so that a ring through the
// moving part is always found). With `withRoot`, the root of the side walked is
// appended last.
void listSmallerSide(db_Frag* frag, db_Atom* root, db_Bond* rootBond, db_Atom* far, db_Bond* farBond, int limit,
                     bool withRoot, int& count, ku_VecT<db_Atom*>& list)
{
    resetList(count, list);
    db_Atom* walked = root;
    dm_getAtomMoveList(frag, root, rootBond, limit, count, list);
    if (count > limit) {
        resetList(count, list);
        walked = far;
        dm_getAtomMoveList(frag, far, farBond, du_sFragAtom(frag), count, list);
    }
    if (withRoot) appendAtom(walked, count, list);
}

}  // namespace

void dm_getAtomMoveList(db_Frag* frag, db_Atom* root, db_Bond* bond, int limit, int& count, ku_VecT<db_Atom*>& list)
{
    if (!frag) ku_err::ku_assertFail("dm_getAtomMoveList: Nil frag passed");
    if (!root || !bond) DM_VECTOR_FAIL();
    db_Atom* other = db_oOtherAtomBond(bond, root);
    if (!other || root->frag() != frag) DM_VECTOR_FAIL();

    db_ScopedUBit atomBit;
    db_ScopedUBit bondBit;
    const db_UBit ab = atomBit.get(), bb = bondBit.get();
    frag->setAtomBits(ab, false);
    frag->setBondBits(bb, false);
    root->setBit(ab, true);
    // The moving bond itself is never walked: the walk stays on root's side.
    bond->setBit(bb, true);
    list.setSize(count);

    if (count > limit) return;
    ku_StkT<Frame> stack(64);
    stack.push(Frame{root, 0});
    while (!stack.empty()) {
        Frame& f = stack.top();
        const db_EdgeList& edges = f.atom->edges();
        if (f.pos >= edges.size()) {
            stack.pop();
            continue;
        }
        db_Atom* here = f.atom;
        db_Edge* e = edges[f.pos++];
        if (!e->isBond() || e->isBitSet(bb)) continue;
        e->setBit(bb, true);
        db_Atom* y = db_vNodeAtom(e->otherEdgeOwner(here));
        if (!y) continue;
        if (y == other) ku_err::ku_assertFail("di_getAtomMoveList: cycle found in molecule");
        if (y->isBitSet(ab)) continue;
        y->setBit(ab, true);
        appendAtom(y, count, list);
        // A step does not descend from an atom once the count exceeds the limit.
        if (count <= limit) stack.push(Frame{y, 0});
    }
}

void dm_getTorsionAtomMoveList(db_Frag* frag, db_Bond* bond, int& count, ku_VecT<db_Atom*>& list)
{
    if (!frag) ku_err::ku_assertFail("dm_getTorsionAtomMoveList: Nil frag passed");
    if (!bond) ku_err::ku_assertFail("dm_getTorsionAtomMoveList: Nil bond passed");
    resetList(count, list);
    db_Atom *a1, *a2;
    bondAtoms(bond, a1, a2);
    if (du_sAtomBond(a1) > 1 && du_sAtomBond(a2) > 1) {
        int limit = (du_sFragAtom(frag) - 1) / 2 - 1;
        listSmallerSide(frag, a1, bond, a2, bond, limit, false, count, list);
    }
}

void dm_getBondAtomMoveList(db_Frag* frag, db_Bond* bond, int& count, ku_VecT<db_Atom*>& list)
{
    if (!frag) ku_err::ku_assertFail("dm_getBondAtomMoveList: Nil frag passed");
    if (!bond) ku_err::ku_assertFail("dm_getBondAtomMoveList: Nil bond passed");
    resetList(count, list);
    db_Atom *a1, *a2;
    bondAtoms(bond, a1, a2);
    if (du_sAtomBond(a1) <= 1) {
        listAlone(a1, count, list);
    } else if (du_sAtomBond(a2) <= 1) {
        listAlone(a2, count, list);
    } else {
        int limit = (du_sFragAtom(frag) - 1) / 2 - 1;
        listSmallerSide(frag, a1, bond, a2, bond, limit, true, count, list);
    }
}

void dm_getBondAngleAtomMoveList(db_Frag* frag, db_Bond* bond1, db_Bond* bond2, int& count, ku_VecT<db_Atom*>& list)
{
    if (!frag) ku_err::ku_assertFail("dm_getBondAngleAtomMoveList: Nil frag passed");
    if (!bond1) ku_err::ku_assertFail("dm_getBondAngleAtomMoveList: Nil bond1 passed");
    if (!bond2) ku_err::ku_assertFail("dm_getBondAngleAtomMoveList: Nil bond2 passed");
    resetList(count, list);
    db_Atom *p1, *p2, *q1, *q2;
    bondAtoms(bond1, p1, p2);
    bondAtoms(bond2, q1, q2);
    db_Atom* shared = nullptr;
    if (bond1 != bond2) {
        if (p1 == q1 || p1 == q2)
            shared = p1;
        else if (p2 == q1 || p2 == q2)
            shared = p2;
    }
    if (!shared) ku_err::ku_assertFail("dm_getBondAngleAtomMoveList: bond1, bond2 not joined");

    db_Atom* first = bond2->otherEdgeOwner(shared) == q1 ? q1 : q2;   // outer atom of bond 2
    db_Atom* second = bond1->otherEdgeOwner(shared) == p1 ? p1 : p2;  // outer atom of bond 1
    int firstBonds = du_sAtomBond(first), secondBonds = du_sAtomBond(second);
    if (firstBonds <= 1) {
        listAlone(first, count, list);
    } else if (secondBonds < 2) {
        listAlone(second, count, list);
    } else {
        int limit = (du_sFragAtom(frag) - 1) / 2 - 2;
        listSmallerSide(frag, first, bond2, second, bond1, limit, true, count, list);
    }
}
