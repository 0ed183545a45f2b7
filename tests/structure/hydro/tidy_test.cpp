// Substituent vectors, hydrogen positions of one atom and the re-placing of the
// hydrogens of a geometry, with the bad data it must survive.
#include <gtest/gtest.h>

#include <cmath>

#include "dmHDirections.h"
#include "hydroTestSupport.h"
#include "messages.h"
#include "zym/db/dbQuery.h"
#include "zym/dq/dq.h"

namespace {

using namespace hydrotest;

// Ethanol (C0 methyl, C1, O2; H3-5 on C0, H6-7 on C1, H8 on O) with every hydrogen
// pushed off its place.
zt::FragPtr misplacedEthanol()
{
    zt::FragPtr f = zt::ethanol(true);
    for (int h = 3; h <= 8; ++h) pt(f, h) += ku_Point(17.0 * h, -23.0 + 5.0 * h, 31.0 - 2.0 * h);
    return f;
}

TEST(HSubstituents, MethylCarbonOfEthanol)
{
    zt::FragPtr f = zt::ethanol(true);
    double vec[6][3], refVec[3];
    int nVec = 0, count = 0, period = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0;
    db_Node* ref = nullptr;
    ASSERT_EQ(dm_computeSubstituentUnitVectors(f.atom(0), f.geom(), vec, nVec, 1, count, sym, length, ref, refVec, period), 1);
    EXPECT_EQ(nVec, 1);
    EXPECT_NEAR(vec[0][0], 1.0, 1e-12);  // towards C1 on +x
    EXPECT_EQ(count, 3);
    EXPECT_EQ(sym, dm_SymTd);
    EXPECT_DOUBLE_EQ(length, xhLength(6));
    EXPECT_EQ(ref, f.atom(1));
    EXPECT_EQ(period, 3);
    // The reference atom is the oxygen (heaviest neighbour of C1).
    ku_Point co = unitOf(pt(f, 2) - pt(f, 1));
    EXPECT_NEAR(refVec[0], co.x, 1e-12);
    EXPECT_NEAR(refVec[1], co.y, 1e-12);

    // With lone pairs: the oxygen wants one hydrogen and has two lone-pair sites.
    ASSERT_EQ(dm_computeSubstituentUnitVectors(f.atom(2), f.geom(), vec, nVec, 0, count, sym, length, ref, refVec, period), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(length, 1.0);
    EXPECT_EQ(ref, f.atom(1));
}

TEST(HSubstituents, AtomHalfGivesTheVectorsWithoutTheCount)
{
    zt::FragPtr f = zt::ethanol(true);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        double vec[6][3], refVec[3], vec2[6][3], refVec2[3];
        int nVec = 0, count = 0, period = 0, nVec2 = 9, period2 = 9;
        dm_SymmetryGroupType sym = dm_SymNone, sym2 = dm_SymNone;
        double length = 0, length2 = 0;
        db_Node* ref = nullptr;
        db_Node* ref2 = f.atom(2);
        ASSERT_EQ(dm_computeSubstituentUnitVectors(f.atom(i), f.geom(), vec, nVec, 1, count, sym, length, ref, refVec,
                                                   period),
                  1);
        ASSERT_EQ(dm_computeAtomSubstituentUnitVectors(f.atom(i), f.geom(), vec2, nVec2, sym2, length2, ref2, refVec2,
                                                       period2),
                  1);
        EXPECT_EQ(nVec2, nVec);
        for (int k = 0; k < nVec; ++k)
            for (int c = 0; c < 3; ++c) EXPECT_EQ(vec2[k][c], vec[k][c]);
        EXPECT_EQ(sym2, sym);
        EXPECT_EQ(length2, xhLength(i == 2 ? 8 : 6));
        EXPECT_EQ(ref2, ref);
        for (int c = 0; c < 3; ++c) EXPECT_EQ(refVec2[c], refVec[c]);
        EXPECT_EQ(period2, period);
    }
    // A lone carbon: no reference, and the outputs say so whatever they held.
    zt::FragPtr c = zt::makeFrag("C", "", "0,0,0");
    double vec[6][3], refVec[3] = {7, 7, 7};
    int nVec = 5, period = 5;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0;
    db_Node* ref = c.atom(0);
    ASSERT_EQ(dm_computeAtomSubstituentUnitVectors(c.atom(0), c.geom(), vec, nVec, sym, length, ref, refVec, period), 1);
    EXPECT_EQ(nVec, 0);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(period, -1);
    EXPECT_EQ(refVec[0], 0.0);
    EXPECT_EQ(stopText([&] {
                  dm_computeAtomSubstituentUnitVectors(nullptr, c.geom(), vec, nVec, sym, length, ref, refVec, period);
              }),
              "dm_computeAtomSubstituentUnitVectors: nil node passed!");
    EXPECT_EQ(stopText([&] {
                  dm_computeAtomSubstituentUnitVectors(c.atom(0), nullptr, vec, nVec, sym, length, ref, refVec, period);
              }),
              "dm_computeAtomSubstituentUnitVectors: nil dbGeom passed!");
    EXPECT_EQ(stopText([&] {
                  dm_computeQAtomSubstituentUnitVectors(nullptr, c.geom(), vec, nVec, sym, length, ref, refVec, period);
              }),
              "dm_computeQAtomSubstituentUnitVectors: nil node passed!");
}

TEST(HSubstituents, CollinearReferenceAtomIsSkipped)
{
    // Methyl on an alkyne carbon: the only further atom lies on the bond line.
    zt::FragPtr f = zt::makeFrag("C C C H H H", "0-1 1-2:300 0-3 0-4 0-5",
                                 "0,0,0; 146,0,0; 266,0,0; -30,90,0; -30,0,90; -30,-90,0");
    double vec[6][3], refVec[3] = {9, 9, 9};
    int nVec = 0, count = 0, period = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0;
    db_Node* ref = nullptr;
    ASSERT_EQ(dm_computeSubstituentUnitVectors(f.atom(0), f.geom(), vec, nVec, 1, count, sym, length, ref, refVec, period), 1);
    EXPECT_EQ(ref, f.atom(1));
    EXPECT_EQ(period, -1);
    EXPECT_EQ(refVec[0], 0.0);
    // Three hydrogens still form a tetrahedron with the bond, in a random plane.
    int nH = 0;
    double out[6][3];
    dm_calcHPositions(f.atom(0), f.geom(), nH, out, 1);
    ASSERT_EQ(nH, 3);
    for (int i = 0; i < 3; ++i) {
        ku_Point p(out[i][0], out[i][1], out[i][2]);
        EXPECT_NEAR(p.length(), xhLength(6), 1e-9);
        EXPECT_NEAR(angleOf(p, ku_Point(1, 0, 0)), kTetra, 1e-9);
    }
}

TEST(HSubstituents, QueryAtom)
{
    // Query atoms: a carbon centre (admitting three hydrogens, one explicit) on a
    // carbon that carries an oxygen and a further carbon.
    struct Query {
        db_Query* q = db_cQuery();
        ~Query()
        {
            db_Frag* f = q;
            du_deleteFrag(f);
        }
    } query;
    auto element = [&](int z, double x, double y, double zc) {
        db_QAtom* a = dq_addQAtom(query.q, nullptr);
        db_riQAtomAttributeBit(a, db_QAtomAtomicNumberStartIdx + z, 1);
        *db_f2ConfNodePoint(dq_fQueryMasterGeom(query.q), a) = ku_Point(x, y, zc);
        return a;
    };
    auto single = [&](db_QAtom* a, db_QAtom* b) {
        db_riQBondAttributeBit(dq_addQBond(query.q, nullptr, a, b), db_QBondSingleIdx, 1);
    };
    db_QAtom* centre = element(6, 0, 0, 0);
    db_QAtom* h = element(1, 0, 0, 0);  // a hydrogen is no substituent, wherever it is
    db_QAtom* next = element(6, 150, 0, 0);
    db_QAtom* c = element(6, 200, -60, 100);
    db_QAtom* o = element(8, 200, 130, 0);
    db_riQAtomAttributeBit(centre, db_QAtomHCountStartIdx + 3, 1);
    single(centre, h);
    single(centre, next);
    single(next, c);
    single(next, o);
    db_Geom* g = dq_fQueryMasterGeom(query.q);

    double vec[6][3], refVec[3];
    int nVec = 0, count = 0, period = 0;
    dm_SymmetryGroupType sym = dm_SymNone;
    double length = 0;
    db_Node* ref = nullptr;
    ASSERT_EQ(dm_computeSubstituentUnitVectors(centre, g, vec, nVec, 1, count, sym, length, ref, refVec, period), 1);
    EXPECT_EQ(nVec, 1);
    EXPECT_EQ(sym, dm_SymTd);
    EXPECT_EQ(count, 2147483647);
    EXPECT_EQ(length, 1.0);
    EXPECT_EQ(ref, next);
    EXPECT_EQ(period, 3);
    // The reference atom is the oxygen, the highest atomic number.
    ku_Point no = unitOf(*db_f2ConfNodePoint(g, o) - *db_f2ConfNodePoint(g, next));
    EXPECT_NEAR(refVec[0], no.x, 1e-12);
    EXPECT_NEAR(refVec[1], no.y, 1e-12);
    // The query-atom half gives the same, length 1.
    double vec2[6][3], refVec2[3];
    int nVec2 = 0, period2 = 0;
    dm_SymmetryGroupType sym2 = dm_SymNone;
    double length2 = 0;
    db_Node* ref2 = nullptr;
    ASSERT_EQ(dm_computeQAtomSubstituentUnitVectors(centre, g, vec2, nVec2, sym2, length2, ref2, refVec2, period2), 1);
    EXPECT_EQ(nVec2, 1);
    EXPECT_EQ(vec2[0][0], vec[0][0]);
    EXPECT_EQ(sym2, dm_SymTd);
    EXPECT_EQ(length2, 1.0);
    EXPECT_EQ(ref2, next);
    EXPECT_EQ(period2, 3);
    EXPECT_EQ(refVec2[0], refVec[0]);

    // Every free site as a unit direction, the first anti to the oxygen.
    int nH = 0;
    double out[6][3];
    dm_calcHPositions(centre, g, nH, out, 1);
    ASSERT_EQ(nH, 3);
    for (int i = 0; i < 3; ++i) {
        ku_Point d(out[i][0], out[i][1], out[i][2]);
        EXPECT_NEAR(d.length(), 1.0, 1e-12);
        EXPECT_NEAR(angleOf(d, ku_Point(1, 0, 0)), kTetra, 1e-9);
    }
    EXPECT_NEAR(dihedral(ku_Point(out[0][0], out[0][1], out[0][2]), ku_Point(0, 0, 0), *db_f2ConfNodePoint(g, next),
                         *db_f2ConfNodePoint(g, o)),
                kPi, 1e-9);
}

TEST(HPositions, HydroxylOxygen)
{
    zt::FragPtr f = zt::ethanol(true);
    const ku_Point o = pt(f, 2);
    int nH = 0;
    double out[6][3];
    dm_calcHPositions(f.atom(2), f.geom(), nH, out, 1);
    ASSERT_EQ(nH, 1);
    const ku_Point h(out[0][0], out[0][1], out[0][2]);
    EXPECT_NEAR(h.length(), xhLength(8), 1e-9);
    EXPECT_NEAR(dihedral(o + h, o, pt(f, 1), pt(f, 0)), kPi, 1e-9);  // anti to C0

    // Hydrogen and lone pairs together: three unit directions, the anti one first.
    double all[6][3];
    dm_calcHPositions(f.atom(2), f.geom(), nH, all, 0);
    ASSERT_EQ(nH, 3);
    const ku_Point oc = pt(f, 1) - o;
    ku_Point d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = ku_Point(all[i][0], all[i][1], all[i][2]);
        EXPECT_NEAR(d[i].length(), 1.0, 1e-12);
        EXPECT_NEAR(angleOf(d[i], oc), kTetra, 1e-9);
    }
    EXPECT_NEAR(angleOf(d[0], h), 0.0, 1e-6);
    EXPECT_NEAR(angleOf(d[1], d[2]), kTetra, 1e-9);
}

