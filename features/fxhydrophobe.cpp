// Surface and atom hydrophobicity, and the hydrophobe cursor: the unit-sphere
// grid, the surface volume, the accessible points of an atom, the per-atom
// values, the ring, group and chain passes and the cursor API.
#include "fxHydrophobe.h"

#include <cfloat>
#include <cmath>

#include "dmCycAtom.h"
#include "dmCycle.h"
#include "dmAromatic.h"
#include "dmElemProps.h"
#include "dmHDirections.h"
#include "dmRing.h"
#include "dmRingPerception.h"
#include "fxAssoc.h"
#include "fxAtomlist.h"
#include "fxhydrophobicity.h"
#include "zym/du/duLabel.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

// Scores how hydrophobic the heavy atoms of a fragment are and gathers them into hits, which a
// cursor then walks. Atom values come first: charged and polar atoms clear bits on themselves and
// their surroundings, and what is left is scaled by exposed surface or by a small table. The ring,
// group and chain passes then run in that order over one shared free bit, so atoms claimed by one
// pass are closed to the next. A cursor must be created, then set, before its hits are read, and
// killed at the end. Limits are cached for the whole process, while the atom settings are read
// again for each computation.
constexpr const char* kSrc = "fxhydrophobe";
// The comparison is strict where atoms are added to a hit, so an atom of exactly 5.0 adds its
// weight to the sums but is not listed.
constexpr double kMember = 5.0;        // value an atom needs to join a hit
constexpr double kProbe = 180.0;       // probe reach added to a clash radius
constexpr double kNeighbourReach = 360.0;
// Compared with squared distances, so no square root is needed; a hit exactly 300.0 away is
// already too far.
constexpr double kFindReach2 = 90000.0;  // 300.0 squared

[[noreturn]] void fail(int line) { ku_noMsgFail(kSrc, line); }

db_Atom* nodeAtom(db_Node* node, int line)
{
    db_Atom* atom = db_vNodeAtom(node);
    if (!atom) fail(line);
    return atom;
}

inline int atomicNumber(const db_Atom* atom) { return atom->elem()->atomicNumber(); }

// ======================= grid and surface volume ==================================

void addGridPoint(fx_Grid* grid, int& i, double x, double y, double z)
{
    fx_aiGridPoint(grid, i++, new ku_Point(x, y, z));
}

// ======================= settings of the atom values ===============================

const ku_msg& settingsChannel()
{
    static const ku_msg channel(6, 17);
    return channel;
}

// Takes zero and any positive number, with no upper bound. A negative value or a NaN fails the
// test, and the reset is written back to the variable, so later readers see the corrected value
// and the message is not sent again for it.
double checkedFactor(const char* key, double reset)
{
    ku_var* var = ku_varGet(key);
    const double v = ku_varGetFloat(var);
    if (v >= 0.0) return v;
    settingsChannel().ku_sendMsg("FXValueNotAllowedSetToDefault11", true) << ku_str(key);
    ku_varSetFloat(var, reset);
    return reset;
}

// The accepted range is 0 to maxAllowed inclusive. With a maximum of 1, a setting of 2 is reported
// and becomes 1, both in the result and in the stored variable.
int checkedCount(const char* key, int maxAllowed, int reset, const char* message)
{
    ku_var* var = ku_varGet(key);
    const int v = ku_varGetInt(var);
    if (v >= 0 && v <= maxAllowed) return v;
    settingsChannel().ku_sendMsg(message, true) << ku_str(key);
    ku_varSetInt(var, reset);
    return reset;
}

struct AtomSettings {
    double fOSS, fOne, fTwo;
    int nCharged, nOHNH, nSH, nODouble, nSValence;
};

// The third argument of checkedCount is the largest distance that firstPassAtom has a branch for;
// raising it here without adding a branch there would let the new value fall into the case for 0.
AtomSettings readAtomSettings()
{
    AtomSettings s;
    s.fOSS = checkedFactor("FunctionMapping.Hydrophobe.Atom.factorNNeighborsAwayFromOSS", 0.6);
    s.fOne = checkedFactor("FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN", 0.25);
    s.fTwo = checkedFactor("FunctionMapping.Hydrophobe.Atom.factorTwoOrMoreNeighboringOOrN", 0.0);
    s.nCharged = checkedCount("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromChargedAtom", 2, 2,
                              "FXValueNotAllowedSetToDefault1");
    s.nOHNH = checkedCount("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOHNH", 2, 2,
                           "FXValueNotAllowedSetToDefault2");
    s.nSH = checkedCount("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH", 1, 1,
                         "FXValueNotAllowedSetToDefault3");
    s.nODouble = checkedCount("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOWithDoubleBond", 2, 2,
                              "FXValueNotAllowedSetToDefault4");
    s.nSValence = checkedCount("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSWithValLargerThanTwo", 1, 1,
                               "FXValueNotAllowedSetToDefault5");
    return s;
}

// ======================= atom values ===============================================

int lonePairs(db_Atom* atom)
{
    int odd = 0;
    const int sites = dm_sAtomElectronSites(atom, odd);
    return sites - odd;
}

bool hasHydrogen(db_Atom* atom)
{
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o && atomicNumber(o) == 1) return true;
    }
    return false;
}

// Only bond code 200 counts, and not towards a hydrogen; a bond with another code is ignored even
// if it is part of a delocalised system.
bool hasDoubleBond(db_Atom* atom)
{
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (b->code() == 200 && o && atomicNumber(o) != 1) return true;
    }
    return false;
}

// The candidate and neighbour bits of one computation.
struct Bits {
    // Both bits start set on the whole fragment and are only ever cleared, so the order in which
    // atoms are visited does not change the outcome. An atom without this bit ends with the value
    // 0.
    db_UBit candidate;
    // An atom without this bit forces the value of the atoms bonded to it to 0, through
    // polarFactor. Clearing it therefore carries the polar effect one bond further than the
    // candidate bit does.
    db_UBit neighbour;

