// The topological-symmetry layer: dynamic arrays, molecules, the symmetry listing
// with its cap, and the best superposition over the symmetries.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "zym/topsym/topsym.h"

namespace {

// A molecule of the given elements in a chain of bonds `bonds` (pairs of indexes).
int* buildMol(const std::vector<int>& elements, const std::vector<std::pair<int, int>>& bonds, int kind = 0)
{
    int err = 0;
    int* mol = nullptr;
    sa_mol_new(&mol, "test", &err);
    sa_Monomer* mono = nullptr;
    for (size_t i = 0; i < elements.size(); ++i) {
        sa_Atom* a = nullptr;
        sa_atom_new(&a, elements[i], &err);
        // The first atom creates the single monomer, which joins the molecule at once. Later atoms
        // enter the molecule through that monomer, so their index is their place in `elements`.
        if (!mono) {
            sa_monomer_new(&mono, "res1", "res", a, &err);
            sa_mol_add_monomer(mol, mono, &err);
        } else {
            sa_monomer_add_atom(mono, a, &err);
        }
    }
    // Bonds come after all atoms because both ends are looked up by index in the finished
    // molecule.
    for (auto& b : bonds) {
        sa_Atom* a1 = nullptr;
        sa_Atom* a2 = nullptr;
        sa_mol_find_ith_atom(mol, b.first, &a1, &err);
        sa_mol_find_ith_atom(mol, b.second, &a2, &err);
        sa_atom_form_bond(a1, a2, kind, &err);
    }
    return mol;
}

// Deletes the molecule at the end of the scope, also when an ASSERT leaves the test early. Tests
// delete their fits by hand before that point.
struct MolHandle {
    int* mol;
    ~MolHandle()
    {
        int err = 0;
        sa_mol_delete(&mol, &err);
    }
};

// Water: O 0, H 1, H 2 (internal unit), uneven, so that no rigid turn exchanges
// the hydrogens.
const std::vector<double> kWater = {0.0, 0.0, 0.0, 0.96, 0.0, 0.0, -0.30, 1.10, 0.0};

TEST(TopSymArray, AppendFindAndIndexInInsertionOrder)
{
    ts_DynamicArray* array = nullptr;
    ASSERT_EQ(dynamic_array_new(&array, 10), 1);
    int a = 0, b = 0, c = 0, index = 7;
    dynamic_array_append_entry(array, &a);
    dynamic_array_append_entry(array, &b);
    EXPECT_EQ(dynamic_array_get_size(array), 2);
    // The three ints all hold 0, yet b is found at 1 and c not at all. Entries are therefore
    // matched by address, not by the value they point to.
    EXPECT_EQ(dynamic_array_is_entry_in(array, &b, &index), 1);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(dynamic_array_is_entry_in(array, &c, &index), 0);
    EXPECT_EQ(index, -1);
    void* entry = nullptr;
    EXPECT_EQ(dynamic_array_get_ith_entry(array, &entry, 0), 1);
    EXPECT_EQ(entry, &a);
    // Index 2 is one past the end: the call returns 0 and clears the output, so the pointer from
    // the previous lookup does not linger.
    EXPECT_EQ(dynamic_array_get_ith_entry(array, &entry, 2), 0);
    EXPECT_EQ(entry, nullptr);
    dynamic_array_delete(&array);
    EXPECT_EQ(array, nullptr);
}

TEST(TopSymMolecule, AtomsByJoiningOrderAndBadArgumentsRefused)
{
    MolHandle h{buildMol({8, 1, 1}, {{0, 1}, {0, 2}})};
    int err = 0, count = 0, element = 0;
    sa_mol_count_atom(h.mol, &count, &err);
    EXPECT_EQ(count, 3);
    sa_Atom* atom = nullptr;
    sa_mol_find_ith_atom(h.mol, 0, &atom, &err);
    sa_atom_fetch_element(atom, &element, nullptr, &err);
    EXPECT_EQ(element, 8);
    EXPECT_EQ(err, 0);
    // Three atoms have indexes 0 to 2, so 3 is the first bad one. The output pointer is cleared
    // along with the error.
    sa_mol_find_ith_atom(h.mol, 3, &atom, &err);
    EXPECT_NE(err, 0);
    EXPECT_EQ(atom, nullptr);
    sa_mol_find_ith_atom(h.mol, 1, &atom, &err);
    // A bond from an atom to itself is refused.
    sa_atom_form_bond(atom, atom, 0, &err);
    EXPECT_NE(err, 0);
    sa_Atom* loose = nullptr;
    sa_atom_new(&loose, 6, &err);
    sa_atom_form_bond(atom, loose, 0, &err);  // an atom of no molecule
    EXPECT_NE(err, 0);
    sa_Monomer* mono = nullptr;
    sa_monomer_new(&mono, "res2", "res", loose, &err);
    // The loose atom enters through its monomer, which raises the count from 3 to 4. err reads 0
    // afterwards although earlier calls had set it, so it does not keep an old failure.
    sa_mol_add_monomer(h.mol, mono, &err);  // now it belongs to the molecule
    EXPECT_EQ(err, 0);
    sa_mol_count_atom(h.mol, &count, &err);
    EXPECT_EQ(count, 4);
}

TEST(TopSymFit, SwappedHydrogensSuperposeExactlyUnderTheirMapping)
{
    MolHandle h{buildMol({8, 1, 1}, {{0, 1}, {0, 2}})};
    int sel[] = {0, 1, 2};
    ts_Fit* fit = nullptr;
    ASSERT_NE(scs_topsym_fit_initialize(h.mol, 3, sel, &fit), 0);
    // This switch is global, not part of the fit, which is why it is set here and put back further
    // down.
    ovlp_topsym_generate_best_rms(1);
    ovlp_topsym_save_best_mapping(3);
    // The coordinates of atoms 1 and 2 are exchanged relative to kWater. Only the symmetry that
    // maps 1 to 2 brings the sets together exactly.
    std::vector<double> swapped = {0.0, 0.0, 0.0, -0.30, 1.10, 0.0, 0.96, 0.0, 0.0};
    double rms = -1.0, R[9], t[3];
    ASSERT_NE(scs_topsym_fit_coords_fetch_trans(fit, swapped.data(), kWater.data(), nullptr, nullptr, 0.1, &rms, R, t), 0);
    EXPECT_NEAR(rms, 0.0, 1e-9);
    int* tested = nullptr;
    int* kept = nullptr;
    ASSERT_EQ(ovlp_topsym_best_mapping(&tested, &kept), 1);
    // The two lists run in parallel: at position 1, tested atom 1 is paired with kept atom 2.
    EXPECT_EQ(tested[1], 1);
    EXPECT_EQ(kept[1], 2);
    // With the best-RMS search off only the identity is tried.
    ovlp_topsym_generate_best_rms(0);
    scs_topsym_fit_coords_fetch_trans(fit, swapped.data(), kWater.data(), nullptr, nullptr, 0.1, &rms, R, t);
    // The hydrogens lie 0.96 and about 1.14 from the oxygen (the root of 0.09 + 1.21), so no turn
    // can hide the exchange and a clear error remains.
    EXPECT_GT(rms, 0.05);
    ovlp_topsym_generate_best_rms(1);
    ovlp_topsym_fit_delete(fit);
    // Once the fit is deleted, no best mapping can be fetched.
    EXPECT_EQ(ovlp_topsym_best_mapping(&tested, &kept), 0);
}

TEST(TopSymFit, RotationAndTranslationCarryTheTestedSetOntoTheKeptOne)
{
    MolHandle h{buildMol({8, 1, 1}, {{0, 1}, {0, 2}})};
    int sel[] = {0, 1, 2};
    ts_Fit* fit = nullptr;
    ASSERT_NE(scs_topsym_fit_initialize(h.mol, 3, sel, &fit), 0);
    // The tested set: water turned by 90 degrees about z and moved.
    std::vector<double> moved(9);
    // Each point (x, y, z) becomes (-y + 2, x - 1, z + 0.5). Hydrogen 1 at (0.96, 0, 0) thus goes
    // to (2, -0.04, 0.5).
    for (int i = 0; i < 3; ++i) {
        moved[3 * i] = -kWater[3 * i + 1] + 2.0;
        moved[3 * i + 1] = kWater[3 * i] - 1.0;
        moved[3 * i + 2] = kWater[3 * i + 2] + 0.5;
    }
    double rms = -1.0, R[9], t[3];
    ASSERT_NE(scs_topsym_fit_coords_fetch_trans(fit, moved.data(), kWater.data(), nullptr, nullptr, 0.1, &rms, R, t), 0);
    EXPECT_NEAR(rms, 0.0, 1e-9);
    for (int i = 0; i < 3; ++i) {
        // The translation is added before the rotation, and R is stored row by row. For this set t
        // must therefore come out as (-2, 1, -0.5), the plain reverse of the shift. Applying R
        // first would need a different t.
        const double p[3] = {moved[3 * i] + t[0], moved[3 * i + 1] + t[1], moved[3 * i + 2] + t[2]};
        for (int r = 0; r < 3; ++r)
            EXPECT_NEAR(R[3 * r] * p[0] + R[3 * r + 1] * p[1] + R[3 * r + 2] * p[2], kWater[3 * i + r], 1e-9);
    }
    ovlp_topsym_fit_delete(fit);
}

TEST(TopSymFit, CapOnTheMappingsRaisesTheNotExhaustiveFlag)
{
    // A six-ring has twelve symmetries.
    MolHandle h{buildMol({6, 6, 6, 6, 6, 6}, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 0}}, 1)};
    int sel[] = {0, 1, 2, 3, 4, 5};
    struct Case {
        int cap;
        int notExhaustive;
    };
    // Six turns times two directions round the ring make twelve. A cap of 12 just holds them all
    // and leaves the flag at 0, while 11 and 1 cut the listing short and raise it.
    for (Case c : {Case{12, 0}, Case{11, 1}, Case{1, 1}}) {
        // The flag is global, so it is cleared before each case. Otherwise the cap of 11 could
        // pass its raised flag on to the next case.
        reset_topsym_not_exhaustive_flag();
        topsym_set_max_symmetry(c.cap);
        ts_Fit* fit = nullptr;
        ASSERT_NE(scs_topsym_fit_initialize(h.mol, 6, sel, &fit), 0);
        EXPECT_EQ(was_topsym_not_exhaustive(), c.notExhaustive) << "cap " << c.cap;
        ovlp_topsym_fit_delete(fit);
    }
    // The cap is global too. Left at 1, it would cut the listings of fits made later in the same
    // run.
    topsym_set_max_symmetry(1000);
    reset_topsym_not_exhaustive_flag();
}

TEST(TopSymFit, BadSelectionsAreRefused)
{
    MolHandle h{buildMol({8, 1, 1}, {{0, 1}, {0, 2}})};
    // A non-null start value shows that a refused call really writes null. The pointer is only
    // compared, never followed.
    ts_Fit* fit = reinterpret_cast<ts_Fit*>(&h);
    // Three refusals follow: atom 1 selected twice, index 3 in a molecule of three atoms, and a
    // selection of length 0.
    int repeated[] = {0, 1, 1};
    int outside[] = {0, 3};
    EXPECT_EQ(scs_topsym_fit_initialize(h.mol, 3, repeated, &fit), 0);
    EXPECT_EQ(fit, nullptr);
    EXPECT_EQ(scs_topsym_fit_initialize(h.mol, 2, outside, &fit), 0);
    EXPECT_EQ(scs_topsym_fit_initialize(h.mol, 0, repeated, &fit), 0);
}

}  // namespace
