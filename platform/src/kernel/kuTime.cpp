#include "zym/kernel/kuTime.h"

#include <ctime>
#include <iomanip>
#include <locale>
#include <sstream>

ku_str ku_timeOfDay(const char* format)
{
    if (!format || !*format) return ku_str();
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The classic locale keeps day and month names the same on every machine.
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << std::put_time(&local, format);
    return ku_str(out.str());
}
