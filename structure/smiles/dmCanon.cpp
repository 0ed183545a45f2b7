// Canonical ranking, symmetry classes, atom groups and stereo centres.
#include "dmCanon.h"

#include <algorithm>
#include <climits>
#include <new>
#include <vector>

#include "dmCanonRanker.h"
#include "dmElemProps.h"
#include "dmStereoKind.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/dx/dxMol.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuSort.h"

namespace {

// --- the label pool -----------------------------------------------------------------

struct LabelPool {
    // Records the arrays hold once allocated. InitCanonLabels doubles it when a larger structure
    // arrives and does not shrink it again, so later rankings reuse the same memory.
    int capacity = 256;
    dm_CanonLabel* labels = nullptr;
    dm_CanonLabel** ptrs = nullptr;
};

LabelPool& pool()
{
    // Allocated once and not deleted, so the pool stays usable while other static objects are
    // being destroyed. The other function-local statics that hold a pointer follow the same
    // pattern.
    static LabelPool* p = new LabelPool;
    return *p;
}

db_UIndex& labelIndexHandle()
{
    // The handle under which atoms store their record number. Preparing a fragment writes through
    // it and dm_gAtomCanonRank reads through it, so both must run under the same handle.
    // db_NO_UINDEX means that none is set.
    static db_UIndex handle = db_NO_UINDEX;
    return handle;
}

inline int atomicNumberOf(const db_Atom* a) { return a->elem() ? a->elem()->atomicNumber() : 0; }

// Values of a against b: first difference over the shorter count, then the counts.
inline int compareValues(const dm_CanonLabel* a, const dm_CanonLabel* b)
{
    // With values (3, 4) against (3, 4, 1) the common part is equal, so the shorter record sorts
    // first and the result is -1.
    const int m = a->count < b->count ? a->count : b->count;
    const int* va = a->valueData();
    const int* vb = b->valueData();
    for (int i = 0; i < m; ++i)
        if (va[i] != vb[i]) return va[i] < vb[i] ? -1 : 1;
    return a->count == b->count ? 0 : (a->count < b->count ? -1 : 1);
}

// A label index held for one computation; the handle it replaces comes back after.
class ScopedLabelIndex {
public:
    // Members are initialised in declaration order: the old handle is read before the new one is
    // allocated. Scopes may therefore nest, each putting back the handle it found.
    ScopedLabelIndex() : previous_(labelIndexHandle()), handle_(db_Obj::allocUIndex())
    {
        labelIndexHandle() = handle_;
    }
    ~ScopedLabelIndex()
    {
        // The old handle goes back first, so the shared handle does not name a freed index.
        labelIndexHandle() = previous_;
        db_Obj::freeUIndex(handle_);
    }
    ScopedLabelIndex(const ScopedLabelIndex&) = delete;
    ScopedLabelIndex& operator=(const ScopedLabelIndex&) = delete;

private:
    db_UIndex previous_;
    db_UIndex handle_;
};

// --- stereo keys of a fragment's atoms against the current ranks ---------------------------

struct FragStereoContext {
    std::vector<db_Atom*>* atoms = nullptr;
    std::vector<int> kByNode;  // record of each node, -1 for hydrogens and other nodes
    int n = 0;
};

FragStereoContext& stereoContext()
{
    static FragStereoContext* c = new FragStereoContext;
    return *c;
}

// A stereo atom written "@" with its configuration in the marks.
inline bool markedStereo(const db_Atom* a) { return dmi_knownStereo(a); }

// Rank of a neighbour: its record's rank, n + 1 for a hydrogen (or any unranked atom).
inline int neighbourRank(const FragStereoContext& c, const db_Atom* o)
{
    // Ranks run from 1 to n, so n + 1 places a hydrogen after every ranked neighbour. Two
    // hydrogens get the same value, which the callers treat as a tie that refinement cannot break.
    const int k = c.kByNode[static_cast<size_t>(o->index())];
    return k < 0 ? c.n + 1 : dmi_canonRanker().rankOf(k);
}

// Sense of one end of a double bond: the code (UP or DOWN) at `x` of the bond to its
// first-ranked substituent; 0 when undefined, -1 when two substituents are tied.
int doubleBondSide(const FragStereoContext& c, db_Atom* x, const db_Bond* dbl)
{
    int rank[2] = {0, 0}, code[2] = {0, 0}, m = 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        if (b == dbl) continue;
        db_Atom* o = db_oOtherAtomBond(b, x);
        if (!o) continue;
        // A third substituent means this is no double-bond end with a defined side.
        if (m == 2) return 0;
        rank[m] = neighbourRank(c, o);
        code[m] = db_gBondAtomDirection(b, x);
        ++m;
    }
    if (m == 0) return 0;
    int first = 0;
    if (m == 2) {
        // Two hydrogens can never be told apart, so the side is undefined for good (0). Two ranked
        // atoms of equal rank may still be separated by a later round, so that answer is
        // provisional (-1).
        if (rank[0] == rank[1]) return rank[0] > c.n ? 0 : -1;
        first = rank[1] < rank[0] ? 1 : 0;
    }
    const int d = code[first];
    if (d == db_DirUp || d == db_DirDown) return d;
    // The first-ranked substituent has no UP or DOWN code of its own, but the other one lies on
    // the opposite side. If the other is UP, the first counts as DOWN.
    if (m == 2) {
        const int e = code[1 - first];
        if (e == db_DirUp) return db_DirDown;
        if (e == db_DirDown) return db_DirUp;
    }
    return 0;
}

// Position of a code in the reference order SOUTH, NORTH, UP, DOWN.
inline int referencePosition(int code)
{
    // The answer -1 also serves tetrahedralKey as the test for a bond that carries no direction
    // code.
    switch (code) {
    case db_DirSouth: return 0;
    case db_DirNorth: return 1;
    case db_DirUp: return 2;
    case db_DirDown: return 3;
    default: return -1;
    }
}

int tetrahedralKey(const FragStereoContext& c, db_Atom* x)
{
    // Finds the handedness as a permutation parity. Coded neighbours go into rank and code; bonds
    // without a code are only counted, keeping the rank of the last one. The result is 1 or 2 for
    // the two hands, 0 when undefined and -1 when ranked neighbours are still tied.
    int rank[4], code[4], m = 0;
    int plainCount = 0, plainRank = 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, x);
        if (!o) continue;
        const int d = db_gBondAtomDirection(b, x);
        const int r = neighbourRank(c, o);
        if (referencePosition(d) >= 0) {
            if (m == 4) return 0;
            rank[m] = r;
            code[m] = d;
            ++m;
        } else {
            ++plainCount;
            plainRank = r;
        }
    }
    // With fewer than three directions the missing ones cannot be inferred.
    if (m < 3) return 0;
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < m; ++i) {
        const int p = referencePosition(code[i]);
        // Two neighbours in the same direction give no arrangement to measure.
        if (seen[p]) return 0;
        seen[p] = true;
    }
    if (m == 3) {
        // The fourth neighbour (a bond without a code, or none at all) holds the
        // missing code.
        if (plainCount > 1) return 0;
        static const int kCodes[4] = {db_DirSouth, db_DirNorth, db_DirUp, db_DirDown};
        for (int p = 0; p < 4; ++p)
            if (!seen[p]) code[3] = kCodes[p];
        // A neighbour that is absent altogether gets n + 2, so it sorts last and stays distinct
        // from an explicit hydrogen, which has n + 1.
        rank[3] = plainCount == 1 ? plainRank : c.n + 2;
        m = 4;
    }
    // A tie above n is between hydrogens and stays, so the centre is undefined. A tie among ranked
    // atoms may be resolved by later refinement.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (rank[i] == rank[j]) return rank[i] > c.n ? 0 : -1;
    // Order by rank, then count the inversions of the codes' reference positions.
    int pos[4];
    // Insertion sort of the indices, so that rank and code stay paired while the neighbours are
    // put in rank order.
    int order[4] = {0, 1, 2, 3};
    for (int i = 1; i < 4; ++i)
        for (int j = i; j > 0 && rank[order[j]] < rank[order[j - 1]]; --j) {
            const int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    for (int i = 0; i < 4; ++i) pos[i] = referencePosition(code[order[i]]);
    int inversions = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (pos[i] > pos[j]) ++inversions;
    // Each swap of two neighbours flips the parity. Codes SOUTH, NORTH, UP, DOWN in rank order
    // have 0 inversions and give 1; SOUTH, NORTH, DOWN, UP have 1 inversion and give 2.
    return 1 + (inversions & 1);
}

// The key of a marked stereo atom: the sense of its double bond when it is the end
// of a stereo double bond whose other end is marked too, else its handedness.
int markedStereoKey(const FragStereoContext& c, db_Atom* x)
{
    // The double-bond reading is used only when the other end has a record and is marked as well;
    // an atom failing that is read as a tetrahedral centre.
    const db_Bond* dbl = dmi_stereoDoubleBond(x);
    db_Atom* y = dbl ? db_oOtherAtomBond(dbl, x) : nullptr;
    if (y && c.kByNode[static_cast<size_t>(y->index())] >= 0 && markedStereo(y)) {
        const int sx = doubleBondSide(c, x, dbl);
        const int sy = doubleBondSide(c, y, dbl);
        // An unresolved tie at either end outranks an undefined side, so the key is still reported
        // as pending and looked at again.
        if (sx == -1 || sy == -1) return -1;
        if (sx == 0 || sy == 0) return 0;
        // First-ranked substituents on the same side give 1, on opposite sides 2. Both ends
        // compute the same value, since the comparison is symmetric.
        return sx == sy ? 1 : 2;
    }
    return tetrahedralKey(c, x);
}

// The stereo key of record k: how the atom is written ("@", "@?" or no mark) and,
// for a marked atom, its handedness or sense against the current ranks.
int fragStereoKey(void* context, int k)
{
    const FragStereoContext& c = *static_cast<FragStereoContext*>(context);
    db_Atom* x = (*c.atoms)[static_cast<size_t>(k)];
    const unsigned f = x->stereoFlags();
    // An atom that is no centre gets 0 and one without a known configuration gets the unknown key.
    // A -1 passes through unchanged, because the ranker counts such keys as pending before storing
    // them as undefined.
    if (!(f & db_StereoCenter)) return 0;
    if (!markedStereo(x)) return dmi_CanonRanker::kStereoKeyUnknown;
    const int key = markedStereoKey(c, x);
    return key == 0 ? dmi_CanonRanker::kStereoKeyUndefined : key;
}

std::vector<db_Atom*>& rankedAtoms()
{
    // The stereo context keeps a pointer to this vector, so it has to keep its contents for as
    // long as stereo keys are computed for the prepared fragment.
    static std::vector<db_Atom*>* v = new std::vector<db_Atom*>;
    return *v;
}

bool pairwiseDifferent(const int* v, int m)
{
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j)
            if (v[i] == v[j]) return false;
    return true;
}

}  // namespace

// --- pool --------------------------------------------------------------------------------

dm_CanonLabel* dm_canonLabels() { return pool().labels; }
// Both arrays are null until InitCanonLabels first runs. Growing the pool replaces them without
// copying, so pointers fetched before such a call must be fetched again.
dm_CanonLabel** dm_canonLabelPtrs() { return pool().ptrs; }
int dm_canonLabelCapacity() { return pool().capacity; }

