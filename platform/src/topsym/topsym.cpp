// Topological-symmetry superposition: molecules, dynamic arrays, the listing of a
// molecule's symmetry mappings and the best superposition over them.
#include "zym/topsym/topsym.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "zym/kf/kuFitdata.h"

// Holds plain pointers: it neither copies nor frees what they point to.
struct ts_DynamicArray {
    std::vector<void*> entries;
};

struct sa_Atom {
    int element = 0;
    int seqNo = 0;
    double x = 0.0, y = 0.0, z = 0.0;
    sa_Monomer* monomer = nullptr;
    int index = -1;                            // position in its molecule, -1 while in none
    std::vector<std::pair<sa_Atom*, int>> bonds;  // partner and bond kind
};

// An atom belongs to one monomer and a monomer to one molecule, and sa_mol_delete frees the whole
// tree through these links. The functions below refuse a second parent, which keeps an atom from
// being freed twice.
struct sa_Monomer {
    std::string name;
    std::string kind;
    std::vector<sa_Atom*> atoms;
    struct ts_Mol* mol = nullptr;
};

struct ts_Mol {
    std::string name;
    std::vector<sa_Monomer*> monomers;
    std::vector<sa_Atom*> atoms;  // by index
};

// The mappings are listed once by scs_topsym_fit_initialize and reused for any number of
// coordinate sets. The fit member is scratch space, refilled for each mapping tried.
struct ts_Fit {
    std::vector<int> selection;              // selected atom indexes
    std::vector<std::vector<int>> mappings;  // image of selection[j] for each mapping
    ku_Fitdata fit;
};

