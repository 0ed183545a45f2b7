/*
 * Answers questions about the kernel's message log by walking it afresh on each call; the recorder
 * holds no copy, so clearing through one recorder empties the log for another.
 */
#include "messages.h"

namespace zt {

MessageRecorder::MessageRecorder() { ku_msgClearLog(); }
MessageRecorder::~MessageRecorder() { ku_msgClearLog(); }

const std::deque<ku_msgRecord>& MessageRecorder::records() const { return ku_msgLog(); }

std::vector<std::string> MessageRecorder::identifiers() const
{
    std::vector<std::string> ids;
    for (const ku_msgRecord& r : records()) ids.push_back(r.identifier);
    return ids;
}

int MessageRecorder::count(const std::string& identifier) const
{
    int n = 0;
    for (const ku_msgRecord& r : records())
        if (r.identifier == identifier) ++n;
    return n;
}

const ku_msgRecord* MessageRecorder::find(const std::string& identifier, int n) const
{
    // The countdown runs only on a matching identifier, so n = 1 passes over one match and returns
    // the second. The pointer refers into the log itself.
    for (const ku_msgRecord& r : records())
        if (r.identifier == identifier && n-- == 0) return &r;
    return nullptr;
}

std::vector<std::string> MessageRecorder::values(const std::string& identifier, int n) const
{
    const ku_msgRecord* r = find(identifier, n);
    return r ? r->values : std::vector<std::string>();
}

void MessageRecorder::clear() { ku_msgClearLog(); }

}  // namespace zt
