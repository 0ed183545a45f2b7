// The data model: every db_ class, the views and the checked accessors.
//
// Views answer an object as a more specific kind, or null when it is another
// kind (a null argument answers null). The accessors raise assertions
// (PROTECTEXCEPTION) on null arguments, with the texts the callers rely on.
#ifndef ZYM_DB_DB_H
#define ZYM_DB_DB_H

#include "zym/db/dbConf.h"
#include "zym/db/dbElem.h"
#include "zym/db/dbFrag.h"
#include "zym/db/dbNode.h"
#include "zym/db/dbObj.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuPoint.h"
#include "zym/kernel/kuStr.h"

// --- views --------------------------------------------------------------------

inline bool db_kindIn(const db_Obj* obj, db_ObjKind first, db_ObjKind end)
{
    return obj && obj->objKind() >= first && obj->objKind() < end;
}

inline db_Atom* db_vNodeAtom(db_Node* node) { return node && node->objKind() == db_kAtom ? static_cast<db_Atom*>(node) : nullptr; }
inline db_Marker* db_vNodeMarker(db_Node* node)
{
    return node && node->objKind() == db_kMarker ? static_cast<db_Marker*>(node) : nullptr;
}
inline db_Bond* db_vEdgeBond(db_Edge* edge) { return edge && edge->objKind() == db_kBond ? static_cast<db_Bond*>(edge) : nullptr; }
inline db_Measure* db_vEdgeMeasure(db_Edge* edge)
{
    return edge && edge->objKind() == db_kMeasure ? static_cast<db_Measure*>(edge) : nullptr;
}
inline db_Geom* db_vConfGeom(db_Conf* conf) { return conf && conf->objKind() == db_kGeom ? static_cast<db_Geom*>(conf) : nullptr; }
inline db_Flat* db_vConfFlat(db_Conf* conf) { return conf && conf->objKind() == db_kFlat ? static_cast<db_Flat*>(conf) : nullptr; }

// Const forms of the views.
inline const db_Atom* db_vNodeAtom(const db_Node* node)
{
    return node && node->objKind() == db_kAtom ? static_cast<const db_Atom*>(node) : nullptr;
}
inline const db_Bond* db_vEdgeBond(const db_Edge* edge)
{
    return edge && edge->objKind() == db_kBond ? static_cast<const db_Bond*>(edge) : nullptr;
}
inline const db_Geom* db_vConfGeom(const db_Conf* conf)
{
    return conf && conf->objKind() == db_kGeom ? static_cast<const db_Geom*>(conf) : nullptr;
}
inline const db_Flat* db_vConfFlat(const db_Conf* conf)
{
    return conf && conf->objKind() == db_kFlat ? static_cast<const db_Flat*>(conf) : nullptr;
}

inline db_Node* db_vObjNode(db_Obj* obj) { return db_kindIn(obj, db_kNode, db_kNodeEnd) ? static_cast<db_Node*>(obj) : nullptr; }
inline db_Edge* db_vObjEdge(db_Obj* obj) { return db_kindIn(obj, db_kEdge, db_kEdgeEnd) ? static_cast<db_Edge*>(obj) : nullptr; }
inline db_Conf* db_vObjConf(db_Obj* obj) { return db_kindIn(obj, db_kConf, db_kConfEnd) ? static_cast<db_Conf*>(obj) : nullptr; }
inline db_Atom* db_vObjAtom(db_Obj* obj) { return obj && obj->objKind() == db_kAtom ? static_cast<db_Atom*>(obj) : nullptr; }
inline db_Bond* db_vObjBond(db_Obj* obj) { return obj && obj->objKind() == db_kBond ? static_cast<db_Bond*>(obj) : nullptr; }
inline db_Geom* db_vObjGeom(db_Obj* obj) { return obj && obj->objKind() == db_kGeom ? static_cast<db_Geom*>(obj) : nullptr; }
inline db_Flat* db_vObjFlat(db_Obj* obj) { return obj && obj->objKind() == db_kFlat ? static_cast<db_Flat*>(obj) : nullptr; }
inline db_Frag* db_vObjFrag(db_Obj* obj) { return db_kindIn(obj, db_kFrag, db_kFragEnd) ? static_cast<db_Frag*>(obj) : nullptr; }
inline db_Compound* db_vObjCompound(db_Obj* obj)
{
    return obj && obj->objKind() == db_kCompound ? static_cast<db_Compound*>(obj) : nullptr;
}
inline db_ConfInst* db_vObjConfInst(db_Obj* obj)
{
    return obj && obj->objKind() == db_kConfInst ? static_cast<db_ConfInst*>(obj) : nullptr;
}

// --- creation -------------------------------------------------------------------

// New empty objects; null when memory is exhausted.
db_Frag* db_cFrag();
db_Atom* db_cAtom();
db_Bond* db_cBond();
db_Compound* db_cCompound();

// --- checked accessors ------------------------------------------------------------

// The node's 0-based index in its fragment. "db_gxFragNode: Null node passed\n".
inline int db_gxFragNode(const db_Node* node)
{
    if (!node) ku_err::ku_assertFail("db_gxFragNode: Null node passed\n");
    return node->index();
}

