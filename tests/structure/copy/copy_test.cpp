// Fragment copies: what a copy carries over (groups, substituents, markers,
// measures, one geometry and one layout), hydrogens left out, names kept apart
// from the destination's and restored on the source, instance transforms.
#include <gtest/gtest.h>

#include <cmath>

#include "copy/dmiFragCopy.h"
#include "dmFragCopy.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duGroup.h"
#include "zym/du/duSubstit.h"
#include "zym/du/duTrans.h"

namespace {

using zt::FragPtr;

// Ethanol with hydrogens and its staggered geometry, a layout, a marker and a
// measure, a substituent "OH" (O and its H, the C-O and O-H bonds) nested in a
// pure group of the whole heavy skeleton.
struct Source {
    FragPtr f = zt::ethanol(true);
    // Members are initialised in the order of declaration, so f must stay above geom.
    db_Geom* geom = f->ownGeom();
    db_Flat* flat = nullptr;
    db_Substit* oh = nullptr;
    db_Group* skeleton = nullptr;
    Source()
    {
        du_rConfName(geom, ku_str("g1"));
        flat = du_caFragFlat(f.get(), nullptr);
        du_rConfName(flat, ku_str("f1"));
        // These points differ from the geometry's, so a layout that was really copied can be told
        // from one derived from the geometry. The loop runs before the marker exists and therefore
        // places only atoms.
        for (int i = 0; i < f->nodesSize(); ++i) *db_f2ConfNodePoint(flat, f->node(i)) = ku_Point(10.0 * i, -5.0 * i, 0.0);
        db_Marker* m = du_addMarker(f.get(), 6);
        du_addMeasure(f.get(), f->node(0), m, 42.0);
        // The group must exist before the substituent, which takes it as its parent. It gets four
        // nodes and no bonds.
        skeleton = du_addGroup(f.get(), nullptr, nullptr);
        for (int i = 0; i < 3; ++i) du_addGroupNode(skeleton, f->node(i));
        du_addGroupNode(skeleton, f->node(8));  // the hydroxyl hydrogen
        oh = du_addSubstit(f.get(), static_cast<db_SElem*>(nullptr), skeleton, 2, ku_str("OH"));
        du_addGroupNode(oh, f->node(2));
        du_addGroupNode(oh, f->node(8));
        du_addGroupEdge(oh, f->edge(1));
        du_addGroupEdge(oh, f->edge(5));
    }
};

// Nodes and edges are both searched, because a marker is stored as a node and a measure as an
// edge.
int count(const db_Frag* f, db_ObjKind kind)
{
    int n = 0;
    for (int i = 0; i < f->nodesSize(); ++i) n += f->node(i)->objKind() == kind;
    for (int i = 0; i < f->edgesSize(); ++i) n += f->edge(i)->objKind() == kind;
    return n;
}

// Returns null when there is no substituent and the last one when there are several, so it suits
// fragments known to hold one. Pure groups are skipped, as their conversion yields null.
db_Substit* onlySubstit(const db_Frag* f)
{
    db_Substit* found = nullptr;
    for (int i = 0; i < f->groupsSize(); ++i)
        if (db_Substit* s = db_vGroupSubstit(f->group(i))) found = s;
    return found;
}

TEST(DmFragCopy, CopyCarriesEverythingWithHydrogens)
{
    Source s;
    // The arguments are the source, a layout and its instance, a geometry and its instance, and a
    // flag that is 1 to keep hydrogens and 0 to leave them out.
    FragPtr c(dm_copyFragFlatGeom(s.f.get(), s.flat, nullptr, s.geom, nullptr, 1));
    EXPECT_EQ(db_gFragName(c.get()), ku_str("copyFrag"));
    EXPECT_EQ(c->nodesSize(), s.f->nodesSize());
    EXPECT_EQ(c->edgesSize(), s.f->edgesSize());
    EXPECT_EQ(count(c.get(), db_kMarker), 1);
    EXPECT_EQ(count(c.get(), db_kMeasure), 1);
    ASSERT_EQ(c->groupsSize(), 2);
    db_Substit* oh = onlySubstit(c.get());
    ASSERT_NE(oh, nullptr);
    EXPECT_EQ(oh->name(), ku_str("OH"));
    EXPECT_EQ(oh->nodeMembsSize(), 2);
    EXPECT_EQ(oh->edgeMembsSize(), 2);
    ASSERT_EQ(oh->parentMembsSize(), 1);  // still nested in the skeleton group
    // Four members are the three heavy atoms and the hydroxyl hydrogen, which tells the skeleton
    // group from the substituent with its two.
    EXPECT_EQ(db_oGroupParentGMemb(oh->parentMemb(0))->nodeMembsSize(), 4);

    ASSERT_NE(c->ownGeom(), nullptr);
    ASSERT_NE(c->ownFlat(), nullptr);
    EXPECT_EQ(c->ownGeom()->name(), ku_str("g1"));
    EXPECT_EQ(c->ownFlat()->name(), ku_str("f1"));
    // The copy keeps the node order, so one index serves both fragments. The loop includes the
    // marker's point.
    for (int i = 0; i < s.f->nodesSize(); ++i) {
        EXPECT_EQ(*db_f2ConfNodePoint(c->ownGeom(), c->node(i)), *db_f2ConfNodePoint(s.geom, s.f->node(i)));
        EXPECT_EQ(*db_f2ConfNodePoint(c->ownFlat(), c->node(i)), *db_f2ConfNodePoint(s.flat, s.f->node(i)));
    }
}

TEST(DmFragCopy, SubstituentKindsStylesAndAliases)
{
    Source s;
    db_SElem* kind = new db_SElem(ku_str("Hydroxyl"));
    db_fDBHeader()->addGElem(kind, nullptr);
    db_Substit* typed = du_addSubstit(s.f.get(), kind, nullptr, 3, ku_str("T"));
    db_rSubstitStyle(typed, 5);
    db_Alias* alias = db_cAlias();
    db_rAliasName(alias, ku_str("hydroxy"));
    // This substituent was made without a kind, so the kind found on its copy must have been
    // created by the copy, while the typed one above shares its existing kind.
    db_rSubstitAlias(s.oh, alias);
    db_rSubstitStyle(s.oh, 2);
    FragPtr c(dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, nullptr, nullptr, 1));
    db_Substit* t = du_findSubstit(c.get(), ku_str("T"));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(db_oGElemGroup(t), kind);  // the same kind
    EXPECT_EQ(db_gSubstitStyle(t), 5);
    EXPECT_EQ(db_gSubstitType(t), 3);
    db_Substit* oh = du_findSubstit(c.get(), ku_str("OH"));
    ASSERT_NE(db_fSubstitAlias(oh), nullptr);
    EXPECT_EQ(db_gAliasName(db_fSubstitAlias(oh)), ku_str("hydroxy"));
    EXPECT_EQ(db_gGElemName(db_oGElemGroup(oh)), ku_str("hydroxy"));  // a kind of its own, named by the alias
    EXPECT_EQ(db_gSubstitStyle(oh), 2);
}

