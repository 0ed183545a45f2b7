// SMILES reader: one pass over the text builds atoms and bonds; at the end of a
// molecule the ring bonds are marked, hydrogens and valences completed and the
// stereo centres given their bond-direction codes.
#include "dmSmilesReader.h"

#include <climits>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "dmCanon.h"
#include "dmRingBonds.h"
#include "dmStereoKind.h"
#include "dmValence.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuSort.h"
#include "zym/kernel/kuStkT.h"
#include "zym/kernel/kuStr.h"
#include "zym/kernel/kuVar.h"

const unsigned char dm_AddHNo = 0;
const unsigned char dm_AddHExplicit = 1;
const unsigned char dm_AddHAll = 3;
const unsigned char dm_StereoNoBitch = 4;

namespace {

constexpr int kRingSlots = 100;
constexpr int kRestLength = 1000;
constexpr int kMaxCharge = 127;  // the atom's charge is a signed byte

// --- the message channel ----------------------------------------------------------

const ku_msg& readerMessages()
{
    static const ku_msg channel(1, 29);
    return channel;
}

// The channel is made when the library loads; later calls find it ready.
struct ChannelAtLoad {
    ChannelAtLoad() { (void)readerMessages(); }
} g_channelAtLoad;

// Sends the text of a kernel error raised while a molecule is read and tells the
// kernel that it has been reported.
void ieErrorHandler(const char* text)
{
    readerMessages().ku_sendMsg("IEErrorMessage", true) << (text ? text : "");
    ku_sysErrors().ku_errHandled();
}

// --- stereo neighbour records -------------------------------------------------------

// The neighbours of one "@" or "@@" atom in text order. A ring closure still to
// come holds its place with a null atom and its ring number.
struct ie_StereoNeighbours {
    db_Atom* atom;
    int sense;  // 1 for "@", 2 for "@@"
    db_Atom* neighbours[4];
    int ringNumbers[4];
    int count;
};

void ie_initStereoNeighbours(ie_StereoNeighbours& rec, db_Atom* atom, int sense)
{
    rec.atom = atom;
    rec.sense = sense;
    for (int i = 0; i < 4; ++i) {
        rec.neighbours[i] = nullptr;
        rec.ringNumbers[i] = -1;
    }
    rec.count = 0;
}

// A fifth neighbour is not recorded.
void ie_addStereoNeighbour(ie_StereoNeighbours& rec, db_Atom* neighbour)
{
    if (rec.count >= 4) return;
    rec.neighbours[rec.count] = neighbour;
    rec.ringNumbers[rec.count] = -1;
    ++rec.count;
}

void ie_addPendingStereoNeighbour(ie_StereoNeighbours& rec, int ringNumber)
{
    if (rec.count >= 4) return;
    rec.neighbours[rec.count] = nullptr;
    rec.ringNumbers[rec.count] = ringNumber;
    ++rec.count;
}

// The ring closure ringNumber has reached `neighbour`: its place gets the atom.
void ie_resolveStereoNeighbour(ie_StereoNeighbours& rec, int ringNumber, db_Atom* neighbour)
{
    for (int i = 0; i < rec.count; ++i)
        if (!rec.neighbours[i] && rec.ringNumbers[i] == ringNumber) {
            rec.neighbours[i] = neighbour;
            rec.ringNumbers[i] = -1;
            return;
        }
}

// --- process-wide reader state --------------------------------------------------------

// A ring-closure number while it is open: the atom that opened it, the bond code
// and the direction pair written before the opening digit.
struct RingSlot {
    db_Atom* atom = nullptr;
    int code = 0;
    unsigned char before = 0;
    unsigned char after = 0;
};

struct ReaderState {
    ku_StkT<db_Atom*>* atomStack = nullptr;
    RingSlot rings[kRingSlots];
    bool insideBrackets = false;
    std::vector<ie_StereoNeighbours> records;
    std::vector<db_Bond*> bondScratch;
};

ReaderState& readerState()
{
    // Never destroyed: a host may read SMILES while the process shuts down.
    static ReaderState* state = new ReaderState();
    return *state;
}

// The stack of branch atoms, made on first use (capacity 256, grown by doubling)
// and emptied for each molecule.
ku_StkT<db_Atom*>& initAtomStack()
{
    ReaderState& st = readerState();
    if (!st.atomStack) {
        try {
            st.atomStack = new ku_StkT<db_Atom*>(256);
        } catch (const std::bad_alloc&) {
            ku_err::ku_assertFail("ie: Could not allocate AtomStack");
        }
    }
    st.atomStack->clear();
    return *st.atomStack;
}

void pushAtomStack(ku_StkT<db_Atom*>& stack, db_Atom* atom) { stack.push(atom); }

// The top atom, or null on an empty stack.
db_Atom* popAtomStack(ku_StkT<db_Atom*>& stack) { return stack.empty() ? nullptr : stack.pop(); }

// --- elements -------------------------------------------------------------------------

// The element whose symbol is the given one with its first letter upper-cased;
// null when the header has none. The organic subset and hydrogen are looked up
// once and kept.
db_Elem* findElementBySymbol(const char* symbol, int length)
{
    char buf[4] = {0, 0, 0, 0};
    if (length < 1 || length > 3) return nullptr;
    for (int i = 0; i < length; ++i) buf[i] = symbol[i];
    if (buf[0] >= 'a' && buf[0] <= 'z') buf[0] = static_cast<char>(buf[0] - 'a' + 'A');
    if (length == 1) {
        // One-letter symbols, cached by letter.
        static db_Elem* cache[26];
        static bool filled[26];
        if (buf[0] < 'A' || buf[0] > 'Z') return nullptr;
        const int k = buf[0] - 'A';
        if (!filled[k]) {
            cache[k] = db_fDBHeader()->findElem(buf);
            filled[k] = true;
        }
        return cache[k];
    }
    if (length == 2 && buf[1] == 'l' && buf[0] == 'C') {
        static db_Elem* chlorine = db_fDBHeader()->findElem("Cl");
        return chlorine;
    }
    if (length == 2 && buf[1] == 'r' && buf[0] == 'B') {
        static db_Elem* bromine = db_fDBHeader()->findElem("Br");
        return bromine;
    }
    return db_fDBHeader()->findElem(buf);
}

inline bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
inline bool isDigit(char c) { return c >= '0' && c <= '9'; }
inline bool isStereoAtom(const db_Atom* atom) { return (atom->stereoFlags() & db_StereoCenter) != 0; }

// The unbracketed symbols of the notation.
bool isOrganicSymbol(const char* s, int length)
{
    if (length == 1) return std::strchr("BCcNnOoPpSsFI", s[0]) != nullptr;
    return length == 2 && ((s[0] == 'C' && s[1] == 'l') || (s[0] == 'B' && s[1] == 'r'));
}

// Hydrogens an unbracketed atom carries implicitly: its default valence for the
// bond orders it already has, less those bond orders.
int calcReaderImplicitHCount(const db_Atom* atom)
{
    int sum = 0;
    bool aromatic = false;
    for (const db_Bond* b = atom->firstBond(); b; b = atom->nextBond(b)) {
        sum += b->code();
        if (b->code() == 150) aromatic = true;
    }
    const int s = sum / 100;
    int valence = 0;
    switch (atom->elem() ? atom->elem()->type() : db_ElemDummy) {
    case db_ElemB: valence = 3; break;
    case db_ElemC: valence = 4; break;
    case db_ElemN: valence = 3; break;
    case db_ElemO: valence = 2; break;
    case db_ElemF:
    case db_ElemCl:
    case db_ElemBr:
    case db_ElemI:
    case db_ElemAt: valence = 1; break;
    case db_ElemP: valence = s < 4 ? 3 : 5; break;
    case db_ElemS:
        if (aromatic)
            valence = s < 4 ? 3 : 5;
        else
            valence = s < 3 ? 2 : (s < 5 ? 4 : 6);
        break;
    default: valence = 0; break;
    }
    return valence > s ? valence - s : 0;
}

// --- stereo bond order ----------------------------------------------------------------

// The atom whose bonds compareStereoBonds orders, and the ring-closure mark of
// the running call.
const db_Atom* g_compareCentre = nullptr;
db_UBit g_ringClosureMark = db_NO_UBIT;

// Orders two bonds of g_compareCentre: bonds to hydrogen last; otherwise by the
// neighbour's node index, a ring-closure bond counting with the centre's own
// index unless both are ring-closure bonds. Never equal for distinct bonds.
int compareStereoBonds(const void* a, const void* b)
{
    const db_Bond* ba = *static_cast<db_Bond* const*>(a);
    const db_Bond* bb = *static_cast<db_Bond* const*>(b);
    const db_Atom* na = db_oOtherAtomBond(ba, g_compareCentre);
    const db_Atom* nb = db_oOtherAtomBond(bb, g_compareCentre);
    const bool ha = na && du_tAtomIsHydrogen(na);
    const bool hb = nb && du_tAtomIsHydrogen(nb);
    if (ha != hb) return ha ? 1 : -1;
    const bool ra = g_ringClosureMark != db_NO_UBIT && ba->isBitSet(g_ringClosureMark);
    const bool rb = g_ringClosureMark != db_NO_UBIT && bb->isBitSet(g_ringClosureMark);
    const int own = g_compareCentre->index();
    const int ia = (ra && !rb) ? own : (na ? na->index() : -1);
    const int ib = (rb && !ra) ? own : (nb ? nb->index() : -1);
    if (ia != ib) return ia < ib ? -1 : 1;
    if (ba->index() != bb->index()) return ba->index() < bb->index() ? -1 : 1;
    return 0;
}

// --- the parser of one molecule ---------------------------------------------------------

enum ReadStatus { readOk, readNothing, readFault, readError };

struct ReadResult {
    ReadStatus status = readNothing;
    db_Frag* frag = nullptr;
    int nextPos = 0;  // after success or a fault
    int atoms = 0;
};

// A fault in the text: the message is sent; the position goes to *pos.
struct ParseFault {
    int nextPos;
};

class SmilesParser {
public:
    SmilesParser(const ku_str& text, unsigned char flags, int* nodeIndex, int* textPos, bool explicitChirality)
        : text_(text), s_(text.std()), n_(static_cast<int>(text.std().size())), flags_(flags), nodeIndex_(nodeIndex),
          textPos_(textPos), explicit_(explicitChirality), st_(readerState())
    {
    }
    ~SmilesParser() { discard(); }
    SmilesParser(const SmilesParser&) = delete;
    SmilesParser& operator=(const SmilesParser&) = delete;

