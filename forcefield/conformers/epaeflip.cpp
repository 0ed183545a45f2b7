// Axial/equatorial flips: the switch, the candidates and their bit, the mirror of a
// candidate's substituents, the flipped variants of a geometry, the conformer with
// its minimised variants (flip mode 0) and the post-pass of unminimised variants.
#include <cmath>
#include <cstdlib>

#include "dmCycAtom.h"
#include "dmCycle.h"
#include "dmRing.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "ep.h"
#include "epAEFlip.h"
#include "epConfMinim.h"
#include "epPoling.h"
#include "epconfImpl.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuStr.h"
#include "zym/kernel/kuVar.h"
#include "zym/kf/kuFitdata.h"

namespace {

constexpr int cartesianMode = 2;
constexpr int defaultCap = 6;
// Ten candidates already turn one geometry into 2^10 = 1024.
constexpr int largestCap = 10;

ku_VecT<ep_AEFlipCandidate*>& candidateList()
{
    static ku_VecT<ep_AEFlipCandidate*> list(5);
    return list;
}

// Holds a real bit only between ep_setupAEFlips and ep_clearAECandidates; db_NO_UBIT means that no
// atom can be a candidate.
db_UBit candidateBit = db_NO_UBIT;

// Read when the library loads.
const int minRingSize = ku_varGetInt(ku_varGet("confAnalysis.systematicFlipAxialEquatorialMinRingSize"));
// Both size limits are inclusive, and later changes to the variables have no effect on them.
const int maxRingSize = ku_varGetInt(ku_varGet("confAnalysis.systematicFlipAxialEquatorialMaxRingSize"));

int atomicNumber(const db_Atom* a) { return a->elem() ? a->elem()->atomicNumber() : 0; }

// The cap on the candidates of a run: the integer of "ZYMBORAX_AEFLIP_MAXC" within
// 0 .. 10 (each candidate doubles the variants), 6 when unset or not an integer.
int flipCap()
{
    // For example "4" gives 4, "25" gives 10 and "abc" gives 6. A cap of 0 makes ep_setupAEFlips
    // refuse as soon as there is one candidate.
    const char* text = std::getenv("ZYMBORAX_AEFLIP_MAXC");
    if (!text) return defaultCap;
    ku_str value(text);
    if (!value.isInteger()) return defaultCap;
    const long cap = value.readInteger();
    if (cap < 0) return 0;
    return cap > largestCap ? largestCap : static_cast<int>(cap);
}

// Applies the candidate rules to atom a of the ring list; appends a candidate.
void tryCandidate(db_Atom* a, const ku_VecT<db_Atom*>& ring, db_UBit atoms, db_UBit ringBit,
                  ku_VecT<ep_AEFlipCandidate*>* out)
{
    // The limit of four bonds also keeps nSub within the four slots of subs.
    const int bonds = du_sAtomBond(a);
    if (bonds != 3 && bonds != 4) return;
    if (!ep_tAtomAEFlipStereoAllowed(a)) return;
    db_Atom* ringNb[2] = {nullptr, nullptr};
    db_Atom* subs[4] = {nullptr, nullptr, nullptr, nullptr};
    int nRing = 0, nSub = 0;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        db_Atom* nb = db_oOtherAtomBond(b, a);
        // Only ring neighbours have to be in the subset. A substituent may lie outside it, as
        // hydrogens do that the run has taken out.
        if (nb->isBitSet(atoms) && nb->isBitSet(ringBit)) {
            bool inList = false;
            for (db_Atom* r : ring)
                if (r == nb) inList = true;
            if (inList) {
                // Both ring bonds must have code 100, and a third neighbour from the same ring
                // rules the atom out, since the mirror plane is built from exactly two.
                if (b->code() != 100 || nRing == 2) return;
                ringNb[nRing++] = nb;
                continue;
            }
            // A neighbour that belongs to some ring but not to this list would be a substituent
            // tied into another ring, and moving its point alone would distort that ring.
            if (du_sAtomBond(nb) != 1) return;
        }
        subs[nSub++] = nb;
    }
    if (nRing != 2 || nSub < 1 || nSub > 2) return;
    db_Atom* s1 = subs[0];
    db_Atom* s2 = subs[1];
    if (nSub == 2) {
        const int z1 = atomicNumber(s1), z2 = atomicNumber(s2);
        // Two substituents of the same element give no candidate, nor do two that are both heavier
        // than hydrogen. What remains is a pair with at most one heavy atom.
        if (z1 == z2 || (z1 > 1 && z2 > 1)) return;
        // Puts the heavier or more highly bonded substituent first: hydrogen (1 bond, Z 1) and
        // carbon (4 bonds, Z 6) are swapped, so carbon becomes substituent 1. With a single
        // substituent the second stays null, which the mirror skips.
        if (du_sAtomBond(s1) < du_sAtomBond(s2) || z1 < z2) std::swap(s1, s2);
    }
    // The list owns the candidate; ep_clearAECandidates deletes it.
    out->append(new ep_AEFlipCandidate(a, {s1, s2}, {ringNb[0], ringNb[1]}));
}

