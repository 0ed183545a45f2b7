// Chemical properties of conformations, substituent-group walks and labels.
#include <gtest/gtest.h>

#include "fixture.h"
#include "stops.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duLabel.h"
#include "zym/du/duSubstit.h"

namespace {

// Checks bond styles stored as named properties of one conformation, walks over substituent
// groups, and the text labels of atoms and bonds, all on three-atom fragments. A style is written
// and read through a conformation and a bond together, so a layout and a geometry can hold
// different values for the same bond. Each walk begins with one call and goes on by passing the
// previous result to a second, until null comes back.
TEST(ChemProps, AttachedPropertiesLiveWithTheirConformation)
{
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");
    db_Flat* flat = du_caFragFlat(f.get(), nullptr);
    db_Geom* geom = du_caFragGeom(f.get(), flat);
    du_r2ConfEdgeBondStyle(flat, f.bond(0), 5);
    du_r2ConfEdgeBondStyle(flat, f.bond(0), 6);  // one property per name, overwritten
    du_r2ConfEdgeBondStyle(geom, f.bond(1), 9);
    // The two writes to bond 0 leave one property, and the style written through the geometry does
    // not count here.
    EXPECT_EQ(flat->chemProps().size(), 1u);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(0)), 6);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(1)), 0);

    // A detached property belongs to the caller; an attached one fails its kill check.
    db_ChemProp* p = du_g2ConfEdgeChemProp(flat, f.bond(0), db_ChemPropBondStyleName);
    EXPECT_EQ(zt::stopText([&] { p->kill_check(); }),
              "db_ChemProp::kill_check: property still attached to a conformation\n");
    // Detaching does not free the property, so the pointer stays usable for the second kill check
    // and the test has to delete it.
    db_d2ConfEdgeChemProp(flat, f.bond(0), p);
    EXPECT_EQ(zt::stopText([&] { p->kill_check(); }), "");
    EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(0)), 0);
    delete p;

    // Deleting the conformation takes its properties along (no leak, no dangling).
    db_Geom* g = geom;
    du_deleteGeom(g, 1);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, f.bond(1)), 0);
}

TEST(SubstitWalks, EdgesNodesAndTheSubstituentsOfAnEdge)
{
    zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");
    db_Substit* first = new db_Substit(f.get(), nullptr, 2, "A");
    db_Group* pure = new db_Group(f.get(), nullptr);
    db_Substit* second = new db_Substit(f.get(), nullptr, 1, "B");
    for (db_Group* g : {static_cast<db_Group*>(first), pure, static_cast<db_Group*>(second)}) g->addEdge(f.bond(1));
    // Bond 1 is already in the group, so the edge walk below gives bond 1 before bond 0: it
    // follows the order of adding, not the bond index.
    first->addEdge(f.bond(0));
    first->addNode(f.atom(2));
    first->addNode(f.atom(1));

    EXPECT_EQ(db_gSubstitType(first), 2);
    EXPECT_EQ(du_fSubstitEdge(first), f.bond(1));
    EXPECT_EQ(du_nSubstitEdge(first, f.bond(1)), f.bond(0));
    EXPECT_EQ(du_nSubstitEdge(first, f.bond(0)), nullptr);
    EXPECT_EQ(du_fSubstitNode(first), f.atom(2));
    EXPECT_EQ(du_nSubstitNode(first, f.atom(2)), f.atom(1));
    EXPECT_EQ(du_nSubstitNode(first, f.atom(1)), nullptr);
    // The pure group is skipped.
    EXPECT_EQ(du_fEdgeSubstit(f.bond(1)), first);
    EXPECT_EQ(du_nEdgeSubstit(f.bond(1), first), second);
    EXPECT_EQ(du_nEdgeSubstit(f.bond(1), second), nullptr);
    EXPECT_EQ(du_fEdgeSubstit(f.bond(0)), first);
    EXPECT_EQ(du_fSubstitEdge(second), f.bond(1));
}

TEST(Labels, AtomsAndBonds)
{
    zt::FragPtr f = zt::makeFrag("C Cl O", "0-1 1-2");
    EXPECT_EQ(du_makeAtomLabel(f.atom(1)), ku_str("Cl2"));
    // The label keeps the order of the arguments and numbers atoms from one. Atoms 2 and 0 share
    // no bond, so none is needed to build it.
    EXPECT_EQ(du_makeBondLabel(f.atom(2), f.atom(0)), ku_str("O3-C1"));
    EXPECT_EQ(zt::stopText([] { du_makeAtomLabel(nullptr); }), "du_makeAtomLabel: Null atom passed\n");
}

}  // namespace
