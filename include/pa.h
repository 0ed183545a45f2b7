// Force-field parameters: atom typing, discriminator keys, the parameter search
// with its best match and defaults, and the non-bonded parameters.
//
// Typing turns an atom into a pa_Atom of seven integer properties (effective group,
// atomic number, hybridization, conjugation, collapsed hydrogens, smallest and next
// smallest ring) packed into a 32-bit discriminator. A term's key is its kind byte
// and the discriminators of its atom types in a canonical order, so that a term and
// its mirror image find the same record.
//
// A search answers 1 only when a record with the term's exact key exists. Otherwise
// it takes the record whose atom types are nearest by a weighted integer score, and
// when there is none it falls back to built-in defaults; both answer 0 and still
// fill every output, so a missing parameter never fails.
//
// Units: J/mol, picometres and radians, as in the parameter file.
//
// Process-wide state (not reentrant; callers serialise all calls): the parameter
// header and the tables derived from it when it is built (integer weight tables,
// the hydrogen radius table, the verbose flag read from "forceField.paramReport"),
// the best-match index of each kind's records (built on the first best match and
// again after any change of the header's records), the scratch key record every key
// builder writes into, and four scratch atom types used by the overloads that type
// atoms themselves.
//
// Messages (parameter channel, class 1, project 18), only while "forceField.
// paramReport" was 1 when the header was built: "PABondMatch", "PAAngleMatch",
// "PADihedMatch", "PAOoplMatch", "PALinBMatch", "PAVDWMatch", "PAHBMatch" when an
// exact key is missing (element symbol and 1-based fragment index of every atom of
// the term), "PAVerboseMatch" when a best match was found ("Parameter matched ="
// and the type names of the matched record), "PADefaultUsed" when a bonded default
// is used.
#ifndef ZYM_PA_H
#define ZYM_PA_H

#include "dmElemProps.h"
#include "paAtom.h"
#include "paHeader.h"
#include "paIntCrd.h"
#include "paParam.h"
#include "zym/kernel/kuStr.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Frag;
class dm_Cycle;
class dx_Atom;

// =====================================================================================
// Contexts and atom types
// =====================================================================================

// A new context for the fragment (tag "pa_aParamFrag") with the fragment's ring set
// (dm_findSimpleCycles, tag "pa_aParamCycle") when it has rings; the ring search
// reads the bonds' in-ring flags, which the caller marks beforehand.
pa_Param* pa_createParam(db_Frag* frag);
// Detaches the fragment, detaches and destroys the ring set, deletes the context and
// nulls the pointer. The fragment is not touched. A null context is an assertion.
void pa_purgeParam(pa_Param*& param);

// A new atom type of the atom (pa_parameterizeAtom with the context); the caller owns
// it and releases it with pa_purgeAtom.
pa_Atom* pa_cAtom(pa_Param* param, db_Atom* atom, int nCollapsedH);
// Deletes the atom type and nulls the pointer.
void pa_purgeAtom(pa_Atom*& type);

// Types the atom into `type`: the seven properties, then the discriminator. A
// property whose discriminator weight is not greater than 0 is typed -1, except the
// next smallest ring. Collapsed hydrogens are capped at 3 (a negative count is
// kept); the smallest ring comes from the ring set (capped at 6), the next smallest
// ring from du_findNextSmallestRingSize as it answers (uncapped, whatever its
// weight; the discriminator caps it).
void pa_parameterizeAtom(dm_Cycle* rings, db_Atom* atom, int nCollapsedH, pa_Atom* type);
// With the context's ring set; an atom of another fragment is "pa: dbFrag mismatch!".
void pa_parameterizeAtom(pa_Param* param, db_Atom* atom, int nCollapsedH, pa_Atom* type);
// With a ring set built for the call and destroyed after it.
void pa_parameterizeAtom(db_Frag* frag, db_Atom* atom, int nCollapsedH, pa_Atom* type);

// --- properties: each answers -1 when the property's weight is not greater than 0 ---

