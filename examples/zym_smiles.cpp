// Example caller: reads SMILES lines ("SMILES name", name optional) from a file or
// from standard input and prints the canonical SMILES of each line's molecules with
// its name, after perceiving rings and aromaticity. A line the reader refuses in
// any of its molecules is printed with the reader's message instead, and a line
// with an empty molecule (".", "C..C", "C.") with "empty molecule"; either way the
// program goes on with the next line.
//
//     zym_smiles molecules.smi
//     echo "OCC ethanol" | zym_smiles
//
// Lines that are empty or start with "#" are skipped.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "smilesLines.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"

namespace {

// Appends a copy of part to whole, so that the molecules of one line (a salt and
// its counter-ion) are written as one canonical text.
void append(db_Frag* part, db_Frag* whole)
{
    std::vector<db_Atom*> copyOf(static_cast<size_t>(part->nodesSize()), nullptr);
    for (db_Atom* a = part->firstAtom(); a; a = part->nextAtom(a)) {
        db_Atom* c = du_addAtom(whole, a->elem());
        du_copyAtomFields(a, c, 0);
        copyOf[static_cast<size_t>(a->index())] = c;
    }
    for (db_Bond* b = part->firstBond(); b; b = part->nextBond(b)) {
        db_Atom* c1 = copyOf[static_cast<size_t>(b->node1()->index())];
        db_Atom* c2 = copyOf[static_cast<size_t>(b->node2()->index())];
        du_copyBondFields(b, b->atom1(), b->atom2(), du_addBond(whole, c1, c2), c1, c2);
    }
}

// Ring perception, as every caller does before writing: marks the ring bonds,
// finds the smallest rings and rewrites the aromatic ones (lower-case atoms,
// aromatic bonds), so that a Kekule and an aromatic spelling of one molecule give
// one canonical text.
void perceiveRings(db_Frag* frag)
{
    dm_markFragBondsInCycles(frag);
    dm_Cycle* rings = dm_findSimpleCycles(frag);
    if (rings) dm_purgeCycle(rings);
}

// Prints the canonical SMILES of the line's molecules, or why the line was not read.
void convert(const std::string& smiles, const std::string& name)
{
    ku_msgClearLog();
    db_Frag* whole = db_cFrag();
    std::string fault;
    try {
        ku_str text(smiles);
        short pos = 0;
        // The text holds no blanks, so every call has something to read: no
        // fragment is a molecule the reader refused, an empty one is nothing
        // between two dots or before the first.
        while (fault.empty() && static_cast<size_t>(pos) < smiles.size()) {
            int count = 0;
            db_Frag* part = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1);
            if (!part) {
                fault = zex::readerMessage();
                break;
            }
            if (part->nodesSize() == 0)
                fault = "empty molecule";
            else
                append(part, whole);
            du_kFrag(part);
        }
        // A dot at the end leaves an empty molecule after it.
        if (fault.empty() && !smiles.empty() && smiles.back() == '.') fault = "empty molecule";
        if (fault.empty()) {
            perceiveRings(whole);
            ku_str canonical;
            dm_generateCanonSmiles(whole, canonical);
            std::printf("%s %s\n", canonical.c_str(), name.c_str());
        } else {
            std::printf("%s %s: %s\n", smiles.c_str(), name.c_str(), fault.c_str());
        }
    } catch (const PROTECTEXCEPTION& e) {
        std::printf("%s %s: error: %s\n", smiles.c_str(), name.c_str(), e.what());
    }
    du_kFrag(whole);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: %s [file.smi]\n", argv[0]);
        return 2;
    }
    std::ifstream file;
    if (argc == 2) {
        file.open(argv[1]);
        if (!file) {
            std::fprintf(stderr, "%s: cannot open %s\n", argv[0], argv[1]);
            return 2;
        }
    }
    std::istream& in = argc == 2 ? static_cast<std::istream&>(file) : std::cin;

    // The messages are printed here, not echoed by the kernel.
    ku_msgSetSink(nullptr, nullptr);
    // Stereo is written in standard isomeric SMILES ("@"/"@@", "/" and backslash at
    // stereo double bonds only), which any reader takes as meant.
    ku_varSetBoolean(ku_varGet("exportSMILES.standardStereo"), true);
    zex::forEachSmilesLine(in, convert);
    return 0;
}
