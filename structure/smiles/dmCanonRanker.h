// Internal: the partition-refinement engine behind canonical ranking.
//
// The engine works on the process-wide label pool (records 0..n-1, values filled
// with the initial invariants by the caller) and on a compact adjacency list by
// pool position: neighbour positions with the codes of the bonds to them. It keeps
// the pool's pointer array sorted by (rank, values, descending pool position) and
// gives dense ranks 1..c.
//
// One refinement round replaces each record's values by the ascending ranks of its
// neighbours and splits every class by them: the parts of a class follow one
// another in the order of those lists (the pointer order of each part descending
// pool position). When a round changes nothing, one extended round looks at a finer
// key: the stereo key of the atom (its stereo mark, and the handedness of a marked
// centre or the sense of a marked double bond against the current ranks) followed by
// the sorted (rank, bond code) pairs of its neighbours.
//
// The plain rounds work on classes, not on the whole pool: an atom's list can only
// change when one of its neighbours changed class in the round before, and of the
// parts a class splits into all but the largest count as changed (the atoms of the
// largest part, left in place, tell nothing new: their counts into the class as a
// whole are known). So a plain round costs what its changed atoms' neighbourhoods
// cost and every atom changes class at most log2 n times. During the rounds a class
// is known by the position of its first member in the final order; comparing lists
// of those positions orders the parts exactly as dense ranks would. The extended
// rounds work the same way: a key can only change next to an atom that changed
// class since the last extended round, or, for a stereo-marked atom, two bonds from
// one; the first extended round after the classes are taken from the pointer array
// looks at every class. Each call that refines costs besides O(n) to take the
// partition from the pointer array and to write back the pointer array, dense
// ranks and the values the last round leaves.
//
// Only when that too leaves the partition unchanged is a tie broken: first every
// member of the first tied class is singled out in turn and the partition refined;
// members whose refined partitions differ cannot be symmetric, and the class is
// split by the order of those partitions. A tie is broken by choice only between
// members that this does not tell apart. (Without rings refinement alone already
// yields the symmetry classes, so a forest skips this step; and the number of
// members singled out this way is bounded per ranking, so that very large
// symmetric ring systems stay fast.)
//
// Trying the members is skipped when the tied class is shown to be one orbit: for
// every member a permutation of the atoms that maps the first member onto it and
// keeps classes, neighbours and bond codes is built, growing outwards from the
// pair and fixing every atom it can, and checked bond by bond. The refinement does
// the same to equivalent atoms, so singling out any member of an orbit leads to
// the same refined partition in the same order and the tries could not split the
// class. Stereo-marked atoms, whose keys depend on the ranks around them, must stay
// in place together with every atom their keys look at (their neighbours, and
// across a double bond the other end's neighbours).
//
// A full ranking keeps its classes between the tie breaks: singling out an atom is
// a split of its class, the first tied class is found from a cursor that only moves
// forward, and the pointer array, dense ranks and values are written once at the
// end. So breaking a tie costs what it changes. A tie that has to be tried is tried
// on the live classes too: each member is singled out and refined with every split
// and key change logged, and the log undone. When every try leaves ties and the
// same class starts, the refined partitions can differ only inside the classes
// some try split and in the values of their neighbours and of marked atoms whose
// keys changed, so only those are compared, in pointer order. Otherwise the tries
// are made on the written-out partition, at a cost in the whole molecule.
#ifndef ZYM_STRUCTURE_DMCANONRANKER_H
#define ZYM_STRUCTURE_DMCANONRANKER_H

#include <vector>

#include "dmCanon.h"

class dmi_CanonRanker {
public:
    // Saved pointer order and ranks, to try several tie breaks in turn.
    struct Snapshot {
        std::vector<dm_CanonLabel*> order;
        std::vector<int> ranks;
    };

    // Stereo key of the record at pool position k, given the current ranks of the
    // pool: 0 none, 1 or 2 a handedness or sense, kStereoKeyUnknown a stereo atom
    // whose sense is marked unknown, kStereoKeyUndefined a marked stereo atom whose
    // handedness or sense says nothing against the ranks, -1 a marked stereo atom
    // whose key is not yet defined because some of its neighbours are still tied
    // (it counts as kStereoKeyUndefined meanwhile). Atoms written differently ("@",
    // "@?" or no mark) thus never share a rank.
    // The function reads the ranks of neighbours through rankOf.
    typedef int (*StereoKeyFn)(void* context, int k);
    static constexpr int kStereoKeyUnknown = 3;
    static constexpr int kStereoKeyUndefined = 4;