    void setMarks(db_UBit aromaticWritten, db_UBit explicitH, db_UBit ringClosure)
    {
        aromaticWritten_ = aromaticWritten;
        explicitH_ = explicitH;
        ringClosure_ = ringClosure;
    }

    ReadResult parseSmilesMolecule(int start);

    // Destroys whatever the parser still owns (after a fault or a kernel error).
    void discard()
    {
        if (bracketAtom_) {
            delete bracketAtom_;
            bracketAtom_ = nullptr;
        }
        if (frag_) du_kFrag(frag_);
        frag_ = nullptr;
        resetShared();
    }

private:
    struct DeferredRing {
        int number;
        int pos;
    };

    char charAt(int i) const { return i >= 0 && i < n_ ? s_[static_cast<size_t>(i)] : '\0'; }

    // Faults.
    [[noreturn]] void faultAt(const char* id, int q);
    [[noreturn]] void faultAtEnd(const char* id, int p);
    [[noreturn]] void ringFault(const char* id, int number, int q);

    void prepare();
    void resetShared();
    void readSymbol(int& p);
    void completeAtom(db_Atom* atom, db_Atom* previous, int symbolPos, int hydrogens);
    void ringClosure(int number, int q);
    void applyRingClosure(db_Atom* c, int number, int q);
    void setDirectionPair(unsigned char before, unsigned char after);
    void readCharge(int& p, char sign);
    void finish(int p);
    void addImplicitHydrogens();
    bool acceptsWrittenAromatic(db_Atom* atom, short mismatch) const;
    void applyStereoRecords();
    void completeStereoDirections();
    ie_StereoNeighbours* recordOf(const db_Atom* atom);
    db_Bond* newBond(db_Atom* first, db_Atom* second, bool ringClosureBond);
    db_Atom* newHydrogen();

