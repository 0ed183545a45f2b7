// Stereo refresh and the integrity update: names for fragments and
// conformations, which geometry's direction codes remain, which layouts take
// the chirality, centring, the valid byte, and the refusals.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../stereo/stereoTestSupport.h"
#include "dminteg.h"
#include "fixture.h"
#include "fixtureStereo.h"
#include "query.h"
#include "smiles.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/db/dbVisProp.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duVisProp.h"

namespace {

using stt::neighbour;

// CHFClBr with hydrogens as atoms and no stereo flags (the reader marks an
// unmarked centre unknown); its own geometry is R (H away, Br -> Cl -> F
// clockwise), addMirror adds its mirror image (S).
struct Halomethane {
    // Initialised before the constructor body, which reads both c and r out of this fragment. c
    // and r are borrowed pointers that live as long as the fragment does.
    zt::FragPtr f = zt::smilesWithGeometry("FC(Cl)Br");
    db_Atom* c = nullptr;
    db_Geom* r = nullptr;
    Halomethane()
    {
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) a->setStereoFlags(0);
        // F is written first in the SMILES, so it is atom 0, and the carbon is its one bonded
        // neighbour.
        c = neighbour(f.atom(0), "C");
        r = f.geom();
        // The centre and its four neighbours are placed by hand, so the handedness follows from
        // the argument order and not from the coordinates that came with the SMILES.
        zt::placeTetrahedron(r, c, neighbour(c, "H"), neighbour(c, "Br"), neighbour(c, "Cl"), neighbour(c, "F"));
    }
    // Appends the copy after the last conformation. The position matters: a refresh without a
    // given geometry leaves the codes of the last one, so after this call those are the mirror
    // image's.
    db_Geom* addMirror()
    {
        db_Geom* g = du_caFragGeom(r, f->lastConf());
        zt::mirrorZ(g);
        return g;
    }
    // The layout takes its coordinates from the R geometry but no chirality record. A record found
    // on it later was therefore written by the call under test.
    db_Flat* addFlat()
    {
        db_Flat* flat = du_caFragFlat(f.get(), f->lastConf());
        du_FlatFromGeom(r, flat);
        return flat;
    }
    // The direction codes at the centre, in its bond order.
    std::vector<int> codes() const
    {
        // Two separately built molecules can be compared by these vectors, because both come from
        // the same SMILES and list the bonds at the centre in the same order.
        std::vector<int> out;
        for (db_Bond* b = c->firstBond(); b; b = c->nextBond(b)) out.push_back(db_gBondAtomDirection(b, c));
        return out;
    }
    // The chirality is stored per conformation, so one centre can be R in one geometry, S in the
    // other and unset in a layout at the same time.
    int record(db_Conf* conf) const { return du_gAtomCIPChirality(c, conf); }
};

// Owns a compound built in the test (and the fragments handed to it).
struct CompoundPtr {
    db_Compound* c = db_cCompound();
    CompoundPtr() = default;
    // Two copies would delete the same compound twice.
    CompoundPtr(const CompoundPtr&) = delete;
    CompoundPtr& operator=(const CompoundPtr&) = delete;
    ~CompoundPtr() { du_deleteCompound(c); }
    // Ownership passes from the smart pointer to the compound, so the caller goes on with the
    // returned pointer. Atoms, geometries and layouts of the fragment keep their addresses, since
    // the fragment itself does not move.
    db_Frag* adopt(zt::FragPtr& f)
    {
        db_Frag* raw = f.release();
        c->addFrag(raw);
        return raw;
    }
};

