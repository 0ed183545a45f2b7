// Shapes: a fragment with one geometry turned into a shape query, one sphere per
// heavy atom sized by a radius table per element, under a shape object that
// carries the shape tolerances; the radius table; and the tolerances themselves
// (xp_Tolerances), built-in defaults replaced by the values of the shape-tolerance
// file "shapeConstraints" when one is found.
//
// The shape-tolerance file is looked for as "shapeConstraints" in the working
// directory, then as "$ZYMBORAX/conf/shapeConstraints" (ZYMBORAX an environment
// variable; unset or empty, that place is skipped). Only a regular file is read,
// and only for reading; a place that holds something else is passed over. The
// file is plain text, one line per entry, numbers separated by spaces and the
// first one at the start of the line:
//   lines 1 .. 3  minimum and maximum extent along x, y, z;
//   line 4        minimum and maximum volume;
//   line 5        minimum and maximum similarity;
//   lines 6 .. 8  grid resolution, the further value, a spare tolerance.
// Text after the numbers a line needs, and lines after line 8, are ignored. A line
// that does not read as the numbers it needs (a missing line, a word, a number run
// into other characters, a number too large to hold, a line over 1024 characters)
// keeps the values it would have set, and a message "ShapeToleranceLine" (channel
// class 4, project 15) names the file and the line number.
#ifndef DM_SHAPE_H
#define DM_SHAPE_H

#include "zym/db/db.h"
#include "zym/db/dbQuery.h"

// The shape tolerances.
class xp_Tolerances {
public:
    // The defaults, then the shape-tolerance file where one is found.
    xp_Tolerances();
    xp_Tolerances(const xp_Tolerances&) = default;
    xp_Tolerances& operator=(const xp_Tolerances&) = default;
    virtual ~xp_Tolerances();

    // Every field to its default: extents 0.7 and 1.3 on each axis, volume 0.7
    // and 1.3, similarity 0.5 and 1.0, grid resolution 1.0, extra 2.0, spare
    // tolerance 0.05, every flag 1.
    void initTolerances();
    // Reads the file over the current values (format above); a file that cannot
    // be opened changes nothing. After line 4 every flag is 1, and the flag of
    // lines 1, 2, 3 (extent x, y, z) or 4 (volume) is 0 when both its bounds are 0
    // or less.
    void readTolerances(const char* fileName);

    double minExtent[3];
    double minVolume;
    double maxExtent[3];
    double maxVolume;
    double minSimilarity;
    double maxSimilarity;
    double gridResolution;
    double extra;
    double spareTolerance;
    int useExtent[3];
    int useVolume;
};

// Radius in angstrom of an atom of atomic number z with h bonded hydrogens:
// H 1.2, C 1.949 + 0.08 h, N 1.83, O 1.7, F 1.735, Si 2.13, P 2.075, S 2.0,
// Cl 1.975, Ca 2.75, Fe 2.27, Cu 1.4, Zn 1.4, Br 2.1, I 2.075, any other 2.0.
double elementToRadius(int z, int h);

// A new shape query of frag in geom (of frag): a root operator named by the
// fragment's name followed by ".root", of type 4 and origin 1, holding one shape
// named "shape-1" with the tolerances of a new xp_Tolerances; one sphere per atom
// that is not hydrogen, in node order, at the atom's point carried by the inverse
// of geomInst's transform, of radius elementToRadius (Z, bonded hydrogens) x 100
// pm. The query gets a geometry named like geom and, when flat (of frag) is given,
// a layout named like it (its points are not set). The caller owns the query.
// Without geom there is nothing to place the spheres by: no query is made, the
// message "ShapeNeedsGeometry" (class 4, project 15) names the fragment and null is
// answered. Assertions: a null frag ("dm_convertFragToShape : null Frag!!\n"), a
// geometry or layout of another fragment ("dm_convertFragToShape : Frag - Geom
// mismatch!!\n", "... Frag - Flat mismatch!!\n"), an instance of another geometry
// ("convertNodesToSpheres: Conf - ConfInst mismatch!!\n"). A conversion stopped by
// an error deletes its query.
db_Query* dm_convertFragToShape(db_Frag* frag, db_Flat* flat, db_ConfInst* flatInst, db_Geom* geom, db_ConfInst* geomInst);

#endif
