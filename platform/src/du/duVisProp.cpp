/*
 * Stores display settings of a db_ConfInst as a list of db_VisProp objects, looked up by object
 * and property name. Setters fetch the matching entry, creating it if needed, and then write its
 * value, so repeated calls change one entry instead of piling up duplicates. Readers do not create
 * entries, which keeps "not set" distinct from a stored 0. A null object is a key of its own, used
 * for values that belong to no particular object.
 */
#include "zym/du/duVisProp.h"

#include <string>
#include <vector>

namespace {
void checkInst(const db_ConfInst* inst, const char* who)
{
    if (!inst) {
        std::string text(who);
        text += ": Null conf instance passed\n";
        ku_err::ku_assertFail(text.c_str());
    }
}

// Objects are compared by address, so two equal but separate objects have separate settings. The
// scan is linear and returns -1 if nothing matches.
int findIndex(const db_ConfInst* inst, const db_Obj* obj, int name)
{
    const std::vector<db_VisProp*>& props = inst->visProps();
    for (size_t i = 0; i < props.size(); ++i)
        if (props[i]->obj() == obj && props[i]->name() == name) return static_cast<int>(i);
    return -1;
}

// Find or create. The list holds pointers, so a returned entry stays valid when later insertions
// make the vector grow.
db_VisProp* fetch(db_ConfInst* inst, const db_Obj* obj, int name)
{
    int i = findIndex(inst, obj, name);
    if (i >= 0) return inst->visProps()[static_cast<size_t>(i)];
    db_VisProp* prop = new db_VisProp(obj, name);
    inst->visProps().push_back(prop);
    return prop;
}
}  // namespace

db_VisProp* du_gConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name)
{
    checkInst(inst, "du_gConfInstVisObjVisProp");
    int i = findIndex(inst, obj, name);
    return i >= 0 ? inst->visProps()[static_cast<size_t>(i)] : nullptr;
}

// Removing a setting that does not exist does nothing.
void du_dkConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name)
{
    checkInst(inst, "du_dkConfInstVisObjVisProp");
    int i = findIndex(inst, obj, name);
    if (i < 0) return;
    std::vector<db_VisProp*>& props = inst->visProps();
    // Pointers obtained earlier for this entry dangle from here on. The object is deleted before
    // erase, which drops just the pointer and moves later entries down one index.
    delete props[static_cast<size_t>(i)];
    props.erase(props.begin() + i);
}

void du_clearConfInstVisObjVisProp(db_ConfInst* inst, const db_Obj* obj, int name)
{
    checkInst(inst, "du_clearConfInstVisObjVisProp");
    du_dkConfInstVisObjVisProp(inst, obj, name);
}

void du_rConfInstNodeAtomStyle(db_ConfInst* inst, const db_Node* node, int name, int style)
{
    checkInst(inst, "du_rConfInstNodeAtomStyle");
    fetch(inst, node, name)->setValue(style);
}

void du_rConfInstEdgeBondStyle(db_ConfInst* inst, const db_Edge* edge, int style)
{
    checkInst(inst, "du_rConfInstEdgeBondStyle");
    // A solid line is represented by having no entry, so choosing it removes an earlier style and
    // no entry is made for it.
    if (style == db_BondStyleSolidLine)
        du_dkConfInstVisObjVisProp(inst, edge, db_VisPropBondStyleName);
    else
        fetch(inst, edge, db_VisPropBondStyleName)->setValue(style);
}

void du_rConfInstVisObjStdStyle(db_ConfInst* inst, const db_Obj* obj, int style)
{
    checkInst(inst, "du_rConfInstVisObjStdStyle");
    fetch(inst, obj, db_VisPropStdStyleName)->setValue(style);
}

void du_rConfInstVisObjSize(db_ConfInst* inst, const db_Obj* obj, double size)
{
    checkInst(inst, "du_rConfInstVisObjSize");
    fetch(inst, obj, db_VisPropSizeName)->setRealValue(size);
}

void du_setConfInstVisObjOnOffValue(db_ConfInst* inst, const db_Obj* obj, int name, int value)
{
    checkInst(inst, "du_setConfInstVisObjOnOffValue");
    // Nonzero input is stored as 1, so 5 and -1 both read back as 1.
    fetch(inst, obj, name)->setValue(value ? 1 : 0);
}

void du_setConfInstHydrogenOn(db_ConfInst* inst, const db_Atom* atom)
{
    checkInst(inst, "du_setConfInstHydrogenOn");
    // Without this test a null atom would be taken as the null-object key, and the call would
    // switch on the setting that du_findVisObjOnOffValue reads.
    if (!atom) ku_err::ku_assertFail("du_setConfInstHydrogenOn: Null atom passed\n");
    fetch(inst, atom, db_VisPropHydrogenDisplayName)->setValue(1);
}

void du_setConfInstHydrogenBondOn(db_ConfInst* inst, const db_Bond* bond)
{
    checkInst(inst, "du_setConfInstHydrogenBondOn");
    if (!bond) ku_err::ku_assertFail("du_setConfInstHydrogenBondOn: Null bond passed\n");
    // Uses the same property name as the atom version; the object pointer keeps the two entries
    // apart.
    fetch(inst, bond, db_VisPropHydrogenDisplayName)->setValue(1);
}

// Looks up the entry stored under the null object; it does not search the settings of individual
// objects.
bool du_findVisObjOnOffValue(db_ConfInst* inst, int name, int& value)
{
    return du_findConfInstVisObjOnOffValue(inst, nullptr, name, value);
}

// Returns false and leaves `value` untouched if there is no entry, so a caller can preset its
// default there.
bool du_findConfInstVisObjOnOffValue(db_ConfInst* inst, const db_Obj* obj, int name, int& value)
{
    checkInst(inst, "du_findConfInstVisObjOnOffValue");
    const db_VisProp* prop = du_gConfInstVisObjVisProp(inst, obj, name);
    if (!prop) return false;
    value = prop->value();
    return true;
}
