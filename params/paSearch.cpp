// The process-wide header with its derived tables, and the parameter search of the
// bonded terms: exact key, else weighted best match, else built-in defaults.
#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "dmAromatic.h"
#include "dmIdealGeom.h"
#include "pa.h"
#include "paSearchImpl.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMath.h"
#include "zym/kernel/kuVar.h"

namespace {

// Built-in defaults (J/mol, pm, rad).
constexpr double kSingleBondLength = 154.0;
// The default stretch constants grow with the bond order: 292.88 for a double bond is twice this
// value and 439.32 for a triple bond three times.
constexpr double kSingleBondFConst = 146.44;
constexpr double kDoubleBondLength = 134.0;
constexpr double kDoubleBondFConst = 292.88;
constexpr double kTripleBondLength = 120.4;
constexpr double kTripleBondFConst = 439.32;
constexpr double kAngleFConst = 209200.0;
// The dihedral default is chosen by the parity of the ideal period: an even period puts this value
// in coefficient 1, an odd one puts the next constant in coefficient 2.
constexpr double kEvenDihedFConst = 94140.0;
constexpr double kOddDihedFConst = 4184.0;
constexpr double kOoplFConst = 543920.0;
constexpr double kLinBendFConst = 83680.0;
constexpr double kHBondDistance = 300.0;
constexpr double kHBondDepth = 12552.0;

// Factor between the clash radius of hydrogen and the unit of the hydrogen radius
// table (the same factor turns a Lennard-Jones minimum distance into sigma).
constexpr double kSigmaFactor = 0.890898718;

// Ring penalty by ring class (0: no ring or below 3; 1, 2, 3: sizes 3, 4, 5; 4: 6
// or more).
constexpr int kRingPenalty[5][5] = {
    {0, 6, 4, 1, 1}, {6, 0, 3, 4, 4}, {4, 3, 0, 2, 2}, {1, 4, 2, 0, 1}, {1, 4, 2, 1, 0}};

// Sizes 3, 4 and 5 give classes 1, 2 and 3, and 6 or more gives 4. The ignored value -1 falls in
// class 0 together with "no ring", so the result can index kRingPenalty whatever the size.
inline int ringClass(int size) { return size < 3 ? 0 : (size >= 6 ? 4 : size - 2); }

[[noreturn]] void nilArg(const char* who, const char* what)
{
    std::string text(who);
    text += ": nil ";
    text += what;
    text += " passed!";
    ku_err::ku_assertFail(text.c_str());
}

// The atom is tested before its type, so when both are null the message names dbAtom.
inline void checkTerm(const char* who, db_Atom* a, pa_Atom* t)
{
    if (!a) nilArg(who, "dbAtom");
    if (!t) nilArg(who, "paAtom");
}

inline void checkType(const char* who, pa_Atom* t)
{
    if (!t) nilArg(who, "paAtom");
}

// Builds the integer weight tables from the current discriminator weights.
void buildWeightTables(pai_SearchTables& s)
{
    // One row per record kind: rel points to the relative weight of each position and n is the
    // number of positions, which must not exceed pai_maxPositions.
    struct KindWeights {
        pai_MatchKind kind;
        const double* rel;
        int n;
    };
    static const double one[1] = {1.0};
    const KindWeights kinds[] = {{pai_MatchBond, pa_relBondWeight_g, 2},      {pai_MatchAngle, pa_relAngleWeight_g, 3},
                                 {pai_MatchDihed, pa_relDihedWeight_g, 4},    {pai_MatchOopl, pa_relOoplWeight_g, 4},
                                 {pai_MatchLinBend, pa_relLinBendWeight_g, 3}, {pai_MatchHBond, pa_relHBondWeight_g, 2},
                                 {pai_MatchVdw, one, 1}};
    for (const KindWeights& k : kinds) {
        int* w = s.weights[k.kind];
        bool monotone = true;
        // Slots of positions the kind does not have stay zero, so nothing from an earlier build
        // survives in them.
        for (int i = 0; i < pai_maxPositions * pa_nAtomProperties; ++i) w[i] = 0;
        for (int pos = 0; pos < k.n; ++pos)
            for (int prop = 0; prop < pa_nAtomProperties; ++prop) {
                // The cast drops the fraction: a property weight of 3 at a position with relative
                // weight 0.5 gives 1.5 and is stored as 1. From here on scores are pure integer
                // sums, so ties are exact.
                const int v = static_cast<int>(pa_discriminatorWeight_g[prop] * k.rel[pos]);
                w[pos * pa_nAtomProperties + prop] = v;
                // With a negative weight a partial sum could still fall, and giving up on a record
                // early would be wrong. pai_bestMatch reads this flag to choose between the index
                // walk and the plain scan, and the scan reads it to decide on pruning.
                if (v < 0) monotone = false;
            }
        s.monotone[k.kind] = monotone;
    }
}

void computeHydrogenRadii(pai_SearchTables& s)
{
    db_Elem* h = du_getElem(1);
    const double k = (h ? h->clashRadius() : 0.0) * kSigmaFactor;
    s.hRadius[0] = 0.0;
    s.hRadius[1] = 0.33333 * k;
    s.hRadius[2] = 1.8 * k;
    s.hRadius[3] = 2.7 * k;
    s.hRadiusReady = true;
}

// The match table of a kind, rebuilt when its record index changed. Records whose
// atom count differs from the kind's positions cannot be scored and are left out.
void buildIndex(pai_MatchTable& t, const int* w);

pai_MatchTable& matchTable(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int nPositions)
{
    pai_MatchTable& t = pai_tables().match[kind];
    // The table is reused only if it was built from this very index at the current generation. The
    // address alone would not do, since a later header could have its index at the same place;
    // making or destroying a header changes the generation.
    if (t.built && t.source == &records && t.generation == pai_recordsGeneration() && t.nPositions == nPositions)
        return t;
    t.records.clear();
    t.orders.clear();
    t.props.clear();
    t.nPositions = nPositions;
    // Both bounds belong to the range, and a gap in the index shows up as a null record.
    for (int i = records.lower; i <= records.upper; ++i) {
        pa_IntCrd* rec = records.get(i);
        if (!rec) continue;
        const ku_agIndex<pa_Atom*>& types = rec->atoms;
        // The count alone is not enough: the positions 0 to nPositions - 1 must all lie within the
        // bounds of the atom index, because they are read by number below.
        if (types.count != nPositions || types.lower > 0 || types.upper < nPositions - 1) continue;
        bool complete = true;
        for (int k = 0; k < nPositions && complete; ++k) complete = types.get(k) != nullptr;
        if (!complete) continue;
        t.records.push_back(rec);
        // The bond order sits in bits 1 to 3 of the first key word: a word whose low bits are 1001
        // gives 4, the aromatic order. The searches compare this number with their order filter.
        t.orders.push_back((rec->key[0] >> 1) & 7);
        // Properties are appended record by record, then position by position, so property p of
        // position k in row r is at (r * nPositions + k) * pa_nAtomProperties + p. buildIndex and
        // bestPass rely on this layout.
        for (int k = 0; k < nPositions; ++k)
            for (int p = 0; p < pa_nAtomProperties; ++p) t.props.push_back(types.get(k)->props[p]);
    }
    // The weights only decide the order of the tree levels, which affects how soon a walk can cut
    // branches, not which record it finds.
    buildIndex(t, pai_tables().weights[kind]);
    t.source = &records;
    t.generation = pai_recordsGeneration();
    t.built = true;
    return t;
}

// The index of a table whose rows are in place; w is the kind's weight table.
void buildIndex(pai_MatchTable& t, const int* w)
{
    const int P = t.nPositions;
    const int nRows = static_cast<int>(t.records.size());
    // Distinct types by their properties: types with equal properties cost the same.
    std::map<std::array<int, pa_nAtomProperties>, int> ids;
    std::vector<std::array<int, pa_nAtomProperties>> types;
    // Holds the number of the distinct type at position k of row r, at r * P + k. The walk looks
    // up costs by this number instead of scoring the properties of every record again.
    t.rowTypes.assign(static_cast<size_t>(nRows) * P, 0);
    for (int r = 0; r < nRows; ++r)
        for (int k = 0; k < P; ++k) {
            std::array<int, pa_nAtomProperties> key;
            for (int p = 0; p < pa_nAtomProperties; ++p)
                key[p] = t.props[(static_cast<size_t>(r) * P + k) * pa_nAtomProperties + p];
            // Types are numbered in order of first appearance. If 100 bond records use 20
            // different property sets, a query needs 20 costs per position rather than 100.
            auto it = ids.find(key);
            if (it == ids.end()) {
                it = ids.emplace(key, static_cast<int>(types.size())).first;
                types.push_back(key);
            }
            t.rowTypes[static_cast<size_t>(r) * P + k] = it->second;
        }
    const int U = static_cast<int>(types.size());
    t.nTypes = U;
    // Stored by property, not by type: property p of type u is at p * U + u. costRow can then run
    // along one column per property.
    t.typeProps.assign(static_cast<size_t>(pa_nAtomProperties) * U, 0);
    // Ring penalties looked up ahead of time, with one row of U entries for each ring field and
    // query ring class. Row k * 5 + qc belongs to field k (0 smallest, 1 next smallest), so the
    // next smallest ring must directly follow the smallest among the property indices.
    t.ringCost.assign(static_cast<size_t>(2 * 5) * U, 0);
    for (int u = 0; u < U; ++u) {
        for (int p = 0; p < pa_nAtomProperties; ++p) t.typeProps[static_cast<size_t>(p) * U + u] = types[u][p];
        for (int k = 0; k < 2; ++k)
            for (int qc = 0; qc < 5; ++qc)
                t.ringCost[static_cast<size_t>(k * 5 + qc) * U + u] =
                    kRingPenalty[qc][ringClass(types[u][pa_smallestRingIdx_g + k])];
    }
    // Space for 2 * P cost rows of U entries: the first P serve the query as given, the last P the
    // reversed one. Both blocks are needed at once because the second walk may borrow rows of the
    // first.
    t.cost.assign(static_cast<size_t>(2) * P * U, 0);

    // The most heavily weighted positions first: their costs part the records soonest.
    int order[pai_maxPositions] = {0, 1, 2, 3};
    int weight[pai_maxPositions] = {0, 0, 0, 0};
    // A position counts with the sum of its property weights. For an angle whose positions sum to
    // 10, 30 and 10 the level order becomes 1, 0, 2; the stable sort keeps position 0 ahead of 2
    // on the tie.
    for (int k = 0; k < P; ++k)
        for (int p = 0; p < pa_nAtomProperties; ++p) weight[k] += w[k * pa_nAtomProperties + p];
    std::stable_sort(order, order + P, [&](int a, int b) { return weight[a] > weight[b]; });
    for (int k = 0; k < P; ++k) t.levelPosition[k] = order[k];

    // Rows sorted by bond order, then by the types level by level, then by row.
    std::vector<int> sorted(static_cast<size_t>(nRows));
    for (int r = 0; r < nRows; ++r) sorted[static_cast<size_t>(r)] = r;
    // Level 0 is the bond order; level l > 0 the type at position levelPosition[l - 1].
    auto value = [&](int row, int level) {
        return level == 0 ? t.orders[static_cast<size_t>(row)]
                          : t.rowTypes[static_cast<size_t>(row) * P + t.levelPosition[level - 1]];
    };
    // Rows that agree on every level are ordered by row number, so the first of a group is the
    // earliest record. The leaves built below depend on that.
    std::sort(sorted.begin(), sorted.end(), [&](int a, int b) {
        for (int level = 0; level <= P; ++level) {
            const int va = value(a, level), vb = value(b, level);
            if (va != vb) return va < vb;
        }
        return a < b;
    });
    t.nodes.clear();
    // Appends the nodes of one level over sorted rows [lo, hi) and then their children;
    // answers the range of the appended nodes.
    struct Builder {
        pai_MatchTable& t;
        const std::vector<int>& sorted;
        const decltype(value)& valueOf;
        int P;
        // Siblings must lie side by side in the node list, because a parent stores its children as
        // one range. So all nodes of a level are appended first and the recursion into their
        // children starts only afterwards.
        std::pair<int, int> build(int lo, int hi, int level)
        {
            const int first = static_cast<int>(t.nodes.size());
            for (int i = lo; i < hi;) {
                const int v = valueOf(sorted[static_cast<size_t>(i)], level);
                // Sorting has put equal values next to each other, so one run from i to j becomes
                // one node. For now its begin and end are a range of sorted rows.
                int j = i;
                while (j < hi && valueOf(sorted[static_cast<size_t>(j)], level) == v) ++j;
                t.nodes.push_back(pai_MatchNode{v, i, j});
                i = j;
            }
            const int last = static_cast<int>(t.nodes.size());
            for (int k = first; k < last; ++k) {
                // The range is copied out before the recursion, and nodes are addressed by number
                // throughout: appending children may move the vector's storage, which would leave
                // a reference to a node dangling.
                const int from = t.nodes[static_cast<size_t>(k)].begin, to = t.nodes[static_cast<size_t>(k)].end;
                if (level == P) {
                    // Rows that reach the same leaf have the same bond order and equal type
                    // properties, so they score alike against any query and one of them can stand
                    // for all.
                    t.nodes[static_cast<size_t>(k)].begin = sorted[static_cast<size_t>(from)];  // the earliest row
                } else {
                    // From here on the node's range means its children in the node list instead of
                    // sorted rows.
                    const std::pair<int, int> children = build(from, to, level + 1);
                    t.nodes[static_cast<size_t>(k)].begin = children.first;
                    t.nodes[static_cast<size_t>(k)].end = children.second;
                }
            }
            return {first, last};
        }
    };
    Builder builder{t, sorted, value, P};
    // The top nodes are appended first, so the end of their range is also their number. Three bond
    // rows of order 1 with types (0,1), (0,2) and (0,1), position 0 leading, give one top node,
    // one node for type 0 and two leaves; the leaf for type 1 holds row 0, and row 2 is covered by
    // it.
    t.nTop = builder.build(0, nRows, 0).second;
}

// The cost of every distinct type of the table at one position: w holds the
// position's seven weights, q the query's seven properties.
void costRow(const pai_MatchTable& t, const int* w, const int* q, int* out)
{
    // The five column pointers step through typeProps in property order: effective group, atomic
    // number, hybridization, conjugation, collapsed hydrogens. Renumbering the properties means
    // changing these lines too.
    const int U = t.nTypes;
    const int* g = t.typeProps.data();
    const int* z = g + U;
    const int* hyb = z + U;
    const int* conj = hyb + U;
    const int* nH = conj + U;
    // The query's ring class picks a ready row of penalties; the rows for the next smallest ring
    // begin five further on.
    const int* ring = t.ringCost.data() + static_cast<size_t>(ringClass(q[pa_smallestRingIdx_g])) * U;
    const int* next = t.ringCost.data() + static_cast<size_t>(5 + ringClass(q[pa_nextSmallestRingIdx_g])) * U;
    const int wildValue = pa_WILD_DISC;
    for (int u = 0; u < U; ++u) {
        int d = std::abs(q[pa_effectiveGroupIdx_g] - g[u]);
        // Groups are compared around a circle of 18, so the largest distance is 9: groups 1 and 17
        // differ by 16 and count as 2.
        if (d > 9) d = 18 - d;
        int s = w[pa_effectiveGroupIdx_g] * d;
        s += w[pa_atomicNumberIdx_g] * std::abs(q[pa_atomicNumberIdx_g] - z[u]);
        s += w[pa_hybridizationIdx_g] * std::abs(q[pa_hybridizationIdx_g] - hyb[u]);
        s += w[pa_conjugationIdx_g] * std::abs(q[pa_conjugationIdx_g] - conj[u]);
        s += w[pa_nCollapsedHIdx_g] * std::abs(q[pa_nCollapsedHIdx_g] - nH[u]);
        s += w[pa_smallestRingIdx_g] * ring[u];
        s += w[pa_nextSmallestRingIdx_g] * next[u];
        // A wild type costs a flat 1 whatever the weights and the query, so a type that agrees in
        // all properties, at cost 0, still beats it. scoreRecord must keep to the same arithmetic,
        // or the walk and the scan would disagree.
        if (g[u] == wildValue) s = 1;
        out[u] = s;
    }
}

// One pass over the index: the record with the lowest score not above bound, of
// those the one with the fewest wild types, then the earliest row.
struct IndexWalk {
    const pai_MatchTable& t;
    // Indexed by record position, not by tree level: level lv reads cost[levelPosition[lv]].
    const int* cost[pai_maxPositions];      // per record position: cost of each type
    int rest[pai_maxPositions + 1];         // least cost of the type levels from l on
    // Comes in as the highest score that may be accepted, that value included, and drops to the
    // score of each record taken.
    int score;
    // These two start at their maximum so that the first leaf that just meets the incoming bound
    // is accepted. A row still at INT_MAX after the walk means that nothing was found.
    int wild = INT_MAX;
    int row = INT_MAX;

