/*
 * Prints one conformation as fixed-column text, one record per line. dm_writeConfToFile checks its
 * arguments and picks the output, then a short-lived ReportWriter walks the fragment's bonds and
 * atoms and sends each piece of text to the open file. Geometry comes from the points of the
 * conformation, while the connections come from its fragment. The dm_make functions at the end
 * turn codes into strings of constant width, blank where there is nothing to show, so that the
 * columns stay aligned.
 */
#include "dmReport.h"

#include <cstring>

#include "dmElemProps.h"
#include "zym/db/dbChemProp.h"
#include "zym/du/du.h"
#include "zym/du/duChemProp.h"
#include "zym/du/duLabel.h"
#include "zym/du/duValueStr.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuTime.h"

namespace {

// The channel is built on the first call and shared afterwards, so nothing depends on the order in
// which static objects are constructed.
const ku_msg& reportMessages()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// Names of the conformation's chemical properties the edge and node strings read.
constexpr int kOrientationName = 0;
constexpr int kBondStyleName = db_ChemPropBondStyleName;

// These unit selectors must agree with the units that header() prints as plain text; changing one
// means changing the other.
constexpr int kDistancePicometres = 0;
constexpr int kAngleDegrees = 1;

// Only a plain file name of the working directory: no directory part, no parent
// reference and no environment reference that the file opening would expand.
bool plainFileName(const ku_str& name)
{
    const char* text = name.c_str();
    // The test for two dots looks anywhere in the name, so "a..b" is refused as well as "../b",
    // while "DEBUG.OUT" passes. An empty name would pass too, but the caller handles that case
    // first.
    return !std::strpbrk(text, "/\\$") && !std::strstr(text, "..");
}

// text followed by the blanks that bring it to `width` characters.
ku_str padded(const ku_str& text, int width) { return text + du_spaceStr(width - text.length()); }

// Borrows the conformation, its fragment and the file; it closes and frees none of them. The
// constructor already calls conf->frag(), so the null check on the conformation has to come before
// a writer is made.
class ReportWriter {
public:
    ReportWriter(db_Conf* conf, ko_File* out) : conf_(conf), frag_(conf->frag()), out_(out) {}

    // The order is part of the format: header() ends with the !BOND heading, so bonds() must
    // follow it directly, and the !ATOM heading is written here just before its records.
    void write()
    {
        header();
        bonds();
        angles();
        outOfPlanes();
        dihedrals();
        line("!ATOM Atom = Coordinate        Charge  StereoChem   ConfNodeInfo   Symmetry");
        atoms();
    }

private:
    void put(const ku_str& piece) { out_->writeText(piece.c_str(), piece.length()); }
    void line(const ku_str& text)
    {
        put(text);
        put("\n");
    }
    // Coordinates are looked up by conformation and node together, since the node alone does not
    // select a point.
    ku_Point* point(db_Node* node) const { return db_f2ConfNodePoint(conf_, node); }

    void header()
    {
        line("!");
        // This line holds the time of writing, so two reports of the same conformation can differ
        // here.
        line(ku_str("! Morvex Output File       ") + ku_timeOfDay("%A %d %B %Y %H:%M:%S"));
        put("! Lengths in picometers, ");
        put("angles in degrees, ");
        line("charges in electron units");
        // FLAT is tested first and wins if both tests hold; CONF is printed only when both fail.
        line(db_vConfFlat(conf_) ? "FLAT" : db_vConfGeom(conf_) ? "GEOM" : "CONF");
        line("!BOND  Atom1-Atom2  BondOrder = Length DecBondOrder BDF's  ConfEdgeInfo");
    }

    void bonds()
    {
        // The string builders need this argument, but the report uses only the text they return.
        double unused = 0.0;
        for (db_Bond* bond = frag_->firstBond(); bond; bond = frag_->nextBond(bond)) {
            put("$BOND  ");
            put(padded(du_makeBondLabel(bond->node1(), bond->node2()), 8));
            put(du_makeBondOrderString(bond));
            put(" = ");
            put(padded(du_makeDistanceString(point(bond->node1()), point(bond->node2()), kDistancePicometres, unused),
                       12));
            // Addition binds tighter than <<, so the sum is formatted, not the 1.0 alone: a
            // conjugation of 0.5 prints as "1.500".
            put(ku_strFormat("%5.3f") << 1.0 + dm_calcBondConjugation(bond));
            put("    ");
            put(du_makeBondDirectionString(bond));
            // No separator is written before this string because it starts with its own blank.
            line(dm_makeConfEdgeString(conf_, bond));
        }
    }

