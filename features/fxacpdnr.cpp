// Acceptor and donor cursors: atom selection, projection of the partner points and
// the cursor API.
#include "fxAcpDnr.h"

#include <algorithm>
#include <cmath>

#include "dmElemProps.h"
#include "dmHDirections.h"
#include "fxAssoc.h"
#include "fxacpdnrState.h"
#include "fxhydrophobicity.h"
#include "zym/du/du.h"
#include "zym/du/duLabel.h"
#include "zym/du/duTrans.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

// Selects the donor or acceptor atoms of a fragment and turns them into hits, each with a partner
// point 300 units out along a hydrogen or electron direction. makeCursor picks the nodes once and
// notes which atoms can rotate or bend; the set functions then drop old hits and project again for
// a given geometry. Points too close to another heavy atom are left out. Callers step through the
// hits and end with fx_killAcpDnrCursor. The collision scale and the two switches here are shared
// by all cursors.
short fx_nonIdealRotatables_g = 1;
// Zero keeps addBisector from adding a direction; the hit value of bendable atoms stays the same.
short fx_nonIdealBendables_g = 1;

namespace {

constexpr const char* kSrc = "fxacpdnr";
constexpr double kProjection = 300.0;  // partner distance from the atom
constexpr double kMargin = 110.0;      // added to a blocking atom's clash radius
// Given to every hit of such an atom, ideal directions included, when points are requested; other
// hits carry 0.
constexpr double kRotatableValue = 283.0;
constexpr double kBendableValue = 300.0;
constexpr double kPi = 3.14159265358979323846;

// Shared state: makeCursor reads it anew from the settings, so creating a cursor also changes the
// scale for cursors made earlier.
double g_scale = 0.95;
// False until the first donor cursor reads the setting, which is then kept until
// fx_forgetRingNitrogenSwitch.
bool g_ringNitrogenRead = false;
bool g_ringNitrogen = false;

[[noreturn]] void fail(int line) { ku_noMsgFail(kSrc, line); }

db_Atom* nodeAtom(db_Node* node, int line)
{
    db_Atom* atom = db_vNodeAtom(node);
    if (!atom) fail(line);
    return atom;
}

void zeroLengthMessage(db_Atom* atom)
{
    static const ku_msg channel(0, 17);
    channel.ku_sendMsg("FXZeroLengthDirection", true) << du_makeAtomLabel(atom);
}

// Up to six unit directions of one atom.
struct Directions {
    double d[dm_MAX_SUBSTITUENT_VECTORS][3];
    int n = 0;
    void append(double x, double y, double z)
    {
        // Stops rather than write past the fixed array.
        if (n >= dm_MAX_SUBSTITUENT_VECTORS) fail(__LINE__);
        d[n][0] = x;
        d[n][1] = y;
        d[n][2] = z;
        ++n;
    }
};

// The rotated copies of a rotatable atom's directions.
void addRotatedCopies(db_Atom* atom, db_Geom* geom, Directions& dirs, int nPoints)
{
    const int n = dirs.n;
    const int k = nPoints / n;
    if (!fx_nonIdealRotatables_g || k < 2) return;
    // For three directions spread evenly about an axis, two thirds of their sum minus one of them
    // is that one turned by half a turn about the axis. This yields the staggered set without a
    // bond axis or a rotation matrix.
    if (n == 3 && nPoints == 6) {
        const double(*d)[3] = dirs.d;
        double s[3][3];
        for (int c = 0; c < 3; ++c) {
            s[0][c] = (2.0 * (d[0][c] + d[1][c]) - d[2][c]) / 3.0;
            s[1][c] = (2.0 * (d[2][c] + d[0][c]) - d[1][c]) / 3.0;
            s[2][c] = (2.0 * (d[2][c] + d[1][c]) - d[0][c]) / 3.0;
        }
        for (auto& v : s) dirs.append(v[0], v[1], v[2]);
        return;
    }
    if (n * k > dm_MAX_SUBSTITUENT_VECTORS) fail(__LINE__);
    db_Atom* heavy = nullptr;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (!other || du_tAtomIsHydrogen(other)) continue;
        // The bond to the only heavy neighbour is the rotation axis, so a second one, or none at
        // all, stops.
        if (heavy) fail(__LINE__);
        heavy = other;
    }
    if (!heavy) fail(__LINE__);
    ku_Point axis = *db_f2ConfNodePoint(geom, heavy) - *db_f2ConfNodePoint(geom, atom);
    // Written as a negated test so that a length that is not a number also ends here, with the
    // original directions kept.
    if (!(axis.length() > 1e-10)) {
        zeroLengthMessage(atom);
        return;
    }
    axis /= axis.length();
    db_Trans trans;
    // Starts at 1 because the originals stand for angle 0; with k 6 the copies lie at 60 to 300
    // degrees. The inner loop turns only the first n entries, never a copy.
    for (int j = 1; j < k; ++j) {
        du_rotateTrans(&trans, j * 2.0 * kPi / k, axis.x, axis.y, axis.z);
        for (int m = n - 1; m >= 0; --m) {
            ku_Point p(dirs.d[m][0], dirs.d[m][1], dirs.d[m][2]);
            du_multPointTrans(&p, &trans);
            dirs.append(p.x, p.y, p.z);
        }
    }
}

