// Ring systems as light graphs, and the light graph's own list operations.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "dmLightGraph.h"
#include "fixture.h"
#include "rings.h"
#include "smiles.h"
#include "stops.h"
#include "zym/du/du.h"

namespace {

// What one callback saw: the system's size and the atoms it links.
struct System {
    int nodes = 0;
    int edges = 0;
    // Indexes of the underlying database nodes, kept so that systems can be compared after the
    // callback has returned.
    std::set<int> atoms;
};

// Gathers the results of one whole run: systems stand in callback order, and consistent can only
// go from true to false, so one bad system spoils it for good.
struct Seen {
    std::vector<System> systems;
    bool consistent = true;  // every light edge links a bond between two listed nodes
};

// The callback given to dm_findRingSystems, with data pointing to a Seen. It copies counts and
// indexes out of the light graph and keeps no pointer to it. The nodes are walked first because
// the edge checks look up both ends in the finished node set.
void collect(void* data, dm_Frag* system)
{
    Seen& seen = *static_cast<Seen*>(data);
    System s;
    std::set<dm_Node*> nodes;
    for (dm_Node* n = dm_fFragNode(system); n; n = dm_nFragNode(system, n)) {
        ++s.nodes;
        nodes.insert(n);
        s.atoms.insert(dm_fNodeDBNode(n)->index());
        if (dm_oFragNode(n) != system) seen.consistent = false;
    }
    for (dm_Edge* e = dm_fFragEdge(system); e; e = dm_nFragEdge(system, e)) {
        ++s.edges;
        db_Bond* bond = db_vEdgeBond(dm_fEdgeDBEdge(e));
        dm_Node* n1 = dm_oNode1Edge(e);
        dm_Node* n2 = dm_oNode2Edge(e);
        // The bond is tested first, so a null one is never dereferenced. The light edge must also
        // run the same way as its bond, node 1 to node 1, and a lookup by its two nodes must lead
        // back to this very edge.
        if (!bond || !nodes.count(n1) || !nodes.count(n2) || dm_fNodeDBNode(n1) != bond->node1() ||
            dm_fNodeDBNode(n2) != bond->node2() || dm_fNode1Node2Edge(n1, n2) != e)
            seen.consistent = false;
    }
    seen.systems.push_back(s);
}

// Runs the search and also checks that it leaves the fragment as it was: same edge count, every
// edge still a bond, and no user bit left in use. The bond check assumes that the fragment held
// only bonds beforehand.
Seen systemsOf(db_Frag* frag)
{
    const int edges = frag->edgesSize();
    const int bits = db_Obj::liveUBits();
    Seen seen;
    dm_findRingSystems(frag, collect, &seen);
    EXPECT_EQ(frag->edgesSize(), edges);
    EXPECT_EQ(du_sFragBond(frag), edges);
    EXPECT_EQ(db_Obj::liveUBits(), bits);
    EXPECT_TRUE(seen.consistent);
    return seen;
}

zt::FragPtr perceived(const char* smiles) { return zt::marked(zt::smiles(smiles, dm_AddHAll | dm_StereoNoBitch)); }

TEST(RingSystems, SizesOfKnownMolecules)
{
    struct Case {
        const char* smiles;
        // Edges minus nodes plus one gives the number of independent rings: 11 - 10 + 1 = 2 for
        // naphthalene, 6 - 6 + 1 = 1 for each ring of biphenyl.
        std::vector<std::pair<int, int>> systems;  // nodes, edges
    } cases[] = {
        {"CCCCCC", {}},
        {"c1ccc2ccccc2c1", {{10, 11}}},             // naphthalene: one fused system
        {"c1ccccc1-c1ccccc1", {{6, 6}, {6, 6}}},    // biphenyl: the link is a bridge
        {"C1CCC2(C1)CCCCC2", {{10, 11}}},          // spiro[4.5]decane: merged at the spiro atom
        {"C1CC2CCC1C2", {{7, 8}}},                  // norbornane
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.smiles);
        zt::FragPtr f = perceived(c.smiles);
        ASSERT_TRUE(f);
        Seen seen = systemsOf(f.get());
        // Has to be an ASSERT, since the loop below indexes seen.systems by the expected count.
        ASSERT_EQ(seen.systems.size(), c.systems.size());
        for (size_t i = 0; i < c.systems.size(); ++i) {
            EXPECT_EQ(seen.systems[i].nodes, c.systems[i].first);
            EXPECT_EQ(seen.systems[i].edges, c.systems[i].second);
        }
    }
    // The two rings of biphenyl share no atom.
    zt::FragPtr f = perceived("c1ccccc1-c1ccccc1");
    // Indexing systems 0 and 1 relies on the table above, where the same SMILES has already been
    // asserted to give two systems.
    Seen seen = systemsOf(f.get());
    for (int a : seen.systems[0].atoms) EXPECT_EQ(seen.systems[1].atoms.count(a), 0u);
}

