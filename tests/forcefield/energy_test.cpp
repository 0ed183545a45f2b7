// Energies and minimisation: coordinate exchange, the term kernels and their sums,
// the signed dihedral, the analytic gradient against central differences, the
// single-point entries and the cartesian minimiser driver.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "ep.h"
#include "epTestSupport.h"
#include "fixture.h"
#include "messages.h"
#include "paHeader.h"
#include "settings.h"
#include "zym/du/du.h"

namespace {

using ept::ModelPtr;

const double pi = 3.14159265358979323846;

// A parameter file with comments only: every parameter is a built-in default.
class DefaultParams : public ::testing::Test {
protected:
    static std::string path()
    {
        // A static initialised by a lambda: the file is written once, on first use, and the tests
        // that follow share its path.
        static const std::string p = [] {
            std::string name = ::testing::TempDir() + "ep_energy_defaults.par";
            std::ofstream(name) << "! defaults only\n";
            return name;
        }();
        return p;
    }
    // Purging on both sides keeps parameters loaded by another test out of this one and these
    // defaults out of the next. The file setting is already in force here, since members are built
    // before SetUp, and it outlasts TearDown.
    void SetUp() override { pa_purgePAHeader(); }
    void TearDown() override { pa_purgePAHeader(); }
    zt::MessageRecorder messages;
    // The pointer stays valid because path() returns a copy of a static string and the setting is
    // constructed within this same expression.
    zt::ScopedSetting file{"forceField.filename", path().c_str()};
};

// The single sub-conformation of a model, active, loaded from the fragment's geometry.
ep_SubConf* loadOwnGeom(ep_Frag* frag, db_Frag* f)
{
    // Shared by the energy tests: it makes one sub-conformation, gives it the model's coordinate
    // block, fills its pairs and loads the points. The model keeps the result, so callers do not
    // free it.
    ep_SubFrag* s = frag->SubFrag.at(0);
    ep_SubConf* c = ep_caSubFragSubConf(s);
    // Clears the active list first, so that the new sub-conformation is the one at position 0.
    ep_deactivateFragSubConfs(frag);
    ep_activateFragSubConf(frag, s, 0, c);
    ep_fillSubConfLiveVDWPairs(c);
    // Has to follow the activation: an inactive sub-conformation would get its AtomCrd filled but
    // not the model's Crd, from which the energies are computed.
    ep_loadDBGeomSubConf(f->ownGeom(), frag, s, c);
    frag->mode = 2;
    return c;
}

std::string point(double x, double y, double z)
{
    std::ostringstream o;
    // The stream's default of six digits would round the coordinates too coarsely for the tight
    // energy checks. For r = 109 a methane coordinate is written as 62.9311793416 and not as
    // 62.9312.
    o.precision(12);
    o << x << ',' << y << ',' << z;
    return o.str();
}

// Methane with C-H of length r: an ideal tetrahedron.
zt::FragPtr methane(double r)
{
    // The hydrogens sit on alternate corners of a cube, and the point (a, a, a) is a * sqrt(3) = r
    // from the centre.
    const double a = r / std::sqrt(3.0);
    return zt::makeFrag("C H H H H", "0-1 0-2 0-3 0-4",
                        "0,0,0; " + point(a, a, a) + "; " + point(a, -a, -a) + "; " + point(-a, a, -a) + "; " +
                            point(-a, -a, a));
}

// Ethane with every bond 154 and tetrahedral angles; the far methyl turned by `turn`.
zt::FragPtr ethane(double turn)
{
    // c and s are the cosine and sine that belong to the tetrahedral angle, whose cosine is -1/3.
    // Since 1/9 + 8/9 = 1, each hydrogen is exactly r from its carbon.
    const double r = 154.0, c = 1.0 / 3.0, s = 2.0 * std::sqrt(2.0) / 3.0;
    std::string coords = "0,0,0; " + point(r, 0, 0);
    for (int k = 0; k < 3; ++k) {
        const double t = 2.0 * pi * k / 3.0;
        coords += "; " + point(-r * c, r * s * std::cos(t), r * s * std::sin(t));
    }
    for (int k = 0; k < 3; ++k) {
        // With turn 0 both methyls use the same three directions around the axis, which is the
        // eclipsed form; pi / 3 puts the far hydrogens midway between them.
        const double t = 2.0 * pi * k / 3.0 + turn;
        coords += "; " + point(r + r * c, r * s * std::cos(t), r * s * std::sin(t));
    }
    return zt::makeFrag("C C H H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6 1-7", coords);
}

// ---- coordinate exchange -------------------------------------------------------------------

TEST(EpCoordinates, BlocksFollowTheActiveOrder)
{
    zt::FragPtr ten = zt::alkane(10);
    zt::FragPtr four = zt::alkane(4);
    ModelPtr m(ep_cFragForFlexibleFit(ten.get(), four.get()));
    ASSERT_TRUE(m);
    ep_SubFrag* s10 = m.sub(0);
    ep_SubFrag* s4 = m.sub(1);
    ASSERT_EQ(s10->Atom.count, 10);
    ASSERT_EQ(s4->Atom.count, 4);
    ep_SubConf* a = ep_caSubFragSubConf(s10);
    ep_SubConf* b = ep_caSubFragSubConf(s4);
    ep_activateFragSubConf(m.get(), s10, 0, a);
    ep_activateFragSubConf(m.get(), s4, 1, b);
    EXPECT_EQ(a->crdOffset, 0);
    // Offsets count doubles, three for an atom: the second block starts after 10 * 3 = 30, and the
    // total is 30 + 4 * 3 = 42.
    EXPECT_EQ(b->crdOffset, 30);
    EXPECT_EQ(m->crdCount, 42);
    EXPECT_EQ(ep_callBackFrag(m.get(), 1.0, 0), 0);
    ep_deactivateFragSubConfs(m.get());
    // -1 is the position of a sub-conformation that is not active.
    EXPECT_EQ(a->activePos, -1);
    EXPECT_EQ(m->ActiveSubConf.count, 0);
}

TEST(EpCoordinates, LoadAndStoreRoundTrip)
{
    zt::FragPtr f = zt::ethanol(true);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ASSERT_TRUE(m);
    ep_SubFrag* s = m.sub();
    db_Geom* g = f->ownGeom();
    ASSERT_TRUE(g);
    std::vector<ku_Point> before;
    // Points are copied by value, because the geometry is zeroed further down.
    for (int i = 0; i < f->nodesSize(); ++i) before.push_back(*db_f2ConfNodePoint(g, f->node(i)));

    // Inactive: only AtomCrd is filled.
    ep_SubConf* c = ep_caSubFragSubConf(s);
    // This one holds the active block while c does not. The 7.0 written into the block shows up
    // any write that loading the inactive c would make there.
    ep_SubConf* other = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m.get(), s, 0, other);
    double* crd = ep_gFragSubConfCrd(m.get(), other);
    for (int i = 0; i < 3 * s->Atom.count; ++i) crd[i] = 7.0;
    ep_loadDBGeomSubConf(g, m.get(), s, c);
    for (int i = 0; i < 3 * s->Atom.count; ++i) EXPECT_EQ(crd[i], 7.0);
    // The geometry is in pm and the model in angstrom, hence the division by 100. Index 3 is the x
    // of the second atom.
    EXPECT_NEAR(c->AtomCrd.at(3), before[1].x / 100.0, 1e-12);

