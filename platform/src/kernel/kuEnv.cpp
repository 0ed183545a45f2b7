/*
 * Reads environment variables, with a fallback for unset ones; a variable set to empty text counts
 * as set.
 */
#include "zym/kernel/kuEnv.h"

#include <cstdlib>

const char* ku_getEnv(const char* name)
{
    if (!name || !*name) return nullptr;
    return std::getenv(name);
}

ku_str ku_gcEnv(const char* name, const char* dflt, const char*)
{
    const char* value = ku_getEnv(name);
    if (value) return ku_str(value);
    return ku_str(dflt ? dflt : "");
}
