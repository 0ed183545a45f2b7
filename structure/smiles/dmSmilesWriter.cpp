// Canonical SMILES writers for fragments and exchange molecules.
//
// Writing a fragment takes two traversals from the first-ranked atom of each
// connected component: the first finds the ring-closure bonds and the
// direction-bearing bonds of every stereo atom in neighbour order, whose codes are
// then rewritten into their canonical form; the second writes the text. At each
// atom ring closures come first, then the bonds in descending order of their code,
// ties going to the neighbour of smaller rank.
//
// Ranking by refinement cannot tell apart two atoms that are equivalent in the
// constitution but not in the configuration before the configuration of some
// stereo atom is defined against the ranks (a centre whose neighbours are still
// tied). While such an atom waits, every member of the tied class is tried in turn
// and the smallest text wins, so the result does not depend on the atom order.
#include "dmSmiles.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "dmCanon.h"
#include "dmCanonRanker.h"
#include "dmStereoKind.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/dx/dxMol.h"
#include "zym/dx/dxPeriodicTable.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuStkT.h"
#include "zym/kernel/kuVar.h"

namespace {

// Writer marks of a bond (by edge index) and of an exchange bond's flag word.
constexpr unsigned char kDone = 1;
constexpr unsigned char kRing = 2;
constexpr unsigned char kDigitOpen = 4;
constexpr unsigned char kWriteMarks = 8;

constexpr unsigned kDxVisited = 1u << 0;
constexpr unsigned kDxDigitOpen = 1u << 0;
constexpr unsigned kDxRing = 1u << 1;
constexpr unsigned kDxDone = 1u << 2;

// Ring-closure numbers: 1..99, then 0 ("%00") for the hundredth ring open at once.
constexpr int kDigitSlots = 100;
// Tie breaks tried while a stereo atom waits for its configuration to be defined.
constexpr int kMaxLeaves = 256;

inline int atomicNumberOf(const db_Atom* a) { return a->elem() ? a->elem()->atomicNumber() : 0; }
// A stereo atom written "@" with its configuration in the marks; any other stereo
// atom is written "@?".
inline bool markedStereo(const db_Atom* a) { return dmi_knownStereo(a); }
inline int flipCode(int code)
{
    switch (code) {
    case db_DirNorth: return db_DirSouth;
    case db_DirSouth: return db_DirNorth;
    case db_DirUp: return db_DirDown;
    case db_DirDown: return db_DirUp;
    default: return code;
    }
}

// Default valence of an element for implicit hydrogens, given the bond orders s.
int defaultValence(int z, int s, bool aromatic)
{
    switch (z) {
    case 5: return 3;
    case 6: return 4;
    case 7: return 3;
    case 8: return 2;
    case 9:
    case 17:
    case 35:
    case 53:
    case 85: return 1;
    case 15: return s < 4 ? 3 : 5;
    case 16:
        if (aromatic) return s < 4 ? 3 : 5;
        return s < 3 ? 2 : (s < 5 ? 4 : 6);
    default: return 0;
    }
}

void appendInt(std::string& out, int v)
{
    char buf[16];
    int len = 0;
    unsigned u = v < 0 ? 0u - static_cast<unsigned>(v) : static_cast<unsigned>(v);
    do {
        buf[len++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0) out.push_back('-');
    while (len) out.push_back(buf[--len]);
}

void appendSymbol(std::string& out, const char* symbol, bool aromatic)
{
    if (!*symbol) return;
    char first = symbol[0];
    if (aromatic && first >= 'A' && first <= 'Z') first = static_cast<char>(first - 'A' + 'a');
    out.push_back(first);
    out.append(symbol + 1);
}

// Hydrogen part and charge part of a bracket atom. A charge beyond 9 is written as
// a run of signs, which reads back whole.
void appendHydrogensAndCharge(std::string& out, int hydrogens, int charge)
{
    if (hydrogens == 1) {
        out.push_back('H');
    } else if (hydrogens > 1) {
        out.push_back('H');
        appendInt(out, hydrogens);
    }
    if (charge == 0) return;
    const char sign = charge > 0 ? '+' : '-';
    const int size = charge > 0 ? charge : -charge;
    out.push_back(sign);
    if (size > 9)
        out.append(static_cast<size_t>(size - 1), sign);
    else if (size > 1)
        appendInt(out, size);
}

// "atom 3 (Cl)": the node index and the element of an atom, for error texts.
void appendAtomName(std::string& out, const db_Atom* atom)
{
    out.append("atom ");
    appendInt(out, atom->index());
    out.append(" (");
    out.append(atom->elem() ? atom->elem()->symbol().c_str() : "*");
    out.push_back(')');
}

// Stops the writer with a text that names the atom it was at.
[[noreturn]] void failAtAtom(const char* text, const db_Atom* atom)
{
    std::string message(text);
    message.append(" at ");
    appendAtomName(message, atom);
    ku_err::ku_assertFail(message.c_str());
}

// An exchange atom is named by its index and atomic number ("atom 2 (Z 130)").
[[noreturn]] void failAtDxAtom(const char* text, const dx_Atom* atom)
{
    std::string message(text);
    message.append(" at atom ");
    appendInt(message, atom->index());
    message.append(" (Z ");
    appendInt(message, atom->atomicNumber());
    message.push_back(')');
    ku_err::ku_assertFail(message.c_str());
}

inline bool inPeriodicTable(int z) { return z >= 0 && z <= dx_PeriodicTable::maxAtomicNumber; }

// Hydrogen atoms that the atom's token carries as its hydrogen count.
int countedHydrogens(const db_Atom* atom)
{
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o && dmi_hydrogenIsCount(o)) ++n;
    }
    return n;
}

