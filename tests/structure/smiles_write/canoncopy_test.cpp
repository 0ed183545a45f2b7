// The canonical renumbered copy of a fragment and its geometry copies.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dmCanon.h"
#include "dmSmiles.h"
#include "fixture.h"
#include "smiles.h"
#include "smilesWriteSupport.h"
#include "stops.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

// A canonical copy, with its compound deleted when the test is done with it.
struct CanonCopy {
    // Stays null when no copy could be made, which the destructor relies on.
    db_Frag* frag = nullptr;
    // canon gives the old index for each new place, inverse the new place for each old index.
    ku_VecT<int> canon, inverse;

    explicit CanonCopy(db_Frag* old) { frag = dm_generateCanonicalFragGeom(old, canon, inverse); }
    ~CanonCopy()
    {
        // With no fragment there is no compound to delete, as in the hydrogen case below.
        if (!frag) return;
        db_Compound* c = frag->compound();
        du_deleteCompound(c);
    }
    // Two holders of one fragment would each delete the same compound, so copying is ruled out.
    CanonCopy(const CanonCopy&) = delete;
    CanonCopy& operator=(const CanonCopy&) = delete;
};

// Direction codes of every bond end, bond by bond.
std::vector<int> directionsOf(db_Frag* f)
{
    // Two entries per bond, first end then second, in bond list order. Lists from two copies can
    // therefore be compared directly only if their bonds are also in the same order, which
    // canonical copies are expected to have.
    std::vector<int> out;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
        out.push_back(b->direction1());
        out.push_back(b->direction2());
    }
    return out;
}

int elementOf(db_Frag* f, int i) { return db_vNodeAtom(f->node(i))->elem()->atomicNumber(); }