TEST(HTidy, EthanolGetsIdealHydrogens)
{
    zt::FragPtr f = misplacedEthanol();
    const ku_Point heavy[3] = {pt(f, 0), pt(f, 1), pt(f, 2)};
    dm_tidyDBGeomVorns(f.geom());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pt(f, i), heavy[i]);  // heavy atoms never move

    const int owner[9] = {-1, -1, -1, 0, 0, 0, 1, 1, 2};
    for (int h = 3; h <= 8; ++h) EXPECT_NEAR(dist(f, h, owner[h]), xhLength(owner[h] == 2 ? 8 : 6), 1e-9) << h;
    // Every angle at every centre is tetrahedral.
    const std::vector<std::vector<int>> around = {{1, 3, 4, 5}, {0, 2, 6, 7}, {1, 8}};
    for (int c = 0; c < 3; ++c)
        for (size_t i = 0; i < around[c].size(); ++i)
            for (size_t j = i + 1; j < around[c].size(); ++j)
                EXPECT_NEAR(angle(f, around[c][i], c, around[c][j]), kTetra, 1e-9) << c << i << j;
    EXPECT_NEAR(dihedral(f, 3, 0, 1, 2), kPi, 1e-9);  // first methyl H anti to the oxygen
    EXPECT_NEAR(dihedral(f, 8, 2, 1, 0), kPi, 1e-9);  // hydroxyl H anti to the methyl
}

