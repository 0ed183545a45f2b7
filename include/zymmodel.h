// zymmodel: the one header a caller includes for the library's main jobs.
//
// It brings in the entry points of those jobs and nothing they do not need:
// reading SMILES into fragments with their hydrogens (dm_parseSmiles), ring and
// aromaticity perception (dm_markFragBondsInCycles, dm_findSimpleCycles, the ring
// set dm_Cycle), canonical SMILES (dm_generateCanonSmiles), the conformational
// analysis (ep_buildConfAnal, ep_confAnalysis, ep_purgeConfAnal and the callback
// ep_CallBack), the removal of topologically symmetric duplicates
// (dm_removeDuplicateOfTopologicalSymmetry), and the data model that holds what
// they read and return: fragments, atoms, bonds and their 3D geometries (db_), with
// its utilities (du_), the kernel's errors (PROTECTEXCEPTION), messages and
// settings (ku_). Every other component has its own header beside these, named
// by family and component (epFrag.h, geDisgeom.h, paHeader.h, zym/kernel/kuRand.h).
//
// Units: coordinates in the data model are picometres (100 x angstrom); the
// energy of a geometry (db_Geom::absEnergy) is in J/mol, the energy window of a
// request in kJ/mol.
//
// Calls must not overlap: the library keeps scratch state of its own and holds no
// threads, so a caller serialises its calls (or runs processes side by side).
#ifndef ZYMMODEL_H
#define ZYMMODEL_H

#include "dmCycle.h"
#include "dmRingBonds.h"
#include "dmRingPerception.h"
#include "dmSmiles.h"
#include "dmSmilesReader.h"
#include "dmTopSym.h"
#include "epCallBack.h"
#include "epConfAnal.h"
#include "zym/db/db.h"
#include "zym/du/du.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"
#include "zym/kernel/kuStr.h"
#include "zym/kernel/kuVar.h"

#endif
