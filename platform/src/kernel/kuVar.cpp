/*
 * Keeps named, typed settings with defaults and ranges, and reads new values for them from a file.
 * The first access builds one process-wide store from the table of defaults and then applies the
 * file named by ZYM_SETTINGS_FILE, if that is set. Callers look up a handle by key and pass it to
 * getters and setters, which convert between the setting's kind and the kind asked for. Text from
 * a file line or from ku_varSetStr is parsed and then checked against the range; a refusal is
 * reported as a message and leaves the old value in place.
 */
#include "zym/kernel/kuVar.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

#include "kuCLocale.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

const ku_msg& storeChannel()
{
    static const ku_msg* channel = new ku_msg(0, 0);
    return *channel;
}

std::string trimmed(const std::string& s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t' || s[b] == '\r' || s[b] == '\n')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return s.substr(b, e - b);
}

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    return ku_str(a).caseCmp(ku_str(b)) == 0;
}

// Accepts the words in either case and with blanks around them, so " Yes " gives 1, while "2" is
// refused. On failure out is left as it was.
bool parseBoolean(const std::string& text, int& out)
{
    std::string t = trimmed(text);
    for (const char* word : {"true", "yes", "on", "1"})
        if (equalsIgnoringCase(t, word)) return out = 1, true;
    for (const char* word : {"false", "no", "off", "0"})
        if (equalsIgnoringCase(t, word)) return out = 0, true;
    return false;
}

