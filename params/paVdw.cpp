// Non-bonded parameters: van der Waals radius and depth of a type, Lennard-Jones
// constants of a pair, hydrogen-bond distance, depth and 10-12 constants, and the
// header's non-bonded settings.
#include <cmath>
#include <string>

#include "pa.h"
#include "paSearchImpl.h"
#include "zym/db/db.h"
#include "zym/kernel/kuErr.h"

namespace {

// Fallback radius and depth for a type when the header has no van der Waals records or none could
// be matched. The depth is negative; the Lennard-Jones code uses only its magnitude.
constexpr double kVdwRadius = 185.5;
constexpr double kVdwDepth = -376.6;
constexpr double kSigmaFactor = 0.890898718;

[[noreturn]] void nilArg(const char* who, const char* what)
{
    std::string text(who);
    text += ": nil ";
    text += what;
    text += " passed!";
    ku_err::ku_assertFail(text.c_str());
}

void checkInContext(const char* who, pa_Param* p, db_Atom* a)
{
    if (!p) nilArg(who, "paParam");
    if (!a) nilArg(who, "dbAtom");
    // An atom can only be typed with the rings of its own fragment, so a context made for another
    // one is refused.
    if (a->frag() != pa_fParamFrag(p)) ku_err::ku_assertFail("pa: dbFrag mismatch!");
}

pa_Atom* scratchType(int i)
{
    // The types are created on first use and kept in the shared tables for later calls, so callers
    // must not free them. The index must be 0 .. 3.
    pai_SearchTables& s = pai_tables();
    if (!s.scratch[i]) s.scratch[i] = pa_cAtom();
    return s.scratch[i];
}

pa_Atom* typeInto(int slot, pa_Param* p, db_Atom* a, int nH)
{
    // Overwrites whatever the slot held. The two atoms of a pair therefore need different slots,
    // or the second typing would replace the first.
    pa_Atom* t = scratchType(slot);
    pa_parameterizeAtom(p, a, nH, t);
    return t;
}

void sendAtomMessage(const char* identifier, db_Atom* a)
{
    // Without verbose nothing is sent. A null atom is reported as the single value -1 under the
    // same identifier.
    if (!pai_tables().verbose) return;
    if (a) {
        pai_sendTermMessage(identifier, &a, 1);
    } else {
        pai_paramChannel().ku_sendMsg(identifier, true) << -1;
    }
}

// Van der Waals radius and depth of one type (atom only for the message).
short vdwParams(db_Atom* a, pa_Atom* t, double& radius, double& wellDepth)
{
    if (!t) nilArg("pa_searchVdwParams", "paAtom");
    pa_Header* h = pa_fPAHeader();
    // An empty index skips key building and matching and goes straight to the defaults. The result
    // 0 covers both defaults and a best match; only an exact record returns 1.
    if (pa_sHeaderVdwIntCrd(h) == 0) {
        radius = kVdwRadius;
        wellDepth = kVdwDepth;
        return 0;
    }
    short exact = 1;
    // The header was fetched above, before the key is built, so the scratch key goes straight into
    // the lookup.
    pa_IntCrd* rec = pai_exactLookup(h, pa_makeVdwDiscStr(t));
    if (!rec) {
        exact = 0;
        sendAtomMessage("PAVDWMatch", a);
        // One position has no reversed orientation, hence the null second pass, and van der Waals
        // keys carry no bond order, hence filter 0.
        pa_Atom* query[1] = {t};
        rec = pai_bestMatch(h->vdws, pai_MatchVdw, 1, query, nullptr, 0);
        if (rec) pai_sendVerboseMatch(rec);
    }
    if (!rec) {
        radius = kVdwRadius;
        wellDepth = kVdwDepth;
        return 0;
    }
    if (pa_sIntCrdAtom(rec) != 1)
        ku_err::ku_assertFail("pa_searchVdwParams: van der Waals record without exactly one atom type!");
    pa_Atom* recType = rec->atoms.get(rec->atoms.lower);
    // The first slot may be empty, so the scan goes on to the first type present.
    for (int i = rec->atoms.lower; !recType && i <= rec->atoms.upper; ++i) recType = rec->atoms.get(i);
    radius = rec->refValue;
    wellDepth = pai_coefficient(rec, 0);
    // Move the radius from the matched type's collapsed hydrogens to the query's.
    const double* T = pai_hydrogenRadii();
    // Both counts are clamped because they index a four-entry table, and an unweighted count is
    // stored as -1.
    const int hr = pai_clampHydrogens(recType->props[pa_nCollapsedHIdx_g]);
    const int hq = pai_clampHydrogens(t->props[pa_nCollapsedHIdx_g]);
    // Takes off the matched type's hydrogen radius and adds the query's: with table values 10 and
    // 20, a radius of 180 becomes 190. Equal counts leave it unchanged.
    radius -= T[hr] - T[hq];
    return exact;
}

// Hydrogen-bond distance and depth of a pair.
short hbondParams(db_Atom* a1, pa_Atom* t1, db_Atom* a2, pa_Atom* t2, double& r, double& e)
{
    if (!t1 || !t2) nilArg("pa_searchHBondParams", "paAtom");
    pa_Header* h = pa_fPAHeader();
    pa_IntCrd* rec = nullptr;
    short exact = 0;
    // With no hydrogen-bond records, both the lookup and the messages are skipped and the defaults
    // below apply.
    if (pa_sHeaderHBondIntCrd(h) > 0) {
        rec = pai_exactLookup(h, pa_makeHBondDiscStr(t1, t2));
        if (rec) {
            exact = 1;
        } else {
            db_Atom* atoms[2] = {a1, a2};
            pai_sendTermMessage("PAHBMatch", atoms, 2);
            // Canonical order is set on copies, as t1 and t2 belong to the caller. The second pass
            // offers the exchanged pair, so a record can match either way round.
            pa_Atom* x = t1;
            pa_Atom* y = t2;
            pa_canonicalizeHBondAtoms(x, y);
            pa_Atom* p1[2] = {x, y};
            pa_Atom* p2[2] = {y, x};
            rec = pai_bestMatch(h->hBonds, pai_MatchHBond, 2, p1, p2, 0);
            if (rec) pai_sendVerboseMatch(rec);
        }
    }
    if (!rec) {
        // Reached with an empty index as well as when no record could be scored.
        pa_gDefaultHBondParams(r, e);
        return 0;
    }
    r = rec->refValue;
    e = pai_coefficient(rec, 0);
    return exact;
}

void hbondConsts(double r, double e, double& A, double& B)
{
    // The powers are built by multiplication: B is e times r to the 10th, and A is B times r
    // squared. For r = 2 and e = 3, B is 3072 and A is 12288. The sign of e carries into both.
    const double r2 = r * r;
    const double r10 = r2 * r2 * r2 * r2 * r2;
    B = e * r10;
    A = B * r2;
}

}  // namespace

