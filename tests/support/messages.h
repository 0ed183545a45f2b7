// Test support: reading the kernel's message log.
//
//     zt::MessageRecorder messages;          // log cleared here
//     runSomething();
//     EXPECT_EQ(messages.count("FXValueNotAllowedSetToDefault3"), 1);
//     EXPECT_EQ(messages.values("FXValueNotAllowedSetToDefault3"),
//               (std::vector<std::string>{"FunctionMapping.Hydrophobe.Neighbor.numBondLessEqualFromSH"}));
#ifndef ZYM_TESTS_SUPPORT_MESSAGES_H
#define ZYM_TESTS_SUPPORT_MESSAGES_H

#include <deque>
#include <string>
#include <vector>

#include "zym/kernel/kuMsg.h"

namespace zt {

class MessageRecorder {
public:
    // Clears the log, so the recorder sees only what follows.
    MessageRecorder();
    // Clears the log again, so nothing leaks into the next test.
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // Every message since construction (or the last clear()), oldest first.
    const std::deque<ku_msgRecord>& records() const;
    // The identifiers of those messages, in order.
    std::vector<std::string> identifiers() const;
    int size() const { return static_cast<int>(records().size()); }
    int count(const std::string& identifier) const;
    bool has(const std::string& identifier) const { return count(identifier) > 0; }
    // The n-th message with that identifier (0 = the first), or null.
    const ku_msgRecord* find(const std::string& identifier, int n = 0) const;
    // The values of the n-th message with that identifier (empty when there is none).
    std::vector<std::string> values(const std::string& identifier, int n = 0) const;
    void clear();
};

}  // namespace zt

#endif
