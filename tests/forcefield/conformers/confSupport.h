// Support of the conformational-analysis tests: a request that purges itself, a
// run on a fragment, and the separation of the conformers a run kept.
#ifndef ZYM_TESTS_FORCEFIELD_CONFORMERS_CONFSUPPORT_H
#define ZYM_TESTS_FORCEFIELD_CONFORMERS_CONFSUPPORT_H

#include <cfloat>
#include <vector>

#include "../epTestSupport.h"
#include "epAEFlip.h"
#include "epConfAnal.h"
#include "epConfMinim.h"
#include "epPoling.h"
#include "smiles.h"

namespace ept {

const unsigned char quietH = static_cast<unsigned char>(dm_AddHAll | dm_StereoNoBitch);

class Request {
public:
    explicit Request(double thresholdJ = 0.0, int maxCount = 10) : r_(ep_buildConfAnal(thresholdJ, maxCount)) {}
    ~Request() { ep_purgeConfAnal(r_); }
    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;
    ep_ConfAnal* get() const { return r_; }
    ep_ConfAnal* operator->() const { return r_; }

private:
    ep_ConfAnal* r_;
};

// Runs the analysis for the wanted count on every atom; answers the count it reports.
inline int run(db_Frag* f, int wanted, ep_CallBack* callBack = nullptr, short flipMode = 0)
{
    Request r;
    int count = wanted;
    ep_confAnalysis(r.get(), count, f, callBack, flipMode);
    return count;
}

inline std::vector<db_Geom*> geoms(db_Frag* f)
{
    std::vector<db_Geom*> out;
    for (db_Geom* g = f->firstGeom(); g; g = f->nextGeom(g)) out.push_back(g);
    return out;
}

// The fragment's geometries in a fresh model of analysis: the smallest separation
// of two of them as acceptance measures it (pole distance when the pole has pole
// distances, atom RMS otherwise) and the rejection threshold of that model.
struct Separation {
    double smallest = DBL_MAX;
    double threshold = 0.0;
};

inline Separation separation(db_Frag* f)
{
    Separation out;
    ModelPtr m(ep_cFragForBestAnalysis(f));
    ep_SubFrag* s = m.sub();
    out.threshold = ep_gRejectionRmsThreshold();
    std::vector<ep_SubConf*> confs;
    std::vector<db_Geom*> gs = geoms(f);
    for (db_Geom* g : gs) {
        ep_SubConf* c = ep_caSubFragSubConfFromDBGeom(m.get(), s, g);
        if (s->Pole) ep_recordSubConfPoleDists(m.get(), s, c, s->Pole);
        ep_aSubConfDBGeom(c, g);
        confs.push_back(c);
    }
    const bool byPole = s->Pole && s->Pole->PoleDist.count > 0;
    for (size_t i = 0; i < confs.size(); ++i)
        for (size_t j = i + 1; j < confs.size(); ++j) {
            const double d = byPole ? ep_computeSubConfSubConfPoleDist(s, confs[i], confs[j])
                                    : ep_computeSubConfDBGeomRMS(confs[i], gs[j]);
            if (d < out.smallest) out.smallest = d;
        }
    return out;
}

// A model of analysis with a working sub-conformation on the fragment's first
// geometry and, when asked, that geometry loaded before it as a kept conformer.
struct Acceptance {
    ModelPtr model;
    ep_SubFrag* sub;
    ep_SubConf* kept = nullptr;
    ep_SubConf* working;
    db_Geom* geom;
    Acceptance(db_Frag* f, bool load) : model(ep_cFragForBestAnalysis(f))
    {
        sub = model.sub();
        geom = f->firstGeom();
        sub->bestEnergy = sub->energyThreshold = DBL_MAX;
        if (load) {
            ep_loadPreviousDBGeomsIntoFrag(model.get(), f, 83680.0);
            kept = sub->SubConf.at(sub->SubConf.lower);
        }
        working = ep_caSubFragSubConfFromDBGeom(model.get(), sub, geom);
        ep_recordSubConfPoleDists(model.get(), sub, working, sub->Pole);
    }
    short accept()
    {
        short accepted = 0;
        double energy = 0.0;
        ep_acceptSubConfForBestAnalysis(geom, model.get(), sub, sub->Pole, working, 83.68, accepted, energy);
        return accepted;
    }
};

}  // namespace ept

#endif
