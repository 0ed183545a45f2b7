// Cumulenes in the force field: a torsion across each chain of cumulated double bonds
// keeps the planes of the two ends at right angles for an even count of double bonds
// (allenes, carbodiimides) and in one plane for an odd count (butatrienes), from a
// Cartesian minimisation alone and through the conformational analysis.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "conformers/confSupport.h"

namespace {

constexpr double pi = 3.14159265358979323846;

struct Case {
    const char* smiles;
    int outer1, end1, end2, outer2;  // a dihedral across the chain, SMILES atom order
    int dihedrals;                   // of the chain's torsion
    bool perpendicular;              // even count of double bonds
};

// The pentadiene's two ends each hold a methyl and a hydrogen; tetramethylallene's
// two methyls; butatriene only hydrogens (atoms 4 and 6 are the first hydrogens of
// its ends).
const Case kCases[] = {
    {"CC=C=CC", 0, 1, 3, 4, 4, true},        {"CC(C)=C=C(C)C", 0, 1, 4, 5, 4, true},
    {"CN=C=NC", 0, 1, 3, 4, 1, true},        {"C=C=C=C", 4, 0, 3, 6, 4, false},
    {"CC=C=C=CC", 0, 1, 4, 5, 4, false},
};

// The dihedral in degrees, folded to [0, 180].
double foldedDihedral(db_Geom* g, db_Frag* f, const Case& c)
{
    double phi = du_calcDihedral(db_f2ConfNodePoint(g, f->node(c.outer1)), db_f2ConfNodePoint(g, f->node(c.end1)),
                                 db_f2ConfNodePoint(g, f->node(c.end2)), db_f2ConfNodePoint(g, f->node(c.outer2)));
    phi = std::fabs(std::remainder(phi, 2.0 * pi));
    return phi * 180.0 / pi;
}

// How far the dihedral lies from what the chain wants: 90 degrees, or 0 or 180.
double miss(double folded, bool perpendicular)
{
    return perpendicular ? std::fabs(folded - 90.0) : std::min(folded, 180.0 - folded);
}

ep_CumuleneTorsion* cumuleneTorsion(ep_SubFrag* s)
{
    ep_CumuleneTorsion* found = nullptr;
    for (int i = 0; i < ept::termCount(s, ep_TorsionKind); ++i) {
        ep_Torsion* t = ep_vIntCrdTorsion(ept::term(s, ep_TorsionKind, i));
        if (ep_tTorsionCumulene(t)) {
            EXPECT_EQ(found, nullptr);
            found = static_cast<ep_CumuleneTorsion*>(t);
        }
    }
    return found;
}

TEST(EpCumulenes, OneTorsionAcrossEachChain)
{
    for (const Case& c : kCases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ept::ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_CumuleneTorsion* t = cumuleneTorsion(m.sub());
        ASSERT_TRUE(t) << c.smiles;
        EXPECT_EQ(t->LeftNode, ept::atomNode(m.sub(), f.get(), c.end1)) << c.smiles;
        EXPECT_EQ(t->RightNode, ept::atomNode(m.sub(), f.get(), c.end2)) << c.smiles;
        EXPECT_EQ(t->Dihed.count, c.dihedrals) << c.smiles;
        for (int i = t->Dihed.lower; i < t->Dihed.end(); ++i)
            EXPECT_NEAR(t->Dihed.at(i)->phase, c.perpendicular ? 0.5 * pi : 0.0, 1e-12) << c.smiles;
    }
    // A single double bond, or two that are not cumulated, get none.
    for (const char* text : {"CC=CC", "C=CC=C"}) {
        zt::FragPtr f = zt::smiles(text, ept::quietH);
        ept::ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        EXPECT_EQ(cumuleneTorsion(m.sub()), nullptr) << text;
    }
}

TEST(EpCumulenes, GradientMatchesCentralDifferences)
{
    for (const Case& c : kCases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        zt::crudePlace(f.get(), 11u);
        ept::ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_SubFrag* s = m.sub();
        ep_SubConf* sc = ep_caSubFragSubConf(s);
        ep_deactivateFragSubConfs(m.get());
        ep_activateFragSubConf(m.get(), s, 0, sc);
        ep_fillSubConfLiveVDWPairs(sc);
        ep_loadDBGeomSubConf(f->ownGeom(), m.get(), s, sc);
        m->mode = 2;
        ep_computeFragEnergyAndGradient(m.get());
        const int n = m->crdCount;
        const std::vector<double> g(m->CrdGrad.elements, m->CrdGrad.elements + n);
        double* x = m->Crd.elements;
        for (int i = 0; i < n; ++i) {
            const double keep = x[i], h = 1e-6;
            x[i] = keep + h;
            const double ep = ep_computeSubConfEnergy(m.get(), sc);
            x[i] = keep - h;
            const double em = ep_computeSubConfEnergy(m.get(), sc);
            x[i] = keep;
            EXPECT_NEAR((ep - em) / (2.0 * h), g[static_cast<size_t>(i)], 1e-5 * std::max(1.0, std::fabs(g[i])))
                << c.smiles << " coordinate " << i;
        }
    }
}

TEST(EpCumulenes, CartesianMinimisationTurnsTheEnds)
{
    for (const Case& c : kCases)
        for (unsigned seed : {3u, 5u, 8u}) {
            zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
            db_Geom* g = zt::crudePlace(f.get(), seed);
            ept::ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
            int cycles = 2000;
            double e = 0.0;
            ep_minimizeDBGeomCartesianSpace(m.get(), g, cycles, e);
            EXPECT_LT(miss(foldedDihedral(g, f.get(), c), c.perpendicular), 10.0) << c.smiles << " seed " << seed;
        }
}

TEST(EpCumulenes, EveryConformerKeepsTheEnds)
{
    for (const Case& c : kCases) {
        zt::FragPtr f = zt::smiles(c.smiles, ept::quietH);
        ASSERT_GT(ept::run(f.get(), 10), 0) << c.smiles;
        for (db_Geom* g : ept::geoms(f.get()))
            EXPECT_LT(miss(foldedDihedral(g, f.get(), c), c.perpendicular), 10.0) << c.smiles;
    }
}

}  // namespace
