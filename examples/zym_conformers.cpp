// Example caller, the library's main job end to end: reads SMILES lines ("SMILES
// name", name optional) from a file or from standard input, adds the hydrogens, runs
// the conformational analysis for the wanted number of conformers and writes every
// conformer as a record of an SD file (V2000 molfile with hydrogens, coordinates in
// angstrom, the molecule's name as title, the energy in kJ/mol and the conformer
// number as data fields) to standard output or to the file named with -o. One
// progress line per molecule goes to standard error (name, conformers kept,
// seconds). A line the reader refuses gets the reader's message on standard error
// and the program goes on with the next line. Of a line with several molecules (a
// salt) the largest is taken. When the setting "confGen.removeTopSymDuplicate" is
// true (its default), conformers that are one and the same shape with the atoms of
// a topologically symmetric group exchanged are removed after the analysis, so a
// rigid cage is written once; the conformers written are numbered 1, 2, ... by
// increasing energy.
//
//     zym_conformers [-n COUNT] [-o OUT.sdf] [FILE]
//     zym_conformers -n 5 -o out.sdf examples/molecules.smi
//
// Lines that are empty or start with "#" are skipped. Aromatic bonds are written
// in a Kekule form; a molecule whose aromatic bonds have none is written with bond
// type 4.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dmSmilesReader.h"
#include "dmTopSym.h"
#include "epConfAnal.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "smilesLines.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

constexpr int aromaticCode = 150;
constexpr int largestV2000Count = 999;

// The largest molecule of the text, or null with the reader's message in fault.
db_Frag* readLargest(const std::string& smiles, std::string& fault)
{
    ku_str text(smiles);
    short pos = 0;
    db_Frag* best = nullptr;
    while (static_cast<size_t>(pos) < smiles.size()) {
        int count = 0;
        db_Frag* part = dm_parseSmiles(text, &pos, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch), nullptr,
                                       nullptr, &count, 1);
        if (!part) {
            fault = zex::readerMessage();
            break;
        }
        if (!best || part->nodesSize() > best->nodesSize()) std::swap(best, part);
        if (part) du_kFrag(part);
    }
    if (!fault.empty() && best) du_kFrag(best);
    if (fault.empty() && (!best || best->nodesSize() == 0)) fault = "empty molecule";
    if (!fault.empty()) return nullptr;
    return best;
}

// Bond types of the molfile: a Kekule assignment of the aromatic bonds (each
// aromatic atom whose valence wants one more bond order than its bond count gets
// exactly one double bond), found by backtracking; type 4 when there is none.
class BondTypes {
public:
    explicit BondTypes(db_Frag* f) : frag_(f)
    {
        for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
            bonds_.push_back(b);
            types_.push_back(plainType(b->code()));
        }
        need_.assign(static_cast<size_t>(f->nodesSize()), false);
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
            bool aromatic = false;
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) aromatic |= b->code() == aromaticCode;
            if (aromatic) need_[static_cast<size_t>(a->index())] = a->valence() - orderSum(a) == 1;
        }
        if (!assign(0))
            for (size_t i = 0; i < bonds_.size(); ++i)
                if (bonds_[i]->code() == aromaticCode) types_[i] = 4;
    }
    int type(size_t i) const { return types_[i]; }

private:
    static int plainType(int code)
    {
        if (code == 200 || code == 201) return 2;
        if (code == 300 || code == 301) return 3;
        return 1;
    }
    // The bond orders of the atom with every aromatic bond single.
    static int orderSum(db_Atom* a)
    {
        int sum = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) sum += b->code() == aromaticCode ? 1 : plainType(b->code());
        return sum;
    }
    bool assign(size_t atom)
    {
        while (atom < need_.size() && !need_[atom]) ++atom;
        if (atom == need_.size()) return true;
        db_Atom* a = db_vNodeAtom(frag_->node(static_cast<int>(atom)));
        need_[atom] = false;
        for (size_t i = 0; i < bonds_.size(); ++i) {
            db_Bond* b = bonds_[i];
            if (b->code() != aromaticCode || (b->atom1() != a && b->atom2() != a)) continue;
            const size_t other = static_cast<size_t>((b->atom1() == a ? b->atom2() : b->atom1())->index());
            if (!need_[other]) continue;
            need_[other] = false;
            types_[i] = 2;
            if (assign(atom + 1)) return true;
            types_[i] = 1;
            need_[other] = true;
        }
        need_[atom] = true;
        return false;
    }
    db_Frag* frag_;
    std::vector<db_Bond*> bonds_;
    std::vector<int> types_;
    std::vector<bool> need_;
};

// The molfile charge code: 1 +3, 2 +2, 3 +1, 5 -1, 6 -2, 7 -3, else 0.
int chargeCode(int charge)
{
    if (charge < -3 || charge > 3 || charge == 0) return 0;
    return 4 - charge;
}

