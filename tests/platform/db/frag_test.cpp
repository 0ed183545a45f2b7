// Fragment structure: indices, walks, edge order, views and the checked accessors.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "zym/du/du.h"

namespace {

// Follows the links from firstAtom() until nextAtom() answers null and records each atom's own
// index(). That index counts every node in the fragment, so a gap in the result shows where the
// walk passed over a node that is not an atom, as in 0, 1, 3 around a marker at 2.
std::vector<int> atomIndicesByWalk(db_Frag* f)
{
    std::vector<int> out;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) out.push_back(a->index());
    return out;
}

TEST(DbFrag, IndicesStayContiguousAfterAppendsAndDeletions)
{
    zt::FragPtr f = zt::alkane(5);  // C0-C1-C2-C3-C4
    // All pointers are taken before anything is deleted, because positions shift with each
    // deletion: once bond 1 is gone, f.bond(2) would name the old bond 3.
    db_Atom* c3 = f.atom(3);
    db_Bond* b12 = f.bond(1);
    db_Bond* b23 = f.bond(2);
    // The delete function takes the pointer by reference and sets it to null, so a caller's
    // variable cannot dangle. Other copies of the pointer are not reached.
    du_deleteBond(b12);
    EXPECT_EQ(b12, nullptr);
    du_deleteBond(b23);
    // Atoms are still numbered as built here, since only bonds have gone so far. With bonds 1-2
    // and 2-3 deleted, atom 2 stands alone and its deletion takes no further bond along.
    db_Atom* c2 = f.atom(2);
    du_deleteAtom(c2);
    EXPECT_EQ(c2, nullptr);
    // Five atoms less one leaves 4, and four bonds less two leaves 2.
    ASSERT_EQ(f->nodesSize(), 4);
    ASSERT_EQ(f->edgesSize(), 2);
    // The same object moved down from position 3 to 2, and its stored index has to agree with its
    // place in the list.
    EXPECT_EQ(c3->index(), 2);
    EXPECT_EQ(f->node(2), c3);
    for (int i = 0; i < f->nodesSize(); ++i) EXPECT_EQ(db_gxFragNode(f->node(i)), i);
    for (int i = 0; i < f->edgesSize(); ++i) EXPECT_EQ(f->edge(i)->index(), i);
    // An appended atom takes the next index.
    db_Atom* n = du_addAtom(f.get(), du_getElem(db_ElemN));
    EXPECT_EQ(n->index(), 4);
    // The new nitrogen has no bonds yet, so this 3 cannot be a count of its bonds.
    EXPECT_EQ(n->valence(), 3);
    // Five nodes occupy 0 to 4, which makes 5 the first index past the end. Out-of-range access
    // raises on either side instead of answering null.
    EXPECT_THROW(f->node(5), PROTECTEXCEPTION);
    EXPECT_THROW(f->edge(-1), PROTECTEXCEPTION);
}

TEST(DbFrag, WalkReachesAtomsAppendedOnTheWay)
{
    zt::FragPtr f = zt::alkane(3);
    db_Elem* h = du_getElem(1);
    int visited = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        ++visited;
        // Each carbon appends a hydrogen behind the current position, so the walk meets it later.
        // The test for atomic number 6 is what ends the loop: without it every new hydrogen would
        // add another one.
        if (a->elem()->atomicNumber() == 6) du_addBond(f.get(), a, du_addAtom(f.get(), h));
    }
    // Three carbons plus the three hydrogens appended during the walk.
    EXPECT_EQ(visited, 6);
    int bonds = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) ++bonds;
    // Two bonds between the carbons and three to the new hydrogens.
    EXPECT_EQ(bonds, 5);
}

TEST(DbFrag, NextOfALiveObjectWorksAfterEarlierDeletions)
{
    // Built without a bond list, so deleting an atom changes the node list alone.
    zt::FragPtr f = zt::makeFrag("C C C C C");
    db_Atom* a3 = f.atom(3);
    db_Atom* a0 = f.atom(0);
    db_Atom* a1 = f.atom(1);
    du_deleteAtom(a0);
    du_deleteAtom(a1);
    // The old atom 3 now sits at index 1, so its successor is node 2. The step must work from the
    // object's current index, not from the one it had when the pointer was taken.
    EXPECT_EQ(f->nextAtom(a3), f->node(2));
    EXPECT_EQ(f->nextNode(f->node(2)), nullptr);
    EXPECT_EQ(atomIndicesByWalk(f.get()), (std::vector<int>{0, 1, 2}));
}

