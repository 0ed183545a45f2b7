// Hydrogen placement with clash scoring (see dmHClash.h).
#include "dmHClash.h"

#include <cmath>

#include "dmHDirections.h"
#include "dmIdealGeom.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Moves the hydrogens an atom already has onto the candidate sites that overlap least with the
// surrounding atoms. The fragment-wide entry point tidies the geometry first, then handles its
// non-hydrogen atoms in node order. For one atom, ideal directions become points at the X-H bond
// length, each point gets a contact score, and the hydrogens are written to the best points.
// Coordinates change in place in the geometry, so an atom handled later is scored against
// hydrogens already moved, and node order can affect the result.
constexpr int kMaxSites = dm_MAX_SUBSTITUENT_VECTORS;
// The score of a site already taken, and the start of the rotor search.
constexpr double kTaken = 1000.0;
// Slack of the box and sphere tests.
constexpr double kSlack = 1e-10;

// Rotor sets: c = 1/3 - 2/(3 sqrt 3) brings an averaged pair back to the
// tetrahedral height, k = 1/sqrt 3 its length back to 1.
constexpr double kRotorHeight = -0.051566846126417154;
constexpr double kRotorScale = 0.5773502691896257;
constexpr int kRotorSets = 4;

const ku_msg& clashChannel()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// An atom without an element counts as radius 0, so it still scores when it lies within the
// hydrogen's own radius.
double clashRadius(const db_Atom* atom) { return atom->elem() ? atom->elem()->clashRadius() : 0.0; }

bool bondedTo(const db_Atom* a, const db_Atom* centre)
{
    for (db_Bond* b = centre->firstBond(); b; b = centre->nextBond(b))
        if (b->otherEdgeOwner(centre) == a) return true;
    return false;
}

bool listed(const db_Atom* a, db_Atom* const* hydrogens, int n)
{
    for (int k = 0; k < n; ++k)
        if (hydrogens[k] == a) return true;
    return false;
}

// The contact score of a hydrogen of `centre` at q (see dmHClash.h for the atoms
// that are not scored).
double scoreAt(db_Geom* geom, const db_Atom* centre, double rH, const double q[3], db_Atom* const* hydrogens, int n)
{
    db_Frag* frag = geom->frag();
    double score = 0.0;
    const int nodes = frag->nodesSize();
    for (int i = 0; i < nodes; ++i) {
        const db_Atom* a = db_vNodeAtom(frag->node(i));
        if (!a) continue;
        const double r = clashRadius(a) + rH;
        // Also keeps r2 from being zero in the division below.
        if (!(r > 0.0)) continue;
        const ku_Point* p = db_f2ConfNodePoint(geom, a);
        const double dx = p->x - q[0], dy = p->y - q[1], dz = p->z - q[2];
        const double reach = r + kSlack;
        // The cheap box test discards distant atoms first; the list and bond searches run only for
        // those that pass the sphere test too.
        if (std::fabs(dx) > reach || std::fabs(dy) > reach || std::fabs(dz) > reach) continue;
        const double d2 = dx * dx + dy * dy + dz * dz;
        const double r2 = r * r;
        if (d2 > r2 + kSlack) continue;
        if (a == centre || listed(a, hydrogens, n) || bondedTo(a, centre)) continue;
        const double t = 1.0 - d2 / r2;
        const double t3 = t * t * t;
        score += t3 * t3;
    }
    return score;
}

void siteAt(const ku_Point& p, double length, const double d[3], double out[3])
{
    out[0] = p.x + length * d[0];
    out[1] = p.y + length * d[1];
    out[2] = p.z + length * d[2];
}

void moveTo(db_Geom* geom, db_Atom* hydrogen, const double q[3])
{
    *db_f2ConfNodePoint(geom, hydrogen) = ku_Point(q[0], q[1], q[2]);
}