// A new geometry of the fragment with every atom point of the source.
db_Geom* copyAtomPoints(db_Frag* frag, db_Geom* source)
{
    // Only points are copied, not the energy. The new geometry belongs to the fragment, so the
    // caller must delete it if it is not to stay there.
    db_Geom* g = du_caFragGeom(frag, nullptr);
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        *db_f2ConfNodePoint(g, a) = *db_f2ConfNodePoint(source, a);
    return g;
}

}  // namespace

// ---- the switch and the candidates -------------------------------------------------------

short getSystematicFlipAxialEquatorialFlag()
{
    // The variable is read at the first call and the answer then holds for the life of the
    // process.
    static const short flag =
        ku_varGetBoolean(ku_varGet("confAnalysis.systematicFlipAxialEquatorial")) ? short(1) : short(0);
    return flag;
}

ku_VecT<ep_AEFlipCandidate*>& ep_gAECandidates() { return candidateList(); }

short ep_tDBNodeAEFlipCandidate(db_Node* node)
{
    if (candidateBit == db_NO_UBIT) return 0;
    db_Atom* a = db_vNodeAtom(node);
    return a && a->isBitSet(candidateBit) ? 1 : 0;
}

// Appends to the list without clearing it. The ring bit marks atoms in any cycle, while `ring`
// holds the subset atoms of the cycle at hand; tryCandidate needs both to tell a neighbour in this
// ring from one in another.
void ep_collectAECandidates(db_Frag* frag, db_UBit atoms, ku_VecT<ep_AEFlipCandidate*>* candidates)
{
    EP_ASSERT(frag && candidates);
    db_ScopedUBit ringBit;
    dm_markFragAtomsInCycles(frag, ringBit.get());
    dm_Cycle* cycle = dm_findSimpleCycles(frag);
    if (!cycle) return;
    ku_VecT<db_Atom*> ring;
    for (int i = dm_slCycleRing(cycle), end = i + dm_sCycleRing(cycle); i < end; ++i) {
        dm_Ring* r = dm_iCycleRing(cycle, i);
        const int size = dm_sRingCycAtom(r);
        if (size < minRingSize || size > maxRingSize) continue;
        ring.clear();
        for (int k = dm_slRingCycAtom(r), kEnd = k + size; k < kEnd; ++k) {
            db_Atom* a = dm_fCycAtomDBAtom(dm_iRingCycAtom(r, k));
            // A ring atom outside the subset is left out, so its ring neighbours find only one
            // partner in the list and are rejected too.
            if (a->isBitSet(atoms)) ring.append(a);
        }
        for (db_Atom* a : ring) tryCandidate(a, ring, atoms, ringBit.get(), candidates);
    }
    // The candidates hold data-model atoms rather than cycle atoms, so they outlive the cycle.
    dm_purgeCycle(cycle);
}

// Returns 1 when flips are switched on and the candidates fit the cap, even if there are none.
// Every call needs an ep_clearAECandidates before the next one, because the list is appended to
// and a new bit is taken.
short ep_setupAEFlips(db_Frag* frag, db_UBit atoms)
{
    EP_ASSERT(frag);
    if (!getSystematicFlipAxialEquatorialFlag()) return 0;
    ku_VecT<ep_AEFlipCandidate*>& list = candidateList();
    ep_collectAECandidates(frag, atoms, &list);
    candidateBit = db_Obj::allocUBit();
    // A bit handed out again may still sit on atoms from an earlier use.
    frag->setAtomBits(candidateBit, false);
    // Above the cap the list stays filled but no atom is marked, so callers must go by the return
    // value: 7 candidates under a cap of 6 give 0.
    if (list.size() > flipCap()) return 0;
    for (ep_AEFlipCandidate* c : list) c->getAtom()->setBit(candidateBit, true);
    return 1;
}

