// Topological-symmetry duplicate filter (see dmTopSym.h).
#include "dmTopSym.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVar.h"
#include "zym/topsym/topsym.h"

namespace {

// Runs once, for the static in dm_topSymSettings; later changes to these variables do not reach
// the filter.
dm_TopSymSettings readSettings()
{
    dm_TopSymSettings s;
    s.heavyAtomOnly = ku_varGetBoolean(ku_varGet("confGen.topSymHeavyAtomOnly")) ? 1 : 0;
    s.rmsTol = ku_varGetFloat(ku_varGet("confGen.topSymRmsTol"));
    s.rmsScalingConst = ku_varGetFloat(ku_varGet("confGen.topSymRmsScalingConst"));
    s.maxSymMappings = ku_varGetInt(ku_varGet("confGen.topSymMaxSymMappings"));
    return s;
}

// Bond kind of the exchange molecule; every spelling of one order gets one kind.
int bondKindOf(int code)
{
    switch (code) {
    case 100:
    case 101: return 0;
    case 150: return 1;
    case 200:
    case 201: return 2;
    case 300:
    case 301: return 4;
    default: return 5;
    }
}

// The conformation whose points the exchange molecule carries.
db_Conf* firstGeometry(db_Frag* frag)
{
    // A lone conformation is taken even if it is a 2D layout. If there are several and all are
    // layouts, the answer is null and the exchange molecule gets no coordinates.
    if (frag->confsSize() == 1) return frag->firstConf();
    for (db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c))
        if (!c->mark2D()) return c;
    return nullptr;
}

// Three doubles per node in node order, in the internal unit.
void geomToCoords(db_Frag* frag, db_Conf* conf, std::vector<double>& out)
{
    // Slot i must describe the same atom as atom i of the exchange molecule. Both follow the
    // fragment's node order and both divide by 100.
    const int n = frag->nodesSize();
    out.resize(3 * static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const ku_Point* p = conf->point(i);
        out[3 * static_cast<size_t>(i)] = p->x / 100.0;
        out[3 * static_cast<size_t>(i) + 1] = p->y / 100.0;
        out[3 * static_cast<size_t>(i) + 2] = p->z / 100.0;
    }
}

// 1 when the geometry duplicates a kept coordinate set; otherwise its set joins
// the kept list and the answer is 0.
int checkDuplicate(ts_Fit* fit, int m, double tolA, double tolB, db_Frag* frag, db_Conf* geom,
                   std::vector<std::vector<double>>& kept)
{
    std::vector<double> tested;
    geomToCoords(frag, geom, tested);
    // If the rms is below tolB / sqrt(m), the squares sum to less than tolB squared, so no single
    // atom can be further off than tolB and the atom-by-atom check is needless. With m = 16 and
    // tolB = 1.0 the bound is 0.25.
    const double quick = tolB / std::sqrt(static_cast<double>(m));
    for (const std::vector<double>& k : kept) {
        double rms = 0.0, R[9], t[3];
        // A failed fit ends the comparison, and the geometry is then kept as if it were distinct.
        if (!scs_topsym_fit_coords_fetch_trans(fit, tested.data(), k.data(), nullptr, nullptr, tolA, &rms, R, t))
            break;
        if (rms < 0.0 || rms > tolA) continue;
        if (rms < tolA && rms < quick) return 1;
        int* testedIdx = nullptr;
        int* keptIdx = nullptr;
        if (!ovlp_topsym_best_mapping(&testedIdx, &keptIdx)) {
            std::printf("ERROR: ovlp_topsym_best_mapping() in check_duplicate() failed\n");
            break;
        }
        // Every mapped atom must lie within tolB of its partner; one beyond it
        // makes the two geometries differ, whatever the others do.
        double sum = 0.0;
        bool apart = false;
        const double tolB2 = tolB * tolB;
        for (int j = 0; j < m; ++j) {
            const double* p = &tested[3 * static_cast<size_t>(testedIdx[j])];
            const double* q = &k[3 * static_cast<size_t>(keptIdx[j])];
            // The translation is applied before the rotation; the other order would give different
            // positions.
            const double px = p[0] + t[0], py = p[1] + t[1], pz = p[2] + t[2];
            const double dx = R[0] * px + R[1] * py + R[2] * pz - q[0];
            const double dy = R[3] * px + R[4] * py + R[5] * pz - q[1];
            const double dz = R[6] * px + R[7] * py + R[8] * pz - q[2];
            const double d2 = dx * dx + dy * dy + dz * dz;
            if (d2 > tolB2) {
                apart = true;
                break;
            }
            sum += d2;
        }
        if (!apart && std::sqrt(sum / m) < tolA) return 1;
    }
    // Only distinct geometries join the list, so later ones are compared with one representative
    // per group. Moving the vector leaves tested empty, which is fine as it is not used again.
    kept.push_back(std::move(tested));
    return 0;
}