// The atom's token. stereoMark null: the dialect's mark ("@" at every stereo
// atom, "@?" when its sense is unknown); otherwise the mark to write ("@", "@@",
// or "" for none).
void appendAtomToken(std::string& out, db_Atom* atom, const char* stereoMark = nullptr)
{
    const int z = atomicNumberOf(atom);
    if (!inPeriodicTable(z)) failAtAtom("dx: illegal atomic number", atom);
    const char* symbol = atom->elem() ? atom->elem()->symbol().c_str() : "*";
    const unsigned flags = dx_PeriodicTable::flags(z);
    const bool aromatic = atom->aromatic() == 1;
    const bool dialectMark = !stereoMark && (atom->stereoFlags() & db_StereoCenter);
    const bool mark = dialectMark || (stereoMark && *stereoMark);
    const int hydrogens = countedHydrogens(atom);
    // Brackets for what the organic subset cannot say, and for an aromatic atom
    // whose lower-case symbol reads back only inside brackets.
    const bool bracket = !(flags & dx_ElemInSmilesOrganicSet) || mark || atom->charge() != 0 ||
                         hydrogens != calcImplicitHCount(atom) ||
                         (aromatic && !(flags & dx_ElemAromaticInSmilesOrganicSet));
    if (!bracket) {
        appendSymbol(out, symbol, aromatic);
        return;
    }
    out.push_back('[');
    appendSymbol(out, symbol, aromatic);
    if (dialectMark) {
        out.push_back('@');
        if (!markedStereo(atom)) out.push_back('?');
    } else if (mark) {
        out.append(stereoMark);
    }
    appendHydrogensAndCharge(out, z == 1 ? 0 : hydrogens, atom->charge());
    out.push_back(']');
}

// The marks of a bond written from an atom with code d1 to one with code d2.
void appendDirectionMarks(std::string& out, int d1, int d2)
{
    switch (d1) {
    case db_DirNorth: out.append("|n"); break;
    case db_DirSouth: out.append("|s"); break;
    case db_DirUp: out.push_back('/'); break;
    case db_DirDown: out.push_back('\\'); break;
    default: break;
    }
    switch (d2) {
    case db_DirNorth:
        if (d1 != db_DirSouth) out.append("|s");
        break;
    case db_DirSouth:
        if (d1 != db_DirNorth) out.append("|n");
        break;
    case db_DirUp:
        if (d1 != db_DirDown) out.push_back('\\');
        break;
    case db_DirDown:
        if (d1 != db_DirUp) out.push_back('/');
        break;
    default: break;
    }
}

void appendBondDirectionMarks(std::string& out, const db_Bond* b, const db_Atom* a, const db_Atom* o)
{
    appendDirectionMarks(out, db_gBondAtomDirection(b, a), db_gBondAtomDirection(b, o));
}

// The marks of a bond in the text: only the codes at stereo atoms of known sense,
// the only codes a reader keeps, so that the text reads back into itself.
void appendStereoMarks(std::string& out, const db_Bond* b, const db_Atom* a, const db_Atom* o)
{
    appendDirectionMarks(out, markedStereo(a) ? db_gBondAtomDirection(b, a) : 0,
                         markedStereo(o) ? db_gBondAtomDirection(b, o) : 0);
}

// The one mark of a bond written from atom a to atom o in standard notation, from
// the code at the end of a stereo double bond that the bond belongs to: "/" when
// that end is a and its code UP, or o and its code DOWN ("X/C=" puts the double
// bond's atom below X); backslash for the other two. A bond whose two atoms are
// both such ends carries mirrored codes, which give the same mark.
void appendStandardMark(std::string& out, const db_Bond* b, const db_Atom* a, const db_Atom* o, bool endA)
{
    const int code = db_gBondAtomDirection(b, endA ? a : o);
    if (code != db_DirUp && code != db_DirDown) return;
    out.push_back((code == db_DirUp) == endA ? '/' : '\\');
}

void appendDigit(std::string& out, int slot)
{
    const int number = slot + 1 == kDigitSlots ? 0 : slot + 1;
    if (number >= 1 && number <= 9) {
        out.push_back(static_cast<char>('0' + number));
        return;
    }
    out.push_back('%');
    out.push_back(static_cast<char>('0' + number / 10));
    out.push_back(static_cast<char>('0' + number % 10));
}

// Opens or closes the ring-closure number of a bond; answers its slot, or -1 when
// no slot is free (or the bond holds none).
template <class Bond>
int takeDigitSlot(Bond** slots, Bond* b, bool open)
{
    if (open) {
        for (int i = 0; i < kDigitSlots; ++i)
            if (!slots[i]) {
                slots[i] = b;
                return i;
            }
    } else {
        for (int i = 0; i < kDigitSlots; ++i)
            if (slots[i] == b) {
                slots[i] = nullptr;
                return i;
            }
    }
    return -1;
}

// An object-index handle held for one call, published as the canonical label index.
class WriterLabelIndex {
public:
    WriterLabelIndex() : previous_(dm_gCanonLabelIndex()), handle_(db_Obj::allocUIndex())
    {
        dm_rCanonLabelIndex(handle_);
    }
    ~WriterLabelIndex()
    {
        dm_rCanonLabelIndex(previous_);
        db_Obj::freeUIndex(handle_);
    }
    WriterLabelIndex(const WriterLabelIndex&) = delete;
    WriterLabelIndex& operator=(const WriterLabelIndex&) = delete;

private:
    db_UIndex previous_;
    db_UIndex handle_;
};

// The bond symbol of a bond between atoms a and o: "=" and "#" for double and
// triple bonds, "-" for a single bond between two atoms written in lower case
// (which would otherwise read back aromatic), ":" for an aromatic bond to an atom
// written in upper case (which would otherwise read back single), nothing else.
void appendBondSymbol(std::string& out, const db_Bond* b, const db_Atom* a, const db_Atom* o)
{
    const int multiplicity = b->code() / 100;
    const bool bothAromatic = a->aromatic() == 1 && o->aromatic() == 1;
    if (multiplicity == 2)
        out.push_back('=');
    else if (multiplicity == 3)
        out.push_back('#');
    else if (b->code() == 150 && !bothAromatic)
        out.push_back(':');
    else if (multiplicity == 1 && b->code() != 150 && bothAromatic)
        out.push_back('-');
}

// A text can say neither a bond from an atom to itself nor two bonds between the
// same two atoms: such a fragment is refused, naming the atoms.
void checkSimpleGraph(db_Frag* frag)
{
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a))
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            if (!o) continue;
            if (o == a) failAtAtom("dm_generateCanonSmiles: a bond from an atom to itself", a);
            for (db_Bond* c = a->nextBond(b); c; c = a->nextBond(c))
                if (db_oOtherAtomBond(c, a) == o) {
                    std::string message("dm_generateCanonSmiles: two bonds between ");
                    appendAtomName(message, a);
                    message.append(" and ");
                    appendAtomName(message, o);
                    ku_err::ku_assertFail(message.c_str());
                }
        }
}

// --- the fragment writer ------------------------------------------------------------------

