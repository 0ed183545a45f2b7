#include "kuCLocale.h"

namespace {
locale_t cLocale()
{
    // Made once and never freed: it may be used during process exit.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return c;
}
}  // namespace

ku_CLocaleScope::ku_CLocaleScope() : previous_(static_cast<locale_t>(0))
{
    if (locale_t c = cLocale()) previous_ = uselocale(c);
}

ku_CLocaleScope::~ku_CLocaleScope()
{
    if (previous_) uselocale(previous_);
}
