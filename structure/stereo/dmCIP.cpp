// CIP neighbour ranking of one stereo centre (see dmCIP.h).
#include "dmCIP.h"

#include <utility>
#include <vector>

#include "dmElemProps.h"
#include "dmVector.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"

namespace {

// Two totals closer than this count as equal when exhausted branches are compared.
constexpr double kTieTolerance = 0.01;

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

// ---- The hierarchical digraph of one centre ----
//
// Every node stands for one path from the centre: the children of a node are the
// neighbours of its atom other than the one it was reached from. A neighbour that
// is already on the path (a ring closure) becomes a duplicate, and so does the far
// atom of each extra order of a multiple bond (one duplicate for a double bond, two
// for a triple). An aromatic atom that takes a double bond in a Kekule form gets one
// duplicate whose atomic number and mass are the means over its possible partners.
// Duplicates carry phantom substituents (atomic number 0), left implicit: a missing
// entry of a sorted set counts as a phantom. Nodes are made lazily, only where a
// comparison reaches them.

// The sequence rules in the order they apply; each is taken over the whole digraph
// before the next one.
enum Rule { kRule1a, kRule1b, kRule2, kRule3, kRule4a, kRule4b, kRule5, kRuleCount };

// What one ranking may build and compare before it gives up as undetermined: a tie
// between large symmetric ring systems would otherwise grow without bound.
constexpr int kNodeBudget = 10000;
constexpr long kStepBudget = 1000000;

constexpr int kNone = -1;
// The `from` of a node taken as the root of its own ligands (auxiliary descriptors).
constexpr int kSelf = -2;

enum NodeKind : unsigned char { kReal, kRingDuplicate, kBondDuplicate };

struct Node {
    db_Atom* atom = nullptr;  // the atom, or the atom duplicated
    db_Bond* via = nullptr;   // the bond from the parent (real nodes)
    int parent = kNone;
    int depth = 0;
    int dist = 0;          // rule 1b: the depth of the atom a ring closure duplicates, else the depth
    double z = 0.0;        // atomic number
    double mass = 0.0;
    int first = kNone;     // first child in the child pool; kNone until expanded
    int count = 0;
    int sorted[kRuleCount] = {kNone, kNone, kNone, kNone, kNone, kNone, kNone};
    signed char desc = -1;  // auxiliary descriptor: -1 not known yet, 0 none, 1 R, 2 S
    // Of the double bond from the parent: -1 not known yet, 0 none, 1 seqcis, 2 seqtrans.
    signed char bondDesc = -1;
    NodeKind kind = kReal;
};

struct BudgetExceeded {
};

int bondOrder(const db_Bond* b)
{
    switch (b->code()) {
    case 200:
    case 201:
        return 2;
    case 300:
    case 301:
        return 3;
    case 100:
    case 101:
    case 150:
        return 1;
    default:
        ko_stdout->writeText("A bond was found that doesn't affect CIP!!\n");
        return 1;
    }
}

// The order a bond has in the digraph. A double bond from phosphorus, sulfur or a
// heavier atom of their groups to a terminal chalcogen (P=O, S=O, P=S) counts as
// the single bond of its charge-separated spelling (P+-O-, S+-O-), so that both
// spellings of one molecule give one ranking.
int digraphOrder(const db_Bond* b)
{
    int order = bondOrder(b);
    if (order != 2) return order;
    for (int end = 0; end < 2; ++end) {
        db_Atom* centre = end == 0 ? b->atom1() : b->atom2();
        db_Atom* terminal = end == 0 ? b->atom2() : b->atom1();
        if (!centre || !terminal) continue;
        int group = dm_gAtomPeriodicGroup(centre);
        if ((group == 5 || group == 6) && centre->elem()->atomicNumber() > 10 && dm_gAtomPeriodicGroup(terminal) == 6 &&
            du_sAtomBond(terminal) == 1)
            return 1;
    }
    return order;
}

// An aromatic atom that takes one double bond in a Kekule form: its valence wants
// one bond order more than its bonds give with every aromatic bond single.
bool takesAromaticDouble(db_Atom* a)
{
    bool aromatic = false;
    int orders = 0;
    for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
        aromatic |= b->code() == 150;
        orders += bondOrder(b);
    }
    return aromatic && a->valence() - orders == 1;
}

