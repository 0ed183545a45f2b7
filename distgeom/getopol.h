// Topological distance bounds, ring templates, bounds smoothing, chiral volumes and
// the distance list of a distance-geometry problem: the steps that turn a fragment's
// graph, ring set, stereo marks and measures into the smoothed bounds matrix and the
// terms the error function visits. Every failure is a kernel assertion
// (ku_err::ku_assertFail) with a "ge: " text.
#ifndef ZYM_DISTGEOM_GETOPOL_H
#define ZYM_DISTGEOM_GETOPOL_H

#include <vector>

#include "dmRing.h"
#include "geDGEnergy.h"
#include "geDisgeom.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuVecT.h"

// Messages of distance geometry: project 32, class 0.
const ku_msg& ge_msgChannel();

// ---- nodes and cells ---------------------------------------------------------------

void ge_makeDGNodes(ge_Disgeom* dg, db_UBit nodes);
int ge_countRemovedHydrogens(db_Node* node, db_UBit nodes);
// The problem's node index of a data-model node, -1 when it is not a node.
int ge_nodeIndex(ge_Disgeom* dg, db_Node* node);
void ge_resetDistMat(ge_Disgeom* dg, double value);
void ge_rDistMat(ge_Disgeom* dg, int r, int c, double value);
double ge_upperBound(ge_Disgeom* dg, int i, int j);
double ge_lowerBound(ge_Disgeom* dg, int i, int j);
void ge_rLowerIfUnset(ge_Disgeom* dg, int i, int j, double value);
void ge_rUpperIfUnset(ge_Disgeom* dg, int i, int j, double value);
short ge_tPairSet(ge_Disgeom* dg, int i, int j);
short ge_tAllBoundsSet(ge_Disgeom* dg);
double ge_vdwRadius(ge_Disgeom* dg, ge_DGNode* node);
double ge_covalentRadius(ge_Disgeom* dg, ge_DGNode* node);
// Neighbours of a node over all its edges (of an atom over its bonds) that are nodes
// of the problem and differ from `exclude`: parallel lists, each ended by a null
// entry; answers the count.
int ge_neighbourNodes(ge_Disgeom* dg, db_Node* node, db_Node* exclude, std::vector<db_Edge*>& edges,
                      std::vector<db_Node*>& neighbours);
int ge_neighbourAtoms(ge_Disgeom* dg, db_Atom* atom, db_Atom* exclude, std::vector<db_Bond*>& bonds,
                      std::vector<db_Atom*>& neighbours);

// ---- bounds ----------------------------------------------------------------------------

void ge_setAllBounds(ge_Disgeom* dg);
void ge_setFallbackBounds(ge_Disgeom* dg);
void ge_setBondBounds(ge_Disgeom* dg);
void ge_setBondBound(ge_Disgeom* dg, db_Edge* edge, ge_DGNode* node1, ge_DGNode* node2);
void ge_setAngleBounds(ge_Disgeom* dg, int kind);
void ge_setAngleBound(ge_Disgeom* dg, db_Atom* a, db_Atom* centre, db_Atom* b, int kind);
void ge_setTorsionBounds(ge_Disgeom* dg);
void ge_setBondTorsionBounds(ge_Disgeom* dg, db_Edge* edge, const std::vector<db_Edge*>& edges1,
                             const std::vector<db_Node*>& nbrs1, const std::vector<db_Edge*>& edges2,
                             const std::vector<db_Node*>& nbrs2);
void ge_setTorsionDistBound(ge_Disgeom* dg, ge_PeptideConstraint* pc, db_Atom* O, db_Atom* C, db_Atom* N,
                            db_Atom* X, db_Atom* p, db_Atom* a1, db_Atom* a2, db_Atom* q, double phiMin,
                            double phiMax);
void ge_torsionDistRange(ge_Disgeom* dg, db_Atom* p, db_Atom* a1, db_Atom* a2, db_Atom* q, double phiMin,
                         double phiMax, double& lo, double& up);
void ge_dihedralDistRange(ge_Disgeom* dg, int i, int j, int k, int l, double phiMin, double phiMax, double& lo,
                          double& up);
void ge_setOtherBounds(ge_Disgeom* dg);
void ge_setCisTransBounds(ge_Disgeom* dg);
void ge_setDoubleBondCisTrans(ge_Disgeom* dg, db_Atom* a1, db_Atom* a2, const std::vector<db_Bond*>& bonds1,
                              const std::vector<db_Atom*>& nbrs1, const std::vector<db_Bond*>& bonds2,
                              const std::vector<db_Atom*>& nbrs2);
void ge_setChairBounds(ge_Disgeom* dg, int mode);
void ge_setRingChairBounds(ge_Disgeom* dg, dm_Ring* ring);
void ge_copyBoundsToConstrained(ge_Disgeom* dg);

// ---- ring templates ------------------------------------------------------------------

void ge_setRingTemplates(ge_Disgeom* dg, short mode);
void ge_mapRing2D(ge_Disgeom* dg, dm_Ring* ring, db_UBit mapped);
void ge_setRingPolygon(ge_Disgeom* dg, dm_Ring* ring, db_UBit mapped, const ku_VecT<int>& marks, short useMarks);
void ge_ringAtomList(dm_Ring* ring, int first, int count, int& n, std::vector<db_Atom*>& atoms);
void ge_polygonCoordinates(ge_Disgeom* dg, double edge, int ringSize, int nList, const std::vector<db_Atom*>& atoms,
                           db_UBit mapped, short useMarks, const ku_VecT<int>& marks);
void ge_setPolygonBounds(ge_Disgeom* dg, int nList, const std::vector<db_Atom*>& atoms, db_UBit mapped,
                         const std::vector<double>& x, const std::vector<double>& y);
int ge_ringTransMarks(dm_Ring* ring, ku_VecT<int>& marks, short& noTrans);

// ---- smoothing -------------------------------------------------------------------------

void ge_smoothBounds(ge_Disgeom* dg);
void ge_triangleSmooth(int n, ge_Disgeom* dg);
void ge_maxBoundViolation(int n, ge_Disgeom* dg, double& v);
void ge_widenBounds(int n, ge_Disgeom* dg, double w);
void ge_saveBounds(int n, ge_Disgeom* dg, ku_VecT<double>& saved);
void ge_restoreBounds(int n, ku_VecT<double>& saved, ge_Disgeom* dg);

// ---- volumes and distance terms -------------------------------------------------------

void ge_setChiralVolumes(ge_Disgeom* dg);
short ge_wedgeCentreNeighbours(db_Atom* atom, db_Atom*& north, db_Atom*& south, db_Atom*& up, db_Atom*& down);
short ge_chiralVolumeNodes(ge_Disgeom* dg, db_Atom* centre, db_Atom* const slots[4], ge_DGNode*& c,
                           ge_DGNode* q[4]);
// Answers 0 (and sends a notice) when the six bounds give no real tetrahedron.
short ge_chiralVolumeBounds(ge_Disgeom* dg, ge_DGNode* const q[4], double& lower, double& upper);
double ge_volumeFromDistances(double d12, double d13, double d14, double d23, double d24, double d34);

void ge_addDGVol(ge_Disgeom* dg, ge_DGNode* centre, ge_DGNode* q1, ge_DGNode* q2, ge_DGNode* q3, ge_DGNode* q4,
                 double lower, double upper);
void ge_makeDGDists(ge_Disgeom* dg);

#endif
