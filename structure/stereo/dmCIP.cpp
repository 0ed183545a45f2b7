// CIP neighbour ranking of one stereo centre (see dmCIP.h).
#include "dmCIP.h"

#include "dmVector.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"

namespace {

// Two totals closer than this count as equal when exhausted branches are compared.
constexpr double kTieTolerance = 0.01;
// Spheres compared beyond the neighbours before a tie is given up.
constexpr int kMaxSpheres = 10;

bool withinTolerance(double a, double b)
{
    double d = a - b;
    return d > -kTieTolerance && d < kTieTolerance;
}

bool isMultiple(int code) { return code == 200 || code == 201 || code == 300 || code == 301; }

// Gives `node` a fresh array of `count` empty child slots.
void allocChildren(linkData& node, int count)
{
    node.count = count;
    node.children = count > 0 ? new linkData[count] : nullptr;
}

// Clears the atom bit and the bond bit on everything one ranking may have marked:
// the atom of every node that owns a child array (the centre and the expanded
// nodes) and all of that atom's bonds. Clearing only these gives the same result
// as clearing the whole fragment, since the caller hands the bits over cleared,
// and keeps the cost of one ranking independent of the size of the fragment.
void clearMarks(linkData& root, db_UBit atomBit, db_UBit bondBit)
{
    ku_StkT<linkData*> pending;
    pending.push(&root);
    while (!pending.empty()) {
        linkData* node = pending.pop();
        if (!node->children || !node->atom) continue;
        node->atom->setBit(atomBit, false);
        for (db_Bond* b = node->atom->firstBond(); b; b = node->atom->nextBond(b)) b->setBit(bondBit, false);
        for (int i = 0; i < node->count; ++i) pending.push(&node->children[i]);
    }
}

// Puts the branch records, the tree and the bits back however the ranking ends
// (a programming-error stop included).
class RankingCleanup {
public:
    RankingCleanup(linkArray* branches, linkData& root, db_UBit atomBit, db_UBit bondBit)
        : branches_(branches), root_(root), atomBit_(atomBit), bondBit_(bondBit)
    {
    }
    ~RankingCleanup()
    {
        di_initLinkArrays(branches_, di_MAX_BRANCHES);
        for (int i = 0; i < di_MAX_BRANCHES; ++i) branches_[i].weights.clear();
        clearMarks(root_, atomBit_, bondBit_);
        di_freeLinkData(root_);
    }
    RankingCleanup(const RankingCleanup&) = delete;
    RankingCleanup& operator=(const RankingCleanup&) = delete;

private:
    linkArray* branches_;
    linkData& root_;
    db_UBit atomBit_;
    db_UBit bondBit_;
};

// Orientation of the ranked neighbours around the centre (+1, -1; 0 when a
// neighbour used lies on the centre's point and gives no direction).
int orientation(db_Atom* centre, db_Conf* conf, linkArray* branches, db_Atom* const* neighbours, int n,
                db_Atom* ranked[di_MAX_BRANCHES])
{
    for (int i = 0; i < n; ++i) {
        int p = branches[i].priority;
        if (p < 1 || p > n) ku_err::ku_assertFail("di_setAtomChirality : illegal priority!!\n");
        ranked[p - 1] = neighbours[i];
    }
    int first = n == 4 ? 1 : 0;
    ku_Point* c = db_f2ConfNodePoint(conf, centre);
    double u[3][3];
    for (int k = 0; k < 3; ++k) {
        double length = 0.0;
        dm_formUnitVector(db_f2ConfNodePoint(conf, ranked[first + k]), c, u[k][0], u[k][1], u[k][2], length);
        if (!(length > 1e-20)) return 0;
    }
    double det = u[0][0] * (u[1][1] * u[2][2] - u[1][2] * u[2][1]) - u[0][1] * (u[1][0] * u[2][2] - u[1][2] * u[2][0]) +
                 u[0][2] * (u[1][0] * u[2][1] - u[1][1] * u[2][0]);
    return det >= 0.0 ? 1 : -1;
}

}  // namespace

double di_processSubrule(db_Atom* atom, db_Conf* conf, int subrule)
{
    db_Elem* elem = atom->elem();
    switch (subrule) {
    case 1:
        return elem->atomicNumber();
    case 2:
        return elem->mass();
    case 5: {
        double w = elem->atomicNumber();
        db_ChemPropChirality stored = du_gAtomCIPChirality(atom, conf);
        if (stored == db_ChiralityR)
            w += 0.1;
        else if (stored == db_ChiralityS)
            w += 0.05;
        return w;
    }
    default:
        ku_errFail("di_processSubrule : Unknown subrule!\n");
    }
}