class FragWriter {
public:
    // Ranks the fragment's heavy atoms (with the stereo search) and writes it.
    void run(db_Frag* frag, std::string& text, int* order, int* textPos, int& count);

private:
    void rankWithSearch(int c, int depth);
    void takeRanks();
    void write(std::string& text, int* order, int* textPos, int& count);
    void firstTraversal(db_Atom* start, int& visit);
    void orderVertexBonds();
    void canonicaliseDoubleBonds();
    int canonicaliseCentre(dm_Vertex& v);
    void secondTraversal(db_Atom* start, std::string& text, int* order, int* textPos, int& count);
    void appendMarks(std::string& text, const db_Bond* b, const db_Atom* a, const db_Atom* o) const;
    void orientStandardDoubleBonds();
    void decideStandardSenses();
    int standardSense(const dm_Vertex& v) const;
    void saveDirections();
    void restoreDirections();

    unsigned char& flags(const db_Bond* b) { return bondFlags_[static_cast<size_t>(b->index())]; }
    bool written(const db_Atom* a) const { return written_[static_cast<size_t>(a->index())] != 0; }
    void setWritten(const db_Atom* a, bool v) { written_[static_cast<size_t>(a->index())] = v ? 1 : 0; }
    int rankOf(const db_Atom* a) const { return rank_[static_cast<size_t>(a->index())]; }
    void resetDone();

    db_Frag* frag_ = nullptr;
    int n_ = 0;
    std::vector<db_Atom*> atoms_;            // written atoms by record
    std::vector<int> rank_;                  // by node index; hydrogen counts INT_MAX
    std::vector<db_Atom*> byRank_;           // written atoms by rank - 1
    std::vector<db_Atom*> starts_;           // first atom of each component
    std::vector<db_Bond*> reachedBy_;        // by node index; null for a first atom
    std::vector<unsigned char> written_;     // by node index
    std::vector<unsigned char> bondFlags_;   // by edge index
    std::vector<unsigned char> savedDirs_;   // two per edge
    std::vector<unsigned char> handled_;     // by node index, double-bond ends done
    // Standard notation: "@"/"@@" at tetrahedral centres, one mark ("/" or
    // backslash) on a bond of each end of a stereo double bond, nothing else.
    bool standard_ = false;
    // The neighbours of an atom in the order the text gives them (the atom before,
    // the hydrogens its token counts, ring closures, then the bonds taken from it);
    // by node index.
    struct TextOrder {
        db_Bond* bonds[5];
        int count;
    };
    std::vector<TextOrder> textOrder_;
    std::vector<db_Bond*> textLead_;        // by node index: the bond the text reached it by
    std::vector<unsigned char> sense_;      // by node index: 0 no mark, 1 "@", 2 "@@"
    std::vector<unsigned char> doubleEnd_;  // by node index: an end of a stereo double bond
    std::vector<dm_Vertex*> firstEnds_;     // the first-visited end of each stereo double bond
    ku_VecT<dm_Vertex> vertices_{32};
    ku_StkT<db_Atom*> stack_{256};
    db_Bond* slots_[kDigitSlots] = {};

    // Search state.
    std::deque<dmi_CanonRanker::Snapshot> snapshots_;
    std::string leafText_, bestText_;
    std::vector<int> bestRanks_;
    bool haveBest_ = false;
    int leaves_ = 0;
};

FragWriter& fragWriter()
{
    static FragWriter* w = new FragWriter;
    return *w;
}

void FragWriter::saveDirections()
{
    const int edges = frag_->edgesSize();
    savedDirs_.resize(2 * static_cast<size_t>(edges));
    for (int e = 0; e < edges; ++e) {
        db_Bond* b = db_vEdgeBond(frag_->edge(e));
        savedDirs_[2 * static_cast<size_t>(e)] = b ? b->direction1() : 0;
        savedDirs_[2 * static_cast<size_t>(e) + 1] = b ? b->direction2() : 0;
    }
}

void FragWriter::restoreDirections()
{
    const int edges = frag_->edgesSize();
    for (int e = 0; e < edges; ++e) {
        db_Bond* b = db_vEdgeBond(frag_->edge(e));
        if (!b) continue;
        b->setDirection1(savedDirs_[2 * static_cast<size_t>(e)]);
        b->setDirection2(savedDirs_[2 * static_cast<size_t>(e) + 1]);
    }
}

void FragWriter::takeRanks()
{
    const dm_CanonLabel* l = dm_canonLabels();
    rank_.assign(static_cast<size_t>(frag_->nodesSize()), INT_MAX);
    byRank_.assign(static_cast<size_t>(n_), nullptr);
    for (int k = 0; k < n_; ++k) {
        db_Atom* a = atoms_[static_cast<size_t>(k)];
        rank_[static_cast<size_t>(a->index())] = l[k].rank;
        byRank_[static_cast<size_t>(l[k].rank - 1)] = a;
    }
}

void FragWriter::rankWithSearch(int c, int depth)
{
    dmi_CanonRanker& ranker = dmi_canonRanker();
    // Ties that no marked stereo atom waits for are broken by the first member.
    c = ranker.rankFrom(c, leaves_ < kMaxLeaves);
    if (c != n_) {
        int begin = 0, end = 0;
        ranker.firstTiedCell(begin, end);
        if (static_cast<int>(snapshots_.size()) <= depth) snapshots_.resize(static_cast<size_t>(depth) + 1);
        ranker.save(snapshots_[static_cast<size_t>(depth)]);
        for (int j = begin; j < end; ++j) {
            if (j > begin) ranker.restore(snapshots_[static_cast<size_t>(depth)]);
            rankWithSearch(ranker.individualize(begin, j, c), depth + 1);
        }
        return;
    }
    // A complete ranking: write it and keep the smallest text.
    ++leaves_;
    takeRanks();
    restoreDirections();
    int ignored = 0;
    leafText_.clear();
    // Leaves are compared in the library's notation whatever the text asked for, so
    // the ranks and the writing order do not depend on the notation setting.
    const bool standard = standard_;
    standard_ = false;
    write(leafText_, nullptr, nullptr, ignored);
    standard_ = standard;
    if (!haveBest_ || leafText_ < bestText_) {
        haveBest_ = true;
        bestText_ = leafText_;
        const dm_CanonLabel* l = dm_canonLabels();
        bestRanks_.resize(static_cast<size_t>(n_));
        for (int k = 0; k < n_; ++k) bestRanks_[static_cast<size_t>(k)] = l[k].rank;
    }
}