    const ku_str& text_;
    const std::string& s_;
    const int n_;
    const unsigned char flags_;
    int* nodeIndex_;
    int* textPos_;
    const bool explicit_;
    ReaderState& st_;

    db_UBit aromaticWritten_ = db_NO_UBIT;
    db_UBit explicitH_ = db_NO_UBIT;
    db_UBit ringClosure_ = db_NO_UBIT;

    db_Frag* frag_ = nullptr;
    ku_StkT<db_Atom*>* stack_ = nullptr;
    db_Elem* hydrogen_ = nullptr;

    db_Atom* current_ = nullptr;
    int pendingCode_ = 0;
    unsigned char pendingBefore_ = 0;
    unsigned char pendingAfter_ = 0;
    int atomNumber_ = 0;
    bool stereoClashSent_ = false;

    // The bracket atom being read: made at its symbol, added to the fragment at "]".
    db_Atom* bracketAtom_ = nullptr;
    db_Atom* bracketPrevious_ = nullptr;
    int bracketStart_ = -1;
    int charge_ = 0;
    int hydrogens_ = -1;
    std::vector<DeferredRing> deferred_;
};

void SmilesParser::faultAt(const char* id, int q)
{
    readerMessages().ku_sendMsg(id, true) << text_.substr(0, q + 1) << text_.substr(q + 1, kRestLength);
    throw ParseFault{q + 1};
}

void SmilesParser::faultAtEnd(const char* id, int p)
{
    readerMessages().ku_sendMsg(id, true) << text_.substr(0, p + 2);
    throw ParseFault{p + 2};
}

void SmilesParser::ringFault(const char* id, int number, int q)
{
    readerMessages().ku_sendMsg(id, true) << number << text_.substr(0, q + 1) << text_.substr(q + 1, kRestLength);
    throw ParseFault{q + 1};
}

void SmilesParser::resetShared()
{
    for (RingSlot& slot : st_.rings) slot = RingSlot();
    st_.insideBrackets = false;
    st_.records.clear();
    if (stack_) stack_->clear();
}

void SmilesParser::prepare()
{
    st_.insideBrackets = false;
    hydrogen_ = findElementBySymbol("H", 1);
    stack_ = &initAtomStack();
    for (RingSlot& slot : st_.rings) slot = RingSlot();
    st_.records.clear();
    frag_ = db_cFrag();
    if (!frag_) ku_err::ku_assertFail("dm_parseSmiles: no fragment could be made\n");
    current_ = nullptr;
    pendingCode_ = 0;
    pendingBefore_ = pendingAfter_ = 0;
    atomNumber_ = 0;
    stereoClashSent_ = false;
    bracketAtom_ = nullptr;
    bracketPrevious_ = nullptr;
    bracketStart_ = -1;
    charge_ = 0;
    hydrogens_ = -1;
    deferred_.clear();
}

ie_StereoNeighbours* SmilesParser::recordOf(const db_Atom* atom)
{
    if (!atom || !isStereoAtom(atom)) return nullptr;
    for (size_t i = st_.records.size(); i-- > 0;)
        if (st_.records[i].atom == atom) return &st_.records[i];
    return nullptr;
}

db_Bond* SmilesParser::newBond(db_Atom* first, db_Atom* second, bool ringClosureBond)
{
    db_Bond* bond = du_addBond(frag_, first, second);
    bond->setBit(ringClosure_, ringClosureBond);
    return bond;
}

db_Atom* SmilesParser::newHydrogen()
{
    db_Atom* h = du_addAtom(frag_, hydrogen_);
    h->setBit(aromaticWritten_, false);
    h->setBit(explicitH_, false);
    return h;
}

void SmilesParser::setDirectionPair(unsigned char before, unsigned char after)
{
    if (pendingBefore_ == 0) pendingBefore_ = before;
    pendingAfter_ = after;
}

// A run of "+" or "-" inside brackets counts one each; a digit 1-9 after the run
// gives the charge's size instead.
void SmilesParser::readCharge(int& p, char sign)
{
    int run = 0;
    while (charAt(p) == sign) {
        if (run < kMaxCharge) ++run;
        ++p;
    }
    const char d = charAt(p);
    if (d >= '1' && d <= '9')
        run = d - '0';
    else
        --p;  // p ends on the last character taken
    charge_ = sign == '+' ? run : -run;
}

// Reads the atom symbol at p (p ends on its last character) and makes the atom.
void SmilesParser::readSymbol(int& p)
{
    const int start = p;
    if (!isLetter(charAt(p))) faultAt("parseSmiles1", p);
    const bool inside = st_.insideBrackets;
    int length = 1;
    if (inside) {
        while (length < 3 && start + length < n_ && static_cast<unsigned char>(charAt(start + length)) >= 'a') ++length;
    } else {
        const char next = charAt(start + 1);
        if (next == 'l' || next == 'r') length = 2;
        if (!isOrganicSymbol(s_.data() + start, length)) faultAt("parseSmiles3", start + length - 1);
    }
    p = start + length - 1;
    if (inside && bracketAtom_) faultAt("parseSmiles11", p);
    db_Elem* elem = findElementBySymbol(s_.data() + start, length);
    if (!elem) faultAt("parseSmiles11", p);

    db_Atom* previous = current_;
    db_Atom* atom = db_cAtom();
    if (!atom) ku_err::ku_assertFail("dm_parseSmiles: no atom could be made\n");
    atom->setElem(elem);
    const bool lower = charAt(start) >= 'a';
    atom->setBit(aromaticWritten_, lower);
    atom->setBit(explicitH_, false);
    if (lower) atom->setAromatic(1);
    current_ = atom;
    if (inside) {
        bracketAtom_ = atom;
        bracketPrevious_ = previous;
    } else {
        completeAtom(atom, previous, start, -1);
    }
}

void SmilesParser::completeAtom(db_Atom* atom, db_Atom* previous, int symbolPos, int hydrogens)
{
    // Charge, place in the fragment, outputs, valence.
    atom->setCharge(charge_);
    charge_ = 0;
    frag_->addNode(atom, frag_->nodesSize());
    if (atom == bracketAtom_) bracketAtom_ = nullptr;
    if (nodeIndex_) nodeIndex_[atomNumber_] = atom->index();
    if (textPos_) textPos_[atomNumber_] = symbolPos;
    ++atomNumber_;
    atom->setValence(atom->elem()->defaultValence());

    // The bond to the atom before.
    if (previous) {
        db_Bond* bond = newBond(previous, atom, false);
        if (ie_StereoNeighbours* rec = recordOf(atom)) ie_addStereoNeighbour(*rec, previous);
        if (ie_StereoNeighbours* rec = recordOf(previous)) ie_addStereoNeighbour(*rec, atom);
        bond->setDirection1(pendingBefore_);
        bond->setDirection2(pendingAfter_);
        pendingBefore_ = pendingAfter_ = 0;
        const bool aromatic = previous->isBitSet(aromaticWritten_) && atom->isBitSet(aromaticWritten_);
        bond->setCode(pendingCode_ ? pendingCode_ : (aromatic ? 150 : 100));
        pendingCode_ = 0;
    }

    // Hydrogens written in brackets.
    if (hydrogens < 0) {
        atom->setBit(explicitH_, false);
    } else {
        atom->setBit(explicitH_, (flags_ & dm_AddHExplicit) != 0);
        if (flags_ & dm_AddHExplicit) {
            ie_StereoNeighbours* rec = recordOf(atom);
            for (int i = 0; i < hydrogens; ++i) {
                db_Atom* h = newHydrogen();
                newBond(h, atom, false);
                if (rec) ie_addStereoNeighbour(*rec, h);
            }
        }
    }
    hydrogens_ = -1;

    // Ring closures written inside the brackets after the symbol ("[C1]" reads
    // as "[C]1").
    if (!deferred_.empty()) {
        for (const DeferredRing& d : deferred_) applyRingClosure(atom, d.number, d.pos);
        deferred_.clear();
    }
    current_ = atom;
}

void SmilesParser::ringClosure(int number, int q)
{
    if (!current_) faultAt("parseSmiles9", q);
    if (current_ == bracketAtom_) {
        deferred_.push_back(DeferredRing{number, q});
        return;
    }
    applyRingClosure(current_, number, q);
}

void SmilesParser::applyRingClosure(db_Atom* c, int number, int q)
{
    RingSlot& slot = st_.rings[number];
    if (!slot.atom) {
        slot.atom = c;
        slot.code = pendingCode_;
        slot.before = pendingBefore_;
        slot.after = pendingAfter_;
        pendingCode_ = 0;
        pendingBefore_ = pendingAfter_ = 0;
        if (ie_StereoNeighbours* rec = recordOf(c)) ie_addPendingStereoNeighbour(*rec, number);
        return;
    }
    db_Atom* o = slot.atom;
    // A bond from an atom to itself, or a second bond between two atoms, is no
    // molecule.
    if (o == c || du_f2Atom1Atom2Bond(o, c)) ringFault("parseSmiles20", number, q);
    db_Bond* bond = newBond(o, c, true);
    // A bond symbol written at either digit decides, as between chain atoms; without
    // one the bond is aromatic between two atoms written in lower case ("c1...c1"),
    // else single. So "c-1...c1" is a single bond between aromatic atoms.
    int code;
    if (slot.code)
        code = slot.code;
    else if (pendingCode_)
        code = pendingCode_;
    else if (o->isBitSet(aromaticWritten_) && c->isBitSet(aromaticWritten_))
        code = 150;
    else
        code = 100;
    bond->setCode(code);
    pendingCode_ = 0;
    if (ie_StereoNeighbours* rec = recordOf(c)) ie_addStereoNeighbour(*rec, o);
    if (ie_StereoNeighbours* rec = recordOf(o)) ie_resolveStereoNeighbour(*rec, number, c);
    bond->setDirection1(slot.before ? slot.before : pendingAfter_);
    bond->setDirection2(pendingBefore_ ? pendingBefore_ : slot.after);
    pendingBefore_ = pendingAfter_ = 0;
    slot = RingSlot();
}

ReadResult SmilesParser::parseSmilesMolecule(int start)
{
    ReadResult result;
    if (start < 0) ku_err::ku_assertFail("dm_parseSmiles: negative text position\n");
    int p = start;
    while (p < n_ && (s_[static_cast<size_t>(p)] == ' ' || s_[static_cast<size_t>(p)] == '\t')) ++p;
    if (p >= n_) return result;  // nothing to read

    prepare();
    try {
        for (;; ++p) {
            if (p >= n_) {
                finish(p);
                break;
            }
            const char c = s_[static_cast<size_t>(p)];
            const bool inside = st_.insideBrackets;
            if (c == ' ' || c == '\t' || c == '.') {
                finish(p);
                break;
            }
            switch (c) {
            case '=': pendingCode_ = 200; break;
            case '#': pendingCode_ = 300; break;
            case ':': pendingCode_ = 150; break;
            case '-':
                if (inside)
                    readCharge(p, '-');
                else
                    pendingCode_ = 100;
                break;
            case '+':
                if (!inside) faultAt("parseSmiles7", p);
                readCharge(p, '+');
                break;
            case '(':
                if (!current_) faultAt("parseSmiles4", p);
                pushAtomStack(*stack_, current_);
                break;
            case ')': {
                db_Atom* top = popAtomStack(*stack_);
                if (!top) faultAt("parseSmiles5", p);
                current_ = top;
                break;
            }
            case '[':
                if (inside) faultAt("parseSmiles6", p);
                st_.insideBrackets = true;
                bracketStart_ = p;
                bracketAtom_ = nullptr;
                bracketPrevious_ = nullptr;
                charge_ = 0;
                hydrogens_ = -1;
                deferred_.clear();
                break;
            case ']': {
                if (!inside) faultAt("parseSmiles12", p);
                db_Atom* atom = bracketAtom_;
                if (!atom) faultAt("parseSmiles1", p);  // brackets without a symbol
                st_.insideBrackets = false;
                completeAtom(atom, bracketPrevious_, bracketStart_, hydrogens_ < 0 ? 0 : hydrogens_);
                break;
            }
            case 'H':
                if (!inside) faultAt("parseSmiles10", p);
                if (p == bracketStart_ + 1) {
                    readSymbol(p);
                } else {
                    const char d = charAt(p + 1);
                    if (d >= '1' && d <= '9') {
                        hydrogens_ = d - '0';
                        ++p;
                    } else {
                        hydrogens_ = 1;
                    }
                }
                break;
            case '@': {
                if (!current_) faultAt("parseSmiles22", p);
                current_->setStereoFlags(current_->stereoFlags() | db_StereoCenter);
                if (charAt(p + 1) == '?') {
                    current_->setStereoFlags(current_->stereoFlags() | db_StereoUnknown);
                    ++p;
                    break;
                }
                int sense = 1;
                if (charAt(p + 1) == '@') {
                    sense = 2;
                    ++p;
                }
                ie_StereoNeighbours rec;
                ie_initStereoNeighbours(rec, current_, sense);
                st_.records.push_back(rec);
                break;
            }
            case '/': setDirectionPair(db_DirUp, db_DirDown); break;
            case '\\': setDirectionPair(db_DirDown, db_DirUp); break;
            case '|':
                switch (charAt(p + 1)) {
                case 'd': setDirectionPair(db_DirDown, db_DirUp); break;
                case 'n': setDirectionPair(db_DirNorth, db_DirSouth); break;
                case 's': setDirectionPair(db_DirSouth, db_DirNorth); break;
                case 'u': setDirectionPair(db_DirUp, db_DirDown); break;
                default: faultAt("parseSmiles10", p + 1);
                }
                ++p;
                break;
            case '%': {
                const char d1 = charAt(p + 1);
                if (!isDigit(d1)) faultAt("parseSmiles8", p + 1);
                const char d2 = charAt(p + 2);
                if (!isDigit(d2)) faultAt("parseSmiles8", p + 2);
                p += 2;
                ringClosure(10 * (d1 - '0') + (d2 - '0'), p);
                break;
            }
            default:
                if (c >= '1' && c <= '9')
                    ringClosure(c - '0', p);
                else
                    readSymbol(p);
                break;
            }
        }
    } catch (const ParseFault& fault) {
        discard();
        result.status = readFault;
        result.nextPos = fault.nextPos;
        return result;
    }
    result.status = readOk;
    result.frag = frag_;
    result.nextPos = p + 1;
    result.atoms = atomNumber_;
    frag_ = nullptr;
    resetShared();
    return result;
}

// The end of the molecule at terminator position p.
void SmilesParser::finish(int p)
{
    if (st_.insideBrackets) faultAtEnd("parseSmiles21", p);
    if (!stack_->empty()) faultAtEnd("parseSmiles13", p);
    for (int r = 0; r < kRingSlots; ++r)
        if (st_.rings[r].atom) {
            readerMessages().ku_sendMsg("parseSmiles14", true) << r << text_.substr(0, p + 2);
            throw ParseFault{p + 2};
        }

    // Aromatic bonds outside rings are single bonds.
    dm_markFragBondsInCycles(frag_);
    for (db_Bond* b = frag_->firstBond(); b; b = frag_->nextBond(b))
        if (b->code() == 150 && !b->inRing()) b->setCode(100);

    if ((flags_ & dm_AddHAll) == dm_AddHAll) {
        addImplicitHydrogens();
        for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a)) {
            short mismatch = 0;
            if (dm_setAtomValence(a, mismatch)) continue;
            if (acceptsWrittenAromatic(a, mismatch)) continue;
            readerMessages().ku_sendMsg("parseSmiles19", true) << a->index() << text_.substr(0, p + 2);
            throw ParseFault{p + 2};
        }
    }

    // Which atoms are stereo is decided on the whole molecule first: a double-bond
    // end written without "@" is then known as such when the codes around an "@"
    // centre are set, and keeps the code its mark gave it.
    dm_findStereoCenters(frag_, 0);
    applyStereoRecords();
    completeStereoDirections();
}

