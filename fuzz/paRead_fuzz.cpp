// libFuzzer target of the parameter file reader: every input is read as a
// parameter file from memory. A refused file must raise PROTECTEXCEPTION and leave
// no header behind; an accepted one is purged again. Crashes, sanitizer reports,
// leaks and hangs are the findings.
#include <cstddef>
#include <cstdint>
#include <string>

#include "paAtom.h"
#include "paHeader.h"
#include "zym/kernel/koFile.h"
#include "zym/kernel/kuErr.h"
#include "zym/kernel/kuMsg.h"

namespace {

// Keeps the kernel from writing every refused input to the standard-error stream.
void quietHandler(const char*) { ku_sysErrors().ku_errHandled(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The reader's notices (a file without entries, missing sections) are neither
    // kept nor printed.
    static const bool silenced = [] {
        ku_msgSetLogging(false);
        ku_msgSetSink(nullptr, nullptr);
        return true;
    }();
    (void)silenced;
    const std::string text(reinterpret_cast<const char*>(data), size);
    ko_File* file = ko_openMemoryFile(text);
    pa_Header* header = nullptr;
    const int depth = ku_sysErrors().depth();
    ku_sysErrors().ku_pushConHdlr(&quietHandler);
    try {
        pa_parseParametersFrom(header, file, "fuzz input");
    } catch (PROTECTEXCEPTION&) {
        // A refused file builds no header.
        if (header) __builtin_trap();
    }
    while (ku_sysErrors().depth() > depth) ku_sysErrors().ku_popHdlr();
    pa_purgeHeader(header);
    ko_closeFile(file);
    pa_resetDiscriminatorWeights();
    return 0;
}
