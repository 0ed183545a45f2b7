// Helpers of the parameter-record tests: the text of a stop, parsing a parameter
// text from memory, and owning a header.
#ifndef ZYM_TESTS_PARAMS_RECORDS_PATESTSUPPORT_H
#define ZYM_TESTS_PARAMS_RECORDS_PATESTSUPPORT_H

#include <string>

#include "paHeader.h"
#include "stops.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"

namespace patest {

using zt::stopText;

// Owns a header and purges it at the end of the scope.
class HeaderPtr {
public:
    HeaderPtr() = default;
    explicit HeaderPtr(pa_Header* h) : h_(h) {}
    ~HeaderPtr() { pa_purgeHeader(h_); }
    HeaderPtr(const HeaderPtr&) = delete;
    HeaderPtr& operator=(const HeaderPtr&) = delete;
    pa_Header* get() const { return h_; }
    pa_Header* operator->() const { return h_; }
    pa_Header*& ref() { return h_; }

private:
    pa_Header* h_ = nullptr;
};

// Parses text as a parameter file into header (which must be null).
inline void parseText(pa_Header*& header, const std::string& text)
{
    ko_File* file = ko_openMemoryFile(text);
    try {
        pa_parseParametersFrom(header, file, "memory.par");
    } catch (...) {
        ko_closeFile(file);
        throw;
    }
    ko_closeFile(file);
}

// The text of the stop raised by parsing text ("" when it parsed; the header is then
// purged).
inline std::string parseError(const std::string& text)
{
    pa_Header* header = nullptr;
    std::string stop = stopText([&] { parseText(header, text); });
    pa_purgeHeader(header);
    return stop;
}

// Two atom types, 1 (a carbon) and 2 (a hydrogen), ready for record sections.
inline const char* twoTypes()
{
    return "ATOMTYPES\n"
           "1 C_3 14 6 5 1 0 0 0\n"
           "2 H_ 1 1 1 1 0 0 0\n"
           "END\n";
}

}  // namespace patest

#endif
