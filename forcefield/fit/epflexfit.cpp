// Flexible fitting of one or two molecules to the constraints of a pharmacophore
// map: one bounded minimisation (torsion space when every molecule has a useful
// one, else cartesian) whose progress callback keeps the last point within every
// molecule's energy threshold, and the write-back of that point.
#include "ep.h"
#include "epFlexFit.h"
#include "zym/db/db.h"

namespace {

constexpr int cartesianMode = 2;
constexpr int torsionCycles = 20;
constexpr int cartesianCycles = 30;

// Whether every active molecule's last evaluated energy is within its threshold.
ep_SubConf* lastActive(ep_Frag* frag)
{
    EP_ASSERT(frag->ActiveSubConf.count > 0);
    return frag->ActiveSubConf.at(frag->ActiveSubConf.end() - 1);
}

bool withinThresholds(ep_Frag* frag)
{
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
        ep_SubConf* c = frag->ActiveSubConf.at(i);
        ep_SubFrag* s = c->subFrag;
        if (c->energy > s->bestEnergy + s->energyThreshold) return false;
    }
    return true;
}

}  // namespace

int ep_flexFitProgressCallBack(void* ctx, int cycle, int n, int evaluations, double E, double gradRms, double* x)
{
    ep_Frag* frag = static_cast<ep_Frag*>(ctx);
    EP_ASSERT(frag);
    const int answer = ep_minimProgressCallBack(ctx, cycle, n, evaluations, E, gradRms, x);
    if (withinThresholds(frag)) ep_saveFragCrd(frag);
    return answer;
}

void ep_minimizeDBGeomsFlexibleFit(ep_Frag* frag, int n, ku_VecT<db_Geom*>& geoms, double& E)
{
    EP_ASSERT(frag && n == frag->SubFrag.count);
    // Every check before anything changes.
    for (int i = 0; i < n; ++i) {
        ep_SubFrag* s = frag->SubFrag.at(frag->SubFrag.lower + i);
        db_Geom* g = geoms[i];
        EP_ASSERT(g && s->DBFrag && g->frag() == s->DBFrag && s->SubConf.count <= 1);
    }
    // A geometry with a non-finite point is refused, as by the other minimisation
    // entries: nothing changes and E is 0.
    for (int i = 0; i < n; ++i)
        if (!ep_tDBGeomFinite(geoms[i])) {
            E = 0.0;
            return;
        }
    ep_deactivateFragSubConfs(frag);
    for (int i = frag->SubFrag.lower; i < frag->SubFrag.end(); ++i) {
        ep_SubFrag* s = frag->SubFrag.at(i);
        if (s->SubConf.count == 1) ep_dkSubFragSubConf(s, s->SubConf.at(s->SubConf.lower));
    }
    for (int i = 0; i < n; ++i) {
        ep_SubFrag* s = frag->SubFrag.at(frag->SubFrag.lower + i);
        ep_SubConf* c = ep_caSubFragSubConf(s);
        ep_activateFragSubConf(frag, c);
        ep_loadDBGeomSubConf(geoms[i], frag, s, c);
    }
    for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
        ep_SubConf* c = frag->ActiveSubConf.at(i);
        ep_updateSubConfLiveVDWPairs(ep_gFragSubConfCrd(frag, c), c->subFrag, c, c->subFrag->vdwCutOff);
    }
    const bool torsionSpace = ep_tFragTorsionSpaceUseful(frag) != 0;
    ep_sizeFragOrigCrdForRestore(frag);
    ep_saveFragCrd(frag);

    double last = 0.0;
    if (torsionSpace) {
        ep_readFragTor(frag);
        for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
            ep_SubConf* c = frag->ActiveSubConf.at(i);
            ep_computeSubConfTorEnergy(frag, c);
            c->subFrag->bestEnergy = c->energy;
        }
        int iterations = torsionCycles, status = 0;
        ep_minimizeFragTorsionSpaceCG(frag, lastActive(frag), ep_torEnergyAndGradientCallBack,
                                      ep_flexFitProgressCallBack, 0.1, 1.0, iterations, status, last);
    } else {
        frag->mode = cartesianMode;
        for (int i = frag->ActiveSubConf.lower; i < frag->ActiveSubConf.end(); ++i) {
            ep_SubConf* c = frag->ActiveSubConf.at(i);
            ep_computeSubConfEnergy(frag, c);
            c->subFrag->bestEnergy = c->energy;
        }
        int cycles = cartesianCycles;
        ep_minimizeSubConfCartesianSpace(frag, lastActive(frag), ep_cartEnergyAndGradientCallBack,
                                         ep_flexFitProgressCallBack, 0.1, 5.0, cycles, last);
    }

    // Back to the last accepted point: what is written back, and what E describes.
    ep_restoreFragCrd(frag);
    frag->mode = cartesianMode;
    ep_fillFragLiveVDWPairs(frag);
    for (int i = 0; i < n; ++i) {
        ep_SubFrag* s = frag->SubFrag.at(frag->SubFrag.lower + i);
        ep_SubConf* c = s->SubConf.at(s->SubConf.lower);
        ep_saveFragSubConfCrd(frag, s, c);
        ep_storeSubConfDBGeom(frag, s, c, geoms[i]);
        E = ep_computeSubConfEnergy(frag, c);
        ep_rSubFragGeomEnergy(s, geoms[i], c->energy * 1000.0);
    }
}

void ep_minimizeDBGeomFlexibleFit(ep_Frag* frag, db_Geom* first, db_Geom* second, double& E)
{
    ku_VecT<db_Geom*> geoms;
    geoms[0] = first;
    geoms[1] = second;
    ep_minimizeDBGeomsFlexibleFit(frag, 2, geoms, E);
}

void ep_minimizeDBGeomFlexibleFit(ep_Frag* frag, db_Geom* geom, double& E)
{
    ku_VecT<db_Geom*> geoms;
    geoms[0] = geom;
    ep_minimizeDBGeomsFlexibleFit(frag, 1, geoms, E);
}

void ep_setFragFlexFitMolEnergyThreshold(ep_Frag* frag, db_Geom* geom, double threshold)
{
    EP_ASSERT(frag && geom && geom->frag() && threshold >= 0.0);
    ep_SubFrag* s = ep_fFragSubFragHash(frag, geom->frag());
    EP_ASSERT(s);
    s->energyThreshold = threshold / 1000.0;
}
