// Display properties of conformation instances: styles, sizes and the hydrogen
// display switch, per object or for the whole instance (object null).
#ifndef ZYM_DU_DUVISPROP_H
#define ZYM_DU_DUVISPROP_H

#include "zym/db/db.h"
#include "zym/db/dbVisProp.h"

// The property of that name stored for the object (null object: the instance-wide
// one), or null.
db_VisProp* du_gConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name);
// Removes and deletes that property; nothing happens when there is none.
void du_dkConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name);
// Same as removing: the object falls back to its default display.
void du_clearConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name);

void du_rConfInstNodeAtomStyle(db_ConfInst* inst, const db_Node* node, int name, int style);
void du_rConfInstEdgeBondStyle(db_ConfInst* inst, const db_Edge* edge, int style);
void du_rConfInstVisObjStdStyle(db_ConfInst* inst, const db_Obj* obj, int style);
void du_rConfInstVisObjSize(db_ConfInst* inst, const db_Obj* obj, double size);

// Hydrogen display switched on for one hydrogen atom, or for one of its bonds.
void du_setConfInstHydrogenOn(db_ConfInst* inst, const db_Atom* atom);
void du_setConfInstHydrogenBondOn(db_ConfInst* inst, const db_Bond* bond);
// Sets the on/off value of a property, for one object or (null) the instance.
void du_setConfInstVisObjOnOffValue(db_ConfInst* inst, const db_Obj* obj, int name, int value);

// The instance-wide on/off value of a property: false when none is stored.
bool du_findVisObjOnOffValue(db_ConfInst* inst, int name, int& value);
// The on/off value of a property for one object: false when none is stored.
bool du_findConfInstVisObjOnOffValue(db_ConfInst* inst, const db_Obj* obj, int name, int& value);

#endif
