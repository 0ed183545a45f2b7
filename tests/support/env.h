// Test support: an environment variable set (or unset, with a null value) for the
// scope of a test; the old value comes back afterwards.
//
//     zt::ScopedEnv cap("ZYMBORAX_AEFLIP_MAXC", "8");
#ifndef ZYM_TESTS_SUPPORT_ENV_H
#define ZYM_TESTS_SUPPORT_ENV_H

#include <cstdlib>
#include <string>

namespace zt {

class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (had_)
            ::setenv(name_, saved_.c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::string saved_;
    bool had_ = false;
};

}  // namespace zt

#endif