// Periodic group minus the formal charge, brought into 1 .. 18 on a circle of 18.
int pa_getAtomEffectiveGroup(db_Atom* atom);
int pa_getAtomEffectiveGroup(dx_Atom* atom);
int pa_getAtomAtomicNumber(db_Atom* atom);
// t + 1, or the atom's own hybridisation class + 1 when t is dm_HybridToCompute.
int pa_getAtomHybridization(db_Atom* atom, dm_AtomHybridType t);
int pa_getAtomHybridization(dx_Atom* atom, dm_AtomHybridType t);
// The hybridization of a hydrogen: 1.
int pa_getHAtomHybridization();
// 3 aromatic, else 2 when the point group is d3h, else 1; a point group of 0
// (dm_SymNone) is computed from the atom.
int pa_getAtomConjugation(db_Atom* atom, dm_SymmetryGroupType s);
int pa_getAtomConjugation(dx_Atom* atom, dm_SymmetryGroupType s);
// The conjugation of a hydrogen: 1.
int pa_getHAtomConjugation();
// min(size of the smallest ring of the set through the atom, 6); 0 without a ring
// set or ring.
int pa_getAtomSmallestRing(db_Atom* atom, dm_Cycle* rings);
// The smallest ring size of the set through the atom that is larger than its
// smallest ring (the smallest size again when all its rings are of that size),
// capped at 6; 0 without a ring set or when the atom lies in fewer than two rings.
// A ring smaller than the smallest ring is "pa: size error!".
int pa_getAtomNextSmallestRing(db_Atom* atom, dm_Cycle* rings);

// Computes, stores and answers the discriminator: effective group << 22 | atomic
// number << 14 | hybridization << 10 | conjugation << 8 | collapsed hydrogens << 6 |
// min(smallest ring, 6) << 3 | min(next smallest ring, 6), a property entering only
// when greater than 0.
int pa_setAtomDiscStr(pa_Atom* type);

// Store one property as given; the discriminator is not recomputed.
void pa_reParameterizeAtomEffectiveGroup(pa_Atom* type, int value);
void pa_reParameterizeAtomAtomicNumber(pa_Atom* type, int value);
void pa_reParameterizeAtomHybridization(pa_Atom* type, int value);
void pa_reParameterizeAtomConjugation(pa_Atom* type, int value);
void pa_reParameterizeAtomNCollapsedH(pa_Atom* type, int value);
void pa_reParameterizeAtomSmallestRing(pa_Atom* type, int value);
void pa_reParameterizeAtomNextSmallestRing(pa_Atom* type, int value);

// Every property -1 (discriminator 0) / pa_WILD_DISC, then the discriminator.
void pa_parameterizeIgnoreAtom(pa_Atom* type);
void pa_parameterizeWildAtom(pa_Atom* type);

// =====================================================================================
// Canonical atom orders and keys
// =====================================================================================

// Reorder the caller's pointers in place (discriminators compared as signed
// integers); a null type is an assertion.
// Two types: the larger discriminator first.
void pa_canonicalizeBondAtoms(pa_Atom*& a, pa_Atom*& b);
void pa_canonicalizeHBondAtoms(pa_Atom*& a, pa_Atom*& b);
void pa_canonicalizeVdwPairAtoms(pa_Atom*& a, pa_Atom*& b);
// End, centre, end: the ends swapped when the first is smaller.
void pa_canonicalizeAngleAtoms(pa_Atom*& a, pa_Atom*& centre, pa_Atom*& c);
void pa_canonicalizeLinBendAtoms(pa_Atom*& a, pa_Atom*& centre, pa_Atom*& c);
// a, b, c, d with b-c the central pair: reversed when disc(b) < disc(c); else, when
// disc(b) = disc(c) and disc(a) < disc(d), a and d swapped.
void pa_canonicalizeDihedAtoms(pa_Atom*& a, pa_Atom*& b, pa_Atom*& c, pa_Atom*& d);
// Centre first and kept; the other three in decreasing discriminator order.
void pa_canonicalizeOoplAtoms(pa_Atom*& centre, pa_Atom*& b, pa_Atom*& c, pa_Atom*& d);

