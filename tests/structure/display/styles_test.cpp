// 2D display styles of atoms, bonds and substituent groups.
#include <gtest/gtest.h>

#include <string>

#include "dmDisplayStyles.h"
#include "fixture.h"
#include "smiles.h"
#include "stops.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duVisProp.h"

namespace {

// A fragment with a layout shown through one instance.
struct Shown {
    zt::FragPtr frag;
    db_Flat* flat = nullptr;
    db_ConfInst* inst = nullptr;
    // The fragment is moved in first, and the layout is then built from the member, because the
    // parameter is empty after the move. The instance comes last, since it needs the layout.
    explicit Shown(zt::FragPtr f) : frag(std::move(f))
    {
        flat = du_caFragFlat(frag.get(), nullptr);
        inst = new db_ConfInst(flat);
    }
};

// Returns -1 where nothing is stored, so that the tests can tell this from style 0.
int prop(db_ConfInst* inst, const db_Obj* obj, int name)
{
    db_VisProp* p = du_gConfInstVisObjVisProp(inst, obj, name);
    return p ? p->value() : -1;
}

// The size counterpart of prop: a real value, with -1.0 for "not stored".
double size(db_ConfInst* inst, const db_Obj* obj)
{
    db_VisProp* p = du_gConfInstVisObjVisProp(inst, obj, db_VisPropSizeName);
    return p ? p->realValue() : -1.0;
}

TEST(DisplayStyles, AtomStylesFollowElementAndBonds)
{
    // Rows marked -1 expect the property to be absent, not to hold a particular value. In "C#CC"
    // atoms 0 and 1 share the triple bond, and atom 2 is the methyl carbon.
    struct Case {
        const char* smiles;
        int atom;
        int style;    // -1: none
        double size;  // -1: none
    } cases[] = {
        {"C#CC", 0, 5, db_SPOT_SIZE},        // alkyne carbons
        {"C#CC", 1, 5, db_SPOT_SIZE},
        {"C#CC", 2, -1, -1.0},               // the methyl carbon has a carbon neighbour
        {"C=C=C", 1, 5, db_SPOT_SIZE},       // allene centre
        {"C=C=C", 0, -1, -1.0},              // one double bond
        {"C", 0, 5, 0.33 * db_SPOT_SIZE},    // methane
        {"N", 0, 3, -1.0},
        {"CO", 1, 3, -1.0},
        {"ClC(Cl)Cl", 0, 3, -1.0},
        {"C=O", 0, -1, -1.0},                // a carbonyl carbon: one double bond
    };
    for (const Case& c : cases) {
        Shown s(zt::smiles(c.smiles));
        db_Atom* a = s.frag.atom(c.atom);
        // Earlier settings go: a size and a hydrogen display.
        du_rConfInstVisObjSize(s.inst, a, 99.0);
        // These settings are put there on purpose: without them, an absent size or hydrogen
        // display would not prove that the call removes old values.
        du_setConfInstVisObjOnOffValue(s.inst, a, db_VisPropHydrogenDisplayName, 1);
        dm_setAtomVisProps(s.inst, a);
        EXPECT_EQ(prop(s.inst, a, db_VisPropAtomStyleName), c.style) << c.smiles << " " << c.atom;
        EXPECT_DOUBLE_EQ(size(s.inst, a), c.size) << c.smiles << " " << c.atom;
        EXPECT_EQ(prop(s.inst, a, db_VisPropHydrogenDisplayName), -1) << c.smiles;
    }
}

TEST(DisplayStyles, CarbonsOfUnusualBondingAndHydrogens)
{
    // Two triple bonds, and a carbon without bonds.
    Shown s(zt::makeFrag("C C C C", "0-1:300 1-2:300"));
    // Style 5 is stored beforehand, so that finding none afterwards shows a removal.
    du_rConfInstNodeAtomStyle(s.inst, s.frag.atom(1), db_VisPropAtomStyleName, 5);
    dm_setAtomVisProps(s.inst, s.frag.atom(1));
    EXPECT_EQ(prop(s.inst, s.frag.atom(1), db_VisPropAtomStyleName), -1);
    dm_setAtomVisProps(s.inst, s.frag.atom(3));
    // A carbon without any bond is treated as methane is in the table above: style 5 at a third of
    // the usual spot.
    EXPECT_EQ(prop(s.inst, s.frag.atom(3), db_VisPropAtomStyleName), 5);
    EXPECT_DOUBLE_EQ(size(s.inst, s.frag.atom(3)), 0.33 * db_SPOT_SIZE);

    // A hydrogen gets no style here; its size goes all the same.
    Shown m(zt::smiles("C"));
    // The fragment made from "C" has explicit hydrogens, and atom 1 is the first of them.
    db_Atom* h = m.frag.atom(1);
    du_rConfInstVisObjSize(m.inst, h, 5.0);
    dm_setAtomVisProps(m.inst, h);
    EXPECT_EQ(prop(m.inst, h, db_VisPropAtomStyleName), -1);
    EXPECT_EQ(size(m.inst, h), -1.0);
}

TEST(DisplayStyles, FixAtomStylesTheAtomAndItsNeighbours)
{
    Shown s(zt::smiles("C#N"));
    // One call on the carbon must also reach the nitrogen: the carbon, with its triple bond, gets
    // the spot style 5, the nitrogen style 3.
    dm_fixAtomVisProps(s.inst, s.frag.atom(0));
    EXPECT_EQ(prop(s.inst, s.frag.atom(0), db_VisPropAtomStyleName), 5);
    EXPECT_EQ(prop(s.inst, s.frag.atom(1), db_VisPropAtomStyleName), 3);
}

TEST(DisplayStyles, StylizeBondStoresTheStyleOnTheLayoutAndClearsTheEnds)
{
    Shown s(zt::smiles("C#CN"));
    db_Bond* b = s.frag.bond(1);  // C-N
    // This call gives the whole instance its atom styles, so the ends of the bond have something
    // to lose in the next step.
    dm_transferChemPropToVisPropBondStyle(s.inst);
    ASSERT_EQ(prop(s.inst, s.frag.atom(1), db_VisPropAtomStyleName), 5);

    // Solid line on a bond without a stored style: the layout stays empty.
    dm_StylizeBond(b, s.inst, db_BondStyleSolidLine);
    // Solid is the state of a bond with no entry, so asking for it creates none. Both ends lose
    // their style and size all the same.
    EXPECT_TRUE(s.flat->chemProps().empty());
    EXPECT_EQ(prop(s.inst, s.frag.atom(1), db_VisPropAtomStyleName), -1);
    EXPECT_EQ(size(s.inst, s.frag.atom(1)), -1.0);
    EXPECT_EQ(prop(s.inst, s.frag.atom(2), db_VisPropAtomStyleName), -1);

    // A style other than solid is stored on the layout, not on the instance, so it is read back
    // through s.flat.
    dm_StylizeBond(b, s.inst, db_BondStyleWedge12);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, b), db_BondStyleWedge12);
    // Re-applying the atom styles leaves bond styles alone.
    dm_transferChemPropToVisPropBondStyle(s.inst);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, b), db_BondStyleWedge12);
    // The nitrogen, whose style was cleared by dm_StylizeBond, has it again after the atom styles
    // are applied.
    EXPECT_EQ(prop(s.inst, s.frag.atom(2), db_VisPropAtomStyleName), 3);

    // Going back to solid removes the entry instead of storing a solid one: the layout reads 0 and
    // its property list is empty.
    dm_StylizeBond(b, s.inst, db_BondStyleSolidLine);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, b), 0);
    EXPECT_TRUE(s.flat->chemProps().empty());

    // fixBondVisProps: a layout without a style counts as solid; the ends are restyled.
    dm_fixBondVisProps(s.inst, b);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, b), 0);
    EXPECT_EQ(prop(s.inst, s.frag.atom(1), db_VisPropAtomStyleName), 5);
    EXPECT_EQ(prop(s.inst, s.frag.atom(2), db_VisPropAtomStyleName), 3);
}

