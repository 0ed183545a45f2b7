// Data-model utilities: counts, tests and look-ups, creation and deletion, copies,
// names and the CIP chirality records of conformations.
//
// Creation appends (a walk in progress reaches the new object) and gives every
// conformation of the fragment a point (0, 0, 0) for a new node. Deletion
// utilities null the caller's pointer; deleting a fragment deletes everything it
// owns. A null argument where an object is required is an assertion
// (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DU_DU_H
#define ZYM_DU_DU_H

#include "zym/db/db.h"

// --- counts, tests, look-ups --------------------------------------------------------

// Number of the atom's bonds (bond edges only).
int du_sAtomBond(const db_Atom* atom);
// Number of atom nodes / bond edges of a fragment.
int du_sFragAtom(const db_Frag* frag);
int du_sFragBond(const db_Frag* frag);
// Number of edges of a node (every kind).
int du_sNodeEdge(const db_Node* node);
// 1 when the atom's element is hydrogen.
short du_tAtomIsHydrogen(const db_Atom* atom);
// The sum of the atom's bond-order codes divided by 100, truncated (a benzene
// carbon with its hydrogen: 150 + 150 + 100 = 400 -> 4; a pyridine nitrogen: 3).
short du_gAtomBondingOrder(const db_Atom* atom);
// The element record of an atomic number (null outside 0 .. 118).
db_Elem* du_getElem(int atomicNumber);
db_Elem* du_getElem(db_ElemType type);
// The bond (edge) joining two atoms (nodes), or null.
db_Bond* du_f2Atom1Atom2Bond(const db_Atom* a, const db_Atom* b);
db_Edge* du_f2Node1Node2Edge(const db_Node* a, const db_Node* b);
// 1 when every atom is reachable from the first atom over bonds (no atom: 1).
short du_tFragIsConnected(const db_Frag* frag);
// Euclidean distance (data-model units).
double du_calcLength(const ku_Point* p1, const ku_Point* p2);
// Dihedral angle p1-p2-p3-p4 in radians, in [0, 2 pi); seen along p2 -> p3, a
// clockwise turn of p4 against p1 is positive. Degenerate input gives 0.
double du_calcDihedral(const ku_Point* p1, const ku_Point* p2, const ku_Point* p3, const ku_Point* p4);

// --- creation -------------------------------------------------------------------------

// A new atom of the element, appended; its valence is the element's default
// valence (the caller sets valence, charge and points as it needs).
db_Atom* du_addAtom(db_Frag* frag, db_Elem* elem);
// A new bond appended: first node a, second node b, code 100, directions 0.
db_Bond* du_addBond(db_Frag* frag, db_Atom* a, db_Atom* b);
// A new marker node of the given type, appended.
db_Marker* du_addMarker(db_Frag* frag, int type);
// A new measurement edge between two nodes of the fragment, appended.
db_Measure* du_addMeasure(db_Frag* frag, db_Node* a, db_Node* b, double length);

// New conformations, inserted into the list after `after` (null: at the head).
// Points are (0, 0, 0); a geometry's 2D mark is 0, a layout's 1. The first
// geometry (layout) of a fragment that has none becomes its own geometry (layout).
db_Geom* du_caFragGeom(db_Frag* frag, db_Conf* after);
db_Flat* du_caFragFlat(db_Frag* frag, db_Conf* after);
// A copy of `source` (points, energy, marks, centre, properties; not the name,
// which would clash) added to source's fragment after `after`.
db_Geom* du_caFragGeom(db_Geom* source, db_Conf* after);

// --- deletion ---------------------------------------------------------------------------

// Deletes the atom with the edges still touching it; later indices shift down;
// its points and CIP records leave every conformation. Nulls the pointer.
void du_deleteAtom(db_Atom*& atom);
// Deletes the bond (or any edge / node); later indices shift down. Nulls the pointer.
void du_deleteBond(db_Bond*& bond);
void du_deleteEdge(db_Edge*& edge);
void du_deleteNode(db_Node*& node);
// Delete a fragment with everything it owns (it leaves its compound first).
void du_deleteFrag(db_Frag*& frag);
void du_kFrag(db_Frag*& frag);
// Deletes a compound with its fragments (it leaves the header first).
void du_deleteCompound(db_Compound*& compound);
// Deletes a geometry: it leaves its fragment's list and links, its instances and
// CIP records go with it. The flag is accepted for the callers' sake; every value
// deletes the same way.
void du_deleteGeom(db_Geom*& geom, int flag);
// Detach-and-kill forms of the same; the second asserts that geom belongs to frag.
void du_dkFragGeom(db_Geom*& geom);
void du_dkFragGeom(db_Frag* frag, db_Geom*& geom);
// Any conformation.
void du_deleteConf(db_Conf*& conf);

