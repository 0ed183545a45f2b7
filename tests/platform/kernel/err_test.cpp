// The error flow: handlers, the exception, the default report and the stack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Handlers are plain functions without a data argument, so they leave their texts in this shared
// list; SetUp empties it before each test.
std::vector<std::string>& seen()
{
    static std::vector<std::string> texts;
    return texts;
}

void handlingHandler(const char* text)
{
    seen().push_back(text);
    ku_sysErrors().ku_errHandled();
}

// Records without marking the error handled, so the kernel still writes its default report. That
// is the one difference from handlingHandler.
void watchingHandler(const char* text) { seen().push_back(text); }

// Like a reader's handler: forwards the error's text as a message.
void messagingHandler(const char* text)
{
    static ku_msg channel(1, 29);
    channel.ku_sendMsg("IEErrorMessage", true) << text;
    ku_sysErrors().ku_errHandled();
}

// Standard error is captured for the whole of each test, and the handler stack must end as deep as
// it began. The depth is remembered rather than taken as zero, so handlers pushed earlier do not
// disturb the check.
class KernelErr : public ::testing::Test {
protected:
    void SetUp() override
    {
        seen().clear();
        depth_ = ku_sysErrors().depth();
        ko_stderr->captureBegin();
    }
    void TearDown() override
    {
        ko_stderr->captureEnd();
        EXPECT_EQ(ku_sysErrors().depth(), depth_);
    }
    int depth_ = 0;
};

TEST_F(KernelErr, HandledErrorReachesHandlerAndCatchWithoutReport)
{
    ku_sysErrors().ku_pushConHdlr(&handlingHandler);
    bool caught = false;
    try {
        // The top handler runs first, then the exception carries the same text to the catch.
        ku_errFail("bounds violation");
    } catch (PROTECTEXCEPTION& e) {
        caught = true;
        EXPECT_STREQ(e.what(), "bounds violation");
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(seen(), std::vector<std::string>{"bounds violation"});
    EXPECT_EQ(ku_sysErrors().depth(), depth_);  // the invoked handler is gone
    EXPECT_EQ(ko_stderr->captureEnd(), "");
    // Reading the captured text ended the capture, so it is started again for the captureEnd in
    // TearDown. The next test does the same after each reading.
    ko_stderr->captureBegin();
}

TEST_F(KernelErr, UnhandledErrorIsReportedOnStandardError)
{
    ku_sysErrors().ku_pushConHdlr(&watchingHandler);
    EXPECT_THROW(ku_err::ku_assertFail("dm_ring: null ring"), PROTECTEXCEPTION);
    EXPECT_EQ(seen(), std::vector<std::string>{"dm_ring: null ring"});
    EXPECT_EQ(ko_stderr->captureEnd(), "kernel error: dm_ring: null ring\n");
    ko_stderr->captureBegin();
    // Without any handler the text is reported the same way.
    EXPECT_THROW(ku_errFail("kuMatdBounds1"), PROTECTEXCEPTION);
    EXPECT_EQ(ko_stderr->captureEnd(), "kernel error: kuMatdBounds1\n");
    ko_stderr->captureBegin();
}

TEST_F(KernelErr, EveryStopCarriesItsText)
{
    struct Case {
        void (*stop)();
        const char* text;
    };
    const Case cases[] = {
        {[] { ku_noMsgFail("dmCycle", 42); },
         "dmCycle:42: a record was misused: null, an index out of range, or still in use"},
        // The source is named without its directories.
        {[] { ku_noMsgFail("/src/forcefield/energy/epio.cpp", 7, "check failed: frag"); },
         "epio.cpp:7: check failed: frag"},
        {[] { ku_err::ku_assertFail("fx: null grid point"); }, "fx: null grid point"},
        {[] { ku_errFail("ge_loadDGParameters: bad dimensionality"); }, "ge_loadDGParameters: bad dimensionality"},
    };
    for (const Case& c : cases) {
        // Set afresh for each case, so a stop that failed to throw would leave an empty text and
        // not the one from the case before.
        std::string text;
        try {
            c.stop();
        } catch (PROTECTEXCEPTION& e) {
            text = e.text();
        }
        EXPECT_EQ(text, c.text);
    }
}

TEST_F(KernelErr, HandlerCanForwardTheTextAsAMessage)
{
    // The recorder has to exist before the stop, since the message is sent from inside the
    // handler, before the exception gets here.
    zt::MessageRecorder messages;
    ku_sysErrors().ku_pushConHdlr(&messagingHandler);
    EXPECT_THROW(ku_errFail("unexpected ring closure"), PROTECTEXCEPTION);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.records()[0].project, 29);
    EXPECT_EQ(messages.values("IEErrorMessage"), std::vector<std::string>{"unexpected ring closure"});
}

// A guarded step retried at lower levels: the caller pushes a handler before each
// attempt and pops it only after a normal return.
TEST_F(KernelErr, LevelFallbackLeavesCleanStack)
{
    // Levels 0 and 1 fail and level 2 returns, giving three attempts but two recorded texts. The
    // depth is compared after every round, so both ways out, the pop and the exception, must
    // remove exactly the one handler pushed.
    int attempts = 0;
    bool built = false;
    for (int level = 0; level < 3 && !built; ++level) {
        ku_sysErrors().ku_pushConHdlr(&handlingHandler);
        try {
            ++attempts;
            if (level < 2) ku_errFail(level == 0 ? "level 0 failed" : "level 1 failed");
            ku_sysErrors().ku_popHdlr();
            built = true;
        } catch (PROTECTEXCEPTION&) {
            // go on without popping: the kernel has already dropped the handler
        }
        EXPECT_EQ(ku_sysErrors().depth(), depth_);
    }
    EXPECT_TRUE(built);
    EXPECT_EQ(attempts, 3);
    EXPECT_EQ(seen(), (std::vector<std::string>{"level 0 failed", "level 1 failed"}));
}

// The stop uses up the inner handler alone. The outer one neither sees the text nor leaves the
// stack, so the test has to pop it itself.
TEST_F(KernelErr, OnlyTheTopHandlerIsCalledAndPopOnEmptyIsHarmless)
{
    ku_sysErrors().ku_pushConHdlr(&watchingHandler);
    ku_sysErrors().ku_pushConHdlr(&handlingHandler);
    EXPECT_THROW(ku_errFail("inner"), PROTECTEXCEPTION);
    EXPECT_EQ(ku_sysErrors().depth(), depth_ + 1);  // the outer handler stays
    EXPECT_EQ(seen(), std::vector<std::string>{"inner"});
    ku_sysErrors().ku_popHdlr();
    EXPECT_EQ(ku_sysErrors().depth(), depth_);
    // The extra pop is tried only when the stack was empty at the start; otherwise it would take
    // away a handler that belongs to someone else.
    if (depth_ == 0) {
        ku_sysErrors().ku_popHdlr();
        EXPECT_EQ(ku_sysErrors().depth(), 0);
    }
}

}  // namespace