    // Active: both places; a store gives the points back.
    ep_loadDBGeomSubConf(g, m.get(), s, other);
    // Zeroing the geometry makes sure that the values compared below come from the store and were
    // not simply left over.
    for (int i = 0; i < f->nodesSize(); ++i) *db_f2ConfNodePoint(g, f->node(i)) = ku_Point(0, 0, 0);
    ep_saveFragSubConfCrd(m.get(), s, other);
    ep_storeSubConfDBGeom(m.get(), s, other, g);
    for (int i = 0; i < f->nodesSize(); ++i) {
        const ku_Point* p = db_f2ConfNodePoint(g, f->node(i));
        EXPECT_NEAR(p->x, before[static_cast<size_t>(i)].x, 1e-9);
        EXPECT_NEAR(p->z, before[static_cast<size_t>(i)].z, 1e-9);
    }
    // Save and restore of Crd.
    ep_sizeFragOrigCrdForRestore(m.get());
    // The buffer is sized before this save. The restore then has to bring back the exact old
    // value, not the 99 written in between.
    ep_saveFragCrd(m.get());
    const double keep = crd[0];
    crd[0] = 99.0;
    ep_restoreFragCrd(m.get());
    EXPECT_EQ(crd[0], keep);
}

// ---- kernels -------------------------------------------------------------------------------

