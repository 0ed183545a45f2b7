// What the example programs share around their run: the exit statuses, argument
// faults, the input (a file, or standard input for none or "-"), checked output
// (standard output, or a file written through a temporary file beside it and renamed
// into place at the end, so that a stopped run never leaves half a file under the
// name asked for), and the library's messages and errors, each shown once a run.
#ifndef ZYM_EXAMPLES_PROGRAMIO_H
#define ZYM_EXAMPLES_PROGRAMIO_H

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "smilesLines.h"
#include "zymmodel.h"

namespace zex {

// Exit statuses: every line gave its output; some line did not; the run could not
// be done as asked (a usage error, an input or output that cannot be used).
constexpr int exitAllDone = 0;
constexpr int exitSomeFailed = 1;
constexpr int exitUnusable = 2;

// The program's name as called, without its folder.
inline const char*& programName()
{
    static const char* name = "zym";
    return name;
}

inline void setProgramName(const char* argv0)
{
    const char* slash = std::strrchr(argv0, '/');
    programName() = slash ? slash + 1 : argv0;
}

// Reports a fault that stops the run before it starts, and answers exitUnusable.
inline int unusable(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", programName(), text.c_str());
    return exitUnusable;
}

// Reports a bad argument with a pointer to the help, and answers exitUnusable.
inline int badArgument(const std::string& text)
{
    std::fprintf(stderr, "%s: %s\nTry '%s --help' for the options.\n", programName(), text.c_str(), programName());
    return exitUnusable;
}

inline std::string quoted(const char* text) { return "'" + printable(text) + "'"; }

// The arguments both programs take: -h or --help (the help, a format whose one %s is
// the program's name, on standard output), one input FILE or "-". Answers -1 when
// the argument was taken and the run goes on, else the exit status to end with.
inline int commonArgument(const char* argument, const char* help, const char*& inName)
{
    const std::string arg = argument;
    if (arg == "-h" || arg == "--help") {
        std::printf(help, programName());
        if (std::fflush(stdout) != 0 || std::ferror(stdout)) return unusable("cannot write the help");
        return exitAllDone;
    }
    if (arg.size() > 1 && arg[0] == '-') return badArgument("unknown option " + quoted(argument));
    if (inName) return badArgument("one input file only, got " + quoted(inName) + " and " + quoted(argument));
    inName = argument;
    return -1;
}

// The input: the named file, or standard input for none or "-".
class Input {
public:
    // False, with the reason, when the named input cannot be read.
    bool open(const char* path, std::string& why)
    {
        if (!path || std::strcmp(path, "-") == 0) {
            stream_ = &std::cin;
            return true;
        }
        name_ = path;
        if (::stat(path, &info_) != 0) {
            why = "cannot open " + quoted(path) + ": " + std::strerror(errno);
            return false;
        }
        if (S_ISDIR(info_.st_mode)) {
            why = "cannot read " + quoted(path) + ": it is a directory";
            return false;
        }
        file_.open(path, std::ios::binary);
        if (!file_) {
            why = "cannot open " + quoted(path) + ": " + std::strerror(errno);
            return false;
        }
        named_ = true;
        stream_ = &file_;
        return true;
    }
    std::istream& stream() { return *stream_; }
    // Whether the input is a named file that is also path (the same file under
    // any name), so that it is never written over.
    bool isFile(const char* path) const
    {
        struct stat other;
        return named_ && ::stat(path, &other) == 0 && other.st_dev == info_.st_dev && other.st_ino == info_.st_ino;
    }
    // The input's name for messages.
    std::string name() const { return named_ ? quoted(name_.c_str()) : "standard input"; }
    // False after a read error.
    bool good() const { return !stream_->bad(); }

private:
    std::istream* stream_ = &std::cin;
    std::ifstream file_;
    std::string name_;
    struct stat info_ {};
    bool named_ = false;
};

namespace detail {
// The temporary output file, removed when the run is stopped by a signal.
inline char* temporaryPath()
{
    static char path[4096] = "";
    return path;
}

extern "C" inline void removeTemporaryAndStop(int signal)
{
    if (temporaryPath()[0]) ::unlink(temporaryPath());
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}
}  // namespace detail

// The output: standard output, or the named file, written as a temporary file in
// the same folder and renamed to its name by finish(). Every write is checked;
// the first fault is kept and stops the output.
class Output {
public:
    ~Output() { abandon(); }

    // False, with the reason, when the output cannot be opened.
    bool open(const char* path, const Input& input, std::string& why)
    {
        if (!path || std::strcmp(path, "-") == 0) {
            file_ = stdout;
            name_ = "standard output";
            return true;
        }
        name_ = quoted(path);
        target_ = path;
        struct stat info;
        if (::stat(path, &info) == 0 && S_ISDIR(info.st_mode)) {
            why = "cannot write " + name_ + ": it is a directory";
            return false;
        }
        if (input.isFile(path)) {
            why = "-o names the input file " + name_ + ": write the output to another file";
            return false;
        }
        // A device or a pipe is written as it is: it cannot be replaced by a file.
        if (::stat(path, &info) == 0 && !S_ISREG(info.st_mode)) {
            file_ = std::fopen(path, "w");
            if (!file_) {
                why = "cannot write " + name_ + ": " + std::strerror(errno);
                return false;
            }
            direct_ = true;
            return true;
        }
        const std::string::size_type slash = target_.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : target_.substr(0, slash + 1);
        const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
        std::string pattern = folder + "." + base + ".XXXXXX";
        if (pattern.size() >= 4096) {
            why = "cannot write " + name_ + ": the name is too long";
            return false;
        }
        std::strcpy(detail::temporaryPath(), pattern.c_str());
        const int fd = ::mkstemp(detail::temporaryPath());
        if (fd < 0) {
            why = "cannot write " + name_ + ": " + std::strerror(errno);
            detail::temporaryPath()[0] = '\0';
            return false;
        }
        // The file gets the permissions a newly created file would get.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
        file_ = ::fdopen(fd, "w");
        if (!file_) {
            why = "cannot write " + name_ + ": " + std::strerror(errno);
            ::close(fd);
            abandon();
            return false;
        }
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) std::signal(s, detail::removeTemporaryAndStop);
        return true;
    }