// Key builders: canonical order of copies of the arguments, the key written into the
// scratch key record, which is answered. The record is only a search key, overwritten
// by the next key built.
pa_IntCrd* pa_makeBondDiscStr(pa_Atom* a, pa_Atom* b, pa_BondOrderType order);
pa_IntCrd* pa_makeAngleDiscStr(pa_Atom* a, pa_Atom* centre, pa_Atom* c);
pa_IntCrd* pa_makeDihedDiscStr(pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d, pa_BondOrderType order);
// Out-of-plane keys order their four types by the dihedral rule, centre first as given.
pa_IntCrd* pa_makeOoplDiscStr(pa_Atom* centre, pa_Atom* b, pa_Atom* c, pa_Atom* d);
pa_IntCrd* pa_makeLinBendDiscStr(pa_Atom* a, pa_Atom* centre, pa_Atom* c);
pa_IntCrd* pa_makeHBondDiscStr(pa_Atom* a, pa_Atom* b);
pa_IntCrd* pa_makeVdwDiscStr(pa_Atom* a);
pa_IntCrd* pa_makeVdwPairDiscStr(pa_Atom* a, pa_Atom* b);

// The same keys copied (bytes and length) into rec.
void pa_makeBondIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b, pa_BondOrderType order);
void pa_makeAngleIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* centre, pa_Atom* c);
void pa_makeDihedIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d, pa_BondOrderType order);
void pa_makeOoplIntCrdKey(pa_IntCrd* rec, pa_Atom* centre, pa_Atom* b, pa_Atom* c, pa_Atom* d);
void pa_makeLinBendIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* centre, pa_Atom* c);
void pa_makeHBondIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b);
void pa_makeVdwIntCrdKey(pa_IntCrd* rec, pa_Atom* a);
void pa_makeVdwPairIntCrdKey(pa_IntCrd* rec, pa_Atom* a, pa_Atom* b);

// 0 for null, else 1 plus the records chained after rec under the same key.
int pa_countIntCrdRecordRecord(pa_IntCrd* rec);

// =====================================================================================
// Bonded parameter search
// =====================================================================================

// pa_fPAHeader (paHeader.h) builds the process-wide header on first use: the verbose
// flag from "forceField.paramReport", the file read by pa_parseParameters, then the
// integer weight tables and the hydrogen radius table; the header is published only
// once all of that succeeded, so a failed read leaves no header behind and the next
// request reads the file again.

// --- with molecule atoms and their types (the main road) ---
// The coefficients are written into c from index 0 (its size at least n); n is their
// number. On return the caller's atom types are as they were.
short pa_searchBondParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          double& ref, int& n, ku_VecT<double>& c);
// The centre second.
short pa_searchAngleParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                           pa_Param* p3, db_Atom* a3, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c);
// The central bond between the second and the third atom.
short pa_searchDihedParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                           pa_Param* p3, db_Atom* a3, pa_Atom* t3, pa_Param* p4, db_Atom* a4, pa_Atom* t4, int& n,
                           ku_VecT<double>& c, double& phase);
// The centre first.
short pa_searchOoplParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          pa_Param* p3, db_Atom* a3, pa_Atom* t3, pa_Param* p4, db_Atom* a4, pa_Atom* t4,
                          double& ref, int& n, ku_VecT<double>& c);
// The centre second.
short pa_searchLinBendParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                             pa_Param* p3, db_Atom* a3, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c);

// --- with collapsed-hydrogen counts: every atom typed with the one context ---
short pa_searchBondParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& ref, int& n,
                          ku_VecT<double>& c);
short pa_searchAngleParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                           double& ref, int& n, ku_VecT<double>& c);
short pa_searchDihedParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                           db_Atom* a4, int h4, int& n, ku_VecT<double>& c, double& phase);
short pa_searchOoplParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                          db_Atom* a4, int h4, double& ref, int& n, ku_VecT<double>& c);
short pa_searchLinBendParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                             double& ref, int& n, ku_VecT<double>& c);

// --- with atom types only: exact lookup, then best match, nothing else ---
// No messages, defaults, ring adjustment or phase setting. Without records of the
// kind the outputs stay untouched, except that the bond and angle forms first set n
// to 0 and the dihedral form n and the phase to 0; when nothing matches ref stays.
short pa_searchBondParams(pa_Atom* t1, pa_Atom* t2, pa_BondOrderType order, double& ref, int& n,
                          ku_VecT<double>& c);