// --- van der Waals ---------------------------------------------------------------------------

short pa_searchVdwParams(pa_Param*, db_Atom* a, pa_Atom* t, double& radius, double& wellDepth)
{
    // The type is already made, so the context is not used and the atom serves only the match
    // message; it may be null.
    return vdwParams(a, t, radius, wellDepth);
}

short pa_searchVdwParams(pa_Param* p, db_Atom* a, int nCollapsedH, double& radius, double& wellDepth)
{
    checkInContext("pa_searchVdwParams", p, a);
    return vdwParams(a, typeInto(0, p, a, nCollapsedH), radius, wellDepth);
}

// --- Lennard-Jones ---------------------------------------------------------------------------

void pa_searchLJVdwConsts(pa_Param*, db_Atom* a1, pa_Atom* t1, double off1, pa_Param*, db_Atom* a2, pa_Atom* t2,
                          double off2, double scale, double& sigma, double& eps, double& rmin, double& rmin2)
{
    if (!t1 || !t2) nilArg("pa_searchLJVdwConsts", "paAtom");
    // Offsets adjust the single radii, which a pair record does not hold, so such a record is
    // consulted only when both offsets are exactly zero.
    if (off1 == 0.0 && off2 == 0.0) {
        // The header first: building it reads the file, which reuses the scratch key.
        pa_Header* h = pa_fPAHeader();
        pa_IntCrd* pair = pai_exactLookup(h, pa_makeVdwPairDiscStr(t1, t2));
        // A pair record without its three constants is passed over for the radii.
        if (pair && pair->paramData && pair->nParamData >= 3) {
            sigma = pair->refValue;
            eps = pair->paramData[0];
            rmin = pair->paramData[1];
            rmin2 = pair->paramData[2];
            return;
        }
    }
    double r1 = 0.0, e1 = 0.0, r2 = 0.0, e2 = 0.0;
    vdwParams(a1, t1, r1, e1);
    vdwParams(a2, t2, r2, e2);
    // Offsets are added after the hydrogen correction inside vdwParams, and a negative one may
    // shrink the radius, so the check below comes after them.
    r1 += off1;
    r2 += off2;
    // Written as a negated comparison so that a NaN radius is refused too.
    if (!(r1 > 0.0) || !(r2 > 0.0)) ku_err::ku_assertFail("pa_searchLJVdwConsts: non-positive van der Waals radius!");
    const double R = r1 + r2;
    // Radii of 200 and 200 with scale 1 give R = 400, sigma about 356.36 and rmin 400. The scale
    // acts on the distances and not on eps, which is the geometric mean of the depths: -4 and -9
    // give 6.
    sigma = R * kSigmaFactor * scale;
    // Depths are combined by magnitude, so that depths written with either sign
    // give the same positive well depth.
    eps = std::sqrt(std::fabs(e1) * std::fabs(e2));
    rmin = R * scale;
    rmin2 = rmin * rmin;
}

