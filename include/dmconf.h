// Conformation tools: distances between nodes, centring, random placement,
// orientation, centroids, RMS comparison and superposition of conformations;
// shortest bond paths and the rigid-path test of poling; covariance, principal
// components and least-squares planes of a conformation's points.
//
// Conventions:
//  - points are data-model coordinates (picometres), read and written in place;
//    nothing here converts units;
//  - "node" forms use every node of the conformation's fragment (atoms, markers and
//    any other node), "atom" forms its atoms only;
//  - a conformation is a 2D layout when db_vConfFlat answers it; no operation here
//    gives a layout a non-zero z it did not have;
//  - the recorded centre of a conformation (db_Conf::centerX() ...) holds the last
//    centroid a centring operation subtracted;
//  - wrong arguments (null pointers, bad counts) are assertions that raise
//    PROTECTEXCEPTION with the texts given below; nothing here sends messages;
//  - no operation writes NaN: where a direction is not defined it takes a fixed
//    fallback, documented at the operation.
#ifndef DM_CONF_H
#define DM_CONF_H

#include "zym/db/db.h"
#include "zym/kernel/kuMatrixT.h"
#include "zym/kernel/kuVecT.h"

// === placement, comparison and superposition ===================================

// --- distances ------------------------------------------------------------------

// Squared distance between node1's point in c1 and node2's point in c2 (node1 must
// belong to c1's fragment, node2 to c2's). Null arguments are the accessor's
// assertions ("db_f2ConfNodePoint: ...").
double dm_computeNode1Node2DistanceSq(db_Conf* c1, db_Node* node1, db_Conf* c2, db_Node* node2);
// Its square root.
double dm_computeNode1Node2Distance(db_Conf* c1, db_Node* node1, db_Conf* c2, db_Node* node2);

// --- centring -------------------------------------------------------------------
//
// The shift by a centre c records c as the conformation's centre and subtracts
// cx and cy from every node's point, and cz as well unless the conformation is a
// 2D layout.

// Subtracts the centroid of all nodes (a layout records its centroid's z but keeps
// its z coordinates). Always centres, whatever "view.noCenter" and
// ZYM_DEBUG_NO_CENTER_CONF say.
// Stops: "dm_translateConfToOrigin: nil conf passed!",
//        "dm_translateConfToOrigin: frag has no nodes!".
void dm_translateConfToOrigin(db_Conf* conf);
// The same, unless switched off or already centred within the tolerance: nothing
// moves when the environment variable ZYM_DEBUG_NO_CENTER_CONF is set to a
// non-empty text, when the setting "view.noCenter" is true, or when every
// component of the centroid (z taken as 0 for a layout) is at most `tolerance` in
// magnitude. Otherwise the shift by the centroid (z 0 for a layout).
// Stops (the tolerance is checked even when centring is switched off):
//        "dm_translateConfToOrigin: nil conf passed!\n",
//        "dm_translateConfToOrigin: bad epsilon value!!\n" (tolerance <= 0),
//        "dm_translateConfToOrigin: frag has no nodes!".
void dm_translateConfToOrigin(db_Conf* conf, double tolerance);

// Centring on the query-point nodes: the shift, applied to every node, by the mean
// point of the query-point nodes; nothing happens (and x, y, z are not written)
// when the fragment has none. The tolerance forms move nothing when every
// component of that mean is at most `tolerance` in magnitude, but still write it
// to x, y, z. None of these looks at "view.noCenter" or the environment.
// Stops: "dm_translateConfQPointsToOrigin: nil conf passed!",
//        "dm_translateConfQPointsToOrigin: frag has no nodes!",
//        "dm_translateConfQPointsToOrigin: bad epsilon value!!\n" (tolerance <= 0).
void dm_translateConfQPointsToOrigin(db_Conf* conf);
void dm_translateConfQPointsToOrigin(db_Conf* conf, double& x, double& y, double& z);
void dm_translateConfQPointsToOrigin(db_Conf* conf, double tolerance);
void dm_translateConfQPointsToOrigin(db_Conf* conf, double tolerance, double& x, double& y, double& z);

