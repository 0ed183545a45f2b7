// SMILES reader: builds data-model fragments from SMILES text.
//
// The notation is the library's own dialect (the one the canonical writer
// produces, and more): organic atoms B C N O P S F Cl Br I and aromatic c n o p s
// outside brackets; bracket atoms "[" symbol, stereo mark, hydrogen count and
// charge "]"; bonds - = # :; branches; ring closures 1-9 and "%nn"; the stereo
// marks "@", "@@", "@?"; and the bond-direction marks "/", "\", "|u", "|d", "|n",
// "|s". Molecules are separated by "."; a space or a tab ends the text. A bond
// without a symbol between two atoms written in lower case is aromatic, else
// single; a symbol written at either digit of a ring closure decides that bond,
// so "c-1...c1" and "c1...c-1" close with a single bond. Ring-closure numbers
// run 0 to 99 ("%00" is 0, "%05" the same as 5); digits written inside brackets
// after the symbol count as written after the brackets ("[C1]" is "[C]1").
// A lower-case ring atom with one bond order more than its default valence
// (pyrrole nitrogen, furan oxygen, thiophene sulphur, pyridone carbon) keeps its
// default valence.
//
// Stereo is decided on the whole molecule once it is read: the stereo atoms are
// found (tetrahedral centres with distinguishable neighbours, both ends of a
// double bond outside rings of fewer than eight atoms) together with the atoms
// written "@" or "@@", and only then are the codes set. A tetrahedral centre keeps
// a configuration only when it is written "@" or "@@" (a mark on one of its bonds
// that belongs to a double bond says nothing about it); otherwise, like a centre
// written "@?", its sense is unknown and its bonds carry no codes at it. A centre
// whose double bond leads to a terminal atom (a sulfoxide's oxygen) is tetrahedral,
// not a double-bond end. A double bond with marks at one end only is of unknown
// sense at both. A double bond leaving an aromatic ring has E/Z like any other, its
// ring bonds being the substituents of its ring end; an imine N-H has it when the
// hydrogen is written as an atom with a mark ("[H]/N=C(/C)c1ccccc1"). At a centre with three written neighbours the fourth, implicit
// one (a lone pair, a hydrogen not made an atom) counts where "@" puts it: right
// after the atom before the centre, or first at the text's first atom.
//
// Faults in the text are reported on the reader's message channel (class 1,
// project 29) and the call returns no fragment; nothing the text holds makes the
// reader throw or leaves anything allocated behind. Messages:
//
//   "parseSmiles1"   an atom symbol is expected and the character is not a letter,
//                    or "]" closes brackets that hold no symbol     (prefix, rest)
//   "parseSmiles3"   an unbracketed symbol outside the organic subset (prefix, rest)
//   "parseSmiles4"   "(" with no atom before it                       (prefix, rest)
//   "parseSmiles5"   ")" without an open branch                       (prefix, rest)
//   "parseSmiles6"   "[" inside brackets                              (prefix, rest)
//   "parseSmiles7"   "+" outside brackets                             (prefix, rest)
//   "parseSmiles8"   "%" not followed by two digits                   (prefix, rest)
//   "parseSmiles9"   a ring-closure number before any atom            (prefix, rest)
//   "parseSmiles10"  "|" followed by a letter other than d n s u, or "H"
//                    outside brackets                                 (prefix, rest)
//   "parseSmiles11"  a second symbol in one pair of brackets, or an unknown
//                    element symbol                                   (prefix, rest)
//   "parseSmiles12"  "]" outside brackets                             (prefix, rest)
//   "parseSmiles13"  a branch still open at the end of the molecule   (text)
//   "parseSmiles14"  a ring-closure number still open at the end      (number, text)
//   "parseSmiles19"  an atom whose valence cannot be accepted (dm_AddHAll only)
//                                                                     (node index, text)
//   "parseSmiles20"  a ring closure that would bond an atom to itself ("C11") or
//                    bond two atoms a second time ("C1C1")     (number, prefix, rest)
//   "parseSmiles21"  brackets still open at the end of the molecule ("[C") (text)
//   "parseSmiles22"  a stereo mark "@" before any atom                (prefix, rest)
//   "parseSmiles23"  a text longer than dm_SMILES_MAX_LENGTH characters
//                    (nothing is read)                                (length, limit)
//   "IEErrorMessage" a kernel error raised while a molecule is read   (error text)
// Not faults (the fragment is returned):
//   "parseSmiles15"  a stereo atom that ends up with two UP or two DOWN codes
//                    (its codes are cleared, its sense becomes unknown)
//                                                                     (node index, text)
//   "parseSmiles16"  a stereo atom without any direction code (its sense becomes
//                    unknown)                                         (node index, text)
// "prefix" is the text from its start through the character at which the fault
// was found, "rest" the characters after it (at most 1000); "text" is the text
// through the character after the one that ended the molecule.
#ifndef ZYM_DMSMILESREADER_H
#define ZYM_DMSMILESREADER_H

#include "zym/kernel/kuStr.h"

class db_Frag;

// Option bytes of dm_parseSmiles, combined by OR.
// No hydrogen atoms are added; hydrogen counts in brackets are read and dropped.
extern const unsigned char dm_AddHNo;         // 0
// A hydrogen count written in brackets becomes that many hydrogen atoms.
extern const unsigned char dm_AddHExplicit;   // 1
// As dm_AddHExplicit, and every unbracketed heavy atom gets its implicit
// hydrogens as atoms; then every atom's valence is decided and checked.
extern const unsigned char dm_AddHAll;        // 3
// Added to one of the above: "parseSmiles15" and "parseSmiles16" are not sent.
extern const unsigned char dm_StereoNoBitch;  // 4

// The longest text the reader accepts (text positions are 16-bit).
constexpr int dm_SMILES_MAX_LENGTH = 32767;

// Reads one molecule from text, starting at *pos, into a new fragment that
// belongs to no compound. nodeIndex, textPos and atomCount may be null;
// nodeIndex[k] and textPos[k] receive, for the k-th atom of the text (hydrogens
// the reader adds not counted), its node index in the fragment and the position
// of its "[" or of its symbol; the caller sizes both for the atoms of the text
// (the text's length always suffices).
// On success: the fragment, *atomCount = the number of atoms read, *pos = the
// position after the character that ended the molecule. On a fault: null,
// *atomCount = 0, *pos = one past the position at which the fault was found (two
// past the terminator for faults found at the end of a molecule). When only
// spaces and tabs remain from *pos on: null, nothing written. After a kernel
// error ("IEErrorMessage"): null, nothing written.
// useExplicitChirality = 0 lets direction marks written around a stereo centre
// decide its configuration; otherwise, when the setting
// "importSMILES.explicitChirality" is true, "@" and "@@" decide it. Text from
// dm_generateCanonSmiles is read back with useExplicitChirality = 0: there "@"
// only marks a centre and the marks carry its configuration. "@" or "@@" on a
// centre whose bonds carry no marks decides either way.
db_Frag* dm_parseSmiles(ku_str& text, short* pos, unsigned char flags, int* nodeIndex, int* textPos, int* atomCount,
                        short useExplicitChirality);

// Reads every molecule of text with dm_AddHAll into one new compound, registered
// with the data model's header; 1 on success (a text without any molecule
// registers nothing), 0 on a fault (nothing is registered or left behind).
short dm_parseSmiles(const char* text, short useExplicitChirality);

#endif
