/*
 * Drives frames back to back until one returns false, then finishes once.
 */
#include "platform/frame_loop.h"

void platform_run_frame_loop(const PlatformFrameLoop& loop) {
    while (loop.frame()) {
    }
    loop.finished();
}

bool platform_may_block() {
    return true;
}
