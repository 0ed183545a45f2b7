// Chemical properties of a conformation: one integer value per (node or edge,
// name), such as the style in which a bond is drawn in a 2D layout. The
// conformation owns the properties attached to it and deletes them with itself; a
// node or edge that leaves its fragment takes its properties out of every
// conformation. A detached property belongs to the caller, who runs its kill
// check and deletes it.
#ifndef ZYM_DB_DBCHEMPROP_H
#define ZYM_DB_DBCHEMPROP_H

#include "zym/db/db.h"

// Names of chemical properties.
enum db_ChemPropName { db_ChemPropBondStyleName = 1 };

class db_ChemProp : public db_Obj {
public:
    db_ChemProp(const db_Obj* obj, int name) : obj_(obj), name_(name) {}
    // Asserts that the property is attached to no conformation.
    void kill_check() override;

    const db_Obj* obj() const { return obj_; }
    int name() const { return name_; }
    int value() const { return value_; }
    void setValue(int v) { value_ = v; }
    // The conformation holding the property, null when detached.
    db_Conf* conf() const { return conf_; }

private:
    friend class db_Conf;
    friend void db_a2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop);
    friend void db_d2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop);
    const db_Obj* obj_;
    int name_;
    int value_ = 0;
    db_Conf* conf_ = nullptr;
};

// Attaches a detached property of the edge to the conformation (one of the
// edge's fragment); a property of that name already there is an assertion.
void db_a2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop);
// Detaches the edge's property from the conformation; the caller owns it then.
void db_d2ConfEdgeChemProp(db_Conf* conf, const db_Edge* edge, db_ChemProp* prop);

#endif
