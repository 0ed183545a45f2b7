// Example program, the library's main job end to end: reads SMILES lines ("SMILES
// name", name optional) from a file or from standard input, adds the hydrogens, runs
// the conformational analysis for the wanted number of conformers and writes every
// conformer as a record of an SD file (V2000 molfile with hydrogens, coordinates in
// angstrom, the molecule's name as title, the energy in kJ/mol and the conformer
// number as data fields) to standard output or to the file named with -o. Of a line
// with several molecules (a salt) the largest is taken. When the setting
// "confGen.removeTopSymDuplicate" is true (its default), conformers that are one and
// the same shape with the atoms of a topologically symmetric group exchanged are
// removed after the analysis, so a rigid cage is written once; the conformers
// written are numbered 1, 2, ... by increasing energy. `zym_conformers --help` says
// the rest: options, formats, exit statuses, what goes to standard error.
//
//     zym_conformers [-n COUNT] [-o OUT.sdf] [FILE]
//     zym_conformers -n 5 -o out.sdf examples/molecules.smi
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dmElemProps.h"
#include "dmIdealGeom.h"
#include "ep.h"
#include "programIO.h"
#include "smilesLines.h"
#include "zymmodel.h"

namespace {

constexpr int aromaticCode = 150;
constexpr int largestV2000Count = 999;
constexpr std::size_t longestTitle = 80;
constexpr int defaultCount = 10;
constexpr long largestCount = 100000;

const char* const help =
    "Usage: %s [-n COUNT] [-o OUT.sdf] [FILE]\n"
    "\n"
    "Generates diverse low-energy 3D conformers of each molecule of a SMILES file and\n"
    "writes them as an SD file.\n"
    "\n"
    "Options:\n"
    "  -n COUNT     conformers wanted per molecule, 1 to 100000 (default 10); the\n"
    "               analysis may keep fewer: it stops after too many successive\n"
    "               rejected candidates, and rigid molecules have few shapes\n"
    "  -o OUT.sdf   write the SD file to OUT.sdf (default: standard output); it is\n"
    "               written to a temporary file beside OUT.sdf and renamed at the end,\n"
    "               so OUT.sdf is never left half written; OUT.sdf may not be FILE\n"
    "  -h, --help   show this help and exit\n"
    "  FILE         the SMILES file to read; none or \"-\": standard input\n"
    "\n"
    "Input: one molecule a line: a SMILES, then blanks, then the rest of the line as\n"
    "its name (optional). Empty lines and lines starting with \"#\" are skipped; a line\n"
    "longer than 32767 characters is reported and skipped. Hydrogens are added. Of a\n"
    "line with several molecules (\"CC(=O)[O-].[Na+]\") the largest is taken.\n"
    "\n"
    "Output: one V2000 record per conformer, the conformers of a molecule numbered 1,\n"
    "2, ... by increasing energy: all atoms with hydrogens, coordinates in angstrom,\n"
    "charges; aromatic rings with alternating single and double bonds (bond type 4\n"
    "only for a ring system that has no such form, with a message); the title is the\n"
    "name (the SMILES when there is none), on one line of at most 80 characters (a\n"
    "longer name is cut, with a message), with \"_\" before a name that starts with\n"
    "\"$$$$\"; data fields <energy> (the force field's energy in kJ/mol, comparable\n"
    "only between conformers of one molecule) and <conformer> (the number). A molecule\n"
    "of one atom gets one record with the atom at the origin, one of two atoms one\n"
    "record at their ideal bond length. The records of a molecule do not depend on the\n"
    "other lines, so parts of a large file can be run apart and their outputs joined.\n"
    "\n"
    "Standard error: a progress line per molecule (name, conformers written, seconds);\n"
    "for a line that gives no conformer, why; the library's messages and errors, each\n"
    "once a run (ZYM_MESSAGES=quiet silences the messages); a total line at the end.\n"
    "\n"
    "Settings: the library's defaults, overridden by the \"key = value\" lines of the file\n"
    "named by the environment variable ZYM_SETTINGS_FILE. The force-field parameter\n"
    "file is the setting \"forceField.filename\" (default zymff.par, shipped with the\n"
    "library). The README lists every setting.\n"
    "\n"
    "Exit status: 0 when every line gave its conformers, 1 when some line gave none\n"
    "(unreadable, or no conformer), 2 for a usage error or an input or output that\n"
    "cannot be used (nothing is left under OUT.sdf then).\n";

// The largest molecule of the text, or null with the reason in fault.
db_Frag* readLargest(const std::string& smiles, std::string& fault)
{
    ku_str text(smiles);
    short pos = 0;
    db_Frag* best = nullptr;
    while (static_cast<std::size_t>(pos) < smiles.size()) {
        int count = 0;
        db_Frag* part = dm_parseSmiles(text, &pos, static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch), nullptr,
                                       nullptr, &count, 1);
        if (!part) {
            fault = zex::printable(zex::readerMessage());
            break;
        }
        if (!best || part->nodesSize() > best->nodesSize()) std::swap(best, part);
        if (part) du_kFrag(part);
    }
    if (fault.empty() && (!best || best->nodesSize() == 0)) fault = "empty molecule";
    if (!fault.empty() && best) du_kFrag(best);
    return best;
}