// --- random placement -----------------------------------------------------------

// Every atom, in atom order, gets x, y and z (drawn in that order) = low + (high -
// low) r, r the next uniform double of a kernel generator seeded with `seed` for
// this call. A 2D layout keeps its z coordinates (the z draw is still taken, so a
// seed gives the same x and y for a layout as for a geometry).
// Stop: "dm_randomizeConf: nil conf passed!".
void dm_randomizeConf(db_Conf* conf, int seed, double low, double high);
// Every coordinate c of every atom (x, y, z in that order) becomes (c - amount) +
// 2 amount r, with a generator seeded the same way; a layout keeps its z as above.
// Stop: "dm_randomizeConf: nil conf passed!".
void dm_perturbConf(db_Conf* conf, int seed, double amount);

// --- tests and counts -----------------------------------------------------------

// 1 when two nodes (each with every later node) have |dx|, |dy| and |dz| all at most
// the tolerance; else 0. Stop: "dm_tAnyConfPointsEqual: nil conf passed!".
short dm_tAnyConfPointsEqual(db_Conf* conf, double tolerance);
// Number of the atom's bonded neighbours whose element type is `type`.
// Stops: "dm_countAttachedElemType: nil atom passed!",
//        "dm_countAttachedElemType: nil elemType passed!" (type 0).
int dm_countAttachedElemType(db_Atom* atom, db_ElemType type);

// --- orientation ----------------------------------------------------------------

// Rigid motion of every node that puts a2 at the origin, a3 on the positive x axis
// and a1 in the xy plane with y >= 0 (a3 coinciding with a2, or a1 on the line of
// a2 and a3, leave the corresponding turn at angle 0). The recorded centre is not
// touched. Stop: "dm_orientConf: nil conf passed!" (null atoms are the accessor's).
void dm_orientConf(db_Conf* conf, db_Atom* a1, db_Atom* a2, db_Atom* a3);
// Orientation about the fragment's graph centre: with its first and last
// neighbours (bond order) f and l, dm_orientConf(conf, f, centre, l); a centre with
// fewer than two neighbours (or none) centres the conformation instead.
void dm_orientConf(db_Conf* conf);

// --- centroids ------------------------------------------------------------------

// Mean point of all nodes. Stops: "dm_computeConfNodeCentroid: nil conf passed!",
// "dm_computeConfNodeCentroid: nil owning frag passed!",
// "dm_computeConfNodeCentroid: conf has no nodes!".
void dm_computeConfNodeCentroid(db_Conf* conf, double& x, double& y, double& z);
// Mean point of the atoms. Stops as above with "dm_computeConfAtomCentroid: " and
// "conf has no atoms!".
void dm_computeConfAtomCentroid(db_Conf* conf, double& x, double& y, double& z);

// --- comparison and superposition -----------------------------------------------

