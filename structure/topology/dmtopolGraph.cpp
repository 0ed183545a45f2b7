// Topology traversal of a fragment's bond graph (see dmTopology.h).
//
// Every depth-first walk here keeps an explicit stack of (node, next edge
// position) frames instead of recursing: the order of visits is exactly that of
// the recursive formulation, and the depth of a walk (up to the atom count on a
// chain) never touches the call stack.
#include "dmTopology.h"

#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuStkT.h"
#include "zym/kernel/kuVar.h"
#include "zym/kernel/kuVecT.h"

#define DM_TOPOL_FAIL() ku_noMsgFail("dmtopolGraph.cpp", __LINE__)

namespace {

// One frame of an explicit depth-first stack: the node and the position in its
// edge list of the next edge to look at.
struct Frame {
    db_Node* node = nullptr;
    int pos = 0;
};

// The far atom of the edge at position pos of the atom's edge list, when that
// edge is a bond whose far end is an atom; null otherwise.
inline db_Atom* farAtomAt(const db_Node* atom, int pos)
{
    db_Edge* e = atom->edges()[pos];
    if (!e->isBond()) return nullptr;
    return db_vNodeAtom(e->otherEdgeOwner(atom));
}

// The node count of the atom's fragment; an atom of no fragment has no node
// index and cannot be walked.
inline int fragNodeCount(const db_Atom* atom)
{
    db_Frag* frag = atom->frag();
    if (!frag) DM_TOPOL_FAIL();
    return frag->nodesSize();
}

// --- relations ----------------------------------------------------------------------

// The first bond of a (in a's bond order) whose far atom is b, or null.
inline db_Bond* bondBetween(const db_Atom* a, const db_Atom* b)
{
    const db_EdgeList& edges = a->edges();
    for (int i = 0, n = edges.size(); i < n; ++i) {
        db_Edge* e = edges[i];
        if (e->isBond() && e->otherEdgeOwner(a) == b) return static_cast<db_Bond*>(e);
    }
    return nullptr;
}

// The first neighbour of a (in bond order) bonded to b; null when none is.
db_Atom* commonNeighbour(const db_Atom* a, const db_Atom* b)
{
    for (int i = 0, n = a->edges().size(); i < n; ++i) {
        db_Atom* m = farAtomAt(a, i);
        if (m && m != b && bondBetween(m, b)) return m;
    }
    return nullptr;
}

// The first pair (x neighbour of a, y neighbour of b, in that loop order) with x
// bonded to y. Only meaningful once a and b are known to be neither 1-2 nor 1-3.
bool bondedNeighbours(const db_Atom* a, const db_Atom* b, db_Atom*& x, db_Atom*& y)
{
    for (int i = 0, ni = a->edges().size(); i < ni; ++i) {
        db_Atom* xa = farAtomAt(a, i);
        if (!xa) continue;
        for (int j = 0, nj = b->edges().size(); j < nj; ++j) {
            db_Atom* yb = farAtomAt(b, j);
            if (yb && yb != xa && bondBetween(xa, yb)) {
                x = xa;
                y = yb;
                return true;
            }
        }
    }
    return false;
}

// --- breadth-first search with depths ------------------------------------------------

// The breadth-first search of dm_computeBfsDepth; `queue` receives the atoms met,
// in visiting order (it is the caller's, so repeated searches reuse its storage).
void bfsDepths(db_Frag* frag, db_Atom* start, int d0, ku_VecT<db_Atom*>& parents, ku_VecT<int>& depths,
               ku_VecT<db_Atom*>& queue)
{
    db_ScopedUBit atomBit;
    db_ScopedUBit bondBit;
    frag->setAtomBits(atomBit.get(), false);
    frag->setBondBits(bondBit.get(), false);

    int s = db_gxFragNode(start);
    parents[s] = nullptr;
    depths[s] = d0;
    start->setBit(atomBit.get(), true);
    queue.clear();
    queue.append(start);

    for (int head = 0; head < queue.size(); ++head) {
        db_Atom* x = queue.get(head);
        int d = depths.get(db_gxFragNode(x));
        const db_EdgeList& edges = x->edges();
        for (int i = 0, n = edges.size(); i < n; ++i) {
            db_Edge* e = edges[i];
            if (!e->isBond() || e->isBitSet(bondBit.get())) continue;
            e->setBit(bondBit.get(), true);
            db_Atom* y = db_vNodeAtom(e->otherEdgeOwner(x));
            if (!y || y->isBitSet(atomBit.get())) continue;
            y->setBit(atomBit.get(), true);
            int iy = db_gxFragNode(y);
            parents[iy] = x;
            depths[iy] = d + 1;
            queue.append(y);
        }
    }
}

// Scratch of the centre searches: one set of vectors for every search.
struct CentreScratch {
    ku_VecT<db_Atom*> parents;
    ku_VecT<int> depths;
    ku_VecT<db_Atom*> queue;

