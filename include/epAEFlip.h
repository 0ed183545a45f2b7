// Axial/equatorial flips of conformational analysis. A flip candidate is a ring atom
// (in a ring of "confAnalysis.systematicFlipAxialEquatorialMinRingSize" to
// "...MaxRingSize" atoms) with two ring neighbours over single bonds and one heavy
// substituent (with a hydrogen, or alone), that is no stereo centre of known
// chirality. Mirroring its substituents through the local ring plane exchanges their
// axial and equatorial places.
//
// When "confAnalysis.systematicFlipAxialEquatorial" is on, a run collects the
// candidates and marks their atoms with an object bit that distance geometry reads
// through ep_tDBNodeAEFlipCandidate (it exempts them from its chiral sign rule).
// With flip mode 0 each accepted conformer is followed by its 2^c - 1 flipped
// variants, each minimised and tested like a new conformer; with another flip mode
// the variants of all kept conformers are added after the run, unminimised, when
// they differ enough from every conformer held. More candidates than the cap (the
// environment variable "ZYMBORAX_AEFLIP_MAXC", 6 when unset or not an integer,
// taken within 0 .. 10) means no flips at all for the run.
//
// The candidate list and its bit are module state, filled by a run's setup and
// released at its end: runs must not overlap.
#ifndef ZYM_EPAEFLIP_H
#define ZYM_EPAEFLIP_H

#include <utility>

#include "epConfAnal.h"
#include "epFrag.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Conf;
class db_Frag;
class db_Geom;
class db_Node;

class ep_AEFlipCandidate {
public:
    ep_AEFlipCandidate(db_Atom* atom, std::pair<db_Atom*, db_Atom*> substituents,
                       std::pair<db_Atom*, db_Atom*> ringNeighbours)
        : atom_(atom),
          substituent1_(substituents.first),
          substituent2_(substituents.second),
          ring1_(ringNeighbours.first),
          ring2_(ringNeighbours.second)
    {
    }
    ep_AEFlipCandidate& operator=(const ep_AEFlipCandidate& other) = default;
    ep_AEFlipCandidate(const ep_AEFlipCandidate& other) = default;

    db_Atom* getAtom() const { return atom_; }
    db_Atom* substituent1() const { return substituent1_; }
    db_Atom* substituent2() const { return substituent2_; }
    db_Atom* ringNeighbour1() const { return ring1_; }
    db_Atom* ringNeighbour2() const { return ring2_; }
    // Mirrors the substituents' points in the geometry through the plane of the atom
    // and its two ring neighbours (the fragment is not read).
    void flipGeom(db_Frag* frag, db_Geom* geom) const;

private:
    db_Atom* atom_;
    db_Atom* substituent1_;  // the heavier (or better bonded) one
    db_Atom* substituent2_;  // null when the atom has one substituent
    db_Atom* ring1_;
    db_Atom* ring2_;
};

// The switch "confAnalysis.systematicFlipAxialEquatorial" is read once by
// getSystematicFlipAxialEquatorialFlag (ep.h).
// 0 outside a run's flips; otherwise whether the node's atom is a candidate.
short ep_tDBNodeAEFlipCandidate(db_Node* node);
// Appends the candidates of the fragment's rings among the atoms with the bit.
void ep_collectAECandidates(db_Frag* frag, db_UBit atoms, ku_VecT<ep_AEFlipCandidate*>* candidates);
// The flip flag of a run (collects and marks the candidates).
short ep_setupAEFlips(db_Frag* frag, db_UBit atoms);
// Doubles the geometry list once per candidate from index on: entry k of the result
// has candidate c - 1 - b mirrored for every bit b of k.
void ep_generateAEFlipGeoms(db_Frag* frag, ku_VecT<ep_AEFlipCandidate*>* candidates, int index,
                            ku_VecT<db_Geom*>* geoms);
// A conformer and its flipped variants (flip mode 0).
void ep_minimizeWithPolingAndAEFlips(db_Frag* frag, short& accepted, int iterations, ep_Frag* model,
                                     ep_ConfAnal* request, db_Geom* geom, short& stop);
// The flipped variants of the kept conformers, after a run with a non-zero flip mode.
void ep_addAEFlipVariants(ep_Frag* model, ep_SubFrag* subFrag, db_Frag* frag);
// A new scored (not minimised) sub-conformation loaded from the geometry.
ep_SubConf* ep_caSubFragSubConfFromDBGeom(ep_Frag* model, ep_SubFrag* subFrag, db_Geom* geom);
// RMS in internal units between the sub-conformation's geometry and another one,
// over the atoms that conformer comparisons use, after superposition.
double ep_computeSubConfDBGeomRMS(ep_SubConf* subConf, db_Geom* geom);
// Deletes the candidates, empties the list and frees the candidate bit.
void ep_clearAECandidates();
// The candidates of the current run (empty between runs).
ku_VecT<ep_AEFlipCandidate*>& ep_gAECandidates();

// Point helpers of the flips.
// 0 for a stereo centre of known chirality (no candidate), else 1.
short ep_tAtomAEFlipStereoAllowed(db_Atom* atom);
// The node's point in the conformation.
ku_Point ep_gConfNodePoint(db_Conf* conf, db_Node* node);
// a - b.
ku_Point ep_gPointDifference(const ku_Point& a, const ku_Point& b);
// Mirrors the points of substituent1 and (when not null) substituent2 through the
// plane of atom, ring1 and ring2: s - 2((s - a) . u) u with u the unit normal
// (ring1 - a) x (ring2 - a).
void ep_mirrorNodePointsThroughPlane(db_Conf* conf, db_Node* atom, db_Node* ring1, db_Node* ring2,
                                     db_Node* substituent1, db_Node* substituent2);

#endif