    std::FILE* file() const { return file_; }
    // Records the outcome of a write (a negative count is a fault).
    void checked(int written)
    {
        if (written < 0 || std::ferror(file_)) fault();
    }
    bool good() const { return error_ == 0; }
    // The reason of the first fault.
    std::string why() const { return "cannot write " + name_ + ": " + std::strerror(error_); }

    // Flushes and closes the output, and puts the file in place. False (with the
    // temporary file removed and the target left as it was) after any fault.
    bool finish()
    {
        if (!file_) return good();
        if (std::fflush(file_) != 0) fault();
        if (file_ == stdout) return good();
        if (direct_) {
            if (std::fclose(file_) != 0) fault();
            file_ = nullptr;
            return good();
        }
        if (good() && ::fsync(::fileno(file_)) != 0 && errno != EINVAL) fault();
        if (std::fclose(file_) != 0 && good()) fault();
        file_ = nullptr;
        if (good() && std::rename(detail::temporaryPath(), target_.c_str()) != 0) fault();
        abandon();
        return good();
    }

    // Closes the output and removes the temporary file: the target stays as it was.
    void abandon()
    {
        if (file_ && file_ != stdout) std::fclose(file_);
        if (file_ != stdout) file_ = nullptr;
        if (detail::temporaryPath()[0]) ::unlink(detail::temporaryPath());
        detail::temporaryPath()[0] = '\0';
    }

private:
    void fault()
    {
        if (error_ == 0) error_ = errno ? errno : EIO;
    }
    std::FILE* file_ = nullptr;
    std::string name_, target_;
    int error_ = 0;
    bool direct_ = false;
};

// The library's messages and errors during a run, on standard error: the reader's
// messages (project 29) are left to the program, which gives them as the reason a
// line was not read; every other message, and the text of every error that stops
// an operation, is written the first time it occurs in the run, after the line it
// occurred on.
class Messages {
public:
    // Messages sent before (when the library was loaded) were shown by the kernel,
    // unless ZYM_MESSAGES=quiet asked for silence, which holds for the run too.
    Messages()
    {
        const char* mode = std::getenv("ZYM_MESSAGES");
        quiet_ = mode && std::strcmp(mode, "quiet") == 0;
        for (const ku_msgRecord& record : ku_msgLog()) shown_.insert(ku_msgLine(record));
        ku_msgSetSink(&Messages::sink, this);
    }
    ~Messages() { ku_msgSetSink(&ku_msgStderrSink, nullptr); }
    Messages(const Messages&) = delete;
    Messages& operator=(const Messages&) = delete;

    // What the messages sent from now on are about ("line 3 CCO ethanol"), shown
    // before them; "" for nothing.
    void setContext(const std::string& context) { context_ = context; }

    // Runs f() with the kernel's own report of errors turned off (the program
    // reports them); answers the text of the error that stopped it, or "".
    template <class F>
    std::string guarded(F f)
    {
        ku_errHdlr& errors = ku_sysErrors();
        const int depth = errors.depth();
        errors.ku_pushConHdlr(&Messages::silentHandler);
        std::string error;
        try {
            f();
        } catch (const PROTECTEXCEPTION& e) {
            error = e.text();
        }
        if (errors.depth() > depth) errors.ku_popHdlr();
        return error;
    }

    // The text of an error, for the line it stopped: in full (later lines indented)
    // the first time it occurs in the run, then only its first line.
    std::string error(std::string text)
    {
        while (!text.empty() && text.back() == '\n') text.pop_back();
        std::string out = printable(text.substr(0, text.find('\n')));
        if (!shown_.insert(text).second) return out + " (as above)";
        for (std::size_t at = text.find('\n'); at != std::string::npos;) {
            const std::size_t end = text.find('\n', at + 1);
            out += "\n  " + printable(text.substr(at + 1, end == std::string::npos ? end : end - at - 1));
            at = end;
        }
        return out;
    }

    // The identifier of the last message of the log other than the reader's, or "".
    static std::string lastIdentifier()
    {
        const std::deque<ku_msgRecord>& log = ku_msgLog();
        for (std::size_t i = log.size(); i-- > 0;)
            if (log[i].project != 29) return log[i].identifier;
        return "";
    }

private:
    static void silentHandler(const char*) { ku_sysErrors().ku_errHandled(); }
    static void sink(void* context, const ku_msgRecord& record)
    {
        if (record.project == 29) return;
        Messages* self = static_cast<Messages*>(context);
        const std::string line = ku_msgLine(record);
        if (!self->shown_.insert(line).second || self->quiet_) return;
        if (self->context_.empty())
            std::fprintf(stderr, "%s\n", printable(line).c_str());
        else
            std::fprintf(stderr, "%s: %s\n", self->context_.c_str(), printable(line).c_str());
    }
    std::set<std::string> shown_;
    std::string context_;
    bool quiet_ = false;
};

}  // namespace zex

#endif