    // Prepares the engine for n records of the pool; the caller then fills the
    // adjacency (beginAtom / addNeighbour per record in pool order) and the values.
    void reset(int n);
    void beginAtom() { adjStart_.push_back(static_cast<int>(adjNbr_.size())); }
    void addNeighbour(int k, int code)
    {
        adjNbr_.push_back(k);
        adjCode_.push_back(code);
    }
    // Closes the adjacency; notes whether the graph has a ring at all.
    void endAtoms();
    void setStereoKey(StereoKeyFn fn, void* context)
    {
        stereoFn_ = fn;
        stereoContext_ = context;
    }
    // Notes that the stereo key of record k depends on the ranks around it (a
    // marked stereo atom); every other record's key is fixed. Call after endAtoms.
    void markStereo(int k);
    // Rank of record k as the stereo keys see it: the pool's rank, or during an
    // extended round the position of its class in the final order plus one.
    int rankOf(int k) const
    {
        return liveRanks_ ? startOf(k) + 1 : dm_canonLabels()[k].rank;
    }

    int size() const { return n_; }
    // Sorts the records by their initial values and gives the first ranks; answers
    // the number of classes.
    int start();
    // Refines until stable (plain and extended rounds) or discrete; answers c.
    int refineToStable(int c);
    // Plain rounds only, stopping when a round changes nothing (symmetry classes).
    int refineSymmetry(int c);
    // The first run of tied records in pointer order: [begin, end); false when the
    // ranks are all distinct.
    bool firstTiedCell(int& begin, int& end) const;
    // Singles out the record at pointer position j of the tied cell starting at
    // `begin`: it keeps the cell's rank, every record after it in pointer order goes
    // up by one. Answers the new class count (c + 1).
    int individualize(int begin, int j, int c);
    // Splits the tied cell [begin, end) by what singling out each member leads to;
    // answers the new class count (c when nothing was split).
    int splitTiedCell(int begin, int end, int c);
    // Full ranking without search: refine, split the first tied cell by what
    // singling out its members leads to, and when that does not split it, single
    // out its first member; repeat until the ranks are distinct.
    void rankFully();
    // The same from c classes on, but with stopAtPendingTie it stops at a tie that
    // no split helps while a marked stereo atom waits for it (stereoPending);
    // answers c, with the pointer array, ranks and values written out.
    int rankFrom(int c, bool stopAtPendingTie);
    // After refineToStable: whether a marked stereo atom still waits for a tie to
    // be broken before its key is defined.
    bool stereoPending() const { return stereoPending_; }

    void save(Snapshot& s) const;
    void restore(const Snapshot& s);

private:
    // One split of a class planned in a round: its parts in order, as runs of
    // partMembers_; `implicitPart` is the part of the members the round did not look
    // at (-1 when it looked at all).
    struct Split {
        int cell;
        int partsBegin, partsEnd;  // into partEnd_ (member ends, into partMembers_)
        int membersBegin;
        int implicitPart;
        int implicitSize;
    };

    int nextMark();
    // Start of the class of record k in the final order.
    int startOf(int k) const { return cellStart_[static_cast<size_t>(cellOf_[static_cast<size_t>(k)])]; }
    static void insertPair(std::vector<int>& pairs, int rank, int code);
    void buildCells();
    void finishRefinement();
    bool plainRound();
    bool extendedRound();
    // Stereo key of record k against the live ranks (kept, with its pending state).
    int stereoKeyOf(int k);
    // Extended key of record x: its stereo key, then its sorted (rank, code) pairs.
    void extendedKey(int x, int* key);
    void planSplit(int cell, int keyLength, int implicitMember);
    // Plain key of record x: the sorted class starts of its neighbours.
    void plainKey(int x, int* key) const;
    // Plans the split of a class by the keys of candidates_ (plain or extended).
    void planByKeys(int cell, int implicitMember, bool extended);
    // Plans the splits of the classes of touched_ (marked with `now`).
    void planTouchedClasses(int now, bool extended);
    void applySplits();
    void restoreLastValues();