    void leaf(int r, int s)
    {
        const int* types = t.rowTypes.data() + static_cast<size_t>(r) * t.nPositions;
        int nWild = 0;
        // The effective group is the first column of typeProps, so the type number alone is its
        // index.
        for (int k = 0; k < t.nPositions; ++k) nWild += t.typeProps[static_cast<size_t>(types[k])] == pa_WILD_DISC;
        // The order of visits does not matter, since ties are settled here: with equal scores, row
        // 7 without a wild type is preferred to row 2 with one, and among equal wild counts the
        // lower row wins.
        if (s < score || (s == score && (nWild < wild || (nWild == wild && r < row)))) {
            score = s;
            wild = nWild;
            row = r;
        }
    }

    // Walks the nodes [first, last) of type level lv, with partial as the cost of the type levels
    // above. Here lv counts from 0 without the bond order level, so it is one less than the level
    // number in buildIndex.
    void level(int first, int last, int lv, int partial)
    {
        const pai_MatchNode* nodes = t.nodes.data();
        const int* c = cost[t.levelPosition[lv]];
        // At the last type level a node's begin is a record row, not a child, so the sum is
        // complete and goes straight to leaf.
        if (lv == t.nPositions - 1) {
            for (int k = first; k < last; ++k) {
                const int s = partial + c[nodes[k].value];
                if (s <= score) leaf(nodes[k].begin, s);
            }
            return;
        }
        const int after = rest[lv + 1];
        // The cheapest branch is followed first because it is likely to lower the score early and
        // so spare its siblings.
        int cheapest = first;
        for (int k = first + 1; k < last; ++k)
            if (c[nodes[k].value] < c[nodes[cheapest].value]) cheapest = k;
        // If even the cheapest node plus the least possible rest is above the score, no sibling
        // can do better. Equality has to pass, since a tie may still win by fewer wild types or an
        // earlier row.
        if (partial + c[nodes[cheapest].value] + after > score) return;
        level(nodes[cheapest].begin, nodes[cheapest].end, lv + 1, partial + c[nodes[cheapest].value]);
        for (int k = first; k < last; ++k) {
            if (k == cheapest) continue;
            const int s = partial + c[nodes[k].value];
            // Tested against the score as it now stands, which the branches already walked may
            // have lowered. With score 5, partial 2 and a rest of 1, a node costing 2 is entered
            // and one costing 3 is not.
            if (s + after <= score) level(nodes[k].begin, nodes[k].end, lv + 1, s);
        }
    }

