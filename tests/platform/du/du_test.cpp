// Data-model utilities: counts, look-ups, copies, names, energies and CIP records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fixture.h"
#include "zym/du/du.h"

namespace {

// Checks the basic operations of the data model on small fragments: counting and looking up bonds,
// measuring geometry, copying atoms, bonds and conformations, and naming, energy and chirality
// bookkeeping. Most of the checks concern state that one call must keep in step with another, such
// as the fragment's lowest energy, names unique within their owner, or records that follow an atom
// when indices shift. The last test builds fragments with many kinds of dependants and deletes
// them through their owners.
const double kPi = std::acos(-1.0);

TEST(DuCounts, BondingOrderIsTheCodeSumOverOneHundred)
{
    zt::FragPtr benzene = zt::benzene(true);
    zt::FragPtr pyridine = zt::pyridine(true);
    zt::FragPtr pyrrole = zt::pyrrole(true);
    // A bond without a code in the text counts as 100, so the carbon sums 200 + 100 and gives 3,
    // while the doubly bonded oxygen gives 2.
    zt::FragPtr acid = zt::makeFrag("C O O H", "0-1:200 0-2 2-3");
    EXPECT_EQ(du_gAtomBondingOrder(benzene.atom(0)), 4);  // 150 + 150 + 100
    EXPECT_EQ(du_gAtomBondingOrder(benzene.atom(6)), 1);
    EXPECT_EQ(du_gAtomBondingOrder(pyridine.atom(0)), 3);  // 150 + 150
    EXPECT_EQ(du_gAtomBondingOrder(pyrrole.atom(0)), 4);   // 150 + 150 + N-H
    EXPECT_EQ(du_gAtomBondingOrder(acid.atom(0)), 3);
    EXPECT_EQ(du_gAtomBondingOrder(acid.atom(1)), 2);
    zt::FragPtr lone = zt::makeFrag("Na+");
    EXPECT_EQ(du_gAtomBondingOrder(lone.atom(0)), 0);
    EXPECT_EQ(du_tAtomIsHydrogen(benzene.atom(6)), 1);
    EXPECT_EQ(du_tAtomIsHydrogen(benzene.atom(0)), 0);
}

TEST(DuLookup, BondOrEdgeBetweenTwoAtoms)
{
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(0), f.atom(1)), f.bond(0));
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(1), f.atom(0)), f.bond(0));
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(2), f.atom(8)), f.bond(7));
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(0), f.atom(2)), nullptr);
    // Asking for a bond from an atom to itself gives null, not a stop; a null atom, checked at the
    // end, throws.
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(3), f.atom(3)), nullptr);
    // A measure joins two nodes as an edge, so the edge look-up finds it in either node order
    // while the bond look-up passes over it.
    db_Measure* m = du_addMeasure(f.get(), f->node(0), f->node(2), 250.0);
    EXPECT_EQ(du_f2Atom1Atom2Bond(f.atom(0), f.atom(2)), nullptr);  // a measure is no bond
    EXPECT_EQ(du_f2Node1Node2Edge(f->node(2), f->node(0)), m);
    EXPECT_THROW(du_f2Atom1Atom2Bond(nullptr, f.atom(0)), PROTECTEXCEPTION);
}

TEST(DuLookup, Connectivity)
{
    // A fragment without atoms counts as connected, so callers need no special case for it.
    EXPECT_EQ(du_tFragIsConnected(zt::makeFrag("").get()), 1);
    EXPECT_EQ(du_tFragIsConnected(zt::ethanol(true).get()), 1);
    EXPECT_EQ(du_tFragIsConnected(zt::makeFrag("C C O", "0-1").get()), 0);
    // A measurement does not connect.
    zt::FragPtr f = zt::makeFrag("C C");
    du_addMeasure(f.get(), f->node(0), f->node(1), 1.0);
    EXPECT_EQ(du_tFragIsConnected(f.get()), 0);
}

TEST(DuGeometry, LengthAndDihedral)
{
    ku_Point a(1, 0, 0), b(0, 0, 0), c(0, 0, 1), d(0, 1, 1), e(0, -1, 1), g(1, 0, 1), h(-1, 0, 1);
    EXPECT_DOUBLE_EQ(du_calcLength(&a, &d), std::sqrt(3.0));
    // Seen along b -> c, d lies a quarter turn clockwise from a.
    EXPECT_NEAR(du_calcDihedral(&a, &b, &c, &d), kPi / 2, 1e-12);
    // The angle runs from 0 up to a full turn: a quarter turn the other way comes back as 3/2 pi,
    // not as -pi/2.
    EXPECT_NEAR(du_calcDihedral(&a, &b, &c, &e), 3 * kPi / 2, 1e-12);
    EXPECT_NEAR(du_calcDihedral(&a, &b, &c, &g), 0.0, 1e-12);
    EXPECT_NEAR(du_calcDihedral(&a, &b, &c, &h), kPi, 1e-12);
    // With b passed twice the axis has no length and no angle is defined; the result is a plain 0.
    EXPECT_EQ(du_calcDihedral(&a, &b, &b, &d), 0.0);  // degenerate axis
}

