// Aromaticity of rings and the ring queries.
#include "dmAromatic.h"

#include <vector>

#include "dmElemProps.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"

namespace {

const char* const kNilRing = "dm: nil dmRing passed!";

// The ring's atoms in ring order (the stored entries of its ring-atom list in
// index order).
void ringAtoms(dm_Ring* ring, std::vector<db_Atom*>& out)
{
    out.clear();
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    out.reserve(static_cast<size_t>(list.count));
    // Empty slots are skipped, and the walk ends early once `count` entries are found. An entry
    // whose atom is null is still added, so the result can hold null pointers.
    for (int i = list.lower; i <= list.upper && static_cast<int>(out.size()) < list.count; ++i)
        if (dm_CycAtom* cycAtom = list.get(i)) out.push_back(cycAtom->atom);
}

// Scratch list of ring atoms shared by the aromaticity tests (calls do not overlap,
// and none of them calls back into another).
std::vector<db_Atom*>& scratchAtoms()
{
    // The vector is never deleted, so it has no destructor run at program exit, and its capacity
    // is reused from call to call. Every caller gets the same list and must refill it before
    // reading.
    static std::vector<db_Atom*>* atoms = new std::vector<db_Atom*>();
    return *atoms;
}

bool hasDefaultValence(const db_Atom* atom)
{
    const db_Elem* elem = atom->elem();
    // An atom without an element counts as not having its default valence.
    return elem && atom->valence() == elem->defaultValence();
}

// Rewrites an aromatic ring in the fragment: aromatic atoms, code 150 on every
// ring bond (closing bond included), no direction code at the ring's atoms.
void rewriteAromatic(const std::vector<db_Atom*>& atoms)
{
    const size_t n = atoms.size();
    for (size_t i = 0; i < n; ++i) {
        db_Atom* atom = atoms[i];
        // Pairing each atom with its predecessor visits every ring bond once; for the first atom
        // the predecessor is the last one, which gives the closing bond.
        db_Atom* pre = atoms[i == 0 ? n - 1 : i - 1];
        atom->setAromatic(1);
        // A code of 150 lies below the limit of 200 in dmi_calcAtomNonAromaticPiElectrons, so this
        // bond no longer counts against a neighbouring ring that is tested later.
        if (db_Bond* ringBond = du_f2Atom1Atom2Bond(atom, pre)) ringBond->setCode(150);
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            // Each bond has a direction code per end, and only the end at this atom is cleared.
            // The loop covers the atom's bonds to substituents as well as its ring bonds.
            if (b->node1() == atom)
                b->setDirection1(0);
            else
                b->setDirection2(0);
        }
    }
}

// Relies on the inRing flags of the bonds, which must be set before any query built on this count.
int ringBondCount(const db_Atom* atom)
{
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (b->inRing()) ++n;
    return n;
}

}  // namespace

// --- aromaticity ----------------------------------------------------------------------

int dmi_calcAtomNonAromaticPiElectrons(db_Atom* pre, db_Atom* atom, db_Atom* post, int* a, int* b)
{
    if (!pre) ku_err::ku_assertFail("dmi_calcAtomNonAromaticPiElectrons: nil dbPreAtom!");
    if (!atom) ku_err::ku_assertFail("dmi_calcAtomNonAromaticPiElectrons: nil dbAtom!");
    if (!post) ku_err::ku_assertFail("dmi_calcAtomNonAromaticPiElectrons: nil dbPostAtom!");
    // Counts the atom's bonds of code 200 or more that do not belong to the ring running through
    // `pre`, `atom` and `post`. Each counts as one, whatever its code: `a` receives those in
    // another ring and `b` those in no ring. A ring carbon with an exocyclic double bond to oxygen
    // gives a = 0 and b = 1.
    int inOtherRing = 0;
    int outOfRing = 0;
    for (db_Bond* bond = atom->firstBond(); bond; bond = atom->nextBond(bond)) {
        if (bond->code() < 200) continue;
        if (bond->inRing()) {
            // A ring bond to either ring neighbour is taken as the tested ring's own bond and is
            // left out of both counts.
            db_Node* far = bond->otherEdgeOwner(atom);
            if (far != pre && far != post) ++inOtherRing;
        } else {
            ++outOfRing;
        }
    }
    // Either output may be null when the caller needs only the total.
    if (a) *a = inOtherRing;
    if (b) *b = outOfRing;
    return inOtherRing + outOfRing;
}

