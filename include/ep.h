// The force-field engine's operations on its model: the factories that build the
// model of a fragment (parameter context, atom nodes, bonds, angles, out-of-plane and
// linear-bend terms, torsions with their dihedrals, the non-bonded pair list, the
// rotatable-torsion tree and the model flags), the model utilities (term lists by
// kind, canonical node order, lookups, positions in the flat vectors, node points,
// geometric measures, energies to the data model), the non-bonded pair lists with
// their Lennard-Jones and central energies, the exchange of coordinates with the
// data model, derived points and constraints, the energy terms and their sums, the
// minimiser driver with its single-point and minimisation entries, and the purges
// that take a model apart.
//
// Units inside: data-model length / 100, radians, kJ/mol. The parameter records are
// in J/mol, picometres and radians and are converted as the terms are parameterised.
// Programming errors (null records, positions out of bounds, a kill while something
// is still held) stop with ku_noMsgFail, which throws PROTECTEXCEPTION.
#ifndef ZYM_EP_H
#define ZYM_EP_H

#include "dmElemProps.h"
#include "dmLonePair.h"
#include "epFrag.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Bond;
class db_Frag;
class db_Geom;
class db_Node;

// =====================================================================================
// Factories (each null when the fragment has no bond)
// =====================================================================================

ep_Frag* ep_cFragForMinimizeMovie(db_Frag* frag);
ep_Frag* ep_cFragForMinimizeMovieSphere(db_Frag* frag);
ep_Frag* ep_cFragForBestAnalysis(db_Frag* frag, db_UBit atoms);
ep_Frag* ep_cFragForBestAnalysis(db_Frag* frag);
ep_Frag* ep_cFragForFastAnalysis(db_Frag* frag, db_UBit atoms);
ep_Frag* ep_cFragForFastAnalysis(db_Frag* frag);
ep_Frag* ep_cFragForFlexibleFit(db_Frag* first, db_Frag* second);
ep_Frag* ep_cFragForSinglePointEnergy(db_Frag* frag);
ep_Frag* ep_cFragForDMCornerFlap(db_Frag* frag);
ep_Frag* ep_cFragForDMBondRotation(db_Frag* frag);

// The model of the atoms with the bit: null without bonds; else the frag with its
// 13 + 2 energy entries and one sub-fragment.
ep_Frag* ep_cFragForDBFrag(db_Frag* frag, db_UBit atoms, double cutOff, double cutOff2, double radiusFactor,
                           double radiusFactor2, short tree, short centralFF);
// Builds one sub-fragment of the atoms with the bit and appends it to the frag.
ep_SubFrag* ep_caFragSubFrag(ep_Frag* frag, db_Frag* dbFrag, db_UBit atoms, double cutOff, double cutOff2,
                             double radiusFactor, double radiusFactor2, short tree, short centralFF);
// An empty sub-conformation appended to the sub-fragment (13 and 2 energy entries).
ep_SubConf* ep_caSubFragSubConf(ep_SubFrag* subFrag);
// The same, copying scalars, offsets and vectors of a source that is not bound to a
// geometry.
ep_SubConf* ep_caSubFragSubConf(ep_SubFrag* subFrag, ep_SubConf* source);
// Unbinds, removes from both lists (keeping them dense), empties the pole memory and
// purges the sub-conformation.
void ep_dkSubFragSubConf(ep_SubFrag* subFrag, ep_SubConf* subConf);
// Activates a sub-conformation at the end of the frag's active list: offsets from
// the previous active one, the frag's counts, the vectors grown for its block.
void ep_activateFragSubConf(ep_Frag* frag, ep_SubConf* subConf);

// Parameters of the terms (n at least 2; c at least 2 values, "bounds violation").
void ep_parameterizeBond(ep_Bond* bond, double reference, int n, ku_VecT<double>& c);
void ep_parameterizeAngle(ep_Angle* angle, double reference, int n, ku_VecT<double>& c);
void ep_parameterizeOopl(ep_Oopl* oopl, double reference, int n, ku_VecT<double>& c);
void ep_parameterizeLinBend(ep_LinBend* linBend, double reference, int n, ku_VecT<double>& c);
void ep_parameterizeDihed(ep_Dihed* dihed, int n, ku_VecT<double>& c, double phase, double nDihed);

