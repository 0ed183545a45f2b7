// Kernel strings: shared text with copy-on-write, character sets and a formatter.
#ifndef ZYM_KERNEL_KUSTR_H
#define ZYM_KERNEL_KUSTR_H

#include <memory>
#include <string>

class ku_cht;

// The text behind one or more ku_str values.
class ku_strDesc {
public:
    ku_strDesc() = default;
    explicit ku_strDesc(std::string text) : text_(std::move(text)) {}
    void pushBack(char c) { text_.push_back(c); }
    std::string& text() { return text_; }
    const std::string& text() const { return text_; }

private:
    std::string text_;
};

// Shared text: copies share one descriptor until copy() makes it private.
class ku_str {
public:
    ku_str();
    ku_str(const char* text);  // NOLINT: implicit, as callers pass literals
    ku_str(const char* text, int length);
    ku_str(const std::string& text);  // NOLINT
    explicit ku_str(int value);       // decimal text

    const char* c_str() const { return desc_->text().c_str(); }
    int length() const { return static_cast<int>(desc_->text().size()); }
    bool empty() const { return desc_->text().empty(); }
    // Character at i; a position outside the text is a kernel error.
    char at(int i) const;
    // Up to len characters from pos (len < 0: to the end); clipped to the text.
    ku_str substr(int pos, int len = -1) const;
    ku_str& append(const ku_str& other);
    ku_str& append(const char* text);
    ku_str& append(char c);
    // 0 when equal, negative / positive in byte order.
    int compare(const ku_str& other) const;
    // Like compare, ignoring ASCII case.
    int caseCmp(const ku_str& other) const;

    // The number the text holds, after leading blanks. Malformed or empty text gives 0.
    double readFloat() const;
    long readInteger() const;
    // True when the whole text (blanks around allowed) is a decimal integer.
    bool isInteger() const;

    // Removes and returns the leading run of characters that are NOT in the set.
    ku_str scan(const ku_cht& set);
    // Drops the leading run of characters that ARE in the set.
    void skip(const ku_cht& set);

    // Makes the descriptor private to this value, before a change in place.
    void copy();
    ku_strDesc& desc() { return *desc_; }
    const std::string& std() const { return desc_->text(); }

private:
    std::shared_ptr<ku_strDesc> desc_;
};

bool operator==(const ku_str& a, const ku_str& b);
bool operator!=(const ku_str& a, const ku_str& b);
bool operator<(const ku_str& a, const ku_str& b);
ku_str operator+(const ku_str& a, const ku_str& b);

// A set of characters.
class ku_cht {
public:
    ku_cht() = default;
    explicit ku_cht(const char* chars);
    void add(char c) { bits_[static_cast<unsigned char>(c) >> 6] |= 1ull << (c & 63); }
    bool contains(char c) const
    {
        return (bits_[static_cast<unsigned char>(c) >> 6] >> (static_cast<unsigned char>(c) & 63)) & 1u;
    }

    // Space, tab, new line, carriage return, form feed and vertical tab.
    static const ku_cht& whiteSpace();
    // Space and tab.
    static const ku_cht& blank();

private:
    unsigned long long bits_[4] = {0, 0, 0, 0};
};

// A printf-style formatter: `f >> "%8.4f"` sets the format, `f << value` formats.
class ku_strFormat {
public:
    ku_strFormat() = default;
    explicit ku_strFormat(const char* format) : format_(format ? format : "") {}
    ku_strFormat& operator>>(const char* format);
    ku_strFormat& operator<<(double value);
    ku_strFormat& operator<<(int value);
    ku_strFormat& operator<<(const char* value);
    ku_strFormat& operator<<(const ku_str& value);
    const ku_str& str() const { return result_; }
    operator ku_str() const { return result_; }  // NOLINT

private:
    std::string format_;
    ku_str result_;
};

#endif