    explicit CentreScratch(int nodes) : parents(nodes + 1), depths(nodes + 1), queue(nodes + 1)
    {
        parents.setSize(nodes);
        depths.setSize(nodes);
    }

    // A search from `start` with every depth reset to -1 first; answers the
    // eccentricity of start within its piece (the depth of the last atom met).
    int search(db_Frag* frag, db_Atom* start)
    {
        for (int i = 0, n = depths.size(); i < n; ++i) depths.at(i) = -1;
        bfsDepths(frag, start, 0, parents, depths, queue);
        return depths.get(db_gxFragNode(queue.back()));
    }
};

// The piece of every atom (by node index; -1 for nodes that are not atoms) and
// the piece to use: the largest, or of equal largest ones the first met in
// fragment order. Pieces are numbered in the order of their first atom.
int largestPiece(db_Frag* frag, CentreScratch& scratch, ku_VecT<int>& pieceOf)
{
    int nodes = frag->nodesSize();
    pieceOf.setSize(nodes);
    for (int i = 0; i < nodes; ++i) pieceOf.at(i) = -1;
    int pieces = 0, best = -1, bestSize = 0;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (pieceOf.get(db_gxFragNode(a)) >= 0) continue;
        scratch.search(frag, a);
        for (db_Atom* m : scratch.queue) pieceOf.at(db_gxFragNode(m)) = pieces;
        if (scratch.queue.size() > bestSize) {
            bestSize = scratch.queue.size();
            best = pieces;
        }
        ++pieces;
    }
    return best;
}

// --- direction texts -----------------------------------------------------------------------

const char* directionText(unsigned char code)
{
    switch (code) {
    case db_DirNorth: return "NORTH direction";
    case db_DirSouth: return "SOUTH direction";
    case db_DirUp: return "UP direction";
    case db_DirDown: return "DOWN direction";
    case db_DirEast: return "EAST direction";
    case db_DirWest: return "WEST direction";
    default: return "NO direction";
    }
}

void writeDirectionLine(int from, int to, unsigned char code)
{
    ko_stderr->writeText("Bond ");
    ko_stderr->writeText(from);
    ko_stderr->writeText("-->");
    ko_stderr->writeText(to);
    ko_stderr->writeText(" has ");
    ko_stderr->writeText(directionText(code));
    ko_stderr->writeText("\n");
}

// Direction lines of both ends of every bond between atoms; with nonZeroOnly, of
// the ends whose code is not 0. Answers the number of lines written.
int printDirections(db_Frag* frag, bool nonZeroOnly)
{
    if (!frag) DM_TOPOL_FAIL();
    int lines = 0;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (!a1 || !a2) continue;
        int i1 = db_gxFragNode(a1), i2 = db_gxFragNode(a2);
        if (!nonZeroOnly || b->direction1() != 0) {
            writeDirectionLine(i1, i2, b->direction1());
            ++lines;
        }
        if (!nonZeroOnly || b->direction2() != 0) {
            writeDirectionLine(i2, i1, b->direction2());
            ++lines;
        }
    }
    return lines;
}

short readSwitch(const char* key) { return ku_varGetBoolean(ku_varGet(key)) ? 1 : 0; }

}  // namespace

