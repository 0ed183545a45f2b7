// Valence, charges and hydrogens of atoms; aromatic-ring groups; hydrogens of
// query atoms.
#include "dmValence.h"

#include <cmath>
#include <vector>

#include "dm2DPlace.h"
#include "dmCycAtom.h"
#include "dmCycle.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "dmRing.h"
#include "dmRingPerception.h"
#include "dmAromatic.h"
#include "dmVector.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/du/duGroup.h"
#include "zym/dx/dxPeriodicTable.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Hydrogen's electronegativity, read from the hydrogen element on first use
// (0.0 means not read yet).
double g_hydrogenElectronegativity = 0.0;

// Returns 0.0 when the element table gives no hydrogen. Because 0.0 also marks the value as
// unread, the lookup is then tried again on the next call.
double hydrogenElectronegativity()
{
    if (g_hydrogenElectronegativity == 0.0) {
        const db_Elem* h = du_getElem(1);
        if (h) g_hydrogenElectronegativity = h->electronegativity();
    }
    return g_hydrogenElectronegativity;
}

// Gives -1 for a null atom or an atom without an element, so callers can pass the far end of a
// bond straight in and compare with an atomic number; -1 matches none of them.
inline int elemType(const db_Atom* atom) { return atom && atom->elem() ? atom->elem()->atomicNumber() : -1; }

// The atom itself must not be null; an atom without an element has no legal valence.
inline bool legalValence(const db_Atom* atom, int v) { return atom->elem() && atom->elem()->legalValence(v); }


// A neighbour that is a hydrogen with exactly one bond.
inline bool isTerminalHydrogen(const db_Atom* atom) { return atom && du_tAtomIsHydrogen(atom) && du_sAtomBond(atom) == 1; }

// Whether v is an acceptable valence by the element's table: 0, or legal.
inline bool valenceByTable(const db_Atom* atom, int v) { return v >= 0 && v <= 7 && (v == 0 || legalValence(atom, v)); }

// The most bonds a metal is taken to carry in a complex (a sandwich compound's ten,
// a lanthanide's twelve).
constexpr int kMaxMetalValence = 12;

inline bool isMetal(const db_Atom* atom)
{
    // The range test comes before the table lookup, so the -1 of an atom without an element, or a
    // number past the end of the table, never reaches the flags.
    const int z = elemType(atom);
    return z > 0 && z <= dx_PeriodicTable::maxAtomicNumber && (dx_PeriodicTable::flags(z) & dx_ElemIsMetal) != 0;
}

// A metal's bonds in a text or a structure are often coordinate bonds written as
// single bonds (a chelate's four or six on nickel or copper), so any count up to
// kMaxMetalValence is a valence it takes, beyond the valences of its element.
inline bool metalValence(const db_Atom* atom, int v) { return v >= 0 && v <= kMaxMetalValence && isMetal(atom); }

// The single bonds of a non-metal atom to metals: each may be a coordinate bond
// made with one of its lone pairs (the NH2 of a copper ethylenediamine complex, a
// water on iron), one bond beyond its covalent valence.
int coordinateBonds(const db_Atom* atom)
{
    // A metal has no coordinate bonds of its own here. Its allowance comes from kMaxMetalValence
    // instead, so a metal-metal bond is not counted at either end.
    if (isMetal(atom)) return 0;
    int k = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (b->code() == 100 && isMetal(db_oOtherAtomBond(b, atom))) ++k;
    return k;
}

// The standard way of adding a hydrogen: du_addAtom, du_addBond, code 100,
// direction 0 at both ends.
void addHydrogen(db_Atom* atom, db_Atom*& hydrogen, db_Bond*& bond)
{
    // The atom must belong to a fragment. The new hydrogen gets no position here; each caller
    // places it in the geometry, if there is one.
    db_Frag* frag = atom->frag();
    hydrogen = du_addAtom(frag, du_getElem(1));
    bond = du_addBond(frag, atom, hydrogen);
    bond->setCode(100);
    bond->setDirection1(0);
    bond->setDirection2(0);
}

double idealXHLength(const db_Atom* atom) { return dm_getIdealBondLength(atom->elem(), du_getElem(1), 100); }

// The direction opposite a set of unit vectors (from the neighbours towards the
// centre): their normalised sum; when they cancel, the normal of the plane they
// span (on the side of the small remaining sum); when that is undefined too
// (collinear), any perpendicular of the first non-zero vector; (0, 0, 1) when
// every vector is zero.
void directionAwayFrom(double (*u)[3], int n, double out[3])
{
    double s[3] = {0.0, 0.0, 0.0};
    for (int k = 0; k < n; ++k)
        for (int c = 0; c < 3; ++c) s[c] += u[k][c];
    // The sum is copied before it is normalised in place, because its sign is needed later to
    // choose the side of the plane.
    double keep[3];
    dm_copyVector(s, keep);
    if (dm_tNormalizeVector(s, 1e-8)) {
        dm_copyVector(s, out);
        return;
    }
    // The largest normal of a pair of the vectors.
    double best[3] = {0.0, 0.0, 0.0};
    // The cross product of two unit vectors has the sine of their angle as its length, so the
    // longest one comes from the pair furthest from collinear and gives the most stable normal.
    double bestLen = 0.0;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) {
            double c[3];
            dm_crossVector(u[i], u[j], c);
            const double len = std::sqrt(dm_squaredLength(c));
            if (len > bestLen) {
                bestLen = len;
                dm_copyVector(c, best);
                dm_scaleVector(best, 1.0 / len);
            }
        }
    if (bestLen > 1e-6) {
        dm_copyVector(best, out);
        // A centre that is almost flat still leans slightly to one side, and the normal is turned
        // to that side. When the sum is exactly zero the dot product is 0 and the normal stays as
        // computed.
        if (dm_dotVector(best, keep) < 0.0) dm_scaleVector(out, -1.0);
        return;
    }
    // Reached for a linear centre, for example (1, 0, 0) and (-1, 0, 0): the sum and the cross
    // product are both zero, so a perpendicular of (1, 0, 0) is taken.
    for (int k = 0; k < n; ++k) {
        double v[3];
        dm_copyVector(u[k], v);
        if (dm_tNormalizeVector(v, 1e-10)) {
            dm_anyPerpendicularUnitVector(v, out);
            return;
        }
    }
    dm_setVector(out, 0.0, 0.0, 1.0);
}