    // Answers the row found, or -1.
    int run(int orderFilter)
    {
        // Built from the last level back: least costs of 1, 0 and 2 give rest = 3, 2, 2, 0. The
        // minimum runs over all types of the table, even those absent at that position, so it may
        // be too low but not too high, and no match is lost by it.
        rest[t.nPositions] = 0;
        for (int lv = t.nPositions - 1; lv >= 0; --lv) {
            const int* c = cost[t.levelPosition[lv]];
            int least = INT_MAX;
            for (int u = 0; u < t.nTypes; ++u) least = std::min(least, c[u]);
            rest[lv] = rest[lv + 1] + least;
        }
        for (int k = 0; k < t.nTop; ++k) {
            const pai_MatchNode& n = t.nodes[static_cast<size_t>(k)];
            // The value of a top node is a bond order; filter 0 admits them all, as the kinds
            // without an order in their key need.
            if (orderFilter != 0 && n.value != orderFilter) continue;
            // A bound of -1, left when the first pass found a score of 0, stops the walk here,
            // because costs are not negative.
            if (rest[0] <= score) level(n.begin, n.end, 0, 0);
        }
        return row == INT_MAX ? -1 : row;
    }
};

// Score of one record (its properties tp) against the query q (integer arithmetic
// only); wild receives the number of its wild atom types. With prune, scoring stops
// as soon as the sum exceeds bound: such a record cannot be taken.
inline int scoreRecord(const int* tp, const int* q, int nPositions, const int* w, bool prune, int bound, int& wild)
{
    // Gives the same sums as adding up costRow's results, but works directly on one record and so
    // needs no index.
    int sum = 0;
    int nWild = 0;
    for (int i = 0; i < nPositions; ++i, tp += pa_nAtomProperties, q += pa_nAtomProperties,
             w += pa_nAtomProperties) {
        if (tp[pa_effectiveGroupIdx_g] == pa_WILD_DISC) {
            ++nWild;
            sum += 1;
        } else {
            int d = std::abs(q[pa_effectiveGroupIdx_g] - tp[pa_effectiveGroupIdx_g]);
            if (d > 9) d = 18 - d;
            sum += w[pa_effectiveGroupIdx_g] * d;
            sum += w[pa_atomicNumberIdx_g] * std::abs(q[pa_atomicNumberIdx_g] - tp[pa_atomicNumberIdx_g]);
            sum += w[pa_hybridizationIdx_g] * std::abs(q[pa_hybridizationIdx_g] - tp[pa_hybridizationIdx_g]);
            sum += w[pa_conjugationIdx_g] * std::abs(q[pa_conjugationIdx_g] - tp[pa_conjugationIdx_g]);
            sum += w[pa_nCollapsedHIdx_g] * std::abs(q[pa_nCollapsedHIdx_g] - tp[pa_nCollapsedHIdx_g]);
            sum += w[pa_smallestRingIdx_g] *
                   kRingPenalty[ringClass(q[pa_smallestRingIdx_g])][ringClass(tp[pa_smallestRingIdx_g])];
            sum += w[pa_nextSmallestRingIdx_g] *
                   kRingPenalty[ringClass(q[pa_nextSmallestRingIdx_g])][ringClass(tp[pa_nextSmallestRingIdx_g])];
        }
        // Stops only above the bound, not at it, so a record that ties is scored in full and its
        // wild count is right. For a record broken off the count may be short, but bestPass
        // rejects it by its score before looking at the count.
        if (prune && sum > bound) break;
    }
    wild = nWild;
    return sum;
}

// One pass of the best match; score comes in as the score to beat (ties broken by
// fewer wild types) and goes out as the score of the record taken. Answers the
// row taken, or -1.
int bestPass(const pai_MatchTable& t, const int* w, bool prune, const int* query, int orderFilter, int& score)
{
    int best = -1;
    int bestWild = INT_MAX;
    // Each record takes this many ints in t.props, 14 for a bond. The loop moves tp along in its
    // header so that rows skipped by the order filter are stepped over as well.
    const int stride = t.nPositions * pa_nAtomProperties;
    const int n = static_cast<int>(t.records.size());
    const int* tp = t.props.data();
    for (int r = 0; r < n; ++r, tp += stride) {
        if (orderFilter != 0 && t.orders[static_cast<size_t>(r)] != orderFilter) continue;
        int wild = 0;
        const int s = scoreRecord(tp, query, t.nPositions, w, prune, score, wild);
        // Rows come in ascending order and a full tie does not replace the record held, so the
        // earliest one stays, as in the index walk. Because bestWild starts at INT_MAX, a record
        // that merely equals the incoming score is also taken; the caller has to tell the two
        // cases apart by the score.
        if ((s == score && wild < bestWild) || s < score) {
            best = r;
            score = s;
            bestWild = wild;
        }
    }
    return best;
}

// Lays the query out like one record of the match table, so that both can be stepped through
// together.
void fillQuery(int* query, pa_Atom* const* types, int n)
{
    for (int i = 0; i < n; ++i)
        for (int p = 0; p < pa_nAtomProperties; ++p) query[i * pa_nAtomProperties + p] = types[i]->props[p];
}

// Writes a record's reference value, count and coefficients.
void takeRecord(pa_IntCrd* rec, double& ref, int& n, ku_VecT<double>& c)
{
    ref = rec->refValue;
    // A record without coefficient data gives n = 0. Elements 0 to n - 1 of c are the ones
    // written, so callers must go by n and not by the size of the vector.
    n = rec->nParamData > 0 && rec->paramData ? rec->nParamData : 0;
    for (int i = 0; i < n; ++i) c.set(i, rec->paramData[i]);
}

void setCoefficients(ku_VecT<double>& c, int& n, double c0, double c1)
{
    n = 2;
    c.set(0, c0);
    c.set(1, c1);
}

void sendDefaultUsed()
{
    if (pai_tables().verbose) pai_paramChannel().ku_sendMsg("PADefaultUsed", true);
}

// A scratch atom type for the overloads that type atoms themselves.
pa_Atom* scratchType(int i)
{
    // Each slot is created at first use and then kept, so the pointer handed out is shared: typing
    // another atom into the same slot overwrites the earlier type. The atoms of one term therefore
    // need different slots.
    pai_SearchTables& s = pai_tables();
    if (!s.scratch[i]) s.scratch[i] = pa_cAtom();
    return s.scratch[i];
}

pa_Atom* typeInContext(pa_Param* p, db_Atom* a, int nH, int slot, const char* who)
{
    if (!p) nilArg(who, "paParam");
    if (!a) nilArg(who, "dbAtom");
    // An atom is typed with the data of its context, so it must belong to the frag attached to
    // that context. The null tests come first because this comparison reads both objects.
    if (a->frag() != pa_fParamFrag(p)) ku_err::ku_assertFail("pa: dbFrag mismatch!");
    pa_Atom* t = scratchType(slot);
    pa_parameterizeAtom(p, a, nH, t);
    return t;
}

// --- the best match of each bonded kind ---------------------------------------------------

pa_IntCrd* bestBond(pa_Header* h, pa_Atom* a, pa_Atom* b, pa_BondOrderType order)
{
    // The pointers are this function's own copies, so the caller's order of the types is not
    // disturbed. The two arrays are the two directions in which the same bond can be read.
    pa_canonicalizeBondAtoms(a, b);
    pa_Atom* p1[2] = {a, b};
    pa_Atom* p2[2] = {b, a};
    return pai_bestMatch(h->bonds, pai_MatchBond, 2, p1, p2, static_cast<int>(order));
}

pa_IntCrd* bestAngle(pa_Header* h, pa_Atom* a, pa_Atom* b, pa_Atom* c)
{
    pa_canonicalizeAngleAtoms(a, b, c);
    pa_Atom* p1[3] = {a, b, c};
    pa_Atom* p2[3] = {c, b, a};
    return pai_bestMatch(h->angles, pai_MatchAngle, 3, p1, p2, 0);
}

pa_IntCrd* bestDihed(pa_Header* h, pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d, pa_BondOrderType order)
{
    pa_canonicalizeDihedAtoms(a, b, c, d);
    pa_Atom* p1[4] = {a, b, c, d};
    // Reversing the chain leaves the same central bond between positions 1 and 2, so one order
    // filter serves both directions.
    pa_Atom* p2[4] = {d, c, b, a};
    return pai_bestMatch(h->diheds, pai_MatchDihed, 4, p1, p2, static_cast<int>(order));
}

pa_IntCrd* bestOopl(pa_Header* h, pa_Atom* a, pa_Atom* b, pa_Atom* c, pa_Atom* d)
{
    pa_canonicalizeOoplAtoms(a, b, c, d);
    pa_Atom* p1[4] = {a, b, c, d};
    // Not a reversal as in the other kinds: positions 0 and 2 stay put while 1 and 3 change
    // places.
    pa_Atom* p2[4] = {a, d, c, b};
    return pai_bestMatch(h->oopls, pai_MatchOopl, 4, p1, p2, 0);
}

pa_IntCrd* bestLinBend(pa_Header* h, pa_Atom* a, pa_Atom* b, pa_Atom* c)
{
    pa_canonicalizeLinBendAtoms(a, b, c);
    pa_Atom* p1[3] = {a, b, c};
    pa_Atom* p2[3] = {c, b, a};
    return pai_bestMatch(h->linBends, pai_MatchLinBend, 3, p1, p2, 0);
}

// Exact key, else (sending the kind's match message) the best match.
template <class BestFn>
pa_IntCrd* findRecord(pa_Header* h, pa_IntCrd* key, const char* matchMsg, db_Atom* const* atoms, int nAtoms,
                      short& exact, BestFn best)
{
    // exact tells the two ways of finding a record apart: 1 for the key, 0 for the weighted match.
    // It is 0 as well when best finds nothing, so callers look at the returned record to decide on
    // defaults.
    pa_IntCrd* rec = pai_exactLookup(h, key);
    if (rec) {
        exact = 1;
        return rec;
    }
    exact = 0;
    // The match message goes out before the search is made, hence even when no record turns up.
    // The overloads that have types only pass null atoms, and then neither message is sent.
    if (atoms) pai_sendTermMessage(matchMsg, atoms, nAtoms);
    rec = best();
    if (rec && atoms) pai_sendVerboseMatch(rec);
    return rec;
}

// The default length of a bond: the sum of the two types' van der Waals length
// contributions when both types have a van der Waals record by exact key, else the
// table length of the order.
double defaultBondLength(pa_Header* h, pa_Atom* t1, pa_Atom* t2, pa_BondOrderType order)
{
    // A negative start means "not known yet", and it stays that way if either type lacks its
    // record. Contributions of 77 and 60 would give 137 pm, whatever the bond order.
    double ref = -1.0;
    pa_IntCrd* v1 = pai_exactLookup(h, pa_makeVdwDiscStr(t1));
    if (v1) {
        pa_IntCrd* v2 = pai_exactLookup(h, pa_makeVdwDiscStr(t2));
        if (v2) ref = pai_coefficient(v1, 2) + pai_coefficient(v2, 2);
    }
    // A sum of zero is no length at all: it counts as missing, like a negative one.
    if (ref <= 0.0) {
        switch (order) {
        case pa_BondDouble:
            ref = kDoubleBondLength;
            break;
        case pa_BondTriple:
            ref = kTripleBondLength;
            break;
        // Aromatic bonds have no entry of their own here and take the single bond length;
        // defaultBondFConst treats them alike.
        default:
            ref = kSingleBondLength;
            break;
        }
    }
    return ref;
}

double defaultBondFConst(pa_BondOrderType order)
{
    switch (order) {
    case pa_BondDouble:
        return kDoubleBondFConst;
    case pa_BondTriple:
        return kTripleBondFConst;
    default:
        return kSingleBondFConst;
    }
}

// Puts the ring fields of an angle end type back when the search returns, however
// it returns.
class RingFieldsGuard {
public:
    // The destructor of a guard whose clear was not called does nothing. Copying is ruled out
    // because a second guard would write the saved fields back again, perhaps over later changes.
    RingFieldsGuard() = default;
    RingFieldsGuard(const RingFieldsGuard&) = delete;
    RingFieldsGuard& operator=(const RingFieldsGuard&) = delete;
    // Saves one type's fields, so call it at most once per guard; a second call would forget the
    // first type. The discriminator string is made anew after zeroing so that it agrees with the
    // changed properties.
    void clear(pa_Atom* t)
    {
        type_ = t;
        ring_ = t->props[pa_smallestRingIdx_g];
        next_ = t->props[pa_nextSmallestRingIdx_g];
        t->props[pa_smallestRingIdx_g] = 0;
        t->props[pa_nextSmallestRingIdx_g] = 0;
        pa_setAtomDiscStr(t);
    }
    // The string is rebuilt after the fields are back, for the same reason as in clear. This also
    // runs when the search leaves by an exception.
    ~RingFieldsGuard()
    {
        if (!type_) return;
        type_->props[pa_smallestRingIdx_g] = ring_;
        type_->props[pa_nextSmallestRingIdx_g] = next_;
        pa_setAtomDiscStr(type_);
    }

private:
    pa_Atom* type_ = nullptr;
    int ring_ = 0;
    int next_ = 0;
};

inline bool inSmallRing(const pa_Atom* t)
{
    // Sizes 1 to 5 count; 0 and the ignored value -1 do not.
    const int r = t->props[pa_smallestRingIdx_g];
    return r >= 1 && r <= 5;
}

inline bool atomsInOneRing(pa_Param* p, db_Atom* x, db_Atom* y)
{
    dm_Cycle* rings = pa_fParamCycle(p);
    return rings && dm_tAtomsInSameCycle(rings, x, y);
}

}  // namespace