// A tetrahedral centre of the kinds the library labels: four bonds (groups 4, 5) or
// three and more (group 6), at most one hydrogen.
bool tetrahedralCentre(db_Atom* a)
{
    int group = dm_gAtomPeriodicGroup(a), bonds = du_sAtomBond(a);
    bool shape = ((group == 4 || group == 5) && bonds == 4) || (group == 6 && bonds >= 3);
    return shape && bonds <= 4 && dm_sAtomBoundHydrogen(a) <= 1;
}

// Sense of rotation of ranked[0..n-1] (lowest first) around the centre: +1, -1,
// or 0 when a neighbour used lies on the centre's point.
int orientation(db_Atom* centre, db_Conf* conf, db_Atom* const* ranked, int n)
{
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

class Digraph {
public:
    void reset(db_Atom* centre, db_Conf* conf)
    {
        conf_ = conf;
        nodes_.clear();
        kids_.clear();
        sortPool_.clear();
        steps_ = 0;
        Node root;
        root.atom = centre;
        root.z = centre->elem()->atomicNumber();
        root.mass = centre->elem()->mass();
        nodes_.push_back(root);
    }

    // The child nodes of x, made on first use.
    void expand(int x)
    {
        if (nodes_[x].first != kNone) return;
        int first = static_cast<int>(kids_.size());
        if (nodes_[x].kind == kReal) {
            db_Atom* atom = nodes_[x].atom;
            db_Bond* via = nodes_[x].via;
            int depth = nodes_[x].depth;
            for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
                db_Atom* other = db_oOtherAtomBond(b, atom);
                int extra = digraphOrder(b) - 1;
                if (b != via) {
                    int onPath = pathDepth(x, other);
                    if (onPath != kNone)
                        addChild(x, other, nullptr, kRingDuplicate, onPath, other->elem()->atomicNumber(),
                                 other->elem()->mass());
                    else
                        addChild(x, other, b, kReal, depth + 1, other->elem()->atomicNumber(), other->elem()->mass());
                }
                for (int k = 0; k < extra; ++k)
                    addChild(x, other, nullptr, kBondDuplicate, depth + 1, other->elem()->atomicNumber(),
                             other->elem()->mass());
            }
            if (takesAromaticDouble(atom)) {
                double z = 0.0, mass = 0.0;
                int partners = 0;
                for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
                    db_Atom* other = db_oOtherAtomBond(b, atom);
                    if (b->code() != 150 || !takesAromaticDouble(other)) continue;
                    z += other->elem()->atomicNumber();
                    mass += other->elem()->mass();
                    ++partners;
                }
                if (partners > 0)
                    addChild(x, atom, nullptr, kBondDuplicate, depth + 1, z / partners, mass / partners);
            }
        }
        nodes_[x].first = first;
        nodes_[x].count = static_cast<int>(kids_.size()) - first;
    }

    // The ligands of x seen from `from` (its parent, one of its children, or kSelf
    // for all of them), sorted highest first by the rules up to `rule`.
    void sortedLigands(int x, int from, int rule, std::vector<int>& out)
    {
        expand(x);
        if (from == nodes_[x].parent && nodes_[x].sorted[rule] != kNone) {
            int at = nodes_[x].sorted[rule];
            out.assign(sortPool_.begin() + at, sortPool_.begin() + at + nodes_[x].count);
            return;
        }
        out.clear();
        int parent = nodes_[x].parent;
        if (parent != kNone && parent != from) out.push_back(parent);
        for (int i = 0; i < nodes_[x].count; ++i) {
            int c = kids_[static_cast<size_t>(nodes_[x].first + i)];
            if (c != from) out.push_back(c);
        }
        // Insertion sort: a handful of ligands, and no demand on the comparison
        // beyond answering the same way twice.
        for (size_t i = 1; i < out.size(); ++i)
            for (size_t j = i; j > 0 && compareUpTo(rule, out[j], x, out[j - 1], x) > 0; --j) std::swap(out[j], out[j - 1]);
        if (from == nodes_[x].parent) {
            nodes_[x].sorted[rule] = static_cast<int>(sortPool_.size());
            sortPool_.insert(sortPool_.end(), out.begin(), out.end());
        }
    }

    // Compares ligand a (seen from fa) with ligand b (seen from fb) by the rules up
    // to `rule`; `decided` receives the rule that separated them.
    int compareUpTo(int rule, int a, int fa, int b, int fb, int* decided = nullptr)
    {
        for (int r = 0; r <= rule; ++r) {
            int c = compareByRule(r, a, fa, b, fb);
            if (c != 0) {
                if (decided) *decided = r;
                return c;
            }
        }
        return 0;
    }

    // One rule over the whole of two ligands: the ligand atoms, then sphere by
    // sphere the sets of substituents in the order of their ranks, branch by branch.
    int compareByRule(int rule, int a, int fa, int b, int fb)
    {
        if (rule == kRule4b) return compareLikeUnlike(a, fa, b, fb);
        int c = compareKeys(key(rule, a), key(rule, b));
        if (c != 0) return c;
        std::vector<std::pair<int, int>> qa{{a, fa}}, qb{{b, fb}};
        std::vector<int> la, lb;
        for (size_t h = 0; h < qa.size() && h < qb.size(); ++h) {
            std::pair<int, int> x = qa[h], y = qb[h];
            sortedLigands(x.first, x.second, rule, la);
            sortedLigands(y.first, y.second, rule, lb);
            size_t m = la.size() > lb.size() ? la.size() : lb.size();
            for (size_t i = 0; i < m; ++i) {
                c = compareKeys(i < la.size() ? key(rule, la[i]) : missing(rule),
                                i < lb.size() ? key(rule, lb[i]) : missing(rule));
                if (c != 0) return c;
            }
            for (int l : la) qa.emplace_back(l, x.first);
            for (int l : lb) qb.emplace_back(l, y.first);
        }
        return 0;
    }

    // The auxiliary descriptor of a node: its own ligands in the digraph ranked by
    // rules 1a, 1b and 2, and their arrangement in the conformation.
    int descriptor(int x)
    {
        if (nodes_[x].desc >= 0) return nodes_[x].desc;
        int desc = 0;
        if (x != 0 && nodes_[x].kind == kReal && tetrahedralCentre(nodes_[x].atom)) {
            std::vector<int> ligands;
            sortedLigands(x, kSelf, kRule2, ligands);
            std::vector<int> real;
            for (int l : ligands)
                if (nodes_[l].kind != kBondDuplicate) real.push_back(l);
            int n = static_cast<int>(real.size());
            bool distinct = n >= 3 && n <= 4;
            for (int i = 0; distinct && i + 1 < n; ++i) distinct = compareUpTo(kRule2, real[i], x, real[i + 1], x) != 0;
            if (distinct) {
                db_Atom* ranked[4] = {};
                for (int i = 0; i < n; ++i) ranked[n - 1 - i] = nodes_[real[i]].atom;
                int sense = orientation(nodes_[x].atom, conf_, ranked, n);
                desc = sense > 0 ? 1 : sense < 0 ? 2 : 0;
            }
        }
        nodes_[x].desc = static_cast<signed char>(desc);
        return desc;
    }

    // The seqcis (1) or seqtrans (2) descriptor of the double bond that leads to x,
    // from the highest-ranked substituent at each end (rules 1a, 1b and 2) and the
    // conformation; 0 when x is not reached by a double bond that can be cis or
    // trans (none in a ring of up to seven atoms).
    int bondDescriptor(int x)
    {
        if (nodes_[x].bondDesc >= 0) return nodes_[x].bondDesc;
        int desc = 0;
        db_Bond* via = nodes_[x].via;
        int parent = nodes_[x].parent;
        if (nodes_[x].kind == kReal && via && digraphOrder(via) == 2 && !inSmallRing(via)) {
            int near = topSubstituent(parent, x), far = topSubstituent(x, parent);
            if (near != kNone && far != kNone) {
                ku_Point* a = db_f2ConfNodePoint(conf_, nodes_[parent].atom);
                ku_Point* b = db_f2ConfNodePoint(conf_, nodes_[x].atom);
                ku_Point* pa = db_f2ConfNodePoint(conf_, nodes_[near].atom);
                ku_Point* pb = db_f2ConfNodePoint(conf_, nodes_[far].atom);
                double w[3], length = 0.0;
                dm_formUnitVector(b, a, w[0], w[1], w[2], length);
                double u[3] = {pa->x - a->x, pa->y - a->y, pa->z - a->z};
                double v[3] = {pb->x - b->x, pb->y - b->y, pb->z - b->z};
                double uw = u[0] * w[0] + u[1] * w[1] + u[2] * w[2], vw = v[0] * w[0] + v[1] * w[1] + v[2] * w[2];
                double dot = 0.0;
                for (int k = 0; k < 3; ++k) dot += (u[k] - uw * w[k]) * (v[k] - vw * w[k]);
                if (length > 1e-20 && dot != 0.0) desc = dot > 0.0 ? 1 : 2;
            }
        }
        nodes_[x].bondDesc = static_cast<signed char>(desc);
        return desc;
    }

    int child(int x, int i) const { return kids_[static_cast<size_t>(nodes_[x].first + i)]; }
    const Node& node(int x) const { return nodes_[x]; }

