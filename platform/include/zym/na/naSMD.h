// SMD molecule structures: an SMDFrag owns one SMDAtom per atom index and one
// SMDBond per bond index, each atom its list of the indices of its bonds.
//
// Coordinates are angstrom; charges are electron units. The records are plain
// public fields that callers fill and read; the molecule deletes its atoms and
// bonds, an atom its bond-index list. Records are not copied: they are linked to
// their molecule through their owner pointer. A slot of the atom or bond array
// that was never filled is null.
#ifndef ZYM_NA_NASMD_H
#define ZYM_NA_NASMD_H

#include <string>

class SMDFrag;

class SMDAtom {
public:
    SMDAtom(int index, int atomicNumber);
    ~SMDAtom();
    SMDAtom(const SMDAtom&) = delete;
    SMDAtom& operator=(const SMDAtom&) = delete;

    // Makes room for `count` bond indices (a negative count is an assertion); the
    // list starts empty. A list made earlier is dropped.
    void reserveBonds(int count);
    // Appends a bond index; a full list is an assertion ("SMDAtom::appendBond").
    void appendBond(int bondIndex);

    int index;
    int atomicNumber;
    int expectedBondCount = 0;
    int bondsFilled = 0;
    int* bondIndices = nullptr;  // owned, room for expectedBondCount
    double x = 0.0, y = 0.0, z = 0.0;
    double charge = 0.0;
    double vdwRadius = 0.0;
    double vdwWellDepth = 0.0;
    SMDFrag* owner = nullptr;
};

class SMDBond {
public:
    SMDBond(int atom1Index, int atom2Index, int bondOrderCode, int bondIndex);
    SMDBond(const SMDBond&) = delete;
    SMDBond& operator=(const SMDBond&) = delete;

    int atom1;
    int atom2;
    int code;  // bond-order code (100 single, 150 aromatic, 200 double, ...)
    int index;
    SMDFrag* owner = nullptr;
};

class SMDFrag {
public:
    // Atom and bond arrays of the given sizes, every slot null; negative counts
    // are assertions.
    SMDFrag(int atomCount, int bondCount, std::string name);
    ~SMDFrag();
    SMDFrag(const SMDFrag&) = delete;
    SMDFrag& operator=(const SMDFrag&) = delete;

    int atomCount() const { return atomCount_; }
    int bondCount() const { return bondCount_; }
    const std::string& name() const { return name_; }

    // Slots by index; the molecule deletes what they hold. A record stored into a
    // slot belongs to the molecule from then on.
    SMDAtom** atoms;
    SMDBond** bonds;

    // The record at an index, or null for an empty slot; an index outside the
    // array is an assertion.
    SMDAtom* atom(int i) const;
    SMDBond* bond(int i) const;

private:
    int atomCount_;
    int bondCount_;
    std::string name_;
};

#endif