// --- switches ---------------------------------------------------------------------------------

short& dm_removeTopSymDuplicateFlag()
{
    static short flag = readSwitch("confGen.removeTopSymDuplicate");
    return flag;
}

short& dm_enumerateFirstFiveStereoCentersFlag()
{
    static short flag = readSwitch("confAnalysis.enumerateFirstFiveStereoCenters");
    return flag;
}

short& dm_treatStereoIsomersSeparatelyFlag()
{
    static short flag = readSwitch("confAnalysis.treatStereoIsomersSeparately");
    return flag;
}

namespace {
// The load-time snapshot: taken while the library is loaded, in the order of the
// keys, whether or not anything reads the switches that early.
[[maybe_unused]] const bool g_switchesLoaded =
    (dm_removeTopSymDuplicateFlag(), dm_enumerateFirstFiveStereoCentersFlag(), dm_treatStereoIsomersSeparatelyFlag(), true);
}  // namespace

void dm_topolInit()
{
    short remove = readSwitch("confGen.removeTopSymDuplicate");
    short firstFive = readSwitch("confAnalysis.enumerateFirstFiveStereoCenters");
    short separately = readSwitch("confAnalysis.treatStereoIsomersSeparately");
    dm_removeTopSymDuplicateFlag() = remove;
    dm_enumerateFirstFiveStereoCentersFlag() = firstFive;
    dm_treatStereoIsomersSeparatelyFlag() = separately;
}

// --- relation tests -------------------------------------------------------------------------

short dm_tAtomsAre12(db_Atom* a, db_Atom* b, db_Bond*& bond)
{
    if (!a || !b) DM_TOPOL_FAIL();
    if (a == b) ku_err::ku_assertFail("dm_tAtomsAre12: identical atoms passed in");
    bond = bondBetween(a, b);
    return bond ? 1 : 0;
}

short dm_tAtomsAre12(db_Atom* a, db_Atom* b)
{
    db_Bond* bond = nullptr;
    return dm_tAtomsAre12(a, b, bond);
}

short dm_tAtomsAre13(db_Atom* a, db_Atom* b, db_Atom*& middle)
{
    if (!a || !b) DM_TOPOL_FAIL();
    if (a == b) ku_err::ku_assertFail("dm_tAtomsAre13: identical atoms passed in");
    middle = nullptr;
    if (bondBetween(a, b)) return 0;
    middle = commonNeighbour(a, b);
    return middle ? 1 : 0;
}

short dm_tAtomsAre14(db_Atom* a, db_Atom* b, db_Atom*& x, db_Atom*& y)
{
    if (!a || !b) DM_TOPOL_FAIL();
    if (a == b) ku_err::ku_assertFail("dm_tAtomsAre14: identical atoms passed in");
    x = nullptr;
    y = nullptr;
    if (bondBetween(a, b)) return 0;
    if ((x = commonNeighbour(a, b)) != nullptr) return 0;
    return bondedNeighbours(a, b, x, y) ? 1 : 0;
}

short dm_tAtomsAre15(db_Atom* a, db_Atom* b, db_Atom*& x, db_Atom*& m, db_Atom*& y)
{
    if (!a || !b) DM_TOPOL_FAIL();
    if (a == b) ku_err::ku_assertFail("dm_tAtomsAre14: identical atoms passed in");
    x = nullptr;
    m = nullptr;
    y = nullptr;
    if (bondBetween(a, b)) return 0;
    if ((x = commonNeighbour(a, b)) != nullptr) return 0;
    if (bondedNeighbours(a, b, x, m)) return 0;
    // Neither 1-2, 1-3 nor 1-4: a neighbour of a and one of b are then distinct,
    // not bonded, and 1-3 related exactly when they share a neighbour.
    for (int i = 0, ni = a->edges().size(); i < ni; ++i) {
        db_Atom* xa = farAtomAt(a, i);
        if (!xa) continue;
        for (int j = 0, nj = b->edges().size(); j < nj; ++j) {
            db_Atom* yb = farAtomAt(b, j);
            if (!yb) continue;
            db_Atom* mid = commonNeighbour(xa, yb);
            if (mid) {
                x = xa;
                m = mid;
                y = yb;
                return 1;
            }
        }
    }
    return 0;
}

