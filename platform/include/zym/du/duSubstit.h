// Data-model utilities for substituent groups (db_Substit, zym/db/dbGroup.h): the
// group's kind, name, style and alias; making substituents and finding them by
// name; its edges and nodes in the group's order, and the substituent groups an
// edge belongs to in its membership order (other groups skipped). Walks
// answer null after the last; a null argument is an assertion naming the utility.
#ifndef ZYM_DU_DUSUBSTIT_H
#define ZYM_DU_DUSUBSTIT_H

#include "zym/db/dbGroup.h"

// The kind of a substituent group (db_SubstitType).
int db_gSubstitType(const db_Substit* group);
ku_str db_gSubstitName(const db_Substit* group);
void db_rSubstitName(db_Substit* group, const ku_str& name);
int db_gSubstitStyle(const db_Substit* group);
void db_rSubstitStyle(db_Substit* group, int style);
// The alias (null when none); setting one hands it over (null removes it).
db_Alias* db_fSubstitAlias(const db_Substit* group);
void db_rSubstitAlias(db_Substit* group, db_Alias* alias);
db_Alias* db_cAlias();
ku_str db_gAliasName(const db_Alias* alias);
void db_rAliasName(db_Alias* alias, const ku_str& name);

// A new substituent of the kind `selem` with that type and name, appended to the
// fragment's groups (nested in `parent` when one is given); style 0, no alias.
db_Substit* du_addSubstit(db_Frag* frag, db_SElem* selem, db_Group* parent, int type, const ku_str& name);
// A new substituent of the group element `gelem`, with name, style and type; a
// gelem without a name takes `aliasName` as its name. No alias is attached.
db_Substit* du_addSubstit(db_Frag* frag, db_GElem* gelem, db_Group* parent, const ku_str& aliasName, const ku_str& name,
                          int style, int type);
// The first substituent of the fragment (group order) with that name; null when none.
db_Substit* du_findSubstit(const db_Frag* frag, const ku_str& name);
// A name no substituent of the fragment has: `root` itself when it is free, else
// root followed by "-" and the smallest k >= 1 that is free, written with at
// least two digits ("R-01", "R-02", ..., "R-100").
ku_str du_findUniqueSubstitName(const db_Frag* frag, const ku_str& root);

db_Edge* du_fSubstitEdge(const db_Substit* group);
db_Edge* du_nSubstitEdge(const db_Substit* group, const db_Edge* edge);
db_Node* du_fSubstitNode(const db_Substit* group);
db_Node* du_nSubstitNode(const db_Substit* group, const db_Node* node);

db_Substit* du_fEdgeSubstit(const db_Edge* edge);
db_Substit* du_nEdgeSubstit(const db_Edge* edge, const db_Substit* group);

#endif
