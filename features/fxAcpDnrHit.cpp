// fx_AcpDnrHit: creation, destruction and the point, atom and value members.
#include "fxAcpDnrHit.h"

#include <new>

#include "zym/kernel/kuAg.h"
#include "zym/kernel/kuErr.h"

namespace {
// Manages a hit record that links a point, an atom and a plain value, stopping on a null hit in
// every operation that takes one. Point and atom are attached and detached explicitly, and plain
// destruction demands that both are gone, whereas the purge detaches them itself and then destroys
// the record.
[[noreturn]] void hitFail(int line) { ku_noMsgFail("fxAcpDnrHit", line); }
}  // namespace

fx_AcpDnrHit* fx_cAcpDnrHit() { return new (std::nothrow) fx_AcpDnrHit(); }

void fx_kAcpDnrHit(fx_AcpDnrHit*& hit)
{
    if (!hit) hitFail(__LINE__);
    // A set next means the hit is still chained in a list, so it must be unlinked before it is
    // killed or purged.
    if (hit->next || hit->point || hit->atom) hitFail(__LINE__);
    delete hit;
    hit = nullptr;
}

void fx_aAcpDnrHitPoint(fx_AcpDnrHit* hit, ku_Point* point)
{
    if (!hit) hitFail(__LINE__);
    ku_agAttach(point, &hit->point, nullptr, "fx_aAcpDnrHitPoint");
}

void fx_dAcpDnrHitPoint(fx_AcpDnrHit* hit, ku_Point* point)
{
    if (!hit) hitFail(__LINE__);
    ku_agDetachSingle(&hit->point, point, "fx_dAcpDnrHitPoint");
}

ku_Point* fx_gAcpDnrHitPoint(fx_AcpDnrHit* hit)
{
    if (!hit) hitFail(__LINE__);
    return hit->point;
}

void fx_aAcpDnrHitAtom(fx_AcpDnrHit* hit, db_Atom* atom)
{
    if (!hit) hitFail(__LINE__);
    ku_agAttach(atom, &hit->atom, nullptr, "fx_aAcpDnrHitAtom");
}

void fx_dAcpDnrHitAtom(fx_AcpDnrHit* hit, db_Atom* atom)
{
    if (!hit) hitFail(__LINE__);
    ku_agDetachSingle(&hit->atom, atom, "fx_dAcpDnrHitAtom");
}

db_Atom* fx_gAcpDnrHitAtom(fx_AcpDnrHit* hit)
{
    if (!hit) hitFail(__LINE__);
    return hit->atom;
}

double fx_gAcpDnrHitValue(fx_AcpDnrHit* hit)
{
    if (!hit) hitFail(__LINE__);
    return hit->value;
}

void fx_rAcpDnrHitValue(fx_AcpDnrHit* hit, double value)
{
    if (!hit) hitFail(__LINE__);
    hit->value = value;
}

// The hit owns its point but only refers to its atom: the point is deleted, so it must come from
// new, while the atom lives on.
void fx_purgeAcpDnrHit(fx_AcpDnrHit*& hit)
{
    if (!hit) hitFail(__LINE__);
    if (ku_Point* p = hit->point) {
        fx_dAcpDnrHitPoint(hit, p);
        delete p;
    }
    if (db_Atom* a = hit->atom) fx_dAcpDnrHitAtom(hit, a);
    fx_kAcpDnrHit(hit);
}