// Frees the exchange molecule and the fit on every path out.
struct MolGuard {
    int* mol = nullptr;
    ~MolGuard()
    {
        int err = 0;
        if (mol) sa_mol_delete(&mol, &err);
    }
};
struct FitGuard {
    ts_Fit* fit = nullptr;
    ~FitGuard() { ovlp_topsym_fit_delete(fit); }
};

// The main loop; 0 when the fit cannot be set up (nothing is deleted then).
int removeTopSymDuplicates(db_Frag* frag, int* mol, int& removed)
{
    // Geometries marked to be kept go first, so an unmarked duplicate of one is found against it
    // and not the other way round. The separate list also lets the loop below delete geometries
    // without upsetting the walk.
    std::vector<db_Conf*> confs;
    confs.reserve(static_cast<size_t>(frag->confsSize()));
    for (db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c))
        if (c->markKeep()) confs.push_back(c);
    for (db_Conf* c = frag->firstConf(); c; c = frag->nextConf(c))
        if (!c->markKeep()) confs.push_back(c);

    double tolA = 0.0, tolB = 0.0;
    dmi_topSymTolerances(frag, tolA, tolB);
    removed = 0;

    int err = 0, n = 0;
    sa_mol_count_atom(mol, &n, &err);
    const dm_TopSymSettings& s = dm_topSymSettings();
    std::vector<int> selection;
    selection.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (s.heavyAtomOnly) {
            sa_Atom* atom = nullptr;
            int element = 0;
            sa_mol_find_ith_atom(mol, i, &atom, &err);
            sa_atom_fetch_element(atom, &element, nullptr, &err);
            // Leaves hydrogens out of the fit when only heavy atoms count; the selection still
            // holds indices into the full atom list.
            if (element == 1) continue;
        }
        selection.push_back(i);
    }

    topsym_set_max_symmetry(s.maxSymMappings);
    FitGuard guard;
    if (!scs_topsym_fit_initialize(mol, static_cast<int>(selection.size()), selection.data(), &guard.fit)) {
        ko_stderr->writeText("Error in TopSym initialization \n");
        return 0;
    }
    ovlp_topsym_generate_best_rms(1);
    // checkDuplicate fetches this saved mapping whenever the quick bound does not settle the
    // matter.
    ovlp_topsym_save_best_mapping(du_sFragAtom(frag));
    std::vector<std::vector<double>> kept;
    kept.reserve(10);
    const int m = static_cast<int>(selection.size());
    for (db_Conf* c : confs) {
        if (c->mark2D()) continue;
        db_Geom* geom = db_vConfGeom(c);
        if (!geom) continue;
        // The comparison comes first on purpose: it also enters a marked geometry's coordinates in
        // the kept list. The mark then only prevents the deletion.
        if (checkDuplicate(guard.fit, m, tolA, tolB, frag, geom, kept) == 1 && !geom->markKeep()) {
            du_deleteGeom(geom, 1);
            ++removed;
        }
    }
    return 1;
}

}  // namespace

dm_TopSymSettings& dm_topSymSettings()
{
    // Being local to the function, the settings are read on the first call, so code running during
    // start-up gets them filled whatever the initialization order.
    static dm_TopSymSettings settings = readSettings();
    return settings;
}

namespace {
[[maybe_unused]] const bool g_topSymSettingsLoaded = (dm_topSymSettings(), true);
}  // namespace

// Counts bonds of code 100 whose two ends each have further bonds. Butane with explicit hydrogens
// gives 3: the C-C bonds count, the C-H bonds do not, as hydrogen has one bond.
int dm_sFragNonTerminalSingleBond(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_sFragNonTerminalSingleBond: null fragment\n");
    int count = 0;
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        if (b->code() != 100) continue;
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (a1 && a2 && du_sAtomBond(a1) > 1 && du_sAtomBond(a2) > 1) ++count;
    }
    return count;
}

