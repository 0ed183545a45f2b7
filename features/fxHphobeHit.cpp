// fx_HphobeHit: creation, destruction, the point and the atom index.
#include "fxHphobeHit.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Describes one hit by a point and an index of database atoms. The two are owned differently:
// fx_purgeHphobeHit deletes the point but only detaches the atoms. fx_kHphobeHit is the strict
// ending and stops unless the hit is out of its chain and has neither point nor atoms.
constexpr const char* kSrc = "fxHphobeHit";
fx_HphobeHit* checked(fx_HphobeHit* hit, int line)
{
    if (!hit) ku_noMsgFail(kSrc, line);
    return hit;
}
}  // namespace

fx_HphobeHit* fx_cHphobeHit() { return new (std::nothrow) fx_HphobeHit(); }

void fx_kHphobeHit(fx_HphobeHit*& hit)
{
    checked(hit, __LINE__);
    // The next test keeps a hit with a follower from being deleted out of a cursor's chain.
    if (hit->next || hit->point || hit->atoms.count != 0) ku_noMsgFail(kSrc, __LINE__);
    hit->atoms.release();
    delete hit;
    hit = nullptr;
}

// A point attached here must come from new if the hit is later purged, since the purge deletes it.
void fx_aHphobeHitPoint(fx_HphobeHit* hit, ku_Point* point)
{
    ku_agAttach(point, &checked(hit, __LINE__)->point, nullptr, "fx_aHphobeHitPoint");
}

void fx_dHphobeHitPoint(fx_HphobeHit* hit, ku_Point* point)
{
    ku_agDetachSingle(&checked(hit, __LINE__)->point, point, "fx_dHphobeHitPoint");
}

ku_Point* fx_gHphobeHitPoint(fx_HphobeHit* hit) { return checked(hit, __LINE__)->point; }

void fx_cHphobeHitAtom(fx_HphobeHit* hit, int lower, int upper)
{
    checked(hit, __LINE__)->atoms.create(lower, upper, "fx_cHphobeHitAtom");
}

db_Atom* fx_iHphobeHitAtom(fx_HphobeHit* hit, int i) { return fx_assoc::at(checked(hit, __LINE__)->atoms, i, kSrc, __LINE__); }
int fx_slHphobeHitAtom(fx_HphobeHit* hit) { return checked(hit, __LINE__)->atoms.lower; }
int fx_suHphobeHitAtom(fx_HphobeHit* hit) { return checked(hit, __LINE__)->atoms.upper; }
int fx_sHphobeHitAtom(fx_HphobeHit* hit) { return checked(hit, __LINE__)->atoms.count; }

void fx_aiHphobeHitAtom(fx_HphobeHit* hit, int i, db_Atom* atom)
{
    fx_assoc::attachAt(checked(hit, __LINE__)->atoms, i, atom, "fx_cHphobeHitAtom", kSrc, __LINE__);
}

void fx_diHphobeHitAtom(fx_HphobeHit* hit, int i, db_Atom* atom)
{
    fx_assoc::detachAt(checked(hit, __LINE__)->atoms, i, atom, kSrc, __LINE__);
}

void fx_kHphobeHitAtom(fx_HphobeHit* hit) { fx_assoc::kill(checked(hit, __LINE__)->atoms, kSrc, __LINE__); }

void fx_dAllHphobeHitAtom(fx_HphobeHit* hit)
{
    ku_agIndex<db_Atom*>& ix = checked(hit, __LINE__)->atoms;
    // Tests the count on each pass, so the loop ends as soon as the last atom is gone instead of
    // visiting the remaining empty slots.
    for (int i = ix.lower; i <= ix.upper && ix.count > 0; ++i)
        if (db_Atom* a = ix.get(i)) fx_diHphobeHitAtom(hit, i, a);
}

// The hit must already be out of its cursor's chain, because the last call stops on a set next
// pointer.
void fx_purgeHphobeHit(fx_HphobeHit*& hit)
{
    checked(hit, __LINE__);
    if (ku_Point* p = hit->point) {
        // The link is ended before the point is deleted, so the hit never refers to freed memory.
        fx_dHphobeHitPoint(hit, p);
        delete p;
    }
    fx_dAllHphobeHitAtom(hit);
    // The index can be killed only after its atoms are detached, and the hit only after both.
    fx_kHphobeHitAtom(hit);
    fx_kHphobeHit(hit);
}
