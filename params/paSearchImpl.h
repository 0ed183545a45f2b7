// Internals shared by the bonded and the non-bonded parameter searches: the tables
// derived from the process-wide header, exact lookup, the weighted best match and
// the report messages.
#ifndef ZYM_PARAMS_PASEARCHIMPL_H
#define ZYM_PARAMS_PASEARCHIMPL_H

#include <vector>

#include "paAtom.h"
#include "paHeader.h"
#include "paIntCrd.h"
#include "paInternal.h"
#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuMsg.h"

class db_Atom;

// Term kinds of the integer weight tables.
enum pai_MatchKind { pai_MatchBond, pai_MatchAngle, pai_MatchDihed, pai_MatchOopl, pai_MatchLinBend,
                     pai_MatchHBond, pai_MatchVdw, pai_MatchKinds };

// The most atom positions of a term.
inline constexpr int pai_maxPositions = 4;

// A node of the best-match index: a key bond order (first level) or an atom type
// (later levels), with its children [begin, end) in the node array; at the last
// level begin is the row of the earliest record with that order and those types.
struct pai_MatchNode {
    int value;
    int begin;
    int end;
};

// The records of one kind laid out for the best match, in index order: per record
// (row) its atom types' properties (positions x 7 integers, contiguous), its key bond
// order and its atom types as ids of the kind's distinct types. Built on first use,
// and again after any change of the header records (pai_recordsGeneration), so it
// never holds a record that left the index.
//
// The index is a tree over the rows: first by key bond order, then by the type at
// each position, the most heavily weighted positions first. A search computes the
// cost of every distinct type at every position once, then walks the tree cheapest
// branch first, leaving every branch whose cost so far plus the least cost of the
// positions still open exceeds the best score found: the score of a record is the sum
// of its positions' costs, so the walk finds what a scan of every record finds.
struct pai_MatchTable {
    const void* source = nullptr;  // the record index it was made from
    unsigned long generation = 0;
    bool built = false;
    int nPositions = 0;
    std::vector<pa_IntCrd*> records;
    std::vector<int> orders;
    std::vector<int> props;
    // The index.
    int nTypes = 0;
    int levelPosition[pai_maxPositions] = {};  // record position of each type level
    std::vector<int> typeProps;   // property-major: typeProps[property * nTypes + type]
    std::vector<int> ringCost;    // ringCost[(ring property - 5) * 5 + query class][type]: table R
    std::vector<int> rowTypes;    // rows x positions
    std::vector<pai_MatchNode> nodes;
    int nTop = 0;                 // nodes [0, nTop) are the bond orders
    std::vector<int> cost;        // scratch: 2 passes x positions x types
};

struct pai_SearchTables {
    // True when "forceField.paramReport" was 1 when the header was built.
    bool verbose = false;
    // Integer weight tables, position-major: weights[kind][position * 7 + property] =
    // discriminator weight x relative position weight, truncated toward zero.
    int weights[pai_MatchKinds][pai_maxPositions * pa_nAtomProperties] = {};
    // Whether every weight of a kind's table is non-negative (scores then only grow
    // position by position, so the scan leaves a record and the index a branch as
    // soon as it scores too much; without it the scan serves alone).
    bool monotone[pai_MatchKinds] = {};
    pai_MatchTable match[pai_MatchKinds];
    // Hydrogen radius table by collapsed-hydrogen count 0 .. 3.
    double hRadius[4] = {0.0, 0.0, 0.0, 0.0};
    bool hRadiusReady = false;
    // Scratch atom types of the overloads that type atoms themselves.
    pa_Atom* scratch[4] = {nullptr, nullptr, nullptr, nullptr};
};

pai_SearchTables& pai_tables();

// Forgets every match table (the header they were made from is gone).
void pai_clearMatchTables();

// The hydrogen radius table, computed from the element data when first needed.
const double* pai_hydrogenRadii();

// The record with exactly this key in the header's parameter tree, else in its match
// tree; null when neither holds one.
pa_IntCrd* pai_exactLookup(pa_Header* header, pa_IntCrd* key);

// The weighted best match over the records of one kind. pass1 holds the query types
// in the kind's canonical order; pass2, when not null, the reversed orientation,
// which wins only with a strictly lower score. orderFilter, when not 0, skips records
// whose key bond order differs. Null when no record could be scored. Of the records
// with the lowest score the one with the fewest wild types wins, then the earliest.
pa_IntCrd* pai_bestMatch(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int nPositions,
                         pa_Atom* const* pass1, pa_Atom* const* pass2, int orderFilter);
// The same by scoring every record in index order, without the index (used when a
// weight is negative, where the index's bounds do not hold).
pa_IntCrd* pai_bestMatchScan(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int nPositions,
                             pa_Atom* const* pass1, pa_Atom* const* pass2, int orderFilter);

// The parameter channel (class 1, project 18).
const ku_msg& pai_paramChannel();
// Sends `identifier` with the element symbol and 1-based fragment index of each atom
// (only while verbose); a null atom contributes the single value -1.
void pai_sendTermMessage(const char* identifier, db_Atom* const* atoms, int nAtoms);
// "PAVerboseMatch" for a matched record (only while verbose).
void pai_sendVerboseMatch(pa_IntCrd* rec);

// Coefficient i of a record, 0 when the record has fewer.
inline double pai_coefficient(const pa_IntCrd* rec, int i)
{
    return (rec->paramData && i >= 0 && i < rec->nParamData) ? rec->paramData[i] : 0.0;
}

// Clamps a collapsed-hydrogen count into 0 .. 3.
inline int pai_clampHydrogens(int n) { return n < 0 ? 0 : (n > 3 ? 3 : n); }

#endif