void InitCanonLabels(int n)
{
    LabelPool& p = pool();
    // For n = 600 the capacity goes from 256 to 512 to 1024. The old arrays are dropped on the
    // first pass and allocated once below, at the final size.
    while (n > p.capacity) {
        delete[] p.labels;
        delete[] p.ptrs;
        p.labels = nullptr;
        p.ptrs = nullptr;
        // Doubling a capacity above INT_MAX / 2 would overflow, so the exact count is taken
        // instead.
        p.capacity = p.capacity > INT_MAX / 2 ? n : 2 * p.capacity;
    }
    if (!p.labels || !p.ptrs) {
        delete[] p.labels;
        delete[] p.ptrs;
        p.labels = new (std::nothrow) dm_CanonLabel[static_cast<size_t>(p.capacity)];
        p.ptrs = new (std::nothrow) dm_CanonLabel*[static_cast<size_t>(p.capacity)];
        // If either allocation fails, both arrays are released and nulled, so the pool is never
        // left with one of the two.
        if (!p.labels || !p.ptrs) {
            delete[] p.labels;
            delete[] p.ptrs;
            p.labels = nullptr;
            p.ptrs = nullptr;
            ku_err::ku_assertFail("InitCanonLabels: Could not allocate canonLabels array.");
        }
    }
    // Only the n records in use are reset. The count must be zero because values are appended to
    // it; the rank is left as it was until start writes it.
    for (int i = 0; i < n; ++i) {
        p.ptrs[i] = &p.labels[i];
        p.labels[i].nodeIndex = -1;
        p.labels[i].count = 0;
    }
}

db_UIndex dm_gCanonLabelIndex() { return labelIndexHandle(); }
// Sets the shared handle without allocating or freeing anything.
void dm_rCanonLabelIndex(db_UIndex handle) { labelIndexHandle() = handle; }

int dm_gAtomCanonRank(const db_Atom* atom)
{
    const db_UIndex h = labelIndexHandle();
    // Zero stands for no rank, since real ranks start at 1. Hydrogens get 0 here even when the
    // fragment was prepared with some of them as ranked atoms.
    if (!atom || h == db_NO_UINDEX || du_tAtomIsHydrogen(atom) || !pool().labels) return 0;
    const int k = atom->indexValue(h);
    // Guards against an index value outside the pool. It does not detect a value left over from an
    // earlier ranking under the same handle.
    if (k < 0 || k >= pool().capacity) return 0;
    return pool().labels[k].rank;
}

int dm_compareCanonLabels(const void* a, const void* b)
{
    const dm_CanonLabel* x = *static_cast<dm_CanonLabel* const*>(a);
    const dm_CanonLabel* y = *static_cast<dm_CanonLabel* const*>(b);
    const int c = compareValues(x, y);
    if (c != 0) return c;
    // Equal values are ordered by descending pool position: of records 2 and 5 the second comes
    // first. That makes the order total, so it does not depend on whether the sort is stable.
    return static_cast<int>(y - x);
}

int dm_compareCanonLabelValues(const void* a, const void* b)
{
    // Without the position tie-break, equal values compare as 0, which is what is needed to test
    // for equality.
    return compareValues(*static_cast<dm_CanonLabel* const*>(a), *static_cast<dm_CanonLabel* const*>(b));
}

// --- the engine ------------------------------------------------------------------------------

dmi_CanonRanker& dmi_canonRanker()
{
    // One engine is shared by all rankings here, so its state belongs to whichever structure was
    // prepared last and two rankings cannot be interleaved.
    static dmi_CanonRanker* r = new dmi_CanonRanker;
    return *r;
}

void dmi_CanonRanker::reset(int n)
{
    // Starts a new structure of n records. The order from here is one beginAtom per record
    // followed by its neighbours, then endAtoms, then the stereo function and marks, then ranking.
    // Stereo settings made before this call are lost.
    n_ = n;
    adjStart_.clear();
    adjNbr_.clear();
    adjCode_.clear();
    stereoFn_ = nullptr;
    stereoContext_ = nullptr;
    stereoPending_ = false;
    newRank_.resize(static_cast<size_t>(n));
    moved_.clear();
    movedAll_ = false;
    marked_.assign(static_cast<size_t>(n), 0);
    nearMarked_.assign(static_cast<size_t>(n), 0);
    markedList_.clear();
    pendingKey_.assign(static_cast<size_t>(n), 0);
    pendingCount_ = 0;
    extMoved_.clear();
    extAll_ = true;
}

void dmi_CanonRanker::markStereo(int k)
{
    // Needs the closed adjacency lists, so it must come after endAtoms. Marking an atom twice has
    // no further effect.
    if (marked_[static_cast<size_t>(k)]) return;
    marked_[static_cast<size_t>(k)] = 1;
    markedList_.push_back(k);
    // The key looks at the ranks of the neighbours, and across a double bond at
    // those of the other end's neighbours.
    nearMarked_[static_cast<size_t>(k)] = 1;
    for (int e = adjStart_[static_cast<size_t>(k)]; e < adjStart_[static_cast<size_t>(k) + 1]; ++e) {
        const int a = adjNbr_[static_cast<size_t>(e)];
        nearMarked_[static_cast<size_t>(a)] = 1;
        // Code 200 divides to 2, a double bond. Only there does the key reach past the direct
        // neighbour, so only there is the second shell flagged.
        if (adjCode_[static_cast<size_t>(e)] / 100 != 2) continue;
        for (int f = adjStart_[static_cast<size_t>(a)]; f < adjStart_[static_cast<size_t>(a) + 1]; ++f)
            nearMarked_[static_cast<size_t>(adjNbr_[static_cast<size_t>(f)])] = 1;
    }
}

void dmi_CanonRanker::endAtoms()
{
    // The closing offset lets the neighbours of record k be read as the entries from adjStart_[k]
    // up to adjStart_[k + 1], the last record included.
    adjStart_.push_back(static_cast<int>(adjNbr_.size()));
    // Cyclomatic number: bonds - atoms + components (each bond is listed twice).
    std::vector<int>& seen = newRank_;
    seen.assign(static_cast<size_t>(n_), 0);
    int components = 0;
    for (int k = 0; k < n_; ++k) {
        if (seen[static_cast<size_t>(k)]) continue;
        ++components;
        // pairs_ serves as the stack of the component search; outside this function it holds
        // neighbour values.
        pairs_.clear();
        pairs_.push_back(k);
        seen[static_cast<size_t>(k)] = 1;
        while (!pairs_.empty()) {
            const int x = pairs_.back();
            pairs_.pop_back();
            for (int e = adjStart_[static_cast<size_t>(x)]; e < adjStart_[static_cast<size_t>(x) + 1]; ++e) {
                const int y = adjNbr_[static_cast<size_t>(e)];
                if (!seen[static_cast<size_t>(y)]) {
                    seen[static_cast<size_t>(y)] = 1;
                    pairs_.push_back(y);
                }
            }
        }
    }
    // A six-membered ring has 12 list entries, so 6 - 6 + 1 = 1 and it is cyclic; an open chain of
    // six has 5 - 6 + 1 = 0. Without rings the tie-breaking tries are skipped.
    cyclic_ = static_cast<int>(adjNbr_.size()) / 2 - n_ + components > 0;
    int maxDegree = 0;
    for (int k = 0; k < n_; ++k) maxDegree = std::max(maxDegree, adjStart_[static_cast<size_t>(k) + 1] - adjStart_[static_cast<size_t>(k)]);
    // Room for the longest extended key: one stereo key and a rank and code for each neighbour.
    keyBuf_.resize(1 + 2 * static_cast<size_t>(maxDegree));
    // Limits the work spent on tied classes, each of which is charged its size. For 20 records the
    // budget is 336.
    splitBudget_ = 256 + 4 * n_;
}

int dmi_CanonRanker::start()
{
    if (n_ == 0) return 0;
    // The first round looks at every record.
    moved_.clear();
    movedAll_ = true;
    dm_CanonLabel** p = dm_canonLabelPtrs();
    // Sorts the pointers, not the records: a record's pool position is its identity in the
    // adjacency lists and must not change.
    ku_sort(p, n_, static_cast<int>(sizeof(dm_CanonLabel*)), dm_compareCanonLabels);
    p[0]->rank = 1;
    // Ranks are dense: values A, A, B give 1, 1, 2. The last rank is therefore the number of
    // classes, which is returned.
    for (int i = 1; i < n_; ++i) p[i]->rank = p[i - 1]->rank + (compareValues(p[i], p[i - 1]) > 0 ? 1 : 0);
    return p[n_ - 1]->rank;
}

// --- refinement by classes ---------------------------------------------------------------

int dmi_CanonRanker::nextMark()
{
    // Marks are compared with the current number instead of being cleared for each use. Only when
    // the counter would overflow are they wiped and the count restarted.
    if (markNow_ == INT_MAX) {
        std::fill(mark_.begin(), mark_.end(), 0);
        markNow_ = 0;
    }
    return ++markNow_;
}

void dmi_CanonRanker::buildCells()
{
    // Turns written ranks into live classes. A class has a run in elem_ (cellFirst_, cellSize_)
    // and separately a start in the final order (cellStart_). They agree here, but splits may lay
    // the runs out differently, so only the start tells how classes are ordered. The pointers must
    // be sorted by rank on entry.
    dm_CanonLabel** p = dm_canonLabelPtrs();
    const dm_CanonLabel* l = dm_canonLabels();
    const size_t n = static_cast<size_t>(n_);
    cellOf_.resize(n);
    elem_.resize(n);
    pos_.resize(n);
    cellFirst_.resize(n);
    cellSize_.resize(n);
    cellStart_.resize(n);
    cellAt_.resize(n);
    parentOf_.resize(n);
    // Kept marks stay valid while the size is the same, because markNow_ only grows; a new size
    // starts both afresh.
    if (mark_.size() != n) {
        mark_.assign(n, 0);
        markNow_ = 0;
    }
    cells_ = 0;
    for (int i = 0; i < n_; ++i) {
        if (i == 0 || p[i]->rank != p[i - 1]->rank) {
            cellFirst_[static_cast<size_t>(cells_)] = i;
            cellStart_[static_cast<size_t>(cells_)] = i;
            cellSize_[static_cast<size_t>(cells_)] = 0;
            cellAt_[static_cast<size_t>(i)] = cells_;
            ++cells_;
        }
        // The pointer difference is the record's pool position, the number used in the adjacency
        // lists.
        const int k = static_cast<int>(p[i] - l);
        cellOf_[static_cast<size_t>(k)] = cells_ - 1;
        elem_[static_cast<size_t>(i)] = k;
        pos_[static_cast<size_t>(k)] = i;
        ++cellSize_[static_cast<size_t>(cells_) - 1];
    }
    // Zero means that no round has run on these classes, so the values already in the records
    // still stand.
    lastRound_ = 0;
    lastSplit_.clear();
    extMoved_.clear();
    extAll_ = true;
    tiedCursor_ = 0;
}

void dmi_CanonRanker::finishRefinement()
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    dm_CanonLabel* l = dm_canonLabels();
    // Classes by their start, members by descending pool position.
    std::vector<int>& fill = candidates_;
    fill.assign(static_cast<size_t>(cells_), 0);
    // Walking down from the highest position fills each class in the same tie order that
    // dm_compareCanonLabels produces.
    for (int k = n_ - 1; k >= 0; --k) {
        const size_t c = static_cast<size_t>(cellOf_[static_cast<size_t>(k)]);
        p[cellStart_[c] + fill[c]++] = &l[k];
    }
    // Has to precede the final numbering: it overwrites the ranks with older ones in order to
    // rebuild the values.
    if (lastRound_ != 0) restoreLastValues();
    int rank = 0;
    for (int i = 0; i < n_; ++i) {
        if (i == 0 || cellOf_[static_cast<size_t>(p[i] - l)] != cellOf_[static_cast<size_t>(p[i - 1] - l)]) ++rank;
        p[i]->rank = rank;
    }
}

