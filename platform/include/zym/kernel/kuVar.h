// Kernel settings store.
//
// Every setting the library reads is a named, typed ku_var. The store is built on
// first use (so static initialisers of other translation units may read it) from
// the defaults table ku_varDefaults (kuVarDefaults.cpp), then the file named by
// the environment variable ZYM_SETTINGS_FILE, if set, is applied on top:
//
//     # comment
//     confGen.topSymRmsTol = 0.25
//     forceField.filename = /data/ff/zymff.par
//
// One `key = value` per line; blank lines and lines whose first non-blank
// character is '#' are skipped; blanks around key and value are dropped, as are
// double quotes around a value. Only a regular file is read (never a pipe or a
// device), of at most ku_varFileMaxBytes, with lines of at most
// ku_varFileMaxLineLength characters. A file that is refused changes no setting;
// a line that cannot be used is skipped. Both are reported as messages
// (project 0, class 0):
//     "KUSettingsFileMissing"     (file)                   the file cannot be opened
//     "KUSettingsFileNotRegular"  (file)                   a pipe, device or socket
//     "KUSettingsFileTooLarge"    (file, ku_varFileMaxBytes)
//     "KUSettingsFileLongLine"    (file, line number, ku_varFileMaxLineLength)
//     "KUSettingsFileBadLine"     (file, line number, text) no '=' or no key
//     "KUSettingsFileUnknownKey"  (file, line number, key)  key not in the table
//     "KUSettingsFileBadValue"    (file, line number, key, value)
//     "KUSettingsFileOutOfRange"  (file, line number, key, value, minimum, maximum)
// Callers change settings at run time with ku_varSet*.
//
// Every integer and real setting has a range, kept in its row of the defaults
// table: a value outside it (or a real that is not finite), from a file or from
// ku_varSet*, is refused with a message and the setting keeps its value. The
// ranges keep every run finite: counts are bounded, lengths, weights and
// factors are never negative. Booleans and texts have no range.
//
// Reading a key that is not in the table answers a zero value (false, 0, 0.0,
// empty text) and records the message "KUUnknownSetting" with the key as its
// value (project 0, class 0), each time it is read.
//
// Values convert between kinds when read or written through another kind's
// function: booleans are 0/1; reals convert to int by truncation toward zero;
// text is parsed ("true"/"yes"/"on"/"1" are true, case ignored).
#ifndef ZYM_KERNEL_KUVAR_H
#define ZYM_KERNEL_KUVAR_H

#include <string>

#include "zym/kernel/kuStr.h"

enum class ku_varType { boolean, integer, real, text };

// One row of the defaults table. Enumerated settings are integers.
struct ku_varDefault {
    const char* key;
    ku_varType type;
    const char* value;  // the default, as it would be written in a settings file
    double min = 0.0;   // the smallest value an integer or real setting takes
    double max = 0.0;   // the largest (both left out for booleans and texts)
};

// True for the kinds whose values have a range (integers and reals).
inline bool ku_varTypeHasRange(ku_varType type) { return type == ku_varType::integer || type == ku_varType::real; }

// The defaults table: every settings key the library reads.
extern const ku_varDefault ku_varDefaults[];
extern const int ku_varDefaultCount;

// A named, typed setting. Handles stay valid for the life of the process.
class ku_var {
public:
    const std::string& name() const { return name_; }
    ku_varType type() const { return type_; }
    // False for a key that is not in the defaults table.
    bool known() const { return known_; }
    // The default's text ("" for an unknown key).
    const char* defaultText() const { return default_; }
    // The range of a known integer or real setting.
    bool hasRange() const { return known_ && ku_varTypeHasRange(type_); }
    double minimum() const { return min_; }
    double maximum() const { return max_; }
    // True when the setting may take the value: within its range, if it has one
    // (a value that is not a number never is).
    bool admits(double v) const { return !hasRange() || (v >= min_ && v <= max_); }

    ku_var(std::string name, ku_varType type, bool known, const char* dflt, double min = 0.0, double max = 0.0)
        : name_(std::move(name)), type_(type), known_(known), default_(dflt ? dflt : ""), min_(min), max_(max)
    {
    }
    ku_var(const ku_var&) = delete;
    ku_var& operator=(const ku_var&) = delete;

    // The stored value, in the setting's own kind (copyable, to save and restore).
    struct Value {
        int integer = 0;    // booleans and integers
        double real = 0.0;  // reals
        ku_str text;        // texts
    };
    const Value& value() const { return value_; }
    void setValue(const Value& v) { value_ = v; }

private:
    std::string name_;
    ku_varType type_;
    bool known_;
    const char* default_;
    double min_;
    double max_;
    Value value_;
};

// The setting of that key (never null; see above for an unknown key).
ku_var* ku_varGet(const char* key);
// The setting of that key, or null when the key is neither in the table nor
// was asked for before. Records no message.
ku_var* ku_varFind(const char* key);

bool ku_varGetBoolean(ku_var* var);
int ku_varGetInt(ku_var* var);
double ku_varGetFloat(ku_var* var);
ku_str ku_varGetStr(ku_var* var);

// A value outside the setting's range leaves the value unchanged and sends the
// message "KUSettingOutOfRange" (key, value, minimum, maximum); the answer is
// false then, true when the value was set.
bool ku_varSetBoolean(ku_var* var, bool value);
bool ku_varSetInt(ku_var* var, int value);
bool ku_varSetFloat(ku_var* var, double value);
// Parses text as the setting's kind. False, with a message "KUBadSettingValue"
// (key, text) and the value unchanged, when it is not of that kind; false, with
// "KUSettingOutOfRange", when it is outside the setting's range.
bool ku_varSetStr(ku_var* var, const char* text);

// Puts a setting back to its default.
void ku_varReset(ku_var* var);

// The bounds of a settings file.
constexpr long ku_varFileMaxBytes = 1L << 20;
constexpr int ku_varFileMaxLineLength = 16384;

// Applies a settings file (format above); the number of settings it set, or -1
// when it is refused (missing, not a regular file, too large).
int ku_varReadFile(const char* fileName);

// Test hook: every setting back to its default, then ZYM_SETTINGS_FILE applied
// again, exactly as on first use. Existing handles stay valid.
void ku_varReloadForTesting();

#endif
