// Shapes and shape tolerances (see dmShape.h).
#include <cmath>
#include <string>

#include "dmShape.h"
#include "dmconf.h"
#include "dmiFragCopy.h"
#include "zym/db/db.h"
#include "zym/dq/dq.h"
#include "zym/du/du.h"
#include "zym/du/duTrans.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuEnv.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// The channel is built at its first use and shared by the messages below.
const ku_msg& shapeMessages()
{
    static const ku_msg channel(4, 15);
    return channel;
}

// A relative path, so a file in the working directory is found first and takes precedence over the
// installed one.
const char* const toleranceFile = "shapeConstraints";
const char* const toleranceFileInConf = "$ZYMBORAX/conf/shapeConstraints";
const size_t maxLineLength = 1024;

// One line of the file, at most maxLineLength characters (a longer one is read to
// its end and refused). False at the end of the file.
bool readLine(ko_File* file, std::string& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    char c;
    bool any = false;
    while (file->get(c)) {
        any = true;
        if (c == '\n') break;
        if (line.size() < maxLineLength)
            line.push_back(c);
        else
            tooLong = true;
    }
    // Takes off the carriage return of a line that ends in CR LF.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// The whole token as a finite decimal number.
bool readNumber(const std::string& token, double& value)
{
    if (token.empty() || token[0] == '\t') return false;
    ko_File* mem = ko_openMemoryFile(token);
    // The token must be used up, so "0.7x" is refused, and so are infinities and NaN.
    bool ok = mem->readText(value) && mem->atEnd() && std::isfinite(value);
    // The memory file is closed on success and failure alike.
    ko_closeFile(mem);
    return ok;
}

// The first `count` numbers of the line: the first at its start, each separated
// from the next by one or more spaces. False when the line does not hold them.
bool readNumbers(const std::string& line, int count, double* out)
{
    // For two numbers "0.7 1.3 note" gives 0.7 and 1.3 and ignores the rest. A space at the start
    // yields an empty first token and fails. On failure out may already hold the earlier numbers,
    // so callers should pass a temporary.
    size_t pos = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) {
            if (pos >= line.size() || line[pos] != ' ') return false;
            while (pos < line.size() && line[pos] == ' ') ++pos;
        }
        size_t end = line.find(' ', pos);
        if (end == std::string::npos) end = line.size();
        if (!readNumber(line.substr(pos, end - pos), out[i])) return false;
        pos = end;
    }
    return true;
}

// Marks a pair of bounds as switched off; one positive bound is enough to keep it in use.
bool bothNotPositive(double a, double b) { return a <= 0.0 && b <= 0.0; }

}  // namespace

// --- tolerances ------------------------------------------------------------------------

xp_Tolerances::xp_Tolerances()
{
    // The defaults come first because a file replaces only the values it gives in readable form.
    initTolerances();
    if (ko_tRegularFile(toleranceFile)) {
        readTolerances(toleranceFile);
        // Ends the search even when some lines of the local file were refused; the two files are
        // never mixed.
        return;
    }
    // The variable must be set and not empty before a path that contains it is tried.
    const char* root = ku_getEnv("ZYMBORAX");
    if (root && *root && ko_tRegularFile(toleranceFileInConf)) readTolerances(toleranceFileInConf);
}

xp_Tolerances::~xp_Tolerances() = default;

void xp_Tolerances::initTolerances()
{
    for (int i = 0; i < 3; ++i) {
        minExtent[i] = 0.7;
        maxExtent[i] = 1.3;
        useExtent[i] = 1;
    }
    minVolume = 0.7;
    maxVolume = 1.3;
    minSimilarity = 0.5;
    maxSimilarity = 1.0;
    gridResolution = 1.0;
    extra = 2.0;
    spareTolerance = 0.05;
    useVolume = 1;
}

// Reads eight lines by position: the three extents, the volume and the similarity as pairs of low
// and high, then three single values. A line that is missing, too long or unreadable is reported
// and leaves its members as they were.
void xp_Tolerances::readTolerances(const char* fileName)
{
    if (!fileName || !ko_tRegularFile(fileName)) return;
    ko_File* file = ko_openFile(fileName, ko_File::readMode, 16384);
    if (!file) return;
    double* lows[5] = {&minExtent[0], &minExtent[1], &minExtent[2], &minVolume, &minSimilarity};
    double* highs[5] = {&maxExtent[0], &maxExtent[1], &maxExtent[2], &maxVolume, &maxSimilarity};
    double* singles[3] = {&gridResolution, &extra, &spareTolerance};
    std::string line;
    for (int n = 1; n <= 8; ++n) {
        bool tooLong = false;
        bool present = readLine(file, line, tooLong);
        int count = n <= 5 ? 2 : 1;
        // A temporary, so that a pair whose second number fails doesn't change the lower bound
        // alone.
        double v[2] = {0.0, 0.0};
        if (present && !tooLong && readNumbers(line, count, v)) {
            if (n <= 5) {
                *lows[n - 1] = v[0];
                *highs[n - 1] = v[1];
            } else {
                *singles[n - 6] = v[0];
            }
        } else {
            shapeMessages().ku_sendMsg("ShapeToleranceLine", true) << fileName << n;
        }
        // By now the extents and the volume are settled, whether read or kept from before. "0 0"
        // on the first line sets useExtent[0] to 0.
        if (n == 4) {
            for (int i = 0; i < 3; ++i) useExtent[i] = bothNotPositive(minExtent[i], maxExtent[i]) ? 0 : 1;
            useVolume = bothNotPositive(minVolume, maxVolume) ? 0 : 1;
        }
    }
    ko_closeFile(file);
}