TEST(DmFragCopy, HydrogensLeftOutWithTheirBondsAndMemberships)
{
    Source s;
    // Heavy atoms come first in the source, so leaving out the hydrogens does not renumber atoms
    // 0-2, and the same index can be compared on both sides.
    FragPtr c(dm_copyFragFlatGeom(s.f.get(), s.flat, nullptr, s.geom, nullptr, 0));
    EXPECT_EQ(du_sFragAtom(c.get()), 3);
    EXPECT_EQ(du_sFragBond(c.get()), 2);
    // The measure survives because its ends, carbon 0 and the marker, both stay.
    EXPECT_EQ(count(c.get(), db_kMeasure), 1);
    db_Substit* oh = onlySubstit(c.get());
    // Of oxygen and its hydrogen only the oxygen is left, and of the two bonds only the one
    // between heavy atoms.
    EXPECT_EQ(oh->nodeMembsSize(), 1);
    EXPECT_EQ(oh->edgeMembsSize(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(*db_f2ConfNodePoint(c->ownGeom(), c->node(i)), *db_f2ConfNodePoint(s.geom, s.f->node(i)));
}

TEST(DmFragCopy, ClashingNamesStayApartAndTheSourceKeepsItsOwn)
{
    Source s;
    // The name starts with the prefix that dmi_rootName strips, so it checks that a name which
    // merely looks like a temporary one arrives whole in the destination and stays whole in the
    // source.
    db_Substit* oddName = du_addSubstit(s.f.get(), static_cast<db_SElem*>(nullptr), nullptr, 2, ku_str("%COPY%x"));
    FragPtr dst = zt::alkane(1);
    db_Geom* dg = du_caFragGeom(dst.get(), nullptr);
    db_Flat* df = du_caFragFlat(dst.get(), nullptr);
    du_addSubstit(dst.get(), static_cast<db_SElem*>(nullptr), nullptr, 2, ku_str("OH"));
    // A source layout and geometry need counterparts in the destination to receive their points,
    // hence df and dg. The call returns the destination it was given.
    ASSERT_EQ(dm_appendFragFlatGeom(s.f.get(), s.flat, nullptr, s.geom, nullptr, 1, dst.get(), df, nullptr, dg, nullptr), dst.get());
    EXPECT_EQ(s.oh->name(), ku_str("OH"));
    EXPECT_EQ(oddName->name(), ku_str("%COPY%x"));
    EXPECT_NE(du_findSubstit(dst.get(), ku_str("OH-01")), nullptr);
    EXPECT_NE(du_findSubstit(dst.get(), ku_str("%COPY%x")), nullptr);
    EXPECT_EQ(dst->nodesSize(), 1 + s.f->nodesSize());
}

TEST(DmFragCopy, AStoppedCopyRestoresTheSourceNamesAndLeavesNoFragment)
{
    Source s;
    db_Group* outer = du_addGroup(s.f.get(), nullptr, nullptr);
    du_addGroupGroup(s.skeleton, outer);  // a pure group nested in another: refused
    FragPtr dst = zt::alkane(1);
    // The equal name forces the copy to deal with a clash before it stops, which gives the check
    // of the source's name its point.
    du_addSubstit(dst.get(), static_cast<db_SElem*>(nullptr), nullptr, 2, ku_str("OH"));
    int groupsBefore = dst->groupsSize();
    EXPECT_EQ(zt::stopText([&] { dm_appendFragFlatGeom(s.f.get(), nullptr, nullptr, nullptr, nullptr, 1, dst.get(), nullptr, nullptr, nullptr, nullptr); }),
              "copyGroupInfo : nested groups not implemented!!\n");
    EXPECT_EQ(s.oh->name(), ku_str("OH"));
    EXPECT_GT(dst->groupsSize(), groupsBefore);  // an existing destination keeps what was made
    EXPECT_EQ(zt::stopText([&] { dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, nullptr, nullptr, 1); }),
              "copyGroupInfo : nested groups not implemented!!\n");
    EXPECT_EQ(s.oh->name(), ku_str("OH"));
}

TEST(DmFragCopy, RootNames)
{
    struct Case {
        const char* name;
        const char* root;
    } cases[] = {
        {"%COPY%R-01", "R"},   {"%COPY%R-1", "R"},       {"%COPY%R-123", "R"}, {"%COPY%R-0123", "R-0123"},
        {"%COPY%R01", "R01"},  {"%COPY%R", "R"},         {"%COPY%", ""},       {"%COPY%-7", ""},
        {"R-01", "R-01"},      {"%COPX%R-01", "%COPX%R-01"}, {"%COP", "%COP"},
    };
    // Without the prefix a name is returned as it is, so "R-01" keeps its number. With it, a dash
    // and one to three digits at the end go too: "%COPY%R-123" gives "R", but four digits stay, as
    // in "R-0123".
    for (const Case& c : cases) EXPECT_EQ(dmi_rootName(ku_str(c.name)), ku_str(c.root)) << c.name;
}

TEST(DmFragCopy, LayoutsNeedAGeometryAndAreDerivedWithoutASourceLayout)
{
    Source s;
    // A layout is passed without a geometry, and the copy then gets neither.
    FragPtr flatOnly(dm_copyFragFlatGeom(s.f.get(), s.flat, nullptr, nullptr, nullptr, 1));
    EXPECT_EQ(flatOnly->ownFlat(), nullptr);
    EXPECT_EQ(flatOnly->ownGeom(), nullptr);

    FragPtr derived(dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, s.geom, nullptr, 1));
    ASSERT_NE(derived->ownFlat(), nullptr);
    const ku_Point* g = db_f2ConfNodePoint(s.geom, s.f->node(2));
    // With a geometry but no layout, the layout takes x and y from the geometry and sets z to 0.
    EXPECT_EQ(*db_f2ConfNodePoint(derived->ownFlat(), derived->node(2)), ku_Point(g->x, g->y, 0.0));
}