// Bond types of the molfile. Each ring system of aromatic bonds is written in a
// Kekule form when it has one: every aromatic atom whose bonds, the aromatic ones
// counted single, leave it one bond order short of what its element and charge take
// (pyridine's nitrogen, the N+ of pyridinium, the O+ of pyrylium; not the nitrogen
// of pyrrole) gets exactly one double bond among its aromatic bonds. A system with
// no such assignment keeps bond type 4.
class BondTypes {
public:
    explicit BondTypes(db_Frag* f)
    {
        for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b)) {
            bonds_.push_back(b);
            types_.push_back(b->code() == aromaticCode ? 1 : plainType(b->code()));
        }
        const std::size_t atoms = static_cast<std::size_t>(f->nodesSize());
        need_.assign(atoms, false);
        for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
            bool aromatic = false;
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) aromatic |= b->code() == aromaticCode;
            if (aromatic) need_[static_cast<std::size_t>(a->index())] = bondOrderTaken(a) - orderSum(a) == 1;
        }
        // The aromatic bonds of each atom, and the ring systems they make.
        around_.assign(atoms, {});
        for (std::size_t i = 0; i < bonds_.size(); ++i)
            if (bonds_[i]->code() == aromaticCode) {
                around_[static_cast<std::size_t>(bonds_[i]->atom1()->index())].push_back(i);
                around_[static_cast<std::size_t>(bonds_[i]->atom2()->index())].push_back(i);
            }
        std::vector<bool> seen(atoms, false);
        for (std::size_t start = 0; start < atoms; ++start) {
            if (seen[start] || around_[start].empty()) continue;
            std::vector<std::size_t> system{start};
            seen[start] = true;
            for (std::size_t k = 0; k < system.size(); ++k)
                for (std::size_t b : around_[system[k]]) {
                    const std::size_t other = partner(b, system[k]);
                    if (!seen[other]) {
                        seen[other] = true;
                        system.push_back(other);
                    }
                }
            steps_ = 0;
            if (!assign(system)) {
                keptAromatic_ = true;
                for (std::size_t atom : system)
                    for (std::size_t b : around_[atom]) types_[b] = 4;
            }
        }
    }
    int type(std::size_t i) const { return types_[i]; }
    // Whether some ring system has no Kekule form and is written with bond type 4.
    bool keptAromatic() const { return keptAromatic_; }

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
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b))
            sum += b->code() == aromaticCode ? 1 : plainType(b->code());
        return sum;
    }
    // The bond order the atom takes: its valence when neutral; for a charged main-
    // group atom that of the neutral atom with as many valence electrons (N+ and O+
    // as C and N, C- as N, B- as C), plus any valence above its element's usual one.
    static int bondOrderTaken(db_Atom* a)
    {
        const int valence = a->valence(), charge = a->charge();
        const int group = dm_gAtomPeriodicGroup(a);
        if (charge == 0 || group < 3 || group > 7) return valence;
        auto octet = [](int electrons) { return electrons <= 4 ? electrons : 8 - electrons; };
        const int electrons = group - charge;
        if (electrons < 0 || electrons > 8) return valence;
        return octet(electrons) + std::max(0, valence - octet(group));
    }
    std::size_t partner(std::size_t bond, std::size_t atom) const
    {
        const std::size_t a1 = static_cast<std::size_t>(bonds_[bond]->atom1()->index());
        return a1 == atom ? static_cast<std::size_t>(bonds_[bond]->atom2()->index()) : a1;
    }
    // Gives every atom of the system that needs one a double bond to a partner that
    // needs one too: the atom with the fewest free partners first, so forced choices
    // come at once; the search gives up (type 4) after a bounded number of steps.
    bool assign(const std::vector<std::size_t>& system)
    {
        if (++steps_ > 100000) return false;
        std::size_t best = need_.size(), fewest = 0;
        for (std::size_t atom : system) {
            if (!need_[atom]) continue;
            std::size_t free = 0;
            for (std::size_t b : around_[atom]) free += need_[partner(b, atom)] ? 1 : 0;
            if (free == 0) return false;
            if (best == need_.size() || free < fewest) {
                best = atom;
                fewest = free;
            }
        }
        if (best == need_.size()) return true;
        need_[best] = false;
        for (std::size_t b : around_[best]) {
            const std::size_t other = partner(b, best);
            if (!need_[other]) continue;
            need_[other] = false;
            types_[b] = 2;
            if (assign(system)) return true;
            types_[b] = 1;
            need_[other] = true;
        }
        need_[best] = true;
        return false;
    }

    std::vector<db_Bond*> bonds_;
    std::vector<int> types_;
    std::vector<bool> need_;
    std::vector<std::vector<std::size_t>> around_;
    long steps_ = 0;
    bool keptAromatic_ = false;
};