TEST(DbFrag, AtomWalkSkipsMarkersAndEdgeWalkSkipsNothing)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1");
    // The marker takes node index 2, between the oxygen at 1 and the nitrogen added later at 3.
    db_Marker* m = du_addMarker(f.get(), 6);
    db_Atom* c = f.atom(0);
    // The measurement is an edge from an atom to a marker and takes edge index 1, between the two
    // bonds.
    db_Measure* meas = du_addMeasure(f.get(), c, m, 250.0);
    db_Atom* n = du_addAtom(f.get(), du_getElem(7));
    db_Bond* cn = du_addBond(f.get(), c, n);

    // Index 2 is missing because the marker there is passed over, while the atoms keep their node
    // indices.
    EXPECT_EQ(atomIndicesByWalk(f.get()), (std::vector<int>{0, 1, 3}));
    EXPECT_EQ(du_sFragAtom(f.get()), 3);
    EXPECT_EQ(du_sFragBond(f.get()), 2);
    // Two bonds and the measurement share one edge list, so this is one more than the bond count
    // above.
    EXPECT_EQ(f->edgesSize(), 3);
    // The atom's bonds skip the measurement; the node's edges include it.
    std::vector<db_Edge*> bonds, edges;
    for (db_Bond* b = c->firstBond(); b; b = c->nextBond(b)) bonds.push_back(b);
    for (db_Edge* e = c->firstEdge(); e; e = c->nextEdge(e)) edges.push_back(e);
    // Both walks collect into vectors of the base type db_Edge, so the bonds can be compared with
    // the same expected pointers as the full edge list.
    EXPECT_EQ(bonds, (std::vector<db_Edge*>{f.bond(0), cn}));
    EXPECT_EQ(edges, (std::vector<db_Edge*>{f.bond(0), meas, cn}));
    EXPECT_EQ(du_sAtomBond(c), 2);
    EXPECT_EQ(du_sNodeEdge(c), 3);
    EXPECT_EQ(db_gMeasureLength(meas), 250.0);
    EXPECT_EQ(db_gMarkerType(m), 6);
    // A marker has no element and gets null, whereas a null node raises in the same accessor.
    EXPECT_EQ(db_gNodeElem(m), nullptr);
}

TEST(DbFrag, EdgeListAppendsAndInsertsAfterThePredecessor)
{
    zt::FragPtr f = zt::makeFrag("C C C C");
    db_Node* hub = f->node(0);
    // These bonds start out detached. Making one usable takes three steps: adding it to the
    // fragment, then linking it to a node at its first end and at its second.
    db_Bond* b1 = db_cBond();
    db_Bond* b2 = db_cBond();
    db_Bond* b3 = db_cBond();
    // Passing the current size as the position appends. This fills the fragment's list only; the
    // edge lists of the nodes are filled by the calls that follow.
    for (db_Bond* b : {b1, b2, b3}) f->addEdge(b, f->edgesSize());
    // A null predecessor means append to the node's own list, so after b1 and b2 the hub holds
    // them in that order.
    hub->addFirstEdge(b1, nullptr);
    f->node(1)->addSecondEdge(b1, nullptr);
    hub->addFirstEdge(b2, nullptr);
    f->node(2)->addSecondEdge(b2, nullptr);
    hub->addFirstEdge(b3, b1);  // goes between b1 and b2
    f->node(3)->addSecondEdge(b3, nullptr);
    EXPECT_EQ(hub->edge(0), b1);
    EXPECT_EQ(hub->edge(1), b3);
    EXPECT_EQ(hub->edge(2), b2);
    EXPECT_EQ(hub->nextEdge(b3), b2);
    EXPECT_EQ(hub->nextEdge(b2), nullptr);
    // The hub was linked as the first end and node 3 as the second. Asking from either end gives
    // the opposite one, and a node at neither end gets null.
    EXPECT_EQ(b3->otherEdgeOwner(hub), f->node(3));
    EXPECT_EQ(b3->otherEdgeOwner(f->node(3)), hub);
    EXPECT_EQ(b3->otherEdgeOwner(f->node(1)), nullptr);

    // A temporary edge: removed from the fragment, unlinked, checked and deleted.
    db_Edge* temp = new db_Edge;
    f->addEdge(temp, f->edgesSize());
    f->node(1)->addFirstEdge(temp, nullptr);
    f->node(2)->addSecondEdge(temp, nullptr);
    // The check refuses an edge that is still in a fragment or linked to nodes. It passes only
    // after the three removals below, and must come before the delete.
    EXPECT_THROW(temp->kill_check(), PROTECTEXCEPTION);
    // Removal goes by position, so the index is read from the edge while it is still in the list.
    f->removeEdge(temp->index());
    f->node(1)->removeFirstEdge(temp);
    f->node(2)->removeSecondEdge(temp);
    EXPECT_NO_THROW(temp->kill_check());
    delete temp;
    EXPECT_EQ(f->edgesSize(), 3);
    // Node 1 is back to b1 alone, so the temporary edge left no entry behind.
    EXPECT_EQ(f->node(1)->edgesSize(), 1);
}