void dmi_CanonRanker::restoreLastValues()
{
    // Dense ranks of the partition the last round started from: every class it
    // split is one class again.
    std::vector<int>& rankAt = keys_;
    rankAt.assign(static_cast<size_t>(n_), 0);
    // Takes the present class starts and removes those the last round introduced. With starts 0,
    // 1, 3 of 4 records and a logged split (0, 3), the flags 1 1 0 1 become 1 0 0 1, and the
    // running sum gives ranks 1 1 1 2.
    for (int c = 0; c < cells_; ++c) rankAt[static_cast<size_t>(cellStart_[static_cast<size_t>(c)])] = 1;
    for (size_t i = 0; i < lastSplit_.size(); i += 2) {
        const int start = lastSplit_[i], size = lastSplit_[i + 1];
        for (int j = start + 1; j < start + size; ++j) rankAt[static_cast<size_t>(j)] = 0;
        rankAt[static_cast<size_t>(start)] = 1;
    }
    for (int i = 0, r = 0; i < n_; ++i) {
        r += rankAt[static_cast<size_t>(i)];
        rankAt[static_cast<size_t>(i)] = r;
    }
    dm_CanonLabel* l = dm_canonLabels();
    // All ranks are written before any value is rebuilt, because the values and the stereo
    // function read the ranks of other records.
    for (int k = 0; k < n_; ++k) l[k].rank = rankAt[static_cast<size_t>(startOf(k))];
    // The values that round wrote against those ranks.
    for (int k = 0; k < n_; ++k) {
        dm_CanonLabel& r = l[k];
        r.count = 0;
        const int begin = adjStart_[static_cast<size_t>(k)], end = adjStart_[static_cast<size_t>(k) + 1];
        // The extended round had the stereo key first and then rank and code pairs; the plain
        // round had only the sorted neighbour ranks. The same layout is rebuilt here.
        if (lastRound_ == 2) {
            int key = stereoFn_ ? stereoFn_(stereoContext_, k) : 0;
            if (key < 0) key = kStereoKeyUndefined;
            r.addValue(key);
        }
        pairs_.clear();
        for (int e = begin; e < end; ++e) {
            const int rank = l[adjNbr_[static_cast<size_t>(e)]].rank;
            if (lastRound_ == 2) {
                insertPair(pairs_, rank, adjCode_[static_cast<size_t>(e)]);
            } else {
                size_t at = pairs_.size();
                pairs_.push_back(rank);
                while (at > 0 && pairs_[at - 1] > rank) {
                    pairs_[at] = pairs_[at - 1];
                    --at;
                }
                pairs_[at] = rank;
            }
        }
        for (int v : pairs_) r.addValue(v);
    }
}

void dmi_CanonRanker::insertPair(std::vector<int>& pairs, int rank, int code)
{
    // Keeps the flat list sorted by rank and then by code: adding (2, 200) to (2, 100), (5, 200)
    // places it between them. The result no longer depends on the order in which bonds are stored.
    size_t at = pairs.size();
    pairs.push_back(rank);
    pairs.push_back(code);
    while (at >= 2 && (pairs[at - 2] > rank || (pairs[at - 2] == rank && pairs[at - 1] > code))) {
        pairs[at] = pairs[at - 2];
        pairs[at + 1] = pairs[at - 1];
        at -= 2;
    }
    pairs[at] = rank;
    pairs[at + 1] = code;
}

void dmi_CanonRanker::planSplit(int cell, int keyLength, int implicitMember)
{
    // Sorts the candidates by key and records the parts without touching the classes. All splits
    // of a round are planned against the same partition and applied afterwards, so the order in
    // which classes are examined cannot influence the keys.
    const int m = static_cast<int>(candidates_.size());
    if (keyLength == 0 || m < 2) return;
    const int* keys = keys_.data();
    auto keyOf = [keys, keyLength](int i) { return keys + static_cast<size_t>(i) * static_cast<size_t>(keyLength); };
    auto equal = [&](int a, int b) { return std::equal(keyOf(a), keyOf(a) + keyLength, keyOf(b)); };
    order_.resize(static_cast<size_t>(m));
    for (int i = 0; i < m; ++i) order_[static_cast<size_t>(i)] = i;
    std::sort(order_.begin(), order_.end(), [&](int a, int b) {
        return std::lexicographical_compare(keyOf(a), keyOf(a) + keyLength, keyOf(b), keyOf(b) + keyLength);
    });
    // After sorting, equal first and last keys mean that all keys are equal and there is nothing
    // to split.
    if (equal(order_.front(), order_.back())) return;
    Split s;
    s.cell = cell;
    s.partsBegin = static_cast<int>(partEnd_.size());
    s.membersBegin = static_cast<int>(partMembers_.size());
    s.implicitPart = -1;
    int explicitOutside = 0;
    for (int i = 0; i < m; ++i) {
        const int t = order_[static_cast<size_t>(i)];
        // partEnd_ holds the end offset of each part within partMembers_; a part begins where the
        // one before it ends.
        if (i > 0 && !equal(t, order_[static_cast<size_t>(i) - 1])) partEnd_.push_back(static_cast<int>(partMembers_.size()));
        const int part = static_cast<int>(partEnd_.size()) - s.partsBegin;
        const int x = candidates_[static_cast<size_t>(t)];
        if (x == implicitMember) s.implicitPart = part;
        partMembers_.push_back(x);
    }
    partEnd_.push_back(static_cast<int>(partMembers_.size()));
    s.partsEnd = static_cast<int>(partEnd_.size());
    // The part of the members not looked at holds the members looked at that have
    // its key; only the others are listed.
    if (s.implicitPart >= 0) {
        const int from = s.implicitPart == 0 ? s.membersBegin : partEnd_[static_cast<size_t>(s.partsBegin + s.implicitPart) - 1];
        const int to = partEnd_[static_cast<size_t>(s.partsBegin + s.implicitPart)];
        partMembers_.erase(partMembers_.begin() + from, partMembers_.begin() + to);
        for (int j = s.partsBegin + s.implicitPart; j < s.partsEnd; ++j) partEnd_[static_cast<size_t>(j)] -= to - from;
        explicitOutside = static_cast<int>(partMembers_.size()) - s.membersBegin;
        s.implicitSize = cellSize_[static_cast<size_t>(cell)] - explicitOutside;
    } else {
        s.implicitSize = 0;
    }
    splits_.push_back(s);
}

void dmi_CanonRanker::applySplits()
{
    for (const Split& s : splits_) {
        const size_t c = static_cast<size_t>(s.cell);
        const int first = cellFirst_[c], size = cellSize_[c], oldStart = cellStart_[c];
        // Must come before any change to the class, as undoTry puts back exactly what is logged
        // here.
        logSplit(s.cell);
        // Start and size of the class before the split, which restoreLastValues needs to join its
        // parts again.
        lastSplit_.push_back(oldStart);
        lastSplit_.push_back(size);
        const int parts = s.partsEnd - s.partsBegin;
        auto partBegin = [&](int j) { return j == 0 ? s.membersBegin : partEnd_[static_cast<size_t>(s.partsBegin + j) - 1]; };
        auto partSize = [&](int j) {
            return j == s.implicitPart ? s.implicitSize : partEnd_[static_cast<size_t>(s.partsBegin + j)] - partBegin(j);
        };
        // The largest part keeps the class; the others move.
        int keep = 0;
        // Keeping the largest part means a moved atom lands in a class of at most half the old
        // size, which bounds how often it can move. On equal sizes the implicit part is preferred,
        // since its members are not listed.
        for (int j = 1; j < parts; ++j)
            if (partSize(j) > partSize(keep) || (partSize(j) == partSize(keep) && j == s.implicitPart)) keep = j;
        const int mark = nextMark();
        for (int i = s.membersBegin; i < partEnd_[static_cast<size_t>(s.partsEnd) - 1]; ++i)
            mark_[static_cast<size_t>(partMembers_[static_cast<size_t>(i)])] = mark;
        auto place = [&](int x, int at) {
            elem_[static_cast<size_t>(at)] = x;
            pos_[static_cast<size_t>(x)] = at;
        };
        // Moved parts are laid out from here on, behind the part that keeps the class.
        int at = first + partSize(keep);
        if (keep == s.implicitPart) {
            // Listed members into the tail of the run, swapping with unlisted ones.
            int j = at;
            for (int i = s.membersBegin; i < partEnd_[static_cast<size_t>(s.partsEnd) - 1]; ++i) {
                const int x = partMembers_[static_cast<size_t>(i)];
                // This member already lies in the tail that belongs to the moved parts, so it
                // needs no swap.
                if (pos_[static_cast<size_t>(x)] >= at) continue;
                while (mark_[static_cast<size_t>(elem_[static_cast<size_t>(j)])] == mark) ++j;
                const int y = elem_[static_cast<size_t>(j)];
                place(y, pos_[static_cast<size_t>(x)]);
                place(x, j);
            }
        } else {
            // The unlisted members (the implicit part, if any) are gathered from the
            // run; the kept part goes first.
            members_.clear();
            // The unlisted members have to be collected now, because placing the kept part
            // overwrites the run they are read from.
            if (s.implicitPart >= 0)
                for (int i = first; i < first + size; ++i) {
                    const int x = elem_[static_cast<size_t>(i)];
                    if (mark_[static_cast<size_t>(x)] != mark) members_.push_back(x);
                }
            int w = first;
            for (int i = partBegin(keep); i < partBegin(keep) + partSize(keep); ++i)
                place(partMembers_[static_cast<size_t>(i)], w++);
        }
        // Parts in order: starts in the final order, new classes for the moved ones.
        int start = oldStart;
        // Starts follow key order although the runs do not. For a class at start 0 split into
        // parts of 1 and 4, the single member gets start 0 and the tail of the run, while the kept
        // part gets start 1 and the front.
        for (int j = 0; j < parts; ++j) {
            const int ps = partSize(j);
            if (j == keep) {
                cellStart_[c] = start;
                cellSize_[c] = ps;
                cellAt_[static_cast<size_t>(start)] = s.cell;
            } else {
                const size_t id = static_cast<size_t>(cells_++);
                // The parent lets undoTry return the members of this class to the one they were
                // taken from.
                parentOf_[id] = s.cell;
                cellFirst_[id] = at;
                cellSize_[id] = ps;
                cellStart_[id] = start;
                cellAt_[static_cast<size_t>(start)] = static_cast<int>(id);
                for (int i = 0; i < ps; ++i) {
                    const int x = j == s.implicitPart ? members_[static_cast<size_t>(i)]
                                                      : partMembers_[static_cast<size_t>(partBegin(j) + i)];
                    place(x, at++);
                    cellOf_[static_cast<size_t>(x)] = static_cast<int>(id);
                    moved_.push_back(x);
                    // While a full extended round is still due, every record will be looked at
                    // anyway, so the list is not kept.
                    if (!extAll_) extMoved_.push_back(x);
                }
            }
            start += ps;
        }
    }
    splits_.clear();
    partEnd_.clear();
    partMembers_.clear();
}

void dmi_CanonRanker::plainKey(int x, int* key) const
{
    int len = 0;
    for (int e = adjStart_[static_cast<size_t>(x)]; e < adjStart_[static_cast<size_t>(x) + 1]; ++e) {
        // Class starts serve as ranks: they order the classes the same way and need no renumbering
        // after a split. The caller provides room for one entry per neighbour.
        const int v = startOf(adjNbr_[static_cast<size_t>(e)]);
        int at = len++;
        while (at > 0 && key[at - 1] > v) {
            key[at] = key[at - 1];
            --at;
        }
        key[at] = v;
    }
}

void dmi_CanonRanker::planByKeys(int cell, int implicitMember, bool extended)
{
    // One member's degree fixes the key length for the class. This works because the degree is the
    // first value of each record, so the initial ranking never puts atoms of different degree in
    // one class.
    const int x0 = candidates_[0];
    const int degree = adjStart_[static_cast<size_t>(x0) + 1] - adjStart_[static_cast<size_t>(x0)];
    const int length = extended ? 1 + 2 * degree : degree;
    keys_.resize(candidates_.size() * static_cast<size_t>(length));
    for (size_t t = 0; t < candidates_.size(); ++t) {
        int* key = keys_.data() + t * static_cast<size_t>(length);
        if (extended)
            extendedKey(candidates_[t], key);
        else
            plainKey(candidates_[t], key);
    }
    planSplit(cell, length, implicitMember);
}