    void clearBoth(db_Atom* a) const
    {
        a->setBit(candidate, false);
        a->setBit(neighbour, false);
    }
    // Mode 2 clears both bits at once. Mode 1 works in two stages: the first mark takes the
    // candidate bit, and a second mark on the same atom takes the neighbour bit too. The test must
    // come before the candidate bit is cleared, or the first mark would already count as the
    // second.
    void markOne(db_Atom* a, int mode) const
    {
        if (mode == 2 || !a->isBitSet(candidate)) a->setBit(neighbour, false);
        a->setBit(candidate, false);
    }
    // Marks x and, with neighbours, every atom bonded to it.
    void mark(db_Atom* x, int mode, bool withNeighbours) const
    {
        // The mode is checked before the null test, so a wrong mode stops even when there is no
        // atom to mark.
        if (mode != 1 && mode != 2) fail(__LINE__);
        if (!x) return;
        markOne(x, mode);
        if (!withNeighbours) return;
        for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b))
            if (db_Atom* o = db_oOtherAtomBond(b, x)) markOne(o, mode);
    }
};

// Zeroes the values of polar atoms and clears bits around them. It must have run over the whole
// fragment before polarFactor is used, because an atom's factor depends on bits that a later atom
// may still clear.
void firstPassAtom(db_Atom* a, const AtomSettings& s, const Bits& bits, fx_FltArray* values)
{
    const int i = db_gxFragNode(a);
    if (a->charge() != 0) {
        // With 2, the charged atom and its bonded atoms lose both bits, so atoms two bonds away
        // also drop to 0 through polarFactor. With 1, only the charged atom loses them and the
        // effect ends at its direct neighbours. With 0, just its own value is zeroed.
        if (s.nCharged == 2)
            bits.mark(a, 2, true);
        else if (s.nCharged == 1)
            bits.clearBoth(a);
        else
            fx_rFltArrayelem(values, i, 0.0);
        // A charged atom skips the element cases below; its charge alone decides.
        return;
    }
    switch (atomicNumber(a)) {
    case 1:
        fx_rFltArrayelem(values, i, 0.0);
        break;
    case 7:
        fx_rFltArrayelem(values, i, 0.0);
        if (hasHydrogen(a) && lonePairs(a) == 1) {
            if (s.nOHNH == 2)
                bits.mark(a, 2, true);
            else if (s.nOHNH == 1)
                bits.clearBoth(a);
        }
        break;
    case 8:
        fx_rFltArrayelem(values, i, 0.0);
        if (hasHydrogen(a) && lonePairs(a) == 2) {
            if (s.nOHNH == 2)
                bits.mark(a, 2, true);
            else if (s.nOHNH == 1)
                bits.clearBoth(a);
        }
        if (hasDoubleBond(a)) {
            db_Bond* first = a->firstBond();
            db_Atom* x = first ? db_oOtherAtomBond(first, a) : nullptr;
            // Take O=C-R with the setting at 2. The first call takes the candidate bit of O and C;
            // the second marks C, O and R, so O and C have now been marked twice and lose the
            // neighbour bit as well, while R loses only its candidate bit. Atoms bonded to C thus
            // get 0, and those bonded to R get one count in polarFactor.
            if (s.nODouble == 2) {
                bits.mark(a, 1, true);
                bits.mark(x, 1, true);
            } else if (s.nODouble == 1) {
                // With 1, the oxygen zeroes its bonded atom, and that atom keeps its neighbour
                // bit, so atoms beyond it are only reduced by fOSS, unless another polar atom
                // marks it too.
                bits.clearBoth(a);
                bits.mark(x, 1, false);
            } else {
                bits.mark(a, 1, false);
            }
        }
        break;
    case 16: {
        const bool h = hasHydrogen(a);
        if (h) fx_rFltArrayelem(values, i, 0.0);
        // A sulfur without hydrogen that fits none of these branches keeps its starting value of
        // 1.0 and can still be hydrophobic.
        if (a->valence() > 2) {
            bits.mark(a, 1, false);
            // This is a second mode 1 mark on the sulfur, so it now loses its neighbour bit as
            // well; its bonded atoms get a first mark and lose the candidate bit.
            if (s.nSValence == 1) bits.mark(a, 1, true);
        } else if (h && lonePairs(a) == 2) {
            if (s.nSH == 1) bits.clearBoth(a);
        } else if (hasDoubleBond(a)) {
            bits.mark(a, 1, false);
        }
        break;
    }
    default:
        break;
    }
}

// The polar-neighbour factor of an atom.
double polarFactor(db_Atom* a, const AtomSettings& s, const Bits& bits)
{
    // c counts bonded atoms that lost their candidate bit, and n counts bonded nitrogens and
    // oxygens with enough lone pairs. One atom can raise both: with the default factors, a single
    // such nitrogen gives 0.6 * 0.25 = 0.15.
    int c = 0, n = 0;
    for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
        db_Atom* b = db_oOtherAtomBond(bond, a);
        if (!b) continue;
        if (!b->isBitSet(bits.neighbour)) {
            // A neighbour without its neighbour bit is worth two counts, which by itself is enough
            // for the result 0.
            c += 2;
            break;
        }
        if (!b->isBitSet(bits.candidate) && ++c >= 2) break;
        const int z = atomicNumber(b);
        if ((z == 7 && lonePairs(b) > 0) || (z == 8 && lonePairs(b) > 1)) {
            if (++n >= 2) break;
        }
    }
    if (c >= 2) return 0.0;
    if (n >= 2) return s.fTwo;
    return (c == 1 ? s.fOSS : 1.0) * (n == 1 ? s.fOne : 1.0);
}

// Stands in for the surface count when no geometry is used: the more heavy neighbours, the less
// surface. A chain end with one heavy neighbour gets 100, a middle atom with two gets 50, and four
// or more give 0.
double tableSurface(db_Atom* a)
{
    static const double table[4] = {150.0, 100.0, 50.0, 12.0};
    const int heavy = fx_sAtomHeavyNeighbors(a);
    return heavy < 4 ? table[heavy] : 0.0;
}

// ======================= hydrophobe limits =========================================

struct Limit {
    const char* key;
    double reset;
    const char* resetText;
    bool read;
    double value;
};