TEST(DbFrag, RemoveEdgeShiftsLaterEdgesSoTheSameIndexIsExaminedAgain)
{
    zt::FragPtr f = zt::alkane(4);  // bonds 0-1, 1-2, 2-3
    db_Edge* last = f->edge(2);
    // The removed edge is returned and now belongs to the caller. It has left the fragment's list
    // but is still linked to its two nodes.
    db_Edge* e = f->removeEdge(1);
    // The old edge 2 moved into slot 1. A loop that removes while counting upwards must therefore
    // stay at the same index, or it would step over this edge.
    EXPECT_EQ(f->edge(1), last);
    EXPECT_EQ(last->index(), 1);
    EXPECT_EQ(e->frag(), nullptr);
    // The ends must match: node1() holds the edge as its first end and node2() as its second.
    e->node1()->removeFirstEdge(e);
    e->node2()->removeSecondEdge(e);
    e->kill_check();
    delete e;
    // Atom 1 had bonds 0-1 and 1-2, and keeps just the first.
    EXPECT_EQ(f.atom(1)->edgesSize(), 1);
}

TEST(DbFrag, FragmentWideBitsAndAnyTests)
{
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");
    du_addMarker(f.get(), 1);
    // The handle comes from a limited pool shared by all objects, so it has to be given back at
    // the end of the test.
    db_UBit bit = db_Obj::allocUBit();
    // Clears the bit on every node, the marker included, so that the tests below start from a
    // known state.
    f->setNodeBits(bit, false);
    f->setEdgeBits(bit, false);
    EXPECT_FALSE(f->anyAtomBitsTrue(bit));
    EXPECT_TRUE(f->anyAtomBitsFalse(bit));
    f->setAtomBits(bit, true);
    EXPECT_TRUE(f->anyAtomBitsTrue(bit));
    // The marker's bit is still false at this point, yet the answer is no: like the setter, the
    // test looks at atoms and passes over other nodes.
    EXPECT_FALSE(f->anyAtomBitsFalse(bit));
    EXPECT_FALSE(f->node(3)->isBitSet(bit));  // the marker is not an atom
    f->setBondBits(bit, true);
    EXPECT_TRUE(f->edge(1)->isBitSet(bit));
    db_Obj::freeUBit(bit);
}

TEST(DbViews, AnswerNullForOtherKindsAndNullArguments)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    // One object of each kind is made in the same fragment. A view answers the object itself when
    // it is of the wanted kind, and null otherwise.
    db_Marker* m = du_addMarker(f.get(), 6);
    db_Measure* meas = du_addMeasure(f.get(), f->node(0), m, 1.0);
    db_Geom* g = du_caFragGeom(f.get(), nullptr);
    db_Flat* fl = du_caFragFlat(f.get(), nullptr);

    EXPECT_EQ(db_vNodeAtom(f->node(0)), f.atom(0));
    EXPECT_EQ(db_vNodeAtom(m), nullptr);
    EXPECT_EQ(db_vNodeMarker(m), m);
    EXPECT_EQ(db_vNodeMarker(f->node(0)), nullptr);
    EXPECT_EQ(db_vEdgeBond(meas), nullptr);
    EXPECT_EQ(db_vEdgeBond(f->edge(0)), f.bond(0));
    EXPECT_EQ(db_vEdgeMeasure(meas), meas);
    EXPECT_EQ(db_vEdgeMeasure(f->edge(0)), nullptr);
    // Geometries and flats are both conformations, so a db_Conf pointer needs a view to tell them
    // apart.
    EXPECT_EQ(db_vConfGeom(fl), nullptr);
    EXPECT_EQ(db_vConfGeom(g), g);
    EXPECT_EQ(db_vConfFlat(g), nullptr);
    EXPECT_EQ(db_vConfFlat(fl), fl);
    EXPECT_EQ(db_vObjFrag(g), nullptr);
    EXPECT_EQ(db_vObjFrag(f.get()), f.get());
    EXPECT_EQ(db_vObjGeom(f.get()), nullptr);
    EXPECT_EQ(db_vObjGeom(g), g);
    EXPECT_EQ(db_vObjNode(meas), nullptr);
    EXPECT_EQ(db_vObjEdge(meas), meas);
    EXPECT_EQ(db_vObjConf(fl), fl);
    // Views pass null through, so they can be applied to the result of a lookup without a check.
    // The accessors tested further down raise on null instead.
    EXPECT_EQ(db_vNodeAtom(static_cast<db_Node*>(nullptr)), nullptr);
    EXPECT_EQ(db_vEdgeBond(static_cast<db_Edge*>(nullptr)), nullptr);
    EXPECT_EQ(db_vConfGeom(static_cast<db_Conf*>(nullptr)), nullptr);
    EXPECT_EQ(db_vObjFrag(nullptr), nullptr);
    EXPECT_EQ(db_vObjGeom(nullptr), nullptr);
}

