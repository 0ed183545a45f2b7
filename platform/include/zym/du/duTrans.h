// Data-model utilities on transforms (db_Trans): making a rotation, products,
// inverses and the identity, applying a transform to a point, and the transforms
// of conformation instances.
//
// A null transform or point is an assertion (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DU_DUTRANS_H
#define ZYM_DU_DUTRANS_H

#include "zym/db/dbConf.h"
#include "zym/db/dbTrans.h"
#include "zym/kernel/kuPoint.h"

// Makes `trans` the rotation by `angle` radians about the axis (ax, ay, az)
// through the origin, right-handed (anticlockwise seen from the axis tip looking
// back at the origin); the translation becomes 0. The axis need not be of unit
// length; an axis of length 1e-10 or less gives the identity.
void du_rotateTrans(db_Trans* trans, double angle, double ax, double ay, double az);
// Replaces the point by its transform M p + t.
void du_multPointTrans(ku_Point* point, const db_Trans* trans);
// result = the transform that applies a first, then b (result may be a or b).
void du_multTrans(const db_Trans* a, const db_Trans* b, db_Trans* result);
// Replaces the transform by its inverse; a singular matrix is the fatal error
// "du_invertTrans: singular transform".
void du_invertTrans(db_Trans* trans);
// Resets the transform to the identity.
void du_identityTrans(db_Trans* trans);
// The composite and the position transform of an instance, read and written in place.
db_Trans* db_fConfInstCompositeTrans(db_ConfInst* inst);
db_Trans* db_fConfInstPositionTrans(db_ConfInst* inst);
// Sets `inverse` to the transform that undoes `trans`; 0 (inverse untouched) when
// the matrix is singular, 1 otherwise.
short du_invertTrans(const db_Trans* trans, db_Trans* inverse);

#endif