// The entries are indexed by the enum below, so the two orders must match. resetText is what the
// message shows and must be kept equal to reset by hand.
Limit g_limits[3] = {
    {"FunctionMapping.Hydrophobe.Chain.HydrophobicityLimit", 100.0, "100.0", false, 0.0},
    {"FunctionMapping.Hydrophobe.Ring.HydrophobicityLimit", 60.0, "60.0", false, 0.0},
    {"FunctionMapping.Hydrophobe.Group.HydrophobicityLimit", 47.0, "47.0", false, 0.0},
};
enum { kChain = 0, kRing = 1, kGroup = 2 };

double limit(int which)
{
    Limit& l = g_limits[which];
    // The variable is read once per process. A later change to it has no effect here until
    // fx_forgetHydrophobeLimits clears the read mark.
    if (!l.read) {
        l.value = ku_varGetFloat(ku_varGet(l.key));
        l.read = true;
    }
    return l.value;
}

// A limit must be above zero, since the passes divide by weight sums that were accepted against
// it. The reset goes into the cached copy as well as the variable, because limit() would not read
// the variable again.
void validateLimit(int which)
{
    if (limit(which) > 0.0) return;
    Limit& l = g_limits[which];
    settingsChannel().ku_sendMsg("FXValueNotAllowedSetToDefault10", true) << ku_str(l.key) << l.resetText;
    l.value = l.reset;
    ku_varSetFloat(ku_varGet(l.key), l.reset);
}

// ======================= hydrophobe passes =========================================

// What the three passes share during one set.
struct Pass {
    fx_HphobeCursor* cursor;
    db_Geom* geom;
    fx_FltArray* values;
    // Set on the whole fragment before the passes. A pass clears it on the atoms it takes, and
    // does not restore it when the resulting hit is rejected.
    db_UBit free;

    double value(db_Atom* a) const { return fx_gFltArrayelem(values, db_gxFragNode(a)); }
    bool isFree(db_Atom* a) const { return a->isBitSet(free); }
    void setFree(db_Atom* a, bool v) const { a->setBit(free, v); }
    // Needs a geometry, so callers test geom first; the passes also run without one.
    const ku_Point& pos(db_Atom* a) const { return *db_f2ConfNodePoint(geom, a); }
};

// Weighted sums of one feature.
struct Sums {
    ku_Point s;
    double w = 0.0;
    // Without a geometry only the weight grows and the point sum stays unused.
    void add(const Pass& p, db_Atom* a, double weight)
    {
        if (p.geom) s += weight * p.pos(a);
        w += weight;
    }
    // The weight must not be zero. The passes ask for the centroid only after the sum has reached
    // or passed a positive limit.
    ku_Point centroid() const { return s / w; }
};

fx_HphobeHit* newHit(int upper)
{
    fx_HphobeHit* hit = fx_cHphobeHit();
    if (!hit) fail(__LINE__);
    fx_cHphobeHitAtom(hit, 0, upper);
    return hit;
}

void addHitAtom(fx_HphobeHit* hit, db_Atom* a)
{
    fx_aiHphobeHitAtom(hit, fx_slHphobeHitAtom(hit) + fx_sHphobeHitAtom(hit), a);
}

// Hands the hit over to the cursor, so the caller must neither purge nor refill it afterwards. A
// null point leaves the hit without a position, as happens when the set has no geometry.
void acceptHit(const Pass& p, fx_HphobeHit* hit, const ku_Point* point)
{
    if (point) fx_aHphobeHitPoint(hit, new ku_Point(*point));
    fx_aHphobeCursorHphobeHit(p.cursor, hit);
}

bool isTerminal(db_Atom* a) { return fx_sAtomHeavyNeighbors(a) == 1; }

bool readBool(const char* key) { return ku_varGetBoolean(ku_varGet(key)); }
int readInt(const char* key) { return ku_varGetInt(ku_varGet(key)); }

