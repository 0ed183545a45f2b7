// Kernel files and the standard streams.
//
// A ko_File is a text stream over a disk file, a memory buffer, or one of the
// process's standard streams. The standard streams ko_stderr and ko_stdout are
// constant-initialised, so they can be written from any static initialiser, and
// they are never destroyed, so they can be written during process exit too.
//
// Capturing: captureBegin() diverts everything written to a file into a memory
// buffer until the matching captureEnd(), which answers the captured text and
// restores the previous destination. Captures nest; the innermost receives the
// text. Tests use this on ko_stderr / ko_stdout to compare exact debug texts.
#ifndef ZYM_KERNEL_KOFILE_H
#define ZYM_KERNEL_KOFILE_H

#include <cstdio>
#include <string>
#include <vector>

#include "zym/kernel/kuStr.h"

class ko_File {
public:
    enum class Kind { standardError, standardOutput, disk, memory };

    // Open modes of ko_openFile.
    static constexpr int readMode = 1;
    static constexpr int writeMode = 2;      // truncates
    static constexpr int reportMode = 8;     // truncates as well

    constexpr explicit ko_File(Kind kind) : kind_(kind) {}
    ~ko_File();
    ko_File(const ko_File&) = delete;
    ko_File& operator=(const ko_File&) = delete;

    // --- writing ---------------------------------------------------------
    // Writes len characters of text; a length of 0 or less writes nothing.
    void writeText(const char* text, int len);
    // Writes a NUL-terminated text.
    void writeText(const char* text);
    void writeText(const ku_str& text) { writeText(text.c_str(), text.length()); }
    void writeText(const std::string& text) { writeText(text.data(), static_cast<int>(text.size())); }
    // Decimal integers.
    void writeText(int value);
    void writeText(long value);
    void writeText(unsigned value) { writeText(static_cast<unsigned long>(value)); }
    void writeText(unsigned long value);
    // A real number with "%g".
    void writeText(double value);
    // One character (a plain char; signed and unsigned bytes print as numbers).
    void writeText(char c) { writeText(&c, 1); }
    void flush();

    // --- reading ---------------------------------------------------------
    // One line without its line end (a "\r\n" end is dropped whole);
    // false, with line emptied, when the end has been reached.
    bool readText(ku_str& line);
    // Numbers: leading blanks and tabs are skipped, but never a line end.
    // False when no number starts there; the offending character stays unread.
    bool readText(int& value);
    bool readText(double& value);
    // One character; false at the end.
    bool get(char& c);
    // Puts back the last character get() answered (once).
    void unget();
    // True when no character is left to read.
    bool atEnd();
    // Skips characters that belong to the set.
    void skipIgnore(const ku_cht& set);
    // Skips characters up to (not including) one of the set.
    void scanIgnore(const ku_cht& set);
    // Reads into text the characters up to (not including) one of the set.
    void scan(ku_str& text, const ku_cht& set);
    // Reads into text the characters that belong to the set.
    void skip(ku_str& text, const ku_cht& set);

    // Closes a disk file (a memory file stops reading and writing). The
    // standard streams stay open: closing them does nothing.
    void close();
    bool isOpen() const { return kind_ == Kind::standardError || kind_ == Kind::standardOutput || open_; }
    bool isStandard() const { return kind_ == Kind::standardError || kind_ == Kind::standardOutput; }
    Kind kind() const { return kind_; }

    // --- capture ---------------------------------------------------------
    void captureBegin();
    // The text written since the matching captureBegin(); empty when none is active.
    std::string captureEnd();
    bool capturing() const { return captures_ && !captures_->empty(); }

    // Text of a memory file (what was written to it, after its initial text).
    const std::string& memoryText() const;

    // Used by the opening functions.
    static ko_File* openDisk(const std::string& path, int mode, int buffer);
    static ko_File* openMemory(const std::string& text);

private:
    int readChar();
    int peekChar();
    void pushBack(int c);
    std::FILE* stream() const;

    Kind kind_;
    bool open_ = false;
    bool writable_ = false;
    std::FILE* fp_ = nullptr;
    std::string* mem_ = nullptr;      // memory file contents
    size_t memPos_ = 0;               // memory read position
    std::vector<std::string>* captures_ = nullptr;
    char back_[8] = {0, 0, 0, 0, 0, 0, 0, 0};  // pushed-back characters (a stack)
    int backCount_ = 0;
    int last_ = -1;                   // last character answered by get()
};

// The standard streams; never closed, never destroyed.
extern ko_File* const ko_stderr;
extern ko_File* const ko_stdout;

// Expands each "$ZYMBORAX" in name from the environment. False (and the name
// unchanged) when the name refers to it and the variable is unset.
bool ko_expandFileName(const char* name, std::string& expanded);

// Opens a disk file: mode 1 reads, modes 2 and 8 write (replacing the file).
// buffer is the stream buffer size (0 keeps the default). Null when the file
// cannot be opened. "$ZYMBORAX" in the name is expanded.
ko_File* ko_openFile(const char* name, int mode, int buffer);
// A memory file holding text, read from its start; writes append to it.
ko_File* ko_openMemoryFile(const std::string& text = std::string());
// True when a file of that name (after "$ZYMBORAX" expansion) exists.
bool ko_tFileExists(const char* name);
// Closes and deletes a file from ko_openFile / ko_openMemoryFile; sets it to null.
// The standard streams are left alone.
void ko_closeFile(ko_File*& file);
// True when a file of that name (after "$ZYMBORAX" expansion) is a regular file:
// not a directory, device, pipe or socket.
bool ko_tRegularFile(const char* name);

// --- data files shipped with the library ---------------------------------
// The directories a relative data file name is looked for in after the working
// directory. A library running from its build tree uses the source tree's data
// directory; an installed library never does: it uses share/zymmodel beside its lib
// folder, then the data directory of the configured installation prefix.
std::vector<std::string> ko_dataFileDirs();
// The same for a library in libraryDir (the directory of the shared object).
std::vector<std::string> ko_dataFileDirsOf(const std::string& libraryDir);
// The path of a data file ("$ZYMBORAX" expanded): an absolute name as it is, a
// relative one in the working directory, then in ko_dataFileDirs(). Empty when no
// such file exists.
std::string ko_findDataFile(const char* name);

#endif
