// CIP neighbour ranking of one stereo centre in one conformation.
//
// di_setAtomChirality ranks the neighbours of a candidate centre by exploring the
// graph outwards from it one sphere of atoms at a time and turns the positions of
// the ranked neighbours into a sense of rotation. Every atom met contributes a
// real weight to the branch (neighbour of the centre) it was reached through:
// multiple bonds contribute duplicate weights, aromatic bonds a phantom weight
// (the mean of the atom's aromatic neighbours). Branches are compared by their
// totals over the earlier spheres, then by the sorted weights of the current one.
// The ranking owns nothing beyond one call: it builds and releases its own
// exploration tree, stacks and branch records.
//
// These are the internals of chirality from geometry (dmChirality.h), declared
// here so that the library's stereo code and its tests reach them; callers use
// dm_setGeomChirality. Calls must not overlap.
#ifndef ZYM_DMCIP_H
#define ZYM_DMCIP_H

#include "zym/db/db.h"
#include "zym/kernel/kuStkT.h"
#include "zym/kernel/kuVecT.h"

// One node of the exploration tree. The root belongs to the caller; every other
// node belongs to its parent's children array.
struct linkData {
    db_Atom* atom = nullptr;
    // Number of child slots: the atom's bond count when the node is to be
    // expanded, else 0.
    int count = 0;
    // Owned array of `count` child nodes; null when the node is not to be expanded.
    linkData* children = nullptr;
};

// One branch record per neighbour of the centre (at most six).
struct linkArray {
    // 0 unranked; 1..n the final rank (1 lowest); -1, -n and -10 are temporary
    // marks while terminal ranks are handed out.
    int priority = 0;
    // Number of valid entries of `weights` (the current sphere).
    int count = 0;
    ku_VecT<double> weights;
    // Total of the weights of the earlier spheres.
    double sum = 0.0;
    // 1 when the branch cannot be explored further.
    short exhausted = 0;
};

// The most neighbours a centre can have for the ranking; a centre with more ranks
// as undetermined (0).
constexpr int di_MAX_BRANCHES = 6;

// Ranks the neighbours of `centre` in conformation `conf` and answers +1 or -1
// for a determined sense, 0 when they cannot be ranked (two identical branches, a
// tie through eleven spheres, every atom visited, fewer than three or more than
// six bonds, or a neighbour used for the sense lying on the centre's point).
// +1: with the lowest-ranked neighbour pointing away (with three bonds, the lone
// pair), the other three run clockwise from the highest rank down. When a sense
// is determined, ranked[p - 1] receives the neighbour of priority p. The caller
// clears both bits on the whole fragment first; they are left cleared. root is
// scratch storage of the caller; its child arrays are released before return.
// A null centre (or one of no fragment) and a null conformation are the
// assertions "di_setAtomChirality : null centre!!\n" and "... : null conf!!\n".
int di_setAtomChirality(db_Atom* centre, db_Conf* conf, db_UBit atomBit, db_UBit bondBit,
                        db_Atom* ranked[di_MAX_BRANCHES], linkData& root, int subrule);

// Weight of an atom: subrule 1 the atomic number, 2 the atomic mass, 5 the
// atomic number plus 0.1 when its stored CIP chirality in conf is R and 0.05 when
// it is S. Any other subrule is the kernel error "di_processSubrule : Unknown
// subrule!\n".
double di_processSubrule(db_Atom* atom, db_Conf* conf, int subrule);
// Mean atomic number (subrule 2: atomic mass) of the far atoms of the atom's
// aromatic bonds; an atom without one is the assertion
// "di_getPhantomWeight : no aromatic bonds!!\n".
double di_getPhantomWeight(db_Atom* atom, int subrule);

// Expands one node into its child slots, appending the weights they contribute
// to the branch; bonds crossed for the first time go onto `crossed`.
void di_expandNode(linkData& node, linkArray& branch, db_UBit atomBit, db_UBit bondBit, ku_StkT<db_Bond*>& crossed,
                   db_Conf* conf, int subrule);

// -1 when two exhausted unranked branches have equal totals (within 0.01), 0
// when two unexhausted branches are still tied, else 1. Sorts the current weights
// of every branch that has more than one into descending order.
int di_testPriorities(linkArray* branches, int n);
// Ranks the branches that already differ from every other unranked branch and
// folds the current sphere into the totals.
void di_assignTerminalPriorities(linkArray* branches, int n);
// Hands the free ranks out to the unranked branches, lowest first.
void di_assignFinalPriorities(linkArray* branches, int n);

// Sum of the first `count` weights (0.0 when count < 1).
double di_sumSphereWeights(const ku_VecT<double>& weights, int count);
// Compares running totals over the first min(na, nb) entries: 1 at the first
// entry where a's total exceeds b's, -1 where it is below; all equal: the longer
// list is the greater, equal lengths 0.
int di_compareSphereWeights(const ku_VecT<double>& a, const ku_VecT<double>& b, int na, int nb);
// Sorts the first `count` weights into descending order.
void di_sortSphereWeights(ku_VecT<double>& weights, int count);
// Releases the node's child arrays, depth first.
void di_freeLinkData(linkData& node);
// Sets priority, count, sum and exhausted of n records to zero.
void di_initLinkArrays(linkArray* branches, int n);

#endif
