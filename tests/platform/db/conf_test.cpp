// Conformations: one point per node at stable addresses, the ordered list,
// instances and the fragment's own geometry and layout.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "zym/du/du.h"

namespace {

std::vector<db_Conf*> listOf(db_Frag* f)
{
    std::vector<db_Conf*> out;
    for (db_Conf* c = f->firstConf(); c; c = f->nextConf(c)) out.push_back(c);
    return out;
}

TEST(DbConf, PointsFollowNodesAndKeepTheirAddresses)
{
    zt::FragPtr f = zt::makeFrag("C O", "0-1", "0,0,0; 143,0,0");
    db_Geom* g = f.geom();
    db_Flat* flat = du_caFragFlat(f.get(), g);
    ku_Point* pc = db_f2ConfNodePoint(g, f->node(0));
    ku_Point* po = db_f2ConfNodePoint(g, f->node(1));
    EXPECT_EQ(*po, ku_Point(143, 0, 0));

    // Many new nodes: every conformation gets a zero point, old points stay put.
    std::vector<db_Atom*> added;
    for (int i = 0; i < 500; ++i) added.push_back(du_addAtom(f.get(), du_getElem(1)));
    ASSERT_EQ(g->pointsSize(), 502);
    ASSERT_EQ(flat->pointsSize(), 502);
    EXPECT_EQ(db_f2ConfNodePoint(g, f->node(0)), pc);
    EXPECT_EQ(db_f2ConfNodePoint(g, f->node(1)), po);
    EXPECT_EQ(*db_f2ConfNodePoint(g, added[499]), ku_Point());
    EXPECT_EQ(*db_f2ConfNodePoint(flat, added[0]), ku_Point());

    // Removing other nodes (the first one too) leaves the surviving points in place.
    ku_Point* p250 = db_f2ConfNodePoint(g, added[250]);
    p250->x = 42.0;
    db_Atom* first = f.atom(0);
    du_deleteAtom(first);
    for (int i = 0; i < 200; ++i) du_deleteAtom(added[i]);
    EXPECT_EQ(g->pointsSize(), 301);
    EXPECT_EQ(db_f2ConfNodePoint(g, f->node(0)), po);
    EXPECT_EQ(db_f2ConfNodePoint(g, added[250]), p250);
    EXPECT_EQ(p250->x, 42.0);
    // A node added now reuses storage but starts at zero.
    db_Atom* late = du_addAtom(f.get(), du_getElem(6));
    EXPECT_EQ(*db_f2ConfNodePoint(g, late), ku_Point());
    EXPECT_EQ(db_f2ConfNodePoint(g, added[250]), p250);
}

TEST(DbConf, PointOfANodeOfAnotherFragmentIsAnAssertion)
{
    zt::FragPtr a = zt::makeFrag("C", "", "0,0,0");
    zt::FragPtr b = zt::makeFrag("C");
    EXPECT_THROW(db_f2ConfNodePoint(a.geom(), b->node(0)), PROTECTEXCEPTION);
}

TEST(DbConf, ListInsertsAtTheHeadOrAfterAPredecessor)
{
    zt::FragPtr f = zt::makeFrag("C C", "0-1");
    db_Geom* g1 = du_caFragGeom(f.get(), nullptr);
    db_Geom* g2 = du_caFragGeom(f.get(), nullptr);   // head
    db_Flat* fl = du_caFragFlat(f.get(), g2);        // after g2
    db_Geom* g3 = du_caFragGeom(f.get(), g1);        // after the last
    EXPECT_EQ(listOf(f.get()), (std::vector<db_Conf*>{g2, fl, g1, g3}));
    EXPECT_EQ(f->confsSize(), 4);
    EXPECT_EQ(f->firstGeom(), g2);
    EXPECT_EQ(f->nextGeom(g2), g1);
    EXPECT_EQ(f->firstFlat(), fl);
    EXPECT_EQ(f->lastConf(), g3);
    EXPECT_EQ(g1->mark2D(), 0);
    EXPECT_EQ(fl->mark2D(), 1);
    // The first geometry and layout made became the fragment's own.
    EXPECT_EQ(f->ownGeom(), g1);
    EXPECT_EQ(f->ownFlat(), fl);

    // Taking all out and putting them back in a new order, as a sort does.
    for (db_Conf* c : listOf(f.get())) f->removeGeom(c);
    EXPECT_EQ(f->confsSize(), 0);
    EXPECT_EQ(f->ownedConfsSize(), 4);
    f->addGeom(fl, nullptr);
    f->addGeom(g3, fl);
    f->addGeom(g1, g3);
    f->addGeom(g2, g1);
    EXPECT_EQ(listOf(f.get()), (std::vector<db_Conf*>{fl, g3, g1, g2}));
    EXPECT_THROW(f->addGeom(g2, nullptr), PROTECTEXCEPTION);  // already listed

    // A detached conformation still follows node changes and dies with the fragment.
    f->removeGeom(g3);
    du_addAtom(f.get(), du_getElem(8));
    EXPECT_EQ(g3->pointsSize(), 3);
    // Deleting the own geometry clears the link.
    du_deleteGeom(g1, 1);
    EXPECT_EQ(g1, nullptr);
    EXPECT_EQ(f->ownGeom(), nullptr);
    EXPECT_EQ(listOf(f.get()), (std::vector<db_Conf*>{fl, g2}));
}

TEST(DbConf, AddGeomAdoptsAConformationOfNoFragment)
{
    zt::FragPtr f = zt::makeFrag("C C C");
    db_Geom* g = new db_Geom;
    EXPECT_EQ(g->pointsSize(), 0);
    f->addGeom(g, nullptr);
    EXPECT_EQ(g->frag(), f.get());
    EXPECT_EQ(g->pointsSize(), 3);
    zt::FragPtr other = zt::makeFrag("C");
    db_Geom* foreign = du_caFragGeom(other.get(), nullptr);
    f->removeGeom(g);
    EXPECT_THROW(f->addGeom(foreign, nullptr), PROTECTEXCEPTION);
    EXPECT_NO_THROW(g->kill_check());  // out of the list
    f->addGeom(g, nullptr);
    EXPECT_THROW(g->kill_check(), PROTECTEXCEPTION);
}

TEST(DbConf, MarksCentreAndInstances)
{
    zt::FragPtr f = zt::makeFrag("C", "", "1,2,3");
    db_Geom* g = f.geom();
    g->setMarkKeep(1);
    g->setMarkSkip(1);
    g->setCenter(1.5, -2.0, 3.25);
    g->setCenterY(4.0);
    EXPECT_EQ(g->mark(db_MarkKeep), 1);
    EXPECT_EQ(g->markSkip(), 1);
    EXPECT_EQ(g->mark2D(), 0);
    EXPECT_EQ(g->centerX(), 1.5);
    EXPECT_EQ(g->centerY(), 4.0);
    EXPECT_EQ(g->centerZ(), 3.25);

    db_ConfInst* i1 = new db_ConfInst(g);
    db_ConfInst* i2 = new db_ConfInst(g);
    db_ConfInst* i3 = new db_ConfInst(g);
    EXPECT_EQ(db_oConfConfInst(i2), g);
    EXPECT_EQ(db_nConfConfInst(g, nullptr), i1);
    EXPECT_EQ(db_nConfConfInst(g, i1), i2);
    delete i2;
    EXPECT_EQ(db_nConfConfInst(g, i1), i3);
    EXPECT_EQ(db_nConfConfInst(g, i3), nullptr);
    // The remaining instances go with the geometry.
    du_deleteGeom(g, 1);
}

}  // namespace
