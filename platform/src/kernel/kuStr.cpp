/*
 * Implements a string whose copies can share one descriptor, together with character sets and
 * printf-style formatting of single values. The append methods call copy() first, which gives the
 * string a descriptor of its own when the current one is shared, so other holders do not see the
 * change. Operations that shorten a string build a new one and assign it instead. The number
 * readers and formatters run under a ku_CLocaleScope.
 */
#include "zym/kernel/kuStr.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kuCLocale.h"
#include "zym/kernel/kuErr.h"

namespace {
// One empty descriptor serves all default-constructed strings and is never destroyed, so strings
// built or used during process exit can still refer to it.
const std::shared_ptr<ku_strDesc>& emptyDesc()
{
    static const std::shared_ptr<ku_strDesc>* d = new std::shared_ptr<ku_strDesc>(std::make_shared<ku_strDesc>());
    return *d;
}
}  // namespace

ku_str::ku_str() : desc_(emptyDesc()) {}
ku_str::ku_str(const char* text) : desc_(std::make_shared<ku_strDesc>(text ? text : "")) {}
// Copies exactly length bytes, including any null bytes among them, so text must have that many
// readable bytes. A null text or a length of zero or less gives an empty string.
ku_str::ku_str(const char* text, int length)
    : desc_(std::make_shared<ku_strDesc>(text && length > 0 ? std::string(text, static_cast<size_t>(length)) : std::string()))
{
}
ku_str::ku_str(const std::string& text) : desc_(std::make_shared<ku_strDesc>(text)) {}
ku_str::ku_str(int value) : desc_(std::make_shared<ku_strDesc>(std::to_string(value))) {}

char ku_str::at(int i) const
{
    if (i < 0 || i >= length()) ku_errFail("bounds violation");
    return desc_->text()[static_cast<size_t>(i)];
}

// A negative pos counts as 0, not as a distance from the end, and a negative len means the rest:
// on "abcdef", (2, -1) gives "cdef". A pos at or past the end gives an empty string.
ku_str ku_str::substr(int pos, int len) const
{
    const std::string& t = desc_->text();
    if (pos < 0) pos = 0;
    if (pos >= static_cast<int>(t.size())) return ku_str();
    size_t n = len < 0 ? std::string::npos : static_cast<size_t>(len);
    return ku_str(t.substr(static_cast<size_t>(pos), n));
}

void ku_str::copy()
{
    // The shared empty descriptor is ruled out by name as well, since writing to it would change
    // every default-constructed string.
    if (desc_.use_count() != 1 || desc_ == emptyDesc()) desc_ = std::make_shared<ku_strDesc>(desc_->text());
}

ku_str& ku_str::append(const ku_str& other)
{
    std::string tail = other.desc_->text();  // other may share our descriptor
    copy();
    desc_->text() += tail;
    return *this;
}

ku_str& ku_str::append(const char* text)
{
    if (!text) return *this;
    // Copied before the descriptor is touched, because text may point into this string's own
    // buffer, which the append could reallocate.
    std::string tail(text);
    copy();
    desc_->text() += tail;
    return *this;
}

ku_str& ku_str::append(char c)
{
    copy();
    desc_->pushBack(c);
    return *this;
}

int ku_str::compare(const ku_str& other) const { return desc_->text().compare(other.desc_->text()); }