// =====================================================================================
// Shared internals
// =====================================================================================

pai_SearchTables& pai_tables()
{
    // Made at first use and not deleted, so the reference stays valid for the whole life of the
    // process, including the destruction of other static objects.
    static pai_SearchTables* s = new pai_SearchTables();
    return *s;
}

const double* pai_hydrogenRadii()
{
    pai_SearchTables& s = pai_tables();
    // The radii can be asked for before any header exists; they are then computed here.
    // pa_fPAHeader computes them afresh when it builds a header.
    if (!s.hRadiusReady) computeHydrogenRadii(s);
    return s.hRadius;
}

pa_IntCrd* pai_exactLookup(pa_Header* header, pa_IntCrd* key)
{
    ku_PTreeRecord* found = nullptr;
    // The parameter tree has precedence, and the match tree is asked only if it gave nothing.
    // Either tree may be absent; without both the answer is null.
    if (header->paramTree) found = header->paramTree->ku_findPTreeRecord(key);
    if (!found && header->matchTree) found = header->matchTree->ku_findPTreeRecord(key);
    return found ? static_cast<pa_IntCrd*>(found) : nullptr;
}

pa_IntCrd* pai_bestMatch(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int nPositions,
                         pa_Atom* const* pass1, pa_Atom* const* pass2, int orderFilter)
{
    pai_SearchTables& s = pai_tables();
    // The walk cuts branches by lower bounds, which hold only while no weight is negative.
    // Otherwise the scan scores the records in full.
    if (!s.monotone[kind]) return pai_bestMatchScan(records, kind, nPositions, pass1, pass2, orderFilter);
    pai_MatchTable& t = matchTable(records, kind, nPositions);
    if (t.records.empty()) return nullptr;
    const int* w = s.weights[kind];
    const int P = nPositions;
    const size_t U = static_cast<size_t>(t.nTypes);
    int query[pai_maxPositions * pa_nAtomProperties] = {};
    fillQuery(query, pass1, P);
    // INT_MAX as the bound lets the first pass accept any record with a fitting bond order.
    IndexWalk walk1{t, {}, {}, INT_MAX};
    for (int k = 0; k < P; ++k) {
        int* row = t.cost.data() + k * U;
        costRow(t, w + k * pa_nAtomProperties, query + k * pa_nAtomProperties, row);
        walk1.cost[k] = row;
    }
    const int best1 = walk1.run(orderFilter);
    // If the first pass finds nothing, no record passes the order filter, and since the filter is
    // the same for the reversed query a second pass could not succeed either.
    if (!pass2 || best1 < 0) return best1 >= 0 ? t.records[static_cast<size_t>(best1)] : nullptr;
    // The reversed orientation: a position whose query type and weights equal those of
    // a position of the first pass shares its costs.
    fillQuery(query, pass2, P);
    // One below the first score: the reversed orientation must be strictly better to replace the
    // record, so on a tie the first orientation keeps it.
    IndexWalk walk2{t, {}, {}, walk1.score - 1};
    for (int k = 0; k < P; ++k) {
        const int* wk = w + k * pa_nAtomProperties;
        // Types are compared by address, as the two arrays hold the same pointers in another
        // order. For an angle the centre shares its row, and the ends share theirs when both end
        // positions have equal weights; then no cost is computed again.
        for (int j = 0; j < P && !walk2.cost[k]; ++j)
            if (pass2[k] == pass1[j] && std::equal(wk, wk + pa_nAtomProperties, w + j * pa_nAtomProperties))
                walk2.cost[k] = walk1.cost[j];
        if (walk2.cost[k]) continue;
        // Rows from the second block, because the first block is still being read through the
        // shared pointers.
        int* row = t.cost.data() + (P + k) * U;
        costRow(t, wk, query + k * pa_nAtomProperties, row);
        walk2.cost[k] = row;
    }
    const int best2 = walk2.run(orderFilter);
    return t.records[static_cast<size_t>(best2 >= 0 ? best2 : best1)];
}