// Returns 1 for aromatic, 0 for not aromatic and 2 for undecided. The first two are recorded on
// the ring, and 1 also rewrites the fragment; 2 changes nothing, so the ring can be tested again
// after its neighbours.
int dm_tRingIsAromatic(dm_Ring* ring)
{
    if (!ring) ku_err::ku_assertFail(kNilRing);
    std::vector<db_Atom*>& atoms = scratchAtoms();
    ringAtoms(ring, atoms);
    const size_t n = atoms.size();
    if (n == 0) {
        dm_rRingAromatic(ring, 0);
        return 0;
    }
    int sum = 0;
    for (size_t i = 0; i < n; ++i) {
        db_Atom* atom = atoms[i];
        if (!atom) ku_err::ku_assertFail("dmi_calcAtomNonAromaticPiElectrons: nil dbAtom!");
        if (!hasDefaultValence(atom)) {
            dm_rRingAromatic(ring, 0);
            return 0;
        }
        int a = 0, b = 0;
        dmi_calcAtomNonAromaticPiElectrons(atoms[i == 0 ? n - 1 : i - 1], atom, atoms[i + 1 == n ? 0 : i + 1], &a, &b);
        const int pi = dm_sAtomPiElectrons(atom);
        // What the atom can give to this ring. With pi = 1 and a double bond in another ring, a =
        // 1 and c = 0, but pi - b = 1, so the answer is 2. With the double bond outside all rings,
        // b = 1 and pi - b = 0, which rules the ring out. The first atom with c <= 0 ends the
        // scan.
        const int c = pi - (a + b);
        sum += c;
        if (c <= 0) {
            // Pi electrons held in a double bond of another ring: decided later.
            if (pi - b > 0) return 2;
            dm_rRingAromatic(ring, 0);
            return 0;
        }
    }
    // Six atoms that give one electron each make a sum of 6, which fits 4n + 2 with n = 1.
    if (!dmi_tHuckelCount(sum)) {
        dm_rRingAromatic(ring, 0);
        return 0;
    }
    dm_rRingAromatic(ring, 1);
    rewriteAromatic(atoms);
    return 1;
}

// A looser test than dm_tRingIsAromatic: it asks whether the ring might become aromatic if atoms
// gave up bound hydrogens, has no undecided answer, and records nothing on the ring or the
// fragment.
short dm_tRingCouldBeAromatic(dm_Ring* ring)
{
    if (!ring) ku_err::ku_assertFail("dm_tRingCouldBeAromatic: nil dmRing passed!");
    std::vector<db_Atom*>& atoms = scratchAtoms();
    ringAtoms(ring, atoms);
    const size_t n = atoms.size();
    int sum = 0;
    int donors = 0;
    const bool odd = (n % 2) == 1;
    for (size_t i = 0; i < n; ++i) {
        db_Atom* atom = atoms[i];
        int a = 0, b = 0;
        dmi_calcAtomNonAromaticPiElectrons(atoms[i == 0 ? n - 1 : i - 1], atom, atoms[i + 1 == n ? 0 : i + 1], &a, &b);
        int c = dm_sAtomPiElectrons(atom) - (a + b);
        // An atom of column 15 or 16 that offers two electrons is a donor. If it carries hydrogen
        // it is first counted with one, and the correction after the loop can restore the second.
        if (c == 2) {
            const int col = atom->elem() ? dm_gElemPeriodicCol(atom->elem()) : 0;
            if (col == 15 || col == 16) {
                ++donors;
                if (dm_sAtomBoundHydrogen(atom) > 0) c = 1;
            }
        } else if (c <= 0) {
            // An atom with nothing to give ends the test unless it has a hydrogen to lose; then it
            // counts as one electron.
            if (dm_sAtomBoundHydrogen(atom) <= 0) return 0;
            c = 1;
        }
        sum += c;
    }
    // In a five-membered ring of four CH giving 1 each and an NH giving 2, the NH was lowered to 1
    // and the sum is 5; this step makes it 6. With a donor that has no hydrogen the sum is already
    // 4 + 2 = 6 and stays.
    if (odd && donors > 0 && sum % 2 != 0) ++sum;
    return dmi_tHuckelCount(sum) ? 1 : 0;
}

int dmi_perceiveCycleAromaticity(dm_Cycle* cycle)
{
    if (!cycle) dmi_cycleFail(__LINE__);
    // Works on a copy of the ring pointers, so removing decided rings leaves the cycle's own list
    // as it is.
    std::vector<dm_Ring*> listed;
    listed.reserve(static_cast<size_t>(cycle->rings.count));
    for (int i = cycle->rings.lower; i <= cycle->rings.upper; ++i)
        if (dm_Ring* ring = cycle->rings.get(i)) listed.push_back(ring);
    int passes = 0;
    bool removed = true;
    // An undecided ring is worth testing again only if another was decided, because that may have
    // changed shared bonds to 150. Of two fused rings the first may answer 2, the second become
    // aromatic, and the next pass settle the first: two passes. Each repeat needs a removal, so
    // the loop ends; rings still undecided then get no record here.
    while (!listed.empty() && removed) {
        ++passes;
        removed = false;
        size_t i = 0;
        while (i < listed.size()) {
            if (dm_tRingIsAromatic(listed[i]) == 2) {
                ++i;
                continue;
            }
            // Decided: the last listed ring takes its place and is decided next.
            listed[i] = listed.back();
            listed.pop_back();
            removed = true;
        }
    }
    return passes;
}