// One ring of at most 7 atoms.
void ringPass(const Pass& p, dm_Ring* ring)
{
    // The settings exist under two spellings of the prefix. The second spelling is consulted only
    // while the first gives false for the switch, or 1 for the count.
    bool noOther = readBool("FuntionMapping.Hydrophobe.Ring.NoOtherHeavyAtom");
    int otherN = readInt("FuntionMapping.Hydrophobe.Ring.OtherHeavyAtom");
    if (!noOther) noOther = readBool("FunctionMapping.Hydrophobe.Ring.NoOtherHeavyAtom");
    if (otherN == 1) otherN = readInt("FunctionMapping.Hydrophobe.Ring.OtherHeavyAtom");
    validateLimit(kGroup);
    const double groupLimit = limit(kGroup);

    fx_HphobeHit* hit = newHit(2);
    const int lo = dm_slRingCycAtom(ring);
    const int size = dm_sRingCycAtom(ring);
    // Seven entries are enough only because the caller sends rings of at most 7 atoms here.
    double flag[7] = {0, 0, 0, 0, 0, 0, 0};
    Sums sums;

    // The ring plane, for the side test of the substituents.
    int m = -1;
    double dist[6] = {0, 0, 0, 0, 0, 0};
    ku_Point normal;
    double d0 = 0.0;
    auto ringAtom = [&](int k) { return dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, lo + k)); };
    if (p.geom && size > 4) {
        auto mid = [&](int a, int b) { return 0.5 * (p.pos(ringAtom(a)) + p.pos(ringAtom(b))); };
        // The plane runs through the midpoints of atoms 0-1 and 2-3 and a third point: atom 4 in a
        // five-membered ring, else the midpoint of atoms 4-5. Averaging pairs softens the
        // puckering of the ring.
        const ku_Point A = mid(0, 1), B = mid(2, 3);
        const ku_Point C = size == 5 ? p.pos(ringAtom(4)) : mid(4, 5);
        normal = (C - A).cross(B - A);
        ku_normalize(normal.x, normal.y, normal.z);
        // With the unit normal, normal.dot(q) + d0 is the signed distance of a point q from the
        // plane, and its sign tells the side.
        d0 = -normal.dot(A);
        m = 0;
    }

    for (int k = 0; k < size; ++k) {
        db_Atom* a = ringAtom(k);
        flag[k] = 0.0;
        // Ring atoms are taken whether or not the ring becomes a hit. The bit is not tested first,
        // so an atom shared by two fused rings contributes to both.
        p.setFree(a, false);
        if (atomicNumber(a) == 1) continue;
        const double w = p.value(a);
        if (w > kMember) {
            flag[k] = 1.0;
            addHitAtom(hit, a);
        }
        // The weight counts even for an atom too weak to be listed in the hit.
        sums.add(p, a, w);
        bool sawOther = false;
        for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
            db_Atom* b = db_oOtherAtomBond(bond, a);
            if (!b || atomicNumber(b) == 1 || dm_tDBAtomInRing(ring, b)) continue;
            // A substituent with more heavy neighbours than allowed is not absorbed. It unflags
            // its ring atom, blocks later substituents from flagging it again, and leaves its
            // distance from the plane for the side test. When noOther is set, this branch is
            // skipped and such atoms are treated like small ones.
            if (!noOther && fx_sAtomHeavyNeighbors(b) > otherN) {
                flag[k] = 0.0;
                sawOther = true;
                if (m >= 0 && m <= 5) {
                    ++m;
                    dist[m - 1] = normal.dot(p.pos(b)) + d0;
                }
                continue;
            }
            const double wb = p.value(b);
            if (wb < kMember) flag[k] = 0.0;
            // A strong substituent can flag a ring atom that is itself too weak, unless a large
            // substituent was met before it on the same atom.
            if (wb >= kMember && !sawOther) flag[k] = 1.0;
            // A substituent this strong is left for the later passes, and the ring atom is freed
            // again so that a group or chain can include it.
            if (wb > groupLimit) {
                p.setFree(a, true);
                continue;
            }
            p.setFree(b, false);
            sums.add(p, b, wb);
            if (wb > kMember) addHitAtom(hit, b);
        }
    }

    bool ok = false;
    // Two ring neighbours must both be flagged; the modulo also pairs the last atom with the
    // first.
    for (int k = 0; k < size && !ok; ++k) ok = flag[k] > 0.0 && flag[(k + 1) % size] > 0.0;
    // A ring without such a pair can still pass when 3 to 5 large substituents leave one face
    // open. Distances of 40, 10 and -20 pass, because nothing lies below -30; with -35 in place of
    // -20 both faces are blocked and it fails.
    if (!ok && m >= 3 && m <= 5) {
        bool above = false, below = false;
        for (int j = 0; j < m; ++j) {
            above = above || dist[j] > 30.0;
            below = below || dist[j] < -30.0;
        }
        ok = !(above && below);
    }
    validateLimit(kRing);
    // Without a geometry the flag and side tests are waived, and the weight and at least one
    // listed atom decide.
    if ((ok || !p.geom) && sums.w >= limit(kRing) && fx_sHphobeHitAtom(hit) >= 1) {
        const ku_Point c = p.geom ? sums.centroid() : ku_Point();
        acceptHit(p, hit, p.geom ? &c : nullptr);
    } else {
        fx_purgeHphobeHit(hit);
    }
}

// The only ring of the set, larger than 7 atoms: opened for the chain pass when it
// is hydrophobic all round and carries no heavy substituent.
void largeRing(const Pass& p, dm_Ring* ring)
{
    const int lo = dm_slRingCycAtom(ring);
    const int size = dm_sRingCycAtom(ring);
    for (int k = 0; k < size; ++k) {
        db_Atom* a = dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, lo + k));
        if (p.value(a) < kMember) return;
        for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
            db_Atom* b = db_oOtherAtomBond(bond, a);
            if (b && atomicNumber(b) != 1 && !dm_tDBAtomInRing(ring, b)) return;
        }
    }
    // Zeroing one atom cuts the ring open: its two neighbours then have one chain step instead of
    // two, so chainPass can start there. Otherwise each ring atom would count as a middle atom and
    // be skipped. The zero is written into the shared values array and stays there after the set.
    if (size > 0) fx_rFltArrayelem(p.values, db_gxFragNode(dm_fCycAtomDBAtom(dm_iRingCycAtom(ring, lo))), 0.0);
}

// Collects the free end atoms around each branching atom into one hit. The branching atom itself
// is neither weighed nor listed. With table values, two end atoms of 100 around one centre sum to
// 200 and pass the default limit of 47.
void groupPass(const Pass& p)
{
    // The chain limit is checked here because chainPass reads it without checking, so this pass
    // has to run first.
    validateLimit(kChain);
    validateLimit(kGroup);
    const double groupLimit = limit(kGroup);
    fx_HphobeCursor* cursor = p.cursor;
    fx_HphobeHit* pending = nullptr;
    const int lo = fx_slHphobeCursorHighDegree(cursor);
    for (int i = lo, end = lo + fx_sHphobeCursorHighDegree(cursor); i < end; ++i) {
        db_Atom* c = nodeAtom(fx_iHphobeCursorHighDegree(cursor, i), __LINE__);
        if (!p.isFree(c)) continue;
        Sums sums;
        if (!pending) pending = newHit(1);
        // Cleared even when the group fails, which keeps chains from stepping through a branching
        // atom.
        p.setFree(c, false);
        for (db_Bond* bond = c->firstBond(); bond; bond = c->nextBond(bond)) {
            db_Atom* b = db_oOtherAtomBond(bond, c);
            if (!b || atomicNumber(b) == 1 || !p.isFree(b) || fx_sAtomHeavyNeighbors(b) > 1) continue;
            const double wb = p.value(b);
            sums.add(p, b, wb);
            if (wb > kMember) addHitAtom(pending, b);
            p.setFree(b, false);
        }
        if (sums.w >= groupLimit) {
            const ku_Point centre = p.geom ? sums.centroid() : ku_Point();
            acceptHit(p, pending, p.geom ? &centre : nullptr);
            pending = nullptr;
        } else {
            // The rejected hit is emptied and reused for the next centre; pending is null only
            // when a new one is needed.
            fx_dAllHphobeHitAtom(pending);
        }
    }
    if (pending) fx_purgeHphobeHit(pending);
}

