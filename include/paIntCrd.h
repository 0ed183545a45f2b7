// pa_IntCrd: one parameter record (a bond, angle, dihedral, out-of-plane,
// linear-bend, hydrogen-bond or van der Waals parameter set), keyed by the
// discriminators of its atom types.
//
// A record is at once the key and the record of a Patricia-tree entry: it derives
// from ku_PTreeKey (first) and ku_PTreeRecordLinked (second), so records with equal
// keys chain behind one another in the tree.
//
// Key layout (at most 18 bytes, built by the typing module's key functions): byte 0
// is the kind byte (high four bits the kind code, bits 1 to 3 the bond order), then
// 4 bytes per atom type, each the type's discriminator least significant byte first,
// in the canonical atom order. Bytes past the key length read as 0.
//
// Misuse (null records, occupied slots, a missing coefficient array) stops with
// ku_noMsgFail("paIntCrd", line).
#ifndef ZYM_PAINTCRD_H
#define ZYM_PAINTCRD_H

#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuPTree.h"
#include "zym/kernel/kuStr.h"

class pa_Atom;

// Bond orders of bond and dihedral keys.
enum pa_BondOrderType {
    pa_BondSingle = 1,
    pa_BondDouble = 2,
    pa_BondTriple = 3,
    pa_BondAromatic = 4
};

// The kind stored in a record. The kind code of a key is the same number, except
// for hydrogen bonds, whose key code is 6 (pa_HBondKeyCode).
enum pa_IntCrdType {
    pa_IntCrdBond = 0,
    pa_IntCrdAngle = 1,
    pa_IntCrdDihed = 2,
    pa_IntCrdOopl = 3,
    pa_IntCrdLinBend = 4,
    pa_IntCrdHBond = 5,
    pa_IntCrdVdw = 7,
    pa_IntCrdVdwPair = 8
};
inline constexpr int pa_HBondKeyCode = 6;

// The largest key length in bytes.
inline constexpr int pa_maxKeyLength = 18;

class pa_IntCrd : public ku_PTreeKey, public ku_PTreeRecordLinked {
public:
    // An empty record: no atoms, reference 0, no coefficients, kind 0, key length 0.
    pa_IntCrd() = default;
    // Copies every field. The copy gets its own atom index and coefficient array
    // (same atom pointers, same values), so the copy and its source may both be
    // destroyed; the copy starts outside any chain of the tree.
    pa_IntCrd(const pa_IntCrd& other);
    pa_IntCrd& operator=(const pa_IntCrd& other);
    // Detaches every atom, frees the atom index, the coefficients and the name.
    ~pa_IntCrd() override;

    // --- key (first base) ---
    // Bit number bit of the key; 0 at or past 8 x key length.
    short ku_tPTreeKeyBit(short bit) override;
    // First differing bit of this key and other's (a pa_IntCrd): the bytes are
    // compared over the longer length, a byte past a key's length counting as 0;
    // -1 when no byte differs.
    short ku_gxPTreeKey1Key2BitDifferent(ku_PTreeKey* other) override;
    // Checks that no atom is attached and no coefficient array remains, then frees
    // the atom index storage.
    virtual void kill_check();
    // The record itself.
    virtual pa_IntCrd* pa_vIntCrd() { return this; }

    // --- record (second base) ---
    ku_PTreeKey* ku_gPTreeRecordKey() override { return this; }
    // Called by the tree before it deletes the record: detaches every atom and frees
    // the coefficients; a record without coefficients is an assertion.
    void ku_kPTreeRecord() override;

    // --- fields, in order ---
    // The atom types of the term in the order read; not owned.
    ku_agIndex<pa_Atom*> atoms;
    // Bond length, angle, dihedral phase, hydrogen-bond or van der Waals distance.
    double refValue = 0.0;
    // Number of coefficients and the coefficients themselves (owned).
    int nParamData = 0;
    double* paramData = nullptr;
    // Not set by the reader.
    ku_str name;
    // pa_IntCrdType.
    int kind = 0;
    // Discriminator key and the number of its bytes in use.
    unsigned char key[pa_maxKeyLength] = {};
    signed char keyLength = 0;
};

// --- record life ------------------------------------------------------------------

// A new empty record.
pa_IntCrd* pa_cIntCrd();
// kill_check, then deletes the record and nulls the pointer.
void pa_kIntCrd(pa_IntCrd*& rec);

// The atom index (shared association-index behaviour: an attach outside the bounds
// grows the index by its span, 11 when empty; attaching to an occupied slot,
// detaching an atom that is not at that index or killing a non-empty index is an
// assertion).
void pa_cIntCrdAtom(pa_IntCrd* rec, int lo, int hi);
void pa_kIntCrdAtom(pa_IntCrd* rec);
void pa_aiIntCrdAtom(pa_IntCrd* rec, int i, pa_Atom* atom);
void pa_diIntCrdAtom(pa_IntCrd* rec, int i, pa_Atom* atom);
// Number of atoms, and the atom at i (null for an empty slot; i outside the bounds
// is an assertion).
int pa_sIntCrdAtom(pa_IntCrd* rec);
pa_Atom* pa_iIntCrdAtom(pa_IntCrd* rec, int i);

// Allocates n coefficients, all 0 (a previous array is freed first).
void pa_cIntCrdParamData(pa_IntCrd* rec, int n);
// Frees the coefficients; the array must exist and the count be at least 1.
void pa_kIntCrdParamData(pa_IntCrd* rec);

// The kind code of the record's key (first key byte shifted right by 4) and its bond
// order (first key byte shifted right by 1, low three bits).
void pa_extractIntCrdData(pa_IntCrd* rec, pa_IntCrdType& type, pa_BondOrderType& order);

#endif