    // Atoms without neighbours, or terminal atoms on one neighbour by the same
    // kind of bond, are interchangeable.
    bool trivialOrbitOf(const int* members, int k) const;
    void signature(std::vector<int>& out) const;
    int splitByTries(int begin, int end, int c);
    // Whether the k signatures differ; if so sorted_ lists the tries in signature
    // order (stable).
    bool sortSignatures(int k);
    // Whether all k members (records) of a tied class form one orbit; cls gives
    // every record's class.
    bool oneOrbit(const int* cls, const int* members, int k);
    bool mapsOnto(const int* cls, int x, int y);
    // Live classes between tie breaks: the first tied class from the cursor on, a
    // class split into its first member (in pointer order) and the rest.
    int firstTiedClass();
    void singleOut(int cell);
    void singleOut(int cell, int chosen);
    void refineLive();
    // Tries on the live classes, undone after each: answers -1 when they cannot
    // be compared there, else the class count after splitting the class.
    int splitByLocalTries(int cell);
    void beginTry();
    void undoTry();
    void logSplit(int cell);

    int n_ = 0;
    bool cyclic_ = false;
    int splitBudget_ = 0;
    Snapshot base_;
    std::vector<std::vector<int>> signatures_;
    std::vector<int> members_, groupOf_, sorted_;
    std::vector<int> adjStart_, adjNbr_, adjCode_;
    std::vector<int> newRank_;
    std::vector<int> pairs_;
    StereoKeyFn stereoFn_ = nullptr;
    void* stereoContext_ = nullptr;
    bool stereoPending_ = false;
    bool liveRanks_ = false;
    // Stereo-marked records, and the records their keys look at: the neighbours,
    // and across a double bond the other end's neighbours.
    std::vector<unsigned char> marked_, nearMarked_;
    std::vector<int> markedList_;
    // Current stereo keys, and how many marked records wait for a tie break.
    std::vector<unsigned char> pendingKey_;
    int pendingCount_ = 0;
    // Undo log of a try: split classes as (id, first, size, start), changed keys as
    // (record, key, pending); the parent of every class made (by id).
    bool logging_ = false;
    std::vector<int> splitLog_, keyLog_, parentOf_;
    int tryCells_ = 0, tryPendingCount_ = 0;
    struct Slot {
        int at, sub, record;  // record: the split class's id, or -1 - record outside
    };
    std::vector<int> tryMembers_, tryStarts_, tryRanges_, newStarts_, tryOutside_, tryInside_, tryKeyed_, tryRecordAt_, keyBuf_;
    std::vector<unsigned char> inSlots_;
    std::vector<Slot> trySlots_;
    // Work of the orbit test.
    std::vector<int> map_, inv_, mapped_, mapQueue_;

    // Classes during refinement: cellOf_ by record; cellFirst_/cellSize_ the run of
    // elem_ that holds its members (pos_ is the inverse of elem_), cellStart_ the
    // position of its first member in the final pointer order.
    int cells_ = 0;
    std::vector<int> cellOf_, elem_, pos_, cellFirst_, cellSize_, cellStart_;
    // Records that changed class since the partition was last stable (all of them
    // after start()).
    std::vector<int> moved_;
    bool movedAll_ = false;
    // The same for the extended round: records that changed class since its last
    // look (every class is looked at when extAll_ is set).
    std::vector<int> extMoved_;
    bool extAll_ = true;
    // Class starting at each position of the final order (valid at class starts),
    // and the position before which every class is a single atom.
    std::vector<int> cellAt_;
    int tiedCursor_ = 0;
    // Work of a round.
    std::vector<int> mark_;
    int markNow_ = 0;
    std::vector<int> touched_, candidates_, keys_, order_, stereoKeys_;
    std::vector<Split> splits_;
    std::vector<int> partEnd_, partMembers_;
    // The last round: 0 none, 1 plain, 2 extended; and the (start, size) of every
    // class it split, to recover the ranks it started from.
    int lastRound_ = 0;
    std::vector<int> lastSplit_;
};

// The process-wide engine.
dmi_CanonRanker& dmi_canonRanker();

// Whether a hydrogen atom is written as a hydrogen count of its neighbour: a
// neutral hydrogen whose only bond is a single bond to a non-hydrogen atom. Any
// other hydrogen (bridging two atoms, bonded to a hydrogen, alone, charged,
// bonded by a multiple bond, or the only substituent of a double-bond end of known
// sense) is an atom of its own in the canonical text.
bool dmi_hydrogenIsCount(const db_Atom* atom);

// Fills the pool and the engine for the heavy atoms of a fragment (label index must
// be allocated) and answers n; atoms[k] receives the atom of record k. With
// hydrogenAtoms the hydrogens that are not counts (dmi_hydrogenIsCount) are ranked
// too, as neighbours of the atoms they are bonded to, and a heavy atom's hydrogen
// value counts only the hydrogens that are counts.
int dmi_prepareFragRanking(db_Frag* frag, std::vector<db_Atom*>& atoms, bool hydrogenAtoms = false);

#endif