pa_IntCrd* pai_bestMatchScan(const ku_agIndex<pa_IntCrd*>& records, pai_MatchKind kind, int nPositions,
                             pa_Atom* const* pass1, pa_Atom* const* pass2, int orderFilter)
{
    pai_SearchTables& s = pai_tables();
    const pai_MatchTable& t = matchTable(records, kind, nPositions);
    const int* w = s.weights[kind];
    // Pruning needs the same condition as the index walk. This function also serves tables with
    // negative weights, and then each record is summed to the end.
    const bool prune = s.monotone[kind];
    int query[pai_maxPositions * pa_nAtomProperties] = {};
    fillQuery(query, pass1, nPositions);
    int score1 = INT_MAX;
    const int best1 = bestPass(t, w, prune, query, orderFilter, score1);
    int best = best1;
    if (pass2) {
        fillQuery(query, pass2, nPositions);
        int score2 = score1;
        const int best2 = bestPass(t, w, prune, query, orderFilter, score2);
        // The second pass starts from the first score and may answer a record that only equals it.
        // The test for a strictly lower score keeps the first orientation's record in that case.
        if (best2 >= 0 && score2 < score1) best = best2;
    }
    return best >= 0 ? t.records[static_cast<size_t>(best)] : nullptr;
}

void pai_clearMatchTables()
{
    // Only the source, the flag and the rows are reset. The index arrays may still hold old data,
    // but with built false matchTable refills them before they are read.
    for (pai_MatchTable& t : pai_tables().match) {
        t.source = nullptr;
        t.built = false;
        t.records.clear();
        t.orders.clear();
        t.props.clear();
    }
}