private:
    int addChild(int parent, db_Atom* atom, db_Bond* via, NodeKind kind, int dist, double z, double mass)
    {
        if (static_cast<int>(nodes_.size()) >= kNodeBudget) throw BudgetExceeded();
        Node n;
        n.atom = atom;
        n.via = via;
        n.parent = parent;
        n.depth = nodes_[parent].depth + 1;
        n.dist = dist;
        n.z = z;
        n.mass = mass;
        n.kind = kind;
        if (kind != kReal) n.desc = 0;
        int index = static_cast<int>(nodes_.size());
        nodes_.push_back(n);
        kids_.push_back(index);
        return index;
    }

    // The highest-ranked substituent of x other than `other` and the duplicates of
    // multiple bonds, by rules 1a, 1b and 2; kNone without one or with a tie.
    int topSubstituent(int x, int other)
    {
        std::vector<int> ligands;
        sortedLigands(x, other, kRule2, ligands);
        int top = kNone;
        for (int l : ligands) {
            if (nodes_[l].kind == kBondDuplicate) continue;
            if (top == kNone)
                top = l;
            else
                return compareUpTo(kRule2, top, x, l, x) != 0 ? top : kNone;
        }
        return top;
    }

    // True when the bond closes a ring of at most seven atoms.
    static bool inSmallRing(db_Bond* bond)
    {
        db_Atom* start = bond->atom1();
        db_Atom* goal = bond->atom2();
        std::vector<std::pair<db_Atom*, int>> queue{{start, 0}};
        for (size_t h = 0; h < queue.size(); ++h) {
            std::pair<db_Atom*, int> at = queue[h];
            if (at.second == 6) continue;
            for (db_Bond* b = at.first->firstBond(); b; b = at.first->nextBond(b)) {
                if (b == bond) continue;
                db_Atom* o = db_oOtherAtomBond(b, at.first);
                if (o == goal) return true;
                bool seen = false;
                for (const auto& q : queue) seen |= q.first == o;
                if (!seen) queue.emplace_back(o, at.second + 1);
            }
        }
        return false;
    }

    // The depth of the real node of `atom` on the path from the root to x, or kNone.
    int pathDepth(int x, const db_Atom* atom) const
    {
        for (int p = x; p != kNone; p = nodes_[p].parent)
            if (nodes_[p].atom == atom && nodes_[p].kind == kReal) return nodes_[p].depth;
        return kNone;
    }

    double key(int rule, int x)
    {
        if (++steps_ > kStepBudget) throw BudgetExceeded();
        const Node& n = nodes_[x];
        switch (rule) {
        case kRule1a:
            return n.z;
        case kRule1b:
            // A ring-closure duplicate of an atom nearer the root ranks higher.
            return -n.dist;
        case kRule2:
            return n.mass;
        case kRule3: {
            int d = bondDescriptor(x);
            return d == 1 ? 2.0 : d == 2 ? 1.0 : 0.0;  // seqcis before seqtrans
        }
        case kRule4a:
            return descriptor(x) != 0 ? 1.0 : 0.0;
        default: {
            int d = descriptor(x);
            return d == 1 ? 2.0 : d == 2 ? 1.0 : 0.0;  // rule 5: R before S
        }
        }
    }
    // A phantom in place of a missing ligand.
    static double missing(int rule) { return rule == kRule1a ? 0.0 : -1e9; }
    static int compareKeys(double a, double b) { return a > b ? 1 : a < b ? -1 : 0; }

    // Rule 4b: the descriptors of each ligand's stereogenic nodes, in the order of
    // the ranks (rules up to 4a), are paired with the first of them; like pairs
    // precede unlike ones.
    int compareLikeUnlike(int a, int fa, int b, int fb)
    {
        std::vector<int> da, db;
        collectDescriptors(a, fa, da);
        collectDescriptors(b, fb, db);
        for (size_t i = 0; i < da.size() && i < db.size(); ++i) {
            bool likeA = da[i] == da[0], likeB = db[i] == db[0];
            if (likeA != likeB) return likeA ? 1 : -1;
        }
        return 0;
    }
    void collectDescriptors(int a, int fa, std::vector<int>& out)
    {
        out.clear();
        std::vector<std::pair<int, int>> queue{{a, fa}};
        std::vector<int> ligands;
        for (size_t h = 0; h < queue.size(); ++h) {
            std::pair<int, int> x = queue[h];
            int d = descriptor(x.first);
            if (d != 0) out.push_back(d);
            sortedLigands(x.first, x.second, kRule4a, ligands);
            for (int l : ligands) queue.emplace_back(l, x.first);
        }
    }

    db_Conf* conf_ = nullptr;
    std::vector<Node> nodes_;
    std::vector<int> kids_;
    std::vector<int> sortPool_;
    long steps_ = 0;
};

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
    // The digraph keeps its own path records: the two bits stay clear.
    (void)atomBit;
    (void)bondBit;
    di_processSubrule(centre, conf, subrule);
    root.atom = centre;
    root.count = 0;
    root.children = nullptr;
    int n = du_sAtomBond(centre);
    // Six ranks at most; three neighbours are the fewest that give a sense.
    if (n > di_MAX_BRANCHES || n < 3) return 0;

    static Digraph graph;
    graph.reset(centre, conf);
    try {
        graph.expand(0);
        int ligands[di_MAX_BRANCHES] = {};
        int count = 0;
        for (int i = 0; i < graph.node(0).count; ++i) {
            int c = graph.child(0, i);
            if (graph.node(c).kind == kReal) ligands[count++] = c;
        }
        if (count != n) return 0;
        int beaten[di_MAX_BRANCHES] = {};
        bool pseudoAsymmetric = false;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j) {
                int decided = kRuleCount;
                int c = graph.compareUpTo(kRule5, ligands[i], 0, ligands[j], 0, &decided);
                if (c == 0) return 0;
                if (decided == kRule5) pseudoAsymmetric = true;
                ++beaten[c > 0 ? j : i];
            }
        // The pseudo-asymmetric pass (subrule 5) labels only the centres that the
        // R-before-S rule decides, and the other passes only the others.
        if (pseudoAsymmetric != (subrule == 5)) return 0;
        for (int i = 0; i < n; ++i) ranked[n - 1 - beaten[i]] = graph.node(ligands[i]).atom;
        return orientation(centre, conf, ranked, n);
    } catch (const BudgetExceeded&) {
        return 0;
    }
}
