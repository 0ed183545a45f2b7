// The element table: symbols, the radii behind the standard bond lengths,
// valences and the other per-element values.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "zym/du/du.h"

namespace {

// The ideal-length rule: r1 + r2 - contraction (20.047 for a double bond).
double idealLength(int z1, int z2, double contraction)
{
    return du_getElem(z1)->radius() + du_getElem(z2)->radius() - contraction;
}

TEST(DbElem, RadiiGiveTheStandardSingleAndDoubleBondLengths)
{
    // Half of the C-C length makes the carbon radius 77, so the other single bond lengths fix
    // hydrogen at 32, nitrogen at 70 and oxygen at 66.
    EXPECT_DOUBLE_EQ(idealLength(6, 6, 0.0), 154.0);
    EXPECT_DOUBLE_EQ(idealLength(6, 1, 0.0), 109.0);
    // 154 - 20.047 = 133.953, which misses 134 by 0.047 and so needs the tolerance.
    EXPECT_NEAR(idealLength(6, 6, 20.047), 134.0, 0.1);
    EXPECT_DOUBLE_EQ(idealLength(6, 7, 0.0), 147.0);
    EXPECT_DOUBLE_EQ(idealLength(6, 8, 0.0), 143.0);
}

TEST(DbElem, LegalAndDefaultValences)
{
    struct Case {
        int z;
        int defaultValence;
        std::set<int> legal;
    };
    const Case cases[] = {
        {1, 1, {1}},          {5, 3, {3}},          {6, 4, {4}},       {7, 3, {3}},
        {8, 2, {2}},          {9, 1, {1}},          {14, 4, {4}},      {15, 3, {3, 5}},
        {16, 2, {2, 4, 6}},   {17, 1, {1, 3, 5, 7}}, {35, 1, {1, 3, 5, 7}}, {53, 1, {1, 3, 5, 7}},
    };
    for (const Case& c : cases) {
        const db_Elem* e = du_getElem(c.z);
        EXPECT_EQ(e->defaultValence(), c.defaultValence) << e->symbol().c_str();
        // The range -1 to 8 reaches past both ends of every legal set and covers the gaps too:
        // phosphorus must accept 3 and 5 but refuse 4.
        for (int v = -1; v <= 8; ++v) EXPECT_EQ(e->legalValence(v), c.legal.count(v) == 1) << e->symbol().c_str() << " " << v;
    }
}

TEST(DbElem, EveryElementHasASymbolFoundInOrderAndALegalDefaultValence)
{
    db_Header* h = db_fDBHeader();
    std::set<std::string> symbols;
    int z = 0;
    for (db_Elem* e = h->firstElem(); e; e = h->nextElem(e), ++z) {
        // ASSERT ends the test at a gap or a wrong order, since the checks below take z as the
        // number of e.
        ASSERT_EQ(e->atomicNumber(), z);
        EXPECT_EQ(e->type(), static_cast<db_ElemType>(z));
        EXPECT_TRUE(symbols.insert(e->symbol().std()).second) << e->symbol().c_str();
        EXPECT_EQ(h->findElem(e->symbol()), e);
        EXPECT_TRUE(e->legalValence(e->defaultValence())) << e->symbol().c_str();
        // Together with the check above, this makes the default the smallest legal valence.
        for (int v = 0; v < e->defaultValence(); ++v) EXPECT_FALSE(e->legalValence(v)) << e->symbol().c_str();
        // Entry 0, whose symbol is *, is no real element and is not required to have positive
        // values.
        if (z > 0) {
            EXPECT_GT(e->radius(), 0.0);
            EXPECT_GT(e->clashRadius(), 0.0);
            EXPECT_GT(e->mass(), 0.0);
            EXPECT_GT(e->polarizability(0), 0.0);
        }
    }
    // Numbers 0 to 118 make 119 entries, so 119 itself is the first number past the end and yields
    // null below.
    EXPECT_EQ(z, 119);
    EXPECT_EQ(h->elem(0)->symbol(), ku_str("*"));
    EXPECT_EQ(h->findElem("Og"), du_getElem(118));
    EXPECT_EQ(h->findElem("cl"), nullptr);  // exact match only
    EXPECT_EQ(du_getElem(119), nullptr);
    EXPECT_EQ(du_getElem(-1), nullptr);
    EXPECT_EQ(du_getElem(db_ElemS), du_getElem(16));
}

TEST(DbElem, SpotValues)
{
    const db_Elem* h = du_getElem(db_ElemH);
    const db_Elem* c = du_getElem(db_ElemC);
    const db_Elem* n = du_getElem(db_ElemN);
    const db_Elem* o = du_getElem(db_ElemO);
    EXPECT_EQ(h->clashRadius(), 120.0);
    EXPECT_EQ(c->clashRadius(), 170.0);
    EXPECT_EQ(n->clashRadius(), 155.0);
    EXPECT_EQ(o->clashRadius(), 152.0);
    EXPECT_DOUBLE_EQ(h->electronegativity(), 2.20);
    EXPECT_DOUBLE_EQ(c->electronegativity(), 2.55);
    EXPECT_DOUBLE_EQ(du_getElem(db_ElemF)->electronegativity(), 3.98);
    // 2.5 separates donor elements such as N and O from hydrogen.
    EXPECT_GT(n->electronegativity(), 2.5);
    // Carbon at 2.55 is also above 2.5, so passing this limit does not by itself mark an atom as a
    // donor.
    EXPECT_LT(h->electronegativity(), 2.5);
    EXPECT_NEAR(c->mass(), 12.011, 1e-9);
    EXPECT_NEAR(c->polarizability(0), 1.76, 1e-9);
}

}  // namespace