void dmi_CanonRanker::planTouchedClasses(int now, bool extended)
{
    const std::vector<int>& cellOf = cellOf_;
    std::sort(touched_.begin(), touched_.end(), [&cellOf](int a, int b) {
        return cellOf[static_cast<size_t>(a)] < cellOf[static_cast<size_t>(b)];
    });
    for (size_t i = 0; i < touched_.size();) {
        const int cell = cellOf_[static_cast<size_t>(touched_[i])];
        size_t j = i;
        while (j < touched_.size() && cellOf_[static_cast<size_t>(touched_[j])] == cell) ++j;
        const int size = cellSize_[static_cast<size_t>(cell)];
        if (size > 1) {
            candidates_.assign(touched_.begin() + static_cast<std::ptrdiff_t>(i),
                               touched_.begin() + static_cast<std::ptrdiff_t>(j));
            // One member the changes did not reach stands for all such.
            int implicitMember = -1;
            // Fewer touched members than the class size guarantees an unmarked one, so the search
            // below ends inside the run.
            if (static_cast<int>(j - i) < size) {
                for (int p = cellFirst_[static_cast<size_t>(cell)];; ++p) {
                    const int x = elem_[static_cast<size_t>(p)];
                    if (mark_[static_cast<size_t>(x)] != now) {
                        implicitMember = x;
                        break;
                    }
                }
                candidates_.push_back(implicitMember);
            }
            planByKeys(cell, implicitMember, extended);
        }
        i = j;
    }
}

bool dmi_CanonRanker::plainRound()
{
    lastRound_ = 1;
    lastSplit_.clear();
    const int now = nextMark();
    touched_.clear();
    // The first round after start examines every record; later rounds examine only neighbours of
    // atoms that changed class, as no other plain key can have changed.
    if (movedAll_) {
        movedAll_ = false;
        for (int k = 0; k < n_; ++k) {
            mark_[static_cast<size_t>(k)] = now;
            touched_.push_back(k);
        }
    } else {
        for (int y : moved_)
            for (int e = adjStart_[static_cast<size_t>(y)]; e < adjStart_[static_cast<size_t>(y) + 1]; ++e) {
                const int x = adjNbr_[static_cast<size_t>(e)];
                if (mark_[static_cast<size_t>(x)] == now) continue;
                mark_[static_cast<size_t>(x)] = now;
                touched_.push_back(x);
            }
    }
    // Cleared before the splits are applied, because applySplits fills it with the moves the next
    // round has to follow.
    moved_.clear();
    planTouchedClasses(now, false);
    const bool split = !splits_.empty();
    applySplits();
    return split;
}

int dmi_CanonRanker::stereoKeyOf(int k)
{
    // The old key and pending flag are logged before they change, so a try can be undone without
    // computing keys again.
    if (logging_) {
        keyLog_.push_back(k);
        keyLog_.push_back(stereoKeys_[static_cast<size_t>(k)]);
        keyLog_.push_back(pendingKey_[static_cast<size_t>(k)]);
    }
    int key = stereoFn_ ? stereoFn_(stereoContext_, k) : 0;
    const unsigned char pending = key < 0 ? 1 : 0;
    // Only a change of the flag adjusts the count, so pendingCount_ equals the number of records
    // whose key is held up by a tie.
    if (pending != pendingKey_[static_cast<size_t>(k)]) {
        pendingCount_ += pending ? 1 : -1;
        pendingKey_[static_cast<size_t>(k)] = pending;
    }
    // The class key stores a pending key as undefined; the separate flag remembers that it may
    // still be resolved.
    if (key < 0) key = kStereoKeyUndefined;
    stereoKeys_[static_cast<size_t>(k)] = key;
    return key;
}

void dmi_CanonRanker::extendedKey(int x, int* key)
{
    pairs_.clear();
    for (int e = adjStart_[static_cast<size_t>(x)]; e < adjStart_[static_cast<size_t>(x) + 1]; ++e)
        insertPair(pairs_, startOf(adjNbr_[static_cast<size_t>(e)]) + 1, adjCode_[static_cast<size_t>(e)]);
    // Uses the cached stereo key, so stereoKeyOf must have run for each marked atom whose
    // surroundings changed before keys are compared.
    key[0] = stereoKeys_[static_cast<size_t>(x)];
    std::copy(pairs_.begin(), pairs_.end(), key + 1);
}

bool dmi_CanonRanker::extendedRound()
{
    lastRound_ = 2;
    lastSplit_.clear();
    moved_.clear();
    // Splits do not update the ranks in the label records. The flag is raised for as long as this
    // round computes its keys, during which the stereo function asks for ranks.
    liveRanks_ = true;
    if (extAll_) {
        // Every class, every key.
        extAll_ = false;
        extMoved_.clear();
        stereoKeys_.resize(static_cast<size_t>(n_));
        pendingKey_.assign(static_cast<size_t>(n_), 0);
        pendingCount_ = 0;
        // All stereo keys are computed before any class is planned; no split is applied until both
        // steps are finished.
        for (int k = 0; k < n_; ++k) stereoKeyOf(k);
        for (int cell = 0, cells = cells_; cell < cells; ++cell) {
            const int size = cellSize_[static_cast<size_t>(cell)], first = cellFirst_[static_cast<size_t>(cell)];
            if (size < 2) continue;
            candidates_.assign(elem_.begin() + first, elem_.begin() + first + size);
            planByKeys(cell, -1, true);
        }
    } else {
        // A key can only have changed next to an atom that changed class, or for a
        // marked stereo atom two bonds from one; of the others in a class one
        // stands for all.
        const int now = nextMark();
        touched_.clear();
        // Marks each record once per round and refreshes the stereo key of a marked one, which
        // puts the fresh key in the cache before planTouchedClasses builds its keys.
        auto touch = [&](int x) {
            if (mark_[static_cast<size_t>(x)] == now) return;
            mark_[static_cast<size_t>(x)] = now;
            touched_.push_back(x);
            if (marked_[static_cast<size_t>(x)]) stereoKeyOf(x);
        };
        for (int y : extMoved_)
            for (int e = adjStart_[static_cast<size_t>(y)]; e < adjStart_[static_cast<size_t>(y) + 1]; ++e) {
                const int a = adjNbr_[static_cast<size_t>(e)];
                touch(a);
                if (!nearMarked_[static_cast<size_t>(a)]) continue;
                for (int f = adjStart_[static_cast<size_t>(a)]; f < adjStart_[static_cast<size_t>(a) + 1]; ++f) {
                    const int z = adjNbr_[static_cast<size_t>(f)];
                    if (marked_[static_cast<size_t>(z)]) touch(z);
                }
            }
        extMoved_.clear();
        planTouchedClasses(now, true);
    }
    liveRanks_ = false;
    // Taken from the keys before this round's splits. If those splits change anything, refineLive
    // runs another round and the flag is set again.
    stereoPending_ = pendingCount_ > 0;
    const bool split = !splits_.empty();
    applySplits();
    return split;
}

void dmi_CanonRanker::refineLive()
{
    stereoPending_ = false;
    // Cheap plain rounds run until nothing splits, and only then an extended one. If that splits a
    // class, the plain rounds resume; if neither does, the partition is stable.
    while (cells_ != n_) {
        if (plainRound()) continue;
        if (extendedRound()) continue;
        break;
    }
    // With every record in its own class no tie is left for a stereo key to wait on.
    if (cells_ == n_) stereoPending_ = false;
}

int dmi_CanonRanker::refineToStable(int c)
{
    stereoPending_ = false;
    // One class per record needs no refinement, so the records are left as they are.
    if (c == n_) return c;
    buildCells();
    refineLive();
    finishRefinement();
    return cells_;
}

int dmi_CanonRanker::refineSymmetry(int c)
{
    if (c == n_) return c;
    buildCells();
    // Plain rounds only: neither stereo keys nor the codes of single bonds separate atoms here, so
    // the classes reflect the initial values and connectivity.
    while (cells_ != n_ && plainRound()) {
    }
    finishRefinement();
    return cells_;
}

bool dmi_CanonRanker::firstTiedCell(int& begin, int& end) const
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    for (int i = 1; i < n_; ++i) {
        // Finds the first run of equal ranks as a half-open range: ranks 1, 2, 2, 2, 3 give begin
        // 1 and end 4.
        if (p[i]->rank != p[i - 1]->rank) continue;
        begin = i - 1;
        end = i + 1;
        while (end < n_ && p[end]->rank == p[begin]->rank) ++end;
        return true;
    }
    return false;
}

int dmi_CanonRanker::individualize(int begin, int j, int c)
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    dm_CanonLabel* chosen = p[j];
    // Moves the chosen record to the front of its class and raises every record behind it by one.
    // With ranks 1, 2, 2, 3 and the third record chosen, the ranks become 1, 2, 3, 4. The relative
    // order of the others is kept.
    for (int i = j; i > begin; --i) p[i] = p[i - 1];
    p[begin] = chosen;
    for (int i = begin + 1; i < n_; ++i) p[i]->rank += 1;
    moved_.push_back(static_cast<int>(chosen - dm_canonLabels()));
    return c + 1;
}

void dmi_CanonRanker::signature(std::vector<int>& out) const
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    out.clear();
    for (int i = 0; i < n_; ++i) {
        // Rank, count and values are written in pointer order without pool positions, so two tries
        // that differ only in which equivalent atoms fill the places give the same signature.
        const dm_CanonLabel* r = p[i];
        out.push_back(r->rank);
        out.push_back(r->count);
        out.insert(out.end(), r->valueData(), r->valueData() + r->count);
    }
}

bool dmi_CanonRanker::trivialOrbitOf(const int* members, int k) const
{
    int nbr = -1, code = 0;
    for (int i = 0; i < k; ++i) {
        const size_t x = static_cast<size_t>(members[i]);
        const int degree = adjStart_[x + 1] - adjStart_[x];
        // Atoms without neighbours are interchangeable among themselves; -2 records that the class
        // is of this kind and that all others must be isolated too.
        if (i == 0 && degree == 0) {
            nbr = -2;
            continue;
        }
        if (nbr == -2) {
            if (degree != 0) return false;
            continue;
        }
        // The other accepted case is a set of end atoms on one common neighbour by the same bond
        // code. Swapping two of them changes no other bond, so no search is needed.
        if (degree != 1) return false;
        const int e = adjStart_[x];
        if (i == 0) {
            nbr = adjNbr_[static_cast<size_t>(e)];
            code = adjCode_[static_cast<size_t>(e)];
        } else if (adjNbr_[static_cast<size_t>(e)] != nbr || adjCode_[static_cast<size_t>(e)] != code) {
            return false;
        }
    }
    return true;
}