// A second call finds an empty list and no bit, so the explicit call in a run and the one on scope
// exit do not collide.
void ep_clearAECandidates()
{
    ku_VecT<ep_AEFlipCandidate*>& list = candidateList();
    for (ep_AEFlipCandidate* c : list) delete c;
    list.clear();
    if (candidateBit != db_NO_UBIT) db_Obj::freeUBit(candidateBit);
    candidateBit = db_NO_UBIT;
}

// ---- mirror and variants ------------------------------------------------------------------

void ep_AEFlipCandidate::flipGeom(db_Frag*, db_Geom* geom) const
{
    EP_ASSERT(geom);
    // At a tetrahedral ring atom the two outer positions lie on opposite sides of the plane
    // through the atom and its ring neighbours, so the mirror exchanges axial and equatorial. Only
    // the substituents' own points move.
    ep_mirrorNodePointsThroughPlane(geom, atom_, ring1_, ring2_, substituent1_, substituent2_);
}

// Recurses to the last candidate first, then each level doubles the list on the way back. One
// geometry and three candidates grow to 2, 4 and 8 entries: every combination of flips, with the
// unflipped source still at index 0.
void ep_generateAEFlipGeoms(db_Frag* frag, ku_VecT<ep_AEFlipCandidate*>* candidates, int index,
                            ku_VecT<db_Geom*>* geoms)
{
    EP_ASSERT(frag && candidates && geoms && index >= 0 && index < candidates->size());
    if (index < candidates->size() - 1) ep_generateAEFlipGeoms(frag, candidates, index + 1, geoms);
    ep_AEFlipCandidate* c = (*candidates)[index];
    // The size is read before the loop because the loop appends to the same list; otherwise it
    // would never end.
    for (int i = 0, n = geoms->size(); i < n; ++i) {
        db_Geom* g = copyAtomPoints(frag, (*geoms)[i]);
        c->flipGeom(frag, g);
        geoms->append(g);
    }
}

// ---- flip mode 0 ---------------------------------------------------------------------------

void ep_minimizeWithPolingAndAEFlips(db_Frag* frag, short& accepted, int iterations, ep_Frag* model,
                                     ep_ConfAnal* request, db_Geom* geom, short& stop)
{
    EP_ASSERT(frag && model && request && geom);
    // Taken before the minimisation so that the variants start from the embedded points, not from
    // what the minimiser leaves in geom.
    db_Geom* copy = copyAtomPoints(frag, geom);
    double energy = 0.0;
    ep_minimizeWithPoling(model, request, geom, iterations, energy, accepted, stop);
    ku_VecT<ep_AEFlipCandidate*>& list = candidateList();
    if (accepted && !list.empty()) {
        ku_VecT<db_Geom*> variants;
        variants.append(copy);
        ep_generateAEFlipGeoms(frag, &list, 0, &variants);
        // Index 0 is the unflipped copy, whose original has just been minimised; it only serves as
        // the source and is deleted at the end.
        for (int k = 1; k < variants.size(); ++k) {
            // Separate flags keep `accepted` speaking for geom alone, since the caller decides
            // from it whether geom can be reused.
            short ok = 0, done = 0;
            double e = 0.0;
            ep_minimizeWithPoling(model, request, variants[k], iterations, e, ok, done);
            if (!ok) du_dkFragGeom(variants[k]);
            if (!done) continue;
            // The variants after k have not been tried and would otherwise stay in the fragment as
            // conformers.
            for (int j = k + 1; j < variants.size(); ++j) du_deleteGeom(variants[j], 1);
            break;
        }
        // Variants that fill the wanted count end the run as a conformer would: no
        // attempt goes past it.
        ep_SubFrag* s = model->SubFrag.at(model->SubFrag.lower);
        if (s->SubConf.count >= static_cast<int>(request->maxCount)) stop = 1;
    }
    du_deleteGeom(copy, 1);
}

