// Dynamic modes of a force-field model: prescribed moves of one part of a molecule
// followed by a relaxation of the rest. A bond rotation turns the side of one atom
// of a rotatable bond about the bond, relaxes the molecule in torsion space with
// that torsion held rigid and superposes the result back onto three anchor atoms of
// the geometry. A corner flap turns a ring corner atom (with what hangs on it) about
// the axis through its two ring neighbours and relaxes the molecule in cartesian
// space with the corner and its neighbours frozen and the centroid of two further
// atoms tied to where it stood. The builders record the mode (ep_DynMod) on the
// model's sub-fragment; the minimisers apply it to a geometry as often as a caller
// likes, measuring every move against the energy before the first one.
//
// Build the model with ep_cFragForDMBondRotation or ep_cFragForDMCornerFlap; the
// mode lives until the model is purged. Energies are kJ/mol; lengths inside the
// model are data-model length / 100; angles are radians.
#ifndef ZYM_EPDYNMODES_H
#define ZYM_EPDYNMODES_H

#include "epFrag.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuVecT.h"

class db_Atom;
class db_Bond;
class db_Geom;

// Bond-rotation mode turning the side of a (one of the bond's atoms): 0 and nothing
// built when the bond or either of its atoms is not rotatable, else 1.
short ep_buildBondDMConstraints(ep_Frag* frag, db_Bond* bond, db_Atom* a);
// Corner-flap mode turning a1 about the axis a2-a3, the centroid of a4 and a5 held
// in place by a zero-length distance term of the mode's own; answers 1.
short ep_buildCornerFlapDMConstraints(ep_Frag* frag, db_Atom* a1, db_Atom* a2, db_Atom* a3, db_Atom* a4,
                                      db_Atom* a5);

// Apply the mode by the angle to the geometry and write the result back to it
// (hydrogens re-placed). A move whose relaxed energy lies more than dEmax above the
// energy before the first move is undone and the unmoved structure relaxed instead.
// energy: the energy of the structure written back, kJ/mol. undone: 1.0 when the
// move was undone, 0.0 when it was kept. The int argument is not used. A geometry
// with a non-finite point is left as it is (energy 0.0, undone 1.0).
void ep_minimizeDBGeomDMBondRotation(ep_Frag* frag, db_Geom* geom, double angle, double dEmax, int unused,
                                     double& energy, double& undone);
void ep_minimizeDBGeomDMCornerFlap(ep_Frag* frag, db_Geom* geom, double angle, double dEmax, int unused,
                                   double& energy, double& undone);

// The common start of both minimisers: the working sub-conformation of the first
// sub-fragment (made and loaded from the geometry on the first call, fresh = 1, when
// the reference energy is recorded on the mode), its live pairs refilled, the
// coordinates saved for an undo.
void ep_setupDynModMinimization(ep_Frag* frag, db_Geom* geom, ep_SubFrag*& subFrag, ep_SubConf*& subConf,
                                ep_DynMod*& dynMod, double& refEnergy, short& fresh);
// Turns the mode's RotNode list by theta, right-handed about RotAxisNode1 ->
// RotAxisNode0.
void ep_rotateDynModNodes(ep_Frag* frag, ep_SubConf* subConf, ep_DynMod* dynMod, double theta);
// Puts the mode's fixed point at the current place of its centroid.
void ep_placeDynModCentroidFixedPoint(ep_Frag* frag, ep_SubConf* subConf, ep_DynMod* dynMod);
// Superposes the sub-fragment's atoms so that the three anchors best meet their
// places in the geometry.
void ep_refitDynModToDBGeom(ep_Frag* frag, ep_SubFrag* subFrag, ep_SubConf* subConf, ep_DynMod* dynMod,
                            db_Geom* geom);
// Depth first from x: marks x with the bit, appends its atom node (count + 1) when
// it has one, then goes on to every neighbour (bond order) not yet marked.
void ep_collectDynModSideNodes(ep_Frag* frag, db_Atom* x, db_UBit bit, int& count, ku_VecT<ep_Node*>& nodes);

#endif