double di_getPhantomWeight(db_Atom* atom, int subrule)
{
    double total = 0.0;
    int count = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        if (b->code() != 150) continue;
        db_Elem* far = db_oOtherAtomBond(b, atom)->elem();
        total += subrule == 2 ? far->mass() : far->atomicNumber();
        ++count;
    }
    if (count == 0) ku_err::ku_assertFail("di_getPhantomWeight : no aromatic bonds!!\n");
    return total / count;
}

void di_expandNode(linkData& node, linkArray& branch, db_UBit atomBit, db_UBit bondBit, ku_StkT<db_Bond*>& crossed,
                   db_Conf* conf, int subrule)
{
    if (!node.children) return;
    db_Atom* atom = node.atom;
    atom->setBit(atomBit, true);
    double w0 = di_processSubrule(atom, conf, subrule);
    int i = 0;
    for (db_Bond* b = atom->firstBond(); b && i < node.count; b = atom->nextBond(b), ++i) {
        db_Atom* child = db_oOtherAtomBond(b, atom);
        int k = du_sAtomBond(child);
        int code = b->code();
        bool multiple = isMultiple(code);
        linkData& slot = node.children[i];
        slot.atom = child;
        slot.count = k;
        bool wasCrossed = b->isBitSet(bondBit);
        if (wasCrossed) {
            slot.count = 0;
            slot.children = nullptr;
            if (!multiple) continue;
        } else {
            crossed.push(b);
        }
        double w = di_processSubrule(child, conf, subrule);
        switch (code) {
        case 100:
        case 101:
            branch.weights[branch.count++] = w;
            break;
        case 200:
        case 201:
            branch.weights[branch.count++] = w;
            branch.weights[branch.count++] = w0;
            break;
        case 150:
            branch.weights[branch.count++] = w;
            branch.weights[branch.count++] = di_getPhantomWeight(atom, subrule);
            break;
        case 300:
        case 301:
            branch.weights[branch.count++] = w;
            branch.weights[branch.count++] = w0;
            branch.weights[branch.count++] = w0;
            break;
        default:
            ko_stdout->writeText("A bond was found that doesn't affect CIP!!\n");
            break;
        }
        if (wasCrossed || (k == 1 && !multiple)) {
            slot.count = 0;
            slot.children = nullptr;
        } else {
            allocChildren(slot, k);
        }
    }
}

double di_sumSphereWeights(const ku_VecT<double>& weights, int count)
{
    double sum = 0.0;
    for (int i = 0; i < count; ++i) sum += weights.get(i);
    return sum;
}

int di_compareSphereWeights(const ku_VecT<double>& a, const ku_VecT<double>& b, int na, int nb)
{
    double ta = 0.0, tb = 0.0;
    int n = na < nb ? na : nb;
    for (int i = 0; i < n; ++i) {
        ta += a.get(i);
        tb += b.get(i);
        if (ta > tb) return 1;
        if (ta < tb) return -1;
    }
    if (na > nb) return 1;
    if (nb > na) return -1;
    return 0;
}

void di_sortSphereWeights(ku_VecT<double>& weights, int count)
{
    for (int i = 0; i < count - 1; ++i)
        for (int j = i + 1; j < count; ++j)
            if (weights.at(i) < weights.at(j)) {
                double t = weights.at(i);
                weights.at(i) = weights.at(j);
                weights.at(j) = t;
            }
}

void di_freeLinkData(linkData& node)
{
    // The tree is at most a dozen spheres deep, but it is released without
    // recursion all the same: arrays are gathered first, then deleted.
    ku_StkT<linkData*> pending;
    ku_StkT<linkData*> arrays;
    pending.push(&node);
    while (!pending.empty()) {
        linkData* current = pending.pop();
        if (!current->children) continue;
        for (int i = 0; i < current->count; ++i) pending.push(&current->children[i]);
        arrays.push(current->children);
        current->children = nullptr;
        current->count = 0;
    }
    while (!arrays.empty()) delete[] arrays.pop();
}

void di_initLinkArrays(linkArray* branches, int n)
{
    for (int i = 0; i < n; ++i) {
        branches[i].priority = 0;
        branches[i].count = 0;
        branches[i].sum = 0.0;
        branches[i].exhausted = 0;
    }
}