const ku_msg& pai_paramChannel()
{
    static const ku_msg* channel = new ku_msg(1, 18);
    return *channel;
}

void pai_sendTermMessage(const char* identifier, db_Atom* const* atoms, int nAtoms)
{
    if (!pai_tables().verbose) return;
    ku_msgStream m = pai_paramChannel().ku_sendMsg(identifier, true);
    // An atom adds two fields, its element symbol and its position counted from 1, so node 4 is
    // shown as 5. A null atom adds the single field -1, and an unknown element an empty symbol.
    for (int i = 0; i < nAtoms; ++i) {
        db_Atom* a = atoms[i];
        if (!a) {
            m << -1;
            continue;
        }
        db_Elem* elem = db_gNodeElem(a);
        m << (elem ? db_gElemSymbol(elem) : ku_str("")) << (db_gxFragNode(a) + 1);
    }
}

void pai_sendVerboseMatch(pa_IntCrd* rec)
{
    if (!pai_tables().verbose) return;
    std::string text = "Parameter matched =";
    const ku_agIndex<pa_Atom*>& types = rec->atoms;
    for (int i = types.lower; i <= types.upper; ++i) {
        const pa_Atom* t = types.get(i);
        if (!t) continue;
        text += ' ';
        text += t->name.c_str();
    }
    pai_paramChannel().ku_sendMsg("PAVerboseMatch", true) << text;
}

// =====================================================================================
// The process-wide header
// =====================================================================================

pa_Header* pa_fPAHeader()
{
    pa_Header*& slot = pai_processHeader();
    if (slot) return slot;
    pai_SearchTables& s = pai_tables();
    // The report setting is read when a header is built, not at each search, so a change to it
    // shows only once the header has been purged and made again.
    s.verbose = ku_varGetInt(ku_varGet("forceField.paramReport")) == 1;
    // The file is read into a header of our own; it becomes the process-wide header
    // only when the whole file was read and the tables built, so a failed read
    // leaves nothing behind and the next request tries again.
    pa_Header* header = nullptr;
    pa_parseParameters(header);
    if (!header) ku_err::ku_assertFail("pa: null paHeader returned!");
    // Must follow the parse, which is what publishes the discriminator weights of the file. The
    // match tables are cleared after that, since their level order came from the earlier weights.
    buildWeightTables(s);
    computeHydrogenRadii(s);
    pai_clearMatchTables();
    slot = header;
    return slot;
}

// =====================================================================================
// Defaults
// =====================================================================================

double pa_gDefaultSingleBondLength() { return kSingleBondLength; }
double pa_gDefaultSingleBondFConst() { return kSingleBondFConst; }
double pa_gDefaultDoubleBondLength() { return kDoubleBondLength; }
double pa_gDefaultDoubleBondFConst() { return kDoubleBondFConst; }
double pa_gDefaultTripleBondLength() { return kTripleBondLength; }
double pa_gDefaultTripleBondFConst() { return kTripleBondFConst; }
double pa_gDefaultAngleFConst() { return kAngleFConst; }
double pa_gDefaultEvenDihedFConst() { return kEvenDihedFConst; }
double pa_gDefaultOddDihedFConst() { return kOddDihedFConst; }
double pa_gDefaultOoplFConst() { return kOoplFConst; }
double pa_gDefaultLinBendFConst() { return kLinBendFConst; }
void pa_gDefaultHBondParams(double& r, double& e)
{
    r = kHBondDistance;
    e = kHBondDepth;
}

// =====================================================================================
// Searches with molecule atoms
// =====================================================================================

short pa_searchBondParams(pa_Param*, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2, double& ref,
                          int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchBondParams";
    checkTerm(who, a1, t1);
    checkTerm(who, a2, t2);
    // Atoms that are not bonded give order 1, so they are searched and defaulted like a single
    // bond.
    const pa_BondOrderType order = pai_gAtomsBondOrder(a1, a2);
    pa_Header* h = pa_fPAHeader();
    short exact = 0;
    pa_IntCrd* rec = nullptr;
    // Without bond records both the key and the best match are skipped and the defaults follow
    // directly.
    if (pa_sHeaderBondIntCrd(h) > 0) {
        db_Atom* atoms[2] = {a1, a2};
        rec = findRecord(h, pa_makeBondDiscStr(t1, t2, order), "PABondMatch", atoms, 2, exact,
                         [&] { return bestBond(h, t1, t2, order); });
    }
    if (rec) {
        takeRecord(rec, ref, n, c);
        return exact;
    }
    sendDefaultUsed();
    ref = defaultBondLength(h, t1, t2, order);
    // A double bond, for example, gets n = 2 with coefficients 0 and 292.88, the same form as a
    // record: a zero linear term, then the quadratic one. The return value 0 is shared with a
    // weighted match, so it says "not exact" rather than "default".
    setCoefficients(c, n, 0.0, defaultBondFConst(order));
    return 0;
}

