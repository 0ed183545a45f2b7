// Which hydrogens stay visible in a display, and what that sets on the instance.
#include <gtest/gtest.h>

#include "dmElemProps.h"
#include "fixture.h"
#include "zym/du/du.h"
#include "zym/du/duVisProp.h"

namespace {

// Methanol with its hydrogens: C 0, O 1, H 2..4 on carbon, H 5 on oxygen.
zt::FragPtr methanol()
{
    // The bond numbers used below follow this list: bond 0 is C-O, bonds 1 to 3 join the carbon to
    // H 2 to 4, and bond 4 is O-H.
    return zt::makeFrag("C O H H H H", "0-1 0-2 0-3 0-4 1-5");
}

// A result of -1 means that the instance stores no style for the atom, which differs from a stored
// style 0.
int atomStyle(db_ConfInst* inst, db_Atom* atom)
{
    db_VisProp* p = du_gConfInstVisObjVisProp(inst, atom, db_VisPropAtomStyleName);
    return p ? p->value() : -1;
}

int hydrogenOn(db_ConfInst* inst, const db_Obj* obj)
{
    // The lookup reports by its return value whether something is stored and hands the value over
    // in v, so a stored "off" (0) stays distinct from "not stored" (-1).
    int v = -1;
    return du_findConfInstVisObjOnOffValue(inst, obj, db_VisPropHydrogenDisplayName, v) ? v : -1;
}

TEST(ImportantHydrogen, HydroxylHydrogenIsShownWithItsBondInALayout)
{
    zt::FragPtr f = methanol();
    db_Flat* flat = du_caFragFlat(f.get(), nullptr);
    db_ConfInst* inst = new db_ConfInst(flat);
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(5)), 1);
    EXPECT_EQ(dm_HydrogenIsImportant(f.atom(2)), 0);
    dm_setImportantHydrogenOn(inst, f.atom(5));
    EXPECT_EQ(hydrogenOn(inst, f.atom(5)), 1);
    // The switch is stored for the bond as well as for the atom; bond 4 is the O-H bond.
    EXPECT_EQ(hydrogenOn(inst, f.bond(4)), 1);
    EXPECT_EQ(atomStyle(inst, f.atom(5)), 3);
}

TEST(ImportantHydrogen, AGeometryGetsNoAtomStyle)
{
    zt::FragPtr f = methanol();
    // The instance shows a geometry in place of a layout. The hydrogen is still switched on, but
    // no 2D atom style is stored.
    db_Geom* geom = du_caFragGeom(f.get(), nullptr);
    db_ConfInst* inst = new db_ConfInst(geom);
    dm_setImportantHydrogenOn(inst, f.atom(5));
    EXPECT_EQ(hydrogenOn(inst, f.atom(5)), 1);
    EXPECT_EQ(atomStyle(inst, f.atom(5)), -1);
}

TEST(ImportantHydrogen, MethylHydrogenFollowsTheDisplaySwitches)
{
    struct Case {
        int instanceWide;  // -1: not stored
        int perAtom;       // -1: not stored
        int style;         // atom style expected on H 2 (-1: none)
        // A value stored for the atom outranks the one for the whole instance: {1, 0} behaves like
        // {-1, 0}. With only the instance-wide switch off, the atom gets its style and its bond
        // gets nothing.
        int bondOn;        // hydrogen display of its bond (-1: none)
    } cases[] = {
        {-1, -1, -1, -1},
        {0, -1, 3, -1},
        {1, -1, -1, -1},
        {1, 0, 3, 1},
        {-1, 0, 3, 1},
        {-1, 1, -1, -1},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = methanol();
        db_ConfInst* inst = new db_ConfInst(du_caFragFlat(f.get(), nullptr));
        // A null object stands for the whole instance. Values of -1 are not stored at all, so the
        // rows also cover absent settings.
        if (c.instanceWide >= 0)
            du_setConfInstVisObjOnOffValue(inst, nullptr, db_VisPropHydrogenDisplayName, c.instanceWide);
        if (c.perAtom >= 0)
            du_setConfInstVisObjOnOffValue(inst, f.atom(2), db_VisPropHydrogenDisplayName, c.perAtom);
        dm_setImportantHydrogenOn(inst, f.atom(2));
        EXPECT_EQ(atomStyle(inst, f.atom(2)), c.style) << c.instanceWide << " " << c.perAtom;
        EXPECT_EQ(hydrogenOn(inst, f.bond(1)), c.bondOn) << c.instanceWide << " " << c.perAtom;
    }
}

TEST(ImportantHydrogen, PropertiesOfADeletedAtomAreForgotten)
{
    zt::FragPtr f = methanol();
    db_ConfInst* inst = new db_ConfInst(du_caFragFlat(f.get(), nullptr));
    dm_setImportantHydrogenOn(inst, f.atom(5));
    // The three are the hydrogen display of the atom, that of its bond, and the atom style.
    ASSERT_EQ(inst->visProps().size(), 3u);
    // The bond goes before the atom it ends on. It takes one property along and the atom the other
    // two, which leaves the list empty.
    db_Bond* b = f.bond(4);
    du_deleteBond(b);
    db_Atom* h = f.atom(5);
    du_deleteAtom(h);
    EXPECT_TRUE(inst->visProps().empty());
}

}  // namespace