TEST(FragIntegrity, NamesTheFragmentAndSetsTheValidByte)
{
    struct Case {
        const char* what;
        const char* name;                  // the fragment's own name
        std::vector<const char*> others;   // names of the other fragments of its compound
        bool inCompound;
        bool connected;
        const char* expected;
        int valid;
    } cases[] = {
        {"unnamed, alone", "", {}, false, true, "UnnamedFrag-1", 1},
        {"unnamed, first name refused", "", {"UnnamedFrag-1"}, true, true, "UnnamedFrag-2", 1},
        {"unnamed, two refused", "", {"UnnamedFrag-2", "UnnamedFrag-1"}, true, true, "UnnamedFrag-3", 1},
        {"named", "ethanol", {"UnnamedFrag-1"}, true, true, "ethanol", 1},
        {"invalid: two parts", "", {}, false, false, "UnnamedFrag-1", 0},
    };
    for (const Case& c : cases) {
        // The disconnected case has two atoms without a bond, and valence 0 agrees with that, so
        // the missing connection is what makes it invalid.
        zt::FragPtr f = c.connected ? zt::smiles("CCO") : zt::makeFrag("C:0 O:0");
        f->setName(c.name);
        f->valid = 1 - c.valid;  // the update must overwrite it
        CompoundPtr compound;
        db_Frag* frag = f.get();
        // The others join the compound before the fragment under test. In the third case their
        // names stand in falling order: number 1 passes "UnnamedFrag-2" but is refused by
        // "UnnamedFrag-1", and number 2 is then refused by the name already passed. A single walk
        // through the list would stop at 2; the expected result is 3.
        if (c.inCompound) {
            for (const char* other : c.others) {
                zt::FragPtr o = zt::makeFrag("C");
                o->setName(other);
                compound.adopt(o);
            }
            frag = compound.adopt(f);
        }
        // An empty text means that the call returned normally. An invalid fragment is a result
        // kept in the valid byte, not a programming error, so the last case must not stop either.
        EXPECT_EQ(zt::stopText([&] { dm_updateFragIntegrity(frag, 0, 0); }), "") << c.what;
        EXPECT_EQ(frag->name(), ku_str(c.expected)) << c.what;
        EXPECT_EQ(frag->valid, c.valid) << c.what;
    }
}

TEST(FragIntegrity, UseFirstGeomChoosesTheGeometryOfTheCodes)
{
    // Reference codes, taken with the geometry named explicitly. The flag's effect is then
    // measured against them on fresh molecules.
    std::vector<int> fromR, fromS;
    {
        Halomethane h;
        db_Geom* s = h.addMirror();
        dm_refreshAllStereochemistry(h.f.get(), h.r);
        fromR = h.codes();
        dm_refreshAllStereochemistry(h.f.get(), s);
        fromS = h.codes();
    }
    for (short useFirst : {0, 1}) {
        // Built anew in each pass, so no codes, records or generated names carry over from the
        // pass before.
        Halomethane h;
        db_Geom* s = h.addMirror();
        dm_updateFragIntegrity(h.f.get(), useFirst, 0);
        // With flag 1 the codes come from the first geometry (R), with 0 from the last (S). The
        // chirality records checked next do not depend on the flag: each geometry gets its own.
        EXPECT_EQ(h.codes(), useFirst ? fromR : fromS) << useFirst;
        EXPECT_EQ(h.record(h.r), db_ChiralityR) << useFirst;
        EXPECT_EQ(h.record(s), db_ChiralityS) << useFirst;
        EXPECT_EQ(h.f->name(), ku_str("UnnamedFrag-1")) << useFirst;
        EXPECT_EQ(h.r->name(), ku_str("Geom1")) << useFirst;
        EXPECT_EQ(s->name(), ku_str("Geom2")) << useFirst;
        EXPECT_EQ(h.f->valid, 1) << useFirst;
    }
}