bool dmi_CanonRanker::mapsOnto(const int* cls, int x, int y)
{
    // Grows a permutation from x -> y: a moved atom's image takes the moved atom
    // back unless it is mapped already; a neighbour of a moved atom stays where it
    // is when it is also a neighbour of the image (by the same code), else takes
    // the first free neighbour of the image of its class and code. Every bond of a
    // moved atom is checked against its image.
    auto assign = [&](int u, int v) {
        // An atom that already has an image must keep it; a new pair needs a free target of the
        // same class.
        if (map_[static_cast<size_t>(u)] >= 0) return map_[static_cast<size_t>(u)] == v;
        if (inv_[static_cast<size_t>(v)] >= 0 || cls[u] != cls[v]) return false;
        map_[static_cast<size_t>(u)] = v;
        inv_[static_cast<size_t>(v)] = u;
        mapped_.push_back(u);
        // Only atoms that move are queued. A bond between two fixed atoms maps to itself, and one
        // with a moved end is checked from that end.
        if (u != v) mapQueue_.push_back(u);
        return true;
    };
    auto bondCode = [&](int u, int v) {
        for (int e = adjStart_[static_cast<size_t>(u)]; e < adjStart_[static_cast<size_t>(u) + 1]; ++e)
            if (adjNbr_[static_cast<size_t>(e)] == v) return adjCode_[static_cast<size_t>(e)];
        return -1;
    };
    mapped_.clear();
    mapQueue_.clear();
    bool ok = assign(x, y);
    for (size_t head = 0; ok && head < mapQueue_.size(); ++head) {
        const int u = mapQueue_[head];
        const int v = map_[static_cast<size_t>(u)];
        // An atom near a marked stereo atom may not move, because the mapping does not compare
        // configurations. False therefore means only that no symmetry was proved, and the caller
        // falls back on tries.
        if (nearMarked_[static_cast<size_t>(u)] || !assign(v, map_[static_cast<size_t>(v)] >= 0 ? map_[static_cast<size_t>(v)] : u)) {
            ok = false;
            break;
        }
        // Each neighbour must be carried to a neighbour of the image by a bond of the same code.
        // Taking the first free candidate without backtracking keeps the search short but can miss
        // a symmetry that exists.
        for (int e = adjStart_[static_cast<size_t>(u)]; ok && e < adjStart_[static_cast<size_t>(u) + 1]; ++e) {
            const int a = adjNbr_[static_cast<size_t>(e)], code = adjCode_[static_cast<size_t>(e)];
            int b = map_[static_cast<size_t>(a)];
            if (b < 0) {
                if (inv_[static_cast<size_t>(a)] < 0 && bondCode(v, a) == code) {
                    b = a;
                } else {
                    for (int f = adjStart_[static_cast<size_t>(v)]; f < adjStart_[static_cast<size_t>(v) + 1]; ++f) {
                        const int w = adjNbr_[static_cast<size_t>(f)];
                        if (adjCode_[static_cast<size_t>(f)] == code && inv_[static_cast<size_t>(w)] < 0 && cls[w] == cls[a]) {
                            b = w;
                            break;
                        }
                    }
                }
                ok = b >= 0 && assign(a, b);
            } else {
                ok = bondCode(v, b) == code;
            }
        }
    }
    // A permutation: every mapped atom is also an image.
    for (size_t i = 0; ok && i < mapped_.size(); ++i) ok = inv_[static_cast<size_t>(mapped_[i])] >= 0;
    // Resets just the entries that were used, on success and failure alike, so both maps are all
    // -1 for the next call.
    for (int u : mapped_) {
        inv_[static_cast<size_t>(map_[static_cast<size_t>(u)])] = -1;
        map_[static_cast<size_t>(u)] = -1;
    }
    return ok;
}

bool dmi_CanonRanker::oneOrbit(const int* cls, const int* members, int k)
{
    if (map_.size() != static_cast<size_t>(n_)) {
        map_.assign(static_cast<size_t>(n_), -1);
        inv_.assign(static_cast<size_t>(n_), -1);
    }
    // Mapping the first member onto each of the others is enough: mappings can be inverted and
    // combined, so any member then reaches any other.
    for (int t = 1; t < k; ++t)
        if (!mapsOnto(cls, members[0], members[t])) return false;
    return true;
}

int dmi_CanonRanker::splitTiedCell(int begin, int end, int c)
{
    const int k = end - begin;
    // Returning c unchanged means the class was not split. Without rings, or when the class is
    // larger than the remaining budget, no try is made.
    if (!cyclic_ || k > splitBudget_) return c;
    dm_CanonLabel** p = dm_canonLabelPtrs();
    dm_CanonLabel* l = dm_canonLabels();
    members_.resize(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) members_[static_cast<size_t>(i)] = static_cast<int>(p[begin + i] - l);
    if (trivialOrbitOf(members_.data(), k)) return c;
    newRank_.resize(static_cast<size_t>(n_));
    // mapsOnto takes one class number per record, so the ranks are copied out of the records.
    for (int x = 0; x < n_; ++x) newRank_[static_cast<size_t>(x)] = l[x].rank;
    // Members of one orbit would give identical signatures, so the tries are skipped and only the
    // check is charged.
    if (oneOrbit(newRank_.data(), members_.data(), k)) {
        splitBudget_ -= k;
        return c;
    }
    return splitByTries(begin, end, c);
}

bool dmi_CanonRanker::sortSignatures(int k)
{
    // Compares with the first signature only, since equality carries over. When all agree there is
    // no order to impose and the caller leaves the class tied.
    bool same = true;
    for (int t = 1; t < k && same; ++t) same = signatures_[static_cast<size_t>(t)] == signatures_[0];
    if (same) return false;
    // Members in signature order, stable.
    sorted_.resize(static_cast<size_t>(k));
    for (int t = 0; t < k; ++t) {
        int pos = t;
        // The strict comparison keeps equal signatures in their original order. sorted_[i] is the
        // number of the try that comes i-th.
        while (pos > 0 && signatures_[static_cast<size_t>(t)] < signatures_[static_cast<size_t>(sorted_[static_cast<size_t>(pos) - 1])]) {
            sorted_[static_cast<size_t>(pos)] = sorted_[static_cast<size_t>(pos) - 1];
            --pos;
        }
        sorted_[static_cast<size_t>(pos)] = t;
    }
    return true;
}

int dmi_CanonRanker::splitByTries(int begin, int end, int c)
{
    const int k = end - begin;
    splitBudget_ -= k;
    // The tries overwrite the flag, which must describe the partition in force before them when
    // this function returns.
    const bool pending = stereoPending_;
    save(base_);
    if (static_cast<int>(signatures_.size()) < k) signatures_.resize(static_cast<size_t>(k));
    for (int t = 0; t < k; ++t) {
        // Each try starts from the same saved order and ranks; otherwise it would inherit the
        // refinement of the one before.
        if (t > 0) restore(base_);
        refineToStable(individualize(begin, begin + t, c));
        signature(signatures_[static_cast<size_t>(t)]);
    }
    restore(base_);
    stereoPending_ = pending;
    // The partition has already been put back, so nothing else needs undoing.
    if (!sortSignatures(k)) return c;

    // Dense group numbers in signature order.
    dm_CanonLabel** p = dm_canonLabelPtrs();
    const int cellRank = p[begin]->rank;
    int group = 0;
    members_.resize(static_cast<size_t>(k));
    for (int i = 0; i < k; ++i) {
        const int t = sorted_[static_cast<size_t>(i)];
        if (i > 0 && signatures_[static_cast<size_t>(t)] != signatures_[static_cast<size_t>(sorted_[static_cast<size_t>(i) - 1])]) ++group;
        // Read from the saved order, because the live pointers of this class are being overwritten
        // in the same loop.
        dm_CanonLabel* r = base_.order[static_cast<size_t>(begin + t)];
        p[begin + i] = r;
        // For a class of rank 3 whose four members fall into groups 0, 0, 1, 1, the ranks become
        // 3, 3, 4, 4 and every later record rises by 1, which keeps the ranks dense.
        r->rank = cellRank + group;
        members_[static_cast<size_t>(i)] = group;
    }
    for (int i = end; i < n_; ++i) p[i]->rank += group;
    // Every group but the largest counts as moved.
    groupOf_.assign(static_cast<size_t>(group) + 1, 0);
    for (int i = 0; i < k; ++i) ++groupOf_[static_cast<size_t>(members_[static_cast<size_t>(i)])];
    int largest = 0;
    for (int g = 1; g <= group; ++g)
        if (groupOf_[static_cast<size_t>(g)] > groupOf_[static_cast<size_t>(largest)]) largest = g;
    const dm_CanonLabel* l = dm_canonLabels();
    for (int i = 0; i < k; ++i)
        if (members_[static_cast<size_t>(i)] != largest) moved_.push_back(static_cast<int>(p[begin + i] - l));
    return c + group;
}

int dmi_CanonRanker::firstTiedClass()
{
    // The cursor only moves forward: a class of one cannot split again, and buildCells resets it.
    // It advances by one only past such a class, so it always stands on a class start.
    while (tiedCursor_ < n_) {
        const int cell = cellAt_[static_cast<size_t>(tiedCursor_)];
        if (cellSize_[static_cast<size_t>(cell)] > 1) return cell;
        ++tiedCursor_;
    }
    return -1;
}

void dmi_CanonRanker::singleOut(int cell)
{
    // The first member in pointer order is the one of highest pool position.
    const size_t c = static_cast<size_t>(cell);
    // The member is picked by pool position and not by its place in the run, because splits and
    // undone tries shuffle the run.
    const int first = cellFirst_[c], size = cellSize_[c];
    int at = first;
    for (int i = first + 1; i < first + size; ++i)
        if (elem_[static_cast<size_t>(i)] > elem_[static_cast<size_t>(at)]) at = i;
    singleOut(cell, elem_[static_cast<size_t>(at)]);
}

void dmi_CanonRanker::singleOut(int cell, int chosen)
{
    const size_t c = static_cast<size_t>(cell);
    // Takes one atom out of its class and orders it directly before the rest. A class at start 4
    // with 3 members becomes a new class at 4 with 1 and the old one at 5 with 2.
    const int first = cellFirst_[c], size = cellSize_[c], start = cellStart_[c];
    logSplit(cell);
    const int at = pos_[static_cast<size_t>(chosen)];
    const int other = elem_[static_cast<size_t>(first)];
    // Swapping the chosen atom to the front lets the remaining members stay one unbroken run.
    elem_[static_cast<size_t>(at)] = other;
    pos_[static_cast<size_t>(other)] = at;
    elem_[static_cast<size_t>(first)] = chosen;
    pos_[static_cast<size_t>(chosen)] = first;
    const size_t id = static_cast<size_t>(cells_++);
    parentOf_[id] = cell;
    cellFirst_[id] = first;
    cellSize_[id] = 1;
    cellStart_[id] = start;
    cellOf_[static_cast<size_t>(chosen)] = static_cast<int>(id);
    cellAt_[static_cast<size_t>(start)] = static_cast<int>(id);
    cellFirst_[c] = first + 1;
    cellSize_[c] = size - 1;
    cellStart_[c] = start + 1;
    cellAt_[static_cast<size_t>(start) + 1] = cell;
    moved_.push_back(chosen);
    if (!extAll_) extMoved_.push_back(chosen);
    // The values of the last round are still those against the partition it
    // started from.
    lastSplit_.push_back(start);
    lastSplit_.push_back(size);
}


void dmi_CanonRanker::logSplit(int cell)
{
    // Logging runs only during a try; outside one, splits are permanent. Each entry is four
    // numbers: class, run position, size and start.
    if (!logging_) return;
    const size_t c = static_cast<size_t>(cell);
    splitLog_.push_back(cell);
    splitLog_.push_back(cellFirst_[c]);
    splitLog_.push_back(cellSize_[c]);
    splitLog_.push_back(cellStart_[c]);
}

void dmi_CanonRanker::beginTry()
{
    // Remembers just the two counts, as the rest is logged while it changes. The lists of moved
    // atoms must be empty here, because undoTry clears them and does not restore them.
    logging_ = true;
    splitLog_.clear();
    keyLog_.clear();
    tryCells_ = cells_;
    tryPendingCount_ = pendingCount_;
}

void dmi_CanonRanker::undoTry()
{
    // Runs and starts of the split classes as they were, newest split first; then
    // the members of the classes made since back to their parents, newest first
    // (each class's run, as made, holds the runs of the classes made from it).
    for (size_t i = splitLog_.size(); i >= 4; i -= 4) {
        // Going from newest to oldest, a class split several times ends with its oldest entry, the
        // state before the try.
        const size_t c = static_cast<size_t>(splitLog_[i - 4]);
        cellFirst_[c] = splitLog_[i - 3];
        cellSize_[c] = splitLog_[i - 2];
        cellStart_[c] = splitLog_[i - 1];
    }
    for (int id = cells_ - 1; id >= tryCells_; --id) {
        const size_t cid = static_cast<size_t>(id);
        // A class made from another new class first returns its members to that one, which then
        // passes them on when its own turn comes. Membership is restored this way, but the order
        // inside the runs is not.
        const int parent = parentOf_[cid];
        for (int i = cellFirst_[cid]; i < cellFirst_[cid] + cellSize_[cid]; ++i)
            cellOf_[static_cast<size_t>(elem_[static_cast<size_t>(i)])] = parent;
    }
    cells_ = tryCells_;
    // Runs after the starts are restored, since those are the positions at which the split classes
    // have to be found again.
    for (size_t i = 0; i < splitLog_.size(); i += 4)
        cellAt_[static_cast<size_t>(cellStart_[static_cast<size_t>(splitLog_[i])])] = splitLog_[i];
    for (size_t i = keyLog_.size(); i >= 3; i -= 3) {
        const size_t k = static_cast<size_t>(keyLog_[i - 3]);
        stereoKeys_[k] = keyLog_[i - 2];
        pendingKey_[k] = static_cast<unsigned char>(keyLog_[i - 1]);
    }
    pendingCount_ = tryPendingCount_;
    moved_.clear();
    extMoved_.clear();
    logging_ = false;
}

