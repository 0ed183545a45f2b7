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

// ---- bond lengths ------------------------------------------------------------------------

// Half widths of the 3D bounds of a bonded pair and of the pair across an angle:
// the spread of real bond lengths and angles about their ideal values.
constexpr double ge_BondTolerance = 0.01;
constexpr double ge_AngleTolerance = 0.04;
// The contraction of the ideal length below the radius sum at a decimal bond order:
// the library's contractions of the single (1), conjugated (1.34), aromatic (1.5),
// double (2) and triple (3) bond, joined linearly.
double ge_contractionOfOrder(double order);
// The decimal order a bond's length follows from its neighbourhood: aromatic 1.5
// (1.34 next to a pyrrole-type nitrogen or a thiophene sulfur, 1.17 next to a furan
// oxygen),
// the mean order of a resonance group (nitro, carboxylate, sulfonate), 1.34 for a
// single bond from a lone pair to a carbonyl-like centre (amide, ester,
// sulfonamide), 1.17 between two pi systems or from a lone pair to one; 0 for a
// bond code without an order (long, ionic).
double ge_bondOrderForLength(db_Bond* bond);
// The ideal 3D length of the bond in internal units: the library's ideal length by
// element and order, at the order above.
double ge_bondLength(db_Bond* bond);

// The ideal 3D angle a-centre-b: the corner of a three-, four- or five-membered ring
// (60, 90, 108 degrees; 105 at a tetrahedral centre), divalent sulfur 100, a
// conjugated hydroxyl oxygen tetrahedral, a nitrogen conjugated with a pi system
// 120, an exocyclic angle at a trigonal small-ring centre the half of the turn the
// ring leaves, at a tetrahedral three-ring centre 118; else the centre's ideal
// angle by its crude point group.
double ge_idealAngle(db_Atom* a, db_Atom* centre, db_Atom* b);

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
// The cosine of the angle between sides a and b of a triangle whose third side is c,
// clamped to [-1, 1] (1 for a side of length 0).
double ge_cosFromSides(double a, double b, double c);
// The distance of the ends of a chain p-B-C-q with |pB| = d12, |BC| = d23, |Cq| = d34,
// the cosines of the angles p-B-C and B-C-q, at the dihedral phi.
double ge_torsionDistance(double d12, double d23, double d34, double cos1, double cos2, double phi);
// The dihedral between the planes of the two ends of an allene, and its half width.
constexpr double ge_CumuleneTurn = 1.5707963267948966;
constexpr double ge_CumuleneTurnWidth = 0.17453292519943295;  // 10 degrees
// The pairs of substituents across every allene-like cumulene (an even count of
// cumulated double bonds) get the distances of a dihedral of 90 +- 10 degrees
// between the ends' planes; where unset, in 3D only.
void ge_setCumuleneBounds(ge_Disgeom* dg);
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
// The same with half widths: bonded pairs get d -+ bondWidth, the others d -+ otherWidth.
void ge_setPolygonBounds(ge_Disgeom* dg, int nList, const std::vector<db_Atom*>& atoms, db_UBit mapped,
                         const std::vector<double>& x, const std::vector<double>& y, double bondWidth,
                         double otherWidth);
// The convex polygon with the given sides in order whose corners lie on one circle,
// corner k at (x[k], y[k]) and side k from corner k to corner k + 1; false (and
// zeros) when there is none, as for a side longer than all others together.
bool ge_cyclicPolygon(const std::vector<double>& sides, std::vector<double>& x, std::vector<double>& y);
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