TEST(FragIntegrity, ConformationNamesAndCentring)
{
    // Two geometries named alike: the first keeps the name, the second gets a
    // generated one; an unnamed one gets the next; layouts are named separately.
    zt::FragPtr f = zt::makeFrag("C O", "0-1", "100,0,0; 300,40,-20");
    db_Geom* g1 = f.geom();
    // The second argument is the conformation to insert after, which gives the order g1, g2, g3,
    // flat. The generated names depend on this order.
    db_Geom* g2 = du_caFragGeom(g1, g1);
    db_Geom* g3 = du_caFragGeom(g1, g2);
    db_Flat* flat = du_caFragFlat(f.get(), g3);
    du_FlatFromGeom(g1, flat);
    g1->setName("A");
    g2->setName("A");
    dm_updateFragGeoms(f.get(), 0);
    EXPECT_EQ(g1->name(), ku_str("A"));
    // The number counts generated names, not positions: g2 stands second but receives the first
    // free name.
    EXPECT_EQ(g2->name(), ku_str("Geom1"));
    EXPECT_EQ(g3->name(), ku_str("Geom2"));
    EXPECT_EQ(flat->name().length(), 0);
    EXPECT_EQ(g1->point(0)->x, 100.0);  // centre 0 moves nothing
    dm_updateFragFlats(f.get(), 0);
    EXPECT_EQ(flat->name(), ku_str("Flat1"));
    dm_updateFlat(flat, 0);
    EXPECT_EQ(flat->name(), ku_str("Flat1"));  // a unique name stays

    // The whole update centres layouts always, geometries on request.
    for (short centreGeoms : {0, 1}) {
        zt::FragPtr m = zt::makeFrag("C O", "0-1", "100,0,0; 300,40,-20");
        db_Flat* layout = du_caFragFlat(m.get(), m.geom());
        du_FlatFromGeom(m.geom(), layout);
        dm_updateFragIntegrity(m.get(), 1, centreGeoms);
        // The middle of the two points is (200, 20, -10). Subtracting it takes x from 100 to -100,
        // z of the second point from -20 to -10 and, in the layout, y from 40 to 20.
        EXPECT_DOUBLE_EQ(m.geom()->point(0)->x, centreGeoms ? -100.0 : 100.0) << centreGeoms;
        EXPECT_DOUBLE_EQ(m.geom()->point(1)->z, centreGeoms ? -10.0 : -20.0) << centreGeoms;
        EXPECT_DOUBLE_EQ(layout->point(0)->x, -100.0) << centreGeoms;
        EXPECT_DOUBLE_EQ(layout->point(1)->y, 20.0) << centreGeoms;
        // The layout is flat: z is 0 here although the source geometry has -20 at this node.
        EXPECT_EQ(layout->point(1)->z, 0.0) << centreGeoms;
    }

    // A fragment without nodes has nothing to centre and is no error.
    zt::FragPtr empty = zt::makeFrag("");
    // There is no conformation to insert after, hence the null. The layout holds no points, yet
    // the update still has to name it.
    db_Flat* emptyFlat = du_caFragFlat(empty.get(), nullptr);
    EXPECT_EQ(zt::stopText([&] { dm_updateFragIntegrity(empty.get(), 0, 1); }), "");
    EXPECT_EQ(emptyFlat->name(), ku_str("Flat1"));
}

TEST(StereoRefresh, DirectionCodesComeFromTheGivenOrTheLastGeometry)
{
    Halomethane h;
    db_Geom* s = h.addMirror();
    dm_refreshAllStereochemistry(h.f.get(), h.r);
    const std::vector<int> fromR = h.codes();
    dm_refreshAllStereochemistry(h.f.get(), s);
    const std::vector<int> fromS = h.codes();
    // Both checks are needed for the rest of the test. If the two code sets were equal, or all
    // zero, a match with fromS would not show which geometry had been used.
    EXPECT_NE(fromR, fromS);
    EXPECT_NE(fromR, std::vector<int>(4, 0));

    dm_refreshAllStereochemistry(h.f.get(), nullptr);
    EXPECT_EQ(h.codes(), fromS);  // the second geometry's codes remain
    EXPECT_EQ(h.record(h.r), db_ChiralityR);
    EXPECT_EQ(h.record(s), db_ChiralityS);
    EXPECT_TRUE(h.c->stereoFlags() & db_StereoCenter);

    // An atom that is no centre loses stale codes.
    db_Atom* fluorine = neighbour(h.c, "F");
    // A bond holds one code for each end. This one is set at the fluorine end, apart from the
    // codes at the carbon that codes() reads.
    db_rBondAtomDirection(fluorine->firstBond(), fluorine, 3);
    dm_refreshAllStereochemistry(h.f.get(), nullptr);
    EXPECT_EQ(db_gBondAtomDirection(fluorine->firstBond(), fluorine), 0);
}