// --- ring queries ------------------------------------------------------------------------

void dm_getAdjacentRingDBAtoms(dm_Ring* ring, dm_CycAtom* cycAtom, db_Atom*& before, db_Atom*& after)
{
    if (!ring) ku_err::ku_assertFail(kNilRing);
    // Both outputs are cleared first, so a caller sees null pointers when the entry is null or not
    // in the ring.
    before = nullptr;
    after = nullptr;
    std::vector<db_Atom*>& atoms = scratchAtoms();
    atoms.clear();
    int position = -1;
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    for (int i = list.lower; i <= list.upper; ++i) {
        dm_CycAtom* entry = list.get(i);
        if (!entry) continue;
        // The position counts the atoms collected so far, not the slot index, so empty slots in
        // the list do not shift the neighbours.
        if (entry == cycAtom && position < 0) position = static_cast<int>(atoms.size());
        atoms.push_back(entry->atom);
    }
    if (position < 0 || !cycAtom) return;
    const int n = static_cast<int>(atoms.size());
    // The first atom asks for index -1 and the last for n; dmi_wrapRingIndex brings both back into
    // the list across the ring closure.
    before = atoms[static_cast<size_t>(dmi_wrapRingIndex(position - 1, 0, n))];
    after = atoms[static_cast<size_t>(dmi_wrapRingIndex(position + 1, 0, n))];
}

// Asks for one ring that holds both atoms, which is stricter than both lying in the cycle: atoms
// on the outer sides of two fused rings give 0.
short dm_tAtomsInSameCycle(dm_Cycle* cycle, db_Atom* atom1, db_Atom* atom2)
{
    if (!cycle) ku_err::ku_assertFail("dm_tAtomsInSameCycle: null dmCycle passed!");
    if (!atom1) ku_err::ku_assertFail("dm_tAtomsInSameCycle: null dbAtom1 passed!");
    if (!atom2) ku_err::ku_assertFail("dm_tAtomsInSameCycle: null dbAtom2 passed!");
    dm_CycAtom* c1 = dm_f2CycleAtomCycAtom(cycle, atom1);
    if (!c1) return 0;
    dm_CycAtom* c2 = dm_f2CycleAtomCycAtom(cycle, atom2);
    if (!c2) return 0;
    const ku_agIndex<dm_Ring*>& r1 = c1->rings;
    const ku_agIndex<dm_Ring*>& r2 = c2->rings;
    for (int i = r1.lower; i <= r1.upper; ++i) {
        dm_Ring* ring = r1.get(i);
        if (!ring) continue;
        for (int k = r2.lower; k <= r2.upper; ++k)
            if (r2.get(k) == ring) return 1;
    }
    return 0;
}

short dm_tDBAtomInRing(dm_Ring* ring, db_Atom* atom)
{
    if (!ring) ku_err::ku_assertFail("dm_tAtomInRing: null dmRing passed!");
    if (!atom) ku_err::ku_assertFail("dm_tAtomInRing: null dbAtom passed!");
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    for (int i = list.lower; i <= list.upper; ++i) {
        dm_CycAtom* cycAtom = list.get(i);
        if (cycAtom && cycAtom->atom == atom) return 1;
    }
    return 0;
}

// This overload answers for the whole cycle, whichever of its rings the atom is on.
short dm_tDBAtomInRing(dm_Cycle* cycle, db_Atom* atom)
{
    return dm_f2CycleAtomCycAtom(cycle, atom) ? 1 : 0;
}

// Searches the atom's list of rings rather than the ring's list of atoms. A null ring gives 0
// here, not an assertion.
short dm_atomOnSameRing(dm_Cycle* cycle, db_Atom* atom, dm_Ring* ring)
{
    dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(cycle, atom);
    if (!cycAtom || !ring) return 0;
    const ku_agIndex<dm_Ring*>& rings = cycAtom->rings;
    for (int i = rings.lower; i <= rings.upper; ++i)
        if (rings.get(i) == ring) return 1;
    return 0;
}

