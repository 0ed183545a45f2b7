// Axial/equatorial checks and flips (see dmAxialEquatorial.h).
#include "dmAxialEquatorial.h"

#include <cmath>
#include <vector>

#include "dmAromatic.h"
#include "dmCycAtom.h"
#include "dmChirality.h"
#include "dmElemProps.h"
#include "dmRing.h"
#include "dmVector.h"
#include "ep.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuVar.h"

namespace {

// The flip switch of conformational analysis, read once while the library loads
// (which fills that setting's cache); nothing here reads it.
[[maybe_unused]] const short g_systematicFlipAtLoad = getSystematicFlipAxialEquatorialFlag();

constexpr double kPi = 3.14159265358979323846;
// Thirty bits, 0 to 29, keep every pattern a non-negative int, so -1 stays free to mean that there
// were too many centres.
constexpr int kMaxPatternBits = 30;
// Patterns are counted at index pattern + 1, so the highest histogram slot touched is 1023 and a
// histogram needs 1024 entries.
constexpr int kMaxCountedPattern = 1022;

// What analyse() learns about one ring atom. neighbour[k] and successor[k] belong together: they
// are the far end of the dihedral substituent, centre, neighbour, successor. With a single
// substituent, first and last are the same atom. eligible starts false, so each early return means
// "not a centre".
struct RingCentre {
    bool eligible = false;
    db_Atom* neighbour[2] = {nullptr, nullptr};
    db_Atom* successor[2] = {nullptr, nullptr};
    db_Atom* first = nullptr;  // first substituent
    db_Atom* last = nullptr;
    int substituents = 0;
    int firstNumber = 0;
    int lastNumber = 0;
};

int atomicNumber(const db_Atom* a) { return a->elem() ? a->elem()->atomicNumber() : 0; }

// Sorts the bonded atoms into members of the smallest ring and substituents, then decides whether
// axial and equatorial can be told apart here. Two kinds qualify: a tetrahedral nitrogen with one
// substituent, and an atom with two substituents that differ in bond count or element.
RingCentre analyse(db_Atom* atom, dm_Cycle* cycle)
{
    RingCentre c;
    if (!cycle) return c;  // no ring set: the molecule has no rings, so no centres
    dm_Ring* ring = dm_findSmallestRing(cycle, atom);
    if (!ring) return c;
    int ringNeighbours = 0;
    std::vector<db_Atom*> subs;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (!other) continue;
        if (dm_atomOnSameRing(cycle, other, ring)) {
            if (ringNeighbours < 2) {
                c.neighbour[ringNeighbours] = other;
                // The centre is excluded, so the successor lies one step further round the ring
                // and not back at the start.
                c.successor[ringNeighbours] = dmi_findRingNeighbour(other, ring, atom);
            }
            ++ringNeighbours;
        } else {
            subs.push_back(other);
        }
    }
    c.substituents = static_cast<int>(subs.size());
    if (subs.empty()) return c;
    // The substituent with more bonds goes first, and the higher atomic number breaks a tie.
    // Methyl (4 bonds) precedes hydrogen (1 bond); chlorine precedes hydrogen, as both have one
    // bond and 17 > 1. Callers judge the centre by this first one.
    if (subs.size() == 2) {
        const int bonds0 = du_sAtomBond(subs[0]), bonds1 = du_sAtomBond(subs[1]);
        if (bonds1 > bonds0 || (bonds1 == bonds0 && atomicNumber(subs[1]) > atomicNumber(subs[0])))
            std::swap(subs[0], subs[1]);
    }
    c.first = subs.front();
    c.last = subs.back();
    c.firstNumber = atomicNumber(c.first);
    c.lastNumber = atomicNumber(c.last);
    // A substituent that shares a cycle with the centre, as at a fused or spiro atom, rules the
    // centre out: it could not be swung over without tearing that other ring.
    if (dm_tAtomsInSameCycle(cycle, c.first, atom) || dm_tAtomsInSameCycle(cycle, c.last, atom)) return c;
    // Without two ring neighbours and their successors there is no dihedral test.
    if (ringNeighbours < 2 || !c.successor[0] || !c.successor[1]) return c;
    const bool nitrogen = atomicNumber(atom) == 7;
    if (nitrogen && subs.size() == 1 && dm_getAtomHybridType(atom) == dm_HybridTetrahedral) c.eligible = true;
    if (subs.size() == 2) {
        // Two methyl groups match in bond count and element, so exchanging them would give no
        // different pattern.
        const bool alike = du_sAtomBond(subs[0]) == du_sAtomBond(subs[1]) && c.firstNumber == c.lastNumber;
        c.eligible = !alike;
    }
    return c;
}

