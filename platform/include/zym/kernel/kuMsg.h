// Kernel messages: channels, the process-wide message log and the message sink.
//
//     static ku_msg channel(1, 29);                     // class 1, project 29
//     channel.ku_sendMsg("IEErrorMessage", true) << text << position;
//
// A message is an identifier with values; it carries no text of its own. It is
// committed when the temporary stream returned by ku_sendMsg ends (at the end of
// the full expression): the record {project, class, identifier, values} is
// handed to the current sink and appended to the process-wide log. The sink sees
// every message; the log keeps only the most recent ones (see below), so no run,
// however many messages it sends, makes the log grow without limit.
//
// The default sink writes one line per message to ko_stderr:
//     message project 29 class 1: IEErrorMessage(C1CC, 4)
// Setting the environment variable ZYM_MESSAGES to "quiet" before the first
// message silences the default sink; ku_msgSetSink installs another one (or
// none). Everything here works during static initialisation.
#ifndef ZYM_KERNEL_KUMSG_H
#define ZYM_KERNEL_KUMSG_H

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "zym/kernel/kuStr.h"

// One committed message. Values are rendered as text: integers in decimal,
// reals with "%g", strings and formatter results as they are.
struct ku_msgRecord {
    int project = 0;
    int msgClass = 0;
    std::string identifier;
    std::vector<std::string> values;
    bool flag = true;  // the second argument of ku_sendMsg, kept as given
};

// A message under construction; commits itself when it is destroyed.
class ku_msgStream {
public:
    ku_msgStream(int msgClass, int project, const char* identifier, bool flag);
    ~ku_msgStream();
    ku_msgStream(const ku_msgStream&) = delete;
    ku_msgStream& operator=(const ku_msgStream&) = delete;

    ku_msgStream& operator<<(const ku_str& value);
    ku_msgStream& operator<<(const char* value);
    ku_msgStream& operator<<(const std::string& value);
    ku_msgStream& operator<<(const ku_strFormat& value);
    ku_msgStream& operator<<(short value);
    ku_msgStream& operator<<(int value);
    ku_msgStream& operator<<(long value);
    ku_msgStream& operator<<(unsigned value);
    ku_msgStream& operator<<(unsigned long value);
    ku_msgStream& operator<<(double value);

private:
    ku_msgRecord record_;
};

// A message channel: a class and a project.
class ku_msg {
public:
    ku_msg(int msgClass, int project) : class_(msgClass), project_(project) {}

    // Starts a message; the values follow with <<.
    ku_msgStream ku_sendMsg(const char* identifier, bool flag) const
    {
        return ku_msgStream(class_, project_, identifier, flag);
    }

    int msgClass() const { return class_; }
    int project() const { return project_; }

private:
    int class_;
    int project_;
};

// --- the log ---------------------------------------------------------------

// The log is bounded by a number of messages and by the bytes of their text
// (identifier and values). When a new message takes it past either bound, the
// oldest messages are dropped until it fits again; the newest message is always
// kept, however long it is. Dropped messages are counted.
constexpr std::size_t ku_msgLogMaxCount = 10000;
constexpr std::size_t ku_msgLogMaxBytes = std::size_t(4) << 20;

// The most recent messages committed since the last clear, oldest first.
const std::deque<ku_msgRecord>& ku_msgLog();
// The bytes of text the log holds now (identifiers and values).
std::size_t ku_msgLogBytes();
// The messages dropped from the log since the last clear.
unsigned long ku_msgLogDropped();
// Empties the log and sets the dropped count back to 0.
void ku_msgClearLog();
// Turns recording into the log on or off (on by default); the sink is called either way.
void ku_msgSetLogging(bool on);
bool ku_msgLogging();

// --- the sink --------------------------------------------------------------

typedef void (*ku_msgSink)(void* context, const ku_msgRecord& record);

// Installs a sink; a null sink silences messages (they are still logged).
void ku_msgSetSink(ku_msgSink sink, void* context);
// The current sink and its context (to restore it later).
ku_msgSink ku_msgGetSink(void** context);
// The default sink: writes ku_msgLine(record) and a new line to ko_stderr.
void ku_msgStderrSink(void* context, const ku_msgRecord& record);
// The readable one-line form the default sink writes (without the new line).
std::string ku_msgLine(const ku_msgRecord& record);

#endif
