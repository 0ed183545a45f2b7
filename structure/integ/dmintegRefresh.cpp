// Stereo refresh and the integrity update: the derived data of a fragment
// (chirality records, stereo flags, direction codes, layout chirality, names,
// centred coordinates, valid byte) brought up to date after an edit.
#include <string>

#include "dmBondDirections.h"
#include "dmCanon.h"
#include "dmChirality.h"
#include "dmDisplayStyles.h"
#include "dmDistorted.h"
#include "dmIdealGeom.h"
#include "dmRingBonds.h"
#include "dmconf.h"
#include "dminteg.h"
#include "zym/db/db.h"
#include "zym/db/dbQuery.h"
#include "zym/du/du.h"
#include "zym/du/duConfStereo.h"
#include "zym/kernel/kuErr.h"

namespace {

// Refused generated names after which a conformation cannot be named.
constexpr int kMaxNameTries = 100000;
// Fragment names "UnnamedFrag-<n>" are tried for n below this.
constexpr int kMaxFragNameNumber = 1000000;

void need(bool ok, const char* text)
{
    if (!ok) ku_err::ku_assertFail(text);
}

void clearAndSetChirality(db_Geom* geom)
{
    dm_clearConfChirality(geom);
    dm_setGeomChirality(geom);
}

// Layout update without the argument checks (the callers made them).
void fixFlat(db_Flat* flat, db_Geom* geom)
{
    du_set2DFlatChiralityTo3D(flat, geom);
    for (db_ConfInst* inst = db_fConfConfInst(flat); inst; inst = db_nConfConfInst(flat, inst))
        dm_transferChemPropToVisPropBondStyle(inst);
}

// Every layout of frag from its first geometry; nothing when it has none.
void fixFragFlats(db_Frag* frag)
{
    db_Geom* geom = frag->firstGeom();
    if (!geom) return;
    for (db_Flat* flat = frag->firstFlat(); flat; flat = frag->nextFlat(flat)) fixFlat(flat, geom);
}

// A unique name for the conformation, then centring on request. A fragment
// without nodes has nothing to centre.
void updateConf(db_Conf* conf, short centre, const char* fatalText)
{
    ku_str name = conf->name();
    if (name.length() == 0) name = du_genConfName(conf);
    if (!du_rConfName(conf, name)) {
        int refused = 0;
        while (!du_rConfName(conf, du_genConfName(conf)))
            if (++refused > kMaxNameTries) ku_errFail(fatalText);
    }
    if (centre && conf->frag() && conf->frag()->nodesSize() > 0)
        dm_translateConfToOrigin(conf, dm_SMALL_DISPLACEMENT_g);
}

}  // namespace

void dm_fixStereochemistry(db_Geom* geom)
{
    need(geom != nullptr, "dm_fixStereochemistry: Null Geom!\n");
    need(!db_vFragQuery(geom->frag()), "dm_fixStereochemistry: Frag is a Query!\n");
    clearAndSetChirality(geom);
}

void dm_fixStereochemistry(db_Flat* flat, db_Geom* geom)
{
    need(flat != nullptr, "dm_fixStereochemistry: Null Flat!\n");
    db_Frag* frag = flat->frag();
    need(frag != nullptr, "dm_fixStereochemistry: Null Frag!\n");
    need(!db_vFragQuery(frag), "dm_fixStereochemistry: Frag is a Query!\n");
    if (!geom) geom = frag->firstGeom();
    if (!geom) return;
    fixFlat(flat, geom);
}

void dm_fixStereochemistry(db_Frag* frag)
{
    need(frag != nullptr, "dm_fixStereochemistry: Null Frag!\n");
    need(!db_vFragQuery(frag), "dm_fixStereochemistry: Frag is a Query!\n");
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) clearAndSetChirality(g);
    db_Geom* geom = frag->firstGeom();
    db_Flat* first = frag->firstFlat();
    if (!geom || !first) return;
    fixFlat(first, geom);
    // A fragment of no compound is only drawn through its first layout.
    if (!frag->compound()) return;
    for (db_Flat* flat = frag->nextFlat(first); flat; flat = frag->nextFlat(flat)) fixFlat(flat, geom);
}

