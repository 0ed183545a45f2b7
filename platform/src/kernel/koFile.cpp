/*
 * Gives the kernel one file type for the standard streams, disk files and in-memory text, and
 * turns file names into paths. Written text goes to the innermost open capture, otherwise to the
 * memory string or the stdio stream. Reads go through readChar, which serves pushed-back
 * characters before the real source, so the parsers can look ahead and return what they do not
 * use. The functions that open or test a named file expand the name first; data files are then
 * sought in directories derived from where the library was loaded. The open functions return heap
 * objects, which ko_closeFile closes and deletes.
 */
#include "zym/kernel/koFile.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "kuCLocale.h"

// Where the build put the library and the data it ships (set by the build).
#ifndef ZYM_BUILD_LIB_DIR
#define ZYM_BUILD_LIB_DIR ""
#endif
#ifndef ZYM_DATA_DIR_BUILD
#define ZYM_DATA_DIR_BUILD ""
#endif
#ifndef ZYM_DATA_DIR_INSTALL
#define ZYM_DATA_DIR_INSTALL ""
#endif
#ifndef ZYM_DATA_DIR_FROM_LIB
#define ZYM_DATA_DIR_FROM_LIB "../share/zymmodel"
#endif

namespace {

// The standard streams live in unions whose destructor does nothing, so the
// objects are constant-initialised and never destroyed: writing to them works
// before any dynamic initialiser runs and after every static destructor.
union StandardStream {
    ko_File file;
    constexpr explicit StandardStream(ko_File::Kind kind) : file(kind) {}
    ~StandardStream() {}
};

StandardStream stderrStream(ko_File::Kind::standardError);
StandardStream stdoutStream(ko_File::Kind::standardOutput);

// Takes an int so that the -1 of readChar at the end of input can be passed in, and is no digit.
bool isDigit(int c) { return c >= '0' && c <= '9'; }
// The cast is needed: isalnum is undefined for the negative values a plain char may hold for bytes
// above 127.
bool isIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

ko_File* const ko_stderr = &stderrStream.file;
ko_File* const ko_stdout = &stdoutStream.file;

// close() leaves the memory text and the captures alone; they live until here, so memoryText still
// works on a closed file.
ko_File::~ko_File()
{
    close();
    delete mem_;
    delete captures_;
}

// Null means there is no stdio stream to use: a memory file or a closed disk file.
std::FILE* ko_File::stream() const
{
    switch (kind_) {
    case Kind::standardError: return stderr;
    case Kind::standardOutput: return stdout;
    case Kind::disk: return open_ ? fp_ : nullptr;
    case Kind::memory: return nullptr;
    }
    return nullptr;
}

// --- writing -------------------------------------------------------------

void ko_File::writeText(const char* text, int len)
{
    if (!text || len <= 0) return;
    // Tested before the kind, so a capture takes the text whatever the file is, even a closed one,
    // and nothing reaches the file itself.
    if (capturing()) {
        captures_->back().append(text, static_cast<size_t>(len));
        return;
    }
    if (kind_ == Kind::memory) {
        if (open_ && mem_) mem_->append(text, static_cast<size_t>(len));
        return;
    }
    if (kind_ == Kind::disk && !writable_) return;
    if (std::FILE* f = stream()) std::fwrite(text, 1, static_cast<size_t>(len), f);
}

void ko_File::writeText(const char* text)
{
    if (text) writeText(text, static_cast<int>(std::strlen(text)));
}

void ko_File::writeText(int value)
{
    // The longest int text, "-2147483648", takes 11 characters and the terminator.
    char buf[16];
    int n = std::snprintf(buf, sizeof buf, "%d", value);
    writeText(buf, n);
}

void ko_File::writeText(long value)
{
    // A 64-bit value takes at most 20 characters and the terminator.
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%ld", value);
    writeText(buf, n);
}

void ko_File::writeText(unsigned long value)
{
    char buf[24];
    int n = std::snprintf(buf, sizeof buf, "%lu", value);
    writeText(buf, n);
}

void ko_File::writeText(double value)
{
    char buf[64];
    ku_CLocaleScope cLocale;
    // %g keeps six significant digits: 1234567.0 is written as 1.23457e+06.
    int n = std::snprintf(buf, sizeof buf, "%g", value);
    writeText(buf, n);
}

void ko_File::flush()
{
    if (std::FILE* f = stream()) std::fflush(f);
}

// --- reading -------------------------------------------------------------

int ko_File::readChar()
{
    // Last pushed back, first read. The unsigned char cast keeps byte 255 apart from -1, the end
    // mark.
    if (backCount_ > 0) return static_cast<unsigned char>(back_[--backCount_]);
    if (!open_) return -1;
    if (kind_ == Kind::memory) {
        if (!mem_ || memPos_ >= mem_->size()) return -1;
        return static_cast<unsigned char>((*mem_)[memPos_++]);
    }
    if (kind_ == Kind::disk && fp_ && !writable_) return std::getc(fp_);
    return -1;
}

// Ignores -1, so callers can hand back the result of a read at the end without testing it. back_
// is a fixed stack: once full, it takes no more.
void ko_File::pushBack(int c)
{
    if (c >= 0 && backCount_ < static_cast<int>(sizeof back_)) back_[backCount_++] = static_cast<char>(c);
}

int ko_File::peekChar()
{
    int c = readChar();
    pushBack(c);
    return c;
}

// Remembers the character for one unget. At the end c keeps its old value and last_ is cleared, so
// an unget then does nothing.
bool ko_File::get(char& c)
{
    int ch = readChar();
    if (ch < 0) {
        last_ = -1;
        return false;
    }
    last_ = ch;
    c = static_cast<char>(ch);
    return true;
}

// Works once after a successful get: last_ is cleared here and by the other readers, and pushBack
// ignores the -1 of a second call.
void ko_File::unget()
{
    pushBack(last_);
    last_ = -1;
}

bool ko_File::atEnd() { return peekChar() < 0; }

// Consumes the newline but leaves it out, along with one '\r' before it: "ab\r\n" gives "ab". An
// empty line returns true with empty text; false means the input had already ended.
bool ko_File::readText(ku_str& line)
{
    last_ = -1;
    int c = readChar();
    if (c < 0) {
        line = ku_str();
        return false;
    }
    std::string text;
    while (c >= 0 && c != '\n') {
        text.push_back(static_cast<char>(c));
        c = readChar();
    }
    if (!text.empty() && text.back() == '\r') text.pop_back();
    line = ku_str(text);
    return true;
}

// Skips blanks and tabs but not newlines, so the number must stand on the current line. value
// changes only on success.
bool ko_File::readText(int& value)
{
    last_ = -1;
    int c = peekChar();
    while (c == ' ' || c == '\t') {
        readChar();
        c = peekChar();
    }
    std::string text;
    if (c == '+' || c == '-') {
        text.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    if (!isDigit(c)) {
        // The peeked character is already back on the stack, so pushing the sign last makes "-x"
        // read as '-' and then 'x' again.
        if (!text.empty()) pushBack(text[0]);
        return false;
    }
    while (isDigit(c)) {
        text.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    errno = 0;
    long v = std::strtol(text.c_str(), nullptr, 10);
    // long may be wider than int, so ERANGE alone is not enough: with a 64-bit long, 2147483648
    // parses well and is refused here.
    if (errno == ERANGE || v > 2147483647L || v < -2147483647L - 1) return false;
    value = static_cast<int>(v);
    return true;
}

// Digits may stand on either side of the point, so "5.", ".5" and "-.5e3" are all accepted.
bool ko_File::readText(double& value)
{
    last_ = -1;
    int c = peekChar();
    while (c == ' ' || c == '\t') {
        readChar();
        c = peekChar();
    }
    std::string text;
    if (c == '+' || c == '-') {
        text.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    bool digits = false;
    while (isDigit(c)) {
        digits = true;
        text.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    if (c == '.') {
        text.push_back(static_cast<char>(readChar()));
        c = peekChar();
        while (isDigit(c)) {
            digits = true;
            text.push_back(static_cast<char>(readChar()));
            c = peekChar();
        }
    }
    if (!digits) {
        // At most a sign and a point were taken: put them back.
        for (size_t i = text.size(); i-- > 0;) pushBack(text[i]);
        return false;
    }
    if (c == 'e' || c == 'E') {
        // Kept apart until a digit proves it belongs to the number: "2e5" gives 200000, while
        // "2em" gives 2 and leaves "em" unread.
        std::string exponent(1, static_cast<char>(readChar()));
        c = peekChar();
        if (c == '+' || c == '-') {
            exponent.push_back(static_cast<char>(readChar()));
            c = peekChar();
        }
        if (isDigit(c)) {
            while (isDigit(c)) {
                exponent.push_back(static_cast<char>(readChar()));
                c = peekChar();
            }
            text += exponent;
        } else {
            // "1e" or "1e+" without digits: the number ends before the 'e'.
            for (size_t i = exponent.size(); i-- > 0;) pushBack(exponent[i]);
        }
    }
    ku_CLocaleScope cLocale;
    value = std::strtod(text.c_str(), nullptr);
    return true;
}

// The first character outside the set stays unread.
void ko_File::skipIgnore(const ku_cht& set)
{
    last_ = -1;
    int c = peekChar();
    while (c >= 0 && set.contains(static_cast<char>(c))) {
        readChar();
        c = peekChar();
    }
}

void ko_File::scanIgnore(const ku_cht& set)
{
    last_ = -1;
    int c = peekChar();
    while (c >= 0 && !set.contains(static_cast<char>(c))) {
        readChar();
        c = peekChar();
    }
}

// Stops before the first character of the set, which stays unread; text is empty when that comes
// at once or the input has ended.
void ko_File::scan(ku_str& text, const ku_cht& set)
{
    last_ = -1;
    std::string s;
    int c = peekChar();
    while (c >= 0 && !set.contains(static_cast<char>(c))) {
        s.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    text = ku_str(s);
}

void ko_File::skip(ku_str& text, const ku_cht& set)
{
    last_ = -1;
    std::string s;
    int c = peekChar();
    while (c >= 0 && set.contains(static_cast<char>(c))) {
        s.push_back(static_cast<char>(readChar()));
        c = peekChar();
    }
    text = ku_str(s);
}

// --- closing and capture -------------------------------------------------

void ko_File::close()
{
    if (isStandard()) {
        flush();
        return;
    }
    if (fp_) std::fclose(fp_);
    fp_ = nullptr;
    open_ = false;
    // Needed because readChar serves pushed-back characters before it looks at open_.
    backCount_ = 0;
    last_ = -1;
}

// Captures nest: begin, write "a", begin, write "b", and the first captureEnd returns "b", the
// second "a".
void ko_File::captureBegin()
{
    if (!captures_) captures_ = new std::vector<std::string>();
    captures_->emplace_back();
}

std::string ko_File::captureEnd()
{
    if (!capturing()) return std::string();
    // The text must be moved out before pop_back destroys it.
    std::string text = std::move(captures_->back());
    captures_->pop_back();
    return text;
}

const std::string& ko_File::memoryText() const
{
    // Never deleted, so the returned reference stays valid during process exit too.
    static const std::string* empty = new std::string();
    return mem_ ? *mem_ : *empty;
}

// --- opening -------------------------------------------------------------

ko_File* ko_File::openDisk(const std::string& path, int mode, int buffer)
{
    const char* how = nullptr;
    if (mode == readMode) how = "r";
    else if (mode == writeMode || mode == reportMode) how = "w";
    if (!how || path.empty()) return nullptr;
    struct stat st;
    // On some systems fopen opens a directory for reading and only the reads fail, so directories
    // are refused beforehand.
    if (mode == readMode && (::stat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode))) return nullptr;
    std::FILE* fp = std::fopen(path.c_str(), how);
    if (!fp) return nullptr;
    // setvbuf must come before any other operation on the stream. A size of zero or less keeps the
    // stdio default.
    if (buffer > 0) std::setvbuf(fp, nullptr, _IOFBF, static_cast<size_t>(buffer));
    ko_File* f = new ko_File(Kind::disk);
    f->fp_ = fp;
    f->open_ = true;
    f->writable_ = mode != readMode;
    return f;
}

// Starts from a copy of text. Writes append at the end while reads advance separately through
// memPos_.
ko_File* ko_File::openMemory(const std::string& text)
{
    ko_File* f = new ko_File(Kind::memory);
    f->mem_ = new std::string(text);
    f->open_ = true;
    f->writable_ = true;
    return f;
}

// With ZYMBORAX set to "/opt/z", "$ZYMBORAX/a" matches at 0, from moves to 9 and the result is
// "/opt/z/a". The search runs over the original name, so an inserted value is not expanded again.
// If the variable is needed but unset, the result is false and expanded holds the name unchanged.
bool ko_expandFileName(const char* name, std::string& expanded)
{
    static const char token[] = "$ZYMBORAX";
    const size_t tokenLength = sizeof token - 1;
    expanded.clear();
    if (!name) return false;
    std::string in(name);
    size_t from = 0;
    for (;;) {
        size_t p = in.find(token, from);
        // A longer variable name ("$ZYMBORAX_X") is not ours: leave it as text.
        while (p != std::string::npos && p + tokenLength < in.size() && isIdentifierChar(in[p + tokenLength]))
            p = in.find(token, p + 1);
        if (p == std::string::npos) break;
        const char* value = std::getenv("ZYMBORAX");
        if (!value) {
            expanded = in;
            return false;
        }
        expanded.append(in, from, p - from);
        expanded += value;
        from = p + tokenLength;
    }
    expanded.append(in, from, std::string::npos);
    return true;
}

ko_File* ko_openFile(const char* name, int mode, int buffer)
{
    std::string path;
    if (!ko_expandFileName(name, path)) return nullptr;
    return ko_File::openDisk(path, mode, buffer);
}

ko_File* ko_openMemoryFile(const std::string& text) { return ko_File::openMemory(text); }

// Accepts whatever is not a directory, devices and pipes included.
bool ko_tFileExists(const char* name)
{
    std::string path;
    if (!ko_expandFileName(name, path) || path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Nulls the caller's pointer, so a repeated call on the same variable does nothing. Other copies
// of a pointer to a disk or memory file are left dangling.
void ko_closeFile(ko_File*& file)
{
    if (!file) return;
    if (file->isStandard()) {
        file->flush();
    } else {
        file->close();
        delete file;
    }
    file = nullptr;
}

// Stricter than ko_tFileExists: /dev/null passes there and fails here.
bool ko_tRegularFile(const char* name)
{
    std::string path;
    if (!ko_expandFileName(name, path) || path.empty()) return false;
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// --- data files shipped with the library ---------------------------------

namespace {

// The canonical form of a directory, or "" when it does not exist.
std::string canonicalDir(const std::string& dir)
{
    if (dir.empty()) return std::string();
    char buffer[PATH_MAX];
    return ::realpath(dir.c_str(), buffer) ? std::string(buffer) : std::string();
}

// The directory of the shared object this code runs in, or "".
std::string libraryDir()
{
    Dl_info info;
    // dladdr names the loaded object that contains the given address, so a function of this
    // library serves as the probe.
    if (!::dladdr(reinterpret_cast<void*>(&ko_findDataFile), &info) || !info.dli_fname) return std::string();
    const std::string lib(info.dli_fname);
    const size_t slash = lib.rfind('/');
    // "/opt/lib/libx.so" gives "/opt/lib".
    return slash == std::string::npos ? std::string() : lib.substr(0, slash);
}

}  // namespace

std::vector<std::string> ko_dataFileDirsOf(const std::string& dir)
{
    std::vector<std::string> dirs;
    const std::string here = canonicalDir(dir);
    // Both sides are canonical, so a path through a symbolic link still matches. The empty test
    // keeps two unresolvable directories from comparing equal.
    if (!here.empty() && here == canonicalDir(ZYM_BUILD_LIB_DIR)) {
        // The build tree reads the data it was built with, never a stale installed copy.
        if (*ZYM_DATA_DIR_BUILD) dirs.emplace_back(ZYM_DATA_DIR_BUILD);
        return dirs;
    }
    // The order matters, as ko_findDataFile takes the first hit: data placed relative to the
    // library comes before the install directory.
    if (!dir.empty()) dirs.push_back(dir + "/" + ZYM_DATA_DIR_FROM_LIB);
    if (*ZYM_DATA_DIR_INSTALL) dirs.emplace_back(ZYM_DATA_DIR_INSTALL);
    return dirs;
}

std::vector<std::string> ko_dataFileDirs() { return ko_dataFileDirsOf(libraryDir()); }

// An absolute path is accepted or refused as it stands. A relative one is tried from the current
// directory first, then in each data directory in turn; an empty result means not found.
std::string ko_findDataFile(const char* name)
{
    std::string path;
    if (!ko_expandFileName(name, path) || path.empty()) return std::string();
    const bool exists = ko_tFileExists(path.c_str());
    if (path[0] == '/' || exists) return exists ? path : std::string();
    for (const std::string& dir : ko_dataFileDirs()) {
        const std::string candidate = dir + "/" + path;
        if (ko_tFileExists(candidate.c_str())) return candidate;
    }
    return std::string();
}
