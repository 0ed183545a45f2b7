// fx_Geomvol: the surface volume of one geometry: an fx_Atom per heavy atom,
// attached at the atom's node index, and the neighbour boxes over them.
//
// The volume owns its fx_Atom records and its boxes while it lives; it is built
// and purged by the surface computation (fx_buildGeomvol, fx_purgeGeomvol in
// fxhydrophobicity). The boxes are a cell grid over the atoms' positions, so that
// the neighbours of an atom are sought among the atoms of the cells around it
// rather than among all atoms.
//
// Misuse (null records, indexes outside the bounds, attaching at a taken slot,
// killing a volume that still holds atoms) stops with ku_noMsgFail("fxGeomvol", line).
#ifndef ZYM_FXGEOMVOL_H
#define ZYM_FXGEOMVOL_H

#include "fxAtom.h"
#include "zym/kernel/kuAgIndex.h"

struct fx_GeomvolBoxes;

struct fx_Geomvol {
    ku_agIndex<fx_Atom*> atoms;
    fx_GeomvolBoxes* boxes = nullptr;  // owned; null until built
};

fx_Geomvol* fx_cGeomvol();
// Asserts that no atom is stored and no storage is left, frees the boxes and the
// volume, and nulls the pointer.
void fx_kGeomvol(fx_Geomvol*& volume);

void fx_cGeomvolAtom(fx_Geomvol* volume, int lower, int upper);
fx_Atom* fx_iGeomvolAtom(fx_Geomvol* volume, int i);
int fx_slGeomvolAtom(fx_Geomvol* volume);
int fx_suGeomvolAtom(fx_Geomvol* volume);
int fx_sGeomvolAtom(fx_Geomvol* volume);
void fx_aiGeomvolAtom(fx_Geomvol* volume, int i, fx_Atom* atom);
void fx_diGeomvolAtom(fx_Geomvol* volume, int i, fx_Atom* atom);
void fx_kGeomvolAtom(fx_Geomvol* volume);

// Builds the neighbour boxes over the atoms stored now (replacing any built
// before). `reach` is the largest centre distance at which two atoms must be
// found as neighbours; atoms farther apart may or may not be offered.
void fx_boxGeomvol(fx_Geomvol* volume, double reach);
// Calls visit(atom) for every stored atom that may lie within `reach` (as given
// to fx_boxGeomvol) of (x, y, z), in index order within each box; every atom when
// no boxes are built.
template <class F>
void fx_forGeomvolNeighbours(fx_Geomvol* volume, double x, double y, double z, F&& visit);

// --- inline part of the neighbour walk ---------------------------------------------

struct fx_GeomvolBoxes {
    double x0 = 0.0, y0 = 0.0, z0 = 0.0;  // corner of the grid
    double edge = 1.0;                    // box edge
    int nx = 1, ny = 1, nz = 1;
    int* start = nullptr;                 // nx * ny * nz + 1 offsets into items
    fx_Atom** items = nullptr;            // atoms sorted by box
};

int fx_boxGeomvolCoord(const fx_GeomvolBoxes* b, double v, double origin, int n);

template <class F>
void fx_forGeomvolNeighbours(fx_Geomvol* volume, double x, double y, double z, F&& visit)
{
    const fx_GeomvolBoxes* b = volume ? volume->boxes : nullptr;
    if (!b) {
        if (!volume) return;
        for (int i = volume->atoms.lower; i <= volume->atoms.upper; ++i)
            if (fx_Atom* a = volume->atoms.get(i)) visit(a);
        return;
    }
    const int cx = fx_boxGeomvolCoord(b, x, b->x0, b->nx);
    const int cy = fx_boxGeomvolCoord(b, y, b->y0, b->ny);
    const int cz = fx_boxGeomvolCoord(b, z, b->z0, b->nz);
    for (int k = cz - 1; k <= cz + 1; ++k) {
        if (k < 0 || k >= b->nz) continue;
        for (int j = cy - 1; j <= cy + 1; ++j) {
            if (j < 0 || j >= b->ny) continue;
            for (int i = cx - 1; i <= cx + 1; ++i) {
                if (i < 0 || i >= b->nx) continue;
                const int cell = (k * b->ny + j) * b->nx + i;
                for (int p = b->start[cell]; p < b->start[cell + 1]; ++p) visit(b->items[p]);
            }
        }
    }
}

#endif