int dmi_CanonRanker::splitByLocalTries(int cell)
{
    // Each member is singled out and the partition refined from the live classes,
    // then the changes are undone. When every try leaves ties and the same class
    // starts, dense ranks agree between the tries wherever classes start, so the
    // refined partitions' records differ only inside the classes some try split
    // and in the values of their neighbours and of the marked atoms whose keys
    // changed; comparing those, in pointer order, compares the whole partitions.
    // Answers -1 when that does not hold (the tries are then made on the written
    // partition), else the number of classes after the split.
    if (!moved_.empty() || !extMoved_.empty() || extAll_ || lastRound_ != 2 || !lastSplit_.empty()) return -1;
    const size_t c = static_cast<size_t>(cell);
    const int k = cellSize_[c];
    // Members in pointer order: descending pool position.
    tryMembers_.assign(elem_.begin() + cellFirst_[c], elem_.begin() + cellFirst_[c] + k);
    std::sort(tryMembers_.begin(), tryMembers_.end(), [](int a, int b) { return a > b; });
    const bool pending = stereoPending_;
    const int savedCursor = tiedCursor_;
    const int base = cells_;
    // First pass: the new class starts and the base classes split by each try.
    std::vector<int>& firstStarts = tryStarts_;
    std::vector<int>& ranges = tryRanges_;  // base classes split by any try
    ranges.clear();
    tryKeyed_.clear();
    bool local = true;
    for (int t = 0; t < k && local; ++t) {
        beginTry();
        singleOut(cell, tryMembers_[static_cast<size_t>(t)]);
        refineLive();
        // A try that splits much of the molecule is as cheap on the written-out
        // partition, and one that leaves no tie cannot be compared here.
        if (cells_ == n_ || 4 * (cells_ - base) > n_) local = false;
        // Starts now, less the starts the split base classes had.
        newStarts_.clear();
        tryOutside_.clear();
        for (int id = base; id < cells_; ++id) newStarts_.push_back(cellStart_[static_cast<size_t>(id)]);
        for (size_t i = 0; i < splitLog_.size(); i += 4) {
            const int id = splitLog_[i];
            // Classes created during the try have no counterpart in the base partition; their
            // starts were already collected above.
            if (id >= base) continue;
            newStarts_.push_back(cellStart_[static_cast<size_t>(id)]);
            tryOutside_.push_back(splitLog_[i + 3]);
            ranges.push_back(id);
        }
        std::sort(newStarts_.begin(), newStarts_.end());
        newStarts_.erase(std::unique(newStarts_.begin(), newStarts_.end()), newStarts_.end());
        std::sort(tryOutside_.begin(), tryOutside_.end());
        newStarts_.erase(std::remove_if(newStarts_.begin(), newStarts_.end(),
                                        [&](int at) { return std::binary_search(tryOutside_.begin(), tryOutside_.end(), at); }),
                         newStarts_.end());
        // The later tries are compared with the first. Different starts mean the same rank could
        // refer to different places, so the reduced comparison would not hold.
        if (t == 0)
            firstStarts = newStarts_;
        else if (newStarts_ != firstStarts)
            local = false;
        for (size_t i = 0; i < keyLog_.size(); i += 3) tryKeyed_.push_back(keyLog_[i]);
        undoTry();
    }
    // Puts back what the tries changed outside the log, so the caller finds the state it had
    // before, whether or not the local way succeeded.
    tiedCursor_ = savedCursor;
    stereoPending_ = pending;
    lastRound_ = 2;
    lastSplit_.clear();
    if (!local) return -1;
    std::sort(ranges.begin(), ranges.end());
    ranges.erase(std::unique(ranges.begin(), ranges.end()), ranges.end());
    // The order by start has to match the order of the compared places, because the second pass
    // reads its records in this sequence.
    std::sort(ranges.begin(), ranges.end(), [this](int a, int b) {
        return cellStart_[static_cast<size_t>(a)] < cellStart_[static_cast<size_t>(b)];
    });
    // Records of the split classes (by position) and their neighbours, the same in
    // every try.
    if (inSlots_.size() != static_cast<size_t>(n_)) inSlots_.assign(static_cast<size_t>(n_), 0);
    tryOutside_.clear();
    tryInside_.clear();
    for (int id : ranges) {
        const size_t cid = static_cast<size_t>(id);
        for (int i = cellFirst_[cid]; i < cellFirst_[cid] + cellSize_[cid]; ++i) {
            const int x = elem_[static_cast<size_t>(i)];
            inSlots_[static_cast<size_t>(x)] = 1;
            tryInside_.push_back(x);
        }
    }
    for (int x : tryInside_)
        for (int e = adjStart_[static_cast<size_t>(x)]; e < adjStart_[static_cast<size_t>(x) + 1]; ++e) {
            const int y = adjNbr_[static_cast<size_t>(e)];
            if (inSlots_[static_cast<size_t>(y)]) continue;
            inSlots_[static_cast<size_t>(y)] = 1;
            tryOutside_.push_back(y);
        }
    // And the marked atoms whose keys a try looked at again.
    for (int x : tryKeyed_) {
        if (inSlots_[static_cast<size_t>(x)]) continue;
        inSlots_[static_cast<size_t>(x)] = 1;
        tryOutside_.push_back(x);
    }
    // Only flags that were set are cleared, so the array is all zero for the next call without a
    // full sweep.
    for (int x : tryInside_) inSlots_[static_cast<size_t>(x)] = 0;
    for (int x : tryOutside_) inSlots_[static_cast<size_t>(x)] = 0;
    // Order of the compared places: a split class's positions, or an outside
    // record by (class start, descending pool position).
    trySlots_.clear();
    for (int id : ranges) {
        const size_t cid = static_cast<size_t>(id);
        for (int i = 0; i < cellSize_[cid]; ++i) trySlots_.push_back({cellStart_[cid] + i, INT_MIN, id});
    }
    // An outside record x is stored as -1 - x to tell it from a class number: 7 becomes -8 and
    // decodes back to 7. The second field -x sorts higher pool positions first, and INT_MIN keeps
    // class positions ahead at an equal start.
    for (int x : tryOutside_) trySlots_.push_back({startOf(x), -x, -1 - x});
    std::sort(trySlots_.begin(), trySlots_.end(), [](const Slot& a, const Slot& b) {
        return a.at != b.at ? a.at < b.at : a.sub < b.sub;
    });
    // Second pass: the values at those places in each try.
    if (signatures_.size() < static_cast<size_t>(k)) signatures_.resize(static_cast<size_t>(k));
    std::vector<int>& key = keyBuf_;
    // The tries are repeated, because the places to compare are known only after all of them have
    // run once, and the values exist only while a try is in force.
    for (int t = 0; t < k; ++t) {
        beginTry();
        singleOut(cell, tryMembers_[static_cast<size_t>(t)]);
        refineLive();
        // The records at each position of the split classes.
        std::vector<int>& at = tryRecordAt_;
        at.clear();
        for (int id : ranges) {
            // The run of the base class: as first logged, or unchanged.
            int first = cellFirst_[static_cast<size_t>(id)], size = cellSize_[static_cast<size_t>(id)];
            // The first log entry of a class holds its run before any split in this try, which
            // still spans all the original members.
            for (size_t i = 0; i < splitLog_.size(); i += 4)
                if (splitLog_[i] == id) {
                    first = splitLog_[i + 1];
                    size = splitLog_[i + 2];
                    break;
                }
            const size_t from = at.size();
            at.insert(at.end(), elem_.begin() + first, elem_.begin() + first + size);
            std::sort(at.begin() + static_cast<std::ptrdiff_t>(from), at.end(), [this](int a, int b) {
                return startOf(a) != startOf(b) ? startOf(a) < startOf(b) : a > b;
            });
        }
        std::vector<int>& sig = signatures_[static_cast<size_t>(t)];
        sig.clear();
        size_t next = 0;
        for (const Slot& slot : trySlots_) {
            // Class positions take the next collected record, which may differ from try to try; an
            // outside slot names the same record each time.
            const int x = slot.record >= 0 ? at[next++] : -1 - slot.record;
            const int degree = adjStart_[static_cast<size_t>(x) + 1] - adjStart_[static_cast<size_t>(x)];
            extendedKey(x, key.data());
            sig.insert(sig.end(), key.begin(), key.begin() + 1 + 2 * degree);
        }
        undoTry();
    }
    tiedCursor_ = savedCursor;
    stereoPending_ = pending;
    lastRound_ = 2;
    lastSplit_.clear();
    splitBudget_ -= k;
    // Equal signatures leave the class count as it was, which tells rankFrom that any member may
    // be singled out.
    if (!sortSignatures(k)) return cells_;
    // The groups in signature order become classes, the first largest keeping
    // the class.
    partEnd_.clear();
    partMembers_.clear();
    for (int i = 0; i < k; ++i) {
        const int t = sorted_[static_cast<size_t>(i)];
        if (i > 0 && signatures_[static_cast<size_t>(t)] != signatures_[static_cast<size_t>(sorted_[static_cast<size_t>(i) - 1])])
            partEnd_.push_back(static_cast<int>(partMembers_.size()));
        partMembers_.push_back(tryMembers_[static_cast<size_t>(t)]);
    }
    partEnd_.push_back(static_cast<int>(partMembers_.size()));
    // The groups are handed to applySplits as an ordinary planned split. Every member is listed,
    // so there is no implicit part.
    Split sp;
    sp.cell = cell;
    sp.partsBegin = 0;
    sp.partsEnd = static_cast<int>(partEnd_.size());
    sp.membersBegin = 0;
    sp.implicitPart = -1;
    sp.implicitSize = 0;
    splits_.clear();
    splits_.push_back(sp);
    applySplits();
    // Taken as the partition the next refinement starts from.
    lastRound_ = 0;
    lastSplit_.clear();
    return cells_;
}

void dmi_CanonRanker::rankFully() { rankFrom(start(), false); }

int dmi_CanonRanker::rankFrom(int c, bool stopAtPendingTie)
{
    // Breaks ties until every record has its own rank. Each pass either splits a class by
    // comparing tries or singles out one atom, so the number of classes grows and the loop ends.
    // If asked to, it stops early at a tie that a stereo key still waits on and returns fewer than
    // n classes.
    stereoPending_ = false;
    if (c == n_) return c;
    // The classes stay live from one tie break to the next.
    buildCells();
    for (;;) {
        refineLive();
        if (cells_ == n_) break;
        int cell = firstTiedClass();
        const int k = cellSize_[static_cast<size_t>(cell)];
        const int* members = elem_.data() + cellFirst_[static_cast<size_t>(cell)];
        // Settled means that no further comparison is made: the members are interchangeable, or
        // comparing them is not worthwhile or not affordable.
        bool settled = !cyclic_ || k > splitBudget_ || trivialOrbitOf(members, k);
        if (!settled && oneOrbit(cellOf_.data(), members, k)) {
            splitBudget_ -= k;
            settled = true;
        }
        if (!settled) {
            const int c = cells_;
            // More classes means the tie was at least partly broken and refinement continues. The
            // same number means that all tries agreed. An answer of -1 leaves the class unsettled
            // for the slower way below.
            const int split = splitByLocalTries(cell);
            if (split > c) continue;
            if (split == c) settled = true;
        }
        if (!settled) {
            // Try the members on the written-out partition.
            const int c = cells_;
            finishRefinement();
            int begin = 0, end = 0;
            firstTiedCell(begin, end);
            const int split = splitByTries(begin, end, c);
            // The written partition may have changed, so the live classes are rebuilt from it.
            // Their numbers change as well, which is why the tied class is looked up again
            // afterwards.
            buildCells();
            if (split != c) continue;
            cell = firstTiedClass();
        }
        // Checked before singling out, so the partition handed back contains no arbitrary choice
        // made at this tie.
        if (stopAtPendingTie && stereoPending_) break;
        singleOut(cell);
    }
    finishRefinement();
    return cells_;
}