TEST(StereoRefresh, WhichLayoutsTakeTheChirality)
{
    // The first layout always; the second only in a compound, or by the full
    // refresh, which also updates the other fragments of the compound.
    enum Op { Fix, Refresh };
    struct Case {
        Op op;
        bool inCompound;
        int first, second, neighbourFlat;  // records after the call
    } cases[] = {
        {Fix, false, db_ChiralityR, db_ChiralityNone, db_ChiralityNone},
        {Fix, true, db_ChiralityR, db_ChiralityR, db_ChiralityNone},
        {Refresh, false, db_ChiralityR, db_ChiralityR, db_ChiralityNone},
        {Refresh, true, db_ChiralityR, db_ChiralityR, db_ChiralityS},
    };
    for (const Case& c : cases) {
        Halomethane h, other;
        // The neighbour is made S while the first molecule is R, so an S in its layout must come
        // from its own geometry and cannot have been carried over.
        zt::mirrorZ(other.r);
        db_Flat* f1 = h.addFlat();
        db_Flat* f2 = h.addFlat();
        db_Flat* otherFlat = other.addFlat();
        // The instance shows the second layout, the one whose treatment differs between the cases.
        db_ConfInst* inst = new db_ConfInst(f2);
        dm_fixStereochemistry(other.r);  // recorded, not yet shown in its layout
        CompoundPtr compound;
        db_Frag* frag = h.f.get();
        if (c.inCompound) {
            // h.f gives up the fragment here, so frag takes its place. h.c, f1 and f2 stay usable
            // because the compound keeps the fragment alive.
            frag = compound.adopt(h.f);
            compound.adopt(other.f);
        }
        if (c.op == Fix)
            dm_fixStereochemistry(frag);
        else
            dm_refreshAllStereochemistry(frag, nullptr);
        // Numbers the cases 0 to 3 in table order, for example Refresh in a compound: 1 * 2 + 1 =
        // 3.
        const int what = static_cast<int>(c.op) * 2 + (c.inCompound ? 1 : 0);
        EXPECT_EQ(h.record(f1), c.first) << what;
        EXPECT_EQ(h.record(f2), c.second) << what;
        EXPECT_EQ(other.record(otherFlat), c.neighbourFlat) << what;
        // An updated layout restyles the atoms of its instances.
        db_VisProp* style = du_gConfInstVisObjVisProp(inst, neighbour(h.c, "Br"), db_VisPropAtomStyleName);
        // Without an update the instance has no atom style for bromine, as in the first case,
        // where the second layout is passed over.
        EXPECT_EQ(style != nullptr, c.second != db_ChiralityNone) << what;
    }
}

TEST(StereoRefresh, AFragmentWithoutGeometriesKeepsItsLayouts)
{
    zt::FragPtr f = zt::smiles("F[C@H](Cl)Br");
    ASSERT_TRUE(f);
    db_Atom* c = neighbour(f.atom(0), "C");
    db_Flat* flat = du_caFragFlat(f.get(), nullptr);
    // The SMILES describes the R form, so this S is deliberately its opposite. Chirality
    // recomputed from the atom's own marks would show up as a change.
    du_rAtomCIPChirality(c, flat, db_ChiralityS);
    du_r2ConfEdgeBondStyle(flat, c->firstBond(), db_BondStyleHashedWedge12);
    dm_fixStereochemistry(f.get());
    // A null geometry is accepted here and changes nothing, whereas a null layout is refused.
    dm_fixStereochemistry(flat, nullptr);
    dm_refreshAllStereochemistry(f.get(), nullptr);
    EXPECT_EQ(du_gAtomCIPChirality(c, flat), db_ChiralityS);
    EXPECT_EQ(du_g2ConfEdgeBondStyle(flat, c->firstBond()), db_BondStyleHashedWedge12);
}

TEST(StereoRefresh, CopyOrRecomputeChemicalProperties)
{
    for (short recompute : {0, 1}) {
        Halomethane h;
        // The mirror image is made before the source gets its record and its bond style. Whatever
        // s carries at the end therefore came through dm_copyGeomChemProps.
        db_Geom* s = h.addMirror();
        dm_fixStereochemistry(h.r);
        du_r2ConfEdgeBondStyle(h.r, h.c->firstBond(), db_BondStyleDashedLine);
        dm_copyGeomChemProps(h.r, s, recompute);
        // Plain copying hands over R although the coordinates of s are S; recomputing reads the
        // coordinates and gives S. The dashed style shows the same split: it travels with the copy
        // and is absent after recomputing.
        EXPECT_EQ(h.record(s), recompute ? db_ChiralityS : db_ChiralityR) << recompute;
        EXPECT_EQ(du_g2ConfEdgeBondStyle(s, h.c->firstBond()), recompute ? 0 : db_BondStyleDashedLine) << recompute;
    }
}