    // Each bond angle once, its lower-index end atom first.
    void angles()
    {
        double unused = 0.0;
        for (db_Atom* a = frag_->firstAtom(); a; a = frag_->nextAtom(a)) {
            for (db_Bond* b1 = a->firstBond(); b1; b1 = a->nextBond(b1)) {
                for (db_Bond* b2 = a->firstBond(); b2; b2 = a->nextBond(b2)) {
                    if (b2 == b1) continue;
                    db_Atom* x = db_oOtherAtomBond(b1, a);
                    db_Atom* y = db_oOtherAtomBond(b2, a);
                    // The two loops meet every pair of bonds in both orders, and this test keeps
                    // one of them. An atom with four bonds gives 12 ordered pairs but 6 records.
                    if (db_gxFragNode(x) >= db_gxFragNode(y)) continue;
                    put("$ANGLE ");
                    put(padded(du_makeAngleLabel(x, a, y), 20));
                    put(" = ");
                    line(du_makeAngleString(point(x), point(a), point(y), kAngleDegrees, unused));
                }
            }
        }
    }

    void outOfPlanes()
    {
        double unused = 0.0;
        for (db_Atom* c = frag_->firstAtom(); c; c = frag_->nextAtom(c)) {
            // The three bond lookups below are used without null tests and rely on this count
            // being exactly three.
            if (du_sAtomBond(c) != 3) continue;
            db_Bond* b1 = c->firstBond();
            db_Bond* b2 = c->nextBond(b1);
            db_Bond* b3 = c->nextBond(b2);
            db_Atom* n1 = db_oOtherAtomBond(b1, c);
            db_Atom* n2 = db_oOtherAtomBond(b2, c);
            db_Atom* n3 = db_oOtherAtomBond(b3, c);
            put("$OOPL  ");
            put(padded(du_makeOoplLabel(c, n1, n2, n3), 27));
            put(" = ");
            line(du_makeOoplString(point(c), point(n1), point(n2), point(n3), kAngleDegrees, unused));
        }
    }

    // Every I-J-K-L about every bond J-K; I and L may be one atom (three-membered ring).
    void dihedrals()
    {
        double unused = 0.0;
        for (db_Bond* bond = frag_->firstBond(); bond; bond = frag_->nextBond(bond)) {
            db_Atom* j = db_vNodeAtom(bond->node1());
            db_Atom* k = db_vNodeAtom(bond->node2());
            for (db_Bond* bj = j->firstBond(); bj; bj = j->nextBond(bj)) {
                db_Atom* i = db_oOtherAtomBond(bj, j);
                // Skips the central bond itself, met here from J and in the inner loop from K.
                // With four bonds at each end, 3 x 3 = 9 records remain; an end without other
                // bonds gives none.
                if (i == k) continue;
                for (db_Bond* bk = k->firstBond(); bk; bk = k->nextBond(bk)) {
                    db_Atom* l = db_oOtherAtomBond(bk, k);
                    if (l == j) continue;
                    put("$DIHED ");
                    put(padded(du_makeDihedLabel(i, j, k, l), 27));
                    put(" = ");
                    line(du_makeDihedString(point(i), point(j), point(k), point(l), kAngleDegrees, 0, unused));
                }
            }
        }
    }

    void atoms()
    {
        for (db_Atom* atom = frag_->firstAtom(); atom; atom = frag_->nextAtom(atom)) {
            put("$ATOM  ");
            put(padded(du_makeAtomLabel(atom), 6));
            put(" = ");
            put(padded(du_makePointString(point(atom), kDistancePicometres), 34));
            put(" ");
            // The width of 8 includes the sign, so -0.25 prints as " -0.2500" and the decimal
            // points line up.
            put(ku_strFormat("%8.4f") << atom->partialCharge());
            put("  ");
            put(du_makeAtomChiralString(atom));
            put(dm_makeConfNodeString(conf_, atom));
            put(" ");
            line(dm_makeSymmetryString(atom));
        }
    }

    db_Conf* conf_;
    db_Frag* frag_;
    ko_File* out_;
};

// Closes a file of ko_openFile on every exit; the standard streams are left open.
struct FileGuard {
    ko_File* file;
    ~FileGuard()
    {
        // The null test covers a failed open, where dm_writeConfToFile has already stored the null
        // result in the guard.
        if (file && !file->isStandard()) ko_closeFile(file);
    }
};

}  // namespace