// Whether the nitrogen has a code-100 bond to an oxygen of charge -1.
bool hasSingleBondToNegativeOxygen(const db_Atom* nitrogen)
{
    for (db_Bond* b = nitrogen->firstBond(); b; b = nitrogen->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, nitrogen);
        if (b->code() == 100 && elemType(o) == 8 && o->charge() == -1) return true;
    }
    return false;
}

bool isAromaticGroupElem(const db_GElem* gelem)
{
    // A group without an element is not aromatic. The two names compared below are the whole
    // definition, shared by the completeness test and the deletion in dm_loadAromaticRings.
    if (!gelem) return false;
    static const ku_str aromatic("AromaticGroup");
    static const ku_str fused("FusedAromaticGroup");
    const ku_str& name = gelem->name();
    return name == aromatic || name == fused;
}

// Whether the edge belongs to some aromatic-ring group.
bool inAromaticGroup(const db_Edge* edge)
{
    for (int i = 0, n = edge->groupMembsSize(); i < n; ++i)
        if (isAromaticGroupElem(edge->groupMemb(i)->group()->elem())) return true;
    return false;
}

}  // namespace

// --- valence -----------------------------------------------------------------------------------

int dm_gAtomLargestValence(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_gAtomLargestValence: Null Atom!\n");
    // Stays 0 when the atom has no element or no legal valence from 7 down to 0.
    int largest = 0;
    if (const db_Elem* e = atom->elem())
        for (int v = 7; v >= 0; --v)
            if (e->legalValence(v)) {
                largest = v;
                break;
            }
    // Metals are raised to at least 12, whatever their element's table says. A non-metal gets one
    // extra per single bond to a metal: a nitrogen whose largest legal valence is 3, with one such
    // bond, gives 4.
    if (isMetal(atom)) return largest < kMaxMetalValence ? kMaxMetalValence : largest;
    return largest + coordinateBonds(atom);
}

