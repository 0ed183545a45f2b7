// pa_Header: the force-field parameter header, everything read from the parameter
// file: the atom types, the parameter records of every kind (in file order and in a
// Patricia tree keyed by their discriminator keys), the reference codes, the name,
// units and non-bonded settings. pa_RefCode holds one REF_CODE line.
//
// One header exists per process: built by pa_fPAHeader (the parameter search) on the
// first request, kept until pa_purgePAHeader.
//
// Index members are association indexes (lower bound, upper bound, count, storage):
// an attach outside the bounds grows the index by its span (11 when empty);
// attaching to an occupied slot, detaching a member that is not at that index, or
// killing a non-empty index is an assertion (ku_noMsgFail("paHeader", line)).
#ifndef ZYM_PAHEADER_H
#define ZYM_PAHEADER_H

#include "paAtom.h"
#include "paIntCrd.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuStr.h"

class ko_File;

// Enumerated fields of the header, by the numbers the parameter file gives.
enum pa_VdwType { pa_VdwLennardJones = 0, pa_VdwBuckingham = 1 };
enum pa_ElecType { pa_ElecConstantDielectric = 0, pa_ElecDistanceDielectric = 1 };
enum pa_HBondType { pa_HBond10_12 = 0 };
// Units: stored as read, used by no computation (the file's numbers are J/mol,
// picometres and radians whatever they say).
enum pa_EnergyUnit { pa_Joules = 0, pa_KJoules = 1, pa_KCalories = 2 };
enum pa_DistanceUnit { pa_Nanometers = 0, pa_Angstroms = 1, pa_Picometers = 2 };
enum pa_AngleUnit { pa_Degrees = 0, pa_Radians = 1 };

// One REF_CODE line of the parameter file.
class pa_RefCode {
public:
    ku_str text;
};

// A new reference code holding text; deleting nulls the pointer.
pa_RefCode* pa_cRefCode(const ku_str& text);
void pa_kRefCode(pa_RefCode*& ref);

class pa_Header {
public:
    // Every index empty, both trees null, an empty name and every number 0.
    pa_Header() = default;
    ~pa_Header() = default;
    // Copies every field member by member: the copy shares the index storage and the
    // trees with its source, so only one of the two may be purged.
    pa_Header(const pa_Header&) = default;
    pa_Header& operator=(const pa_Header&) = default;

    // Checks that the atom index, both tree links and every record and reference-code
    // index are empty, then frees the index storage.
    void kill_check();

    ku_agIndex<pa_Atom*> atoms;         // indexed by the type index of the file
    ku_PTree* paramTree = nullptr;      // every record, by its key
    ku_PTree* matchTree = nullptr;      // consulted after paramTree by exact lookup
    ku_agIndex<pa_IntCrd*> bonds;       // records of each kind, file order from 0
    ku_agIndex<pa_IntCrd*> angles;
    ku_agIndex<pa_IntCrd*> diheds;
    ku_agIndex<pa_IntCrd*> oopls;
    ku_agIndex<pa_IntCrd*> linBends;
    ku_agIndex<pa_IntCrd*> hBonds;
    ku_agIndex<pa_IntCrd*> vdws;
    ku_agIndex<pa_RefCode*> refCodes;
    ku_str name;
    int energyUnit = 0;
    int distanceUnit = 0;
    int angleUnit = 0;
    int vdwType = 0;  // pa_VdwType
    double vdwCutOff = 0.0;
    double vdwCutOn = 0.0;
    int elecType = 0;  // pa_ElecType
    double elecCutOff = 0.0;
    double elecCutOn = 0.0;
    double dielectric = 0.0;
    int hBondType = 0;  // pa_HBondType
    double hBondCutOffDist = 0.0;
    double hBondCutOffAngle = 0.0;
};

// --- life -----------------------------------------------------------------------------

pa_Header* pa_cHeader();
// kill_check, then deletes the header and nulls the pointer.
void pa_kHeader(pa_Header*& header);
// Destroys a header with everything it owns and nulls the pointer (nothing for a
// null header): detaches the records of every kind, deletes the parameter tree and
// then the match tree (which dispose of their records), detaches and deletes the
// reference codes, detaches and deletes the atom types, then the header itself.
void pa_purgeHeader(pa_Header*& header);

// --- the process-wide header ----------------------------------------------------------

// The process-wide header, built on first use (by the parameter search module).
pa_Header* pa_fPAHeader();
// Destroys the process-wide header (pa_purgeHeader) and clears it, so the next
// request reads the parameter file again. Nothing happens when there is none.
void pa_purgePAHeader();

// --- the parameter file reader -----------------------------------------------------------