TEST(CanonCopy, EthanolInAnyOrderWithEveryConformation)
{
    // O 0, CH2 carbon 1, CH3 carbon 2, hydrogens 3..8 in two different orders.
    struct Case {
        const char* bonds;
        // Heavy atoms always come as 2, 1, 0. Hydrogens of one parent keep the order of its bonds:
        // 2-3, 2-6, 2-8 gives 3, 6, 8 in the first case, and 2-8, 2-3, 2-6 gives 8, 3, 6 in the
        // second.
        std::vector<int> canon;
    } cases[] = {
        {"0-1 1-2 2-3 0-4 1-5 2-6 1-7 2-8", {2, 1, 0, 3, 6, 8, 5, 7, 4}},
        {"1-5 0-4 2-8 1-2 0-1 2-3 1-7 2-6", {2, 1, 0, 8, 3, 6, 5, 7, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bonds);
        zt::FragSpec spec;
        spec.atoms("O C C H H H H H H").bonds(c.bonds).name("ethanol");
        // Each coordinate encodes the atom's old index, so a copied point shows which atom it came
        // from. The second geometry does the same in y and the layout in steps of 7.
        for (int i = 0; i < 9; ++i) spec.point(10.0 * i, 1.0, 2.0);
        zt::FragPtr f = spec.build();
        db_Geom* second = du_caFragGeom(f.get(), f.geom());
        for (int i = 0; i < 9; ++i) *second->point(i) = ku_Point(0.0, -5.0 * i, 3.0);
        second->setAbsEnergy(-12.5);
        second->setName("second");
        second->setMarkKeep(1);
        // Higher than the -12.5 of the second geometry, so the copy's lowest energy has to come
        // from a geometry other than the first.
        f.geom()->setAbsEnergy(4.0);
        db_Flat* layout = du_caFragFlat(f.get(), second);
        for (int i = 0; i < 9; ++i) *layout->point(i) = ku_Point(7.0 * i, 0.0, 0.0);
        // Taken before the copy exists, so that exactly one new compound in the database header
        // can be checked.
        const int compounds = db_fDBHeader()->compoundsSize();

        CanonCopy copy(f.get());
        ASSERT_NE(copy.frag, nullptr);
        EXPECT_EQ(std::vector<int>(copy.canon.begin(), copy.canon.end()), c.canon);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(copy.inverse.get(copy.canon.get(i)), i);
        EXPECT_EQ(elementOf(copy.frag, 0), 6);
        EXPECT_EQ(elementOf(copy.frag, 1), 6);
        EXPECT_EQ(elementOf(copy.frag, 2), 8);
        EXPECT_EQ(du_sFragBond(copy.frag), 8);
        EXPECT_EQ(swt::smiles(copy.frag), "CCO");
        EXPECT_STREQ(copy.frag->name().c_str(), "ethanol");
        EXPECT_EQ(db_fDBHeader()->compoundsSize(), compounds + 1);
        EXPECT_EQ(copy.frag->compound()->header(), db_fDBHeader());

        // Both geometries and the layout, in order, each point at its atom's new place.
        ASSERT_EQ(copy.frag->confsSize(), 3);
        db_Geom* g1 = copy.frag->firstGeom();
        db_Geom* g2 = copy.frag->nextGeom(g1);
        db_Flat* flat = db_vConfFlat(copy.frag->lastConf());
        ASSERT_NE(flat, nullptr);
        // New place i must hold the point of old atom canon[i]. At i = 0 that is atom 2, so x is
        // 20 in the first geometry, y is -10 in the second and x is 14 in the layout.
        for (int i = 0; i < 9; ++i) {
            EXPECT_EQ(g1->point(i)->x, 10.0 * copy.canon.get(i));
            EXPECT_EQ(g2->point(i)->y, -5.0 * copy.canon.get(i));
            EXPECT_EQ(flat->point(i)->x, 7.0 * copy.canon.get(i));
        }
        EXPECT_EQ(g2->absEnergy(), -12.5);
        EXPECT_STREQ(g2->name().c_str(), "second");
        EXPECT_EQ(g2->markKeep(), 1);
        EXPECT_EQ(copy.frag->lowestEnergy, -12.5);
    }
}

TEST(CanonCopy, IncompleteOrderCreatesNothing)
{
    const int compounds = db_fDBHeader()->compoundsSize();
    zt::FragPtr hydrogen = zt::makeFrag("H H", "0-1");
    // Hydrogen alone yields no canonical order, so the call returns null and leaves -1000 as the
    // first entry of canon.
    CanonCopy none(hydrogen.get());
    EXPECT_EQ(none.frag, nullptr);
    EXPECT_EQ(none.canon.get(0), -1000);
    // A node that is not an atom stops the copy; what was made is gone again.
    zt::FragPtr marker = zt::makeFrag("C O", "0-1");
    du_addMarker(marker.get(), 6);
    // Plain vectors suffice here: the call stops before it returns a fragment, so there is nothing
    // for a CanonCopy to hold.
    ku_VecT<int> canon, inverse;
    EXPECT_EQ(zt::stopText([&] { dm_generateCanonicalFragGeom(marker.get(), canon, inverse); }),
              "scdbdx:: can't handle non-atom nodes yet.");
    // The count from the start must still hold after both failures; a half-built compound left in
    // the header would raise it.
    EXPECT_EQ(db_fDBHeader()->compoundsSize(), compounds);
}

TEST(CanonCopy, DirectionCodesAgreeForEveryNumberingWithOrWithoutDebug)
{
    for (const char* text : {"N[C@@H](C)C(=O)O", "C[C@](F)(Cl)Br", "F/C=C/Cl", "C/C=C/C=C\\C", "C[C@H](O)[C@@H](N)C"}) {
        SCOPED_TRACE(text);
        zt::FragPtr f = zt::smiles(text);
        ASSERT_TRUE(f);
        CanonCopy first(f.get());
        ASSERT_NE(first.frag, nullptr);
        const std::vector<int> codes = directionsOf(first.frag);
        // The copy keeps the source's codes, bond for bond.
        for (db_Bond* b = first.frag->firstBond(); b; b = first.frag->nextBond(b)) {
            // Both ends are taken back to the source atoms through canon to find the matching bond
            // there.
            db_Bond* old = du_f2Atom1Atom2Bond(f.atom(first.canon.get(b->atom1()->index())),
                                               f.atom(first.canon.get(b->atom2()->index())));
            ASSERT_NE(old, nullptr);
            // The source code is looked up by atom, not by first or second end, because the source
            // bond may list its ends the other way round.
            EXPECT_EQ(b->direction1(), db_gBondAtomDirection(old, f.atom(first.canon.get(b->atom1()->index()))));
            EXPECT_EQ(b->direction2(), db_gBondAtomDirection(old, f.atom(first.canon.get(b->atom2()->index()))));
        }
        for (unsigned seed : {1u, 2u, 3u}) {
            zt::FragPtr other = swt::shuffledCopy(f.get(), seed);
            // The variable is set around this one copy and removed before the next assertion, so a
            // failing check cannot leave debug output on for later tests.
            setenv("DM_DEBUG", "1", 1);
            ko_stderr->captureBegin();
            CanonCopy loud(other.get());
            const std::string printed = ko_stderr->captureEnd();
            unsetenv("DM_DEBUG");
            ASSERT_NE(loud.frag, nullptr);
            EXPECT_EQ(directionsOf(loud.frag), codes);
            // rfind with position 0 tests for a prefix: the debug text has to begin with the
            // BEFORE part, while AFTER may stand anywhere.
            EXPECT_EQ(printed.rfind("\n\nBEFORE:", 0), 0u);
            EXPECT_NE(printed.find("\nAFTER:"), std::string::npos);
        }
        // The codes are in the writer's form: writing the copy leaves them alone
        // and gives the source's text.
        EXPECT_EQ(swt::smiles(first.frag), swt::smiles(f.get()));
        // Read again after the copy has been written, so a change made by the writer would show up
        // against the codes saved earlier.
        EXPECT_EQ(directionsOf(first.frag), codes);
    }
}

TEST(GeomCopies, SkipListMarksAndLowestEnergy)
{
    zt::FragPtr old = zt::makeFrag("C O", "0-1", "1,2,3; 4,5,6");
    zt::FragPtr target = zt::makeFrag("O C", "0-1");
    db_Geom* g1 = old.geom();
    db_Geom* g2 = du_caFragGeom(old.get(), g1);
    db_Geom* g3 = du_caFragGeom(old.get(), g2);
    // Each energy tests one rule: g2 at 1.0 would win over g1 if the skip list were ignored, and
    // g3 at -3.0 would win if a 2D geometry counted. Only 5.0 is right.
    g1->setAbsEnergy(5.0);
    g2->setAbsEnergy(1.0);
    g3->setAbsEnergy(-3.0);
    g3->setMark2D(1);
    ku_VecT<int> swap;
    // Old atom 0 goes to place 1 and old atom 1 to place 0, matching C O against O C. Old point
    // 1,2,3 thus lands at index 1 and 4,5,6 at index 0.
    swap[0] = 1;
    swap[1] = 0;
    ku_VecT<db_Obj*> skip;
    skip[0] = g2;
    dm_copyGeomsToReorderedFrag(old.get(), target.get(), swap, skip);
    ASSERT_EQ(target->confsSize(), 2);  // g1 and g3
    EXPECT_EQ(target->firstGeom()->point(1)->x, 1.0);
    EXPECT_EQ(target->firstGeom()->point(0)->z, 6.0);
    EXPECT_EQ(target->lowestEnergy, 5.0);  // the 2D geometry does not count

    zt::FragPtr empty = zt::makeFrag("O C", "0-1");
    // With g2 already listed, these two entries cover all three geometries, so nothing is copied
    // and the lowest energy stays unset.
    skip[1] = g1;
    skip[2] = g3;
    dm_copyGeomsToReorderedFrag(old.get(), empty.get(), swap, skip);
    EXPECT_EQ(empty->confsSize(), 0);
    EXPECT_EQ(empty->lowestEnergy, db_UNSET_ENERGY);

    // Without a map the node indices are kept.
    db_Geom* same = du_caFragGeom(target.get(), nullptr);
    // The target's atom 0 is the oxygen, yet it receives the carbon's point: without a map,
    // elements are not compared and index 0 goes to index 0.
    dm_copyOldGeomToNewGeom(old.get(), g1, target.get(), same);
    EXPECT_EQ(same->point(0)->x, 1.0);
}

TEST(GeomCopies, Stops)
{
    zt::FragPtr a = zt::makeFrag("C", "", "0,0,0");
    zt::FragPtr b = zt::makeFrag("C", "", "0,0,0");
    ku_VecT<int> map;
    map[0] = 0;
    ku_VecT<db_Obj*> notGeom;
    // An atom fits the list's db_Obj pointer type but is not a geometry, which is what triggers
    // the last stop in the table.
    notGeom[0] = a.atom(0);
    struct Case {
        std::string expected;
        // The call is stored instead of made, so that it runs inside stopText, which turns the
        // stop into text. Each of the first three entries has a single wrong argument: a null
        // geometry, or one belonging to the other fragment.
        std::function<void()> call;
    } cases[] = {
        {"sc: nil dbOldGeom passed!", [&] { dm_copyOldGeomToNewGeom(a.get(), nullptr, b.get(), b.geom(), map); }},
        {"sc: old dbFrag mismatch!", [&] { dm_copyOldGeomToNewGeom(a.get(), b.geom(), b.get(), b.geom(), map); }},
        {"sc: new dbFrag mismatch!", [&] { dm_copyOldGeomToNewGeom(a.get(), a.geom(), b.get(), a.geom(), map); }},
        {"dmtopol:: null geom", [&] { dm_copyGeomsToReorderedFrag(a.get(), b.get(), map, notGeom); }},
    };
    for (const Case& c : cases) EXPECT_EQ(zt::stopText(c.call), c.expected);
}

}  // namespace