// --- cut edges ---------------------------------------------------------------------------------

void dm_markCutEdges(db_Frag* frag, db_Node* node, db_UBit cutBit)
{
    if (!frag) ku_err::ku_assertFail("dm_markCutEdges: nil frag passed!");
    if (!node) ku_err::ku_assertFail("dm_markCutEdges: nil node passed!");
    if (node->frag() != frag) DM_TOPOL_FAIL();

    db_ScopedUBit nodeBit;
    db_ScopedUBit edgeBit;
    const db_UBit nb = nodeBit.get(), eb = edgeBit.get();
    frag->setNodeBits(nb, false);
    frag->setEdgeBits(eb, false);
    frag->setEdgeBits(cutBit, false);

    ku_StkT<Frame> stack(64);
    auto visit = [&](db_Node* root) {
        root->setBit(nb, true);
        stack.push(Frame{root, 0});
        while (!stack.empty()) {
            Frame& f = stack.top();
            const db_EdgeList& edges = f.node->edges();
            if (f.pos >= edges.size()) {
                stack.pop();
                continue;
            }
            db_Node* here = f.node;
            db_Edge* e = edges[f.pos++];
            if (e->isBitSet(eb)) continue;
            e->setBit(eb, true);
            db_Node* far = e->otherEdgeOwner(here);
            if (!far) continue;
            if (far->isBitSet(nb)) {
                e->setBit(cutBit, true);
            } else {
                far->setBit(nb, true);
                stack.push(Frame{far, 0});
            }
        }
    };

    visit(node);
    for (db_Node* n = frag->firstNode(); n; n = frag->nextNode(n))
        if (!n->isBitSet(nb)) visit(n);
}

// --- depth-first and breadth-first numbering -----------------------------------------------

namespace {

// Depth-first preorder from start: index by node index, and the atoms or their
// node indices by rank when the arrays are given.
void depthFirstNumbering(db_Atom* start, int* index, db_Atom** atoms, int* nodes)
{
    int n = fragNodeCount(start);
    for (int i = 0; i < n; ++i) index[i] = -1;
    if (atoms)
        for (int i = 0; i < n; ++i) atoms[i] = nullptr;
    if (nodes)
        for (int i = 0; i < n; ++i) nodes[i] = -1;

    int count = 0;
    auto number = [&](db_Atom* a) {
        int ia = db_gxFragNode(a);
        index[ia] = count;
        if (atoms) atoms[count] = a;
        if (nodes) nodes[count] = ia;
        ++count;
    };

    ku_StkT<Frame> stack(64);
    number(start);
    stack.push(Frame{start, 0});
    while (!stack.empty()) {
        Frame& f = stack.top();
        if (f.pos >= f.node->edges().size()) {
            stack.pop();
            continue;
        }
        db_Atom* y = farAtomAt(f.node, f.pos++);
        if (y && index[db_gxFragNode(y)] < 0) {
            number(y);
            stack.push(Frame{y, 0});
        }
    }
}

}  // namespace

void dm_getDepthFirstOrder(db_Atom* start, int* index, db_Atom** atoms)
{
    if (!start) ku_err::ku_assertFail("du_getDepthFirstOrder: null Atom passed!");
    if (!index) ku_err::ku_assertFail("du_getDepthFirstIndex: null dfsIndex passed!");
    depthFirstNumbering(start, index, atoms, nullptr);
}

void dm_getDepthFirstOrder(db_Atom* start, int* index, int* nodes)
{
    if (!start) ku_err::ku_assertFail("du_getDepthFirstOrder: null Atom passed!");
    if (!index) ku_err::ku_assertFail("du_getDepthFirstIndex: null dfsIndex passed!");
    depthFirstNumbering(start, index, nullptr, nodes);
}