// Returns 1 and stores the valence when it is acceptable and fits the aromatic state, otherwise 0.
// Corrections made on the way to charges and bond codes remain even when the result is 0, so a
// call can change the atom and its oxygen neighbours without succeeding.
short dm_setAtomValence(db_Atom* atom, short& aromaticMismatch)
{
    if (!atom) ku_err::ku_assertFail("dm_setAtomValence: Null Atom!\n");
    const int type = elemType(atom);
    int bondingOrder = du_gAtomBondingOrder(atom);
    int charge = atom->charge();
    // The charge is taken off the bonding order, which brings ions back to the neutral valence:
    // ammonium gives 4 - 1 = 3, and an alkoxide oxygen gives 1 - (-1) = 2.
    int v = bondingOrder - charge;
    bool acceptable = false;

    if (v > 7 && metalValence(atom, v)) {
        acceptable = true;
    } else if (v >= 0 && v <= 7) {
        if (v == 0 || legalValence(atom, v) || metalValence(atom, v)) {
            acceptable = true;
            if (type == 16 && charge > 0) {
                // Dative sulphur-oxygen bonds written as S+ - O-: make them S=O.
                for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
                    db_Atom* o = db_oOtherAtomBond(b, atom);
                    if (b->code() != 100 || elemType(o) != 8 || o->charge() != -1) continue;
                    if (v >= 6) break;
                    // Turning the bond into a double one adds 1 to the order and removes 1 from
                    // the charge, so order minus charge grows by 2. A sulphoxide written S+ - O-
                    // starts at 3 - 1 = 2 and ends at 4 - 0 = 4; a sulphone with charge +2 goes 2,
                    // 4, 6.
                    v += 2;
                    charge -= 1;
                    atom->setValence(v);
                    atom->setCharge(charge);
                    b->setCode(200);
                    o->setCharge(0);
                    ku_msg(4, 15).ku_sendMsg("DMDativeSOFixed", true);
                    if (charge == 0 || v >= 6) break;
                }
            }
        } else {
            bool repaired = false;
            // A nitro group or an aromatic amine oxide written with a neutral N=O: make
            // the first such bond the charge-separated N+ - O-. The repair moves one
            // charge from the oxygen to the nitrogen, so it applies only where both
            // are neutral; a nitrogen that carries a charge already (O=[n+] beside a
            // ring carbanion) is left as written, and the molecule keeps its net charge.
            if (type == 7 && charge == 0 && du_sAtomBond(atom) == 3 && (v == 5 || (v == 4 && atom->aromatic() == 1))) {
                for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
                    db_Atom* o = db_oOtherAtomBond(b, atom);
                    if (b->code() != 200 || elemType(o) != 8 || o->charge() != 0) continue;
                    ku_msg(4, 15).ku_sendMsg("DMGroupValenceFixed", true)
                        << (atom->aromatic() == 1 ? "An aromatic amine oxide" : "A nitro");
                    o->setCharge(-1);
                    atom->setCharge(1);
                    // For a nitro group with two N=O bonds the order is 5 and v is 5. After the
                    // first one becomes single the order is 4 and the charge 1, so the recomputed
                    // v is 3, in agreement with the value set here.
                    atom->setValence(3);
                    b->setCode(100);
                    repaired = true;
                    break;
                }
            }
            if (repaired) {
                // The repaired group decides the valence again.
                bondingOrder = du_gAtomBondingOrder(atom);
                charge = atom->charge();
                v = bondingOrder - charge;
                acceptable = valenceByTable(atom, v);
            } else if (atom->elem() && dm_gElemPeriodicCol(atom->elem()) == 13 && charge == -1 && bondingOrder == 4) {
                // A tetrahedral anion such as borohydride: order 4 and charge -1 give v = 5, which
                // the table has refused by this point. It is accepted, and 5 is the valence
                // stored.
                acceptable = true;
            }
        }
    }
    // Anything outside the accepted range is rejected first, and only a cation without bonds can
    // win it back. A sodium cation has v = 0 - 1 = -1, so its charge, 1, becomes its valence.
    if (v < 0 || (v > 7 && !metalValence(atom, v))) {
        acceptable = false;
        // A bare cation.
        if (charge > 0 && bondingOrder == 0 && legalValence(atom, charge)) {
            acceptable = true;
            v = charge;
        }
    }
    // A donor atom bonded to metals: its valence without some of those bonds (the
    // coordinate ones) is one of its element's.
    if (!acceptable && v > 0)
        for (int j = 1, k = coordinateBonds(atom); j <= k && !acceptable; ++j)
            if (valenceByTable(atom, v - j) && v - j > 0) acceptable = true;
    // Set on each call, also when the valence itself was refused. An aromatic atom must come out
    // at its element's default valence: a ring nitrogen of order 4 and charge 1 gives 3 and
    // matches if the default is 3.
    aromaticMismatch = (atom->aromatic() == 1 && atom->elem() && v != atom->elem()->defaultValence()) ? 1 : 0;
    if (acceptable && aromaticMismatch == 0) {
        atom->setValence(v);
        return 1;
    }
    return 0;
}

// Returns 1 for an oxygen singly bonded to an N+ that has no single bond to an O-. The oxygen
// under test counts as such a neighbour too, so once it carries -1 itself the answer is 0. The two
// counts are filled for oxygens and left at 0 for other elements; if several nitrogens qualify,
// the last one in bond order decides.
short dm_tNOxideOxygen(db_Atom* atom, int& nBonds, int& nHydrogens)
{
    nBonds = 0;
    nHydrogens = 0;
    if (!atom) ku_err::ku_assertFail("dm_tNOxideOxygen : null Atom!!\n");
    if (elemType(atom) != 8) return 0;
    short result = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        ++nBonds;
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (!other) continue;
        if (elemType(other) == 7 && other->charge() == 1 && b->code() == 100)
            result = hasSingleBondToNegativeOxygen(other) ? 0 : 1;
        if (elemType(other) == 1) ++nHydrogens;
    }
    return result;
}

// Brings the number of hydrogens into line with the stored valence, adding when some are missing
// and deleting when there are too many. The valence must therefore be set before the call, as
// dm_oxidizeAtom and dm_reduceAtom do.
void dm_refillAtomValence(db_Atom* atom, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind)
{
    if (!atom) ku_err::ku_assertFail("dm_refillAtomValence : null Atom!!\n");
    int m = dm_sAtomMissingHydrogens(atom);
    int nBonds = 0, nHydrogens = 0;
    if (dm_tNOxideOxygen(atom, nBonds, nHydrogens) && nBonds == 1 && nHydrogens == 0) {
        // An N-oxide written without charges: the oxygen is the O-.
        if (atom->charge() == 0) atom->setCharge(-1);
        // The missing count was taken before the charge was set, so the hydrogen a neutral oxygen
        // would need is still in it. With one bond and one missing hydrogen, m goes from 1 to 0
        // and nothing is added.
        m -= 1;
    }
    if (m == 0) return;
    if (m > 0) {
        // A cation less electronegative than hydrogen, such as a sodium ion, is left bare instead
        // of being turned into a hydride.
        if (atom->charge() > 0 && atom->elem() && hydrogenElectronegativity() > atom->elem()->electronegativity()) return;
        dm_addNecessaryHydrogens(atom, excludedBonds, excludedBondsKind);
        return;
    }
    // Too many hydrogens: delete terminal ones in bond order.
    for (db_Bond* b = atom->firstBond(); b && m < 0;) {
        // The successor is fetched first because the current bond may be deleted below. If the
        // atom has fewer terminal hydrogens than the surplus, the loop simply runs out of bonds
        // and the rest of the surplus stays.
        db_Bond* next = atom->nextBond(b);
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (isTerminalHydrogen(other)) {
            du_deleteBond(b);
            du_deleteAtom(other);
            ++m;
        }
        b = next;
    }
}

