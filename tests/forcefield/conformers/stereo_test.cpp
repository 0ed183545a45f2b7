// Conformational analysis keeps the drawn stereochemistry: the acceptance test
// rejects a conformer whose drawn centre, read from its coordinates, is inverted or
// too flat to tell, and every conformer a run writes, read back from its own
// coordinates, has the configuration of its input at every drawn centre and double
// bond. The molecules are strained rings (epoxides, an aziridine, cyclopropanes,
// bicyclic bridgeheads) and drug-like molecules with drawn centres.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "confSupport.h"
#include "geDisgeom.h"
#include "dmBondDirections.h"
#include "dmSmiles.h"
#include "dmVector.h"

namespace {

// The canonical text of the fragment with its direction codes as they stand.
std::string canonical(db_Frag* f)
{
    ku_str text;
    dm_generateCanonSmiles(f, text);
    return text.c_str();
}

// The canonical text with the configuration read back from one geometry. The
// reading may mark a centre unknown; the atoms' stereo flags are put back after.
std::string readBack(db_Frag* f, db_Geom* g)
{
    std::vector<unsigned> flags;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) flags.push_back(a->stereoFlags());
    dm_setBondDirectionFlags(f, g, 0);
    std::string text = canonical(f);
    size_t k = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) a->setStereoFlags(flags[k++]);
    return text;
}

// Moves atom `moved` along the normal of the plane of atoms a, b, c: its height over
// the plane is multiplied by `scale`.
void scaleHeight(db_Geom* g, db_Frag* f, int moved, int a, int b, int c, double scale)
{
    const ku_Point pa = *db_f2ConfNodePoint(g, f->node(a));
    ku_Point n = (*db_f2ConfNodePoint(g, f->node(b)) - pa).cross(*db_f2ConfNodePoint(g, f->node(c)) - pa);
    n = n / std::sqrt(n.dot(n));
    ku_Point* p = db_f2ConfNodePoint(g, f->node(moved));
    *p = *p - (1.0 - scale) * (*p - pa).dot(n) * n;
}

TEST(ConfStereo, AcceptanceRejectsACentreInvertedOrPressedFlat)
{
    // (S)-glycidyl isopropyl ether: the epoxide carbon 5 bears the exocyclic carbon
    // 4, its drawn hydrogen 6 and the ring atoms 7 and 8. Its minimised conformer is
    // taken again with one neighbour's height over the plane of the other three
    // (through the centre for carbon 4) scaled: a tenth of its height leaves carbon 4
    // about 5 degrees above the ring plane, -1 mirrors it to the hydrogen's side.
    // The chiral terms of the distance-geometry problem get bounds that let the
    // centre go flat, as loose bounds of a strained ring do: the configuration must
    // still be read from the coordinates.
    struct Case {
        const char* name;
        int moved, plane0;
        double scale;
        short accepted;
    };
    const Case cases[] = {{"as minimised", 4, 5, 1.0, 1},      {"carbon 4, a tenth", 4, 5, 0.1, 0},
                          {"carbon 4, a twentieth", 4, 5, 0.05, 0}, {"carbon 4 mirrored", 4, 5, -1.0, 0},
                          {"hydrogen, a fifth", 6, 4, 0.2, 0}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles("CC(C)OC[C@@H]1CO1", ept::quietH);
        ASSERT_EQ(ept::run(f.get(), 1), 1);
        scaleHeight(f->firstGeom(), f.get(), c.moved, c.plane0, 7, 8, c.scale);
        ept::Acceptance a(f.get(), false);
        a.accept();  // builds the problem of the structure test
        ge_Disgeom* dg = a.sub->GEDisgeom;
        ASSERT_TRUE(dg);
        for (ge_DGVol* v = ge_fDisgeomDGChiralVol(dg); v; v = ge_nDisgeomDGChiralVol(dg, v)) {
            if (v->lower > 0.0) v->lower = 0.0;
            if (v->upper < 0.0) v->upper = 0.0;
        }
        EXPECT_EQ(a.accept(), c.accepted) << c.name;
    }
}

