// Internal to the kernel: number texts are read and written in the C locale, so a
// host process that changes its locale still gets "0.7", never "0,7".
#ifndef ZYM_KERNEL_KUCLOCALE_H
#define ZYM_KERNEL_KUCLOCALE_H

#include <locale.h>

// Switches the calling thread to the C locale for the scope's life.
class ku_CLocaleScope {
public:
    ku_CLocaleScope();
    ~ku_CLocaleScope();
    ku_CLocaleScope(const ku_CLocaleScope&) = delete;
    ku_CLocaleScope& operator=(const ku_CLocaleScope&) = delete;

private:
    locale_t previous_;
};

#endif
