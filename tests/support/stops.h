// Test support: the text of a stop, without the kernel's report on the
// standard-error stream.
//
//     EXPECT_EQ(zt::stopText([&] { dm_purgeCycle(nullptr); }), "dm_purgeCycle: null dmCycle passed!");
//     EXPECT_EQ(zt::stopText([&] { runSomethingSound(); }), "");   // no stop
#ifndef ZYM_TESTS_SUPPORT_STOPS_H
#define ZYM_TESTS_SUPPORT_STOPS_H

#include <string>

#include "zym/kernel/kuErr.h"

namespace zt {

// A console handler that marks the error as reported, so the kernel writes nothing.
inline void quietHandler(const char*) { ku_sysErrors().ku_errHandled(); }

// Puts the console-handler stack back to the depth it had at construction: a stop
// pops the quiet handler itself, a call that returns leaves it on the stack, and
// `f` may push handlers of its own.
class HandlerDepthGuard {
public:
    HandlerDepthGuard() : depth_(ku_sysErrors().depth()) {}
    ~HandlerDepthGuard()
    {
        while (ku_sysErrors().depth() > depth_) ku_sysErrors().ku_popHdlr();
    }
    HandlerDepthGuard(const HandlerDepthGuard&) = delete;
    HandlerDepthGuard& operator=(const HandlerDepthGuard&) = delete;

private:
    int depth_;
};

// Runs f and answers the text of the stop it raised ("" when it returned). The
// handler stack is back at its starting depth on every path, also when f throws
// something else.
template <class F>
std::string stopText(F&& f)
{
    HandlerDepthGuard guard;
    ku_sysErrors().ku_pushConHdlr(&quietHandler);
    try {
        f();
    } catch (PROTECTEXCEPTION& e) {
        return e.text();
    }
    return "";
}

}  // namespace zt

#endif