short pa_searchAngleParams(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2,
                           pa_Param* p3, db_Atom* a3, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchAngleParams";
    checkTerm(who, a1, t1);
    checkTerm(who, a2, t2);
    checkTerm(who, a3, t3);

    // An end in a small ring of its own, outside the ring the other end shares with
    // the centre, is matched without its ring fields; they are put back on return.
    RingFieldsGuard guard;
    // Applies when both ends are typed in one context and lie in rings of up to 5, unless the
    // sizes are equal and the two share a ring. If atom 1 shares a ring with the centre, the type
    // of atom 3 is cleared, else that of atom 1. This must come before the key is made, since both
    // the key and the weighted match are to see the cleared fields.
    if (p1 && p1 == p3 && inSmallRing(t1) && inSmallRing(t3) &&
        !(t1->props[pa_smallestRingIdx_g] == t3->props[pa_smallestRingIdx_g] && atomsInOneRing(p1, a1, a3)))
        guard.clear(atomsInOneRing(p1, a1, a2) ? t3 : t1);

    pa_Header* h = pa_fPAHeader();
    short exact = 0;
    pa_IntCrd* rec = nullptr;
    if (pa_sHeaderAngleIntCrd(h) > 0) {
        db_Atom* atoms[3] = {a1, a2, a3};
        rec = findRecord(h, pa_makeAngleDiscStr(t1, t2, t3), "PAAngleMatch", atoms, 3, exact,
                         [&] { return bestAngle(h, t1, t2, t3); });
    }
    if (rec) {
        takeRecord(rec, ref, n, c);
        // A nitrogen centre with these hybridization and conjugation values is given a straight
        // angle in place of the record's reference. The coefficients stay those of the record, and
        // the rule covers exact and weighted matches but not the defaults below.
        const int* cp = t2->props;
        if (cp[pa_hybridizationIdx_g] == 9 && cp[pa_atomicNumberIdx_g] == 7 && cp[pa_conjugationIdx_g] == 1)
            ref = ku_pi_g;
        return exact;
    }
    sendDefaultUsed();
    // No table is used for the angle itself: it comes from the ideal geometry of the three atoms,
    // and only the force constant is fixed.
    ref = dm_getIdealBondAngle(a1, a2, a3);
    setCoefficients(c, n, 0.0, kAngleFConst);
    return 0;
}

short pa_searchDihedParams(pa_Param*, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2, pa_Param*,
                           db_Atom* a3, pa_Atom* t3, pa_Param*, db_Atom* a4, pa_Atom* t4, int& n, ku_VecT<double>& c,
                           double& phase)
{
    static const char* who = "pa_searchDihedParams";
    checkTerm(who, a1, t1);
    checkTerm(who, a2, t2);
    checkTerm(who, a3, t3);
    checkTerm(who, a4, t4);
    // The order that goes into the key is that of the central bond, between atoms 2 and 3.
    const pa_BondOrderType order = pai_gAtomsBondOrder(a2, a3);
    phase = 0.0;
    pa_Header* h = pa_fPAHeader();
    short exact = 0;
    pa_IntCrd* rec = nullptr;
    if (pa_sHeaderDihedIntCrd(h) > 0) {
        db_Atom* atoms[4] = {a1, a2, a3, a4};
        rec = findRecord(h, pa_makeDihedDiscStr(t1, t2, t3, t4, order), "PADihedMatch", atoms, 4, exact,
                         [&] { return bestDihed(h, t1, t2, t3, t4, order); });
    }
    if (rec) {
        // A dihedral record has its phase where other kinds keep a reference length or angle.
        takeRecord(rec, phase, n, c);
    } else {
        sendDefaultUsed();
        // Only the parity of the ideal period of the central bond is used; central
        // atoms that are not bonded count as a single bond (period 3).
        int period = 3;
        double angle = 0.0;
        if (du_f2Atom1Atom2Bond(a2, a3)) dm_getIdealTorsionAngle(a1, a2, a3, a4, period, angle);
        // Coefficient i belongs to period i + 1. Period 2 gives {0, 94140}; period 3 gives {0, 0,
        // 4184} with n = 3. An ideal period of 6 is even and so ends up with the period 2 term.
        if (period % 2 == 0) {
            setCoefficients(c, n, 0.0, kEvenDihedFConst);
        } else {
            n = 3;
            c.set(0, 0.0);
            c.set(1, 0.0);
            c.set(2, kOddDihedFConst);
        }
        exact = 0;
    }
    // Done last so that it also overrides the phase of a matched record. The setting is looked up
    // at each call, unlike the report setting.
    if (ku_varGetBoolean(ku_varGet("forceField.ignorePhase"))) phase = 0.0;
    return exact;
}

short pa_searchOoplParams(pa_Param*, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2, pa_Param*,
                          db_Atom* a3, pa_Atom* t3, pa_Param*, db_Atom* a4, pa_Atom* t4, double& ref, int& n,
                          ku_VecT<double>& c)
{
    static const char* who = "pa_searchOoplParams";
    checkTerm(who, a1, t1);
    checkTerm(who, a2, t2);
    checkTerm(who, a3, t3);
    checkTerm(who, a4, t4);
    pa_Header* h = pa_fPAHeader();
    short exact = 0;
    pa_IntCrd* rec = nullptr;
    if (pa_sHeaderOoplIntCrd(h) > 0) {
        db_Atom* atoms[4] = {a1, a2, a3, a4};
        rec = findRecord(h, pa_makeOoplDiscStr(t1, t2, t3, t4), "PAOoplMatch", atoms, 4, exact,
                         [&] { return bestOopl(h, t1, t2, t3, t4); });
    }
    if (rec) {
        takeRecord(rec, ref, n, c);
        return exact;
    }
    sendDefaultUsed();
    // The default reference is zero, that is, no deviation from the plane; the linear coefficient
    // is zero too.
    ref = 0.0;
    setCoefficients(c, n, 0.0, kOoplFConst);
    return 0;
}

short pa_searchLinBendParams(pa_Param*, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2, pa_Param*,
                             db_Atom* a3, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchLinBendParams";
    checkTerm(who, a1, t1);
    checkTerm(who, a2, t2);
    checkTerm(who, a3, t3);
    pa_Header* h = pa_fPAHeader();
    short exact = 0;
    pa_IntCrd* rec = nullptr;
    if (pa_sHeaderLinBendIntCrd(h) > 0) {
        db_Atom* atoms[3] = {a1, a2, a3};
        rec = findRecord(h, pa_makeLinBendDiscStr(t1, t2, t3), "PALinBMatch", atoms, 3, exact,
                         [&] { return bestLinBend(h, t1, t2, t3); });
    }
    if (rec) {
        takeRecord(rec, ref, n, c);
        return exact;
    }
    sendDefaultUsed();
    ref = 0.0;
    setCoefficients(c, n, 0.0, kLinBendFConst);
    return 0;
}

