// fx_Grid: a set of unit vectors on a sphere (an association index of heap
// ku_Point), the directions along which the surface of an atom is probed.
//
// The grid owns its points. The library's 38-point grid and the shared default
// grid are made by fxhydrophobicity (fx_makeUnitSphereGrid, fx_gDefaultGrid); a
// caller may also pass a grid of its own to a hydrophobe cursor.
//
// Misuse (null records, indexes outside the bounds, attaching at a taken slot,
// killing a grid that still holds points) stops with ku_noMsgFail("fxGrid", line).
#ifndef ZYM_FXGRID_H
#define ZYM_FXGRID_H

#include "zym/kernel/kuAgIndex.h"
#include "zym/kernel/kuPoint.h"

struct fx_Grid {
    ku_agIndex<ku_Point*> points;
};

// A new empty grid; null when memory is exhausted.
fx_Grid* fx_cGrid();
// Asserts that no point is stored, frees the storage left and the grid, and nulls
// the pointer.
void fx_kGrid(fx_Grid*& grid);

void fx_cGridPoint(fx_Grid* grid, int lower, int upper);
ku_Point* fx_iGridPoint(fx_Grid* grid, int i);
int fx_slGridPoint(fx_Grid* grid);
int fx_suGridPoint(fx_Grid* grid);
int fx_sGridPoint(fx_Grid* grid);
void fx_aiGridPoint(fx_Grid* grid, int i, ku_Point* point);
void fx_diGridPoint(fx_Grid* grid, int i, ku_Point* point);
void fx_kGridPoint(fx_Grid* grid);

// Detaches and deletes every point, then kills the index and the grid.
void fx_purgeGrid(fx_Grid*& grid);

#endif
