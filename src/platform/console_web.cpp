#include "platform/console.h"

#include <emscripten.h>

// Standard error goes to the browser's console, which is no terminal.
bool platform_stderr_is_terminal() {
    return false;
}

// A viewer never sees the browser's console: the page shows the message instead.
void platform_show_error(const char* message) {
    // clang-format off
    EM_ASM({
        if (Module["oskeShowError"])
            Module["oskeShowError"](UTF8ToString($0));
    }, message);
    // clang-format on
}

void platform_use_parent_console() {}
