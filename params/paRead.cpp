// The parameter file reader: fills a new parameter header from the force-field
// parameter file.
//
// The file is plain text, line oriented, in two modes. Header lines hold a keyword
// and its arguments (NAME, REF_CODE, DISCRIMINATOR, UNIT, the non-bonded settings)
// or open a section (ATOMTYPES, BONDS, ANGLES, DIHEDS, OOPLS, LINBENDS, HBONDS,
// VDWS); an empty line and a line whose first word begins with "!" are ignored, and
// any other first word is a parse error, so that a binary or foreign file is refused.
// Section lines hold one entry each until a line whose first non-blank characters
// are END; "!" starts a comment there, and blank lines are skipped. A line longer
// than 64 KiB is a parse error.
//
// A file without a single entry is legal (every search then gives the built-in
// defaults) and says so with the message "PAAllDefaults"; otherwise each section the
// file lacks is reported with "PASectionMissing" (its keyword), since every search of
// that kind falls back to the defaults.
//
// Everything is read into a header of the reader's own; the caller's pointer and the
// discriminator weights change only once the whole file has been read. Any failure
// destroys the partial header and raises PROTECTEXCEPTION with the reader's text,
// the line and the file.
//
// Bad entries are refused where they would break later users of the records:
// coefficient counts that the energy terms cannot use (fewer than two for bonds,
// angles, out-of-plane and linear bends, none or more than six periods for
// dihedrals), discriminator weights above 100000 (the best-match scores must not
// overflow), bond orders outside 1 to 4, atom type indices outside 0 to 100000 or
// used twice, type properties outside their ranges (an effective group of -1 would
// make a negative match score), non-finite numbers, bond and hydrogen-bond lengths
// and van der Waals radii outside (0, 1000] pm, negative bond, angle and
// out-of-plane force constants (dihedral coefficients keep their signs), and van der
// Waals well depths of both signs in one file (the default depth is negative; pair
// depths are combined from magnitudes).
#include <cmath>
#include <memory>
#include <sstream>
#include <string>

#include "pa.h"
#include "paHeader.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuPTree.h"
#include "zym/kernel/kuVar.h"

namespace {

// The dissociation energy the cubic and quartic bond terms are derived with (J/mol).
constexpr double bondDissociationEnergy = 418400.0;
// Atom type indices the file may use.
constexpr int maxAtomTypeIndex = 100000;
// The largest discriminator weight: the integer weight tables (weight times a relative
// position weight of up to 2) and the best-match scores stay far inside int.
constexpr int maxDiscriminatorWeight = 100000;
// The most coefficients of any kind (angles: six); dihedrals go up to period 6.
constexpr int maxCoefficients = 7;
constexpr int maxDihedralPeriod = 6;
// The longest line (characters before its line end).
constexpr size_t maxLineLength = 64 * 1024;
// Bond and hydrogen-bond lengths and van der Waals radii lie in (0, maxLength] pm.
constexpr double maxLength = 1000.0;

const char* const sectionNames[8] = {"ATOMTYPES", "BONDS", "ANGLES", "DIHEDS", "OOPLS", "LINBENDS", "HBONDS", "VDWS"};

enum Mode { headerMode = 0, atomTypesMode, bondsMode, anglesMode, dihedsMode, ooplsMode, linBendsMode, hBondsMode, vdwsMode };

const ku_cht& blankSet() { return ku_cht::blank(); }
const ku_cht& lineEndSet()
{
    static const ku_cht set("\n");
    return set;
}
const ku_cht& markerSet()
{
    static const ku_cht set("!END");
    return set;
}

// A failure of the reader, raised as one kernel error once the partial header is gone.
struct ReadFailure {
    int line;
    std::string text;
};

// Allowed range of each atom type property (-1 marks an ignored property).
struct PropertyRange {
    int lo, hi;
};
constexpr PropertyRange propertyRange[pa_nAtomProperties] = {
    {0, 18},     // effective group (0 is wild)
    {-1, 118},   // atomic number
    {-1, 10},    // hybridization: class + 1
    {-1, 3},     // conjugation
    {-1, 3},     // collapsed hydrogens
    {-1, 1000},  // smallest ring
    {-1, 1000},  // next smallest ring
};

class Reader {
public:
    Reader(pa_Header* header, ko_File* file) : header_(header), source_(file)
    {
        for (int i = 0; i < pa_nAtomProperties; ++i) weights[i] = pa_defaultDiscriminatorWeight_g[i];
    }
    ~Reader() { ko_closeFile(file_); }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;