void FragWriter::run(db_Frag* frag, std::string& text, int* order, int* textPos, int& count)
{
    frag_ = frag;
    standard_ = ku_varGetBoolean(ku_varGet("exportSMILES.standardStereo"));
    const int nodes = frag->nodesSize();
    written_.assign(static_cast<size_t>(nodes), 0);
    bondFlags_.assign(static_cast<size_t>(frag->edgesSize()), 0);
    checkSimpleGraph(frag);
    WriterLabelIndex label;
    n_ = dmi_prepareFragRanking(frag, atoms_, true);
    if (n_ > 0) {
        dmi_CanonRanker& ranker = dmi_canonRanker();
        bool stereo = false;
        for (db_Atom* a : atoms_)
            if (markedStereo(a)) stereo = true;
        if (!stereo) {
            ranker.rankFully();
            takeRanks();
        } else {
            saveDirections();
            haveBest_ = false;
            leaves_ = 0;
            rankWithSearch(ranker.start(), 0);
            dm_CanonLabel* l = dm_canonLabels();
            for (int k = 0; k < n_; ++k) l[k].rank = bestRanks_[static_cast<size_t>(k)];
            takeRanks();
            restoreDirections();
        }
        write(text, order, textPos, count);
    }
}

void FragWriter::resetDone()
{
    for (db_Bond* b = frag_->firstBond(); b; b = frag_->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        const bool h = (a1 && dmi_hydrogenIsCount(a1)) || (a2 && dmi_hydrogenIsCount(a2));
        unsigned char& f = flags(b);
        f = static_cast<unsigned char>(h ? (f | kDone) : (f & ~kDone));
    }
}

void FragWriter::write(std::string& text, int* order, int* textPos, int& count)
{
    const int nodes = frag_->nodesSize();
    // Step one: fresh vertices, marks cleared.
    if (vertices_.size() < nodes) vertices_.setSize(nodes);
    for (int i = 0; i < nodes; ++i) vertices_.at(i) = dm_Vertex();
    written_.assign(static_cast<size_t>(nodes), 0);
    bondFlags_.assign(static_cast<size_t>(frag_->edgesSize()), 0);
    resetDone();
    reachedBy_.assign(static_cast<size_t>(nodes), nullptr);
    starts_.clear();

    // First traversal, component by component in order of their first-ranked heavy
    // atoms; components of hydrogen atoms alone come last, in order of their
    // first-ranked atoms.
    int visit = 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < n_; ++r) {
            db_Atom* a = byRank_[static_cast<size_t>(r)];
            if (written(a) || du_tAtomIsHydrogen(a) != (pass == 1)) continue;
            starts_.push_back(a);
            firstTraversal(a, visit);
        }

    orderVertexBonds();
    canonicaliseDoubleBonds();
    doubleEnd_.assign(static_cast<size_t>(nodes), 0);
    for (int i = 0; i < nodes; ++i) {
        dm_Vertex& v = vertices_.at(i);
        if (v.count == 1 || v.count == 2) {
            if (standard_) {
                // Standard marks only at ends whose partner is written with its sense.
                const db_Bond* d = dmi_stereoDoubleBond(v.atom);
                const db_Atom* o = d ? db_oOtherAtomBond(d, v.atom) : nullptr;
                const int oc = o ? vertices_.at(o->index()).count : 0;
                if (oc < 1 || oc > 2) continue;
                doubleEnd_[static_cast<size_t>(i)] = 1;
            }
            flags(v.bonds[0]) |= kWriteMarks;
        } else if (v.count >= 3) {
            const int marked = canonicaliseCentre(v);
            if (marked >= 0 && !standard_) flags(v.bonds[marked]) |= kWriteMarks;
        }
    }

    // Second traversal: the text. In standard notation a first run, whose text is
    // dropped, gives every centre the order of its neighbours in the text, from
    // which its "@" or "@@" follows.
    auto traverse = [&](std::string& out, int* o, int* p, int& c) {
        written_.assign(static_cast<size_t>(nodes), 0);
        for (unsigned char& f : bondFlags_) f = static_cast<unsigned char>(f & ~kDigitOpen);
        resetDone();
        for (db_Bond*& s : slots_) s = nullptr;
        for (size_t i = 0; i < starts_.size(); ++i) {
            if (i > 0) out.push_back('.');
            secondTraversal(starts_[i], out, o, p, c);
        }
    };
    textOrder_.assign(static_cast<size_t>(nodes), TextOrder{{nullptr, nullptr, nullptr, nullptr, nullptr}, 0});
    textLead_.assign(static_cast<size_t>(nodes), nullptr);
    sense_.assign(static_cast<size_t>(nodes), 0);
    if (standard_) {
        orientStandardDoubleBonds();
        std::string scratch;
        int ignored = 0;
        traverse(scratch, nullptr, nullptr, ignored);
        decideStandardSenses();
    }
    traverse(text, order, textPos, count);
}

// In standard notation a bond between the ends of two stereo double bonds carries
// one mark for both (a diene's middle bond), so their codes on it must mirror each
// other. The double bonds are taken in the order their first ends were visited;
// each one whose codes disagree with those of a double bond taken before it on such
// a bond is turned over as a whole (every code at both ends flipped), which keeps
// its cis or trans.
void FragWriter::orientStandardDoubleBonds()
{
    const int nodes = frag_->nodesSize();
    std::vector<dm_Vertex*>& firsts = firstEnds_;
    firsts.clear();
    for (int i = 0; i < nodes; ++i) {
        if (!doubleEnd_[static_cast<size_t>(i)]) continue;
        dm_Vertex& v = vertices_.at(i);
        const db_Atom* o = db_oOtherAtomBond(dmi_stereoDoubleBond(v.atom), v.atom);
        const dm_Vertex& w = vertices_.at(o->index());
        if (v.visit < w.visit) firsts.push_back(&v);
    }
    std::sort(firsts.begin(), firsts.end(), [](const dm_Vertex* x, const dm_Vertex* y) { return x->visit < y->visit; });
    handled_.assign(static_cast<size_t>(nodes), 0);
    for (dm_Vertex* v : firsts) {
        const db_Atom* o = db_oOtherAtomBond(dmi_stereoDoubleBond(v->atom), v->atom);
        dm_Vertex* ends[2] = {v, &vertices_.at(o->index())};
        bool turn = false;
        for (dm_Vertex* e : ends)
            for (int k = 0; k < e->count; ++k) {
                db_Bond* b = e->bonds[k];
                const db_Atom* far = db_oOtherAtomBond(b, e->atom);
                if (!(flags(b) & kWriteMarks) || !handled_[static_cast<size_t>(far->index())]) continue;
                if (db_gBondAtomDirection(b, e->atom) == db_gBondAtomDirection(b, far)) turn = true;
            }
        for (dm_Vertex* e : ends) {
            if (turn)
                for (int k = 0; k < e->count; ++k) flipBondAtomDirection(e->bonds[k], e->atom);
            handled_[static_cast<size_t>(e->atom->index())] = 1;
        }
    }
}

