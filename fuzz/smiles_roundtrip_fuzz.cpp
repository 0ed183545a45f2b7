// libFuzzer target of the canonical writer against the reader: the input is read
// as one SMILES molecule, written canonically, the text read back and written
// again. The two molecules must agree atom by atom in the writer's order (element,
// charge, aromatic value, number of hydrogen neighbours) and bond by bond (code),
// with the same numbers of atoms and bonds, and the second text must equal the
// first. Any disagreement, a canonical text the reader refuses, or a stop in the
// writer aborts.
//
// The input's length chooses whether its "@" marks are read as explicit
// chirality, and how hydrogens are read: all of them, or none (the
// only hydrogens are then the atoms written as "[H]"). Reading without hydrogens
// drops the hydrogen counts of the canonical text, so there the first molecule is
// compared without the hydrogens its text counts, and the round trip is repeated
// once more from the text read back, which must then be a fixed point.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

[[noreturn]] void mismatch(const char* what, const std::string& input, const std::string& first,
                           const std::string& second)
{
    std::fprintf(stderr, "smiles_roundtrip: %s\n  input:  %s\n  first:  %s\n  second: %s\n", what, input.c_str(),
                 first.c_str(), second.c_str());
    std::abort();
}

bool isHydrogen(const db_Atom* a) { return a->elem() && a->elem()->atomicNumber() == 1; }

// The canonical text of a fragment and the node index of each atom written.
struct Written {
    std::string text;
    std::vector<int> order;
};

Written write(db_Frag* f)
{
    Written w;
    w.order.assign(static_cast<size_t>(f->nodesSize()) + 1, -1);
    ku_str text;
    int count = 0;
    dm_generateCanonSmiles(f, text, w.order.data(), nullptr, &count);
    w.order.resize(static_cast<size_t>(count));
    w.text = text.std();
    return w;
}

db_Frag* read(const std::string& text, unsigned char flags, short useExplicit)
{
    ku_str t(text);
    short pos = 0;
    int count = 0;
    return dm_parseSmiles(t, &pos, flags, nullptr, nullptr, &count, useExplicit);
}

db_Atom* atomAt(db_Frag* f, int node) { return db_vNodeAtom(f->node(node)); }

// Position in the writer's order of every atom of f, -1 for atoms not written
// (hydrogens that the text counts).
std::vector<int> positions(db_Frag* f, const Written& w)
{
    std::vector<int> position(static_cast<size_t>(f->nodesSize()), -1);
    for (size_t k = 0; k < w.order.size(); ++k) position[static_cast<size_t>(w.order[k])] = static_cast<int>(k);
    return position;
}

// Hydrogen neighbours of x; without `counted`, only those written as atoms.
int hydrogenNeighbours(const db_Atom* x, const std::vector<int>& position, bool counted)
{
    int n = 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, x);
        if (o && isHydrogen(o) && (counted || position[static_cast<size_t>(o->index())] >= 0)) ++n;
    }
    return n;
}

// Bonds between two written atoms.
int writtenBonds(db_Frag* f, const std::vector<int>& position)
{
    int n = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b))
        if (position[static_cast<size_t>(b->atom1()->index())] >= 0 && position[static_cast<size_t>(b->atom2()->index())] >= 0)
            ++n;
    return n;
}

// Molecule b (read from the text of a) against a, in the writer's order; with
// `counted` also the hydrogens the texts count.
void compare(const std::string& input, db_Frag* a, const Written& wa, db_Frag* b, const Written& wb, bool counted)
{
    if (counted && du_sFragAtom(a) != du_sFragAtom(b)) mismatch("atom counts differ", input, wa.text, wb.text);
    if (counted && du_sFragBond(a) != du_sFragBond(b)) mismatch("bond counts differ", input, wa.text, wb.text);
    if (wa.order.size() != wb.order.size()) mismatch("written atom counts differ", input, wa.text, wb.text);
    const std::vector<int> pa = positions(a, wa);
    const std::vector<int> pb = positions(b, wb);
    for (size_t k = 0; k < wa.order.size(); ++k) {
        db_Atom* x = atomAt(a, wa.order[k]);
        db_Atom* y = atomAt(b, wb.order[k]);
        if (!x || !y) mismatch("the writer's order names no atom", input, wa.text, wb.text);
        if (x->elem() != y->elem()) mismatch("elements differ", input, wa.text, wb.text);
        if (x->charge() != y->charge()) mismatch("charges differ", input, wa.text, wb.text);
        if (x->aromatic() != y->aromatic()) mismatch("aromatic values differ", input, wa.text, wb.text);
        if (hydrogenNeighbours(x, pa, counted) != hydrogenNeighbours(y, pb, counted))
            mismatch("hydrogen counts differ", input, wa.text, wb.text);
    }
    if (writtenBonds(a, pa) != writtenBonds(b, pb)) mismatch("bond counts differ", input, wa.text, wb.text);
    for (db_Bond* bond = a->firstBond(); bond; bond = a->nextBond(bond)) {
        const int k1 = pa[static_cast<size_t>(bond->atom1()->index())];
        const int k2 = pa[static_cast<size_t>(bond->atom2()->index())];
        if (k1 < 0 || k2 < 0) continue;
        db_Bond* other = du_f2Atom1Atom2Bond(atomAt(b, wb.order[static_cast<size_t>(k1)]),
                                             atomAt(b, wb.order[static_cast<size_t>(k2)]));
        if (!other) mismatch("a bond is missing", input, wa.text, wb.text);
        if (other->code() != bond->code()) mismatch("bond codes differ", input, wa.text, wb.text);
    }
}

