// Atom hydrophobicity: the unit-sphere grid, the accessible surface of an atom,
// the heavy-neighbour table, the polar marks and factors, and the settings checks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "fixture.h"
#include "fxhydrophobicity.h"
#include "messages.h"
#include "settings.h"
#include "smiles.h"
#include "stops.h"

namespace {

// The hydrophobicity of every heavy atom of the fragment, in node order.
std::vector<double> heavyValues(db_Frag* frag, db_Geom* geom = nullptr)
{
    fx_FltArray* values = fx_cFltArray();
    fx_cFltArrayelem(values, frag->nodesSize());
    fx_Geomvol* volume = fx_buildGeomvol(geom);
    fx_calcAtomHydrophobicity(frag, geom, volume, fx_gDefaultGrid(), values, 0);
    if (volume) fx_purgeGeomvol(volume);
    std::vector<double> out;
    for (int i = 0; i < frag->nodesSize(); ++i) {
        const db_Atom* a = db_vNodeAtom(frag->node(i));
        if (a->elem()->atomicNumber() != 1) out.push_back(fx_gFltArrayelem(values, i));
        else EXPECT_EQ(fx_gFltArrayelem(values, i), 0.0);
    }
    fx_kFltArrayelem(values);
    fx_kFltArray(values);
    return out;
}

TEST(Hydrophobicity, GridHas38UnitVectorsOnFiveLatitudes)
{
    fx_Grid* g = fx_gDefaultGrid();
    EXPECT_EQ(g, fx_gDefaultGrid());
    ASSERT_EQ(fx_sGridPoint(g), 38);
    EXPECT_EQ(fx_slGridPoint(g), 0);
    EXPECT_EQ(fx_suGridPoint(g), 37);
    for (int i = 0; i < 38; ++i) EXPECT_NEAR(fx_iGridPoint(g, i)->length(), 1.0, 1e-12) << i;
    EXPECT_EQ(*fx_iGridPoint(g, 0), ku_Point(0, 0, 1));
    EXPECT_EQ(*fx_iGridPoint(g, 1), ku_Point(0, 0, -1));
    EXPECT_NEAR(fx_iGridPoint(g, 2)->x, 0.5, 1e-12);
    EXPECT_NEAR(fx_iGridPoint(g, 2)->z, std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(fx_iGridPoint(g, 3)->z, -std::sqrt(3.0) / 2, 1e-12);
    EXPECT_NEAR(fx_iGridPoint(g, 10)->z, 0.5, 1e-12);
    EXPECT_NEAR(fx_iGridPoint(g, 13)->y, std::sqrt(3.0) / 2 * std::sqrt(0.5), 1e-12);  // 45 degrees
    EXPECT_NEAR(fx_iGridPoint(g, 26)->x, 1.0, 1e-12);
    EXPECT_NEAR(fx_iGridPoint(g, 29)->y, 1.0, 1e-12);  // 90 degrees
}

TEST(Hydrophobicity, IsolatedAtomWithGeometryIsFullyAccessible)
{
    zt::FragPtr f = zt::makeFrag("C", "", "10,20,30");
    const double r = f.atom(0)->elem()->clashRadius();
    fx_Geomvol* v = fx_buildGeomvol(f.geom());
    EXPECT_EQ(fx_sAtomAccessiblePoints(v, f.geom(), f.atom(0), fx_gDefaultGrid()), 38.0);
    fx_purgeGeomvol(v);
    EXPECT_NEAR(heavyValues(f.get(), f.geom())[0], r * r / 196.0, 1e-9);
}

TEST(Hydrophobicity, NeighbourBuriesTheFacingPoints)
{
    // Two carbons 150 pm apart on x: each loses the points facing the other, the
    // same number for both.
    zt::FragPtr f = zt::makeFrag("C C", "0-1", "0,0,0; 150,0,0");
    fx_Geomvol* v = fx_buildGeomvol(f.geom());
    const double a = fx_sAtomAccessiblePoints(v, f.geom(), f.atom(0), fx_gDefaultGrid());
    const double b = fx_sAtomAccessiblePoints(v, f.geom(), f.atom(1), fx_gDefaultGrid());
    EXPECT_LT(a, 38.0);
    EXPECT_GT(a, 19.0);
    EXPECT_EQ(a, b);
    // Far apart and unbonded, neither is buried.
    *db_f2ConfNodePoint(f.geom(), f.atom(1)) = ku_Point(5000, 0, 0);
    fx_purgeGeomvol(v);
    v = fx_buildGeomvol(f.geom());
    EXPECT_EQ(fx_sAtomAccessiblePoints(v, f.geom(), f.atom(0), fx_gDefaultGrid()), 38.0);
    fx_purgeGeomvol(v);
    EXPECT_EQ(fx_buildGeomvol(nullptr), nullptr);
}

TEST(Hydrophobicity, TableWithoutGeometryByHeavyNeighbours)
{
    struct Case {
        const char* smiles;
        std::vector<double> values;
    };
    const Case cases[] = {
        {"C", {150}},
        {"CC", {100, 100}},
        {"CCC", {100, 50, 100}},
        {"CC(C)C", {100, 12, 100, 100}},
        {"CC(C)(C)C", {100, 0, 100, 100, 100}},
        {"CSC", {100, 50, 100}},  // a thioether sulphur scores like a carbon
    };
    for (const Case& c : cases) EXPECT_EQ(heavyValues(zt::smiles(c.smiles).get()), c.values) << c.smiles;
}

TEST(Hydrophobicity, PolarAtomsAndTheirSurroundings)
{
    struct Case {
        const char* smiles;
        const char* key;  // a setting to change, or null
        int value;
        std::vector<double> values;
    };
    const char* ohnh = "FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOHNH";
    const char* odouble = "FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromOWithDoubleBond";
    const Case cases[] = {
        // Hydroxyl: within two bonds 0; one bond; the oxygen alone (fOne 0.25 on 50).
        {"CCCO", ohnh, 2, {100, 0, 0, 0}},
        {"CCCO", ohnh, 1, {100, 50, 0, 0}},
        {"CCCO", ohnh, 0, {100, 50, 12.5, 0}},
        // Amines: one tertiary nitrogen gives fOne, two give fTwo (0).
        {"CN(C)C", nullptr, 0, {25, 0, 25, 25}},
        {"CN(C)CN(C)C", nullptr, 0, {25, 0, 25, 0, 0, 25, 25}},
        {"COCOC", nullptr, 0, {25, 0, 0, 0, 25}},
        // Ketone: with nODouble 0 the carbonyl carbon gets fOSS x fOne; with 2 the
        // carbonyl carbon and its neighbours score 0 and the next atoms get fOSS.
        {"CCC(=O)C", odouble, 0, {100, 50, 0.6 * 0.25 * 12, 0, 100}},
        {"CCC(=O)C", odouble, 2, {60, 0, 0, 0, 0}},
        // Sulphone: valence above 2 scores 0 through the cleared candidate bit.
        {"CS(=O)(=O)C", nullptr, 0, {0, 0, 0, 0, 0}},
        // A charged atom: everything within two bonds of it.
        {"CCC[N+](C)(C)C", nullptr, 0, {100, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        zt::FragPtr f = zt::smiles(c.smiles);
        zt::ScopedSetting s(c.key ? c.key : ohnh, c.key ? c.value : 2);
        std::vector<double> got = heavyValues(f.get());
        ASSERT_EQ(got.size(), c.values.size()) << c.smiles;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.values[i], 1e-12) << c.smiles << " " << i;
    }
}

TEST(Hydrophobicity, OutOfRangeSettingsAreResetWithAMessage)
{
    zt::FragPtr f = zt::smiles("CCCO");
    {
        zt::ScopedSetting sh("FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH", 2);
        zt::MessageRecorder messages;
        heavyValues(f.get());
        EXPECT_EQ(messages.values("FXValueNotAllowedSetToDefault3"),
                  std::vector<std::string>{"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH"});
        EXPECT_EQ(messages.find("FXValueNotAllowedSetToDefault3")->msgClass, 6);
        EXPECT_EQ(messages.find("FXValueNotAllowedSetToDefault3")->project, 17);
        EXPECT_EQ(ku_varGetInt(sh.var()), 1);
    }
    struct Case {
        double factor;
        bool reset;
    };
    for (const Case c : {Case{0.0, false}, Case{-0.1, true}}) {
        // The settings store refuses a negative factor; one put in directly is
        // still reset by the mapping.
        zt::ScopedSetting one("FunctionMapping.Hydrophobe.Atom.factorOneNeighboringOOrN", 0.0);
        ku_var::Value raw;
        raw.real = c.factor;
        one.var()->setValue(raw);
        zt::MessageRecorder messages;
        heavyValues(f.get());
        EXPECT_EQ(messages.has("FXValueNotAllowedSetToDefault11"), c.reset) << c.factor;
        EXPECT_EQ(ku_varGetFloat(one.var()), c.reset ? 0.25 : c.factor);
    }
}

TEST(Hydrophobicity, SurfaceValuesOfALongChainStayFinite)
{
    zt::FragPtr f = zt::bigChain(300);
    const std::vector<double> v = heavyValues(f.get(), f.geom());
    ASSERT_EQ(v.size(), 300u);
    for (double x : v) {
        EXPECT_TRUE(std::isfinite(x));
        EXPECT_GE(x, 0.0);
    }
    // Inner carbons of a regular chain all see the same surface.
    EXPECT_NEAR(v[100], v[200], 1e-9);
}

TEST(Hydrophobicity, NeighbourBoxesFindWhatAFullScanFinds)
{
    // A tree of carbons: the accessible points from the boxed volume agree with
    // those of a volume without boxes (every record a candidate).
    zt::FragPtr f = zt::bigTree(120);
    fx_Geomvol* boxed = fx_buildGeomvol(f.geom());
    fx_Geomvol* plain = fx_buildGeomvol(f.geom());
    delete[] plain->boxes->start;
    delete[] plain->boxes->items;
    delete plain->boxes;
    plain->boxes = nullptr;
    for (int i = 0; i < f->nodesSize(); ++i)
        EXPECT_EQ(fx_sAtomAccessiblePoints(boxed, f.geom(), f.atom(i), fx_gDefaultGrid()),
                  fx_sAtomAccessiblePoints(plain, f.geom(), f.atom(i), fx_gDefaultGrid()))
            << i;
    fx_purgeGeomvol(boxed);
    fx_purgeGeomvol(plain);
}

}  // namespace