// "@" (1) or "@@" (2) of a centre from the codes at it, read in the text's order of
// its neighbours; 0 when they do not make SOUTH, NORTH, UP and DOWN once each. A
// fourth neighbour the text does not write (a lone pair, a hydrogen not made an
// atom) stands right after the atom before the centre, or first at the first atom
// of a molecule, and takes the code the others leave free.
int FragWriter::standardSense(const dm_Vertex& v) const
{
    const db_Atom* x = v.atom;
    const TextOrder& t = textOrder_[static_cast<size_t>(x->index())];
    if (t.count < 3 || t.count > 4) return 0;
    int code[4];
    int n = 0;
    bool seen[7] = {false, false, false, false, false, false, false};
    int missing = -1;
    const bool lead = textLead_[static_cast<size_t>(x->index())] != nullptr;
    for (int i = 0; i < t.count; ++i) {
        if (t.count == 3 && i == (lead ? 1 : 0)) missing = n++;
        const int c = db_gBondAtomDirection(t.bonds[i], x);
        if (c == 0 && missing < 0) {
            missing = n++;
            continue;
        }
        if (c < db_DirNorth || c > db_DirDown || seen[c]) return 0;
        seen[c] = true;
        code[n++] = c;
    }
    if (t.count == 3 && missing < 0) missing = n++;
    if (n != 4) return 0;
    if (missing >= 0)
        for (int c = db_DirNorth; c <= db_DirDown; ++c)
            if (!seen[c]) code[missing] = c;
    // Positions of SOUTH, NORTH, UP, DOWN as "@" reads them; the parity of the
    // permutation decides.
    auto place = [](int c) { return c == db_DirSouth ? 0 : c == db_DirNorth ? 1 : c == db_DirUp ? 2 : 3; };
    int inversions = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (place(code[i]) > place(code[j])) ++inversions;
    return inversions % 2 == 0 ? 1 : 2;
}

void FragWriter::decideStandardSenses()
{
    const int nodes = frag_->nodesSize();
    for (int i = 0; i < nodes; ++i) {
        const dm_Vertex& v = vertices_.at(i);
        if (v.count >= 3 && dmi_stereoKind(v.atom) == dmi_StereoTetrahedral)
            sense_[static_cast<size_t>(i)] = static_cast<unsigned char>(standardSense(v));
    }
}

// A fifth direction-bearing bond at a stereo atom stops the writer, naming the atom.
void addVertexBond(dm_Vertex& v, db_Bond* b)
{
    if (v.count >= 4) failAtAtom("too many bonds for a dm_Vertex.", v.atom);
    v.addBond(b);
}

void FragWriter::firstTraversal(db_Atom* start, int& visit)
{
    stack_.clear();
    db_Atom* a = start;
    for (;;) {
        const bool s = markedStereo(a);
        dm_Vertex& v = vertices_.at(a->index());
        if (!written(a)) {
            v = dm_Vertex();
            v.atom = a;
            v.visit = visit++;
            setWritten(a, true);
        }
        db_Bond* best = nullptr;
        int bestValue = 0, bestRank = INT_MAX;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            if (!o) continue;
            unsigned char& f = flags(b);
            const bool hasDirection = db_gBondAtomDirection(b, a) != 0;
            if ((f & kDone) && !(f & kRing)) {
                if (s && hasDirection && !v.hasBond(b)) addVertexBond(v, b);
                continue;
            }
            if ((f & kRing) && (!hasDirection || v.hasBond(b))) continue;
            int value = b->code();
            if (written(o)) {
                f |= kDone | kRing;
                if (!s) continue;
                value += 1000;
            }
            const int r = rankOf(o);
            if (value > bestValue || (value == bestValue && r < bestRank)) {
                best = b;
                bestValue = value;
                bestRank = r;
            }
        }
        if (best) {
            if (flags(best) & kRing) {
                if (db_gBondAtomDirection(best, a) != 0 && !v.hasBond(best)) addVertexBond(v, best);
            } else {
                flags(best) |= kDone;
                stack_.push(a);
                a = db_oOtherAtomBond(best, a);
                reachedBy_[static_cast<size_t>(a->index())] = best;
            }
        } else {
            if (stack_.empty()) break;
            a = stack_.pop();
        }
    }
}

void FragWriter::orderVertexBonds()
{
    const int nodes = frag_->nodesSize();
    for (int i = 0; i < nodes; ++i) {
        dm_Vertex& v = vertices_.at(i);
        if (v.count == 0) continue;
        // Bonds to hydrogens to the end, in their order, as the reader counts a
        // centre's neighbours: the atom before first, then the hydrogens of its
        // token, then the atoms after. So a bond the atom was reached through from a
        // hydrogen atom (a bridging hydrogen) comes first among them.
        db_Bond* lead = reachedBy_[static_cast<size_t>(v.atom->index())];
        if (lead && !v.hasBond(lead)) lead = nullptr;
        db_Atom* leadAtom = lead ? db_oOtherAtomBond(lead, v.atom) : nullptr;
        const bool leadLight = leadAtom && du_tAtomIsHydrogen(leadAtom);
        db_Bond* heavy[4];
        db_Bond* light[4];
        int nh = 0, nl = 0;
        if (leadLight) light[nl++] = lead;
        for (int k = 0; k < v.count; ++k) {
            if (v.bonds[k] == lead && leadLight) continue;
            db_Atom* o = db_oOtherAtomBond(v.bonds[k], v.atom);
            if (o && du_tAtomIsHydrogen(o))
                light[nl++] = v.bonds[k];
            else
                heavy[nh++] = v.bonds[k];
        }
        int m = 0;
        for (int k = 0; k < nh; ++k) v.bonds[m++] = heavy[k];
        for (int k = 0; k < nl; ++k) v.bonds[m++] = light[k];
        // Ring closures forward, in their order: right after the bond the atom was
        // reached through, or to the front at a component's first atom and at an
        // atom reached from a hydrogen. A ring closure to a hydrogen atom (a
        // bridging hydrogen) stays among the hydrogens at the end.
        const int from = lead && !leadLight ? 1 : 0;
        db_Bond* ring[4];
        db_Bond* rest[4];
        int nr = 0, no = 0;
        for (int k = from; k < nh; ++k) {
            if (flags(v.bonds[k]) & kRing)
                ring[nr++] = v.bonds[k];
            else
                rest[no++] = v.bonds[k];
        }
        m = from;
        for (int k = 0; k < nr; ++k) v.bonds[m++] = ring[k];
        for (int k = 0; k < no; ++k) v.bonds[m++] = rest[k];
    }
}