namespace {

// Settings and results shared by all fits in the process. The cap is read while mappings are
// listed, so it must be set before scs_topsym_fit_initialize; bestRms and saveMapping are read at
// each superposition. Once raised, notExhaustive stays up until reset_topsym_not_exhaustive_flag
// clears it, so one check can cover several fits.
struct State {
    int cap = 1000;
    bool notExhaustive = false;
    bool bestRms = true;
    bool saveMapping = false;
    bool mappingValid = false;
    std::vector<int> bestTested;
    std::vector<int> bestKept;
};

State& state()
{
    static State* s = new State();  // lives to process exit, whatever runs after it
    return *s;
}

ts_Mol* asMol(int* handle) { return reinterpret_cast<ts_Mol*>(handle); }

void setErr(int* err, int value)
{
    if (err) *err = value;
}

// The search addresses its tables by this index, so an atom must pass through here before it can
// be bonded or selected.
void joinMolecule(ts_Mol* mol, sa_Atom* atom)
{
    atom->index = static_cast<int>(mol->atoms.size());
    mol->atoms.push_back(atom);
}

// Colours of the atoms after refinement: atoms of one colour have the same element
// and, at every depth, the same multiset of (neighbour colour, bond kind).
std::vector<int> refinedColours(const ts_Mol* mol)
{
    const size_t n = mol->atoms.size();
    std::vector<int> colour(n);
    {
        std::map<std::pair<int, int>, int> start;
        for (size_t i = 0; i < n; ++i) {
            const sa_Atom* a = mol->atoms[i];
            // Atoms with different numbers of bonds are told apart before any refinement. Colours
            // are numbered by first appearance: elements 6, 1, 1 with four, one and one bonds get
            // 0, 1, 1.
            auto key = std::make_pair(a->element, static_cast<int>(a->bonds.size()));
            colour[i] = start.emplace(key, static_cast<int>(start.size())).first->second;
        }
    }
    int classes = 0;
    for (int c : colour) classes = std::max(classes, c + 1);
    std::vector<int> signature;
    for (;;) {
        std::map<std::vector<int>, int> next;
        std::vector<int> refined(n);
        for (size_t i = 0; i < n; ++i) {
            const sa_Atom* a = mol->atoms[i];
            std::vector<int> pairs;
            pairs.reserve(a->bonds.size());
            // Packs colour and bond kind into one number, unique because sa_atom_form_bond admits
            // only kinds 0 to 15: colour 3 with kind 2 gives 50, and no other pair does.
            for (const auto& b : a->bonds) pairs.push_back(colour[static_cast<size_t>(b.first->index)] * 16 + b.second);
            // Sorting makes the signature independent of the order in which the bonds were formed.
            std::sort(pairs.begin(), pairs.end());
            // The atom's own colour leads the signature, so a class can split but never merge with
            // another. An unchanged number of classes after a round therefore means that nothing
            // split and the colours are stable.
            signature.assign(1, colour[i]);
            signature.insert(signature.end(), pairs.begin(), pairs.end());
            refined[i] = next.emplace(signature, static_cast<int>(next.size())).first->second;
        }
        const int refinedClasses = static_cast<int>(next.size());
        colour.swap(refined);
        if (refinedClasses == classes) break;
        classes = refinedClasses;
    }
    return colour;
}

// The -1 for unbonded atoms matches no stored kind, so a missing bond fails the comparison in
// listMappings.
int bondKind(const sa_Atom* a, const sa_Atom* b)
{
    for (const auto& bond : a->bonds)
        if (bond.first == b) return bond.second;
    return -1;
}

// Lists the mappings of the selected atoms (identity first) by backtracking in an
// order where each atom follows a bonded one where it can. Stops at the cap, or
// after a bounded amount of search, and then raises the not-exhaustive flag.
void listMappings(const ts_Mol* mol, ts_Fit* fit)
{
    const std::vector<int>& sel = fit->selection;
    const int m = static_cast<int>(sel.size());
    const int n = static_cast<int>(mol->atoms.size());
    std::vector<int> colour = refinedColours(mol);

    // Search order: breadth-first over the bonds between selected atoms.
    std::vector<int> selectedPos(static_cast<size_t>(n), -1);
    for (int j = 0; j < m; ++j) selectedPos[static_cast<size_t>(sel[static_cast<size_t>(j)])] = j;
    std::vector<int> order;
    order.reserve(static_cast<size_t>(m));
    std::vector<char> queued(static_cast<size_t>(m), 0);
    // Each atom not yet queued starts a new pass, so separate pieces of the selection all get a
    // place. With 0 bonded to 2 and 1 alone, the order is 0, 2, 1.
    for (int start = 0; start < m; ++start) {
        if (queued[static_cast<size_t>(start)]) continue;
        queued[static_cast<size_t>(start)] = 1;
        size_t head = order.size();
        order.push_back(start);
        while (head < order.size()) {
            const sa_Atom* a = mol->atoms[static_cast<size_t>(sel[static_cast<size_t>(order[head++])])];
            for (const auto& b : a->bonds) {
                int p = selectedPos[static_cast<size_t>(b.first->index)];
                if (p >= 0 && !queued[static_cast<size_t>(p)]) {
                    queued[static_cast<size_t>(p)] = 1;
                    order.push_back(p);
                }
            }
        }
    }

    // Per level: the selected atom, its candidates (selected atoms of its colour)
    // and its bonds to atoms of earlier levels.
    std::map<int, std::vector<int>> byColour;
    // Colours come from the whole molecule, so unselected neighbours also restrict the candidates.
    // An atom is its own candidate, hence no list is empty.
    for (int j = 0; j < m; ++j) byColour[colour[static_cast<size_t>(sel[static_cast<size_t>(j)])]].push_back(sel[static_cast<size_t>(j)]);
    std::vector<int> levelOf(static_cast<size_t>(n), -1);
    for (int l = 0; l < m; ++l) levelOf[static_cast<size_t>(sel[static_cast<size_t>(order[static_cast<size_t>(l)])])] = l;
    struct Level {
        int atom;
        const std::vector<int>* candidates;
        std::vector<std::pair<int, int>> earlier;  // earlier level, bond kind
    };
    std::vector<Level> levels(static_cast<size_t>(m));
    for (int l = 0; l < m; ++l) {
        Level& lv = levels[static_cast<size_t>(l)];
        lv.atom = sel[static_cast<size_t>(order[static_cast<size_t>(l)])];
        lv.candidates = &byColour[colour[static_cast<size_t>(lv.atom)]];
        for (const auto& b : mol->atoms[static_cast<size_t>(lv.atom)]->bonds) {
            int el = levelOf[static_cast<size_t>(b.first->index)];
            if (el >= 0 && el < l) lv.earlier.emplace_back(el, b.second);
        }
    }

    State& st = state();
    // Bounds the candidates tried, not the mappings found: 10 selected atoms allow 220000 trials.
    // The cap alone would not end a search whose partial mappings keep failing late.
    const long maxSteps = 200000L + 2000L * static_cast<long>(m);
    long steps = 0;
    std::vector<int> image(static_cast<size_t>(m), -1);  // by level
    std::vector<int> next(static_cast<size_t>(m), 0);    // next candidate to try, by level
    std::vector<int> usedLevel(static_cast<size_t>(n), -1);  // level that uses an atom as image
    // The identity first.
    std::vector<int> identity(sel.begin(), sel.end());
    // Stored before the search, so a mapping exists even if the search stops early, and mapping 0
    // is the one used when bestRms is off. The search meets the identity again and skips it by
    // comparison.
    fit->mappings.push_back(identity);
    int l = 0;
    // Depth-first search without recursion: l is the level being filled, and l == m means a full
    // mapping. For a symmetric chain 0-1-2, level 0 takes 0, level 1 takes 1, level 2 finds 0 used
    // and takes 2: the identity, skipped. Levels 2 and 1 run out, level 0 moves on to 2, the
    // others follow with 1 and 0, and {2, 1, 0} is stored. When level 0 runs out as well, l falls
    // to -1.
    while (l >= 0) {
        if (l == m) {
            std::vector<int> mapping(static_cast<size_t>(m));
            // Images are held by level; order turns them back into selection positions, so that
            // entry j belongs to selection[j].
            for (int k = 0; k < m; ++k) mapping[static_cast<size_t>(order[static_cast<size_t>(k)])] = image[static_cast<size_t>(k)];
            if (mapping != identity) {
                // The cap counts the identity, and the flag goes up only when a further mapping
                // has been found: with two mappings in all and a cap of 2, the list is complete
                // and the flag is not raised.
                if (static_cast<int>(fit->mappings.size()) >= st.cap) {
                    st.notExhaustive = true;
                    return;
                }
                fit->mappings.push_back(std::move(mapping));
            }
            --l;
            continue;
        }
        Level& lv = levels[static_cast<size_t>(l)];
        // Coming back to a level releases its former image first; otherwise that atom would stay
        // barred from the levels after it.
        if (image[static_cast<size_t>(l)] >= 0) {
            usedLevel[static_cast<size_t>(image[static_cast<size_t>(l)])] = -1;
            image[static_cast<size_t>(l)] = -1;
        }
        bool placed = false;
        while (next[static_cast<size_t>(l)] < static_cast<int>(lv.candidates->size())) {
            if (++steps > maxSteps) {
                st.notExhaustive = true;
                return;
            }
            int c = (*lv.candidates)[static_cast<size_t>(next[static_cast<size_t>(l)]++)];
            if (usedLevel[static_cast<size_t>(c)] >= 0) continue;
            const sa_Atom* ca = mol->atoms[static_cast<size_t>(c)];
            bool ok = true;
            for (const auto& e : lv.earlier) {
                if (bondKind(ca, mol->atoms[static_cast<size_t>(image[static_cast<size_t>(e.first)])]) != e.second) {
                    ok = false;
                    break;
                }
            }
            if (!ok) continue;
            // No bond to an earlier image that the atom itself lacks.
            int mappedNeighbours = 0;
            // The loop above has matched every bond to an earlier level, so equal counts mean
            // there is no surplus one. An atom with one earlier bond cannot go to a candidate that
            // touches two used images.
            for (const auto& b : ca->bonds)
                if (usedLevel[static_cast<size_t>(b.first->index)] >= 0) ++mappedNeighbours;
            if (mappedNeighbours != static_cast<int>(lv.earlier.size())) continue;
            image[static_cast<size_t>(l)] = c;
            usedLevel[static_cast<size_t>(c)] = l;
            placed = true;
            break;
        }
        if (placed) {
            ++l;
            if (l < m) next[static_cast<size_t>(l)] = 0;
        } else {
            next[static_cast<size_t>(l)] = 0;
            --l;
        }
    }
}

}  // namespace