    void run();

    double weights[pa_nAtomProperties];
    int counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    bool opened[8] = {false, false, false, false, false, false, false, false};

private:
    [[noreturn]] void fail(const std::string& text) { throw ReadFailure{line_, text}; }

    int readInt();
    double readFlt();
    ku_str readWord();
    ku_str readRestOfLine();
    void skipLine();
    bool atLineEnd();
    bool nextLine();
    void checkLength(double value, const char* what);

    void headerLine(const ku_str& word);
    void sectionLine();
    void parseEntry();
    void parseAtomType();
    void parseRecord();
    pa_Atom* lookUpType(int index);

    pa_Header* header_;
    ko_File* source_;           // the parameter file
    ko_File* file_ = nullptr;   // the current line, read by the entry routines
    std::string text_;          // the current line's characters
    int line_ = 0;
    int mode_ = headerMode;
    int nRefCodes_ = 0;
    int depthSign_ = 0;  // sign of the first non-zero van der Waals well depth
};

// --- low-level reading ------------------------------------------------------------------------

int Reader::readInt()
{
    int value = 0;
    if (!file_->readText(value)) fail("pa_readInt: unable to read expected integer\n");
    return value;
}

double Reader::readFlt()
{
    double value = 0.0;
    if (!file_->readText(value)) fail("pa_readFlt: unable to read expected real number\n");
    if (!std::isfinite(value)) fail("pa_readFlt: the number is too large\n");
    return value;
}

ku_str Reader::readWord()
{
    file_->skipIgnore(blankSet());
    ku_str word;
    file_->scan(word, ku_cht::whiteSpace());
    return word;
}

// The rest of the line after leading blanks, without its line end.
ku_str Reader::readRestOfLine()
{
    file_->skipIgnore(blankSet());
    ku_str text;
    file_->scan(text, lineEndSet());
    if (!text.empty() && text.at(text.length() - 1) == '\r') text = text.substr(0, text.length() - 1);
    return text;
}

// Skips the rest of the line including its line end.
void Reader::skipLine()
{
    file_->scanIgnore(lineEndSet());
    char c = 0;
    file_->get(c);
}

bool Reader::atLineEnd()
{
    char c = 0;
    if (!file_->get(c)) return true;
    file_->unget();
    return c == '\n' || c == '\r';
}

// Reads the next physical line of the file (counting it) and makes it the current
// line; false at the end of the file. The line is kept whole, so an entry cannot run
// into the next line, and its length is bounded whatever the file holds.
bool Reader::nextLine()
{
    char c = 0;
    if (!source_->get(c)) return false;
    ++line_;
    text_.clear();
    while (c != '\n') {
        if (text_.size() == maxLineLength)
            fail("pa_parseParameters: a line longer than " + std::to_string(maxLineLength) + " characters\n");
        text_ += c;
        if (!source_->get(c)) break;
    }
    ko_closeFile(file_);
    file_ = ko_openMemoryFile(text_);
    return true;
}

// A length or radius must lie in (0, 1000] pm.
void Reader::checkLength(double value, const char* what)
{
    if (value > 0.0 && value <= maxLength) return;
    std::ostringstream text;
    text << "pa_parseEntry : " << what << " of " << value << " pm outside (0, " << maxLength << "] pm!\n";
    fail(text.str());
}

// --- the two modes --------------------------------------------------------------------------------

void Reader::run()
{
    while (nextLine()) {
        ku_str word = readWord();
        if (!word.empty() && word.at(0) != '!') headerLine(word);
        while (mode_ != headerMode) sectionLine();
    }
}

void Reader::headerLine(const ku_str& word)
{
    const std::string& w = word.std();
    for (int i = 0; i < 8; ++i) {
        if (w == sectionNames[i]) {
            mode_ = i + 1;
            opened[i] = true;
            return;
        }
    }
    pa_Header* h = header_;
    if (w == "NAME") {
        h->name = readRestOfLine();
    } else if (w == "REF_CODE") {
        pa_RefCode* ref = pa_cRefCode(readRestOfLine());
        pa_aiHeaderRefCode(h, nRefCodes_, ref);
        ++nRefCodes_;
    } else if (w == "DISCRIMINATOR") {
        static const char* const properties[pa_nAtomProperties] = {
            "EFFECTIVE_GROUP",    "ATOMIC_NUMBER", "HYBRIDIZATION",     "CONJUGATION",
            "IMPLICIT_HYDROGENS", "SMALLEST_RING", "NEXT_SMALLEST_RING"};
        const ku_str property = readWord();
        int p = 0;
        while (p < pa_nAtomProperties && property.std() != properties[p]) ++p;
        if (p == pa_nAtomProperties) fail("pa_parseParameters: unknown DISCRIMINATOR property \"" + property.std() + "\"\n");
        const int value = readInt();
        if (value < 0) fail("pa_parseParameters: a DISCRIMINATOR weight must not be negative\n");
        if (value > maxDiscriminatorWeight)
            fail("pa_parseParameters: a DISCRIMINATOR weight must not exceed " + std::to_string(maxDiscriminatorWeight) +
                 "\n");
        weights[p] = value;
    } else if (w == "UNIT") {
        const int kind = readInt();
        const int value = readInt();
        if (kind < 0 || kind > 2) fail("pa_parseParameters: UNIT kind must be 0, 1 or 2\n");
        const int highest = kind == 2 ? 1 : 2;
        if (value < 0 || value > highest) fail("pa_parseParameters: UNIT value out of range\n");
        (kind == 0 ? h->energyUnit : kind == 1 ? h->distanceUnit : h->angleUnit) = value;
    } else if (w == "VDW_TYPE") {
        const int value = readInt();
        if (value != pa_VdwLennardJones && value != pa_VdwBuckingham) fail("pa_parseParameters: VDW_TYPE must be 0 or 1\n");
        h->vdwType = value;
    } else if (w == "VDW_CUTOFF") {
        h->vdwCutOff = readFlt();
    } else if (w == "VDW_CUTON") {
        h->vdwCutOn = readFlt();
    } else if (w == "ELEC_TYPE") {
        const int value = readInt();
        if (value != pa_ElecConstantDielectric && value != pa_ElecDistanceDielectric)
            fail("pa_parseParameters: ELEC_TYPE must be 0 or 1\n");
        h->elecType = value;
    } else if (w == "ELEC_CUTOFF") {
        h->elecCutOff = readFlt();
    } else if (w == "ELEC_CUTON") {
        h->elecCutOn = readFlt();
    } else if (w == "ELEC_DIELECTRIC") {
        h->dielectric = readFlt();
    } else if (w == "HBOND_TYPE") {
        const int value = readInt();
        if (value != pa_HBond10_12) fail("pa_parseParameters: HBOND_TYPE must be 0\n");
        h->hBondType = value;
    } else if (w == "HBOND_CUTOFF_DIST") {
        h->hBondCutOffDist = readFlt();
    } else if (w == "HBOND_CUTOFF_ANGLE") {
        h->hBondCutOffAngle = readFlt();
    } else {
        // Name the word only when it is short printable text (not a binary file's).
        bool printable = w.size() <= 40;
        for (size_t i = 0; printable && i < w.size(); ++i) printable = w[i] > ' ' && w[i] < 127;
        fail(std::string("pa_parseParameters: ") + (printable ? "\"" + w + "\" is" : "the line is") +
             " neither a keyword, a section nor a comment\n");
    }
}

void Reader::sectionLine()
{
    if (!nextLine()) fail("pa_parseParameters: the file ends inside a section (no END line)\n");
    file_->skipIgnore(blankSet());
    ku_str run;
    file_->skip(run, markerSet());
    if (run.empty()) {
        if (atLineEnd()) {  // a blank line
            skipLine();
            return;
        }
    } else if (run.at(0) == '!') {
        skipLine();
        return;
    } else if (run.length() >= 3 && run.std().compare(0, 3, "END") == 0) {
        mode_ = headerMode;
        skipLine();
        return;
    }
    ++counts[mode_ - 1];
    parseEntry();
    skipLine();
}

// --- entries ----------------------------------------------------------------------------------------

void Reader::parseEntry()
{
    if (mode_ == atomTypesMode)
        parseAtomType();
    else if (mode_ > atomTypesMode && mode_ <= vdwsMode)
        parseRecord();
    else
        fail("pa_parseEntry : unknown entry mode!!\n");
}

void Reader::parseAtomType()
{
    static const char* const propertyNames[pa_nAtomProperties] = {
        "effective group", "atomic number", "hybridization", "conjugation",
        "collapsed hydrogens", "smallest ring", "next smallest ring"};
    const int index = readInt();
    if (index < 0 || index > maxAtomTypeIndex)
        fail("pa_parseEntry : atom type index " + std::to_string(index) + " outside 0 to 100000!\n");
    if (header_->atoms.inBounds(index) && header_->atoms.get(index))
        fail("pa_parseEntry : atom type index " + std::to_string(index) + " used twice!\n");
    const ku_str name = readWord();
    int props[pa_nAtomProperties];
    for (int p = 0; p < pa_nAtomProperties; ++p) {
        props[p] = readInt();
        const PropertyRange& r = propertyRange[p];
        if ((props[p] < r.lo || props[p] > r.hi) && props[p] != pa_WILD_DISC)
            fail(std::string("pa_parseEntry : atom type ") + propertyNames[p] + " " + std::to_string(props[p]) +
                 " outside " + std::to_string(r.lo) + " to " + std::to_string(r.hi) + "!\n");
    }
    std::unique_ptr<pa_Atom> atom(pa_cAtom());
    for (int p = 0; p < pa_nAtomProperties; ++p) atom->props[p] = props[p];
    atom->name = name;
    pa_setAtomDiscStr(atom.get());
    pa_aiHeaderAtom(header_, index, atom.get());
    atom.release();
}

pa_Atom* Reader::lookUpType(int index)
{
    if (!header_->atoms.inBounds(index))
        fail("pa_parseEntry : atom type index " + std::to_string(index) + " is not an atom type of the file!\n");
    pa_Atom* atom = header_->atoms.get(index);
    if (!atom) fail("pa: paAtom not found in paIntCrd!\n");
    return atom;
}

void Reader::parseRecord()
{
    // Per section: record kind, atom positions, whether a bond order follows the atoms,
    // fixed coefficient count (0: read from the file), fewest coefficients, kind name.
    struct Layout {
        int kind, nAtoms;
        bool order;
        int fixedCount, minCount;
        const char* what;
        const char* treeFailure;
    };
    static const Layout layouts[] = {
        {pa_IntCrdBond, 2, true, 0, 2, "a bond", "pa_parseEntry : Could not add bond to PTree!\n"},
        {pa_IntCrdAngle, 3, false, 0, 2, "an angle", "pa_parseEntry : Could not add angle to PTree!\n"},
        {pa_IntCrdDihed, 4, true, 0, 1, "a dihedral", "pa_parseEntry : Could not add dihedral to PTree!\n"},
        {pa_IntCrdOopl, 4, false, 0, 2, "an out-of-plane term", "pa_parseEntry : Could not add oopl to PTree!\n"},
        {pa_IntCrdLinBend, 3, false, 0, 2, "a linear bend", "pa_parseEntry : Could not add LinBend to PTree!\n"},
        {pa_IntCrdHBond, 2, false, 1, 1, "a hydrogen bond", "pa_parseEntry : Could not add HBond to PTree!\n"},
        {pa_IntCrdVdw, 1, false, 3, 3, "a van der Waals type", "pa_parseEntry : Could not add VDW to PTree!\n"},
    };
    const Layout& L = layouts[mode_ - bondsMode];

    pa_Atom* types[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 0; k < L.nAtoms; ++k) types[k] = lookUpType(readInt());
    int order = 0;
    if (L.order) {
        order = readInt();
        if (order < pa_BondSingle || order > pa_BondAromatic)
            fail("pa_parseEntry : bond order " + std::to_string(order) + " outside 1 to 4!\n");
    }
    const double ref = readFlt();
    if (mode_ == bondsMode) checkLength(ref, "a bond length");
    if (mode_ == hBondsMode) checkLength(ref, "a hydrogen-bond length");
    if (mode_ == vdwsMode) checkLength(ref, "a van der Waals radius");
    const int n = L.fixedCount > 0 ? L.fixedCount : readInt();
    if (n < L.minCount)
        fail(std::string("pa_parseEntry : ") + L.what + " needs at least " + std::to_string(L.minCount) +
             " coefficients, " + std::to_string(n) + " given!\n");
    if (mode_ == dihedsMode && n > maxDihedralPeriod)
        fail("pa_parseEntry : a dihedral coefficient beyond period 6 (" + std::to_string(n) + " coefficients)!\n");

    double c[maxCoefficients] = {0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        if (mode_ == ooplsMode && i >= 2) fail("pa_parseEntry : Oopl > quadratic!!\n");
        if (mode_ == linBendsMode && i >= 2) fail("pa_parseEntry : LinBend > quadratic!!\n");
        const double x = readFlt();
        if ((mode_ == bondsMode || mode_ == anglesMode) && i == 0 && x != 0.0) fail("pa: non-zero linear term!\n");
        if (x < 0.0 && (mode_ == bondsMode || mode_ == anglesMode || mode_ == ooplsMode)) {
            // Bond and angle coefficient i multiplies the power i + 1 of the deviation.
            static const char* const power[6] = {"linear", "quadratic", "cubic", "quartic", "quintic", "sextic"};
            const std::string which = mode_ == ooplsMode ? "out-of-plane force constant " + std::to_string(i)
                                      : std::string(power[i < 6 ? i : 5]) + (mode_ == bondsMode ? " bond" : " angle") +
                                            " force constant";
            fail("pa_parseEntry : the " + which + " must not be negative!\n");
        }
        double v = x;
        if (mode_ == bondsMode) {
            if (i == 2) {
                v = x * std::sqrt(x * 0.5 / bondDissociationEnergy);
            } else if (i == 3) {
                v = (7.0 / 12.0) * (x * 0.5 / bondDissociationEnergy) * x;
            } else if (i >= 4) {
                fail("Bond FC of " + std::to_string(i) + " cannot be parsed!!\n");
            }
        } else if (mode_ == anglesMode) {
            static const double scale[6] = {1.0, 1.0, 0.014, 5.6e-5, 7e-7, 9e-10};
            if (i >= 6) fail("Angle FC of " + std::to_string(i) + " cannot be parsed!!\n");
            v = x * scale[i];
        }
        if (!std::isfinite(v)) fail("pa_parseEntry : coefficient " + std::to_string(i) + " is too large!\n");
        c[i] = v;
    }
    if (mode_ == vdwsMode && c[0] != 0.0) {
        const int sign = c[0] < 0.0 ? -1 : 1;
        if (depthSign_ == 0) depthSign_ = sign;
        if (sign != depthSign_) fail("pa_parseEntry : van der Waals well depths of both signs in one file!\n");
    }

    std::unique_ptr<pa_IntCrd> rec(pa_cIntCrd());
    rec->kind = L.kind;
    rec->refValue = ref;
    for (int k = 0; k < L.nAtoms; ++k) pa_aiIntCrdAtom(rec.get(), k, types[k]);
    pa_cIntCrdParamData(rec.get(), n);
    for (int i = 0; i < n; ++i) rec->paramData[i] = c[i];
    const pa_BondOrderType bo = static_cast<pa_BondOrderType>(order);
    switch (mode_) {
    case bondsMode: pa_makeBondIntCrdKey(rec.get(), types[0], types[1], bo); break;
    case anglesMode: pa_makeAngleIntCrdKey(rec.get(), types[0], types[1], types[2]); break;
    case dihedsMode: pa_makeDihedIntCrdKey(rec.get(), types[0], types[1], types[2], types[3], bo); break;
    case ooplsMode: pa_makeOoplIntCrdKey(rec.get(), types[0], types[1], types[2], types[3]); break;
    case linBendsMode: pa_makeLinBendIntCrdKey(rec.get(), types[0], types[1], types[2]); break;
    case hBondsMode: pa_makeHBondIntCrdKey(rec.get(), types[0], types[1]); break;
    default: pa_makeVdwIntCrdKey(rec.get(), types[0]); break;
    }
    if (!header_->paramTree->ku_aPTreeRecord(rec.get())) fail(L.treeFailure);
    pa_IntCrd* r = rec.release();  // the tree owns it now

    pa_Header* h = header_;
    switch (mode_) {
    case bondsMode: pa_aiHeaderBondIntCrd(h, h->bonds.count, r); break;
    case anglesMode: pa_aiHeaderAngleIntCrd(h, h->angles.count, r); break;
    case dihedsMode: pa_aiHeaderDihedIntCrd(h, h->diheds.count, r); break;
    case ooplsMode: pa_aiHeaderOoplIntCrd(h, h->oopls.count, r); break;
    case linBendsMode: pa_aiHeaderLinBendIntCrd(h, h->linBends.count, r); break;
    case hBondsMode: pa_aiHeaderHBondIntCrd(h, h->hBonds.count, r); break;
    default: pa_aiHeaderVdwIntCrd(h, h->vdws.count, r); break;
    }
}

// --- the header's defaults --------------------------------------------------------------------

void setDefaults(pa_Header* h)
{
    h->name = "Force Field with no name...";
    h->energyUnit = pa_Joules;
    h->distanceUnit = pa_Picometers;
    h->angleUnit = pa_Radians;
    h->vdwType = pa_VdwLennardJones;
    h->vdwCutOff = 1000.0;
    h->vdwCutOn = 200.0;
    h->elecType = pa_ElecConstantDielectric;
    h->elecCutOff = 1000.0;
    h->elecCutOn = 200.0;
    h->dielectric = 1.0;
    h->hBondType = pa_HBond10_12;
    h->hBondCutOffDist = 500.0;
    h->hBondCutOffAngle = 2.62;
    pa_aHeaderParamPTree(h, new ku_PTree());
    pa_aHeaderMatchParamPTree(h, new ku_PTree());
}

const char* const fileSetting = "forceField.filename";

// Closes and deletes the file however the reader ends.
struct FileCloser {
    ko_File* file;
    ~FileCloser() { ko_closeFile(file); }
};

}  // namespace