// The bisector of a bendable atom's two directions.
void addBisector(db_Atom* atom, Directions& dirs, int nPoints)
{
    if (!fx_nonIdealBendables_g || dirs.n != 2 || nPoints < 1) return;
    ku_Point s(dirs.d[0][0] + dirs.d[1][0], dirs.d[0][1] + dirs.d[1][1], dirs.d[0][2] + dirs.d[1][2]);
    const double len = s.length();
    if (!(len > 1e-10)) {
        zeroLengthMessage(atom);
        return;
    }
    dirs.append(s.x / len, s.y / len, s.z / len);
}

// The heavy atoms that may block points, boxed by the reach of the largest
// blocking sphere; purged when the set leaves, also through a stop.
struct Blockers {
    fx_Geomvol* volume = nullptr;
    explicit Blockers(db_Geom* geom)
    {
        // Without a geometry there is no volume; projectIndex returns before it would use one.
        if (!geom) return;
        volume = fx_buildGeomvol(geom);
        double maxRadius = 0.0;
        for (int i = volume->atoms.lower; i <= volume->atoms.upper; ++i)
            if (const fx_Atom* a = volume->atoms.get(i)) maxRadius = std::max(maxRadius, a->radius);
        // The largest distance at which an atom can block: radius 170 at scale 0.95 gives 266. The
        // absolute value keeps the reach positive for a negative scale, whose sign collides loses
        // by squaring.
        fx_boxGeomvol(volume, (maxRadius + kMargin) * std::fabs(g_scale));
    }
    ~Blockers()
    {
        if (volume) fx_purgeGeomvol(volume);
    }
    // A copy would purge the same volume twice.
    Blockers(const Blockers&) = delete;
    Blockers& operator=(const Blockers&) = delete;

    // Finds an atom's record by its node number in the fragment. Null means that it has none, and
    // then collides excludes nobody.
    fx_Atom* record(db_Atom* atom) const
    {
        const int i = db_gxFragNode(atom);
        return volume->atoms.inBounds(i) ? volume->atoms.get(i) : nullptr;
    }
    // A heavy atom other than `self` strictly within (r + margin) x scale of p.
    bool collides(const ku_Point& p, const fx_Atom* self) const
    {
        bool blocked = false;
        fx_forGeomvolNeighbours(volume, p.x, p.y, p.z, [&](const fx_Atom* a) {
            // The walk cannot be ended from inside, so once a blocker is found the remaining atoms
            // are skipped here.
            if (blocked || a == self) return;
            const double bound = (a->radius + kMargin) * g_scale;
            const double bound2 = bound * bound;
            double sum = (p.x - a->x) * (p.x - a->x);
            // Each axis can only add to the sum, so a far atom is dismissed early. The comparison
            // is strict: an atom exactly at the bound does not block.
            if (sum >= bound2) return;
            sum += (p.y - a->y) * (p.y - a->y);
            if (sum >= bound2) return;
            sum += (p.z - a->z) * (p.z - a->z);
            blocked = sum < bound2;
        });
        return blocked;
    }
};

void addHit(fx_AcpDnrCursor* cursor, db_Atom* atom, double value, const ku_Point* point)
{
    fx_AcpDnrHit* hit = fx_cAcpDnrHit();
    if (!hit) fail(__LINE__);
    fx_aAcpDnrHitAtom(hit, atom);
    fx_rAcpDnrHitValue(hit, value);
    // The hit gets its own heap copy, because the caller's point is a local.
    if (point) fx_aAcpDnrHitPoint(hit, new ku_Point(*point));
    fx_aAcpDnrCursorAcpDnrHit(cursor, hit);
}