// Corrects the atoms one after another, then enters new hydrogens into the groups of the atom they
// sit on. Deletion touches only neighbours of the current atom, so that atom is still valid when
// the next one is asked for.
void dm_refillFragValence(db_Frag* frag, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind)
{
    if (!frag) ku_err::ku_assertFail("dm_refillFragValence : null Frag!!\n");
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        dm_refillAtomValence(atom, excludedBonds, excludedBondsKind);
        if (atom->groupMembsSize() == 0) continue;
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            db_Atom* h = db_oOtherAtomBond(b, atom);
            // Membership is tested before the hydrogen joins anything, so it can enter several
            // groups of its atom below, while a hydrogen that already has a group is not entered
            // twice.
            if (!h || !du_tAtomIsHydrogen(h) || h->groupMembsSize() > 0) continue;
            // The atom's groups in membership order; the hydrogen joins the substituents.
            for (int i = 0; i < atom->groupMembsSize(); ++i) {
                db_Group* g = atom->groupMemb(i)->group();
                if (!db_vGroupSubstit(g)) continue;
                du_addGroupAtom(g, h);
                du_addGroupBond(g, b);
            }
        }
    }
}

// Adds all missing hydrogens first and positions them afterwards, since the placement depends on
// the final number of bonds. It returns 1 on each path, including when nothing is missing. Without
// a 3D geometry only the atoms and bonds are made.
short dm_addNecessaryHydrogens(db_Atom* atom, const db_UBit& excludedBonds, const db_UBit& excludedBondsKind)
{
    if (!atom) ku_err::ku_assertFail("dm_addNecessaryHydrogens : null Atom!!\n");
    int m = dm_sAtomMissingHydrogens(atom);
    if (m < 1) return 1;
    db_Frag* frag = atom->frag();
    if (!frag) ku_err::ku_assertFail("dm_addNecessaryHydrogens : atom of no fragment!!\n");
    db_Geom* geom = frag->ownGeom();
    db_Atom* h = nullptr;
    db_Bond* hb = nullptr;
    // An atom with no bonds offers no direction to work from, so its first hydrogen is put along
    // x. For a bare oxygen lacking two, this one makes the first bond and the loop below adds the
    // second.
    if (du_sAtomBond(atom) == 0) {
        dm_addTerminalHydrogen(atom, h, hb);
        --m;
    }
    int added = 0;
    for (int i = 0; i < m; ++i) {
        addHydrogen(atom, h, hb);
        // The atom's own position is only a starting value; the planar case or dm_calcHPositions
        // below moves the hydrogen away from it.
        if (geom) *db_f2ConfNodePoint(geom, h) = *db_f2ConfNodePoint(geom, atom);
        ++added;
    }
    if (!geom) return 1;

    const ku_Point& p = *db_f2ConfNodePoint(geom, atom);
    // Applies when both bits are given and exactly one hydrogen was added as the fourth bond,
    // which leaves three older bonds to judge. The second bit is only tested for presence; the
    // marks on the bonds are read through the first.
    if (excludedBonds != db_NO_UBIT && excludedBondsKind != db_NO_UBIT && du_sAtomBond(atom) == 4 && added == 1) {
        // Planar placement: opposite the mean planar direction of the bonds not
        // marked as excluded, at their mean planar length.
        int count = 0, excluded = 0;
        double total = 0.0, sx = 0.0, sy = 0.0;
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            // The new hydrogen still lies on the atom and must not influence its own direction.
            if (b == hb) continue;
            if (b->isBitSet(excludedBonds)) {
                ++excluded;
                continue;
            }
            db_Atom* n = db_oOtherAtomBond(b, atom);
            if (!n) continue;
            const ku_Point& q = *db_f2ConfNodePoint(geom, n);
            double dx = q.x - p.x, dy = q.y - p.y;
            double l = std::sqrt(dx * dx + dy * dy);
            // A neighbour straight above, below or on the atom has no planar direction; skipping
            // it avoids a division by zero and keeps it out of the mean length.
            if (l > 0.0) {
                ++count;
                total += l;
                sx += dx / l;
                sy += dy / l;
            }
        }
        // At least one marked and one usable bond are needed; otherwise the general 3D placement
        // below takes over.
        if (excluded > 0 && count > 0) {
            ku_Point* hp = db_f2ConfNodePoint(geom, h);
            double mean = total / count;
            double sl = std::sqrt(sx * sx + sy * sy);
            if (sl > 1e-10) {
                // Neighbours at (1, 0) and (0, 1) from the atom give a sum of (1, 1), length
                // 1.414, and a mean length of 1, so the hydrogen goes to about (-0.707, -0.707).
                hp->x = p.x - sx * mean / sl;
                hp->y = p.y - sy * mean / sl;
            } else {
                // The planar directions cancel and there is no opposite side, so the hydrogen is
                // put to the left at the mean length.
                hp->x = p.x - mean;
                hp->y = p.y;
            }
            hp->z = p.z;
            return 1;
        }
    }
    // With seven or more bonds no positions are computed, and hydrogens added by the loop keep the
    // atom's own coordinates.
    if (du_sAtomBond(atom) < 7) dm_calcHPositions(atom, geom);
    return 1;
}