ku_str pa_findParameterFile(const char* name) { return ku_str(ko_findDataFile(name)); }

void pa_parseParametersFrom(pa_Header*& header, ko_File* file, const char* fileName)
{
    if (header) ku_errFail("pa_parseParameters : non-null header!\n");
    const std::string name = fileName ? fileName : "";
    if (!file) ku_errFail(("pa_parseParameters: no open parameter file \"" + name + "\"\n").c_str());

    pa_Header* local = pa_cHeader();
    Reader reader(local, file);
    std::string failure;
    try {
        setDefaults(local);
        reader.run();
    } catch (const ReadFailure& e) {
        failure = "pa_parseParameters: parse error on line " + std::to_string(e.line) + "!\n" + e.text;
        if (failure.back() != '\n') failure += '\n';
        failure += "pa_parseParameters: in the parameter file \"" + name + "\"\n";
    } catch (...) {
        pa_purgeHeader(local);
        throw;
    }
    if (!failure.empty()) {
        pa_purgeHeader(local);
        ku_errFail(failure.c_str());
    }

    // The whole file has been read: publish the header and the weights.
    for (int i = 0; i < pa_nAtomProperties; ++i) pa_discriminatorWeight_g[i] = reader.weights[i];
    header = local;
    static const ku_msg channel(1, 18);
    if (ku_varGetInt(ku_varGet("forceField.paramReport")) == 1) {
        const int* c = reader.counts;
        channel.ku_sendMsg("PAReportParams", true) << c[0] << c[1] << c[2] << c[3] << c[4] << c[5] << c[6] << c[7];
    }
    // Say when searches will fall back to the built-in defaults: for every term when
    // the file holds no entry at all, else for the kinds whose section is missing.
    int entries = 0;
    for (int count : reader.counts) entries += count;
    if (entries == 0) {
        channel.ku_sendMsg("PAAllDefaults", true) << name;
        return;
    }
    for (int i = 0; i < 8; ++i)
        if (!reader.opened[i]) channel.ku_sendMsg("PASectionMissing", true) << sectionNames[i] << name;
}

void pa_parseParameters(pa_Header*& header)
{
    if (header) ku_errFail("pa_parseParameters : non-null header!\n");
    const ku_str name = ku_varGetStr(ku_varGet(fileSetting));
    const ku_str path = pa_findParameterFile(name.c_str());
    const std::string quoted = "\"" + name.std() + "\" named by the setting \"" + fileSetting + "\"";
    if (!path.empty() && !ko_tRegularFile(path.c_str()))
        ku_errFail(("pa_parseParameters: the force-field parameter file " + quoted + " is not a regular file\n").c_str());
    FileCloser closer{path.empty() ? nullptr : ko_openFile(path.c_str(), ko_File::readMode, 16384)};
    if (!closer.file) {
        std::string text = "pa_parseParameters: cannot open the force-field parameter file " + quoted;
        if (!name.empty() && name.c_str()[0] != '/') {
            text += " (looked for in the working directory";
            for (const std::string& dir : ko_dataFileDirs()) text += ", " + dir;
            text += ")";
        }
        text += "\n";
        ku_errFail(text.c_str());
    }
    pa_parseParametersFrom(header, closer.file, path.c_str());
}
