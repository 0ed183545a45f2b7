// Test support for the SMILES reader: one call of the text reader with its
// outputs, the canonical text of what a text reads into, small counts over a
// fragment, and the shipped molecule set.
#ifndef ZYM_TESTS_SMILES_READ_SUPPORT_H
#define ZYM_TESTS_SMILES_READ_SUPPORT_H

#include <fstream>
#include <string>
#include <vector>

#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "fixture.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace srt {

// One call of dm_parseSmiles(ku_str&, ...) and what it wrote.
struct Read {
    zt::FragPtr frag;
    short pos = 0;
    int count = -7;  // left alone when the reader writes nothing
    std::vector<int> nodeIndex;
    std::vector<int> textPos;
};

inline Read read(const std::string& text, unsigned char flags, short start = 0, short useExplicit = 1)
{
    Read r;
    ku_str t(text);
    r.pos = start;
    r.nodeIndex.assign(text.size() + 1, -1);
    r.textPos.assign(text.size() + 1, -1);
    r.frag.reset(dm_parseSmiles(t, &r.pos, flags, r.nodeIndex.data(), r.textPos.data(), &r.count, useExplicit));
    return r;
}

// The canonical text of the molecule a SMILES text reads into (hydrogens added,
// stereo messages off); "" when the text does not read.
inline std::string canonicalText(const std::string& text, short useExplicit)
{
    Read r = read(text, dm_AddHAll | dm_StereoNoBitch, 0, useExplicit);
    if (!r.frag) return std::string();
    ku_str out;
    dm_generateCanonSmiles(r.frag.get(), out);
    return out.std();
}

inline bool isHydrogen(const db_Atom* a) { return a->elem()->type() == db_ElemH; }

inline int hydrogenCount(db_Frag* f)
{
    int n = 0;
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) n += isHydrogen(a) ? 1 : 0;
    return n;
}

// Hydrogen neighbours of an atom.
inline int hydrogensOn(const db_Atom* atom)
{
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) n += isHydrogen(db_oOtherAtomBond(b, atom)) ? 1 : 0;
    return n;
}

inline db_Atom* atom(db_Frag* f, int i) { return db_vNodeAtom(f->node(i)); }

// The direction code at atom x of its bond to y.
inline int dirAt(db_Frag* f, int x, int y)
{
    db_Bond* b = du_f2Atom1Atom2Bond(atom(f, x), atom(f, y));
    return b ? db_gBondAtomDirection(b, atom(f, x)) : -1;
}

// The direction code at x of its bond to its (first) hydrogen.
inline int dirToHydrogen(db_Frag* f, int x)
{
    db_Atom* a = atom(f, x);
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
        if (isHydrogen(db_oOtherAtomBond(b, a))) return db_gBondAtomDirection(b, a);
    return -1;
}

struct Molecule {
    std::string smiles;
    std::string name;
};

// The shipped set: "SMILES name" lines; blank lines and "#" comments skipped.
inline std::vector<Molecule> shippedSet()
{
    std::vector<Molecule> out;
    std::ifstream in(std::string(ZYM_TEST_DATA_DIR) + "/smiles200.smi");
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const size_t blank = line.find_first_of(" \t");
        Molecule m;
        m.smiles = line.substr(0, blank);
        if (blank != std::string::npos) m.name = line.substr(line.find_first_not_of(" \t", blank));
        out.push_back(m);
    }
    return out;
}

}  // namespace srt

#endif