TEST(DisplayStyles, ABondStyleLeavesWithItsBond)
{
    Shown s(zt::smiles("CCO"));
    db_Bond* b = s.frag.bond(1);
    du_r2ConfEdgeBondStyle(s.flat, b, db_BondStyleHashedWedge21);
    // One entry exists before the deletion, so the empty list afterwards is due to the deletion.
    ASSERT_EQ(s.flat->chemProps().size(), 1u);
    du_deleteBond(b);
    EXPECT_TRUE(s.flat->chemProps().empty());
}

// Ethanol's hydroxyl (O 2 and its hydrogen, bond 1 C-O and the O-H bond) as a
// substituent group of kind `kind`.
db_Substit* hydroxyl(db_Frag* f, int kind)
{
    // Two calls with different kinds give two groups over the same atoms and bonds. The tests use
    // this to set one group against the other.
    db_Substit* g = new db_Substit(f, nullptr, kind, "OH");
    db_Atom* o = db_vNodeAtom(f->node(2));
    g->addNode(o);
    for (db_Bond* b = o->firstBond(); b; b = o->nextBond(b)) {
        // Every bond of the oxygen joins the group, the one to the carbon included, but the carbon
        // does not. The C-O bond therefore leads out of the group and still belongs to it.
        g->addEdge(b);
        db_Atom* other = db_oOtherAtomBond(b, o);
        if (du_tAtomIsHydrogen(other)) g->addNode(other);
    }
    return g;
}