int dm_sRingDBAtom(dm_Cycle* cycle, db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_sRingDBAtom: nil dbAtom passed!");
    if (!cycle) ku_err::ku_assertFail("dm_sRingDBAtom: nil dmCycle passed!");
    dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(cycle, atom);
    return cycAtom ? dm_sCycAtomRing(cycAtom) : 0;
}

dm_Ring* dm_findSmallestRing(dm_Cycle* cycle, db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_findSmallestRing: nil dbAtom passed!");
    if (!cycle) ku_err::ku_assertFail("dm: nil dmCycle passed!");
    dm_CycAtom* cycAtom = dm_f2CycleAtomCycAtom(cycle, atom);
    if (!cycAtom) return nullptr;
    dm_Ring* best = nullptr;
    const ku_agIndex<dm_Ring*>& rings = cycAtom->rings;
    for (int i = rings.lower; i <= rings.upper; ++i) {
        dm_Ring* ring = rings.get(i);
        // The strict comparison keeps the earlier ring of the atom's list when two have the same
        // size.
        if (ring && (!best || dm_sRingCycAtom(ring) < dm_sRingCycAtom(best))) best = ring;
    }
    return best;
}

// One atom shared with another ring is enough to give 0, so a spiro junction counts as well as a
// fused bond.
short dm_tRingIsIsolated(dm_Ring* ring)
{
    if (!ring) ku_err::ku_assertFail(kNilRing);
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    for (int i = list.lower; i <= list.upper; ++i) {
        dm_CycAtom* cycAtom = list.get(i);
        if (cycAtom && dm_sCycAtomRing(cycAtom) > 1) return 0;
    }
    return 1;
}

short dm_tRingHasSideChain(dm_Ring* ring)
{
    if (!ring) ku_err::ku_assertFail(kNilRing);
    const ku_agIndex<dm_CycAtom*>& list = ring->cycAtoms;
    for (int i = list.lower; i <= list.upper; ++i) {
        dm_CycAtom* cycAtom = list.get(i);
        if (!cycAtom || !cycAtom->atom) continue;
        db_Atom* atom = cycAtom->atom;
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
            // Bonds of any ring are skipped, so a fused ring is not taken for a side chain, while
            // a ring attached through a single non-ring bond is.
            if (b->inRing()) continue;
            db_Atom* far = db_oOtherAtomBond(b, atom);
            // The neighbour must have a further bond of its own; a lone terminal atom such as a
            // halogen does not count.
            if (far && du_sAtomBond(far) > 1) return 1;
        }
    }
    return 0;
}

short dm_tRingTransBond(dm_Ring* ring)
{
    if (!ring) ku_err::ku_assertFail(kNilRing);
    std::vector<db_Atom*>& atoms = scratchAtoms();
    ringAtoms(ring, atoms);
    const size_t n = atoms.size();
    for (size_t i = 0; i < n; ++i) {
        // Takes four consecutive ring atoms and tests the outer bonds a-b and d-c across the
        // middle bond b-c. The remainder wraps the window, so in a six-membered ring i = 5 reads
        // atoms 5, 0, 1 and 2, and each ring bond is the middle one once.
        db_Atom* a = atoms[i];
        db_Atom* b = atoms[(i + 1) % n];
        db_Atom* c = atoms[(i + 2) % n];
        db_Atom* d = atoms[(i + 3) % n];
        db_Bond* ab = du_f2Atom1Atom2Bond(a, b);
        db_Bond* dc = du_f2Atom1Atom2Bond(d, c);
        if (ab && dc && dm_tBondsAreTrans(ab, b, dc, c)) return 1;
    }
    return 0;
}

int dm_countCycleBonds(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_countCycleBonds: nil atom passed!");
    return ringBondCount(atom);
}

int dm_sAtomCycle(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_sAtomCycle: nil atom passed!");
    // Derived from the bonds alone, without a cycle: two ring bonds give 1, three at a fusion atom
    // give 2, and the -1 of an atom outside rings is raised to 0.
    const int n = dm_countCycleBonds(atom) - 1;
    return n > 0 ? n : 0;
}

short dm_tDBAtomIsBridgehead(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm: nil dbAtom!");
    // The test is more than two ring bonds, so fusion and spiro atoms also count as bridgeheads.
    return ringBondCount(atom) > 2 ? 1 : 0;
}

short dm_tDBAtomAlphaToBridgeHead(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm: nil dbAtom!");
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* far = db_oOtherAtomBond(b, atom);
        // Uses the same limit as dm_tDBAtomIsBridgehead, applied to the neighbours over ring and
        // non-ring bonds alike; the atom's own ring bonds are not counted.
        if (far && ringBondCount(far) > 2) return 1;
    }
    return 0;
}