// The molfile charge code: 1 +3, 2 +2, 3 +1, 5 -1, 6 -2, 7 -3, else 0.
int chargeCode(int charge)
{
    if (charge < -3 || charge > 3 || charge == 0) return 0;
    return 4 - charge;
}

// The title line of a record: the name on one line of at most 80 bytes (cut at the
// start of a character), with "_" before a name that a reader could take for the
// "$$$$" that ends a record.
std::string sdTitle(const std::string& name, bool& cut)
{
    std::string title = zex::printable(name);
    if (title.compare(0, 4, "$$$$") == 0) title.insert(0, "_");
    cut = title.size() > longestTitle;
    if (cut) {
        std::size_t end = longestTitle;
        while (end > 0 && (static_cast<unsigned char>(title[end]) & 0xC0) == 0x80) --end;
        title.resize(end);
    }
    return title;
}

void writeRecord(zex::Output& out, db_Frag* f, const std::string& title, db_Geom* g, const BondTypes& types,
                 int number)
{
    std::FILE* file = out.file();
    out.checked(std::fprintf(file, "%s\n  zymmodel          3D\n\n", title.c_str()));
    out.checked(std::fprintf(file, "%3d%3d  0  0  0  0  0  0  0  0999 V2000\n", f->nodesSize(), f->edgesSize()));
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a)) {
        const ku_Point* p = db_f2ConfNodePoint(g, a);
        out.checked(std::fprintf(file, "%10.4f%10.4f%10.4f %-3s 0%3d  0  0  0  0  0  0  0  0  0  0\n", p->x / 100.0,
                                 p->y / 100.0, p->z / 100.0, a->elem()->symbol().c_str(), chargeCode(a->charge())));
    }
    std::size_t i = 0;
    for (db_Bond* b = f->firstBond(); b; b = f->nextBond(b), ++i)
        out.checked(std::fprintf(file, "%3d%3d%3d  0\n", b->atom1()->index() + 1, b->atom2()->index() + 1,
                                 types.type(i)));
    for (db_Atom* a = f->firstAtom(); a; a = f->nextAtom(a))
        if (a->charge() != 0)
            out.checked(std::fprintf(file, "M  CHG  1 %3d %3d\n", a->index() + 1, static_cast<int>(a->charge())));
    out.checked(std::fprintf(file, "M  END\n> <energy>\n%.4f\n\n> <conformer>\n%d\n\n$$$$\n", g->absEnergy() / 1000.0,
                             number));
}

// A molecule of one or two atoms, which distance geometry does not embed: one
// geometry with the atom at the origin, or the two atoms at their ideal bond length
// on the x axis about the origin, with its force-field energy.
void placeSmallMolecule(db_Frag* f)
{
    db_Geom* g = du_caFragGeom(f, nullptr);
    db_Atom* first = f->firstAtom();
    db_Atom* second = f->nextAtom(first);
    if (!second) return;
    const double length = dm_getIdealBondLength(first, second);
    db_f2ConfNodePoint(g, first)->x = -length / 2.0;
    db_f2ConfNodePoint(g, second)->x = length / 2.0;
    ep_computeDBFragMolSinglePointEnergy(f);
}

struct Totals {
    long read = 0, withConformers = 0, written = 0;
};

struct Run {
    int wanted = defaultCount;
    zex::Output out;
    zex::Messages messages;
    Totals totals;
    bool someFailed = false;
    bool titleCutSaid = false;
};

