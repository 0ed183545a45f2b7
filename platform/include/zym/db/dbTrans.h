// db_Trans: an affine transform of data-model points, a 3 x 3 matrix and a
// translation, p' = M p + t. A new transform is the identity.
//
// Set and applied by the data-model utilities of zym/du/duTrans.h.
#ifndef ZYM_DB_DBTRANS_H
#define ZYM_DB_DBTRANS_H

class db_Trans {
public:
    double m[3][3] = {{1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}};
    double t[3] = {0.0, 0.0, 0.0};
};

#endif