// The calls are plain function pointers, so the lambdas in the table must not capture anything.
struct NullCase {
    const char* expected;
    void (*call)();
};

TEST(DbAccessors, NullArgumentsRaiseTheirTexts)
{
    // The texts are compared in full, including the line end, which three of them have and the
    // last does not.
    const NullCase cases[] = {
        {"db_gxFragNode: Null node passed\n", [] { db_gxFragNode(nullptr); }},
        {"db_fFragNode: Null frag passed\n", [] { db_fFragNode(nullptr); }},
        {"db_fFragAtom: Null frag passed\n", [] { db_fFragAtom(nullptr); }},
        {"db_fAtomBond: nil atom passed", [] { db_fAtomBond(nullptr); }},
    };
    for (const NullCase& c : cases) {
        // This stays in place when the call returns normally, so a missing exception shows up as a
        // mismatch instead of passing unnoticed.
        std::string text = "<nothing raised>";
        try {
            c.call();
        } catch (PROTECTEXCEPTION& e) {
            text = e.text();
        }
        EXPECT_EQ(text, c.expected);
    }
    // The other accessors check too, with texts of their own.
    EXPECT_THROW(db_gNodeElem(nullptr), PROTECTEXCEPTION);
    EXPECT_THROW(db_gElemSymbol(nullptr), PROTECTEXCEPTION);
    EXPECT_THROW(db_gFragName(nullptr), PROTECTEXCEPTION);
    EXPECT_THROW(db_tAtomUnknownChirality(nullptr), PROTECTEXCEPTION);
    EXPECT_THROW(db_tBondInRing(nullptr), PROTECTEXCEPTION);
    EXPECT_THROW(db_f2ConfNodePoint(nullptr, nullptr), PROTECTEXCEPTION);
}

TEST(DbAccessors, FirstElementsStereoBitsRingByteAndDirections)
{
    zt::FragPtr f = zt::makeFrag("C N", "0-1");
    db_Atom* c = f.atom(0);
    db_Atom* n = f.atom(1);
    db_Bond* b = f.bond(0);
    EXPECT_EQ(db_fFragNode(f.get()), c);
    EXPECT_EQ(db_fFragAtom(f.get()), c);
    EXPECT_EQ(db_fAtomBond(n), b);
    EXPECT_EQ(db_oOtherAtomBond(b, n), c);
    EXPECT_EQ(db_gElemSymbol(db_gNodeElem(n)), ku_str("N"));
    // The two atoms get different flags so that each test is seen to answer 1 for one and 0 for
    // the other.
    c->setStereoFlags(db_StereoUnknown);
    n->setStereoFlags(db_StereoCenter | db_StereoDetermined);
    EXPECT_EQ(db_tAtomUnknownChirality(c), 1);
    EXPECT_EQ(db_tAtomChiralCenter(c), 0);
    EXPECT_EQ(db_tAtomUnknownChirality(n), 0);
    EXPECT_EQ(db_tAtomChiralCenter(n), 1);
    EXPECT_FALSE(db_tBondInRing(b));
    b->setInRing(1);
    EXPECT_TRUE(db_tBondInRing(b));
    // A direction is stored per end of the bond. The nitrogen is the second atom, so the value
    // lands in direction2() and the carbon's end keeps db_DirNone.
    db_rBondAtomDirection(b, n, db_DirDown);
    EXPECT_EQ(db_gBondAtomDirection(b, n), db_DirDown);
    EXPECT_EQ(db_gBondAtomDirection(b, c), db_DirNone);
    EXPECT_EQ(b->direction2(), db_DirDown);
    // An atom at neither end of the bond has no direction to give, and the accessor raises instead
    // of answering db_DirNone.
    db_Atom stranger;
    EXPECT_THROW(db_gBondAtomDirection(b, &stranger), PROTECTEXCEPTION);
    f->setName("ethylamine");
    EXPECT_EQ(db_gFragName(f.get()), ku_str("ethylamine"));
}

