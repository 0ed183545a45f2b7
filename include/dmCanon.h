// Canonical ranking, topological symmetry classes, atom groups and stereo centres,
// and the helpers that renumber a fragment in canonical order.
//
// Ranking gives every non-hydrogen atom of a fragment (every atom of an exchange
// molecule) a rank 1..n that depends only on the molecule, not on the order in
// which its atoms are stored: atoms are sorted by six invariants (heavy degree,
// heavy bond-order sum, atomic number, charge, hydrogen count, aromatic flag), the
// classes are refined by the ranks of the neighbours until they are stable, and a
// tie left in a stable partition is broken by singling out one atom of the first
// tied class. Before a tie is broken the classes are refined once more by the
// codes of the bonds to each rank, by each atom's stereo mark ("@", "@?" or none)
// and by the handedness of marked stereo centres and the sense of marked stereo
// double bonds, seen against the current ranks; and
// (in molecules with rings) the first tied class is split by what singling out
// each of its members leads to. So a tie is only broken between atoms nothing
// else tells apart, and the ranks do not depend on the atom order.
//
// Symmetry classes are the stable partition before any tie is broken: symmetric
// atoms share a class. Atom groups are the sets of heavy atoms held together by
// rings or by double and triple bonds (codes 200 and 300).
//
// All work state is process-wide and reused between calls; calls must not overlap.
#ifndef ZYM_DMCANON_H
#define ZYM_DMCANON_H

#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

class dx_Mol;

// --- canonical labels ---------------------------------------------------------------

// One label per ranked atom. `values` holds the six invariants or, during
// refinement, the ranks of the heavy neighbours; it grows as needed, so atoms with
// any number of neighbours are ranked.
struct dm_CanonLabel {
    int nodeIndex = -1;  // node index in the fragment (exchange molecule: atom index)
    int rank = 0;        // 1-based
    int count = 0;       // entries of values in use
    ku_VecT<int> values{12};

    void clearValues() { count = 0; }
    void addValue(int v) { values[count++] = v; }
    const int* valueData() const { return values.data(); }
};

// The process-wide label pool and its pointer array (capacity >= n after
// InitCanonLabels(n)); record k belongs to the k-th ranked atom in atom order.
dm_CanonLabel* dm_canonLabels();
dm_CanonLabel** dm_canonLabelPtrs();
// Capacity of the pool: 256 at first, doubled while a request exceeds it.
int dm_canonLabelCapacity();
// Prepares records 0..n-1: pointer i at record i, node index -1, count 0.
void InitCanonLabels(int n);

// The temporary-index handle through which each ranked heavy atom stores the pool
// position of its record (-1 when none is allocated). dm_rankFragCanonLabels needs
// it allocated by its caller; dm_findFragSymmetryGroup allocates its own.
db_UIndex dm_gCanonLabelIndex();
void dm_rCanonLabelIndex(db_UIndex handle);

// Rank of an atom after dm_rankFragCanonLabels (through the label index); 0 for an
// atom without a record (a hydrogen).
int dm_gAtomCanonRank(const db_Atom* atom);

// Sort comparator on two dm_CanonLabel* (as ku_sort hands them): the values of a
// and b entry by entry over a's count; all equal -> b's pool position minus a's.
int dm_compareCanonLabels(const void* a, const void* b);
// The same comparison, answering 0 on equal values.
int dm_compareCanonLabelValues(const void* a, const void* b);

// Ranks the heavy atoms of the fragment: afterwards record k (k = position of the
// heavy atom among the heavy atoms in atom order) holds the atom's rank 1..n, all
// distinct, and the label index maps the atom to k. The caller allocates the label
// index (dm_rCanonLabelIndex) and frees it afterwards.
void dm_rankFragCanonLabels(db_Frag* frag);
// Ranks every atom of an exchange molecule; record i belongs to atom i.
void dm_rankMolCanonLabels(dx_Mol* mol);

// Number of atoms whose element is not hydrogen.
int dm_sFragHeavyAtom(db_Frag* frag);
// Sum over the atom's bonds of 1 for code 100 and 2 for code 200; a bond of code
// 150 or 300 makes the result 0; other codes add nothing.
int dm_sAtomBondOrder(db_Atom* atom);

// --- symmetry classes ------------------------------------------------------------------

// Writes the symmetry class of every node into classes, indexed by node index
// (entries 0 .. node count - 1): -1 for hydrogens and nodes that are not atoms,
// else the class number (1-based). A fragment without heavy atoms leaves classes
// untouched.
void dm_findFragSymmetryGroup(db_Frag* frag, ku_VecT<int>& classes);

// --- atom groups ----------------------------------------------------------------------------

// Label of one node during the atom-group search.
struct ie_DFSBiconLabel {
    db_Atom* parent = nullptr;  // null for a root and for atoms not yet visited
    db_Bond* cursor = nullptr;  // last bond taken from this atom
    int group = -1;             // index of the atom's group
    short visited = 0;
};

// The atoms of one group.
class atomDVecX : public ku_VecT<db_Atom*> {
public:
    atomDVecX() : ku_VecT<db_Atom*>(5) {}
};

