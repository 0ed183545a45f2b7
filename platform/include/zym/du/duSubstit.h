// Data-model utilities for substituent groups (db_Substit, zym/db/dbGroup.h): the
// group's kind, its edges and nodes in the group's order, and the substituent
// groups an edge belongs to in its membership order (other groups skipped). Walks
// answer null after the last; a null argument is an assertion naming the utility.
#ifndef ZYM_DU_DUSUBSTIT_H
#define ZYM_DU_DUSUBSTIT_H

#include "zym/db/dbGroup.h"

// The kind of a substituent group (db_SubstitType).
int db_gSubstitType(const db_Substit* group);

db_Edge* du_fSubstitEdge(const db_Substit* group);
db_Edge* du_nSubstitEdge(const db_Substit* group, const db_Edge* edge);
db_Node* du_fSubstitNode(const db_Substit* group);
db_Node* du_nSubstitNode(const db_Substit* group, const db_Node* node);

db_Substit* du_fEdgeSubstit(const db_Edge* edge);
db_Substit* du_nEdgeSubstit(const db_Edge* edge, const db_Substit* group);

#endif
