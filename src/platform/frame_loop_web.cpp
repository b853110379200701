#include "platform/frame_loop.h"

#include <emscripten.h>
#include <emscripten/html5.h>

static PlatformFrameLoop frame_loop_hooks;
static bool frame_loop_lost = false;     // the canvas has no GL context now
static bool frame_loop_restored = false; // it is back; our GL objects are not

static EM_BOOL frame_loop_on_lost(int, const void*, void*) {
    frame_loop_lost = true;
    // Handled: without this the browser never gives the context back.
    return EM_TRUE;
}

static EM_BOOL frame_loop_on_restored(int, const void*, void*) {
    frame_loop_lost = false;
    frame_loop_restored = true;
    return EM_TRUE;
}

static void frame_loop_step() {
    if (frame_loop_lost)
        return;
    if (frame_loop_restored) {
        frame_loop_restored = false;
        frame_loop_hooks.context_restored();
    }
    if (frame_loop_hooks.frame())
        return;
    emscripten_cancel_main_loop();
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, nullptr);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_TRUE, nullptr);
    frame_loop_hooks.finished();
}

void platform_run_frame_loop(const PlatformFrameLoop& loop) {
    frame_loop_hooks = loop;
    frame_loop_lost = false;
    frame_loop_restored = false;
    emscripten_set_webglcontextlost_callback("#canvas", nullptr, EM_TRUE, frame_loop_on_lost);
    emscripten_set_webglcontextrestored_callback("#canvas", nullptr, EM_TRUE,
                                                 frame_loop_on_restored);
    // Rate 0: the browser's animation frames; returns at once, the page thread goes on.
    emscripten_set_main_loop(frame_loop_step, 0, false);
}

bool platform_may_block() {
    return false;
}