void dm_getDepthFirstIndex(db_Atom* start, int* index)
{
    if (!start) ku_err::ku_assertFail("du_getDepthFirstIndex: null Atom passed!");
    if (!index) ku_err::ku_assertFail("du_getDepthFirstIndex: null dfsIndex passed!");
    depthFirstNumbering(start, index, nullptr, nullptr);
}

void dm_getBreadthFirstIndex(db_Atom* start, db_Atom** queue, int* index)
{
    if (!start) ku_err::ku_assertFail("du_getBreadthFirstIndex: null Atom passed!");
    if (!queue) ku_err::ku_assertFail("du_getDepthFirstIndex: null queue passed!");
    if (!index) ku_err::ku_assertFail("du_getDepthFirstIndex: null bfsIndex passed!");
    int n = fragNodeCount(start);
    for (int i = 0; i < n; ++i) index[i] = -1;
    index[db_gxFragNode(start)] = 0;
    queue[0] = start;
    int tail = 1;
    for (int head = 0; head < tail; ++head) {
        db_Atom* x = queue[head];
        for (int i = 0, ne = x->edges().size(); i < ne; ++i) {
            db_Atom* y = farAtomAt(x, i);
            if (!y) continue;
            int iy = db_gxFragNode(y);
            if (index[iy] >= 0) continue;
            index[iy] = tail;
            queue[tail++] = y;
        }
    }
}

// --- breadth-first depths and the centre ----------------------------------------------------

void dm_computeBfsDepth(db_Frag* frag, db_Atom* start, int d0, ku_VecT<db_Atom*>& parents, ku_VecT<int>& depths)
{
    if (!frag || !start) DM_TOPOL_FAIL();
    if (start->frag() != frag) DM_TOPOL_FAIL();
    ku_VecT<db_Atom*> queue(frag->nodesSize() + 1);
    bfsDepths(frag, start, d0, parents, depths, queue);
}

db_Atom* dm_getBondAtomGraphCentre(db_Frag* frag)
{
    if (!frag) DM_TOPOL_FAIL();
    if (!frag->firstAtom()) return nullptr;

    CentreScratch scratch(frag->nodesSize());
    ku_VecT<int> pieceOf(frag->nodesSize() + 1);
    int piece = largestPiece(frag, scratch, pieceOf);

    int best = 1000000000;
    db_Atom* centre = nullptr;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (pieceOf.get(db_gxFragNode(a)) != piece) continue;
        int e = scratch.search(frag, a);
        if (e < best) {
            best = e;
            centre = a;
        }
    }
    return centre;
}

db_Atom* dm_getBondAtomGraphCentreNoRings(db_Frag* frag) { return dm_getBondAtomGraphCentre(frag); }

db_Atom* dm_getStartingSymmetryAtom(db_Frag* frag)
{
    if (!frag) DM_TOPOL_FAIL();
    db_Atom* centre = dm_getBondAtomGraphCentre(frag);
    if (!centre) ku_err::ku_assertFail("dm_getStartingSymmetryAtom: fragment without atoms");

    CentreScratch scratch(frag->nodesSize());
    scratch.search(frag, centre);
    // Atoms outside the centre's piece keep depth -1 and never qualify.
    int bestDepth = 0;
    db_Atom* result = nullptr;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        int d = scratch.depths.get(db_gxFragNode(a));
        if (d > bestDepth) {
            bestDepth = d;
            result = a;
        }
    }
    return result;
}

// --- atom tests ----------------------------------------------------------------------------

short dm_tPseudoTerminalAtom(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("du_tTerminalMultiValentAtom : null atom!\n");
    int inner = 0;
    for (int i = 0, n = atom->edges().size(); i < n; ++i) {
        db_Atom* y = farAtomAt(atom, i);
        if (y && du_sAtomBond(y) > 1 && ++inner > 2) return 0;
    }
    return 1;
}