TEST(EpKernels, ChebyshevPolynomialsMatchTheCosine)
{
    for (int n = 1; n <= 6; ++n)
        for (double phi : {0.0, 0.3, 1.2, 2.0, 3.0}) {
            double t, dt;
            // t is cos(n phi) and dt its derivative with respect to cos(phi), not phi. For n = 2
            // these are 2c^2 - 1 and 4c, where c is cos(phi).
            ep_computeCosNTorAndDCosNTor(n, std::cos(phi), t, dt);
            EXPECT_NEAR(t, std::cos(n * phi), 1e-12);
            // At phi = 0 the comparison value would be 0 / 0, so only t is checked there.
            if (std::sin(phi) != 0.0) {
                EXPECT_NEAR(dt, n * std::sin(n * phi) / std::sin(phi), 1e-9);
            }
        }
    double t, dt;
    // Orders 1 to 6 are covered by the loop above; 7 must stop the call and not return a wrong
    // value.
    EXPECT_TRUE(ept::stops([&] { ep_computeCosNTorAndDCosNTor(7, 0.5, t, dt); }));
}

TEST(EpKernels, CoincidentBondEndsGiveAFiniteEnergy)
{
    ep_Atom* a = ep_cAtom();
    ep_Atom* b = ep_cAtom();
    // The atoms are made by hand, without a model, so their offsets into crd are set here: 0 for
    // the first three numbers, 3 for the next.
    a->crdIndex = 0;
    b->crdIndex = 3;
    ep_Bond bond;
    bond.LeftNode = a;
    bond.RightNode = b;
    bond.refValue = 1.5;
    bond.forceConst = 100.0;
    double crd[6] = {1, 2, 3, 1, 2, 3}, grad[6] = {};
    const double e = ep_computeBondEnergyAndGradient(crd, grad, crd, grad, &bond);
    // A distance of zero is replaced by 1e-10, which keeps the division by it finite. The energy
    // is then 100 * 1.5^2, about 225, and the gradient is zero because the difference vector has
    // no direction.
    EXPECT_DOUBLE_EQ(bond.curValue, 1e-10);
    EXPECT_DOUBLE_EQ(e, 100.0 * (1e-10 - 1.5) * (1e-10 - 1.5));
    for (double g : grad) EXPECT_EQ(g, 0.0);
    // The atoms are freed here but bond lives until the test ends, so its pointers are cleared
    // before they can dangle.
    bond.LeftNode = bond.RightNode = nullptr;
    ep_kAtom(a);
    ep_kAtom(b);

    // Degenerate angle, linear bend and out-of-plane inputs stay finite.
    const double zero[3] = {0, 0, 0}, x[3] = {1, 0, 0};
    double g1[3] = {}, g2[3] = {}, g3[3] = {}, g4[3] = {};
    ep_Angle angle;
    angle.refValue = 1.9;
    angle.forceConst = 1.0;
    EXPECT_TRUE(std::isfinite(ep_computeAngleEnergyAndGradient(zero, 0.0, x, 1.0, g1, g2, g3, &angle)));
    ep_LinBend lin;
    lin.forceConst = 83.68;
    EXPECT_TRUE(std::isfinite(ep_computeLinBendEnergyAndGradient(zero, 0.0, zero, 0.0, g1, g2, g3, &lin)));
    ep_Oopl oopl;
    oopl.forceConst = 1.0;
    const double y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
    EXPECT_TRUE(std::isfinite(ep_computeOoplEnergyAndGradient(z, 1.0, x, y, z, 1.0, g1, g2, g3, g4, &oopl)));
    for (const double* g : {g1, g2, g3, g4})
        for (int i = 0; i < 3; ++i) EXPECT_TRUE(std::isfinite(g[i]));
}

// ---- worked energies (built-in default parameters) ------------------------------------------

TEST_F(DefaultParams, HydrogenMoleculeSinglePoint)
{
    zt::FragPtr h2 = zt::makeFrag("H H", "0-1", "0,0,0; 164,0,0");
    ep_computeDBFragMolSinglePointEnergy(h2.get());
    // The bond is 0.1 angstrom longer than the 1.54 reference. With energy = k * d^2, 14644
    // corresponds to k = 1464400.
    EXPECT_NEAR(h2->ownGeom()->absEnergy(), 14644.0, 1e-6);
}