void SmilesParser::addImplicitHydrogens()
{
    // The walk reaches the hydrogens it adds and passes over them.
    for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a)) {
        if (du_tAtomIsHydrogen(a) || a->isBitSet(explicitH_)) continue;
        const int count = calcReaderImplicitHCount(a);
        for (int i = 0; i < count; ++i) {
            db_Atom* h = newHydrogen();
            newBond(h, a, false);
        }
    }
}

// An atom written in lower case that gives a lone pair or an exocyclic double
// bond to its ring (pyrrole-type nitrogen, furan oxygen, thiophene sulphur,
// pyridone carbon) has one bond order more than its default valence; it keeps
// its default valence instead of being refused.
bool SmilesParser::acceptsWrittenAromatic(db_Atom* atom, short mismatch) const
{
    if (!mismatch || !atom->isBitSet(aromaticWritten_)) return false;
    const int v = du_gAtomBondingOrder(atom) - atom->charge();
    return v == atom->elem()->defaultValence() + 1;
}

// Records of three or four neighbours give their bonds SOUTH, NORTH, UP and DOWN
// ("@") or SOUTH, NORTH, DOWN and UP ("@@") at the stereo atom.
void SmilesParser::applyStereoRecords()
{
    for (ie_StereoNeighbours& rec : st_.records) {
        if (rec.count < 3) continue;
        db_Atom* x = rec.atom;
        db_Bond* bonds[4] = {nullptr, nullptr, nullptr, nullptr};
        bool anyDirection = false;
        bool doubleBond = false;
        for (int i = 0; i < rec.count; ++i) {
            if (!rec.neighbours[i]) continue;
            bonds[i] = du_f2Atom1Atom2Bond(x, rec.neighbours[i]);
            if (!bonds[i]) continue;
            if (db_gBondAtomDirection(bonds[i], x) != 0) anyDirection = true;
            if (bonds[i]->code() == 200 || bonds[i]->code() == 201) doubleBond = true;
        }
        if (anyDirection) {
            // Marks written around the centre: they decide unless "@" is explicit.
            if (!explicit_) continue;
            if (rec.count == 4)
                for (int i = 0; i < 4; ++i)
                    if (bonds[i] && db_gBondAtomDirection(bonds[i], x) != 0 && !isStereoAtom(rec.neighbours[i])) {
                        bonds[i]->setDirection1(0);
                        bonds[i]->setDirection2(0);
                    }
        }
        if (rec.count == 3 && doubleBond && x->elem()->type() != db_ElemS) continue;
        // Three neighbours leave a fourth implicit one (a lone pair, a hydrogen not
        // made an atom), which "@" counts right after the atom before the centre,
        // or first at the text's first atom; the codes take it as the last one.
        // Moving it from first to last place inverts the sense.
        int sense = rec.sense;
        if (rec.count == 3 && x == frag_->firstAtom()) sense = 3 - sense;
        const int codes[4] = {db_DirSouth, db_DirNorth, sense == 1 ? db_DirUp : db_DirDown,
                              sense == 1 ? db_DirDown : db_DirUp};
        for (int i = 0; i < rec.count; ++i)
            if (bonds[i]) db_rBondAtomDirection(bonds[i], x, codes[i]);
    }
}

