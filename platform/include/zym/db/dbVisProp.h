// Display properties of a conformation instance: one value per (object, name),
// or an instance-wide value (object null) for switches such as hydrogen display.
#ifndef ZYM_DB_DBVISPROP_H
#define ZYM_DB_DBVISPROP_H

#include "zym/db/dbObj.h"

// Names of display properties.
enum db_VisPropName {
    db_VisPropAtomStyleName = 0,
    db_VisPropBondStyleName = 1,
    db_VisPropStdStyleName = 2,
    db_VisPropSizeName = 6,
    db_VisPropHydrogenDisplayName = 58
};

// Bond styles; SOLID_LINE is the default and is stored as the absence of a value.
enum db_VisPropBondStyle {
    db_BondStyleNone = 0,
    db_BondStyleSolidLine = 1,
    db_BondStyleDottedLine = 2,
    db_BondStyleDashedLine = 3,
    db_BondStyleHashedLine = 4,
    db_BondStyleWedge12 = 5,
    db_BondStyleWedge21 = 6,
    db_BondStyleHashedWedge12 = 9,
    db_BondStyleHashedWedge21 = 10,
    db_BondStyleRect = 11,
    db_BondStyleDot = 12,
    db_BondStyleWire = 13,
    db_BondStyleShaded = 14
};

// Display sizes of the data model (pm): a carbon drawn as a spot, the thickness
// of a tube (bond) and the smallest size anything is drawn with.
constexpr double db_SPOT_SIZE = 12.0;
constexpr double db_TUBE_SIZE = 20.0;
constexpr double db_MIN_SIZE = 2.0;

// Standard styles of a group.
enum db_VisPropStdStyle { db_StdStyleTopological = 0, db_StdStyleSymbolic = 3 };

class db_VisProp {
public:
    db_VisProp(const db_Obj* obj, int name) : obj_(obj), name_(name) {}

    const db_Obj* obj() const { return obj_; }
    int name() const { return name_; }
    // Integer value (styles, on/off switches) and real value (sizes).
    int value() const { return value_; }
    void setValue(int v) { value_ = v; }
    double realValue() const { return real_; }
    void setRealValue(double v) { real_ = v; }

private:
    const db_Obj* obj_;
    int name_;
    int value_ = 0;
    double real_ = 0.0;
};

// Standard style of a property (the stored value).
inline int db_gVisPropStdStyle(const db_VisProp* prop) { return prop ? prop->value() : 0; }

#endif