void dmi_CanonRanker::save(Snapshot& s) const
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    dm_CanonLabel* l = dm_canonLabels();
    // Keeps pointer order and ranks but not the record values; those are written again when a try
    // is refined.
    s.order.assign(p, p + n_);
    s.ranks.resize(static_cast<size_t>(n_));
    for (int k = 0; k < n_; ++k) s.ranks[static_cast<size_t>(k)] = l[k].rank;
}

void dmi_CanonRanker::restore(const Snapshot& s)
{
    dm_CanonLabel** p = dm_canonLabelPtrs();
    dm_CanonLabel* l = dm_canonLabels();
    for (int i = 0; i < n_; ++i) p[i] = s.order[static_cast<size_t>(i)];
    for (int k = 0; k < n_; ++k) l[k].rank = s.ranks[static_cast<size_t>(k)];
    // Snapshots are taken of stable partitions: nothing is left to look at.
    moved_.clear();
    movedAll_ = false;
}

bool dmi_hydrogenIsCount(const db_Atom* atom)
{
    // Decides whether a hydrogen is only counted on its neighbour. A charged one, or one without
    // exactly one plain single bond to a heavy atom, remains an atom in its own right, as in H2.
    if (!du_tAtomIsHydrogen(atom) || atom->charge() != 0) return false;
    const db_Bond* b = atom->firstBond();
    if (!b || atom->nextBond(b) || b->code() != 100) return false;
    const db_Atom* o = db_oOtherAtomBond(b, atom);
    if (!o || o == atom || du_tAtomIsHydrogen(o)) return false;
    // The only substituent of a double-bond end of known sense (the hydrogen of an
    // imine N-H written with its configuration) carries that configuration: it is
    // written as an atom, with its mark.
    const unsigned f = o->stereoFlags();
    // others counts the neighbour's remaining bonds. In an imine N-H there is one, and it is
    // double, so the hydrogen is kept; with a further substituent the hydrogen can be counted.
    if ((f & db_StereoCenter) && !(f & db_StereoUnknown)) {
        int others = 0;
        bool doubleBond = false;
        for (const db_Bond* c = o->firstBond(); c; c = o->nextBond(c)) {
            if (c == b) continue;
            ++others;
            if (c->code() == 200) doubleBond = true;
        }
        if (others == 1 && doubleBond) return false;
    }
    return true;
}

int dmi_prepareFragRanking(db_Frag* frag, std::vector<db_Atom*>& atoms, bool hydrogenAtoms)
{
    const db_UIndex h = labelIndexHandle();
    // Without a handle the record numbers could not be stored on the atoms, and neighbours are
    // looked up through them.
    if (h == db_NO_UINDEX) ku_err::ku_assertFail("dm_rankFragCanonLabels: no label index allocated");
    // Which atoms get a record, and which neighbours are hydrogens to count.
    auto ranked = [hydrogenAtoms](const db_Atom* a) {
        return !du_tAtomIsHydrogen(a) || (hydrogenAtoms && !dmi_hydrogenIsCount(a));
    };
    int n = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (ranked(a)) ++n;
    dmi_CanonRanker& ranker = dmi_canonRanker();
    atoms.clear();
    // The engine is reset even for an empty fragment, so it does not keep the adjacency of the one
    // before.
    ranker.reset(n);
    if (n == 0) return 0;
    InitCanonLabels(n);
    dm_CanonLabel* l = dm_canonLabels();
    int k = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!ranked(a)) continue;
        a->setIndexValue(h, k);
        l[k].nodeIndex = a->index();
        atoms.push_back(a);
        ++k;
    }
    // A second pass, because a bond can lead to an atom later in the list and each atom must have
    // its record number before neighbours are added.
    for (k = 0; k < n; ++k) {
        db_Atom* a = atoms[static_cast<size_t>(k)];
        int degree = 0, codeSum = 0, hydrogens = 0;
        ranker.beginAtom();
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            if (!o) continue;
            if (!ranked(o)) {
                ++hydrogens;
                continue;
            }
            ++degree;
            codeSum += b->code();
            ranker.addNeighbour(o->indexValue(h), b->code());
        }
        dm_CanonLabel& r = l[k];
        // The order of these values decides the initial ranking: degree counts first, aromaticity
        // last. The degree must stay in front, as planByKeys depends on equal degree within a
        // class.
        r.addValue(degree);
        // Integer division: two bonds of code 150 and one of 100 sum to 400 and give 4, while 150
        // and 100 give 250 and are cut to 2.
        r.addValue(codeSum / 100);
        r.addValue(atomicNumberOf(a));
        r.addValue(a->charge());
        r.addValue(hydrogens);
        r.addValue(a->aromatic());
    }
    ranker.endAtoms();

    FragStereoContext& sc = stereoContext();
    // Only the address is kept, so the caller's vector must outlive the ranking and stay unchanged
    // during it.
    sc.atoms = &atoms;
    sc.n = n;
    // Filled with -1 first, so that hydrogens left out of the ranking and nodes that are not atoms
    // are recognised as unranked.
    sc.kByNode.assign(static_cast<size_t>(frag->nodesSize()), -1);
    for (k = 0; k < n; ++k) sc.kByNode[static_cast<size_t>(atoms[static_cast<size_t>(k)]->index())] = k;
    ranker.setStereoKey(fragStereoKey, &sc);
    // Comes after endAtoms, since marking walks the adjacency lists.
    for (k = 0; k < n; ++k)
        if (markedStereo(atoms[static_cast<size_t>(k)])) ranker.markStereo(k);
    return n;
}

// --- ranking entries -------------------------------------------------------------------------

void dm_rankFragCanonLabels(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_rankFragCanonLabels: Null frag passed\n");
    // The ranks stay in the pool, where dm_gAtomCanonRank finds them until the next ranking
    // overwrites them. An empty fragment has nothing to rank.
    if (dmi_prepareFragRanking(frag, rankedAtoms()) == 0) return;
    dmi_canonRanker().rankFully();
}

void dm_rankMolCanonLabels(dx_Mol* mol)
{
    // Ranks a dx_Mol with the same engine. Record numbers equal atom indices, so no label index is
    // needed. No stereo function is set after the reset, so the stereo keys are all 0 and
    // configurations do not influence the ranks.
    if (!mol) ku_err::ku_assertFail("dm_rankMolCanonLabels: Null molecule passed\n");
    const int n = mol->atomCount();
    dmi_CanonRanker& ranker = dmi_canonRanker();
    ranker.reset(n);
    if (n == 0) return;
    InitCanonLabels(n);
    dm_CanonLabel* l = dm_canonLabels();
    for (int i = 0; i < n; ++i) {
        dx_Atom* a = mol->atom(i);
        l[i].nodeIndex = i;
        ranker.beginAtom();
        for (int j = 0; j < a->bondCount(); ++j) {
            dx_Bond* b = a->bond(j);
            ranker.addNeighbour(b->otherAtom(a)->index(), b->order());
        }
        dm_CanonLabel& r = l[i];
        r.addValue(a->bondCount());
        r.addValue(a->bondingOrder() - a->hydrogenCount());
        r.addValue(a->atomicNumber());
        r.addValue(a->charge());
        r.addValue(a->hydrogenCount());
        r.addValue(a->aromatic());
    }
    ranker.endAtoms();
    ranker.rankFully();
}

int dm_sFragHeavyAtom(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_sFragHeavyAtom: Null frag passed\n");
    int n = 0;
    // Counts the atoms that are not hydrogens; callers use a zero count to leave before doing any
    // work.
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (!du_tAtomIsHydrogen(a)) ++n;
    return n;
}

int dm_sAtomBondOrder(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_sAtomBondOrder: Null atom passed\n");
    int sum = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        const int code = b->code();
        // An aromatic or triple bond makes the whole answer 0 and not a partial sum.
        // dm_findStereoCenters tests a nitrogen for a sum of 4, and such an atom fails that test
        // whatever its other bonds are.
        if (code == 150 || code == 300) return 0;
        if (code == 100) sum += 1;
        else if (code == 200) sum += 2;
    }
    return sum;
}

// --- symmetry classes -------------------------------------------------------------------------------

void dm_findFragSymmetryGroup(db_Frag* frag, ku_VecT<int>& classes)
{
    if (!frag) ku_err::ku_assertFail("dm_findFragSymmetryGroup: Null frag passed\n");
    // With no heavy atom the caller's vector is left untouched, not cleared.
    if (dm_sFragHeavyAtom(frag) == 0) return;
    // Works under its own index, so ranks the caller holds under another handle are not
    // overwritten on the atoms. The records in the shared pool are.
    ScopedLabelIndex label;
    const db_UIndex h = labelIndexHandle();
    dmi_CanonRanker& ranker = dmi_canonRanker();
    dmi_prepareFragRanking(frag, rankedAtoms());
    // Stops at the plain refinement without breaking ties, so equivalent atoms keep a common class
    // number.
    ranker.refineSymmetry(ranker.start());
    const dm_CanonLabel* l = dm_canonLabels();
    const int nodes = frag->nodesSize();
    classes.setSize(nodes);
    for (int i = 0; i < nodes; ++i) {
        db_Atom* a = db_vNodeAtom(frag->node(i));
        // Hydrogens and nodes that are not atoms get -1, which the stereo search uses as one
        // common class for hydrogens and absent neighbours.
        classes.at(i) = (a && !du_tAtomIsHydrogen(a)) ? l[a->indexValue(h)].rank : -1;
    }
}

// --- atom groups -------------------------------------------------------------------------------------

ku_VecT<int>& dm_symClasses()
{
    // Working storage reused from call to call; its contents belong to the latest
    // dm_findStereoCenters run.
    static ku_VecT<int>* v = new ku_VecT<int>(256);
    return *v;
}

ku_VecT<ie_DFSBiconLabel>& dm_dfsLabels()
{
    // May be longer than the current fragment has nodes, so entries beyond its node count can stem
    // from an earlier one.
    static ku_VecT<ie_DFSBiconLabel>* v = new ku_VecT<ie_DFSBiconLabel>(256);
    return *v;
}

ku_VecT<atomDVecX>& dm_atomGroups()
{
    // Group numbers are node indices, so after merging many entries are empty and have to be
    // skipped.
    static ku_VecT<atomDVecX>* v = new ku_VecT<atomDVecX>(128);
    return *v;
}

ku_VecT<db_Atom*>& dm_stereoCandidates()
{
    // Refilled for each group during the stereo search.
    static ku_VecT<db_Atom*>* v = new ku_VecT<db_Atom*>(64);
    return *v;
}

int dm_mergeAtomGroups(ku_VecT<ie_DFSBiconLabel>& dfsLabels, int a, int b, ku_VecT<atomDVecX>& atomGroups)
{
    if (a == b) return a;
    // The smaller group moves into the larger, which keeps relabelling short; at equal size a
    // survives. Callers must go on with the returned number, since the other group is empty
    // afterwards.
    const int survivor = atomGroups.get(b).size() > atomGroups.get(a).size() ? b : a;
    const int other = survivor == a ? b : a;
    atomDVecX& keep = atomGroups.at(survivor);
    atomDVecX& gone = atomGroups.at(other);
    for (int i = 0; i < gone.size(); ++i) {
        db_Atom* x = gone.get(i);
        keep.append(x);
        // The label follows at once, so a group number read from the labels is current even in the
        // middle of a series of merges.
        dfsLabels.at(x->index()).group = survivor;
    }
    gone.clear();
    return survivor;
}