TEST(DisplayStyles, GroupsShownAsSymbolsOrInFull)
{
    Shown s(zt::smiles("CCO"));
    db_Substit* g = hydroxyl(s.frag.get(), 2);
    // Both groups cover the same atoms, so the kind alone decides which one gets the standard
    // style: 2 does, 1 does not.
    db_Substit* other = hydroxyl(s.frag.get(), 1);
    db_Atom* o = s.frag.atom(2);
    db_Bond* co = s.frag.bond(1);
    // The dashed style is stored first, so that the steps below can show whether the layout's
    // value outlives the change of display.
    du_r2ConfEdgeBondStyle(s.flat, co, db_BondStyleDashedLine);

    // The argument 0 asks for symbols and 1 for the full drawing; the group's standard style is
    // then 3 or 0.
    dm_set2DConfInstGroupStyle(s.inst, 0);
    EXPECT_EQ(prop(s.inst, g, db_VisPropStdStyleName), 3);
    EXPECT_EQ(prop(s.inst, other, db_VisPropStdStyleName), -1);  // another kind
    EXPECT_EQ(prop(s.inst, o, db_VisPropAtomStyleName), 0);
    // The bond is hidden by an entry on the instance, while the layout keeps its own dashed style.
    EXPECT_EQ(prop(s.inst, co, db_VisPropBondStyleName), db_BondStyleNone);

    // A bond inside a group shown as a symbol keeps its settings.
    dm_StylizeBond(co, s.inst, db_BondStyleWedge21);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, co), db_BondStyleDashedLine);
    EXPECT_EQ(prop(s.inst, o, db_VisPropAtomStyleName), 0);
    // The later group with a standard style decides.
    du_rConfInstVisObjStdStyle(s.inst, other, db_StdStyleTopological);
    dm_StylizeBond(co, s.inst, db_BondStyleWedge21);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, co), db_BondStyleWedge21);
    // The dashed style is put back before the roles are swapped; otherwise the unchanged value
    // expected next could not be told from the wedge that was just stored.
    du_r2ConfEdgeBondStyle(s.flat, co, db_BondStyleDashedLine);
    du_rConfInstVisObjStdStyle(s.inst, other, db_StdStyleSymbolic);
    // Now the earlier group is in full and the later one is a symbol. The later one decides again,
    // so the bond stays dashed.
    du_rConfInstVisObjStdStyle(s.inst, g, db_StdStyleTopological);
    dm_StylizeBond(co, s.inst, db_BondStyleWedge21);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, co), db_BondStyleDashedLine);
    // The second group loses its standard style, which leaves the first one alone to govern the
    // bond from here on.
    du_dkConfInstVisObjVisProp(s.inst, other, db_VisPropStdStyleName);

    // In full: the layout's style is kept, the instance draws the bond solid and
    // the atoms are styled again.
    dm_set2DConfInstGroupStyle(s.inst, 1);
    EXPECT_EQ(prop(s.inst, g, db_VisPropStdStyleName), 0);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(s.flat, co), db_BondStyleDashedLine);
    // The instance's entry that hid the bond is gone, not replaced by another value.
    EXPECT_EQ(prop(s.inst, co, db_VisPropBondStyleName), -1);
    EXPECT_EQ(prop(s.inst, o, db_VisPropAtomStyleName), 3);
}

TEST(DisplayStyles, AFragmentWithoutSymbolGroupsIsLeftAlone)
{
    Shown s(zt::smiles("CCO"));
    dm_set2DConfInstGroupStyle(s.inst, 0);
    dm_set2DConfInstGroupStyle(s.inst, 1);
    // No group exists, so neither direction may store anything; atoms and bonds would otherwise
    // gain styles that nobody asked for.
    EXPECT_TRUE(s.inst->visProps().empty());
}

TEST(DisplayStyles, SizesCopiedAtLoad)
{
    // These are copies taken while the program loads. A copy made before its source had been
    // initialised would hold zero and fail here.
    EXPECT_EQ(dm_WEDGE_THICKNESS, db_TUBE_SIZE);
    EXPECT_EQ(dm_SPECK_SIZE, db_MIN_SIZE);
}

