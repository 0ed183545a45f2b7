/*
 * Raises the fixed text "kuMatdBounds1" through ku_errFail, which ends in an exception.
 */
#include "zym/kernel/kuMatrixT.h"

#include "zym/kernel/kuErr.h"

void ku_matBoundsFail() { ku_errFail("kuMatdBounds1"); }
