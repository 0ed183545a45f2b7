// 2D display styles of atoms, bonds and substituent groups.
#include "dmDisplayStyles.h"

#include <string>

#include "dmElemProps.h"
#include "zym/db/db.h"
#include "zym/db/dbChemProp.h"
#include "zym/db/dbGroup.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duSubstit.h"
#include "zym/du/duVisProp.h"

const double dm_WEDGE_THICKNESS = db_TUBE_SIZE;
const double dm_SPECK_SIZE = db_MIN_SIZE;

namespace {

// The db_gSubstitType value a group must have for dm_set2DConfInstGroupStyle to restyle it; groups
// of another type are passed over.
constexpr int kSymbolicKind = 2;

void need(bool ok, const char* text)
{
    if (!ok) ku_err::ku_assertFail(text);
}

// Drops the instance's own atom style and size at one end of a bond. dm_StylizeBond leaves both
// ends in this state, so its callers here run dm_setAtomVisProps afterwards to style the atoms
// again.
void clearAtomStyleAndSize(db_ConfInst* inst, const db_Node* node)
{
    if (!node) return;
    du_clearConfInstVisObjVisProp(inst, node, db_VisPropAtomStyleName);
    du_clearConfInstVisObjVisProp(inst, node, db_VisPropSizeName);
}

// The layout's style of a bond, solid line when none is stored.
db_VisPropBondStyle layoutBondStyle(db_Conf* flat, const db_Bond* bond)
{
    int style = du_g2ConfEdgeBondStyle(flat, bond);
    // Reading 0 as a solid line matches dm_StylizeBond, which records a solid line by removing the
    // stored property.
    return static_cast<db_VisPropBondStyle>(style == 0 ? db_BondStyleSolidLine : style);
}

// The checks shared by both group displays; answers the layout.
db_Flat* groupLayout(db_ConfInst* inst, db_Substit* group, const char* who)
{
    std::string prefix(who);
    need(inst != nullptr, (prefix + ": Null ConfInst!\n").c_str());
    need(group != nullptr, (prefix + ": Null Substit!\n").c_str());
    db_Conf* conf = db_oConfConfInst(inst);
    need(conf != nullptr, (prefix + ": Null Conf!\n").c_str());
    db_Flat* flat = db_vConfFlat(conf);
    need(flat != nullptr, (prefix + ": Not a Flat!\n").c_str());
    need(group->frag() == flat->frag(), (prefix + ": Frag-Substit misMatch!\n").c_str());
    return flat;
}

}  // namespace

// Derives an atom's display from its element, its bond codes and its hydrogen neighbours, so it
// has to run again when one of these changes. Hydrogens leave early; for the others the first
// matching case decides.
void dm_setAtomVisProps(db_ConfInst* inst, db_Atom* atom)
{
    need(inst != nullptr, "dm_setAtomVisProps: Null ConfInst!\n");
    need(atom != nullptr, "dm_setAtomVisProps: Null Atom!\n");
    need(db_vConfFlat(db_oConfConfInst(inst)) != nullptr, "dm_setAtomVisProps: Owning Conf is not 2D!\n");

    // The bonds lose their hydrogen display property only when the atom itself carries one;
    // otherwise they are not looked at here.
    if (du_gConfInstVisObjVisProp(inst, atom, db_VisPropHydrogenDisplayName)) {
        du_dkConfInstVisObjVisProp(inst, atom, db_VisPropHydrogenDisplayName);
        for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
            du_dkConfInstVisObjVisProp(inst, b, db_VisPropHydrogenDisplayName);
    }
    // The size goes before the cases are tried, because only the two spot cases write one; an atom
    // that no longer fits them would otherwise keep its old spot size.
    du_clearConfInstVisObjVisProp(inst, atom, db_VisPropSizeName);

    // An atom without an element gets 0 and so takes the same branch as the non-carbon atoms
    // below.
    int z = atom->elem() ? atom->elem()->atomicNumber() : 0;
    if (z == 1) {
        dm_setImportantHydrogenOn(inst, atom);
        return;
    }
    int doubles = 0, triples = 0, toHydrogen = 0, bonds = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        int code = b->code();
        if (code == 200 || code == 201) ++doubles;
        if (code == 300 || code == 301) ++triples;
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o && du_tAtomIsHydrogen(o)) ++toHydrogen;
        ++bonds;
    }
    if (z != 6) {
        du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 3);
    } else if (triples == 1 || doubles == 2) {
        // A carbon with one triple bond or exactly two double bonds gets a full-size spot, as in
        // the middle of C=C=C, where doubles is 2.
        du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 5);
        du_rConfInstVisObjSize(inst, atom, db_SPOT_SIZE);
    } else if (toHydrogen == bonds) {
        // Reached when each bond leads to a hydrogen. A carbon without bonds also lands here,
        // since 0 equals 0, and gets the spot at a third of the size.
        du_rConfInstNodeAtomStyle(inst, atom, db_VisPropAtomStyleName, 5);
        du_rConfInstVisObjSize(inst, atom, 0.33 * db_SPOT_SIZE);
    } else {
        du_clearConfInstVisObjVisProp(inst, atom, db_VisPropAtomStyleName);
    }
}