// --- with collapsed-hydrogen counts ------------------------------------------------------------

short pa_searchBondParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& ref, int& n,
                          ku_VecT<double>& c)
{
    static const char* who = "pa_searchBondParams";
    // Each atom gets its own scratch slot, so typing the second does not overwrite the first. Both
    // atoms are checked against the frag of the one context p.
    pa_Atom* t1 = typeInContext(p, a1, h1, 0, who);
    pa_Atom* t2 = typeInContext(p, a2, h2, 1, who);
    return pa_searchBondParams(p, a1, t1, p, a2, t2, ref, n, c);
}

short pa_searchAngleParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                           double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchAngleParams";
    pa_Atom* t1 = typeInContext(p, a1, h1, 0, who);
    pa_Atom* t2 = typeInContext(p, a2, h2, 1, who);
    pa_Atom* t3 = typeInContext(p, a3, h3, 2, who);
    // The same context is passed for both ends, so the small-ring rule of the main angle search
    // can take effect. It changes a scratch type and restores it on return.
    return pa_searchAngleParams(p, a1, t1, p, a2, t2, p, a3, t3, ref, n, c);
}

short pa_searchDihedParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                           db_Atom* a4, int h4, int& n, ku_VecT<double>& c, double& phase)
{
    static const char* who = "pa_searchDihedParams";
    pa_Atom* t1 = typeInContext(p, a1, h1, 0, who);
    pa_Atom* t2 = typeInContext(p, a2, h2, 1, who);
    pa_Atom* t3 = typeInContext(p, a3, h3, 2, who);
    pa_Atom* t4 = typeInContext(p, a4, h4, 3, who);
    // Slots 0 to 3 are all in use here, the largest number any term needs.
    return pa_searchDihedParams(p, a1, t1, p, a2, t2, p, a3, t3, p, a4, t4, n, c, phase);
}

short pa_searchOoplParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                          db_Atom* a4, int h4, double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchOoplParams";
    pa_Atom* t1 = typeInContext(p, a1, h1, 0, who);
    pa_Atom* t2 = typeInContext(p, a2, h2, 1, who);
    pa_Atom* t3 = typeInContext(p, a3, h3, 2, who);
    pa_Atom* t4 = typeInContext(p, a4, h4, 3, who);
    return pa_searchOoplParams(p, a1, t1, p, a2, t2, p, a3, t3, p, a4, t4, ref, n, c);
}

short pa_searchLinBendParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, db_Atom* a3, int h3,
                             double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchLinBendParams";
    pa_Atom* t1 = typeInContext(p, a1, h1, 0, who);
    pa_Atom* t2 = typeInContext(p, a2, h2, 1, who);
    pa_Atom* t3 = typeInContext(p, a3, h3, 2, who);
    return pa_searchLinBendParams(p, a1, t1, p, a2, t2, p, a3, t3, ref, n, c);
}

// --- with atom types only ---------------------------------------------------------------------

short pa_searchBondParams(pa_Atom* t1, pa_Atom* t2, pa_BondOrderType order, double& ref, int& n,
                          ku_VecT<double>& c)
{
    static const char* who = "pa_searchBondParams";
    checkType(who, t1);
    checkType(who, t2);
    // With types only there are no built-in defaults: if no record is found, n stays 0 and ref is
    // left as the caller had it. Test n rather than the return value, which is 0 for a weighted
    // match too.
    n = 0;
    pa_Header* h = pa_fPAHeader();
    if (pa_sHeaderBondIntCrd(h) == 0) return 0;
    short exact = 0;
    pa_IntCrd* rec = findRecord(h, pa_makeBondDiscStr(t1, t2, order), "", nullptr, 0, exact,
                                [&] { return bestBond(h, t1, t2, order); });
    if (rec) takeRecord(rec, ref, n, c);
    return exact;
}

short pa_searchAngleParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchAngleParams";
    checkType(who, t1);
    checkType(who, t2);
    checkType(who, t3);
    n = 0;
    pa_Header* h = pa_fPAHeader();
    if (pa_sHeaderAngleIntCrd(h) == 0) return 0;
    short exact = 0;
    // Unlike the search with atoms, this one neither clears ring fields nor sets a straight angle:
    // it reports what the records hold for the types as given.
    pa_IntCrd* rec = findRecord(h, pa_makeAngleDiscStr(t1, t2, t3), "", nullptr, 0, exact,
                                [&] { return bestAngle(h, t1, t2, t3); });
    if (rec) takeRecord(rec, ref, n, c);
    return exact;
}

short pa_searchDihedParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, pa_Atom* t4, pa_BondOrderType order, int& n,
                           ku_VecT<double>& c, double& phase)
{
    static const char* who = "pa_searchDihedParams";
    checkType(who, t1);
    checkType(who, t2);
    checkType(who, t3);
    checkType(who, t4);
    n = 0;
    // Set before the test for an empty section, so phase has a value on every return.
    phase = 0.0;
    pa_Header* h = pa_fPAHeader();
    if (pa_sHeaderDihedIntCrd(h) == 0) return 0;
    short exact = 0;
    pa_IntCrd* rec = findRecord(h, pa_makeDihedDiscStr(t1, t2, t3, t4, order), "", nullptr, 0, exact,
                                [&] { return bestDihed(h, t1, t2, t3, t4, order); });
    if (rec) takeRecord(rec, phase, n, c);
    return exact;
}

short pa_searchOoplParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, pa_Atom* t4, double& ref, int& n,
                          ku_VecT<double>& c)
{
    static const char* who = "pa_searchOoplParams";
    checkType(who, t1);
    checkType(who, t2);
    checkType(who, t3);
    checkType(who, t4);
    pa_Header* h = pa_fPAHeader();
    if (pa_sHeaderOoplIntCrd(h) == 0) return 0;
    short exact = 0;
    // The weighted match still tries both placements of types 2 and 4 through bestOopl; only the
    // messages are dropped.
    pa_IntCrd* rec = findRecord(h, pa_makeOoplDiscStr(t1, t2, t3, t4), "", nullptr, 0, exact,
                                [&] { return bestOopl(h, t1, t2, t3, t4); });
    if (rec) takeRecord(rec, ref, n, c);
    return exact;
}

short pa_searchLinBendParams(pa_Atom* t1, pa_Atom* t2, pa_Atom* t3, double& ref, int& n, ku_VecT<double>& c)
{
    static const char* who = "pa_searchLinBendParams";
    checkType(who, t1);
    checkType(who, t2);
    checkType(who, t3);
    pa_Header* h = pa_fPAHeader();
    if (pa_sHeaderLinBendIntCrd(h) == 0) return 0;
    short exact = 0;
    pa_IntCrd* rec = findRecord(h, pa_makeLinBendDiscStr(t1, t2, t3), "", nullptr, 0, exact,
                                [&] { return bestLinBend(h, t1, t2, t3); });
    if (rec) takeRecord(rec, ref, n, c);
    // 1 means the key was found. 0 covers a weighted match, whose values have been written, as
    // well as no match, where the outputs are untouched.
    return exact;
}
