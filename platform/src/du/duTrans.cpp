// Rotations and point transforms of db_Trans.
#include "zym/du/duTrans.h"

#include <cmath>

#include "zym/kernel/kuErr.h"

// Overwrites *trans with a rotation by `angle` radians about the axis (ax, ay, az) through the
// origin. Whatever the transform held before is discarded, not composed with.
void du_rotateTrans(db_Trans* trans, double angle, double ax, double ay, double az)
{
    if (!trans) ku_err::ku_assertFail("du_rotateTrans: Null trans passed\n");
    *trans = db_Trans();
    const double len = std::sqrt(ax * ax + ay * ay + az * az);
    // An axis too short to normalise leaves the freshly reset transform. Written as a negated
    // comparison so that a NaN length also returns here.
    if (!(len > 1e-10)) return;
    const double x = ax / len, y = ay / len, z = az / len;
    // Check by hand: 90 degrees about z gives c = 0, s = 1, k = 1, so m[0][1] = -1 and m[1][0] =
    // 1, and (1,0,0) goes to (0,1,0).
    const double c = std::cos(angle), s = std::sin(angle), k = 1.0 - c;
    // Rodrigues' rotation formula.
    trans->m[0][0] = c + x * x * k;
    trans->m[0][1] = x * y * k - z * s;
    trans->m[0][2] = x * z * k + y * s;
    trans->m[1][0] = y * x * k + z * s;
    trans->m[1][1] = c + y * y * k;
    trans->m[1][2] = y * z * k - x * s;
    trans->m[2][0] = z * x * k - y * s;
    trans->m[2][1] = z * y * k + x * s;
    trans->m[2][2] = c + z * z * k;
}

void du_multPointTrans(ku_Point* point, const db_Trans* trans)
{
    if (!point) ku_err::ku_assertFail("du_multPointTrans: Null point passed\n");
    if (!trans) ku_err::ku_assertFail("du_multPointTrans: Null trans passed\n");
    // Copies are needed because the point is updated in place: y and z must still use the old x.
    const double x = point->x, y = point->y, z = point->z;
    const double(*m)[3] = trans->m;
    point->x = m[0][0] * x + m[0][1] * y + m[0][2] * z + trans->t[0];
    point->y = m[1][0] * x + m[1][1] * y + m[1][2] * z + trans->t[1];
    point->z = m[2][0] * x + m[2][1] * y + m[2][2] * z + trans->t[2];
}

// Applies a first and b second, so swapping the arguments generally changes the outcome. The
// product is built in a local, which lets result be the same object as a or b.
void du_multTrans(const db_Trans* a, const db_Trans* b, db_Trans* result)
{
    if (!a || !b || !result) ku_err::ku_assertFail("du_multTrans: Null trans passed\n");
    // b(a(p)) = Mb (Ma p + ta) + tb.
    db_Trans r;
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) r.m[i][j] = b->m[i][0] * a->m[0][j] + b->m[i][1] * a->m[1][j] + b->m[i][2] * a->m[2][j];
        r.t[i] = b->m[i][0] * a->t[0] + b->m[i][1] * a->t[1] + b->m[i][2] * a->t[2] + b->t[i];
    }
    *result = r;
}

void du_invertTrans(db_Trans* trans)
{
    if (!trans) ku_err::ku_assertFail("du_invertTrans: Null trans passed\n");
    // Source and destination are the same object here, which works because the two-argument form
    // writes its output last. On a singular transform *trans is still unchanged when ku_errFail is
    // called.
    if (!du_invertTrans(trans, trans)) ku_errFail("du_invertTrans: singular transform");
}

void du_identityTrans(db_Trans* trans)
{
    if (!trans) ku_err::ku_assertFail("du_identityTrans: Null trans passed\n");
    *trans = db_Trans();
}

db_Trans* db_fConfInstCompositeTrans(db_ConfInst* inst)
{
    if (!inst) ku_err::ku_assertFail("db_fConfInstCompositeTrans: Null conf instance passed\n");
    return inst->compositeTrans();
}

db_Trans* db_fConfInstPositionTrans(db_ConfInst* inst)
{
    if (!inst) ku_err::ku_assertFail("db_fConfInstPositionTrans: Null conf instance passed\n");
    return inst->positionTrans();
}
