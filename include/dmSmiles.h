// SMILES notation and the canonical writers.
//
// The notation: organic atoms B C N O P S F Cl Br I (lower case c n o p s for
// aromatic atoms) outside brackets; bracket atoms "[" symbol marks "]" with a stereo
// mark ("@", "@@", "@?"), a hydrogen count ("H", "H2" ...) and a charge ("+",
// "-", "+2" ...); bonds "-" "=" "#" ":" (nothing between two aromatic atoms is
// aromatic, else single); branches "(" ")"; ring closures 1-9 and "%nn"; direction
// marks "/", backslash, "|u", "|d", "|n", "|s" before a bond, setting the bond's
// direction codes at both ends. A stereo centre carries "@" in its token and its
// configuration travels in the direction codes of its bonds (SOUTH, NORTH, UP,
// DOWN on its bonds in neighbour order); at each end of a stereo double bond the
// first direction-bearing substituent bond carries the marks. Molecules are
// separated by "."; a space or tab ends the text.
//
// The canonical writers write every connected component, ordered by the rank of
// their first-ranked atoms and joined by "."; components of hydrogen atoms alone
// come last. A neutral hydrogen atom whose only bond is a single bond to a heavy
// atom becomes part of that atom's hydrogen count; every other hydrogen atom (one
// bridging two atoms, bonded to a hydrogen, charged, alone) is written as an atom
// with all its bonds. Ring-closure numbers are reused as soon as their ring is
// closed; at most 100 rings are open at once (numbers 1-99, then "%00"), so every
// number the writer writes reads back. ":" is written only for an aromatic bond
// to an atom written in upper case, "-" only for a single bond between two atoms
// written in lower case (either would otherwise read back as the other bond); a
// ring closure carries its bond symbol ("=", "#", ":", that "-") at its opening
// digit only. A fragment with a bond from an atom to itself or two bonds between
// the same two atoms has no text and is refused. Every stop of the writer names
// the atom it was at ("... at atom 3 (Cl)").
//
// With the setting "exportSMILES.standardStereo" true the fragment writer writes
// standard isomeric SMILES instead: a tetrahedral centre of known configuration is
// written "@" or "@@" (its neighbours taken in text order: the atom before it, the
// hydrogen of its token or the lone pair of a three-bonded centre, its ring
// closures, then the atoms after it), each end of a stereo double bond whose other
// end is known carries one "/" or backslash, and no other atom or bond carries a
// stereo mark; an atom of unknown configuration is written without one. Such a
// text is read back into the same stereoisomer with importSMILES.explicitChirality
// true, and it is canonical as the library's own notation is. The setting is off by
// default, for callers that store texts in the library's notation.
//
// Calls share process-wide work state and must not overlap.
#ifndef ZYM_DMSMILES_H
#define ZYM_DMSMILES_H

#include "zym/db/db.h"
#include "zym/kernel/kuStr.h"

class dx_Atom;
class dx_Mol;

// Replaces smiles by the canonical text of the fragment. order, textPos and count
// may be null. With order: order[k] = node index of the k-th atom written; with
// order and textPos: textPos[k] = length of the text before that atom's token;
// count = number of entries stored in order (0 when order is null). The caller
// sizes order and textPos for the fragment's atoms. Nothing of the fragment changes
// but the direction codes of its stereo bonds, which are rewritten into their
// canonical (equivalent) form.
void dm_generateCanonSmiles(db_Frag* frag, ku_str& smiles, int* order = nullptr, int* textPos = nullptr,
                            int* count = nullptr);
// Replaces smiles by the canonical text of the exchange molecule (no stereo marks).
// The molecule's flag bits are used as marks (atom bit 0 visited; bond bits 0 digit
// open, 1 ring closure, 2 done) and left set.
void dm_generateCanonSmilesMol(dx_Mol* mol, ku_str& smiles);

// --- pieces of the writer ---------------------------------------------------------

// Number of the atom's neighbours whose element is hydrogen.
int dm_sAtomHydrogen(db_Atom* atom);
// Hydrogens the atom takes without brackets: the default valence of its symbol (B 3,
// C 4, N 3, O 2, F Cl Br I At 1, P 3 or 5, S 2, 4 or 6, aromatic S 3 or 5, others 0)
// minus the bond orders (codes / 100) to the atoms written as atoms (every atom but
// the hydrogens that are hydrogen counts), at least 0.
int calcImplicitHCount(db_Atom* atom);
// The atom's token: the symbol (first letter lower case when aromatic), in brackets
// with "@" ("@?"), hydrogen count and charge when it is not a plain organic atom.
ku_str generateAtomToken(db_Atom* atom);
// The marks written before bond b going from atom a to atom o.
ku_str generateBondDirectionMarks(db_Bond* bond, db_Atom* a, db_Atom* o);
// Flips the direction code of the bond at the atom (UP <-> DOWN, NORTH <-> SOUTH).
void flipBondAtomDirection(db_Bond* bond, db_Atom* atom);
// Exchanges the direction codes of two bonds at their shared atom.
void swapBondAtomDirections(db_Bond* b1, db_Bond* b2, db_Atom* atom);

// Exchange-molecule versions: default valence minus the bond orders (tenths / 10)
// of all bonds, at least 0; the token from the exchange periodic table.
int dx_calcImplicitHCount(dx_Atom* atom);
ku_str dx_generateAtomToken(dx_Atom* atom);

// One stereo vertex of the writer: the atom's direction-bearing bonds in
// neighbour order.
struct dm_Vertex {
    db_Atom* atom = nullptr;
    db_Bond* bonds[4] = {nullptr, nullptr, nullptr, nullptr};
    int count = 0;
    int visit = -1;   // order in which the traversal first reached the atom
    short flag = 0;

    // Appends a bond; a fifth is the assertion "too many bonds for a dm_Vertex.".
    void addBond(db_Bond* bond);
    bool hasBond(const db_Bond* bond) const;
};

#endif