// Central force field: the 1-3 distance term of angle A-B-C (B the centre) and the
// 1-4 distance term of dihedral A-B-C-D (null for a dihedral without components);
// the squared 1-4 distance of a chain with bonds r1, r2, r3, angles theta1 at B,
// theta2 at C and dihedral phi (0 cis).
ep_BondConstraint* ep_addCentralFFAngleBond(ep_SubFrag* subFrag, ep_CentralFF* centralFF, ep_Angle* angle, ep_Atom* a,
                                            ep_Atom* b, ep_Atom* c);
ep_TorBondConstraint* ep_addCentralFFTorBond(ep_SubFrag* subFrag, ep_CentralFF* centralFF, ep_Dihed* dihed,
                                             ep_Atom* a, ep_Atom* b, ep_Atom* c, ep_Atom* d);
double ep_computeDist14Sq(double r1, double r2, double r3, double theta1, double theta2, double phi);

// Hydrogens the corner-flap model keeps.
short ep_tHydrogenKeptForCornerFlap(db_Atom* hydrogen);

// =====================================================================================
// Term lists by kind
// =====================================================================================

#define EP_TERM_KIND_DECL(K)                          \
    ep_Term* ep_gSubFrag##K##Term(ep_SubFrag* s);     \
    ep_Term* ep_caSubFrag##K##Term(ep_SubFrag* s);    \
    void ep_purgeSubFrag##K##Term(ep_SubFrag* s);
#define EP_FRAG_TERM_KIND_DECL(K)                     \
    ep_Term* ep_gFrag##K##Term(ep_Frag* f);           \
    ep_Term* ep_caFrag##K##Term(ep_Frag* f);          \
    void ep_purgeFrag##K##Term(ep_Frag* f);
EP_TERM_KIND_DECL(Bond)
EP_TERM_KIND_DECL(BondConstraint)
EP_TERM_KIND_DECL(CentralFFBond)
EP_TERM_KIND_DECL(TorBondConstraint)
EP_TERM_KIND_DECL(Angle)
EP_TERM_KIND_DECL(AngleConstraint)
EP_TERM_KIND_DECL(Torsion)
EP_TERM_KIND_DECL(TorsionConstraint)
EP_TERM_KIND_DECL(Oopl)
EP_TERM_KIND_DECL(OoplConstraint)
EP_TERM_KIND_DECL(LinBend)
EP_TERM_KIND_DECL(LinBendConstraint)
EP_TERM_KIND_DECL(VolumeConstraint)
EP_FRAG_TERM_KIND_DECL(BondConstraint)
EP_FRAG_TERM_KIND_DECL(AngleConstraint)
EP_FRAG_TERM_KIND_DECL(TorsionConstraint)
EP_FRAG_TERM_KIND_DECL(OoplConstraint)
EP_FRAG_TERM_KIND_DECL(LinBendConstraint)
EP_FRAG_TERM_KIND_DECL(VolumeConstraint)
#undef EP_TERM_KIND_DECL
#undef EP_FRAG_TERM_KIND_DECL
ep_NBTerm* ep_gSubFragVDWPairNBTerm(ep_SubFrag* s);
ep_NBTerm* ep_gSubFragHBPairNBTerm(ep_SubFrag* s);
ep_NBTerm* ep_caSubFragVDWPairNBTerm(ep_SubFrag* s);
ep_NBTerm* ep_caSubFragHBPairNBTerm(ep_SubFrag* s);
// The list at a kind position (null when the index does not reach it or it is empty).
ep_Term* ep_gSubFragKindTerm(ep_SubFrag* s, int kind);
ep_Term* ep_gFragKindTerm(ep_Frag* f, int kind);
// The list at a kind position, created when there is none yet.
ep_Term* ep_gcSubFragKindTerm(ep_SubFrag* s, int kind);
ep_Term* ep_gcFragKindTerm(ep_Frag* f, int kind);

// =====================================================================================
// Canonical order and lookups
// =====================================================================================

int ep_gNodeDBIndex(ep_Node* node);
void ep_canonicalizeNode2(ep_Node*& a, ep_Node*& b);
void ep_canonicalizeNode3(ep_Node*& a, ep_Node* centre, ep_Node*& c);
void ep_canonicalizeNode4(ep_Node*& a, ep_Node*& b, ep_Node*& c, ep_Node*& d);