void dm_refreshAllStereochemistry(db_Frag* frag, db_Geom* geom)
{
    need(frag != nullptr, "dm_refreshAllStereochemistry: Null Frag!\n");
    need(!db_vFragQuery(frag), "dm_refreshAllStereochemistry: Frag is a Query!\n");
    // Checked before anything changes, so a wrong call leaves the fragment as it was.
    need(!geom || geom->frag() == frag, "dm_refreshAllStereochemistry: Frag-Geom Mis-match!\n");

    // Every record goes but those of the layouts: a layout is rewritten from a
    // geometry below, and without one it keeps the chirality it shows.
    for (int i = 0, n = frag->ownedConfsSize(); i < n; ++i) {
        db_Conf* conf = frag->ownedConf(i);
        if (db_vConfFlat(conf)) continue;
        for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) du_kAtomCIPChirality(a, conf);
    }
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) clearAndSetChirality(g);
    dm_findStereoCenters(frag, 1);
    dm_cleanFragChirality(frag);

    const unsigned stereo = db_StereoDetermined | db_StereoCenter;
    for (db_Atom* a = frag->firstAtom(); a; a = frag->nextAtom(a)) {
        unsigned flags = a->stereoFlags();
        if ((flags & stereo) && !(flags & db_StereoUnknown)) continue;
        for (db_Bond* b = a->firstBond(); b; b = a->nextBond(b)) db_rBondAtomDirection(b, a, 0);
    }

    if (geom)
        dm_setBondDirectionFlags(frag, geom, 0);
    else
        for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) dm_setBondDirectionFlags(frag, g, 0);

    db_Compound* compound = frag->compound();
    if (!compound) {
        fixFragFlats(frag);
        return;
    }
    for (db_Frag* f = compound->firstFrag(); f; f = compound->nextFrag(f)) fixFragFlats(f);
}

void dm_copyGeomChemProps(db_Geom* from, db_Geom* to, short recompute)
{
    if (!recompute) {
        du_copyConfChemProps(from, to);
        return;
    }
    dm_fixStereochemistry(to);
}

void dm_updateGeom(db_Geom* geom, short centre)
{
    need(geom != nullptr, "dm_updateGeom: Null Geom!\n");
    updateConf(geom, centre, "dm_updateGeom: could not generate unique conf name!");
}

void dm_updateFlat(db_Flat* flat, short centre)
{
    need(flat != nullptr, "dm_updateFlats: Null Flat!\n");
    updateConf(flat, centre, "dm_updateFlat: could not generate unique conf name!");
}

void dm_updateFragGeoms(db_Frag* frag, short centre)
{
    need(frag != nullptr, "dm_updateFragGeoms: Null Frag!\n");
    for (db_Geom* g = frag->firstGeom(); g; g = frag->nextGeom(g)) dm_updateGeom(g, centre);
}

void dm_updateFragFlats(db_Frag* frag, short centre)
{
    need(frag != nullptr, "dm_updateFragFlats: Null Frag!\n");
    for (db_Flat* f = frag->firstFlat(); f; f = frag->nextFlat(f)) dm_updateFlat(f, centre);
}

void dm_updateFragIntegrity(db_Frag* frag, short useFirstGeom, short centreGeoms)
{
    need(frag != nullptr, "dm_updateFragIntegrity: Null Frag!\n");
    need(!db_vFragQuery(frag), "dm_updateFragIntegrity: Frag is a Query!\n");
    frag->valid = 0;
    if (frag->name().length() == 0) {
        int n = 1;
        while (!du_rFragName(frag, ku_str("UnnamedFrag-" + std::to_string(n))))
            need(++n < kMaxFragNameNumber, "dm_updateFragIntegrity : no unique name possible!!\n");
    }
    dm_fixFragAromaticity(frag);
    dm_markFragRotatableBonds(frag, 1);
    dm_refreshAllStereochemistry(frag, useFirstGeom ? frag->firstGeom() : nullptr);
    dm_updateFragGeoms(frag, centreGeoms);
    dm_updateFragFlats(frag, 1);
    frag->valid = dm_FragIsValid(frag) == 1 ? 1 : 0;
}