// The four candidate sets of a tetrahedral rotor with sites d0, d1, d2: the sites
// themselves and the set turned about the centre's bond by 60, 30 and 90 degrees.
void rotorSets(double (*d)[3], double (*sets)[3][3])
{
    double s[3];
    for (int k = 0; k < 3; ++k) s[k] = d[0][k] + d[1][k] + d[2][k];
    for (int k = 0; k < 3; ++k) {
        // Across the axis d0 + d1 equals -d2, so a points opposite d2 there, 60 degrees from d0,
        // while its height stays (4 - 1)/3 = 1 times the common height.
        const double a = (2.0 * (d[0][k] + d[1][k]) - d[2][k]) / 3.0;
        const double b = (2.0 * (d[0][k] + d[2][k]) - d[1][k]) / 3.0;
        const double c = (2.0 * (d[1][k] + d[2][k]) - d[0][k]) / 3.0;
        const double h = kRotorHeight * s[k];
        sets[0][0][k] = d[0][k];
        sets[0][1][k] = d[1][k];
        sets[0][2][k] = d[2][k];
        sets[1][0][k] = a;
        sets[1][1][k] = b;
        sets[1][2][k] = c;
        // Averages two directions 60 degrees apart: d0 at 0 and a at 60 give 30. In set 3, d1 at
        // 120 and a at 60 give 90.
        sets[2][0][k] = kRotorScale * (d[0][k] + a) + h;
        sets[2][1][k] = kRotorScale * (d[2][k] + b) + h;
        sets[2][2][k] = kRotorScale * (d[1][k] + c) + h;
        sets[3][0][k] = kRotorScale * (d[1][k] + a) + h;
        sets[3][1][k] = kRotorScale * (d[0][k] + b) + h;
        sets[3][2][k] = kRotorScale * (d[2][k] + c) + h;
    }
}

}  // namespace

double dm_calcHydrogenClashScore(db_Geom* geom, double x, double y, double z, db_Atom** hydrogens, int nHydrogens)
{
    if (!geom) ku_err::ku_assertFail("dm_calcHydrogenClashScore: nil dbGeom passed!");
    if (!hydrogens || nHydrogens < 1 || !hydrogens[0])
        ku_err::ku_assertFail("dm_calcHydrogenClashScore: no hydrogen passed!");
    db_Atom* h = hydrogens[0];
    db_Bond* first = h->firstBond();
    const db_Atom* centre = first ? db_oOtherAtomBond(first, h) : nullptr;
    const double q[3] = {x, y, z};
    // An unbonded hydrogen serves as its own centre.
    if (!centre) centre = h;
    return scoreAt(geom, centre, clashRadius(h), q, hydrogens, nHydrogens);
}

void dm_calcHAndLonePairDirections(db_Atom* atom, db_Geom* geom, double (*directions)[3], int& nSites,
                                   dm_SymmetryGroupType& sym)
{
    nSites = 0;
    double vec[kMaxSites][3], refVec[3];
    int nVec = 0, count = 0, period = -1;
    double length = 1.0;
    db_Node* ref = nullptr;
    // On failure nSites stays 0, which the placement below treats as too few sites for its
    // hydrogens.
    if (!dm_computeSubstituentUnitVectors(atom, geom, vec, nVec, 0, count, sym, length, ref, refVec, period)) return;
    dm_calcHPositions(sym, length, nVec, vec, refVec, period, count, nSites, directions);
}

// Sorts only the indices, lowest score first. Because equal scores are swapped too, two equal
// entries 0, 1 come out as 1, 0.
void dm_sortIndicesByScore(int* index, int n, const double* score)
{
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (score[index[j]] <= score[index[i]]) {
                const int t = index[i];
                index[i] = index[j];
                index[j] = t;
            }
}