TEST(DisplayStyles, ProgrammingErrors)
{
    Shown s(zt::smiles("CO"));
    zt::FragPtr otherFrag = zt::smiles("N");
    // This instance shows a geometry of the same fragment, so calls that refuse it do so because
    // it is not 2D and not because of a mismatch.
    db_ConfInst* geomInst = new db_ConfInst(du_caFragGeom(s.frag.get(), nullptr));
    // The group, atom and bond taken from the second fragment are valid in themselves; what is
    // wrong is that they do not belong to the fragment shown.
    db_Substit* foreign = new db_Substit(otherFrag.get(), nullptr, 2, "X");
    db_Atom* a = s.frag.atom(0);
    db_Bond* b = s.frag.bond(0);
    db_Atom* stranger = otherFrag.atom(0);
    db_Bond* strangeBond = otherFrag.bond(0);
    // The stops happen while the array is being filled, in the order written. The loop below
    // merely compares the texts collected.
    struct Case {
        std::string text;
        std::string expected;
    } cases[] = {
        {zt::stopText([&] { dm_setAtomVisProps(nullptr, a); }), "dm_setAtomVisProps: Null ConfInst!\n"},
        {zt::stopText([&] { dm_setAtomVisProps(s.inst, nullptr); }), "dm_setAtomVisProps: Null Atom!\n"},
        {zt::stopText([&] { dm_setAtomVisProps(geomInst, a); }), "dm_setAtomVisProps: Owning Conf is not 2D!\n"},
        {zt::stopText([&] { dm_fixAtomVisProps(nullptr, a); }), "dm_fixAtomVisProps: Null ConfInst!\n"},
        {zt::stopText([&] { dm_fixAtomVisProps(s.inst, nullptr); }), "dm_fixAtomVisProps: Null Atom!\n"},
        {zt::stopText([&] { dm_fixAtomVisProps(s.inst, stranger); }), "dm_fixAtomVisProps: Atom-ConfInst owning Frag Mis-match!\n"},
        {zt::stopText([&] { dm_StylizeBond(nullptr, s.inst, db_BondStyleSolidLine); }), "dm_StylizeBond: null Bond passed!\n"},
        {zt::stopText([&] { dm_StylizeBond(b, nullptr, db_BondStyleSolidLine); }), "dm_StylizeBond: null ConfInst!\n"},
        {zt::stopText([&] { dm_StylizeBond(b, geomInst, db_BondStyleSolidLine); }), "dm_StylizeBond: Owning Conf is not 2D!\n"},
        {zt::stopText([&] { dm_fixBondVisProps(nullptr, b); }), "dm_fixBondVisProps: Null ConfInst!\n"},
        {zt::stopText([&] { dm_fixBondVisProps(s.inst, nullptr); }), "dm_fixBondVisProps: Null Bond!\n"},
        {zt::stopText([&] { dm_fixBondVisProps(s.inst, strangeBond); }), "dm_fixBondVisProps: Bond-ConfInst owning Frag Mis-match!\n"},
        {zt::stopText([&] { dm_transferChemPropToVisPropBondStyle(nullptr); }), "dm_transferChemPropToVisPropBondStyle: Null ConfInst!\n"},
        {zt::stopText([&] { dm_transferChemPropToVisPropBondStyle(geomInst); }), "dm_transferChemPropToVisPropBondStyle: Applied to Geom!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DTopological(nullptr, foreign); }), "dm_setConfInstSubstit2DTopological: Null ConfInst!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DTopological(s.inst, nullptr); }), "dm_setConfInstSubstit2DTopological: Null Substit!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DTopological(geomInst, foreign); }), "dm_setConfInstSubstit2DTopological: Not a Flat!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DTopological(s.inst, foreign); }), "dm_setConfInstSubstit2DTopological: Frag-Substit misMatch!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DSymbolic(nullptr, foreign); }), "dm_setConfInstSubstit2DSymbolic: Null ConfInst!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DSymbolic(s.inst, nullptr); }), "dm_setConfInstSubstit2DSymbolic: Null Substit!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DSymbolic(geomInst, foreign); }), "dm_setConfInstSubstit2DSymbolic: Not a Flat!\n"},
        {zt::stopText([&] { dm_setConfInstSubstit2DSymbolic(s.inst, foreign); }), "dm_setConfInstSubstit2DSymbolic: Frag-Substit misMatch!\n"},
        {zt::stopText([&] { dm_set2DConfInstGroupStyle(nullptr, 1); }), "dm_set2DConfInstGroupStyle: Null ConfInst!\n"},
        {zt::stopText([&] { dm_set2DConfInstGroupStyle(geomInst, 1); }), "dm_set2DConfInstGroupStyle: Null Flat!\n"},
    };
    // The rows also fix the order of the checks: a foreign group together with a geometry instance
    // reports "Not a Flat", so the kind of conformation is tested before the owning fragment.
    for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