extern "C" {

// --- dynamic arrays -------------------------------------------------------------------

int dynamic_array_new(ts_DynamicArray** array, int capacity)
{
    if (!array) return 0;
    *array = new ts_DynamicArray();
    // The capacity only reserves memory; the array starts empty and can grow past it.
    if (capacity > 0) (*array)->entries.reserve(static_cast<size_t>(capacity));
    return 1;
}

int dynamic_array_append_entry(ts_DynamicArray* array, void* entry)
{
    if (!array) return 0;
    array->entries.push_back(entry);
    return 1;
}

int dynamic_array_is_entry_in(ts_DynamicArray* array, void* entry, int* index)
{
    if (index) *index = -1;
    if (!array) return 0;
    // Compares addresses, not contents, and finds the first match if an entry was appended twice.
    auto it = std::find(array->entries.begin(), array->entries.end(), entry);
    if (it == array->entries.end()) return 0;
    if (index) *index = static_cast<int>(it - array->entries.begin());
    return 1;
}

int dynamic_array_get_size(ts_DynamicArray* array) { return array ? static_cast<int>(array->entries.size()) : 0; }

int dynamic_array_get_ith_entry(ts_DynamicArray* array, void** entry, int i)
{
    // Cleared before the checks, so a refused index leaves null and not an old pointer.
    if (entry) *entry = nullptr;
    if (!array || !entry || i < 0 || i >= static_cast<int>(array->entries.size())) return 0;
    *entry = array->entries[static_cast<size_t>(i)];
    return 1;
}

void dynamic_array_delete(ts_DynamicArray** array)
{
    if (!array) return;
    delete *array;
    *array = nullptr;
}

// --- molecules ----------------------------------------------------------------------------

void sa_mol_new(int** mol, const char* name, int* err)
{
    if (!mol) return setErr(err, 1);
    ts_Mol* m = new ts_Mol();
    m->name = name ? name : "";
    *mol = reinterpret_cast<int*>(m);
    setErr(err, 0);
}

void sa_atom_new(sa_Atom** atom, int atomicNumber, int* err)
{
    if (!atom || atomicNumber < 0 || atomicNumber > 118) return setErr(err, 1);
    *atom = new sa_Atom();
    (*atom)->element = atomicNumber;
    setErr(err, 0);
}

void sa_atom_set_seq_no(sa_Atom* atom, int seqNo, int* err)
{
    if (!atom) return setErr(err, 1);
    atom->seqNo = seqNo;
    setErr(err, 0);
}

void sa_atom_set_coord(sa_Atom* atom, double x, double y, double z, int* err)
{
    if (!atom) return setErr(err, 1);
    atom->x = x;
    atom->y = y;
    atom->z = z;
    setErr(err, 0);
}

void sa_monomer_new(sa_Monomer** monomer, const char* name, const char* kind, sa_Atom* first, int* err)
{
    if (!monomer || !first || first->monomer) return setErr(err, 1);
    sa_Monomer* mono = new sa_Monomer();
    mono->name = name ? name : "";
    mono->kind = kind ? kind : "";
    mono->atoms.push_back(first);
    first->monomer = mono;
    *monomer = mono;
    setErr(err, 0);
}

void sa_mol_add_monomer(int* mol, sa_Monomer* monomer, int* err)
{
    ts_Mol* m = asMol(mol);
    if (!m || !monomer || monomer->mol) return setErr(err, 1);
    monomer->mol = m;
    m->monomers.push_back(monomer);
    // Atoms gathered before the monomer had a molecule get their indexes here, in the order they
    // were added; later ones get theirs in sa_monomer_add_atom.
    for (sa_Atom* a : monomer->atoms) joinMolecule(m, a);
    setErr(err, 0);
}

void sa_monomer_add_atom(sa_Monomer* monomer, sa_Atom* atom, int* err)
{
    if (!monomer || !atom || atom->monomer) return setErr(err, 1);
    atom->monomer = monomer;
    monomer->atoms.push_back(atom);
    if (monomer->mol) joinMolecule(monomer->mol, atom);
    setErr(err, 0);
}

void sa_mol_find_ith_atom(int* mol, int index, sa_Atom** atom, int* err)
{
    ts_Mol* m = asMol(mol);
    if (atom) *atom = nullptr;
    if (!m || !atom || index < 0 || index >= static_cast<int>(m->atoms.size())) return setErr(err, 1);
    *atom = m->atoms[static_cast<size_t>(index)];
    setErr(err, 0);
}

void sa_atom_form_bond(sa_Atom* atom1, sa_Atom* atom2, int kind, int* err)
{
    // Both atoms must already be in the same molecule, because refinedColours and listMappings use
    // a neighbour's index unchecked and it is -1 until then.
    if (!atom1 || !atom2 || atom1 == atom2 || !atom1->monomer || !atom2->monomer || !atom1->monomer->mol ||
        atom1->monomer->mol != atom2->monomer->mol || kind < 0 || kind > 15)
        return setErr(err, 1);
    // Bonding the same pair again replaces the kind. A second entry would raise the bond count
    // from which the colouring starts.
    auto link = [kind](sa_Atom* a, sa_Atom* b) {
        for (auto& bond : a->bonds)
            if (bond.first == b) {
                bond.second = kind;
                return;
            }
        a->bonds.emplace_back(b, kind);
    };
    link(atom1, atom2);
    link(atom2, atom1);
    setErr(err, 0);
}

void sa_mol_count_atom(int* mol, int* count, int* err)
{
    ts_Mol* m = asMol(mol);
    if (!m || !count) return setErr(err, 1);
    *count = static_cast<int>(m->atoms.size());
    setErr(err, 0);
}

void sa_atom_fetch_element(sa_Atom* atom, int* element, void* unused, int* err)
{
    (void)unused;
    if (!atom || !element) return setErr(err, 1);
    *element = atom->element;
    setErr(err, 0);
}

void sa_mol_delete(int** mol, int* err)
{
    if (!mol || !*mol) return setErr(err, 1);
    ts_Mol* m = asMol(*mol);
    // Atoms are freed through their monomers only; the molecule's own list names the same atoms
    // again.
    for (sa_Monomer* mono : m->monomers) {
        for (sa_Atom* a : mono->atoms) delete a;
        delete mono;
    }
    delete m;
    *mol = nullptr;
    setErr(err, 0);
}

// --- symmetry search and superposition ------------------------------------------------------

void reset_topsym_not_exhaustive_flag(void) { state().notExhaustive = false; }

int was_topsym_not_exhaustive(void) { return state().notExhaustive ? 1 : 0; }

void topsym_set_max_symmetry(int cap) { state().cap = cap < 1 ? 1 : cap; }

int scs_topsym_fit_initialize(int* mol, int count, int* selection, ts_Fit** fit)
{
    if (!fit) return 0;
    *fit = nullptr;
    ts_Mol* m = asMol(mol);
    if (!m || count <= 0 || !selection) return 0;
    const int n = static_cast<int>(m->atoms.size());
    std::vector<char> seen(static_cast<size_t>(n), 0);
    for (int j = 0; j < count; ++j) {
        int i = selection[j];
        // A repeated index is refused, since a mapping is one to one and selectedPos holds a
        // single position per atom.
        if (i < 0 || i >= n || seen[static_cast<size_t>(i)]) return 0;
        seen[static_cast<size_t>(i)] = 1;
    }
    ts_Fit* f = new ts_Fit();
    f->selection.assign(selection, selection + count);
    // Reaching the cap or the step limit is not a failure: the fit is returned with the mappings
    // found so far, and was_topsym_not_exhaustive tells the difference.
    listMappings(m, f);
    *fit = f;
    return 1;
}

void ovlp_topsym_generate_best_rms(int on) { state().bestRms = on != 0; }

void ovlp_topsym_save_best_mapping(int n) { state().saveMapping = n > 0; }

// Superposes tested on kept through the listed mappings and returns the least rms with its
// transform. Both arrays hold three doubles per atom and go by atom index, not selection position:
// atom 4 uses elements 12 to 14, so they must reach the highest selected index. The translation is
// to be applied before the rotation.
int scs_topsym_fit_coords_fetch_trans(ts_Fit* fit, const double* tested, const double* kept, void* unused1,
                                      void* unused2, double tolerance, double* rms, double rotation[9],
                                      double translation[3])
{
    (void)unused1;
    (void)unused2;
    (void)tolerance;
    State& st = state();
    // Cleared first, so that a failed call does not leave an earlier mapping on offer.
    st.mappingValid = false;
    if (!fit || !tested || !kept || !rms || fit->mappings.empty()) return 0;
    const std::vector<int>& sel = fit->selection;
    const size_t m = sel.size();
    const size_t tries = st.bestRms ? fit->mappings.size() : 1;
    auto load = [&](const std::vector<int>& mapping) {
        fit->fit.zero();
        for (size_t j = 0; j < m; ++j) {
            const double* q = tested + 3 * static_cast<size_t>(sel[j]);
            const double* p = kept + 3 * static_cast<size_t>(mapping[j]);
            fit->fit.addFitdataPointPair(p[0], p[1], p[2], q[0], q[1], q[2], 1.0);
        }
    };
    size_t best = 0;
    double bestSum = 0.0;
    for (size_t k = 0; k < tries; ++k) {
        load(fit->mappings[k]);
        double sum = fit->fit.finderror(0);
        // The strict comparison keeps the earlier mapping on a tie, so the identity wins over an
        // equally good one.
        if (k == 0 || sum < bestSum) {
            bestSum = sum;
            best = k;
        }
    }
    if (!std::isfinite(bestSum)) return 0;
    // The fit still holds the last mapping tried, and loading resets its rotation, so the best one
    // must be loaded and solved again before the transform is read.
    load(fit->mappings[best]);
    fit->fit.findfit(0);
    *rms = std::sqrt(std::max(0.0, bestSum) / static_cast<double>(m));
    // T(q) = R q + t'  =  R (q + R^T t').
    double R[3][3];
    fit->fit.getRotation(R);
    ku_Point tp = fit->fit.getTranslation();
    const double tv[3] = {tp.x, tp.y, tp.z};
    if (rotation)
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) rotation[3 * r + c] = R[r][c];
    // Multiplies by the transpose of R. For a quarter turn about z with t' = (1, 0, 0) this gives
    // (0, -1, 0), which R turns back into (1, 0, 0).
    if (translation)
        for (int c = 0; c < 3; ++c) translation[c] = R[0][c] * tv[0] + R[1][c] * tv[1] + R[2][c] * tv[2];
    if (st.saveMapping) {
        st.bestTested.assign(sel.begin(), sel.end());
        st.bestKept = fit->mappings[best];
        st.mappingValid = true;
    }
    return 1;
}

// Entry j of one array pairs with entry j of the other, one for each selected atom. The pointers
// lead into the shared state: the caller must not free them, and the next saved fit overwrites
// them.
int ovlp_topsym_best_mapping(int** testedIndexes, int** keptIndexes)
{
    State& st = state();
    if (!testedIndexes || !keptIndexes || !st.mappingValid) return 0;
    *testedIndexes = st.bestTested.data();
    *keptIndexes = st.bestKept.data();
    return 1;
}

void ovlp_topsym_fit_delete(ts_Fit* fit)
{
    delete fit;
    // Withdraws the saved mapping whichever fit produced it, so it must be fetched before any fit
    // is deleted.
    state().mappingValid = false;
}

}  // extern "C"