// Puts every stereo double bond into its canonical sense: the first mark written
// (on the first bond of the end visited first) is never DOWN at its atom; both
// ends change together, so cis stays cis. This covers double bonds in rings as well
// as free ones. An end whose partner carries no codes (its sense unknown) says
// nothing by itself and is put into the same form alone, so that its codes cannot
// make symmetric atoms write differently.
void FragWriter::canonicaliseDoubleBonds()
{
    const int nodes = frag_->nodesSize();
    auto change = [](dm_Vertex& v) {
        if (v.count == 2)
            swapBondAtomDirections(v.bonds[0], v.bonds[1], v.atom);
        else
            flipBondAtomDirection(v.bonds[0], v.atom);
    };
    handled_.assign(static_cast<size_t>(nodes), 0);
    for (int i = 0; i < nodes; ++i) {
        dm_Vertex& v = vertices_.at(i);
        if (v.count < 1 || v.count > 2 || handled_[static_cast<size_t>(i)]) continue;
        dm_Vertex* partner = nullptr;
        for (db_Bond* b = v.atom->firstBond(); b && !partner; b = v.atom->nextBond(b)) {
            if (b->code() / 100 != 2) continue;
            db_Atom* o = db_oOtherAtomBond(b, v.atom);
            if (!o || handled_[static_cast<size_t>(o->index())]) continue;
            dm_Vertex& w = vertices_.at(o->index());
            if (w.count >= 1 && w.count <= 2) partner = &w;
        }
        handled_[static_cast<size_t>(i)] = 1;
        if (!partner) {
            if (db_gBondAtomDirection(v.bonds[0], v.atom) == db_DirDown) change(v);
            continue;
        }
        handled_[static_cast<size_t>(partner->atom->index())] = 1;
        dm_Vertex* first = partner->visit < v.visit ? partner : &v;
        if (db_gBondAtomDirection(first->bonds[0], first->atom) != db_DirDown) continue;
        change(v);
        change(*partner);
    }
}

// Rewrites the codes at a centre so that its first bond is SOUTH and its second
// NORTH, keeping the handedness: every swap or flip is paired with another. A
// centre with three coded bonds whose codes are three different ones of SOUTH,
// NORTH, UP, DOWN has the missing code on its fourth, implicit neighbour; the
// exchanges then include that neighbour. Answers the position of the bond to be
// written with marks: the third, whose code the reader cannot complete, and the
// reader completes the others with the first of SOUTH, NORTH, UP, DOWN still free
// in neighbour order. When the third bond is not written (a hydrogen its atom's
// token counts) the marks go on the last written bond before it, which then takes
// the code the reader cannot complete: SOUTH, NORTH, UP, DOWN in neighbour order,
// or with that bond's code and the next one's exchanged for the other handedness.
// -1 when no bond at the centre is written.
int FragWriter::canonicaliseCentre(dm_Vertex& v)
{
    db_Atom* x = v.atom;
    const int count = v.count;
    int code[4] = {0, 0, 0, 0};
    for (int i = 0; i < count; ++i) code[i] = db_gBondAtomDirection(v.bonds[i], x);
    int slots = count;
    if (count == 3) {
        bool seen[7] = {false, false, false, false, false, false, false};
        bool distinct = true;
        for (int i = 0; i < 3; ++i) {
            if (code[i] < db_DirNorth || code[i] > db_DirDown || seen[code[i]]) distinct = false;
            else seen[code[i]] = true;
        }
        if (distinct) {
            for (int c = db_DirNorth; c <= db_DirDown; ++c)
                if (!seen[c]) code[3] = c;
            slots = 4;
        }
    }
    auto swapOrFlip = [&](int i, int k) {
        if (k < slots) {
            const int t = code[i];
            code[i] = code[k];
            code[k] = t;
        } else {
            code[i] = flipCode(code[i]);
        }
    };
    auto firstWith = [&](int wanted) {
        for (int i = 0; i < slots; ++i)
            if (code[i] == wanted) return i;
        return count;
    };
    int parity = 0;
    const int k = firstWith(db_DirSouth);
    if (k != 0) {
        swapOrFlip(0, k);
        parity = 1;
    }
    const int m = firstWith(db_DirNorth);
    if (m != 1) {
        swapOrFlip(1, m);
        parity ^= 1;
    }
    if (parity) swapOrFlip(2, 3);
    int marked = 2;
    if (slots == 4) {
        auto writtenBond = [&](int i) {
            db_Atom* o = db_oOtherAtomBond(v.bonds[i], x);
            return !(o && dmi_hydrogenIsCount(o));
        };
        while (marked >= 0 && !writtenBond(marked)) --marked;
        if (marked >= 0 && marked < 2) {
            const bool odd = code[2] == db_DirDown;
            int sequence[4] = {db_DirSouth, db_DirNorth, db_DirUp, db_DirDown};
            if (odd) std::swap(sequence[marked], sequence[marked + 1]);
            for (int i = 0; i < 4; ++i) code[i] = sequence[i];
        }
    }
    for (int i = 0; i < count; ++i) db_rBondAtomDirection(v.bonds[i], x, code[i]);
    return marked;
}

void FragWriter::appendMarks(std::string& text, const db_Bond* b, const db_Atom* a, const db_Atom* o) const
{
    if (standard_)
        appendStandardMark(text, b, a, o, doubleEnd_[static_cast<size_t>(a->index())] != 0);
    else
        appendStereoMarks(text, b, a, o);
}

