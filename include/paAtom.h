// pa_Atom: a force-field atom type, and the process-wide tables that drive typing
// and matching (discriminator weights, relative position weights, property
// indices and the wild value).
//
// An atom type is seven integer properties and a packed discriminator built from
// them, plus the name the parameter file gives the type (empty for types made from
// molecules). Two values are reserved in every property: pa_WILD_DISC (0 unless a
// caller changes it) matches anything, and -1 marks a property that is ignored
// (its weight is not positive, or the type is an ignore type).
//
// Typing atoms of molecules, packing the discriminator and building keys are done
// by the typing module; this header holds only the record and the shared tables.
#ifndef ZYM_PAATOM_H
#define ZYM_PAATOM_H

#include "zym/kernel/kuStr.h"

// --- property indices -------------------------------------------------------------

inline constexpr int pa_effectiveGroupIdx_g = 0;    // periodic group corrected by the charge, 1 to 18
inline constexpr int pa_atomicNumberIdx_g = 1;      // element number
inline constexpr int pa_hybridizationIdx_g = 2;     // hybridisation class plus one
inline constexpr int pa_conjugationIdx_g = 3;       // 1 plain, 2 trigonal, 3 aromatic
inline constexpr int pa_nCollapsedHIdx_g = 4;       // hydrogens folded into the atom
inline constexpr int pa_smallestRingIdx_g = 5;      // smallest ring through the atom, 0 for none
inline constexpr int pa_nextSmallestRingIdx_g = 6;  // next larger ring, 0 for none
// The number of typing properties.
inline constexpr int pa_nAtomProperties = 7;

// --- the wild value and the discriminator weights ----------------------------------

// The property value that matches anything (0 by default). Writable: changing it
// changes which types count as wild in matching and what a wild type is filled with.
extern int pa_WILD_DISC;

// Weight of each property, indexed by the property indices. A property whose weight
// is not greater than 0 is not computed when typing (it is set to -1) and does not
// count in the best match. The parameter file may replace them (DISCRIMINATOR lines);
// every parse starts again from the defaults below.
extern double pa_discriminatorWeight_g[pa_nAtomProperties];
// The built-in weights: effective group 10, atomic number 9, hybridization 8,
// conjugation 7, collapsed hydrogens 6, smallest ring 2, next smallest ring 2.
inline constexpr double pa_defaultDiscriminatorWeight_g[pa_nAtomProperties] = {10.0, 9.0, 8.0, 7.0,
                                                                             6.0,  2.0, 2.0};
// Puts every weight back to its built-in value.
void pa_resetDiscriminatorWeights();

inline double pa_gWeightEffectiveGroup() { return pa_discriminatorWeight_g[pa_effectiveGroupIdx_g]; }
inline double pa_gWeightAtomicNumber() { return pa_discriminatorWeight_g[pa_atomicNumberIdx_g]; }
inline double pa_gWeightHybridization() { return pa_discriminatorWeight_g[pa_hybridizationIdx_g]; }
inline double pa_gWeightConjugation() { return pa_discriminatorWeight_g[pa_conjugationIdx_g]; }
inline double pa_gWeightNCollapsedH() { return pa_discriminatorWeight_g[pa_nCollapsedHIdx_g]; }
inline double pa_gWeightSmallestRing() { return pa_discriminatorWeight_g[pa_smallestRingIdx_g]; }
inline double pa_gWeightNextSmallestRing() { return pa_discriminatorWeight_g[pa_nextSmallestRingIdx_g]; }

inline void pa_rWeightEffectiveGroup(double w) { pa_discriminatorWeight_g[pa_effectiveGroupIdx_g] = w; }
inline void pa_rWeightAtomicNumber(double w) { pa_discriminatorWeight_g[pa_atomicNumberIdx_g] = w; }
inline void pa_rWeightHybridization(double w) { pa_discriminatorWeight_g[pa_hybridizationIdx_g] = w; }
inline void pa_rWeightConjugation(double w) { pa_discriminatorWeight_g[pa_conjugationIdx_g] = w; }
inline void pa_rWeightNCollapsedH(double w) { pa_discriminatorWeight_g[pa_nCollapsedHIdx_g] = w; }
inline void pa_rWeightSmallestRing(double w) { pa_discriminatorWeight_g[pa_smallestRingIdx_g] = w; }
inline void pa_rWeightNextSmallestRing(double w) { pa_discriminatorWeight_g[pa_nextSmallestRingIdx_g] = w; }

// --- relative position weights ----------------------------------------------------------

// One entry per atom position of a term, in the canonical atom order of the keys:
// the centre of an angle, the central pair of a dihedral and the centre of an
// out-of-plane term weigh more. Multiplied with the discriminator weights into the
// integer weight tables of the best match.
inline constexpr double pa_relBondWeight_g[2] = {1.0, 1.0};
inline constexpr double pa_relAngleWeight_g[3] = {1.0, 2.0, 1.0};
inline constexpr double pa_relDihedWeight_g[4] = {1.0, 2.0, 2.0, 1.0};
inline constexpr double pa_relOoplWeight_g[4] = {2.0, 1.0, 1.0, 1.0};
inline constexpr double pa_relLinBendWeight_g[3] = {1.0, 2.0, 1.0};
inline constexpr double pa_relHBondWeight_g[2] = {1.0, 1.0};

// --- the record ----------------------------------------------------------------------

class pa_Atom {
public:
    // Every property 0, discriminator 0, empty name.
    pa_Atom() = default;
    // Copies every field; the name shares its text.
    pa_Atom(const pa_Atom&) = default;
    pa_Atom& operator=(const pa_Atom&) = default;
    ~pa_Atom() = default;

    // Nothing to check: an atom type holds no links.
    void kill_check() {}

    // Property by index (pa_effectiveGroupIdx_g ... pa_nextSmallestRingIdx_g), unchecked.
    int prop(int idx) const { return props[idx]; }

    // Fields 0 to 6: the typing properties, in the order of the property indices.
    int props[pa_nAtomProperties] = {0, 0, 0, 0, 0, 0, 0};
    // Field 7: the packed key of the properties.
    int disc = 0;
    // Field 8: the type name of the parameter file.
    ku_str name;
};

// A new atom type: every field 0, empty name.
pa_Atom* pa_cAtom();
// Deletes an atom type and nulls the pointer; a null pointer is an assertion.
void pa_kAtom(pa_Atom*& atom);

#endif
