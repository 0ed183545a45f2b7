// fx_FltArray: creation, destruction and the value array.
#include "fxFltArray.h"

#include <new>

#include "fxAssoc.h"

namespace {
// Wraps a counted array of values in a record of its own. The order of calls is fx_cFltArray,
// fx_cFltArrayelem for the storage, reads and writes by index, fx_kFltArrayelem and last
// fx_kFltArray.
constexpr const char* kSrc = "fxFltArray";
fx_FltArray* checked(fx_FltArray* array, int line)
{
    if (!array) ku_noMsgFail(kSrc, line);
    return array;
}
}  // namespace

fx_FltArray* fx_cFltArray() { return new (std::nothrow) fx_FltArray(); }

void fx_kFltArray(fx_FltArray*& array)
{
    checked(array, __LINE__);
    // Both the count and the storage pointer must be clear, so the elements have to be killed
    // before the record.
    if (array->elems.count > 0 || array->elems.elements) ku_noMsgFail(kSrc, __LINE__);
    delete array;
    array = nullptr;
}

void fx_cFltArrayelem(fx_FltArray* array, int count) { fx_assoc::create(checked(array, __LINE__)->elems, count, "fx_cFltArrayelem"); }
double fx_gFltArrayelem(fx_FltArray* array, int i) { return fx_assoc::get(checked(array, __LINE__)->elems, i, kSrc, __LINE__); }
void fx_rFltArrayelem(fx_FltArray* array, int i, double value)
{
    fx_assoc::set(checked(array, __LINE__)->elems, i, value, kSrc, __LINE__);
}
// Indexes start at 0 for every array.
int fx_slFltArrayelem(fx_FltArray* array)
{
    checked(array, __LINE__);
    return 0;
}
// Highest valid index: 5 elements give 4, and none give -1, so a loop from lower to upper does not
// run.
int fx_suFltArrayelem(fx_FltArray* array) { return checked(array, __LINE__)->elems.count - 1; }
void fx_kFltArrayelem(fx_FltArray* array) { fx_assoc::kill(checked(array, __LINE__)->elems, kSrc, __LINE__); }