// Packs the stereo flags into one code: 0 for no stereo centre, 1 for determined only, 2 for
// determined and unknown, 3 for unknown only, 4 for neither. dm_checkAECenters leaves out code 1.
int stereoCode(const db_Atom* atom)
{
    const unsigned f = atom->stereoFlags();
    if (!(f & db_StereoCenter)) return 0;
    const bool determined = f & db_StereoDetermined, unknown = f & db_StereoUnknown;
    if (determined) return unknown ? 2 : 1;
    return unknown ? 3 : 4;
}

// The position in this array is the class number worked out in dm_checkAECenters, so the two
// orders must stay in step.
const char* const kClassSettings[4] = {"confAnalysis.AxialEquatorialRatioNH", "confAnalysis.AxialEquatorialRatioNHeavy",
                                       "confAnalysis.AxialEquatorialRatioCHHeavy",
                                       "confAnalysis.AxialEquatorialRatioCHeavy2"};

// Folded dihedral sum of the substituent over both ring neighbours.
bool equatorial(const RingCentre& c, db_Atom* centre, db_Atom* substituent, db_Geom* geom)
{
    double sum = 0.0;
    for (int k = 0; k < 2; ++k) {
        double d = dm_getDihedralAngle360(db_f2ConfNodePoint(geom, substituent), db_f2ConfNodePoint(geom, centre),
                                          db_f2ConfNodePoint(geom, c.neighbour[k]),
                                          db_f2ConfNodePoint(geom, c.successor[k]));
        // Folds the angle into 0 to pi, so the direction of turn no longer matters: 300 degrees
        // and -60 degrees both become 60.
        if (d < 0.0) d = -d;
        else if (d >= kPi) d = 2.0 * kPi - d;
        sum += d;
    }
    // The limit is 240 degrees for the two angles together. In an ideal chair an equatorial
    // substituent gives about 180 + 180 = 360, an axial one about 60 + 60 = 120.
    return sum >= 4.0 * kPi / 3.0;
}

// Keeps out both the overflow value -1 and patterns too large for the histogram; it must be asked
// before any histogram access.
bool countable(int pattern) { return pattern >= 0 && pattern <= kMaxCountedPattern; }

// Object bits of one attachment search, freed on every way out.
struct AttachmentBits {
    db_Frag* frag;
    db_UBit atomBit = db_Obj::allocUBit();
    db_UBit bondBit = db_Obj::allocUBit();
    explicit AttachmentBits(db_Frag* f) : frag(f)
    {
        // Both bits are cleared over the whole fragment first, because the search reads a set bit
        // as "already visited".
        frag->setAtomBits(atomBit, false);
        frag->setBondBits(bondBit, false);
    }
    ~AttachmentBits()
    {
        frag->setAtomBits(atomBit, false);
        frag->setBondBits(bondBit, false);
        db_Obj::freeUBit(atomBit);
        db_Obj::freeUBit(bondBit);
    }
};

}  // namespace