// Both assertions stand before the file is opened and before the writer reads the fragment. A
// refused name returns before ko_openFile, so a file already there is not touched.
void dm_writeConfToFile(db_Conf* conf, ku_str name)
{
    if (!conf) ku_err::ku_assertFail("dm_writeConfToFile: Null Conf passed in!\n");
    if (!conf->frag()) ku_err::ku_assertFail("dm_writeConfToFile: Null Frag found!\n");

    // Starting with ko_stderr makes it the output for an empty name without a further branch, and
    // the guard leaves it open on the early return.
    FileGuard out{ko_stderr};
    if (name.length() > 0) {
        if (!plainFileName(name)) {
            reportMessages().ku_sendMsg("ConfReportBadName", true) << name;
            return;
        }
        out.file = ko_openFile(name.c_str(), ko_File::reportMode, 16384);
        if (!out.file) {
            reportMessages().ku_sendMsg("ConfReportOpenFailed", true) << name;
            return;
        }
    }
    ReportWriter(conf, out.file).write();
}

void dm_writeConfToDebugFile(db_Conf* conf) { dm_writeConfToFile(conf, "DEBUG.OUT"); }

ku_str dm_makeSymmetryString(db_Atom* atom)
{
    if (!atom) ku_err::ku_assertFail("dm_makeSymmetryString: Null Atom!\n");
    // The position in this table is the group number from dm_calcCrudeAtomSymmetry, so the order
    // must not change: 4 is "C2 ", 42 is "Td " and 46, the last, is "Ih ". Each name has three
    // characters to keep the column width.
    static const char* const names[] = {
        "   ", "C1 ", "Cs ", "Ci ", "C2 ", "C3 ", "C4 ", "C5 ", "C6 ", "C7 ", "C8 ", "D2 ", "D3 ", "D4 ", "D5 ", "D6 ",
        "C2v", "C3v", "C4v", "C5v", "C6v", "C2h", "C3h", "C4h", "C5h", "C6h", "D2h", "D3h", "D4h", "D5h", "D6h", "D8h",
        "D2d", "D3d", "D4d", "D5d", "D6d", "S4 ", "S6 ", "S8 ", "T  ", "Th ", "Td ", "Oh ", "Clv", "Dlh", "Ih "};
    const int group = dm_calcCrudeAtomSymmetry(atom);
    const int count = static_cast<int>(sizeof(names) / sizeof(names[0]));
    // Zero, negative numbers and numbers past the table all give the three blanks of entry 0.
    return group > 0 && group < count ? names[group] : names[0];
}

ku_str dm_makeConfNodeString(db_Conf* conf, db_Node* node)
{
    if (!conf) ku_err::ku_assertFail("dm_makeConfNodeString: Null Conf!\n");
    if (!node) ku_err::ku_assertFail("dm_makeConfNodeString: Null Node!\n");
    static const char* const codes[] = {"_0_ ", "_R_ ", "_S_ ", "_r_ ", "_s_ "};
    const db_Atom* atom = db_vNodeAtom(node);
    // The data model keeps no record for an atom as chirality 0.
    const int chirality = atom ? du_gAtomCIPChirality(atom, conf) : 0;
    // The range starts at 1, so "_0_ " is not printed: chirality 0, like a node that is no atom,
    // gives blanks. The result has five characters in every case.
    return ku_str(" ") + (chirality >= 1 && chirality <= 4 ? codes[chirality] : "    ");
}

ku_str dm_makeConfEdgeString(db_Conf* conf, db_Edge* edge)
{
    if (!conf) ku_err::ku_assertFail("dm_makeConfEdgeString: Null Conf!\n");
    if (!edge) ku_err::ku_assertFail("dm_makeConfEdgeString: Null Edge!\n");
    static const char* const orientations[] = {"_?_ ", "_U_ ", "_D_ ", "_I_ "};
    // Entries 7 and 8 are blank placeholders that keep the later styles at their own codes, so 9
    // still finds "_HASHED_WEDGE12_ ".
    static const char* const styles[] = {
        "_NONE_           ", "_SOLID_LINE_     ", "_DOTTED_LINE_    ", "_DASHED_LINE_    ", "_HASHED_LINE_    ",
        "_WEDGE12_        ", "_WEDGE21_        ", "                 ", "                 ", "_HASHED_WEDGE12_ ",
        "_HASHED_WEDGE21_ ", "_RECT_           ", "_DOT_            ", "_WIRE_           ", "_SHADED_         "};
    const db_ChemProp* orientation = du_g2ConfEdgeChemProp(conf, edge, kOrientationName);
    const db_ChemProp* style = du_g2ConfEdgeChemProp(conf, edge, kBondStyleName);
    // A missing property becomes -1 to keep it apart from a stored 0: the first prints blanks, the
    // second "_?_ ".
    const int o = orientation ? orientation->value() : -1;
    const int s = style ? style->value() : -1;
    ku_str text(" ");
    text = text + (o >= 0 && o <= 3 ? orientations[o] : "    ");
    // The limits 3 and 14 are the last indexes of the two tables and must be changed with them.
    // The result is 1 + 4 + 17 = 22 characters long.
    return text + (s >= 0 && s <= 14 ? styles[s] : "                 ");
}
