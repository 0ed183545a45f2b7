// The inverse of an affine transform: M^-1 by cofactors, t' = -M^-1 t.
#include <cmath>

#include "zym/du/duTrans.h"
#include "zym/kernel/kuErr.h"

// Returns 1 on success and 0 for a singular matrix, in which case *inverse is left untouched.
short du_invertTrans(const db_Trans* trans, db_Trans* inverse)
{
    if (!trans) ku_err::ku_assertFail("du_invertTrans: Null trans passed\n");
    if (!inverse) ku_err::ku_assertFail("du_invertTrans: Null inverse passed\n");
    const double(*m)[3] = trans->m;
    double c[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            // Cyclic indices build the cofactor sign in: for i = 0, j = 1 the result is
            // m[1][2]*m[2][0] - m[1][0]*m[2][2], the minor already negated.
            const int i1 = (i + 1) % 3, i2 = (i + 2) % 3, j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            c[i][j] = m[i1][j1] * m[i2][j2] - m[i1][j2] * m[i2][j1];
        }
    const double det = m[0][0] * c[0][0] + m[0][1] * c[0][1] + m[0][2] * c[0][2];
    double scale = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) scale = std::fmax(scale, std::fabs(m[i][j]));
    // The determinant grows with the cube of the entries, so the limit does too: 0.001 times the
    // identity has determinant 1e-9 against a limit of 1e-21 and is accepted.
    if (!std::isfinite(det) || std::fabs(det) <= 1e-12 * scale * scale * scale || scale == 0.0) return 0;
    db_Trans out;
    // The swapped indices transpose the cofactors, as the inverse requires.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) out.m[i][j] = c[j][i] / det;
    for (int i = 0; i < 3; ++i)
        out.t[i] = -(out.m[i][0] * trans->t[0] + out.m[i][1] * trans->t[1] + out.m[i][2] * trans->t[2]);
    *inverse = out;
    return 1;
}