// Both bounds of the ring's index range are inclusive. A null ring or atom answers 0, which lets
// dmi_findRingNeighbour take a null ring and simply find nothing.
short dmi_tRingHoldsAtom(dm_Ring* ring, db_Atom* atom)
{
    if (!ring || !atom) return 0;
    for (int i = dm_slRingCycAtom(ring); i <= dm_suRingCycAtom(ring); ++i) {
        dm_CycAtom* ca = dm_iRingCycAtom(ring, i);
        if (ca && ca->atom == atom) return 1;
    }
    return 0;
}

// Answers the first match in bond order, or null when there is none. A null excluded atom excludes
// nothing.
db_Atom* dmi_findRingNeighbour(db_Atom* atom, dm_Ring* ring, db_Atom* excluded)
{
    if (!atom) ku_err::ku_assertFail("dmi_findRingNeighbour: null atom\n");
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (other && other != excluded && dmi_tRingHoldsAtom(ring, other)) return other;
    }
    return nullptr;
}

// Answers 1 for equatorial, 0 for axial and -1 when the centre is not eligible, so the result must
// not be used as a plain truth value. The substituent passed in is measured, whichever of the two
// it is.
short dm_tSubstituentEquatorial(db_Atom* centre, db_Atom* substituent, db_Geom* geom, dm_Cycle* cycle)
{
    if (!centre || !substituent || !geom) ku_err::ku_assertFail("dm_tSubstituentEquatorial: null argument\n");
    RingCentre c = analyse(centre, cycle);
    if (!c.eligible) return -1;
    return equatorial(c, centre, substituent, geom) ? 1 : 0;
}

// Fills perAtom for each atom in fragment order, and the three lists only for centres whose class
// is switched on. A centre of a switched-off class therefore still has its code in perAtom. The
// arrays need room for one entry per atom; the answer is the number of list entries used.
int dm_checkAECenters(db_Frag* frag, dm_Cycle* cycle, int* const extra, int* const classes, int* const codes,
                      ku_VecT<db_Atom*>& centres, int* const perAtom)
{
    (void)extra;
    if (!frag) ku_err::ku_assertFail("dm_checkAECenters: null fragment\n");
    bool on[4];
    // A negative ratio switches its class off; zero leaves it on.
    for (int k = 0; k < 4; ++k) on[k] = ku_varGetFloat(ku_varGet(kClassSettings[k])) >= 0.0;
    int count = 0, index = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a), ++index) {
        perAtom[index] = -1;
        const int code = stereoCode(a);
        // A centre whose configuration is determined keeps -1, so it is neither offered for
        // flipping nor given a pattern bit.
        if (code == 1) continue;
        RingCentre c = analyse(a, cycle);
        if (!c.eligible) continue;
        int cls;
        // Nitrogen looks only at its first substituent: with hydrogen and methyl the methyl is
        // first, giving class 1. Other elements get class 2 as soon as either substituent is
        // hydrogen.
        if (atomicNumber(a) == 7) cls = c.firstNumber == 1 ? 0 : 1;
        else cls = (c.firstNumber == 1 || c.lastNumber == 1) ? 2 : 3;
        if (on[cls]) {
            classes[count] = cls;
            codes[count] = code;
            centres[count] = a;
            ++count;
        }
        perAtom[index] = code;
    }
    return count;
}

// Bit k of the pattern is set when the first substituent of the k-th centre is not equatorial.
// With three centres and only the second axial, the pattern is 2 and histogram[3] goes up. perAtom
// must come from dm_checkAECenters for the same fragment with its atom order unchanged.
void dm_checkRSandAEFordbGeom(db_Geom* geom, dm_Cycle* cycle, int* const histogram, int& pattern, int* const perAtom)
{
    if (!geom || !geom->frag()) ku_err::ku_assertFail("dm_checkRSandAEFordbGeom: null geometry\n");
    db_Frag* frag = geom->frag();
    int mask = 0, i = -1, index = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a), ++index) {
        if (perAtom[index] < 0) continue;
        RingCentre c = analyse(a, cycle);
        if (!c.eligible) continue;
        // Centre 31 has index 30 and ends the scan; the bits gathered so far are dropped and
        // nothing is counted.
        if (++i >= kMaxPatternBits) {
            mask = -1;  // more centres than the pattern holds
            break;
        }
        if (!equatorial(c, a, c.first, geom)) mask |= 1 << i;
    }
    pattern = mask;
    if (histogram && countable(mask)) ++histogram[mask + 1];
}

