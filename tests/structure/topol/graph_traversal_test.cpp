// Cut edges, depth-first and breadth-first numbering, breadth-first depths.
#include <gtest/gtest.h>

#include <vector>

#include "dmTopology.h"
#include "graphTestSupport.h"
#include "zym/du/du.h"

namespace {

using graphtest::stopText;

// Marks cut edges from `start` with a fresh bit (pre-set on every edge, so a
// missing clear shows) and answers the indices of the marked edges.
std::vector<int> cutEdges(db_Frag* frag, int start)
{
    // The bit belongs to this helper: the marked edges must be collected before it is freed, since
    // a freed bit can be handed out again.
    db_UBit bit = db_Obj::allocUBit();
    frag->setEdgeBits(bit, true);
    dm_markCutEdges(frag, frag->node(start), bit);
    std::vector<int> marked;
    for (int i = 0; i < frag->edgesSize(); ++i)
        if (frag->edge(i)->isBitSet(bit)) marked.push_back(i);
    db_Obj::freeUBit(bit);
    return marked;
}

TEST(TopolCutEdges, TreeRingsAndPieces)
{
    zt::FragPtr tree = zt::makeFrag("C C C C C", "0-1 1-2 1-3 3-4");
    EXPECT_TRUE(cutEdges(tree.get(), 2).empty());

    // Benzene from atom 0: the walk runs round the ring and closes with 5-0.
    zt::FragPtr benzene = zt::benzene();
    EXPECT_EQ(cutEdges(benzene.get(), 0), std::vector<int>{5});

    zt::FragPtr naphthalene = graphtest::naphthalene();
    // 11 bonds on 10 connected atoms leave 11 - 10 + 1 = 2 edges outside the walk's tree. Only the
    // number is checked, because which two they are depends on the order of the walk.
    EXPECT_EQ(cutEdges(naphthalene.get(), 0).size(), 2u);

    // Cyclopropane and cyclobutane in one fragment: one edge in each ring.
    zt::FragPtr twoRings = zt::makeFrag("C C C C C C C", "0-1 1-2 2-0 3-4 4-5 5-6 6-3");
    // From atom 4 the walk goes 4-3-6-5 and closes with 4-5 (edge 4).
    EXPECT_EQ(cutEdges(twoRings.get(), 4), (std::vector<int>{2, 4}));
}

TEST(TopolCutEdges, LeavesOtherBitsAndFreesItsOwn)
{
    zt::FragPtr f = zt::benzene();
    db_UBit mine = db_Obj::allocUBit();
    f->setNodeBits(mine, true);
    // Counted after `mine` is allocated, so an equal count afterwards means that neither cutEdges
    // nor dm_markCutEdges kept a bit.
    int live = db_Obj::liveUBits();
    cutEdges(f.get(), 3);
    EXPECT_EQ(db_Obj::liveUBits(), live);
    for (int i = 0; i < f->nodesSize(); ++i) EXPECT_TRUE(f->node(i)->isBitSet(mine));
    db_Obj::freeUBit(mine);
}

TEST(TopolCutEdges, NullArgumentsStop)
{
    zt::FragPtr f = zt::alkane(2);
    EXPECT_EQ(stopText([&] { dm_markCutEdges(nullptr, f->node(0), 1); }), "dm_markCutEdges: nil frag passed!");
    EXPECT_EQ(stopText([&] { dm_markCutEdges(f.get(), nullptr, 1); }), "dm_markCutEdges: nil node passed!");
}

// 0 bonded to 1 and 2, 1 to 3, 2 to 4: depth first 0 1 3 2 4, breadth first 0 1 2 3 4.
zt::FragPtr forked() { return zt::makeFrag("C C C C C", "0-1 0-2 1-3 2-4"); }

TEST(TopolNumbering, DepthFirstPreorder)
{
    zt::FragPtr f = forked();
    int index[5];
    db_Atom* atoms[5];
    int nodes[5];
    // `index` gives the visit number of each atom, `atoms` the atom at each visit number. The two
    // lists look alike here only because swapping 2 and 3 is its own inverse.
    dm_getDepthFirstOrder(f.atom(0), index, atoms);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{0, 1, 3, 2, 4}));
    EXPECT_EQ(std::vector<db_Atom*>(atoms, atoms + 5),
              (std::vector<db_Atom*>{f.atom(0), f.atom(1), f.atom(3), f.atom(2), f.atom(4)}));
    dm_getDepthFirstOrder(f.atom(0), index, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 5), (std::vector<int>{0, 1, 3, 2, 4}));
    dm_getDepthFirstIndex(f.atom(3), index);
    // 3 -> 1 -> 0 -> 2 -> 4
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{2, 1, 3, 0, 4}));
}