// The chain step from x: its first bonded heavy atom that is free and above 5.0.
db_Atom* chainNext(const Pass& p, db_Atom* x, int* count)
{
    db_Atom* first = nullptr;
    int n = 0;
    for (db_Bond* bond = x->firstBond(); bond; bond = x->nextBond(bond)) {
        db_Atom* b = db_oOtherAtomBond(bond, x);
        if (!b || atomicNumber(b) == 1 || !p.isFree(b) || !(p.value(b) > kMember)) continue;
        if (!first) first = b;
        ++n;
        if (!count) break;
    }
    if (count) *count = n;
    return first;
}

// Walks unbranched runs from one end to the other and cuts long ones into several hits. With table
// values 100, 50, 50, 100 and the default limit of 100, the first two atoms sum to 150 and become
// a hit at the first atom; the last two also give 150 and become a hit at the last atom.
void chainPass(const Pass& p)
{
    const double chainLimit = limit(kChain);
    const double groupLimit = limit(kGroup);
    fx_HphobeCursor* cursor = p.cursor;
    fx_HphobeHit* pending = nullptr;
    const int lo = fx_slHphobeCursorLowDegree(cursor);
    for (int i = lo, end = lo + fx_sHphobeCursorLowDegree(cursor); i < end; ++i) {
        db_Atom* a = nodeAtom(fx_iHphobeCursorLowDegree(cursor, i), __LINE__);
        // Any positive value is enough to start a run, while chainNext requires more than 5.0 to
        // continue one. A weak starting atom adds weight but is not listed.
        if (atomicNumber(a) == 1 || !p.isFree(a) || !(p.value(a) > 0.0)) continue;
        int steps = 0;
        chainNext(p, a, &steps);
        if (steps >= 3) ku_err::ku_assertFail("fx_hydrophChains: a hydrophobe atom of degree > 2 in the chain");
        // An atom with two steps lies inside a run. It is skipped here and reached later from one
        // of the ends, so the run is not cut in the middle by accident.
        if (steps == 2) continue;
        Sums sums;
        if (!pending) pending = newHit(1);
        db_Atom* start = a;
        db_Atom* cur = a;
        bool split = false;
        for (;;) {
            const double w = p.value(cur);
            sums.add(p, cur, w);
            p.setFree(cur, false);
            if (w > kMember) addHitAtom(pending, cur);
            db_Atom* nx = chainNext(p, cur, nullptr);
            if (!nx) break;
            // A cut is made only when another atom follows, so the sum of the last piece is left
            // to the test after the loop.
            if (sums.w > chainLimit) {
                ku_Point point;
                // An end atom gives its own position in preference to the centroid, so the point
                // sits at the tip of the chain.
                if (p.geom) point = isTerminal(start) ? p.pos(start) : isTerminal(cur) ? p.pos(cur) : sums.centroid();
                acceptHit(p, pending, p.geom ? &point : nullptr);
                pending = newHit(1);
                sums = Sums();
                start = nx;
                split = true;
            }
            cur = nx;
        }
        const bool startEnd = isTerminal(start), curEnd = isTerminal(cur);
        // What remains after a cut needs only half the chain limit. An uncut run needs the full
        // limit, or just the group limit if it has an end atom: a lone end atom of 100 does not
        // exceed 100, but passes as it exceeds 47.
        if ((split && sums.w > 0.5 * chainLimit) || sums.w > chainLimit || (sums.w > groupLimit && (curEnd || startEnd))) {
            ku_Point point;
            // If both ends are terminal, neither is preferred and the centroid is used.
            if (p.geom) point = startEnd && !curEnd ? p.pos(start) : curEnd && !startEnd ? p.pos(cur) : sums.centroid();
            acceptHit(p, pending, p.geom ? &point : nullptr);
            pending = nullptr;
        } else {
            fx_dAllHphobeHitAtom(pending);
        }
    }
    if (pending) fx_purgeHphobeHit(pending);
}

const fx_assoc::CursorOps<fx_HphobeCursor, fx_HphobeHit> kHits{
    fx_gHphobeCursorCurrentHit, fx_aHphobeCursorCurrentHit, fx_dHphobeCursorCurrentHit, fx_fHphobeCursorHphobeHit,
    fx_nHphobeCursorHphobeHit,  fx_dHphobeCursorHphobeHit,  fx_purgeHphobeHit};

void clearHits(fx_HphobeCursor* cursor) { kHits.clear(cursor); }

// Purges a surface volume when the set leaves, also through a stop.
struct VolumeGuard {
    fx_Geomvol* volume;
    ~VolumeGuard()
    {
        if (volume) fx_purgeGeomvol(volume);
    }
};

void detachAll(ku_agIndex<db_Node*>& ix, void (*detach)(fx_HphobeCursor*, int, db_Node*), fx_HphobeCursor* cursor)
{
    for (int i = ix.lower; i <= ix.upper && ix.count > 0; ++i)
        if (db_Node* node = ix.get(i)) detach(cursor, i, node);
}

}  // namespace

// ======================= surface and atom hydrophobicity ============================

fx_Grid* fx_makeUnitSphereGrid()
{
    fx_Grid* grid = fx_cGrid();
    if (!grid) fail(__LINE__);
    // Indices 0 to 37 hold 38 points: 2 poles, 2 * 4 at latitude 60, 2 * 8 at latitude 30 and 12
    // on the equator. Changing a ring count means changing this bound too.
    fx_cGridPoint(grid, 0, 37);
    constexpr double kDeg = 3.14159265358979323846 / 180.0;
    int i = 0;
    addGridPoint(grid, i, 0.0, 0.0, 1.0);
    addGridPoint(grid, i, 0.0, 0.0, -1.0);
    struct Ring {
        double latitude;
        int count;
    };
    for (const Ring r : {Ring{60.0, 4}, Ring{30.0, 8}}) {
        const double c = std::cos(r.latitude * kDeg);
        const double z = dm_sinFromCos(c);
        for (int k = 0; k < r.count; ++k) {
            const double a = k * (360.0 / r.count) * kDeg;
            addGridPoint(grid, i, c * std::cos(a), c * std::sin(a), z);
            addGridPoint(grid, i, c * std::cos(a), c * std::sin(a), -z);
        }
    }
    for (int k = 0; k < 12; ++k) {
        const double a = k * 30.0 * kDeg;
        addGridPoint(grid, i, std::cos(a), std::sin(a), 0.0);
    }
    return grid;
}

