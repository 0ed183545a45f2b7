// Re-placed hydrogens of small molecules checked by hand: every hydrogen at the
// ideal X-H length, every angle at its owner ideal for the owner's point group, and
// the dihedrals that the reference-atom rule fixes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dmHDirections.h"
#include "hydroTestSupport.h"

namespace {

using namespace hydrotest;

const double kTri = 2.0 * kPi / 3.0;

struct Dihedral {
    int i, j, k, l;
    double expected;
};

struct ChemCase {
    const char* name;
    const char* atoms;
    const char* bonds;
    std::vector<ku_Point> heavy;  // points of the first heavy.size() atoms
    std::vector<double> angleAt;  // ideal angle at each heavy atom that carries hydrogens
    std::vector<Dihedral> dihedrals;
};

// A point at `length` from `from` in the xy plane, at `deg` degrees from +x.
ku_Point polar(const ku_Point& from, double length, double deg)
{
    const double a = deg * kPi / 180.0;
    return from + ku_Point(length * std::cos(a), length * std::sin(a), 0.0);
}

std::vector<ChemCase> cases()
{
    const ku_Point o(0, 0, 0);
    std::vector<ku_Point> ring;
    for (int i = 0; i < 6; ++i) ring.push_back(polar(o, 139.0, 60.0 * i));
    // Amides and the acid in the xy plane: the carbonyl carbon at the origin, its
    // oxygen on +x, the nitrogen (or hydroxyl oxygen) at 120 degrees.
    const ku_Point n = polar(o, 135.0, 120.0);
    return {
        {"methane", "C H H H H", "0-1 0-2 0-3 0-4", {o}, {kTetra}, {}},
        {"ammonia", "N H H H", "0-1 0-2 0-3", {o}, {kTetra}, {}},
        {"water", "O H H", "0-1 0-2", {o}, {kTetra}, {}},
        // N's first hydrogen is anti to C's first (the reference atom).
        {"methylamine", "C N H H H H H", "0-1 0-2 0-3 0-4 1-5 1-6", {o, ku_Point(147, 0, 0)}, {kTetra, kTetra},
         {{5, 1, 0, 2, kPi}}},
        {"ethylene", "C C H H H H", "0-1:200 0-2 0-3 1-4 1-5", {o, ku_Point(134, 0, 0)}, {kTri, kTri},
         {{2, 0, 1, 4, kPi}, {3, 0, 1, 4, 0.0}, {2, 0, 1, 5, 0.0}}},
        {"formaldehyde", "O C H H", "0-1:200 1-2 1-3", {o, ku_Point(121, 0, 0)}, {0.0, kTri}, {}},
        {"acetylene", "C C H H", "0-1:300 0-2 1-3", {o, ku_Point(120, 0, 0)}, {kPi, kPi}, {}},
        {"benzene", "c c c c c c H H H H H H", "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150 0-6 1-7 2-8 3-9 4-10 5-11",
         ring, std::vector<double>(6, kTri), {{6, 0, 1, 7, 0.0}, {6, 0, 5, 4, kPi}}},
        // trans N-methylformamide: the N-H on the negated bisector of C-N-C, anti to
        // the carbonyl oxygen.
        {"N-methylformamide", "O C N C H H H H H", "0-1:200 1-2 2-3 1-4 2-5 3-6 3-7 3-8",
         {ku_Point(122, 0, 0), o, n, polar(n, 146.0, 60.0)}, {0.0, kTri, kTri, kTetra}, {{5, 2, 1, 0, kPi}}},
        // Formamide: the first N-H anti to the carbonyl oxygen, the second syn.
        {"formamide", "O C N H H H", "0-1:200 1-2 1-3 2-4 2-5", {ku_Point(122, 0, 0), o, n}, {0.0, kTri, kTri},
         {{4, 2, 1, 0, kPi}, {5, 2, 1, 0, 0.0}}},
        // Formic acid: the hydroxyl oxygen's lone pair is delocalised into the
        // carbonyl, so it is trigonal; its hydrogen lies anti to the carbonyl oxygen.
        {"formic acid", "O C O H H", "0-1:200 1-2 2-3 1-4", {ku_Point(122, 0, 0), o, polar(o, 134.0, 120.0)},
         {0.0, kTri, kTri}, {{3, 2, 1, 0, kPi}}},
    };
}

TEST(HChemistry, IdealHydrogensOfSmallMolecules)
{
    for (const ChemCase& c : cases()) {
        zt::FragSpec spec;
        spec.atoms(c.atoms).bonds(c.bonds);
        const int nAtoms = static_cast<int>(spec.atomList.size());
        for (int i = 0; i < nAtoms; ++i) {
            if (i < static_cast<int>(c.heavy.size())) {
                spec.point(c.heavy[i].x, c.heavy[i].y, c.heavy[i].z);
            } else {
                // Off its place, somewhere near the molecule.
                spec.point(31.0 * i - 40.0, 47.0 - 13.0 * i, 19.0 + 7.0 * i);
            }
        }
        zt::FragPtr f = spec.build();
        dm_tidyDBGeomVorns(f.geom());

        for (int h = static_cast<int>(c.heavy.size()); h < nAtoms; ++h) {
            db_Atom* hAtom = f.atom(h);
            db_Atom* x = db_oOtherAtomBond(hAtom->firstBond(), hAtom);
            const int xi = x->index();
            EXPECT_NEAR(dist(f, h, xi), xhLength(x->elem()->atomicNumber()), 1e-9) << c.name << " H" << h;
            for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
                const int yi = db_oOtherAtomBond(b, x)->index();
                if (yi == h) continue;
                EXPECT_NEAR(angle(f, h, xi, yi), c.angleAt[xi], 1e-6) << c.name << " H" << h << "-" << xi << "-" << yi;
            }
        }
        for (const Dihedral& d : c.dihedrals)
            EXPECT_NEAR(dihedral(f, d.i, d.j, d.k, d.l), d.expected, 1e-6)
                << c.name << " " << d.i << "-" << d.j << "-" << d.k << "-" << d.l;
    }
}

}  // namespace