ep_Bond* ep_findBond(ep_Atom* a, ep_Atom* b);
ep_Angle* ep_findAngle(ep_Atom* a, ep_Atom* b, ep_Atom* c);
ep_Angle* ep_findCentredAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c);
void ep_registerAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c, ep_Angle* angle);
void ep_unregisterAngle(ep_Atom* a, ep_Atom* centre, ep_Atom* c, ep_Angle* angle);
ep_RotTorsion* ep_findRotTorsion(ep_RotTorsion* root, ep_Node* a, ep_Node* b);
ep_RotTorsion* ep_findNodeNodeRotTorsion(ep_Node* a, ep_Node* b);
ep_SubFrag* ep_gNodeSubFrag(ep_Node* node);
ep_SubFrag* ep_findFragDBFragSubFrag(ep_Frag* frag, db_Node* node);
ep_Atom* ep_findFragDBNodeAtom(ep_Frag* frag, db_Node* node, ep_SubFrag*& subFrag, ep_Atom*& atom);
void ep_findGeomSubConf(ep_Frag* frag, db_Geom* geom, ep_SubFrag*& subFrag, ep_SubConf*& subConf);

// =====================================================================================
// Positions in the frag vectors
// =====================================================================================

double* ep_gFragSubConfCrd(ep_Frag* frag, ep_SubConf* subConf);
double* ep_gFragSubConfCrdGrad(ep_Frag* frag, ep_SubConf* subConf);
void ep_gFragSubConfCrdAndGrad(ep_Frag* frag, ep_SubConf* subConf, double*& crd, double*& grad);
double* ep_gFragSubConfTor(ep_Frag* frag, ep_SubConf* subConf);
double* ep_gFragSubConfTorGrad(ep_Frag* frag, ep_SubConf* subConf);
double* ep_gSubConfAtomCrd(ep_SubConf* subConf);
int ep_gAtomCrdOffset(ep_Atom* atom);
int ep_gSubFragCrdCount(ep_SubFrag* subFrag);
int ep_gSubFragTorCount(ep_SubFrag* subFrag);
int ep_gFragCrdCount(ep_Frag* frag);
int ep_gFragTorCount(ep_Frag* frag);
double* ep_gRotTorsionTor(double* vector, ep_RotTorsion* torsion);
void ep_gRotTorsionTor(double* v1, double* v2, ep_RotTorsion* torsion, double*& p1, double*& p2);
void ep_clearFragSubConfCrdGrad(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_clearFragSubConfTorGrad(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_clearFragSubConfNodeGrad(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);

void ep_gNodePoint(ep_Node* node, double* vector, double& x, double& y, double& z);
void ep_rNodePoint(ep_Node* node, double* vector, double x, double y, double z);
void ep_gNodeGrad(ep_Node* node, double* vector, double& x, double& y, double& z);
void ep_rNodeGrad(ep_Node* node, double* vector, double x, double y, double z);

// =====================================================================================
// Measures (internal length units, radians)
// =====================================================================================

// The dihedral of an undefined configuration.
constexpr double ep_UNDEFINED_DIHED = 999.0;

void ep_computeNodeNodeVector(double* vector, ep_Node* p, ep_Node* q, double& dx, double& dy, double& dz, double& r2);
double ep_computeNodeNodeDistance2(double* vector, ep_Node* p, ep_Node* q);
double ep_computeNodeNodeDistance(double* vector, ep_Node* p, ep_Node* q);
double ep_updateBondVector(double* vector, ep_Bond* bond);
double ep_updateBondLength(double* vector, ep_Bond* bond);
double ep_computeAngle(ep_Angle* angle);
double ep_computeNodeAngle(double* vector, ep_Node* a, ep_Node* centre, ep_Node* c);
double ep_computeDihed(ep_Dihed* dihed);
double ep_computeNodeDihed(double* vector, ep_Node* a, ep_Node* b, ep_Node* c, ep_Node* d);
double ep_computeTorsionDihed(double* vector, ep_Torsion* torsion);
double ep_computeOopl(ep_Oopl* oopl);
double ep_computeNodeOopl(double* vector, ep_Node* centre, ep_Node* n0, ep_Node* n1, ep_Node* n2);
double ep_computeLinBend(ep_LinBend* linBend);
double ep_computeNodeLinBend(double* vector, ep_Node* a, ep_Node* centre, ep_Node* c);

// =====================================================================================
// Energies to the data model
// =====================================================================================

void ep_rSubFragGeomEnergy(ep_SubFrag* subFrag, db_Geom* geom, double energy);
double ep_gFragDBFragBondEnergy(ep_Frag* frag, db_Frag* dbFrag);
double ep_gFragDBFragAngleEnergy(ep_Frag* frag, db_Frag* dbFrag);
double ep_gFragDBFragTorsionEnergy(ep_Frag* frag, db_Frag* dbFrag);
double ep_gFragDBFragOoplEnergy(ep_Frag* frag, db_Frag* dbFrag);
double ep_gFragDBFragLinBendEnergy(ep_Frag* frag, db_Frag* dbFrag);
double ep_gFragDBFragVDWPairEnergy(ep_Frag* frag, db_Frag* dbFrag);
void ep_gFragDBFragEnergies(ep_Frag* frag, db_Frag* dbFrag, double& bond, double& angle, double& torsion,
                            double& oopl, double& linBend, double& vdw, double& other);
void ep_gSubConfEnergies(ep_SubFrag* subFrag, ep_SubConf* subConf, double& bond, double& angle, double& torsion,
                         double& oopl, double& linBend, double& vdw, double& other);

// =====================================================================================
// Non-bonded pairs
// =====================================================================================

void ep_buildSubFragVDWPairs(ep_SubFrag* subFrag, db_Frag* frag, db_UBit atoms);
void ep_markNeighbours13(db_UBit atoms, db_Atom* a, ku_VecT<int>& marks, int stamp);
void ep_parameterizeVDWPair(ep_SubFrag* subFrag, ep_VDWPair* pair, double radiusFactor, ep_Atom* a, ep_Atom* b);
// Lays the pairs out flat (coordinate indexes and parameters per pair, list order).
void ep_layoutNBTermPairs(ep_NBTerm* list);
void ep_clearSubConfLiveVDWPairs(ep_SubConf* subConf);
void ep_clearSubConfLiveHBPairs(ep_SubConf* subConf);
void ep_fillSubConfLiveVDWPairs(ep_SubConf* subConf);
void ep_fillFragLiveVDWPairs(ep_Frag* frag);
void ep_updateSubConfLiveVDWPairs(double* vector, ep_SubFrag* subFrag, ep_SubConf* subConf, double cutOff);
void ep_updateFragLiveVDWPairs(ep_Frag* frag);
double ep_gSubConfMaxVDWOverlap(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);
double ep_computeLJPairEnergyAndGradient(double* vector, double* gradient, ep_VDWPair* pair);
double ep_computeCentralPairEnergyAndGradient(double* vector, double* gradient, ep_VDWPair* pair);
double ep_computeSubConfLJEnergyAndGradient(ep_SubConf* subConf, double* vector, double* gradient);
double ep_computeSubConfCentralEnergyAndGradient(ep_SubConf* subConf, double* vector, double* gradient);
double ep_computeSubConfNBEnergyAndGradient(ep_SubFrag* subFrag, ep_SubConf* subConf, double* vector,
                                            double* gradient);
double ep_computeSubConfLJEnergy(ep_SubConf* subConf, double* vector);
double ep_computeSubConfCentralEnergy(ep_SubConf* subConf, double* vector);
double ep_computeSubConfNBEnergy(ep_SubFrag* subFrag, ep_SubConf* subConf, double* vector);
void ep_checkSubConfActive(ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_checkFragActiveSubConfs(ep_Frag* frag);

// =====================================================================================
// Coordinate exchange
// =====================================================================================

void ep_deactivateFragSubConfs(ep_Frag* frag);
// Puts the sub-conformation at that index of the active list, assigns its blocks
// after the previous active one and re-points the frag-level constraints to it.
void ep_activateFragSubConf(ep_Frag* frag, ep_SubFrag* subFrag, int index, ep_SubConf* subConf);
void ep_rewireFragConstraintsActiveSubConf(ep_Frag* frag, ep_SubConf* subConf);
// 1 when every point of the geometry is finite.
short ep_tDBGeomFinite(db_Geom* geom);
void ep_loadDBGeomSubConf(db_Geom* geom, ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_saveFragSubConfCrd(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_loadFragSubConfCrd(ep_SubConf* subConf, ep_Frag* frag, ep_SubFrag* subFrag);
void ep_storeSubConfDBGeom(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf, db_Geom* geom);
void ep_saveFragCrd(ep_Frag* frag);
void ep_restoreFragCrd(ep_Frag* frag);
void ep_sizeFragCrd(ep_Frag* frag);
void ep_sizeFragCrdGrad(ep_Frag* frag);
void ep_sizeFragCrdHess(ep_Frag* frag);
void ep_sizeFragOrigCrdForRestore(ep_Frag* frag);
void ep_sizeSubConfAtomCrd(ep_SubFrag* subFrag, ep_SubConf* subConf);
// Writes the active sub-conformations to their geometries and hands them to the
// first callback object (energy in J/mol); 0 without a callback object.
short ep_callBackFrag(ep_Frag* frag, double energy, int cycle);

// =====================================================================================
// Cartesian energy terms (kJ/mol; each kernel adds its gradient into the triples)
// =====================================================================================

double ep_computeBondEnergyAndGradient(double* crdL, double* gradL, double* crdR, double* gradR, ep_Bond* bond);
double ep_computeAngleEnergyAndGradient(const double* d1, double l1, const double* d2, double l2, double* gL,
                                        double* gC, double* gR, ep_Angle* angle);
// E = sum V (1 + cos n(phi - phi0)) for odd n, V (1 - cos n(phi - phi0)) for even n,
// phi the signed dihedral; 0 when a normal is shorter than 1e-5.
double ep_computeTorsionEnergyAndGradient(double* grad, ep_Torsion* torsion, ep_Dihed* dihed);
double ep_computeOoplEnergyAndGradient(const double* u, double lu, const double* v, const double* w,
                                       const double* n, double ln, double* gU, double* gC, double* gV, double* gW,
                                       ep_Oopl* oopl);
double ep_computeLinBendEnergyAndGradient(const double* d1, double l1, const double* d2, double l2, double* gL,
                                          double* gC, double* gR, ep_LinBend* linBend);
double ep_computeVolumeConstraintEnergyAndGradient(ep_Frag* frag, ep_SubConf* subConf, ep_Node* node, double cx,
                                                   double cy, double cz, double radius, double radius2, double k);
// cos n phi = T_n(cos phi) and its derivative, periods 1 to 6.
void ep_computeCosNTorAndDCosNTor(int n, double x, double& t, double& dt);
void ep_computeCosNTor(int n, double x, double& t);

// =====================================================================================
// Cartesian energy sums (kJ/mol)
// =====================================================================================

double ep_computeFragEnergyAndGradient(ep_Frag* frag);
double ep_computeSubConfEnergyAndGradient(ep_Frag* frag, ep_SubConf* subConf);
double ep_computeFragEnergy(ep_Frag* frag);
double ep_computeSubConfEnergy(ep_Frag* frag, ep_SubConf* subConf);
double ep_computeSubConfConstraintEnergyAndGradient(ep_SubFrag* subFrag, ep_SubConf* subConf, double* crd,
                                                    double* grad);
double ep_computeFragConstraintEnergyAndGradient(ep_Frag* frag);
void ep_zeroFrozenAtomGradients(ep_SubFrag* subFrag, double* grad);
// 1 when a node of the pair lacks the bit (a node without data-model node counts as
// unmarked); ep_deleteNBPairs keeps only the pairs with both nodes marked, empties
// the live lists of the list's sub-conformations and lays the list out again.
short ep_deleteNBPair(ep_NBPair* pair, db_UBit bit);
void ep_deleteNBPairs(ep_NBTerm* list, db_UBit bit);
// The derived points: positions first to last, gradients handed back last to first.
void ep_computeDerivedAtomPositions(double* crd, ep_SubFrag* subFrag, ep_SubConf* subConf);
void ep_computeDerivedAtomGradients(double* grad, ep_SubFrag* subFrag, ep_SubConf* subConf);

// =====================================================================================
// Derived and fixed points (distances in data-model units unless said)
// =====================================================================================

// A weighted centroid of the listed nodes (weights normalised to sum 1), entered
// in the sub-fragment of the last listed node; null for count < 1 or a listed node
// without a force-field node.
ep_Node* ep_addCentroid(ep_Frag* frag, db_Node* point, ku_VecT<db_Node*>& nodes, ku_VecT<double>& weights,
                        int count);
ep_Node* ep_addCentroid(ep_Frag* frag, db_Node* point, ku_VecT<db_Node*>& nodes, int count);
// The point at the distance from the hydrogen's heavy atom along heavy atom -> H.
ep_Node* ep_addProjDonorPoint(ep_Frag* frag, db_Node* point, db_Atom* hydrogen, double distance);
// An acceptor's lone-pair point (tetrahedral or trigonal, by the lone-pair type)
// or the point opposite its mean bond direction, as its symmetry and bond count
// choose; "UnrecognizedAcceptor" and null for other environments.
ep_Node* ep_addProjAcceptorPoint(ep_Frag* frag, db_Node* point, db_Atom* acceptor, dm_LonePairType type,
                                 double distance);
// The point at distance (internal units) from the atom opposite the mean direction
// of its bonds (hydrogen neighbours skipped when asked); subFrag out.
ep_Node* ep_addProjAtomPoint(ep_Frag* frag, db_Atom* atom, db_Node* point, int type, double distance,
                             short skipHydrogens, ep_SubFrag*& subFrag);
// A fixed point in the first sub-fragment.
ep_Node* ep_addFixedPoint(ep_Frag* frag, db_Node* node, ku_Point point);
// The node's current position in data-model units (its sub-fragment must have
// exactly one sub-conformation).
void ep_setDerivedPoint(ep_Frag* frag, ku_Point* out, db_Node* node);
short ep_tNodeAdded(ep_Frag* frag, db_Node* node);

// =====================================================================================
// Constraints (bounds and radii in data-model units, angles in radians; a force
// constant <= 0 takes the default: 65 (stored 650), 125000 (125), 150000 (150),
// 1e8 J/mol (1e5 kJ/mol) for linear bends, 10000 for volumes)
// =====================================================================================

ep_BondConstraint* ep_addBondConstraint(ep_Frag* frag, db_Node* end1, db_Node* end2, double lower, double upper,
                                        double k);
ep_AngleConstraint* ep_addAngleConstraint(ep_Frag* frag, db_Node* end1, db_Node* centre, db_Node* end2, double lower,
                                          double upper, double k);
ep_OoplConstraint* ep_addOoplConstraint(ep_Frag* frag, db_Node* centre, db_Node* out1, db_Node* out2, db_Node* out3,
                                        double lower, double upper, double k);
ep_LinBendConstraint* ep_addLinBendConstraint(ep_Frag* frag, db_Node* end1, db_Node* centre, db_Node* end2, double k);
// Keeps the nodes (the first count listed, or every atom of the centre's
// sub-fragment) out of a sphere of radius / 100 + 1.2 about a fixed point.
ep_VolumeConstraint* ep_addVolumeConstraint(ep_Frag* frag, db_Node* volumeNode, ku_VecT<db_Node*>* nodes, int count,
                                            ku_Point point, double radius, double k);
// 1 when every bounded constraint's last evaluated value lies within its bounds.
short ep_tSubFragConstraintsSatisfied(ep_SubFrag* subFrag);
short ep_tFragConstraintsSatisfied(ep_Frag* frag);

// =====================================================================================
// Minimiser driver and entries (energies to callers in J/mol)
// =====================================================================================

void ep_cartEnergyAndGradientCallBack(void* frag, int n, int evaluation, double* x, double& E, double* g);
int ep_minimProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms, double* x);
int ep_minimMovieProgressCallBack(void* frag, int cycle, int n, int evaluations, double E, double gradRms,
                                  double* x);
// Cycles in: the budget; out: the cycles run. E out in kJ/mol.
void ep_minimizeSubConfCartesianSpace(ep_Frag* frag, ep_SubConf* subConf,
                                      void (*energy)(void*, int, int, double*, double&, double*),
                                      int (*progress)(void*, int, int, int, double, double, double*), double tol,
                                      double gradTol, int& cycles, double& E);
// Single-point energies in J/mol, stored on the geometry; a geometry with a
// non-finite coordinate gets 0.0.
double ep_computeSubConfSinglePointEnergy(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf, db_Geom* geom);
double ep_computeDBGeomMolSinglePointEnergy(ep_Frag* frag, db_Geom* geom);
void ep_computeDBFragMolSinglePointEnergy(db_Frag* frag);
// The minimisation entries refuse a geometry with a non-finite coordinate: they
// answer 0 and leave it untouched (1 otherwise).
short ep_minimizeDBGeomCartesianSpace(ep_Frag* frag, db_Geom* geom, int& cycles, double& E);
// The end of a minimisation entry: the sub-conformation's coordinates saved and
// stored into the geometry with the energy (J/mol), then it is deactivated and killed.
void ep_finishDBGeomSubConf(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf, db_Geom* geom, double E);
short ep_minimizeDBGeomMovie(ep_Frag* frag, ep_CallBack* callBack, db_Geom* geom, int maxCycles, double& E0,
                             double& E1);
short ep_minimizeDBGeomMovie(ep_Frag* frag, ep_CallBack* callBack, db_Geom* geom, double& E0, double& E1);
short ep_minimizeDBGeom(ep_Frag* frag, db_Geom* geom, int maxCycles, double& E);
// The default energy window of the fast conformational analysis, J/mol.
double ep_gFastAnalysisDefaultEnergyThresholdJoules();
// The "confAnalysis.systematicFlipAxialEquatorial" setting, read once.
short getSystematicFlipAxialEquatorialFlag();

// =====================================================================================
// Torsion space (the angles of the tree's free torsions as variables)
// =====================================================================================

void ep_sizeFragTor(ep_Frag* frag);
void ep_sizeFragTorGrad(ep_Frag* frag);
void ep_sizeFragTorHess(ep_Frag* frag);
// The rotation by the angle (sine s, cosine c) about the axis through p0 along the
// unit u: a 3 x 3 matrix stored column-major, then the translation.
void ep_computeRotationAboutAxis(const double* p0, const double* u, double s, double c, double* m);
void ep_readRotTorsions(ep_RotTorsion* parent, double* crd, double* tor);
void ep_readSubFragSubConfTor(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf, double* crd);
void ep_readSubConfTor(ep_Frag* frag, ep_SubConf* subConf);
void ep_readFragTor(ep_Frag* frag);
void ep_applySubFragTorsions(ep_SubFrag* subFrag, double* crd, double* tor);
double ep_computeSubConfTorEnergyAndGradient(ep_Frag* frag, ep_SubConf* subConf);
double ep_computeFragTorEnergyAndGradient(ep_Frag* frag);
double ep_computeSubConfTorEnergy(ep_Frag* frag, ep_SubConf* subConf);
double ep_computeFragTorEnergy(ep_Frag* frag);
void ep_torEnergyAndGradientCallBack(void* frag, int n, int evaluation, double* x, double& E, double* g);
void ep_minimizeFragTorsionSpaceCG(ep_Frag* frag, ep_SubConf* subConf,
                                   void (*energy)(void*, int, int, double*, double&, double*),
                                   int (*progress)(void*, int, int, int, double, double, double*), double tol,
                                   double gradTol, int& iterations, int& status, double& E);
// Minimises the geometry in torsion space (E in J/mol); nothing happens without a
// tree torsion or with a non-finite coordinate.
void ep_minimizeDBGeomTorsionSpace(ep_Frag* frag, db_Geom* geom, int& iterations, double& E);

// =====================================================================================
// Rotatable-torsion tree and model flags
// =====================================================================================

short ep_tDBBondIsRotatable(db_Bond* bond);
short ep_tDBAtomIsRotatable(db_Atom* atom, dm_SymmetryGroupType group);
void ep_caSubFragRootRotTorsion(ep_SubFrag* subFrag, db_Frag* frag, db_UBit atoms);
void ep_buildRotTorsionTree(ep_SubFrag* subFrag, ep_RotTorsion* parent, int& counter, db_Frag* frag, db_UBit atoms,
                            db_Atom* x, db_UBit visited);
void ep_rigidifyRotTorsions(ep_RotTorsion* torsion, short rigid);
void ep_rigidifySubFragRotTorsions(ep_SubFrag* subFrag, short rigid);
void ep_countRotTorsionAtoms(ep_RotTorsion* torsion, int& atoms, int& free);
short ep_tSubFragTorsionSpaceUseful(ep_SubFrag* subFrag);
short ep_tSubFragFlexibleRings(ep_SubFrag* subFrag);
short ep_tFragTorsionSpaceUseful(ep_Frag* frag);
short ep_tFragFlexibleRings(ep_Frag* frag);

// =====================================================================================
// Teardown
// =====================================================================================

void ep_purgeSubConf(ep_SubConf*& subConf);
void ep_purgeVDWPair(ep_VDWPair*& pair);
void ep_purgeHBPair(ep_HBPair*& pair);
void ep_purgeNBPair(ep_NBPair*& pair);
void ep_purgeBond(ep_Bond*& bond);
void ep_purgeBondConstraint(ep_BondConstraint*& bond);
void ep_purgeTorBondConstraint(ep_TorBondConstraint*& bond);
void ep_purgeAngle(ep_Angle*& angle);
void ep_purgeAngleConstraint(ep_AngleConstraint*& angle);
void ep_purgeDihed(ep_Dihed*& dihed);
void ep_purgeTorsion(ep_Torsion*& torsion);
void ep_purgeTorsionConstraint(ep_TorsionConstraint*& torsion);
void ep_purgeOopl(ep_Oopl*& oopl);
void ep_purgeOoplConstraint(ep_OoplConstraint*& oopl);
void ep_purgeLinBend(ep_LinBend*& linBend);
void ep_purgeLinBendConstraint(ep_LinBendConstraint*& linBend);
void ep_purgeVolumeConstraint(ep_VolumeConstraint*& volume);
void ep_purgeIntCrd(ep_IntCrd*& term);
void ep_purgeDerivedAtom(ep_DerivedAtom*& node);
void ep_purgeFixedAtom(ep_FixedAtom*& node);
void ep_purgePoleDist(ep_PoleDist*& dist);
void ep_purgePole(ep_Pole*& pole);
void ep_purgeDynMod(ep_DynMod*& dynMod);
void ep_purgeSubFragVDWPairNBTerm(ep_SubFrag* subFrag);
void ep_purgeSubFragHBPairNBTerm(ep_SubFrag* subFrag);
void ep_purgeSubFragAtom(ep_SubFrag* subFrag);
void ep_purgeSubFragDerivedAtom(ep_SubFrag* subFrag);
void ep_purgeSubFragFixedAtom(ep_SubFrag* subFrag);
void ep_purgeFragAtom(ep_Frag* frag);
void ep_purgeFragDerivedAtom(ep_Frag* frag);
void ep_purgeFragFixedAtom(ep_Frag* frag);
void ep_purgeRotTorsionTree(ep_RotTorsion* torsion);
void ep_purgeSubFragRotTorsion(ep_SubFrag* subFrag);
void ep_purgeConstraints(ep_SubFrag* subFrag);
void ep_purgeConstraints(ep_Frag* frag);
void ep_purgeMap(ep_Frag* frag);
void ep_purgeDMConstraints(ep_Frag* frag);
void ep_purgeSubFrag(ep_SubFrag*& subFrag);
// Purges the model and nulls the pointer; a null model does nothing.
void ep_purgeFrag(ep_Frag*& frag);
// Makes the sub-fragment watch its data-model fragment (the factories do this): a
// fragment deleted while the model lives empties the model right then (every
// sub-fragment and constraint goes, while the fragment is still whole), so that
// ep_purgeFrag later frees what is left without reading the deleted fragment.
void ep_watchSubFragDBFrag(ep_SubFrag* subFrag);

// Holds a model for the length of a scope and purges it when the scope ends,
// unless it was released: the model of a build or a run that stops on an error
// is freed on the way out. An error raised by that purge is dropped, so that the
// error that ended the scope is the one that propagates.
class ep_FragGuard {
public:
    explicit ep_FragGuard(ep_Frag* frag = nullptr) : frag_(frag) {}
    ~ep_FragGuard();
    ep_FragGuard(const ep_FragGuard&) = delete;
    ep_FragGuard& operator=(const ep_FragGuard&) = delete;

    ep_Frag* get() const { return frag_; }
    // Purges the model held (if another) and holds this one instead.
    void reset(ep_Frag* frag)
    {
        if (frag_ && frag_ != frag) ep_purgeFrag(frag_);
        frag_ = frag;
    }
    // Gives the model back to the caller; the guard then holds nothing.
    ep_Frag* release()
    {
        ep_Frag* f = frag_;
        frag_ = nullptr;
        return f;
    }

private:
    ep_Frag* frag_;
};

#endif