TEST(DuCopy, BondDirectionsFollowTheAtomPairing)
{
    zt::FragPtr old = zt::makeFrag("C C", "0-1:200");
    db_Bond* ob = old.bond(0);
    ob->setRotatable(1);
    ob->setInRing(1);
    ob->setBondKind(2);
    db_rBondAtomDirection(ob, old.atom(0), db_DirUp);
    db_rBondAtomDirection(ob, old.atom(1), db_DirDown);
    // The copy's bond runs the other way: new atom 1 stands for old atom 0.
    zt::FragPtr copy = zt::makeFrag("C C", "0-1");
    db_Bond* nb = copy.bond(0);
    // Each old atom is followed by its partner in the copy, in the order old 0 with new 1 and old
    // 1 with new 0. Directions must be carried by this pairing and not by position within the
    // bond.
    du_copyBondFields(ob, old.atom(0), old.atom(1), nb, copy.atom(1), copy.atom(0));
    EXPECT_EQ(nb->code(), 200);
    EXPECT_EQ(nb->rotatable(), 1);
    EXPECT_EQ(nb->inRing(), 1);
    EXPECT_EQ(db_gBondKind(nb), 2);
    EXPECT_EQ(db_gBondAtomDirection(nb, copy.atom(1)), db_DirUp);
    EXPECT_EQ(db_gBondAtomDirection(nb, copy.atom(0)), db_DirDown);
    // The new bond starts at its atom 0, which stands for old atom 1, so its first direction is
    // the old bond's second one, down.
    EXPECT_EQ(nb->direction1(), db_DirDown);
}

TEST(DuCopy, AtomFieldsAndProperties)
{
    zt::FragPtr f = zt::makeFrag("N+ C");
    db_Atom* a = f.atom(0);
    a->setValence(3);
    a->setAromatic(2);
    a->setStereoFlags(db_StereoCenter | db_StereoQualifier);
    a->setPartialCharge(-0.25);
    a->setProp("label", "N1");
    db_Atom fresh, plain;
    // With a last argument of 1 the element and the named properties are copied along with the
    // other fields.
    du_copyAtomFields(a, &fresh, 1);
    EXPECT_EQ(fresh.elem(), a->elem());
    EXPECT_EQ(fresh.charge(), 1);
    EXPECT_EQ(fresh.valence(), 3);
    EXPECT_EQ(fresh.aromatic(), 2);
    EXPECT_EQ(fresh.stereoFlags(), db_StereoCenter | db_StereoQualifier);
    EXPECT_EQ(fresh.partialCharge(), -0.25);
    EXPECT_NE(fresh.prop("label"), nullptr);
    plain.setElem(f.atom(1)->elem());
    // With 0 the element and the named properties are left out, so the target needs its own
    // element set beforehand.
    du_copyAtomFields(a, &plain, 0);
    EXPECT_EQ(plain.elem(), f.atom(1)->elem());  // the caller's element stays
    EXPECT_EQ(plain.prop("label"), nullptr);
}

TEST(DuCopy, GeometriesFlatsAndConformations)
{
    zt::FragPtr f = zt::ethanol(true);
    db_Geom* g = f.geom();
    g->setName("start");
    g->setMarkKeep(1);
    g->setProp("origin", "fixture");
    du_rGeomAbsEnergy(g, 5000.0);

    // A copy in the same fragment, at the head of the list.
    db_Geom* c = du_caFragGeom(g, nullptr);
    EXPECT_EQ(f->firstConf(), c);
    EXPECT_EQ(c->frag(), f.get());
    EXPECT_EQ(*c->point(8), *g->point(8));
    // The coordinates are equal but stored separately, so moving the copy leaves the source where
    // it was.
    EXPECT_NE(c->point(8), g->point(8));
    EXPECT_EQ(c->absEnergy(), 5000.0);
    EXPECT_EQ(c->markKeep(), 1);
    // The name is not carried over, as two conformations of one fragment may not share it; energy,
    // keep mark and properties are.
    EXPECT_EQ(c->name().length(), 0);
    EXPECT_NE(c->prop("origin"), nullptr);

    // A copy for another fragment: not in its list until the caller adds it.
    zt::FragPtr other = zt::ethanol(true);
    db_Geom* x = du_copyGeom(f.get(), other.get(), g);
    EXPECT_EQ(x->frag(), other.get());
    EXPECT_FALSE(x->inList());
    EXPECT_EQ(other->confsSize(), 1);
    // A copy made for a different fragment does keep its name.
    EXPECT_EQ(x->name(), ku_str("start"));
    EXPECT_EQ(*x->point(2), *g->point(2));
    other->addGeom(x, nullptr);
    EXPECT_EQ(other->firstConf(), x);
    // The geometry passed must belong to the source fragment; here g belongs to f, which is given
    // as the target.
    EXPECT_THROW(du_copyGeom(other.get(), f.get(), g), PROTECTEXCEPTION);

    db_Flat* flat = du_caFragFlat(f.get(), f->lastConf());
    du_FlatFromGeom(g, flat);
    // The layout takes x and y from the geometry and sets z to 0.
    EXPECT_EQ(*flat->point(2), ku_Point(g->point(2)->x, g->point(2)->y, 0.0));
    db_Conf* plain = new db_Conf(f.get());
    du_copyConf(g, plain);
    EXPECT_EQ(*plain->point(5), *g->point(5));
    EXPECT_FALSE(plain->inList());  // deleted with the fragment
}

