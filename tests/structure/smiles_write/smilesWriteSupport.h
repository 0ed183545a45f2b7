// Test support for canonical ranking and writing: a molecule description that adds
// its hydrogens, carries stereo marks and direction codes, and builds fragments
// with the atoms, bonds and bond ends in any shuffled order.
//
//   swt::Mol m("C C O", "0-1 1-2");        // ethanol, hydrogens added by valence
//   swt::Mol s("N+*4", "");                 // "*h" gives the hydrogen count
//   m.centre(1, {0, 2, h1, h2});            // bit 3 and SOUTH, NORTH, UP, DOWN
//   zt::FragPtr f = m.build(7);             // atoms, bonds and ends shuffled
#ifndef ZYM_TESTS_SMILES_WRITE_SUPPORT_H
#define ZYM_TESTS_SMILES_WRITE_SUPPORT_H

#include <cctype>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "dmCanon.h"
#include "dmSmiles.h"
#include "fixture.h"
#include "zym/db/db.h"
#include "zym/kernel/kuErr.h"

namespace swt {

class Mol {
public:
    Mol(const std::string& atoms, const std::string& bonds)
    {
        std::istringstream in(atoms);
        std::string tok;
        std::vector<int> hydrogens;
        while (in >> tok) {
            int h = -1;
            const size_t star = tok.find('*');
            if (star != std::string::npos) {
                h = std::stoi(tok.substr(star + 1));
                tok = tok.substr(0, star);
            }
            tokens_.push_back(tok);
            hydrogens.push_back(h);
        }
        heavy_ = static_cast<int>(tokens_.size());
        zt::FragSpec spec;
        spec.atoms(atoms.empty() ? std::string() : joined()).bonds(bonds);
        for (const zt::BondSpec& b : spec.bondList) bonds_.push_back({b.a, b.b, b.code, 0, 0});
        for (int i = 0; i < heavy_; ++i) {
            int h = hydrogens[static_cast<size_t>(i)];
            if (h < 0) h = implicitHydrogens(i);
            for (int k = 0; k < h; ++k) {
                const int hi = static_cast<int>(tokens_.size());
                tokens_.push_back("H");
                bonds_.push_back({i, hi, 100, 0, 0});
            }
        }
        stereo_.assign(tokens_.size(), 0);
    }

    int atomCount() const { return static_cast<int>(tokens_.size()); }
    // The k-th hydrogen added to heavy atom i.
    int hydrogen(int i, int k = 0) const
    {
        int seen = 0;
        for (const Bond& b : bonds_)
            if (b.a == i && b.b >= heavy_ && seen++ == k) return b.b;
        ku_errFail("swt::Mol::hydrogen: no such hydrogen");
    }
    // The neighbours of atom x, in bond order.
    std::vector<int> neighbours(int x) const
    {
        std::vector<int> out;
        for (const Bond& b : bonds_)
            if (b.a == x || b.b == x) out.push_back(b.a == x ? b.b : b.a);
        return out;
    }
    // Marks atom x a stereo centre: bit 3 and SOUTH, NORTH, UP, DOWN on its bonds
    // to the listed neighbours in that order (three or four of them).
    Mol& centre(int x, const std::vector<int>& neighbours)
    {
        static const int codes[4] = {db_DirSouth, db_DirNorth, db_DirUp, db_DirDown};
        stereo_[static_cast<size_t>(x)] |= db_StereoCenter;
        for (size_t i = 0; i < neighbours.size(); ++i) direction(x, neighbours[i], codes[i]);
        return *this;
    }
    // Sets the direction code of bond x-y at x.
    Mol& direction(int x, int y, int code)
    {
        Bond& b = bond(x, y);
        (b.a == x ? b.dirA : b.dirB) = code;
        return *this;
    }
    Mol& flags(int x, unsigned bits)
    {
        stereo_[static_cast<size_t>(x)] |= bits;
        return *this;
    }
    // A stereo double bond x=y with substituents sx on x and sy on y, cis or trans;
    // the other substituent at each end (when there is one) gets the opposite code.
    Mol& doubleBond(int x, int y, int sx, int sy, bool cis)
    {
        stereo_[static_cast<size_t>(x)] |= db_StereoCenter;
        stereo_[static_cast<size_t>(y)] |= db_StereoCenter;
        end(x, y, sx, db_DirUp);
        end(y, x, sy, cis ? db_DirUp : db_DirDown);
        return *this;
    }

