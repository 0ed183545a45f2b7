// Exchange molecule: a plain, self-contained molecule of atoms and bonds, the form
// molecules take between the data model and text formats.
//
// Only the small core other code reads is here: per atom its atomic number, formal
// charge, aromatic flag, valence, hydrogen and lone-pair counts, its bonds and a
// flag word; per bond its two atoms, its order in tenths (10 single, 15 aromatic,
// 20 double, 30 triple) and a flag word.
//
//     dx_Mol mol;
//     dx_Atom* c = mol.addAtom(6);          // carbon, charge 0
//     dx_Atom* o = mol.addAtom(8);
//     mol.addBond(c, o, 20);                // C=O
//     c->setHydrogenCount(2);               // formaldehyde
//     o->setLonePairs(2);
//
// A molecule owns its atoms and bonds; they live as long as it does and never move.
// Every atom knows its index in its molecule (atom(i)->index() == i).
#ifndef ZYM_DX_DXMOL_H
#define ZYM_DX_DXMOL_H

#include <memory>
#include <vector>

#include "zym/kernel/kuErr.h"

class dx_Atom;

class dx_Bond {
public:
    dx_Bond(dx_Atom* a1, dx_Atom* a2, int order) : atom1_(a1), atom2_(a2), order_(order) {}
    dx_Bond(const dx_Bond&) = delete;
    dx_Bond& operator=(const dx_Bond&) = delete;

    dx_Atom* atom1() const { return atom1_; }
    dx_Atom* atom2() const { return atom2_; }
    // The far atom seen from `atom` (null for an atom that is no end of the bond).
    dx_Atom* otherAtom(const dx_Atom* atom) const
    {
        return atom == atom1_ ? atom2_ : (atom == atom2_ ? atom1_ : nullptr);
    }
    // Bond order in tenths: 10 single, 15 aromatic, 20 double, 30 triple.
    int order() const { return order_; }
    void setOrder(int order) { order_ = order; }
    unsigned flags() const { return flags_; }
    void setFlags(unsigned flags) { flags_ = flags; }

private:
    dx_Atom* atom1_;
    dx_Atom* atom2_;
    int order_;
    unsigned flags_ = 0;
};

class dx_Atom {
public:
    explicit dx_Atom(int atomicNumber = 0, int charge = 0) : atomicNumber_(atomicNumber), charge_(charge) {}
    dx_Atom(const dx_Atom&) = delete;
    dx_Atom& operator=(const dx_Atom&) = delete;

    int atomicNumber() const { return atomicNumber_; }
    void setAtomicNumber(int z) { atomicNumber_ = z; }
    int charge() const { return charge_; }
    void setCharge(int charge) { charge_ = charge; }
    // 1 aromatic, 0 not.
    int aromatic() const { return aromatic_; }
    void setAromatic(int value) { aromatic_ = value; }
    int valence() const { return valence_; }
    void setValence(int value) { valence_ = value; }
    // Hydrogens carried by the atom rather than held as atoms of their own.
    int hydrogenCount() const { return hydrogens_; }
    void setHydrogenCount(int n) { hydrogens_ = n; }
    int lonePairs() const { return lonePairs_; }
    void setLonePairs(int n) { lonePairs_ = n; }
    unsigned flags() const { return flags_; }
    void setFlags(unsigned flags) { flags_ = flags; }
    // Position of the atom in its molecule (-1 for an atom of no molecule).
    int index() const { return index_; }

    // The atom's bonds in the order they were made; bondCount() is the number of
    // bonded neighbours.
    int bondCount() const { return static_cast<int>(bonds_.size()); }
    dx_Bond* bond(int i) const
    {
        if (i < 0 || i >= bondCount()) ku_errFail("bounds violation");
        return bonds_[static_cast<size_t>(i)];
    }
    // Sum of the bond orders in whole units (tenths summed, then divided by 10,
    // truncated) plus the hydrogen count: a benzene carbon with its hydrogen 4.
    int bondingOrder() const
    {
        int tenths = 0;
        for (const dx_Bond* b : bonds_) tenths += b->order();
        return tenths / 10 + hydrogens_;
    }

private:
    friend class dx_Mol;
    int atomicNumber_;
    int charge_;
    int aromatic_ = 0;
    int valence_ = 0;
    int hydrogens_ = 0;
    int lonePairs_ = 0;
    unsigned flags_ = 0;
    int index_ = -1;
    std::vector<dx_Bond*> bonds_;
};

class dx_Mol {
public:
    dx_Mol() = default;
    dx_Mol(const dx_Mol&) = delete;
    dx_Mol& operator=(const dx_Mol&) = delete;

    int atomCount() const { return static_cast<int>(atoms_.size()); }
    int bondCount() const { return static_cast<int>(bonds_.size()); }
    dx_Atom* atom(int i) const
    {
        if (i < 0 || i >= atomCount()) ku_errFail("bounds violation");
        return atoms_[static_cast<size_t>(i)].get();
    }
    dx_Bond* bond(int i) const
    {
        if (i < 0 || i >= bondCount()) ku_errFail("bounds violation");
        return bonds_[static_cast<size_t>(i)].get();
    }

    // A new atom, appended.
    dx_Atom* addAtom(int atomicNumber, int charge = 0)
    {
        atoms_.push_back(std::unique_ptr<dx_Atom>(new dx_Atom(atomicNumber, charge)));
        atoms_.back()->index_ = atomCount() - 1;
        return atoms_.back().get();
    }
    // A new bond between two distinct atoms of this molecule (order in tenths),
    // appended to the molecule and to both atoms' bond lists.
    dx_Bond* addBond(dx_Atom* a1, dx_Atom* a2, int order = 10)
    {
        if (!owns(a1) || !owns(a2) || a1 == a2) ku_err::ku_assertFail("dx_Mol::addBond: bad atoms");
        bonds_.push_back(std::unique_ptr<dx_Bond>(new dx_Bond(a1, a2, order)));
        dx_Bond* b = bonds_.back().get();
        a1->bonds_.push_back(b);
        a2->bonds_.push_back(b);
        return b;
    }

private:
    bool owns(const dx_Atom* a) const
    {
        return a && a->index_ >= 0 && a->index_ < atomCount() && atoms_[static_cast<size_t>(a->index_)].get() == a;
    }
    std::vector<std::unique_ptr<dx_Atom>> atoms_;
    std::vector<std::unique_ptr<dx_Bond>> bonds_;
};

#endif
