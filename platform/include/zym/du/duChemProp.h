// Data-model utilities for the chemical properties of conformations
// (zym/db/dbChemProp.h): look-up, and the bond style of an edge in a layout. A
// null argument is an assertion naming the utility.
#ifndef ZYM_DU_DUCHEMPROP_H
#define ZYM_DU_DUCHEMPROP_H

#include "zym/db/dbChemProp.h"

// The edge's property of that name in the conformation, or null.
db_ChemProp* du_g2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, int name);
// The edge's bond style (db_VisPropBondStyle) in the conformation; 0 when none is stored.
int du_g2ConfEdgeBondStyle(db_Conf* conf, const db_Edge* edge);
// Stores the edge's bond style, creating the property when there is none.
void du_r2ConfEdgeBondStyle(db_Conf* conf, const db_Edge* edge, int style);

// Copies what the source conformation records for a node (its CIP chirality
// record) to the destination node in the destination conformation.
void du_copyConfNodeChemProps(const db_Conf* srcConf, const db_Node* srcNode, db_Conf* dstConf, const db_Node* dstNode);
// Copies every chemical property the source conformation holds for the edge to the
// destination edge in the destination conformation (replacing values there).
void du_copyConfEdgeChemProps(const db_Conf* srcConf, const db_Edge* srcEdge, db_Conf* dstConf, const db_Edge* dstEdge);

#endif