// True when a bonded atom sits on the atom (or either position is not finite).
bool coincidentNeighbour(db_Atom* atom, db_Geom* geom)
{
    const ku_Point& p = *db_f2ConfNodePoint(geom, atom);
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (!other) continue;
        // Compares the squared distance, so 1e-20 matches the 1e-10 length limit used above.
        if (!((p - *db_f2ConfNodePoint(geom, other)).length2() > 1e-20)) return true;
    }
    return false;
}

void projectIndex(db_Geom* geom, const Blockers& blockers, fx_AcpDnrCursor* cursor, int i, int nPoints)
{
    db_Atom* atom = nodeAtom(fx_iAcpDnrCursorNode(cursor, i), __LINE__);
    // Without a geometry the atom still yields one hit, with value 0 and no point.
    if (!geom) {
        addHit(cursor, atom, 0.0, nullptr);
        return;
    }
    if (nPoints < 0) fail(__LINE__);
    Directions dirs;
    dm_calcHPositions(atom, geom, dirs.n, dirs.d, 0);
    // No directions means no hits; the message is sent only when overlapping atoms explain it.
    if (dirs.n <= 0) {
        if (coincidentNeighbour(atom, geom)) zeroLengthMessage(atom);
        return;
    }
    double value = 0.0;
    if (nPoints > 0) {
        // The modes count from 0 while nodes count from the index's lower bound, hence the
        // subtraction.
        const unsigned char mode = fx_gAcpDnrCursorRotatable(cursor, i - fx_slAcpDnrCursorNode(cursor));
        if (mode == 1) {
            addRotatedCopies(atom, geom, dirs, nPoints);
            value = kRotatableValue;
        } else if (mode == 2) {
            addBisector(atom, dirs, nPoints);
            value = kBendableValue;
        }
    }
    const ku_Point origin = *db_f2ConfNodePoint(geom, atom);
    // The atom itself must not block: with a radius above about 206 and scale 0.95 its sphere
    // would reach its own points at 300.
    const fx_Atom* self = blockers.record(atom);
    for (int k = 0; k < dirs.n; ++k) {
        const ku_Point p = origin + kProjection * ku_Point(dirs.d[k][0], dirs.d[k][1], dirs.d[k][2]);
        if (!blockers.collides(p, self)) addHit(cursor, atom, value, &p);
    }
}

const fx_assoc::CursorOps<fx_AcpDnrCursor, fx_AcpDnrHit> kHits{
    fx_gAcpDnrCursorCurrentHit, fx_aAcpDnrCursorCurrentHit, fx_dAcpDnrCursorCurrentHit, fx_fAcpDnrCursorAcpDnrHit,
    fx_nAcpDnrCursorAcpDnrHit,  fx_dAcpDnrCursorAcpDnrHit,  fx_purgeAcpDnrHit};

void clearHits(fx_AcpDnrCursor* cursor) { kHits.clear(cursor); }

bool isDonor(db_Atom* atom)
{
    if (du_tAtomIsHydrogen(atom)) {
        // A hydrogen counts only with the switch on, and only on a ring nitrogen with three single
        // bonds. Other donors are found through the heavy atom that carries the hydrogens.
        if (!g_ringNitrogen) return false;
        db_Bond* b = atom->firstBond();
        db_Atom* n = b ? db_oOtherAtomBond(b, atom) : nullptr;
        return n && dm_tAtomIsThisElem(n, static_cast<db_ElemType>(7)) && dm_countIncidentBondsInRings(n) > 0 &&
               dm_tAtomThreeSingleBonds(n);
    }
    return dm_sAtomHBondHydrogens(atom) != 0;
}

bool isAcceptor(db_Atom* atom)
{
    if (du_tAtomIsHydrogen(atom)) return false;
    int odd = 0;
    const int sites = dm_sAtomElectronSites(atom, odd);
    // One site that is also odd leaves 0, so the atom is no acceptor.
    return sites - odd > 0;
}