// Built on first use and shared by the cursors that were given no grid, so a cursor must not purge
// it.
fx_Grid* fx_gDefaultGrid()
{
    static fx_Grid* grid = fx_makeUnitSphereGrid();
    return grid;
}

// Records the heavy atoms under their node index; hydrogens leave a gap. A null geometry gives a
// null volume, and the caller owns the result.
fx_Geomvol* fx_buildGeomvol(db_Geom* geom)
{
    if (!geom) return nullptr;
    db_Frag* frag = geom->frag();
    fx_Geomvol* volume = fx_cGeomvol();
    if (!volume) fail(__LINE__);
    const int n = frag->nodesSize();
    fx_cGeomvolAtom(volume, 0, n);
    double maxRadius = 0.0;
    for (int i = 0; i < n; ++i) {
        db_Atom* a = nodeAtom(frag->node(i), __LINE__);
        if (atomicNumber(a) == 1) continue;
        fx_Atom* rec = fx_cAtom();
        if (!rec) fail(__LINE__);
        const double r = a->elem()->clashRadius();
        const ku_Point* q = geom->point(i);
        // A probe centre closer than this to the atom is buried. With r = 170 the cut is 350 *
        // 0.95 = 332.5, stored as 332, and its square as 110556. The 5 percent reduction keeps
        // points that barely touch a neighbour from being lost.
        const double cut = (r + kProbe) * 0.95;
        fx_rAtomRadius(rec, r);
        fx_rAtomX(rec, q->x);
        fx_rAtomY(rec, q->y);
        fx_rAtomZ(rec, q->z);
        fx_rAtomFlag(rec, 0);
        fx_rAtomCutOff(rec, static_cast<int>(cut));
        fx_rAtomSqCutOff(rec, static_cast<int>(cut * cut));
        fx_aiGeomvolAtom(volume, i, rec);
        if (r > maxRadius) maxRadius = r;
    }
    // The box size equals the greatest distance at which two recorded atoms can matter to each
    // other in fx_sAtomAccessiblePoints: both radii plus twice the probe reach.
    fx_boxGeomvol(volume, 2.0 * maxRadius + kNeighbourReach);
    return volume;
}

void fx_purgeGeomvol(fx_Geomvol* volume)
{
    for (int i = fx_slGeomvolAtom(volume), hi = fx_suGeomvolAtom(volume); i <= hi; ++i) {
        if (fx_Atom* a = volume->atoms.get(i)) {
            // The record is detached before it is destroyed, so the volume does not keep a pointer
            // to a dead record.
            fx_diGeomvolAtom(volume, i, a);
            fx_kAtom(a);
        }
    }
    fx_kGeomvolAtom(volume);
    fx_kGeomvol(volume);
}

int fx_sAtomHeavyNeighbors(db_Atom* atom)
{
    if (!atom) fail(__LINE__);
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        // Only atomic numbers above 1 count, so an atom numbered 0 is left out here as well as
        // hydrogen.
        if (o && atomicNumber(o) > 1) ++n;
    }
    return n;
}

// Places the grid points on a sphere of the atom's radius plus the probe reach and counts those
// not buried by another heavy atom. The records' flag and next fields serve as working space, so
// flags must be 0 on entry and one volume cannot serve two calls at once.
double fx_sAtomAccessiblePoints(fx_Geomvol* volume, db_Geom* geom, db_Atom* atom, fx_Grid* grid)
{
    if (!volume || !geom || !atom || !grid) fail(__LINE__);
    const double r = atom->elem()->clashRadius();
    const ku_Point p = *db_f2ConfNodePoint(geom, atom);
    fx_Atomlist list;
    const double reach = r + kNeighbourReach;

    // Own and bonded records are flagged; bonded ones lead the list.
    const int self = db_gxFragNode(atom);
    fx_Atom* own = volume->atoms.inBounds(self) ? volume->atoms.get(self) : nullptr;
    if (own) own->flag = 1;
    fx_Atom* lastBonded = nullptr;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (!o) continue;
        const int j = db_gxFragNode(o);
        fx_Atom* rec = volume->atoms.inBounds(j) ? volume->atoms.get(j) : nullptr;
        // The flag also keeps a record from entering the list twice, which would break its links.
        if (!rec || rec->flag) continue;
        rec->flag = 1;
        fx_aAtomlistAtom(&list, rec, lastBonded);
        lastBonded = rec;
    }
    // The other records within reach, after the bonded ones.
    fx_forGeomvolNeighbours(volume, p.x, p.y, p.z, [&](fx_Atom* b) {
        if (b->flag) return;
        const double R = b->radius + reach;
        const double dx = b->x - p.x, dy = b->y - p.y, dz = b->z - p.z;
        if (std::fabs(dx) > R || std::fabs(dy) > R || std::fabs(dz) > R) return;
        if (dx * dx + dy * dy + dz * dz > R * R) return;
        fx_aAtomlistAtom(&list, b, lastBonded);
    });

    const double rho = r + kProbe;
    int count = 0;
    for (int g = fx_slGridPoint(grid), hi = fx_suGridPoint(grid); g <= hi; ++g) {
        const ku_Point* u = grid->points.get(g);
        if (!u) ku_err::ku_assertFail("fx: null grid point");
        const double qx = p.x + rho * u->x, qy = p.y + rho * u->y, qz = p.z + rho * u->z;
        bool buried = false;
        // The scan ends at the first atom that buries the point, so having the bonded atoms in
        // front can save work.
        for (fx_Atom* b = list.head; b && !buried; b = b->next) {
            const double c = b->cutOff;
            const double dx = qx - b->x, dy = qy - b->y, dz = qz - b->z;
            if (std::fabs(dx) > c || std::fabs(dy) > c || std::fabs(dz) > c) continue;
            buried = dx * dx + dy * dy + dz * dz < static_cast<double>(b->sqCutOff);
        }
        if (!buried) ++count;
    }

    // Resets the flags for the next call on this volume. The atom's own record was never in the
    // list and is reset separately.
    while (fx_Atom* b = list.head) {
        b->flag = 0;
        fx_dAtomlistAtom(&list, b);
    }
    if (own) own->flag = 0;
    return static_cast<double>(count);
}