TEST(StereoRefresh, Refusals)
{
    Halomethane h, other;
    zt::QueryPtr qp;
    // One query atom is enough; the geometry and the layout added below let the query be refused
    // through each overload of dm_fixStereochemistry.
    dq_addQAtom(qp.q, nullptr);
    db_Geom* qGeom = du_caFragGeom(qp.q, nullptr);
    db_Flat* qFlat = du_caFragFlat(qp.q, qGeom);
    db_Flat* loose = new db_Flat();  // a layout of no fragment
    struct Case {
        // The calls are stored and run later, one by one, inside stopText. Null arguments are cast
        // where dm_fixStereochemistry can take either a geometry or a fragment, since a bare
        // nullptr would be ambiguous.
        std::function<void()> call;
        const char* text;
    } cases[] = {
        {[] { dm_fixStereochemistry(static_cast<db_Geom*>(nullptr)); }, "dm_fixStereochemistry: Null Geom!\n"},
        {[] { dm_fixStereochemistry(nullptr, nullptr); }, "dm_fixStereochemistry: Null Flat!\n"},
        {[&] { dm_fixStereochemistry(loose, nullptr); }, "dm_fixStereochemistry: Null Frag!\n"},
        {[] { dm_fixStereochemistry(static_cast<db_Frag*>(nullptr)); }, "dm_fixStereochemistry: Null Frag!\n"},
        {[] { dm_refreshAllStereochemistry(nullptr, nullptr); }, "dm_refreshAllStereochemistry: Null Frag!\n"},
        {[] { dm_copyGeomChemProps(nullptr, nullptr, 1); }, "dm_fixStereochemistry: Null Geom!\n"},
        {[] { dm_updateGeom(nullptr, 0); }, "dm_updateGeom: Null Geom!\n"},
        {[] { dm_updateFlat(nullptr, 0); }, "dm_updateFlats: Null Flat!\n"},
        {[] { dm_updateFragGeoms(nullptr, 0); }, "dm_updateFragGeoms: Null Frag!\n"},
        {[] { dm_updateFragFlats(nullptr, 0); }, "dm_updateFragFlats: Null Frag!\n"},
        {[] { dm_updateFragIntegrity(nullptr, 0, 0); }, "dm_updateFragIntegrity: Null Frag!\n"},
        {[&] { dm_fixStereochemistry(qp.q); }, "dm_fixStereochemistry: Frag is a Query!\n"},
        {[&] { dm_fixStereochemistry(qGeom); }, "dm_fixStereochemistry: Frag is a Query!\n"},
        {[&] { dm_fixStereochemistry(qFlat, nullptr); }, "dm_fixStereochemistry: Frag is a Query!\n"},
        {[&] { dm_refreshAllStereochemistry(qp.q, nullptr); }, "dm_refreshAllStereochemistry: Frag is a Query!\n"},
        {[&] { dm_updateFragIntegrity(qp.q, 0, 0); }, "dm_updateFragIntegrity: Frag is a Query!\n"},
        {[&] { dm_refreshAllStereochemistry(h.f.get(), other.r); }, "dm_refreshAllStereochemistry: Frag-Geom Mis-match!\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(zt::stopText(c.call), c.text);
    // No fragment owns this layout, so the test deletes it, and does so after the loop because one
    // stored call still uses it.
    delete loose;

    // The mismatch is found before anything changes.
    dm_refreshAllStereochemistry(h.f.get(), h.r);
    const std::vector<int> before = h.codes();
    // Mirroring after the refresh makes the stored codes and the R record out of date. A refresh
    // that started work before checking the geometry's owner would turn them into the S values,
    // and the two checks below would see it.
    zt::mirrorZ(h.r);
    EXPECT_NE(zt::stopText([&] { dm_refreshAllStereochemistry(h.f.get(), other.r); }), "");
    EXPECT_EQ(h.codes(), before);
    EXPECT_EQ(h.record(h.r), db_ChiralityR);
}

}  // namespace
