/*
 * Holds a fragment as two fixed-size tables of atom and bond pointers, where each atom keeps its
 * own list of bond indexes. The fragment owns whatever is put into its tables and deletes it at
 * the end. For an atom, reserveBonds sets the room that appendBond then fills.
 */
#include "zym/na/naSMD.h"

#include <utility>

#include "zym/kernel/kuErr.h"

SMDAtom::SMDAtom(int index, int atomicNumber) : index(index), atomicNumber(atomicNumber) {}

SMDAtom::~SMDAtom() { delete[] bondIndices; }

void SMDAtom::reserveBonds(int count)
{
    if (count < 0) ku_err::ku_assertFail("SMDAtom::reserveBonds: negative bond count\n");
    // The earlier list is dropped, so a second call starts again with no bonds.
    delete[] bondIndices;
    bondIndices = count > 0 ? new int[static_cast<size_t>(count)] : nullptr;
    expectedBondCount = count;
    bondsFilled = 0;
}

void SMDAtom::appendBond(int bondIndex)
{
    if (bondsFilled >= expectedBondCount) ku_err::ku_assertFail("SMDAtom::appendBond: bond list full\n");
    bondIndices[bondsFilled++] = bondIndex;
}

SMDBond::SMDBond(int atom1Index, int atom2Index, int bondOrderCode, int bondIndex)
    : atom1(atom1Index), atom2(atom2Index), code(bondOrderCode), index(bondIndex)
{
}

SMDFrag::SMDFrag(int atomCount, int bondCount, std::string name)
    : atoms(nullptr), bonds(nullptr), atomCount_(atomCount), bondCount_(bondCount), name_(std::move(name))
{
    if (atomCount < 0 || bondCount < 0) ku_err::ku_assertFail("SMDFrag::SMDFrag: negative count\n");
    // The trailing () nulls every slot, so one not yet filled reads as null and deleting it does
    // nothing.
    atoms = new SMDAtom*[static_cast<size_t>(atomCount)]();
    bonds = new SMDBond*[static_cast<size_t>(bondCount)]();
}

SMDFrag::~SMDFrag()
{
    for (int i = 0; i < atomCount_; ++i) delete atoms[i];
    for (int i = 0; i < bondCount_; ++i) delete bonds[i];
    delete[] atoms;
    delete[] bonds;
}

SMDAtom* SMDFrag::atom(int i) const
{
    if (i < 0 || i >= atomCount_) ku_err::ku_assertFail("SMDFrag::atom: index out of range\n");
    return atoms[i];
}

SMDBond* SMDFrag::bond(int i) const
{
    if (i < 0 || i >= bondCount_) ku_err::ku_assertFail("SMDFrag::bond: index out of range\n");
    return bonds[i];
}
