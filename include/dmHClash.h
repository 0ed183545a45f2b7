// Hydrogen placement with clash scoring: puts the explicit hydrogens of a 3D
// geometry where they touch the rest of the molecule least. Every hydrogen first
// goes to its ideal position (dm_tidyDBGeomVorns); then each heavy atom whose
// hydrogens could sit at more than one set of sites - an atom with lone pairs,
// whose hydrogens may take any of its hydrogen and lone-pair sites, or a
// methyl-like rotor (three hydrogens on a tetrahedral centre) that may turn about
// its bond - scores the candidate sites by a contact function and takes the best.
//
// Contact score of a candidate hydrogen position x against an atom a at distance
// d: (1 - d^2 / R^2)^6 for d < R, R = clash radius of a + clash radius of
// hydrogen (contact radii of the data model, in the geometry's units), else 0;
// summed over the atoms of the fragment. The centre atom, its own hydrogens and the
// atoms bonded to the centre are not scored: their distance to every site is set
// by the bond angles and is the same for all candidates, so only contacts that
// the choice can change count, and a site without any such contact scores
// exactly 0.
//
// An atom with more explicit hydrogens than it has sites (more than six, or an
// atom whose substituent vectors cannot be computed) is left at its ideal
// positions and reported: "TooManyHydrogensToPlace" (class 4, project 15; values:
// the atom's node index + 1, its hydrogens, its sites).
//
// Nothing keeps state; fixed arrays only (6 sites, 6 hydrogens).
#ifndef DM_HCLASH_H
#define DM_HCLASH_H

#include "dmElemProps.h"

class db_Atom;
class db_Geom;

// Places the hydrogens of every heavy atom of the geometry's fragment in that
// geometry, in node order; nodes that are not atoms are passed over. A null
// geometry is "dm_computeHydrogenPositions: nil dbGeom passed!".
void dm_computeHydrogenPositions(db_Geom* geom);

// --- internal, exposed for tests -------------------------------------------------------

// The placement for one heavy atom (a hydrogen is left alone). With three
// hydrogens on three sites of a tetrahedral centre, the set is turned about the
// centre's bond by 0, 60, 30 or 90 degrees, in that order, and the lowest-scoring
// turn kept (the first on ties; the search stops at a set scoring 0). Otherwise,
// when there are more sites than hydrogens or three or more of each: sites are
// scored in site order and each site scoring 0 is taken at once by the last
// hydrogen not yet placed; the hydrogens left then take the remaining sites by
// rising score. An atom with as many sites as hydrogens, fewer than three, keeps
// its ideal positions.
void dm_placeAtomHydrogensByClash(db_Atom* atom, db_Geom* geom);

// The contact score of a hydrogen of hydrogens[0]'s centre (the far atom of its
// first bond) at (x, y, z), the n listed hydrogens not scored; 0 means no contact.
// n must be at least 1: "dm_calcHydrogenClashScore: no hydrogen passed!".
double dm_calcHydrogenClashScore(db_Geom* geom, double x, double y, double z, db_Atom** hydrogens, int nHydrogens);

// The unit directions of the atom's hydrogen and lone-pair sites, in construction
// order (dm_calcHPositions with hydrogens and lone pairs together), their number
// and the atom's placeable point group; nSites = 0 when the substituent vectors
// cannot be computed. directions: 6 entries.
void dm_calcHAndLonePairDirections(db_Atom* atom, db_Geom* geom, double (*directions)[3], int& nSites,
                                   dm_SymmetryGroupType& sym);

// Orders index[0 .. n-1] by rising score[index[k]]: for each position i and each
// later j, the entries are exchanged when score[index[j]] <= score[index[i]] (so
// among equal scores the later index comes first).
void dm_sortIndicesByScore(int* index, int n, const double* score);

#endif