// Writes f, reads the text back and writes that: the second molecule and both
// texts. A stop in the writer or a text the reader refuses aborts. The writer's
// "@" says only that an atom is a centre, its configuration travels in the
// marks: the text is read back with explicit chirality off.
db_Frag* roundTrip(const std::string& input, db_Frag* f, unsigned char flags, Written& wf, Written& wg)
{
    db_Frag* g = nullptr;
    try {
        wf = write(f);
        g = read(wf.text, flags, 0);
        if (!g) mismatch("the canonical text does not read", input, wf.text, "");
        wg = write(g);
    } catch (const PROTECTEXCEPTION& e) {
        mismatch(e.what(), input, wf.text, wg.text);
    }
    return g;
}

// What molecule f is without its numbering: for every written atom its element,
// charge, aromatic value, hydrogen neighbours and the sorted codes of its bonds to
// written atoms, and for every bond between written atoms its code and the
// elements at its ends; each list sorted.
std::vector<std::vector<int>> unnumbered(db_Frag* f, const Written& w, bool counted)
{
    const std::vector<int> position = positions(f, w);
    std::vector<std::vector<int>> out;
    for (int node : w.order) {
        db_Atom* x = atomAt(f, node);
        std::vector<int> d = {0, x->elem() ? x->elem()->atomicNumber() : 0, x->charge(), x->aromatic(),
                              hydrogenNeighbours(x, position, counted)};
        std::vector<int> codes;
        for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, x);
            if (o && position[static_cast<size_t>(o->index())] >= 0) codes.push_back(b->code());
        }
        std::sort(codes.begin(), codes.end());
        d.insert(d.end(), codes.begin(), codes.end());
        out.push_back(d);
    }
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
        if (position[static_cast<size_t>(b->atom1()->index())] < 0 || position[static_cast<size_t>(b->atom2()->index())] < 0)
            continue;
        int z1 = b->atom1()->elem() ? b->atom1()->elem()->atomicNumber() : 0;
        int z2 = b->atom2()->elem() ? b->atom2()->elem()->atomicNumber() : 0;
        if (z2 < z1) std::swap(z1, z2);
        out.push_back({1, b->code(), z1, z2});
    }
    std::sort(out.begin(), out.end());
    return out;
}

// Molecule b against a whatever the writer's orders: used where the texts may
// differ (a molecule read without hydrogens against its text read back).
void compareUnordered(const std::string& input, db_Frag* a, const Written& wa, db_Frag* b, const Written& wb,
                      bool counted)
{
    if (counted && du_sFragAtom(a) != du_sFragAtom(b)) mismatch("atom counts differ", input, wa.text, wb.text);
    if (counted && du_sFragBond(a) != du_sFragBond(b)) mismatch("bond counts differ", input, wa.text, wb.text);
    if (unnumbered(a, wa, counted) != unnumbered(b, wb, counted))
        mismatch("the molecules differ", input, wa.text, wb.text);
}

// Molecule b, read from the text of molecule a with all the hydrogens the text
// says: the same text, and the same molecule in the writer's order.
void checkRoundTrip(const std::string& input, db_Frag* a, const Written& wa, db_Frag* b, const Written& wb)
{
    if (wa.text != wb.text) mismatch("the second text differs", input, wa.text, wb.text);
    compare(input, a, wa, b, wb, true);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ku_msgSetSink(nullptr, nullptr);
    ku_msgSetLogging(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t>(dm_SMILES_MAX_LENGTH)) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const unsigned char flags = static_cast<unsigned char>((size % 2 ? dm_AddHNo : dm_AddHAll) | dm_StereoNoBitch);
    const short useExplicit = static_cast<short>((size / 2) % 2);
    const int depth = ku_sysErrors().depth();
    const int bits = db_Obj::liveUBits();

    db_Frag* first = read(input, flags, useExplicit);
    if (!first) return 0;
    if (du_sFragAtom(first) == 0) {
        // A molecule without atoms ("." or marks alone) has the empty text, which
        // reads as nothing.
        du_kFrag(first);
        return 0;
    }
    const bool allHydrogens = (flags & dm_AddHAll) == dm_AddHAll;
    Written w1, w2;
    db_Frag* second = roundTrip(input, first, flags, w1, w2);
    if (allHydrogens) {
        checkRoundTrip(input, first, w1, second, w2);
    } else {
        compareUnordered(input, first, w1, second, w2, false);
        Written w3, w4;
        db_Frag* third = roundTrip(input, second, flags, w3, w4);
        checkRoundTrip(input, second, w3, third, w4);
        du_kFrag(third);
    }
    du_kFrag(first);
    du_kFrag(second);

    if (ku_sysErrors().depth() != depth || db_Obj::liveUBits() != bits) std::abort();
    return 0;
}