TEST_F(DefaultParams, MethaneSinglePointAndMinimisation)
{
    zt::FragPtr f = methane(109.0);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ASSERT_TRUE(m);
    // Four bonds, each 0.45 angstrom short, and no strain in the angles: 4 * 1464400 * 0.2025 =
    // 1186164.
    EXPECT_NEAR(ep_computeDBGeomMolSinglePointEnergy(m.get(), f->ownGeom()), 1186164.0, 1e-4);

    // Collects the energy of each report and returns 0, which lets the run go on.
    struct Recorder : ep_CallBack {
        std::vector<double> energies;
        short callBackFunc(int, ku_VecT<db_Geom*>&, double energy, int) override
        {
            energies.push_back(energy);
            return 0;
        }
    } recorder;
    double e0 = 0.0, e1 = 0.0;
    ASSERT_EQ(ep_minimizeDBGeomMovie(m.get(), &recorder, f->ownGeom(), 300, e0, e1), 1);
    EXPECT_NEAR(e0, 1186164.0, 1e-4);
    EXPECT_LT(e1, 1.0);
    ASSERT_GT(recorder.energies.size(), 1u);
    // The first entry has no predecessor, so the check starts at 1. Equal neighbours are allowed;
    // a rise is not.
    for (size_t i = 1; i < recorder.energies.size(); ++i) EXPECT_LE(recorder.energies[i], recorder.energies[i - 1]);
    for (int i = 1; i < 5; ++i) {
        const ku_Point d = *db_f2ConfNodePoint(f->ownGeom(), f->node(i)) - *db_f2ConfNodePoint(f->ownGeom(), f->node(0));
        EXPECT_NEAR(std::sqrt(d.dot(d)), 154.0, 1.0);
    }
    EXPECT_EQ(f->ownGeom()->absEnergy(), e1);
    // The recorder is a local object, so the model must not keep a pointer to it after the run.
    EXPECT_EQ(m->CallBack, nullptr);

    // The cartesian entry from a stretched start.
    zt::FragPtr g = methane(130.0);
    ModelPtr mg(ep_cFragForMinimizeMovie(g.get()));
    int cycles = 300;
    double e = 0.0;
    ASSERT_EQ(ep_minimizeDBGeomCartesianSpace(mg.get(), g->ownGeom(), cycles, e), 1);
    EXPECT_GT(cycles, 0);
    EXPECT_LT(e, 1.0);
    EXPECT_EQ(g->ownGeom()->absEnergy(), e);
    // The entry point also gives up the sub-conformation it activated.
    EXPECT_EQ(mg->ActiveSubConf.count, 0);
}

TEST_F(DefaultParams, EthaneTorsionStaggeredAndEclipsed)
{
    const struct {
        // Each H-C-C-H dihedral has a threefold cosine. Eclipsed, all nine are multiples of 120
        // degrees and every cosine is at its top; staggered, they are 60 degrees off and each
        // contribution is zero.
        double turn, torsion;
    } cases[] = {{pi / 3.0, 0.0}, {0.0, 8.368}};
    for (const auto& c : cases) {
        zt::FragPtr f = ethane(c.turn);
        ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_SubConf* sc = loadOwnGeom(m.get(), f.get());
        ep_computeSubConfEnergy(m.get(), sc);
        EXPECT_NEAR(sc->TermEnergy.at(ep_TorsionKind), c.torsion, 1e-9) << c.turn;
        // The molecule is built at the reference bond length and angle, so the torsion is measured
        // without strain from these terms.
        EXPECT_NEAR(sc->TermEnergy.at(ep_BondKind), 0.0, 1e-12);
        EXPECT_NEAR(sc->TermEnergy.at(ep_AngleKind), 0.0, 1e-12);
    }
}

TEST_F(DefaultParams, EthyleneTorsionPlanarAndTwisted)
{
    // c = 77 and h = 133.4 put the hydrogens at 120 degrees around each carbon.
    const double r = 154.0, c = std::cos(pi / 3.0) * r, h = std::sin(pi / 3.0) * r;
    const struct {
        // Turning the far CH2 by 90 degrees takes each dihedral from 0 or 180 to 90 or 270
        // degrees, from the bottom of a twofold term to its top.
        double turn, torsion;
    } cases[] = {{0.0, 0.0}, {pi / 2.0, 188.28}};
    for (const auto& k : cases) {
        const double y = h * std::cos(k.turn), z = h * std::sin(k.turn);
        zt::FragPtr f = zt::makeFrag("C C H H H H", "0-1:200 0-2 0-3 1-4 1-5",
                                     "0,0,0; " + point(r, 0, 0) + "; " + point(-c, h, 0) + "; " + point(-c, -h, 0) +
                                         "; " + point(r + c, y, z) + "; " + point(r + c, -y, -z));
        ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
        ep_SubConf* sc = loadOwnGeom(m.get(), f.get());
        ep_computeSubConfEnergy(m.get(), sc);
        EXPECT_NEAR(sc->TermEnergy.at(ep_TorsionKind), k.torsion, 1e-6) << k.turn;
    }
}