void writeRecord(std::FILE* out, db_Frag* f, const std::string& name, db_Geom* g, const BondTypes& types, int number)
{
    std::fprintf(out, "%s\n  zymmodel          3D\n\n", name.c_str());
    std::fprintf(out, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", f->nodesSize(), f->edgesSize());
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        const ku_Point* p = db_f2ConfNodePoint(g, a);
        std::fprintf(out, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0\n", p->x / 100.0, p->y / 100.0,
                     p->z / 100.0, a->elem()->symbol().c_str(), chargeCode(a->charge()));
    }
    size_t i = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b), ++i)
        std::fprintf(out, "%3d%3d%3d  0\n", b->atom1()->index() + 1, b->atom2()->index() + 1, types.type(i));
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (a->charge() != 0) std::fprintf(out, "M  CHG  1 %3d %3d\n", a->index() + 1, static_cast<int>(a->charge()));
    std::fprintf(out, "M  END\n> <energy>\n%.4f\n\n> <conformer>\n%d\n\n$$$$\n", g->absEnergy() / 1000.0, number);
}

// What the run of one line owns, freed on every way out, also when the run stops
// on an error.
struct RunOwned {
    db_Frag* frag = nullptr;
    ep_ConfAnal* request = nullptr;
    RunOwned() = default;
    RunOwned(const RunOwned&) = delete;
    RunOwned& operator=(const RunOwned&) = delete;
    ~RunOwned()
    {
        if (request) ep_purgeConfAnal(request);
        if (frag) du_kFrag(frag);
    }
};

// Runs the analysis on one line and writes its conformers.
void conformers(const std::string& smiles, const std::string& name, int wanted, std::FILE* out)
{
    ku_msgClearLog();
    const std::string title = name.empty() ? smiles : name;
    try {
        std::string fault;
        RunOwned owned;
        db_Frag* f = owned.frag = readLargest(smiles, fault);
        if (!f) {
            std::fprintf(stderr, "%s %s: %s\n", smiles.c_str(), name.c_str(), fault.c_str());
            return;
        }
        if (f->nodesSize() > largestV2000Count || f->edgesSize() > largestV2000Count) {
            std::fprintf(stderr, "%s: more than %d atoms or bonds, not written\n", title.c_str(), largestV2000Count);
            return;
        }
        const auto start = std::chrono::steady_clock::now();
        owned.request = ep_buildConfAnal(0.0, wanted);
        int count = wanted;
        ep_confAnalysis(owned.request, count, f, short(0));
        if (ku_varGetBoolean(ku_varGet("confGen.removeTopSymDuplicate"))) {
            int removed = 0;
            dm_removeDuplicateOfTopologicalSymmetry(f, removed);
        }
        std::vector<db_Geom*> geoms;
        for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) geoms.push_back(g);
        std::stable_sort(geoms.begin(), geoms.end(),
                         [](const db_Geom* a, const db_Geom* b) { return a->absEnergy() < b->absEnergy(); });
        const BondTypes types(f);
        for (size_t k = 0; k < geoms.size(); ++k) writeRecord(out, f, title, geoms[k], types, static_cast<int>(k) + 1);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%s: %d conformers, %.2f s\n", title.c_str(), static_cast<int>(geoms.size()), seconds);
    } catch (const PROTECTEXCEPTION& e) {
        std::fprintf(stderr, "%s %s: error: %s\n", smiles.c_str(), name.c_str(), e.what());
    }
}

int usage(const char* program)
{
    std::fprintf(stderr, "usage: %s [-n COUNT] [-o OUT.sdf] [FILE]\n", program);
    return 2;
}

}  // namespace

int main(int argc, char** argv)
{
    int wanted = 10;
    const char* outName = nullptr;
    const char* inName = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-n") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 1 || n > 100000) return usage(argv[0]);
            wanted = static_cast<int>(n);
        } else if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc) {
            outName = argv[++i];
        } else if (argv[i][0] == '-' || inName) {
            return usage(argv[0]);
        } else {
            inName = argv[i];
        }
    }
    std::ifstream file;
    if (inName) {
        file.open(inName);
        if (!file) {
            std::fprintf(stderr, "%s: cannot open %s\n", argv[0], inName);
            return 2;
        }
    }
    std::FILE* out = stdout;
    if (outName && !(out = std::fopen(outName, "w"))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], outName);
        return 2;
    }
    std::istream& in = inName ? static_cast<std::istream&>(file) : std::cin;

    // The messages are reported here, not echoed by the kernel.
    ku_msgSetSink(nullptr, nullptr);
    zex::forEachSmilesLine(in, [&](const std::string& smiles, const std::string& name) {
        conformers(smiles, name, wanted, out);
    });
    if (out != stdout && std::fclose(out) != 0) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], outName);
        return 1;
    }
    return 0;
}