// RMS deviation of corresponding nodes (node i of each fragment) after the best
// rigid superposition. With heavyOnly, index i is left out when either node is a
// hydrogen atom. 0.0 when no index is left. The two-argument form has heavyOnly 0.
// Stops: "dm_computeDBConfRMSCoord: nil dbConf1 passed!", "... nil dbConf2
// passed!", "... nil dbFrag1 found!", "... nil dbFrag2 found!", "... dbFrags not
// comparable!" (different node counts), "... dbFrag has no nodes!".
double dm_computeDBConfRMSCoord(db_Conf* c1, db_Conf* c2);
double dm_computeDBConfRMSCoord(db_Conf* c1, db_Conf* c2, short heavyOnly);
// The same over n atom pairs: list1[i] in c1 against list2[i] in c2.
// Stops: "dm: nil dbConf1 passed!", "dm: nil dbConf2 passed!", "dm: bad value for
// nAtoms" (n <= 0), "dm: bad size for dbAtomList1", "dm: bad size for
// dbAtomList2" (a list shorter than n), "dm: nil dbAtom1 found!", "dm: nil dbAtom2
// found!".
double dm_computeDBConfRMSCoord(int n, db_Conf* c1, ku_VecT<db_Atom*>& list1, db_Conf* c2, ku_VecT<db_Atom*>& list2);
// RMS spread of the node displacements: with d_i = |point i in c1 - point i in c2|
// (points by node index), sqrt of the mean of (d_i - d_j)^2 over all ordered pairs
// i, j (i = j included). It is 0 for a translated copy; it compares displacement
// lengths, not distance matrices. With heavyOnly, a pair is left out when node i of
// c1's fragment or node j of c2's is a hydrogen; 0.0 when no pair is left. The
// two-argument form has heavyOnly 1. Stops as dm_computeDBConfRMSCoord with the
// prefix "dm_computeDBConfRMSDistance: ".
double dm_computeDBConfRMSDistance(db_Conf* c1, db_Conf* c2);
double dm_computeDBConfRMSDistance(db_Conf* c1, db_Conf* c2, short heavyOnly);

// For every pair i < j of the fragment's conformations (list order, counted from
// 0, layouts included) writes to the kernel's standard-error stream
//   "Geoms i, j : RMS coord = <dm_computeDBConfRMSCoord(ci, cj, 0)>\n"     (coordFlag)
//   "Geoms i, j : RMS distance = <dm_computeDBConfRMSDistance(ci, cj, 1)>\n" (distFlag)
// Stops: "dm_printFragGeomRMSDiffs: nil dbFrag passed!",
//        "dm_printFragGeomRMSDiffs: coordFlag && distFlag both false!".
void dm_printFragGeomRMSDiffs(db_Frag* frag, short coordFlag, short distFlag);
// Superposes every other conformation of the fragment's list, in list order, onto
// the reference (du_fitGeoms with flag 1).
// Stops: "dm_fitAllGeoms: nil dbStatGeom passed!", "dm_fitAllGeoms: nil dbFrag
// passed!", "dm_fitAllGeoms: dbStatGeom not attached to dbFrag!".
void dm_fitAllGeoms(db_Geom* reference, db_Frag* frag);
// Centres the first n conformations of the list and superposes the second to n-th
// onto the first (n 0 or 1: the first is centred only).
// Stops: "dm_transformConfsForUI: nil dbFrag passed!", "ge: bad # geoms on dbFrag!"
// (fewer than n conformations); a fragment without conformations reaches
// "dm_translateConfToOrigin: nil conf passed!".
void dm_transformConfsForUI(db_Frag* frag, int n);

// Adds `length` times the unit vector of (dx, dy, dz) to the points of list[1],
// list[2], ... up to the first null entry; list[0] does not move. A list without a
// null entry after list[0] (or with fewer than two entries) is "bounds violation",
// raised before anything moves; a zero direction moves nothing. Stop: "dm_translateSideChain : null Conf!!\n".
void dm_translateSideChain(ku_VecT<db_Atom*>& list, db_Conf* conf, double dx, double dy, double dz, double length);

// === shortest paths ===============================================================

// The library's copy of the integer setting "confGen.minTopPolingLength", taken
// when the library is loaded and not refreshed afterwards (writable, so a caller
// or a test may change it).
int& dm_minTopPolingLength();