// Stops in the middle of the search, so control leaves dm_findRingSystems through the callback and
// not by its normal return.
void stopInCallback(void*, dm_Frag*) { ku_err::ku_assertFail("test: stop in callback"); }

TEST(RingSystems, TemporaryEdgesGoOnEveryWayOut)
{
    zt::FragPtr f = perceived("C1CCC2(C1)CCCCC2");
    const int edges = f->edgesSize();
    const int bits = db_Obj::liveUBits();
    EXPECT_EQ(zt::stopText([&] { dm_findRingSystems(f.get(), stopInCallback, nullptr); }), "test: stop in callback");
    EXPECT_EQ(f->edgesSize(), edges);
    for (db_Edge* e = f->firstEdge(); e; e = f->nextEdge(e)) EXPECT_TRUE(e->isBond());
    // Compares each atom's own edge list with its bonds, which would reveal an edge dropped from
    // the fragment but still hanging on an atom.
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) EXPECT_EQ(a->edgesSize(), du_sAtomBond(a));
    EXPECT_EQ(db_Obj::liveUBits(), bits);
}

TEST(RingSystems, LongChainAndRingNeedNoDeepStack)
{
    const int n = 100000;
    zt::FragPtr chain = zt::alkane(n);
    EXPECT_TRUE(systemsOf(chain.get()).systems.empty());
    zt::FragPtr ring = zt::carbonRing(n);
    // The ring flag is set by hand on every bond here, as this ring does not come through
    // perceived.
    for (db_Bond* b = ring->firstBond(); b; b = ring->nextBond(b)) b->setInRing(1);
    Seen seen = systemsOf(ring.get());
    ASSERT_EQ(seen.systems.size(), 1u);
    EXPECT_EQ(seen.systems[0].nodes, n);
    EXPECT_EQ(seen.systems[0].edges, n);
}

TEST(LightGraph, ListsAndEdgesAtNodes)
{
    dm_Header* header = dm_cHeader();
    dm_Frag* f = dm_cFrag();
    dm_Frag* g = dm_cFrag();
    // A null predecessor attaches at the head of the list; a given one attaches right behind it.
    dm_aHeaderFrag(header, f, nullptr);
    dm_aHeaderFrag(header, g, f);  // after f
    EXPECT_EQ(dm_fHeaderFrag(header), f);
    EXPECT_EQ(dm_nHeaderFrag(header, f), g);
    dm_dHeaderFrag(header, g, nullptr);  // predecessor found by walking
    dm_dHeaderFrag(header, f, nullptr);
    EXPECT_EQ(dm_fHeaderFrag(header), nullptr);
    // Only g and the header end here. The fragment f, now detached, carries the triangle below
    // until dm_purgeMiniFrag.
    dm_kFrag(g);
    dm_kHeader(header);

    // A triangle a-b-c of light nodes over three atoms and their bonds.
    zt::FragPtr mol = zt::carbonRing(3);
    dm_Node* n[3];
    for (int i = 0; i < 3; ++i) {
        n[i] = dm_cNode();
        dm_aFragNode(f, n[i], nullptr);
        // The last argument must be null, because this relation has no next operator; the Stops
        // test shows the message for anything else.
        dm_aNodeDBNode(n[i], mol.atom(i), nullptr);
    }
    EXPECT_EQ(dm_fFragNode(f), n[2]);  // attached at the head
    dm_Edge* e[3];
    for (int i = 0; i < 3; ++i) {
        e[i] = dm_cEdge();
        dm_aFragEdge(f, e[i], nullptr);
        dm_aEdgeDBEdge(e[i], mol.bond(i), nullptr);
    }
    // The first argument becomes the edge's node 1, the second its node 2. The order of these
    // three calls also fixes the order of edges at each node, which the checks below depend on.
    dm_a2Node1Node2Edge(n[0], n[1], e[0]);
    dm_a2Node1Node2Edge(n[1], n[2], e[1]);
    dm_a2Node1Node2Edge(n[2], n[0], e[2]);
    // Node 1's edges, newest first: e1 (as its node 1), then e0 (as its node 2).
    EXPECT_EQ(dm_fNodeEdge(n[1]), e[1]);
    EXPECT_EQ(dm_nNodeEdge(n[1], e[1]), e[0]);
    EXPECT_EQ(dm_nNodeEdge(n[1], e[0]), nullptr);
    EXPECT_EQ(dm_oOtherNodeEdge(n[1], e[0]), n[0]);
    // e2 was attached as (n2, n0), so this asks in reverse order and the next line in the given
    // one; both must find it.
    EXPECT_EQ(dm_fNode1Node2Edge(n[0], n[2]), e[2]);
    EXPECT_EQ(dm_fNode1Node2Edge(n[2], n[0]), e[2]);

    dm_d2Node1Node2Edge(n[1], n[0], e[0]);  // either order
    EXPECT_EQ(dm_fNode1Node2Edge(n[0], n[1]), nullptr);
    EXPECT_EQ(dm_fNodeEdge(n[1]), e[1]);
    EXPECT_EQ(dm_nNodeEdge(n[1], e[1]), nullptr);
    EXPECT_EQ(dm_oNode1Edge(e[0]), nullptr);
    // The edge is already off its nodes; it now leaves the fragment and its bond as well before it
    // is killed.
    dm_dFragEdge(f, e[0], nullptr);
    dm_dEdgeDBEdge(e[0], mol.bond(0), nullptr);
    dm_kEdge(e[0]);
    // Takes the fragment with three nodes and two edges still attached, whereas dm_kFrag stops
    // while a node is attached.
    dm_purgeMiniFrag(f);
}

