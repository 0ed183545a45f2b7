// Example program: reads SMILES lines ("SMILES name", name optional) from a file or
// from standard input and prints the canonical SMILES of each line's molecules with
// its name, after perceiving rings and aromaticity. A line the reader refuses in
// any of its molecules is printed with the reader's message instead, and a line
// with an empty molecule (".", "C..C", "C.") with "empty molecule"; either way the
// program goes on with the next line. `zym_smiles --help` says the rest.
//
//     zym_smiles molecules.smi
//     echo "OCC ethanol" | zym_smiles
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "programIO.h"
#include "smilesLines.h"
#include "zym/kernel/kuVar.h"
#include "zymmodel.h"

namespace {

const char* const help =
    "Usage: %s [FILE]\n"
    "\n"
    "Prints the canonical SMILES of each line's molecules, after ring and aromaticity\n"
    "perception, so that two spellings of one molecule give one text.\n"
    "\n"
    "Options:\n"
    "  -h, --help   show this help and exit\n"
    "  FILE         the SMILES file to read; none or \"-\": standard input\n"
    "\n"
    "Input: one molecule a line: a SMILES, then blanks, then the rest of the line as\n"
    "its name (optional). Empty lines and lines starting with \"#\" are skipped; a line\n"
    "longer than 32767 characters is reported and skipped. The molecules of a line\n"
    "(a salt: \"CC(=O)[O-].[Na+]\") are written as one text.\n"
    "\n"
    "Output, on standard output, a line for each input line: the canonical SMILES and\n"
    "the name; for a line that cannot be read, the line's SMILES and name, a colon and\n"
    "the reason (the reader's message, \"empty molecule\", or the error).\n"
    "\n"
    "Standard error: the library's messages and errors, each once a run\n"
    "(ZYM_MESSAGES=quiet silences the messages).\n"
    "\n"
    "Settings: the library's defaults, overridden by the \"key = value\" lines of the file\n"
    "named by the environment variable ZYM_SETTINGS_FILE. The README lists every\n"
    "setting.\n"
    "\n"
    "Exit status: 0 when every line gave its SMILES, 1 when some line did not, 2 for a\n"
    "usage error or an input or output that cannot be used.\n";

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

// Prints the canonical SMILES of the line's molecules, or why the line was not
// read; false for the latter.
bool convert(const zex::SmilesLine& line, zex::Output& out, zex::Messages& messages)
{
    ku_msgClearLog();
    const std::string& smiles = line.smiles;
    const std::string shown = zex::printable(smiles) + " " + zex::printable(line.name);
    db_Frag* whole = db_cFrag();
    std::string fault, canonicalText;
    messages.setContext("line " + std::to_string(line.number) + " " + shown);
    const std::string error = messages.guarded([&] {
        ku_str text(smiles);
        short pos = 0;
        // The text holds no blanks, so every call has something to read: no
        // fragment is a molecule the reader refused, an empty one is nothing
        // between two dots or before the first.
        while (fault.empty() && static_cast<size_t>(pos) < smiles.size()) {
            int count = 0;
            db_Frag* part = dm_parseSmiles(text, &pos, dm_AddHAll, nullptr, nullptr, &count, 1);
            if (!part) {
                fault = zex::printable(zex::readerMessage());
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
            canonicalText = canonical.std();
        }
    });
    du_kFrag(whole);
    if (!error.empty()) {
        out.checked(std::fprintf(out.file(), "%s: error: %s\n", shown.c_str(), messages.error(error).c_str()));
        return false;
    }
    if (!fault.empty()) {
        out.checked(std::fprintf(out.file(), "%s: %s\n", shown.c_str(), fault.c_str()));
        return false;
    }
    out.checked(std::fprintf(out.file(), "%s %s\n", canonicalText.c_str(), zex::printable(line.name).c_str()));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    zex::setProgramName(argv[0]);
    std::ios::sync_with_stdio(false);
    const char* inName = nullptr;
    for (int i = 1; i < argc; ++i) {
        const int status = zex::commonArgument(argv[i], help, inName);
        if (status >= 0) return status;
    }
    zex::Input input;
    zex::Output out;
    std::string why;
    if (!input.open(inName, why) || !out.open(nullptr, input, why)) return zex::unusable(why);

    // Stereo is written in standard isomeric SMILES ("@"/"@@", "/" and backslash at
    // stereo double bonds only), which any reader takes as meant.
    ku_varSetBoolean(ku_varGet("exportSMILES.standardStereo"), true);
    zex::Messages messages;
    bool someFailed = false;
    zex::forEachSmilesLine(
        input.stream(),
        [&](const zex::SmilesLine& line) {
            if (!convert(line, out, messages)) someFailed = true;
            return out.good();
        },
        [&](long number) {
            std::fprintf(stderr, "line %ld: longer than %zu characters, skipped\n", number, zex::maxLineLength);
            someFailed = true;
            return true;
        });
    if (!input.good()) return zex::unusable("cannot read " + input.name());
    if (!out.finish()) return zex::unusable(out.why());
    return someFailed ? zex::exitSomeFailed : zex::exitAllDone;
}