TEST(DmFragCopy, InstanceTransformsCarryThePoints)
{
    Source s;
    db_ConfInst* inst = new db_ConfInst(s.geom);
    db_fConfInstPositionTrans(inst)->t[0] = 100.0;
    // A quarter turn about z takes (x, y) to (-y, x). With the shift of 100 in x, a point at (10,
    // 0) would end at (100, 10).
    du_rotateTrans(db_fConfInstCompositeTrans(inst), std::acos(-1.0) / 2, 0.0, 0.0, 1.0);
    FragPtr moved(dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, s.geom, inst, 1));
    const ku_Point* p = db_f2ConfNodePoint(s.geom, s.f->node(2));
    const ku_Point* q = db_f2ConfNodePoint(moved->ownGeom(), moved->node(2));
    EXPECT_NEAR(q->x, -p->y + 100.0, 1e-9);  // turned first, then shifted
    EXPECT_NEAR(q->y, p->x, 1e-9);

    FragPtr dst = zt::alkane(1);
    db_Geom* dg = du_caFragGeom(dst.get(), nullptr);
    // This instance gets the same transforms as the source's. Appending applies the source
    // transform and undoes the destination's, so the two cancel and the points arrive unchanged.
    db_ConfInst* dinst = new db_ConfInst(dg);
    *db_fConfInstPositionTrans(dinst) = *db_fConfInstPositionTrans(inst);
    *db_fConfInstCompositeTrans(dinst) = *db_fConfInstCompositeTrans(inst);
    dm_appendFragFlatGeom(s.f.get(), nullptr, nullptr, s.geom, inst, 1, dst.get(), nullptr, nullptr, dg, dinst);
    // The methane carbon is node 0 of the destination, so source node 2 lands at 1 + 2 = 3.
    const ku_Point* r = db_f2ConfNodePoint(dg, dst->node(3));
    EXPECT_NEAR(r->x, p->x, 1e-9);
    EXPECT_NEAR(r->y, p->y, 1e-9);
    // dinst was made for dg, so pairing it with the source geometry is refused.
    EXPECT_EQ(zt::stopText([&] { dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, s.geom, dinst, 1); }),
              "copyGeomAndFlat : Conf - ConfInst mismatch!!\n");
}

