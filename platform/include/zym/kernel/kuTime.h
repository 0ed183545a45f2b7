// Kernel time of day.
#ifndef ZYM_KERNEL_KUTIME_H
#define ZYM_KERNEL_KUTIME_H

#include "zym/kernel/kuStr.h"

// The current local time formatted with strftime in the C locale, whatever the
// process locale, e.g. "%A %d %B %Y %H:%M:%S" -> "Monday 03 June 2024 14:05:09".
ku_str ku_timeOfDay(const char* format);

#endif
