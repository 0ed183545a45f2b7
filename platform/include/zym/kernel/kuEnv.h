// Kernel environment lookup.
#ifndef ZYM_KERNEL_KUENV_H
#define ZYM_KERNEL_KUENV_H

#include "zym/kernel/kuStr.h"

// The text of an environment variable, or null when it is not set.
const char* ku_getEnv(const char* name);
// The text of an environment variable, or dflt (null: empty) when it is not set.
// The third text is accepted for the callers' sake and not used.
ku_str ku_gcEnv(const char* name, const char* dflt, const char* third);

#endif