TEST_F(DefaultParams, LennardJonesOfAFourCarbonChain)
{
    // Only atoms 0 and 3 are more than two bonds apart, so the term holds a single pair, at a
    // distance of 371 pm.
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 371,0,0");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubConf* c = loadOwnGeom(m.get(), f.get());
    ep_computeSubConfEnergy(m.get(), c);
    EXPECT_NEAR(c->NBTermEnergy.at(ep_VDWPairKind) * 1000.0, -376.6, 0.05);
}

TEST_F(DefaultParams, NonFiniteGeometryIsRefused)
{
    zt::FragPtr f = methane(109.0);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    db_Geom* g = f->ownGeom();
    // One bad coordinate in one atom is enough for every entry point below to refuse the geometry.
    db_f2ConfNodePoint(g, f->node(2))->y = std::numeric_limits<double>::quiet_NaN();
    double e = 0.0;
    int cycles = 50;
    EXPECT_EQ(ep_minimizeDBGeom(m.get(), g, 100, e), 0);
    EXPECT_EQ(ep_minimizeDBGeomCartesianSpace(m.get(), g, cycles, e), 0);
    // A refusal leaves the points as they were: the bad value is still there, and atom 1 keeps its
    // x of 109 / sqrt(3), about 62.93.
    EXPECT_TRUE(std::isnan(db_f2ConfNodePoint(g, f->node(2))->y));
    EXPECT_EQ(ep_computeDBGeomMolSinglePointEnergy(m.get(), g), 0.0);
    ep_computeDBFragMolSinglePointEnergy(f.get());
    // The fragment entry has no return value here, so its refusal is read from the stored energy,
    // which becomes 0.
    EXPECT_EQ(g->absEnergy(), 0.0);
    EXPECT_NEAR(db_f2ConfNodePoint(g, f->node(1))->x, 109.0 / std::sqrt(3.0), 1e-9);
}

// ---- the signed dihedral and the gradient -------------------------------------------------

// The first drug-like molecules of tests/data with a crude distorted placement.
std::vector<zt::FragPtr> drugs(int count)
{
    std::vector<zt::FragPtr> out;
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/drugs.txt");
    std::string line;
    // The size is tested first, so no line is read once enough molecules are there. A short table
    // gives fewer than asked for, which is why the callers check the size.
    while (static_cast<int>(out.size()) < count && std::getline(in, line)) {
        std::istringstream words(line);
        std::string name, smiles;
        if (!(words >> name) || name[0] == '#' || !(words >> smiles)) continue;
        zt::MessageRecorder messages;
        ku_str text(smiles);
        short pos = 0;
        zt::FragPtr f(dm_parseSmiles(text, &pos, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch), nullptr,
                                     nullptr, nullptr, 0));
        // A SMILES that does not parse is passed over and does not count towards the number
        // wanted.
        if (!f) continue;
        // The number passed depends only on the position in the result: 7, 8, 9 and so on. It
        // stays the same for a molecule however many are asked for.
        zt::crudePlace(f.get(), 7u + static_cast<unsigned>(out.size()));
        out.push_back(std::move(f));
    }
    return out;
}

// Every dihedral gets a phase away from 0 and pi.
void setGeneralPhases(ep_SubFrag* s, double phase)
{
    ep_Term* t = ep_gSubFragKindTerm(s, ep_TorsionKind);
    // A molecule without torsions has no such term and is left as it is.
    if (!t) return;
    for (int i = t->IntCrd.lower; i < t->IntCrd.end(); ++i) {
        ep_Torsion* tor = ep_vIntCrdTorsion(t->IntCrd.at(i));
        for (int j = tor->Dihed.lower; j < tor->Dihed.end(); ++j) {
            ep_Dihed* d = tor->Dihed.at(j);
            // The phase is stored together with its cosine and sine, and the three must agree: the
            // energy follows the stored cosine and sine, so changing phase alone would not be
            // enough.
            d->phase = phase;
            d->cosPhase = std::cos(phase);
            d->sinPhase = std::sin(phase);
        }
    }
}

