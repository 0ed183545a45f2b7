// Fixture builder: small fragments in a few lines, without a SMILES reader.
//
//   zt::FragPtr f = zt::makeFrag("C C O", "0-1 1-2");          // ethanol skeleton
//   zt::FragPtr g = zt::makeFrag("c c c c c c",                 // aromatic ring
//                                "0-1:150 1-2:150 2-3:150 3-4:150 4-5:150 5-0:150");
//   zt::FragPtr h = zt::makeFrag("O H H", "0-1 0-2", "0,0,0; 96,0,0; -24,93,0");
//
// Atom tokens (separated by blanks): an element symbol; a lower-case first letter
// marks the atom aromatic (flag 1, "c" is carbon); then an optional charge ("+",
// "-", "++", "+2", "-1"); then an optional ":v" valence. Without ":v" the atom gets
// its element's default valence. Examples: "C", "n", "N+", "O-", "Fe+2", "S:6".
// Bond tokens: "a-b" (node indices, code 100) or "a-b:code". The first atom of a
// bond token is the bond's first node.
// Coordinates: "x,y,z" triples separated by ";", one per atom, in picometres; they
// become the points of one 3D geometry (the fragment's own geometry).
//
// Every builder returns a FragPtr that owns the fragment and deletes it
// (du_deleteFrag) when it goes out of scope; release() hands the fragment over.
// Malformed input raises PROTECTEXCEPTION with a "zt::" text.
#ifndef ZYM_TESTS_SUPPORT_FIXTURE_H
#define ZYM_TESTS_SUPPORT_FIXTURE_H

#include <string>
#include <vector>

#include "zym/db/db.h"

namespace zt {

// Owning handle of a fragment (move-only).
class FragPtr {
public:
    FragPtr() = default;
    explicit FragPtr(db_Frag* frag) : frag_(frag) {}
    ~FragPtr();
    FragPtr(FragPtr&& other) noexcept : frag_(other.release()) {}
    FragPtr& operator=(FragPtr&& other) noexcept;
    FragPtr(const FragPtr&) = delete;
    FragPtr& operator=(const FragPtr&) = delete;

    db_Frag* get() const { return frag_; }
    db_Frag* operator->() const { return frag_; }
    explicit operator bool() const { return frag_ != nullptr; }
    // Gives up ownership and answers the fragment.
    db_Frag* release();
    // Deletes the fragment held and takes `frag` instead.
    void reset(db_Frag* frag = nullptr);

    // Node i as an atom, edge i as a bond (a wrong index or kind raises).
    db_Atom* atom(int i) const;
    db_Bond* bond(int i) const;
    // The fragment's own 3D geometry (null when it has none).
    db_Geom* geom() const;

private:
    db_Frag* frag_ = nullptr;
};

struct AtomSpec {
    std::string symbol;  // as written, e.g. "C", "c", "Cl"
    int charge = 0;
    int aromatic = 0;
    int valence = -1;    // -1: the element's default valence
};

struct BondSpec {
    int a = 0;
    int b = 0;
    int code = 100;
};

// A fragment to build: atoms, bonds and optional coordinates.
class FragSpec {
public:
    FragSpec& atom(const std::string& symbol, int charge = 0);
    FragSpec& atoms(const std::string& tokens);
    FragSpec& bond(int a, int b, int code = 100);
    FragSpec& bonds(const std::string& tokens);
    // One point per atom, in atom order (picometres).
    FragSpec& point(double x, double y, double z);
    FragSpec& coords(const std::string& triples);
    FragSpec& name(const std::string& text);

    FragPtr build() const;

    std::vector<AtomSpec> atomList;
    std::vector<BondSpec> bondList;
    std::vector<ku_Point> points;
    std::string fragName;
};

// The three string forms at once.
FragPtr makeFrag(const std::string& atoms, const std::string& bonds = "", const std::string& coords = "");

// --- ready-made molecules --------------------------------------------------------
// Atom order: heavy atoms first in the order given, then hydrogens; every bond to a
// hydrogen has the heavy atom as first node. Aromatic rings use code 150 and
// aromatic flag 1.

// Benzene: carbons 0..5 in a ring (bonds i-(i+1), 5-0, code 150); with hydrogens,
// H 6+i on carbon i. With `geometry`, a regular hexagon (C-C 139, C-H 109 pm).
FragPtr benzene(bool hydrogens = false, bool geometry = false);
// Pyridine: N 0, carbons 1..5 (code 150 ring); with hydrogens one H per carbon.
FragPtr pyridine(bool hydrogens = false);
// Pyrrole: N 0, carbons 1..4 (code 150 ring); with hydrogens H on N first (node 5),
// then one per carbon.
FragPtr pyrrole(bool hydrogens = true);
// Cubane: carbons 0..7 at the corners of a cube (corner i has coordinate bits
// x = i & 1, y = i & 2, z = i & 4), bonds between corners one bit apart (12 bonds,
// every carbon degree 3, listed by ascending corner pairs); with hydrogens, H 8+i on
// carbon i. With `geometry`, an edge of 157 pm.
FragPtr cubane(bool hydrogens = false, bool geometry = false);
// Ethanol: C 0 (methyl), C 1, O 2, bonds 0-1, 1-2. With hydrogens: H 3..5 on C 0,
// H 6..7 on C 1, H 8 on O (bonds 0-3, 0-4, 0-5, 1-6, 1-7, 2-8) and a staggered 3D
// geometry in pm (C-C 154, C-O 143, C-H 109, O-H 96, tetrahedral angles).
FragPtr ethanol(bool hydrogens = false);
// n-alkane: carbons 0..n-1 in a chain; with hydrogens 2n+2 of them, carbon by carbon.
FragPtr alkane(int n, bool hydrogens = false);
// Big fragments for benchmarks: n carbons with a 3D geometry (own geometry).
// bigChain: a zig-zag chain (bond i-1 - i). bigTree: atom i > 0 bonded to atom
// (i - 1) / 3, so inner atoms have degree 4.
FragPtr bigChain(int n);
FragPtr bigTree(int n);

// A crude, distorted 3D geometry for a fragment without one (made its own geometry):
// atoms in breadth-first order from atom 0, each 130 pm from the atom it was reached
// from in a pseudo-random direction (seeded), kept 110 pm from the atoms before it
// where 50 tries allow.
db_Geom* crudePlace(db_Frag* frag, unsigned seed);

// Places d so that |cd| = length (pm), angle b-c-d = angle and dihedral a-b-c-d =
// dihedral (radians): the usual internal-coordinate construction.
ku_Point placeInternal(const ku_Point& a, const ku_Point& b, const ku_Point& c, double length, double angle,
                       double dihedral);

}  // namespace zt

#endif