    // The fragment; seed 0 keeps the given order, any other seed shuffles atoms,
    // bonds and the ends of each bond.
    zt::FragPtr build(unsigned seed = 0) const
    {
        const int n = atomCount();
        std::vector<int> perm(static_cast<size_t>(n));  // new position -> old atom
        for (int i = 0; i < n; ++i) perm[static_cast<size_t>(i)] = i;
        std::vector<Bond> bonds = bonds_;
        std::mt19937 rng(seed);
        if (seed) {
            shuffle(perm, rng);
            shuffle(bonds, rng);
            for (Bond& b : bonds)
                if (rng() & 1u) {
                    std::swap(b.a, b.b);
                    std::swap(b.dirA, b.dirB);
                }
        }
        std::vector<int> where(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) where[static_cast<size_t>(perm[static_cast<size_t>(i)])] = i;
        zt::FragSpec spec;
        std::string atoms;
        for (int i = 0; i < n; ++i) atoms += tokens_[static_cast<size_t>(perm[static_cast<size_t>(i)])] + " ";
        spec.atoms(atoms);
        for (const Bond& b : bonds) spec.bond(where[static_cast<size_t>(b.a)], where[static_cast<size_t>(b.b)], b.code);
        zt::FragPtr f = spec.build();
        for (size_t e = 0; e < bonds.size(); ++e) {
            db_Bond* b = f.bond(static_cast<int>(e));
            b->setDirection1(bonds[e].dirA);
            b->setDirection2(bonds[e].dirB);
        }
        for (int i = 0; i < n; ++i) f.atom(where[static_cast<size_t>(i)])->setStereoFlags(stereo_[static_cast<size_t>(i)]);
        return f;
    }

private:
    struct Bond {
        int a, b, code, dirA, dirB;
    };

    template <class T>
    static void shuffle(std::vector<T>& v, std::mt19937& rng)
    {
        for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[rng() % i]);
    }

    std::string joined() const
    {
        std::string s;
        for (const std::string& t : tokens_) s += t + " ";
        return s;
    }

    Bond& bond(int x, int y)
    {
        for (Bond& b : bonds_)
            if ((b.a == x && b.b == y) || (b.a == y && b.b == x)) return b;
        ku_errFail("swt::Mol: no such bond");
    }

    void end(int x, int partner, int s, int code)
    {
        direction(x, s, code);
        for (const Bond& b : bonds_) {
            const int o = b.a == x ? b.b : (b.b == x ? b.a : -1);
            if (o >= 0 && o != partner && o != s) direction(x, o, code == db_DirUp ? db_DirDown : db_DirUp);
        }
    }

    int implicitHydrogens(int i) const
    {
        const std::string& t = tokens_[static_cast<size_t>(i)];
        if (t.find('+') != std::string::npos || t.find('-') != std::string::npos) return 0;
        std::string sym = t.substr(0, t.find(':'));
        sym[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sym[0])));
        int valence = 0;
        if (sym == "C") valence = 4;
        else if (sym == "N" || sym == "B" || sym == "P") valence = 3;
        else if (sym == "O" || sym == "S") valence = 2;
        else if (sym == "F" || sym == "Cl" || sym == "Br" || sym == "I") valence = 1;
        int sum = 0;
        for (const Bond& b : bonds_)
            if (b.a == i || b.b == i) sum += b.code;
        const int h = valence - sum / 100;
        return h > 0 ? h : 0;
    }

    std::vector<std::string> tokens_;
    std::vector<Bond> bonds_;
    std::vector<unsigned> stereo_;
    int heavy_ = 0;
};

// The canonical text of a fragment.
inline std::string smiles(db_Frag* frag)
{
    ku_str s;
    dm_generateCanonSmiles(frag, s);
    return s.c_str();
}

// The texts of `count` shuffled builds (seeds 1..count), to compare with seed 0.
inline std::vector<std::string> shuffledTexts(const Mol& m, int count)
{
    std::vector<std::string> out;
    for (int s = 1; s <= count; ++s) {
        zt::FragPtr f = m.build(static_cast<unsigned>(s));
        out.push_back(smiles(f.get()));
    }
    return out;
}

// Symmetry classes of the nodes, in node order.
inline std::vector<int> classesOf(db_Frag* frag)
{
    ku_VecT<int> classes;
    dm_findFragSymmetryGroup(frag, classes);
    return std::vector<int>(classes.begin(), classes.end());
}

// Canonical ranks of the heavy atoms, in node order.
inline std::vector<int> ranksOf(db_Frag* frag)
{
    const db_UIndex h = db_Obj::allocUIndex();
    dm_rCanonLabelIndex(h);
    dm_rankFragCanonLabels(frag);
    std::vector<int> ranks;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        if (a->elem()->atomicNumber() != 1) ranks.push_back(dm_gAtomCanonRank(a));
    dm_rCanonLabelIndex(db_NO_UINDEX);
    db_Obj::freeUIndex(h);
    return ranks;
}

// A copy of the fragment with its atoms in a shuffled order (atoms only).
inline zt::FragPtr shuffledCopy(db_Frag* frag, unsigned seed)
{
    const int n = frag->nodesSize();
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<size_t>(i)] = i;
    std::mt19937 rng(seed);
    for (size_t i = order.size(); i > 1; --i) std::swap(order[i - 1], order[rng() % i]);
    ku_VecT<int> canon, inverse;
    canon.setSize(n);
    inverse.setSize(n);
    for (int i = 0; i < n; ++i) canon.at(i) = order[static_cast<size_t>(i)];
    generateInverseVector(canon, n, inverse);
    zt::FragPtr copy(db_cFrag());
    createCanonNodes(frag, copy.get(), n, canon);
    attachCanonEdges(frag, copy.get(), n, canon, inverse);
    return copy;
}

}  // namespace swt

#endif