TEST(DbCompound, OwnsItsFragmentsAndTheHeaderOwnsCompounds)
{
    db_Compound* c = db_cCompound();
    // Releasing gives up the smart pointer's ownership before the compound takes the fragment
    // over; otherwise both would delete it.
    db_Frag* a = zt::ethanol(true).release();
    db_Frag* b = zt::benzene(true, true).release();
    c->addFrag(a);
    c->addFrag(b);
    EXPECT_EQ(a->compound(), c);
    EXPECT_EQ(c->nextFrag(a), b);
    // A fragment that is still in a compound fails its check, just as an edge still in a fragment
    // does.
    EXPECT_THROW(a->kill_check(), PROTECTEXCEPTION);
    db_fDBHeader()->addCompound(c);
    EXPECT_EQ(c->header(), db_fDBHeader());
    // Deleting one fragment takes it out of its compound.
    du_deleteFrag(a);
    EXPECT_EQ(c->fragsSize(), 1);
    EXPECT_EQ(c->firstFrag(), b);
    // The header is shared, so the count is compared with its value just before the deletion
    // instead of with a fixed number.
    int before = db_fDBHeader()->compoundsSize();
    // Sets c to null through the reference. The fragment b is not deleted separately, as it
    // belongs to the compound.
    du_deleteCompound(c);
    EXPECT_EQ(c, nullptr);
    EXPECT_EQ(db_fDBHeader()->compoundsSize(), before - 1);
}

// A fragment deleted while watched stops each watch and calls its handler while
// its nodes still exist; a handler may stop another watch of the same fragment,
// which then hears nothing. A stopped watch is forgotten by the fragment.
struct Watcher {
    db_FragWatch watch;
    // When set, the handler also stops this other watcher's watch, while the fragment is still
    // going through its list.
    Watcher* alsoStops = nullptr;
    int calls = 0;
    // Minus one stands for a handler that was never called, which zero could not tell from a
    // fragment already emptied.
    int nodesSeen = -1;
    // Static, because a watch stores a plain function and an owner pointer. The owner given to
    // start() must be a Watcher, as it is cast back here without a check.
    static void deleting(void* owner, db_Frag* frag)
    {
        Watcher* w = static_cast<Watcher*>(owner);
        ++w->calls;
        w->nodesSeen = frag->nodesSize();
        if (w->alsoStops) w->alsoStops->watch.stop();
    }
};

TEST(DbFrag, WatchesHearOfTheDeletionFirst)
{
    Watcher first, second, stopped, last;
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");
    first.watch.start(f.get(), &Watcher::deleting, &first);
    second.watch.start(f.get(), &Watcher::deleting, &second);
    stopped.watch.start(f.get(), &Watcher::deleting, &stopped);
    last.watch.start(f.get(), &Watcher::deleting, &last);
    last.alsoStops = &second;  // told first, as the latest
    stopped.watch.stop();
    stopped.watch.stop();  // nothing to stop
    // Four watches were started and one stopped.
    EXPECT_EQ(f->watchesSize(), 3);
    EXPECT_EQ(first.watch.frag(), f.get());
    // The latest watch is told first: last runs and stops second, which is then passed over, and
    // first is told after that. The two calls checked below come from last and first.
    f.reset();
    for (const Watcher* w : {&first, &last}) {
        EXPECT_EQ(w->calls, 1);
        EXPECT_EQ(w->nodesSeen, 3);
        EXPECT_TRUE(w->watch.fragDeleted());
        EXPECT_EQ(w->watch.frag(), nullptr);
    }
    for (const Watcher* w : {&second, &stopped}) {
        EXPECT_EQ(w->calls, 0);
        // A watch that was stopped by hand does not report the deletion, even though the fragment
        // is gone by now.
        EXPECT_FALSE(w->watch.fragDeleted());
    }
    // A watch that ends before its fragment leaves the fragment nothing to call.
    zt::FragPtr g = zt::makeFrag("C C", "0-1");
    {
        // Leaving this block destroys the watcher and its watch member, which must take itself off
        // the fragment's list. Otherwise the fragment would later call into a dead stack object.
        Watcher brief;
        brief.watch.start(g.get(), &Watcher::deleting, &brief);
        EXPECT_EQ(g->watchesSize(), 1);
    }
    EXPECT_EQ(g->watchesSize(), 0);
}

}  // namespace