// Reads the parameter file named by the setting "forceField.filename" into a new
// header. header must be null on entry; it is set only when the whole file has been
// read. A relative name is looked for in the working directory, then (ko_findDataFile)
// in the source tree's data directory when the library runs from its build tree, or
// else in share/zymmodel beside the installed library and then in the data directory
// of the configured installation prefix. Every failure (no file, not a regular file,
// a parse error) raises PROTECTEXCEPTION naming the setting and file, or the line;
// header then stays null and the discriminator weights are unchanged. On success the
// weights are the defaults as changed by the file's DISCRIMINATOR lines.
//
// Messages (class 1, project 18): "PAReportParams" (the entry counts of the eight
// sections) when "forceField.paramReport" is 1; "PAAllDefaults" (the file name) when
// the file holds no entry, so that every parameter will be a built-in default; else
// "PASectionMissing" (the section's keyword, the file name) for each section the file
// lacks, whose parameters will all be defaults.
void pa_parseParameters(pa_Header*& header);
// The same from a file already open for reading (the caller keeps and closes it);
// fileName is used only in error texts.
void pa_parseParametersFrom(pa_Header*& header, ko_File* file, const char* fileName);
// The path pa_parseParameters would open for a name (after the search above), or
// an empty text when no such file exists.
ku_str pa_findParameterFile(const char* name);

// --- tree links ------------------------------------------------------------------------

void pa_aHeaderParamPTree(pa_Header* header, ku_PTree* tree);
void pa_dHeaderParamPTree(pa_Header* header, ku_PTree* tree);
void pa_aHeaderMatchParamPTree(pa_Header* header, ku_PTree* tree);
void pa_dHeaderMatchParamPTree(pa_Header* header, ku_PTree* tree);
inline ku_PTree* pa_fHeaderParamPTree(const pa_Header* header) { return header->paramTree; }
inline ku_PTree* pa_fHeaderMatchParamPTree(const pa_Header* header) { return header->matchTree; }

// --- member families ---------------------------------------------------------------------

void pa_cHeaderAtom(pa_Header* header, int lo, int hi);
void pa_kHeaderAtom(pa_Header* header);
void pa_aiHeaderAtom(pa_Header* header, int i, pa_Atom* atom);
void pa_diHeaderAtom(pa_Header* header, int i, pa_Atom* atom);

void pa_cHeaderBondIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderBondIntCrd(pa_Header* header);
void pa_aiHeaderBondIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderBondIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderAngleIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderAngleIntCrd(pa_Header* header);
void pa_aiHeaderAngleIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderAngleIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderDihedIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderDihedIntCrd(pa_Header* header);
void pa_aiHeaderDihedIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderDihedIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderOoplIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderOoplIntCrd(pa_Header* header);
void pa_aiHeaderOoplIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderOoplIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderLinBendIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderLinBendIntCrd(pa_Header* header);
void pa_aiHeaderLinBendIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderLinBendIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderHBondIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderHBondIntCrd(pa_Header* header);
void pa_aiHeaderHBondIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderHBondIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderVdwIntCrd(pa_Header* header, int lo, int hi);
void pa_kHeaderVdwIntCrd(pa_Header* header);
void pa_aiHeaderVdwIntCrd(pa_Header* header, int i, pa_IntCrd* rec);
void pa_diHeaderVdwIntCrd(pa_Header* header, int i, pa_IntCrd* rec);

void pa_cHeaderRefCode(pa_Header* header, int lo, int hi);
void pa_kHeaderRefCode(pa_Header* header);
void pa_aiHeaderRefCode(pa_Header* header, int i, pa_RefCode* ref);
void pa_diHeaderRefCode(pa_Header* header, int i, pa_RefCode* ref);

// --- reading the header ------------------------------------------------------------------

// Atom type at index i: null for an empty slot; i outside the bounds or a null header
// is an assertion.
pa_Atom* pa_iHeaderAtom(pa_Header* header, int i);
// Lower bound, upper bound and number of atom types.
int pa_slHeaderAtom(pa_Header* header);
int pa_suHeaderAtom(pa_Header* header);
int pa_sHeaderAtom(pa_Header* header);

// The record array of a kind, element 0 first (null when the index does not reach 0,
// e.g. when it is empty); a null header fails with "pa: nil paHeader passed!".
pa_IntCrd** pa_gb1HeaderBondIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderAngleIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderDihedIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderOoplIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderLinBendIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderHBondIntCrd(pa_Header* header);
pa_IntCrd** pa_gb1HeaderVdwIntCrd(pa_Header* header);

// Number of records of a kind (the records sit at 0 .. count - 1) and of reference
// codes (unchecked reads).
inline int pa_sHeaderBondIntCrd(const pa_Header* header) { return header->bonds.count; }
inline int pa_sHeaderAngleIntCrd(const pa_Header* header) { return header->angles.count; }
inline int pa_sHeaderDihedIntCrd(const pa_Header* header) { return header->diheds.count; }
inline int pa_sHeaderOoplIntCrd(const pa_Header* header) { return header->oopls.count; }
inline int pa_sHeaderLinBendIntCrd(const pa_Header* header) { return header->linBends.count; }
inline int pa_sHeaderHBondIntCrd(const pa_Header* header) { return header->hBonds.count; }
inline int pa_sHeaderVdwIntCrd(const pa_Header* header) { return header->vdws.count; }
inline int pa_sHeaderRefCode(const pa_Header* header) { return header->refCodes.count; }
// Reference code at i (null for an empty slot; outside the bounds is an assertion).
pa_RefCode* pa_iHeaderRefCode(pa_Header* header, int i);

#endif