TEST(DuEnergy, AbsEnergyKeepsTheFragmentsLowestEnergy)
{
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(f->lowestEnergy, db_UNSET_ENERGY);
    db_Geom* g1 = f.geom();
    db_Geom* g2 = du_caFragGeom(f.get(), g1);
    db_Geom* g3 = du_caFragGeom(f.get(), g2);
    du_rGeomAbsEnergy(g1, 3000.0);
    EXPECT_EQ(f->lowestEnergy, 3000.0);
    du_rGeomAbsEnergy(g2, 1000.0);
    EXPECT_EQ(f->lowestEnergy, 1000.0);
    // Raising the geometry that held the minimum means the others must be looked at again: 1000
    // becomes 4000, so 3000 from g1 wins. The geometry g3, without an energy yet, does not take
    // part.
    du_rGeomAbsEnergy(g2, 4000.0);  // raised again: the lowest is now g1's
    EXPECT_EQ(f->lowestEnergy, 3000.0);
    // The plain setter stores the value and nothing else.
    g3->setAbsEnergy(10.0);
    EXPECT_EQ(g3->absEnergy(), 10.0);
    // The fragment's minimum is still 3000 although g3 now holds 10, so code that wants the
    // minimum kept must go through du_rGeomAbsEnergy.
    EXPECT_EQ(f->lowestEnergy, 3000.0);
}

TEST(DuNames, FragmentAndConformationNamesMustBeUnique)
{
    db_Compound* comp = db_cCompound();
    // The fragments are released from their smart pointers because the compound takes them over,
    // and deleting it at the end frees them.
    db_Frag* a = zt::ethanol().release();
    db_Frag* b = zt::benzene().release();
    comp->addFrag(a);
    comp->addFrag(b);
    EXPECT_EQ(du_rFragName(a, "mol"), 1);
    // Returns 1 when the name is stored. On a clash within the compound it returns 0 and leaves
    // the old name, empty for b, in place.
    EXPECT_EQ(du_rFragName(b, "mol"), 0);
    EXPECT_EQ(du_gFragName(b).length(), 0);
    EXPECT_EQ(du_rFragName(a, "mol"), 1);  // its own name again
    EXPECT_EQ(du_gFragName(a), ku_str("mol"));
    zt::FragPtr loose = zt::benzene();
    EXPECT_EQ(du_rFragName(loose.get(), "mol"), 1);  // no compound, no clash

    db_Geom* g1 = du_caFragGeom(a, nullptr);
    db_Geom* g2 = du_caFragGeom(a, g1);
    db_Flat* fl = du_caFragFlat(a, g2);
    ku_str n1 = du_genConfName(g1);
    EXPECT_EQ(du_rConfName(g1, n1), 1);
    // Generating a name does not store it. The first name has to be recorded before this call, so
    // that the second comes out as Geom2.
    ku_str n2 = du_genConfName(g2);
    EXPECT_NE(n1, n2);
    EXPECT_EQ(du_rConfName(g2, n1), 0);
    EXPECT_EQ(du_rConfName(g2, n2), 1);
    EXPECT_EQ(du_rConfName(fl, du_genConfName(fl)), 1);
    EXPECT_EQ(n1, ku_str("Geom1"));
    EXPECT_EQ(n2, ku_str("Geom2"));
    // Geometries and layouts are numbered separately: the third conformation of the fragment is
    // still the first layout.
    EXPECT_EQ(fl->name(), ku_str("Flat1"));
    g2->setName("Geom1");  // the plain setter does not check
    EXPECT_EQ(g2->name(), ku_str("Geom1"));
    // Of two conformations holding one name, the first in the list keeps it.
    EXPECT_EQ(du_rConfName(g2, "Geom1"), 0);
    // g1 was put before g2 in the list, so it may take the name again even though g2 holds it too.
    EXPECT_EQ(du_rConfName(g1, "Geom1"), 1);
    du_deleteCompound(comp);
}