void FragWriter::secondTraversal(db_Atom* start, std::string& text, int* order, int* textPos, int& count)
{
    stack_.clear();
    db_Atom* a = start;
    bool popped = false;
    auto note = [this](const db_Atom* x, db_Bond* b) {
        TextOrder& t = textOrder_[static_cast<size_t>(x->index())];
        if (t.count < 5) t.bonds[t.count] = b;
        ++t.count;
    };
    static const char* const kStandardMarks[3] = {"", "@", "@@"};
    for (;;) {
        if (!written(a)) {
            if (textPos) textPos[count] = static_cast<int>(text.size());
            appendAtomToken(text, a, standard_ ? kStandardMarks[sense_[static_cast<size_t>(a->index())]] : nullptr);
            if (order) order[count++] = a->index();
            setWritten(a, true);
            textOrder_[static_cast<size_t>(a->index())].count = 0;
            if (db_Bond* lead = textLead_[static_cast<size_t>(a->index())]) note(a, lead);
            for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
                unsigned char& f = flags(b);
                if (f & kDigitOpen) f = static_cast<unsigned char>(f & ~kDone);
                db_Atom* o = db_oOtherAtomBond(b, a);
                if (o && dmi_hydrogenIsCount(o)) note(a, b);
            }
        }
        db_Bond* best = nullptr;
        int bestValue = 0, bestRank = INT_MAX, branches = 0;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) {
            db_Atom* o = db_oOtherAtomBond(b, a);
            if (!o) continue;
            const unsigned char f = flags(b);
            if (f & kDone) continue;
            int value = b->code();
            if (f & kRing)
                value += 1000;
            else
                ++branches;
            const int r = rankOf(o);
            if (value > bestValue || (value == bestValue && r < bestRank)) {
                best = b;
                bestValue = value;
                bestRank = r;
            }
        }
        if (best) note(a, best);
        if (best && (flags(best) & kRing)) {
            unsigned char& f = flags(best);
            db_Atom* o = db_oOtherAtomBond(best, a);
            if ((f & kDigitOpen) && (f & kWriteMarks)) appendMarks(text, best, a, o);
            const bool open = !(f & kDigitOpen);
            if (open) appendBondSymbol(text, best, a, o);
            const int slot = takeDigitSlot(slots_, best, open);
            if (slot < 0) failAtAtom("generateRingClosureDigit: No ring closure digits available.", a);
            f |= kDone;
            if (open) f |= kDigitOpen;
            appendDigit(text, slot);
        } else if (best) {
            if (popped) text.push_back(')');
            popped = false;
            unsigned char& f = flags(best);
            f |= kDone;
            if (branches > 1) text.push_back('(');
            db_Atom* o = db_oOtherAtomBond(best, a);
            if (f & kWriteMarks) appendMarks(text, best, a, o);
            appendBondSymbol(text, best, a, o);
            stack_.push(a);
            textLead_[static_cast<size_t>(o->index())] = best;
            a = o;
        } else {
            if (stack_.empty()) break;
            a = stack_.pop();
            popped = true;
        }
    }
}

// --- the exchange writer ----------------------------------------------------------------------

struct MolWriter {
    std::vector<int> rank;
    std::vector<dx_Atom*> byRank;
    ku_StkT<dx_Atom*> stack{256};
    dx_Bond* slots[kDigitSlots] = {};
};

MolWriter& molWriter()
{
    static MolWriter* w = new MolWriter;
    return *w;
}

inline bool dxVisited(const dx_Atom* a) { return (a->flags() & kDxVisited) != 0; }

void dxFirstTraversal(MolWriter& w, dx_Atom* start)
{
    w.stack.clear();
    dx_Atom* a = start;
    for (;;) {
        a->setFlags(a->flags() | kDxVisited);
        dx_Bond* best = nullptr;
        int bestValue = 0, bestRank = INT_MAX;
        for (int j = 0; j < a->bondCount(); ++j) {
            dx_Bond* b = a->bond(j);
            if (b->flags() & kDxDone) continue;
            dx_Atom* o = b->otherAtom(a);
            if (dxVisited(o)) {
                b->setFlags(b->flags() | kDxDone | kDxRing);
                continue;
            }
            const int value = b->order();
            const int r = w.rank[static_cast<size_t>(o->index())];
            if (value > bestValue || (value == bestValue && r < bestRank)) {
                best = b;
                bestValue = value;
                bestRank = r;
            }
        }
        if (best) {
            best->setFlags(best->flags() | kDxDone);
            w.stack.push(a);
            a = best->otherAtom(a);
        } else {
            if (w.stack.empty()) break;
            a = w.stack.pop();
        }
    }
}

void dxAppendAtomToken(std::string& out, dx_Atom* atom)
{
    const int z = atom->atomicNumber();
    if (!inPeriodicTable(z)) failAtDxAtom("dx: illegal atomic number", atom);
    const unsigned flags = dx_PeriodicTable::flags(z);
    const bool aromatic = atom->aromatic() == 1;
    const int hydrogens = z == 1 ? 0 : atom->hydrogenCount();
    const bool bracket = !(flags & dx_ElemInSmilesOrganicSet) || atom->charge() != 0 ||
                         hydrogens != dx_calcImplicitHCount(atom) ||
                         (aromatic && !(flags & dx_ElemAromaticInSmilesOrganicSet));
    const char* symbol = dx_PeriodicTable::symbol(z);
    if (!bracket) {
        appendSymbol(out, symbol, aromatic);
        return;
    }
    out.push_back('[');
    appendSymbol(out, symbol, aromatic);
    appendHydrogensAndCharge(out, hydrogens, atom->charge());
    out.push_back(']');
}

// The bond symbols of appendBondSymbol, for bond orders in tenths.
void dxAppendBondSymbol(std::string& out, const dx_Bond* b, const dx_Atom* a, const dx_Atom* o)
{
    const int multiplicity = b->order() / 10;
    const bool bothAromatic = a->aromatic() == 1 && o->aromatic() == 1;
    if (multiplicity == 2)
        out.push_back('=');
    else if (multiplicity == 3)
        out.push_back('#');
    else if (b->order() == 15 && !bothAromatic)
        out.push_back(':');
    else if (b->order() == 10 && bothAromatic)
        out.push_back('-');
}