TEST(EpGradient, CentralDifferencesAgreeOnDrugs)
{
    const std::vector<zt::FragPtr> mols = drugs(20);
    ASSERT_EQ(mols.size(), 20u);
    for (const zt::FragPtr& f : mols) {
        for (double phase : {0.0, pi, 0.7, 2.3}) {
            ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
            ASSERT_TRUE(m);
            // For 0 and pi the phases stay as the factory set them; the other two values are
            // written into every dihedral.
            if (phase != 0.0 && phase != pi) setGeneralPhases(m.sub(), phase);
            ep_SubConf* c = loadOwnGeom(m.get(), f.get());
            const int n = m->crdCount;
            // Points straight into the model's coordinates, so a change to x[i] is seen by the
            // next energy call.
            double* x = m->Crd.elements;
            const double e = ep_computeFragEnergyAndGradient(m.get());
            ASSERT_TRUE(std::isfinite(e));
            // The energy-only sum equals the gradient sum (no constraints here).
            EXPECT_NEAR(ep_computeSubConfEnergy(m.get(), c), e, 1e-9 * std::max(1.0, std::fabs(e)));
            ep_computeFragEnergyAndGradient(m.get());
            // A copy, so that the reference gradient stays fixed while the loop below evaluates
            // energies at shifted points.
            std::vector<double> g(m->CrdGrad.elements, m->CrdGrad.elements + n);
            double gmax = 0.0;
            for (double v : g) gmax = std::max(gmax, std::fabs(v));
            const double h = 1e-6;
            int bad = 0;
            for (int i = 0; i < n; ++i) {
                // The coordinate is put back from this copy, not by subtracting h again, so no
                // rounding error builds up over the loop.
                const double keep = x[i];
                x[i] = keep + h;
                const double ep = ep_computeSubConfEnergy(m.get(), c);
                x[i] = keep - h;
                const double em = ep_computeSubConfEnergy(m.get(), c);
                x[i] = keep;
                const double fd = (ep - em) / (2.0 * h);
                // The error is relative to the component but never to less than 1 percent of the
                // largest one, since tiny components drown in rounding noise. With gmax = 1000 the
                // floor is 10 and the error allowed is 1e-4.
                if (std::fabs(fd - g[static_cast<size_t>(i)]) > 1e-5 * std::max(std::fabs(g[static_cast<size_t>(i)]), 1e-2 * gmax))
                    ++bad;
            }
            EXPECT_EQ(bad, 0) << f->nodesSize() << " atoms, phase " << phase;
        }
    }
}

TEST(EpGradient, SignedDihedralEnergyFollowsThePhase)
{
    zt::FragPtr f = zt::makeFrag("C C C C", "0-1 1-2 2-3", "0,0,0; 150,0,0; 200,140,0; 350,150,60");
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_SubConf* c = loadOwnGeom(m.get(), f.get());
    ep_Torsion* tor = ep_vIntCrdTorsion(ept::term(m.sub(), ep_TorsionKind, 0));
    ep_Dihed* d = tor->Dihed.at(tor->Dihed.lower);
    double* crd = ep_gFragSubConfCrd(m.get(), c);
    // The middle nodes come from the torsion and the end nodes from the dihedral. phi is measured
    // once, as the loops change parameters and not coordinates.
    const double phi = ep_computeNodeDihed(crd, d->ToLeftNode, tor->LeftNode, tor->RightNode, d->ToRightNode);
    // One force constant and one period leave a single cosine, so the expected energy can be
    // written in closed form.
    d->FConst.create(1, "t");
    d->Period.create(1, "t");
    d->FConst.at(0) = 2.0;
    for (int n : {1, 2, 3})
        for (double phase : {0.4, 1.9, 4.0}) {
            d->Period.at(0) = n;
            // Only the cosine and sine are set, because the energy is computed from them.
            d->cosPhase = std::cos(phase);
            d->sinPhase = std::sin(phase);
            ep_computeSubConfEnergy(m.get(), c);
            // Odd periods add the cosine and even ones subtract it. Where phi equals the phase, n
            // = 1 gives 2 * (1 + 1) = 4 and n = 2 gives 2 * (1 - 1) = 0.
            const double sign = n % 2 ? 1.0 : -1.0;
            EXPECT_NEAR(c->TermEnergy.at(ep_TorsionKind), 2.0 * (1.0 + sign * std::cos(n * (phi - phase))), 1e-9)
                << n << ' ' << phase;
        }
}

}  // namespace