// The neighbours are restyled too, because their case depends on this atom: if it becomes a
// hydrogen, for example, a neighbour's hydrogen count rises.
void dm_fixAtomVisProps(db_ConfInst* inst, db_Atom* atom)
{
    need(inst != nullptr, "dm_fixAtomVisProps: Null ConfInst!\n");
    need(atom != nullptr, "dm_fixAtomVisProps: Null Atom!\n");
    db_Conf* conf = db_oConfConfInst(inst);
    need(conf && atom->frag() == conf->frag(), "dm_fixAtomVisProps: Atom-ConfInst owning Frag Mis-match!\n");
    dm_setAtomVisProps(inst, atom);
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b))
        if (db_Atom* o = db_oOtherAtomBond(b, atom)) dm_setAtomVisProps(inst, o);
}

// Stores the style on the layout rather than on the instance, then clears the style and size of
// both end atoms in the instance.
void dm_StylizeBond(db_Bond* bond, db_ConfInst* inst, db_VisPropBondStyle style)
{
    need(bond != nullptr, "dm_StylizeBond: null Bond passed!\n");
    need(inst != nullptr, "dm_StylizeBond: null ConfInst!\n");
    db_Flat* flat = db_vConfFlat(db_oConfConfInst(inst));
    need(flat != nullptr, "dm_StylizeBond: Owning Conf is not 2D!\n");

    bool symbolic = false;
    for (db_Substit* g = du_fEdgeSubstit(bond); g; g = du_nEdgeSubstit(bond, g))
        if (const db_VisProp* p = du_gConfInstVisObjVisProp(inst, g, db_VisPropStdStyleName))
            symbolic = db_gVisPropStdStyle(p) == db_StdStyleSymbolic;
    // Leaving here keeps the layout's bond style and the styles of both end atoms untouched.
    if (symbolic) return;

    // A solid line is the default and is kept as the absence of a property, so choosing it removes
    // the stored one instead of writing a value.
    if (style == db_BondStyleSolidLine) {
        if (db_ChemProp* p = du_g2ConfEdgeChemProp(flat, bond, db_ChemPropBondStyleName)) {
            // The property is detached from the layout before it is deleted, so that the layout
            // does not keep a pointer to freed memory.
            db_d2ConfEdgeChemProp(flat, bond, p);
            p->kill_check();
            delete p;
        }
    } else {
        du_r2ConfEdgeBondStyle(flat, bond, style);
    }
    clearAtomStyleAndSize(inst, bond->node1());
    clearAtomStyleAndSize(inst, bond->node2());
}

// Applies the layout's present style to the bond again and then rebuilds both end atoms. The atoms
// must come second, since dm_StylizeBond clears their style and size.
void dm_fixBondVisProps(db_ConfInst* inst, db_Bond* bond)
{
    need(inst != nullptr, "dm_fixBondVisProps: Null ConfInst!\n");
    need(bond != nullptr, "dm_fixBondVisProps: Null Bond!\n");
    db_Conf* conf = db_oConfConfInst(inst);
    need(conf && bond->frag() == conf->frag(), "dm_fixBondVisProps: Bond-ConfInst owning Frag Mis-match!\n");
    dm_StylizeBond(bond, inst, layoutBondStyle(conf, bond));
    if (db_Atom* a = bond->atom1()) dm_setAtomVisProps(inst, a);
    if (db_Atom* a = bond->atom2()) dm_setAtomVisProps(inst, a);
}