fx_AcpDnrCursor* makeCursor(db_Frag* frag, bool donor)
{
    db_fFragNode(frag);  // a null fragment stops here
    g_scale = ku_varGetFloat(ku_varGet("fx.hbondCollisionScaleFactor"));
    if (donor && !g_ringNitrogenRead) {
        g_ringNitrogen = ku_varGetBoolean(ku_varGet("confAnalysis.poleHydrogenOnRingNitrogen"));
        g_ringNitrogenRead = true;
    }
    fx_AcpDnrCursor* cursor = fx_cAcpDnrCursorRecord();
    if (!cursor) fail(__LINE__);
    // Starts with the single slot 0; further nodes are attached at 1, 2 and so on, without gaps.
    fx_cAcpDnrCursorNode(cursor, 0, 0);
    int count = 0;
    for (int i = 0, n = frag->nodesSize(); i < n; ++i) {
        db_Node* node = frag->node(i);
        db_Atom* atom = nodeAtom(node, __LINE__);
        if (donor ? isDonor(atom) : isAcceptor(atom)) fx_aiAcpDnrCursorNode(cursor, count++, node);
    }
    if (count > 0) {
        fx_cAcpDnrCursorRotatable(cursor, count);
        for (int i = 0; i < count; ++i) {
            db_Atom* atom = nodeAtom(fx_iAcpDnrCursorNode(cursor, i), __LINE__);
            // Rotatable is asked first and wins for an atom that is both.
            if (dm_tAtomProjectedPointsRotatable(atom))
                fx_rAcpDnrCursorRotatable(cursor, i, 1);
            else if (dm_tAtomProjectedPointsBendable(atom))
                fx_rAcpDnrCursorRotatable(cursor, i, 2);
        }
    }
    return cursor;
}

}  // namespace

// Gives write access to the shared scale; a value set here lasts until the next cursor is created.
double& fx_hbondCollisionScale() { return g_scale; }

void fx_forgetRingNitrogenSwitch() { g_ringNitrogenRead = false; }

fx_AcpDnrCursor* fx_cDonorCursor(db_Frag* frag) { return makeCursor(frag, true); }

fx_AcpDnrCursor* fx_cAcceptorCursor(db_Frag* frag) { return makeCursor(frag, false); }

void fx_setAcpDnrCursor(db_Geom* geom, fx_AcpDnrCursor* cursor, int nPoints)
{
    clearHits(cursor);
    // Built once for all atoms of the call, since boxing the geometry is the costly part.
    const Blockers blockers(geom);
    const int lo = fx_slAcpDnrCursorNode(cursor);
    for (int i = lo, end = lo + fx_sAcpDnrCursorNode(cursor); i < end; ++i) projectIndex(geom, blockers, cursor, i, nPoints);
}

void fx_setGeomAtomAcpDnrCursor(db_Geom* geom, db_Atom* atom, fx_AcpDnrCursor* cursor, int nPoints)
{
    clearHits(cursor);
    const int lo = fx_slAcpDnrCursorNode(cursor);
    for (int i = lo, end = lo + fx_sAcpDnrCursorNode(cursor); i < end; ++i) {
        if (fx_iAcpDnrCursorNode(cursor, i) == atom) {
            // Built only once the atom is found; an atom outside the cursor leaves it without
            // hits.
            const Blockers blockers(geom);
            projectIndex(geom, blockers, cursor, i, nPoints);
            return;
        }
    }
}

short fx_firstAcpDnrCursorHit(fx_AcpDnrCursor* cursor) { return kHits.firstHit(cursor); }

short fx_nextAcpDnrCursorHit(fx_AcpDnrCursor* cursor) { return kHits.nextHit(cursor); }

db_Atom* fx_fAcpDnrCursorAtom(fx_AcpDnrCursor* cursor)
{
    fx_AcpDnrHit* cur = fx_gAcpDnrCursorCurrentHit(cursor);
    return cur ? fx_gAcpDnrHitAtom(cur) : nullptr;
}

void fx_getAcpDnrCursorPoint(fx_AcpDnrCursor* cursor, ku_Point* point, double& value)
{
    fx_AcpDnrHit* cur = fx_gAcpDnrCursorCurrentHit(cursor);
    // With no current hit both outputs keep their old values. A hit without a point sets only the
    // value, and then a null point is accepted.
    if (!cur) return;
    value = fx_gAcpDnrHitValue(cur);
    if (ku_Point* p = fx_gAcpDnrHitPoint(cur)) {
        if (!point) fail(__LINE__);
        *point = *p;
    }
}

// Takes the cursor down from the inside out: hits, nodes, modes, node index, record.
void fx_killAcpDnrCursor(fx_AcpDnrCursor*& cursor)
{
    clearHits(cursor);
    for (int i = fx_slAcpDnrCursorNode(cursor), hi = fx_suAcpDnrCursorNode(cursor); i <= hi; ++i)
        if (db_Node* node = cursor->nodes.get(i)) fx_diAcpDnrCursorNode(cursor, i, node);
    // The modes exist only if at least one atom was selected.
    if (cursor->modes.count > 0) fx_kAcpDnrCursorRotatable(cursor);
    fx_kAcpDnrCursorNode(cursor);
    fx_kAcpDnrCursor(cursor);
}
