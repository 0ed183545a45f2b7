// Diagnostics of conformational analysis that the run itself does not use: the
// energy-profile file of a sub-fragment's conformers, the peptide-bond report of a
// conformer, and the unit conversions of the analysis.
#include <cfloat>
#include <cmath>
#include <string>

#include "dmElemProps.h"
#include "ep.h"
#include "epConfAnal.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/koFile.h"

namespace {

// Turns conformer data into text for a person to read and returns only a status or a count. The
// profile writer takes distances already stored on a sub-fragment's conformers and puts them in a
// file named after the fragment, while the peptide report measures dihedrals from a conformer's
// geometry and prints to the error stream. Both leave the conformers unchanged. The conversions
// are pure functions, and the report uses one to print its radians as degrees.
constexpr double pi = 3.14159265358979323846;
constexpr double joulesPerCalorie = 4.184;
constexpr int writeMode = 2;
constexpr int fileBuffer = 16384;

// The profile file stays in the working directory: a name that could point
// elsewhere (a path separator, "..", or "$" that the file opener expands) is refused.
bool safeFileName(const std::string& name)
{
    return name.find_first_of("/\\$") == std::string::npos && name.find("..") == std::string::npos;
}

// A missing atom prints as -1, so a report line keeps its four index positions.
int nodeIndex(const db_Atom* a) { return a ? a->index() : -1; }

}  // namespace

double ep_convertJoulesToKJoules(double joules) { return joules / 1000.0; }
double ep_convertJoulesToCalories(double joules) { return joules / joulesPerCalorie; }
// Goes through calories: 4184 J gives 1000 cal and then 1 kcal.
double ep_convertJoulesToKCalories(double joules) { return joules / joulesPerCalorie / 1000.0; }
double ep_convertRadiansToDegrees(double radians) { return radians / pi * 180.0; }
double ep_convertTimes100(double value) { return value * 100.0; }
// The comparison is strict, so a difference equal to the tolerance answers 0.
short ep_tDifferentBeyond(double a, double b, double tolerance) { return std::fabs(a - b) > tolerance ? 1 : 0; }

// Answers 1 only once the file has been written; a single conformer, a refused name or a failed
// open gives 0.
short ep_writeSubFragEnergyProfile(ep_SubFrag* subFrag)
{
    EP_ASSERT(subFrag && subFrag->DBFrag);
    const int count = subFrag->SubConf.count;
    if (count <= 1) return 0;
    const ku_str& fragName = subFrag->DBFrag->name();
    std::string name = fragName.length() > 0 ? std::string(fragName.c_str()) : std::string("fragWithNoName");
    // Tested before the file is opened, so a refused name creates nothing on disk.
    if (!safeFileName(name)) {
        ko_stderr->writeText("          Refused xgraph file name: ");
        ko_stderr->writeText(name);
        ko_stderr->writeText(" (no path, \"..\" or \"$\" allowed)\n");
        return 0;
    }
    name += ".xgraph";
    ko_File* file = ko_openFile(name.c_str(), writeMode, fileBuffer);
    if (!file) return 0;
    // The first conformer is left out: with lower 0 and three conformers, the lines carry indices
    // 1 and 2, each followed by that conformer's minPoleDist.
    for (int i = subFrag->SubConf.lower + 1, end = subFrag->SubConf.end(); i < end; ++i) {
        file->writeText(i);
        file->writeText(' ');
        file->writeText(subFrag->SubConf.at(i)->minPoleDist);
        file->writeText('\n');
    }
    ko_closeFile(file);
    ko_stderr->writeText("          Wrote xgraph file: ");
    ko_stderr->writeText(name);
    ko_stderr->writeText(" for ");
    ko_stderr->writeText(count);
    ko_stderr->writeText(" confs\n");
    return 1;
}

int ep_reportSubConfPeptideBonds(ep_SubConf* subConf)
{
    EP_ASSERT(subConf && subConf->subFrag && subConf->DBGeom);
    ep_SubFrag* s = subConf->subFrag;
    db_Geom* geom = subConf->DBGeom;
    ko_stderr->writeText("\nLooking for peptide bonds...\n");
    int reported = 0;
    double dihed = DBL_MAX;
    ep_Term* list = ep_gSubFragKindTerm(s, ep_TorsionKind);
    // Without a torsion list both limits are 0, so the loop is skipped and the summary reports 0.
    for (int i = list ? list->IntCrd.lower : 0, end = list ? list->IntCrd.end() : 0; i < end; ++i) {
        ep_Torsion* t = static_cast<ep_Torsion*>(list->IntCrd.at(i));
        db_Atom* left = t->LeftNode ? db_vNodeAtom(t->LeftNode->DBNode) : nullptr;
        db_Atom* right = t->RightNode ? db_vNodeAtom(t->RightNode->DBNode) : nullptr;
        db_Bond* bond = left && right ? du_f2Atom1Atom2Bond(left, right) : nullptr;
        db_Atom *o = nullptr, *c = nullptr, *n = nullptr, *x = nullptr;
        dm_PeptideBondType kind = dm_PeptideNone;
        // The test also fills the four atoms and the kind that the lines below rely on.
        if (!bond || !dm_tPeptideBond(bond, o, c, n, x, kind)) continue;
        if (kind == dm_PeptideNH || kind == dm_PeptideProlineLike || kind == dm_PeptideNAlkylated) {
            dihed = du_calcDihedral(db_f2ConfNodePoint(geom, o), db_f2ConfNodePoint(geom, c),
                                    db_f2ConfNodePoint(geom, n), db_f2ConfNodePoint(geom, x));
            // The proline-like kind is read half a turn round: a raw 10 degrees becomes -170 and
            // counts as trans.
            if (kind == dm_PeptideProlineLike) dihed -= pi;
            // Brings angles above half a turn to their negative equivalent, so 200 degrees becomes
            // -160.
            if (dihed > pi) dihed -= 2.0 * pi;
        }
        if (dihed == DBL_MAX) continue;
        ko_stderr->writeText("   Peptide bond for ");
        ko_stderr->writeText(nodeIndex(o));
        ko_stderr->writeText(", ");
        ko_stderr->writeText(nodeIndex(c));
        ko_stderr->writeText(", ");
        ko_stderr->writeText(nodeIndex(n));
        ko_stderr->writeText(", ");
        ko_stderr->writeText(nodeIndex(x));
        ko_stderr->writeText(": ");
        // The absolute value makes -160 and 160 degrees both trans; exactly 90 also counts as
        // trans.
        ko_stderr->writeText(std::fabs(dihed) >= pi / 2.0 ? " is TRANS (dihed = " : " is CIS (dihed = ");
        ko_stderr->writeText(ep_convertRadiansToDegrees(dihed));
        ko_stderr->writeText(")\n");
        ++reported;
    }
    ko_stderr->writeText("   Processed ");
    ko_stderr->writeText(reported);
    ko_stderr->writeText(" peptide bonds\n");
    return reported;
}