TEST(DuCip, RecordsPerConformationFollowTheirAtoms)
{
    zt::FragPtr f = zt::makeFrag("C C C N", "0-1 1-2 1-3");
    db_Geom* g1 = du_caFragGeom(f.get(), nullptr);
    db_Geom* g2 = du_caFragGeom(f.get(), g1);
    db_Atom* centre = f.atom(1);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g1), db_ChiralityNone);
    du_rAtomCIPChirality(centre, g1, db_ChiralityR);
    du_rAtomCIPChirality(centre, g2, db_ChiralityS);
    // This atom has index 3 now and index 2 once atom 0 is deleted, which is why it is read below
    // as atom 2.
    du_rAtomCIPChirality(f.atom(3), g2, db_Chirality_r);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g1), db_ChiralityR);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g2), db_ChiralityS);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(0), g2), db_ChiralityNone);

    // Deleting an earlier atom shifts indices; the records stay with their atoms.
    db_Atom* first = f.atom(0);
    // The pointer to the centre stays valid through this; it is the atom's index that drops from 1
    // to 0.
    du_deleteAtom(first);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g2), db_ChiralityS);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(2), g2), db_Chirality_r);
    // Records of a new atom start empty.
    db_Atom* fresh = du_addAtom(f.get(), du_getElem(8));
    EXPECT_EQ(du_gAtomCIPChirality(fresh, g1), db_ChiralityNone);

    // Given a conformation, this clears the atom's record there alone; without one, as below, it
    // clears the atom's records in every conformation and leaves other atoms alone.
    du_kAtomCIPChirality(centre, g1);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g1), db_ChiralityNone);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g2), db_ChiralityS);
    du_kAtomCIPChirality(centre);
    EXPECT_EQ(du_gAtomCIPChirality(centre, g2), db_ChiralityNone);
    EXPECT_EQ(du_gAtomCIPChirality(f.atom(2), g2), db_Chirality_r);

    zt::FragPtr other = zt::makeFrag("C", "", "0,0,0");
    EXPECT_THROW(du_gAtomCIPChirality(centre, other.geom()), PROTECTEXCEPTION);
    du_deleteGeom(g2, 1);  // its records go with it
}

TEST(DuDelete, FragmentsCompoundsAndEverythingTheyOwn)
{
    // Run under the sanitizer build: every object below must be freed.
    db_Compound* comp = db_cCompound();
    for (int k = 0; k < 3; ++k) {
        db_Frag* f = zt::ethanol(true).release();
        du_caFragFlat(f, nullptr);
        db_Geom* g = du_caFragGeom(f->ownGeom(), nullptr);
        new db_ConfInst(g);
        // Leaving the list does not end ownership, so the geometry, its instance and the record
        // set on it below must still be freed with the fragment.
        f->removeGeom(g);  // detached, still owned
        du_addMarker(f, 6);
        // Ethanol with hydrogens has nine atoms, nodes 0 to 8, so node 9 is the marker just added.
        // The measure must therefore be made after it, and has one end that is not an atom.
        du_addMeasure(f, f->node(0), f->node(9), 3.0);
        du_rAtomCIPChirality(db_vNodeAtom(f->node(1)), g, db_ChiralityR);
        f->node(2)->setProp("x", "y");
        comp->addFrag(f);
    }
    db_fDBHeader()->addCompound(comp);
    du_deleteCompound(comp);
    // The delete calls take the caller's pointer by reference and set it to null; a pointer that
    // is null already is accepted, as shown below.
    EXPECT_EQ(comp, nullptr);

    db_Frag* lone = zt::cubane(true, true).release();
    du_kFrag(lone);
    EXPECT_EQ(lone, nullptr);
    db_Frag* nothing = nullptr;
    du_deleteFrag(nothing);

    zt::FragPtr f = zt::ethanol(true);
    db_Geom* g = f.geom();
    // A geometry of another fragment is refused before anything is freed, so g can still be
    // deleted properly on the next line.
    EXPECT_THROW(du_dkFragGeom(zt::makeFrag("C").get(), g), PROTECTEXCEPTION);
    du_dkFragGeom(f.get(), g);
    EXPECT_EQ(g, nullptr);
    EXPECT_EQ(f->confsSize(), 0);
}

}  // namespace