void SmilesParser::completeStereoDirections()
{
    std::vector<db_Bond*>& scratch = st_.bondScratch;
    for (db_Atom* x = frag_->firstAtom(); x; x = frag_->nextAtom(x)) {
        if (!isStereoAtom(x)) {
            for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) db_rBondAtomDirection(b, x, 0);
            continue;
        }
        // The first four bonds carry the configuration; codes on further bonds
        // would mean nothing, so they go.
        db_Bond* first[4] = {nullptr, nullptr, nullptr, nullptr};
        int nFirst = 0;
        for (db_Bond* b = x->firstBond(); b; b = x->nextBond(b)) {
            if (nFirst < 4)
                first[nFirst++] = b;
            else
                db_rBondAtomDirection(b, x, 0);
        }
        // What the finished molecule lets the atom be decides which codes count. A
        // centre's configuration is given by "@" or "@@" (with or without marks
        // around it): the codes at a tetrahedral centre written without "@" say
        // nothing, nor do those at an atom whose sense is unknown or that can hold
        // no configuration (a hydrogen, too few or too many neighbours). At a
        // double-bond end only UP and DOWN on its substituents count.
        const dmi_StereoKind kind = dmi_stereoKind(x);
        const db_Bond* dbl = kind == dmi_StereoDoubleBondEnd ? dmi_stereoDoubleBond(x) : nullptr;
        const bool endOfDouble = dbl != nullptr;
        if ((x->stereoFlags() & db_StereoUnknown) || kind == dmi_StereoNone ||
            (kind == dmi_StereoTetrahedral && !recordOf(x))) {
            for (int i = 0; i < nFirst; ++i) db_rBondAtomDirection(first[i], x, 0);
        } else if (endOfDouble) {
            for (int i = 0; i < nFirst; ++i) {
                const unsigned char d = db_gBondAtomDirection(first[i], x);
                if (first[i] == dbl || (d != db_DirUp && d != db_DirDown)) db_rBondAtomDirection(first[i], x, 0);
            }
        }
        int present[7] = {0, 0, 0, 0, 0, 0, 0};
        for (int i = 0; i < nFirst; ++i) {
            const unsigned char d = db_gBondAtomDirection(first[i], x);
            if (d == db_DirUp || d == db_DirDown || d == db_DirSouth || d == db_DirNorth) ++present[d];
        }
        if (present[db_DirUp] + present[db_DirDown] + present[db_DirSouth] + present[db_DirNorth] == 0) {
            x->setStereoFlags(x->stereoFlags() | db_StereoUnknown);
            if (!(flags_ & dm_StereoNoBitch)) readerMessages().ku_sendMsg("parseSmiles16", true) << x->index() << text_;
            continue;
        }

        // The order in which the bonds without a code get one.
        db_Bond* order[4];
        int nOrder = 0;
        bool used[4] = {false, false, false, false};
        auto take = [&](const db_Atom* neighbour) {
            for (int i = 0; i < nFirst; ++i)
                if (!used[i] && db_oOtherAtomBond(first[i], x) == neighbour) {
                    used[i] = true;
                    order[nOrder++] = first[i];
                    return;
                }
        };
        if (ie_StereoNeighbours* rec = recordOf(x)) {
            for (int pass = 0; pass < 2; ++pass)
                for (int k = 0; k < rec->count; ++k) {
                    const db_Atom* nb = rec->neighbours[k];
                    if (nb && du_tAtomIsHydrogen(nb) == (pass == 1)) take(nb);
                }
        }
        scratch.clear();
        for (int i = 0; i < nFirst; ++i)
            if (!used[i]) scratch.push_back(first[i]);
        if (!scratch.empty()) {
            g_compareCentre = x;
            ku_sort(scratch.data(), static_cast<int>(scratch.size()), static_cast<int>(sizeof(db_Bond*)), compareStereoBonds);
            for (db_Bond* b : scratch) order[nOrder++] = b;
        }

        for (int i = 0; i < nOrder; ++i) {
            db_Bond* b = order[i];
            if (db_gBondAtomDirection(b, x) != 0) continue;
            if (endOfDouble) {
                // The other substituent of a double-bond end lies opposite.
                if (b == dbl) continue;
                const int code = present[db_DirUp] > 0 ? db_DirDown : db_DirUp;
                db_rBondAtomDirection(b, x, code);
                ++present[code];
                continue;
            }
            static const int sequence[4] = {db_DirSouth, db_DirNorth, db_DirUp, db_DirDown};
            for (int code : sequence)
                if (present[code] == 0) {
                    db_rBondAtomDirection(b, x, code);
                    ++present[code];
                    break;
                }
        }

        // Two substituents of a double-bond end on one side, or one code twice at a
        // tetrahedral centre: the marks contradict each other and the configuration
        // is not known. Bit 0 says so, as for a centre without marks, so that the
        // atom is written "@?" and not read back as a centre of some configuration.
        bool clash = present[db_DirUp] >= 2 || present[db_DirDown] >= 2;
        if (!endOfDouble) clash = clash || present[db_DirSouth] >= 2 || present[db_DirNorth] >= 2;
        if (clash) {
            for (int i = 0; i < nFirst; ++i) db_rBondAtomDirection(first[i], x, 0);
            x->setStereoFlags(x->stereoFlags() | db_StereoUnknown);
            if (!(flags_ & dm_StereoNoBitch) && !stereoClashSent_) {
                readerMessages().ku_sendMsg("parseSmiles15", true) << x->index() << text_;
                stereoClashSent_ = true;
            }
        }
    }

    // A double bond is specified by the marks at both of its ends: when the sense at
    // one end is unknown (a mark on a bond it shares with another double bond gave
    // the other end a code), the other end's sense is unknown too.
    for (db_Bond* b = frag_->firstBond(); b; b = frag_->nextBond(b)) {
        db_Atom* a1 = b->atom1();
        db_Atom* a2 = b->atom2();
        if (b->code() != 200 || !a1 || !a2 || !isStereoAtom(a1) || dmi_stereoDoubleBond(a1) != b) continue;
        const bool u1 = (a1->stereoFlags() & db_StereoUnknown) != 0;
        const bool u2 = (a2->stereoFlags() & db_StereoUnknown) != 0;
        if (u1 == u2) continue;
        db_Atom* known = u1 ? a2 : a1;
        known->setStereoFlags(known->stereoFlags() | db_StereoUnknown);
        for (db_Bond* c = known->firstBond(); c; c = known->nextBond(c)) db_rBondAtomDirection(c, known, 0);
    }
}