// The hydrogen goes along +x at the ideal length without looking at other bonds, which suits an
// atom that has none. With no 3D geometry, only the atom and bond are created.
void dm_addTerminalHydrogen(db_Atom* atom, db_Atom*& hydrogen, db_Bond*& bond)
{
    if (!atom) ku_err::ku_assertFail("dm_addTerminalHydrogen : null Atom!!\n");
    double length = idealXHLength(atom);
    addHydrogen(atom, hydrogen, bond);
    if (db_Geom* geom = atom->frag()->ownGeom()) {
        ku_Point p = *db_f2ConfNodePoint(geom, atom);
        *db_f2ConfNodePoint(geom, hydrogen) = ku_Point(p.x + length, p.y, p.z);
    }
}

// Adds the fourth substituent to an atom with exactly three bonds; any other count is an assertion
// failure. The direction is found before the hydrogen is added, so the new bond cannot be among
// the three vectors.
void dm_addTetrahedralHydrogen(db_Atom* atom, db_Atom*& hydrogen, db_Bond*& bond)
{
    if (!atom) ku_err::ku_assertFail("dm_addTetrahedralHydrogen : null Atom!!\n");
    if (du_sAtomBond(atom) != 3) ku_err::ku_assertFail("dm_addTetrahedralHydrogen : wrong bond count!!\n");
    db_Frag* frag = atom->frag();
    db_Geom* geom = frag ? frag->ownGeom() : nullptr;
    double dir[3] = {0.0, 0.0, 1.0};
    if (geom) {
        ku_Point* p = db_f2ConfNodePoint(geom, atom);
        double u[3][3];
        int k = 0;
        for (db_Bond* b = atom->firstBond(); b && k < 3; b = atom->nextBond(b), ++k) {
            db_Atom* n = db_oOtherAtomBond(b, atom);
            u[k][0] = u[k][1] = u[k][2] = 0.0;
            // Unit vector from the neighbour to the atom ((0, 0, 0) on the same point).
            if (n) dm_formUnitVector(p, db_f2ConfNodePoint(geom, n), u[k][0], u[k][1], u[k][2]);
        }
        // For neighbours along +x, +y and +z the vectors towards the centre sum to (-1, -1, -1),
        // so the hydrogen points along (-0.577, -0.577, -0.577).
        directionAwayFrom(u, k, dir);
    }
    double length = idealXHLength(atom);
    addHydrogen(atom, hydrogen, bond);
    if (geom) {
        ku_Point p = *db_f2ConfNodePoint(geom, atom);
        *db_f2ConfNodePoint(geom, hydrogen) = ku_Point(p.x + length * dir[0], p.y + length * dir[1], p.z + length * dir[2]);
    }
}

// --- oxidation and reduction ----------------------------------------------------------------------

short dm_tCanOxidizeAtom(db_Atom* atom, int& newValence)
{
    if (!atom) ku_err::ku_assertFail("dm_tCanOxidizeAtom : null atom!!\n");
    // Only neutral atoms qualify, and newValence is not written on this exit. It has meaning for
    // the caller only when the result is 1.
    if (atom->charge() != 0) return 0;
    int valence = atom->valence();
    int nb = du_sAtomBond(atom);
    // A neutral three-valent nitrogen becomes an N-oxide, for which 4 is used as a marker that
    // dm_oxidizeAtom understands. It needs room for the oxygen: two bonds if aromatic, as in
    // pyridine, otherwise fewer than four.
    if (elemType(atom) == 7 && valence == 3 && ((atom->aromatic() == 1 && nb == 2) || (atom->aromatic() == 0 && nb < 4))) {
        newValence = 4;
        return 1;
    }
    // The next valence up is tried first, then the one after it. Sulphur at 2 skips 3, if that is
    // not legal, and reaches 4; 8 and above are refused.
    newValence = valence + 1;
    if (newValence >= 8) return 0;
    if (legalValence(atom, newValence)) return 1;
    newValence = valence + 2;
    if (newValence >= 8) return 0;
    return legalValence(atom, newValence) ? 1 : 0;
}

// The counterpart of dm_tCanOxidizeAtom: looks one step down, then two, and checks that the atom
// has something to give up. As there, newValence counts only when the result is 1.
short dm_tCanReduceAtom(db_Atom* atom, int& newValence)
{
    if (!atom) ku_err::ku_assertFail("dm_tCanReduceAtom : null atom!!\n");
    if (atom->charge() != 0) return 0;
    int valence = atom->valence();
    newValence = valence - 1;
    if (newValence < 0) return 0;
    if (!legalValence(atom, newValence)) {
        newValence = valence - 2;
        if (newValence < 0 || !legalValence(atom, newValence)) return 0;
    }
    // A step of d can be paid for with d bound hydrogens. Only a step of two can be paid for with
    // a doubly bonded oxygen instead, as when a sulphoxide goes from 4 to 2.
    int d = valence - newValence;
    if (dm_sAtomBoundHydrogen(atom) >= d) return 1;
    if (d != 2) return 0;
    return dm_tHaveReducibleOxygen(atom) ? 1 : 0;
}