// Builds the atom groups of the fragment, indexed by node index: group i starts as
// [heavy atom of node i] and groups merge along rings and bonds of code 200 and
// 300. Every connected component is searched.
void dm_findAtomGroups(db_Frag* frag, ku_VecT<atomDVecX>& atomGroups, ku_VecT<ie_DFSBiconLabel>& dfsLabels);
// Merges groups a and b; the larger survives (equal sizes: a), its index is returned.
int dm_mergeAtomGroups(ku_VecT<ie_DFSBiconLabel>& dfsLabels, int a, int b, ku_VecT<atomDVecX>& atomGroups);

// The process-wide work vectors: symmetry classes (by node index), search labels
// and groups (by node index), candidate stereo centres of one group.
ku_VecT<int>& dm_symClasses();
ku_VecT<ie_DFSBiconLabel>& dm_dfsLabels();
ku_VecT<atomDVecX>& dm_atomGroups();
ku_VecT<db_Atom*>& dm_stereoCandidates();

// --- stereo centres ----------------------------------------------------------------------------

// Sets stereo-flag bit 3 of the atoms found to be stereo centres (tetrahedral
// centres with distinguishable neighbours, ring atoms whose configuration matters,
// ends of stereo double bonds; a double bond in a ring of fewer than eight atoms is
// cis by force and makes no centres). A double-bond end has one or two other
// bonds, single or aromatic (a double bond leaving an aromatic ring), to
// distinguishable atoms; a lone hydrogen there (an imine N-H) counts when its bond
// carries UP or DOWN at the end, as a hydrogen written with a mark does. With reset non-zero every atom's bit 3 first
// becomes its bit 2; with reset zero bits set earlier stay. A fragment without
// heavy atoms is left alone.
void dm_findStereoCenters(db_Frag* frag, short reset);

// --- canonical renumbering ----------------------------------------------------------------------

// canon[i] (i = new node index) = the old node index placed there: the heavy atoms
// in the order the canonical SMILES writer writes them, then the hydrogens bonded
// to them (atom by atom, in bond order), then every written hydrogen atom not
// bonded to a heavy atom, then the nodes that are not atoms. n is the fragment's
// node count. When the entries do not add up to n, canon[0] is -1000.
void generateCanonVector(db_Frag* frag, int n, ku_VecT<int>& canon);
// inverse[canon[i]] = i for i in 0..n-1 (a negative entry is "bounds violation").
void generateInverseVector(ku_VecT<int>& canon, int n, ku_VecT<int>& inverse);
// Appends n atoms to newFrag: new atom i copies old node canon[i].
void createCanonNodes(db_Frag* oldFrag, db_Frag* newFrag, int n, ku_VecT<int>& canon);
// Creates the bonds of newFrag, each once from its higher-numbered end, lower
// atom first, in descending order of (higher index, lower index).
void attachCanonEdges(db_Frag* oldFrag, db_Frag* newFrag, int n, ku_VecT<int>& canon, ku_VecT<int>& inverse);

// --- canonical renumbered copy -------------------------------------------------------------

// A copy of the fragment numbered in canonical order (generateCanonVector): atoms,
// bonds, every conformation (3D geometries and 2D layouts) and the name, in a new
// compound registered with the data model's header, which owns it. The direction
// codes are copied as they are: the canonical writing that gives the order has put
// them in the writer's standard form at every stereo centre, so copies of one
// molecule numbered in any way carry the same codes. When the environment variable
// "DM_DEBUG" is set, the copy's direction codes are also listed on the
// standard-error stream (under "\n\nBEFORE:" and "\nAFTER:"); nothing else changes.
// canon and inverse receive the two numberings. Null, with nothing created, when
// the canonical vector is incomplete (canon[0] is then -1000).
db_Frag* dm_generateCanonicalFragGeom(db_Frag* oldFrag, ku_VecT<int>& canon, ku_VecT<int>& inverse);

// Copies the conformations of oldFrag (3D geometries and 2D layouts), in list order
// and except those in skip, into new conformations of the same kind on newFrag
// (inserted in order, the first at the head of its list), the point of old node i
// going to new node map[i]; then sets newFrag's lowest energy to the lowest energy
// among its geometries that carry neither the 2D nor the skip mark (db_UNSET_ENERGY
// when none does). An entry of skip that is not a conformation is the assertion
// "dmtopol:: null geom".
void dm_copyGeomsToReorderedFrag(db_Frag* oldFrag, db_Frag* newFrag, ku_VecT<int>& map, ku_VecT<db_Obj*>& skip);
void dm_copyGeomsToReorderedFrag(db_Frag* oldFrag, db_Frag* newFrag, ku_VecT<int>& map);

// Copies one geometry of oldFrag into one of newFrag: properties, the point of every
// old node (to new node map[i], or to the same index without a map), energy, name
// and the three mark bytes. Null arguments and geometries of other fragments are
// assertions ("sc: nil dbOldFrag passed!", ..., "sc: old dbFrag mismatch!").
void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom, ku_VecT<int>& map);
void dm_copyOldGeomToNewGeom(db_Frag* oldFrag, db_Geom* oldGeom, db_Frag* newFrag, db_Geom* newGeom);

#endif