// The values are indexed by node position, so the array needs a slot for each node. Volume and
// grid are used only with a geometry and tableOnly at 0; otherwise they may be null.
void fx_calcAtomHydrophobicity(db_Frag* frag, db_Geom* geom, fx_Geomvol* volume, fx_Grid* grid, fx_FltArray* values,
                               short tableOnly)
{
    db_fFragNode(frag);  // a null fragment stops here
    const AtomSettings s = readAtomSettings();
    const int n = frag->nodesSize();
    for (int i = 0; i < n; ++i) fx_rFltArrayelem(values, i, 1.0);
    db_ScopedUBit candidate, neighbour;
    const Bits bits{candidate.get(), neighbour.get()};
    frag->setAtomBits(bits.candidate, true);
    frag->setAtomBits(bits.neighbour, true);
    // This loop must finish before the next one starts, since the factors depend on the final
    // state of the neighbours' bits.
    for (int i = 0; i < n; ++i) firstPassAtom(nodeAtom(frag->node(i), __LINE__), s, bits, values);
    const bool surface = geom && !tableOnly;
    for (int i = 0; i < n; ++i) {
        db_Atom* a = nodeAtom(frag->node(i), __LINE__);
        double v = fx_gFltArrayelem(values, i);
        if (v == 0.0) continue;
        if (!a->isBitSet(bits.candidate)) {
            fx_rFltArrayelem(values, i, 0.0);
            continue;
        }
        v *= polarFactor(a, s, bits);
        // An atom already reduced to 0 skips the costly surface count.
        if (v > 0.0) {
            if (surface) {
                const double r = a->elem()->clashRadius();
                // For r = 170 and 10 exposed points this gives 10 * 28900 / 7448, about 38.8; with
                // all 38 points of the default grid it is about 147.4.
                v *= fx_sAtomAccessiblePoints(volume, geom, a, grid) * r * r / 7448.0;
            } else {
                v *= tableSurface(a);
            }
        }
        fx_rFltArrayelem(values, i, v);
    }
}

// Needed after a limit variable has been changed, as the cached copies would otherwise stay in
// force.
void fx_forgetHydrophobeLimits()
{
    for (Limit& l : g_limits) l.read = false;
}

// ======================= hydrophobe cursor ==========================================

fx_HphobeCursor* fx_cHphobeCursor(db_Frag* frag, fx_Grid* grid)
{
    db_fFragNode(frag);  // a null fragment stops here
    fx_HphobeCursor* cursor = fx_cHphobeCursorRecord();
    if (!cursor) fail(__LINE__);
    fx_aHphobeCursorGrid(cursor, grid ? grid : fx_gDefaultGrid());
    fx_aHphobeCursorFrag(cursor, frag);
    if (dm_Cycle* cycle = dm_findSimpleCycles(frag)) fx_aHphobeCursorCycle(cursor, cycle);
    fx_cHphobeCursorLowDegree(cursor, 0, 0);
    fx_cHphobeCursorHighDegree(cursor, 0, 0);
    for (int i = 0, n = frag->nodesSize(); i < n; ++i) {
        db_Node* node = frag->node(i);
        db_Atom* a = nodeAtom(node, __LINE__);
        if (atomicNumber(a) == 1) continue;
        // More than two heavy neighbours makes a possible group centre; the others go to the chain
        // list. Hydrogens are in neither.
        if (fx_sAtomHeavyNeighbors(a) > 2)
            fx_aiHphobeCursorHighDegree(cursor, fx_slHphobeCursorHighDegree(cursor) + fx_sHphobeCursorHighDegree(cursor),
                                        node);
        else
            fx_aiHphobeCursorLowDegree(cursor, fx_slHphobeCursorLowDegree(cursor) + fx_sHphobeCursorLowDegree(cursor), node);
    }
    fx_FltArray* values = fx_cFltArray();
    if (!values) fail(__LINE__);
    fx_cFltArrayelem(values, frag->nodesSize());
    fx_aHphobeCursorFltArray(cursor, values);
    return cursor;
}

// A null values pointer is computed into the cursor's own array and returned, still owned by the
// cursor. A given array is used as it stands, must cover each node, and may be changed by
// largeRing. A null geometry is allowed and yields hits without points.
void fx_setHphobeCursor00(db_Geom* geom, fx_HphobeCursor* cursor, short tableOnly, fx_FltArray*& values)
{
    dm_Cycle* cycle = fx_gHphobeCursorCycle(cursor);
    fx_Grid* grid = fx_gHphobeCursorGrid(cursor);
    if (!grid) ku_err::ku_assertFail("Grid points on a unit sphere are not passed properly.");
    db_Frag* frag = fx_gHphobeCursorFrag(cursor);
    if (geom && geom->frag() != frag) fail(__LINE__);
    clearHits(cursor);
    VolumeGuard volume{fx_buildGeomvol(geom)};
    if (!values) {
        fx_calcAtomHydrophobicity(frag, geom, volume.volume, grid, fx_gHphobeCursorFltArray(cursor), tableOnly);
        values = fx_gHphobeCursorFltArray(cursor);
    }
    // Catches a caller's array that is too short, and a fragment that has grown since the cursor
    // was made.
    if (values->elems.count < frag->nodesSize()) fail(__LINE__);
    db_ScopedUBit freeBit;
    frag->setAtomBits(freeBit.get(), true);
    const Pass pass{cursor, geom, values, freeBit.get()};
    if (cycle) {
        const int lo = dm_slCycleRing(cycle);
        const int count = dm_sCycleRing(cycle);
        for (int i = lo; i < lo + count; ++i) {
            dm_Ring* ring = dm_iCycleRing(cycle, i);
            if (dm_sRingCycAtom(ring) <= 7)
                ringPass(pass, ring);
            else if (count == 1)
                largeRing(pass, ring);
        }
    }
    groupPass(pass);
    chainPass(pass);
}