// --- radii -------------------------------------------------------------------------------

double elementToRadius(int z, int h)
{
    // Only carbon depends on h, the number of attached hydrogens: with three of them it is 1.949 +
    // 0.24 = 2.189. Elements not listed, and z = 0 for a missing element, get 2.0.
    switch (z) {
    case 1: return 1.2;
    case 6: return 1.949 + 0.08 * h;
    case 7: return 1.83;
    case 8: return 1.7;
    case 9: return 1.735;
    case 14: return 2.13;
    case 15: return 2.075;
    case 16: return 2.0;
    case 17: return 1.975;
    case 20: return 2.75;
    case 26: return 2.27;
    case 29: return 1.4;
    case 30: return 1.4;
    case 35: return 2.1;
    case 53: return 2.075;
    default: return 2.0;
    }
}

// --- shape queries ------------------------------------------------------------------------

namespace {

// Builds one shape with the current tolerances and gives it a sphere for each atom that isn't a
// hydrogen.
void convertNodesToSpheres(db_Frag* frag, db_Query* query, db_Operator* op, db_Geom* geom, db_Geom* qgeom, db_ConfInst* geomInst)
{
    db_QShape* shape = db_cQShape();
    if (!shape) ku_errFail("convertNodesToSpheres : out of memory!!\n");
    // Counted before the shape is added, so the first one under an empty operator is "shape-1".
    db_rQObjName(shape, ku_str("shape-" + std::to_string(1 + op->qobjsSize())));
    dq_aQueryQShape(query, op, shape);

    // The constructor looks for the file each time, so a change to it takes effect with the next
    // conversion.
    xp_Tolerances tol;
    for (int i = 0; i < 3; ++i) {
        db_riQShapeMinExtent(shape, i, tol.minExtent[i]);
        db_riQShapeMaxExtent(shape, i, tol.maxExtent[i]);
    }
    db_rQShapeMinVolume(shape, tol.minVolume);
    db_rQShapeMaxVolume(shape, tol.maxVolume);
    db_rQShapeMinSimilarity(shape, tol.minSimilarity);
    db_rQShapeMaxSimilarity(shape, tol.maxSimilarity);
    db_rQShapeGridResolution(shape, tol.gridResolution);
    db_rQShapeExtra(shape, tol.extra);

    db_Trans t;
    if (geomInst) {
        // The instance must belong to the geometry that the points are read from.
        if (db_oConfConfInst(geomInst) != geom) ku_err::ku_assertFail("convertNodesToSpheres: Conf - ConfInst mismatch!!\n");
        du_multTrans(db_fConfInstCompositeTrans(geomInst), db_fConfInstPositionTrans(geomInst), &t);
        du_invertTrans(&t);
    }
    for (int i = 0, n = frag->nodesSize(); i < n; ++i) {
        db_Atom* atom = db_vNodeAtom(frag->node(i));
        int z = atom && atom->elem() ? atom->elem()->atomicNumber() : 0;
        // Markers and hydrogens get no sphere. The hydrogens on a carbon are accounted for by its
        // larger radius instead.
        if (!atom || z == 1) continue;
        db_Sphere* sphere = db_cSphere();
        if (!sphere) ku_errFail("convertNodesToSpheres : out of memory!!\n");
        // The present number of spheres serves as the index, which appends the new one at the end.
        db_aiQShapeSphere(shape, db_sQShapeSphere(shape), sphere);
        // The sphere has to be a node of the query before its point in qgeom can be asked for.
        dq_aQuerySphere(query, sphere);
        ku_Point* p = db_f2ConfNodePoint(qgeom, sphere);
        *p = *db_f2ConfNodePoint(geom, atom);
        du_multPointTrans(p, &t);
        // The radius is stored as a hundredfold: a carbon with three hydrogens gets 2.189 * 100 =
        // 218.9.
        db_rSphereRadius(sphere, elementToRadius(z, dm_countAttachedElemType(atom, db_ElemType(1))) * 100.0);
    }
}

}  // namespace

// Makes a query whose root operator holds a single shape. The layout is checked and its name taken
// over, but no layout coordinates are written.
db_Query* dm_convertFragToShape(db_Frag* frag, db_Flat* flat, db_ConfInst* flatInst, db_Geom* geom, db_ConfInst* geomInst)
{
    (void)flatInst;
    if (!frag) ku_err::ku_assertFail("dm_convertFragToShape : null Frag!!\n");
    // A missing geometry is reported by a message and a null result rather than an exception, so
    // callers have to test for null.
    if (!geom) {
        shapeMessages().ku_sendMsg("ShapeNeedsGeometry", true) << db_gFragName(frag);
        return nullptr;
    }
    db_Operator* root = nullptr;
    db_Geom* qgeom = nullptr;
    db_Flat* qflat = nullptr;
    db_Query* query = dmi_newConversionQuery(frag, flat, geom, 4, "dm_convertFragToShape", root, qgeom, qflat);
    try {
        convertNodesToSpheres(frag, query, root, geom, qgeom, geomInst);
    } catch (...) {
        // The query made above is deleted here, as the caller never receives it when the exception
        // goes on.
        db_Frag* f = query;
        du_deleteFrag(f);
        throw;
    }
    return query;
}
