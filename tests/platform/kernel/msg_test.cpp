// Messages: recording, commit at the end of the statement, sinks, load-time use.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuMsg.h"

namespace {

// A channel built and used by a static initialiser, as the library does at load.
ku_msg loadTimeChannel(0, 32);
// The lambda runs before main, after loadTimeChannel, which is defined above it in the same file.
// The send is a full statement of its own, so the record is in the log before the return reads it.
// The answer is kept in a bool because a recorder may have emptied the log by the time the test
// runs.
const bool sentAtLoad = [] {
    loadTimeChannel.ku_sendMsg("LoadTimeMessage", true) << 1;
    return !ku_msgLog().empty() && ku_msgLog().back().identifier == "LoadTimeMessage";
}();

using Values = std::vector<std::string>;

// Installs a sink for one test and puts the previous one back afterwards.
class SinkGuard {
public:
    // The old sink and its context are read before the new pair goes in. With the order reversed,
    // the guard would save and later restore its own sink.
    SinkGuard(ku_msgSink sink, void* context) { old_ = ku_msgGetSink(&oldContext_), ku_msgSetSink(sink, context); }
    // Sink and context go back together, since a sink casts the context to the type it was
    // installed with.
    ~SinkGuard() { ku_msgSetSink(old_, oldContext_); }

private:
    ku_msgSink old_ = nullptr;
    void* oldContext_ = nullptr;
};

TEST(KernelMsg, ChannelsWorkDuringStaticInitialisation) { EXPECT_TRUE(sentAtLoad); }

TEST(KernelMsg, RecordsIdentifierClassProjectAndValuesInOrder)
{
    zt::MessageRecorder messages;
    // The class comes first and the project second, so this channel stamps its records with
    // msgClass 6 and project 17.
    ku_msg channel(6, 17);
    ku_strFormat f;
    f >> "%5.3f";
    f << 0.25;
    // Each streamed value becomes one string, whatever its type. The formatter f adds its finished
    // text, so 0.25 under "%5.3f" arrives as "0.250", while the plain 2.5 arrives as "2.5".
    channel.ku_sendMsg("FXValueNotAllowedSetToDefault10", true)
        << ku_str("FunctionMapping.Hydrophobe.Ring.HydrophobicityLimit") << "60.0" << 3 << 2.5 << f
        << static_cast<short>(-4) << 123456789012L << std::string("end");
    // This must be an ASSERT, because the next line indexes the first record.
    ASSERT_EQ(messages.size(), 1);
    const ku_msgRecord& r = messages.records()[0];
    EXPECT_EQ(r.project, 17);
    EXPECT_EQ(r.msgClass, 6);
    EXPECT_EQ(r.identifier, "FXValueNotAllowedSetToDefault10");
    EXPECT_EQ(r.values, (Values{"FunctionMapping.Hydrophobe.Ring.HydrophobicityLimit", "60.0", "3", "2.5", "0.250",
                                "-4", "123456789012", "end"}));

    // Here the channel is a temporary too. Temporaries are destroyed in reverse order of creation,
    // so the stream commits while its channel still exists.
    ku_msg(4, 15).ku_sendMsg("TooManyTopSymMappings", true) << 1000;
    ku_msg(0, 32).ku_sendMsg("geInfUnknownSymmetries", true);
    EXPECT_EQ(messages.identifiers(),
              (Values{"FXValueNotAllowedSetToDefault10", "TooManyTopSymMappings", "geInfUnknownSymmetries"}));
    EXPECT_EQ(messages.values("TooManyTopSymMappings"), Values{"1000"});
    // A missing message also gives an empty list, so the identifiers check above is what proves
    // this one was recorded without values.
    EXPECT_TRUE(messages.values("geInfUnknownSymmetries").empty());
    EXPECT_EQ(messages.find("missing"), nullptr);
    messages.clear();
    EXPECT_EQ(messages.size(), 0);
}

TEST(KernelMsg, CommittedWhenTheStreamEnds)
{
    zt::MessageRecorder messages;
    ku_msg channel(1, 34);
    {
        // Naming the stream keeps it alive beyond its statement. Nothing is committed until the
        // closing brace, and the two later insertions land in one record.
        ku_msgStream stream = channel.ku_sendMsg("UnrecognizedAcceptor", true);
        stream << 3;
        EXPECT_EQ(messages.size(), 0);
        stream << 4;
    }
    EXPECT_EQ(messages.values("UnrecognizedAcceptor"), (Values{"3", "4"}));
    channel.ku_sendMsg("Twice", true) << 1;
    channel.ku_sendMsg("Twice", true) << 2;
    EXPECT_EQ(messages.count("Twice"), 2);
    // The second argument picks among messages with the same identifier, counted from 0, so 1
    // means the second "Twice".
    EXPECT_EQ(messages.values("Twice", 1), Values{"2"});
}

TEST(KernelMsg, DefaultSinkWritesOneReadableLine)
{
    // The stderr sink is installed explicitly, so the result does not depend on which sink was
    // active before.
    SinkGuard guard(&ku_msgStderrSink, nullptr);
    zt::MessageRecorder messages;
    ko_stderr->captureBegin();
    // Values are joined by a comma and a blank inside parentheses. A message without values, like
    // the next one, gets no parentheses at all.
    ku_msg(1, 29).ku_sendMsg("IEErrorMessage", true) << ku_str("C1CC") << 4;
    ku_msg(0, 32).ku_sendMsg("geInfMappedSymmetries", true);
    EXPECT_EQ(ko_stderr->captureEnd(),
              "message project 29 class 1: IEErrorMessage(C1CC, 4)\n"
              "message project 32 class 0: geInfMappedSymmetries\n");
}

TEST(KernelMsg, CustomSinkOrSilence)
{
    zt::MessageRecorder messages;
    std::vector<std::string> lines;
    {
        // A lambda without captures converts to the plain function pointer a sink has to be, so
        // the vector travels through the context pointer. It is declared outside the block and
        // therefore outlives the guard.
        SinkGuard guard(
            [](void* context, const ku_msgRecord& r) { static_cast<std::vector<std::string>*>(context)->push_back(ku_msgLine(r)); },
            &lines);
        ku_msg(4, 34).ku_sendMsg("EpInputQObjNotDefined", true) << "blob";
    }
    EXPECT_EQ(lines, Values{"message project 34 class 4: EpInputQObjNotDefined(blob)"});

    SinkGuard silent(nullptr, nullptr);
    ko_stderr->captureBegin();
    ku_msg(4, 34).ku_sendMsg("Quiet", true);
    EXPECT_EQ(ko_stderr->captureEnd(), "");
    EXPECT_TRUE(messages.has("Quiet"));  // silenced messages are still logged
}

TEST(KernelMsg, LoggingCanBeSwitchedOff)
{
    zt::MessageRecorder messages;
    // The switch is global. It has to be turned on again, or later tests in this process would
    // find nothing in the log.
    ku_msgSetLogging(false);
    ku_msg(0, 0).ku_sendMsg("NotLogged", true);
    ku_msgSetLogging(true);
    ku_msg(0, 0).ku_sendMsg("Logged", true);
    EXPECT_EQ(messages.identifiers(), Values{"Logged"});
}

// Counts the messages a sink is handed.
void countingSink(void* context, const ku_msgRecord&) { ++*static_cast<unsigned long*>(context); }

TEST(KernelMsg, LogKeepsTheMostRecentMessagesUpToItsCount)
{
    zt::MessageRecorder messages;
    unsigned long seen = 0;
    SinkGuard guard(&countingSink, &seen);
    // The log overflows several times, and the extra 7 keeps the total from being a multiple of
    // the bound.
    const unsigned long sent = 3 * ku_msgLogMaxCount + 7;
    ku_msg channel(1, 29);
    for (unsigned long i = 0; i < sent; ++i) channel.ku_sendMsg("Numbered", true) << i;

    EXPECT_EQ(seen, sent);  // the sink saw every message
    ASSERT_EQ(ku_msgLog().size(), ku_msgLogMaxCount);
    // With a bound of 100, for example, 307 messages would be sent and 207 dropped, and the
    // survivors would be numbered 207 to 306.
    EXPECT_EQ(ku_msgLogDropped(), sent - ku_msgLogMaxCount);
    EXPECT_EQ(ku_msgLog().front().values, Values{std::to_string(sent - ku_msgLogMaxCount)});
    EXPECT_EQ(ku_msgLog().back().values, Values{std::to_string(sent - 1)});

    // Clearing the recorder resets the shared log as a whole: its entries, the dropped count and
    // the byte count.
    messages.clear();
    EXPECT_TRUE(ku_msgLog().empty());
    EXPECT_EQ(ku_msgLogDropped(), 0UL);
    EXPECT_EQ(ku_msgLogBytes(), 0U);
}

TEST(KernelMsg, LogKeepsTheMostRecentMessagesUpToItsSize)
{
    zt::MessageRecorder messages;
    unsigned long seen = 0;
    SinkGuard guard(&countingSink, &seen);
    // Messages of 64 KiB of text each, enough for several times the bound.
    const std::string identifier = "Long";
    const std::string value(std::size_t(64) << 10, 'C');
    // The size of a message is its identifier plus the text of its values, here 4 + 65536 + 1 =
    // 65541 bytes.
    const std::size_t perMessage = identifier.size() + value.size() + 1;  // one digit follows the value
    const unsigned long sent = 3 * (ku_msgLogMaxBytes / perMessage) + 5;
    ku_msg channel(1, 29);
    // Taking i modulo 10 keeps the second value one character long, so the messages are all of
    // equal size and the kept count can be computed exactly.
    for (unsigned long i = 0; i < sent; ++i) channel.ku_sendMsg(identifier.c_str(), true) << value << int(i % 10);

    EXPECT_EQ(seen, sent);
    const std::size_t kept = ku_msgLogMaxBytes / perMessage;
    ASSERT_EQ(ku_msgLog().size(), kept);
    EXPECT_EQ(ku_msgLogBytes(), kept * perMessage);
    EXPECT_LE(ku_msgLogBytes(), ku_msgLogMaxBytes);
    EXPECT_EQ(ku_msgLogDropped(), sent - kept);
    EXPECT_EQ(ku_msgLog().back().values[1], std::to_string((sent - 1) % 10));
    // The oldest survivor is message number sent - kept, and its digit identifies it.
    EXPECT_EQ(ku_msgLog().front().values[1], std::to_string((sent - kept) % 10));

    // A message longer than the bound on its own is kept, alone.
    const std::string huge(ku_msgLogMaxBytes + 1, 'N');
    channel.ku_sendMsg("Huge", true) << huge;
    ASSERT_EQ(ku_msgLog().size(), 1U);
    EXPECT_EQ(ku_msgLog().back().identifier, "Huge");
    // The 4 is the length of "Huge".
    EXPECT_EQ(ku_msgLogBytes(), huge.size() + 4);
    // The sent - kept messages dropped earlier and the kept ones pushed out by the huge one add up
    // to sent.
    EXPECT_EQ(ku_msgLogDropped(), sent);
    EXPECT_EQ(seen, sent + 1);
}

TEST(KernelMsg, UnloggedMessagesAreNotCountedAsDropped)
{
    zt::MessageRecorder messages;
    ku_msgSetLogging(false);
    // One message more than the log can hold would show up as a drop if unlogged messages were
    // counted.
    for (std::size_t i = 0; i < ku_msgLogMaxCount + 1; ++i) ku_msg(0, 0).ku_sendMsg("NotLogged", true);
    ku_msgSetLogging(true);
    EXPECT_TRUE(ku_msgLog().empty());
    EXPECT_EQ(ku_msgLogDropped(), 0UL);
}

}  // namespace
