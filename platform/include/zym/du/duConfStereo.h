// Data-model utilities that carry the chemistry recorded for one conformation to
// another of the same molecule: the copy of CIP chirality records and chemical
// properties (bond styles) between conformations, and the chirality a 3D
// geometry shows carried into a 2D layout as CIP records and wedge bond styles.
// Null arguments and conformations of unlike molecules are assertions naming the
// utility.
#ifndef ZYM_DU_DUCONFSTEREO_H
#define ZYM_DU_DUCONFSTEREO_H

#include "zym/db/db.h"

// Makes to's CIP records and edge properties those of from: to's own are dropped,
// then from's are copied by node and edge index. The two conformations may belong
// to different fragments of equal node and edge counts; copying a conformation
// onto itself changes nothing.
void du_copyConfChemProps(db_Conf* from, db_Conf* to);

// Carries the chirality of geom into flat (both of one fragment): flat's CIP
// records become geom's, wedge styles stored on flat are removed, and each atom
// with an R, S, r or s record whose chirality is not marked unknown gets one
// wedge: on a bond to a hydrogen if it has one, else to a neighbour outside
// rings, else any; a bond already wedged from its other end is not used. The
// narrow end sits at the centre; the wedge is solid (neighbour towards the
// viewer) or hashed so that the layout with the wedged neighbour lifted shows
// the turn geom has. A centre with fewer than three bonds, or whose other
// neighbours lie on one line with it in the layout, gets no wedge.
void du_set2DFlatChiralityTo3D(db_Flat* flat, db_Geom* geom);

#endif
