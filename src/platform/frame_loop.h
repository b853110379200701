// How the frames are driven: back to back on the desktop, where waiting is fine (the swap waits
// for the display, start-up waits for the sound device); once per animation frame in a browser,
// whose page thread must never block, since the sound and the input are served on it too.
#pragma once

struct PlatformFrameLoop {
    bool (*frame)();            // one pass of the loop; false after the last frame
    void (*finished)();         // once, after the last frame
    void (*context_restored)(); // the GL context was lost and is back, without any GL object
};

// The desktop returns after finished(). A browser returns at once and calls the hooks from its
// animation frames; frames are skipped while the GL context is lost.
void platform_run_frame_loop(const PlatformFrameLoop& loop);
// False where a wait would stall the page and with it the sound (the web).
bool platform_may_block();
