// Support of the force-field model tests: an owning handle that purges a model, and
// small readers of its term lists.
#ifndef ZYM_TESTS_FORCEFIELD_EPTESTSUPPORT_H
#define ZYM_TESTS_FORCEFIELD_EPTESTSUPPORT_H

#include <string>

#include "ep.h"
#include "fixture.h"
#include "stops.h"
#include "zym/db/db.h"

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

}  // namespace ept

#endif
