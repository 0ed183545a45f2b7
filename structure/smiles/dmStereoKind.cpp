// Kinds of stereo atom in the SMILES dialect: one rule for the reader, the writer
// and the ranking's stereo keys.
#include "dmStereoKind.h"

#include "dmCanonRanker.h"
#include "zym/du/du.h"

namespace {

inline bool isStereoAtom(const db_Atom* a) { return (a->stereoFlags() & db_StereoCenter) != 0; }

// A double bond (code 200) that makes x a double-bond end: to an atom that has a
// heavy neighbour besides x, or a hydrogen that carries the configuration (an
// imine N-H written with it, no hydrogen count). A double bond to a terminal atom
// (the oxygen of a sulfoxide) leaves x a tetrahedral centre.
bool isDoubleBondToEnd(const db_Bond* b, const db_Atom* x)
{
    if (b->code() != 200) return false;
    const db_Atom* o = db_oOtherAtomBond(b, x);
    if (!o) return false;
    for (const db_Bond* c = o->firstBond(); c; c = o->nextBond(c)) {
        const db_Atom* p = db_oOtherAtomBond(c, o);
        if (p && p != x && (!du_tAtomIsHydrogen(p) || !dmi_hydrogenIsCount(p))) return true;
    }
    return false;
}

// Hydrogens that x's token counts: two of them are one neighbour twice over, and
// leave no configuration to say.
int countedHydrogens(const db_Atom* x)
{
    int n = 0;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        const db_Atom* o = db_oOtherAtomBond(b, x);
        if (o && dmi_hydrogenIsCount(o)) ++n;
    }
    return n;
}

// The double bond x would be a stereo end of, judged at x alone: x is no hydrogen,
// has two or three neighbours (not two counted hydrogens) and exactly one double
// bond to an atom with another heavy neighbour.
db_Bond* endShape(const db_Atom* x)
{
    if (du_tAtomIsHydrogen(x)) return nullptr;
    int neighbours = 0, doubles = 0;
    db_Bond* found = nullptr;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        if (!db_oOtherAtomBond(b, x)) continue;
        ++neighbours;
        if (isDoubleBondToEnd(b, x)) {
            found = b;
            ++doubles;
        }
    }
    if (!(neighbours == 2 || neighbours == 3) || doubles != 1 || countedHydrogens(x) >= 2) return nullptr;
    return found;
}

}  // namespace

db_Bond* dmi_stereoDoubleBond(const db_Atom* x)
{
    db_Bond* b = endShape(x);
    if (!b) return nullptr;
    const db_Atom* y = db_oOtherAtomBond(b, x);
    return isStereoAtom(y) && endShape(y) == b ? b : nullptr;
}

dmi_StereoKind dmi_stereoKind(const db_Atom* x)
{
    if (du_tAtomIsHydrogen(x)) return dmi_StereoNone;
    if (dmi_stereoDoubleBond(x)) return dmi_StereoDoubleBondEnd;
    int neighbours = 0;
    bool doubleBond = false;
    for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
        if (!db_oOtherAtomBond(b, x)) continue;
        ++neighbours;
        if (b->code() == 200 || b->code() == 201) doubleBond = true;
    }
    if (neighbours < 3 || neighbours > 4 || countedHydrogens(x) >= 2) return dmi_StereoNone;
    // Three neighbours leave room for a fourth, implicit one (a lone pair or a
    // hydrogen not made an atom); with a double bond among them only sulfur has it.
    if (neighbours == 3 && doubleBond && !(x->elem() && x->elem()->type() == db_ElemS)) return dmi_StereoNone;
    return dmi_StereoTetrahedral;
}

bool dmi_knownStereo(const db_Atom* x)
{
    const unsigned f = x->stereoFlags();
    return (f & db_StereoCenter) && !(f & db_StereoUnknown) && dmi_stereoKind(x) != dmi_StereoNone;
}
