// Kernel errors: the exception every stop raises, and the console-handler stack.
//
// A stop never ends the process. It calls the handler on top of the stack (if any)
// with the error's text, pops that handler, writes the text to the standard-error
// stream unless the handler called ku_errHandled(), and throws PROTECTEXCEPTION.
#ifndef ZYM_KERNEL_KUERR_H
#define ZYM_KERNEL_KUERR_H

#include <exception>
#include <string>
#include <vector>

// The kernel's exception type: catch it with `catch (PROTECTEXCEPTION&)`.
class PROTECTEXCEPTION : public std::exception {
public:
    explicit PROTECTEXCEPTION(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }
    const std::string& text() const noexcept { return text_; }

private:
    std::string text_;
};

// A console error handler receives the text of the error being raised.
typedef void (*ku_conHdlr)(const char* text);

class ku_errHdlr {
public:
    // Pushes a console handler; the next error raised calls it once.
    void ku_pushConHdlr(ku_conHdlr handler);
    // Pops the top handler (a no-op on an empty stack).
    void ku_popHdlr();
    // Called by a handler: the error has been reported, the kernel writes nothing.
    void ku_errHandled();

    int depth() const { return static_cast<int>(stack_.size()); }

    // Raises an error with the given text: handler, default report, throw.
    [[noreturn]] void raise(const std::string& text);

private:
    std::vector<ku_conHdlr> stack_;
    bool handled_ = false;
};

// The process-wide handler stack.
ku_errHdlr& ku_sysErrors();

class ku_err {
public:
    // An assertion of the library: the text names the function or module.
    [[noreturn]] static void ku_assertFail(const char* text);
};

// A programming-error stop: the text names the source (without its directories)
// and the line, then says what went wrong: "epio.cpp:120: check failed: frag".
[[noreturn]] void ku_noMsgFail(const char* sourceName, int line, const char* what);
// The same for the null and range checks of the record accessors, whose text says
// just that.
[[noreturn]] void ku_noMsgFail(const char* sourceName, int line);
// A fatal kernel error with its own text ("bounds violation", ...).
[[noreturn]] void ku_errFail(const char* text);

#endif