short pa_searchAngleParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c);
short pa_searchDihedParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, pa_Atom* t4, pa_BondOrderType order, int& n,
                           ku_VecT<double>& c, double& phase);
short pa_searchOoplParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, pa_Atom* t4, double& ref, int& n,
                          ku_VecT<double>& c);
short pa_searchLinBendParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c);

// --- built-in defaults (J/mol, pm, rad) ---
double pa_gDefaultSingleBondLength();   // 154.0
double pa_gDefaultSingleBondFConst();   // 146.44
double pa_gDefaultDoubleBondLength();   // 134.0
double pa_gDefaultDoubleBondFConst();   // 292.88
double pa_gDefaultTripleBondLength();   // 120.4
double pa_gDefaultTripleBondFConst();   // 439.32
double pa_gDefaultAngleFConst();        // 209200.0
double pa_gDefaultEvenDihedFConst();    // 94140.0
double pa_gDefaultOddDihedFConst();     // 4184.0
double pa_gDefaultOoplFConst();         // 543920.0
double pa_gDefaultLinBendFConst();      // 83680.0
void pa_gDefaultHBondParams(double& r, double& e);  // 300.0, 12552.0

// =====================================================================================
// Non-bonded parameters
// =====================================================================================

// Van der Waals radius and well depth of a type: exact record, else best match (the
// radius moved from the matched type's collapsed hydrogens to the query's), else
// 185.5 and -376.6. The context is not used; the atom (may be null) only names the
// term in "PAVDWMatch".
short pa_searchVdwParams(pa_Param* p, db_Atom* a, pa_Atom* t, double& radius, double& wellDepth);
// Types the atom with the context first.
short pa_searchVdwParams(pa_Param* p, db_Atom* a, int nCollapsedH, double& radius, double& wellDepth);

// Lennard-Jones constants of a pair: a van der Waals pair record when both offsets
// are 0 and one exists, else from the two radii (shifted by the offsets, each then
// required positive) and depths: R = r1 + r2, sigma = R x 0.890898718 x scale,
// eps = sqrt(|e1| x |e2|), rmin = R x scale, rmin2 = rmin squared.
void pa_searchLJVdwConsts(pa_Param* p1, db_Atom* a1, pa_Atom* t1, double off1, pa_Param* p2, db_Atom* a2,
                          pa_Atom* t2, double off2, double scale, double& sigma, double& eps, double& rmin,
                          double& rmin2);
void pa_searchLJVdwConsts(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          double scale, double& sigma, double& eps, double& rmin, double& rmin2);
void pa_searchLJVdwConsts(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double scale,
                          double& sigma, double& eps, double& rmin, double& rmin2);
void pa_searchLJVdwConsts(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double scale, double& sigma,
                          double& eps, double& rmin, double& rmin2);

// Hydrogen-bond distance and depth of a pair: exact record, else best match, else
// 300.0 and 12552.0.
short pa_searchHBondParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                           double& r, double& e);
short pa_searchHBondParams(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double& r,
                           double& e);
short pa_searchHBondParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& r, double& e);
// The 10-12 constants A = e x r^12, B = e x r^10 of the same pair.
void pa_searchHBondConsts(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          double& A, double& B);
void pa_searchHBondConsts(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double& A,
                          double& B);
void pa_searchHBondConsts(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& A, double& B);

// ((T[h1] + T[h2]) x 0.5 + base) x scale, with the hydrogen radius table
// T = {0, 0.33333 k, 1.8 k, 2.7 k}, k = the clash radius of hydrogen x 0.890898718,
// and the counts clamped to 0 .. 3.
double pa_computeScaledVdwCrossSection(double scale, int nH1, int nH2, double base);

// Header values (the header is built when needed).
ku_str pa_getForceFieldName();
pa_VdwType pa_getVdwType();
double pa_getVdwCutOff();
double pa_getVdwCutOn();
pa_ElecType pa_getElecType();
double pa_getElecCutOff();
double pa_getElecCutOn();
double pa_getElecDielectric();
pa_HBondType pa_getHBondType();
double pa_getHBondCutOffDist();
double pa_getHBondCutOffAngle();

#endif