int di_testPriorities(linkArray* branches, int n)
{
    for (int i = 0; i < n; ++i) {
        linkArray& a = branches[i];
        if (!a.exhausted || a.priority != 0) continue;
        for (int j = i + 1; j < n; ++j) {
            linkArray& b = branches[j];
            if (!b.exhausted || b.priority != 0) continue;
            if (withinTolerance(a.sum + di_sumSphereWeights(a.weights, a.count),
                                b.sum + di_sumSphereWeights(b.weights, b.count)))
                return -1;
        }
    }
    for (int i = 0; i < n; ++i)
        if (branches[i].count > 1) di_sortSphereWeights(branches[i].weights, branches[i].count);
    for (int i = 0; i < n; ++i) {
        linkArray& a = branches[i];
        if (a.exhausted) continue;
        for (int j = i + 1; j < n; ++j) {
            linkArray& b = branches[j];
            if (b.exhausted) continue;
            if (di_compareSphereWeights(a.weights, b.weights, a.count, b.count) == 0 && withinTolerance(a.sum, b.sum))
                return 0;
        }
    }
    return 1;
}

void di_assignTerminalPriorities(linkArray* branches, int n)
{
    int ranked = 0, last = 0;
    for (int i = 0; i < n; ++i)
        if (branches[i].priority > 0) {
            ++ranked;
            last = branches[i].priority;
        }
    // With two or more ranks handed out the weight lists keep growing over the
    // following spheres, unfolded. (Three ranks of four arise when two ranked
    // branches reach equal totals; they are treated like two.)
    if (ranked >= 2) return;
    if (ranked == 1 && last != 1 && last != n)
        ku_err::ku_assertFail("di_assignTerminalPriorities : priority inconsistancy!!\n");

    int stubs = 0, lastExtreme = 0, middles = 0;
    bool anyExtreme = false;
    for (int i = 0; i < n; ++i) {
        linkArray& a = branches[i];
        if (a.priority >= 1) continue;
        bool highest = true, lowest = true, tied = false;
        for (int j = 0; j < n; ++j) {
            if (j == i) continue;
            linkArray& b = branches[j];
            if (b.priority >= 1) continue;
            int cmp;
            if (a.sum < b.sum)
                cmp = -1;
            else if (a.sum > b.sum)
                cmp = 1;
            else
                cmp = di_compareSphereWeights(a.weights, b.weights, a.count, b.count);
            if (cmp < 0)
                highest = false;
            else if (cmp > 0)
                lowest = false;
            else
                tied = true;
        }
        if (tied) continue;
        ++stubs;
        if (lowest && highest) ku_err::ku_assertFail("di_assignTerminalPriorities : weight is >< all trees!!\n");
        if (lowest) {
            a.priority = -1;
            lastExtreme = -1;
            anyExtreme = true;
        } else if (highest) {
            a.priority = -n;
            lastExtreme = -n;
            anyExtreme = true;
        } else {
            if (++middles > 1) ku_err::ku_assertFail("di_assignTerminalPriorities : two midway priorities!!\n");
            a.priority = -10;
        }
    }
    for (int i = 0; i < n; ++i)
        if (branches[i].count != 0) {
            branches[i].sum += di_sumSphereWeights(branches[i].weights, branches[i].count);
            branches[i].count = 0;
        }
    if (stubs == 0) return;
    if (!anyExtreme) ku_err::ku_assertFail("di_assignTerminalPriorities : no extrema found!!\n");
    if (stubs > 2) ku_err::ku_assertFail("di_assignTerminalPriorities : Too many `stubs' found!!\n");
    if (middles > 0 && ranked == 1) ku_err::ku_assertFail("di_assignTerminalPriorities : Illegal middle value found!!\n");
    for (int i = 0; i < n; ++i) {
        int& p = branches[i].priority;
        if (p >= 0) continue;
        if (ranked == 0) {
            if (p == -1)
                p = 1;
            else if (p == -n)
                p = n;
            else
                p = lastExtreme == -1 ? 2 : n - 1;
        } else if (p == -1) {
            p = last == 1 ? 2 : 1;
        } else {
            p = last == n ? n - 1 : n;
        }
    }
}

