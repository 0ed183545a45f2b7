// Fragment validity: connectivity, valence, aromaticity and direction-code checks
// and the report of dm_FragIsValid.
#include <vector>

#include "dmElemProps.h"
#include "dmRingBonds.h"
#include "dmValence.h"
#include "dminteg.h"
#include "dmintegScope.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/du/duLabel.h"

namespace {

// Appends " label" to a report list, with a line break and five spaces first when
// the entry count (this entry included) is a multiple of `perLine`.
void appendEntry(ku_str& list, int& count, int perLine, const ku_str& label)
{
    // The count rises before the test, so with perLine 5 the entries 1 to 4 share the first line,
    // the 5th opens the second and the 10th the third.
    ++count;
    if (count % perLine == 0) list.append("\n     ");
    list.append(" ");
    list.append(label);
}

// Adds one verdict to the report: `first` when the report is empty, else "\n  and"
// with `first`; then " at" and the list.
void appendVerdict(ku_str& report, const char* first, const ku_str& list)
{
    // The texts passed as first start with a space, so a second verdict reads "\n  and Bad Valence
    // at" followed by its list, whose entries bring their own leading spaces.
    if (!report.empty()) report.append("\n  and");
    report.append(first);
    report.append(" at");
    report.append(list);
}

// A ring aromatic bond may carry a direction code only at the end of a stereo
// double bond that leaves the ring (an exocyclic C=N on an aromatic carbon), and
// there only UP or DOWN: the side its substituent lies on.
bool directionAllowed(const db_Bond* ringBond, const db_Atom* at, unsigned code)
{
    // Code 0 passes before the atom is looked at, so a null end is accepted as long as it carries
    // no direction.
    if (code == 0) return true;
    if (!at || (code != db_DirUp && code != db_DirDown) || !(at->stereoFlags() & db_StereoCenter)) return false;
    // The ring bond itself is skipped; what counts is another bond at this atom of code 200
    // outside every ring. This reads inRing(), so the cycles must have been marked beforehand.
    for (const db_Bond* b = at->firstBond(); b; b = at->nextBond(b))
        if (b != ringBond && b->code() == 200 && !b->inRing()) return true;
    return false;
}

}  // namespace

// Tests that the valence equals bonding order minus charge: charge +1 with order 4 needs valence
// 3, and charge -1 with order 1 needs valence 2. Two cases that this equation would reject are
// accepted separately.
short dmi_tAtomValenceOK(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dmi_tAtomValenceOK: Null Atom!\n");
    int o = du_gAtomBondingOrder(atom);
    int q = atom->charge();
    int v = atom->valence();
    // An unbonded cation has order 0, for which the equation would ask for a negative valence. It
    // passes when the valence equals the charge, for example 2 and +2.
    if (o == 0 && q >= 1) return v == q ? 1 : 0;
    if (v == o - q) return 1;
    // Four bonds and charge -1 would call for valence 5 in the equation. Elements of periodic
    // column 13, such as boron in a tetrahedral borate, are accepted in that state.
    if (q == -1 && o == 4 && atom->elem() && dm_gElemPeriodicCol(atom->elem()) == 13) return 1;
    return 0;
}

// Runs all checks without stopping at the first failure, so the report names every kind of problem
// found. The four detail strings are assigned only when their check fails; otherwise they keep
// what the caller passed in. For a query only notHypothesis and report are set, and the other
// flags stay untouched.
short dm_FragIsValid(db_Frag* frag, short& valenceOK, short& connected, short& aromaticityOK, short& directionsOK,
                     short& notHypothesis, ku_str& badValenceAtoms, ku_str& topologyText, ku_str& badAromaticityBonds,
                     ku_str& badDirectionBonds, ku_str& report)
{
    if (!frag) ku_err::ku_assertFail("dm_FragIsValid: Null Frag!\n");
    if (db_vFragQuery(frag)) {
        notHypothesis = 0;
        report = " Object is a Hypothesis.";
        return 0;
    }
    notHypothesis = 1;
    report = "";
    // Must come before the bond loop, because both the aromaticity test there and directionAllowed
    // rely on inRing().
    dm_markFragBondsInCycles(frag);
    connected = du_tFragIsConnected(frag);

    ku_str valenceList, aromaticList, directionList;
    int valenceCount = 0, aromaticCount = 0, directionCount = 0;
    bool aromaticOK = true, directionOK = true;
    // A bad aromatic bond is listed once, however many reasons make it bad (an end
    // atom with no other aromatic bond, no ring around it): by edge index.
    std::vector<unsigned char> aromaticListed(static_cast<size_t>(frag->edgesSize()), 0);
    auto listAromatic = [&](db_Bond* b, db_Node* from, db_Node* to) {
        unsigned char& listed = aromaticListed[static_cast<size_t>(b->index())];
        if (listed) return;
        listed = 1;
        appendEntry(aromaticList, aromaticCount, 3, du_makeBondLabel(from, to));
    };
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        if (!dmi_tAtomValenceOK(a)) appendEntry(valenceList, valenceCount, 5, du_makeAtomLabel(a));
        db_Bond* only = dmi_soleAromaticBond(a);
        if (!only) continue;
        // The verdict falls before the other end is looked up, so a bond without one still fails
        // the check although no label is listed for it.
        aromaticOK = false;
        db_Node* other = only->otherEdgeOwner(a);
        if (!other) continue;
        // Labelled from its lower-index end, whichever end found it.
        if (a->index() < other->index())
            listAromatic(only, a, other);
        else
            listAromatic(only, other, a);
    }
    for (db_Bond* b = frag->firstBond(); b; b = frag->nextBond(b)) {
        if (b->code() != 150) continue;
        // Direction codes are examined only on aromatic bonds within a ring; one outside a ring is
        // reported as bad aromaticity alone, whatever directions it carries.
        if (!b->inRing()) {
            aromaticOK = false;
            listAromatic(b, b->node1(), b->node2());
        } else if (!directionAllowed(b, b->atom1(), b->direction1()) ||
                   !directionAllowed(b, b->atom2(), b->direction2())) {
            directionOK = false;
            appendEntry(directionList, directionCount, 3, du_makeBondLabel(b->node1(), b->node2()));
        }
    }
    valenceOK = valenceCount == 0 ? 1 : 0;
    aromaticityOK = aromaticOK ? 1 : 0;
    directionsOK = directionOK ? 1 : 0;

    // This verdict comes first, so plain assignment is enough here; the later ones go through
    // appendVerdict, which joins them to whatever is already there.
    if (!connected) {
        report = " Disconnected Topology";
        topologyText = report;
    }
    if (!valenceOK) {
        appendVerdict(report, " Bad Valence", valenceList);
        badValenceAtoms = valenceList;
    }
    if (!aromaticityOK) {
        appendVerdict(report, " Bad Aromaticity", aromaticList);
        badAromaticityBonds = aromaticList;
    }
    if (!directionsOK) {
        appendVerdict(report, " Bad BondDirections", directionList);
        badDirectionBonds = directionList;
    }
    return connected && valenceOK && aromaticityOK && directionsOK ? 1 : 0;
}

