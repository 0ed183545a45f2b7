// Test support: setting a setting for the scope of a test.
//
//     zt::ScopedSetting noPoling("confAnalysis.best.no.poling", true);
//     zt::ScopedSetting cycles("forceField.dm.cartMinimizationCycles", 10);
//
// The old value comes back when the object goes out of scope. A key that is not
// in the settings table fails the test (it would only ever read as zero), and so
// does a value the setting refuses (outside its range).
// Settings the library snapshots when it loads cannot be steered this way: write
// them to a file and name it in ZYM_SETTINGS_FILE before the program starts.
#ifndef ZYM_TESTS_SUPPORT_SETTINGS_H
#define ZYM_TESTS_SUPPORT_SETTINGS_H

#include <string>

#include "zym/kernel/kuVar.h"

namespace zt {

class ScopedSetting {
public:
    ScopedSetting(const char* key, bool value);
    ScopedSetting(const char* key, int value);
    ScopedSetting(const char* key, double value);
    ScopedSetting(const char* key, const char* value);
    ScopedSetting(const char* key, const std::string& value) : ScopedSetting(key, value.c_str()) {}
    ~ScopedSetting();
    ScopedSetting(const ScopedSetting&) = delete;
    ScopedSetting& operator=(const ScopedSetting&) = delete;

    ku_var* var() const { return var_; }

private:
    explicit ScopedSetting(const char* key);
    ku_var* var_;
    ku_var::Value saved_;
};

}  // namespace zt

#endif
