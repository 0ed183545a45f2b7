// The pole of a distance-geometry problem: what makes successive embeddings of one
// molecule differ. A pole holds pole distances between pharmacophore feature atoms
// (acceptors, donors, hydrophobe centres) that the molecule's topology does not hold
// rigid, and one conformer per stored geometry with the length of every pole distance
// in it. In the last optimisation stage the error function gains a term that grows as
// the new (live) conformer's pole distances approach those of stored conformers close
// to it, and the trial embedding draws the pole distances first.
//
// The problem owns its pole; the pole owns its conformers and pole distances; a
// conformer only refers to its geometry, which belongs to the data model. Before a
// geometry with a conformer is deleted, its conformer must go (ge_dkPoleConf).
// Misuse (missing records, an occupied slot, links left attached at kill) stops with
// a kernel assertion.
#ifndef ZYM_GEPOLE_H
#define ZYM_GEPOLE_H

#include "geDisgeom.h"

struct ge_Pole;

struct ge_PoleDist {
    int position = -1;
    ge_DGNode* DGNode1 = nullptr;
    ge_DGNode* DGNode2 = nullptr;
    int node1 = 0;
    int node2 = 0;
    double lower = 0.0;
    double upper = 0.0;
    ep_Vec<double> ConfEmbedDist;  // by conformer position
    ep_Vec<double> ConfFinalDist;
    double delta[4] = {0.0, 0.0, 0.0, 0.0};  // difference vector of the distance kernels
};

struct ge_Conf {
    int position = -1;
    ge_Pole* pole = nullptr;
    int polePosition = -1;
    db_Geom* DBGeom = nullptr;
    ge_Conf* nextInHash = nullptr;
    ep_Vec<double> PoleEmbedDist;  // by pole-distance position
    ep_Vec<double> PoleFinalDist;
    unsigned keep : 1;
    unsigned spare : 1;
    ge_Conf() : keep(0), spare(0) {}
};

struct ge_Pole {
    ep_Index<ge_Conf> Conf;
    ep_Index<ge_Conf> PoleConf;
    ge_Conf* LiveConf = nullptr;
    ep_Index<ge_PoleDist> PoleDist;
    ep_Hash<db_Geom, ge_Conf, &ge_Conf::nextInHash> geomHash;
    ep_Vec<double> GradFactor;
    double weight = 0.0;
    bool active = false;
};

// Records: create (every field as above; null when memory is exhausted) and kill
// (asserts every link detached and every vector freed; nulls the pointer).
ge_Pole* ge_cPole();
void ge_kPole(ge_Pole*& pole);
ge_Conf* ge_cConf();
void ge_kConf(ge_Conf*& conf);
ge_PoleDist* ge_cPoleDist();
void ge_kPoleDist(ge_PoleDist*& dist);

GE_LINK(Pole, LiveConf, ge_Conf, LiveConf)
GE_LINK(Conf, DBGeom, db_Geom, DBGeom)
GE_LINK(PoleDist, DGNode1, ge_DGNode, DGNode1)
GE_LINK(PoleDist, DGNode2, ge_DGNode, DGNode2)

// Indexes: the conformers, the conformers the penalty pushes away, the pole distances.
GE_INDEX(Pole, Conf, ge_Conf, Conf, position)
GE_INDEX(Pole, PoleConf, ge_Conf, PoleConf, polePosition)
GE_INDEX(Pole, PoleDist, ge_PoleDist, PoleDist, position)
// Geometry hash: the conformer of a geometry, or null.
void ge_aPoleDBGeomConf(ge_Pole* pole, db_Geom* geom, ge_Conf* conf);
void ge_dPoleDBGeomConf(ge_Pole* pole, db_Geom* geom, ge_Conf* conf);
ge_Conf* ge_f2PoleDBGeomConf(ge_Pole* pole, db_Geom* geom);

// The pole distances of a fragment's problem; null when no pair of feature atoms
// qualifies. The pole is attached to the problem.
ge_Pole* ge_buildPole(ge_Disgeom* dg, db_Frag* frag);
// A conformer for every usable geometry of the fragment; answers the count.
int ge_loadPoleConfs(db_Frag* frag, ge_Disgeom* dg, ge_Pole* pole);
// Finds or creates the geometry's conformer (null for an unusable geometry: its 2D or
// skip mark is set).
ge_Conf* ge_buildConf(ge_Disgeom* dg, ge_Pole* pole, db_Geom* geom);
// Detaches a conformer from its pole and destroys it; the pointer is nulled.
void ge_dkPoleConf(ge_Conf*& conf);
// The conformer's distances measured in its geometry; the live conformer's in Coord.
void ge_setConfDistancesFromGeom(ge_Disgeom* dg, ge_Pole* pole, db_Geom* geom);
void ge_setLiveConfDistances(ge_Disgeom* dg, ge_Pole* pole);
// Before each minimisation: the pole acts only in the target dimension and only with
// at least one pole distance and two conformers. The double is not read.
void ge_activatePole(ge_Disgeom* dg, ge_Pole* pole, double unused = 0.0);
// Rebuilds the pole-conformer index (conformers within rms 1.5 of the live one);
// answers the smallest rms found (the largest double when there is none to compare).
double ge_selectPoleConfs(ge_Disgeom* dg, ge_Pole* pole);
// Root-mean-square difference of the final distances of two conformers.
double ge_confPoleRms(ge_Pole* pole, ge_Conf* a, ge_Conf* b);
// Destroys the pole with everything it owns; the pointer is nulled.
void ge_purgePole(ge_Pole*& pole);

#endif