// Keeps the valence and connectivity flags and the report; the remaining results go into locals
// and are dropped.
short dm_FragIsValid(db_Frag* frag, short& valenceOK, short& connected, ku_str& report)
{
    short aromaticityOK = 0, directionsOK = 0, notHypothesis = 0;
    ku_str valenceAtoms, topology, aromaticBonds, directionBonds;
    return dm_FragIsValid(frag, valenceOK, connected, aromaticityOK, directionsOK, notHypothesis, valenceAtoms, topology,
                          aromaticBonds, directionBonds, report);
}

short dm_FragIsValid(db_Frag* frag, ku_str& report)
{
    short valenceOK = 0, connected = 0;
    return dm_FragIsValid(frag, valenceOK, connected, report);
}

short dm_FragIsValid(db_Frag* frag)
{
    ku_str report;
    return dm_FragIsValid(frag, report);
}

// Floods from the first atom over bonds and compares the number reached with the fragment's atom
// count. A fragment without atoms counts as connected.
short dm_tFragBondAtomIsConnected(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragIsConnected: nil frag passed!");
    db_Atom* first = frag->firstAtom();
    if (!first) return 1;
    db_ScopedUBit bit;
    frag->setAtomBits(bit.get(), false);
    std::vector<db_Atom*> stack;
    return dmi_floodBondAtoms(first, bit.get(), stack) == du_sFragAtom(frag) ? 1 : 0;
}

// Same flood as for atoms, but over nodes and edges of any kind and measured against nodesSize().
short dm_tFragEdgeNodeIsConnected(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragIsConnected: nil frag passed!");
    db_Node* first = frag->firstNode();
    if (!first) return 1;
    db_ScopedUBit bit;
    frag->setNodeBits(bit.get(), false);
    std::vector<db_Node*> stack{first};
    first->setBit(bit.get(), true);
    int count = 1;
    while (!stack.empty()) {
        db_Node* n = stack.back();
        stack.pop_back();
        for (db_Edge* e = n->firstEdge(); e; e = n->nextEdge(e)) {
            db_Node* o = e->otherEdgeOwner(n);
            if (!o || o->isBitSet(bit.get())) continue;
            // The bit is set when a node is pushed, not when it is popped, so a node reached along
            // two paths of a ring is stacked and counted once.
            o->setBit(bit.get(), true);
            ++count;
            stack.push_back(o);
        }
    }
    return count == frag->nodesSize() ? 1 : 0;
}

// Answers 1 when some atom is overloaded, the reverse sense of the validity tests above.
short dm_tFragBadValency(db_Frag* frag)
{
    if (!frag) ku_err::ku_assertFail("dm_tFragBadValency : null Frag!!\n");
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        const int largest = dm_gAtomLargestValence(a);
        int sum = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) sum += b->code();
        // The codes are summed before the division, so halves of aromatic bonds add up: 150 + 150
        // + 100 gives 4, and three aromatic bonds give 450 / 100 = 4.
        if (sum / 100 > largest + a->charge()) return 1;
    }
    return 0;
}

short dm_BondDirectionFlagsAreValid(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_BondDirectionFlagsAreValid: Null Atom!\n");
    int counts[7] = {0, 0, 0, 0, 0, 0, 0};
    int bonds = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        unsigned code = db_gBondAtomDirection(b, atom);
        // The code indexes counts, which has room for 0 to 6 only.
        if (code > 6) ku_err::ku_assertFail("dm_BondDirectionFlagsAreValid: Unknown Direction!\n");
        ++counts[code];
        ++bonds;
    }
    if (counts[0] == bonds) return 1;
    bool repeated = false;
    for (int c = 1; c <= 6; ++c)
        if (counts[c] > 1) repeated = true;
    if (!repeated) return 1;
    // A repeated code is tolerated only beside exactly one up and one down bond, and only when the
    // crude symmetry of the atom is 27.
    if (counts[db_DirUp] == 1 && counts[db_DirDown] == 1 && dm_calcCrudeAtomSymmetry(atom) == 27) return 1;
    return 0;
}