// Publishes the ring-closure mark of the running call to compareStereoBonds for
// the extent of a scope.
class PublishedRingClosureMark {
public:
    explicit PublishedRingClosureMark(db_UBit mark) : saved_(g_ringClosureMark) { g_ringClosureMark = mark; }
    ~PublishedRingClosureMark() { g_ringClosureMark = saved_; }
    PublishedRingClosureMark(const PublishedRingClosureMark&) = delete;
    PublishedRingClosureMark& operator=(const PublishedRingClosureMark&) = delete;

private:
    db_UBit saved_;
};

// Reads one molecule under the kernel's error guard.
ReadResult readMolecule(const ku_str& text, int start, unsigned char flags, int* nodeIndex, int* textPos,
                        short useExplicitChirality)
{
    ku_errHdlr& errors = ku_sysErrors();
    const int depth = errors.depth();
    // The kernel pops the handler it calls when an error is raised; however the
    // guarded step ends, the stack is brought back to where it was.
    auto restoreHandlers = [&errors, depth]() {
        while (errors.depth() > depth) errors.ku_popHdlr();
    };
    ReadResult result;
    errors.ku_pushConHdlr(ieErrorHandler);
    try {
        // The parser, its marks and its fragment live inside the guard: whatever
        // way the guarded step ends, they are released.
        db_ScopedUBit aromaticWritten;
        db_ScopedUBit explicitH;
        db_ScopedUBit ringClosure;
        PublishedRingClosureMark published(ringClosure.get());
        const bool explicitChirality =
            useExplicitChirality != 0 && ku_varGetBoolean(ku_varGet("importSMILES.explicitChirality"));
        SmilesParser parser(text, flags, nodeIndex, textPos, explicitChirality);
        parser.setMarks(aromaticWritten.get(), explicitH.get(), ringClosure.get());
        result = parser.parseSmilesMolecule(start);
        restoreHandlers();
    } catch (const PROTECTEXCEPTION&) {
        // The handler has sent "IEErrorMessage".
        restoreHandlers();
        result = ReadResult();
        result.status = readError;
    } catch (const std::exception& e) {
        // Not a kernel error (memory exhausted): reported the same way.
        restoreHandlers();
        readerMessages().ku_sendMsg("IEErrorMessage", true) << e.what();
        result = ReadResult();
        result.status = readError;
    }
    return result;
}

