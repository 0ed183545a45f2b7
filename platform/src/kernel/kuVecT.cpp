/*
 * Reports a bounds violation through ku_errFail with one fixed message.
 */
#include "zym/kernel/kuVecT.h"

#include "zym/kernel/kuErr.h"

void ku_vecBoundsFail() { ku_errFail("bounds violation"); }
