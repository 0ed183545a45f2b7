// Support of the force-field model tests: an owning handle that purges a model, and
// small readers of its term lists.
#ifndef ZYM_TESTS_FORCEFIELD_EPTESTSUPPORT_H
#define ZYM_TESTS_FORCEFIELD_EPTESTSUPPORT_H

#include <cmath>
#include <string>
#include <vector>

#include "dmHDirections.h"
#include "ep.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"
#include "zym/du/du.h"

namespace ept {

// Purges the model it holds when it goes out of scope.
class ModelPtr {
public:
    explicit ModelPtr(ep_Frag* f = nullptr) : f_(f) {}
    ~ModelPtr()
    {
        if (f_) ep_purgeFrag(f_);
    }
    ModelPtr(const ModelPtr&) = delete;
    ModelPtr& operator=(const ModelPtr&) = delete;
    ep_Frag* get() const { return f_; }
    ep_Frag* operator->() const { return f_; }
    explicit operator bool() const { return f_ != nullptr; }
    ep_SubFrag* sub(int i = 0) const { return f_->SubFrag.at(i); }

private:
    ep_Frag* f_;
};

// Number of terms in the sub-fragment's list of a kind (0 without a list).
inline int termCount(ep_SubFrag* s, int kind)
{
    ep_Term* t = ep_gSubFragKindTerm(s, kind);
    return t ? t->IntCrd.count : 0;
}

inline ep_IntCrd* term(ep_SubFrag* s, int kind, int i) { return ep_gSubFragKindTerm(s, kind)->IntCrd.at(i); }

// The atom node of data-model node i.
inline ep_Atom* atomNode(ep_SubFrag* s, db_Frag* f, int i)
{
    ep_Node* n = ep_fSubFragNodeHash(s, f->node(i));
    return n ? n->vAtom() : nullptr;
}

inline int pairCount(ep_SubFrag* s)
{
    ep_NBTerm* t = ep_gSubFragVDWPairNBTerm(s);
    return t ? t->NBPair.count : 0;
}

// Whether the call stops with an assertion.
template <class F>
bool stops(F f)
{
    return !zt::stopText(f).empty();
}

// Heavy-atom points (pm) into the fragment's own geometry (made when missing), then
// every hydrogen placed from them.
inline void placeHeavy(db_Frag* f, const std::vector<ku_Point>& heavy)
{
    db_Geom* g = f->ownGeom() ? f->ownGeom() : du_caFragGeom(f, nullptr);
    for (size_t i = 0; i < heavy.size(); ++i) *db_f2ConfNodePoint(g, f->node(static_cast<int>(i))) = heavy[i];
    dm_tidyDBGeomVorns(g);
}

// n-Butane, anti: carbons 0-3 (C-C 154 pm, tetrahedral angles), hydrogens placed.
inline zt::FragPtr antiButane()
{
    const double pi = 3.14159265358979323846, tetra = 1.9106332362490186;
    zt::FragPtr f = zt::alkane(4, true);
    const ku_Point c0(0, 0, 0), c1(154, 0, 0);
    const ku_Point c2 = zt::placeInternal(ku_Point(0, 100, 0), c0, c1, 154.0, tetra, pi);
    const ku_Point c3 = zt::placeInternal(c0, c1, c2, 154.0, tetra, pi);
    placeHeavy(f.get(), {c0, c1, c2, c3});
    return f;
}

// Point i of the fragment's own geometry.
inline ku_Point ownPoint(db_Frag* f, int i) { return *db_f2ConfNodePoint(f->ownGeom(), f->node(i)); }

}  // namespace ept

#endif
