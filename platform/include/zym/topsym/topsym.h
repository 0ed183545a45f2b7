/* Topological-symmetry superposition: a small C interface of molecules, monomers,
 * atoms and dynamic arrays, and the best superposition of two coordinate sets of
 * one molecule over the molecule's topological symmetries.
 *
 * A molecule is handed around as an opaque `int*` handle. It owns its monomers and
 * their atoms once a monomer has been added to it (sa_mol_add_monomer); a monomer
 * already holds its first atom. Atoms are addressed by 0-based index in the order
 * in which they joined the molecule. Every sa_ operation ends with an error
 * out-argument: 0 on success, non-zero (and nothing changed) on bad arguments.
 *
 * Symmetries are the permutations of the selected atoms that extend to an
 * automorphism of the molecule's bond graph keeping elements and bond kinds (the
 * other atoms taking part only through the colour of their neighbours). A fit
 * (scs_topsym_fit_initialize) lists them once, identity first, up to the cap set
 * by topsym_set_max_symmetry; a list cut short by the cap raises the process-wide
 * not-exhaustive flag. A superposition (scs_topsym_fit_coords_fetch_trans) tries
 * every listed mapping and reports the best RMS deviation after a rigid fit
 * (proper rotations only).
 *
 * Coordinate sets: three doubles (x, y, z) per atom of the molecule, by atom index.
 *
 * Process-wide state: the cap, the best-RMS and save-mapping switches, the
 * not-exhaustive flag and the best mapping of the last superposition. No locking:
 * calls must not overlap.
 */
#ifndef ZYM_TOPSYM_TOPSYM_H
#define ZYM_TOPSYM_TOPSYM_H

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ts_DynamicArray ts_DynamicArray;
typedef struct sa_Atom sa_Atom;
typedef struct sa_Monomer sa_Monomer;
typedef struct ts_Fit ts_Fit;

/* --- dynamic arrays of pointers ------------------------------------------------ */

/* A new empty array (capacity is a hint). Answers 1, or 0 for a null out-argument. */
int dynamic_array_new(ts_DynamicArray** array, int capacity);
/* Appends at the end; indexes follow insertion order. 1 on success. */
int dynamic_array_append_entry(ts_DynamicArray* array, void* entry);
/* 1 and the 0-based index of the first equal entry, or 0 and index -1. */
int dynamic_array_is_entry_in(ts_DynamicArray* array, void* entry, int* index);
/* The number of entries (0 for a null array). */
int dynamic_array_get_size(ts_DynamicArray* array);
/* 1 and entry i, or 0 (entry null) for an index out of range. */
int dynamic_array_get_ith_entry(ts_DynamicArray* array, void** entry, int i);
/* Frees the array (not the entries) and nulls the handle. */
void dynamic_array_delete(ts_DynamicArray** array);

/* --- molecules ------------------------------------------------------------------- */

void sa_mol_new(int** mol, const char* name, int* err);
/* A new atom of the element (atomic number 0 .. 118). */
void sa_atom_new(sa_Atom** atom, int atomicNumber, int* err);
void sa_atom_set_seq_no(sa_Atom* atom, int seqNo, int* err);
void sa_atom_set_coord(sa_Atom* atom, double x, double y, double z, int* err);
/* A new monomer holding `first` (an atom of no monomer yet). */
void sa_monomer_new(sa_Monomer** monomer, const char* name, const char* kind, sa_Atom* first, int* err);
/* The monomer (of no molecule yet) and its atoms join the molecule. */
void sa_mol_add_monomer(int* mol, sa_Monomer* monomer, int* err);
/* Appends an atom of no monomer yet; in a monomer of a molecule it joins the molecule. */
void sa_monomer_add_atom(sa_Monomer* monomer, sa_Atom* atom, int* err);
/* The atom of the molecule at a 0-based index. */
void sa_mol_find_ith_atom(int* mol, int index, sa_Atom** atom, int* err);
/* A bond of the given kind between two distinct atoms of one molecule; forming it
 * again replaces its kind. */
void sa_atom_form_bond(sa_Atom* atom1, sa_Atom* atom2, int kind, int* err);
void sa_mol_count_atom(int* mol, int* count, int* err);
/* The atomic number given at creation; the third argument is not used. */
void sa_atom_fetch_element(sa_Atom* atom, int* element, void* unused, int* err);
/* Frees the molecule with its monomers and atoms and nulls the handle. */
void sa_mol_delete(int** mol, int* err);

/* --- symmetry search and superposition ------------------------------------------- */

void reset_topsym_not_exhaustive_flag(void);
/* Non-zero when a symmetry listing since the last reset was cut short by the cap. */
int was_topsym_not_exhaustive(void);
/* The most symmetry mappings one fit lists (values below 1 count as 1). */
void topsym_set_max_symmetry(int cap);
/* A fit over the `count` selected atom indexes (distinct, in range; the array is
 * copied). Non-zero on success, 0 (fit null) otherwise. */
int scs_topsym_fit_initialize(int* mol, int count, int* selection, ts_Fit** fit);
/* With a non-zero value superpositions report the best RMS over the mappings;
 * with 0 only the identity mapping is tried. */
void ovlp_topsym_generate_best_rms(int on);
/* With n > 0 the best mapping of every superposition is kept for
 * ovlp_topsym_best_mapping; with 0 it is not. */
void ovlp_topsym_save_best_mapping(int n);
/* Superposes `tested` onto `kept` (coordinate sets of the fit's molecule) over the
 * fit's mappings. rms: the best RMS deviation over the selected atoms; rotation
 * (row-major) and translation give kept point = R (tested point + t) for that
 * mapping. The two null arguments and the tolerance are not used. Non-zero on
 * success. */
int scs_topsym_fit_coords_fetch_trans(ts_Fit* fit, const double* tested, const double* kept, void* unused1,
                                      void* unused2, double tolerance, double* rms, double rotation[9],
                                      double translation[3]);
/* The best mapping of the last superposition: tested atom testedIndexes[j] pairs
 * with kept atom keptIndexes[j], one entry per selected atom. The arrays belong to
 * the library and hold until the next superposition or fit deletion. 0 when no
 * mapping is kept. */
int ovlp_topsym_best_mapping(int** testedIndexes, int** keptIndexes);
void ovlp_topsym_fit_delete(ts_Fit* fit);

#ifdef __cplusplus
}
#endif

#endif
