// Query chemistry: the derived points of a pharmacophore query (centroids, planes
// with their normals, projected hydrogen-bond points) computed from their extends
// (zym/db/dbExtend.h) in a conformation of the query; the placement of every
// derived point of a map's query in a 2D layout; hydrogen-bond distances by
// element and charge; centring of an operator's query objects; the centroid of a
// conformation; and the hydrogens of a query's heavy query atoms re-placed.
//
// Lengths are in picometres. Points are written in place into the caller's
// conformations; nothing outlives a call. Messages go to class 4, project 15.
#ifndef DM_QCHEM_H
#define DM_QCHEM_H

#include "zym/db/db.h"
#include "zym/db/dbExtend.h"
#include "zym/db/dbMap.h"
#include "zym/db/dbQuery.h"
#include "zym/kernel/kuPoint.h"

// Writes in conf (a conformation of the extend's query) the points of the
// extend's assigned objects, by extend type:
//   0 centroid   assigned 0 (a query point) at the mean of the inputs' points,
//                hydrogen query atoms left out (the origin when none is left);
//   4 plane      assigned 1 (a query point) at the centre of the least-squares
//                plane of the inputs (hydrogen query atoms left out), assigned 2
//                (a query point) at that centre plus the unit normal;
//   2 acceptor / 3 donor: assigned 0 a vector whose tail is the query atom Q,
//                assigned 1 (a query point) at the projected point: Q's point plus
//                the hydrogen-bond distance (150 in a layout) along a direction.
//                Donor: towards Q's first hydrogen neighbour (else its last
//                neighbour); without one, mode non-zero: the first free site of Q
//                in the geometry, else +x. Acceptor, mode non-zero: the first free
//                site of Q that points at neither another acceptor point of the
//                operator nor a neighbour of Q (cone of 0.996), else the first
//                site, +x when there is none; mode 0: the 2D direction for a
//                further substituent of Q in conf (a layout).
//                With mode 0 and a map, the molecule atom mapped to Q and the
//                molecule's own layout give the 2D positions instead (Q's point
//                then takes the atom's).
//   5, 6         nothing.
// Any other type (1 included) changes nothing and sends "BadExtendType" with the
// type. mode non-zero needs a geometry for types 2 and 3.
// Assertions: null arguments, an extend without inputs (type 5 excepted,
// "dm_computeExtendAssignedQNodes : no inputs!!\n"), assigned or input objects of
// the wrong kind ("... null centroid qpoint!!\n", "... null centroid qnode!!\n",
// "... null plane normal!!\n", "... null plane origin!!\n", "... null plane qnode!!\n",
// "... null HB qvector!!\n", "... null HB qpoint!!\n", "... null HB qatom!!\n"), a
// mapped node that is not an atom ("dm_computeExtendAssignedQNodes : null HB
// atom!!\n"; acceptor: "dm_computeExtendAssignedQNodes: null HB atom!!\n"), a
// molecule without a layout ("dm_computeExtendAssignedQNodes : no molecule
// layout!!\n").
void dm_computeExtendAssignedQNodes(db_Conf* conf, db_Extend* ext, short mode, db_Map* map);

// Places in flat (a layout of the map's first fragment, a query) every query point
// that is the first node of one of the map's pairs: a point an extend computes gets
// its extend's computation (mode 0, with the map), its input points first; any
// other takes the point of the object the map holds responsible for it
// (dq_findMapQObjResponsibleQObj). Each point is computed once. Then every blob of
// the query takes the point of its query node. Assertions: "dm_placeMapFlatQPoints:
// null flat", "dm_placeMapFlatQPoints: flat of wrong frag", "dm_placeMapFlatQPoints:
// MapFrag1 not a query", "dm_placeMapFlatQPoints: null node in nodemap",
// "dmqchem: no extend for qpoint".
void dm_placeMapFlatQPoints(db_Map* map, db_Flat* flat);

// Hydrogen-bond distances (pm) by element; only the sign of the charge counts.
// Acceptor: N, O, F 250.0 (charge < 0) or 300.0; S 350.0 or 450.0; Cl 325.0 or
// 375.0; any other 300.0. Donor: 300.0. A null element: "dm_gHBAcceptorDistance :
// null elem!!\n", "dm_gHBDonorDistance : null elem!!\n".
double dm_gHBAcceptorDistance(db_Elem* elem, int charge);
double dm_gHBDonorDistance(db_Elem* elem, int charge);

// An operator of type 2 only: its query nodes are moved in conf so that their
// centroid is the origin. Assertions: "dm_centerRepresentativeQObjs : null opr!",
// "dm_centerRepresentativeQObjs : null conf!".
void dm_centerRepresentativeQObjs(db_Operator* op, db_Conf* conf);

// The centroid of conf in result ((0, 0, 0) without nodes; z stays 0 in a
// layout). For a query the nodes are the blobs and excluded volumes, else the
// query nodes visible in the root operator, else every node. Assertions:
// "dm_calcConfCentroid: null theConf!", "dm_calcConfCentroid: null thePoint!",
// "dm_calcConfCentroid : no root!" (a query without a root operator).
void dm_calcConfCentroid(db_Conf* conf, ku_Point* result);

// In a geometry of the query (any other conformation: nothing), the hydrogen
// query atoms bonded to each heavy query atom that admits at least one hydrogen
// move to its free sites, at the ideal X-H length (100 pm for atomic number 0),
// as many as there are sites. Assertions: "dm_resetQueryHQAtomPositions: null
// query!", "dm_resetQueryHQAtomPositions: null conf!".
void dm_resetQueryHQAtomPositions(db_Query* query, db_Conf* conf);

// 1 when the unit vector from `from` to `to` has a dot product above 0.996 with
// (dx, dy, dz), else 0. Null points: "dm_HBVectorWithin : null point!!\n".
short dm_HBVectorWithin(ku_Point* from, ku_Point* to, double dx, double dy, double dz);

#endif
