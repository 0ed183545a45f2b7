// Distorted chiral centres: whether a geometry places the first four neighbours
// of an atom around it as in a tetrahedron, and the fragment-level operations on
// it: test a geometry, delete the geometries that distort a stereo centre, report
// whether any does, and mark centres distorted in some geometry as of unknown
// chirality. Also home of the toolkit's stereo message channel (class 4, project
// 15), on which the stereo code reports:
//
//   "DMClearDistortedCenter"  atom number, geometry number (both from 1)
//   "DMDistortedCenter"       atom number, geometry number
//   "DistortedChiralCenter"   element symbol, atom serial number (index + 1),
//                             fragment name
//   "DMBadRingCisTrans"       symbol and serial number of both double-bond atoms
//
// The atom test keeps its four points in a list of its own, reused by every call:
// it is not reentrant.
#ifndef ZYM_DMDISTORTED_H
#define ZYM_DMDISTORTED_H

#include "zym/db/db.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuVecT.h"

// The stereo message channel.
const ku_msg& dm_stereoChannel();
// Sends "DistortedChiralCenter" for the atom of its fragment.
void dmi_sendDistortedChiralCenter(db_Atom* atom);

// 1 when the atom has at least four bonds and its first four neighbours are not
// arranged around it as in a tetrahedron in the geometry, else 0. A hydrogen
// neighbour (the last one met), else the first neighbour over a bond outside
// rings, is examined last. An atom of a three- or four-membered ring whose
// neighbours are not arranged as in a tetrahedron is judged by
// dmi_tFoldedCentreDistorted instead. Null arguments are the assertions
// "dm_tAtomGeomDistorted : null atom!!\n" and "... : null geom!!\n".
short dm_tAtomGeomDistorted(db_Atom* atom, db_Geom* geom);
// The geometric core: 1 unless each of the planes through the centre and the
// neighbour pairs (0,1), (1,2), (2,3) separates the other two strictly.
short dmi_tTetrahedronDistorted(const ku_Point& centre, const ku_VecT<ku_Point*>& points);
// The test of a centre that a small ring folds: 1 unless the centre and the last
// neighbour lie strictly on the same side of the plane of the first three.
short dmi_tFoldedCentreDistorted(const ku_Point& centre, const ku_VecT<ku_Point*>& points);
// 1 when any atom of the fragment (stereo centre or not) is distorted in the
// geometry. "dm_tFragGeomDistorted : null frag!!\n" for a null fragment.
short dm_tFragGeomDistorted(db_Frag* frag, db_Geom* geom);
// Deletes every geometry that distorts a stereo centre of four bonds whose
// chirality is not marked unknown, with "DMClearDistortedCenter" for each;
// answers the number deleted. "dm_clearDistortedGeoms: null frag!!\n".
int dm_clearDistortedGeoms(db_Frag* frag);
// 1 when some geometry distorts such a centre ("DMDistortedCenter" for the
// first), else 0. "dm_tGeomsAreInconsistent: null frag!!\n".
short dm_tGeomsAreInconsistent(db_Frag* frag);
// Clears the unknown flag and the qualifier of every atom that is no stereo
// centre; marks unknown every stereo centre (or determined atom) distorted in some
// geometry, with "DistortedChiralCenter". "dm_cleanFragChirality : null frag!!\n".
void dm_cleanFragChirality(db_Frag* frag);

#endif
