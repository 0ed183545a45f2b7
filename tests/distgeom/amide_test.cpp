// Amide and ester bonds in embedding: every acyclic amide, urea and carbamate C-N
// bond and every acyclic ester or acid C(=O)-O bond gets a form requirement (ring
// bonds none), and the embedded geometries show the form drawn: secondary amides
// trans unless their rare cis start was drawn, esters and acids always Z.
#include <gtest/gtest.h>

#include "amideForms.h"
#include "geCheck.h"
#include "geDriver.h"
#include "geembed.h"
#include "smiles.h"

namespace {

struct Case {
    const char* smiles;
    int requirements;  // amide and ester bonds with a form requirement
    int amides;        // acyclic C(=O)-N(H)-R bonds
    int esters;        // acyclic C(=O)-O-R bonds
};

const Case cases[] = {
    {"CC(=O)NC", 1, 1, 0},          // N-methylacetamide
    {"CC(=O)Nc1ccccc1", 1, 1, 0},   // acetanilide
    {"CNC(=O)NC", 2, 2, 0},         // N,N'-dimethylurea
    {"COC(=O)NC", 2, 1, 1},         // methyl N-methylcarbamate: both C(=O) bonds
    {"CC(=O)OC", 1, 0, 1},          // methyl acetate
    {"CCOC(=O)c1ccccc1", 1, 0, 1},  // ethyl benzoate
    {"CC(=O)O", 1, 0, 1},           // acetic acid: the O-H syn
    {"CC(C)C(=O)NC(C)C", 1, 1, 0},  // N-isopropyl isobutyramide
    {"O=C1CCCCN1", 0, 0, 0},        // valerolactam: a ring bond
    {"O=C1CCCCO1", 0, 0, 0},        // valerolactone
    {"CC(=O)N(C)C", 1, 0, 0},       // N,N-dimethylacetamide: its own cis share
};

int requirements(ge_Disgeom* dg)
{
    int n = 0;
    for (ge_PeptideConstraint* pc = ge_fDisgeomPeptideConstraint(dg); pc; pc = ge_nPeptideConstraint(pc)) ++n;
    return n;
}

int drawnCis(ge_Disgeom* dg)
{
    int n = 0;
    for (ge_PeptideConstraint* pc = ge_fDisgeomPeptideConstraint(dg); pc; pc = ge_nPeptideConstraint(pc))
        n += pc->drawnCis == 1 ? 1 : 0;
    return n;
}

TEST(GeAmideForms, EmbeddingsShowTheDrawnForm)
{
    for (const Case& c : cases) {
        zt::FragPtr frag = zt::smiles(c.smiles, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch));
        ASSERT_TRUE(frag) << c.smiles;
        db_Frag* f = frag.get();
        db_ScopedUBit all;
        f->setNodeBits(all.get(), true);
        ge_Disgeom* dg = ge_buildDisgeom(f, all.get(), 0, 80.0, 50.0, 3, db_NO_UBIT);
        ASSERT_TRUE(dg) << c.smiles;
        EXPECT_EQ(requirements(dg), c.requirements) << c.smiles;
        ge_rPeptideSeedCounter(220864);
        for (int k = 0; k < 10; ++k) {
            db_Geom* g = du_caFragGeom(f, nullptr);
            int tries = 3;
            short chiral = 0, cisTrans = 0, dist = 0, ok2D = 0;
            ge_embedDBGeom(dg, 220864 + 100 * k, g, 0, tries, 80.0, 50.0, chiral, cisTrans, dist, ok2D);
            const zt::AmideForms forms = zt::amideForms(f, g);
            EXPECT_EQ(forms.cis, c.amides ? drawnCis(dg) : 0) << c.smiles << " seed " << k;
            EXPECT_EQ(forms.trans + forms.cis, c.amides) << c.smiles;
            EXPECT_EQ(forms.z, c.esters) << c.smiles << " seed " << k;
            EXPECT_EQ(forms.e, 0) << c.smiles << " seed " << k;
            EXPECT_TRUE(ge_tPeptideFormsOK(dg)) << c.smiles << " seed " << k;
        }
        ge_purgeDisgeom(dg);
    }
}

}  // namespace