// Expects a newValence found by dm_tCanOxidizeAtom; one out of range, not legal or not above the
// present valence leaves the atom unchanged without a message. A rise of two adds a doubly bonded
// oxygen, the nitrogen case adds a charged single-bonded one, and other rises are filled with
// hydrogens.
void dm_oxidizeAtom(db_Atom* atom, int newValence)
{
    if (!atom) ku_err::ku_assertFail("dm_oxidizeAtom : null atom!!\n");
    if (newValence < 0 || newValence > 7) return;
    bool nOxide = false;
    if (!legalValence(atom, newValence)) {
        if (newValence != 4 || elemType(atom) != 7) return;
        nOxide = true;
    }
    int d = newValence - atom->valence();
    if (d < 1) return;
    // The valence must be raised before the refill, because the refill counts missing hydrogens
    // against it.
    if (d != 2 && !nOxide) {
        atom->setValence(newValence);
        dm_refillAtomValence(atom, db_NO_UBIT, db_NO_UBIT);
        return;
    }

    // A terminal oxygen at a free site of the atom.
    db_Frag* frag = atom->frag();
    if (!frag) ku_err::ku_assertFail("dm_oxidizeAtom : atom of no fragment!!\n");
    db_Geom* geom = frag->ownGeom();
    db_Flat* flat = frag->ownFlat();
    db_Elem* oxygenElem = du_getElem(8);
    double length = dm_getIdealBondLength(atom->elem(), oxygenElem, 200);
    // A unit vector along (1, 1, 1), used when the atom has no neighbours to steer away from.
    double dir[3] = {0.5773502691896257, 0.5773502691896257, 0.5773502691896257};
    int nb = du_sAtomBond(atom);
    if (geom && nb > 0) {
        ku_Point* p = db_f2ConfNodePoint(geom, atom);
        double u[dm_MAX_SUBSTITUENT_VECTORS][3];
        int k = 0;
        for (db_Bond* b = atom->firstBond(); b && k < dm_MAX_SUBSTITUENT_VECTORS; b = atom->nextBond(b), ++k) {
            db_Atom* n = db_oOtherAtomBond(b, atom);
            u[k][0] = u[k][1] = u[k][2] = 0.0;
            if (n) dm_formUnitVector(p, db_f2ConfNodePoint(geom, n), u[k][0], u[k][1], u[k][2]);
        }
        dm_SymmetryGroupType sym = dm_calcCrudeAtomSymmetry(atom);
        // The makers need non-zero, non-parallel inputs; coincident neighbours fall
        // back to the direction away from the neighbours.
        bool usable = true;
        for (int i = 0; i < k; ++i)
            if (u[i][0] == 0.0 && u[i][1] == 0.0 && u[i][2] == 0.0) usable = false;
        // Passed to the makers with the number of vectors present. Their result is used only if it
        // has grown by exactly one, which puts the new direction at index k.
        int nVec = k;
        bool made = false;
        if (usable && sym == dm_SymTd && nb == 2) {
            dm_makeTdUnitVectorsFrom2Substituents(nVec, u);
            made = true;
        } else if (usable && sym == dm_SymTd && nb == 3) {
            dm_makeTdUnitVectorsFrom3Substituents(nVec, u);
            made = true;
        } else if (usable && sym == dm_SymD3h && nb == 2) {
            dm_makeD3UnitVectorsFrom2Substituents(nVec, u);
            made = true;
        }
        if (made && nVec == k + 1) {
            // The input vectors run from the neighbours to the centre, and the made one follows
            // the same convention, so it is reversed to point from the atom out to the oxygen.
            double v[3] = {-u[k][0], -u[k][1], -u[k][2]};
            if (dm_tNormalizeVector(v, 1e-10)) {
                dm_copyVector(v, dir);
            } else {
                directionAwayFrom(u, k, dir);
            }
        } else {
            directionAwayFrom(u, k, dir);
        }
    }

    db_Atom* oxygen = du_addAtom(frag, oxygenElem);
    db_Bond* bond = du_addBond(frag, atom, oxygen);
    bond->setDirection1(0);
    bond->setDirection2(0);
    // The stored valence of the nitrogen is left alone: with the extra single bond and charge 1,
    // order minus charge is still 4 - 1 = 3.
    if (nOxide) {
        bond->setCode(100);
        atom->setCharge(1);
        oxygen->setCharge(-1);
    } else {
        // The double bond supplies exactly the two units by which the valence rises, so no
        // hydrogens need to be adjusted.
        atom->setValence(newValence);
        bond->setCode(200);
    }
    if (geom) {
        ku_Point p = *db_f2ConfNodePoint(geom, atom);
        *db_f2ConfNodePoint(geom, oxygen) = ku_Point(p.x + length * dir[0], p.y + length * dir[1], p.z + length * dir[2]);
    }
    if (flat) {
        // A start beside the atom, then the terminal neighbours laid out again.
        ku_Point q = *db_f2ConfNodePoint(flat, atom);
        *db_f2ConfNodePoint(flat, oxygen) = ku_Point(q.x + 150.0, q.y, 0.0);
        dm_fixAtomProgeny(flat, atom, 0);
    }
}

// Expects a legal target below the present valence and otherwise does nothing. A drop of two
// removes a doubly bonded oxygen if there is one, and hydrogens are taken only when there is none.
void dm_reduceAtom(db_Atom* atom, int newValence)
{
    if (!atom) ku_err::ku_assertFail("dm_reduceAtom : null atom!!\n");
    int valence = atom->valence();
    if (newValence < 0 || newValence > 7 || !legalValence(atom, newValence) || newValence >= valence) return;
    int d = valence - newValence;
    if (d == 2) {
        if (db_Atom* oxygen = dm_tHaveReducibleOxygen(atom)) {
            // The oxygen was chosen for having a single neighbour, so its first bond is the one to
            // this atom. The bond is deleted before the oxygen it ends on.
            db_Bond* b = oxygen->firstBond();
            du_deleteBond(b);
            du_deleteAtom(oxygen);
            atom->setValence(newValence);
            return;
        }
    }
    // Too few hydrogens for the whole step means no change at all, so the atom is never left half
    // reduced.
    if (dm_sAtomBoundHydrogen(atom) >= d) {
        // Lowering the valence first makes the present hydrogens a surplus, which the refill then
        // deletes.
        atom->setValence(newValence);
        dm_refillAtomValence(atom, db_NO_UBIT, db_NO_UBIT);
    }
}