TEST(ConfStereo, AcceptanceRejectsADoubleBondTwistedTooFar)
{
    // (E)-pent-2-ene: C1 and C4 on the double bond C2=C3. The minimised conformer is
    // taken with C4 (and its ethyl end) turned about the double bond by 0, 50 and 80
    // degrees: an 80-degree twist leaves the bond's configuration in doubt.
    struct Case {
        double degrees;
        short accepted;
    };
    const Case cases[] = {{0.0, 1}, {50.0, 1}, {80.0, 0}};
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles("C/C=C/CC", ept::quietH);
        ASSERT_EQ(ept::run(f.get(), 1), 1);
        db_Geom* g = f->firstGeom();
        const ku_Point p2 = *db_f2ConfNodePoint(g, f->node(1)), p3 = *db_f2ConfNodePoint(g, f->node(2));
        double axis[3] = {p3.x - p2.x, p3.y - p2.y, p3.z - p2.z};
        dm_normalizeVector(axis);
        // Every atom on C3's side of the double bond but C3 itself: C4, C5 and
        // their hydrogens, and the hydrogen on C3.
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
            const int i = a->index();
            db_Atom* nb = du_tAtomIsHydrogen(a) ? db_oOtherAtomBond(a->firstBond(), a) : a;
            const int owner = nb->index();
            if (owner < 2 || i == 2) continue;
            ku_Point* p = db_f2ConfNodePoint(g, a);
            double v[3] = {p->x - p3.x, p->y - p3.y, p->z - p3.z};
            dm_turnVector(c.degrees * 3.14159265358979323846 / 180.0, axis, v);
            *p = ku_Point(p3.x + v[0], p3.y + v[1], p3.z + v[2]);
        }
        ept::Acceptance a(f.get(), false);
        ep_recordSubConfCisTransPattern(a.model.get(), a.sub, a.working);
        EXPECT_EQ(a.accept(), c.accepted) << c.degrees;
    }
}

TEST(ConfStereo, EveryKeptConformerHasTheInputConfiguration)
{
    struct Case {
        const char* name;
        const char* smiles;
        int wanted;
    };
    const Case cases[] = {
        {"isopropyl glycidyl ether", "CC(C)OC[C@@H]1CO1", 20},
        {"its enantiomer", "CC(C)OC[C@H]1CO1", 20},
        {"2-methylaziridine ethyl ester", "CCOC(=O)C[C@H]1CN1", 20},
        {"trans-1,2-dimethylcyclopropane", "C[C@@H]1C[C@H]1C", 10},
        {"1-methylcyclopropyl ethanol", "C[C@H](O)C1(C)CC1", 10},
        {"bicyclo[2.1.0]pentane bridgeheads", "C1C[C@H]2C[C@@H]12", 5},
        {"norcamphor", "O=C1C[C@@H]2CC[C@H]1C2", 10},
        {"cis-stilbene oxide", "c1ccccc1[C@@H]1O[C@@H]1c1ccccc1", 10},
        {"E-hex-4-en-3-ol", "C/C=C/[C@H](O)CC", 10},
        {"alanine ethyl ester", "CCOC(=O)[C@@H](C)N", 20},
        {"ephedrine", "CN[C@@H](C)[C@H](O)c1ccccc1", 20},
        {"propranolol", "CC(C)NC[C@H](O)COc1cccc2ccccc12", 20},
        {"menthol", "CC(C)[C@@H]1CC[C@@H](C)C[C@H]1O", 20},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ASSERT_TRUE(f) << c.name;
        const std::string input = canonical(f.get());
        EXPECT_GE(ept::run(f.get(), c.wanted), 1) << c.name;
        int geom = 0;
        for (db_Geom* g : ept::geoms(f.get())) EXPECT_EQ(readBack(f.get(), g), input) << c.name << " #" << ++geom;
    }
}

}  // namespace