TEST(TopolNumbering, BreadthFirstOrder)
{
    zt::FragPtr f = forked();
    int index[5];
    db_Atom* queue[5];
    dm_getBreadthFirstIndex(f.atom(0), queue, index);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{0, 1, 2, 3, 4}));
    // From atom 3 the fragment is the plain path 3-1-0-2-4, so the numbers equal the depth-first
    // ones. `queue` holds that path, and `index` is its inverse: atom 0 comes third and gets 2.
    dm_getBreadthFirstIndex(f.atom(3), queue, index);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{2, 1, 3, 0, 4}));
    EXPECT_EQ(std::vector<db_Atom*>(queue, queue + 5),
              (std::vector<db_Atom*>{f.atom(3), f.atom(1), f.atom(0), f.atom(2), f.atom(4)}));
}

// Neighbours come in each atom's bond order, which need not follow node indices:
// atom 0's bonds are 0-3 then 0-1.
TEST(TopolNumbering, BondOrderNotIndexOrder)
{
    zt::FragPtr f = zt::makeFrag("C C C C C", "0-3 0-1 3-2 1-4");
    int index[5];
    db_Atom* queue[5];
    dm_getDepthFirstIndex(f.atom(0), index);  // 0 3 2 1 4
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{0, 3, 2, 1, 4}));
    dm_getBreadthFirstIndex(f.atom(0), queue, index);  // 0 3 1 2 4
    // Indexed by atom, not by visit: in the order 0 3 1 2 4 atom 3 comes second and gets 1, atom 1
    // comes third and gets 2.
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{0, 2, 3, 1, 4}));
    EXPECT_EQ(cutEdges(f.get(), 0), std::vector<int>{});
}

// Atom walks follow bonds only; the cut-edge walk takes every edge of every node.
TEST(TopolNumbering, MeasuresAndMarkersAreNotBonds)
{
    // The arrays have four entries because the marker is a node too; no atom walk reaches it, so
    // its entry stays -1.
    zt::FragPtr f = zt::alkane(3);
    db_Marker* marker = du_addMarker(f.get(), 6);  // node 3
    du_addMeasure(f.get(), f->node(0), f->node(2), 250.0);  // edge 2
    du_addMeasure(f.get(), marker, f->node(0), 100.0);      // edge 3
    int index[4];
    db_Atom* queue[4];
    dm_getDepthFirstIndex(f.atom(0), index);
    EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{0, 1, 2, -1}));
    dm_getBreadthFirstIndex(f.atom(2), queue, index);
    EXPECT_EQ(std::vector<int>(index, index + 4), (std::vector<int>{2, 1, 0, -1}));
    // With the measure 0-2 counted as an edge, 0-1-2 forms a cycle that edge 2 closes. Edge 3 is
    // the only way to the marker, so it belongs to the tree and is not marked.
    EXPECT_EQ(cutEdges(f.get(), 0), std::vector<int>{2});

    // The atom tests must ignore the measure 0-2. If it counted as a bond, atoms 0 and 2 would be
    // 1-2 neighbours, atom 0 would sit in a three-ring and atom 1 would no longer be an
    // articulation point.
    db_Atom* middle = nullptr;
    EXPECT_EQ(dm_tAtomsAre12(f.atom(0), f.atom(2)), 0);
    EXPECT_EQ(dm_tAtomsAre13(f.atom(0), f.atom(2), middle), 1);
    EXPECT_EQ(middle, f.atom(1));
    EXPECT_EQ(dm_tDBAtomInSmallRing(f.atom(0), 3), 0);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(f.atom(1)), 1);
    EXPECT_EQ(dm_tAtomIsArticulationPoint(f.atom(0)), 0);
    EXPECT_EQ(dm_getBondAtomGraphCentre(f.get()), f.atom(1));
    EXPECT_EQ(dm_getStartingSymmetryAtom(f.get()), f.atom(0));
}

TEST(TopolNumbering, OtherPieceStaysUnreached)
{
    zt::FragPtr f = zt::makeFrag("C C C C C", "0-1 1-2 3-4");
    int index[5];
    db_Atom* atoms[5];
    int nodes[5];
    dm_getDepthFirstIndex(f.atom(1), index);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{1, 0, 2, -1, -1}));
    // The depth-first order also fills the places after the last atom reached, with null in the
    // atom form and -1 in the index form.
    dm_getDepthFirstOrder(f.atom(4), index, atoms);
    EXPECT_EQ(std::vector<db_Atom*>(atoms, atoms + 5),
              (std::vector<db_Atom*>{f.atom(4), f.atom(3), nullptr, nullptr, nullptr}));
    dm_getDepthFirstOrder(f.atom(4), index, nodes);
    EXPECT_EQ(std::vector<int>(nodes, nodes + 5), (std::vector<int>{4, 3, -1, -1, -1}));

    // The breadth-first queue is written only for the atoms reached.
    db_Atom* sentinel = f.atom(0);
    // Filled beforehand so that a slot the walk never writes can be told from one set to null.
    db_Atom* queue[5] = {sentinel, sentinel, sentinel, sentinel, sentinel};
    dm_getBreadthFirstIndex(f.atom(3), queue, index);
    EXPECT_EQ(std::vector<int>(index, index + 5), (std::vector<int>{-1, -1, -1, 0, 1}));
    EXPECT_EQ(queue[1], f.atom(4));
    EXPECT_EQ(queue[2], sentinel);
}

