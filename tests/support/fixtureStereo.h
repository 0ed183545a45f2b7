// Fixture builder for stereochemistry: 3D geometries good enough to read a
// configuration from, without a conformer generator.
//
//   zt::FragPtr f = zt::smilesWithGeometry("CC(O)CC");     // hydrogens as atoms, a 3D geometry
//   zt::placeTetrahedron(f.geom(), centre, h, a, b, c);     // a -> b -> c clockwise, h away
//
// The walk geometry gives every atom a point by internal coordinates: bonds of
// 150 pm, tetrahedral angles, staggered dihedrals, in breadth-first order from a
// root. Ring-closure bonds get whatever length the walk leaves them.
#ifndef ZYM_TESTS_SUPPORT_FIXTURESTEREO_H
#define ZYM_TESTS_SUPPORT_FIXTURESTEREO_H

#include <string>

#include "fixture.h"
#include "zym/db/db.h"

namespace zt {

// Points for every atom of conf by the walk from `root` (at the origin). Atoms
// the walk does not reach keep their points.
void walkGeometry(db_Frag* frag, db_Conf* conf, db_Atom* root);

// Puts the neighbours of `centre` at the corners of a regular tetrahedron around
// it, `length` pm away: `away` along -z, and a, b, c above, turning clockwise in
// that order as seen from +z (looking down on the centre, `away` behind it).
void placeTetrahedron(db_Conf* conf, db_Atom* centre, db_Atom* away, db_Atom* a, db_Atom* b, db_Atom* c,
                      double length = 150.0);

// The molecule read from SMILES with every hydrogen as an atom (write no stereo
// marks: the geometry does not follow them) and a new 3D geometry (the fragment's own) from the walk rooted at
// node 0. A text the reader refuses raises PROTECTEXCEPTION.
FragPtr smilesWithGeometry(const std::string& smiles);

// Mirrors the conformation through the plane z = 0.
void mirrorZ(db_Conf* conf);

// A chain of n carbons (n >= 2), each with one hydrogen and one halogen, the
// halogens repeating F, Cl, Br along the chain, so every inner carbon is a stereo
// centre its nearest neighbours decide; the ends carry a second hydrogen. Atoms:
// carbons 0..n-1, then per carbon its halogen and hydrogens. A 3D walk geometry
// (the fragment's own).
FragPtr halogenChain(int n);

}  // namespace zt

#endif