short dm_tAtomIsArticulationPoint(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("du_tAtomIsArticulationPoint: nil atom passed!");
    if (du_sAtomBond(atom) < 2) return 0;
    int n = fragNodeCount(atom);

    // Depth-first search rooted at the atom: each neighbour not yet discovered
    // when the root comes to it starts a new tree edge out of the root; a second
    // one means the neighbours lie in separate pieces once the root is removed.
    ku_VecT<int> discovered(n + 1);
    discovered.setSize(n);
    for (int i = 0; i < n; ++i) discovered.at(i) = -1;
    int counter = 0;
    discovered.at(db_gxFragNode(atom)) = counter++;

    ku_StkT<Frame> stack(64);
    int treeEdges = 0;
    for (int r = 0, nr = atom->edges().size(); r < nr; ++r) {
        db_Atom* child = farAtomAt(atom, r);
        if (!child || discovered.get(db_gxFragNode(child)) >= 0) continue;
        if (++treeEdges >= 2) return 1;
        discovered.at(db_gxFragNode(child)) = counter++;
        stack.push(Frame{child, 0});
        while (!stack.empty()) {
            Frame& f = stack.top();
            if (f.pos >= f.node->edges().size()) {
                stack.pop();
                continue;
            }
            db_Atom* y = farAtomAt(f.node, f.pos++);
            if (y && discovered.get(db_gxFragNode(y)) < 0) {
                discovered.at(db_gxFragNode(y)) = counter++;
                stack.push(Frame{y, 0});
            }
        }
    }
    return 0;
}

short dm_tAtomIsSpiro(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("du_tAtomIsSpiro: nil atom passed!");
    db_Bond* b = atom->firstBond();
    if (!b) return 0;
    for (; b; b = atom->nextBond(b))
        if (!b->inRing()) return 0;
    return dm_tAtomIsArticulationPoint(atom);
}

short dm_tDBAtomInSmallRing(db_Atom* atom, int maxSize)
{
    if (!atom) DM_TOPOL_FAIL();
    if (maxSize < 3) ku_err::ku_assertFail("confqa: bad minRingSize!");
    int n = fragNodeCount(atom);

    ku_VecT<int> depth(n + 1);
    ku_VecT<db_Atom*> parent(n + 1);
    ku_VecT<db_Atom*> queue(n + 1);
    depth.setSize(n);
    parent.setSize(n);
    for (int i = 0; i < n; ++i) {
        depth.at(i) = -1;
        parent.at(i) = nullptr;
    }
    depth.at(db_gxFragNode(atom)) = 0;
    queue.append(atom);

    for (int head = 0; head < queue.size(); ++head) {
        db_Atom* x = queue.get(head);
        int ix = db_gxFragNode(x);
        int d = depth.get(ix) + 1;
        // Depths along the queue never decrease, and a cycle closed from here has
        // at least d atoms: nothing further can answer 1.
        if (d > maxSize) break;
        for (int i = 0, ne = x->edges().size(); i < ne; ++i) {
            db_Atom* y = farAtomAt(x, i);
            if (!y) continue;
            int iy = db_gxFragNode(y);
            int dy = depth.get(iy);
            if (dy >= 0) {
                if (y != parent.get(ix) && dy + d <= maxSize) return 1;
            } else {
                depth.at(iy) = d;
                parent.at(iy) = x;
                queue.append(y);
            }
        }
    }
    return 0;
}

// --- debug printers ------------------------------------------------------------------------

void dm_printBondAtomFlags(db_Frag* frag) { printDirections(frag, false); }

void dm_printNonZeroBondAtomFlags(db_Frag* frag)
{
    if (printDirections(frag, true) == 0)
        ko_stderr->writeText("\ndm_printNonZeroBondAtomFlags: No bond direction flags are set.");
}

void dm_printBondOrders(db_Frag* frag)
{
    if (!frag) DM_TOPOL_FAIL();
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (!a1 || !a2) continue;
        ko_stderr->writeText("\nBond ");
        ko_stderr->writeText(db_gxFragNode(a1));
        ko_stderr->writeText("-->");
        ko_stderr->writeText(db_gxFragNode(a2));
        ko_stderr->writeText(" bond order = ");
        ko_stderr->writeText(static_cast<int>(b->code()));
    }
}