// Returns the first oxygen in bond order that has no other bond and is held by code 200 or 201, or
// null. The single-bonded oxygen of a charge-separated N-oxide is not found.
db_Atom* dm_tHaveReducibleOxygen(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_tHaveReducibleOxygen : null atom!!\n");
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (elemType(o) == 8 && du_sAtomBond(o) == 1 && (b->code() == 200 || b->code() == 201)) return o;
    }
    return nullptr;
}

// --- salts, aromatic rings, query hydrogens -----------------------------------------------------------

db_Atom* dm_getAcidicHydrogen(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_getAcidicHydrogen: null frag passed!");
    for (db_Atom* o = frag->firstAtom(); o; o = frag->nextAtom(o)) {
        if (elemType(o) != 8 || du_sAtomBond(o) != 2) continue;
        db_Bond* b1 = o->firstBond();
        db_Bond* b2 = o->nextBond(b1);
        db_Atom* n1 = db_oOtherAtomBond(b1, o);
        db_Atom* n2 = db_oOtherAtomBond(b2, o);
        db_Atom* h = nullptr;
        db_Atom* x = nullptr;
        db_Bond* toX = nullptr;
        // In water both neighbours are hydrogens: the first is taken as the acidic candidate and
        // the second as the centre, which then falls to the default case and is refused.
        if (n1 && du_tAtomIsHydrogen(n1) && du_sAtomBond(n1) == 1) {
            h = n1;
            x = n2;
            toX = b2;
        } else if (n2 && du_tAtomIsHydrogen(n2) && du_sAtomBond(n2) == 1) {
            h = n2;
            x = n1;
            toX = b1;
        }
        if (!h || !x) continue;
        bool acidic = false;
        switch (elemType(x)) {
        case 6:
            // Three bonds with a second oxygen doubly bonded describe a carboxylic acid; an
            // alcohol or a phenol fails here.
            if (x->aromatic() == 0 && du_sAtomBond(x) == 3) {
                for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
                    if (b == toX || b->code() != 200) continue;
                    if (elemType(db_oOtherAtomBond(b, x)) == 8) acidic = true;
                }
            }
            break;
        case 15:
            // Phosphorus and sulphur are judged by the stored valence, not by their bonds, so it
            // must have been set beforehand. Phosphoric acid at 5 and a sulphonic acid at 6 pass;
            // a sulphur at 2 does not.
            acidic = x->valence() > 3;
            break;
        case 16:
            acidic = x->valence() > 2;
            break;
        default:
            break;
        }
        if (acidic) return h;
    }
    return nullptr;
}