TEST(HTidy, MethaneWithoutHeavyNeighbours)
{
    zt::FragPtr f = zt::makeFrag("C H H H H", "0-1 0-2 0-3 0-4", "10,20,30; 0,0,0; 5,5,5; 50,0,0; 0,60,0");
    dm_tidyDBGeomVorns(f.geom());
    EXPECT_NEAR(pt(f, 1).x - 10.0, xhLength(6), 1e-9);  // the first along +x
    for (int i = 1; i <= 4; ++i) {
        EXPECT_NEAR(dist(f, 0, i), xhLength(6), 1e-9);
        for (int j = i + 1; j <= 4; ++j) EXPECT_NEAR(angle(f, i, 0, j), kTetra, 1e-9);
    }
}

TEST(HTidy, MarkedAtomsOnly)
{
    zt::FragPtr f = misplacedEthanol();
    const zt::FragPtr before = misplacedEthanol();
    db_ScopedUBit bit;
    f->setAtomBits(bit.get(), false);
    // C0, its hydrogens and C1 carry the bit; only C0 has all neighbours marked.
    for (int i : {0, 1, 3, 4, 5}) f.atom(i)->setBit(bit.get(), true);
    dm_tidyDBGeomVorns(f.geom(), bit.get());
    for (int h = 3; h <= 5; ++h) EXPECT_NEAR(dist(f, h, 0), xhLength(6), 1e-9);
    for (int h = 6; h <= 8; ++h) EXPECT_EQ(pt(f, h), pt(before, h)) << h;
}