// Breadth-first shortest bond path: path[0] = end, path[1] its neighbour on the
// path, ..., path[length - 1] = start; length counts atoms, both ends included.
// The path vector grows as needed and its entries after the last written one are
// left as they were. When the end cannot be reached, length is 0 and the path is
// not touched. Among equal paths the first found in breadth-first order over the
// atoms' bond order wins.
// Stops: "dm: nil dbStartAtom passed!", "dm: nil dbEndAtom passed!",
//        "dm: dbStartAtom == dbEndAtom", "dm: Owning dbFrags differ!".
void dm_findShortestPathBetweenDBAtoms(db_Atom* start, db_Atom* end, int& length, ku_VecT<db_Atom*>& path);
// 1 when the path between a and b is rigid, 0 when flexible. With m =
// dm_minTopPolingLength() and L the atoms of the shortest path: 1 for a == b, for
// L <= m, and for atoms that no path joins (whatever m); otherwise 1 when fewer than
// m of the path's bonds have a decimal order below 1.28, else 0.
// Stops: "dm: nil dbAtom0 passed!", "dm: nil dbAtom1 passed!" and those of the path
// search (atoms of different fragments).
short dm_tRigidShortestPathBetweenDBAtoms(db_Atom* a, db_Atom* b);

// === covariance, principal components and planes ==================================

// Centroid (cx, cy, cz) of the node (atom) points and their 3 x 3 covariance
// matrix of summed products of the centred coordinates (not divided by the number
// of points): M = [[Sxx, Sxy, Sxz], [Sxy, Syy, Syz], [Sxz, Syz, Szz]].
// Stops: "dm_computeNodeCovarianceMatrix: covarMat row != 3!", "... covarMat col !=
// 3!", "... nil dbConf passed!", "... nil dbFrag found!" (the atom form with its own
// name), then those of the centroid.
void dm_computeNodeCovarianceMatrix(db_Conf* conf, double& cx, double& cy, double& cz, ku_MatrixT<double>& covar);
void dm_computeAtomCovarianceMatrix(db_Conf* conf, double& cx, double& cy, double& cz, ku_MatrixT<double>& covar);

// The k leading eigenpairs (by decreasing magnitude) of the covariance matrix:
// eigenvalues in values[0 .. k-1], unit eigenvectors in rows 0 .. k-1 of vectors
// (both grow as needed), with the centroid. For a 2D layout only the x-y block is
// used (eigenvectors of two components) and k may be 1 or 2; else 1 to 3.
// Stops: "dm: nil dbConf passed!", "dm: bad nEigvec!".
void dm_computeDBConfNodePrincipleComponents(db_Conf* conf, int k, double& cx, double& cy, double& cz,
                                             ku_VecT<double>& values, ku_MatrixT<double>& vectors);
void dm_computeDBConfAtomPrincipleComponents(db_Conf* conf, int k, double& cx, double& cy, double& cz,
                                             ku_VecT<double>& values, ku_MatrixT<double>& vectors);

// Least-squares plane a x + b y + c z + d = 0 of the node (atom) points: (a, b, c)
// is the unit cross product of the two leading principal axes (its sign follows
// theirs) and the plane passes through the centroid. A layout gives (0, 0, +-1).
// Stop: "dm: nil conf passed!".
void dm_findConfNodeLeastSquaresPlane(db_Conf* conf, double& a, double& b, double& c, double& d);
void dm_findConfAtomLeastSquaresPlane(db_Conf* conf, double& a, double& b, double& c, double& d);

// Moves a side chain rigidly. atoms[0] is a ring atom, atoms[1] the side-chain atom
// bound to it, further side-chain atoms follow, ended by a null entry. The chain
// turns about the ring atom until the ring-atom-to-bound-atom direction lies along
// `axis`, and is carried so that the ring atom's position maps to t: every listed
// atom from index 1 on moves to R (p - p0) + t, p0 the ring atom's point. The ring
// atom does not move. When the direction is opposite to the axis the turn is half
// a revolution about a fixed perpendicular; when the two atoms coincide the chain
// is only carried.
// Stops: "dm_rotateSideChain : null ringAtom Atom!!", "dm_rotateSideChain : null
// boundAtom Atom!!", "dm_rotateSideChain : null Conf!!\n"; an axis of squared length
// below 1e-5 is "dm_orientSideChain : improper axis!!\n"; a list without a null
// entry after atoms[1] is "bounds violation", raised before anything moves.
void dm_rotateSideChain(ku_VecT<db_Atom*>& atoms, db_Conf* conf, const double t[3], const double axis[3]);

#endif