TEST(LightGraph, Stops)
{
    dm_Frag* f = dm_cFrag();
    dm_Frag* other = dm_cFrag();
    dm_Node* a = dm_cNode();
    dm_Node* b = dm_cNode();
    dm_Edge* e = dm_cEdge();
    // Only a belongs to a fragment, and it is other, not f; b and e stay unattached. The expected
    // messages rest on exactly this state.
    dm_aFragNode(other, a, nullptr);
    struct Case {
        std::string expected;
        std::function<void()> call;
    } cases[] = {
        {"dm_dFragNode: Node already detached from oFrag!", [&] { dm_dFragNode(f, a, nullptr); }},
        {"dm_a2Node1Node2Edge: Same node passed twice!", [&] { dm_a2Node1Node2Edge(b, b, e); }},
        {"dm_a2Node1Node2Edge: Null Node passed!", [&] { dm_a2Node1Node2Edge(b, nullptr, e); }},
        {"dm_pNodeEdge: Edge not attached to Node!", [&] { dm_d2Node1Node2Edge(a, b, e); }},
        {"dm_nNodeEdge: edge not attached to node!", [&] { dm_nNodeEdge(a, e); }},
        {"dm_oOtherNodeEdge: Node not attached to edge!", [&] { dm_oOtherNodeEdge(a, e); }},
        {"dm_aNodeDBNode: Prev must be 0 if n operator is not defined!",
         [&] { db_Atom x, y; dm_aNodeDBNode(b, &x, &y); }},
        {"dm_kNode: Frag not detached from FragNode set.", [&] { dm_Node* p = a; dm_kNode(p); }},
        {"dm_kFrag: Node not detached from FragNode set.", [&] { dm_Frag* p = other; dm_kFrag(p); }},
        {"dm_purgeMiniFrag: Null frag passed!", [&] { dm_Frag* p = nullptr; dm_purgeMiniFrag(p); }},
        {"dm_findRingSystems: Null frag passed!", [&] { dm_findRingSystems(nullptr, collect, nullptr); }},
    };
    // The cases share these objects, so each stop must leave them unchanged for the next case and
    // for the cleanup. The kill cases pass a local copy of the pointer, which keeps a and other
    // themselves intact.
    for (const Case& c : cases) EXPECT_EQ(zt::stopText(c.call), c.expected);
    // Detaching comes first, since dm_kNode and dm_kFrag would both stop on the link between a and
    // other, as two of the cases show.
    dm_dFragNode(other, a, nullptr);
    dm_kNode(a);
    dm_kNode(b);
    dm_kEdge(e);
    dm_kFrag(other);
    dm_kFrag(f);
}

}  // namespace
