/*
 * Turns a failed check into a thrown PROTECTEXCEPTION. The fail functions build a text and pass it
 * to raise on the one object that ku_sysErrors creates on first use. There the newest handler on
 * the stack sees the text first, the text goes to ko_stderr unless that handler marked it handled,
 * and the throw follows either way.
 */
#include "zym/kernel/kuErr.h"

#include <cstdio>
#include <string>

#include "zym/kernel/koFile.h"

void ku_errHdlr::ku_pushConHdlr(ku_conHdlr handler) { stack_.push_back(handler); }

void ku_errHdlr::ku_popHdlr()
{
    if (!stack_.empty()) stack_.pop_back();
}

// Counts only when called from inside a running handler, since raise clears the flag before the
// handler starts.
void ku_errHdlr::ku_errHandled() { handled_ = true; }

void ku_errHdlr::raise(const std::string& text)
{
    handled_ = false;
    if (!stack_.empty()) {
        // The handler is used once: popping it here means an exception can never
        // leave a stale handler behind for later, unrelated errors.
        ku_conHdlr handler = stack_.back();
        stack_.pop_back();
        if (handler) handler(text.c_str());
    }
    if (!handled_) {
        std::string line = "kernel error: " + text;
        if (line.empty() || line.back() != '\n') line += '\n';
        ko_stderr->writeText(line.c_str(), static_cast<int>(line.size()));
    }
    handled_ = false;
    throw PROTECTEXCEPTION(text);
}

ku_errHdlr& ku_sysErrors()
{
    // Deliberately never destroyed: stops may be raised during process exit.
    static ku_errHdlr* instance = new ku_errHdlr();
    return *instance;
}

void ku_err::ku_assertFail(const char* text) { ku_sysErrors().raise(text ? text : "assertion failed"); }

void ku_noMsgFail(const char* sourceName, int line, const char* what)
{
    std::string source = sourceName ? sourceName : "?";
    const size_t slash = source.find_last_of('/');
    if (slash != std::string::npos && slash + 1 < source.size()) source.erase(0, slash + 1);
    std::string text = source + ":" + std::to_string(line) + ": ";
    text += what && *what ? what : "internal check failed";
    ku_sysErrors().raise(text);
}

void ku_noMsgFail(const char* sourceName, int line)
{
    ku_noMsgFail(sourceName, line, "a record was misused: null, an index out of range, or still in use");
}

void ku_errFail(const char* text) { ku_sysErrors().raise(text ? text : "kernel error"); }