void refuseLongText(long length)
{
    readerMessages().ku_sendMsg("parseSmiles23", true) << length << dm_SMILES_MAX_LENGTH;
}

inline short clampPosition(int pos) { return static_cast<short>(pos > SHRT_MAX ? SHRT_MAX : pos); }

}  // namespace

db_Frag* dm_parseSmiles(ku_str& text, short* pos, unsigned char flags, int* nodeIndex, int* textPos, int* atomCount,
                        short useExplicitChirality)
{
    const int start = pos ? *pos : 0;
    if (text.length() > dm_SMILES_MAX_LENGTH) {
        refuseLongText(text.length());
        if (atomCount) *atomCount = 0;
        if (pos) *pos = clampPosition(start + 1);
        return nullptr;
    }
    ReadResult r = readMolecule(text, start, flags, nodeIndex, textPos, useExplicitChirality);
    switch (r.status) {
    case readOk:
        if (atomCount) *atomCount = r.atoms;
        if (pos) *pos = clampPosition(r.nextPos);
        return r.frag;
    case readFault:
        if (atomCount) *atomCount = 0;
        if (pos) *pos = clampPosition(r.nextPos);
        return nullptr;
    case readNothing:
    case readError:
        break;
    }
    return nullptr;
}

short dm_parseSmiles(const char* text, short useExplicitChirality)
{
    if (!text) return 0;
    const size_t length = std::strlen(text);
    if (length > static_cast<size_t>(dm_SMILES_MAX_LENGTH)) {
        refuseLongText(length > static_cast<size_t>(LONG_MAX) ? LONG_MAX : static_cast<long>(length));
        return 0;
    }
    const int n = static_cast<int>(length);
    ku_str str(text, n);
    db_Compound* compound = nullptr;
    try {
        int pos = 0;
        for (;;) {
            ReadResult r = readMolecule(str, pos, dm_AddHAll, nullptr, nullptr, useExplicitChirality);
            if (r.status == readNothing) break;
            if (r.status != readOk) {
                // A fault, or a kernel error: nothing of the text is kept.
                if (compound) du_deleteCompound(compound);
                return 0;
            }
            if (!compound) {
                compound = db_cCompound();
                if (!compound) {
                    db_Frag* frag = r.frag;
                    du_kFrag(frag);
                    return 0;
                }
            }
            compound->addFrag(r.frag);
            pos = r.nextPos;
            if (pos >= n || text[pos - 1] == ' ' || text[pos - 1] == '\t') break;
        }
        if (compound) db_fDBHeader()->addCompound(compound);
    } catch (const PROTECTEXCEPTION&) {
        if (compound) du_deleteCompound(compound);
        return 0;
    }
    return 1;
}