TEST(TopolNumbering, NullArgumentsStop)
{
    zt::FragPtr f = zt::alkane(2);
    int index[2];
    db_Atom* atoms[2];
    int nodes[2];
    // The type of the last array, atoms or ints, selects the overload, so both need their own
    // check.
    EXPECT_EQ(stopText([&] { dm_getDepthFirstOrder(nullptr, index, atoms); }), "du_getDepthFirstOrder: null Atom passed!");
    EXPECT_EQ(stopText([&] { dm_getDepthFirstOrder(nullptr, index, nodes); }), "du_getDepthFirstOrder: null Atom passed!");
    EXPECT_EQ(stopText([&] { dm_getDepthFirstIndex(nullptr, index); }), "du_getDepthFirstIndex: null Atom passed!");
    EXPECT_EQ(stopText([&] { dm_getDepthFirstIndex(f.atom(0), nullptr); }), "du_getDepthFirstIndex: null dfsIndex passed!");
    EXPECT_EQ(stopText([&] { dm_getBreadthFirstIndex(nullptr, atoms, index); }), "du_getBreadthFirstIndex: null Atom passed!");
    EXPECT_EQ(stopText([&] { dm_getBreadthFirstIndex(f.atom(0), nullptr, index); }), "du_getDepthFirstIndex: null queue passed!");
    EXPECT_EQ(stopText([&] { dm_getBreadthFirstIndex(f.atom(0), atoms, nullptr); }), "du_getDepthFirstIndex: null bfsIndex passed!");
}

TEST(TopolBfsDepth, ParentsDepthsAndUntouchedEntries)
{
    // Chain 0-1-2-3 and a separate pair 4-5.
    zt::FragPtr f = zt::makeFrag("C C C C C C", "0-1 1-2 2-3 4-5");
    ku_VecT<db_Atom*> parents;
    ku_VecT<int> depths;
    // Values the walk would not produce here: depth 99, and atom 5 as parent, which lies in the
    // other piece. Entries that still hold them afterwards were not touched.
    for (int i = 0; i < 6; ++i) {
        parents[i] = f.atom(5);
        depths[i] = 99;
    }
    // Depths count up from the given 5, not from 0: atom 1 gets 5, atoms 0 and 2 get 6, atom 3
    // gets 7. The start atom has a null parent.
    dm_computeBfsDepth(f.get(), f.atom(1), 5, parents, depths);
    EXPECT_EQ(std::vector<int>(depths.begin(), depths.end()), (std::vector<int>{6, 5, 6, 7, 99, 99}));
    EXPECT_EQ(std::vector<db_Atom*>(parents.begin(), parents.end()),
              (std::vector<db_Atom*>{f.atom(1), nullptr, f.atom(1), f.atom(2), f.atom(5), f.atom(5)}));

    // Empty vectors grow to the entries written.
    ku_VecT<db_Atom*> p2;
    ku_VecT<int> d2;
    dm_computeBfsDepth(f.get(), f.atom(0), 0, p2, d2);
    // Atoms 0 to 3 are reached, so the size is 4 although the fragment has six atoms; callers must
    // not index these vectors by every atom.
    EXPECT_EQ(d2.size(), 4);
    EXPECT_EQ(d2[3], 3);
}

// A fragment far deeper than any call stack allows for recursion.
TEST(TopolLongChain, WalksDoNotRecurse)
{
    const int n = 50000;
    zt::FragPtr chain = zt::alkane(n);
    std::vector<int> index(n);
    dm_getDepthFirstIndex(chain.atom(0), index.data());
    // Along a chain walked from its end, the visit number equals the atom index.
    EXPECT_EQ(index[n - 1], n - 1);
    EXPECT_EQ(index[n / 2], n / 2);
    EXPECT_TRUE(cutEdges(chain.get(), 0).empty());
    EXPECT_EQ(dm_tAtomIsArticulationPoint(chain.atom(n / 2)), 1);

    zt::FragPtr ring = graphtest::carbonRing(n);
    // The last bond, (n-1)-0, closes the ring when the walk has gone all the way round from atom
    // 0.
    EXPECT_EQ(cutEdges(ring.get(), 0), std::vector<int>{n - 1});
    EXPECT_EQ(dm_tAtomIsArticulationPoint(ring.atom(n / 2)), 0);
    dm_getDepthFirstIndex(ring.atom(0), index.data());
    // Atom 0's first bond is 0-1, so the walk goes upwards and reaches its other neighbour, n-1,
    // last.
    EXPECT_EQ(index[n - 1], n - 1);
}

}  // namespace
