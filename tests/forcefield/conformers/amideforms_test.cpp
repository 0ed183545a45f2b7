// Conformational analysis writes acyclic secondary amides, ureas and carbamates trans
// and acyclic esters and acids Z: the embedding draws the form, and the acceptance
// rejects a conformer whose minimisation turned a bond over its barrier into the
// other form. Ring bonds (a lactam, a lactone) and a tertiary amide have no
// requirement and are only run. With the default "confAnalysis.best.cisPeptideRatio"
// of 0 no embedding starts an acyclic secondary amide cis.
#include <gtest/gtest.h>

#include "amideForms.h"
#include "confSupport.h"

namespace {

struct Case {
    const char* smiles;
    int amides;  // acyclic C(=O)-N(H)-R bonds, each trans in every conformer
    int esters;  // acyclic C(=O)-O-R bonds, each Z in every conformer
};

const Case cases[] = {
    {"CC(=O)NC", 1, 0},          // N-methylacetamide
    {"CC(=O)Nc1ccccc1", 1, 0},   // acetanilide
    {"COC(=O)NC", 1, 1},         // methyl N-methylcarbamate
    {"CNC(=O)NC", 2, 0},         // N,N'-dimethylurea
    {"CC(=O)OC", 0, 1},          // methyl acetate
    {"CCOC(=O)c1ccccc1", 0, 1},  // ethyl benzoate
    {"CC(=O)O", 0, 1},           // acetic acid
    {"CC(C)C(=O)NC(C)C", 1, 0},  // N-isopropyl isobutyramide
    {"O=C1CCCCN1", 0, 0},        // valerolactam
    {"O=C1CCCCO1", 0, 0},        // valerolactone
    {"CC(=O)N(C)C", 0, 0},       // N,N-dimethylacetamide
};

TEST(ConfAmideForms, EveryKeptConformerTransOrZ)
{
    for (const Case& c : cases) {
        zt::FragPtr frag = zt::smiles(c.smiles, ept::quietH);
        ASSERT_TRUE(frag) << c.smiles;
        db_Frag* f = frag.get();
        EXPECT_GT(ept::run(f, 20), 0) << c.smiles;
        int k = 0;
        for (db_Geom* g : ept::geoms(f)) {
            const zt::AmideForms forms = zt::amideForms(f, g);
            EXPECT_EQ(forms.trans, c.amides) << c.smiles << " conformer " << k;
            EXPECT_EQ(forms.cis, 0) << c.smiles << " conformer " << k;
            EXPECT_EQ(forms.z, c.esters) << c.smiles << " conformer " << k;
            EXPECT_EQ(forms.e, 0) << c.smiles << " conformer " << k;
            ++k;
        }
    }
}

}  // namespace
