// Ring sizes around a single atom, read from the bonds' in-ring flags.
#include <vector>

#include "zym/du/du.h"

namespace {

// Breadth-first scratch of the ring search, indexed by node index and kept
// between calls so that typing a molecule atom by atom allocates once.
struct RingSearchScratch {
    std::vector<int> dist;
    std::vector<unsigned char> paths;  // shortest-path count, saturated at 2
    std::vector<const db_Atom*> queue;
    std::vector<int> touched;
};

RingSearchScratch& scratch()
{
    static RingSearchScratch* s = new RingSearchScratch();
    return *s;
}

// The far atom of an in-ring bond of `atom`, or null when the bond is not a ring
// bond between two atoms.
inline db_Atom* ringNeighbour(const db_Atom* atom, const db_Bond* bond)
{
    if (!bond->inRing()) return nullptr;
    return db_vNodeAtom(bond->otherEdgeOwner(atom));
}

}  // namespace

int du_findNextSmallestRingSize(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("du_findNextSmallestRingSize: Null atom passed\n");
    const db_Frag* frag = atom->frag();
    if (!frag) return 0;

    // The distinct ring neighbours of the atom.
    db_Atom* local[8];
    std::vector<db_Atom*> more;
    int nNeighbours = 0;
    auto neighbourAt = [&](int i) { return i < 8 ? local[i] : more[static_cast<size_t>(i - 8)]; };
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* far = ringNeighbour(atom, b);
        if (!far || far == atom) continue;
        bool seen = false;
        for (int i = 0; i < nNeighbours && !seen; ++i) seen = neighbourAt(i) == far;
        if (seen) continue;
        if (nNeighbours < 8)
            local[nNeighbours] = far;
        else
            more.push_back(far);
        ++nNeighbours;
    }
    if (nNeighbours < 2) return 0;

    RingSearchScratch& s = scratch();
    const size_t nNodes = static_cast<size_t>(frag->nodesSize());
    if (s.dist.size() < nNodes) {
        s.dist.assign(nNodes, -1);
        s.paths.assign(nNodes, 0);
    }

    // Every pair of ring bonds at the atom closes rings through it: the shortest of
    // them has the shortest path between the two neighbours that avoids the atom,
    // plus two bonds. Two distinct shortest paths give two rings of that size.
    // The two smallest sizes found are kept; the second is the answer.
    int smallest = 0, second = 0;
    auto keep = [&](int size) {
        if (smallest == 0 || size < smallest) {
            second = smallest;
            smallest = size;
        } else if (second == 0 || size < second) {
            second = size;
        }
    };

    for (int i = 0; i + 1 < nNeighbours; ++i) {
        const db_Atom* start = neighbourAt(i);
        s.queue.clear();
        s.touched.clear();
        s.queue.push_back(start);
        s.dist[static_cast<size_t>(start->index())] = 0;
        s.paths[static_cast<size_t>(start->index())] = 1;
        s.touched.push_back(start->index());
        for (size_t head = 0; head < s.queue.size(); ++head) {
            const db_Atom* cur = s.queue[head];
            const size_t ci = static_cast<size_t>(cur->index());
            for (db_Bond* b = cur->firstBond(); b; b = cur->nextBond(b)) {
                db_Atom* far = ringNeighbour(cur, b);
                if (!far || far == atom || far->frag() != frag) continue;
                const size_t fi = static_cast<size_t>(far->index());
                if (s.dist[fi] < 0) {
                    s.dist[fi] = s.dist[ci] + 1;
                    s.paths[fi] = s.paths[ci];
                    s.touched.push_back(far->index());
                    s.queue.push_back(far);
                } else if (s.dist[fi] == s.dist[ci] + 1) {
                    const int sum = s.paths[fi] + s.paths[ci];
                    s.paths[fi] = static_cast<unsigned char>(sum > 2 ? 2 : sum);
                }
            }
        }
        for (int j = i + 1; j < nNeighbours; ++j) {
            const size_t ti = static_cast<size_t>(neighbourAt(j)->index());
            if (s.dist[ti] < 0) continue;
            const int size = s.dist[ti] + 2;
            keep(size);
            if (s.paths[ti] > 1) keep(size);
        }
        for (int k : s.touched) {
            s.dist[static_cast<size_t>(k)] = -1;
            s.paths[static_cast<size_t>(k)] = 0;
        }
    }
    return second;
}