TEST(DmFragCopy, RefusedArguments)
{
    Source s;
    FragPtr other = zt::alkane(2);
    db_Geom* foreign = du_caFragGeom(other.get(), nullptr);
    EXPECT_EQ(zt::stopText([] { dm_copyFragFlatGeom(nullptr, nullptr, nullptr, nullptr, nullptr, 1); }), "dm_copyFragFlatGeom : null Frag!!\n");
    EXPECT_EQ(zt::stopText([&] { dm_copyFragFlatGeom(s.f.get(), nullptr, nullptr, foreign, nullptr, 1); }),
              "dm_appendFragFlatGeom : Frag - Geom mismatch!!\n");
    // The source geometry is valid here, but the destination offers none to receive it.
    EXPECT_EQ(zt::stopText([&] {
                  dm_appendFragFlatGeom(s.f.get(), nullptr, nullptr, s.geom, nullptr, 1, other.get(), nullptr, nullptr, nullptr, nullptr);
              }),
              "dm_appendFragFlatGeom : null Geom!!\n");
    EXPECT_EQ(zt::stopText([&] {
                  dm_appendFragFlatGeom(s.f.get(), nullptr, nullptr, nullptr, nullptr, 1, s.f.get(), nullptr, nullptr, nullptr, nullptr);
              }),
              "dm_appendFragFlatGeom : Frag copied into itself!!\n");
}

}  // namespace