bool parseInteger(const std::string& text, int& out)
{
    std::string t = trimmed(text);
    // Needed because strtol on empty text stops at the terminator, which the test on *end below
    // would take for success.
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(t.c_str(), &end, 10);
    // Trailing text such as "12abc" is refused through *end. The INT limits matter where long is
    // wider than int, since ERANGE then covers only the long range.
    if (*end != '\0' || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

bool parseReal(const std::string& text, double& out)
{
    std::string t = trimmed(text);
    if (t.empty()) return false;
    char* end = nullptr;
    errno = 0;
    ku_CLocaleScope cLocale;
    double v = std::strtod(t.c_str(), &end);
    // strtod accepts "inf" and "nan" by itself; the isfinite test refuses them.
    if (*end != '\0' || errno == ERANGE || !std::isfinite(v)) return false;
    out = v;
    return true;
}

// The shortest "%g" text that reads back as the same double.
std::string realText(double v)
{
    char buf[40];
    ku_CLocaleScope cLocale;
    // Stops at the first precision that survives the round trip: 0.1 already does at 6 digits,
    // while 0.1 + 0.2 needs 17. Seventeen digits are enough for any IEEE double.
    for (int precision = 6; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*g", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    return buf;
}

// Casting a double outside the int range is undefined, so the ends are clamped first: 1e12 gives
// INT_MAX, NaN gives 0, and -3.9 gives -3.
int truncatedInt(double v)
{
    if (!(v == v)) return 0;
    if (v >= 2147483647.0) return INT_MAX;
    if (v <= -2147483648.0) return INT_MIN;
    return static_cast<int>(v);
}

// Parses text as a value of kind type into v; false when it is not of that kind.
bool parseValue(ku_varType type, const std::string& text, ku_var::Value& v)
{
    switch (type) {
    case ku_varType::boolean: return parseBoolean(text, v.integer);
    case ku_varType::integer: return parseInteger(text, v.integer);
    case ku_varType::real: return parseReal(text, v.real);
    case ku_varType::text: v.text = ku_str(text); return true;
    }
    return false;
}

// The number a parsed value of a ranged kind stands for.
double numericValue(ku_varType type, const ku_var::Value& v)
{
    return type == ku_varType::real ? v.real : static_cast<double>(v.integer);
}

// A bound of the setting's range: whole bounds in plain digits ("1000000", not "1e+06").
std::string boundText(const ku_var* var, double bound)
{
    if (var->type() == ku_varType::integer) return ku_str(truncatedInt(bound)).std();
    // Below 1e15 a whole number prints exactly and fits the buffer; fractions and larger bounds go
    // through realText.
    if (bound == std::trunc(bound) && std::fabs(bound) < 1e15) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.0f", bound);
        return buf;
    }
    return realText(bound);
}

// Sets the value when the setting admits it (number is the value as a number);
// otherwise reports it and leaves the setting as it is.
bool setAdmitted(ku_var* var, const ku_var::Value& v, double number, const std::string& text)
{
    if (!var->admits(number)) {
        storeChannel().ku_sendMsg("KUSettingOutOfRange", true)
            << var->name() << text << boundText(var, var->minimum()) << boundText(var, var->maximum());
        return false;
    }
    var->setValue(v);
    return true;
}

// Owns the settings by key. Entries are never removed or replaced, and resets change values in
// place, so a handle stays valid once given out.
class Store {
public:
    Store()
    {
        for (int i = 0; i < ku_varDefaultCount; ++i) {
            const ku_varDefault& d = ku_varDefaults[i];
            if (vars_.count(d.key)) continue;  // the first row of a key holds
            ku_var* var = new ku_var(d.key, d.type, true, d.value, d.min, d.max);
            vars_[d.key] = var;
            resetToDefault(var);
        }
    }

    // Neither creates nor reports anything, but it can return an entry that get() made for an
    // unknown key, so callers that need a real setting must also test known().
    ku_var* find(const char* key) const
    {
        auto it = vars_.find(key);
        return it == vars_.end() ? nullptr : it->second;
    }

    ku_var* get(const char* key)
    {
        ku_var* var = find(key);
        if (!var) {
            // A stable zero-valued handle, so callers may keep it.
            var = new ku_var(key, ku_varType::text, false, "");
            vars_[key] = var;
        }
        // Runs for entries made by earlier calls too, so each get() of an unknown key is reported,
        // not just the first.
        if (!var->known()) storeChannel().ku_sendMsg("KUUnknownSetting", true) << key;
        return var;
    }

    static void resetToDefault(ku_var* var)
    {
        ku_var::Value v;
        // A default that does not parse (a fault of the table, which the tests
        // check for) leaves the zero value.
        if (var->known() && !parseValue(var->type(), var->defaultText(), v)) v = ku_var::Value();
        var->setValue(v);
    }

    void resetAll()
    {
        for (auto& entry : vars_) resetToDefault(entry.second);
    }

    int readFile(const char* fileName);

    void readEnvironmentFile()
    {
        const char* name = std::getenv("ZYM_SETTINGS_FILE");
        if (name && *name) readFile(name);
    }

private:
    std::map<std::string, ku_var*, std::less<>> vars_;  // finds by const char* without a copy
};

// Returns the number of lines applied, or -1 when the file is refused as a whole. A bad line is
// reported with its number and skipped, while the others still take effect; if a key appears
// twice, the later accepted value holds.
int Store::readFile(const char* fileName)
{
    // Only a regular file is opened: a pipe would block the first use of the
    // store, a device such as /dev/zero would never end.
    if (!ko_tRegularFile(fileName)) {
        storeChannel().ku_sendMsg(ko_tFileExists(fileName) ? "KUSettingsFileNotRegular" : "KUSettingsFileMissing",
                                  true)
            << fileName;
        return -1;
    }
    ko_File* file = ko_openFile(fileName, 1, 16384);
    // Opening can still fail after the check above, for instance for lack of permission.
    if (!file) {
        storeChannel().ku_sendMsg("KUSettingsFileMissing", true) << fileName;
        return -1;
    }
    // The whole file is read before any line is applied, so that a file refused
    // for its size changes nothing.
    std::string content;
    bool tooLarge = false;
    for (char c; file->get(c);) {
        // Tested before the append, so a file of exactly ku_varFileMaxBytes is accepted and one
        // byte more is refused.
        if (content.size() >= static_cast<size_t>(ku_varFileMaxBytes)) {
            tooLarge = true;
            break;
        }
        content.push_back(c);
    }
    ko_closeFile(file);
    if (tooLarge) {
        storeChannel().ku_sendMsg("KUSettingsFileTooLarge", true) << fileName << ku_varFileMaxBytes;
        return -1;
    }

    int applied = 0;
    int lineNumber = 0;
    // For "a=1\nb=2" the first pass has end 3 and next 4, the second end 7 and next 8, which is
    // past the size of 7 and ends the loop. A final newline adds no extra line.
    for (size_t from = 0; from < content.size();) {
        size_t end = content.find('\n', from);
        if (end == std::string::npos) end = content.size();
        const size_t length = end - from;
        const size_t next = end + 1;
        ++lineNumber;
        // Measures the raw line, before trimming, so long comments and blank padding count as
        // well.
        if (length > static_cast<size_t>(ku_varFileMaxLineLength)) {
            storeChannel().ku_sendMsg("KUSettingsFileLongLine", true) << fileName << lineNumber
                                                                       << ku_varFileMaxLineLength;
            from = next;
            continue;
        }
        std::string text = trimmed(content.substr(from, length));
        // Advanced before the checks below, because each of their continue statements relies on it
        // to reach the next line.
        from = next;
        if (text.empty() || text[0] == '#') continue;
        // Only the first '=' splits: "path = a=b" gives key "path" and value "a=b". A line without
        // '=' gets an empty key and is reported like "=5".
        size_t eq = text.find('=');
        std::string key = eq == std::string::npos ? std::string() : trimmed(text.substr(0, eq));
        if (key.empty()) {
            storeChannel().ku_sendMsg("KUSettingsFileBadLine", true) << fileName << lineNumber << text;
            continue;
        }
        std::string value = trimmed(text.substr(eq + 1));
        // Trimming came first, so blanks inside the quotes survive for a text setting. The size
        // test keeps a lone quote from counting as both ends.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        ku_var* var = find(key.c_str());
        if (!var || !var->known()) {
            storeChannel().ku_sendMsg("KUSettingsFileUnknownKey", true) << fileName << lineNumber << key;
            continue;
        }
        ku_var::Value v;
        if (!parseValue(var->type(), value, v)) {
            storeChannel().ku_sendMsg("KUSettingsFileBadValue", true) << fileName << lineNumber << key << value;
            continue;
        }
        // Checked here and not through setAdmitted, so that the message can name the file and
        // line.
        if (!var->admits(numericValue(var->type(), v))) {
            storeChannel().ku_sendMsg("KUSettingsFileOutOfRange", true)
                << fileName << lineNumber << key << value << boundText(var, var->minimum())
                << boundText(var, var->maximum());
            continue;
        }
        var->setValue(v);
        ++applied;
    }
    return applied;
}

// Built on first use and never destroyed: static initialisers elsewhere read
// settings, and handles must outlive every other global.
Store& store()
{
    static Store* instance = [] {
        Store* s = new Store();
        // Runs inside the initialiser of instance, so nothing it calls may come back to store():
        // re-entering that initialiser is undefined.
        s->readEnvironmentFile();
        return s;
    }();
    return *instance;
}

// Turns a null handle into an assertion failure that names the accessor, and returns var so that
// getters can go on in the same expression.
ku_var* checked(ku_var* var, const char* function)
{
    if (!var) {
        std::string text = std::string(function) + ": null setting";
        ku_err::ku_assertFail(text.c_str());
    }
    return var;
}

}  // namespace

// A null key is looked up as the empty key. Unlike ku_varFind, this creates a placeholder when the
// key is missing.
ku_var* ku_varGet(const char* key) { return store().get(key ? key : ""); }
ku_var* ku_varFind(const char* key) { return store().find(key ? key : ""); }

bool ku_varGetBoolean(ku_var* var)
{
    const ku_var::Value& v = checked(var, "ku_varGetBoolean")->value();
    switch (var->type()) {
    case ku_varType::boolean:
    case ku_varType::integer: return v.integer != 0;
    case ku_varType::real: return v.real != 0.0;
    case ku_varType::text: {
        int b = 0;
        // Text that is not one of the boolean words reads as false, without a message.
        return parseBoolean(v.text.std(), b) ? b != 0 : false;
    }
    }
    return false;
}

int ku_varGetInt(ku_var* var)
{
    const ku_var::Value& v = checked(var, "ku_varGetInt")->value();
    switch (var->type()) {
    case ku_varType::boolean:
    case ku_varType::integer: return v.integer;
    case ku_varType::real: return truncatedInt(v.real);
    case ku_varType::text: return static_cast<int>(v.text.readInteger());
    }
    return 0;
}

double ku_varGetFloat(ku_var* var)
{
    const ku_var::Value& v = checked(var, "ku_varGetFloat")->value();
    switch (var->type()) {
    case ku_varType::boolean:
    case ku_varType::integer: return v.integer;
    case ku_varType::real: return v.real;
    case ku_varType::text: return v.text.readFloat();
    }
    return 0.0;
}

ku_str ku_varGetStr(ku_var* var)
{
    const ku_var::Value& v = checked(var, "ku_varGetStr")->value();
    switch (var->type()) {
    case ku_varType::boolean: return ku_str(v.integer ? "true" : "false");
    case ku_varType::integer: return ku_str(v.integer);
    case ku_varType::real: return ku_str(realText(v.real));
    case ku_varType::text: return v.text;
    }
    return ku_str();
}

bool ku_varSetBoolean(ku_var* var, bool value)
{
    checked(var, "ku_varSetBoolean");
    // Handled here because ku_varSetInt would store "1" or "0" in a text setting instead of "true"
    // or "false".
    if (var->type() == ku_varType::text) {
        ku_var::Value v;
        v.text = ku_str(value ? "true" : "false");
        var->setValue(v);
        return true;
    }
    return ku_varSetInt(var, value ? 1 : 0);
}

bool ku_varSetInt(ku_var* var, int value)
{
    checked(var, "ku_varSetInt");
    ku_var::Value v;
    switch (var->type()) {
    // Any nonzero value is stored as 1, so the integer member of a boolean set here is 0 or 1.
    case ku_varType::boolean: v.integer = value != 0; break;
    case ku_varType::integer: v.integer = value; break;
    case ku_varType::real: v.real = value; break;
    case ku_varType::text: v.text = ku_str(value); break;
    }
    return setAdmitted(var, v, value, ku_str(value).std());
}

bool ku_varSetFloat(ku_var* var, double value)
{
    checked(var, "ku_varSetFloat");
    ku_var::Value v;
    switch (var->type()) {
    case ku_varType::boolean: v.integer = value != 0.0; break;
    case ku_varType::integer: v.integer = truncatedInt(value); break;
    case ku_varType::real: v.real = value; break;
    case ku_varType::text: v.text = ku_str(realText(value)); break;
    }
    // An integer setting is checked against the value given, before it is truncated.
    return setAdmitted(var, v, value, realText(value));
}

bool ku_varSetStr(ku_var* var, const char* text)
{
    checked(var, "ku_varSetStr");
    ku_var::Value v;
    // The kind is checked before the range, so text that does not parse gets its own message and
    // never reaches setAdmitted.
    if (!parseValue(var->type(), text ? text : "", v)) {
        storeChannel().ku_sendMsg("KUBadSettingValue", true) << var->name() << (text ? text : "");
        return false;
    }
    return setAdmitted(var, v, numericValue(var->type(), v), text);
}

void ku_varReset(ku_var* var) { Store::resetToDefault(checked(var, "ku_varReset")); }

int ku_varReadFile(const char* fileName) { return store().readFile(fileName ? fileName : ""); }

void ku_varReloadForTesting()
{
    Store& s = store();
    // The reset must come first, so that settings the file does not mention return to their
    // defaults; values set by callers are lost, but their handles remain usable.
    s.resetAll();
    s.readEnvironmentFile();
}