// Restyles the atoms of the layout's fragment one by one through dm_setAtomVisProps; no bond style
// is read or copied in this function.
void dm_transferChemPropToVisPropBondStyle(db_ConfInst* inst)
{
    need(inst != nullptr, "dm_transferChemPropToVisPropBondStyle: Null ConfInst!\n");
    db_Flat* flat = db_vConfFlat(db_oConfConfInst(inst));
    need(flat != nullptr, "dm_transferChemPropToVisPropBondStyle: Applied to Geom!\n");
    db_Frag* frag = flat->frag();
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) dm_setAtomVisProps(inst, a);
}

// Shows a group by its atoms and bonds, undoing what dm_setConfInstSubstit2DSymbolic wrote to the
// instance.
void dm_setConfInstSubstit2DTopological(db_ConfInst* inst, db_Substit* group)
{
    db_Flat* flat = groupLayout(inst, group, "dm_setConfInstSubstit2DTopological");
    // Must precede the bond loop: dm_StylizeBond reads this stored style and returns without doing
    // anything while the group still counts as symbolic.
    du_rConfInstVisObjStdStyle(inst, group, db_StdStyleTopological);
    for (db_Edge* e = du_fSubstitEdge(group); e; e = du_nSubstitEdge(group, e))
        if (db_Bond* b = db_vEdgeBond(e)) {
            dm_StylizeBond(b, inst, layoutBondStyle(flat, b));
            // Replaces the db_BondStyleNone that the symbolic display leaves on the instance; the
            // bond's real style stays on the layout.
            du_rConfInstEdgeBondStyle(inst, b, db_BondStyleSolidLine);
        }
    // Runs after the bonds, because dm_StylizeBond has just cleared the style and size of their
    // end atoms.
    for (db_Node* n = du_fSubstitNode(group); n; n = du_nSubstitNode(group, n))
        if (db_Atom* a = db_vNodeAtom(n)) dm_setAtomVisProps(inst, a);
    du_rConfInstVisObjStdStyle(inst, group, db_StdStyleTopological);
}

// Hides the group's atoms and bonds through instance properties only. The layout's bond styles are
// not changed, which lets the topological display read them back later.
void dm_setConfInstSubstit2DSymbolic(db_ConfInst* inst, db_Substit* group)
{
    groupLayout(inst, group, "dm_setConfInstSubstit2DSymbolic");
    du_rConfInstVisObjStdStyle(inst, group, db_StdStyleSymbolic);
    for (db_Node* n = du_fSubstitNode(group); n; n = du_nSubstitNode(group, n))
        if (db_Atom* a = db_vNodeAtom(n)) du_rConfInstNodeAtomStyle(inst, a, db_VisPropAtomStyleName, 0);
    for (db_Edge* e = du_fSubstitEdge(group); e; e = du_nSubstitEdge(group, e))
        if (db_Bond* b = db_vEdgeBond(e)) du_rConfInstEdgeBondStyle(inst, b, db_BondStyleNone);
    du_rConfInstVisObjStdStyle(inst, group, db_StdStyleSymbolic);
}

void dm_set2DConfInstGroupStyle(db_ConfInst* inst, short topological)
{
    need(inst != nullptr, "dm_set2DConfInstGroupStyle: Null ConfInst!\n");
    db_Conf* conf = db_oConfConfInst(inst);
    need(conf != nullptr, "dm_set2DConfInstGroupStyle: Null Conf found!\n");
    db_Flat* flat = db_vConfFlat(conf);
    need(flat != nullptr, "dm_set2DConfInstGroupStyle: Null Flat!\n");
    db_Frag* frag = flat->frag();
    for (db_Group* g = db_fFragGroup(frag); g; g = db_nFragGroup(frag, g)) {
        db_Substit* s = db_vGroupSubstit(g);
        // Groups that are not substituents, or are of another type, keep their present display.
        if (!s || db_gSubstitType(s) != kSymbolicKind) continue;
        if (topological)
            dm_setConfInstSubstit2DTopological(inst, s);
        else
            dm_setConfInstSubstit2DSymbolic(inst, s);
    }
}