void dxSecondTraversal(MolWriter& w, dx_Atom* start, std::string& text)
{
    w.stack.clear();
    dx_Atom* a = start;
    bool popped = false;
    for (;;) {
        if (!dxVisited(a)) {
            dxAppendAtomToken(text, a);
            a->setFlags(a->flags() | kDxVisited);
            for (int j = 0; j < a->bondCount(); ++j) {
                dx_Bond* b = a->bond(j);
                if (b->flags() & kDxDigitOpen) b->setFlags(b->flags() & ~kDxDone);
            }
        }
        dx_Bond* best = nullptr;
        int bestValue = 0, bestRank = INT_MAX, branches = 0;
        for (int j = 0; j < a->bondCount(); ++j) {
            dx_Bond* b = a->bond(j);
            const unsigned f = b->flags();
            if (f & kDxDone) continue;
            int value = b->order();
            if (f & kDxRing)
                value += 1000;
            else
                ++branches;
            const int r = w.rank[static_cast<size_t>(b->otherAtom(a)->index())];
            if (value > bestValue || (value == bestValue && r < bestRank)) {
                best = b;
                bestValue = value;
                bestRank = r;
            }
        }
        if (best && (best->flags() & kDxRing)) {
            const bool open = !(best->flags() & kDxDigitOpen);
            if (open) dxAppendBondSymbol(text, best, a, best->otherAtom(a));
            const int slot = takeDigitSlot(w.slots, best, open);
            if (slot < 0) failAtDxAtom("dx_generateRingClosureDigit: more then 99 ring closure digits needed.", a);
            best->setFlags(best->flags() | kDxDone | (open ? kDxDigitOpen : 0u));
            appendDigit(text, slot);
        } else if (best) {
            if (popped) text.push_back(')');
            popped = false;
            best->setFlags(best->flags() | kDxDone);
            if (branches > 1) text.push_back('(');
            dxAppendBondSymbol(text, best, a, best->otherAtom(a));
            w.stack.push(a);
            a = best->otherAtom(a);
        } else {
            if (w.stack.empty()) break;
            a = w.stack.pop();
            popped = true;
        }
    }
}

}  // namespace

// --- exported pieces -----------------------------------------------------------------------------

void dm_Vertex::addBond(db_Bond* bond)
{
    if (count >= 4) ku_err::ku_assertFail("too many bonds for a dm_Vertex.");
    bonds[count++] = bond;
}

bool dm_Vertex::hasBond(const db_Bond* bond) const
{
    for (int i = 0; i < count; ++i)
        if (bonds[i] == bond) return true;
    return false;
}

int dm_sAtomHydrogen(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_sAtomHydrogen: Null atom passed\n");
    int n = 0;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o && du_tAtomIsHydrogen(o)) ++n;
    }
    return n;
}

int calcImplicitHCount(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("calcImplicitHCount: Null atom passed\n");
    int sum = 0;
    bool aromatic = false;
    for (db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        if (b->code() == 150) aromatic = true;
        db_Atom* o = db_oOtherAtomBond(b, atom);
        if (o && !dmi_hydrogenIsCount(o)) sum += b->code();
    }
    const int s = sum / 100;
    const int h = defaultValence(atomicNumberOf(atom), s, aromatic) - s;
    return h > 0 ? h : 0;
}

ku_str generateAtomToken(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("generateAtomToken: Null atom passed\n");
    std::string token;
    appendAtomToken(token, atom);
    return ku_str(token);
}

ku_str generateBondDirectionMarks(db_Bond* bond, db_Atom* a, db_Atom* o)
{
    std::string marks;
    appendBondDirectionMarks(marks, bond, a, o);
    return ku_str(marks);
}

void flipBondAtomDirection(db_Bond* bond, db_Atom* atom)
{
    db_rBondAtomDirection(bond, atom, flipCode(db_gBondAtomDirection(bond, atom)));
}

void swapBondAtomDirections(db_Bond* b1, db_Bond* b2, db_Atom* atom)
{
    const int d1 = db_gBondAtomDirection(b1, atom);
    db_rBondAtomDirection(b1, atom, db_gBondAtomDirection(b2, atom));
    db_rBondAtomDirection(b2, atom, d1);
}

int dx_calcImplicitHCount(dx_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dx_calcImplicitHCount: Null atom passed\n");
    int tenths = 0;
    bool aromatic = false;
    for (int j = 0; j < atom->bondCount(); ++j) {
        const int order = atom->bond(j)->order();
        if (order == 15) aromatic = true;
        tenths += order;
    }
    const int s = tenths / 10;
    const int h = defaultValence(atom->atomicNumber(), s, aromatic) - s;
    return h > 0 ? h : 0;
}

ku_str dx_generateAtomToken(dx_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dx_generateAtomToken: Null atom passed\n");
    std::string token;
    dxAppendAtomToken(token, atom);
    return ku_str(token);
}

// --- the writers -------------------------------------------------------------------------------------

void dm_generateCanonSmiles(db_Frag* frag, ku_str& smiles, int* order, int* textPos, int* count)
{
    if (!frag) ku_err::ku_assertFail("dm_generateCanonSmiles: Null frag passed\n");
    std::string text;
    int n = 0;
    fragWriter().run(frag, text, order, textPos, n);
    smiles = ku_str(text);
    if (count) *count = order ? n : 0;
}

void dm_generateCanonSmilesMol(dx_Mol* mol, ku_str& smiles)
{
    if (!mol) ku_err::ku_assertFail("dm_generateCanonSmilesMol: Null molecule passed\n");
    std::string text;
    const int n = mol->atomCount();
    if (n > 0) {
        dm_rankMolCanonLabels(mol);
        MolWriter& w = molWriter();
        const dm_CanonLabel* l = dm_canonLabels();
        w.rank.assign(static_cast<size_t>(n), 0);
        w.byRank.assign(static_cast<size_t>(n), nullptr);
        for (int i = 0; i < n; ++i) {
            w.rank[static_cast<size_t>(i)] = l[i].rank;
            w.byRank[static_cast<size_t>(l[i].rank - 1)] = mol->atom(i);
        }
        const unsigned bondMarks = kDxDigitOpen | kDxRing | kDxDone;
        for (int i = 0; i < n; ++i) mol->atom(i)->setFlags(mol->atom(i)->flags() & ~kDxVisited);
        for (int i = 0; i < mol->bondCount(); ++i) mol->bond(i)->setFlags(mol->bond(i)->flags() & ~bondMarks);
        std::vector<dx_Atom*> starts;
        for (dx_Atom* a : w.byRank) {
            if (dxVisited(a)) continue;
            starts.push_back(a);
            dxFirstTraversal(w, a);
        }
        for (int i = 0; i < n; ++i) mol->atom(i)->setFlags(mol->atom(i)->flags() & ~kDxVisited);
        for (int i = 0; i < mol->bondCount(); ++i)
            mol->bond(i)->setFlags(mol->bond(i)->flags() & ~(kDxDigitOpen | kDxDone));
        for (dx_Bond*& s : w.slots) s = nullptr;
        for (size_t i = 0; i < starts.size(); ++i) {
            if (i > 0) text.push_back('.');
            dxSecondTraversal(w, starts[i], text);
        }
    }
    smiles = ku_str(text);
}