void dm_findAtomGroups(db_Frag* frag, ku_VecT<atomDVecX>& atomGroups, ku_VecT<ie_DFSBiconLabel>& dfsLabels)
{
    if (!frag) ku_err::ku_assertFail("dm_findAtomGroups: Null frag passed\n");
    const int nodes = frag->nodesSize();
    // The vectors only grow, so repeated calls reuse them. The loop below resets the entries this
    // fragment uses.
    if (atomGroups.size() < nodes) atomGroups.setSize(nodes);
    if (dfsLabels.size() < nodes) dfsLabels.setSize(nodes);
    for (int i = 0; i < nodes; ++i) {
        atomGroups.at(i).clear();
        ie_DFSBiconLabel& label = dfsLabels.at(i);
        label = ie_DFSBiconLabel();
        db_Atom* a = db_vNodeAtom(frag->node(i));
        if (a && !du_tAtomIsHydrogen(a)) {
            // Each heavy atom starts as a group of its own, numbered by its node index. Rings and
            // multiple bonds then merge groups.
            label.group = i;
            atomGroups.at(i).append(a);
        }
    }
    // A depth-first search from every heavy atom not yet reached, so every
    // connected component gets its groups.
    for (int root = 0; root < nodes; ++root) {
        db_Atom* c = db_vNodeAtom(frag->node(root));
        if (!c || du_tAtomIsHydrogen(c) || dfsLabels.get(root).visited) continue;
        // The search is iterative, so long chains need no deep recursion. cursor is the bond at
        // which an atom's scan stands and parent leads back to where it was entered from.
        while (c) {
            ie_DFSBiconLabel& l = dfsLabels.at(c->index());
            l.cursor = l.cursor ? c->nextBond(l.cursor) : c->firstBond();
            l.visited = 1;
            if (!l.cursor) {
                // An atom that has run out of bonds has visited set and a null cursor, which marks
                // it as finished. At the root the parent is null and the loop ends.
                c = l.parent;
                continue;
            }
            db_Bond* bond = l.cursor;
            db_Atom* o = db_oOtherAtomBond(bond, c);
            if (!o || du_tAtomIsHydrogen(o) || o == l.parent) continue;
            ie_DFSBiconLabel& ol = dfsLabels.at(o->index());
            // A finished neighbour lies below c in the search tree; the ring through it was
            // already merged from that side.
            if (ol.visited && !ol.cursor) continue;
            if (ol.visited) {
                // o is on the path from the root to c: the ring joins one group.
                int m = ol.group;
                // Walks from c up to o and merges every group on the way. The group is read afresh
                // at each step because the previous merge may have renumbered it.
                for (db_Atom* x = c; x && x != o; x = dfsLabels.get(x->index()).parent)
                    m = dm_mergeAtomGroups(dfsLabels, m, dfsLabels.get(x->index()).group, atomGroups);
                continue;
            }
            // Atoms joined by a double or triple bond share a group even outside rings. Bonds that
            // close a ring do not get here, as their ends were merged above.
            if (bond->code() == 200 || bond->code() == 300)
                dm_mergeAtomGroups(dfsLabels, l.group, ol.group, atomGroups);
            ol.parent = c;
            c = o;
        }
    }
}

// --- stereo centres --------------------------------------------------------------------------------------

namespace {

// An absent neighbour and a hydrogen both give -1, so the two cannot be told apart by class.
inline int classOf(const ku_VecT<int>& classes, const db_Atom* o) { return o ? classes.get(o->index()) : -1; }

// One end of a double bond passes when its other bonds are single, one or two of
// them, a single one not to a hydrogen and two to atoms of different classes.
// Whether atom a can be an end of the stereo double bond dbl: one or two other
// bonds, single or aromatic (a double bond leaving an aromatic ring), to
// distinguishable atoms. A lone hydrogen (an imine N-H) counts when its bond
// carries an UP or DOWN code at a: a configuration was written or set for it.
bool doubleBondEndPasses(const ku_VecT<int>& classes, db_Atom* a, const db_Bond* dbl)
{
    int cls[2] = {-1, -1}, m = 0;
    const db_Bond* only = nullptr;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        if (b == dbl) continue;
        // Another double or triple bond at this end, as in a cumulated system, rules it out.
        if (b->code() != 100 && b->code() != 150) return false;
        if (m == 2) return false;
        only = b;
        cls[m++] = classOf(classes, db_oOtherAtomBond(b, a));
    }
    // A single heavy substituent is enough, since it differs from the empty position. A lone
    // hydrogen gives class -1 and must show an UP or DOWN code.
    if (m == 1) {
        if (cls[0] != -1) return true;
        const int code = db_gBondAtomDirection(only, a);
        return only->code() == 100 && (code == db_DirUp || code == db_DirDown);
    }
    // Two hydrogens have equal classes and fail; a hydrogen beside a heavy atom passes.
    if (m == 2) return cls[0] != cls[1];
    return false;
}

// Adds the flag and leaves the others, so a configuration already recorded on the atom is kept.
void setCentre(db_Atom* a) { a->setStereoFlags(a->stereoFlags() | db_StereoCenter); }

// Rings of fewer atoms than this cannot hold a trans double bond.
constexpr int kMinTransRing = 8;

// Whether the bond lies in a ring of fewer than kMinTransRing atoms: a path from one
// end to the other that avoids the bond and has at most kMinTransRing - 2 bonds.
bool inSmallRing(db_Frag* frag, const db_Bond* bond)
{
    static std::vector<int>* depthOf = new std::vector<int>;
    static std::vector<db_Atom*>* queue = new std::vector<db_Atom*>;
    db_Atom* from = bond->atom1();
    db_Atom* to = bond->atom2();
    std::vector<int>& depth = *depthOf;
    // Entries stay -1 between calls, so only newly added ones need filling.
    if (depth.size() < static_cast<size_t>(frag->nodesSize())) depth.resize(static_cast<size_t>(frag->nodesSize()), -1);
    queue->clear();
    queue->push_back(from);
    depth[static_cast<size_t>(from->index())] = 0;
    bool found = false;
    for (size_t head = 0; head < queue->size() && !found; ++head) {
        db_Atom* x = (*queue)[head];
        const int d = depth[static_cast<size_t>(x->index())] + 1;
        // The queue runs in order of depth, so the search can stop here. In a seven-membered ring
        // the way around has 6 bonds and is found; in an eight-membered one it has 7 and is not.
        if (d > kMinTransRing - 2) break;
        for (db_Bond* b = x->firstBond(); b && !found; b = x->nextBond(b)) {
            if (b == bond) continue;
            db_Atom* y = db_oOtherAtomBond(b, x);
            if (!y || depth[static_cast<size_t>(y->index())] >= 0) continue;
            if (y == to) found = true;
            depth[static_cast<size_t>(y->index())] = d;
            queue->push_back(y);
        }
    }
    // The queue lists every atom that got a depth, the far end included, so this resets all of
    // them even after an early stop.
    for (db_Atom* x : *queue) depth[static_cast<size_t>(x->index())] = -1;
    return found;
}

}  // namespace

void dm_findStereoCenters(db_Frag* frag, short reset)
{
    if (!frag) ku_err::ku_assertFail("dm_findStereoCenters: Null frag passed\n");
    if (dm_sFragHeavyAtom(frag) == 0) return;
    ku_VecT<int>& classes = dm_symClasses();
    ku_VecT<atomDVecX>& groups = dm_atomGroups();
    ku_VecT<ie_DFSBiconLabel>& labels = dm_dfsLabels();
    ku_VecT<db_Atom*>& candidates = dm_stereoCandidates();
    // Both calls must precede the marking: the classes tell whether neighbours differ, and the
    // groups tell which atoms have to be judged together.
    dm_findFragSymmetryGroup(frag, classes);
    dm_findAtomGroups(frag, groups, labels);

    // Removes centre flags from earlier runs, except on atoms whose configuration is determined.
    // Without a reset, old flags stay and new ones are added.
    if (reset) {
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
            unsigned f = a->stereoFlags() & ~static_cast<unsigned>(db_StereoCenter);
            if (f & db_StereoDetermined) f |= db_StereoCenter;
            a->setStereoFlags(f);
        }
    }

    const int nodes = frag->nodesSize();
    for (int g = 0; g < nodes; ++g) {
        const atomDVecX& group = groups.get(g);
        if (group.size() == 0) continue;
        if (group.size() == 1) {
            db_Atom* a = group.get(0);
            // Unused places stay -1. Three heavy neighbours of classes 2, 5 and 7 with nothing
            // drawn as the fourth are pairwise different, while two hydrogens, or one hydrogen and
            // an empty place, are not.
            int cls[4] = {-1, -1, -1, -1};
            int m = 0;
            for (db_Bond* b = a->firstBond(); b && m < 4; b = a->nextBond(b)) cls[m++] = classOf(classes, db_oOtherAtomBond(b, a));
            if (du_sAtomBond(a) >= 3 && dm_calcCrudeAtomSymmetry(a) == dm_SymTd && pairwiseDifferent(cls, 4)) setCentre(a);
            continue;
        }
        candidates.clear();
        for (int i = 0; i < group.size(); ++i) {
            db_Atom* a = group.get(i);
            // A nitrogen in a ring or multiply bonded group qualifies only with a bond order sum
            // of 4, for example four single bonds.
            if (dm_tAtomIsThisElem(a, db_ElemN) && dm_sAtomBondOrder(a) != 4) continue;
            if (dm_calcCrudeAtomSymmetry(a) != dm_SymTd) continue;
            // Neighbours are divided into those of the same group and those outside it, because
            // atoms of a ring can be centres relative to each other even when their ring
            // neighbours are equivalent.
            int all[4], in[4], out[4];
            int m = 0, nIn = 0, nOut = 0;
            for (db_Bond* b = a->firstBond(); b && m < 4; b = a->nextBond(b)) {
                db_Atom* o = db_oOtherAtomBond(b, a);
                const int c = classOf(classes, o);
                all[m++] = c;
                if (c != -1 && labels.get(o->index()).group == g)
                    in[nIn++] = c;
                else
                    out[nOut++] = c;
            }
            // Four different neighbours make a centre by themselves, without needing another in
            // the group.
            if (m == 4 && pairwiseDifferent(all, 4)) {
                setCentre(a);
                candidates.append(a);
            }
            // One neighbour outside the group is enough, unless three equivalent ones lie inside
            // it, as then nothing distinguishes the arrangements.
            if (nOut == 1 && !(nIn == 3 && in[0] == in[1] && in[1] == in[2])) candidates.append(a);
            // In 1,4-dimethylcyclohexane each substituted carbon has a methyl and a hydrogen
            // outside the ring, which differ, so both carbons become candidates.
            if (nOut == 2 && out[0] != out[1]) candidates.append(a);
        }
        // Such relative centres have meaning only with a partner. An atom entered twice was
        // already marked by the test for four different neighbours, so counting it twice marks
        // nothing new.
        if (candidates.size() >= 2)
            for (int i = 0; i < candidates.size(); ++i) setCentre(candidates.get(i));
    }

    for (int e = 0, edges = frag->edgesSize(); e < edges; ++e) {
        db_Bond* b = db_vEdgeBond(frag->edge(e));
        // Only double bonds are examined, and edges that are not bonds are skipped. Both ends must
        // pass before either is marked, since one end alone defines no configuration.
        if (!b || b->code() != 200) continue;
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (!a1 || !a2) continue;
        // A double bond in a small ring is cis by force: its ends are no centres.
        if (doubleBondEndPasses(classes, a1, b) && doubleBondEndPasses(classes, a2, b) && !inSmallRing(frag, b)) {
            setCentre(a1);
            setCentre(a2);
        }
    }
}
