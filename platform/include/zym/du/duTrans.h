// Data-model utilities on transforms (db_Trans): making a rotation and applying a
// transform to a point.
//
// A null transform or point is an assertion (PROTECTEXCEPTION) naming the utility.
#ifndef ZYM_DU_DUTRANS_H
#define ZYM_DU_DUTRANS_H

#include "zym/db/dbTrans.h"
#include "zym/kernel/kuPoint.h"

// Makes `trans` the rotation by `angle` radians about the axis (ax, ay, az)
// through the origin, right-handed (anticlockwise seen from the axis tip looking
// back at the origin); the translation becomes 0. The axis need not be of unit
// length; an axis of length 1e-10 or less gives the identity.
void du_rotateTrans(db_Trans* trans, double angle, double ax, double ay, double az);
// Replaces the point by its transform M p + t.
void du_multPointTrans(ku_Point* point, const db_Trans* trans);

#endif
