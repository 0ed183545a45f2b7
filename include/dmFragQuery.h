// Conversion of a fragment into a pharmacophore query: one query atom per atom
// and one query bond per bond (hydrogens included), each describing its atom or
// bond through the query's attribute bits (zym/db/dbQuery.h), under one root
// operator, with a copy of one geometry and one layout.
//
// The query is new and belongs to the caller. A conversion that stops with an
// error deletes the query it was building: nothing partly built is left behind.
#ifndef DM_FRAGQUERY_H
#define DM_FRAGQUERY_H

#include "zym/db/db.h"
#include "zym/db/dbQuery.h"

// A new query describing frag. Its root operator is named by the fragment's name
// followed by ".root", of type 0 and origin 1, and holds every query atom and query
// bond. Per atom of element Z (1 .. 107) the query atom admits: atomic number Z,
// any valence and coordination; for a hydrogen atom every hydrogen count, lone-pair
// count, ring state and aromatic state, charge 0 and the stereo attribute; for any
// other atom exactly its number of bonded hydrogens, its lone pairs (all counts
// when it has more than 4), ring and bridgehead when it has a ring bond (else
// non-ring), its charge (-7 .. +7), aromatic or aliphatic for aromatic state 1 or
// 0 (neither otherwise). Per bond: to a hydrogen single, ring and non-ring; else
// its order (codes 100 and 101 single, 200 and 201 double, 300 and 301 triple, 150
// aromatic; a long bond, code 0, and an ionic bond, code 10, carry no order of
// their own and admit any of the four) and ring or non-ring by its in-ring byte.
// Query bonds are made in reverse bond order. Markers get no query object.
// With geom (of frag) the query gets a geometry named like it holding its points,
// carried by the transform of geomInst; then a layout named like flat with its
// points (flat of frag; carried by flatInst), or derived from the geometry when no
// flat is given. Without geom the query has only its master geometry.
// Assertions: a null frag ("dm_convertFragToQuery : null Frag!!\n"), a geometry
// or layout of another fragment ("dm_convertFragToQuery : Frag - Geom mismatch!!\n",
// "dm_convertFragToQuery : Frag - Flat mismatch!!\n"), an atomic number outside
// 1 .. 107 ("dq: out of range"). Fatal: "convertNodeInfo : unknown node
// encountered!!\n", "convertEdgeInfo : illegal edge detected!!\n",
// "convertBondToQBond : unknown bond order!!\n", a charge outside -7 .. +7
// ("convertAtomToQAtom : charge out of range!!\n") or more than 8 bonded hydrogens
// ("convertAtomToQAtom : too many hydrogens!!\n").
db_Query* dm_convertFragToQuery(db_Frag* frag, db_Flat* flat, db_ConfInst* flatInst, db_Geom* geom, db_ConfInst* geomInst);

#endif