void di_assignFinalPriorities(linkArray* branches, int n)
{
    if (n > di_MAX_BRANCHES) ku_err::ku_assertFail("di_assignFinalPriorities : exceeded maximum coordination!!\n");
    static ku_VecT<double> sentinel;
    sentinel.clear();
    sentinel.append(9999999.99);
    for (int v = 1; v <= n; ++v) {
        bool held = false;
        for (int i = 0; i < n; ++i)
            if (branches[i].priority == v) held = true;
        if (held) continue;
        int lowest = -1;
        double lowestSum = 9999999.99;
        const ku_VecT<double>* lowestWeights = &sentinel;
        int lowestCount = 1;
        for (int i = 0; i < n; ++i) {
            linkArray& b = branches[i];
            if (b.priority >= 1) continue;
            if (b.sum < lowestSum ||
                (b.sum == lowestSum && di_compareSphereWeights(*lowestWeights, b.weights, lowestCount, b.count) == 1)) {
                lowest = i;
                lowestSum = b.sum;
                lowestWeights = &b.weights;
                lowestCount = b.count;
            }
        }
        if (lowest < 0) ku_err::ku_assertFail("di_assignFinalPriorities : no lowest found!!\n");
        branches[lowest].priority = v;
    }
}

int di_setAtomChirality(db_Atom* centre, db_Conf* conf, db_UBit atomBit, db_UBit bondBit,
                        db_Atom* ranked[di_MAX_BRANCHES], linkData& root, int subrule)
{
    if (!centre || !centre->frag()) ku_err::ku_assertFail("di_setAtomChirality : null centre!!\n");
    if (!conf) ku_err::ku_assertFail("di_setAtomChirality : null conf!!\n");
    db_Frag* frag = centre->frag();
    int n = du_sAtomBond(centre);
    // Six branch records bound the ranking; three neighbours are the fewest that
    // give a sense.
    if (n > di_MAX_BRANCHES || n < 3) return 0;

    static linkArray branches[di_MAX_BRANCHES];
    db_Atom* neighbours[di_MAX_BRANCHES] = {};
    RankingCleanup cleanup(branches, root, atomBit, bondBit);
    di_initLinkArrays(branches, di_MAX_BRANCHES);
    for (int i = 0; i < di_MAX_BRANCHES; ++i) branches[i].weights.clear();

    ku_StkT<db_Bond*> crossed;
    ku_StkT<linkData*> nodes, nextNodes;
    ku_StkT<linkArray*> owners, nextOwners;

    root.atom = centre;
    allocChildren(root, n);
    centre->setBit(atomBit, true);
    int i = 0;
    for (db_Bond* b = centre->firstBond(); b && i < n; b = centre->nextBond(b), ++i) {
        b->setBit(bondBit, true);
        db_Atom* nb = db_oOtherAtomBond(b, centre);
        neighbours[i] = nb;
        linkArray& branch = branches[i];
        branch.count = 1;
        branch.weights[0] = di_processSubrule(nb, conf, subrule);
        linkData& child = root.children[i];
        child.atom = nb;
        int k = du_sAtomBond(nb);
        if (k == 1) {
            branch.exhausted = 1;
            child.count = 0;
            child.children = nullptr;
        } else {
            allocChildren(child, k);
            nodes.push(&child);
            owners.push(&branch);
        }
    }

    int result = di_testPriorities(branches, n);
    int sphere = 0;
    while (frag->anyAtomBitsFalse(atomBit)) {
        if (result == 1) {
            di_assignFinalPriorities(branches, n);
            return orientation(centre, conf, branches, neighbours, n, ranked);
        }
        if (result == -1) return 0;
        di_assignTerminalPriorities(branches, n);
        while (!nodes.empty()) {
            linkData* node = nodes.pop();
            linkArray* branch = owners.pop();
            if (branch->priority == 0) {
                di_expandNode(*node, *branch, atomBit, bondBit, crossed, conf, subrule);
                for (int c = 0; c < node->count; ++c)
                    if (node->children && node->children[c].children) {
                        nextNodes.push(&node->children[c]);
                        nextOwners.push(branch);
                    }
            } else if (node->children) {
                for (int c = 0; c < node->count; ++c) node->children[c].count = 0;
            }
        }
        if (sphere > kMaxSpheres) return 0;
        if (nextNodes.empty() || !frag->anyAtomBitsFalse(atomBit))
            for (int k = 0; k < n; ++k) branches[k].exhausted = 1;
        while (!crossed.empty()) crossed.pop()->setBit(bondBit, true);
        result = di_testPriorities(branches, n);
        ++sphere;
        if (!nodes.empty()) ku_err::ku_assertFail("di_setAtomChirality : address stack not empty!!");
        while (!nextNodes.empty()) {
            nodes.push(nextNodes.pop());
            owners.push(nextOwners.pop());
        }
    }
    return 0;
}
