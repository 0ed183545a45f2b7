// Internal to the data-model libraries: assertion texts made of the function's
// name and what went wrong.
#ifndef ZYM_DB_DBASSERT_H
#define ZYM_DB_DBASSERT_H

#include <string>

#include "zym/kernel/kuErr.h"

[[noreturn]] inline void db_assertText(const char* who, const char* what)
{
    std::string text(who);
    text += what;
    ku_err::ku_assertFail(text.c_str());
}

// "<who>: Null <what> passed\n": the data-model libraries' text for a null argument.
[[noreturn]] inline void db_nullArg(const char* who, const char* what)
{
    std::string text(who);
    text += ": Null ";
    text += what;
    text += " passed\n";
    ku_err::ku_assertFail(text.c_str());
}

#endif
