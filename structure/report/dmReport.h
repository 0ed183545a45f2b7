// The conformation report: a diagnostic, line-oriented text of one conformation of
// a fragment (a 3D geometry, a 2D layout or a plain conformation) with a header, a
// record per bond (length, decimal bond order, direction flags, orientation and
// drawing style), per bond angle, per out-of-plane angle at three-bonded atoms, per
// dihedral angle and per atom (coordinates, partial charge, stereo flags, recorded
// chirality, crude point group). Lengths are picometres, angles degrees.
//
// The writer is kept inside the library for debugging; no operation of the library
// calls it, and its header is not installed. It writes to the kernel's standard
// error or to a file in the working directory only: a name with a path separator,
// "..", or the "$" of an environment reference is refused with the message
// "ConfReportBadName" (the name), a file that cannot be opened gives
// "ConfReportOpenFailed" (the name); nothing is written then (class 4, project 15).
// A null conformation, or one of no fragment, is an assertion.
#ifndef DM_REPORT_H
#define DM_REPORT_H

#include "zym/db/db.h"

// Writes the report of the conformation: an empty name to ko_stderr, any other
// name to that file (replacing it).
void dm_writeConfToFile(db_Conf* conf, ku_str name);
// The same into "DEBUG.OUT" in the working directory.
void dm_writeConfToDebugFile(db_Conf* conf);

// The 3-character name of the atom's crude point group ("Td ", "D3h"; three
// blanks for none).
ku_str dm_makeSymmetryString(db_Atom* atom);
// A blank and the 4-character code of the CIP chirality recorded for the node in
// the conformation ("_R_ ", "_S_ ", "_r_ ", "_s_ "; four blanks when none).
ku_str dm_makeConfNodeString(db_Conf* conf, db_Node* node);
// A blank, the 4-character orientation code of the edge ("_?_ ", "_U_ ", "_D_ ",
// "_I_ ") and its 17-character drawing-style name ("_SOLID_LINE_     "), blanks
// where the conformation holds none.
ku_str dm_makeConfEdgeString(db_Conf* conf, db_Edge* edge);

#endif
