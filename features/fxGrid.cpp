// fx_Grid: creation, destruction and the point index.
#include "fxGrid.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Keeps an index of points and offers two ways to end it. fx_kGrid destroys only a grid without
// points, for callers that keep the points elsewhere, while fx_purgeGrid also deletes each
// attached point. The index must be created before points are attached, and its bounds are
// inclusive.
constexpr const char* kSrc = "fxGrid";
fx_Grid* checked(fx_Grid* grid, int line)
{
    if (!grid) ku_noMsgFail(kSrc, line);
    return grid;
}
}  // namespace

fx_Grid* fx_cGrid() { return new (std::nothrow) fx_Grid(); }

void fx_kGrid(fx_Grid*& grid)
{
    checked(grid, __LINE__);
    // Only attached points stop the call; empty slots may remain, because release gives their
    // storage back next.
    if (grid->points.count != 0) ku_noMsgFail(kSrc, __LINE__);
    grid->points.release();
    delete grid;
    grid = nullptr;
}

void fx_cGridPoint(fx_Grid* grid, int lower, int upper) { checked(grid, __LINE__)->points.create(lower, upper, "fx_cGridPoint"); }
ku_Point* fx_iGridPoint(fx_Grid* grid, int i) { return fx_assoc::at(checked(grid, __LINE__)->points, i, kSrc, __LINE__); }
int fx_slGridPoint(fx_Grid* grid) { return checked(grid, __LINE__)->points.lower; }
int fx_suGridPoint(fx_Grid* grid) { return checked(grid, __LINE__)->points.upper; }
int fx_sGridPoint(fx_Grid* grid) { return checked(grid, __LINE__)->points.count; }

void fx_aiGridPoint(fx_Grid* grid, int i, ku_Point* point)
{
    fx_assoc::attachAt(checked(grid, __LINE__)->points, i, point, "fx_cGridPoint", kSrc, __LINE__);
}

void fx_diGridPoint(fx_Grid* grid, int i, ku_Point* point)
{
    fx_assoc::detachAt(checked(grid, __LINE__)->points, i, point, kSrc, __LINE__);
}

void fx_kGridPoint(fx_Grid* grid) { fx_assoc::kill(checked(grid, __LINE__)->points, kSrc, __LINE__); }

// Use it only when the grid is the sole owner of its points, since other pointers to them dangle
// afterwards.
void fx_purgeGrid(fx_Grid*& grid)
{
    checked(grid, __LINE__);
    for (int i = grid->points.lower; i <= grid->points.upper; ++i) {
        if (ku_Point* p = grid->points.get(i)) {
            // Detached before it is deleted, so the index never holds a freed point and is empty
            // for the two calls below.
            fx_diGridPoint(grid, i, p);
            delete p;
        }
    }
    fx_kGridPoint(grid);
    // Also sets the caller's pointer to null through the reference.
    fx_kGrid(grid);
}