// Appends every atom reachable from the given one without crossing its two ring bonds. The atom
// itself is not appended, and the list is not emptied first.
void dm_getRingAttachments(db_Atom* atom, ku_VecT<db_Atom*>& list)
{
    if (!atom || !atom->frag()) ku_err::ku_assertFail("dm_getRingAttachments : null Atom!!\n");
    db_Frag* frag = atom->frag();
    if (frag->nodesSize() != du_sFragAtom(frag))
        ku_err::ku_assertFail("dm_getRingAttachments : There are BLOBs in the node list!!");
    if (frag->edgesSize() != du_sFragBond(frag))
        ku_err::ku_assertFail("dm_getRingAttachments : There are DISTs in the edge list!!");
    AttachmentBits bits(frag);
    atom->setBit(bits.atomBit, true);
    int ringBonds = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        if (b->inRing()) {
            // Marking the ring bonds as visited is what stops the search from walking into the
            // ring.
            b->setBit(bits.bondBit, true);
            ++ringBonds;
        }
    }
    if (ringBonds != 2) ku_err::ku_assertFail("dm_getRingAttachments : illegal ring atom!!\n");
    // Depth-first, with an explicit stack of (atom, bond to try next).
    std::vector<std::pair<db_Atom*, db_Bond*>> stack{{atom, atom->firstBond()}};
    while (!stack.empty()) {
        db_Atom* current = stack.back().first;
        db_Bond* b = stack.back().second;
        if (!b) {
            stack.pop_back();
            continue;
        }
        // The next bond is stored before the push below, since emplace_back may move the stack's
        // storage. Hence also the copies of both members instead of references.
        stack.back().second = current->nextBond(b);
        if (b->isBitSet(bits.bondBit)) continue;
        b->setBit(bits.bondBit, true);
        db_Atom* other = db_oOtherAtomBond(b, current);
        // An atom already marked closes a ring inside the substituent, so it is not listed twice.
        if (!other || other->isBitSet(bits.atomBit)) continue;
        list.append(other);
        other->setBit(bits.atomBit, true);
        stack.emplace_back(other, other->firstBond());
    }
}

