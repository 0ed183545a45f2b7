// CIP neighbour ranking of one stereo centre in one conformation.
//
// di_setAtomChirality ranks the neighbours of a candidate centre by the CIP
// sequence rules on the hierarchical digraph of the centre and turns the positions
// of the ranked neighbours into a sense of rotation. The digraph has one node per
// path from the centre; ring closures and the extra orders of multiple bonds give
// duplicate atoms (the duplicated atomic number, phantom substituents), an aromatic
// atom one duplicate with the mean atomic number of its Kekule partners, and a
// double bond from P, S or a heavier atom of their groups to a terminal chalcogen
// counts as single (P=O as P+-O-). Two neighbours are compared rule by rule, each
// rule over the whole digraph before the next: 1a atomic number, 1b duplicates of
// atoms nearer the centre first, 2 atomic mass, 3 seqcis before seqtrans, 4a
// stereogenic before not, 4b like before unlike, 5 R before S, exploring sphere by
// sphere and, within a sphere, branch by branch in the order of their ranks. The
// descriptors that rules 3 to 5 need are found on the digraph itself from the
// coordinates (auxiliary descriptors), not from recorded chirality. A centre that
// only rule 5 decides is pseudo-asymmetric: it is ranked by the pass of subrule 5
// (r/s) and left open by the others (R/S). The ranking owns nothing beyond one
// call but a scratch digraph it reuses.
//
// The weights and sphere helpers below (di_processSubrule to di_initLinkArrays, on
// linkData and linkArray) are the real-number weighting scheme the ranking once
// used; they stay part of the interface, but the ranking no longer calls them.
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
// for a determined sense, 0 when they cannot be ranked (two neighbours that no rule
// separates, fewer than three or more than six bonds, a digraph too large to
// finish, a neighbour used for the sense lying on the centre's point, or a centre
// of the other pass: subrule 5 ranks only the pseudo-asymmetric centres, subrules
// 1 and 2 only the others). +1: with the lowest-ranked neighbour pointing away
// (with three bonds, the lone pair), the other three run clockwise from the
// highest rank down. When a sense is determined, ranked[p - 1] receives the
// neighbour of priority p. The two bits are not used and stay as the caller handed
// them over (cleared); root is set to the centre without children. An unknown
// subrule is the kernel error of di_processSubrule. A null centre (or one of no
// fragment) and a null conformation are the assertions
// "di_setAtomChirality : null centre!!\n" and "... : null conf!!\n".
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