// Compares lowercased bytes; when one string is a prefix of the other the shorter sorts first, so
// "ab" against "ABC" gives -1. Only the sign of the result has a meaning.
int ku_str::caseCmp(const ku_str& other) const
{
    const std::string& a = desc_->text();
    const std::string& b = other.desc_->text();
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// Reads the number at the start and ignores what follows: "2.5mm" gives 2.5. Text without a number
// and values out of range both give 0.0, so a caller cannot tell them from a real zero.
double ku_str::readFloat() const
{
    const char* s = c_str();
    char* end = nullptr;
    errno = 0;
    ku_CLocaleScope cLocale;
    double v = std::strtod(s, &end);
    if (end == s || errno == ERANGE) return 0.0;
    return v;
}

long ku_str::readInteger() const
{
    const char* s = c_str();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    if (end == s || errno == ERANGE) return 0;
    return v;
}

// Tests the form of the whole text, unlike readInteger, which accepts "12abc" as 12. The size of
// the number is not checked.
bool ku_str::isInteger() const
{
    const char* s = c_str();
    while (*s == ' ' || *s == '\t') ++s;
    if (*s == '+' || *s == '-') ++s;
    if (!std::isdigit(static_cast<unsigned char>(*s))) return false;
    while (std::isdigit(static_cast<unsigned char>(*s))) ++s;
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    return *s == '\0';
}

// Splits before the first character in set and keeps that character: with '=' in the set, "a=b"
// returns "a" and leaves "=b". Without a match the whole text is returned and this string becomes
// empty.
ku_str ku_str::scan(const ku_cht& set)
{
    const std::string& t = desc_->text();
    size_t i = 0;
    while (i < t.size() && !set.contains(t[i])) ++i;
    // Taken before the assignment to *this, which may release the descriptor that t refers to.
    ku_str head(t.substr(0, i));
    *this = ku_str(t.substr(i));
    return head;
}

void ku_str::skip(const ku_cht& set)
{
    const std::string& t = desc_->text();
    size_t i = 0;
    while (i < t.size() && set.contains(t[i])) ++i;
    if (i > 0) *this = ku_str(t.substr(i));
}

bool operator==(const ku_str& a, const ku_str& b) { return a.length() == b.length() && a.compare(b) == 0; }
bool operator!=(const ku_str& a, const ku_str& b) { return !(a == b); }
bool operator<(const ku_str& a, const ku_str& b) { return a.compare(b) < 0; }

ku_str operator+(const ku_str& a, const ku_str& b)
{
    ku_str r(a.std());
    r.append(b);
    return r;
}

ku_cht::ku_cht(const char* chars)
{
    for (const char* p = chars; p && *p; ++p) add(*p);
}

const ku_cht& ku_cht::whiteSpace()
{
    static const ku_cht set(" \t\n\r\f\v");
    return set;
}

const ku_cht& ku_cht::blank()
{
    static const ku_cht set(" \t");
    return set;
}

namespace {
template <typename T>
std::string formatValue(const std::string& format, const char* fallback, T value)
{
    const char* f = format.empty() ? fallback : format.c_str();
    ku_CLocaleScope cLocale;
    char buf[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buf, sizeof buf, f, value);
#pragma GCC diagnostic pop
    if (n < 0) return std::string();
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // The first call returned the full length needed, so the second one fits: n characters plus
    // the terminator, which resize then removes.
    std::string big(static_cast<size_t>(n) + 1, '\0');
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(&big[0], big.size(), f, value);
#pragma GCC diagnostic pop
    big.resize(static_cast<size_t>(n));
    return big;
}

// The conversion letter of a printf format ('f', 'd', 's', ...), or 0.
char conversionOf(const std::string& format)
{
    // Steps over "%%" pairs. In "100%% %d" the first hit is at 3 and is doubled, so the search
    // resumes at 5 and finds the conversion at 6.
    size_t p = format.find('%');
    while (p != std::string::npos && p + 1 < format.size() && format[p + 1] == '%') p = format.find('%', p + 2);
    if (p == std::string::npos) return 0;
    for (size_t i = p + 1; i < format.size(); ++i) {
        char c = format[i];
        if (std::strchr("diouxXeEfFgGaAcsp", c)) return c;
    }
    return 0;
}
}  // namespace

ku_strFormat& ku_strFormat::operator>>(const char* format)
{
    format_ = format ? format : "";
    return *this;
}

// Each value is formatted with the current format when its conversion fits the
// value's kind, otherwise with a plain default, so a mismatch can never read a
// value of the wrong type.
ku_strFormat& ku_strFormat::operator<<(double value)
{
    char c = conversionOf(format_);
    // c is tested first because strchr also finds the terminating null, so a result of 0 would
    // otherwise count as a match.
    bool ok = c && std::strchr("eEfFgGaA", c);
    result_ = ku_str(formatValue(ok ? format_ : std::string(), "%g", value));
    return *this;
}

ku_strFormat& ku_strFormat::operator<<(int value)
{
    char c = conversionOf(format_);
    // A length modifier l, as in "%ld", falls back to "%d" because the argument passed is an int.
    bool ok = c && std::strchr("dicouxX", c) && format_.find('l') == std::string::npos;
    result_ = ku_str(formatValue(ok ? format_ : std::string(), "%d", value));
    return *this;
}

ku_strFormat& ku_strFormat::operator<<(const char* value)
{
    char c = conversionOf(format_);
    result_ = ku_str(formatValue(c == 's' ? format_ : std::string(), "%s", value ? value : ""));
    return *this;
}

ku_strFormat& ku_strFormat::operator<<(const ku_str& value) { return *this << value.c_str(); }