// --- bad data ----------------------------------------------------------------------------------

TEST(HTidyBadData, MoreHydrogensThanTheValenceAllows)
{
    // A carbon whose valence field says 2 carries four hydrogens: two positions.
    zt::FragPtr f = zt::makeFrag("C:2 H H H H", "0-1 0-2 0-3 0-4", "0,0,0; 10,0,0; 0,10,0; 0,0,10; 7,7,7");
    const ku_Point h3 = pt(f, 3), h4 = pt(f, 4);
    zt::MessageRecorder messages;
    EXPECT_EQ(stopText([&] { dm_tidyDBGeomVorns(f.geom()); }), "");
    EXPECT_NEAR(dist(f, 0, 1), xhLength(6), 1e-9);
    EXPECT_NEAR(dist(f, 0, 2), xhLength(6), 1e-9);
    EXPECT_EQ(pt(f, 3), h3);
    EXPECT_EQ(pt(f, 4), h4);
    EXPECT_EQ(messages.values("TooManyHydrogensForCalcHPositions"), (std::vector<std::string>{"1", "4", "2"}));
    EXPECT_EQ(messages.find("TooManyHydrogensForCalcHPositions")->project, 15);

    // No position at all: a carbon of valence 1 with a heavy neighbour and a
    // hydrogen. The hydrogen stays and is reported all the same.
    messages.clear();
    zt::FragPtr none = zt::makeFrag("C:1 C H", "0-1 0-2", "0,0,0; 150,0,0; 3,4,5");
    dm_calcHPositions(none.atom(0), none.geom());
    EXPECT_EQ(pt(none, 2), ku_Point(3, 4, 5));
    EXPECT_EQ(messages.values("TooManyHydrogensForCalcHPositions"), (std::vector<std::string>{"1", "1", "0"}));
}

