/*
 * Passes each milestone to the page's oskeAnnounce hook, when the page defines one.
 */
#include "platform/page.h"

#include <emscripten.h>

void platform_announce(const char* milestone) {
    // clang-format off
    EM_ASM({
        if (Module["oskeAnnounce"])
            Module["oskeAnnounce"](UTF8ToString($0));
    }, milestone);
    // clang-format on
}
