// Aromatic rings recorded as groups: one group per aromatic ring, going round the
// ring; a second call changes nothing; a header without the group element.
#include <gtest/gtest.h>

#include <set>

#include "dmFragCopy.h"
#include "dmRingBonds.h"
#include "dmValence.h"
#include "fixture.h"
#include "rings.h"
#include "valenceTestSupport.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duGroup.h"

namespace {

// The toolkit's group elements, as a caller registers them.
db_GElem* aromaticGroupElem()
{
    dm_loadGElemDictionary();
    return du_findGElem(ku_str("AromaticGroup"));
}

zt::FragPtr naphthalene()
{
    return zt::marked(zt::makeFrag("c c c c c c c c c c",
                                   "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 4-6:150 6-7:150 7-8:150 8-9:150 9-5:150"));
}

std::set<int> nodeIndices(const db_Group* g)
{
    std::set<int> out;
    for (int i = 0; i < g->nodeMembsSize(); ++i) out.insert(g->nodeMemb(i)->node()->index());
    return out;
}

TEST(AromaticGroups, NaphthaleneGivesTwoRingsSharingTheFusion)
{
    db_GElem* elem = aromaticGroupElem();
    ASSERT_NE(elem, nullptr);
    zt::FragPtr f = naphthalene();
    dm_loadAromaticRings(f.get());
    ASSERT_EQ(f->groupsSize(), 2);
    db_Group* a = f->group(0);
    db_Group* b = f->group(1);
    EXPECT_EQ(a->elem(), elem);
    EXPECT_EQ(nodeIndices(a), (std::set<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(nodeIndices(b), (std::set<int>{4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(a->edgeMembsSize(), 6);
    EXPECT_EQ(b->edgeMembsSize(), 6);
    db_Bond* fusion = du_f2Atom1Atom2Bond(f.atom(4), f.atom(5));
    EXPECT_NE(a->findEdge(fusion), nullptr);
    EXPECT_NE(b->findEdge(fusion), nullptr);
    // Each ring bond joins consecutive members going round: the first atom, its
    // two ring neighbours, then the rest of the ring in order.
    db_Atom* first = db_vNodeAtom(a->nodeMemb(0)->node());
    for (int i = 1; i <= 2; ++i) EXPECT_NE(du_f2Atom1Atom2Bond(first, db_vNodeAtom(a->nodeMemb(i)->node())), nullptr);
    for (int i = 3; i < 6; ++i)
        EXPECT_NE(du_f2Atom1Atom2Bond(db_vNodeAtom(a->nodeMemb(i - 1)->node()), db_vNodeAtom(a->nodeMemb(i)->node())),
                  nullptr);

    // Everything is recorded already: a second call keeps the same groups.
    dm_loadAromaticRings(f.get());
    ASSERT_EQ(f->groupsSize(), 2);
    EXPECT_EQ(f->group(0), a);
    EXPECT_EQ(f->group(1), b);

    // A bond that lost its groups makes the call start again.
    a->removeEdge(fusion);
    dm_loadAromaticRings(f.get());
    EXPECT_EQ(f->group(0), a);  // still in the other ring's group: nothing to do
    b->removeEdge(fusion);
    dm_loadAromaticRings(f.get());
    ASSERT_EQ(f->groupsSize(), 2);
    EXPECT_NE(f->group(0)->findEdge(fusion), nullptr);
}

TEST(AromaticGroups, MissingGroupElementIsAProgrammingError)
{
    db_GElem* elem = aromaticGroupElem();
    db_fDBHeader()->removeGElem(elem);
    zt::FragPtr f = zt::benzene();
    dm_markFragBondsInCycles(f.get());
    std::string text = valtest::stopText([&] { dm_loadAromaticRings(f.get()); });
    db_fDBHeader()->addGElem(elem, nullptr);
    EXPECT_EQ(text, "dm_loadAromaticRings : no GElem on header!!\n");
    // A fragment without aromatic ring bonds needs nothing.
    zt::FragPtr chain = zt::alkane(3);
    dm_loadAromaticRings(chain.get());
    EXPECT_EQ(chain->groupsSize(), 0);
    EXPECT_EQ(valtest::stopText([] { dm_loadAromaticRings(nullptr); }), "dm_loadAromaticRings : null Frag!!\n");
}

}  // namespace