namespace {

// ---- driver --------------------------------------------------------------------------------

TEST(EpDriver, BudgetsAndTheAbortFlag)
{
    zt::FragPtr f = methane(120.0);
    ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
    ep_SubFrag* s = m.sub();
    ep_SubConf* c = ep_caSubFragSubConf(s);
    ep_activateFragSubConf(m.get(), s, 0, c);
    ep_loadDBGeomSubConf(f->ownGeom(), m.get(), s, c);
    {
        zt::ScopedSetting dbstd("confAnalysis.dbstd", true);
        // Very small budgets, zero included, must still come back with a finite energy and a cycle
        // count of at most 1.
        for (int budget = 0; budget <= 4; ++budget) {
            int cycles = budget;
            double e = 0.0;
            ep_minimizeSubConfCartesianSpace(m.get(), c, ep_cartEnergyAndGradientCallBack, ep_minimProgressCallBack,
                                             0.01, 1.0, cycles, e);
            EXPECT_LE(cycles, 1) << budget;
            EXPECT_TRUE(std::isfinite(e));
        }
    }
    // A progress call off the test period answers 200 without looking.
    EXPECT_EQ(ep_minimProgressCallBack(m.get(), 0, 0, 0, 0.0, 0.0, nullptr), 200);
    EXPECT_EQ(ep_minimProgressCallBack(m.get(), 5, 0, 0, 0.0, 0.0, nullptr), 200);
    // 16 falls on the test period, so the movement is looked at, and 300 is the answer that ends
    // the run; 200 lets it go on.
    EXPECT_EQ(ep_minimProgressCallBack(m.get(), 16, 0, 0, 0.0, 0.0, nullptr), 300);  // nothing moved

    // Asks for a stop on the first call only and would let the run continue after that.
    struct StopOnce : ep_CallBack {
        int calls = 0;
        short callBackFunc(int, ku_VecT<db_Geom*>&, double, int) override { return ++calls == 1 ? 1 : 0; }
    } stop;
    ep_aSubConfDBGeom(c, f->ownGeom());
    ep_aFragCallBack(m.get(), &stop, nullptr);
    EXPECT_EQ(ep_minimMovieProgressCallBack(m.get(), 0, 0, 0, 0.0, 0.0, nullptr), 300);
    // The stop is remembered: the second call still answers 300, and the count of 1 shows that the
    // callback was not asked again.
    EXPECT_EQ(ep_minimMovieProgressCallBack(m.get(), 1, 0, 0, 0.0, 0.0, nullptr), 300);
    EXPECT_EQ(stop.calls, 1);
    // Undone step by step before the test ends. The local callback is destroyed before the model,
    // so the model has to let go of it first.
    ep_dFragCallBack(m.get(), &stop);
    ep_dSubConfDBGeom(c, f->ownGeom());
    ep_deactivateFragSubConfs(m.get());
    ep_dkSubFragSubConf(s, c);
}

// Every drug-like molecule of tests/data minimised from a crude placement: a lower
// energy, finite coordinates and the same result on a second run. The random
// placement can thread a chain through a ring, which no local minimiser undoes, so
// bonds within 5 pm of their reference lengths are asked of nine in ten molecules.
TEST(EpDriver, DrugsMinimiseDeterministically)
{
    // 1000 is simply more than is needed, so that the whole table is used.
    const std::vector<zt::FragPtr> mols = drugs(1000);
    ASSERT_GE(mols.size(), 60u);
    size_t close = 0;
    for (const zt::FragPtr& f : mols) {
        db_Geom* start = f->ownGeom();
        double result[2] = {0.0, 0.0};
        for (int run = 0; run < 2; ++run) {
            // Each run works on its own copy of the start geometry and with a new model, so
            // nothing from the first run can reach the second.
            db_Geom* g = du_caFragGeom(start, nullptr);
            ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
            const double e0 = ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
            double e = 0.0;
            ASSERT_EQ(ep_minimizeDBGeom(m.get(), g, 2000, e), 1);
            EXPECT_LT(e, e0);
            ASSERT_EQ(ep_tDBGeomFinite(g), 1);
            ep_Term* bonds = ep_gSubFragKindTerm(m.sub(), ep_BondKind);
            // Called for its side effect: it sets curValue of each bond to the final geometry, and
            // the loop below reads it.
            ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
            double worst = 0.0;
            for (int i = 0; i < bonds->IntCrd.count; ++i) {
                ep_Bond* b = ep_vIntCrdBond(bonds->IntCrd.at(i));
                worst = std::max(worst, std::fabs(b->curValue - b->refValue));
            }
            // Only the first run is counted, so a molecule adds at most one. The limit of 0.05
            // angstrom is the 5 pm named above.
            if (run == 0 && worst < 0.05) ++close;
            result[run] = e;
            du_dkFragGeom(f.get(), g);
        }
        // Compared without a tolerance: the second run has to repeat the first to the last bit.
        EXPECT_EQ(result[0], result[1]);
    }
    // Nine in ten in whole numbers, without a division: with 60 molecules at least 54 must be
    // close.
    EXPECT_GE(10 * close, 9 * mols.size());
}

}  // namespace

