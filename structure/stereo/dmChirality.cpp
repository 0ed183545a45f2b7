// Chirality from geometry (see dmChirality.h).
#include "dmChirality.h"

#include "dmCIP.h"
#include "dmElemProps.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuVar.h"

namespace {

// One sweep over the atoms that still carry the candidate bit.
void sweep(db_Frag* frag, db_Geom* geom, db_UBit atomBit, db_UBit bondBit, db_UBit candidate, bool carbonOnly,
           int subrule, db_ChemPropChirality posCode, db_ChemPropChirality negCode, int& determined)
{
    db_Atom* ranked[di_MAX_BRANCHES] = {};
    linkData root;
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        // The bit is cleared for good on atoms that can never qualify, so a second sweep over the
        // same bit passes them by.
        if (!atom->isBitSet(candidate)) continue;
        int group = dm_gAtomPeriodicGroup(atom);
        int bonds = du_sAtomBond(atom);
        // A three-bonded group 5 atom fails here, while a group 6 atom passes with three bonds.
        bool shape = ((group == 4 || group == 5) && bonds == 4) || (group == 6 && bonds >= 3);
        // More than one bound hydrogen means two equal branches, which rules out a stereo centre.
        if (!shape || (carbonOnly && atom->elem()->atomicNumber() != 6) || dm_sAtomBoundHydrogen(atom) > 1) {
            atom->setBit(candidate, false);
            continue;
        }
        // Atoms that arrive already determined keep their old code. To have them judged again,
        // dm_clearConfChirality must run first.
        if (atom->stereoFlags() & db_StereoDetermined) continue;
        int r = di_setAtomChirality(atom, geom, atomBit, bondBit, ranked, root, subrule);
        if (r != 0) {
            ++determined;
            atom->setBit(candidate, false);
        }
        // The negative code goes before the positive one here, the reverse of this function's own
        // parameters. Both have the same type, so the compiler won't catch a mix-up.
        dmi_recordAtomChirality(atom, geom, r, negCode, posCode);
    }
}

}  // namespace

// The sign of result picks the code: above zero gives posCode, below zero negCode. Zero only
// withdraws the determined flag and leaves the centre flag and any stored code as they were.
void dmi_recordAtomChirality(db_Atom* atom, db_Conf* conf, int result, db_ChemPropChirality negCode,
                             db_ChemPropChirality posCode)
{
    unsigned flags = atom->stereoFlags();
    if (result == 0) {
        atom->setStereoFlags(flags & ~static_cast<unsigned>(db_StereoDetermined));
        return;
    }
    atom->setStereoFlags(flags | db_StereoDetermined | db_StereoCenter);
    du_rAtomCIPChirality(atom, conf, result > 0 ? posCode : negCode);
}

void dm_setGeomChirality(db_Geom* geom)
{
    if (!geom) ku_err::ku_assertFail("dm_setGeomChirality : null Geom!!\n");
    db_Frag* frag = geom->frag();
    if (!frag) ku_err::ku_assertFail("dm_setGeomChirality : null Frag!!\n");
    bool carbonOnly = !ku_varGetBoolean(ku_varGet("chiralityOnNonCarbon"));

    db_ScopedUBit bondBit, atomBit, candidate;
    frag->setAtomBits(atomBit.get(), false);
    frag->setBondBits(bondBit.get(), false);
    frag->setAtomBits(candidate.get(), true);
    int determined = 0;
    sweep(frag, geom, atomBit.get(), bondBit.get(), candidate.get(), carbonOnly, 1, db_ChiralityR, db_ChiralityS,
          determined);
    // In CIP notation, lower-case r and s mark centres whose branches differ only in their own R
    // or S, so this pass needs at least two centres resolved by the first.
    if (frag->anyAtomBitsTrue(candidate.get()) && determined >= 2)
        sweep(frag, geom, atomBit.get(), bondBit.get(), candidate.get(), carbonOnly, 5, db_Chirality_r,
              db_Chirality_s, determined);
    frag->setAtomBits(candidate.get(), false);
}

// The code is removed for this conformer only, but the determined flag sits on the atom and so is
// lost for its other conformers too. The centre flag stays.
void dm_clearConfChirality(db_Conf* conf)
{
    if (!conf) ku_err::ku_assertFail("dm_clearConfChirality : null conf!!\n");
    db_Frag* frag = conf->frag();
    if (!frag) return;
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        du_kAtomCIPChirality(atom, conf);
        atom->setStereoFlags(atom->stereoFlags() & ~static_cast<unsigned>(db_StereoDetermined));
    }
}

// One determined atom with neither the unknown nor the qualifier flag is enough for 0. A fragment
// with no determined atoms gives 1.
short dm_tFragIsRelative(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragIsRelative : null frag!!\n");
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        unsigned f = atom->stereoFlags();
        if ((f & db_StereoDetermined) && !(f & (db_StereoUnknown | db_StereoQualifier))) return 0;
    }
    return 1;
}

short dm_tFragIsEnantiomer(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragIsEnantiomer : null frag!!\n");
    bool anyDetermined = false;
    const unsigned all = db_StereoDetermined | db_StereoQualifier | db_StereoUnknown;
    for (db_Atom* atom = frag->firstAtom(); atom; atom = frag->nextAtom(atom)) {
        unsigned f = atom->stereoFlags();
        // A single atom with all three flags decides the answer at once, even if determined atoms
        // came before it.
        if ((f & all) == all) return 0;
        if (f & db_StereoDetermined) anyDetermined = true;
    }
    return anyDetermined ? 1 : 0;
}