// Turns the listed atoms by 180 degrees about the bisector of the two ring bonds, which makes the
// two substituent positions trade places while the ring stays put. Bond directions are exchanged
// to match. With a null list only the directions change.
void dm_applyStereoInversion(db_Atom* atom, db_Geom* geom, ku_VecT<db_Atom*>* list)
{
    if (!atom || !geom) ku_err::ku_assertFail("dm_applyStereoInversion : null Atom!!");
    db_Bond* ring1 = nullptr;
    db_Bond* ring2 = nullptr;
    db_Bond* s1 = nullptr;
    db_Bond* s2 = nullptr;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        if (b->inRing()) {
            if (!ring1) ring1 = b;
            ring2 = b;
        } else if (!s1) {
            s1 = b;
        } else {
            s2 = b;
        }
    }
    db_Atom* r1 = ring1 ? db_oOtherAtomBond(ring1, atom) : nullptr;
    db_Atom* r2 = ring2 ? db_oOtherAtomBond(ring2, atom) : nullptr;
    if (!r1 || !r2) ku_err::ku_assertFail("dm_applyStereoInversion : null Atom!!");
    if (s1 && s2) {
        // Both directions are read before either is written, otherwise the second write would get
        // back its own value.
        const int d1 = db_gBondAtomDirection(s1, atom), d2 = db_gBondAtomDirection(s2, atom);
        db_rBondAtomDirection(s1, atom, d2);
        db_rBondAtomDirection(s2, atom, d1);
    } else if (s1) {
        // Directions pair up as 1 and 2, 3 and 4, 5 and 6; a lone substituent takes the partner of
        // its own. Zero and values outside the table become 0.
        static const int opposite[7] = {0, 2, 1, 4, 3, 6, 5};
        const int d = db_gBondAtomDirection(s1, atom);
        db_rBondAtomDirection(s1, atom, d >= 1 && d <= 6 ? opposite[d] : 0);
    }
    // A copy, not a pointer, so the pivot stays fixed while points of the same geometry are being
    // moved.
    const ku_Point p0 = *db_f2ConfNodePoint(geom, atom);
    const ku_Point* q1 = db_f2ConfNodePoint(geom, r1);
    const ku_Point* q2 = db_f2ConfNodePoint(geom, r2);
    double ux = q1->x - p0.x, uy = q1->y - p0.y, uz = q1->z - p0.z;
    double vx = q2->x - p0.x, vy = q2->y - p0.y, vz = q2->z - p0.z;
    // Both bond vectors get unit length before they are added; otherwise the longer bond would
    // pull the axis away from the bisector.
    ku_normalize(ux, uy, uz);
    ku_normalize(vx, vy, vz);
    double ax = ux + vx, ay = uy + vy, az = uz + vz;
    ku_normalize(ax, ay, az);
    ku_MatrixT<double> rot(3, 3);
    // With ring neighbours at (a, 0, b) and (-a, 0, b) the axis is z, and a substituent at (0, c,
    // -d) lands on (0, -c, -d), where the other one was.
    ku_rotateMatrix(rot, kPi, ax, ay, az);
    const ku_MatrixT<double>& M = rot;
    if (!list) return;
    for (int k = 0; k < list->size(); ++k) {
        ku_Point* p = db_f2ConfNodePoint(geom, list->get(k));
        const double x = p->x - p0.x, y = p->y - p0.y, z = p->z - p0.z;
        p->x = p0.x + M[0][0] * x + M[0][1] * y + M[0][2] * z;
        p->y = p0.y + M[1][0] * x + M[1][1] * y + M[1][2] * z;
        p->z = p0.z + M[2][0] * x + M[2][1] * y + M[2][2] * z;
    }
}

// Flips the centres whose mask entry is 1. A nonzero copy leaves the input as it was and returns
// the altered duplicate; otherwise the input itself is changed and returned. The two patterns
// serve only the histogram and do not steer the flips.
db_Geom* dm_flipAEFordbGeom(db_Geom* geom, dm_Cycle* cycle, int* const histogram, short copy, int fromPattern,
                            int toPattern, int* const flipMask, int nCentres, ku_VecT<db_Atom*>& centres)
{
    (void)cycle;
    if (!geom) ku_err::ku_assertFail("dm_flipAEFordbGeom: null geometry\n");
    db_Geom* g = copy ? du_caFragGeom(geom, nullptr) : geom;
    dm_clearConfChirality(g);
    dm_setGeomChirality(g);
    for (int i = 0; i < nCentres; ++i) {
        if (flipMask[i] != 1) continue;
        // A fresh list for each centre, because dm_getRingAttachments appends and atoms of the
        // previous centre would be turned again.
        ku_VecT<db_Atom*> list(5);
        db_Atom* centre = centres.get(i);
        dm_getRingAttachments(centre, list);
        dm_applyStereoInversion(centre, g, &list);
    }
    if (histogram) {
        if (countable(toPattern)) ++histogram[toPattern + 1];
        // After an in-place flip the old pattern has lost its geometry, so going from 2 to 0
        // raises slot 1 and lowers slot 3. A copy leaves the source in existence, and its count
        // stands.
        if (!copy && countable(fromPattern)) --histogram[fromPattern + 1];
    }
    return g;
}
