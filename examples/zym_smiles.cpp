// Example caller: reads SMILES lines ("SMILES name", name optional) from a file or
// from standard input and prints the canonical SMILES of each molecule with its
// name, or the reader's message for a line it cannot read (and goes on).
//
//     zym_smiles molecules.smi
//     echo "OCC ethanol" | zym_smiles
//
// Lines that are empty or start with "#" are skipped.
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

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

// The last message the reader (project 29) sent, in its one-line form.
std::string readerMessage()
{
    const std::deque<ku_msgRecord>& log = ku_msgLog();
    for (size_t i = log.size(); i-- > 0;)
        if (log[i].project == 29) return ku_msgLine(log[i]);
    return "not read";
}

// Prints the canonical SMILES of the line's molecules, or the reader's message.
void convert(const std::string& smiles, const std::string& name)
{
    ku_msgClearLog();
    db_Frag* whole = db_cFrag();
    bool ok = true;
    try {
        ku_str text(smiles);
        short pos = 0;
        while (static_cast<size_t>(pos) < smiles.size()) {
            int count = 0;
            db_Frag* part = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1);
            if (!part) {
                // Null with blanks only left is the end; anything else is a fault.
                ok = smiles.find_first_not_of(" \t", static_cast<size_t>(pos)) == std::string::npos &&
                     whole->nodesSize() > 0;
                break;
            }
            append(part, whole);
            du_kFrag(part);
        }
        if (ok) {
            ku_str canonical;
            dm_generateCanonSmiles(whole, canonical);
            std::printf("%s %s\n", canonical.c_str(), name.c_str());
        } else {
            std::printf("%s %s: %s\n", smiles.c_str(), name.c_str(), readerMessage().c_str());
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
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const size_t blank = line.find_first_of(" \t", start);
        const std::string smiles = line.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        std::string name;
        if (blank != std::string::npos) {
            const size_t n = line.find_first_not_of(" \t", blank);
            if (n != std::string::npos) name = line.substr(n);
        }
        convert(smiles, name);
    }
    return 0;
}
