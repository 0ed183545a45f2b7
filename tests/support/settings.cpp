/*
 * Overrides one kernel setting and puts it back. Each public constructor first delegates to the
 * key-only one, which finds the variable and saves its value before the new one is written.
 * Problems are reported as non-fatal test failures, so construction carries on and the destructor
 * still restores.
 */
#include "settings.h"

#include <gtest/gtest.h>

namespace zt {

ScopedSetting::ScopedSetting(const char* key) : var_(ku_varFind(key))
{
    if (!var_ || !var_->known()) {
        ADD_FAILURE() << "ScopedSetting: \"" << (key ? key : "") << "\" is not a known setting";
        // var_ must point to a variable here, since the value is read next and written back at
        // destruction.
        if (!var_) var_ = ku_varGet(key);
    }
    saved_ = var_->value();
}

ScopedSetting::ScopedSetting(const char* key, bool value) : ScopedSetting(key)
{
    if (!ku_varSetBoolean(var_, value)) ADD_FAILURE() << "ScopedSetting: " << value << " is outside the range of " << key;
}

ScopedSetting::ScopedSetting(const char* key, int value) : ScopedSetting(key)
{
    if (!ku_varSetInt(var_, value)) ADD_FAILURE() << "ScopedSetting: " << value << " is outside the range of " << key;
}

ScopedSetting::ScopedSetting(const char* key, double value) : ScopedSetting(key)
{
    if (!ku_varSetFloat(var_, value)) ADD_FAILURE() << "ScopedSetting: " << value << " is outside the range of " << key;
}

ScopedSetting::ScopedSetting(const char* key, const char* value) : ScopedSetting(key)
{
    if (!ku_varSetStr(var_, value)) ADD_FAILURE() << "ScopedSetting: \"" << value << "\" does not suit " << key;
}

ScopedSetting::~ScopedSetting() { var_->setValue(saved_); }

}  // namespace zt