void pa_searchLJVdwConsts(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          double scale, double& sigma, double& eps, double& rmin, double& rmin2)
{
    // Zero offsets keep pair records eligible.
    pa_searchLJVdwConsts(p1, a1, t1, 0.0, p2, a2, t2, 0.0, scale, sigma, eps, rmin, rmin2);
}

void pa_searchLJVdwConsts(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double scale,
                          double& sigma, double& eps, double& rmin, double& rmin2)
{
    checkInContext("pa_searchLJVdwConsts", p1, a1);
    checkInContext("pa_searchLJVdwConsts", p2, a2);
    // Slots 0 and 1 keep both types alive together for the pair search.
    pa_Atom* t1 = typeInto(0, p1, a1, h1);
    pa_Atom* t2 = typeInto(1, p2, a2, h2);
    pa_searchLJVdwConsts(p1, a1, t1, 0.0, p2, a2, t2, 0.0, scale, sigma, eps, rmin, rmin2);
}

void pa_searchLJVdwConsts(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double scale, double& sigma,
                          double& eps, double& rmin, double& rmin2)
{
    // Both atoms share one context, so both must belong to its fragment.
    pa_searchLJVdwConsts(p, a1, h1, p, a2, h2, scale, sigma, eps, rmin, rmin2);
}

// --- hydrogen bonds ----------------------------------------------------------------------------

short pa_searchHBondParams(pa_Param*, db_Atom* a1, pa_Atom* t1, pa_Param*, db_Atom* a2, pa_Atom* t2, double& r,
                           double& e)
{
    // Only the types decide the result; the atoms are used for the message.
    return hbondParams(a1, t1, a2, t2, r, e);
}

short pa_searchHBondParams(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double& r,
                           double& e)
{
    checkInContext("pa_searchHBondParams", p1, a1);
    checkInContext("pa_searchHBondParams", p2, a2);
    pa_Atom* t1 = typeInto(0, p1, a1, h1);
    pa_Atom* t2 = typeInto(1, p2, a2, h2);
    return hbondParams(a1, t1, a2, t2, r, e);
}

short pa_searchHBondParams(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& r, double& e)
{
    return pa_searchHBondParams(p, a1, h1, p, a2, h2, r, e);
}

void pa_searchHBondConsts(pa_Param* p1, db_Atom* a1, pa_Atom* t1, pa_Param* p2, db_Atom* a2, pa_Atom* t2,
                          double& A, double& B)
{
    double r = 0.0, e = 0.0;
    // The flag telling an exact match from a fallback is dropped here, so the constants may come
    // from default values.
    pa_searchHBondParams(p1, a1, t1, p2, a2, t2, r, e);
    hbondConsts(r, e, A, B);
}

void pa_searchHBondConsts(pa_Param* p1, db_Atom* a1, int h1, pa_Param* p2, db_Atom* a2, int h2, double& A,
                          double& B)
{
    double r = 0.0, e = 0.0;
    pa_searchHBondParams(p1, a1, h1, p2, a2, h2, r, e);
    hbondConsts(r, e, A, B);
}

void pa_searchHBondConsts(pa_Param* p, db_Atom* a1, int h1, db_Atom* a2, int h2, double& A, double& B)
{
    double r = 0.0, e = 0.0;
    pa_searchHBondParams(p, a1, h1, a2, h2, r, e);
    hbondConsts(r, e, A, B);
}

double pa_computeScaledVdwCrossSection(double scale, int nH1, int nH2, double base)
{
    const double* T = pai_hydrogenRadii();
    // Averages the two hydrogen radii, adds base and scales the sum: table values 20 and 40 with
    // base 100 and scale 2 give 260. Counts outside 0 .. 3 are clamped first.
    return ((T[pai_clampHydrogens(nH1)] + T[pai_clampHydrogens(nH2)]) * 0.5 + base) * scale;
}

// --- header values ---------------------------------------------------------------------------

ku_str pa_getForceFieldName() { return pa_fPAHeader()->name; }
// A plain cast, so the header has to hold a value of the enum; the other type getters below work
// the same way.
pa_VdwType pa_getVdwType() { return static_cast<pa_VdwType>(pa_fPAHeader()->vdwType); }
double pa_getVdwCutOff() { return pa_fPAHeader()->vdwCutOff; }
double pa_getVdwCutOn() { return pa_fPAHeader()->vdwCutOn; }
pa_ElecType pa_getElecType() { return static_cast<pa_ElecType>(pa_fPAHeader()->elecType); }
double pa_getElecCutOff() { return pa_fPAHeader()->elecCutOff; }
double pa_getElecCutOn() { return pa_fPAHeader()->elecCutOn; }
double pa_getElecDielectric() { return pa_fPAHeader()->dielectric; }
pa_HBondType pa_getHBondType() { return static_cast<pa_HBondType>(pa_fPAHeader()->hBondType); }
double pa_getHBondCutOffDist() { return pa_fPAHeader()->hBondCutOffDist; }
double pa_getHBondCutOffAngle() { return pa_fPAHeader()->hBondCutOffAngle; }