// Runs the analysis on one line and writes its conformers; false when it gave none.
bool conformers(const zex::SmilesLine& line, Run& run)
{
    ku_msgClearLog();
    const std::string smiles = zex::printable(line.smiles), name = zex::printable(line.name);
    const std::string what = "line " + std::to_string(line.number) + " " + smiles + (name.empty() ? "" : " " + name);
    bool cut = false;
    const std::string title = sdTitle(line.name.empty() ? line.smiles : line.name, cut);
    db_Frag* f = nullptr;
    std::string fault;
    std::size_t written = 0;
    const auto start = std::chrono::steady_clock::now();
    run.messages.setContext(what);
    const std::string error = run.messages.guarded([&] {
        f = readLargest(line.smiles, fault);
        if (!f) return;
        if (f->nodesSize() > largestV2000Count || f->edgesSize() > largestV2000Count) {
            fault = "more than " + std::to_string(largestV2000Count) + " atoms or bonds, which a V2000 record cannot hold";
            return;
        }
        if (f->nodesSize() <= 2) {
            placeSmallMolecule(f);
        } else {
            ep_ConfAnal* request = ep_buildConfAnal(0.0, run.wanted);
            int count = run.wanted;
            try {
                ep_confAnalysis(request, count, f, short(0));
            } catch (...) {
                ep_purgeConfAnal(request);
                throw;
            }
            ep_purgeConfAnal(request);
            if (ku_varGetBoolean(ku_varGet("confGen.removeTopSymDuplicate"))) {
                int removed = 0;
                dm_removeDuplicateOfTopologicalSymmetry(f, removed);
            }
        }
        std::vector<db_Geom*> geoms;
        for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) geoms.push_back(g);
        std::stable_sort(geoms.begin(), geoms.end(),
                         [](const db_Geom* a, const db_Geom* b) { return a->absEnergy() < b->absEnergy(); });
        if (geoms.empty()) return;
        const BondTypes types(f);
        if (types.keptAromatic())
            std::fprintf(stderr, "%s: an aromatic ring system has no Kekule form: its bonds are written with "
                         "bond type 4 (aromatic)\n", what.c_str());
        if (cut && !run.titleCutSaid) {
            std::fprintf(stderr, "%s: names longer than %zu characters are cut in the SD titles (first: %s)\n",
                         zex::programName(), longestTitle, what.c_str());
            run.titleCutSaid = true;
        }
        for (std::size_t k = 0; k < geoms.size() && run.out.good(); ++k)
            writeRecord(run.out, f, title, geoms[k], types, static_cast<int>(k) + 1);
        written = geoms.size();
    });
    if (f) du_kFrag(f);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ++run.totals.read;
    if (!error.empty()) {
        std::fprintf(stderr, "%s: error: %s\n", what.c_str(), run.messages.error(error).c_str());
        return false;
    }
    if (!fault.empty()) {
        std::fprintf(stderr, "%s: %s\n", what.c_str(), fault.c_str());
        return false;
    }
    if (written == 0) {
        const std::string id = zex::Messages::lastIdentifier();
        std::fprintf(stderr, "%s: no conformer: %s\n", what.c_str(),
                     id.empty() ? "the analysis kept none" : ("the analysis kept none (" + id + ")").c_str());
        return false;
    }
    ++run.totals.withConformers;
    run.totals.written += static_cast<long>(written);
    std::fprintf(stderr, "%s: %zu conformers, %.2f s\n", (name.empty() ? smiles : name).c_str(), written, seconds);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    zex::setProgramName(argv[0]);
    std::ios::sync_with_stdio(false);
    int wanted = defaultCount;
    const char* outName = nullptr;
    const char* inName = nullptr;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "-n") {
            if (i + 1 == argc) return zex::badArgument("-n needs a count");
            char* end = nullptr;
            errno = 0;
            const long n = std::strtol(argv[++i], &end, 10);
            if (end == argv[i] || *end != '\0' || errno == ERANGE || n < 1)
                return zex::badArgument("-n needs a positive count, got " + zex::quoted(argv[i]));
            if (n > largestCount)
                return zex::badArgument("-n takes at most " + std::to_string(largestCount) + " conformers, got " +
                                        zex::quoted(argv[i]));
            wanted = static_cast<int>(n);
        } else if (arg == "-o") {
            if (i + 1 == argc) return zex::badArgument("-o needs a file name");
            outName = argv[++i];
            if (!*outName) return zex::badArgument("-o needs a file name, got ''");
        } else {
            const int status = zex::commonArgument(argv[i], help, inName);
            if (status >= 0) return status;
        }
    }
    zex::Input input;
    std::string why;
    if (!input.open(inName, why)) return zex::unusable(why);
    Run run;
    run.wanted = wanted;
    if (!run.out.open(outName, input, why)) return zex::unusable(why);

    const auto start = std::chrono::steady_clock::now();
    zex::forEachSmilesLine(
        input.stream(),
        [&](const zex::SmilesLine& line) {
            if (!conformers(line, run)) run.someFailed = true;
            return run.out.good();
        },
        [&](long number) {
            std::fprintf(stderr, "line %ld: longer than %zu characters, skipped\n", number, zex::maxLineLength);
            ++run.totals.read;
            run.someFailed = true;
            return true;
        });
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::fprintf(stderr, "total: %ld molecules read, %ld with conformers, %ld conformers written, %.2f s\n",
                 run.totals.read, run.totals.withConformers, run.totals.written, seconds);
    if (!input.good()) {
        run.out.abandon();
        return zex::unusable("cannot read " + input.name());
    }
    if (!run.out.finish()) return zex::unusable(run.out.why());
    return run.someFailed ? zex::exitSomeFailed : zex::exitAllDone;
}
