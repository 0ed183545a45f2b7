// Topology traversal of a fragment's bond graph.
//
// Relation tests (1-2 to 1-5), cycle-closing edges of a depth-first spanning
// forest, depth-first and breadth-first numbering, breadth-first depths, the
// graph centre and the atom farthest from it, articulation points, spiro atoms,
// pseudo-terminal atoms, small-ring membership and debug printers of direction
// and bond-order codes.
//
// Conventions:
//  - atoms are identified in arrays by their node index (db_gxFragNode); arrays
//    handed in must hold at least the fragment's node count of entries;
//  - neighbours are visited in the atom's bond order, nodes in the node's edge
//    order, and the fragment in its node / atom order, so every order below is
//    fixed by the data model;
//  - each traversal that marks objects allocates its own object bits and frees
//    them before it returns;
//  - no traversal recurses: depth-first walks keep an explicit stack, so a chain
//    of any length is safe.
#ifndef DM_TOPOLOGY_H
#define DM_TOPOLOGY_H

#include "zym/db/db.h"
#include "zym/kernel/kuVecT.h"

// --- conformational-analysis switches -----------------------------------------

// Library-wide 16-bit switches, snapshot of the boolean settings taken when the
// library is loaded and taken again by dm_topolInit():
//   "confGen.removeTopSymDuplicate"                  -> dm_removeTopSymDuplicateFlag()
//   "confAnalysis.enumerateFirstFiveStereoCenters"   -> dm_enumerateFirstFiveStereoCentersFlag()
//   "confAnalysis.treatStereoIsomersSeparately"      -> dm_treatStereoIsomersSeparatelyFlag()
// Each answers a reference to the switch (1 on, 0 off); safe to call from static
// initialisers of other translation units.
short& dm_removeTopSymDuplicateFlag();
short& dm_enumerateFirstFiveStereoCentersFlag();
short& dm_treatStereoIsomersSeparatelyFlag();

// Re-reads the three settings above, in that order, into their switches.
void dm_topolInit();

// --- relation tests ------------------------------------------------------------

// 1 when a and b are bonded; `bond` receives the first bond (in a's bond order)
// joining them, null otherwise. Identical atoms are an assertion.
short dm_tAtomsAre12(db_Atom* a, db_Atom* b, db_Bond*& bond);
short dm_tAtomsAre12(db_Atom* a, db_Atom* b);
// 1 when a and b are not bonded but share a neighbour, which `middle` receives
// (the first in a's bond order); null otherwise.
short dm_tAtomsAre13(db_Atom* a, db_Atom* b, db_Atom*& middle);
// 1 when the shortest bond path from a to b has three bonds; the two inner atoms
// in path order from a. When a and b are 1-3 related, `x` holds their common
// neighbour and the result is 0.
short dm_tAtomsAre14(db_Atom* a, db_Atom* b, db_Atom*& x, db_Atom*& y);
// 1 when the shortest path has four bonds; the three inner atoms in path order
// from a. When a and b are closer, the outputs hold what the closer test left
// (the middle atom of a 1-3 pair in x; the inner atoms of a 1-4 pair in x, m).
short dm_tAtomsAre15(db_Atom* a, db_Atom* b, db_Atom*& x, db_Atom*& m, db_Atom*& y);

// --- spanning forest and numbering -------------------------------------------

// Sets cutBit on exactly the edges that close cycles of a depth-first spanning
// forest of the fragment started at `node` (then at every node not reached, in
// node order) and clears it on every other edge. One edge per independent cycle.
void dm_markCutEdges(db_Frag* frag, db_Node* node, db_UBit cutBit);

// Depth-first preorder from `start` over the atoms reachable from it:
// index[node index] = visiting rank, -1 for atoms not reached (every entry of the
// first node-count entries is written). The order forms also give the atoms
// (null beyond the reached ones) or their node indices (-1 beyond) by rank; a null
// order array is allowed and left alone.
void dm_getDepthFirstOrder(db_Atom* start, int* index, db_Atom** atoms);
void dm_getDepthFirstOrder(db_Atom* start, int* index, int* nodes);
void dm_getDepthFirstIndex(db_Atom* start, int* index);

// Breadth-first numbering from `start`: index[node index] = rank (-1 when not
// reached); queue[rank] = atom. Queue entries beyond the reached atoms are not
// written.
void dm_getBreadthFirstIndex(db_Atom* start, db_Atom** queue, int* index);

// Breadth-first parents and depths from `start` (depth d0), indexed by node
// index; the vectors grow as needed. Entries of atoms not met keep their values.
void dm_computeBfsDepth(db_Frag* frag, db_Atom* start, int d0, ku_VecT<db_Atom*>& parents, ku_VecT<int>& depths);

// --- centre ------------------------------------------------------------------------

// The atom of smallest eccentricity (the first in fragment order among equals).
// For a fragment of several pieces, the centre of the largest piece; of pieces of
// equal size, the one whose first atom comes first. Null for a fragment without
// atoms. The NoRings form is the same function under a second name.
db_Atom* dm_getBondAtomGraphCentre(db_Frag* frag);
db_Atom* dm_getBondAtomGraphCentreNoRings(db_Frag* frag);
// The first atom, in fragment order, at the largest depth (> 0) from the graph
// centre, among the atoms of the centre's piece; null for a single atom. A
// fragment without atoms is an assertion.
db_Atom* dm_getStartingSymmetryAtom(db_Frag* frag);

// --- atom tests ------------------------------------------------------------------

// 1 when at most two of the atom's neighbours have more than one bond.
short dm_tPseudoTerminalAtom(db_Atom* atom);
// 1 when removing the atom splits its neighbours into two or more pieces.
short dm_tAtomIsArticulationPoint(db_Atom* atom);
// 1 when every bond of the atom has its in-ring byte set and the atom is an
// articulation point; 0 for an atom without bonds.
short dm_tAtomIsSpiro(db_Atom* atom);
// 1 when a breadth-first search from the atom closes a cycle of at most maxSize
// atoms over two search branches (maxSize below 3 is an assertion). An atom close
// to a small ring, not only one in it, can answer 1.
short dm_tDBAtomInSmallRing(db_Atom* atom, int maxSize);

// --- debug printers (kernel standard-error stream) -------------------------------

// "Bond i-->j has <X> direction\n" for both ends of every bond between atoms.
void dm_printBondAtomFlags(db_Frag* frag);
// The same for the ends whose code is not 0, or a note that none is set.
void dm_printNonZeroBondAtomFlags(db_Frag* frag);
// "\nBond i-->j bond order = <code>" for every bond between atoms.
void dm_printBondOrders(db_Frag* frag);

#endif