// --- copies -------------------------------------------------------------------------------

// A copy of g (a geometry of src) that belongs to dst but is not in dst's list:
// points by node index, energy, marks, centre, name and properties.
db_Geom* du_copyGeom(db_Frag* src, db_Frag* dst, db_Geom* g);
// Copies the points of src into dst by node index (as many as both have).
void du_copyConf(const db_Conf* src, db_Conf* dst);
// Derives a layout from a geometry: x and y copied, z = 0.
void du_FlatFromGeom(const db_Geom* geom, db_Flat* flat);
// Copies charge, valence, aromatic flag, stereo flags and partial charge; the
// element only when the new atom has none. A non-zero flag copies the atom's
// generic properties as well.
void du_copyAtomFields(const db_Atom* oldAtom, db_Atom* newAtom, short flag);
// Copies code, rotatable, in-ring and kind bytes; the direction code of the new
// bond at newA1 (newA2) is that of the old bond at oldA1 (oldA2).
void du_copyBondFields(const db_Bond* oldBond, const db_Atom* oldA1, const db_Atom* oldA2, db_Bond* newBond,
                       const db_Atom* newA1, const db_Atom* newA2);
// Stores the absolute energy (J/mol) and keeps the fragment's lowest energy: the
// lowest energy recorded this way among the 3D geometries of its list (this one
// included).
void du_rGeomAbsEnergy(db_Geom* geom, double energy);

// --- names -----------------------------------------------------------------------------------

ku_str du_gFragName(const db_Frag* frag);
// Sets the name; 0 (name unchanged) when another fragment of the same compound has it.
short du_rFragName(db_Frag* frag, const ku_str& name);
// A name no other conformation of the fragment has: "Geom<k>", "Flat<k>" or
// "Conf<k>" by kind, with the smallest k >= 1 that is free.
ku_str du_genConfName(const db_Conf* conf);
// Sets the name; 0 (name unchanged) when another conformation of the fragment has
// it. Of several conformations that were given one name directly (setName), the
// first in the fragment's list holds it: offered again, it is accepted there and
// refused to the others.
short du_rConfName(db_Conf* conf, const ku_str& name);

// --- CIP chirality records ---------------------------------------------------------------------

// The atom's record in the conformation (db_ChiralityNone when there is none).
db_ChemPropChirality du_gAtomCIPChirality(const db_Atom* atom, const db_Conf* conf);
void du_rAtomCIPChirality(db_Atom* atom, db_Conf* conf, db_ChemPropChirality code);
// Removes the atom's record from one conformation / from every conformation.
void du_kAtomCIPChirality(db_Atom* atom, db_Conf* conf);
void du_kAtomCIPChirality(db_Atom* atom);

// --- ring sizes ---------------------------------------------------------------------------------

// Size of the second-smallest ring through the atom, 0 when the atom lies in fewer
// than two rings. Rings are searched over the bonds whose in-ring flag is set (mark
// them first): every pair of the atom's ring bonds closes rings through it, the
// shortest of which runs along the shortest path between the two neighbours that
// avoids the atom; two distinct shortest paths count as two rings of that size.
// A fusion atom of naphthalene answers 6, any other atom of it 0 (the ten-membered
// envelope is a sum of the two small rings, not a ring of its own); the one-atom
// bridge of norbornane answers 5. An atom of no fragment answers 0.
int du_findNextSmallestRingSize(db_Atom* atom);

// --- superposition ------------------------------------------------------------------------------

// Moves `moved` onto its best rigid superposition with `reference` (every node,
// paired by node index; proper rotations only) and answers the RMS deviation of
// the pairs after the fit. A 2D layout being moved turns in its plane only (about
// z, with x and y carried), so it stays flat. With flag 0 nothing moves and the
// RMS is only measured. Null conformations, and conformations of different node
// counts, are assertions; no nodes answer 0.
double du_fitGeoms(db_Conf* reference, db_Conf* moved, int flag);

#endif