TEST(HTidyBadData, AtomsThatCannotBePlacedAreSkipped)
{
    zt::MessageRecorder messages;
    // Coincident heavy atoms: C1 on top of C0.
    zt::FragPtr f = misplacedEthanol();
    const zt::FragPtr before = misplacedEthanol();
    pt(f, 1) = pt(f, 0);
    EXPECT_EQ(stopText([&] { dm_tidyDBGeomVorns(f.geom()); }), "");
    for (int h = 3; h <= 8; ++h) EXPECT_EQ(pt(f, h), pt(before, h)) << h;
    // C0, C1 and the oxygen (whose reference substituent C1 sits on C0) each report.
    EXPECT_EQ(messages.count("NoSubstituentVectorsForCalcHPositions"), 3);
    EXPECT_EQ(messages.values("NoSubstituentVectorsForCalcHPositions", 2), (std::vector<std::string>{"3"}));

    // Seven bonds: no point group to place them in.
    messages.clear();
    zt::FragPtr seven = zt::makeFrag("I H H H H H H H", "0-1 0-2 0-3 0-4 0-5 0-6 0-7",
                                     "0,0,0; 1,0,0; 2,0,0; 3,0,0; 4,0,0; 5,0,0; 6,0,0; 7,0,0");
    EXPECT_EQ(stopText([&] { dm_tidyDBGeomVorns(seven.geom()); }), "");
    EXPECT_EQ(pt(seven, 7), ku_Point(7, 0, 0));
    EXPECT_EQ(messages.values("NoSubstituentVectorsForCalcHPositions"), (std::vector<std::string>{"1"}));

    // The node form reports no position for such atoms.
    int nH = 9;
    double out[6][3];
    dm_calcHPositions(f.atom(0), f.geom(), nH, out, 1);
    EXPECT_EQ(nH, 0);
}

TEST(HTidyBadData, NoNaNFromBadCoordinates)
{
    zt::FragPtr f = misplacedEthanol();
    pt(f, 2) = ku_Point(std::nan(""), 0.0, 0.0);
    EXPECT_EQ(stopText([&] { dm_tidyDBGeomVorns(f.geom()); }), "");
    for (int h = 3; h <= 8; ++h) {
        const ku_Point& p = pt(f, h);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << h;
    }
}

TEST(HTidyBadData, NullArgumentsAreProgrammingErrors)
{
    zt::FragPtr f = zt::ethanol(true);
    EXPECT_EQ(stopText([] { dm_tidyDBGeomVorns(nullptr); }), "dm_tidyDBGeomVorns: nil dbGeom passed!");
    EXPECT_EQ(stopText([&] { dm_calcHPositions(static_cast<db_Atom*>(nullptr), f.geom()); }),
              "dm_calcHPositions: nil dbAtom passed!");
    int nH = 0;
    double out[6][3];
    db_Marker* marker = du_addMarker(f.get(), 6);
    EXPECT_EQ(stopText([&] { dm_calcHPositions(marker, f.geom(), nH, out, 1); }), "dm: unrecognised node type!");
}

}  // namespace