void fx_setHphobeCursor(db_Geom* geom, fx_HphobeCursor* cursor)
{
    fx_FltArray* values = nullptr;
    fx_setHphobeCursor00(geom, cursor, 0, values);
}

// Destroys what the cursor owns: hits, cycle and values array. The grid and fragment are only
// detached and live on, while a values pointer obtained from fx_setHphobeCursor00 with null input
// becomes invalid.
void fx_killHphobeCursor(fx_HphobeCursor*& cursor)
{
    clearHits(cursor);
    if (fx_Grid* grid = fx_gHphobeCursorGrid(cursor)) fx_dHphobeCursorGrid(cursor, grid);
    if (dm_Cycle* cycle = fx_gHphobeCursorCycle(cursor)) {
        fx_dHphobeCursorCycle(cursor, cycle);
        dm_purgeCycle(cycle);
    }
    detachAll(cursor->lowDegree, fx_diHphobeCursorLowDegree, cursor);
    detachAll(cursor->highDegree, fx_diHphobeCursorHighDegree, cursor);
    fx_kHphobeCursorLowDegree(cursor);
    if (db_Frag* frag = fx_gHphobeCursorFrag(cursor)) fx_dHphobeCursorFrag(cursor, frag);
    if (fx_FltArray* values = fx_gHphobeCursorFltArray(cursor)) {
        fx_dHphobeCursorFltArray(cursor, values);
        if (values->elems.count > 0) fx_kFltArrayelem(values);
        fx_kFltArray(values);
    }
    fx_kHphobeCursor(cursor);
}

short fx_firstHphobeCursorHit(fx_HphobeCursor* cursor) { return kHits.firstHit(cursor); }

short fx_nextHphobeCursorHit(fx_HphobeCursor* cursor) { return kHits.nextHit(cursor); }

// Leaves the target untouched when there is no current hit or the hit has no point, so callers
// should not take an unchanged value for a result.
void fx_getHphobeCursorPoint(fx_HphobeCursor* cursor, ku_Point* point)
{
    fx_HphobeHit* cur = fx_gHphobeCursorCurrentHit(cursor);
    if (!cur) return;
    if (ku_Point* p = fx_gHphobeHitPoint(cur)) {
        if (!point) fail(__LINE__);
        *point = *p;
    }
}

int fx_sHphobeCursorAtom(fx_HphobeCursor* cursor)
{
    fx_HphobeHit* cur = fx_gHphobeCursorCurrentHit(cursor);
    return cur ? fx_sHphobeHitAtom(cur) : 0;
}

// The index counts from 0 and is shifted to the array's own lower bound; out of range stops, but
// no current hit gives null.
db_Atom* fx_iHphobeCursorAtom(fx_HphobeCursor* cursor, int i)
{
    fx_HphobeHit* cur = fx_gHphobeCursorCurrentHit(cursor);
    if (!cur) return nullptr;
    if (i < 0 || i >= fx_sHphobeHitAtom(cur)) fail(__LINE__);
    return fx_iHphobeHitAtom(cur, fx_slHphobeHitAtom(cur) + i);
}

// Reads the cursor's own array. Values that a caller passed to fx_setHphobeCursor00 are not seen
// here.
double fx_AtomHydrophobicity(fx_HphobeCursor* cursor, db_Atom* atom)
{
    fx_FltArray* values = fx_gHphobeCursorFltArray(cursor);
    if (!values) ku_err::ku_assertFail("fx_iAtomHydrophobicity: invalid hphobeArray");
    const double v = fx_gFltArrayelem(values, db_gxFragNode(atom));
    return v < 0.0 ? 0.0 : v;
}

// Returns the atom count of the nearest hit within 300.0 and moves the cursor's current hit while
// searching. Failing that, it falls back to the nearest heavy atom at any distance, sends a
// message and returns 1. It returns 0 if there is no geometry or no heavy atom to fall back on.
int fx_findHydrophobe(ku_Point& p, db_Geom* geom, fx_HphobeCursor* cursor, ku_VecT<db_Atom*>* atoms)
{
    double best = kFindReach2;
    int count = 0;
    for (short more = fx_firstHphobeCursorHit(cursor); more; more = fx_nextHphobeCursorHit(cursor)) {
        fx_HphobeHit* hit = fx_gHphobeCursorCurrentHit(cursor);
        const ku_Point* q = fx_gHphobeHitPoint(hit);
        if (!q) continue;  // a hit made without a geometry has no distance
        const double d = (p - *q).length2();
        if (!(d < best)) continue;
        best = d;
        count = fx_sHphobeHitAtom(hit);
        // A nearer hit overwrites an earlier one from index 0. If the earlier hit was longer, its
        // tail stays in the vector, so only the returned number of entries is valid.
        if (atoms)
            for (int j = count - 1; j >= 0; --j) (*atoms)[j] = fx_iHphobeHitAtom(hit, fx_slHphobeHitAtom(hit) + j);
    }
    if (count > 0) return count;
    if (!geom) return 0;
    db_Frag* frag = geom->frag();
    db_Atom* nearest = nullptr;
    double nearestD = DBL_MAX;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (atomicNumber(a) == 1) continue;
        const double d = (p - *db_f2ConfNodePoint(geom, a)).length2();
        if (d < nearestD) {
            nearestD = d;
            nearest = a;
        }
    }
    if (!nearest) return 0;
    if (atoms) (*atoms)[0] = nearest;
    static const ku_msg channel(0, 17);
    channel.ku_sendMsg("FXCannotFindHydrophobe", true) << du_makeAtomLabel(nearest);
    return 1;
}
