// Groups: memberships in fixed order on both sides, nesting, and what deleting a
// member, a group or the fragment does to them; the header's group elements.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duGroup.h"

namespace {

// Walks the group's memberships and takes the node from each. A membership is an object of its own
// that sits in two lists, the group's and the node's, which is why the next step needs to know the
// group.
std::vector<db_Node*> groupNodes(const db_Group* g)
{
    std::vector<db_Node*> out;
    for (db_NMemb* m = db_fGroupNMemb(g); m; m = db_nGroupNMemb(g, m)) out.push_back(db_oNodeNMemb(m));
    return out;
}

std::vector<db_Edge*> groupEdges(const db_Group* g)
{
    std::vector<db_Edge*> out;
    for (db_EMemb* m = db_fGroupEMemb(g); m; m = db_nGroupEMemb(g, m)) out.push_back(db_oEdgeEMemb(m));
    return out;
}

// Goes through the same memberships from the other side: the node's list is followed and each
// entry gives its group.
std::vector<db_Group*> nodeGroups(const db_Node* n)
{
    std::vector<db_Group*> out;
    for (db_NMemb* m = db_fNodeNMemb(n); m; m = db_nNodeNMemb(n, m)) out.push_back(db_oGroupNMemb(m));
    return out;
}

TEST(DbGroup, MembershipsKeepOrderOnBothSides)
{
    zt::FragPtr f = zt::alkane(4);
    db_Group* g1 = du_addGroup(f.get(), nullptr, nullptr);
    db_Group* g2 = du_addGroup(f.get(), nullptr, nullptr);
    // Atom 2 is added before atom 0, so the expected order can come only from the order of adding
    // and not from the atom indices.
    du_addGroupAtom(g1, f.atom(2));
    du_addGroupAtom(g1, f.atom(0));
    du_addGroupAtom(g1, f.atom(2));  // already in: keeps its place
    du_addGroupBond(g1, f.bond(1));
    du_addGroupAtom(g2, f.atom(0));
    EXPECT_EQ(groupNodes(g1), (std::vector<db_Node*>{f.atom(2), f.atom(0)}));
    EXPECT_EQ(groupEdges(g1), (std::vector<db_Edge*>{f.bond(1)}));
    // The node lists its groups in the order it joined them, g1 before g2.
    EXPECT_EQ(nodeGroups(f.atom(0)), (std::vector<db_Group*>{g1, g2}));
    EXPECT_EQ(db_fFragGroup(f.get()), g1);
    EXPECT_EQ(db_nFragGroup(f.get(), g1), g2);
    EXPECT_EQ(db_nFragGroup(f.get(), g2), nullptr);
}

TEST(DbGroup, DeletingMembersGroupsAndFragmentDetachesEverything)
{
    zt::FragPtr f = zt::alkane(4);
    db_Group* g1 = du_addGroup(f.get(), nullptr, nullptr);
    // The last argument names the parent group.
    db_Group* g2 = du_addGroup(f.get(), nullptr, g1);  // nested in g1
    for (int i = 0; i < 4; ++i) du_addGroupAtom(g1, f.atom(i));
    du_addGroupBond(g1, f.bond(0));
    du_addGroupBond(g1, f.bond(1));
    du_addGroupAtom(g2, f.atom(1));

    db_Atom* a1 = f.atom(1);
    // Atoms behind the deleted one move down, so the old atoms 2 and 3 are f.atom(1) and f.atom(2)
    // from here on. The expected list below uses the new numbers.
    du_deleteAtom(a1);  // takes bonds 0 and 1 with it
    EXPECT_EQ(groupNodes(g1), (std::vector<db_Node*>{f.atom(0), f.atom(1), f.atom(2)}));
    EXPECT_TRUE(groupEdges(g1).empty());
    // Atom 1 was the sole member of g2. The group stays, empty, instead of going with its last
    // member.
    EXPECT_TRUE(groupNodes(g2).empty());

    // Deleting the parent removes the nesting, not the child.
    ASSERT_EQ(db_oGroupChildGMemb(db_fGroupChildGMemb(g1)), g2);
    ASSERT_EQ(db_oGroupParentGMemb(db_fGroupParentGMemb(g2)), g1);
    du_deleteGroup(g1);
    EXPECT_EQ(g1, nullptr);
    EXPECT_EQ(f->groupsSize(), 1);
    EXPECT_EQ(db_fGroupParentGMemb(g2), nullptr);
    // The surviving atoms were members of g1 and must not keep memberships that point to it.
    EXPECT_EQ(f.atom(0)->groupMembsSize(), 0);
    // Groups are numbered without gaps like nodes and edges, so g2 moves from 1 to 0.
    EXPECT_EQ(g2->index(), 0);

    // A node taken out of its fragment leaves the groups too.
    du_addGroupAtom(g2, f.atom(2));
    db_Atom* a2 = f.atom(2);
    while (a2->edgesSize() > 0) delete a2->firstEdge();
    // Removal passes the node to the caller, who deletes it below. Its edges were deleted
    // beforehand, so nothing in the fragment still refers to it.
    f->removeNode(a2->index());
    EXPECT_EQ(a2->groupMembsSize(), 0);
    EXPECT_TRUE(groupNodes(g2).empty());
    delete a2;

    // The fragment deletes its groups (checked under the sanitizers).
    du_addGroupAtom(g2, f.atom(0));
    f.reset();
}

TEST(DbGroup, NestingRefusesCyclesAndForeignMembers)
{
    zt::FragPtr f = zt::alkane(2);
    zt::FragPtr other = zt::alkane(1);
    db_Group* a = du_addGroup(f.get(), nullptr, nullptr);
    // b is nested in a from the start.
    db_Group* b = du_addGroup(f.get(), nullptr, a);
    EXPECT_THROW(du_addGroupGroup(a, b), PROTECTEXCEPTION);
    // A group inside itself is the shortest possible cycle.
    EXPECT_THROW(du_addGroupGroup(a, a), PROTECTEXCEPTION);
    // The atom belongs to the other fragment, and a group takes members from its own fragment
    // only.
    EXPECT_THROW(du_addGroupAtom(a, other.atom(0)), PROTECTEXCEPTION);
    EXPECT_THROW(du_addGroupAtom(nullptr, f.atom(0)), PROTECTEXCEPTION);
}

TEST(DbGroup, HeaderDictionaryAndSubstituentView)
{
    db_GElem* e = du_addGElem(ku_str("TestGroupElemA"));
    EXPECT_EQ(du_findGElem(ku_str("TestGroupElemA")), e);
    EXPECT_EQ(du_findGElem(ku_str("NoSuchGroupElem")), nullptr);
    EXPECT_EQ(db_gGElemName(e), ku_str("TestGroupElemA"));
    bool listed = false;
    // The loop runs to the end of the header's list and keeps a match once it is found.
    for (db_GElem* g = db_fHeaderGElem(db_fDBHeader()); g; g = db_nHeaderGElem(db_fDBHeader(), g)) listed |= g == e;
    EXPECT_TRUE(listed);

    zt::FragPtr f = zt::alkane(2);
    db_Group* pure = du_addGroup(f.get(), e, nullptr);
    // A substituent is a group with more data. Built directly with its fragment, it is owned by
    // that fragment and is not deleted here.
    db_Substit* sub = new db_Substit(f.get(), e, 2, ku_str("Me"));
    EXPECT_EQ(db_oGElemGroup(pure), e);
    // Both the plain group and the substituent count as users of the element.
    EXPECT_EQ(e->groupsUsing(), 2);
    EXPECT_EQ(db_vGroupSubstit(pure), nullptr);
    EXPECT_EQ(db_vGroupSubstit(sub), sub);
    EXPECT_EQ(db_vObjGroup(sub), sub);
    f.reset();
    // The element belongs to the header and outlives the fragment, so it can still be asked. Each
    // group must have signed off when it was deleted, taking the count from 2 to 0.
    EXPECT_EQ(e->groupsUsing(), 0);
}

}  // namespace