// A set tolerance is used as it stands, with tolB so wide that the per-atom test hardly matters.
// Otherwise the tolerance grows with flexibility: for a scaling constant of 0.1 and 3 counted
// bonds, tolA = 0.1 + 0.1 * sqrt(4) = 0.3 and tolB = 0.6.
void dmi_topSymTolerances(db_Frag* frag, double& tolA, double& tolB)
{
    const dm_TopSymSettings& s = dm_topSymSettings();
    if (s.rmsTol > 1e-5) {
        tolA = s.rmsTol;
        tolB = 10000.0;
    } else {
        tolA = 0.1 + s.rmsScalingConst * std::sqrt(1.0 + dm_sFragNonTerminalSingleBond(frag));
        tolB = 2.0 * tolA;
    }
}

// Builds a molecule with one monomer from the fragment's nodes and bonds. The caller owns the
// result and must release it with sa_mol_delete.
int db_frag_to_mol(db_Frag* frag, int** mol)
{
    if (!frag) ku_err::ku_assertFail("db_frag_to_mol: null fragment\n");
    if (!mol) ku_err::ku_assertFail("db_frag_to_mol: null molecule handle\n");
    db_Conf* conf = firstGeometry(frag);
    int err = 0;
    int* m = nullptr;
    sa_mol_new(&m, "test", &err);
    sa_Monomer* monomer = nullptr;
    int seq = 1;
    for (db_Node* node = frag->firstNode(); node; node = frag->nextNode(node)) {
        db_Atom* atom = db_vNodeAtom(node);
        if (!atom || !atom->elem()) {
            // The half-built molecule has not been handed to the caller yet, so it has to be
            // released here.
            sa_mol_delete(&m, &err);
            ku_err::ku_assertFail("db_frag_to_mol: node without an element\n");
        }
        sa_Atom* a = nullptr;
        sa_atom_new(&a, atom->elem()->atomicNumber(), &err);
        sa_atom_set_seq_no(a, seq++, &err);
        if (conf) {
            const ku_Point* p = db_f2ConfNodePoint(conf, node);
            sa_atom_set_coord(a, p->x / 100.0, p->y / 100.0, p->z / 100.0, &err);
        }
        // A monomer is created around its first atom, so it cannot be made before the loop.
        if (!monomer) {
            sa_monomer_new(&monomer, "res1", "res", a, &err);
            sa_mol_add_monomer(m, monomer, &err);
        } else {
            sa_monomer_add_atom(monomer, a, &err);
        }
    }
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        if (!b->node1() || !b->node2()) continue;
        sa_Atom* a1 = nullptr;
        sa_Atom* a2 = nullptr;
        // Looking atoms up by node index works because each node added exactly one atom, in node
        // order. These indices start at 0, the sequence numbers above at 1.
        sa_mol_find_ith_atom(m, db_gxFragNode(b->node1()), &a1, &err);
        sa_mol_find_ith_atom(m, db_gxFragNode(b->node2()), &a2, &err);
        sa_atom_form_bond(a1, a2, bondKindOf(b->code()), &err);
    }
    *mol = m;
    return 1;
}

// Deletes geometries that match an earlier one under the molecule's symmetry. The answer is 1 even
// if the fit could not be set up, so removed is the only sign of what happened, and with fewer
// than two geometries it is left as the caller set it.
int dm_removeDuplicateOfTopologicalSymmetry(db_Frag* frag, int& removed)
{
    if (!frag) ku_err::ku_assertFail("dm_removeDuplicateOfTopologicalSymmetry: null fragment\n");
    int geoms = 0;
    // Two geometries are enough to know that there is something to compare, so the count stops
    // there.
    for (db_Conf* c = frag->firstConf(); c && geoms < 2; c = frag->nextConf(c))
        if (!c->mark2D() && db_vConfGeom(c)) ++geoms;
    if (geoms < 2) return 1;
    MolGuard guard;
    db_frag_to_mol(frag, &guard.mol);
    // The flag is cleared before the run and read after it, so the warning speaks of this fragment
    // and not of an earlier one.
    reset_topsym_not_exhaustive_flag();
    removeTopSymDuplicates(frag, guard.mol, removed);
    if (was_topsym_not_exhaustive())
        ku_msg(4, 15).ku_sendMsg("TooManyTopSymMappings", true) << dm_topSymSettings().maxSymMappings;
    return 1;
}