namespace {

TEST(EpPairPruning, OnlyPairsOfMarkedNodesRemain)
{
    zt::FragPtr f = zt::alkane(6);
    ModelPtr m(ep_cFragForSinglePointEnergy(f.get()));
    ep_NBTerm* list = ep_gSubFragVDWPairNBTerm(m.sub());
    ASSERT_TRUE(list);
    ep_SubConf* c = ep_caSubFragSubConf(m.sub());
    // Filled before the deletion, so the test can see that the live pairs are emptied as well and
    // do not point at deleted ones.
    ep_fillSubConfLiveVDWPairs(c);
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), false);
    // Six carbons in a chain give six pairs beyond two bonds. With atoms 0 to 3 marked, 0-3 is the
    // only one whose ends both carry the bit.
    for (int i = 0; i < 4; ++i) f->node(i)->setBit(bit.get(), true);
    // A null list is accepted and nothing happens.
    ep_deleteNBPairs(nullptr, bit.get());
    ep_deleteNBPairs(list, bit.get());
    ASSERT_EQ(list->NBPair.count, 1);
    EXPECT_EQ(ep_gNodeDBIndex(list->NBPair.at(list->NBPair.lower)->Node0), 0);
    EXPECT_EQ(ep_gNodeDBIndex(list->NBPair.at(list->NBPair.lower)->Node1), 3);
    EXPECT_EQ(c->LiveVDWPair.count, 0);
    // The second coordinate offset of the remaining pair belongs to atom 3: 3 * 3 = 9.
    EXPECT_EQ(ep_gNBTermPairCrd(list, 1), 9);
}

// A molecule beyond the size that keeps the dense quasi-Newton matrix (C70H142, 212
// atoms, 636 variables) minimises in the limited-memory form: a lower energy, bonds
// near their reference lengths, the same result on a second run, and no n^2 matrix
// grown for it (the dense one would take 3.2 MB here, 58 MB at 900 atoms).
TEST(EpDriver, LargeMoleculeMinimisesWithoutTheDenseMatrix)
{
    zt::FragPtr f = zt::alkane(70, true);
    ASSERT_EQ(f->nodesSize(), 212);
    zt::crudePlace(f.get(), 11u);
    double result[2] = {0.0, 0.0};
    for (int run = 0; run < 2; ++run) {
        // As in the test above, each run gets a copy of the same start and a model of its own.
        db_Geom* g = du_caFragGeom(f->ownGeom(), nullptr);
        ModelPtr m(ep_cFragForMinimizeMovie(f.get()));
        const double e0 = ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
        int cycles = 2000;
        double e = 0.0;
        ASSERT_EQ(ep_minimizeDBGeomCartesianSpace(m.get(), g, cycles, e), 1);
        EXPECT_LT(e, e0);
        EXPECT_GT(cycles, 0);
        // The dense matrix would have 636 rows; a dimension of at most 1 shows that it was never
        // grown.
        EXPECT_LE(m->CrdHess.dim, 1);
        ep_computeDBGeomMolSinglePointEnergy(m.get(), g);
        ep_Term* bonds = ep_gSubFragKindTerm(m.sub(), ep_BondKind);
        double worst = 0.0;
        for (int i = 0; i < bonds->IntCrd.count; ++i) {
            ep_Bond* b = ep_vIntCrdBond(bonds->IntCrd.at(i));
            worst = std::max(worst, std::fabs(b->curValue - b->refValue));
        }
        // Unlike the drug-like molecules, which may miss this limit in one case out of ten, the
        // chain has to meet it in both runs.
        EXPECT_LT(worst, 0.05);
        result[run] = e;
        du_dkFragGeom(f.get(), g);
    }
    EXPECT_EQ(result[0], result[1]);
}

}  // namespace