void dm_placeAtomHydrogensByClash(db_Atom* atom, db_Geom* geom)
{
    if (!atom) ku_err::ku_assertFail("dm_placeAtomHydrogensByClash: nil dbAtom passed!");
    if (!geom) ku_err::ku_assertFail("dm_placeAtomHydrogensByClash: nil dbGeom passed!");
    if (du_tAtomIsHydrogen(atom)) return;

    // The hydrogen list holds six; the count goes on, so that more are refused
    // below instead of written past the list.
    db_Atom* hydrogens[kMaxSites];
    int nH = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* other = db_oOtherAtomBond(b, atom);
        if (!other || !du_tAtomIsHydrogen(other)) continue;
        if (nH < kMaxSites) hydrogens[nH] = other;
        ++nH;
    }
    if (nH == 0) return;

    double dir[kMaxSites][3];
    int nSites = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    dm_calcHAndLonePairDirections(atom, geom, dir, nSites, sym);
    // One or two hydrogens that need every site leave no free site to choose, so they keep their
    // present points.
    if (nSites == nH && nH < 3) return;
    if (nH > nSites) {
        clashChannel().ku_sendMsg("TooManyHydrogensToPlace", true) << db_gxFragNode(atom) + 1 << nH << nSites;
        return;
    }

    const double length = dm_getIdealBondLength(atom->elem(), du_getElem(1), 100);
    const double rH = clashRadius(hydrogens[0]);
    const ku_Point p = *db_f2ConfNodePoint(geom, atom);
    double q[3];

    // Three hydrogens on three tetrahedral sites can only turn together, so whole sets are
    // compared instead of single sites.
    if (nSites == 3 && nH == 3 && sym == dm_SymTd) {
        double sets[kRotorSets][3][3];
        rotorSets(dir, sets);
        double best = kTaken;
        int chosen = 0;
        for (int s = 0; s < kRotorSets; ++s) {
            double score = 0.0;
            for (int k = 0; k < 3; ++k) {
                siteAt(p, length, sets[s][k], q);
                score += scoreAt(geom, atom, rH, q, hydrogens, nH);
            }
            // The strict comparison keeps the earlier set on a tie, so the unturned one is
            // preferred.
            if (best > score) {
                best = score;
                chosen = s;
            }
            // No later set can score below zero.
            if (score == 0.0) break;
        }
        for (int k = 0; k < 3; ++k) {
            siteAt(p, length, sets[chosen][k], q);
            moveTo(geom, hydrogens[k], q);
        }
        return;
    }

    // Contact-free sites are taken at once, from the end of the list.
    double score[kMaxSites];
    int unplaced = nH;
    // Stopping early leaves later scores unset, but only when no hydrogen remains and the function
    // returns before sorting. Otherwise all nSites scores are filled.
    for (int s = 0; s < nSites && unplaced > 0; ++s) {
        siteAt(p, length, dir[s], q);
        score[s] = scoreAt(geom, atom, rH, q, hydrogens, nH);
        if (score[s] == 0.0) {
            // Taking from the end keeps the waiting hydrogens at 0 to unplaced - 1, as the last
            // loop expects.
            moveTo(geom, hydrogens[--unplaced], q);
            score[s] = kTaken;
        }
    }
    if (unplaced == 0) return;

    int index[kMaxSites];
    for (int s = 0; s < nSites; ++s) index[s] = s;
    dm_sortIndicesByScore(index, nSites, score);
    // Taken sites sort behind the others. With two hydrogens and scores 0.2, 0, 0.05, site 1 takes
    // hydrogens[1], the order becomes 2, 0, 1, and hydrogens[0] goes to site 2.
    for (int k = 0; k < unplaced; ++k) {
        siteAt(p, length, dir[index[k]], q);
        moveTo(geom, hydrogens[k], q);
    }
}

void dm_computeHydrogenPositions(db_Geom* geom)
{
    if (!geom) ku_err::ku_assertFail("dm_computeHydrogenPositions: nil dbGeom passed!");
    db_Frag* frag = geom->frag();
    if (!frag) ku_err::ku_assertFail("dm_computeHydrogenPositions: dbGeom of no dbFrag passed!");
    dm_tidyDBGeomVorns(geom);
    const int nodes = frag->nodesSize();
    for (int i = 0; i < nodes; ++i) {
        db_Atom* atom = db_vNodeAtom(frag->node(i));
        if (atom && !du_tAtomIsHydrogen(atom)) dm_placeAtomHydrogensByClash(atom, geom);
    }
}
