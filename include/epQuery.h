// Query constraints: turns a pharmacophore query mapped onto a molecule (db_Map,
// first fragment the query, second the molecule) into force-field constraints on a
// flexible-fit model (epFlexFit.h). Every query object the query's constraints name
// becomes a node of the model: the mapped atom itself, or a derived point (a
// centroid, a projected acceptor or donor point, a normal point, a hydrophobe
// centroid) made from the nodes of its extend's inputs. Blob, excluded-volume,
// distance and angle constraints become distance, volume, distance and angle
// constraints. Around maps it also builds a molecule geometry from the query
// geometry, a query geometry from the fitted model, and finds the hydrogen that
// points towards a donor feature.
//
// A blob constraint names its feature object(s) and its blob (db_Blob); an
// excluded-volume constraint names its volume (db_ExcludedVolume); the regions
// themselves need no mapping and become fixed points at their places in the map's
// query geometry; an excluded volume keeps out every modelled atom of the map's
// molecule. Query objects and constraints the model cannot use are reported
// on the force-field channel (class 4, project 34) with the object's or the
// constraint's name and skipped: "ConstraintTypeNotHandled",
// "ConstraintLacksInputQObj", "EpInputQObjNotDefined", "EpQObjNotDefined",
// "EpIgnoringNormalPoint", "EpBadProjectedPoint". Inconsistent maps and geometries
// (a conformation of the wrong fragment, a transformation without both geometries)
// are programming errors.
//
// The caller owns every data-model object; the geometries, cursor and transform
// copies made on the way are released before a builder returns. Nodes already in
// the model are reused. Lengths are data-model units.
#ifndef ZYM_EPQUERY_H
#define ZYM_EPQUERY_H

#include "epFrag.h"
#include "fxHphobeCursor.h"
#include "zym/kernel/kuPoint.h"

class db_Atom;
class db_Geom;
class db_Map;
class db_Node;
class db_QObj;
class db_Trans;

// The constraints of the map's query.
void ep_addConstraintsFlex(ep_Frag* frag, db_Map* map);
// The constraints of map1 and map2 (each may be null), and a distance constraint
// (bounds 0 and 1) between the two nodes of every pair of map12, which relates the
// molecule of map1 to that of map2.
void ep_addConstraintsFlexFlex(ep_Frag* frag, db_Map* map1, db_Map* map2, db_Map* map12);
// The constraints of map1 (may be null), and every first node of map2 tied (bounds
// 0 and 1) to a fixed point at its second node's place in map2's second geometry.
void ep_addConstraintsFlexRigid(ep_Frag* frag, db_Map* map1, db_Map* map2);
// The mirror image: second nodes tied to fixed copies of the first nodes (map2's
// first geometry).
void ep_addConstraintsRigidFlex(ep_Frag* frag, db_Map* map1, db_Map* map2);
// The common builder of the map's query constraints.
void ep_addQueryMapConstraints(ep_Frag* frag, db_Map* map);
// The data-model node whose force-field node stands for the query object (made
// when missing), or null when it cannot be made. molGeom: the molecule geometry
// (made from the map when null and needed); cursor: the hydrophobe cursor (made
// when null and needed); inverse: carries query points into the molecule's frame
// (null: none).
db_Node* ep_addQObjNode(ep_Frag* frag, db_Map* map, db_QObj* qobj, db_Geom*& molGeom, fx_HphobeCursor*& cursor,
                        const db_Trans* inverse);
// The hydrogen of the atom whose direction from it best meets the direction towards
// the point (cosine at least 0.7), or null.
db_Atom* ep_findHydrogen(db_Geom* geom, db_Atom* atom, ku_Point* point);
// A new geometry of the molecule with the positions of the query atoms mapped onto
// its atoms; null (nothing made) without a query geometry or when an atom is left
// without a position.
db_Geom* ep_createMolGeomFromMap(db_Map* map);
// A new geometry of the query (a copy of its master geometry) with the fitted
// positions of the mapped query atoms and query points.
db_Geom* ep_makeQueryMapGeom(db_Map* map, ep_Frag* frag);
// Nothing to do: kept for callers that register poling nodes with the fit.
void ep_registerMinimPolingDBNodes(ep_Frag* frag);

#endif