// The first node / atom of a fragment, the first bond of an atom (null when none).
inline db_Node* db_fFragNode(const db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("db_fFragNode: Null frag passed\n");
    return frag->firstNode();
}
inline db_Atom* db_fFragAtom(const db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("db_fFragAtom: Null frag passed\n");
    return frag->firstAtom();
}
inline db_Bond* db_fAtomBond(const db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("db_fAtomBond: nil atom passed");
    return atom->firstBond();
}

// The element of an atom node (null for a node that is not an atom).
inline db_Elem* db_gNodeElem(db_Node* node)
{
    if (!node) ku_err::ku_assertFail("db_gNodeElem: Null node passed\n");
    db_Atom* atom = db_vNodeAtom(node);
    return atom ? atom->elem() : nullptr;
}
inline const ku_str& db_gElemSymbol(const db_Elem* elem)
{
    if (!elem) ku_err::ku_assertFail("db_gElemSymbol: Null elem passed\n");
    return elem->symbol();
}

// A shared copy of the fragment's name (empty when it has none).
inline ku_str db_gFragName(const db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("db_gFragName: Null frag passed\n");
    return frag->name();
}

// Stereo flag bit 0 (chirality unknown) and bit 3 (stereo centre).
inline short db_tAtomUnknownChirality(const db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("db_tAtomUnknownChirality: Null atom passed\n");
    return (atom->stereoFlags() & db_StereoUnknown) ? 1 : 0;
}
inline short db_tAtomChiralCenter(const db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("db_tAtomChiralCenter: Null atom passed\n");
    return (atom->stereoFlags() & db_StereoCenter) ? 1 : 0;
}

inline bool db_tBondInRing(const db_Bond* bond)
{
    if (!bond) ku_err::ku_assertFail("db_tBondInRing: Null bond passed\n");
    return bond->inRing() != 0;
}

// Direction code of the bond at the end of `atom` (which must be one of its ends).
inline unsigned char db_gBondAtomDirection(const db_Bond* bond, const db_Node* atom)
{
    if (!bond) ku_err::ku_assertFail("db_gBondAtomDirection: Null bond passed\n");
    if (atom && atom == bond->node1()) return bond->direction1();
    if (atom && atom == bond->node2()) return bond->direction2();
    ku_err::ku_assertFail("db_gBondAtomDirection: atom is not an end of the bond\n");
}
inline void db_rBondAtomDirection(db_Bond* bond, const db_Node* atom, int code)
{
    if (!bond) ku_err::ku_assertFail("db_rBondAtomDirection: Null bond passed\n");
    if (atom && atom == bond->node1())
        bond->setDirection1(code);
    else if (atom && atom == bond->node2())
        bond->setDirection2(code);
    else
        ku_err::ku_assertFail("db_rBondAtomDirection: atom is not an end of the bond\n");
}

inline unsigned char db_gBondKind(const db_Bond* bond)
{
    if (!bond) ku_err::ku_assertFail("db_gBondKind: Null bond passed\n");
    return bond->bondKind();
}
inline double db_gMeasureLength(const db_Measure* measure)
{
    if (!measure) ku_err::ku_assertFail("db_gMeasureLength: Null measure passed\n");
    return measure->length();
}
inline int db_gMarkerType(const db_Marker* marker)
{
    if (!marker) ku_err::ku_assertFail("db_gMarkerType: Null marker passed\n");
    return marker->type();
}

// The far atom of a bond (null when the far end is not an atom).
inline db_Atom* db_oOtherAtomBond(const db_Bond* bond, const db_Node* atom)
{
    if (!bond) ku_err::ku_assertFail("db_oOtherAtomBond: Null bond passed\n");
    return db_vNodeAtom(bond->otherEdgeOwner(atom));
}

// The node's point in the conformation, read and written in place.
inline ku_Point* db_f2ConfNodePoint(const db_Conf* conf, const db_Node* node)
{
    if (!conf) ku_err::ku_assertFail("db_f2ConfNodePoint: Null conf passed\n");
    if (!node) ku_err::ku_assertFail("db_f2ConfNodePoint: Null node passed\n");
    if (node->frag() != conf->frag() || !node->frag())
        ku_err::ku_assertFail("db_f2ConfNodePoint: node of another fragment\n");
    return conf->point(node->index());
}

// Conformation instances: the conformation of an instance; the first instance of
// a conformation; the instance after `inst` (after none: the first).
inline db_Conf* db_oConfConfInst(const db_ConfInst* inst)
{
    if (!inst) ku_err::ku_assertFail("db_oConfConfInst: Null conf instance passed\n");
    return inst->conf();
}
inline db_ConfInst* db_fConfConfInst(const db_Conf* conf)
{
    if (!conf) ku_err::ku_assertFail("db_fConfConfInst: Null conf passed\n");
    return conf->firstConfInst();
}
inline db_ConfInst* db_nConfConfInst(const db_Conf* conf, const db_ConfInst* inst)
{
    if (!conf) ku_err::ku_assertFail("db_nConfConfInst: Null conf passed\n");
    return inst ? conf->nextConfInst(inst) : conf->firstConfInst();
}

#endif