// ---- the post-pass -------------------------------------------------------------------------

ep_SubConf* ep_caSubFragSubConfFromDBGeom(ep_Frag* model, ep_SubFrag* s, db_Geom* geom)
{
    EP_ASSERT(model && s && geom);
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_deactivateFragSubConfs(model);
    ep_activateFragSubConf(model, s, model->ActiveSubConf.end(), c);
    ep_fillSubConfLiveVDWPairs(c);
    ep_loadDBGeomSubConf(geom, model, s, c);
    model->mode = cartesianMode;
    ep_computeSubConfEnergy(model, c);
    // Sub-conformations hold kJ/mol and geometries J/mol, so 12.5 is stored as 12500.
    ep_rSubFragGeomEnergy(s, geom, c->energy * 1000.0);
    return c;
}

double ep_computeSubConfDBGeomRMS(ep_SubConf* t, db_Geom* v)
{
    EP_ASSERT(t && v && t->subFrag);
    ep_SubFrag* s = t->subFrag;
    // One fit object serves all calls, so it must be zeroed before points are added.
    static ku_Fitdata fit(true);
    fit.zero();
    int n = 0;
    for (int i = s->Atom.lower, end = s->Atom.end(); i < end; ++i) {
        ep_Atom* atom = s->Atom.get(i);
        db_Atom* a = db_vNodeAtom(atom->DBNode);
        if (!epc::comparedAtom(a)) continue;
        ku_Point p;
        // The attached geometry is preferred; without one the model coordinates are scaled by 100
        // to match the data-model points of v.
        if (t->DBGeom) {
            p = *db_f2ConfNodePoint(t->DBGeom, a);
        } else {
            const double* x = t->AtomCrd.elements + atom->crdIndex;
            p = ku_Point(x[0] * 100.0, x[1] * 100.0, x[2] * 100.0);
        }
        fit.addFitdataPointPair(p, *db_f2ConfNodePoint(v, a), 1.0);
        ++n;
    }
    // With nothing to compare the distance is 0, so ep_addAEFlipVariants treats the variant as a
    // duplicate under any positive threshold.
    if (n == 0) return 0.0;
    // Data-model points: the squared deviations come in units of 100^2.
    return std::sqrt(fit.finderror(0) / (10000.0 * n));
}

void ep_addAEFlipVariants(ep_Frag* model, ep_SubFrag* s, db_Frag* frag)
{
    EP_ASSERT(model && s && frag);
    ku_VecT<ep_AEFlipCandidate*>& list = candidateList();
    if (!list.empty()) {
        const double threshold = ep_gConfRejectionRms();
        // The range is fixed before variants are added, so that variants are not flipped in turn.
        const int first = s->SubConf.lower, held = s->SubConf.count;
        ku_VecT<db_Geom*> variants;
        for (int i = first; i < first + held; ++i) {
            ep_SubConf* c = s->SubConf.at(i);
            // Conformers without a geometry, or with one marked keep, are not used as sources.
            if (!c->DBGeom || c->DBGeom->markKeep()) continue;
            db_Geom* g = du_caFragGeom(frag, nullptr);
            ep_storeSubConfDBGeom(model, s, c, g);
            variants.clear();
            variants.append(g);
            ep_generateAEFlipGeoms(frag, &list, 0, &variants);
            for (int k = 1; k < variants.size(); ++k) {
                db_Geom* v = variants[k];
                bool near = false;
                // Variants accepted earlier in this pass are compared as well, so two sources
                // cannot add the same shape twice.
                for (int j = s->SubConf.lower; j < s->SubConf.end() && !near; ++j)
                    near = ep_computeSubConfDBGeomRMS(s->SubConf.at(j), v) < threshold;
                if (near) {
                    du_deleteGeom(v, 1);
                    continue;
                }
                ep_aSubConfDBGeom(ep_caSubFragSubConfFromDBGeom(model, s, v), v);
            }
            // The scratch geometry only carried the source's coordinates and must not remain as a
            // conformer.
            du_dkFragGeom(g);
        }
    }
    // Runs even without candidates. Variants come in without an energy test, so this is where
    // those above the threshold go.
    ep_pruneFragSubFragHighEnergySubConfs(model, s, nullptr, s->energyThreshold);
}