// Rebuilds all aromatic-ring groups as soon as one aromatic ring bond lies outside them, and
// otherwise leaves the fragment untouched. Each group receives the atoms and bonds of one aromatic
// ring.
void dm_loadAromaticRings(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_loadAromaticRings : null Frag!!\n");
    bool complete = true;
    for (db_Bond* b = frag->firstBond(); b && complete; b = frag->nextBond(b))
        if (b->inRing() && b->code() == 150 && !inAromaticGroup(b)) complete = false;
    if (complete) return;

    // Counting down keeps the remaining indices valid while groups are removed from the list being
    // walked.
    for (int i = frag->groupsSize() - 1; i >= 0; --i) {
        db_Group* g = frag->group(i);
        if (isAromaticGroupElem(g->elem())) du_deleteGroup(g);
    }
    db_GElem* gelem = du_findGElem(ku_str("AromaticGroup"));
    if (!gelem) ku_err::ku_assertFail("dm_loadAromaticRings : no GElem on header!!\n");

    dm_Cycle* cycle = dm_findSimpleCycles(frag);
    if (!cycle) return;
    for (int r = dm_slCycleRing(cycle), rEnd = dm_suCycleRing(cycle); r <= rEnd; ++r) {
        dm_Ring* ring = dm_iCycleRing(cycle, r);
        if (!ring || !dm_gRingAromatic(ring)) continue;
        // The ring atoms in ring order.
        std::vector<db_Atom*> atoms;
        for (int i = dm_slRingCycAtom(ring), iEnd = dm_suRingCycAtom(ring); i <= iEnd; ++i)
            if (dm_CycAtom* ca = dm_iRingCycAtom(ring, i))
                if (ca->atom) atoms.push_back(ca->atom);
        if (atoms.size() < 3) continue;
        db_Group* group = du_addGroup(frag, gelem, nullptr);
        // The first atom, its two ring neighbours and the bonds to them; then each
        // further atom going round with the bond to it, and the closing bond.
        db_Atom* first = atoms.front();
        db_Atom* before = nullptr;
        db_Atom* after = nullptr;
        dm_CycAtom* firstCycAtom = nullptr;
        for (int i = dm_slRingCycAtom(ring), iEnd = dm_suRingCycAtom(ring); i <= iEnd && !firstCycAtom; ++i)
            firstCycAtom = dm_iRingCycAtom(ring, i);
        dm_getAdjacentRingDBAtoms(ring, firstCycAtom, before, after);
        // If the ring gives no neighbours, the last and second atoms of the collected list stand
        // in; the minimum size of three keeps them distinct entries.
        if (!before) before = atoms.back();
        if (!after) after = atoms[1];
        du_addGroupAtom(group, first);
        du_addGroupAtom(group, before);
        if (db_Bond* b = du_f2Atom1Atom2Bond(first, before)) du_addGroupBond(group, b);
        du_addGroupAtom(group, after);
        if (db_Bond* b = du_f2Atom1Atom2Bond(first, after)) du_addGroupBond(group, b);
        // Go round from `after`, away from `first`, until `before` is reached.
        db_Atom* cur = after;
        size_t n = atoms.size();
        size_t pos = 0;
        for (size_t i = 0; i < n; ++i)
            if (atoms[i] == after) pos = i;
        // The list may run either way round relative to the chosen neighbour. If the entry before
        // it is the first atom, going up the list leads away from that atom; otherwise the walk
        // goes down.
        bool forward = atoms[(pos + n - 1) % n] == first;
        // Three atoms are in the group already, so n - 3 remain. In a six-ring with atoms 0 to 5,
        // where 5 is before and 1 is after, the steps add 2, 3 and 4, and the closing bond is 4-5.
        // A three-ring takes no step and closes directly.
        for (size_t step = 0; step + 3 < n; ++step) {
            size_t nextPos = forward ? (pos + 1) % n : (pos + n - 1) % n;
            db_Atom* next = atoms[nextPos];
            du_addGroupAtom(group, next);
            if (db_Bond* b = du_f2Atom1Atom2Bond(cur, next)) du_addGroupBond(group, b);
            cur = next;
            pos = nextPos;
        }
        if (db_Bond* b = du_f2Atom1Atom2Bond(cur, before)) du_addGroupBond(group, b);
    }
    // The rings and their atom entries are read from the cycle, so it is released only after the
    // last group is built.
    dm_purgeCycle(cycle);
}

// Gives a query atom the minimum number of hydrogens its attributes demand. Existing ones are
// reused and moved first, surplus ones are deleted, and missing ones are created, each taking the
// next free direction.
void dm_setHQAtoms(db_QAtom* qatom, du_removeSelObj* remover)
{
    if (!qatom) ku_err::ku_assertFail("dm_setHQAtoms : null QAtom!!\n");
    if (dq_tQAtomIsHydrogen(qatom)) return;
    db_Query* query = db_vFragQuery(qatom->frag());
    db_Geom* geom = query ? dq_fQueryMasterGeom(query) : nullptr;
    // Without a query and its master geometry there is nothing to place against.
    if (!geom) return;

    double directions[dm_MAX_SUBSTITUENT_VECTORS][3];
    int n = 0;
    dm_calcHPositions(qatom, geom, n, directions, 1);
    int need = dq_gQAtomMinHCount(qatom);
    // The count is cut to the number of directions available, since each hydrogen uses its running
    // number as an index into them. With four needed and three directions, three are placed and
    // the message is sent.
    if (n < need) {
        ku_msg(4, 15).ku_sendMsg("TooManyNeededHs", true) << db_gQObjName(qatom);
        need = n;
    }
    int z = dq_computeQAtomAtomicNumber(qatom);
    double length = z >= 2 ? dm_getIdealBondLength(du_getElem(z), du_getElem(1), 100) : 100.0;
    ku_Point center = *db_f2ConfNodePoint(geom, qatom);
    auto place = [&](db_QAtom* h, int k) {
        *db_f2ConfNodePoint(geom, h) = ku_Point(center.x + length * directions[k][0], center.y + length * directions[k][1],
                                                center.z + length * directions[k][2]);
    };

    int placed = 0;
    // The next edge is fetched before the current one may be deleted, and the query bond is
    // deleted before its hydrogen.
    for (db_Edge* e = qatom->firstEdge(); e;) {
        db_Edge* next = qatom->nextEdge(e);
        db_QBond* qbond = db_vEdgeQBond(e);
        db_QAtom* other = qbond ? db_vNodeQAtom(qbond->otherEdgeOwner(qatom)) : nullptr;
        if (other && dq_tQAtomIsHydrogen(other)) {
            if (placed < need) {
                place(other, placed);
                ++placed;
            } else {
                dq_deleteQBond(qbond, remover);
                dq_deleteQAtom(other, remover);
            }
        }
        e = next;
    }
    db_Operator* op = qatom->qobjOperator();
    // Continues where the reused hydrogens stopped. With three needed and one present, that one
    // has direction 0 and the two new ones take 1 and 2.
    while (placed < need) {
        db_QAtom* h = dq_addQAtom(query, op);
        // The offset of 1 from the start of the atomic-number bits marks the new query atom as
        // hydrogen.
        db_riQAtomAttributeBit(h, db_QAtomAtomicNumberStartIdx + 1, 1);
        dq_formQAtomName(h);
        db_QBond* qbond = dq_addQBond(query, op, qatom, h);
        db_rQObjName(qbond, dq_makeUniqueQObjName(query, "bond-", false));
        place(h, placed);
        ++placed;
    }
}
