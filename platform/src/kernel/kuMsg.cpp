/*
 * Collects a diagnostic message piece by piece and delivers it when the stream that holds it is
 * destroyed. Inserted values are turned into text at once and kept in order in the stream's
 * record. The destructor hands that record to the installed sink, if there is one, and then moves
 * it into a bounded in-memory log. Sink, logging switch, log and counters sit in one process-wide
 * object, which the destructor and the free functions reach through messages().
 */
#include "zym/kernel/kuMsg.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kuCLocale.h"
#include "zym/kernel/koFile.h"

namespace {

struct MessageSystem {
    std::deque<ku_msgRecord> log;
    // Must change together with log: logRecord and ku_msgClearLog update both, so the bound can be
    // tested without walking the records.
    std::size_t logBytes = 0;     // text bytes of the records in log
    unsigned long dropped = 0;    // records dropped since the last clear
    bool logging = true;
    ku_msgSink sink = &ku_msgStderrSink;
    void* context = nullptr;
};

// Built on first use and never destroyed, so channels built by static
// initialisers, and messages sent during process exit, find it in place.
MessageSystem& messages()
{
    static MessageSystem* system = [] {
        MessageSystem* s = new MessageSystem();
        // Read once, at first use. The value "quiet" removes only the sink; logging stays on, so
        // messages can still be found in the log.
        const char* mode = std::getenv("ZYM_MESSAGES");
        if (mode && std::strcmp(mode, "quiet") == 0) s->sink = nullptr;
        return s;
    }();
    return *system;
}

// logRecord adds this figure on entry and subtracts it again on removal, so a record must not
// change while it is in the log or the unsigned total would drift.
std::size_t textBytes(const ku_msgRecord& record)
{
    std::size_t n = record.identifier.size();
    for (const std::string& v : record.values) n += v.size();
    return n;
}

// Appends a record, then drops the oldest ones while the log is past a bound.
void logRecord(MessageSystem& m, ku_msgRecord&& record)
{
    m.logBytes += textBytes(record);
    m.log.push_back(std::move(record));
    // The size() > 1 test keeps the newest record even when it alone is past the byte bound. With
    // a bound of 100, records of 60 and 50 bytes total 110, so the 60 goes; a lone record of 150
    // stays.
    while (m.log.size() > 1 && (m.log.size() > ku_msgLogMaxCount || m.logBytes > ku_msgLogMaxBytes)) {
        m.logBytes -= textBytes(m.log.front());
        m.log.pop_front();
        ++m.dropped;
    }
}

// The format must suit T, since snprintf cannot check it. Output is cut at 63 characters, and a
// formatting error gives empty text.
template <typename T>
std::string printed(const char* format, T value)
{
    char buf[64];
    ku_CLocaleScope cLocale;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    int n = std::snprintf(buf, sizeof buf, format, value);
#pragma GCC diagnostic pop
    return n > 0 ? std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1)
                 : std::string();
}

}  // namespace

ku_msgStream::ku_msgStream(int msgClass, int project, const char* identifier, bool flag)
{
    record_.project = project;
    record_.msgClass = msgClass;
    record_.identifier = identifier ? identifier : "";
    record_.flag = flag;
}

ku_msgStream::~ku_msgStream()
{
    MessageSystem& m = messages();
    // The sink sees the record before it is logged, so a sink that sends a
    // message of its own cannot invalidate the record it was given.
    if (m.sink) m.sink(m.context, record_);
    // The move must be the last use of record_. Messages sent from inside the sink are logged
    // ahead of this one, and a sink that changes the logging switch affects this very record.
    if (m.logging) logRecord(m, std::move(record_));
}

ku_msgStream& ku_msgStream::operator<<(const ku_str& value)
{
    record_.values.push_back(value.std());
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(const char* value)
{
    // A null pointer still adds an empty value, so later values keep their positions.
    record_.values.emplace_back(value ? value : "");
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(const std::string& value)
{
    record_.values.push_back(value);
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(const ku_strFormat& value) { return *this << value.str(); }
ku_msgStream& ku_msgStream::operator<<(short value) { return *this << static_cast<int>(value); }

ku_msgStream& ku_msgStream::operator<<(int value)
{
    record_.values.push_back(printed("%d", value));
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(long value)
{
    record_.values.push_back(printed("%ld", value));
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(unsigned value)
{
    record_.values.push_back(printed("%u", value));
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(unsigned long value)
{
    record_.values.push_back(printed("%lu", value));
    return *this;
}

ku_msgStream& ku_msgStream::operator<<(double value)
{
    // "%g" keeps six significant digits: 1234567.0 is recorded as 1.23457e+06.
    record_.values.push_back(printed("%g", value));
    return *this;
}

// This is the live log, not a copy: the next logged message invalidates its iterators and may drop
// the front record.
const std::deque<ku_msgRecord>& ku_msgLog() { return messages().log; }
std::size_t ku_msgLogBytes() { return messages().logBytes; }
unsigned long ku_msgLogDropped() { return messages().dropped; }

void ku_msgClearLog()
{
    MessageSystem& m = messages();
    m.log.clear();
    m.logBytes = 0;
    m.dropped = 0;
}
void ku_msgSetLogging(bool on) { messages().logging = on; }
bool ku_msgLogging() { return messages().logging; }

void ku_msgSetSink(ku_msgSink sink, void* context)
{
    MessageSystem& m = messages();
    m.sink = sink;
    m.context = context;
}

// Returns both halves of the pair, so a caller can put back the previous sink and context through
// ku_msgSetSink.
ku_msgSink ku_msgGetSink(void** context)
{
    MessageSystem& m = messages();
    if (context) *context = m.context;
    return m.sink;
}

// Project 2, class 5, identifier X and values a and b give "message project 2 class 5: X(a, b)";
// without values the parentheses are left out.
std::string ku_msgLine(const ku_msgRecord& record)
{
    std::string line = "message project " + std::to_string(record.project) + " class " +
                       std::to_string(record.msgClass) + ": " + record.identifier;
    if (!record.values.empty()) {
        line += '(';
        for (size_t i = 0; i < record.values.size(); ++i) {
            if (i) line += ", ";
            line += record.values[i];
        }
        line += ')';
    }
    return line;
}

void ku_msgStderrSink(void*, const ku_msgRecord& record)
{
    std::string line = ku_msgLine(record);
    line += '\n';
    ko_stderr->writeText(line.data(), static_cast<int>(line.size()));
}
