// fx_Geomvol: creation, destruction, the atom index and the neighbour boxes.
#include "fxGeomvol.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "fxAssoc.h"

namespace {
// Holds an index of atoms and, on request, sorts those atoms into a grid of equal boxes so that a
// neighbour search need not visit them all. The index is created and filled first, then
// fx_boxGeomvol builds the boxes from the positions of that moment. The boxes hold plain pointers
// to the atoms, so they must be built again after atoms move, join or leave. Before the volume is
// destroyed its atoms must be detached and the index killed; the boxes go with the volume.
constexpr const char* kSrc = "fxGeomvol";
fx_Geomvol* checked(fx_Geomvol* volume, int line)
{
    if (!volume) ku_noMsgFail(kSrc, line);
    return volume;
}

// Frees the box arrays but not the atoms they point to. A volume that was never boxed is accepted.
void freeBoxes(fx_Geomvol* volume)
{
    if (!volume->boxes) return;
    delete[] volume->boxes->start;
    delete[] volume->boxes->items;
    delete volume->boxes;
    volume->boxes = nullptr;
}
}  // namespace

fx_Geomvol* fx_cGeomvol() { return new (std::nothrow) fx_Geomvol(); }

void fx_kGeomvol(fx_Geomvol*& volume)
{
    checked(volume, __LINE__);
    if (volume->atoms.count != 0 || volume->atoms.elements) ku_noMsgFail(kSrc, __LINE__);
    freeBoxes(volume);
    delete volume;
    volume = nullptr;
}

void fx_cGeomvolAtom(fx_Geomvol* volume, int lower, int upper)
{
    checked(volume, __LINE__)->atoms.create(lower, upper, "fx_cGeomvolAtom");
}
fx_Atom* fx_iGeomvolAtom(fx_Geomvol* volume, int i) { return fx_assoc::at(checked(volume, __LINE__)->atoms, i, kSrc, __LINE__); }
int fx_slGeomvolAtom(fx_Geomvol* volume) { return checked(volume, __LINE__)->atoms.lower; }
int fx_suGeomvolAtom(fx_Geomvol* volume) { return checked(volume, __LINE__)->atoms.upper; }
int fx_sGeomvolAtom(fx_Geomvol* volume) { return checked(volume, __LINE__)->atoms.count; }

void fx_aiGeomvolAtom(fx_Geomvol* volume, int i, fx_Atom* atom)
{
    fx_assoc::attachAt(checked(volume, __LINE__)->atoms, i, atom, "fx_cGeomvolAtom", kSrc, __LINE__);
}

void fx_diGeomvolAtom(fx_Geomvol* volume, int i, fx_Atom* atom)
{
    fx_assoc::detachAt(checked(volume, __LINE__)->atoms, i, atom, kSrc, __LINE__);
}

void fx_kGeomvolAtom(fx_Geomvol* volume) { fx_assoc::kill(checked(volume, __LINE__)->atoms, kSrc, __LINE__); }

// Maps one coordinate to a box number from 0 to n - 1, clamping positions outside the grid to the
// border boxes. With origin 0, edge 100 and n 4, 250 gives 2, -30 gives 0 and 900 gives 3. The
// limits are tested on the double, before the cast, so a huge quotient cannot overflow the int.
int fx_boxGeomvolCoord(const fx_GeomvolBoxes* b, double v, double origin, int n)
{
    if (!std::isfinite(v)) return 0;
    const double c = std::floor((v - origin) / b->edge);
    if (c < 0.0) return 0;
    if (c >= n - 1) return n - 1;
    return static_cast<int>(c);
}

// Replaces earlier boxes with new ones whose edge is at least reach, so everything within reach of
// a point lies in its own box or an adjoining one.
void fx_boxGeomvol(fx_Geomvol* volume, double reach)
{
    checked(volume, __LINE__);
    freeBoxes(volume);
    const ku_agIndex<fx_Atom*>& ix = volume->atoms;
    fx_GeomvolBoxes* b = new fx_GeomvolBoxes();
    volume->boxes = b;
    const int n = ix.count;
    // Bounds of the positions; a position that is not finite puts every atom in
    // one box, so no neighbour is ever missed.
    bool finite = std::isfinite(reach) && reach > 0.0;
    double lo[3] = {0, 0, 0}, hi[3] = {0, 0, 0};
    bool first = true;
    for (int i = ix.lower; i <= ix.upper && finite; ++i) {
        const fx_Atom* a = ix.get(i);
        if (!a) continue;
        const double v[3] = {a->x, a->y, a->z};
        for (int d = 0; d < 3; ++d) {
            if (!std::isfinite(v[d])) finite = false;
            // The first atom seeds both bounds; otherwise the initial zeros would stretch the
            // range to the origin.
            lo[d] = first ? v[d] : std::min(lo[d], v[d]);
            hi[d] = first ? v[d] : std::max(hi[d], v[d]);
        }
        first = false;
    }
    int dims[3] = {1, 1, 1};
    if (finite && n > 0) {
        // Boxes no smaller than the reach, and no more boxes than a few per atom.
        double edge = reach;
        const double limit = 8.0 * n + 8.0;
        // Doubles the edge until the grid is small enough. Two atoms allow 24 boxes: extents 1000,
        // 1000 and 0 with reach 100 give 121, edge 200 gives 36 and edge 400 gives 9, which is
        // taken.
        for (;;) {
            double cells = 1.0;
            for (int d = 0; d < 3; ++d) cells *= std::floor((hi[d] - lo[d]) / edge) + 1.0;
            if (cells <= limit) break;
            edge *= 2.0;
        }
        b->edge = edge;
        for (int d = 0; d < 3; ++d) dims[d] = static_cast<int>(std::floor((hi[d] - lo[d]) / edge)) + 1;
        b->x0 = lo[0];
        b->y0 = lo[1];
        b->z0 = lo[2];
    } else {
        b->edge = 1.0;
    }
    b->nx = dims[0];
    b->ny = dims[1];
    b->nz = dims[2];
    const int cells = b->nx * b->ny * b->nz;
    // The extra entry lets start[c + 1] close box c, and the zero fill is needed for the counting
    // below.
    b->start = new int[static_cast<size_t>(cells) + 1]();
    b->items = new fx_Atom*[static_cast<size_t>(n > 0 ? n : 1)]();
    auto cellOf = [&](const fx_Atom* a) {
        if (cells == 1) return 0;
        // x runs fastest, then y, then z.
        return (fx_boxGeomvolCoord(b, a->z, b->z0, b->nz) * b->ny + fx_boxGeomvolCoord(b, a->y, b->y0, b->ny)) * b->nx +
               fx_boxGeomvolCoord(b, a->x, b->x0, b->nx);
    };
    // Counts each box's atoms one entry late, so the running sum turns counts into start offsets.
    // Atoms in boxes 0, 2 and 2 of three give 0, 1, 0, 2 and then 0, 1, 1, 3: box 2 owns items 1
    // and 2.
    for (int i = ix.lower; i <= ix.upper; ++i)
        if (const fx_Atom* a = ix.get(i)) ++b->start[cellOf(a) + 1];
    for (int c = 0; c < cells; ++c) b->start[c + 1] += b->start[c];
    // A second copy of the offsets moves forward while filling, which leaves start intact for
    // later lookups.
    int* fill = new int[static_cast<size_t>(cells)];
    std::copy(b->start, b->start + cells, fill);
    for (int i = ix.lower; i <= ix.upper; ++i)
        if (fx_Atom* a = ix.get(i)) b->items[fill[cellOf(a)]++] = a;
    delete[] fill;
}
